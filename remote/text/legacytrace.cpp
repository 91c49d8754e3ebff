#include "legacytrace.h"

#include <stdio_ext.h>

#include <atomic>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text/numtext.h"
#include "rapilogtext.h"

namespace {

std::atomic<LegacyTraceSink> g_legacyTraceSink{nullptr};

thread_local LegacyThreadTrace t_trace;

// Hands whole lines to the sink one at a time, or writes them to standard output in one go.
void emit(std::string_view lines) {
  if (lines.empty()) return;
  if (LegacyTraceSink sink = g_legacyTraceSink.load()) {
    size_t at = 0;
    while (at < lines.size()) {
      size_t end = lines.find('\n', at);
      end = end == std::string_view::npos ? lines.size() : end + 1;
      sink(std::string(lines.substr(at, end - at)));
      at = end;
    }
  } else {
    // Standard output keeps its own buffering: no flush here.
    std::fwrite(lines.data(), 1, lines.size(), stdout);
  }
}

// %d and %s (and %%) appended to `out`; false for any other conversion, with `out` then holding
// what was appended before it.
bool formatSimple(LegacyTraceText& out, const char* format, va_list args) {
  const char* literal = format;
  for (const char* p = format;; ++p) {
    if (*p != '%' && *p != '\0') continue;
    out.append(literal, static_cast<size_t>(p - literal));
    if (*p == '\0') return true;
    switch (p[1]) {
      case 'd':
        LegacyThreadTrace::appendNumber(out, va_arg(args, int));
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        out.append(text != nullptr ? std::string_view(text) : std::string_view("(null)"));
        break;
      }
      case '%':
        out.append("%", 1);
        break;
      default:
        return false;
    }
    ++p;
    literal = p + 1;
  }
}

}  // namespace

void LegacyTraceText::reserve(size_t wanted) {
  size_t room = capacity_ < 256 ? 256 : capacity_;
  while (room < wanted) room *= 2;
  std::unique_ptr<char[]> larger(new char[room]);
  if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_);
  data_ = std::move(larger);
  capacity_ = room;
}

// Looked up once per call or run of lines: each lookup checks the thread's object is made.
LegacyThreadTrace& legacyThreadTrace() { return t_trace; }

void setLegacyTraceSink(LegacyTraceSink sink) { g_legacyTraceSink.store(sink); }

void LegacyThreadTrace::writeLine() {
  if (LegacyTraceSink sink = g_legacyTraceSink.load()) {
    sink(std::string(line_.view()));
  } else {
    std::fwrite(line_.view().data(), 1, line_.size(), stdout);
  }
}

void LegacyThreadTrace::text(std::string_view text) {
  lineBuffer().append(text);
  finishLine();
}

void LegacyThreadTrace::appendNumber(LegacyTraceText& out, long long value) {
  constexpr size_t kDigits = 24;
  char* at = out.tail(kDigits);
  out.grow(static_cast<size_t>(std::to_chars(at, at + kDigits, value).ptr - at));
}

void LegacyThreadTrace::reply(int size, std::string_view reply) {
  LegacyTraceText& line = lineBuffer();
  line.append("RECV [");
  LegacyThreadTrace::appendNumber(line, size);
  line.append(" bytes]: '");
  appendRapiLogText(line, reply);
  line.append("'\n");
  finishLine();
}

void LegacyThreadTrace::dropped(std::string_view late) {
  LegacyTraceText& line = lineBuffer();
  line.append("Dropped ");
  LegacyThreadTrace::appendNumber(line, static_cast<long long>(late.size()));
  line.append(" late bytes: '");
  appendRapiLogText(line, late);
  line.append("'\n");
  finishLine();
}

void LegacyThreadTrace::format(const char* format, va_list args) {
  LegacyTraceText& line = lineBuffer();
  const size_t start = line.size();
  va_list again;
  va_copy(again, args);
  if (!formatSimple(line, format, args)) {
    line.truncate(start);
    line.append(platform::vformatC(format, again));
  }
  va_end(again);
  finishLine();
}

void LegacyThreadTrace::showBeforeWait() {
  // A buffer not made yet (nothing written so far) counts as one that shows.
  if (g_legacyTraceSink.load() != nullptr || __flbf(stdout) != 0 || __fbufsize(stdout) <= 1) flush();
}

void LegacyThreadTrace::flush() {
  emit(pending_.view());
  // Emptied, the batch keeps its room for the next call's lines.
  pending_.clear();
}

void legacyTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  legacyThreadTrace().format(format, args);
  va_end(args);
}
