#pragma once
#include <QtGlobal>
#include <map>
#include <mutex>

// Callback ids for handler keys: ids are given out from a counter that starts at 1000, so the first
// id is 1001; a key that is already in the table keeps its id.
class CallbackIdTable {
 public:
  // The library's process-wide table, built on first use.
  static CallbackIdTable& instance();

  int idOf(quint64 key);
  quint64 keyOf(int id) const;  // an id that is not in the table throws -15
  void clear();                 // empties the table and sets the counter back to 1000
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<int, quint64> entries_;
  int counter_ = 1000;
};
