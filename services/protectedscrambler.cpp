#include "protectedscrambler.h"

const char* const kProtectedFileHeader = "PROTECTED VOSKA FILE";

namespace {

// Mirrors one printable character around the mirror point moved by the offset; the result stays
// within the 96 printable codes.
inline char mirrorChar(unsigned char c, int offset) {
  int v = kProtectedMirror - c + offset;
  while (v >= 128) v -= 96;
  while (v < 32) v += 96;
  return static_cast<char>(v);
}

inline int nextOffset(int offset, int step) {
  offset += step;
  if (offset > kProtectedOffsetLimit) offset -= kProtectedOffsetReduction;
  return offset;
}

inline signed char nextStep(int step) {
  return static_cast<signed char>(step >= kProtectedMaximumStep ? kProtectedInitialStep : step + 1);
}

}  // namespace

void descrambleProtectedLine(char* line, signed char& state) {
  if (state == 0) return;
  if (state == 1 || state < kProtectedInitialStep || state > kProtectedMaximumStep)
    state = kProtectedInitialStep;
  int step = state;
  int offset = 0;
  for (char* p = line; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c > 127) continue;
    *p = mirrorChar(c, offset);
    offset = nextOffset(offset, step);
  }
  state = nextStep(step);
}

void descrambleProtectedLine(std::string& line, signed char& state) {
  if (line.empty()) {
    char empty[1] = {0};
    descrambleProtectedLine(empty, state);
    return;
  }
  descrambleProtectedLine(line.data(), state);
}

void ScrambleProtectedScript(char* buffer) {
  int step = kProtectedInitialStep;
  int offset = 0;
  for (char* p = buffer; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      offset = 0;
      step = nextStep(step);
      continue;
    }
    if (c < 32 || c > 127) continue;
    *p = mirrorChar(c, offset);
    offset = nextOffset(offset, step);
  }
}

std::string makeProtectedFileText(const std::string& plainText) {
  std::string body = plainText;
  ScrambleProtectedScript(body.data());
  return std::string(kProtectedFileHeader) + "\n" + body;
}
