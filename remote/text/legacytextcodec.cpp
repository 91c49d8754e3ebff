/*
 * Builds the text groups of a request and reads those of a reply back into numbers, arrays and
 * texts. Numbers pass through one pair of hexadecimal routines in both directions, and the typed
 * functions are thin shells over shared templates. A cursor walks a reply and hands out views,
 * which hold only while the reply's characters stay in place. LegacyReply takes the first group as
 * the result code when it is constructed; each later read takes one further group, so values must
 * be read in the order they stand. Decoding failures come back as negative codes.
 */
#include "legacytextcodec.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "legacytrace.h"

static_assert(std::endian::native == std::endian::little, "values are copied in their little-endian byte order");

namespace {

const char kHexDigits[] = "0123456789abcdef";

// The value of each character as a hexadecimal digit (either case), -1 for any other character.
constexpr struct HexValues {
  signed char of[256];
  constexpr HexValues() : of() {
    for (int c = 0; c < 256; ++c) {
      of[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                              : -1);
    }
  }
} kHexValues;

bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The digits of bytes[0 .. n) into out[0 .. 2n).
void putHexBytes(char* out, const void* bytes, size_t n) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kHexDigits[in[i] >> 4];
    out[2 * i + 1] = kHexDigits[in[i] & 0x0F];
  }
}

// "(" tag "=" the value's digits ")", made in one piece.
template <class T>
std::string scalarGroup(char tag, T value) {
  // The room is the three opening characters, two digits per byte and the closing parenthesis,
  // with no NUL, so the string is made with an explicit length. An int32 of 10 has the bytes 0a 00
  // 00 00 and gives the 12 characters "(n=0a000000)".
  char text[3 + 2 * sizeof(T) + 1] = {'(', tag, '='};
  putHexBytes(text + 3, &value, sizeof(T));
  text[sizeof text - 1] = ')';
  return std::string(text, sizeof text);
}

// The value of one group as a view into it: what groupValue copies.
int32_t groupValueView(std::string_view group, std::string_view* value) {
  // For "(n=0a000000)" the first "=" is at 2 and findGroup gives end 12, so the value starts at 3
  // and has 12 - 2 - 2 = 8 characters. A later "=" belongs to the value.
  size_t equals = group.find('=');
  if (equals == std::string_view::npos) return -2;
  long start = 0;
  long end = 0;
  LegacyTextCodec::findGroup(group, &start, &end);
  // The length is tested as a signed number before the cast: in "()=" the group closes before the
  // "=", which gives 2 - 2 - 2 = -2. An empty value, as in "(s=)", gives 0 and is accepted.
  if (start < 0 || end - static_cast<long>(equals) - 2 < 0) return -2;
  *value = group.substr(equals + 1, static_cast<size_t>(end - static_cast<long>(equals) - 2));
  return 0;
}

// A group as the reply's cursor gives it ends with the parenthesis that closes it, which is where
// findGroup would stop: its value is found without that search.
int32_t wholeGroupValue(std::string_view group, std::string_view* value) {
  // The last character is dropped unseen, so the group must end with its closing parenthesis. The
  // size test keeps the unsigned subtraction below from wrapping.
  size_t equals = group.find('=');
  if (equals == std::string_view::npos || group.size() < equals + 2) return -2;
  *value = group.substr(equals + 1, group.size() - equals - 2);
  return 0;
}

using ValueFinder = int32_t (*)(std::string_view group, std::string_view* value);

int32_t decodeInt32With(ValueFinder findValue, std::string_view group, int32_t* value, LegacyThreadTrace& trace) {
  // The tag is compared together with its "=", so an array group "(na=" does not pass as a scalar.
  if (!beginsWith(group, "(n=")) return -5;
  std::string_view digits;
  int32_t status = findValue(group, &digits);
  // The status is traced before it is tested, so a group without a value leaves this line too.
  trace.number("nResult :", status);
  if (status != 0) return -2;
  if (!LegacyTextCodec::decodeHexBytes(digits, value, 4)) return -6;
  trace.number("nParam : ", *value);
  return 0;
}

template <class T>
int32_t decodeScalar(std::string_view group, const char* tag, T* value, ValueFinder findValue = groupValueView) {
  if (!beginsWith(group, tag)) return -5;
  std::string_view digits;
  if (findValue(group, &digits) != 0) return -2;
  return LegacyTextCodec::decodeHexBytes(digits, value, sizeof(T)) ? 0 : -6;
}

// The values 1 and 2 as int32 give "(na=2[01000000,02000000])". A count of zero or less gives
// "0[]" as the value, and the values pointer is then not read.
template <class T>
std::string encodeArray(const char* tag, const T* values, int32_t count) {
  std::string group = std::string("(") + tag + "=" + std::to_string(count < 0 ? 0 : count) + "[";
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) group += ",";
    group += LegacyTextCodec::encodeHexBytes(&values[i], sizeof(T));
  }
  return group + "])";
}

// The elements are decoded into a local vector that is moved out at the end, so the caller's
// vector keeps its contents on any error code.
template <class T>
int32_t decodeArray(std::string_view group, const char* tag, std::vector<T>* values) {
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
  std::string text(2 * n, '0');
  putHexBytes(text.data(), bytes, n);
  return text;
}

std::string LegacyTextCodec::encodeInt32(int32_t value) { return scalarGroup('n', value); }
// A flag travels under the same tag as an int32, so decodeBool32 can be decodeInt32 unchanged.
std::string LegacyTextCodec::encodeBool32(int32_t flag) { return encodeInt32(flag); }
std::string LegacyTextCodec::encodeFloat(float value) { return scalarGroup('f', value); }
std::string LegacyTextCodec::encodeDouble(double value) { return scalarGroup('d', value); }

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
  // The sign is tested first because a negative maxLength would become a huge size in the cast. A
  // text of exactly maxLength characters still fits.
  if (maxLength < 0 || length > static_cast<size_t>(maxLength)) return {};
  return "(s=" + std::string(text, length) + ")";
}

void LegacyTextCodec::findGroup(std::string_view text, long* start, long* end) {
  // The next ")" and the next "(" after each step, in one pass: whichever comes first is the step.
  const size_t open = text.find('(');
  // Depth starts at 1 because the first "(" is already behind the scan. In "(s=f(x))" the inner
  // pair raises it to 2 and brings it back to 1, and the ")" at 7 closes the group: start 1, end
  // 8. Without any "(" the first ")" closes, so "n=5)" gives 0 and 4.
  const size_t from = open == std::string_view::npos ? 0 : open + 1;
  long depth = 1;
  for (size_t at = from; at < text.size(); ++at) {
    if (text[at] == '(') {
      ++depth;
    } else if (text[at] == ')' && --depth == 0) {
      *start = static_cast<long>(from);
      *end = static_cast<long>(at + 1);
      return;
    }
  }
  *start = *end = -1;
}

int32_t LegacyTextCodec::groupValue(std::string_view group, std::string* value) {
  std::string_view found;
  if (groupValueView(group, &found) != 0) return -2;
  value->assign(found);
  return 0;
}

// For "Get=(n=00000000)(f=0000803f)" the name is "Get" and both positions start at 4. The first
// group ends at 16, where the next search begins.
LegacyGroupCursor::LegacyGroupCursor(std::string_view reply) : reply_(reply) {
  const size_t equals = reply.find('=');
  name_ = reply.substr(0, equals);
  from_ = equals == std::string_view::npos ? 0 : equals + 1;
  nextOpen_ = reply.find('(', from_);
}

// Each group is what findGroup gives on the rest of the reply, found in place: the reply is read
// once, however many groups it holds. nextOpen_ stays valid while it does not lie before from_.
bool LegacyGroupCursor::next(std::string_view* group) {
  if (from_ >= reply_.size()) return false;
  // Once no "(" is left, npos stays and the rest is not searched again. The scan below then starts
  // at from_ with depth 1, so a lone ")" still closes a group, as in findGroup.
  if (nextOpen_ != std::string_view::npos && nextOpen_ < from_) nextOpen_ = reply_.find('(', from_);
  const char* const text = reply_.data();
  const char* const last = text + reply_.size();
  long depth = 1;
  for (const char* at = text + (nextOpen_ == std::string_view::npos ? from_ : nextOpen_ + 1); at != last; ++at) {
    const char c = *at;
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      // The group starts at from_, not at its "(", so stray text between two groups becomes the
      // front of the later one, whose tag test then fails with -5.
      const size_t end = static_cast<size_t>(at - text) + 1;
      *group = reply_.substr(from_, end - from_);
      from_ = end;
      return true;
    }
  }
  // Nothing closes: the rest is dropped, now and at every later call.
  from_ = reply_.size();
  return false;
}

void LegacyTextCodec::splitReply(std::string_view reply, std::string* name, std::vector<std::string>* groups) {
  groups->clear();
  LegacyGroupCursor cursor(reply);
  name->assign(cursor.name());
  std::string_view group;
  while (cursor.next(&group)) groups->emplace_back(group);
}

// For "(na=2[01000000,02000000])" the value is "2[01000000,02000000]": the count is what stands
// before "[", and the 17 characters between the brackets split at the comma into two elements.
int32_t LegacyTextCodec::splitArrayGroup(std::string_view group, long* count, std::vector<std::string>* elements) {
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
  // The number must fill all the text before "[": an empty count, trailing characters or a number
  // too large for long give -3. A minus sign parses and is turned down below with -4.
  if (error != std::errc() || stop != last) return -3;
  elements->clear();
  std::string inside = value.substr(open + 1, close - open - 1);
  // Without this test an empty list would yield one empty element and "0[]" would fail its count.
  // A trailing comma does yield an empty element, which counts here and later fails as bad digits.
  if (!inside.empty()) {
    size_t from = 0;
    for (;;) {
      size_t comma = inside.find(',', from);
      elements->push_back(inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  // The sign is tested before the cast to an unsigned size. On -4 the elements are already filled,
  // but count is not written.
  if (parsed < 0 || static_cast<size_t>(parsed) != elements->size()) return -4;
  *count = parsed;
  return 0;
}

bool LegacyTextCodec::decodeHexBytes(std::string_view text, void* bytes, size_t n) {
  if (text.size() != 2 * n) return false;
  auto* out = static_cast<unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) {
    // The cast keeps the index within 0..255 where char is signed; a byte above 127 would
    // otherwise index before the table.
    const int high = kHexValues.of[static_cast<unsigned char>(text[2 * i])];
    const int low = kHexValues.of[static_cast<unsigned char>(text[2 * i + 1])];
    // -1 has all bits set, so the combined value is negative as soon as either digit is bad.
    if ((high | low) < 0) return false;
    out[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

// A caller's group may have text after its closing parenthesis, so the closing one is searched for
// here, unlike in LegacyReply.
int32_t LegacyTextCodec::decodeInt32(std::string_view group, int32_t* value) {
  return decodeInt32With(groupValueView, group, value, legacyThreadTrace());
}

int32_t LegacyTextCodec::decodeBool32(std::string_view group, int32_t* flag) { return decodeInt32(group, flag); }
int32_t LegacyTextCodec::decodeFloat(std::string_view group, float* value) { return decodeScalar(group, "(f=", value); }
int32_t LegacyTextCodec::decodeDouble(std::string_view group, double* value) {
  return decodeScalar(group, "(d=", value);
}
int32_t LegacyTextCodec::decodeInt32Array(std::string_view group, std::vector<int32_t>* values) {
  return decodeArray(group, "(na=", values);
}
int32_t LegacyTextCodec::decodeFloatArray(std::string_view group, std::vector<float>* values) {
  return decodeArray(group, "(fa=", values);
}
int32_t LegacyTextCodec::decodeDoubleArray(std::string_view group, std::vector<double>* values) {
  return decodeArray(group, "(da=", values);
}

int32_t LegacyTextCodec::decodeText(std::string_view group, std::optional<std::string>* text) {
  if (!beginsWith(group, "(s=")) return -5;
  // The whole group is compared, so a text that merely begins with NULL stays a text. "(s=)" is an
  // empty text, not a missing one.
  if (group == "(s=NULL)") {
    text->reset();
    return 0;
  }
  std::string value;
  if (groupValue(group, &value) != 0) return -2;
  *text = std::move(value);
  return 0;
}

// The members are initialised in the order of their declaration: owned_ must come before reply_,
// which views it, and reply_ before groups_. Because of that view, copying the object is deleted.
LegacyReply::LegacyReply(const std::string& reply, const std::string& name)
    : trace_(legacyThreadTrace()), owned_(reply), reply_(owned_), groups_(reply_) {
  evaluate(name);
}

LegacyReply::LegacyReply(Borrowed, std::string_view reply, std::string_view name, LegacyThreadTrace& trace)
    : trace_(trace), reply_(reply), groups_(reply_) {
  evaluate(name);
}

// The result's group is taken here, so the first next call gives the second group. When the name
// differs it is not taken, and a next call would hand it out as a value: check readable() first.
void LegacyReply::evaluate(std::string_view name) {
  std::string_view first;
  if (reply_.empty()) {
    result_ = -14;
  } else if (groups_.name() != name) {
    result_ = -10;
  } else if (!take(&first)) {
    result_ = -11;
  } else if (decodeInt32With(wholeGroupValue, first, &result_, trace_) != 0) {
    // Replaces whatever digits a failed decode had already written into result_.
    result_ = -12;
  } else {
    // A negative code from the server stays in result_ but leaves the values closed to reading.
    readable_ = result_ >= 0;
  }
}

size_t LegacyReply::groupCount() const {
  // A second cursor counts from the start, so the reading position does not move. The result's
  // group is included, and each call scans the reply again.
  LegacyGroupCursor all(reply_);
  size_t count = 0;
  std::string_view group;
  while (all.next(&group)) ++count;
  return count;
}

// The reply's groups are whole: the scalar decoders skip the search for their closing parenthesis.
int32_t LegacyReply::next(int32_t* value) {
  std::string_view group;
  // The group is used up even when its decoding fails, so after a -5 the next call reads the group
  // that follows.
  return take(&group) ? decodeInt32With(wholeGroupValue, group, value, trace_) : -11;
}
int32_t LegacyReply::next(float* value) {
  std::string_view group;
  return take(&group) ? decodeScalar(group, "(f=", value, wholeGroupValue) : -11;
}
int32_t LegacyReply::next(double* value) {
  std::string_view group;
  return take(&group) ? decodeScalar(group, "(d=", value, wholeGroupValue) : -11;
}

template <class T>
int32_t LegacyReply::copyArray(int32_t status, const std::vector<T>& values, T* buffer, int32_t capacity) {
  if (status != 0) return status;
  // A negative capacity counts as zero. An empty array passes with any capacity and skips the
  // copy, so the buffer is not touched.
  if (values.size() > static_cast<size_t>(capacity < 0 ? 0 : capacity)) return -13;
  if (!values.empty()) std::memcpy(buffer, values.data(), values.size() * sizeof(T));
  return 0;
}

int32_t LegacyReply::nextArray(int32_t* buffer, int32_t capacity) {
  std::string_view group;
  if (!take(&group)) return -11;
  std::vector<int32_t> values;
  // copyArray takes the vector by reference and runs after its arguments are evaluated, so it sees
  // the decoded elements; passed by value, the vector might be copied before decoding.
  return copyArray(LegacyTextCodec::decodeInt32Array(group, &values), values, buffer, capacity);
}
int32_t LegacyReply::nextArray(float* buffer, int32_t capacity) {
  std::string_view group;
  if (!take(&group)) return -11;
  std::vector<float> values;
  return copyArray(LegacyTextCodec::decodeFloatArray(group, &values), values, buffer, capacity);
}
int32_t LegacyReply::nextArray(double* buffer, int32_t capacity) {
  std::string_view group;
  if (!take(&group)) return -11;
  std::vector<double> values;
  return copyArray(LegacyTextCodec::decodeDoubleArray(group, &values), values, buffer, capacity);
}

int32_t LegacyReply::nextText(char* buffer, int32_t length) {
  std::string_view group;
  if (!take(&group)) return -11;
  std::optional<std::string> text;
  if (int32_t status = LegacyTextCodec::decodeText(group, &text)) return status;
  // A missing text and an empty one look the same to the caller: both write a single NUL.
  std::string value = text.value_or(std::string());
  // The NUL needs its own byte: "abc" fits from a length of 4 on, and a length of 0 gives -13 even
  // for an empty text.
  if (length < 0 || value.size() + 1 > static_cast<size_t>(length)) return -13;
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return 0;
}
