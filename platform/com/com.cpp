#include "platform/com/com.h"

#include "platform/dynlib/dynlib.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

namespace com {

std::string hresultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(hr));
  return text;
}

std::optional<GUID> GUID::parse(const std::string& input) {
  std::string_view t = input;
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  return guidFromText(t);
}

std::string GUID::text() const {
  char out[40];
  std::snprintf(out, sizeof out, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, data4[0],
                data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return out;
}

// ---- Error information ----
namespace {
thread_local std::optional<ErrorInfo> threadError;
}

void SetErrorInfo(const ErrorInfo& info) { threadError = info; }

bool GetErrorInfo(ErrorInfo& info) {
  if (!threadError) return false;
  info = *threadError;
  threadError.reset();
  return true;
}

void ClearErrorInfo() { threadError.reset(); }

HRESULT ReportError(const std::string& description, const IID& iid, const std::string& source) {
  SetErrorInfo({description, iid, source});
  return DISP_E_EXCEPTION;
}

ComError::ComError(HRESULT hr) : hr_(hr) {
  ErrorInfo info;
  if (GetErrorInfo(info)) {
    description_ = info.description;
    source_ = info.source;
  } else {
    description_ = "Error " + hresultText(hr);
  }
}

HRESULT check(HRESULT hr) {
  if (FAILED(hr)) throw ComError(hr);
  return hr;
}

// ---- Class table ----
namespace {

struct ClassTable {
  std::mutex lock;
  std::map<std::string, ClassEntry> byClsid;  // by the identifier's text
  std::map<std::string, std::string> serverLibraries;  // by the identifier's text
};

ClassTable& classTable() {
  static ClassTable* table = new ClassTable;  // kept to the process's end: libraries unload late
  return *table;
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

void RegisterClass(const ClassEntry& entry) {
  ClassTable& t = classTable();
  std::lock_guard<std::mutex> guard(t.lock);
  t.byClsid[entry.clsid.text()] = entry;
}

void UnregisterClass(const CLSID& clsid) {
  ClassTable& t = classTable();
  std::lock_guard<std::mutex> guard(t.lock);
  t.byClsid.erase(clsid.text());
}

void RegisterServerLibrary(const CLSID& clsid, const std::string& library) {
  ClassTable& t = classTable();
  std::lock_guard<std::mutex> guard(t.lock);
  t.serverLibraries[clsid.text()] = library;
}

std::optional<ClassEntry> FindClass(const CLSID& clsid) {
  ClassTable& t = classTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.byClsid.find(clsid.text());
  if (it == t.byClsid.end()) return std::nullopt;
  return it->second;
}

HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  if (!progId.empty() && progId.front() == '{') {
    if (auto g = GUID::parse(progId)) {
      *clsid = *g;
      return S_OK;
    }
    return CO_E_CLASSSTRING;
  }
  ClassTable& t = classTable();
  std::lock_guard<std::mutex> guard(t.lock);
  for (const auto& [key, entry] : t.byClsid) {
    if (sameName(entry.progId, progId) || sameName(entry.versionedProgId, progId)) {
      *clsid = entry.clsid;
      return S_OK;
    }
  }
  return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  std::optional<ClassEntry> entry = FindClass(clsid);
  if (!entry) {
    // A class of a server library the program has not loaded yet: loading it registers the class.
    std::string library;
    {
      ClassTable& t = classTable();
      std::lock_guard<std::mutex> guard(t.lock);
      auto it = t.serverLibraries.find(clsid.text());
      if (it != t.serverLibraries.end()) library = it->second;
    }
    if (!library.empty()) {
      try {
        platform::loadOwnLibrary(library.c_str());
      } catch (const std::runtime_error&) {
        return REGDB_E_CLASSNOTREG;
      }
      entry = FindClass(clsid);
    }
  }
  if (!entry || !entry->create) return REGDB_E_CLASSNOTREG;
  try {
    return entry->create(iid, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

namespace {

class ClassFactory : public IClassFactory {
 public:
  ClassFactory(Creator create, Module& module) : create_(std::move(create)), module_(module) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return create_(iid, object);
  }
  HRESULT LockServer(bool lock) override {
    lock ? module_.lock() : module_.unlock();
    return S_OK;
  }

 private:
  virtual ~ClassFactory() = default;
  Creator create_;
  Module& module_;
  std::atomic<uint32_t> refs_{0};
};

}  // namespace

IClassFactory* NewClassFactory(Creator create, Module& module) { return new ClassFactory(std::move(create), module); }

}  // namespace com
