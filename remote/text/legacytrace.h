#pragma once
// The console trace of the text transport and codec: one printf-style line at a time, to standard
// output unless a test installs another sink. The lines use %d and %s only; the trace formats those
// itself, straight into the line (any other conversion goes through vsnprintf, in the C locale).
#include <string>
#include <string_view>

using LegacyTraceSink = void (*)(const std::string& text);

void legacyTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "RECV [<size> bytes]: '<reply>'" with the reply's control characters made visible, formatted
// into the line without a copy of the reply.
void legacyTraceReply(int size, std::string_view reply);
// Replaces the sink; nullptr restores standard output.
void setLegacyTraceSink(LegacyTraceSink sink);

// While one is open on a thread, that thread's trace lines collect in its buffer and go out
// together (each line whole, in order) when the outermost one closes or flush() is called: a call's
// lines cost one write to the console, not one each.
class LegacyTraceBatch {
 public:
  LegacyTraceBatch();
  ~LegacyTraceBatch();
  LegacyTraceBatch(const LegacyTraceBatch&) = delete;
  LegacyTraceBatch& operator=(const LegacyTraceBatch&) = delete;
  // Writes the lines collected so far on this thread (before a wait, so they show during it).
  static void flush();
};
