#pragma once
// The simulated T790's own encoding of remote-call values, written independently of the client
// runtime so that tests compare the client's bytes with bytes it did not produce.
//
// Protocol 3: little-endian tag, then the value; arrays and texts carry a little-endian 8-byte count or
// length (-1: a refused text). Protocol 2: a frame of an 8-byte little-endian length and a body in
// which everything is big-endian except a scalar float (its 4 raw little-endian bytes); float array
// elements take 8 bytes (doubles). Protocol 1: text items "(code=payload)".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace t790sim {

struct Value {
  uint16_t tag = 0;
  int64_t integer = 0;            // integer scalars
  double real = 0;                // real scalars
  std::string text;               // a text's bytes
  bool refused = false;           // a text sent with length -1
  std::vector<int64_t> integers;  // integer array elements
  std::vector<double> reals;      // real array elements

  bool operator==(const Value&) const = default;

  static Value int8(int64_t v);
  static Value int16(int64_t v);
  static Value int32(int64_t v);
  static Value int64(int64_t v);
  static Value float32(float v);
  static Value float64(double v);
  static Value str(const std::string& v);
  static Value refusedText();
  static Value integerArray(int elementSize, const std::vector<int64_t>& v);
  static Value floatArray(const std::vector<double>& v);
  static Value doubleArray(const std::vector<double>& v);
  // A value of any tag carrying an integer, for replies with a wrong tag.
  static Value tagged(uint16_t tag, int64_t v);
};

std::string describe(const Value& value);
std::string hex(const std::string& bytes);          // lowercase digit pairs, no blanks
std::string fromHex(const std::string& hexDigits);  // ignores blanks

// Protocol 3.
std::string encodeP3(const Value& value);
// Decodes one value from the front of `bytes`; nullopt when the bytes end first. *used gets its size.
std::optional<Value> decodeP3(const std::string& bytes, size_t* used);

// Protocol 2.
std::string encodeP2(const Value& value);
std::optional<Value> decodeP2(const std::string& bytes, size_t* used);
std::string frameP2(const std::string& body);

// Protocol 1: an item with the given type code; "b" gives true/false, "s" the text, arrays
// "count[e1,e2]" with each element's little-endian bytes in hexadecimal.
std::string itemP1(const std::string& code, const Value& value);
// The type code the simulator uses for a value it writes without being told one.
std::string defaultCodeP1(const Value& value);
// Splits "name=(a)(b)" into its name and items (balanced parentheses).
void splitP1(const std::string& message, std::string* name, std::vector<std::string>* items);

}  // namespace t790sim
