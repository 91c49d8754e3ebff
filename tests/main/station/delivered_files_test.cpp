// The delivered defaults as the staged program folder holds them: scrambled, and complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CarrierSettings.h"
#include "ConfigIniDocument.h"
#include "LimitFile.h"
#include "MobileSettings.h"
#include "PhoneCatalogue.h"
#include "TypedRows.h"
#include "filehelpers.h"
#include "scrambler.h"

namespace {

TEST(DeliveredFiles, ConfigDefHoldsEveryGeneralKeyAndTheBandSections) {
  // STAGE_DIR must be a string literal, as it is joined to the rest of the path at compile time.
  ConfigIniDocument document(STAGE_DIR "/Data/Init/config.def", "");
  ASSERT_TRUE(document.Load());
  const SectionFile& file = document.sections();
  // Stops the test before names[0] is read from an empty list.
  ASSERT_FALSE(file.names.empty());
  EXPECT_EQ(file.names[0], "General");
  // Takes general keys as well as channel and offset keys of the different band families, so a
  // section lost from the file shows up here. The key is added to the message because the loop
  // would otherwise not tell which lookup failed.
  for (const char* key : {"Print Test Result",
                          "Save Test Result",
                          "Result Folder Path",
                          "Report Summary Path",
                          "Report Summary Storage",
                          "Limit File Path",
                          "Coupler",
                          "Language",
                          "Identifier",
                          "Read IMEI if Register Fails",
                          "Coupling Factor Source",
                          "Bluetooth Test",
                          "C743 WiFi Connectivity Test",
                          "AGPS Test",
                          "AKA_Milenage",
                          "LTE_Authentication",
                          "Display Phone Recognition",
                          "Display Of Failure Codes",
                          "Stop Test After Fail",
                          "Multiple Result File Naming",
                          "IMEI Comparison",
                          "IMSI",
                          "K-value (for WCDMA authentication)",
                          "K-value LTE (for LTE authentication)",
                          "OP-value LTE",
                          "SplitterType",
                          "Lock Run Test Script Button",
                          "Percent DUT failures to Lock Run Test Script",
                          "consecutive DUT failures to Lock Run Test Script",
                          "GSM/WCDMA Result Filename",
                          "CDMA Result Filename",
                          "TETRA Result Filename",
                          "Result Output Format",
                          "Test result SMS (GSM)",
                          "Test Channel File ID",
                          "GSM and WCDMA report format",
                          "LOW Channel_850",
                          "BCCH E-Channel_900",
                          "Coupling Offset TX_GSM1900",
                          "HIGH Channel Uplink_Bd10",
                          "Coupling Offset Downlink_Bd1",
                          "MID Channel_Bd39",
                          "Coupling Offset TDS33",
                          "CDMA HIGH Channel_IMT2000",
                          "Coupling Offset AWS",
                          "EVDO LOW Channel_NMT450",
                          "LTE MID Channel Uplink_Bd41",
                          "LTE Coupling Offset Downlink_Bd49"})
    EXPECT_NE(document.Lookup(key), "") << key;
  const std::vector<ShownField> general = document.GeneralFields();
  // Both names may stand anywhere in the list: the loop below collects one flag for each, and the
  // check follows after the last field.
  bool password = false, parser = false;
  for (const ShownField& field : general)
    password |= field.name == "Password", parser |= field.name == "Parser Configuration";
  EXPECT_TRUE(password && parser);
  EXPECT_EQ(document.Values(0).reportSummaryStorage, 1);
  EXPECT_EQ(document.IdentifierText(), "");
}

// A fresh program folder holds every folder its default configuration names (".\\Results",
// ".\\Report Summary" ...), so a first run can store its files there.
TEST(DeliveredFiles, TheProgramFolderHoldsEveryFolderOfTheDefaultConfiguration) {
  ConfigIniDocument document(STAGE_DIR "/Data/Init/config.def", "");
  ASSERT_TRUE(document.Load());
  std::vector<std::string> rows;
  std::vector<ShownField> shown;
  // Fills rows and shown in step, so index i means the same entry in both: the row gives the type,
  // the shown field the value. at(0) throws on a file without sections instead of reading past the
  // end.
  ReadSectionRows(document.sections().bodies.at(0), rows, shown);
  int folders = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    int type = 0;
    std::string name, values;
    // Rows that do not split, or that are of another type, are passed over without a failure.
    if (!SplitRow(rows[i], type, name, values) || type != typedrows::kFolder) continue;
    ++folders;
    const std::string& value = shown[i].value;
    // Must hold before substr(2) cuts off the two leading characters; a folder given in another
    // form would be cut wrongly.
    ASSERT_EQ(value.rfind(".\\", 0), 0u) << name << " names " << value;
    std::string relative = value.substr(2);
    // Turns the Windows separators into ones std::filesystem understands on other platforms too.
    // ".\\Report Summary" first loses its prefix and is then looked up as "Report Summary" below
    // the program folder.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(STAGE_DIR) / relative)) << name << ": " << value;
  }
  // Without a lower bound the test would also pass if no row were recognised as a folder and the
  // loop checked nothing.
  EXPECT_GE(folders, 3);
}

TEST(DeliveredFiles, LimitDefHoldsTheCataloguesItems) {
  LimitFile file;
  ASSERT_TRUE(file.Load(STAGE_DIR "/Data/Limits/limit.def"));
  // The order matters for the next step, because texts runs parallel to names: GSM is second, so
  // its rows come from texts[1].
  EXPECT_EQ(file.names, (std::vector<std::string>{"WLAN", "GSM", "WCDMA", "CDMA", "LTE", "TD-SCDMA"}));
  const std::vector<LimitRow> gsm = LimitSectionRows(file.texts[1]);
  ASSERT_FALSE(gsm.empty());
  // The limits are kept as text, so this compares how they are written and not their numeric
  // value.
  EXPECT_EQ(gsm[0], (LimitRow{"Phase Error RMS", "-5", "5", "deg"}));
}

}  // namespace

namespace deliveredcatalogue {

TEST(DeliveredFiles, TheCatalogueAndItsSettingFilesReadAsTheEditorNeedsThem) {
  std::string full;
  ASSERT_TRUE(phonecatalogue::ReadCatalogue(STAGE_DIR "/Data/Init/phonesall.ini", full));
  // The search gets its own copy, which leaves the catalogue text in full as it was read.
  std::string scan = full;
  EXPECT_EQ(phonecatalogue::MarkedNames(scan, "[", "]").size(), 3u);

  CarrierSettings carriers;
  ASSERT_TRUE(carriers.Load(STAGE_DIR "/Data/Init/carrier.ini"));
  // Comparing with the complete list also fails if an additional entry is delivered.
  EXPECT_EQ(carriers.Names(), std::vector<std::string>{"DEMO CARRIER"});
  ChannelSettings channels;
  ASSERT_TRUE(channels.Load(STAGE_DIR "/Data/Init/channelsettings.ini"));
  EXPECT_EQ(channels.Names(), std::vector<std::string>{"DEMO CHANNEL"});

  // This file is scrambled on disk, so it is read raw and descrambled before a section can be
  // found in it.
  std::string raw;
  ASSERT_TRUE(ReadTextFile(STAGE_DIR "/Data/Init/mobilesettings.ini", raw));
  const std::string mobile = descrambleTextLines(raw, kDefaultDataFileKey);
  // Complete as delivered: the first load repairs nothing and so writes nothing.
  bool changed = true;
  // Must return the text unchanged. The flag starts as true, so the false expected next has to
  // come from the call.
  EXPECT_EQ(mobilesettings::Repaired(mobile, changed), mobile);
  EXPECT_FALSE(changed);
  // Blocks are nested: the inner call cuts out the section in square brackets, the outer one finds
  // the group in round brackets inside it. The same group name in another section is therefore not
  // picked up.
  EXPECT_NE(mobilesettings::Block(mobilesettings::Block(mobile, "[DEFAULT]", '['), "(DEFAULT)", '(')
                .find("EVDO CONNECT TYPE&="),
            std::string::npos);
  // The marker itself is not part of the block, so the text begins with the line break that
  // follows it.
  EXPECT_EQ(mobilesettings::Block(mobilesettings::Block(mobile, "[TETRADEFAULT]", '['), "(TETRADEFAULT)", '('),
            "\nPOWER CLASS&=4,1,2,3\n");
  // Overwrites raw with the next file, which is searched as read, without descrambling.
  EXPECT_EQ(ReadTextFile(STAGE_DIR "/Data/CPL_DB/MPTUSER.ORG", raw), true);
  EXPECT_NE(raw.find("H = File : MPTUSER.DAT\n"), std::string::npos);
}

}  // namespace deliveredcatalogue
