#pragma once
#include <cstdint>

// A calendar date and time of day, field by field (order and widths as the instrument layer has
// always exchanged it: the module contract passes it as it stands, the services fill it).
struct SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};
