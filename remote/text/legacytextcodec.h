#pragma once
// The parenthesised text form of the older T790 client libraries: a message is a function name, "="
// and groups "(tag=value)"; numbers travel as their little-endian bytes, two hexadecimal digits each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LegacyThreadTrace;

struct LegacyTextCodec {
  // Encoders: each returns one group.
  static std::string encodeHexBytes(const void* bytes, size_t n);
  static std::string encodeInt32(int32_t value);
  static std::string encodeBool32(int32_t flag);  // the flag's 32 bits as they are
  static std::string encodeFloat(float value);
  static std::string encodeDouble(double value);
  static std::string encodeInt32Array(const int32_t* values, int32_t count);
  static std::string encodeFloatArray(const float* values, int32_t count);
  static std::string encodeDoubleArray(const double* values, int32_t count);
  // "(s=text)", "(s=NULL)" for no text, or an empty text (no group at all) for a text longer than
  // maxLength.
  static std::string encodeText(const char* text, int32_t maxLength);

  // Group parsing. findGroup gives the position just after the text's first "(" (0 without one) and
  // just after the ")" that closes it, or -1 for both when none closes it.
  static void findGroup(std::string_view text, long* start, long* end);
  static int32_t groupValue(std::string_view group, std::string* value);
  // The function name and the top-level groups; text after the last closed group is dropped.
  static void splitReply(std::string_view reply, std::string* name, std::vector<std::string>* groups);
  static int32_t splitArrayGroup(std::string_view group, long* count, std::vector<std::string>* elements);

  // Decoders: 0, or -5 another tag, -2 no value, -6 bad digits; arrays also -3 (count no number) and
  // -4 (count differs from the elements). A scalar's bytes before a bad digit pair stay written.
  static bool decodeHexBytes(std::string_view text, void* bytes, size_t n);
  static int32_t decodeInt32(std::string_view group, int32_t* value);
  static int32_t decodeBool32(std::string_view group, int32_t* flag);
  static int32_t decodeFloat(std::string_view group, float* value);
  static int32_t decodeDouble(std::string_view group, double* value);
  static int32_t decodeInt32Array(std::string_view group, std::vector<int32_t>* values);
  static int32_t decodeFloatArray(std::string_view group, std::vector<float>* values);
  static int32_t decodeDoubleArray(std::string_view group, std::vector<double>* values);
  // "(s=NULL)" gives no text (nullopt).
  static int32_t decodeText(std::string_view group, std::optional<std::string>* text);
};

// The top-level groups of a reply one after the other, as splitReply finds them, without copying
// any of them: each group is a view into the reply.
class LegacyGroupCursor {
 public:
  // Starts after the reply's first "=" (at its start without one).
  explicit LegacyGroupCursor(std::string_view reply);
  // The name: the text before the first "=" (all of it without one).
  std::string_view name() const { return name_; }
  // The next group; false when no further group closes.
  bool next(std::string_view* group);

 private:
  std::string_view reply_;
  std::string_view name_;
  size_t from_;
  size_t nextOpen_;  // the first "(" at or after some earlier position (npos: none)
};

// The fixed evaluation of a reply to the function `name`: -14 empty, -10 another name (case counts),
// -11 no group, -12 no readable result; then the values in order from the second group on.
class LegacyReply {
 public:
  // Over a copy of the reply.
  LegacyReply(const std::string& reply, const std::string& name);
  // Over the caller's reply, which stays unchanged while this object is used; the decoders' lines
  // go to `trace`, the calling thread's.
  struct Borrowed {};
  LegacyReply(Borrowed, std::string_view reply, std::string_view name, LegacyThreadTrace& trace);
  LegacyReply(const LegacyReply&) = delete;
  LegacyReply& operator=(const LegacyReply&) = delete;

  // The reply's result code, or the evaluation's own code.
  int32_t result() const { return result_; }
  // True when values may be read: the result was read and is not negative.
  bool readable() const { return readable_; }
  size_t groupCount() const;
  // The next value: 0, -11 when the reply has no group for it, or the decoder's code.
  int32_t next(int32_t* value);
  int32_t next(float* value);
  int32_t next(double* value);
  // The next array into a caller's buffer: -13 (buffer untouched) when it has more elements than
  // capacity; elements beyond the array's count keep what they held.
  int32_t nextArray(int32_t* buffer, int32_t capacity);
  int32_t nextArray(float* buffer, int32_t capacity);
  int32_t nextArray(double* buffer, int32_t capacity);
  // The next text into a caller's buffer of `length` bytes, NUL included (-13 when it does not fit;
  // no text writes an empty one).
  int32_t nextText(char* buffer, int32_t length);

 private:
  void evaluate(std::string_view name);
  bool take(std::string_view* group) { return groups_.next(group); }
  template <class T>
  int32_t copyArray(int32_t status, const std::vector<T>& values, T* buffer, int32_t capacity);

  LegacyThreadTrace& trace_;
  std::string owned_;  // the copy of the first constructor
  std::string_view reply_;
  LegacyGroupCursor groups_;  // after the result's group once evaluated
  int32_t result_ = 0;
  bool readable_ = false;
};
