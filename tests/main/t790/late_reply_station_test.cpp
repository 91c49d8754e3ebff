// A T790 session command that gives up waiting for the instrument's reply, against the simulated
// T790 and the staged client libraries: the reply that comes late does not answer the session's next
// command, whose refusal the session reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;

class T790LateReplyStation : public T790Station {
 protected:
  T790LateReplyStation() {
    t790sim::appwire::signatures().script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
    initialise();
  }
  bool logged(const std::string& text) const {
    for (const std::string& message : log.messages("Menue"))
      if (message.find(text) != std::string::npos) return true;
    return false;
  }

  testsupport::LogCapture log;
};

TEST_F(T790LateReplyStation, AProtocolCommandThatGaveUpLeavesItsReplyToNoLaterCommand) {
  ASSERT_TRUE(session.m_bT790Initialized);
  // The instrument accepts the first command 300 ms after the session's wait for it (15 s) has
  // ended, and refuses the second at once.
  const int args = static_cast<int>(t790sim::rrcwire::signature("rrcwire_SendCommand").args.size());
  servers.rrc.onCallAnswer("rrcwire_SendCommand", args, [](const std::vector<Value>& values) {
    return Reply::result(!values.empty() && values[0].text == "FORW TE FIRST" ? 0 : -7);
  });
  t790sim::Fault late;
  late.delayMs = 15300;
  late.times = 1;
  servers.rrc.setFault("rrcwire_SendCommand", late);

  EXPECT_EQ(session.SendRrcCommand("FORW TE FIRST"), -25);
  EXPECT_EQ(session.SendRrcCommand("FORW TE SECOND"), -7) << "the second command's own answer";
  EXPECT_TRUE(logged("|rrcfront_SendCommand FORW TE SECONDreturned-7")) << "the refusal is reported";
  servers.rrc.clearFaults();
}

}  // namespace
}  // namespace enginetest
