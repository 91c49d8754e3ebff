#pragma once
// The result handles of bsewire: each names the plug-in's remote result id and the connection handle
// of the call that made it. Handles are 1, 2, 3, ... in the order they are made, never 0, never reused,
// and stay valid until the library is unloaded; the table is guarded, since any caller thread may make
// or use one.
#include <cstdint>
#include <map>
#include <mutex>

struct BseResultRecord {
  int32_t remoteId = 0;
  int32_t connection = 0;  // 0: no connection has it, so a call on it fails with -15
};

class BseResultTable {
 public:
  static BseResultTable& instance();
  // Makes a record and returns its new handle (throws -30 once every positive int has been issued).
  int32_t add(int32_t remoteId, int32_t connection);
  // The record of a handle; for one that was never issued, a record on connection 0.
  BseResultRecord find(int32_t resultHandle) const;

 private:
  mutable std::mutex mutex_;
  std::map<int32_t, BseResultRecord> records_;
  int32_t counter_ = 0;
};
