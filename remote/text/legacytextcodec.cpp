#include "legacytextcodec.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "legacytrace.h"

static_assert(std::endian::native == std::endian::little, "values are copied in their little-endian byte order");

namespace {

const char kHexDigits[] = "0123456789abcdef";

bool hexDigitValue(char c, unsigned* value) {
  if (c >= '0' && c <= '9') {
    *value = static_cast<unsigned>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    *value = static_cast<unsigned>(c - 'a' + 10);
  } else if (c >= 'A' && c <= 'F') {
    *value = static_cast<unsigned>(c - 'A' + 10);
  } else {
    return false;
  }
  return true;
}

bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

template <class T>
std::string encodeArray(const char* tag, const T* values, int32_t count) {
  std::string group = std::string("(") + tag + "=" + std::to_string(count < 0 ? 0 : count) + "[";
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) group += ",";
    group += LegacyTextCodec::encodeHexBytes(&values[i], sizeof(T));
  }
  return group + "])";
}

template <class T>
int32_t decodeScalar(const std::string& group, const char* tag, T* value) {
  if (!beginsWith(group, tag)) return -5;
  std::string digits;
  if (LegacyTextCodec::groupValue(group, &digits) != 0) return -2;
  return LegacyTextCodec::decodeHexBytes(digits, value, sizeof(T)) ? 0 : -6;
}

template <class T>
int32_t decodeArray(const std::string& group, const char* tag, std::vector<T>* values) {
  if (!beginsWith(group, tag)) return -5;
  long count = 0;
  std::vector<std::string> elements;
  if (int32_t status = LegacyTextCodec::splitArrayGroup(group, &count, &elements)) return status;
  std::vector<T> decoded(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!LegacyTextCodec::decodeHexBytes(elements[i], &decoded[i], sizeof(T))) return -6;
  }
  *values = std::move(decoded);
  return 0;
}

}  // namespace

std::string LegacyTextCodec::encodeHexBytes(const void* bytes, size_t n) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::string text;
  text.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    text.push_back(kHexDigits[in[i] >> 4]);
    text.push_back(kHexDigits[in[i] & 0x0F]);
  }
  return text;
}

std::string LegacyTextCodec::encodeInt32(int32_t value) { return "(n=" + encodeHexBytes(&value, 4) + ")"; }
std::string LegacyTextCodec::encodeBool32(int32_t flag) { return encodeInt32(flag); }
std::string LegacyTextCodec::encodeFloat(float value) { return "(f=" + encodeHexBytes(&value, 4) + ")"; }
std::string LegacyTextCodec::encodeDouble(double value) { return "(d=" + encodeHexBytes(&value, 8) + ")"; }

std::string LegacyTextCodec::encodeInt32Array(const int32_t* values, int32_t count) {
  return encodeArray("na", values, count);
}
std::string LegacyTextCodec::encodeFloatArray(const float* values, int32_t count) {
  return encodeArray("fa", values, count);
}
std::string LegacyTextCodec::encodeDoubleArray(const double* values, int32_t count) {
  return encodeArray("da", values, count);
}

std::string LegacyTextCodec::encodeText(const char* text, int32_t maxLength) {
  if (text == nullptr) return "(s=NULL)";
  size_t length = std::strlen(text);
  if (maxLength < 0 || length > static_cast<size_t>(maxLength)) return {};
  return "(s=" + std::string(text, length) + ")";
}

void LegacyTextCodec::findGroup(const std::string& text, long* start, long* end) {
  size_t open = text.find('(');
  size_t pos = open == std::string::npos ? 0 : open + 1;
  long depth = 1;
  while (depth > 0) {
    size_t close = text.find(')', pos);
    if (close == std::string::npos) {
      *start = *end = -1;
      return;
    }
    size_t nested = text.find('(', pos);
    if (nested != std::string::npos && nested < close) {
      pos = nested + 1;
      ++depth;
    } else {
      pos = close + 1;
      --depth;
    }
  }
  *start = static_cast<long>(open == std::string::npos ? 0 : open + 1);
  *end = static_cast<long>(pos);
}

int32_t LegacyTextCodec::groupValue(const std::string& group, std::string* value) {
  size_t equals = group.find('=');
  if (equals == std::string::npos) return -2;
  long start = 0;
  long end = 0;
  findGroup(group, &start, &end);
  if (start < 0 || end - static_cast<long>(equals) - 2 < 0) return -2;
  *value = group.substr(equals + 1, static_cast<size_t>(end - static_cast<long>(equals) - 2));
  return 0;
}

void LegacyTextCodec::splitReply(const std::string& reply, std::string* name, std::vector<std::string>* groups) {
  groups->clear();
  size_t equals = reply.find('=');
  *name = reply.substr(0, equals);
  // Each group is what findGroup gives on the rest of the reply, found in place: the reply is read
  // once, however many groups it holds. nextOpen is the first "(" at or after some earlier position,
  // still valid while it does not lie before the group's start.
  size_t from = equals == std::string::npos ? 0 : equals + 1;
  size_t nextOpen = reply.find('(', from);
  while (from < reply.size()) {
    if (nextOpen != std::string::npos && nextOpen < from) nextOpen = reply.find('(', from);
    size_t end = std::string::npos;
    long depth = 1;
    for (size_t i = nextOpen == std::string::npos ? from : nextOpen + 1; i < reply.size(); ++i) {
      if (reply[i] == '(') {
        ++depth;
      } else if (reply[i] == ')' && --depth == 0) {
        end = i + 1;
        break;
      }
    }
    if (end == std::string::npos) break;
    groups->push_back(reply.substr(from, end - from));
    from = end;
  }
}

int32_t LegacyTextCodec::splitArrayGroup(const std::string& group, long* count, std::vector<std::string>* elements) {
  std::string value;
  if (groupValue(group, &value) != 0) return -2;
  size_t open = value.find('[');
  size_t close = value.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return -2;
  const char* first = value.data();
  const char* last = value.data() + open;
  long parsed = 0;
  if (first != last && *first == '+') return -3;
  auto [stop, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || stop != last) return -3;
  elements->clear();
  std::string inside = value.substr(open + 1, close - open - 1);
  if (!inside.empty()) {
    size_t from = 0;
    for (;;) {
      size_t comma = inside.find(',', from);
      elements->push_back(inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  if (parsed < 0 || static_cast<size_t>(parsed) != elements->size()) return -4;
  *count = parsed;
  return 0;
}

bool LegacyTextCodec::decodeHexBytes(const std::string& text, void* bytes, size_t n) {
  if (text.size() != 2 * n) return false;
  auto* out = static_cast<unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) {
    unsigned high = 0;
    unsigned low = 0;
    if (!hexDigitValue(text[2 * i], &high) || !hexDigitValue(text[2 * i + 1], &low)) return false;
    out[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

int32_t LegacyTextCodec::decodeInt32(const std::string& group, int32_t* value) {
  if (!beginsWith(group, "(n=")) return -5;
  std::string digits;
  int32_t status = groupValue(group, &digits);
  legacyTrace("nResult :%d\n", status);
  if (status != 0) return -2;
  if (!decodeHexBytes(digits, value, 4)) return -6;
  legacyTrace("nParam : %d\n", *value);
  return 0;
}

int32_t LegacyTextCodec::decodeBool32(const std::string& group, int32_t* flag) { return decodeInt32(group, flag); }
int32_t LegacyTextCodec::decodeFloat(const std::string& group, float* value) {
  return decodeScalar(group, "(f=", value);
}
int32_t LegacyTextCodec::decodeDouble(const std::string& group, double* value) {
  return decodeScalar(group, "(d=", value);
}
int32_t LegacyTextCodec::decodeInt32Array(const std::string& group, std::vector<int32_t>* values) {
  return decodeArray(group, "(na=", values);
}
int32_t LegacyTextCodec::decodeFloatArray(const std::string& group, std::vector<float>* values) {
  return decodeArray(group, "(fa=", values);
}
int32_t LegacyTextCodec::decodeDoubleArray(const std::string& group, std::vector<double>* values) {
  return decodeArray(group, "(da=", values);
}

int32_t LegacyTextCodec::decodeText(const std::string& group, std::optional<std::string>* text) {
  if (!beginsWith(group, "(s=")) return -5;
  if (group == "(s=NULL)") {
    text->reset();
    return 0;
  }
  std::string value;
  if (groupValue(group, &value) != 0) return -2;
  *text = std::move(value);
  return 0;
}

LegacyReply::LegacyReply(const std::string& reply, const std::string& name) {
  if (reply.empty()) {
    result_ = -14;
    return;
  }
  std::string replyName;
  LegacyTextCodec::splitReply(reply, &replyName, &groups_);
  if (replyName != name) {
    result_ = -10;
  } else if (groups_.empty()) {
    result_ = -11;
  } else if (LegacyTextCodec::decodeInt32(groups_[0], &result_) != 0) {
    result_ = -12;
  } else {
    readable_ = result_ >= 0;
  }
}

const std::string* LegacyReply::take() {
  if (nextGroup_ >= groups_.size()) return nullptr;
  return &groups_[nextGroup_++];
}

int32_t LegacyReply::next(int32_t* value) {
  const std::string* group = take();
  return group ? LegacyTextCodec::decodeInt32(*group, value) : -11;
}
int32_t LegacyReply::next(float* value) {
  const std::string* group = take();
  return group ? LegacyTextCodec::decodeFloat(*group, value) : -11;
}
int32_t LegacyReply::next(double* value) {
  const std::string* group = take();
  return group ? LegacyTextCodec::decodeDouble(*group, value) : -11;
}

template <class T>
int32_t LegacyReply::copyArray(int32_t status, const std::vector<T>& values, T* buffer, int32_t capacity) {
  if (status != 0) return status;
  if (values.size() > static_cast<size_t>(capacity < 0 ? 0 : capacity)) return -13;
  if (!values.empty()) std::memcpy(buffer, values.data(), values.size() * sizeof(T));
  return 0;
}

int32_t LegacyReply::nextArray(int32_t* buffer, int32_t capacity) {
  const std::string* group = take();
  if (!group) return -11;
  std::vector<int32_t> values;
  return copyArray(LegacyTextCodec::decodeInt32Array(*group, &values), values, buffer, capacity);
}
int32_t LegacyReply::nextArray(float* buffer, int32_t capacity) {
  const std::string* group = take();
  if (!group) return -11;
  std::vector<float> values;
  return copyArray(LegacyTextCodec::decodeFloatArray(*group, &values), values, buffer, capacity);
}
int32_t LegacyReply::nextArray(double* buffer, int32_t capacity) {
  const std::string* group = take();
  if (!group) return -11;
  std::vector<double> values;
  return copyArray(LegacyTextCodec::decodeDoubleArray(*group, &values), values, buffer, capacity);
}

int32_t LegacyReply::nextText(char* buffer, int32_t length) {
  const std::string* group = take();
  if (!group) return -11;
  std::optional<std::string> text;
  if (int32_t status = LegacyTextCodec::decodeText(*group, &text)) return status;
  std::string value = text.value_or(std::string());
  if (length < 0 || value.size() + 1 > static_cast<size_t>(length)) return -13;
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return 0;
}
