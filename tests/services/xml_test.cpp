#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "DeviceSettings.h"
#include "platform/profile/atomicfile.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"
#include "xml/XmlSettingsFile.h"
#include "xml/XmlWrapper.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;

const char* const kSettings =
    "<Settings>\n"
    "  <Device_0><Device_0_Product>T610</Device_0_Product><Name>first</Name></Device_0>\n"
    "  <Device_1><Name>second</Name><Empty></Empty></Device_1>\n"
    "  <x:DefaultProduct xmlns:x=\"urn:x\">T620</x:DefaultProduct>\n"
    "</Settings>\n";

class XmlSettingsFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path file = dir.write("Config/Settings.xml", kSettings);
};

TEST_F(XmlSettingsFileTest, GetValueTakesTheFirstElementInDocumentOrder) {
  XmlSettingsFile settings(file.string());
  EXPECT_EQ(settings.GetValue("Device_0_Product"), "T610");
  EXPECT_EQ(settings.GetValue("Name"), "first");
  EXPECT_EQ(settings.GetValue("DefaultProduct"), "T620");  // compared without namespace prefix
  EXPECT_EQ(settings.GetValue("defaultproduct"), "");      // case matters
  EXPECT_EQ(settings.GetValue("Empty"), "");
  EXPECT_EQ(settings.GetValue("Absent"), "");
  // The root element named like the key gives all its descendants' texts joined.
  EXPECT_EQ(settings.GetValue("Settings"), "T610firstsecondT620");
}

TEST_F(XmlSettingsFileTest, PathsWithBackslashesResolve) {
  XmlSettingsFile settings(dir.path().string() + "/Config\\Settings.xml");
  EXPECT_EQ(settings.GetValue("Device_0_Product"), "T610");
}

TEST_F(XmlSettingsFileTest, SetValueChangesTheFirstMatchAndAnotherInstanceSeesIt) {
  XmlSettingsFile writer(file.string());
  XmlSettingsFile reader(file.string());
  EXPECT_EQ(reader.GetValue("Name"), "first");
  writer.SetValue("Name", "changed");
  EXPECT_EQ(reader.GetValue("Name"), "changed");
  CXmlDocumentWrapper doc;
  ASSERT_TRUE(doc.Load(file.string()));
  EXPECT_EQ(doc.GetDocumentElement().GetChild(1).GetChild(0).GetText(), "second");
  // An unknown key changes nothing.
  writer.SetValue("Absent", "x");
  EXPECT_EQ(reader.GetValue("Absent"), "");
  EXPECT_EQ(reader.GetValue("Name"), "changed");
  // No temporary file is left beside the settings file.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(XmlSettingsFileTest, AddElementInsertsAsFirstChildAndSetsIt) {
  XmlSettingsFile settings(file.string());
  settings.AddElement("Device_1", "Port", "5025");
  settings.AddElement("Device_1", "Port", "5026");  // twice: two elements, the newer one first
  CXmlDocumentWrapper doc;
  ASSERT_TRUE(doc.Load(file.string()));
  CXmlNodeWrapper device1 = doc.GetDocumentElement().GetChild(1);
  ASSERT_EQ(device1.GetChildCount(), 4);
  EXPECT_EQ(device1.GetChild(0).GetName(), "Port");
  EXPECT_EQ(device1.GetChild(0).GetText(), "5026");
  EXPECT_EQ(device1.GetChild(1).GetText(), "5025");
  // A parent that is missing adds nothing; the set step then finds an existing element of the name.
  settings.AddElement("Missing", "Name", "via-set");
  EXPECT_EQ(settings.GetValue("Name"), "via-set");
  ASSERT_TRUE(doc.Load(file.string()));
  EXPECT_EQ(doc.GetDocumentElement().GetChild(1).GetChildCount(), 4);
}

TEST(XmlSettingsFileFailures, MissingOrMalformedFilesGiveEmptyAndAreNeverWritten) {
  TempDir dir;
  auto bad = dir.write("bad.xml", "<Settings><Name>x</Name>");
  XmlSettingsFile badFile(bad.string());
  EXPECT_EQ(badFile.GetValue("Name"), "");
  badFile.SetValue("Name", "y");
  badFile.AddElement("Settings", "New", "z");
  EXPECT_EQ(readFile(bad), "<Settings><Name>x</Name>");

  std::string missing = (dir.path() / "missing.xml").string();
  XmlSettingsFile missingFile(missing);
  EXPECT_EQ(missingFile.GetValue("Name"), "");
  missingFile.SetValue("Name", "y");
  EXPECT_FALSE(std::filesystem::exists(missing));

  XmlSettingsFile unnamed;
  EXPECT_EQ(unnamed.GetValue("Name"), "");
}

// A document that is not well-formed is refused by both loads, the reason told; what may stand
// around the document element still loads.
TEST(XmlDocument, OnlyWellFormedDocumentsLoad) {
  TempDir dir;
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* why;  // "" when it loads
  } cases[] = {
      {"<a/><z/>", "a second document element <z>"},
      {"<a/>\n<z>x</z>\n", "a second document element <z>"},
      {"<a/>junk", "text after the document element"},
      {"<a></a>\n\n  x\n", "text after the document element"},
      {"junk<a/>", "text before the document element"},
      {"<![CDATA[x]]><a/>", "text before the document element"},
      {"<!-- only a comment -->", "no document element"},
      {"", "no document element"},
      {"<a><b></a>", "at byte"},
      {"<a x=\"1\" x=\"2\"/>", "the attribute \"x\" twice in <a> at byte 0"},
      {"<a y='1' x=\"1\" z='' x='2'></a>", "the attribute \"x\" twice in <a>"},
      {"<a>&foo;</a>", "a reference to the undeclared entity \"foo\" at byte 3"},
      {"<a x=\"&foo;\"/>", "a reference to the undeclared entity \"foo\" at byte 6"},
      {"<a>&</a>", "\"&\" that begins no reference at byte 3"},
      {"<a>& b</a>", "\"&\" that begins no reference"},
      {"<a>&#65</a>", "a character reference not ended by \";\" at byte 3"},
      {"<a>&#x;</a>", "a character reference without digits"},
      {"<a><!-- -- --></a>", "\"--\" inside a comment at byte 8"},
      {"<a><!-- x ---></a>", "\"--\" inside a comment"},
      {"<a>]]></a>", "\"]]>\" in text at byte 3"},
      {"<a x=\"<\"/>", "\"<\" in an attribute value at byte 6"},
      {"<a>x\x01y</a>", "the control character 0x01 at byte 4"},
      {"<a x=\"\x1f\"/>", "the control character 0x1F at byte 6"},
      {"<a>&#0;</a>", "the reference &#0; to a character XML does not allow at byte 3"},
      {"<a>&#xD800;</a>", "the reference &#xD800; to a character XML does not allow"},
      {"<a>&#x110000;</a>", "the reference &#x110000; to a character XML does not allow"},
      {"<a>&#99999999999999999999;</a>", "to a character XML does not allow"},
      {"<a>&#xFFFE;</a>", "to a character XML does not allow"},
      {"<?xml version=\"1.0\"?>\n<?xml version=\"1.0\"?><a/>",
       "an XML declaration that is not at the very start of the document at byte 22"},
      {"<a><?xml version=\"1.0\"?></a>", "an XML declaration that is not at the very start of the document"},
      {" <?xml version=\"1.0\"?><a/>", "an XML declaration that is not at the very start of the document at byte 1"},
      {"<?xml ve2sion=\"1.0\"?><a/>", "an XML declaration without its version first at byte 0"},
      {"<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", "an XML declaration without its version first"},
      {"<?xml version=\"2.0\"?><a/>", "the XML version \"2.0\""},
      {"<!DOCTYPEa [<!ENTITY e \"x\">]><a/>", "no blank after \"<!DOCTYPE\" at byte 0"},
      {"<a/>\n<!DOCTYPE a>", "a document type declaration after the document element at byte 5"},
      {"<!DOCTYPE a>\n<!DOCTYPE a>\n<a/>", "a second document type declaration at byte 13"},
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "a reference to the undeclared entity \"e\""},
      {"<a/>\0<b/>"s, "a NUL character at byte 4"},
      {"<a>x\0</a>"s, "a NUL character at byte 4"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<?pi x?>\n<a><b/></a>\n<!-- after -->\n<?pi y?>\n\t \n",
       ""},
      {"<!DOCTYPE a>\n<a/>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::xml::Document text;
    platform::xml::Document file;
    const bool loaded = *c.why == '\0';
    EXPECT_EQ(text.loadText(c.text), loaded);
    EXPECT_EQ(file.load(dir.write("d.xml", c.text).string()), loaded);
    for (const platform::xml::Document* d : {&text, &file}) {
      EXPECT_NE(d->loadError().find(c.why), std::string::npos) << d->loadError();
      EXPECT_EQ(d->documentElement().valid(), loaded);
    }
    if (loaded) {
      EXPECT_EQ(file.documentElement().name(), "a");
    }
  }
}

// What the station's stored files hold and what the writers write still loads with the values it
// gave: the files a program folder starts with, a document the DOM itself wrote (references to
// control characters, code-page bytes), a log line as the log writer escapes it, and the forms XML
// allows around and inside the document element.
TEST(XmlDocument, WhatTheStoredFilesAndTheWritersWriteStillLoads) {
  const auto distFile = [](const char* relative) {
    return testsupport::readFile(std::filesystem::path(TALVIR_SOURCE_DIR) / "dist" / relative);
  };
  const std::string awkward = "a&b<c>d\"e'f\x01g\x1fh\ti\xB5j";
  platform::xml::Document written;
  ASSERT_TRUE(written.loadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fetchagent/>"));
  platform::xml::Node group = written.documentElement().insertElement(0, "group");
  group.setAttribute("Name", awkward);
  group.insertElement(0, "Text").setText(awkward);
  struct Sample {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> values;  // XPath, text
  } samples[] = {
      {"dist/Config/Settings.xml",
       distFile("Config/Settings.xml"),
       {{"//DefaultProduct", "T680"}, {"//DefaultTransport", "none"}, {"//Device_0_Settings", ""}}},
      {"dist/transports/transportsSettings.xml",
       distFile("transports/transportsSettings.xml"),
       {{"//Module[@name='TCP']/Parameter[@name='TCP_PORT']/@value", "5025"},
        {"//Module[@name='USB/RS232']/@version", "0.1"}}},
      {"written by the DOM", written.xml(), {{"//group/@Name", awkward}, {"//Text", awkward}}},
      {"a log line as the log writer writes it",
       "<PIXITS>\r\n    <PIXIT LogID=\"1\" Dir=\"Fwd\" Message_Content=\"a&amp;b&lt;c&gt;&quot;&#1;&#31;\" "
       "/>\r\n</PIXITS>",
       {{"//PIXIT/@Message_Content", "a&b<c>\"\x01\x1f"}, {"//PIXIT/@Dir", "Fwd"}}},
      {"declarations, comments, instructions, sections and references",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1252' standalone='yes' ?>\r\n"
       "<!-- head - with single dashes -->\r\n<?talvir keep=\"1\"?>\r\n"
       "<!DOCTYPE S SYSTEM \"s.dtd\" [\r\n  <!ENTITY e \"<x>]>\">\r\n  <!ATTLIST S v CDATA 'd'>\r\n  <!ENTITY % p "
       "SYSTEM 'p.ent'>\r\n  %p;\r\n  "
       "<!-- in the subset -->\r\n]>\r\n"
       "<S  a = 'q\"&apos;' b=\"&#65;&#x42;&#x263A;\">\r\n"
       "  <T><![CDATA[<raw> & ]] > ]]]]><![CDATA[>]]>&lt;&gt;&amp;&quot;&apos;</T>\r\n"
       "  <U>]] >\xB5</U><V/><?inner?><!---->\r\n</S >\r\n<!-- tail -->\r\n",
       {{"/S/@a", "q\"'"}, {"/S/@b", "AB\xE2\x98\xBA"}, {"//T", "<raw> & ]] > ]]><>&\"'"}, {"//U", "]] >\xB5"}}},
  };
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.name);
    platform::xml::Document document;
    ASSERT_TRUE(document.loadText(sample.text)) << document.loadError();
    for (const auto& [xpath, value] : sample.values) {
      EXPECT_EQ(document.documentElement().selectNode(xpath).text(), value) << xpath;
    }
  }
}

// A settings file that is there but cannot be read is named in the log at ERROR, once while it
// stays as it is and again once changed; a missing one reads as empty without a word.
TEST(XmlSettingsFileFailures, AnUnreadableFileIsNamedInTheLogAndAMissingOneIsNot) {
  TempDir dir;
  testsupport::LogCapture log;
  const std::string missing = (dir.path() / "Config" / "missing.xml").string();
  XmlSettingsFile none(missing);
  EXPECT_EQ(none.GetValue("Name"), "");
  EXPECT_EQ(none.ReadProblem(), "");
  EXPECT_TRUE(log.messages("Menue", "ERROR").empty());

  const auto cut = dir.write("Config/Settings.xml", std::string(kSettings).substr(0, 60));
  XmlSettingsFile settings(cut.string());
  for (int read = 0; read < 3; ++read) EXPECT_EQ(settings.GetValue("Name"), "");
  settings.SetValue("Name", "y");
  EXPECT_EQ(readFile(cut), std::string(kSettings).substr(0, 60));
  std::vector<std::string> errors = log.messages("Menue", "ERROR");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("The settings file " + cut.string() + " cannot be read (not well-formed XML: ", 0), 0u)
      << errors[0];
  EXPECT_NE(settings.ReadProblem().find("not well-formed XML"), std::string::npos);

  dir.write("Config/Settings.xml", "<Settings><Name>x</Name></Settings><Settings/>");
  EXPECT_EQ(settings.GetValue("Name"), "");
  errors = log.messages("Menue", "ERROR");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("a second document element <Settings>"), std::string::npos) << errors[1];

  dir.write("Config/Settings.xml", kSettings);
  EXPECT_EQ(settings.GetValue("Name"), "first");
  EXPECT_EQ(settings.ReadProblem(), "");
  EXPECT_EQ(log.messages("Menue", "ERROR").size(), 2u);
}

// A settings file that is there but is not read is named with the reader's own reason, the same
// in the problem the box shows, in the device settings' text and in the log: too large, not a
// regular file, not to be opened (the system's words) or not well-formed XML at which byte. The
// file is left as it is.
TEST(XmlSettingsFileFailures, TheReasonNamedIsWhyTheFileIsNotRead) {
  TempDir dir;
  testsupport::LogCapture log;
  using Outcome = platform::xml::Document::LoadOutcome;
  namespace fs = std::filesystem;
  const fs::path aFile = dir.write("a-file", "x");
  const struct Case {
    const char* name;
    std::function<fs::path()> make;
    Outcome outcome;
    std::string why;
  } cases[] = {
      {"beyond the bound",
       [&] {
         const fs::path file = dir.write("large/Settings.xml", "");
         fs::resize_file(file, platform::kWholeFileLimit + 1);  // sparse: takes no room on the disk
         return file;
       },
       Outcome::Unreadable, "it holds more than the 256 MiB a file is read whole up to"},
      {"a folder",
       [&] {
         fs::create_directories(dir.path() / "folder/Settings.xml");
         return dir.path() / "folder/Settings.xml";
       },
       Outcome::Unreadable, "it is a folder, not a regular file"},
      {"a named pipe",
       [&] {
         const fs::path fifo = dir.path() / "Settings.fifo";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
         return fifo;
       },
       Outcome::Unreadable, "it is a named pipe (FIFO), not a regular file"},
      {"below a file", [&] { return aFile / "Settings.xml"; }, Outcome::Unreadable,
       "it cannot be opened: Not a directory"},
      {"an attribute twice", [&] { return dir.write("twice/Settings.xml", "<Settings a='1' a='2'/>"); },
       Outcome::NotWellFormed, "not well-formed XML: the attribute \"a\" twice in <Settings> at byte 0"},
      {"a declaration not well-formed",
       [&] { return dir.write("doctype/Settings.xml", "<!DOCTYPE Settings [<!ENTITY e 'x' 'y'>]>\n<Settings/>"); },
       Outcome::NotWellFormed, "not well-formed XML: an entity declaration that is not well-formed at byte 35"},
      {"cut short", [&] { return dir.write("cut/Settings.xml", "<Settings><Name>x</Name>"); }, Outcome::NotWellFormed,
       "not well-formed XML: an element that is not closed at byte 24"},
      {"missing", [&] { return dir.path() / "missing/Settings.xml"; }, Outcome::NoFile, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.make();
    const std::string path = file.string();
    const auto before = fs::symlink_status(file);
    platform::xml::Document document;
    EXPECT_FALSE(document.load(path));
    EXPECT_EQ(document.loadOutcome(), c.outcome);
    XmlSettingsFile settings(path);
    EXPECT_EQ(settings.GetValue("Settings"), "");
    settings.SetValue("Settings", "x");
    EXPECT_EQ(settings.ReadProblem(), c.why);
    const std::vector<std::string> errors = log.messages("Menue", "ERROR");
    if (c.why.empty()) {
      EXPECT_EQ(DeviceSettings(path).ReadProblemText(), "");
      EXPECT_TRUE(errors.empty() || errors.back().find(path) == std::string::npos);
      continue;
    }
    EXPECT_EQ(DeviceSettings(path).ReadProblemText(),
              "The device settings file " + path + " could not be read (" + c.why + ").");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "The settings file " + path + " cannot be read (" + c.why +
                                 "): its settings read as empty and it is not written");
    EXPECT_EQ(fs::symlink_status(file).type(), before.type());
  }
  EXPECT_EQ(fs::file_size(dir.path() / "large/Settings.xml"), platform::kWholeFileLimit + 1);
  EXPECT_EQ(readFile(dir.path() / "cut/Settings.xml"), "<Settings><Name>x</Name>");
}

TEST(XmlSettingsFileBytes, CodePageBytesSurviveARewrite) {
  TempDir dir;
  auto file = dir.write("s.xml", "<S><Unit>\xB5s</Unit><Key>\xA7</Key></S>");
  XmlSettingsFile settings(file.string());
  settings.SetValue("Key", "v\xA7");
  EXPECT_EQ(settings.GetValue("Unit"), "\xB5s");
  EXPECT_EQ(settings.GetValue("Key"), "v\xA7");
}

TEST(XmlWrappers, DocumentLoadSaveAndEmptyWrappers) {
  TempDir dir;
  CXmlDocumentWrapper doc;
  EXPECT_TRUE(doc.IsValid());
  EXPECT_FALSE(doc.LoadXml("<a><b>"));
  EXPECT_FALSE(doc.GetDocumentElement().IsValid());
  EXPECT_FALSE(doc.Save(""));  // no url yet
  ASSERT_TRUE(doc.LoadXml("<a><b>1</b></a>"));
  EXPECT_FALSE(doc.Save((dir.path() / "no/such/folder/x.xml").string()));
  auto path = (dir.path() / "x.xml").string();
  ASSERT_TRUE(doc.Save(path));
  CXmlDocumentWrapper again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(again.GetUrl(), path);
  EXPECT_EQ(again.GetDocumentElement().GetXml(), "<a><b>1</b></a>");
  again.GetDocumentElement().GetChild(0).SetText("2");
  ASSERT_TRUE(again.Save());  // to its own url
  EXPECT_NE(readFile(path).find("<b>2</b>"), std::string::npos);

  platform::xml::Document copy = again.Clone();
  again.GetDocumentElement().GetChild(0).SetText("3");
  EXPECT_EQ(CXmlDocumentWrapper(copy).GetDocumentElement().GetText(), "2");

  platform::xml::Document held = again.Detach();
  EXPECT_FALSE(again.IsValid());
  EXPECT_FALSE(again.Load(path));
  EXPECT_EQ(again.GetXml(), "");
  EXPECT_TRUE(held.valid());

  CXmlNodeWrapper empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetText(), "");
  EXPECT_EQ(empty.GetChildCount(), 0);
  EXPECT_EQ(empty.GetAttribute("x"), "");
  EXPECT_FALSE(empty.InsertElement(0, "x").IsValid());
  EXPECT_FALSE(empty.SelectNodes("*").IsValid());
}

TEST(XmlWrappers, NodeNavigationTypesAndAttributes) {
  CXmlDocumentWrapper doc;
  ASSERT_TRUE(doc.LoadXml("<r a=\"1\" b=\"two\"><!--c--><e>t</e>tail</r>"));
  CXmlNodeWrapper root = doc.GetDocumentElement();
  ASSERT_EQ(root.GetChildCount(), 3);
  EXPECT_EQ(root.GetChild(0).GetNodeType(), "comment");
  EXPECT_EQ(root.GetChild(1).GetNodeType(), "element");
  EXPECT_EQ(root.GetChild(2).GetNodeType(), "text");
  EXPECT_FALSE(root.GetChild(3).IsValid());
  EXPECT_EQ(root.GetChild(1).GetNextSibling().GetText(), "tail");
  EXPECT_EQ(root.GetChild(1).GetPrevSibling().GetNodeType(), "comment");
  EXPECT_EQ(root.GetChild(1).GetParent().GetName(), "r");
  EXPECT_EQ(root.GetAttributeCount(), 2);
  EXPECT_EQ(root.GetAttributeName(1), "b");
  EXPECT_EQ(root.GetAttributeValue(1), "two");
  EXPECT_EQ(root.GetAttributeName(2), "");
  EXPECT_EQ(root.GetAttribute("a"), "1");
  EXPECT_EQ(root.GetAttribute("zz"), "");

  root.SetAttribute("bt", true);
  root.SetAttribute("bf", false);
  root.SetAttribute("l", 42L);
  root.SetAttribute("i", -7);
  root.SetAttribute("s", static_cast<short>(-3));
  root.SetAttribute("d", 1.5);
  root.SetAttribute("f", 0.25f);
  root.SetAttribute("a", std::string("replaced"));
  EXPECT_EQ(root.GetAttribute("bt"), "True");
  EXPECT_EQ(root.GetAttribute("bf"), "False");
  EXPECT_EQ(root.GetAttribute("l"), "42");
  EXPECT_EQ(root.GetAttribute("i"), "-7");
  EXPECT_EQ(root.GetAttribute("s"), "-3");
  EXPECT_EQ(root.GetAttribute("d"), "1.500000");
  EXPECT_EQ(root.GetAttribute("f"), "0.250000");
  EXPECT_EQ(root.GetAttribute("a"), "replaced");
  // Text nodes take no attributes.
  CXmlNodeWrapper text = root.GetChild(2);
  text.SetAttribute("x", "y");
  EXPECT_EQ(text.GetAttributeCount(), 0);
}

TEST(XmlWrappers, InsertRemoveReplaceAndSelect) {
  CXmlDocumentWrapper doc;
  ASSERT_TRUE(doc.LoadXml("<r><a/><b/></r>"));
  CXmlNodeWrapper root = doc.GetDocumentElement();
  root.InsertElement(1, "x");   // before <b>
  root.InsertElement(99, "z");  // appended
  CXmlNodeWrapper a = root.GetChild(0);
  root.InsertBefore(a, "first");
  root.InsertAfter(a, "afterA");
  EXPECT_EQ(root.GetXml(), "<r><first/><a/><afterA/><x/><b/><z/></r>");

  CXmlDocumentWrapper other;
  ASSERT_TRUE(other.LoadXml("<o k=\"v\"><p>t</p></o>"));
  CXmlNodeWrapper o = other.GetDocumentElement();
  root.InsertClone(0, o);
  EXPECT_EQ(root.GetChild(0).GetXml(), "<o k=\"v\"><p>t</p></o>");
  EXPECT_EQ(other.GetDocumentElement().GetXml(), "<o k=\"v\"><p>t</p></o>");  // the original stays

  // A node of the same document moves.
  CXmlNodeWrapper z = root.GetChild(6);
  CXmlNodeWrapper first = root.GetChild(1);
  root.InsertAfter(first, z);
  EXPECT_EQ(root.GetXml(), "<r><o k=\"v\"><p>t</p></o><first/><z/><a/><afterA/><x/><b/></r>");

  CXmlNodeWrapper toRemove = root.GetChild(0);
  CXmlNodeWrapper removed = root.RemoveChild(toRemove);
  EXPECT_EQ(removed.GetXml(), "<o k=\"v\"><p>t</p></o>");
  EXPECT_FALSE(removed.GetParent().GetParent().IsValid());  // detached: its parent is its own document

  CXmlNodeWrapper oldChild = root.GetChild(0);
  CXmlNodeWrapper replacement = other.GetDocumentElement();
  root.ReplaceChild(oldChild, replacement);
  EXPECT_EQ(root.GetChild(0).GetName(), "o");

  CXmlNodeListWrapper list = root.SelectNodes("*[name()!='o']");
  ASSERT_TRUE(list.IsValid());
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.GetItem(0).GetName(), "z");
  EXPECT_FALSE(list.GetItem(5).IsValid());
  EXPECT_EQ(list.Next().GetName(), "z");
  EXPECT_EQ(list.Next().GetName(), "a");
  list.Reset();
  EXPECT_EQ(list.Next().GetName(), "z");
  EXPECT_EQ(CXmlDocumentWrapper(list.AsDocument()).GetXml().find("<NodeList>"), 0u);
  EXPECT_EQ(CXmlDocumentWrapper(list.AsDocument()).GetDocumentElement().GetChildCount(), 5);
  EXPECT_EQ(root.SelectNode("o/p").GetText(), "t");
  EXPECT_EQ(root.SelectNode("@nothing").IsValid(), false);
  // An expression that does not compile gives an empty list, not an exception.
  EXPECT_FALSE(root.SelectNodes("[[[").IsValid());
  EXPECT_FALSE(root.SelectNode("[[[").IsValid());

  root.RemoveNodes("a|x|b");
  EXPECT_EQ(root.GetXml(), "<r><o k=\"v\"><p>t</p></o><z/><afterA/></r>");
  CXmlNodeWrapper attr = root.SelectNode("o/@k");
  EXPECT_EQ(attr.GetNodeType(), "attribute");
  EXPECT_EQ(attr.GetText(), "v");
}

}  // namespace

namespace {

TEST(XmlWrappers, RemoveNodesTakesOnlyTheOutermostOfNestedMatches) {
  struct Case {
    const char* xml;
    const char* xpath;
    const char* left;  // the document element afterwards; "" when it went too
  } cases[] = {
      {"<r><a><a><b/><a/></a></a><c><a/></c></r>", "//a", "<r><c/></r>"},
      {"<r><a><b/></a><c/></r>", "//*[name()!='r']", "<r/>"},
      {"<r><a k=\"1\"><b/></a>text</r>", "//*", ""},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.LoadXml(c.xml));
    doc.GetDocumentElement().RemoveNodes(c.xpath);
    EXPECT_EQ(doc.GetDocumentElement().GetXml(), c.left) << c.xpath;
    EXPECT_TRUE(log.records().empty()) << c.xpath;  // a node inside a removed one is no failure
  }
  // A node that cannot be removed (an attribute has no parent node) is logged; the rest go.
  testsupport::LogCapture log;
  CXmlDocumentWrapper doc;
  ASSERT_TRUE(doc.LoadXml("<r><a k=\"1\"/><b k=\"2\"/></r>"));
  doc.GetDocumentElement().RemoveNodes("a|//@k");
  EXPECT_EQ(doc.GetDocumentElement().GetXml(), "<r><b k=\"2\"/></r>");
  EXPECT_EQ(log.messages("Menue", "ERROR"), std::vector<std::string>{"Cannot remove XML node k"});
}

TEST(XmlWrappers, HandlesToRemovedOrReloadedNodesBecomeEmpty) {
  CXmlDocumentWrapper doc;
  ASSERT_TRUE(doc.LoadXml("<r><a k=\"v\"><b>t</b></a><c><d/></c><e><f/></e><g/></r>"));
  CXmlNodeWrapper root = doc.GetDocumentElement();
  CXmlNodeWrapper a = root.GetChild(0), b = a.GetChild(0), k = root.SelectNode("a/@k");
  CXmlNodeWrapper c = root.GetChild(1), d = c.GetChild(0), e = root.GetChild(2), f = e.GetChild(0);
  CXmlNodeWrapper g = root.GetChild(3);

  CXmlNodeWrapper removed = root.RemoveChild(a);
  EXPECT_EQ(removed.GetXml(), "<a k=\"v\"><b>t</b></a>");  // the detached copy is usable
  c.SetText("x");                                          // takes <d/> out
  CXmlNodeWrapper replacement = removed;
  root.ReplaceChild(e, replacement);  // takes <e><f/></e> out
  for (CXmlNodeWrapper* gone : {&a, &b, &k, &d, &e, &f}) {
    EXPECT_FALSE(gone->IsValid());
    EXPECT_EQ(gone->GetXml(), "");
    EXPECT_EQ(gone->GetChildCount(), 0);
    EXPECT_FALSE(gone->GetParent().IsValid());
  }
  EXPECT_EQ(root.GetXml(), "<r><c>x</c><a k=\"v\"><b>t</b></a><g/></r>");  // handles still in the document work
  EXPECT_EQ(g.GetPrevSibling().GetName(), "a");

  ASSERT_TRUE(doc.LoadXml("<other><x/></other>"));
  for (CXmlNodeWrapper* gone : {&root, &c, &g}) {
    EXPECT_FALSE(gone->IsValid());
    EXPECT_EQ(gone->GetName(), "");
    EXPECT_FALSE(gone->InsertElement(0, "y").IsValid());
  }
  EXPECT_EQ(doc.GetXml(), "<other>\n\t<x />\n</other>\n");
  EXPECT_TRUE(removed.IsValid());  // a document of its own
}

// A file nested far deeper than any call stack could follow.
std::string deeplyNested(int depth, const std::string& inner) {
  std::string xml;
  xml.reserve(static_cast<size_t>(depth) * 7 + inner.size());
  for (int i = 0; i < depth; ++i) xml += "<n>";
  xml += inner;
  for (int i = 0; i < depth; ++i) xml += "</n>";
  return xml;
}

TEST(XmlSettingsFileDepth, DeeplyNestedFilesAreSearchedWithoutRunningOutOfStack) {
  TempDir dir;
  auto file = dir.write("deep.xml", "<S>" + deeplyNested(100000, "<Key>v</Key>") + "<Last>w</Last></S>");
  XmlSettingsFile settings(file.string());
  EXPECT_EQ(settings.GetValue("Key"), "v");
  EXPECT_EQ(settings.GetValue("Last"), "w");
  EXPECT_EQ(settings.GetValue("S"), "vw");
}

// Indentation grows with depth: below the first 64 levels elements are written raw, so a file nested
// thousands deep keeps its size on every save.
TEST(XmlSettingsFileDepth, LevelsBelowTheFirst64AreWrittenWithoutIndentation) {
  CXmlDocumentWrapper doc;
  ASSERT_TRUE(doc.LoadXml(deeplyNested(66, "<k a=\"1\">v</k><!--c-->")));
  std::string expected;
  for (int depth = 0; depth < 64; ++depth) expected += std::string(static_cast<size_t>(depth), '\t') + "<n>\n";
  expected += std::string(64, '\t') + "<n><n><k a=\"1\">v</k><!--c--></n></n>\n";
  for (int depth = 63; depth >= 0; --depth) expected += std::string(static_cast<size_t>(depth), '\t') + "</n>\n";
  EXPECT_EQ(doc.GetXml(), expected);
  // The document itself is unchanged by writing it: written again, it gives the same text.
  EXPECT_EQ(doc.GetXml(), expected);
  EXPECT_EQ(doc.GetDocumentElement().GetXml(), deeplyNested(66, "<k a=\"1\">v</k><!--c-->"));
}

TEST(XmlSettingsFileDepth, ADeeplyNestedFileKeepsItsSizeWhenSavedAndLoadsBackEqual) {
  TempDir dir;
  const std::string deep = deeplyNested(20000, "<Key a=\"1 &amp; 2\">v</Key><m>x<b/>y</m>");
  const std::string original = "<S>\n\t<First>a</First>\n" + deep + "<Last>w</Last></S>";
  auto file = dir.write("deep.xml", original);
  XmlSettingsFile settings(file.string());
  settings.SetValue("First", "b");
  const std::string saved = readFile(file);
  EXPECT_LT(saved.size(), original.size() + 10000);
  CXmlDocumentWrapper reloaded;
  ASSERT_TRUE(reloaded.Load(file.string()));
  CXmlDocumentWrapper expected;
  ASSERT_TRUE(expected.LoadXml("<S><First>b</First>" + deep + "<Last>w</Last></S>"));
  EXPECT_EQ(reloaded.GetDocumentElement().GetXml(), expected.GetDocumentElement().GetXml());
}

}  // namespace
