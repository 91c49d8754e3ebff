#pragma once
// Little-endian byte helpers of the runtime's own sources (not part of its interface).
#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace rapiwire {

template <int Size>
struct UnsignedOf;
template <>
struct UnsignedOf<1> {
  using type = quint8;
};
template <>
struct UnsignedOf<2> {
  using type = quint16;
};
template <>
struct UnsignedOf<4> {
  using type = quint32;
};
template <>
struct UnsignedOf<8> {
  using type = quint64;
};

template <class T>
void putLE(QByteArray& out, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  typename UnsignedOf<sizeof(T)>::type bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits = qToLittleEndian(bits);
  out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

// The value's little-endian bytes into out[0 .. sizeof(T)).
template <class T>
void putLE(char* out, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  typename UnsignedOf<sizeof(T)>::type bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits = qToLittleEndian(bits);
  std::memcpy(out, &bits, sizeof bits);
}

template <class T>
T getLE(const char* data) {
  typename UnsignedOf<sizeof(T)>::type bits;
  std::memcpy(&bits, data, sizeof bits);
  bits = qFromLittleEndian(bits);
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A signed integer of 1, 2, 4 or 8 little-endian bytes, widened with its sign.
inline qint64 signedLE(const char* data, int size) {
  switch (size) {
    case 1:
      return getLE<qint8>(data);
    case 2:
      return getLE<qint16>(data);
    case 4:
      return getLE<qint32>(data);
    default:
      return getLE<qint64>(data);
  }
}

// True for the tags whose layout is known: integer or real family (or text) with a valid size.
inline bool knownLayout(quint16 tag) {
  int size = tag & 0xFF;
  if (size != 1 && size != 2 && size != 4 && size != 8) return false;
  switch (tag & 0x0F00) {
    case 0x0100:
      return (tag & ~0x1FFF) == 0;
    case 0x0200:
      return (tag & ~0x1FFF) == 0 && (size == 4 || size == 8);
    case 0x0300:
      return tag == 0x1301;
    default:
      return false;
  }
}

}  // namespace rapiwire
