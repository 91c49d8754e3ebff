/*
 * Checks the common failure wrapper of the transports by running a small fake link through it. The
 * link's connect_ throws one chosen kind of exception inside guarded, and the test reads back the
 * error code, the count of cleanup runs and the captured log record. The settings must be staged
 * before a link is built, since its constructor loads them. One link serves all cases in turn, so
 * what and cleanups are set anew for each.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/TransportBase.h"
#include "staged.h"
#include "tests/support/logcapture.h"

// A named namespace: the logging library reads the method's name from the function's signature,
// and one compiler writes an anonymous namespace there in a form the library misreads.
namespace wrappertest {

using namespace transporttest;

// A link whose connect_ throws what the test asks for, inside the common failure wrapper.
class ThrowingLink : public TransportBase {
 public:
  enum class Throw { Nothing, Transport, StdByValue, StdPointer, Other };
  ThrowingLink() : TransportBase("FAKE") { loadSettings(); }
  Throw what = Throw::Nothing;
  int cleanups = 0;

  int connect_() override {
    return guarded(
        TRANSPORT_SITE,
        [&] {
          switch (what) {
            case Throw::Nothing:
              break;
            case Throw::Transport:
              // No break follows because this call throws; if it returned, control would run on
              // into the next case and the code would be 10001 instead of 10070.
              throwTransportException(10070);
            case Throw::StdByValue:
              throw std::runtime_error("socket layer broke");
            case Throw::StdPointer:
              // A handler for std::exception by reference does not match a pointer, so the wrapper
              // has to catch this form separately to get at its text; else it would end as 10002
              // like the thrown int.
              throw new std::logic_error("pointer thrown");
            case Throw::Other:
              throw 42;
          }
          // Reached in the Nothing case alone, so connected still being false after a failure
          // shows that the body was left early.
          connected = true;
          // The cleanup passed after this body is expected to run for a transport exception but
          // not for the other kinds, as the cleanups column of the cases tells.
          return 0;
        },
        [this] { ++cleanups; });
  }
  int disconnect() override { return 0; }
  void sendSCPICmd(std::string, bool) override {}
  std::string sendSCPIAsk(std::string) override { return ""; }
  std::string receiveMessage() override { return ""; }
  void SetTimeOut(int) override {}
};

TEST(FailureWrapper, MapsEveryExceptionToACodeWithOneErrorRecord) {
  StagedFolder folder({}, transportsSettingsXml({{"FAKE", "0.1", {{"P", "t", "v"}}}}));
  ThrowingLink link;
  EXPECT_EQ(link.getParameterValue("P"), "v");
  struct Case {
    ThrowingLink::Throw what;
    int code;
    std::string message;
    int cleanups;
  } cases[] = {
      {ThrowingLink::Throw::Transport, 10070, "10070", 1},
      {ThrowingLink::Throw::StdByValue, 10001, "socket layer broke", 0},
      {ThrowingLink::Throw::StdPointer, 10001, "pointer thrown", 0},
      {ThrowingLink::Throw::Other, 10002, "10002", 0},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps the record count below from including the errors of
    // earlier cases.
    testsupport::LogCapture log;
    link.what = c.what;
    link.cleanups = 0;
    bool textEmpty = false;
    EXPECT_EQ(codeOf([&] { link.connect_(); }, &textEmpty), c.code);
    EXPECT_TRUE(textEmpty);
    EXPECT_FALSE(link.connected);
    EXPECT_EQ(link.cleanups, c.cleanups);
    auto records = log.recordsOf("FAKE", "ERROR");
    // Stops here on a wrong count, because the lines below read records[0].
    ASSERT_EQ(records.size(), 1u) << c.message;
    EXPECT_EQ(records[0].message, c.message);
    EXPECT_NE(records[0].file.find("wrapper_test.cpp"), std::string::npos);
    EXPECT_GT(records[0].line, 0);
    // The site is taken in connect_ itself, outside the lambda that throws, so the record names
    // the method and not the lambda.
    EXPECT_EQ(records[0].method, "connect_");
  }
  // The successful run comes last: it sets connected, which nothing here sets back. With no
  // exception codeOf gives -1.
  link.what = ThrowingLink::Throw::Nothing;
  EXPECT_EQ(codeOf([&] { link.connect_(); }), -1);
  EXPECT_TRUE(link.connected);
}

TEST(FailureWrapper, MissingSettingsFailConstructionWith10003AndOneRecord) {
  StagedFolder folder({}, "");
  testsupport::LogCapture log;
  EXPECT_EQ(codeOf([] { ThrowingLink link; }), 10003);
  EXPECT_EQ(log.messages("FAKE", "ERROR"), std::vector<std::string>{"10003"});
}

}  // namespace wrappertest
