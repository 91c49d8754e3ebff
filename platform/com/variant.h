#pragma once
// The automation value (a subset: empty, 16- and 32-bit integers, single and double reals, text,
// booleans, an interface, and references to any of these) and a one- or two-dimensional array.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/com.h"

namespace com {

enum VarType : uint16_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_BYREF = 0x4000,
};

class Variant {
 public:
  Variant() = default;
  Variant(int16_t v) : vt_(VT_I2) { v_.i2 = v; }
  Variant(int32_t v) : vt_(VT_I4) { v_.i4 = v; }
  Variant(float v) : vt_(VT_R4) { v_.r4 = v; }
  Variant(double v) : vt_(VT_R8) { v_.r8 = v; }
  Variant(std::string v) : vt_(VT_BSTR), text_(std::move(v)) {}
  Variant(const char* v) : Variant(std::string(v)) {}
  Variant(bool v) : vt_(VT_BOOL) { v_.b = v ? VARIANT_TRUE : VARIANT_FALSE; }
  // Holds a reference of its own to the interface.
  Variant(IDispatch* v);
  Variant(const Variant& o);
  Variant(Variant&& o) noexcept;
  Variant& operator=(Variant o) noexcept;
  ~Variant();

  // References to a caller's storage (the caller keeps it alive).
  static Variant byRef(int16_t* p) { return ref(VT_I2, p); }
  static Variant byRef(int32_t* p) { return ref(VT_I4, p); }
  static Variant byRef(float* p) { return ref(VT_R4, p); }
  static Variant byRef(double* p) { return ref(VT_R8, p); }
  static Variant byRef(std::string* p) { return ref(VT_BSTR, p); }
  static Variant byRefBool(VARIANT_BOOL* p) { return ref(VT_BOOL, p); }

  uint16_t vt() const { return vt_; }
  bool isByRef() const { return (vt_ & VT_BYREF) != 0; }
  // The value's own type, a reference's target type.
  VarType baseType() const { return static_cast<VarType>(vt_ & ~VT_BYREF); }

  // The value converted to another type (a reference is read through): numbers to text and back
  // in the C locale, reals to integers rounding half to even; DISP_E_OVERFLOW outside the target's
  // range, DISP_E_TYPEMISMATCH for text that is no number or a type without conversion.
  HRESULT changeType(VarType target, Variant* out) const;

  // Typed reads of a value of that exact type (a reference is read through); 0 / empty otherwise.
  int16_t i2() const;
  int32_t i4() const;
  float r4() const;
  double r8() const;
  VARIANT_BOOL boolVal() const;
  std::string text() const;
  IDispatch* dispatch() const;
  // Writes through a reference of the value's type; DISP_E_TYPEMISMATCH for another type and
  // E_INVALIDARG when this is no reference.
  HRESULT assignThrough(const Variant& value);

 private:
  static Variant ref(VarType t, void* p) {
    Variant v;
    v.vt_ = static_cast<uint16_t>(t | VT_BYREF);
    v.v_.p = p;
    return v;
  }
  Variant deref() const;

  uint16_t vt_ = VT_EMPTY;
  union {
    int16_t i2;
    int32_t i4;
    float r4;
    double r8;
    VARIANT_BOOL b;
    IDispatch* disp;
    void* p;
  } v_{};
  std::string text_;
};

// Rounds half to even and checks the range of the target: DISP_E_OVERFLOW for a value outside it
// (NaN and infinities included).
HRESULT realToInt32(double value, int32_t* out);
HRESULT realToInt16(double value, int16_t* out);

// A rectangular array of values with one or two dimensions, each with its lower bound.
template <class T>
class SafeArray {
 public:
  struct Bound {
    uint32_t elements;
    int32_t lowerBound;
  };
  explicit SafeArray(std::vector<Bound> bounds) : bounds_(std::move(bounds)) {
    size_t n = bounds_.empty() ? 0 : 1;
    for (const Bound& b : bounds_) n *= b.elements;
    data_.resize(n);
  }
  uint32_t dims() const { return static_cast<uint32_t>(bounds_.size()); }
  // dim counts from 1; E_INVALIDARG for another dimension.
  HRESULT lBound(uint32_t dim, int32_t* out) const {
    if (dim < 1 || dim > dims()) return E_INVALIDARG;
    *out = bounds_[dim - 1].lowerBound;
    return S_OK;
  }
  HRESULT uBound(uint32_t dim, int32_t* out) const {
    if (dim < 1 || dim > dims()) return E_INVALIDARG;
    *out = bounds_[dim - 1].lowerBound + static_cast<int32_t>(bounds_[dim - 1].elements) - 1;
    return S_OK;
  }
  // One index per dimension; DISP_E_BADINDEX outside the bounds.
  HRESULT get(const std::vector<int32_t>& index, T* out) const {
    size_t at;
    if (HRESULT hr = offset(index, &at); FAILED(hr)) return hr;
    *out = data_[at];
    return S_OK;
  }
  HRESULT put(const std::vector<int32_t>& index, const T& value) {
    size_t at;
    if (HRESULT hr = offset(index, &at); FAILED(hr)) return hr;
    data_[at] = value;
    return S_OK;
  }

 private:
  // The first dimension varies fastest, as automation arrays are laid out.
  HRESULT offset(const std::vector<int32_t>& index, size_t* at) const {
    if (index.size() != bounds_.size()) return DISP_E_BADINDEX;
    size_t result = 0, stride = 1;
    for (size_t d = 0; d < bounds_.size(); ++d) {
      const int64_t i = static_cast<int64_t>(index[d]) - bounds_[d].lowerBound;
      if (i < 0 || i >= static_cast<int64_t>(bounds_[d].elements)) return DISP_E_BADINDEX;
      result += static_cast<size_t>(i) * stride;
      stride *= bounds_[d].elements;
    }
    *at = result;
    return S_OK;
  }
  std::vector<Bound> bounds_;
  std::vector<T> data_;
};

}  // namespace com
