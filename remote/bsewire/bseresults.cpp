#include "bseresults.h"

#include <climits>

#include "rapistream.h"

BseResultTable& BseResultTable::instance() {
  static BseResultTable table;
  return table;
}

int32_t BseResultTable::add(int32_t remoteId, int32_t connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (counter_ == INT32_MAX) throwRapiCode(-30);
  const int32_t handle = ++counter_;
  records_[handle] = BseResultRecord{remoteId, connection};
  return handle;
}

BseResultRecord BseResultTable::find(int32_t resultHandle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = records_.find(resultHandle);
  return found == records_.end() ? BseResultRecord{} : found->second;
}
