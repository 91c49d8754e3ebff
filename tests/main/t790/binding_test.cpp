// The binding of the T790 client libraries over a loader the test controls, and over the staged
// libraries themselves.
#include "Binding.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Forwarders.h"
#include "filehelpers.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/programfolder.h"

namespace {

using t790::LibraryVersion;

// The factor 100 makes the order of the arguments visible: (19, -1) gives 1899, swapped they would
// give -81.
int32_t startPlugin(int32_t plugin, int32_t second) { return plugin * 100 + second; }
// runTestScript is handed over as a plain function address and cannot capture anything, so it
// reaches the test's list through this pointer. It must be set before the script entry is called.
std::vector<std::string>* g_events = nullptr;
int32_t runTestScript(const char* name, int32_t, const char*, int32_t) {
  g_events->push_back(std::string("script ") + name);
  return 0;
}
// Stands in for every entry point without one of its own. Its 77 differs from the -1 of an unbound
// forwarder, so a result tells whether the call went through.
int32_t anyEntry() { return 77; }

// A loader whose libraries export every bound name of their prefix except those left out; it
// records every load and look-up.
class FakeLoader : public t790::LibraryLoader {
 public:
  // A library named here fails to load, while a name in missing fails only at look-up in a library
  // that did load. Names in neither set resolve to their function in entries or else to anyEntry.
  std::set<std::string> absentLibraries;
  std::set<std::string> missing;
  std::map<std::string, void*> entries;
  std::vector<std::string> loads, lookups;

  void* load(const std::string& name) override {
    // Recorded before the check, so failed loads and, below, failed look-ups are in the lists too.
    loads.push_back(name);
    if (absentLibraries.count(name)) return nullptr;
    // Any address but null will do as a handle, since lookup ignores it.
    return reinterpret_cast<void*>(&anyEntry);
  }
  void* lookup(void*, const char* name) override {
    lookups.push_back(name);
    // Checked before entries: a name in both counts as missing.
    if (missing.count(name)) return nullptr;
    auto found = entries.find(name);
    return found != entries.end() ? found->second : reinterpret_cast<void*>(&anyEntry);
  }
};

// Bindings and the loader are state of the whole process, so each test starts and ends with them
// cleared. Otherwise a test would find names bound by an earlier one and skip the look-ups it
// wants to count.
class BindingTest : public ::testing::Test {
 protected:
  BindingTest() {
    t790::forgetBindings();
    t790::setLibraryLoader(&loader_);
  }
  ~BindingTest() override {
    // The loader is detached while loader_ still exists; the member is destroyed only after this
    // body has run. Forgetting the bindings then drops the addresses that came from it.
    t790::setLibraryLoader(nullptr);
    t790::forgetBindings();
  }
  FakeLoader loader_;
};

TEST_F(BindingTest, RecordsNameTheHighestCompleteLevelAndResultComparesWithTheWantedVersion) {
  EXPECT_EQ(t790::GetAppfrontVersion(), t790::kNoVersion) << "before any binding";
  loader_.missing = {"appfront_GetPXIConfig"};  // level 2
  loader_.entries["appfront_StartPlugin"] = reinterpret_cast<void*>(&startPlugin);

  // The argument works both ways: it brings the wanted version in and takes the reached one out.
  // It must therefore be set anew before each call, or the last result would become the next
  // demand.
  LibraryVersion version = t790::kNoVersion;
  EXPECT_TRUE(t790::BindAppfront(version));
  EXPECT_EQ(version, (LibraryVersion{1, 0, 0, 0}));
  EXPECT_EQ(t790::GetAppfrontVersion(), version);
  EXPECT_EQ(t790::appfront_GetPXIConfig(), -1) << "the missing entry point's forwarder";
  EXPECT_EQ(t790::appfront_StartPlugin(19, -1), 1899) << "the others forward";

  // Wanted 2 but reached 1, so the result is false and version is lowered to what is there.
  version = {2, 0, 0, 0};
  loader_.lookups.clear();
  EXPECT_FALSE(t790::BindAppfront(version));
  EXPECT_EQ(version, (LibraryVersion{1, 0, 0, 0}));
  EXPECT_EQ(loader_.lookups, std::vector<std::string>{"appfront_GetPXIConfig"}) << "only the missing name again";
  EXPECT_EQ(loader_.loads, std::vector<std::string>{"appfront"}) << "loaded once";
  EXPECT_EQ(t790::appfront_StartPlugin(19, -1), 1899) << "a false result unbinds nothing";

  // Once it appears, the library completes; a further binding looks nothing up.
  loader_.missing.clear();
  version = {2, 0, 0, 0};
  EXPECT_TRUE(t790::BindAppfront(version));
  EXPECT_EQ(version, (LibraryVersion{2, 0, 0, 0}));
  loader_.lookups.clear();
  version = t790::kNoVersion;
  EXPECT_TRUE(t790::BindAppfront(version));
  EXPECT_TRUE(loader_.lookups.empty());
  EXPECT_EQ(version, (LibraryVersion{2, 0, 0, 0}));
}

TEST_F(BindingTest, LevelCutsOfEachLibrary) {
  struct Case {
    const char* missing;  // "" none
    bool (*bind)(LibraryVersion&);
    LibraryVersion wanted, record;
    bool result;
  };
  // The record alone does not tell success from failure: cellfront without cellfront_ChannelChange
  // and a complete sgenctl both end at {0, 0, 0, 0}, the first with false, the second with true.
  // Sgenctl also fails when {0, 0, 0, 1} is wanted, since its full record lies below that.
  const Case cases[] = {
      {"", &t790::BindBsefront, t790::kNoVersion, {7, 0, 0, 0}, true},
      {"bsefront_FullProtocolReset", &t790::BindBsefront, t790::kNoVersion, {1, 0, 0, 0}, true},
      {"", &t790::BindRrcfront, t790::kNoVersion, {2, 0, 0, 0}, true},
      {"rrcfront_SetSystemMode", &t790::BindRrcfront, t790::kNoVersion, {1, 0, 0, 0}, true},
      {"", &t790::BindCellfront, t790::kNoVersion, {1, 0, 0, 0}, true},
      {"cellfront_ChannelChange", &t790::BindCellfront, t790::kNoVersion, {0, 0, 0, 0}, false},
      {"fddmeter_GetServerVersion", &t790::BindFddmeter, t790::kNoVersion, {0, 0, 0, 0}, false},
      {"fddmeter_Dtx_Present_Get", &t790::BindFddmeter, t790::kNoVersion, {0, 0, 0, 0}, false},
      {"tddmeter_Install_ResultsAvailable_HandlerCallback", &t790::BindTddmeter, t790::kNoVersion, {0, 0, 0, 0}, false},
      {"", &t790::BindSgenctl, t790::kNoVersion, {0, 0, 0, 0}, true},
      {"", &t790::BindSgenctl, {0, 0, 0, 1}, {0, 0, 0, 0}, false},
      {"sgenctl_ArbWaveform_PlayingState_Get", &t790::BindSgenctl, t790::kNoVersion, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    // Some libraries come up more than once. Without this, names bound by an earlier case would
    // not be looked up again and the name left out would have no effect.
    t790::forgetBindings();
    loader_.missing = {c.missing};
    LibraryVersion version = c.wanted;
    EXPECT_EQ(c.bind(version), c.result) << c.missing;
    EXPECT_EQ(version, c.record) << c.missing;
  }
  // The first entry point of fddmeter missing: the other 222 forward all the same.
  t790::forgetBindings();
  loader_.missing = {"fddmeter_GetServerVersion"};
  LibraryVersion version = t790::kNoVersion;
  t790::BindFddmeter(version);
  EXPECT_EQ(t790::fddmeter_Shutdown(), 77);
}

TEST_F(BindingTest, AbsentLibraryIsTriedAgainAndItsForwardersAnswerMinusOne) {
  loader_.absentLibraries = {"tddmeter"};
  // Numbers no library here reaches, to show that a failed load overwrites them with kNoVersion.
  LibraryVersion version = {3, 3, 3, 3};
  EXPECT_FALSE(t790::BindTddmeter(version));
  EXPECT_EQ(version, t790::kNoVersion);
  EXPECT_TRUE(loader_.lookups.empty());
  EXPECT_EQ(t790::tddmeter_Shutdown(), -1);
  // A failed load must not be remembered: the next binding loads again and then completes.
  loader_.absentLibraries.clear();
  version = t790::kNoVersion;
  EXPECT_TRUE(t790::BindTddmeter(version));
  EXPECT_EQ(version, (LibraryVersion{1, 0, 0, 0}));
  EXPECT_EQ(t790::tddmeter_Shutdown(), 77);
}

TEST(LibraryVersions, CompareNumberByNumber) {
  // The first number that differs decides, so 1 against 0 outweighs the nines behind it. In the
  // next line only the last number differs, which gives -1.
  EXPECT_EQ(t790::CompareLibraryVersions({1, 0, 0, 0}, {0, 9, 9, 9}), 1);
  EXPECT_EQ(t790::CompareLibraryVersions({2, 0, 0, 0}, {2, 0, 0, 1}), -1);
  EXPECT_EQ(t790::CompareLibraryVersions(t790::kNoVersion, t790::kNoVersion), 0);
}

TEST_F(BindingTest, RunTestScriptHandlesWaitingMessagesOnlyWhenBound) {
  std::vector<std::string> events;
  g_events = &events;
  std::vector<std::string> queue{"timer"};
  // The hook notes whether anything was waiting before it empties the queue, because that is its
  // return value. It captures locals by reference and so has to be replaced before the test ends.
  MessagePumpHook previous = setMessagePumpHook([&] {
    for (const std::string& message : queue) events.push_back("message " + message);
    const bool any = !queue.empty();
    queue.clear();
    return any;
  });
  // Unbound, the forwarder answers -1 without pumping.
  EXPECT_EQ(t790::cellfront_RunTestScript("DETACH", 6, "T790_system_param.xml", 21), -1);
  EXPECT_EQ(queue.size(), 1u) << "unbound: the message stays queued";
  EXPECT_TRUE(events.empty());

  loader_.entries["cellfront_RunTestScript"] = reinterpret_cast<void*>(&runTestScript);
  LibraryVersion version = t790::kNoVersion;
  ASSERT_TRUE(t790::BindCellfront(version));
  EXPECT_EQ(t790::cellfront_RunTestScript("DETACH", 6, "T790_system_param.xml", 21), 0);
  // The order matters: waiting messages are handled first, then the script is started.
  EXPECT_EQ(events, (std::vector<std::string>{"message timer", "script DETACH"}));
  setMessagePumpHook(previous);
  g_events = nullptr;
}

TEST_F(BindingTest, LogMessageAnswersZeroBoundOrNot) {
  EXPECT_EQ(t790::rrcfront_LogMessage(0, 1, 1, 2, "text", 4), 0);
  // An ordinary forwarder for contrast: unbound it answers -1, where LogMessage answers 0.
  EXPECT_EQ(t790::rrcfront_SendCommand("x", 1, 5000), -1);
  LibraryVersion version = t790::kNoVersion;
  ASSERT_TRUE(t790::BindRrcfront(version));
  // The bound entry is anyEntry, which returns 77, so the 0 shows that the library's result is not
  // passed on.
  EXPECT_EQ(t790::rrcfront_LogMessage(0, 1, 1, 2, "text", 4), 0);
}

// The staged libraries, loaded from the program folder as the program loads them: every name the
// binders look up is there, and each library reaches its full record.
TEST(StagedLibraries, EveryBoundNameResolves) {
  // Drops whatever is still bound, so that the binders below resolve against the staged files. The
  // program folder must be set before they run.
  t790::forgetBindings();
  platform::setProgramFolder(T790_STAGE_DIR);
  size_t count = 0;
  const t790::BoundName* names = t790::boundNames(&count);
  ASSERT_EQ(count, 712u);
  for (size_t i = 0; i < count; ++i) {
    // This loop loads by full path and bypasses the binders, so an absent name is reported by
    // itself. The second loop goes through the binders and checks the record each library reaches.
    platform::LibraryHandle library =
        platform::loadLibrary(std::string(T790_STAGE_DIR) + "/" + names[i].library + ".so");
    ASSERT_NE(library, nullptr) << names[i].library << ": " << platform::libraryError();
    EXPECT_NE(platform::getProcAddress(library, names[i].name), nullptr) << names[i].name;
  }
  struct Expect {
    bool (*bind)(LibraryVersion&);
    LibraryVersion record;
  };
  const Expect all[] = {{&t790::BindAppfront, {2, 0, 0, 0}}, {&t790::BindBsefront, {7, 0, 0, 0}},
                        {&t790::BindRrcfront, {2, 0, 0, 0}}, {&t790::BindCellfront, {1, 0, 0, 0}},
                        {&t790::BindFddmeter, {1, 0, 0, 0}}, {&t790::BindTddmeter, {1, 0, 0, 0}},
                        {&t790::BindSgenctl, {0, 0, 0, 0}}};
  for (const Expect& e : all) {
    LibraryVersion version = t790::kNoVersion;
    EXPECT_TRUE(e.bind(version));
    EXPECT_EQ(version, e.record);
  }
  // The program folder is shared by the whole process, so it is reset for the tests that follow.
  platform::setProgramFolder({});
}

}  // namespace
