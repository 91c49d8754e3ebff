#pragma once
// The console trace of the text transport and codec: one printf-style line at a time, to standard
// output unless a test installs another sink. Numbers are formatted in the C locale.
#include <string>

using LegacyTraceSink = void (*)(const std::string& text);

void legacyTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the sink; nullptr restores standard output.
void setLegacyTraceSink(LegacyTraceSink sink);
