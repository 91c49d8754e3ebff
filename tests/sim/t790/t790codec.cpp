#include "t790codec.h"

#include <cstring>
#include <sstream>

namespace t790sim {

namespace {

uint64_t bitsOf(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return bits;
}
uint32_t bitsOf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return bits;
}

// Appends the low `size` bytes of `bits`, least significant first or last.
void put(std::string& out, uint64_t bits, int size, bool bigEndian) {
  for (int i = 0; i < size; ++i) {
    int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
}

uint64_t get(const std::string& in, size_t at, int size, bool bigEndian) {
  uint64_t bits = 0;
  for (int i = 0; i < size; ++i) {
    uint64_t byte = static_cast<unsigned char>(in[at + i]);
    int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
    bits |= byte << shift;
  }
  return bits;
}

int64_t signExtend(uint64_t bits, int size) {
  if (size == 8) return static_cast<int64_t>(bits);
  uint64_t sign = uint64_t{1} << (8 * size - 1);
  uint64_t mask = (uint64_t{1} << (8 * size)) - 1;
  bits &= mask;
  return static_cast<int64_t>((bits ^ sign) - sign);
}

double realOf(uint64_t bits, int size) {
  if (size == 4) {
    uint32_t b = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

bool isArray(uint16_t tag) { return (tag & 0x1000) != 0; }
bool isReal(uint16_t tag) { return (tag & 0x0F00) == 0x0200; }
bool isText(uint16_t tag) { return tag == 0x1301; }
int sizeOf(uint16_t tag) { return tag & 0xFF; }

// Layout rules of one protocol: byte order of each part, and how reals are written.
struct Layout {
  bool bigEndian;       // integers, lengths, doubles
  bool rawLittleFloat;  // a scalar float as its raw little-endian bytes
  bool floatElementAsDouble;
};
const Layout kP3{false, true, false};
const Layout kP2{true, true, true};

void putReal(std::string& out, double v, int size, bool scalar, const Layout& layout) {
  if (size == 4 && !(layout.floatElementAsDouble && !scalar)) {
    bool big = scalar && layout.rawLittleFloat ? false : layout.bigEndian;
    put(out, bitsOf(static_cast<float>(v)), 4, big);
  } else {
    put(out, bitsOf(v), 8, layout.bigEndian);
  }
}

std::string encode(const Value& value, const Layout& layout) {
  std::string out;
  put(out, value.tag, 2, layout.bigEndian);
  int size = sizeOf(value.tag);
  if (isText(value.tag)) {
    if (value.refused) {
      put(out, static_cast<uint64_t>(int64_t{-1}), 8, layout.bigEndian);
    } else {
      put(out, value.text.size(), 8, layout.bigEndian);
      out += value.text;
    }
  } else if (isArray(value.tag)) {
    if (isReal(value.tag)) {
      put(out, value.reals.size(), 8, layout.bigEndian);
      for (double v : value.reals) putReal(out, v, size, false, layout);
    } else {
      put(out, value.integers.size(), 8, layout.bigEndian);
      for (int64_t v : value.integers) put(out, static_cast<uint64_t>(v), size, layout.bigEndian);
    }
  } else if (isReal(value.tag)) {
    putReal(out, value.real, size, true, layout);
  } else if ((value.tag & 0x0F00) == 0x0100) {
    put(out, static_cast<uint64_t>(value.integer), size, layout.bigEndian);
  }
  return out;
}

std::optional<Value> decode(const std::string& in, size_t* used, const Layout& layout) {
  size_t at = 0;
  auto need = [&](size_t n) { return in.size() >= at + n; };
  if (!need(2)) return std::nullopt;
  Value value;
  value.tag = static_cast<uint16_t>(get(in, at, 2, layout.bigEndian));
  at += 2;
  int size = sizeOf(value.tag);
  if (isText(value.tag)) {
    if (!need(8)) return std::nullopt;
    int64_t length = static_cast<int64_t>(get(in, at, 8, layout.bigEndian));
    at += 8;
    if (length == -1) {
      value.refused = true;
    } else {
      if (length < 0 || !need(static_cast<size_t>(length))) return std::nullopt;
      value.text = in.substr(at, static_cast<size_t>(length));
      at += static_cast<size_t>(length);
    }
  } else if (isArray(value.tag)) {
    if (!need(8)) return std::nullopt;
    int64_t count = static_cast<int64_t>(get(in, at, 8, layout.bigEndian));
    at += 8;
    int wire = isReal(value.tag) && layout.floatElementAsDouble ? 8 : size;
    if (count < 0 || !need(static_cast<size_t>(count) * wire)) return std::nullopt;
    for (int64_t i = 0; i < count; ++i) {
      uint64_t bits = get(in, at, wire, layout.bigEndian);
      at += wire;
      if (isReal(value.tag)) {
        value.reals.push_back(realOf(bits, wire));
      } else {
        value.integers.push_back(signExtend(bits, size));
      }
    }
  } else if (size == 1 || size == 2 || size == 4 || size == 8) {
    if (!need(size)) return std::nullopt;
    if (isReal(value.tag)) {
      bool big = size == 4 && layout.rawLittleFloat ? false : layout.bigEndian;
      value.real = realOf(get(in, at, size, big), size);
    } else {
      value.integer = signExtend(get(in, at, size, layout.bigEndian), size);
    }
    at += size;
  }
  *used = at;
  return value;
}

std::string hexBytesLE(uint64_t bits, int size) {
  std::string bytes;
  put(bytes, bits, size, false);
  return hex(bytes);
}

}  // namespace

Value Value::int8(int64_t v) { return tagged(0x0101, v); }
Value Value::int16(int64_t v) { return tagged(0x0102, v); }
Value Value::int32(int64_t v) { return tagged(0x0104, v); }
Value Value::int64(int64_t v) { return tagged(0x0108, v); }
Value Value::float32(float v) {
  Value value;
  value.tag = 0x0204;
  value.real = v;
  return value;
}
Value Value::float64(double v) {
  Value value;
  value.tag = 0x0208;
  value.real = v;
  return value;
}
Value Value::str(const std::string& v) {
  Value value;
  value.tag = 0x1301;
  value.text = v;
  return value;
}
Value Value::refusedText() {
  Value value;
  value.tag = 0x1301;
  value.refused = true;
  return value;
}
Value Value::integerArray(int elementSize, const std::vector<int64_t>& v) {
  Value value;
  value.tag = static_cast<uint16_t>(0x1100 | elementSize);
  value.integers = v;
  return value;
}
Value Value::floatArray(const std::vector<double>& v) {
  Value value;
  value.tag = 0x1204;
  for (double d : v) value.reals.push_back(static_cast<float>(d));
  return value;
}
Value Value::doubleArray(const std::vector<double>& v) {
  Value value;
  value.tag = 0x1208;
  value.reals = v;
  return value;
}
Value Value::tagged(uint16_t tag, int64_t v) {
  Value value;
  value.tag = tag;
  value.integer = v;
  return value;
}

std::string describe(const Value& value) {
  std::ostringstream out;
  out << "tag 0x" << std::hex << value.tag << std::dec;
  if (isText(value.tag)) {
    out << (value.refused ? " refused text" : " \"" + value.text + "\"");
  } else if (isArray(value.tag)) {
    out << " [";
    if (isReal(value.tag)) {
      for (double v : value.reals) out << ' ' << v;
    } else {
      for (int64_t v : value.integers) out << ' ' << v;
    }
    out << " ]";
  } else if (isReal(value.tag)) {
    out << ' ' << value.real;
  } else {
    out << ' ' << value.integer;
  }
  return out.str();
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string fromHex(const std::string& hexDigits) {
  std::string out;
  int high = -1;
  for (char c : hexDigits) {
    int nibble;
    if (c >= '0' && c <= '9') {
      nibble = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      nibble = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      nibble = c - 'A' + 10;
    } else {
      continue;
    }
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<char>(high * 16 + nibble));
      high = -1;
    }
  }
  return out;
}

std::string encodeP3(const Value& value) { return encode(value, kP3); }
std::optional<Value> decodeP3(const std::string& bytes, size_t* used) { return decode(bytes, used, kP3); }
std::string encodeP2(const Value& value) { return encode(value, kP2); }
std::optional<Value> decodeP2(const std::string& bytes, size_t* used) { return decode(bytes, used, kP2); }

std::string frameP2(const std::string& body) {
  std::string frame;
  put(frame, body.size(), 8, false);
  return frame + body;
}

std::string itemP1(const std::string& code, const Value& value) {
  std::string payload;
  int size = sizeOf(value.tag);
  if (code == "b") {
    payload = value.integer != 0 ? "true" : "false";
  } else if (isText(value.tag)) {
    payload = value.text;
  } else if (isArray(value.tag)) {
    size_t count = isReal(value.tag) ? value.reals.size() : value.integers.size();
    payload = std::to_string(count) + "[";
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) payload += ",";
      if (isReal(value.tag)) {
        payload += size == 4 ? hexBytesLE(bitsOf(static_cast<float>(value.reals[i])), 4)
                             : hexBytesLE(bitsOf(value.reals[i]), 8);
      } else {
        payload += hexBytesLE(static_cast<uint64_t>(value.integers[i]), size);
      }
    }
    payload += "]";
  } else if (isReal(value.tag)) {
    payload = size == 4 ? hexBytesLE(bitsOf(static_cast<float>(value.real)), 4) : hexBytesLE(bitsOf(value.real), 8);
  } else {
    payload = hexBytesLE(static_cast<uint64_t>(value.integer), size);
  }
  return "(" + code + "=" + payload + ")";
}

std::string defaultCodeP1(const Value& value) {
  switch (value.tag) {
    case 0x0101:
      return "c";
    case 0x0102:
      return "sh";
    case 0x0104:
      return "n";
    case 0x0108:
      return "i64";
    case 0x0204:
      return "f";
    case 0x0208:
      return "d";
    case 0x1101:
      return "ca";
    case 0x1102:
      return "sa";
    case 0x1104:
      return "na";
    case 0x1204:
      return "fa";
    case 0x1208:
      return "da";
    default:
      return "s";
  }
}

void splitP1(const std::string& message, std::string* name, std::vector<std::string>* items) {
  items->clear();
  size_t equals = message.find('=');
  *name = message.substr(0, equals);
  if (equals == std::string::npos) return;
  size_t i = equals + 1;
  while (i < message.size()) {
    size_t start = message.find('(', i);
    if (start == std::string::npos) return;
    int depth = 0;
    size_t end = std::string::npos;
    for (size_t j = start; j < message.size(); ++j) {
      if (message[j] == '(') ++depth;
      if (message[j] == ')' && --depth == 0) {
        end = j;
        break;
      }
    }
    if (end == std::string::npos) return;
    items->push_back(message.substr(start, end - start + 1));
    i = end + 1;
  }
}

}  // namespace t790sim
