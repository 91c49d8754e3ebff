#pragma once
// The automation layer of the in-process servers (A-GPS libraries) and of their clients:
// reference-counted interfaces, HRESULT results, per-thread error information, class and interface
// identifiers, and a table of class factories by class identifier and ProgID that each server
// library fills when it loads. Every server runs in the caller's process; there is no marshalling
// and no name-based dispatch (callers use the typed interfaces).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com {

// ---- Results ----
using HRESULT = int32_t;

constexpr HRESULT hresult(uint32_t value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
constexpr HRESULT E_POINTER = hresult(0x80004003);
constexpr HRESULT E_FAIL = hresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005);
constexpr HRESULT DISP_E_EXCEPTION = hresult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = hresult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = hresult(0x8002000B);
constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = hresult(0x800401F3);

// A generator's failure: severity error, facility 0x011, the error code in the low 16 bits.
constexpr HRESULT generatorError(int code) { return hresult(0x80110000u | (static_cast<uint32_t>(code) & 0xFFFFu)); }

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Automation booleans: true is -1.
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// "0x80004005".
std::string hresultText(HRESULT hr);

// ---- Identifiers ----
struct GUID {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  friend bool operator==(const GUID&, const GUID&) = default;
  // "8A312E7A-973B-42F3-8955-C290F1C47E2A" (braces allowed, any letter case); nullopt for anything
  // else.
  static std::optional<GUID> parse(const std::string& text);
  // The canonical form, upper case, without braces.
  std::string text() const;
};
using IID = GUID;
using CLSID = GUID;

// A GUID from its 36-character canonical text (any letter case); nullopt for anything else. Both
// the run-time parser and the constant-expression form read the fields here.
constexpr std::optional<GUID> guidFromText(std::string_view t) {
  if (t.size() != 36) return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? t[i] != '-' : hex(t[i]) < 0) return std::nullopt;
  }
  auto field = [&](size_t from, size_t digits) {
    uint32_t v = 0;
    for (size_t i = 0; i < digits; ++i) v = v * 16 + static_cast<uint32_t>(hex(t[from + i]));
    return v;
  };
  GUID g;
  g.data1 = field(0, 8);
  g.data2 = static_cast<uint16_t>(field(9, 4));
  g.data3 = static_cast<uint16_t>(field(14, 4));
  g.data4[0] = static_cast<uint8_t>(field(19, 2));
  g.data4[1] = static_cast<uint8_t>(field(21, 2));
  for (size_t i = 0; i < 6; ++i) g.data4[2 + i] = static_cast<uint8_t>(field(24 + 2 * i, 2));
  return g;
}

// A GUID from its canonical text in a constant expression (a malformed text does not compile).
consteval GUID makeGuid(const char (&t)[37]) {
  const std::optional<GUID> g = guidFromText(std::string_view(t, 36));
  if (!g) throw "not a GUID";
  return *g;
}

constexpr IID IID_IUnknown = makeGuid("00000000-0000-0000-C000-000000000046");
constexpr IID IID_IDispatch = makeGuid("00020400-0000-0000-C000-000000000046");
constexpr IID IID_IClassFactory = makeGuid("00000001-0000-0000-C000-000000000046");

// ---- Interfaces ----
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// The base of every dual interface. Members are called through the typed interfaces; the dispatch
// identifiers stay constants of each interface.
class IDispatch : public IUnknown {
 protected:
  ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
 public:
  static constexpr IID iid = IID_IClassFactory;
  // outer must be null (no aggregation).
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// A counted reference: AddRef on copy, Release when it goes.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(T* p) : p_(p) {  // NOLINT: takes a new reference of its own
    if (p_) p_->AddRef();
  }
  Ptr(const Ptr& o) : Ptr(o.p_) {}
  Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~Ptr() { reset(); }
  Ptr& operator=(Ptr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  // Takes over a reference the caller already holds (an out-parameter's).
  static Ptr adopt(T* p) {
    Ptr r;
    r.p_ = p;
    return r;
  }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // The slot for an out-parameter; any earlier reference is released first.
  T** put() {
    reset();
    return &p_;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Queries the held object for another interface.
  template <class U>
  HRESULT queryInto(const IID& iid, Ptr<U>& out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(iid, out.putVoid());
  }

 private:
  T* p_ = nullptr;
};

// ---- A server library's module: its live objects and locks ----
class Module {
 public:
  void objectCreated() { ++objects_; }
  void objectDestroyed() { --objects_; }
  void lock() { ++locks_; }
  void unlock() { --locks_; }
  long objects() const { return objects_; }
  long locks() const { return locks_; }
  // DllCanUnloadNow: S_OK only without objects and locks.
  HRESULT canUnloadNow() const { return objects_ == 0 && locks_ == 0 ? S_OK : S_FALSE; }

 private:
  std::atomic<long> objects_{0};
  std::atomic<long> locks_{0};
};

// The implementation of IUnknown for one object that offers the interfaces Is (each with a static
// member iid, the IUnknown and IDispatch of the first one included). The object counts itself in
// its module while it lives and deletes itself on its last Release.
template <class... Is>
class Object : public Is... {
 public:
  explicit Object(Module& module) : module_(module) { module_.objectCreated(); }
  virtual ~Object() { module_.objectDestroyed(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    using First = std::tuple_element_t<0, std::tuple<Is...>>;
    if (iid == IID_IUnknown) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (iid == IID_IDispatch) {
      if constexpr (std::is_base_of_v<IDispatch, First>) *object = static_cast<IDispatch*>(static_cast<First*>(this));
    } else {
      (void)((iid == Is::iid ? (*object = static_cast<Is*>(this), true) : false) || ...);
    }
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  Module& module_;

 private:
  std::atomic<uint32_t> refs_{0};
};

// ---- Error information of the calling thread ----
struct ErrorInfo {
  std::string description;
  IID guid;  // the interface that raised the error
  std::string source;
};

void SetErrorInfo(const ErrorInfo& info);
// The thread's error information, which the call clears; false (S_FALSE) when there is none.
bool GetErrorInfo(ErrorInfo& info);
void ClearErrorInfo();
// A member's failure as automation reports it: the error information set, DISP_E_EXCEPTION returned.
HRESULT ReportError(const std::string& description, const IID& iid, const std::string& source = "");

// A failed call as the callers see it: the result and the description of the error information
// (or the result's text when there was none). Deliberately not a std::exception: a run's catch-all
// treats it as an unknown exception.
class ComError {
 public:
  // The description from the thread's error information (which it clears), or the result's text.
  explicit ComError(HRESULT hr);
  ComError(HRESULT hr, std::string description) : hr_(hr), description_(std::move(description)) {}
  HRESULT error() const { return hr_; }
  const std::string& description() const { return description_; }
  const std::string& source() const { return source_; }

 private:
  HRESULT hr_;
  std::string description_, source_;
};
// Throws ComError for a failed result; gives the result otherwise.
HRESULT check(HRESULT hr);

// ---- Class factories ----
using Creator = std::function<HRESULT(const IID& iid, void** object)>;

struct ClassEntry {
  CLSID clsid;
  std::string progId;           // version-independent, "pdrecords.ProvidePseudoRange"
  std::string versionedProgId;  // "pdrecords.ProvidePseudoRange.1"
  std::string description;
  Creator create;
};

// The class object of one class of a server library (no aggregation); LockServer locks the
// library's module. It deletes itself on its last Release.
IClassFactory* NewClassFactory(Creator create, Module& module);

// Adds (or replaces) a class; a server library registers its classes when it loads.
void RegisterClass(const ClassEntry& entry);
void UnregisterClass(const CLSID& clsid);
// The server library (one of the program's own, by file name) that registers the class when it
// loads: CoCreateInstance loads it when the class is not in the table yet, so the program need not
// load every server at start.
void RegisterServerLibrary(const CLSID& clsid, const std::string& library);
// The registered class, if any.
std::optional<ClassEntry> FindClass(const CLSID& clsid);
// Either ProgID form (or the identifier's text in braces) to the class identifier;
// CO_E_CLASSSTRING for an unknown name.
HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid);

// Server contexts, accepted and ignored: every server runs in-process.
constexpr uint32_t CLSCTX_INPROC_SERVER = 1, CLSCTX_INPROC_HANDLER = 2, CLSCTX_LOCAL_SERVER = 4,
                   CLSCTX_REMOTE_SERVER = 16, CLSCTX_ALL = 23;
// Creates an object of a registered class asking for iid; REGDB_E_CLASSNOTREG when the class is
// not in the table (after loading its server library, if one is named, and that failed to add it), CLASS_E_NOAGGREGATION with an outer object, the creator's result otherwise.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid, void** object);
template <class T>
HRESULT CreateInstance(const CLSID& clsid, const IID& iid, Ptr<T>& out) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, out.putVoid());
}

// The apartment calls: nothing to do in-process; kept so that callers pair them as before.
inline HRESULT CoInitialize() { return S_OK; }
inline void CoUninitialize() {}

}  // namespace com
