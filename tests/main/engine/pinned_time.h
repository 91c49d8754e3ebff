#pragma once
// The fixed local time of the report tests: 20 May 2010, 19:23:12.
#include "platform/clock/systemtime.h"

namespace enginetest {

inline SYSTEMTIME pinnedTime() {
  SYSTEMTIME t;
  t.wYear = 2010;
  t.wMonth = 5;
  t.wDay = 20;
  t.wHour = 19;
  t.wMinute = 23;
  t.wSecond = 12;
  return t;
}

}  // namespace enginetest
