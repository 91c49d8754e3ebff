// The engine's writers of a station's file in place, each with a named pipe at its file's name (in
// place or behind a link): each fails at once as with a file that cannot be written, tells the file
// and why, and writes nothing into the pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "HtmlExportGenerator.h"
#include "ReportSummary.h"
#include "engine_fixture.h"
#include "pinned_time.h"
#include "tests/support/fifoguard.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

ReportRow summaryRow() {
  reportsummary::RunFacts run;
  run.serialNumber = "351000000000001";
  run.group = "DEMO";
  run.subgroup = "DEMO PHONE";
  run.resultFilePath = "C:\\Results\\351000000000001.txt";
  run.script = "DEMO.RBT";
  return reportsummary::MakeRow(run, "PASS", pinnedTime());
}

TEST(InPlaceWriters, ANamedPipeAtTheFilesNameFailsAtOnceAndIsTold) {
  struct Writer {
    const char* name;
    const char* file;  // below the station's folder
    std::function<bool(const fs::path& station)> write;  // true when the writer says it wrote
    const char* told;                                    // the error record, before the file's name
  };
  const std::vector<Writer> writers = {
      {"report summary", "Reports/report summary.csv",
       [](const fs::path& station) {
         const ReportRow row = summaryRow();
         return reportsummary::StoreRow({(station / "Reports").string() + "\\", 4}, row, {row}, "", pinnedTime());
       },
       "Can't append to the report summary file: "},
      {"report summary, bar table", "Reports/report summary.txt",
       [](const fs::path& station) {
         const ReportRow row = summaryRow();
         return reportsummary::StoreRow({(station / "Reports").string() + "\\", 3}, row, {row}, "", pinnedTime());
       },
       "Can't append to the report summary file: "},
      {"html page", "Results/123.html",
       [](const fs::path& station) {
         std::ofstream(station / "Results/123.txt", std::ios::binary) << "TEST REPORT\r\n";
         CHtmlExportGenerator page("", "left", "Head", "12", "8", false, "", "10", "", "9",
                                   (station / "Results/123.txt").string(), (station / "Results/123.html").string(),
                                   "");
         return page.Generate() == 1;
       },
       "Unable to open the Html output file (cannot write "},
  };
  testsupport::TempDir dir;
  int n = 0;
  for (const Writer& writer : writers) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::string(writer.name) + (linked ? " behind a link" : ""));
      const fs::path station = dir.path() / ("station" + std::to_string(++n));
      const fs::path name = station / writer.file;
      const fs::path fifo = linked ? station / "elsewhere" : name;
      fs::create_directories(name.parent_path());
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
      if (linked) fs::create_symlink(fifo, name);
      testsupport::ProgramFolderScope scope{station};
      testsupport::LogCapture log;
      bool wrote = true;
      {
        testsupport::FifoGuard guard(fifo);
        wrote = writer.write(station);
        EXPECT_FALSE(guard.waited()) << "the writer waited on the named pipe";
      }
      EXPECT_FALSE(wrote);
      const std::vector<std::string> errors = log.messages("Menue", "ERROR");
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors[0].rfind(writer.told, 0), 0u) << errors[0];
      EXPECT_NE(errors[0].find("it is a named pipe (FIFO), not a regular file"), std::string::npos) << errors[0];
      EXPECT_TRUE(fs::is_fifo(fs::status(name)));
    }
  }
}

}  // namespace
}  // namespace enginetest
