#include "legacytrace.h"

#include <atomic>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "rapilogtext.h"

namespace {

std::atomic<LegacyTraceSink> g_legacyTraceSink{nullptr};

struct ThreadTrace {
  int batchDepth = 0;
  std::string line;     // the line being made; keeps its room
  std::string pending;  // the batch's lines, not yet written
};
thread_local ThreadTrace t_trace;

// The thread's trace, looked up once per line and passed along: in a loaded library every use of a
// thread-local is a call, and the compiler would repeat it at each use inside the string code.
__attribute__((noinline)) ThreadTrace& threadTrace() { return t_trace; }

// Hands whole lines to the sink one at a time, or writes them to standard output in one go.
void emit(const std::string& lines) {
  if (lines.empty()) return;
  if (LegacyTraceSink sink = g_legacyTraceSink.load()) {
    size_t at = 0;
    while (at < lines.size()) {
      size_t end = lines.find('\n', at);
      end = end == std::string::npos ? lines.size() : end + 1;
      sink(lines.substr(at, end - at));
      at = end;
    }
  } else {
    // Standard output keeps its own buffering: no flush here.
    std::fwrite(lines.data(), 1, lines.size(), stdout);
  }
}

// The line made in trace.line goes out now, or into the batch.
void finishLine(ThreadTrace& trace) {
  if (trace.batchDepth > 0) {
    trace.pending += trace.line;
  } else if (LegacyTraceSink sink = g_legacyTraceSink.load()) {
    sink(trace.line);
  } else {
    std::fwrite(trace.line.data(), 1, trace.line.size(), stdout);
  }
}

void appendNumber(std::string& out, long long value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

// %d and %s (and %%) formatted here; false, with `out` unspecified, for any other conversion.
bool formatSimple(std::string& out, const char* format, va_list args) {
  for (const char* p = format; *p != '\0';) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      out.append(p);
      return true;
    }
    out.append(p, static_cast<size_t>(percent - p));
    switch (percent[1]) {
      case 'd':
        appendNumber(out, va_arg(args, int));
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        out.append(text != nullptr ? text : "(null)");
        break;
      }
      case '%':
        out += '%';
        break;
      default:
        return false;
    }
    p = percent + 2;
  }
  return true;
}

}  // namespace

void setLegacyTraceSink(LegacyTraceSink sink) { g_legacyTraceSink.store(sink); }

void legacyTrace(const char* format, ...) {
  ThreadTrace& trace = threadTrace();
  std::string& line = trace.line;
  line.clear();
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  va_list write;
  va_copy(write, args);
  const bool simple = formatSimple(line, format, args);
  va_end(args);
  if (!simple) {
    line.clear();
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    if (length > 0) {
      line.resize(static_cast<size_t>(length) + 1);
      std::vsnprintf(line.data(), line.size(), format, write);
      line.resize(static_cast<size_t>(length));
    }
  }
  va_end(measure);
  va_end(write);
  finishLine(trace);
}

void legacyTraceReply(int size, std::string_view reply) {
  ThreadTrace& trace = threadTrace();
  std::string& line = trace.line;
  line.assign("RECV [");
  appendNumber(line, size);
  line.append(" bytes]: '");
  appendRapiLogText(line, reply);
  line.append("'\n");
  finishLine(trace);
}

LegacyTraceBatch::LegacyTraceBatch() { ++threadTrace().batchDepth; }

LegacyTraceBatch::~LegacyTraceBatch() {
  if (--threadTrace().batchDepth == 0) flush();
}

void LegacyTraceBatch::flush() {
  ThreadTrace& trace = threadTrace();
  emit(trace.pending);
  trace.pending.clear();
}
