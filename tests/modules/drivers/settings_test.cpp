// Carrier and phone-group settings files, the option and firmware checks, the missing-option
// report and the program start.
#include <gtest/gtest.h>

#include <functional>

#include "MT610.h"
#include "event_log.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

using drivertest::codeOf;

// GoogleTest builds a new fixture for each test, so a value that a test does not set still has its
// creation default. Several checks below rely on that.
struct SettingsTest : drivertest::FolderModuleTest {
  drivertest::HookedEventLog events{m};
};

// The fixture writers store "§" as the single code-page byte the settings keys carry.
TEST(FixtureFiles, WindowsCodePageBytes) {
  // In UTF-8 these signs take two or three bytes, in the Windows code page one each: "§" becomes
  // A7 and "€" becomes 80. A key written as UTF-8 would not match the single byte the reader
  // compares.
  EXPECT_EQ(fixtures::cp1252("A§µä€"), "A\xA7\xB5\xE4\x80");
  // A lone A7 is not valid UTF-8 and passes through unchanged, so text that is already converted
  // can be converted again.
  EXPECT_EQ(fixtures::cp1252("raw \xA7 byte"), "raw \xA7 byte");
  // Scrambling is its own inverse: a second pass gives the line back.
  EXPECT_EQ(fixtures::scrambleLine(fixtures::scrambleLine("Key§=1")), "Key§=1");
}

// ---- carrier.ini ----

TEST_F(SettingsTest, CarrierSectionSetsItsKeys) {
  // The sections before and after the wanted one set CDMA SID to 1 and 2, so a reader that starts
  // too early or runs past the next header shows up in the SID check. Numbers are read up to the
  // first character that does not fit, which turns "4145x" into 4145.
  fixtures::writeCarrierIni(dir.path(), {
                                            "[FIRST]",
                                            "CDMA SID=1",
                                            "[Verizon]",  // upper-cased before the comparison
                                            "CDMA BAND&=USPCS",
                                            "CDMA CONTROL CHANNEL=283.5",
                                            "CDMA SID=4145x",
                                            "CDMA MCC=310",
                                            "CDMA MNC=00,extra",  // the value ends at the first comma
                                            "CDMA NID=65535",
                                            "EVDO CONTROL CHANNEL=25.9",
                                            "EVDO SECTOR ID$=ABC",
                                            "EVDO SUBNET MASK=104",
                                            "EVDO MCC=311",
                                            "EVDO COLOR CODE=7",
                                            "EVDO PROTOCOL REVISION&=REVA",
                                            "EVDO CONTROL CHANNEL DATA RATE&=R38400",
                                            "CDMA SID =99",  // the key ends with a blank: no match
                                            "UNKNOWN KEY=1",
                                            "[OTHER]",
                                            "CDMA SID=2",
                                        });
  // A value that is neither the default nor the expected one proves that the band key sets the
  // second band too.
  m.cdmaSecondBand = "before";
  m.svReadCarrierSettings("VERIZON");
  // One key fills four fields. "USPCS" is shortened to "USPC" for cdmaBand and makes US800 the
  // second band, while carrierBand and controlBand keep the spelling of the file.
  EXPECT_EQ(m.cdmaBand, "USPC");
  EXPECT_EQ(m.cdmaSecondBand, "US800");
  EXPECT_EQ(m.carrierBand, "USPCS");
  EXPECT_EQ(m.controlBand, "USPCS");
  EXPECT_DOUBLE_EQ(m.cdmaControlChannel, 283.5);
  EXPECT_EQ(m.cdmaSid, 4145);
  EXPECT_EQ(m.cdmaMcc, "310");
  EXPECT_EQ(m.cdmaMnc, "00");
  EXPECT_EQ(m.cdmaNid, "65535");
  // The EVDO channel is read as a whole number, so 25.9 becomes 25. The CDMA channel above keeps
  // its fraction.
  EXPECT_DOUBLE_EQ(m.evdoControlChannel, 25.0);
  EXPECT_EQ(m.sectorId, "ABC");
  EXPECT_EQ(m.evdoSubnetMask, 104);
  EXPECT_EQ(m.evdoMcc, 311);
  EXPECT_EQ(m.evdoColorCode, 7);
  EXPECT_EQ(m.protocolRevision, "REVA");
  EXPECT_EQ(m.rateText, "R38400");
  // A carrier that is found leaves exactly one event, and the reading sends nothing to the
  // instrument.
  EXPECT_EQ(events.events, vs{"RESULT Carrier: VERIZON"});
  EXPECT_TRUE(fake.log.empty());
}

TEST_F(SettingsTest, CarrierBandValues) {
  // USPCS and US800 each name the other as second band. KPCS has no partner and leaves the second
  // band as it was.
  struct Case {
    const char* value;
    const char* band;
    const char* second;
  } cases[] = {{"USPCS", "USPC", "US800"}, {"US800", "US800", "USPC"}, {"KPCS", "KPCS", "kept"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A header that holds the bracketed name among other text is found too.
    fixtures::writeCarrierIni(dir.path(), {"; carrier [korea] of the test", std::string("CDMA BAND&=") + c.value});
    // The rows before KPCS overwrite this field, so it is set again in each pass.
    m.cdmaSecondBand = "kept";
    m.svReadCarrierSettings("KOREA");
    EXPECT_EQ(m.cdmaBand, c.band);
    EXPECT_EQ(m.cdmaSecondBand, c.second);
    EXPECT_EQ(m.carrierBand, c.value);
    EXPECT_EQ(m.controlBand, c.value);
  }
}

// Reading a carrier does not reset the fields first. Whatever the new section does not mention
// stays as the previous carrier left it.
TEST_F(SettingsTest, ASecondCarrierChangesOnlyItsOwnKeys) {
  fixtures::writeCarrierIni(dir.path(), {"[A]", "CDMA SID=11", "CDMA MCC=310", "[B]", "CDMA SID=22", "CDMA MNC="});
  m.svReadCarrierSettings("A");
  // A marker in place of the empty default, since an empty value that was stored could not be told
  // from one that was skipped.
  m.cdmaMnc = "mnc";
  m.svReadCarrierSettings("B");
  EXPECT_EQ(m.cdmaSid, 22);
  EXPECT_EQ(m.cdmaMcc, "310");  // B is silent about it
  EXPECT_EQ(m.cdmaMnc, "mnc");  // a key without a value changes nothing
}

TEST_F(SettingsTest, CarrierNotFoundStopsTheTest) {
  fixtures::writeCarrierIni(dir.path(), {"[A]", "CDMA SID=11"});
  m.svReadCarrierSettings("B");
  // The order is part of the check: message box, failure line, progress closed, then CLEAN and
  // OVER. The instrument is reset on this path as well.
  EXPECT_EQ(events.events, (vs{"ERRORBOX \nNo entry for selected Carrier found ! \nThe test will be stopped...\n"
                               "press 'CONTINUE'",
                               "RESULT Selected Carrier not found,,,,,FAIL", "PROGRESS -1 ", "CLEAN", "OVER"}));
  EXPECT_EQ(fake.exchanges(), vs{"ASK *RST;*OPC?"});
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.cdmaSid, 300);  // still the creation default
}

// The missing file does not end the call. The search then finds no carrier either and reports that
// too, this time with CLEAN before OVER.
TEST_F(SettingsTest, MissingCarrierFileIsReportedTwice) {
  m.svReadCarrierSettings("A");
  EXPECT_EQ(events.events,
            (vs{"ERRORBOX \nAn error has occurred!\n\nCarrier file does not exist ...press 'CONTINUE'",
                "RESULT No Carrier File,,,,,FAIL", "PROGRESS -1 ", "OVER",
                "ERRORBOX \nNo entry for selected Carrier found ! \nThe test will be stopped...\npress 'CONTINUE'",
                "RESULT Selected Carrier not found,,,,,FAIL", "PROGRESS -1 ", "CLEAN", "OVER"}));
  // A code that is already in the list is not added again, while the counter below rises with
  // every failure: one code, two failures.
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 2);
}

TEST_F(SettingsTest, OverlongSettingsLineEndsTheReading) {
  // "CDMA MCC=" has 9 characters, so the line comes to exactly 1024. Neither this line nor the one
  // after it is taken over, but the keys before it count and the carrier is still reported as
  // found.
  std::string longLine = "CDMA MCC=" + std::string(1024 - 9, '7');
  fixtures::writeCarrierIni(dir.path(), {"[A]", "CDMA SID=11", longLine, "CDMA MNC=5"});
  m.svReadCarrierSettings("A");
  EXPECT_EQ(m.cdmaSid, 11);
  EXPECT_EQ(m.cdmaMcc, "");
  EXPECT_EQ(m.cdmaMnc, "");
  EXPECT_EQ(events.events, vs{"RESULT Carrier: A"});
}

// ---- mobilesettings.ini ----

TEST_F(SettingsTest, PhoneGroupSectionSetsItsKeys) {
  // Group headers stand in round brackets and are compared in upper case, so "(Phones)" matches
  // PHONES. The groups around it set the service option to 1 and 99 to expose a reader that leaves
  // its section, and the empty line in the middle must not end the reading.
  fixtures::writeMobileSettingsIni(dir.path(), {
                                                   "(Other)",
                                                   "CDMA SERVICE OPTION&=1",
                                                   "(Phones)",
                                                   "CDMA TEXT$=Hello, world",
                                                   "CDMA RADIO CONFIGURATION&=3",
                                                   "CDMA SERVICE OPTION&=55",
                                                   "CDMA MINIMUM BASE POWER§=-104.5",
                                                   "CDMA FER TEST TRAFFIC LEVEL§=-7.25",
                                                   "EVDO MINIMUM BASE POWER§=-98.7",
                                                   "",
                                                   "FTAP DATA RATE&=QPSK1228",
                                                   "RTAP DATA RATE&=BPSK153",
                                                   "EVDO POWER CLASS US800&=3.9",
                                                   "EVDO POWER CLASS USPCS&=2",
                                                   "EVDO POWER CLASS KPCS&=4",
                                                   "EVDO POWER CLASS NMT450&=5",
                                                   "EVDO POWER CLASS AWS&=6",
                                                   "EVDO POWER CLASS IMT2000&=7",
                                                   "EVDO PHONE MODE&=EVDO ONLY MODE",
                                                   "EVDO CONNECT TYPE&=CALL",
                                                   "CDMA REGISTRATION POPUP$=Register (see manual)",
                                                   "EVDO OPEN SESSION POPUP$=Open it",
                                                   "(NEXT)",
                                                   "CDMA SERVICE OPTION&=99",
                                               });
  // The flag has to be on beforehand, or the check that CALL switches it off would prove nothing.
  ASSERT_TRUE(m.runFlags[CommonTechnology::kEvdoConnectByPage]);
  m.svReadMobileSettings("PHONES");
  // The value ends at the first comma, so "Hello, world" is stored as "Hello".
  EXPECT_EQ(m.CM_Line, "Hello");
  EXPECT_EQ(m.cdmaRadioConfiguration, 3);
  EXPECT_EQ(m.cdmaServiceOption, 55);
  EXPECT_DOUBLE_EQ(m.cdmaMinimumBasePower, -104.5);
  EXPECT_DOUBLE_EQ(m.cdmaFerTestTrafficLevel, -7.25);
  // The fraction is cut off toward zero: -98.7 becomes -98, not -99. The CDMA base power above
  // keeps its fraction.
  EXPECT_EQ(m.evdoMinimumBasePower, -98);
  EXPECT_EQ(m.ftapDataRate, "QPSK1228");
  EXPECT_EQ(m.rtapDataRate, "BPSK153");
  // The power classes are read as whole numbers although the fields hold doubles, so "3.9" gives
  // 3.
  EXPECT_DOUBLE_EQ(m.evdoPowerClassUs800, 3.0);
  EXPECT_DOUBLE_EQ(m.evdoPowerClassUspcs, 2.0);
  EXPECT_DOUBLE_EQ(m.evdoPowerClassKpcs, 4.0);
  EXPECT_DOUBLE_EQ(m.evdoPowerClassNmt450, 5.0);
  EXPECT_DOUBLE_EQ(m.evdoPowerClassAws, 6.0);
  EXPECT_DOUBLE_EQ(m.evdoPowerClassImt2000, 7.0);
  EXPECT_TRUE(m.runFlags[CommonTechnology::kEvdoOnlyMode]);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kEvdoConnectByPage]);
  EXPECT_EQ(m.cdmaRegistrationPopup, "Register (see manual)");  // "(" further on does not end the section
  EXPECT_EQ(m.evdoOpenSessionPopup, "Open it");
  // Unlike a carrier, a phone group that is found is not announced with a RESULT line.
  EXPECT_TRUE(events.events.empty());
}

TEST_F(SettingsTest, EvdoTextAndItsFailurePopup) {
  // The key ends at the first "=", so the value may hold another one. The prefix "FAIL_POPUP=" is
  // removed from the text and sets the flag. With nothing behind it the text becomes empty,
  // whereas a wholly empty value leaves text and flag alone.
  struct Case {
    const char* value;
    bool popup;
    const char* text;
  } cases[] = {
      {"FAIL_POPUP=Session failed", true, "Session failed"},
      {"FAIL_POPUP=", true, ""},
      {"", false, "before"},  // an empty value changes nothing
      {"Plain text", false, "Plain text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    fixtures::writeMobileSettingsIni(dir.path(), {"(G)", std::string("EVDO TEXT$=") + c.value});
    // Both fields are put back in each pass, since a flag set by an earlier row would hide a row
    // that fails to set it.
    m.runFlags[CommonTechnology::kEvdoFailPopup] = false;
    m.evdoStatusText = "before";
    m.svReadMobileSettings("G");
    EXPECT_EQ(m.runFlags[CommonTechnology::kEvdoFailPopup], c.popup);
    EXPECT_EQ(m.evdoStatusText, c.text);
  }
}

TEST_F(SettingsTest, PhoneGroupMissingOrFileMissing) {
  fixtures::writeMobileSettingsIni(dir.path(), {"(A)", "CDMA SERVICE OPTION&=5"});
  // An unknown group is passed over in silence, unlike an unknown carrier, which stops the test.
  // Only the missing file is an error here.
  m.svReadMobileSettings("B");
  EXPECT_EQ(m.cdmaServiceOption, 0);
  EXPECT_TRUE(events.events.empty());

  std::filesystem::remove(dir.path() / "Data" / "Init" / "mobilesettings.ini");
  m.svReadMobileSettings("A");
  EXPECT_EQ(events.events, (vs{"ERRORBOX \nAn error has occurred!\n\nMobile Settings file does not exist ...\n"
                               " press 'CONTINUE' \n",
                               "RESULT No Mobile Settings File,,,,,FAIL", "PROGRESS -1 ", "OVER"}));
  // The failure is recorded once, and as the empty log below shows, this path sends no reset to
  // the instrument.
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(fake.log.empty());
}

// ---- option check ----

TEST_F(SettingsTest, OptionCheckReadsIdentityOptionsAndFirmware) {
  // The identity is split at the commas alone, so the blank after each comma stays in the model,
  // serial number and version fields. Other code has to expect " T610" with its blank.
  fake.answer("*IDN?", "DORNWEL, T610, 100123, 3.12.4");
  fake.answer("*OPT?",
              "GSM_CALL_MODE,GPRS_CALL_MODE,EDGE_CALL_MODE,HSCSD,WCDMA_CALL_MODE,W_HSDPA_CALL_MODE,CDMA2000,"
              "CDMA_CALL_MODE,EVDO_CALL_MODE,TDSCDMA_CALL_MODE,BLUETOOTH,ACPM,AUDIO,CODEC_BASIC,CODEC_EXT,"
              "MS_POW_SUPPLY,TCP_IP");
  m.svCheckOption();
  EXPECT_EQ(fake.log, (vs{"CONNECT", "ASK *IDN?", "ASK *OPT?", "DISCONNECT"}));
  EXPECT_EQ(m.instrumentModel, " T610");
  EXPECT_EQ(m.serialNumber, " 100123");
  EXPECT_EQ(m.firmwareVersionText, " 3.12.4");
  EXPECT_EQ(m.equip, "DORNWEL T610, SN: 100123, FW: 3.12.4");
  EXPECT_EQ(m.firmwareMajor, 3);
  EXPECT_EQ(m.firmwareMinor, 12);
  EXPECT_EQ(m.firmwareBuild, 4);
  // Set once identity and options have both been read. It stays false when there is no transport.
  EXPECT_TRUE(m.runFlags[CommonTechnology::kOptionsRead]);
  // Each of these flags has its word in the answer above; the CDMA flag has two, CDMA2000 and
  // CDMA_CALL_MODE.
  for (int flag : {m.sv_option_gsm, m.sv_option_gprs, m.sv_option_edge, m.sv_option_cdma, m.sv_option_hscsd,
                   m.sv_option_wcdma, m.sv_option_hsdpa, m.sv_option_evdo, m.sv_option_bluetooth, m.sv_option_acpm,
                   m.Sv_option_audio, m.sv_option_codec_basic, m.sv_option_codec_ext, m.sv_option_ms_pow_supply,
                   m.sv_option_tcp_ip, m.sv_option_tdscdma})
    EXPECT_EQ(flag, 1);
  EXPECT_TRUE(events.events.empty());
}

TEST_F(SettingsTest, OptionWords) {
  // A NON_CALL_MODE word sets its flag to 0, a CALL_MODE word sets it to 1, and a flag whose words
  // are absent keeps its value. If GSM has both words, the result is 1. For CDMA the NON_CALL_MODE
  // word outweighs CDMA2000, which alone would give 1.
  struct Case {
    const char* answer;
    int before;  // every flag before the check
    int gsm, gprs, edge, cdma, wcdma, hsdpa, acpm, audio;
  } cases[] = {
      {"GSM_NON_CALL_MODE,GPRS", 1, 0, 1, 1, 1, 1, 1, 1, 1},  // absent words keep the flag
      {"X,GSM_NON_CALL_MODE,GSM_CALL_MODE", 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"WCDMA_CALL_MODE", 0, 0, 0, 0, 0, 1, 0, 0, 0},  // holds "CDMA_CALL_MODE", not ",CDMA_CALL_MODE"
      {"X,CDMA_NON_CALL_MODE,CDMA2000", 1, 1, 1, 1, 0, 1, 1, 1, 1},
      {"CDMA2000", 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {"ACPM,AUDIO", 0, 0, 0, 0, 0, 0, 0, 0, 1},  // a word first in the list lacks its comma
      {"EDGE_NON_CALL_MODE,W_HSDPA_CALL_MODE,ACPM", 1, 1, 1, 0, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fake.answer("*IDN?", "DORNWEL,T610,1,1.0.0");
    fake.answer("*OPT?", c.answer);
    // Starting from 1 shows which words clear a flag, starting from 0 which words set one. The
    // check itself does not reset the flags first.
    m.sv_option_gsm = m.sv_option_gprs = m.sv_option_edge = m.sv_option_cdma = c.before;
    m.sv_option_wcdma = m.sv_option_hsdpa = m.sv_option_acpm = m.Sv_option_audio = c.before;
    m.svCheckOption();
    EXPECT_EQ(m.sv_option_gsm, c.gsm);
    EXPECT_EQ(m.sv_option_gprs, c.gprs);
    EXPECT_EQ(m.sv_option_edge, c.edge);
    EXPECT_EQ(m.sv_option_cdma, c.cdma);
    EXPECT_EQ(m.sv_option_wcdma, c.wcdma);
    EXPECT_EQ(m.sv_option_hsdpa, c.hsdpa);
    EXPECT_EQ(m.sv_option_acpm, c.acpm);
    EXPECT_EQ(m.Sv_option_audio, c.audio);
  }
}

TEST_F(SettingsTest, FirmwareNumbersAndShortIdentities) {
  // The text is stored unchanged and the three numbers are then read from it, with any character
  // that is not a digit ending a number. In "3.12a4" the "a" separates like a dot. In "  7.1.1"
  // one blank is skipped, the second ends an empty major number (0), and 7 and 1 move up to minor
  // and build.
  struct Case {
    const char* identity;
    const char* versionText;
    int major, minor, build;
  } cases[] = {
      {"M, T610, 1, 10.2.1", " 10.2.1", 10, 2, 1},
      {"M,T610,1,3.12a4", "3.12a4", 3, 12, 4},
      {"M,T610,1,  7.1.1", "  7.1.1", 0, 7, 1},  // only one blank is skipped
      {"M,T610", "", 0, 0, 0},                   // fields that are missing read as empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    fake.answer("*IDN?", c.identity);
    // The numbers are written anew by every check, so the last case gives 0, 0, 0 and not the
    // values of the case before.
    m.svCheckOption();
    EXPECT_EQ(m.firmwareVersionText, c.versionText);
    EXPECT_EQ(m.firmwareMajor, c.major);
    EXPECT_EQ(m.firmwareMinor, c.minor);
    EXPECT_EQ(m.firmwareBuild, c.build);
  }
}

TEST_F(SettingsTest, OptionCheckAndProgramStartNeedATransport) {
  m.transport = nullptr;
  // InitProgram sets this counter to 0. That it is still 3 afterwards shows that the missing
  // transport is noticed before the run data is reset.
  m.Sv_Pfc = 3;
  EXPECT_EQ(codeOf([&] { m.svCheckOption(); }), 10103);
  EXPECT_EQ(codeOf([&] { m.InitProgram(); }), 10103);
  EXPECT_EQ(m.Sv_Pfc, 3);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kOptionsRead]);
}

// ---- missing option ----

TEST_F(SettingsTest, MissingOptionShowsItsTextAndEndsTheRun) {
  fixtures::writeInitFile(dir.path(), "MissingOption.ini", {"[T610]", "GPRS=GPRS option is not installed"});
  // The text is found in section [T610] although the stored model begins with a blank, and the
  // event shows model and serial number with their blanks.
  m.instrumentModel = " T610";
  m.serialNumber = " 100123";
  // Switched on so that the check below can see the call switch it off.
  m.runFlags[CommonTechnology::kRunContinueFlag] = true;
  m.getMissingOption("GPRS");
  EXPECT_EQ(events.events, (vs{"MISSINGOPTION  T610| 100123|GPRS option is not installed",
                               "RESULT Missing Option,,,,,FAIL", "PROGRESS -1 ", "CLEAN", "OVER"}));
  EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(log.messages("T610", "INFO"), vs{"Missing Option: GPRS"});

  events.events.clear();
  fixtures::writeInitFile(dir.path(), "MissingOption.ini", {"[T610]", "GPRS=" + std::string(300, 'g')});
  m.getMissingOption("GPRS");  // at most 253 characters
  // ASSERT guards the access to the first element, which an empty list does not have.
  ASSERT_FALSE(events.events.empty());
  EXPECT_EQ(events.events[0], "MISSINGOPTION  T610| 100123|" + std::string(253, 'g'));

  events.events.clear();
  m.getMissingOption("ACPM");  // no key: the option word itself
  ASSERT_FALSE(events.events.empty());
  EXPECT_EQ(events.events[0], "MISSINGOPTION  T610| 100123|ACPM");
  EXPECT_EQ(m.failureCodes, "9-0,");
  // Three calls count as three failures, while the code "9-0," is listed once.
  EXPECT_EQ(m.Sv_Pfc, 3);
}

// ---- firmware version check ----

TEST_F(SettingsTest, FirmwareVersionCheck) {
  // Used when major and minor version are already below the required ones. This text does not name
  // a version.
  const std::string tooOld =
      "\nThe firmware version of your tester\nis too old to run this script !\nThe test will be stopped ...\n"
      "press 'CONTINUE'\n";
  // Used when major and minor are equal and only the build is lower. The required version is shown
  // as the script wrote it.
  auto older = [](const std::string& required) {
    return "\nThe firmware version of your tester\nis older than the required one to run this script !\n"
           "Please use firmware version " +
           required + " or later\nThe test will be stopped ...\npress 'CONTINUE'\n";
  };
  // The first argument applies to firmware below 10, the second to firmware above it. For 10.2.1
  // against "10.2.5" the numbers 10.2 are equal, so the builds decide: 1 is less than 5 and the
  // check fails. Against "10.2" there is no build to compare and the check passes.
  struct Case {
    const char* firmware;
    vs args;
    std::string box;  // empty: passes
  } cases[] = {
      {"10.2.1", {"9.5", "10.3"}, tooOld},
      {"10.2.1", {"9.5", "10.2.5"}, older("10.2.5")},
      {"10.2.1", {"9.5", "10.2"}, ""},
      {"10.2.1", {"9.5", "10.2.1"}, ""},   // the same version passes
      {" 10.2.1", {"9.5", "10.2.1"}, ""},  // as the identity field comes, with its blank
      {"10.2.0", {"9.5", "10.2.1"}, older("10.2.1")},
      {"10", {"11", "12"}, ""},  // exactly 10 passes both version tests
      {"10", {"9", "10.0.5"}, older("10.0.5")},
      {"3.12a4", {"3.13", "10"}, tooOld},
      {"3.12a4", {"3.12", "10"}, ""},
      {"9.5", {}, ""},
      {"11.0", {"9"}, ""},  // no second argument: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firmware) + " against " + (c.args.size() > 1 ? c.args[1] : std::string("-")));
    events.events.clear();
    // A failed check leaves the stop flag, the count and the code behind, so they are cleared
    // before each case.
    m.stopFlag = false;
    m.Sv_Pfc = 0;
    m.failureCodes.clear();
    m.firmwareVersionText = c.firmware;
    m.COMMON_checkVersion(c.args);
    if (c.box.empty()) {
      EXPECT_TRUE(events.events.empty());
      EXPECT_FALSE(m.stopFlag);
      EXPECT_EQ(m.Sv_Pfc, 0);
    } else {
      // The check itself raises no OVER event. It sets the stop flag.
      EXPECT_EQ(events.events, (vs{"CONTINUE " + c.box, "RESULT Firmware Check,,,,,FAIL"}));
      EXPECT_TRUE(m.stopFlag);
      EXPECT_EQ(m.Sv_Pfc, 1);
      EXPECT_EQ(m.failureCodes, "9-0,");
    }
  }
  m.firmwareVersionText = "3.12a4";
  // Even without arguments the version number is worked out anew; "3.12a4" gives 3.12, as the
  // letter ends the number.
  m.COMMON_checkVersion({});
  EXPECT_DOUBLE_EQ(m.firmwareVersionNumber, 3.12);
  EXPECT_TRUE(fake.log.empty());
}

// ---- program start ----

TEST_F(SettingsTest, ProgramStartSendsItsCommandsLoadsLimitsAndResetsTheRun) {
  // Each line holds the lower limit, the upper limit and the unit. "Phase Error RMS=-5,5,deg"
  // gives -5 as the lower limit.
  fixtures::writeLimitFile(dir.path(), "limit.lim",
                           {"Phase Error RMS=-5,5,deg", "Inner Loop (Sequence A)=-1,1,dB", "WiFi TX Power=10,20,dBm"});
  // The audio option brings in the four AF commands; without it the start goes straight to the
  // :FORM:RES command.
  m.Sv_option_audio = 1;
  // The error queue is emptied by count: an answer of 2 leads to exactly two NEXt queries.
  fake.answer("SYSTem:ERRor:COUNt?", "2");
  // From here on the fields get values that differ from those after a start, so that each check
  // below tells a field that was reset from one that was left alone.
  m.failureCodes = "1-1,";
  m.Sv_Pfc = 5;
  m.stopFlag = true;
  m.Imei = "123456789012345";
  m.orderNumber = "A1";
  m.testStartTimes[0] = 7;
  m.testStartTimes[3] = 7;
  m.gsmLevelTables[0][25] = 99;
  m.innerLoopValues[9] = 4;
  m.r_cpl = 6;
  m.runFlags[CommonTechnology::kCouplingMessageShown] = true;

  m.InitProgram();

  // The list holds no DISCONNECT: the program start leaves the connection open, while the option
  // check closes its own.
  EXPECT_EQ(fake.log, (vs{"CONNECT", "CMD :AFGenerator:STATe OFF", "CMD :AFGenerator:AUXout:STATe OFF",
                          "CMD :AFANalyser:INPut AF", "CMD :AFGenerator:OUTPut AF", "CMD :FORM:RES 2",
                          "ASK SYSTem:ERRor:COUNt?", "ASK SYSTem:ERRor:NEXt?", "ASK SYSTem:ERRor:NEXt?"}));
  EXPECT_EQ(events.events, vs{"CLEAN"});
  EXPECT_DOUBLE_EQ(m.Li_ph_rms_L, -5.0);
  EXPECT_DOUBLE_EQ(m.Li_Wifi_Pow_H, 20.0);
  EXPECT_DOUBLE_EQ(m.innerLoopValues[0], 0.0);  // loaded, then cleared again
  EXPECT_DOUBLE_EQ(m.innerLoopValues[9], 0.0);

  EXPECT_EQ(m.failureCodes, "");
  EXPECT_EQ(m.Sv_Pfc, 0);
  EXPECT_FALSE(m.stopFlag);
  // The number is not emptied but filled with "x", so a test for an empty text does not tell that
  // no IMEI has been read.
  EXPECT_EQ(m.Imei, "xxxxxxxxxxxxxxx");
  EXPECT_EQ(m.orderNumber, "");
  EXPECT_EQ(m.resultPrefix, "0,0,0,0");
  EXPECT_DOUBLE_EQ(m.testStartTimes[0], 7.0);  // only laps 1 to 5
  EXPECT_DOUBLE_EQ(m.testStartTimes[3], 0.0);
  // GSM power control levels fall by 2 dB a step: level 19 is 43 - 2 * 19 = 5 dBm.
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[0][0], 43.0);
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[0][19], 5.0);
  // Entry 25 keeps the value set above, so the start fills in the levels it knows and does not
  // clear the table.
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[0][25], 99.0);
  // In this table level 15 is 30 - 2 * 15 = 0 dBm, while levels 29 to 31 lie above level 0, at 36
  // down to 32 dBm.
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[1][15], 0.0);
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[1][29], 36.0);
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[1][31], 32.0);
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[2][0], 30.0);
  EXPECT_DOUBLE_EQ(m.gsmLevelTables[2][30], 33.0);
  // The open loop values are reset to -999 and not to 0 like the inner loop values, so code that
  // looks for unused entries must treat the two differently.
  EXPECT_DOUBLE_EQ(m.openLoopValues[3], -999.0);
  EXPECT_EQ(m.ampsTxItemMasks[0], 13);
  EXPECT_EQ(m.ampsTxItemMasks[4], 8);
  EXPECT_EQ(m.ampsCountFactor, 2);
  EXPECT_EQ(m.evdoPowerClass, 1);
  EXPECT_EQ(m.ampsMac, "0");
  EXPECT_EQ(m.cdmaRegistrationAnswer, "Yes");
  EXPECT_EQ(m.cdmaRegistrationResult, "No");
  EXPECT_EQ(m.r_cpl, 0);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kCouplingMessageShown]);
}

TEST_F(SettingsTest, ProgramStartWithoutAudioOptionOrLimitFileKeepsTheFailure) {
  m.InitProgram();
  // No error count was prepared for the fake here, and no NEXt query follows.
  EXPECT_EQ(fake.exchanges(), (vs{"CMD :FORM:RES 2", "ASK SYSTem:ERRor:COUNt?"}));
  EXPECT_EQ(events.withPrefix("RESULT"), vs{"RESULT No Limit File,,,,,FAIL"});
  // The old failures are cleared before the limit file is loaded, or this new one would be lost.
  // The inner loop values are cleared only after the loading, so the reset has two parts whose
  // order matters.
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
}

}  // namespace
