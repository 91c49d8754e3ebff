// Runs against the simulated test set on a station whose files are kept in a shared folder and
// linked into the program folder: what the run writes reaches the shared files, the links stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "station_run.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

TEST_F(StationRun, TheFailLockCountersOfALinkedFileAreWrittenWhereTheLinkLeads) {
  std::vector<std::string> config = basicConfig();
  config.insert(config.end(), {"Lock Run Test Script Button&=n consecutive DUT failures,No",
                               "consecutive DUT failures to Lock Run Test Script=3",
                               "Password$=" + ScrambleLockPassword("open sesame")});
  writeConfig(dir, config);
  const fs::path shared = dir.write("shared/faillock.ini", "2,1,1,50.00,0,");
  const fs::path link = dir.path() / "Data/Init/faillock.ini";
  fs::create_symlink(shared, link);

  runScript({"SCPI_CMD,:SYST:BEEP,1", ",a comment", "FIXTEXT,Hello"});
  EXPECT_EQ(display.result, "PASS");
  const vs sent = set.commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), ":SYST:BEEP,1"), sent.end());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), shared);
  EXPECT_EQ(testsupport::readFile(shared), "3,1,1,33.33,1,");
}

}  // namespace
}  // namespace enginetest
