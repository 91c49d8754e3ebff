// The generic driver core linked alone, under a model profile of its own: no technology library.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DriverCore.h"

namespace {

const char* const kStubTechnologies[] = {"GSM"};
const char* const kStubTransports[] = {"TCP"};
const CdmaBandRow kStubBands[] = {{"US800", 1, "US Cellular", "0-1,", "RXUS800", "TXUS800"}};
const ProductProfile kStub{"STUB", "9.9", "STUB", "S-9", kStubTechnologies, kStubTransports, kStubBands};

// Records the commands the core sends.
class RecordingTransport : public TransportInterface {
 public:
  std::vector<std::string> sent;
  std::string getParameterValue(std::string) override { return ""; }
  void setParameterValue(std::string, std::string) override {}
  void setParameter(std::string, std::string, std::string) override {}
  std::string getParameterType(std::string) override { return ""; }
  int loadSettings() override { return 0; }
  int saveSettings() override { return 0; }
  int connect_() override {
    connected = true;
    return 0;
  }
  int disconnect() override { return 0; }
  void sendSCPICmd(std::string command, bool) override {
    sent.push_back(command);
    lineSent();
  }
  std::string sendSCPIAsk(std::string command) override {
    sent.push_back(command);
    lineSent();
    return "0,\"No error\"";
  }
  std::string receiveMessage() override { return ""; }
  std::string getTransportVersion() override { return "1"; }
  std::string getTransportName() override { return "TCP"; }
  void SetTimeOut(int) override {}
};

int codeOf(const std::function<void()>& call, std::string* text) {
  try {
    call();
  } catch (ProductModuleException* e) {
    int code = e->code;
    *text = e->text;
    delete e;
    return code;
  }
  return 0;
}

}  // namespace

TEST(DriverCoreAlone, AnswersFromItsProfile) {
  DriverCore core(kStub);
  EXPECT_EQ(core.getModuleName(), "STUB");
  EXPECT_EQ(core.getModuleVersion(), "9.9");
  EXPECT_EQ(std::string(core.profile().cdmaBands[0].printoutName), "US Cellular");
  for (const char* t : {"COMMON", "PRODUCTMODULE", "GSM"}) EXPECT_TRUE(core.supportsTechnology(t)) << t;
  for (const char* t : {"CDMA", "WCDMA", "AMPS"}) EXPECT_FALSE(core.supportsTechnology(t)) << t;
  EXPECT_TRUE(core.supportsTransport("TCP"));
  EXPECT_FALSE(core.supportsTransport("GPIB"));
  core.selectTechnology("COMMON");
  EXPECT_EQ(core.getModuleReference(), static_cast<CommonTechnology*>(&core));
  core.selectTechnology("PRODUCTMODULE");
  EXPECT_EQ(core.getModuleReference(), static_cast<ProductModule*>(&core));
  // The core has no technology interface of its own.
  core.selectTechnology("GSM");
  EXPECT_EQ(core.getModuleReference(), nullptr);
}

TEST(DriverCoreAlone, RunsItsOwnOperationsAndReportsTechnologyRoutinesItLacks) {
  DriverCore core(kStub);
  RecordingTransport transport;
  core.transport = &transport;
  EXPECT_EQ(core.COMMON_ScpiAsk("SYST:ERR?"), "0,\"No error\"");
  core.COMMON_ScpiCmd(":CONF:COUP:STAT ON");
  EXPECT_EQ(transport.sent, (std::vector<std::string>{"SYST:ERR?", ":CONF:COUP:STAT ON"}));
  // The coupling set-up reaches the GSM network routine, which this model has none of.
  std::string text;
  EXPECT_EQ(codeOf([&] { core.svSetupNetwork(1, 20, 20, -50, 5); }, &text), 10101);
  EXPECT_EQ(text, "svGsmNetwork has no routine in the STUB module");
}
