// Band bookkeeping of the coupling code, the wrong-coupling message and the coupler-position display.
#include <gtest/gtest.h>

#include "MT610.h"
#include "fake_transport.h"
#include "phone_host.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

struct BandTest : drivertest::ModuleTest {
  drivertest::HookedPhoneHost host{m};
};

TEST_F(BandTest, RememberCouplingRows) {
  struct Case {
    const char* network;
    const char* bandName;
    int wcdmaBand;
    int tdBand;
    double channel;
    int rCpl;
    int rwCpl;
    int bandNumber;
  };
  const Case cases[] = {
      {"GSM", "GSM9001800", 1, 0, 124, 0x1, 0, 900},
      {"GSM", "GSM9001800", 1, 0, 0, 0x1, 0, 900},
      {"GSM", "GSM9001800", 1, 0, 124.5, 0x2, 0, 850},
      {"GSM", "GSM8501900", 1, 0, 251, 0x2, 0, 850},
      {"GSM", "GSM8501900", 1, 0, 293, 0x4, 0, 450},
      {"GSM", "GSM8501900", 1, 0, 425, 0x8, 0, 800},
      {"GSM", "GSM9001800", 1, 0, 600, 0x10, 0, 1800},
      {"GSM", "GSM9001800", 1, 0, 885, 0x10, 0, 1800},
      {"GSM", "GSM8501900", 1, 0, 600, 0x20, 0, 1900},
      {"GSM", "GSM8501900", 1, 0, 810, 0x20, 0, 1900},
      {"GSM", "GSM8501900", 1, 0, 850, 0x1, 0, 900},
      {"GSM", "GSM9001800", 1, 0, 974, 0x1, 0, 900},
      {"GSM", "GSM9001800", 1, 0, 1000, 0x80, 0, 900},
      {"GSM", "GSM9001800", 1, 0, 1023, 0x80, 0, 900},
      {"GSM", "GSM9001800", 1, 0, 10700, 0, 0, -1},
      {"WCDMA", "-1", 1, 0, 10700, 0x40, 0x1, -1},
      {"HSDPA", "-1", 10, 0, 3000, 0x40, 0x200, -1},
      {"WCDMA", "-1", 11, 0, 3000, 0x40, 0, -1},
      {"WCDMA", "-1", 1, 0, 1023, 0x80, 0, 900},  // a WCDMA channel below 1024 takes the GSM rows
      {"TDSCDMA", "-1", 1, 40, 10055, 0x100, 0x80, -1},
      {"TDSCDMA", "-1", 1, 33, 0, 0x100, 0x1, -1},
      {"TDSCDMA", "-1", 1, 41, 10055, 0x100, 0, -1},
      {"CDMA", "-1", 1, 0, 3, 0x100, 0, -1},
      {"CDMA", "-1", 1, 0, 1, 0x200, 0, -1},
      {"EVDO", "-1", 1, 0, 2, 0x200, 0, -1},
      {"CDMA", "-1", 1, 0, 4.9, 0x200, 0, -1},
      {"EVDO", "-1", 1, 0, 5, 0x400, 0, -1},
      {"CDMA", "-1", 1, 0, 6, 0x800, 0, -1},
      {"CDMA", "-1", 1, 0, 7, 0x1000, 0, -1},
      {"CDMA", "-1", 1, 0, 0, 0, 0, -1},
      {"CDMA", "-1", 1, 0, 8, 0, 0, -1},
      {"EVDO", "-1", 1, 0, -1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    MT610 fresh;
    fresh.Sv_network_type = c.network;
    fresh.bandName = c.bandName;
    fresh.WCDMA_Band = c.wcdmaBand;
    fresh.tdscdmaBand = c.tdBand;
    fresh.rememberCoupling(c.channel);
    EXPECT_EQ(fresh.r_cpl, c.rCpl) << c.network << " " << c.channel;
    EXPECT_EQ(fresh.rw_cpl, c.rwCpl) << c.network << " " << c.channel;
    EXPECT_EQ(fresh.bandNumber, c.bandNumber) << c.network << " " << c.channel;
  }
}

TEST_F(BandTest, RememberCouplingAccumulatesBits) {
  m.Sv_network_type = "GSM";
  m.bandName = "GSM9001800";
  m.rememberCoupling(60);
  m.rememberCoupling(700);
  EXPECT_EQ(m.r_cpl, 0x11);
  EXPECT_EQ(m.bandNumber, 1800);
  m.Sv_network_type = "WCDMA";
  m.WCDMA_Band = 2;
  m.rememberCoupling(9800);
  m.WCDMA_Band = 5;
  m.rememberCoupling(4400);
  EXPECT_EQ(m.r_cpl, 0x51);
  EXPECT_EQ(m.rw_cpl, 0x12);
  EXPECT_EQ(m.bandNumber, 1800);  // WCDMA channels leave the GSM band alone
}

TEST_F(BandTest, WrongCouplingMessageStopsAndFailsTheRunOnce) {
  m.Imei = "354321000000017";
  m.failureCodes = "4-0,";
  m.messageWrongCpl();
  const std::string text =
      "\nIMEI: 354321000000017\n\nWrong coupling data!\nPlease check if:\n- the coupling factors exist for the\n"
      "tested mobile phone,\n- the mobile phone supports the\nselected frequency band(s),\n- the coupling "
      "factors were measured\nwith the selected type\nof antenna coupler";
  EXPECT_EQ(host.events, (std::vector<std::string>{"CONTINUE|" + text, "RESULT|Test aborted !!!,,,,,FAIL"}));
  EXPECT_EQ(m.wrongCouplingFlag, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(m.runFlags[2]);  // flag 3
  EXPECT_EQ(m.failureCodes, "4-0,9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(fake.exchanges(), (std::vector<std::string>{"ASK *RST;*OPC?"}));
  bool logged = false;
  for (const auto& msg : log.messages("T610", "INFO")) logged = logged || msg == "ERR: Wrong coupling values";
  EXPECT_TRUE(logged);

  m.messageWrongCpl();
  EXPECT_EQ(m.failureCodes, "4-0,9-0,");
  EXPECT_EQ(m.Sv_Pfc, 2);
}

struct CouplerPosTest : BandTest {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  CouplerPosTest() {
    m.pictureFolder = "C:\\pics\\";
    m.couplerPictureText1 = "Model X";
    m.couplerPictureText2 = "C:\\pics\\\\phone.jpg";
  }
  std::string picture() {
    host.events.clear();
    m.svCouplerPos();
    EXPECT_EQ(host.events.size(), 1u);
    if (host.events.empty()) return "";
    // BITMAP3|phone pictures|position picture|model|instruction
    std::string e = host.events[0];
    size_t a = e.find('|', 8);
    size_t b = e.find('|', a + 1);
    return e.substr(a + 1, b - a - 1);
  }
};

TEST_F(CouplerPosTest, PositionPictureByCouplerAndPosition) {
  struct Case {
    const char* coupler;
    const char* pos;
    const char* file;
  };
  const Case cases[] = {
      {"(C716XY)", "3B", "XYShuttle3B.jpg"},
      {"(C716XY)", "3", ""},
      {"(C716XY)", "2EA", "XYShuttle2A.jpg"},
      {"(C716XY)", "6A", ""},
      {"(C716SBC721XY)", "1E", "XYShuttle1E.jpg"},
      {"(C718SBC721XY)", "5c", ""},
      {"(C714XY)", "4", "StdShuttle4.jpg"},
      {"(cable)", "4", "StdShuttle4.jpg"},
      {"(C716)", "4B", "StdShuttle4.jpg"},
      {"(C716)", "0", ""},
      {"(C716)", "B2", ""},
      {"(C716)", "", ""},
  };
  for (const Case& c : cases) {
    m.couplerType = c.coupler;
    m.CoupPos = c.pos;
    EXPECT_EQ(picture(), std::string("C:\\pics\\") + c.file) << c.coupler << " " << c.pos;
  }
}

TEST_F(CouplerPosTest, EventCarriesTextsAndShuttleLineGrowsPerCall) {
  m.couplerType = "(C716)";
  m.CoupPos = "2";
  m.userInstruction = "Open the flip";
  m.phoneHolder = "H12";
  m.svCouplerPos();
  m.svCouplerPos();
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0],
            "BITMAP3|C:\\pics\\\\phone.jpg|C:\\pics\\StdShuttle2.jpg|Model X|Open the flip\n\r!Use H12 shuttle!");
  EXPECT_EQ(m.userInstruction, "Open the flip\n\r!Use H12 shuttle!\n\r!Use H12 shuttle!");
  m.phoneHolder.clear();
  m.userInstruction = "x";
  m.svCouplerPos();
  EXPECT_EQ(m.userInstruction, "x");
}

}  // namespace
