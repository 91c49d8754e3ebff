/*
 * Checks the settings store in two layers. The first tests use TransportSettings alone: writing,
 * reading, the rules for which modules are taken, and failures that must leave both store and file
 * as they were. The later ones go through real transport plug-ins, which read the file when they
 * are created and write it in saveSettings; there the failures arrive as exception codes 10003 for
 * loading and 10004 for saving. A separate TransportSettings object often reads the file back, so
 * that the result comes from disk and not from a transport's memory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TransportSettings.h"
#include "platform/profile/atomicfile.h"
#include "staged.h"
#include "tests/support/tempdir.h"

namespace {

using namespace transporttest;
using testsupport::readFile;
using testsupport::TempDir;

TEST(TransportSettingsFile, WriteThenReadGivesTheSameTables) {
  TempDir dir;
  std::string path = (dir.path() / "s.xml").string();
  TransportSettings out;
  out.setParameter("TCP", "0.1", "TCP_PORT", "int", "5025");
  out.setParameter("TCP", "0.1", "TCP_IP_ADDR", "string", "10.0.0.2");
  out.setParameter("GPIB", "0.1", "GPIB_TERM", "string", "CR/LF");
  // The store's keys join name and version with an underscore, so this one is "X_1_2" and has to
  // be split at the first underscore: name "X", version "1_2".
  out.setParameter("X", "1_2", "Q", "", "a \"quoted\" <value> & more");  // version with '_', escaped text
  out.setParameter("TCP", "0.1", "TCP_PORT", "int", "5026");             // replaces
  ASSERT_EQ(out.writeFile(path), 0);
  EXPECT_EQ(out.getFileName(), path);
  std::string text = readFile(path);
  EXPECT_NE(text.find("<Module name=\"X\" version=\"1_2\">"), std::string::npos) << text;

  TransportSettings in;
  ASSERT_EQ(in.readFile(path), 0);
  // Compares the whole tables, so types and the empty type of Q must survive as well as the
  // values.
  EXPECT_EQ(*in.getModules(), *out.getModules());
  ASSERT_NE(in.getParameter("TCP", "0.1", "TCP_PORT"), nullptr);
  EXPECT_EQ(in.getParameter("TCP", "0.1", "TCP_PORT")->value, "5026");
  EXPECT_EQ(in.getParameter("X", "1_2", "Q")->value, "a \"quoted\" <value> & more");
  EXPECT_TRUE(in.hasModule("GPIB", "0.1"));
  EXPECT_FALSE(in.hasModule("GPIB", "0.2"));
  // Unknown modules and parameters give null, so a caller has to test the pointer before using it.
  EXPECT_EQ(in.getModuleParameters("GPIB", "0.2"), nullptr);
  EXPECT_EQ(in.getParameter("GPIB", "0.1", "TCP_PORT"), nullptr);
}

TEST(TransportSettingsFile, ReadingFollowsTheModuleAndParameterRules) {
  TempDir dir;
  // One module for each rule, checked below by its letter: A appears twice, B ends with a comment,
  // C and D hold a Parameter without attributes, E is empty, F repeats a name, and G is spelled in
  // lower case.
  auto path = dir.write(
      "s.xml",
      "<Config><TransportLayer>\n"
      "<Module name=\"A\" version=\"1\"><Parameter name=\"p\" value=\"v\"/></Module>\n"
      "<Module name=\"A\" version=\"1\"><Parameter name=\"p\" type=\"t\" value=\"second\"/></Module>\n"
      "<Module name=\"B\" version=\"1\"><Parameter name=\"p\" type=\"t\" value=\"v\"/><!-- note --></Module>\n"
      "<Module name=\"C\" version=\"1\"><Parameter name=\"p\" type=\"t\" value=\"v\"/><Parameter/></Module>\n"
      "<Module name=\"D\" version=\"1\"><Parameter/><Parameter name=\"q\" type=\"t\" value=\"w\" "
      "extra=\"x\"/></Module>\n"
      "<Module name=\"E\" version=\"1\"></Module>\n"
      "<Module name=\"F\" version=\"1\"><Parameter name=\"p\" type=\"1\" value=\"a\"/><Parameter name=\"p\" type=\"2\" "
      "value=\"b\"/></Module>\n"
      "<module name=\"G\" version=\"1\"><Parameter name=\"p\" type=\"t\" value=\"v\"/></module>\n"
      "</TransportLayer></Config>");
  TransportSettings s;
  s.setParameter("A", "1", "p", "mine", "kept");  // reading adds only what the store lacks
  ASSERT_EQ(s.readFile(path.string()), 0);
  EXPECT_EQ(s.getParameter("A", "1", "p")->value, "kept");
  EXPECT_FALSE(s.hasModule("B", "1"));  // a comment as last child: not taken
  EXPECT_FALSE(s.hasModule("C", "1"));  // a Parameter without attributes as last child
  ASSERT_TRUE(s.hasModule("D", "1"));   // ... counts as read when it is not last
  // The Parameter without attributes does not stop D from being read, but adds no entry; the
  // unknown attribute on q does no harm.
  EXPECT_EQ(s.getModuleParameters("D", "1")->size(), 1u);
  EXPECT_EQ(s.getParameter("D", "1", "q")->value, "w");
  EXPECT_FALSE(s.hasModule("E", "1"));
  EXPECT_EQ(s.getParameter("F", "1", "p")->type, "1");  // first of two same names
  EXPECT_FALSE(s.hasModule("G", "1"));                  // element names are case-sensitive

  // The store above held its own value for A, so a fresh one is needed to see what the file gives
  // for it.
  TransportSettings fresh;
  ASSERT_EQ(fresh.readFile(path.string()), 0);
  EXPECT_EQ(fresh.getParameter("A", "1", "p")->type, "");    // no type attribute reads as ""
  EXPECT_EQ(fresh.getParameter("A", "1", "p")->value, "v");  // the first module of a name wins
}

TEST(TransportSettingsFile, FailuresLeaveStoreAndFileUnchanged) {
  TempDir dir;
  auto bad = dir.write("bad.xml", "<Config><TransportLayer>");
  TransportSettings s;
  s.setParameter("TCP", "0.1", "TCP_PORT", "int", "1");
  EXPECT_EQ(s.readFile(bad.string()), -1);
  EXPECT_EQ(s.readFile((dir.path() / "missing.xml").string()), -1);
  // Only the TCP module set above is there, so neither failed read added or removed anything.
  EXPECT_EQ(s.getModules()->size(), 1u);

  // A file that is there but not well-formed is kept: it may hold what the store lacks.
  EXPECT_EQ(s.writeFile(bad.string()), -1);
  // The text is 24 bytes long, 8 for <Config> and 16 for <TransportLayer>, so the reported
  // position is the end of the file, where the closing tags are missed.
  EXPECT_EQ(platform::lastWriteError(),
            bad.string() + " is not well-formed XML (an element that is not closed at byte 24); it is kept as it is");
  EXPECT_EQ(readFile(bad), "<Config><TransportLayer>");

  auto good = dir.write("good.xml", "<Config/>");
  // writeFile does not create missing parent folders.
  EXPECT_EQ(s.writeFile((dir.path() / "no/folder/x.xml").string()), -1);
  s.setParameter("NoVersion", "", "p", "t", "v");  // key "NoVersion_": still splits
  // This key has no underscore and cannot be split into name and version. One such key fails the
  // whole write, and the file on disk must not have been touched by then.
  s.getModules()->emplace("nounderscore", TransportParameterTable{});
  EXPECT_EQ(s.writeFile(good.string()), -1);
  EXPECT_EQ(readFile(good), "<Config/>");
}

TEST(TransportSettingsFile, DeeplyNestedFilesAreWalkedWithoutRunningOutOfStack) {
  TempDir dir;
  const std::string module = "<Module name=\"M\" version=\"1\"><Parameter name=\"p\" type=\"t\" value=\"v\"/></Module>";
  std::string deep;
  // A walk that calls itself for every level would need 100000 nested calls here. "Deep" sits at
  // the innermost level, and M follows after all the closing tags.
  for (int i = 0; i < 100000; ++i) deep += "<n>";
  deep += "<Module name=\"Deep\" version=\"1\"><Parameter name=\"p\" type=\"t\" value=\"d\"/></Module>";
  for (int i = 0; i < 100000; ++i) deep += "</n>";
  auto path = dir.write("deep.xml", "<Config><TransportLayer>" + deep + module + "</TransportLayer></Config>");
  TransportSettings s;
  ASSERT_EQ(s.readFile(path.string()), 0);
  ASSERT_TRUE(s.hasModule("Deep", "1"));
  EXPECT_EQ(s.getParameter("Deep", "1", "p")->value, "d");
  EXPECT_TRUE(s.hasModule("M", "1"));  // the walk comes back up and goes on
}

// ---- through the transports ----

const std::vector<Module> kModules = {
    {"GPIB", "0.1", {{"GPIB_ADDR", "int", "20"}, {"GPIB_TERM", "string", "LF"}}},
    {"TCP", "0.1", {{"TCP_IP_ADDR", "string", "127.0.0.1"}, {"TCP_PORT", "int", "5025"}}},
};

TEST(TransportParameters, EachTransportSeesOnlyItsOwnModule) {
  // Both transports are created together when the hub is built, so both have read the original
  // file before either one saves.
  StagedFolder folder({"tcplink", "gpiblink"}, transportsSettingsXml(kModules));
  TransportInterface* gpib = folder.transport("GPIB");
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_TRUE(gpib && tcp);
  // The other transport's parameter looks the same as an unknown one: an empty string, with no
  // error.
  EXPECT_EQ(gpib->getParameterValue("TCP_PORT"), "");
  EXPECT_EQ(tcp->getParameterValue("TCP_PORT"), "5025");
  EXPECT_EQ(tcp->getParameterType("TCP_PORT"), "int");
  EXPECT_EQ(tcp->getParameterType("NOPE"), "");
  EXPECT_EQ(tcp->getTransportVersion(), "0.1");
  EXPECT_FALSE(tcp->connected);
  EXPECT_FALSE(tcp->stopRead);

  tcp->setParameterValue("NOPE", "1");  // unknown: nothing is added
  EXPECT_EQ(tcp->getParameterValue("NOPE"), "");
  tcp->setParameterValue("TCP_PORT", "6000");  // keeps the type
  EXPECT_EQ(tcp->getParameterType("TCP_PORT"), "int");
  // Mind the order of arguments: TransportSettings::setParameter takes the type before the value.
  tcp->setParameter("NEW", "v", "string");  // name, value, type
  EXPECT_EQ(tcp->saveSettings(), 0);
  std::string text = readFile(folder.settingsFile());
  EXPECT_EQ(text.find("NOPE"), std::string::npos);

  // A save through another transport keeps what the first one saved.
  gpib->setParameterValue("GPIB_ADDR", "7");
  // gpib read the file while TCP_PORT was still 5025. Writing its own view of the TCP module back
  // would undo the 6000 saved above, so a save may change only the transport's own module.
  EXPECT_EQ(gpib->saveSettings(), 0);

  TransportSettings check;
  ASSERT_EQ(check.readFile(folder.settingsFile()), 0);
  EXPECT_EQ(check.getParameter("TCP", "0.1", "TCP_PORT")->value, "6000");
  EXPECT_EQ(check.getParameter("TCP", "0.1", "NEW")->type, "string");
  EXPECT_EQ(check.getParameter("GPIB", "0.1", "GPIB_ADDR")->value, "7");
}

TEST(TransportParameters, AFreshTransportReadsTheSavedValues) {
  StagedFolder folder({"tcplink"}, transportsSettingsXml(kModules));
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_NE(tcp, nullptr);
  // Unlike setParameterValue, setParameter also replaces the type, here int by uint.
  tcp->setParameter("TCP_PORT", "7000", "uint");
  tcp->saveSettings();
  // A second hub over the same program folder creates its own transport objects, which read the
  // file again.
  ModHub second;
  TransportInterface* again = second.getTransportReference("TCP");
  ASSERT_NE(again, nullptr);
  // A different object proves that the 7000 comes from the file and not from memory shared with
  // tcp.
  EXPECT_NE(again, tcp);
  EXPECT_EQ(again->getParameterValue("TCP_PORT"), "7000");
  EXPECT_EQ(again->getParameterType("TCP_PORT"), "uint");
}

TEST(TransportParameters, MissingOrBrokenFileFailsCreationWith10003) {
  for (const std::string& content : {std::string(), std::string("<Config><TransportLayer>")}) {
    StagedFolder folder({"gpiblink"}, content);
    bool textEmpty = false;
    // The plug-in reads its settings while the hub is being built, so the exception comes out of
    // hub() and no transport is ever handed out.
    EXPECT_EQ(codeOf([&] { folder.hub(); }, &textEmpty), 10003) << content;
    EXPECT_TRUE(textEmpty);
  }
}

TEST(TransportParameters, ADamagedFileIsKeptAndTheSaveFailsWith10004) {
  StagedFolder folder({"tcplink"}, transportsSettingsXml(kModules));
  // The transport has to exist before the file is damaged; with a broken file its creation would
  // fail with 10003.
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_NE(tcp, nullptr);
  // The first 60 characters break off long before the closing tags.
  const std::string damaged = transportsSettingsXml(kModules).substr(0, 60);
  folder.dir().write("transports/transportsSettings.xml", damaged);
  tcp->setParameterValue("TCP_PORT", "1");
  EXPECT_EQ(codeOf([&] { tcp->saveSettings(); }), 10004);
  EXPECT_EQ(readFile(folder.settingsFile()), damaged);
  // The failed save leaves the changed value in memory, so it is not lost to the user of the
  // transport.
  EXPECT_EQ(tcp->getParameterValue("TCP_PORT"), "1");
}

TEST(TransportParameters, UnwritableFileFailsSaveWith10004AndKeepsTheStore) {
  StagedFolder folder({"tcplink"}, transportsSettingsXml(kModules));
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_NE(tcp, nullptr);
  // This takes away the settings file and the folder to write it in, and also the plug-in's own
  // file. A loaded library stays mapped after its file is unlinked, so tcp can still be called.
  std::filesystem::remove_all(folder.dir().path() / "transports");
  tcp->setParameterValue("TCP_PORT", "1");
  EXPECT_EQ(codeOf([&] { tcp->saveSettings(); }), 10004);
  EXPECT_EQ(codeOf([&] { tcp->loadSettings(); }), 10003);
  // The failed loadSettings must not have emptied or reset the store.
  EXPECT_EQ(tcp->getParameterValue("TCP_PORT"), "1");
}

}  // namespace

namespace {

// A settings file whose names and values hold control characters as character references (as the
// reader takes them): saved through the transport, again and again, it reads back the same, names
// and values with their tabs, line ends and other control characters, never blanks.
TEST(TransportParameters, ControlCharactersTheReaderTakesAreSavedSoTheyReadBackTheSame) {
  const std::string file =
      "<Config><TransportLayer><Module name=\"TCP\" version=\"0.1\">"
      "<Parameter name=\"TCP_PORT\" type=\"int\" value=\"5025\"/>"
      "<Parameter name=\"TCP_IP_ADDR\" type=\"string\" value=\"a&#5;b\"/>"
      "<Parameter name=\"NOTE&#9;1\" type=\"string\" value=\"x&#9;y&#10;z&#13;w&#1;\"/>"
      "</Module></TransportLayer></Config>";
  StagedFolder folder({"tcplink"}, file);
  TransportInterface* tcp = folder.transport("TCP");
  ASSERT_NE(tcp, nullptr);
  // The second pass saves over a file that the first one wrote, so characters written wrongly once
  // would show there. A tab or line end written raw in an attribute is read back as a blank under
  // the XML rules, which is why they have to be saved as references.
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    // The value differs in each pass, 6001 and then 6002, so the check below also shows that the
    // file was really rewritten.
    tcp->setParameterValue("TCP_PORT", std::to_string(6000 + save));
    // Here -1 is the good result: codeOf returns it when nothing was thrown.
    EXPECT_EQ(codeOf([&] { tcp->saveSettings(); }), -1);
    TransportSettings check;
    ASSERT_EQ(check.readFile(folder.settingsFile()), 0) << readFile(folder.settingsFile());
    ASSERT_NE(check.getParameter("TCP", "0.1", "TCP_IP_ADDR"), nullptr);
    // The literal is split because b is a hex digit: in one piece, \x05b would be read as a single
    // escape.
    EXPECT_EQ(check.getParameter("TCP", "0.1", "TCP_IP_ADDR")->value,
              "a\x05"
              "b");
    ASSERT_NE(check.getParameter("TCP", "0.1", "NOTE\t1"), nullptr) << readFile(folder.settingsFile());
    EXPECT_EQ(check.getParameter("TCP", "0.1", "NOTE\t1")->value, "x\ty\nz\rw\x01");
    EXPECT_EQ(check.getParameter("TCP", "0.1", "TCP_PORT")->value, std::to_string(6000 + save));
  }
}

}  // namespace
