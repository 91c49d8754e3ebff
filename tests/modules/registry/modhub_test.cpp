/*
 * Builds a ModHub over temporary program folders filled with fixture plug-ins and checks what it
 * loads, logs, skips and throws. The hub loads the libraries while it is being constructed, so a
 * test has to stage its folder, and start its log capture if it uses one, before creating the hub.
 * Where messages are compared, the whole ordered list is, so an extra or reordered message fails
 * the test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BasicException.h"
#include "ModHub.h"
#include "platform/dynlib/dynlib.h"
#include "tests/modules/registry/fixture_folder.h"
#include "tests/support/logcapture.h"

namespace {

using Plugins = std::vector<std::pair<std::string, std::string>>;

// Takes over a list that the hub hands to its caller: the return copies the strings out before
// owned frees the vector.
std::vector<std::string> take(std::vector<std::string>* list) {
  std::unique_ptr<std::vector<std::string>> owned(list);
  return *owned;
}

template <typename Fn>
Fn fixtureHook(const FixtureFolder& folder, const std::string& relative, const char* name) {
  platform::LibraryHandle library = platform::loadLibrary((folder.dir().path() / relative).string());
  EXPECT_NE(library, nullptr);
  return reinterpret_cast<Fn>(platform::getProcAddress(library, name));
}

TEST(ModHub, LoadsProductsAndTransportsWithInfoRecords) {
  FixtureFolder folder({{"fx_product_t620", "products/mt620.so"},
                        {"fx_product_t610", "products/mt610.so"},
                        {"fx_transport_tcp", "transports/tcplink.so"},
                        {"fx_transport_gpib", "transports/gpiblink.so"}});
  testsupport::LogCapture log;
  ModHub hub;

  // The folder is filled with T620 before T610 and TCP before GPIB, so the expected order cannot
  // come from the order of copying. The log shows the products loaded ahead of the transports.
  EXPECT_EQ(take(hub.getProductList()), (std::vector<std::string>{"T610", "T620"}));
  EXPECT_EQ(take(hub.getTransportList()), (std::vector<std::string>{"GPIB", "TCP"}));
  EXPECT_EQ(log.messages("ModHub", "INFO"),
            (std::vector<std::string>{"Product T610 loaded", "Product T620 loaded", "Transport GPIB loaded",
                                      "Transport TCP loaded"}));
  EXPECT_TRUE(log.recordsOf("ModHub", "ERROR").empty());
  for (const auto& record : log.recordsOf("ModHub")) {
    EXPECT_NE(record.file.find("ModHub.cpp"), std::string::npos);
    EXPECT_GT(record.line, 0);
  }
  // Every product object was handed this registry.
  ProductModule* t610 = hub.getProductReference("T610");
  ASSERT_NE(t610, nullptr);
  EXPECT_EQ(t610->getModuleReference(), &hub);
}

TEST(ModHub, ListsAreNewVectorsAndLookupsAreExactAndStable) {
  FixtureFolder folder({{"fx_product_t610", "products/mt610.so"}, {"fx_transport_tcp", "transports/tcplink.so"}});
  ModHub hub;
  auto* first = hub.getProductList();
  auto* second = hub.getProductList();
  // Two calls must give two vectors, since the caller deletes both; a shared one would be freed
  // twice.
  EXPECT_NE(first, second);
  delete first;
  delete second;

  TransportInterface* tcp = hub.getTransportReference("TCP");
  ASSERT_NE(tcp, nullptr);
  EXPECT_EQ(hub.getTransportReference("TCP"), tcp);
  // Look-ups are case-sensitive, and a name that is not registered gives null, not an exception.
  EXPECT_EQ(hub.getTransportReference("tcp"), nullptr);
  EXPECT_EQ(hub.getProductReference("t610"), nullptr);
  EXPECT_EQ(hub.getProductReference("T999"), nullptr);
  // Unknown names are not filed by the look-up.
  EXPECT_EQ(take(hub.getTransportList()), std::vector<std::string>{"TCP"});
}

TEST(ModHub, MissingProductsFolderGivesEmptyListWithoutErrors) {
  FixtureFolder folder({{"fx_transport_tcp", "transports/tcplink.so"}});
  testsupport::LogCapture log;
  ModHub hub;
  EXPECT_TRUE(take(hub.getProductList()).empty());
  EXPECT_EQ(take(hub.getTransportList()), std::vector<std::string>{"TCP"});
  // A program folder without a products folder is a normal state: it leaves the product list empty
  // and logs no error.
  EXPECT_TRUE(log.recordsOf("ModHub", "ERROR").empty());
}

TEST(ModHub, UnusableLibrariesAreLoggedAndSkipped) {
  FixtureFolder folder({{"fx_no_entry", "transports/b_noentry.so"}, {"fx_transport_tcp", "transports/c_tcp.so"}});
  // The a_, b_ and c_ prefixes give the files a name order that matches the order of the expected
  // errors. a_broken.so cannot be loaded, b_noentry.so loads but lacks getInstance, and c_tcp.so
  // must still be registered after both. notes.txt must cause no message at all.
  folder.dir().write("transports/a_broken.so", "this is not a shared library");
  folder.dir().write("transports/notes.txt", "not a module");
  testsupport::LogCapture log;
  ModHub hub;
  EXPECT_EQ(log.messages("ModHub", "ERROR"),
            (std::vector<std::string>{"DLL not found: a_broken.so!", "symbol \"getInstance\" not found in b_noentry.so"}));
  EXPECT_EQ(take(hub.getTransportList()), std::vector<std::string>{"TCP"});
}

TEST(ModHub, AnEntryPointThatReturnsNoObjectIsLoggedAndSkipped) {
  FixtureFolder folder({{"fx_product_null", "products/a_null.so"},
                        {"fx_product_t610", "products/b_t610.so"},
                        {"fx_transport_null", "transports/a_null.so"},
                        {"fx_transport_tcp", "transports/b_tcp.so"}});
  testsupport::LogCapture log;
  ModHub hub;
  // The same text is expected twice, once for products/a_null.so and once for
  // transports/a_null.so, because the message holds only the file name.
  EXPECT_EQ(log.messages("ModHub", "ERROR"), (std::vector<std::string>{"getInstance returned no object in a_null.so",
                                                                       "getInstance returned no object in a_null.so"}));
  EXPECT_EQ(take(hub.getProductList()), std::vector<std::string>{"T610"});
  EXPECT_EQ(take(hub.getTransportList()), std::vector<std::string>{"TCP"});
}

TEST(ModHub, LaterLibraryWinsADuplicateNameAndBothAreRegistered) {
  // One fixture copied to two paths is loaded as two separate libraries that report the same
  // product name, T610.
  FixtureFolder folder({{"fx_product_t610", "products/a_first.so"}, {"fx_product_t610", "products/b_second.so"}});
  ModHub hub;
  EXPECT_EQ(take(hub.getProductList()), std::vector<std::string>{"T610"});

  using LastObject = void* (*)();
  using Registrations = int (*)();
  // The hooks only tell something about the hub if loading the same path again yields the library
  // already in the process, with the variables it set when the hub called it.
  auto firstObject = fixtureHook<LastObject>(folder, "products/a_first.so", "fixtureLastObject");
  auto secondObject = fixtureHook<LastObject>(folder, "products/b_second.so", "fixtureLastObject");
  ASSERT_TRUE(firstObject && secondObject);
  EXPECT_NE(firstObject(), secondObject());
  EXPECT_EQ(hub.getProductReference("T610"), secondObject());
  // Both copies keep their own counter, so 1 and 1 means that the first object was registered too,
  // although the name now leads to the second.
  EXPECT_EQ(fixtureHook<Registrations>(folder, "products/a_first.so", "fixtureRegistrations")(), 1);
  EXPECT_EQ(fixtureHook<Registrations>(folder, "products/b_second.so", "fixtureRegistrations")(), 1);
}

TEST(ModHub, CopyOutlivesTheOriginal) {
  FixtureFolder folder({{"fx_product_t610", "products/mt610.so"}, {"fx_transport_tcp", "transports/tcplink.so"}});
  auto original = std::make_unique<ModHub>();
  ProductModule* product = original->getProductReference("T610");
  TransportInterface* transport = original->getTransportReference("TCP");
  // Covers copy construction and, below, assignment to a hub that has already loaded modules of
  // its own.
  ModHub copy(*original);
  ModHub assigned;
  assigned = *original;
  original.reset();
  EXPECT_EQ(copy.getProductReference("T610"), product);
  EXPECT_EQ(copy.getTransportReference("TCP"), transport);
  EXPECT_EQ(assigned.getTransportReference("TCP"), transport);
  // Calls into the module after the first hub is gone, so both the object and the code of its
  // library must still be there.
  EXPECT_EQ(transport->getTransportName(), "TCP");
}

TEST(ModHub, ExceptionFromAModuleLeavesTheConstructor) {
  FixtureFolder folder({{"fx_product_t610", "products/mt610.so"}, {"fx_transport_throws", "transports/tcplink.so"}});
  try {
    ModHub hub;
    // Reached only if the constructor returns; the expected path leaves ModHub's constructor with
    // a pointer that the handler deletes.
    FAIL() << "the registry was created";
  } catch (TransportException* e) {
    EXPECT_EQ(e->code, 10003);
    EXPECT_TRUE(e->text.empty());
    delete e;
  }
}

}  // namespace
