#pragma once
// The console trace of the text transport and codec: one printf-style line at a time, to standard
// output unless a test installs another sink. The lines use %d and %s only; the trace formats those
// itself, straight into the line (any other conversion goes through vsnprintf, in the C locale).
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

using LegacyTraceSink = void (*)(const std::string& text);

void legacyTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the sink; nullptr restores standard output.
void setLegacyTraceSink(LegacyTraceSink sink);

// The bytes of trace lines being made; emptied, it keeps its room.
class LegacyTraceText {
 public:
  void append(const char* bytes, size_t count) {
    if (count == 0) return;
    std::memcpy(tail(count), bytes, count);
    size_ += count;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  // Room for `count` more bytes after the text; grow() with what was written there.
  char* tail(size_t count) {
    if (capacity_ - size_ < count) reserve(size_ + count);
    return data_.get() + size_;
  }
  void grow(size_t count) { size_ += count; }
  void truncate(size_t size) { size_ = size; }
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void reserve(size_t wanted);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The trace of one thread. A line goes out as soon as it is made, or, while a batch is open on the
// thread (LegacyTraceBatch), stays in the batch until the batch is written. The lines of every
// exchange are made here without reading a format; a run of them looks the thread's trace up once
// (legacyThreadTrace), since in a loaded library each lookup of a thread's own data is a call.
class LegacyThreadTrace {
 public:
  // A line of fixed text, as legacyTrace with a format without conversions.
  void text(std::string_view line);
  // `head`, the number in decimal, `tail` ("Send " 38 " characters\n"), as legacyTrace with "%d".
  void number(std::string_view head, long long value, std::string_view tail = "\n") {
    LegacyTraceText& line = lineBuffer();
    line.append(head);
    appendNumber(line, value);
    line.append(tail);
    finishLine();
  }
  static void appendNumber(LegacyTraceText& out, long long value);
  // "RECV [<size> bytes]: '<reply>'" with the reply's control characters made visible.
  void reply(int size, std::string_view reply);
  // "Dropped <size> late bytes: '<bytes>'", the bytes made visible as in reply(): input that was
  // there before a request went out.
  void dropped(std::string_view late);
  // A line formatted from a printf-style format (legacyTrace).
  void format(const char* format, va_list args);
  // Writes the batch's lines made so far.
  void flush();
  // Before a wait: writes the batch's lines made so far where that shows them during the wait (a
  // sink, or a standard output that writes lines as they come); a fully buffered standard output
  // would only hold them, so they stay in the batch and go with its other lines.
  void showBeforeWait();

 private:
  friend class LegacyTraceBatch;
  // Where a line is made: at the end of the batch's lines while a batch is open, else in line_.
  LegacyTraceText& lineBuffer() {
    if (batchDepth_ > 0) return pending_;
    line_.clear();
    return line_;
  }
  // A line made in line_ goes out now; a batch's line stays where it was made.
  void finishLine() {
    if (batchDepth_ == 0) writeLine();
  }
  void writeLine();

  int batchDepth_ = 0;
  LegacyTraceText line_;
  LegacyTraceText pending_;
};

LegacyThreadTrace& legacyThreadTrace();

inline void legacyTraceText(std::string_view line) { legacyThreadTrace().text(line); }
inline void legacyTraceNumber(std::string_view head, long long value, std::string_view tail = "\n") {
  legacyThreadTrace().number(head, value, tail);
}
inline void legacyTraceReply(int size, std::string_view reply) { legacyThreadTrace().reply(size, reply); }

// While one is open on a thread, that thread's trace lines collect in its buffer and go out
// together (each line whole, in order) when the outermost one closes or flush() is called: a call's
// lines cost one write to the console, not one each.
class LegacyTraceBatch {
 public:
  LegacyTraceBatch() : trace_(legacyThreadTrace()) { ++trace_.batchDepth_; }
  ~LegacyTraceBatch() {
    if (--trace_.batchDepth_ == 0) trace_.flush();
  }
  LegacyTraceBatch(const LegacyTraceBatch&) = delete;
  LegacyTraceBatch& operator=(const LegacyTraceBatch&) = delete;
  // Writes the lines collected so far on this thread (before a wait, so they show during it).
  static void flush() { legacyThreadTrace().flush(); }
  // The thread's trace, for the lines of the batch.
  LegacyThreadTrace& lines() { return trace_; }

 private:
  LegacyThreadTrace& trace_;
};
