// The HTML result pages of a result text file: the full page in its three headline layouts and the
// slim page against golden files, the escaping of the result text, and the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HtmlExportGenerator.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// ENGINE_FIXTURES is a path fixed when the tests are built, so the golden files are found, and
// rewritten, there whatever the working folder is.
const fs::path kFixtures = fs::path(ENGINE_FIXTURES) / "html";

// Compares with a golden file; TALVIR_WRITE_GOLDEN=1 writes it instead (then check it by hand).
void expectGolden(const fs::path& written, const std::string& golden) {
  std::string text = readFile(written);
  // The variable's presence alone switches to writing, so even the value 0 does. The test then
  // returns without comparing anything.
  if (std::getenv("TALVIR_WRITE_GOLDEN")) {
    // Binary mode keeps the CR LF line ends of the page as they are. The temporary stream closes
    // at the end of the statement.
    std::ofstream(kFixtures / golden, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, readFile(kFixtures / golden)) << golden;
}

// Builds a small program folder with a result file and a picture for each test, and runs the
// generator on it.
class HtmlExport : public ::testing::Test {
 protected:
  HtmlExport() {
    // The folder must exist first, since copy_file does not create it.
    fs::create_directories(dir.path() / "Results");
    fs::copy_file(kFixtures / "result.txt", input());
    dir.write("Pictures/logo.bmp", "BM picture");
  }
  std::string input() const { return (dir.path() / "Results/123.txt").string(); }
  std::string html() const { return (dir.path() / "Results/123.html").string(); }
  std::string slim() const { return (dir.path() / "Results/123Slim.html").string(); }
  // Returns the generator's own result, 1 for success and 0 for failure. The slim path is passed
  // even when withSlim is false, so the flag alone decides about that page.
  int generate(const std::string& align, bool withSlim, const std::string& picture = "") {
    CHtmlExportGenerator generator(picture, align, "Final <b>Test</b>", "12", "8", withSlim, "Header", "10", "Footer",
                                   "9", input(), html(), slim());
    return generator.Generate();
  }

  // Must stay declared before scope, whose initializer reads its path; the scope is then also
  // destroyed before the folder.
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
};

TEST_F(HtmlExport, TheFullPageWithACentredHeadlineAndTheSlimPage) {
  ASSERT_EQ(generate("center", true, (dir.path() / "Pictures/logo.bmp").string()), 1);
  expectGolden(html(), "full_center.html");
  expectGolden(slim(), "slim.html");
  // The picture lies next to the page, which names it without a folder.
  EXPECT_EQ(readFile(dir.path() / "Results/logo.bmp"), "BM picture");
}

TEST_F(HtmlExport, LeftAndRightHeadlines) {
  // A picture path relative to the program folder, with backslashes, must be found as well as the
  // absolute one above.
  ASSERT_EQ(generate("left", false, ".\\Pictures\\logo.bmp"), 1);
  expectGolden(html(), "full_left.html");
  EXPECT_TRUE(fs::exists(dir.path() / "Results/logo.bmp"));
  // No picture: the row holds the headline cell alone.
  ASSERT_EQ(generate("left", false), 1);
  EXPECT_NE(readFile(html()).find("<tr><th><p class='style2'>Final <b>Test</b></p></th> </tr> \r\n"),
            std::string::npos);
  // On the right the headline cell comes before the picture cell.
  ASSERT_EQ(generate("right", false, ".\\Pictures\\logo.bmp"), 1);
  EXPECT_NE(readFile(html()).find("<div align=\"right\"> \r\n<table border='0' cellspacing='5' cellpadding='5'> \r\n"
                                  "<tr><th><strong><p class='style2'>Final <b>Test</b></p></strong></th>"
                                  "<th><img src='logo.bmp'></th> </tr> \r\n</table> \r\n</div> \r\n"),
            std::string::npos);
  // Any other alignment centres the headline.
  ASSERT_EQ(generate("", false), 1);
  EXPECT_NE(readFile(html()).find("<center><strong><p class='style2'>Final <b>Test</b></p></strong></center>"
                                  "<strong><p class='style3'>Header</p></strong> \r\n"),
            std::string::npos);
}

TEST_F(HtmlExport, WithoutSlimNoSlimFileIsTouched) {
  // Earlier content makes a rewritten or emptied slim file show up.
  std::ofstream(slim()) << "earlier";
  ASSERT_EQ(generate("center", false), 1);
  EXPECT_EQ(readFile(slim()), "earlier");
}

TEST_F(HtmlExport, AMissingInputOrPageGivesZero) {
  testsupport::LogCapture log;
  fs::remove(input());
  EXPECT_EQ(generate("center", true), 0);
  // The page is opened before the input is found missing, so an empty page stays behind, while the
  // slim page isn't created.
  EXPECT_TRUE(fs::exists(html()));
  EXPECT_EQ(readFile(html()), "");
  EXPECT_FALSE(fs::exists(slim()));
  // The input is still missing here, yet the error names the output page: that one is opened
  // first, and its failure ends the run before the input is tried.
  CHtmlExportGenerator noFolder("", "left", "", "", "", false, "", "", "", "", input(),
                                (dir.path() / "none/x.html").string(), "");
  EXPECT_EQ(noFolder.Generate(), 0);
  // Compares the whole list, so one error per failed run is expected, in the order of the runs.
  EXPECT_EQ(log.messages("Menue", "ERROR"),
            (std::vector<std::string>{"Unable to open the Template File",
                                      "Unable to open the Html output file (cannot write " +
                                          (dir.path() / "none/x.html").string() + ": No such file or directory)"}));
}

}  // namespace
