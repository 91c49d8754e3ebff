#include "callbackidtable.h"

#include "rapistream.h"

CallbackIdTable& CallbackIdTable::instance() {
  static CallbackIdTable table;
  return table;
}

int CallbackIdTable::idOf(quint64 key) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [id, stored] : entries_) {
    if (stored == key) return id;
  }
  entries_[++counter_] = key;
  return counter_;
}

quint64 CallbackIdTable::keyOf(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = entries_.find(id);
  if (found == entries_.end()) throwRapiCode(-15);
  return found->second;
}

void CallbackIdTable::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  counter_ = 1000;
}

size_t CallbackIdTable::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}
