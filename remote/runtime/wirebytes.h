#pragma once
// Little-endian byte helpers of the runtime's own sources (not part of its interface).
#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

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

// A growable byte buffer for the I/O of one call. It keeps its room when emptied, so once a buffer
// has carried a call like the next one, an append is a copy and nothing else.
class Bytes {
 public:
  Bytes() = default;
  Bytes(Bytes&& other) noexcept { swap(other); }
  Bytes& operator=(Bytes&& other) noexcept {
    Bytes taken(std::move(other));
    swap(taken);
    return *this;
  }

  const char* data() const { return data_.get(); }
  qsizetype size() const { return size_; }
  qsizetype capacity() const { return capacity_; }
  bool isEmpty() const { return size_ == 0; }
  char operator[](qsizetype at) const { return data_[at]; }

  void append(const char* bytes, qsizetype count) {
    if (count <= 0) return;
    std::memcpy(tail(count), bytes, static_cast<size_t>(count));
    size_ += count;
  }
  // Room for at least `count` more bytes after the content; grow() with what was written there.
  char* tail(qsizetype count) {
    if (capacity_ - size_ < count) reserve(size_ + count);
    return data_.get() + size_;
  }
  void grow(qsizetype count) { size_ += count; }
  void clear() { size_ = 0; }
  void swap(Bytes& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  void reserve(qsizetype wanted) {
    qsizetype room = capacity_ < 256 ? 256 : capacity_;
    while (room < wanted) room *= 2;
    std::unique_ptr<char[]> larger(new char[static_cast<size_t>(room)]);
    if (size_ > 0) std::memcpy(larger.get(), data_.get(), static_cast<size_t>(size_));
    data_ = std::move(larger);
    capacity_ = room;
  }

  std::unique_ptr<char[]> data_;
  qsizetype size_ = 0;
  qsizetype capacity_ = 0;
};

}  // namespace rapiwire
