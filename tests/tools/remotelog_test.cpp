/*
 * Drives the remote log end to end: a test packs binary records, sends them through a named pipe
 * to the log writer running inside the test process, then reads back the text logs the writer
 * leaves or asks the reader to extract messages from them. Writer, reader and tests meet through
 * registry values under one key: the remote folder is set there by the fixture, and the names of
 * the two current logs are read from there. For a read, the log's lines are wrapped into one XML
 * document, temp.xml, which is parsed into indexes and searched. The writer is started once and
 * shared by the tests, so counts of served records are compared with a snapshot, and hooks such as
 * the pinned clock have to be taken off again. Two further tests feed documents straight to the
 * parser, without pipe or registry.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/pipe/pipe.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/tempfiles.h"
#include "platform/registry/registry.h"
#include "tests/support/envscope.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"
#include "tools/logreader/logreader.h"
#include "tools/logwriter/logwriter.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using testsupport::TempDir;

// Upper bound in milliseconds for a wait on the writer; running into it fails the test.
constexpr int kLimitMs = 10000;
// The fixture writes "Remote Path" under this key, and the names of the current logs,
// TempProtLogName and TempPPPLogName, are looked up under it.
const char* const kKey = "SOFTWARE\\Kestrova\\Remote";

// A MESSAGE record packed at the writer's fixed offsets.
class Record {
 public:
  // At least four bytes are kept so that the kind fits at offset 0. The zero fill makes a text
  // that is never set read as empty, a number as 0, and ends each text shorter than its slot.
  Record(int32_t kind, size_t size) : bytes_(std::max<size_t>(size, 4), '\0') { i32(0, kind); }
  // Writes no NUL of its own: the zero fill behind the value ends it, so a value as long as its
  // slot runs straight into the next field. The message grows when the value passes its end, and a
  // gap is filled with zeros: three letters at offset 34 of a 4-byte record make it 37 bytes long.
  Record& text(size_t offset, const std::string& value) {
    if (bytes_.size() < offset + value.size()) bytes_.resize(offset + value.size());
    std::memcpy(bytes_.data() + offset, value.data(), value.size());
    return *this;
  }
  // The last field of a kind: runs to the end of the message.
  Record& tail(size_t offset, const std::string& value) {
    // Cuts or pads to exactly the offset first, so that the message ends with the last byte of the
    // value, without a NUL.
    bytes_.resize(offset);
    return text(offset, value);
  }
  // The cast to an unsigned type of the same width keeps the bit pattern of a negative value
  // without spreading its sign: -3 becomes 0xFFFD and is stored as FD FF.
  Record& i16(size_t offset, int16_t v) { return put(offset, static_cast<uint16_t>(v), 2); }
  Record& i32(size_t offset, int32_t v) { return put(offset, static_cast<uint32_t>(v), 4); }
  const std::string& bytes() const { return bytes_; }

 private:
  // Stores the low byte first whatever the host's byte order: 70000 is 0x00011170 and becomes 70
  // 11 01 00. Unlike text() it does not grow the message, so offset + n must lie within the size
  // given to the constructor.
  Record& put(size_t offset, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_[offset + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return *this;
  }
  // A string used as a byte buffer; NULs inside it are data, so it has to be sent with its size
  // and not as a C string.
  std::string bytes_;
};

// Kind 2: a fixed part of 747 bytes, then the decoded text to the end of the message. The fixed
// values (slp, -3, 7, 8, 70000, -1, cfg, fmt) differ from one another, so a field read from a
// wrong offset shows up in the expected line.
Record protocolRecord(const std::string& type, const std::string& protocol, const std::string& dir,
                      const std::string& content, const std::string& decoded) {
  Record r(2, 747);
  r.text(4, "10:11:12").text(19, "03/04/2026").text(34, content).text(534, type).text(584, "CCH").text(594, dir);
  r.text(599, "OK").text(619, "slp").i16(640, -3).i16(642, 7).i16(644, 8).i32(648, 70000).i32(652, -1);
  r.text(656, protocol).text(706, "cfg").text(736, "fmt");
  return r.tail(747, decoded);
}

// Kind 3, with a layout of its own: Dir at 34, Protocol_Type at 84, Foreign_Agent at 184,
// Message_Type at 234, Message_Content at 284 and the decoded text from 784 on.
Record pppRecord(const std::string& type, const std::string& content, const std::string& decoded) {
  Record r(3, 784);
  r.text(4, "09:00:01").text(19, "03/04/2026").text(34, "Fwd").text(84, "LCP").text(184, "FA1");
  r.text(234, type).text(284, content);
  return r.tail(784, decoded);
}

// Opened as binary so that the CR stays visible; getline takes the LF, and the CR is checked and
// then removed. A file that does not exist gives an empty list, so callers check the size.
std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without CR LF in " << path;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A value that is missing and one that is empty both come back as "", which the tests use to tell
// that no log has been named.
std::string registryText(const std::string& name) {
  const auto value = platform::regGetValue(kKey, name);
  return value ? value->data : "";
}

// One writer for the test program (its pipe lives as long as the process); each test gets a
// registry and a remote folder of its own.
class RemoteLog : public ::testing::Test {
 protected:
  // The static locals are initialised once per process, so a repeated run of the suite does not
  // start the logger again. The pipe folder is in the environment before the logger starts, and
  // the writer and the connecting tests see the same value.
  static void SetUpTestSuite() {
    static TempDir pipeDir;
    setenv("TALVIR_PIPE_DIR", (pipeDir.path() / "run").c_str(), 1);
    static const int started = hrpdlink_InitializeLogger();
    ASSERT_EQ(started, 0);
  }

  // The reader and the writer find the folder through the registry value, so it is set before the
  // first connection of each test.
  void SetUp() override {
    platform::regSetString(kKey, "Remote Path", remote_.string());
    fs::create_directories(remote_ / "Logs" / "temp");
  }

  // Sends the records on one connection, closes it and waits until the writer has served it.
  void sendConnection(const std::vector<Record>& records) {
    // The writer's counters run on through the whole program, so the targets are relative: with 10
    // records and 4 ended connections before, sending three records waits for 13 and 5. The
    // snapshot has to be taken before connecting. A failed ASSERT in here leaves just this helper;
    // the calling test goes on.
    const logwriter::Served before = logwriter::served();
    std::string error;
    platform::pipe::Connection connection = platform::pipe::connect(logwriter::kPipeName, &error);
    ASSERT_TRUE(connection.valid()) << error;
    for (const Record& r : records) ASSERT_TRUE(connection.send(r.bytes().data(), r.bytes().size(), &error)) << error;
    // Closed before the wait, because the wait is also for one more ended connection.
    connection.close();
    ASSERT_TRUE(logwriter::waitForServed(before.records + static_cast<long>(records.size()),
                                         before.connectionsEnded + 1, kLimitMs));
  }

  // Declared first because the two members below are built from its path; members are initialised
  // in the order of declaration.
  TempDir dir_;
  // Points the registry at a file in this test's own folder, so log names from an earlier test are
  // not found here.
  EnvScope registry_{"TALVIR_REGISTRY_FILE", (dir_.path() / "registry").string()};
  fs::path remote_ = dir_.path() / "remote";
};

TEST_F(RemoteLog, EachKindBecomesOneLineOfItsLogWithItsOwnCounter) {
  // Kind 4 has its time at 4, its date at 19 and its text from 34 to the end of the message.
  Record information(4, 34);
  information.text(4, "10:00:00").text(19, "01/02/2026").tail(34, "started");
  // Kind 5 puts the text first, in the slot from 4 to 504, with the time and the date behind it.
  Record failure(5, 534);
  failure.text(4, "link lost").text(504, "10:00:05").text(519, "01/02/2026");
  Record cdma(6, 698);
  cdma.text(4, "10:00:06").text(19, "01/02/2026").text(34, "page").text(534, "Page").text(584, "PCH");
  cdma.text(594, "Fwd").text(599, "ok").i16(620, 283).i32(624, -5).text(628, "crc").text(678, "pad");
  cdma.i16(688, 1).i16(690, 2).i16(692, 3).i16(694, 4).i16(696, -32768).tail(698, "decoded cdma");
  // The PPP record goes to a log of its own and gets LogID 1 there; kinds 2, 4, 5 and 6 share the
  // protocol log and get 1 to 4 in the order sent. The kind-7 record leaves no line but still
  // counts as served, or the wait for six records would run out.
  sendConnection({pppRecord("ConfReq", "c0 21", "LCP req"), protocolRecord("Sync", "OVHD", "Fwd", "aa", "sync one"),
                  Record(7, 800), information, failure, cdma});

  // Both names are full paths, and they are read after the wait, when the writer has dealt with
  // the connection.
  const std::string pppName = registryText("TempPPPLogName");
  const std::string protocolName = registryText("TempProtLogName");
  const std::string stamp = R"(\d\d\.\d\d\.\d\d_\d\d\.\d\d\.\d\d)";
  EXPECT_TRUE(std::regex_match(pppName, std::regex(remote_.string() + "/Logs/temp/PPP_" + stamp))) << pppName;
  EXPECT_TRUE(std::regex_match(protocolName, std::regex(remote_.string() + "/Logs/temp/" + stamp))) << protocolName;

  EXPECT_EQ(linesOf(pppName),
            std::vector<std::string>{
                R"(    <PIXIT LogID="1" Date_Stamp="03/04/2026" Time_Stamp="09:00:01" Dir="Fwd" Protocol_Type="LCP")"
                R"( Foreign_Agent="FA1" Message_Type="ConfReq" Message_Content="c0 21" Decoded_Message="LCP req" />)"});
  // Fields that kinds 4 and 5 do not have are written as "---". That differs from a field that
  // exists but is empty, which is written as "".
  const std::string none = R"( Sector="---" Dir="---" Channel="---")";
  const std::string rest = R"( MsgSequence="---" AckSequence="---" L2_Status="---" SLP="---" Priority="---")"
                           R"( Protocol_Type="---" InConfig="---" Format_Type="---" Security_Config="---")"
                           R"( Decoded_Message="---" />)";
  // The kind-7 record writes nothing and uses no LogID.
  EXPECT_EQ(
      linesOf(protocolName),
      (std::vector<std::string>{
          R"(    <PIXIT LogID="1" Date_Stamp="03/04/2026" Time_Stamp="10:11:12" Sector="70000" Dir="Fwd")"
          R"( Channel="CCH" Message_Type="Sync" Message_Content="aa" MsgSequence="7" AckSequence="8" L2_Status="OK")"
          R"( SLP="slp" Priority="-3" Protocol_Type="OVHD" InConfig="cfg" Format_Type="fmt" Security_Config="-1")"
          R"( Decoded_Message="sync one" />)",
          R"(    <PIXIT LogID="2" Date_Stamp="01/02/2026" Time_Stamp="10:00:00")" + none +
              R"( Message_Type="Information" Message_Content="started")" + rest,
          R"(    <PIXIT LogID="3" Date_Stamp="01/02/2026" Time_Stamp="10:00:05")" + none +
              R"( Message_Type="Error" Message_Content="link lost")" + rest,
          R"(    <PIXIT LogID="4" Date_Stamp="01/02/2026" Time_Stamp="10:00:06" Sector="-5" Dir="Fwd" Channel="PCH")"
          R"( CDMAChannel="283" Message_Type="Page" Message_Content="page" L2_Status="ok" CRC="crc" Padding="pad")"
          R"( FieldAS="1" FieldMS="2" FieldAR="3" FieldVA="4" FieldML="-32768" Decoded_Message="decoded cdma" />)"}));
}

TEST_F(RemoteLog, ConnectionsGetNewNamesAndCountersFromOne) {
  // Only PPP records: the protocol log is named but never created.
  sendConnection({pppRecord("ConfReq", "1", "a"), pppRecord("ConfAck", "2", "b")});
  EXPECT_FALSE(fs::exists(registryText("TempProtLogName")));
  const std::vector<std::string> first = linesOf(registryText("TempPPPLogName"));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[1].find(R"(LogID="2")"), std::string::npos);

  sendConnection({pppRecord("TermReq", "3", "c")});
  // Within the same second both connections share the file; the new lines start again at 1.
  const std::vector<std::string> second = linesOf(registryText("TempPPPLogName"));
  // How many lines there are depends on the clock: three if both connections fell into one second
  // and share the file, one if not. So the checks look at the last line alone.
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second.back().find(R"(LogID="1" )"), std::string::npos) << second.back();
  EXPECT_NE(second.back().find("TermReq"), std::string::npos);
}

// A clock that stands still, which lets the test work out the next log names before the writer
// makes them.
std::time_t pinnedStamp() { return 1767269655; }

TEST_F(RemoteLog, ALinkPlantedAtTheNextLogNameIsReplacedNotWrittenThrough) {
  logwriter::setStampClockForTest(pinnedStamp);
  const std::time_t at = pinnedStamp();
  std::tm local{};
  // The writer stamps its names in local time, so the expected name is made the same way. The
  // format gives 17 characters, which fit the buffer with their NUL.
  localtime_r(&at, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m.%d.%y_%H.%M.%S", &local);
  const fs::path folder = remote_ / "Logs" / "temp";
  const fs::path kept = dir_.write("kept.txt", "keep");
  const fs::path nowhere = dir_.path() / "made.txt";
  // One link leads to an existing file, which writing through it would change; the other leads to
  // a name that does not exist, which opening it for writing would create. Both outcomes are
  // checked below.
  fs::create_symlink(kept, folder / stamp);
  fs::create_symlink(nowhere, folder / (std::string("PPP_") + stamp));

  testsupport::LogCapture capture;
  // The second protocol record shows that later lines are added to the file that took the link's
  // place, and that it is not replaced again for each record.
  sendConnection({protocolRecord("Sync", "OVHD", "Fwd", "first", "d1"), pppRecord("ConfReq", "c0", "req"),
                  protocolRecord("Sync", "OVHD", "Fwd", "second", "d2")});
  // The writer is shared with the other tests, so its clock is put back before an assertion can
  // end this test early.
  logwriter::setStampClockForTest(nullptr);

  EXPECT_EQ(registryText("TempProtLogName"), (folder / stamp).string());
  EXPECT_EQ(testsupport::readFile(kept), "keep");
  EXPECT_FALSE(fs::exists(nowhere));
  for (const std::string& name : {std::string(stamp), "PPP_" + std::string(stamp)}) {
    SCOPED_TRACE(name);
    // symlink_status looks at the entry itself; a check that follows links would also accept a
    // link to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name)));
  }
  const std::vector<std::string> protocol = linesOf((folder / stamp).string());
  ASSERT_EQ(protocol.size(), 2u);
  EXPECT_NE(protocol[1].find(R"(LogID="2")"), std::string::npos) << protocol[1];
  EXPECT_EQ(linesOf((folder / ("PPP_" + std::string(stamp))).string()).size(), 1u);
  const std::vector<std::string> errors = capture.messages("logwriter", "ERROR");
  // One error for each replaced link, none for the second protocol record. The protocol log's
  // comes first because its record was sent first.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], (folder / stamp).string() + " is a symbolic link: it is replaced by the log file.");
}

TEST_F(RemoteLog, FieldsAreBoundedByTheMessageAndTheirSlots) {
  // Starts at the 4 bytes of the kind and ends up 37 bytes long. Fields beyond the end must come
  // out as empty texts and zeros, and the date at 19, inside the zero-filled gap, as an empty
  // text.
  Record shortOne(2, 0);
  shortOne.text(4, "12:00:00").text(34, "cut");  // ends inside Message_Content
  Record unterminated = protocolRecord("T", "P", "Fwd", "x", "d");
  // Dir covers 594 to 598 and the next field starts at 599, so a reader that looked for the NUL
  // alone would give "ABCDEnext" for Dir.
  unterminated.text(594, "ABCDE").text(599, "next");  // Dir fills its 5 bytes without NUL
  sendConnection({shortOne, unterminated});
  const std::vector<std::string> lines = linesOf(registryText("TempProtLogName"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(R"(Date_Stamp="" Time_Stamp="12:00:00" Sector="0" Dir="" Channel="" Message_Type="")"
                          R"( Message_Content="cut" MsgSequence="0")"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find(R"(Decoded_Message="" />)"), std::string::npos);
  EXPECT_NE(lines[1].find(R"(Dir="ABCDE" )"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(R"(L2_Status="next" )"), std::string::npos) << lines[1];
}

TEST_F(RemoteLog, ForeignPeersAndOversizedMessagesEndTheirConnectionsWithoutALine) {
  struct Case {
    const char* name;
    bool foreignPeer;
    size_t size;
  };
  // The second size is one byte above the largest message accepted, 171416 bytes, which is sent
  // after the loop.
  for (const Case& c : {Case{"peer of another user", true, 800}, Case{"171417 bytes", false, 171417}}) {
    SCOPED_TRACE(c.name);
    // A name left by the case before would make the check for an unnamed log meaningless.
    platform::regDeleteValue(kKey, "TempProtLogName");
    // With another user's id as the accepted one, this process's own connection counts as foreign.
    if (c.foreignPeer) platform::pipe::setAcceptedUidForTest(geteuid() + 1);
    const logwriter::Served before = logwriter::served();
    platform::pipe::Connection connection = platform::pipe::connect(logwriter::kPipeName);
    ASSERT_TRUE(connection.valid());
    // The fixed part is 747 bytes, so the decoded text makes up the rest: 53 bytes for a message
    // of 800.
    const Record big = protocolRecord("Big", "P", "Fwd", "x", std::string(c.size - 747, 'd'));
    // The result is not checked, since the peer may close the connection while the message is
    // still being sent.
    connection.send(big.bytes().data(), big.bytes().size());
    EXPECT_TRUE(connection.waitClosedByPeer(kLimitMs));
    // Cleared before the assertions below, so that a failure there does not leave later tests shut
    // out.
    platform::pipe::clearAcceptedUidForTest();
    if (!c.foreignPeer) {
      // The connection has to be counted as ended while the number of records stays the same. A
      // log name may be registered by then, but no file may exist under it.
      ASSERT_TRUE(logwriter::waitForServed(before.records, before.connectionsEnded + 1, kLimitMs));
      EXPECT_FALSE(fs::exists(registryText("TempProtLogName")));
    } else {
      EXPECT_EQ(registryText("TempProtLogName"), "");
    }
    EXPECT_EQ(logwriter::served().records, before.records);
  }
  // The largest record still goes whole.
  sendConnection({protocolRecord("Big", "P", "Fwd", "x", std::string(171416 - 747, 'd'))});
  // The search text is the full run of 170669 letters together with the closing quote, so a
  // message cut even by one byte is not found.
  const std::vector<std::string> lines = linesOf(registryText("TempProtLogName"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::string(171416 - 747, 'd') + "\" />"), std::string::npos);
}

TEST_F(RemoteLog, ClientExtractsWhatItLoggedByTypeProtocolAndDirection) {
  // The protocol records get LogIDs 1 to 4 in this order. Type, protocol and direction together
  // leave the first and the fourth: the others differ in direction or type. The PPP record is
  // LogID 1 of its own log.
  sendConnection(
      {protocolRecord("Sync", "OVHD", "Fwd", "first", "d1"), protocolRecord("Sync", "OVHD", "Rev", "rev", "d2"),
       protocolRecord("Page", "OVHD", "Fwd", "other", "d3"), protocolRecord("Sync", "OVHD", "Fwd", "second", "d4"),
       pppRecord("ConfReq", "ppp content", "ppp decoded")});
  // A start value that no count can have, so that an output left untouched can be told from one
  // that was set.
  long count = -7;
  // Direction 0 selects "Fwd"; 1 selects "Rev".
  ASSERT_EQ(hrpdlink_ExtractProtocolMessagesFromLog("Sync", 0, "OVHD", 0, 0, &count), 0);
  EXPECT_EQ(count, 2);
  for (const char* expected : {"first", "second"}) {
    // Results come in the order of the log, and a message fetched successfully leaves the list, so
    // the next length is that of the following one. The length does not count the NUL, while the
    // capacity passed in must: for "first" 6 goes in and 5 comes back.
    long length = 0;
    ASSERT_EQ(hrpdlink_GetExtractedProtocolMessageLength(&length), 0);
    ASSERT_EQ(length, static_cast<long>(std::strlen(expected)));
    std::vector<char> buffer(length + 1);
    long capacity = length + 1;
    ASSERT_EQ(hrpdlink_GetExtractedProtocolMessage(buffer.data(), &capacity), 0);
    EXPECT_STREQ(buffer.data(), expected);
    EXPECT_EQ(capacity, length);
  }
  long length = 0;
  // Both results have been fetched, and an empty list gives -1304.
  EXPECT_EQ(hrpdlink_GetExtractedProtocolMessageLength(&length), -1304);

  // Decoded text by LogID; a LogID the log does not hold.
  ASSERT_EQ(hrpdlink_GetDecodedProtocolMessageLength(4, &length), 0);
  char decoded[8];
  long capacity = sizeof decoded;
  ASSERT_EQ(hrpdlink_GetDecodedProtocolMessage(4, decoded, &capacity), 0);
  EXPECT_STREQ(decoded, "d4");
  ASSERT_EQ(hrpdlink_GetDecodedPPPMessageLength(1, &length), 0);
  EXPECT_EQ(length, 11);
  // LogID 2 exists in the protocol log but not in the PPP log, so this also shows that the two
  // logs are looked up separately.
  EXPECT_EQ(hrpdlink_GetDecodedPPPMessageLength(2, &length), -1082);
  // The PPP extraction shares the result list with the protocol calls.
  ASSERT_EQ(hrpdlink_ExtractPPPMessagesFromLog("ConfReq", 0, "LCP", 0, 0, &count), 0);
  EXPECT_EQ(count, 1);
  char text[32];
  capacity = sizeof text;
  ASSERT_EQ(hrpdlink_GetExtractedProtocolMessage(text, &capacity), 0);
  EXPECT_STREQ(text, "ppp content");
}

TEST_F(RemoteLog, ValuesWithQuotesAndMarkupRoundTripAndShortBuffersGetNothing) {
  // Written raw, the quote would end the value and start a second Decoded_Message, "&amp;" would
  // come back as "&", the tab as a blank, and the byte 1 is not allowed in XML at all. "end" is a
  // separate literal because "\x01end" would take the "e" as a further hex digit.
  const std::string nasty = R"(" Decoded_Message="x <b>&amp; )" + std::string("\t\x01") + "end";
  sendConnection({protocolRecord("T", "P", "Rev", nasty, nasty)});
  long count = 0;
  ASSERT_EQ(hrpdlink_ExtractProtocolMessagesFromLog("T", 0, "P", 0, 1, &count), 0);
  ASSERT_EQ(count, 1);
  long length = 0;
  ASSERT_EQ(hrpdlink_GetExtractedProtocolMessageLength(&length), 0);
  ASSERT_EQ(length, static_cast<long>(nasty.size()));
  // Filled with a mark so that even a partial write by the refused call is noticed.
  std::vector<char> buffer(nasty.size() + 1, '#');
  long capacity = length;  // one byte short: no room for the NUL
  EXPECT_EQ(hrpdlink_GetExtractedProtocolMessage(buffer.data(), &capacity), -1);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(nasty.size() + 1, '#'));
  EXPECT_EQ(capacity, length);
  // The refused call did not use the result up: the same message is fetched now that there is room
  // for the NUL.
  capacity = length + 1;
  ASSERT_EQ(hrpdlink_GetExtractedProtocolMessage(buffer.data(), &capacity), 0);
  EXPECT_EQ(std::string(buffer.data()), nasty);

  ASSERT_EQ(hrpdlink_GetDecodedProtocolMessageLength(1, &length), 0);
  capacity = length + 1;
  ASSERT_EQ(hrpdlink_GetDecodedProtocolMessage(1, buffer.data(), &capacity), 0);
  EXPECT_EQ(std::string(buffer.data()), nasty);
}

// temp.xml is written through a temporary named by the programs' one rule: the read sweeps what a
// reader that was killed before its rename left (a temporary of this machine whose process has
// ended) and leaves alone the temporary of a reader at work at once on another station sharing the
// folder; its own temporary is gone once temp.xml has its name.
TEST_F(RemoteLog, TheReadSweepsADeadReadersTemporaryAndLeavesAnotherStationsAtWork) {
  sendConnection({protocolRecord("Sync", "OVHD", "Fwd", "first", "d1")});
  const std::string target = (remote_ / "Logs" / "temp" / "temp.xml").string();
  // A child that ends at once yields the id of a process that is gone. _exit keeps it from running
  // the test program's exit handlers, and waitpid below reaps it, since an ended child that is not
  // waited for still holds its id.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  const std::string dead = platform::temporaryName(target, ended, 1);
  // Bears the id of this running process but another station's mark, so a process list on this
  // machine says nothing about its owner.
  const std::string atWork = platform::temporaryNameOn("0123456789ab", target, ::getpid(), 1);
  for (const std::string& left : {dead, atWork}) std::ofstream(left) << "<PIXITS>";

  long count = -7;
  ASSERT_EQ(hrpdlink_ExtractProtocolMessagesFromLog("Sync", 0, "OVHD", 0, 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(fs::exists(dead)) << "a dead reader's temporary was left";
  EXPECT_TRUE(fs::exists(atWork)) << "another station's temporary was taken";
  EXPECT_TRUE(fs::exists(target));
  std::vector<std::string> temporaries;
  for (const auto& entry : fs::directory_iterator(remote_ / "Logs" / "temp"))
    if (platform::isTemporaryName(entry.path().filename().string())) temporaries.push_back(entry.path().string());
  // Comparing the whole list also shows that the read left no temporary of its own behind.
  EXPECT_EQ(temporaries, std::vector<std::string>{atWork});
}

// temp.xml's temporary bears the name the programs' rule gives a temporary of temp.xml, of this
// process: a reader killed before its rename leaves what the next read's sweep (and every other
// station's) knows for temp.xml's, never a name that stays for good. The folder's every creation is
// watched while the log is read.
TEST_F(RemoteLog, TheReadWritesTempXmlThroughATemporaryOfTheProgramsRule) {
  // Sent before the watch begins, so that the creation of the log file is not among the events.
  sendConnection({protocolRecord("Sync", "OVHD", "Fwd", "first", "d1")});
  const fs::path folder = remote_ / "Logs" / "temp";
  fs::create_directories(folder);
  const std::string target = (folder / "temp.xml").string();
  // Non-blocking, so that the read loop below ends when the queue is empty instead of waiting for
  // further events.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // A rename is reported as a move and not as a creation, so temp.xml itself does not appear when
  // it gets its name that way; writing it directly would.
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);

  long count = -7;
  ASSERT_EQ(hrpdlink_ExtractProtocolMessagesFromLog("Sync", 0, "OVHD", 0, 0, &count), 0);
  EXPECT_EQ(count, 1);
  std::vector<std::string> created;
  // The buffer is read as inotify_event structures and therefore needs their alignment.
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0) created.emplace_back(event->name);
      // Events vary in size: a fixed header followed by len bytes of name, padding included.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  ::close(watch);
  ASSERT_EQ(created.size(), 1u) << "temp.xml was not written through one temporary";
  EXPECT_TRUE(platform::isTemporaryNameOf(created[0], target)) << created[0];
  bool ours = false;
  // The test does not know which number the read used for its temporary, so it compares with the
  // names for 1 to 99.
  for (unsigned n = 1; n < 100 && !ours; ++n)
    ours = fs::path(platform::temporaryName(target, ::getpid(), n)).filename() == created[0];
  EXPECT_TRUE(ours) << created[0] << " is no temporary name of this process";
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(folder / created[0]));
}

TEST(LogDocument, AnythingButOneWellFormedDocumentIsRefusedAndLeavesTheIndexesAsTheyWere) {
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  // In most refused documents this well-formed element stands before the fault, so a reader that
  // filled the indexes while parsing would leave a trace of it.
  const std::string one = "<PIXIT LogID=\"1\" Dir=\"Fwd\" />";
  const std::string two = "<PIXIT LogID=\"2\" Dir=\"Rev\" />";
  std::string manyFields;
  // Forty attributes F0 to F39; the case that uses them repeats F7 with 32 others in between.
  for (int i = 0; i < 40; ++i) manyFields += " F" + std::to_string(i) + "=\"v\"";
  // The documents to be read must give two entries. In the last one, LogID 9 is mere text inside a
  // CDATA section and LogID 8 is nested in another PIXIT, so neither is counted.
  const Case cases[] = {
      {"one root", "<?xml version=\"1.0\"?>\r\n<PIXITS>\r\n" + one + "\r\n" + two + "</PIXITS>\r\n<!-- end -->\r\n",
       true},
      {"two roots", "<PIXITS>" + one + "</PIXITS>\r\n<PIXITS>" + two + "</PIXITS>", false},
      {"text after the root", "<PIXITS>" + one + two + "</PIXITS>trailing", false},
      {"a character reference after the root", "<PIXITS>" + one + two + "</PIXITS>&#65;", false},
      {"unclosed", "<PIXITS>\r\n" + one + "\r\n" + two, false},
      {"empty", "", false},
      {"only blanks", " \r\n", false},
      {"a declaration after a blank", " <?xml version=\"1.0\"?><PIXITS>" + one + "</PIXITS>", false},
      {"\"<\" in a value", "<PIXITS>" + one + "<PIXIT LogID=\"2\" Dir=\"a<b\" /></PIXITS>", false},
      {"a bare ampersand", "<PIXITS>" + one + "<PIXIT LogID=\"2\" Dir=\"a & b\" /></PIXITS>", false},
      {"an attribute twice", "<PIXITS><PIXIT LogID=\"1\" LogID=\"2\" /></PIXITS>", false},
      {"an attribute twice among many", "<PIXITS><PIXIT LogID=\"1\"" + manyFields + " F7=\"x\" /></PIXITS>", false},
      // No document type declaration anywhere, so no entity but the five predefined ones.
      {"a DOCTYPE before the root",
       "<!DOCTYPE PIXITS [<!ENTITY e \"2\">]>\r\n<PIXITS>" + one + "<PIXIT LogID=\"&e;\" Dir=\"Rev\" /></PIXITS>",
       false},
      {"a DOCTYPE inside the root",
       "<PIXITS>" + one + "<!DOCTYPE PIXITS [<!ENTITY e \"2\">]><PIXIT LogID=\"&e;\" Dir=\"Rev\" /></PIXITS>", false},
      {"a DOCTYPE after the root", "<PIXITS>" + one + two + "</PIXITS>\r\n<!DOCTYPE PIXITS>", false},
      {"an entity never declared", "<PIXITS>" + one + "<PIXIT LogID=\"2\" Dir=\"&e;\" /></PIXITS>", false},
      {"a reference to the character 0", "<PIXITS>" + one + "<PIXIT LogID=\"2\" Dir=\"&#0;\" /></PIXITS>", false},
      {"a reference to a surrogate", "<PIXITS>" + one + "<PIXIT LogID=\"2\" Dir=\"&#xD800;\" /></PIXITS>", false},
      {"a reference without \";\"", "<PIXITS>" + one + "<PIXIT LogID=\"2\" Dir=\"&#65\" /></PIXITS>", false},
      {"a raw control byte", "<PIXITS>" + one + "<PIXIT LogID=\"2\" Dir=\"a\x01\" /></PIXITS>", false},
      {"an unquoted value", "<PIXITS>" + one + "<PIXIT LogID=2 /></PIXITS>", false},
      {"no blank between attributes", "<PIXITS><PIXIT LogID=\"1\"Dir=\"Fwd\" /></PIXITS>", false},
      {"an end tag of another element", "<PIXITS>" + one + "<PIXIT LogID=\"2\"></PIXITS>", false},
      {"\"--\" inside a comment", "<PIXITS>" + one + two + "<!-- a -- b --></PIXITS>", false},
      {"an unclosed comment", "<PIXITS>" + one + two + "</PIXITS><!-- end", false},
      {"\"]]>\" in text", "<PIXITS>" + one + "]]>" + two + "</PIXITS>", false},
      {"comments, text, a CDATA section and nested elements inside",
       "<PIXITS>text<!-- a - b -->" + one +
           "<![CDATA[<PIXIT LogID=\"9\"/>]]><PIXIT LogID=\"2\" Dir=\"Rev\">"
           "<PIXIT LogID=\"8\"/></PIXIT><?note x?></PIXITS>",
       true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir.write("temp.xml", c.text);
    // Both indexes start with an entry that no document contains. After a successful read the
    // parameters must hold two entries, so "old" has been replaced and not added to; after a
    // refusal it must still be there.
    ParamMap params{{"old", ParamStructure{}}};
    LogMap log{{"old", ParamStructure{}}};
    EXPECT_EQ(ReadParameterFileWrapper(path.c_str(), params, log), c.read);
    if (c.read) {
      ASSERT_EQ(params.size(), 2u);
      EXPECT_EQ(params.at("2").Dir, "Rev");
      // The second index is keyed by the direction, the first by the LogID.
      EXPECT_EQ(log.count("Fwd"), 1u);
    } else {
      EXPECT_EQ(params.size(), 1u);
      EXPECT_EQ(params.count("old"), 1u);
      EXPECT_EQ(log.count("old"), 1u);
    }
  }
}

// Values as XML gives them: references replaced, blanks inside a value (a line end included) read
// as one blank each, characters beyond one byte as "?", the writer's control references as bytes.
TEST(LogDocument, ValuesAreReadWithTheirReferencesAndBlanks) {
  TempDir dir;
  // Covers values in either kind of quote and an attribute the reader does not know, which is
  // dropped without failing the read.
  const fs::path path = dir.write(
      "temp.xml",
      "<PIXITS>\r\n<PIXIT LogID='1' Message_Content=\"a&lt;b&gt;&quot;&apos;&amp;&#65;&#x42;&#x1F;&#x263A;\tc\r\nd\""
      " Dir='it&apos;s \"x\"' Unknown=\"dropped\" />\r\n</PIXITS>");
  ParamMap params;
  LogMap log;
  ASSERT_TRUE(ReadParameterFileWrapper(path.c_str(), params, log));
  ASSERT_EQ(params.count("1"), 1u);
  // The tab becomes one blank and the CR LF together one more, while the byte 0x1F survives
  // because it was written as a reference.
  EXPECT_EQ(params.at("1").Message_Content, "a<b>\"'&AB\x1F? c d");
  EXPECT_EQ(params.at("1").Dir, "it's \"x\"");
  // The key is the direction after its references have been replaced.
  EXPECT_EQ(log.count("it's \"x\""), 1u);
}

TEST_F(RemoteLog, ALogThatMakesASecondRootGivesMinus1032) {
  sendConnection({protocolRecord("T", "P", "Fwd", "before", "d1")});
  const std::string name = registryText("TempProtLogName");
  {
    std::ofstream out(name, std::ios::binary | std::ios::app);
    // The log holds bare PIXIT lines, and the reader puts the root element round them. These lines
    // close that root and open another, which the reader's own end tag then closes, so the tags
    // balance but the document has two roots.
    out << "</PIXITS>\r\n<PIXITS>\r\n"
        << R"(    <PIXIT LogID="2" Message_Type="T" Protocol_Type="P" Dir="Fwd" Message_Content="after" />)"
        << "\r\n";
  }
  long count = -7;
  EXPECT_EQ(hrpdlink_ExtractProtocolMessagesFromLog("T", 0, "P", 0, 0, &count), -1032);
  EXPECT_EQ(count, -7);
}

// A log line that declares a document type, wherever it stands in the log, makes the log unreadable:
// its entities are never expanded into the values.
TEST_F(RemoteLog, ADocumentTypeDeclarationInTheLogGivesMinus1032) {
  const std::string entity =
      R"(    <PIXIT LogID="1" Message_Type="T" Protocol_Type="P" Dir="Fwd" Message_Content="&e;" />)";
  const std::string plain =
      R"(    <PIXIT LogID="1" Message_Type="T" Protocol_Type="P" Dir="Fwd" Message_Content="c" />)";
  const std::string doctype = R"(<!DOCTYPE PIXITS [<!ENTITY e "expanded">]>)";
  // The declaration comes before the element that uses its entity, after a plain element with no
  // use of it, and between the two.
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{doctype, entity}, {plain, doctype}, {plain, doctype, entity}}) {
    SCOPED_TRACE(lines[0] + " | " + lines[1]);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const fs::path written = dir_.write("remote/Logs/temp/declared", text);
    // Naming a hand-made file in the registry lets the reader work on it without the writer.
    platform::regSetString(kKey, "TempProtLogName", written.string());
    long count = -7;
    EXPECT_EQ(hrpdlink_ExtractProtocolMessagesFromLog("T", 0, "P", 0, 0, &count), -1032);
    EXPECT_EQ(count, -7);
    long length = 0;
    EXPECT_EQ(hrpdlink_GetDecodedProtocolMessageLength(1, &length), -1032);
  }
}

// A log larger than the document read from it may be is refused before anything of it is copied:
// -1032 for every read, and Logs/temp holds nothing (no temp.xml, no temporary file). The log is a
// sparse file: it takes no disk.
TEST_F(RemoteLog, ALogTooLargeToReadIsRefusedBeforeItIsCopied) {
  const fs::path big = dir_.write("big.log", "");
  // One byte above the limit. The file lies outside Logs/temp, so that folder can be required to
  // be empty at the end.
  fs::resize_file(big, platform::kWholeFileLimit + 1);
  platform::regSetString(kKey, "TempProtLogName", big.string());
  long count = -7;
  EXPECT_EQ(hrpdlink_ExtractProtocolMessagesFromLog("T", 0, "P", 0, 0, &count), -1032);
  EXPECT_EQ(count, -7);
  long length = -7;
  EXPECT_EQ(hrpdlink_GetDecodedProtocolMessageLength(1, &length), -1032);
  EXPECT_EQ(length, -7);
  EXPECT_TRUE(fs::is_empty(remote_ / "Logs" / "temp"));
}

TEST_F(RemoteLog, ReaderFailuresGiveTheirCodesAndKeepOutputs) {
  CXMLParser reader;
  long length = 5;
  EXPECT_EQ(reader.getExtractedProtocolMessageLength(&length), -1304);  // before any extraction
  long count = -7;
  EXPECT_EQ(reader.extractProtocolMessagesFromLog("T", "P", 0, &count), -1302);  // no log named yet
  sendConnection({protocolRecord("T", "P", "Fwd", "c", "d")});
  // A log exists now, so the code is for the direction: 2 is neither 0 nor 1.
  EXPECT_EQ(reader.extractProtocolMessagesFromLog("T", "P", 2, &count), -1305);
  EXPECT_EQ(count, -7);
  // Finding nothing is a success with a count of 0, but asking for a result afterwards gives the
  // same code as before any extraction.
  ASSERT_EQ(reader.extractProtocolMessagesFromLog("none", "P", 0, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(reader.getExtractedProtocolMessageLength(&length), -1304);

  // A link planted as temp.xml is replaced, not followed.
  const fs::path outside = dir_.write("outside.txt", "keep");
  // The earlier extraction left a temp.xml, and create_symlink fails on a name that exists.
  fs::remove(remote_ / "Logs/temp/temp.xml");
  fs::create_symlink(outside, remote_ / "Logs/temp/temp.xml");
  ASSERT_EQ(reader.extractProtocolMessagesFromLog("T", "P", 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(testsupport::readFile(outside), "keep");
  EXPECT_FALSE(fs::is_symlink(remote_ / "Logs/temp/temp.xml"));

  // The registry still names the log, but the file is gone: -1306, as against -1302 when no log is
  // named. With the whole key deleted the code is -1301.
  fs::remove(registryText("TempProtLogName"));
  EXPECT_EQ(reader.extractProtocolMessagesFromLog("T", "P", 0, &count), -1306);
  EXPECT_EQ(reader.getDecodedProtocolMessageLength(1, &length), -1306);
  platform::regDeleteKey(kKey);
  EXPECT_EQ(reader.extractPPPMessagesFromLog("T", "P", 0, &count), -1301);

  // A log line that is not XML (not written by the writer) cannot be parsed.
  platform::regSetString(kKey, "Remote Path", remote_.string());
  // The value of Dir ends at the second quote, so what follows is no valid attribute.
  const fs::path broken = dir_.write("remote/Logs/temp/broken", "    <PIXIT LogID=\"1\" Dir=\"a\"b\" />\r\n");
  platform::regSetString(kKey, "TempProtLogName", broken.string());
  EXPECT_EQ(reader.extractProtocolMessagesFromLog("T", "P", 0, &count), -1032);
}

}  // namespace
