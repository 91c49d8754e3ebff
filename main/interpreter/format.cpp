// Number-to-text rule and small text helpers.
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "interpimpl.h"
#include "platform/fs/paths.h"
#include "platform/text/numtext.h"

namespace basic {

int32_t toInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string upperCopy(std::string s) {
  for (char& c : s) c = upperAscii(c);
  return s;
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

std::string hostPath(const std::string& path) {
  if (path.empty()) return path;
  return platform::resolvePathFrom(std::string(), path);
}

// A format text of the program is only flags, a width and a precision ("8.2", "-10.3"); anything
// else would reach the C formatter as conversion text, so it is refused. Width and precision are
// capped to keep the text within the print buffer.
bool validNumberFormat(const std::string& format) {
  size_t i = 0;
  while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
  size_t digits = 0;
  std::string width, precision;
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) width += format[i++], ++digits;
  if (i < format.size() && format[i] == '.') {
    ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) precision += format[i++];
  }
  if (i != format.size()) return false;
  if (width.size() > 3 || precision.size() > 3) return false;
  if (!width.empty() && std::stoi(width) > 200) return false;
  if (!precision.empty() && std::stoi(precision) > 60) return false;
  return true;
}

namespace {
double scaleForUnit(double v, uint8_t tag) {
  switch (tag) {
    case TAG_PERCENT: return v * 100.0;
    case K_KHZ: return v / 1000.0;
    case K_MHZ: return v / 1000000.0;
    case K_GHZ: return v / 1000000000.0;
    case K_UW: return v * 1000000.0;
    case K_MW: return v * 1000.0;
    default: return v;
  }
}
const char* unitSuffix(uint8_t tag) {
  switch (tag) {
    case TAG_PERCENT: return " %";
    case K_HZ: return " Hz";
    case K_KHZ: return " kHz";
    case K_MHZ: return " MHz";
    case K_GHZ: return " GHz";
    case K_DB: return " dB";
    case K_DBM: return " dBm";
    case K_UW: return " uW";
    case K_MW: return " mW";
    case K_W: return " W";
    case K_DEG: return " deg";
    default: return "";
  }
}
}  // namespace

std::string FormatNumber(Value v, const std::string& format) {
  double x = scaleForUnit(v.v, v.tag);
  std::string text;
  if (!format.empty() && validNumberFormat(format)) {
    text = platform::formatC(("%" + format + "f").c_str(), x);
  } else {
    text = platform::formatC("% f", x);
    size_t dot = text.find('.');
    if (dot != std::string::npos) {
      while (text.size() > dot + 1 && text.back() == '0') text.pop_back();
      if (text.size() == dot + 1) {
        if (v.tag == TAG_WHOLE) text.pop_back();
        else text += '0';
      }
    }
  }
  return text + unitSuffix(v.tag);
}

}  // namespace basic
