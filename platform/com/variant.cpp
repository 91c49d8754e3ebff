#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace com {

namespace {

std::string numberText(double value, int digits) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

bool sameLetters(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && b[i] == '\0';
}

// A decimal number in the C locale, blanks around it allowed.
HRESULT parseNumber(const std::string& text, double* out) {
  size_t from = text.find_first_not_of(" \t");
  size_t to = text.find_last_not_of(" \t");
  if (from == std::string::npos) return DISP_E_TYPEMISMATCH;
  if (text[from] == '+') ++from;
  const char* first = text.data() + from;
  const char* last = text.data() + to + 1;
  if (first >= last) return DISP_E_TYPEMISMATCH;
  double value = 0.0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (ec != std::errc() || end != last || !std::isfinite(value)) return DISP_E_TYPEMISMATCH;
  *out = value;
  return S_OK;
}

}  // namespace

HRESULT realToInt32(double value, int32_t* out) {
  if (!std::isfinite(value)) return DISP_E_OVERFLOW;
  const double r = std::nearbyint(value);  // the default rounding mode: half to even
  if (r < -2147483648.0 || r > 2147483647.0) return DISP_E_OVERFLOW;
  *out = static_cast<int32_t>(r);
  return S_OK;
}

HRESULT realToInt16(double value, int16_t* out) {
  if (!std::isfinite(value)) return DISP_E_OVERFLOW;
  const double r = std::nearbyint(value);
  if (r < -32768.0 || r > 32767.0) return DISP_E_OVERFLOW;
  *out = static_cast<int16_t>(r);
  return S_OK;
}

Variant::Variant(IDispatch* v) : vt_(VT_DISPATCH) {
  v_.disp = v;
  if (v) v->AddRef();
}

Variant::Variant(const Variant& o) : vt_(o.vt_), v_(o.v_), text_(o.text_) {
  if (vt_ == VT_DISPATCH && v_.disp) v_.disp->AddRef();
}

Variant::Variant(Variant&& o) noexcept : vt_(o.vt_), v_(o.v_), text_(std::move(o.text_)) { o.vt_ = VT_EMPTY; }

Variant& Variant::operator=(Variant o) noexcept {
  std::swap(vt_, o.vt_);
  std::swap(v_, o.v_);
  std::swap(text_, o.text_);
  return *this;
}

Variant::~Variant() {
  if (vt_ == VT_DISPATCH && v_.disp) v_.disp->Release();
}

Variant Variant::deref() const {
  if (!isByRef()) return *this;
  switch (baseType()) {
    case VT_I2:
      return Variant(*static_cast<int16_t*>(v_.p));
    case VT_I4:
      return Variant(*static_cast<int32_t*>(v_.p));
    case VT_R4:
      return Variant(*static_cast<float*>(v_.p));
    case VT_R8:
      return Variant(*static_cast<double*>(v_.p));
    case VT_BSTR:
      return Variant(*static_cast<std::string*>(v_.p));
    case VT_BOOL:
      return Variant(*static_cast<VARIANT_BOOL*>(v_.p) != 0);
    default:
      return Variant();
  }
}

int16_t Variant::i2() const {
  Variant v = deref();
  return v.vt_ == VT_I2 ? v.v_.i2 : 0;
}
int32_t Variant::i4() const {
  Variant v = deref();
  return v.vt_ == VT_I4 ? v.v_.i4 : 0;
}
float Variant::r4() const {
  Variant v = deref();
  return v.vt_ == VT_R4 ? v.v_.r4 : 0.0f;
}
double Variant::r8() const {
  Variant v = deref();
  return v.vt_ == VT_R8 ? v.v_.r8 : 0.0;
}
VARIANT_BOOL Variant::boolVal() const {
  Variant v = deref();
  return v.vt_ == VT_BOOL ? v.v_.b : VARIANT_FALSE;
}
std::string Variant::text() const {
  Variant v = deref();
  return v.vt_ == VT_BSTR ? v.text_ : std::string();
}
IDispatch* Variant::dispatch() const { return vt_ == VT_DISPATCH ? v_.disp : nullptr; }

HRESULT Variant::assignThrough(const Variant& value) {
  if (!isByRef()) return E_INVALIDARG;
  Variant converted;
  if (HRESULT hr = value.changeType(baseType(), &converted); FAILED(hr)) return hr;
  switch (baseType()) {
    case VT_I2:
      *static_cast<int16_t*>(v_.p) = converted.v_.i2;
      break;
    case VT_I4:
      *static_cast<int32_t*>(v_.p) = converted.v_.i4;
      break;
    case VT_R4:
      *static_cast<float*>(v_.p) = converted.v_.r4;
      break;
    case VT_R8:
      *static_cast<double*>(v_.p) = converted.v_.r8;
      break;
    case VT_BSTR:
      *static_cast<std::string*>(v_.p) = converted.text_;
      break;
    case VT_BOOL:
      *static_cast<VARIANT_BOOL*>(v_.p) = converted.v_.b;
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

HRESULT Variant::changeType(VarType target, Variant* out) const {
  if (out == nullptr) return E_POINTER;
  const Variant v = deref();
  // The value as a real, for the numeric targets.
  double real = 0.0;
  bool integral = false;
  switch (v.vt_) {
    case VT_EMPTY:
      break;
    case VT_I2:
      real = v.v_.i2, integral = true;
      break;
    case VT_I4:
      real = v.v_.i4, integral = true;
      break;
    case VT_R4:
      real = v.v_.r4;
      break;
    case VT_R8:
      real = v.v_.r8;
      break;
    case VT_BOOL:
      real = v.v_.b, integral = true;
      break;
    case VT_BSTR:
      if (target == VT_BOOL && (sameLetters(v.text_, "true") || sameLetters(v.text_, "false"))) {
        *out = Variant(sameLetters(v.text_, "true"));
        return S_OK;
      }
      if (target != VT_BSTR)
        if (HRESULT hr = parseNumber(v.text_, &real); FAILED(hr)) return hr;
      break;
    case VT_DISPATCH:
      if (target == VT_DISPATCH) {
        *out = v;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  switch (target) {
    case VT_EMPTY:
      *out = Variant();
      return S_OK;
    case VT_I2: {
      int16_t r;
      if (HRESULT hr = realToInt16(real, &r); FAILED(hr)) return hr;
      *out = Variant(r);
      return S_OK;
    }
    case VT_I4: {
      int32_t r;
      if (HRESULT hr = realToInt32(real, &r); FAILED(hr)) return hr;
      *out = Variant(r);
      return S_OK;
    }
    case VT_R4:
      if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      *out = Variant(static_cast<float>(real));
      return S_OK;
    case VT_R8:
      *out = Variant(real);
      return S_OK;
    case VT_BOOL:
      *out = Variant(real != 0.0);
      return S_OK;
    case VT_BSTR:
      if (v.vt_ == VT_BSTR)
        *out = v;
      else if (v.vt_ == VT_EMPTY)
        *out = Variant(std::string());
      else
        *out = Variant(numberText(real, integral ? 17 : (v.vt_ == VT_R4 ? 7 : 15)));
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace com
