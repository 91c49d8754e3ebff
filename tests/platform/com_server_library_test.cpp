// Server libraries that a program names for their classes instead of loading them at start: the
// first creation of such a class loads the library, which registers the class as it loads. The GPS
// interface proxy (libgpsproxy.so of the program folder) is the real case; this test program does
// not link it.
#include <gtest/gtest.h>

#include "platform/com/com.h"

namespace {

using namespace com;

constexpr CLSID kGpsProxyMain = makeGuid("8A312E7A-973B-42F3-8955-C290F1C47E2A");

TEST(ComServerLibrary, TheFirstCreationLoadsTheNamedLibraryAndLaterOnesFindTheClass) {
  ASSERT_FALSE(FindClass(kGpsProxyMain).has_value()) << "the proxy is loaded before any creation";
  Ptr<IUnknown> object;
  EXPECT_EQ(CreateInstance(kGpsProxyMain, IID_IUnknown, object), REGDB_E_CLASSNOTREG);

  RegisterServerLibrary(kGpsProxyMain, "libgpsproxy.so");
  ASSERT_EQ(CreateInstance(kGpsProxyMain, IID_IUnknown, object), S_OK);
  EXPECT_TRUE(object);
  const std::optional<ClassEntry> entry = FindClass(kGpsProxyMain);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->progId, "GpsProxy.GpsProxyMain");

  Ptr<IUnknown> second;
  EXPECT_EQ(CreateInstance(kGpsProxyMain, IID_IUnknown, second), S_OK);
  EXPECT_NE(second.get(), object.get());
}

TEST(ComServerLibrary, ALibraryThatDoesNotLoadOrLacksTheClassLeavesItUnregistered) {
  struct Case {
    const char* clsid;
    const char* library;
  } cases[] = {
      {"0E1A2B3C-0000-4000-8000-000000000001", "libtalvir_nosuchserver.so"},
      // Loads, but registers other classes only.
      {"0E1A2B3C-0000-4000-8000-000000000002", "libgpsproxy.so"},
  };
  for (const Case& c : cases) {
    const CLSID clsid = *GUID::parse(c.clsid);
    RegisterServerLibrary(clsid, c.library);
    Ptr<IUnknown> object;
    EXPECT_EQ(CreateInstance(clsid, IID_IUnknown, object), REGDB_E_CLASSNOTREG) << c.library;
    EXPECT_FALSE(object) << c.library;
  }
}

}  // namespace
