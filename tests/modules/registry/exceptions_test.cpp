/*
 * Has a plug-in loaded at run time throw exceptions as pointers, and catches them in the test
 * program through the derived type, the project's base type and std::exception. The other tests
 * need no plug-in: one builds a TransportException directly to pin its place in the class family,
 * the other compares transportExceptionMessage with a table of expected texts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BasicException.h"
#include "platform/dynlib/dynlib.h"
#include "tests/modules/registry/fixture_folder.h"

namespace {

using ThrowFn = void (*)(int);

ThrowFn loadThrower(const FixtureFolder& folder) {
  auto library = platform::loadLibrary((folder.dir().path() / "products/mt610.so").string());
  return reinterpret_cast<ThrowFn>(platform::getProcAddress(library, "fixtureThrow"));
}

TEST(ExceptionFamily, PointerThrownInAPluginIsCaughtByEveryBase) {
  FixtureFolder folder({{"fx_product_t610", "products/mt610.so"}});
  ThrowFn thrower = loadThrower(folder);
  // Stops the test here, before a null pointer could be called below.
  ASSERT_NE(thrower, nullptr);

  try {
    thrower(10103);
  } catch (ProductModuleException* e) {
    EXPECT_EQ(e->code, 10103);
    EXPECT_TRUE(e->text.empty());
    // What is caught is a pointer, so the handler owns the object behind it and has to delete it.
    delete e;
  }
  try {
    thrower(10102);
  } catch (BasicException* e) {
    EXPECT_NE(dynamic_cast<ProductModuleException*>(e), nullptr);
    EXPECT_EQ(e->code, 10102);
    delete e;
  }
  try {
    thrower(10100);
  } catch (std::exception* e) {
    // what() is the standard library's text, never the code or the text member.
    EXPECT_STREQ(e->what(), std::exception().what());
    // std::exception has a virtual destructor, so deleting through this base pointer still
    // destroys the derived object.
    delete e;
  }
}

TEST(ExceptionFamily, TransportExceptionIsABasicExceptionButNotAProductModuleException) {
  BasicException* e = new TransportException;
  e->code = 10061;
  EXPECT_EQ(dynamic_cast<ProductModuleException*>(e), nullptr);
  EXPECT_NE(dynamic_cast<TransportException*>(e), nullptr);
  delete e;
}

TEST(ExceptionFamily, TransportCodesHaveTheirMessages) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {10000, "Error initializing TCP/IP communication"},
      {10003, "TransportsSettings.xml is missing or invalid, Reinstalling the application can resolve the problem"},
      {10004, "TransportsSettings.xml is missing or invalid, Reinstalling the application can resolve the problem"},
      {10053, "Connection aborted "},
      {10058, "TCP/IP connection dropped"},
      {10060, "Device not responding, it may be not existing on the network or busy or turned Off"},
      {10074, "USB/RS232 communication errror"},
      {10076, "Device not responding"},
      {10202, "GPIB read error"},
      {10100, "Unknown Exception"},
      {0, "Unknown Exception"},
  };
  // Streaming the code names the failing row; 10100 and 0 both expect the text for unknown codes.
  for (const auto& c : cases) EXPECT_EQ(transportExceptionMessage(c.code), c.text) << c.code;
}

}  // namespace
