#include "legacytrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
std::atomic<LegacyTraceSink> g_legacyTraceSink{nullptr};
}

void setLegacyTraceSink(LegacyTraceSink sink) { g_legacyTraceSink.store(sink); }

void legacyTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  if (LegacyTraceSink sink = g_legacyTraceSink.load()) {
    sink(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}
