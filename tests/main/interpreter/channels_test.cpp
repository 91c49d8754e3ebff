// The output file, print zones, PRINT items, INPUT and the statements that reach the main program.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/profile/atomicfile.h"
#include "platform/profile/tempfiles.h"
#include "scriptrunner.h"
#include "tests/support/fifoguard.h"
#include "tests/support/logcapture.h"
#include "tests/support/smalldisk.h"

namespace {

struct ChannelCase {
  const char* program;
  const char* written;  // exact bytes of out.txt
};
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << interptest::oneLine(c.program); }

class OutputFileTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(OutputFileTest, WritesExactBytes) {
  interptest::ScriptRunner r;
  r.run(GetParam().program);
  EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
  EXPECT_EQ(r.read("out.txt"), GetParam().written) << GetParam().program;
}

INSTANTIATE_TEST_SUITE_P(
    PrintForms, OutputFileTest,
    ::testing::Values(ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"X\"\nCLOSE", "X\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #5, \"X\"\nCLOSE", "X\r\n"},
                      ChannelCase{"OPEN \"out.txt\" FOR OUTPUT AS #1\nPRINT #1, \"A\"; \"B\"\nCLOSE", "AB\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"A\", \"B\"\nCLOSE", "A       B\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"AB\", \"C\"\nPRINT #1, \"12345678\", \"C\"\nCLOSE",
                                  "AB      C\r\n12345678        C\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"A\";\nPRINT #1, \"B\"\nCLOSE", "AB\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1,\nCLOSE", "\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, TAB(5); \"X\"\nCLOSE", "     X\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, USING \"6.2\"; 3.14159\nCLOSE", "  3.14\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, USING \"s%s\"; 2.5\nCLOSE", " 2.5\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT \"X\"\nPRINT #1, \"Y\"\nCLOSE", ""},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"A\"\nCLOSE\nPRINT #1, \"B\"", "A\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"A\"; PROPERTY \"p\"\nPRINT #1, \"B\"\nCLOSE",
                                  "AB\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"A\"; BYTE 5; \"B\"\nCLOSE", "AB\r\n"},
                      ChannelCase{"OPEN \"out.txt\"\nVARIABLE\nPRINT #1, \"lost\"\nCLOSE", ""},
                      ChannelCase{"OPEN \"out.txt\"\nPRINT #1, \"old\"\nCLOSE\nOPEN \"out.txt\"\nCLOSE", ""}));

TEST(Output, LongTextGoesOutInPiecesUnbroken) {
  interptest::ScriptRunner r;
  r.run("OPEN \"out.txt\"\nA$ = SPACE$(5000) + \"end\"\nPRINT #1, \"<\"; A$; \">\"\nCLOSE");
  std::string text = r.read("out.txt");
  EXPECT_EQ(text, "<" + std::string(5000, ' ') + "end>\r\n");
}

TEST(Output, PrintErrors) {
  struct E {
    const char* program;
    int number;
  };
  for (E e : {E{"OPEN \"out.txt\"\nPRINT #1 \"X\"", 13}, E{"OPEN \"out.txt\"\nPRINT #1, \"A\" \"B\"", 61},
              E{"OPEN \"out.txt\"\nPRINT #1, )", 3}, E{"OPEN \"no/such/folder/out.txt\"", 110}}) {
    interptest::ScriptRunner r;
    r.run(e.program);
    EXPECT_EQ(r.interpreter().lastReportedError(), e.number) << e.program;
  }
}

// The output file on a disk with less room than the program prints: the failed write raises the
// file error (114, in the error box), what was written is removed, so no partial result stays under
// its name, and the log names it; later output goes nowhere.
TEST(Output, AFileTheFullDiskCutsOffIsRemovedAndTheErrorRaised) {
  if (!testsupport::inMountNamespace()) return;
  interptest::ScriptRunner r;
  std::filesystem::create_directories(r.dir.path() / "Results");
  testsupport::SmallDisk disk(r.dir.path() / "Results", 64 * 1024);
  testsupport::LogCapture log;
  r.run("OPEN \"Results\\phone.txt\"\nA$ = SPACE$(1000)\nFOR I = 1 TO 100\nPRINT #1, A$\nNEXT I\nCLOSE\n");
  EXPECT_EQ(r.interpreter().lastReportedError(), 114);
  ASSERT_EQ(r.host.errorBoxes.size(), 1u);
  EXPECT_NE(r.host.errorBoxes[0].find("Unexpected file error"), std::string::npos) << r.host.errorBoxes[0];
  EXPECT_TRUE(std::filesystem::is_empty(r.dir.path() / "Results"));
  const std::vector<std::string> errors = log.messages("Menue", "ERROR");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("phone.txt cannot be written (No space left on device): nothing of it is kept"),
            std::string::npos)
      << errors[0];
}

// A file of the output file's name stored before stays whole until the new one is: when the new one
// cannot be written it is still there as it was. The temporary file that a print program killed
// while writing left beside the name is removed by the next OPEN there; one of a process that runs,
// and one of another machine (a station sharing the folder) whose number no process has here, stay.
// A new file that is written whole replaces the earlier one.
TEST(Output, TheFileStoredUnderTheNameStaysUntilTheNewOneIsWhole) {
  if (!testsupport::inMountNamespace()) return;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  interptest::ScriptRunner r;
  std::filesystem::create_directories(r.dir.path() / "Results");
  testsupport::SmallDisk disk(r.dir.path() / "Results", 64 * 1024);
  const std::string earlier = "TEST REPORT 351000000000001\r\nResult: PASS (0 failed) \r\n";
  r.write("Results/phone.txt", earlier);
  const auto temporary = [&](const std::string& machine, pid_t pid, unsigned n) {
    const std::string path = (r.dir.path() / "Results/phone.txt").string();
    return "Results/" + std::filesystem::path(platform::temporaryNameOn(machine, path, pid, n)).filename().string();
  };
  const std::string elsewhere = platform::thisMachine() == "0123456789ab" ? "ba9876543210" : "0123456789ab";
  const std::string dead = temporary(platform::thisMachine(), child, 0);
  const std::string live = temporary(platform::thisMachine(), ::getppid(), 7);
  const std::string otherStation = temporary(elsewhere, child, 8);
  r.write(dead, "cut");
  r.write(live, "at work");
  r.write(otherStation, "at work there");
  r.run("OPEN \"Results\\phone.txt\"\nA$ = SPACE$(1000)\nFOR I = 1 TO 100\nPRINT #1, A$\nNEXT I\nCLOSE\n");
  EXPECT_EQ(r.interpreter().lastReportedError(), 114);
  EXPECT_EQ(r.host.errorBoxes.size(), 1u);
  EXPECT_EQ(r.read("Results/phone.txt"), earlier);
  EXPECT_FALSE(std::filesystem::exists(r.dir.path() / dead));
  EXPECT_EQ(r.read(live), "at work");
  EXPECT_EQ(r.read(otherStation), "at work there");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(r.dir.path() / "Results"))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"phone.txt", std::filesystem::path(live).filename(),
                                       std::filesystem::path(otherStation).filename()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);

  r.run("OPEN \"Results\\phone.txt\"\nPRINT #1, \"TEST REPORT 351000000000002\"\nCLOSE\n");
  EXPECT_EQ(r.read("Results/phone.txt"), "TEST REPORT 351000000000002\r\n");
}

// The entries of a folder, without those the small disk takes its inodes with.
std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".inode", 0) != 0) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// OPEN of a name up to the longest a folder takes (255 bytes), new or in place of a stored file,
// makes the file with what was printed and leaves no temporary file beside it: where the
// temporary file's whole name would be too long, a shorter one is taken. A longer name is the
// file error of the name (114).
TEST(Output, NamesUpToTheLongestAFolderTakesAreWritten) {
  std::vector<std::string> names;
  for (size_t length = 240; length <= 256; ++length) names.push_back(std::string(length - 4, 'R') + ".txt");
  std::string accented;  // 255 bytes of two-byte characters but the last: a cut falls inside one
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";
  names.push_back(accented + "x.txt");
  for (const std::string& name : names) {
    for (const bool stored : {false, true}) {
      SCOPED_TRACE(std::to_string(name.size()) + " bytes" + (stored ? ", a file stored under the name" : ""));
      interptest::ScriptRunner r;
      std::filesystem::create_directories(r.dir.path() / "Results");
      const bool fits = name.size() <= 255;
      if (stored && fits) r.write("Results/" + name, "TEST REPORT 351000000000001\r\n");
      r.run("OPEN \"Results\\" + name + "\"\nPRINT #1, \"TEST REPORT 351000000000002\"\nCLOSE\n");
      if (!fits) {
        EXPECT_EQ(r.interpreter().lastReportedError(), 114);
        EXPECT_EQ(r.host.errorBoxes.size(), 1u);
        EXPECT_EQ(entriesOf(r.dir.path() / "Results"), std::vector<std::string>{});
        continue;
      }
      EXPECT_EQ(r.interpreter().lastReportedError(), 0);
      EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
      EXPECT_EQ(r.read("Results/" + name), "TEST REPORT 351000000000002\r\n");
      EXPECT_EQ(entriesOf(r.dir.path() / "Results"), std::vector<std::string>{name});
    }
  }
}

// A disk with free blocks but no free inode: no temporary file can be made there, so a stored
// result file is written over directly and holds the new report. A new file cannot be made at all:
// its OPEN raises the file error (114) as a full disk does, told in the file box, which the log
// records naming the file and the reason, and no file is left.
TEST(Output, ADiskWithoutAFreeInodeWritesAStoredFileDirectly) {
  if (!testsupport::inMountNamespace()) return;
  interptest::ScriptRunner r;
  std::filesystem::create_directories(r.dir.path() / "Results");
  testsupport::SmallDisk disk(r.dir.path() / "Results", 256 * 1024, 16);
  r.write("Results/phone.txt", "TEST REPORT 351000000000001\r\n");
  disk.takeInodes();
  testsupport::LogCapture log;
  r.run("OPEN \"Results\\phone.txt\"\nPRINT #1, \"TEST REPORT 351000000000002\"\nCLOSE\n");
  EXPECT_EQ(r.interpreter().lastReportedError(), 0);
  EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
  EXPECT_EQ(r.read("Results/phone.txt"), "TEST REPORT 351000000000002\r\n");
  EXPECT_EQ(entriesOf(r.dir.path() / "Results"), std::vector<std::string>{"phone.txt"});
  EXPECT_TRUE(log.messages("Menue", "ERROR").empty());

  r.run("OPEN \"Results\\other.txt\"\nPRINT #1, \"TEST REPORT 351000000000003\"\nCLOSE\n");
  EXPECT_EQ(r.interpreter().lastReportedError(), 114);
  EXPECT_EQ(r.host.errorBoxes.size(), 1u);
  const std::vector<std::string> errors = log.messages("Menue", "ERROR");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("other.txt cannot be written (No space left on device)"), std::string::npos) << errors[0];
  EXPECT_EQ(entriesOf(r.dir.path() / "Results"), std::vector<std::string>{"phone.txt"});
}

// An output file whose name is, or links to, a named pipe or a socket: OPEN fails at once as for a
// file that cannot be written (error 114 and its box), the log tells the file and why, and the
// pipe gets nothing. The null device under the name is still written as it is.
TEST(Output, ANamedPipeOrASocketAtTheOutputFilesNameIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); };
  auto socket = [](const fs::path& p) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(p.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, p.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool linked;
    const char* kind;
  };
  const std::vector<Case> cases = {{"named pipe", fifo, false, "a named pipe (FIFO)"},
                                   {"link to a named pipe", fifo, true, "a named pipe (FIFO)"},
                                   {"socket", socket, false, "a socket"},
                                   {"link to a socket", socket, true, "a socket"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    interptest::ScriptRunner r;
    const fs::path results = r.dir.path() / "Results";
    fs::create_directories(results);
    const fs::path name = results / "phone.txt";
    const fs::path thing = c.linked ? r.dir.path() / "elsewhere" : name;
    c.make(thing);
    if (c.linked) fs::create_symlink(thing, name);
    testsupport::LogCapture log;
    {
      testsupport::FifoGuard guard(thing);
      r.run("OPEN \"Results\\phone.txt\"\nPRINT #1, \"TEST REPORT\"\nCLOSE\n");
      EXPECT_FALSE(guard.waited()) << "OPEN waited on the named pipe";
    }
    EXPECT_EQ(r.interpreter().lastReportedError(), 114);
    EXPECT_EQ(r.host.errorBoxes.size(), 1u);
    const std::vector<std::string> errors = log.messages("Menue", "ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("phone.txt: it is " + std::string(c.kind) + ", not a regular file"), std::string::npos)
        << errors[0];
    EXPECT_EQ(fs::status(name).type(), fs::status(thing).type());
    EXPECT_EQ(entriesOf(results), std::vector<std::string>{"phone.txt"});
  }
  interptest::ScriptRunner r;
  std::filesystem::create_directories(r.dir.path() / "Results");
  fs::create_symlink("/dev/null", r.dir.path() / "Results/phone.txt");
  r.run("OPEN \"Results\\phone.txt\"\nPRINT #1, \"TEST REPORT\"\nCLOSE\n");
  EXPECT_EQ(r.interpreter().lastReportedError(), 0);
  EXPECT_TRUE(r.host.errorBoxes.empty());
  EXPECT_EQ(fs::read_symlink(r.dir.path() / "Results/phone.txt"), "/dev/null");
}

// A file written under its own name (no temporary file can be made beside a stored file on a disk
// without a free inode, nor beside the file a link leads to there) that the full disk cuts off:
// the file error is raised and told, and nothing of what was written passes for a whole result. A
// plain file is removed, the file a link names is emptied (the link and that file stay, no other
// file takes its place), a device is left as it is. Where a temporary file can be made beside the
// file a link leads to, that file stays as it was.
TEST(Output, ADirectWriteTheFullDiskCutsOffKeepsNothingOfTheFile) {
  if (!testsupport::inMountNamespace()) return;
  namespace fs = std::filesystem;
  const std::string earlier = "TEST REPORT 351000000000001\r\nResult: PASS (0 failed) \r\n";
  enum class Name { StoredFileWithoutAFreeInode, LinkToAStoredFileWithoutAFreeInode, LinkToAStoredFile, LinkToADevice };
  for (const Name name : {Name::StoredFileWithoutAFreeInode, Name::LinkToAStoredFileWithoutAFreeInode,
                          Name::LinkToAStoredFile, Name::LinkToADevice}) {
    SCOPED_TRACE(static_cast<int>(name));
    interptest::ScriptRunner r;
    const fs::path results = r.dir.path() / "Results";
    fs::create_directories(results);
    testsupport::SmallDisk disk(results, 64 * 1024, 16);
    struct stat target {};
    if (name == Name::StoredFileWithoutAFreeInode) {
      r.write("Results/phone.txt", earlier);
      disk.takeInodes();
    } else if (name == Name::LinkToAStoredFileWithoutAFreeInode || name == Name::LinkToAStoredFile) {
      r.write("Results/kept.txt", earlier);
      fs::create_symlink("kept.txt", results / "phone.txt");
      ASSERT_EQ(::stat((results / "kept.txt").c_str(), &target), 0);
      if (name == Name::LinkToAStoredFileWithoutAFreeInode) disk.takeInodes();
    } else {
      fs::create_symlink("/dev/full", results / "phone.txt");
    }
    testsupport::LogCapture log;
    r.run("OPEN \"Results\\phone.txt\"\nA$ = SPACE$(1000)\nFOR I = 1 TO 200\nPRINT #1, A$\nNEXT I\nCLOSE\n");
    EXPECT_EQ(r.interpreter().lastReportedError(), 114);
    EXPECT_EQ(r.host.errorBoxes.size(), 1u);
    const std::vector<std::string> errors = log.messages("Menue", "ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("phone.txt cannot be written (No space left on device)"), std::string::npos) << errors[0];
    if (name == Name::StoredFileWithoutAFreeInode) {
      EXPECT_EQ(entriesOf(results), std::vector<std::string>{});
      EXPECT_NE(errors[0].find(": nothing of it is kept"), std::string::npos) << errors[0];
    } else if (name == Name::LinkToAStoredFileWithoutAFreeInode || name == Name::LinkToAStoredFile) {
      EXPECT_EQ(entriesOf(results), (std::vector<std::string>{"kept.txt", "phone.txt"}));
      EXPECT_EQ(fs::read_symlink(results / "phone.txt"), "kept.txt");
      struct stat after {};
      ASSERT_EQ(::stat((results / "kept.txt").c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, target.st_ino);
      if (name == Name::LinkToAStoredFile)
        EXPECT_EQ(r.read("Results/kept.txt"), earlier);
      else
        EXPECT_EQ(after.st_size, 0);
      EXPECT_NE(errors[0].find(": nothing of it is kept"), std::string::npos) << errors[0];
    } else {
      EXPECT_EQ(entriesOf(results), std::vector<std::string>{"phone.txt"});
      EXPECT_EQ(fs::read_symlink(results / "phone.txt"), "/dev/full");
    }
  }
}

// The station saves files (through the atomic writer) while the print program's output file is
// open: one whose 255-byte name begins as the output file's does, and the output file itself.
// Neither save takes the output's temporary file for a left-over one: at CLOSE the output file is
// what the program printed.
TEST(Output, AStationSaveWhileTheOutputFileIsOpenLeavesItsTemporaryFile) {
  struct SavingHost : interptest::RecordingHost {
    std::string saved;
    std::optional<std::string> inputDialog(const std::string& prompt, bool password) override {
      EXPECT_TRUE(platform::writeFileAtomically(saved, "[S]\r\n")) << platform::lastWriteError();
      return RecordingHost::inputDialog(prompt, password);
    }
  };
  const std::string common(243, 'R');
  const std::string output = common + "-output.txt";
  for (const std::string& saved : {common + "-saved.txt", output}) {
    SCOPED_TRACE(saved.size());
    interptest::ScriptRunner r;
    std::filesystem::create_directories(r.dir.path() / "Results");
    SavingHost host;
    host.saved = (r.dir.path() / "Results" / saved).string();
    host.inputAnswers = {std::string("go")};
    r.write("Data/Utils/p.rbs",
            "OPEN \"Results\\" + output +
                "\"\nPRINT #1, \"TEST REPORT\"\nINPUT \"Go?\", A$\nPRINT #1, \"Result: PASS\"\nCLOSE\n");
    BasicInterpreter interp(host);
    interp.RunBasicProgram("Utils\\p.rbs");
    EXPECT_EQ(interp.lastReportedError(), 0);
    EXPECT_TRUE(host.errorBoxes.empty()) << (host.errorBoxes.empty() ? "" : host.errorBoxes[0]);
    EXPECT_EQ(r.read("Results/" + output), "TEST REPORT\r\nResult: PASS\r\n");
    std::vector<std::string> expected = {output};
    if (saved != output) expected.push_back(saved);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(r.dir.path() / "Results"), expected);
  }
}

TEST(Input, AnswersReachVariables) {
  interptest::ScriptRunner r;
  r.host.inputAnswers = {std::string("12\r\nrest"), std::nullopt, std::string("secret")};
  std::string out = r.output(
      "INPUT \"Number?\", N\nINPUT \"Name?\", S$\nINPUT *, \"Password\", P$\nPRINT #1, N; \"[\"; S$; \"]\"; P$");
  EXPECT_EQ(out, " 12[]secret\n");
  ASSERT_EQ(r.host.inputPrompts.size(), 3u);
  EXPECT_EQ(r.host.inputPrompts[0], (std::pair<std::string, bool>{"Number?", false}));
  EXPECT_EQ(r.host.inputPrompts[2], (std::pair<std::string, bool>{"Password", true}));
}

TEST(Input, NonNumberAnswerAndStopDuringDialog) {
  interptest::ScriptRunner r;
  r.host.inputAnswers = {std::string("abc")};
  r.run("INPUT \"N?\", N");
  EXPECT_EQ(r.interpreter().lastReportedError(), 103);
  interptest::ScriptRunner s;
  s.host.stopAfterPumps = 0;  // the operator presses Stop while the dialog is open
  s.host.inputAnswers = {std::string("1")};
  s.run("ON ERROR RESUME NEXT\nINPUT \"N?\", N\nA = 1");
  EXPECT_EQ(s.interpreter().lastReportedError(), 199);
  ASSERT_EQ(s.host.errorBoxes.size(), 1u);  // the handler was cleared: the box is shown
  EXPECT_EQ(g_scriptRunState, 2);
}

TEST(MainProgram, ResultRowsProgressAndBoxes) {
  interptest::ScriptRunner r;
  r.host.coupling = 2;
  r.run(
      "CLS\nSENDRESULT \"Item\", \"1\", \"2\", \"1.5\", \"dB\", \"PASS\"\nSENDRESULT \"only\"\n"
      "SENDRESULT ,,,,, \"FAIL\"\nSETCURRENTPROGRESS(150, \"half\")\nSETCURRENTPROGRESS(-1)\nSETPROGRESS(20)\n"
      "SETPHONEIMEI \"123\"\nSETPHONEDUT \"Info\", \"pic.bmp\"\nSETFAILURECODES \"4-0,12-3,\"\n"
      "IF 0 THEN TOTALRESULT \"never\"\nTOTALRESULT \"PASS\"\nBITMAP \"a.bmp\", \"see\"\nPRINTINFO \"wait\"\nCLINFO\n"
      "PRINTOUT(\"C:\\res\", \"r.txt\")\nCONTINUE \"Go\"\nSETAUTOCPLDATA \"TX900=1\"\nMSGBOX \"x\"");
  EXPECT_TRUE(r.host.errorBoxes.empty()) << (r.host.errorBoxes.empty() ? "" : r.host.errorBoxes[0]);
  ASSERT_EQ(r.host.results.size(), 3u);
  EXPECT_EQ(r.host.results[0], (std::array<std::string, 6>{"Item", "1", "2", "1.5", "dB", "PASS"}));
  EXPECT_EQ(r.host.results[1], (std::array<std::string, 6>{"only", "", "", "", "", ""}));
  EXPECT_EQ(r.host.results[2], (std::array<std::string, 6>{"", "", "", "", "", "FAIL"}));
  std::string folder = r.dir.path().string() + "/";
  std::vector<std::string> expected = {"clearresults",
                                       "resetfail",
                                       "cleartotal",
                                       "step|150|100",
                                       "steptext|half",
                                       "stepreset",
                                       "steptext|",
                                       "complete|20|100",
                                       "completetext|",
                                       "imeitext|123",
                                       "phoneinfo|Info",
                                       "phonepicture|" + folder + "Data/CPL_DB/Pictures/pic.bmp",
                                       "failurecodes|4-0;12-3;",
                                       "total|PASS",
                                       "picture|a.bmp|see",
                                       "info|wait",
                                       "closeinfo",
                                       "print|C:\\res|r.txt",
                                       "continue|Go||",
                                       "autocpl|2|TX900=1"};
  EXPECT_EQ(r.host.calls, expected);
}

TEST(MainProgram, DecisionUsesSpecialUserEntry) {
  struct EntryHost : interptest::RecordingHost {
    std::string specialUserEntry(const std::string& section, const std::string& key, const std::string&) override {
      calls.push_back("entry|" + section + "|" + key);
      return "Print now?;Sure;Never";
    }
  };
  EntryHost host;
  interptest::ScriptRunner r;
  r.write("Data/Utils/d.rbs", "DECISION \"Would you like to print the results ?\"\nDECISION \"Plain?\"\n");
  BasicInterpreter interp(host);
  interp.RunBasicProgram("Utils\\d.rbs");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"entry|DecisionBoxes|Print Result", "decision|Print now?|Sure|Never",
                                                  "decision|Plain?||"}));
  interptest::ScriptRunner d;
  d.run("DECISION \"Would you like to save the results to the hard drive ?\"");
  EXPECT_EQ(d.host.calls,
            std::vector<std::string>{"decision|Would you like to save the results to the hard drive ?|Yes|No"});
}

TEST(MainProgram, OperandErrors) {
  struct E {
    const char* program;
    int number;
  };
  for (E e : {E{"TOTALRESULT 5", 3}, E{"SETPROGRESS 5", 11}, E{"SETPROGRESS(5", 12}, E{"SETPHONEDUT \"a\" \"b\"", 13},
              E{"PRINTOUT(\"a\" \"b\")", 13}}) {
    interptest::ScriptRunner r;
    r.run(e.program);
    EXPECT_EQ(r.interpreter().lastReportedError(), e.number) << e.program;
  }
}

TEST(HtmlExport, AfterInitialisationOnlyWithDerivedNames) {
  interptest::ScriptRunner r;
  r.host.settings = {{"Align", "10"}, {"Genrate_SlimExport", "TRUE"}, {"HeadLine_TEXT", "Report"}};
  r.run(
      "htmlFilePath$ = \".\\Results\\A.txt\"\nEndVariablesInit = 1\nhtmlFilePath$ = \".\\Results\\A.txt\"\n"
      "X$ = htmlFilePath$\nhtmlFilePath$ = \"C:\\a.b\\c\"");
  ASSERT_EQ(r.host.htmlExports.size(), 3u);
  std::string folder = r.dir.path().string() + "/";
  const auto& e = r.host.htmlExports[0];
  // Every path is one this machine names: ".\" under the program folder, a drive through its folder.
  EXPECT_EQ(e.inputTextFile, folder + "Results/A.txt");
  EXPECT_EQ(e.htmlPagePath, folder + "Results/A.html");
  EXPECT_EQ(e.slimPagePath, folder + "Results/ASlim.html");
  EXPECT_EQ(e.alignment, "left");
  EXPECT_TRUE(e.slim);
  EXPECT_EQ(e.headlineText, "Report");
  EXPECT_EQ(r.host.htmlExports[1].inputTextFile, folder + "Results/A.txt");
  const std::string driveC = r.dir.path().parent_path().string();
  EXPECT_EQ(r.host.htmlExports[2].htmlPagePath, driveC + "/a.html");
  EXPECT_EQ(r.host.htmlExports[2].slimPagePath, driveC + "/aSlim.html");
}

}  // namespace
