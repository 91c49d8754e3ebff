#include "legacytrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
std::atomic<LegacyTraceSink> g_legacyTraceSink{nullptr};
}

void setLegacyTraceSink(LegacyTraceSink sink) { g_legacyTraceSink.store(sink); }

void legacyTrace(const char* format, ...) {
  // One formatting pass into a stack buffer (the lines are short); only a longer line formats
  // again into a buffer of its size. Standard output keeps its own buffering: no flush per line.
  char line[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::string longer;
  const char* text = line;
  if (length < 0) {
    length = 0;
  } else if (static_cast<size_t>(length) >= sizeof line) {
    longer.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, again);
    text = longer.data();
  }
  va_end(again);
  if (LegacyTraceSink sink = g_legacyTraceSink.load()) {
    sink(std::string(text, static_cast<size_t>(length)));
  } else {
    std::fwrite(text, 1, static_cast<size_t>(length), stdout);
  }
}
