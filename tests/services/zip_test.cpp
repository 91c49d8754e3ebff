#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZipHelper.h"
#include "appmessages.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;

// Records the message boxes shown while it exists.
class ShownMessages {
 public:
  ShownMessages() {
    previous_ = setAppMessageHook([this](const std::string& text, AppMessageKind kind) {
      texts.push_back(text);
      kinds.push_back(kind);
    });
  }
  ~ShownMessages() { setAppMessageHook(previous_); }
  std::vector<std::string> texts;
  std::vector<AppMessageKind> kinds;

 private:
  AppMessageHook previous_;
};

void replaceAll(std::string& bytes, const std::string& from, const std::string& to) {
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
    bytes.replace(at, from.size(), to);
}

TEST(ZipHelper, PacksRelativeToTheParentAndUnpacksIntoTheDestination) {
  TempDir dir;
  dir.write("Export/Data/Init/a.ini", "[A]\r\nx=1\r\n");
  dir.write("Export/Data/CPL_DB/MPUSER.DAT", std::string(5000, 'm'));
  const std::string archive = (dir.path() / "package.pcf").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/Export/Data/", archive, ""));
  std::string bytes = readFile(archive);
  EXPECT_NE(bytes.find("Data/Init/a.ini"), std::string::npos);
  EXPECT_EQ(bytes.find("Export/"), std::string::npos);

  TempDir station;
  CZipHelper unpacker;
  ASSERT_TRUE(unpacker.Unzip(archive, station.path().string() + "/", ""));
  EXPECT_EQ(readFile(station.path() / "Data/Init/a.ini"), "[A]\r\nx=1\r\n");
  EXPECT_EQ(readFile(station.path() / "Data/CPL_DB/MPUSER.DAT"), std::string(5000, 'm'));
  EXPECT_EQ(unpacker.totalEntries, 2);
  EXPECT_EQ(unpacker.entriesDone, 2);
  EXPECT_TRUE(unpacker.finished);
}

// A package's scripts may have names as long as a folder takes: each is unpacked through a
// temporary name that fits, and nothing but the files stays.
TEST(ZipHelper, UnpacksEntriesOfNamesUpToTheLongestAFolderTakes) {
  TempDir dir;
  const std::vector<std::string> names = {std::string(246, 'S') + ".rbt", std::string(251, 'T') + ".rbt"};
  for (const std::string& name : names) dir.write("Export/Data/Scripts/" + name, name.substr(0, 1));
  const std::string archive = (dir.path() / "package.pcf").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/Export/Data/", archive, ""));
  TempDir station;
  CZipHelper unpacker;
  ASSERT_TRUE(unpacker.Unzip(archive, station.path().string() + "/", ""));
  std::vector<std::string> unpacked;
  for (const auto& entry : fs::directory_iterator(station.path() / "Data/Scripts"))
    unpacked.push_back(entry.path().filename());
  std::sort(unpacked.begin(), unpacked.end());
  EXPECT_EQ(unpacked, names);
  for (const std::string& name : names) EXPECT_EQ(readFile(station.path() / "Data/Scripts" / name), name.substr(0, 1));
}

TEST(ZipHelper, PasswordsTraditionalAndAes) {
  TempDir dir;
  dir.write("Export/Data/secret.txt", "top secret text");
  for (bool aes : {false, true}) {
    const std::string archive = (dir.path() / (aes ? "aes.zip" : "trad.zip")).string();
    CZipHelper packer;
    packer.writeAes = aes;
    ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/Export/Data/", archive, "Pa55word"));
    EXPECT_EQ(readFile(archive).find("top secret text"), std::string::npos);

    TempDir out;
    CZipHelper good;
    ASSERT_TRUE(good.Unzip(archive, out.path().string(), "Pa55word")) << aes;
    EXPECT_EQ(readFile(out.path() / "Data/secret.txt"), "top secret text");

    for (const char* wrong : {"wrong", ""}) {
      TempDir none;
      ShownMessages shown;
      CZipHelper bad;
      EXPECT_FALSE(bad.Unzip(archive, none.path().string(), wrong)) << aes << " " << wrong;
      EXPECT_FALSE(bad.finished);
      EXPECT_EQ(bad.entriesDone, 0);
      EXPECT_FALSE(fs::exists(none.path() / "Data/secret.txt"));
      ASSERT_EQ(shown.texts.size(), 1u);
      EXPECT_FALSE(shown.texts[0].empty());
      EXPECT_LE(shown.texts[0].size(), 100u);
      EXPECT_EQ(shown.kinds[0], AppMessageKind::Error);
    }
  }
}

TEST(ZipHelper, EmptyFolderAndEmptyArchive) {
  TempDir dir;
  fs::create_directories(dir.path() / "Export/Data");
  const std::string archive = (dir.path() / "none.zip").string();
  ShownMessages shown;
  CZipHelper packer;
  EXPECT_FALSE(packer.CompressFolder(dir.path().string() + "/Export/Data/", archive, ""));
  EXPECT_EQ(shown.texts, std::vector<std::string>{"No file(s) found     "});
  EXPECT_FALSE(fs::exists(archive));

  // A folder holding only an empty sub-folder gives an archive without entries.
  fs::create_directories(dir.path() / "Export/Data/Empty");
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/Export/Data/", archive, ""));
  CZipHelper unpacker;
  ASSERT_TRUE(unpacker.Unzip(archive, (dir.path() / "out").string(), ""));
  EXPECT_EQ(unpacker.totalEntries, 0);
  EXPECT_TRUE(unpacker.finished);

  const std::string missing = (dir.path() / "missing.zip").string();
  EXPECT_FALSE(unpacker.Unzip(missing, (dir.path() / "out").string(), ""));
  EXPECT_FALSE(unpacker.finished);
}

TEST(ZipHelper, RefusesEntriesThatLeaveTheDestination) {
  TempDir dir;
  dir.write("ab/a.txt", "fine");
  dir.write("ab/evil.txt", "overwritten");
  const std::string archive = (dir.path() / "x.zip").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/ab/", archive, ""));
  const std::string original = readFile(archive);
  // The good entry comes first, so a refusal shows that nothing at all is written.
  ASSERT_LT(original.find("ab/a.txt"), original.find("ab/evil.txt"));

  // Same-length names patched into the archive: climbing out, absolute, drive letters.
  for (const std::string& bad : {std::string("../evil.txt"), std::string("/b/evil.txt"), std::string("C:/evil.txt"),
                                 std::string("c:\\evil.txt")}) {
    std::string bytes = original;
    replaceAll(bytes, "ab/evil.txt", bad);
    const std::string crafted = dir.write("crafted.zip", bytes).string();
    const fs::path dest = dir.path() / "dest" / "inner";
    ShownMessages shown;
    CZipHelper unpacker;
    EXPECT_FALSE(unpacker.Unzip(crafted, dest.string(), "")) << bad;
    EXPECT_FALSE(unpacker.finished);
    EXPECT_EQ(unpacker.entriesDone, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "dest")) << bad;  // nothing of the archive is written
    EXPECT_FALSE(fs::exists("/b/evil.txt"));
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_NE(shown.texts[0].find(bad), std::string::npos);
  }
}

TEST(ZipHelper, RefusesALinkOutOfTheDestinationBeforeWritingAnything) {
  TempDir dir;
  dir.write("lk/a.txt", "fine");
  dir.write("lk/zz/evil.txt", "overwritten");
  const std::string archive = (dir.path() / "x.zip").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/lk/", archive, ""));

  // A link inside the destination that leads out of it is not followed, and the entry before
  // the one that would pass through it is not written either.
  const fs::path dest = dir.path() / "linked";
  fs::create_directories(dest / "lk");
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", dest / "lk" / "zz");
  ShownMessages shown;
  CZipHelper unpacker;
  EXPECT_FALSE(unpacker.Unzip(archive, dest.string(), ""));
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere/evil.txt"));
  EXPECT_FALSE(fs::exists(dest / "lk/a.txt"));
  EXPECT_EQ(unpacker.entriesDone, 0);
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_NE(shown.texts[0].find("lk/zz/evil.txt"), std::string::npos);
}

TEST(ZipHelper, SizeLimitsRefuseTheArchiveBeforeWriting) {
  TempDir dir;
  dir.write("big/a.txt", std::string(600, 'a'));
  dir.write("big/b.txt", std::string(700, 'b'));
  const std::string archive = (dir.path() / "big.zip").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/big/", archive, ""));

  struct Case {
    uint64_t entry, total;
    bool unpacks;
  } cases[] = {{700, 1300, true}, {699, 1300, false}, {700, 1299, false}, {1000, 1000, false}};
  for (const Case& c : cases) {
    TempDir out;
    ShownMessages shown;
    CZipHelper unpacker;
    unpacker.maxEntrySize = c.entry;
    unpacker.maxTotalSize = c.total;
    EXPECT_EQ(unpacker.Unzip(archive, out.path().string(), ""), c.unpacks) << c.entry << " " << c.total;
    EXPECT_EQ(fs::exists(out.path() / "big/a.txt"), c.unpacks) << c.entry << " " << c.total;
    if (c.unpacks) {
      EXPECT_EQ(readFile(out.path() / "big/b.txt"), std::string(700, 'b'));
    } else {
      ASSERT_EQ(shown.texts.size(), 1u);
      EXPECT_EQ(shown.texts[0], "ERROR: Archive entry too large: big/b.txt");
    }
  }
}

TEST(ZipHelper, AnEntryLargerThanItsStatedSizeIsNotKept) {
  TempDir dir;
  dir.write("big/b.txt", std::string(5000, 'b'));
  const std::string archive = (dir.path() / "big.zip").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/big/", archive, ""));
  // The uncompressed size in the local header (offset 22) and the central directory (offset 24)
  // says 10 bytes.
  std::string bytes = readFile(archive);
  const std::string size5000("\x88\x13\x00\x00", 4), size10("\x0a\x00\x00\x00", 4);
  size_t local = bytes.find("PK\x03\x04"), central = bytes.find("PK\x01\x02");
  ASSERT_EQ(bytes.substr(local + 22, 4), size5000);
  ASSERT_EQ(bytes.substr(central + 24, 4), size5000);
  bytes.replace(local + 22, 4, size10);
  bytes.replace(central + 24, 4, size10);
  const std::string crafted = dir.write("lying.zip", bytes).string();

  TempDir out;
  ShownMessages shown;
  CZipHelper unpacker;
  EXPECT_FALSE(unpacker.Unzip(crafted, out.path().string(), ""));
  EXPECT_FALSE(unpacker.finished);
  EXPECT_TRUE(fs::is_empty(out.path()));  // no partial or temporary file is left
  EXPECT_EQ(shown.texts, std::vector<std::string>{"ERROR: Archive entry too large: big/b.txt"});
}

// Packages whose later entries cannot be written where the earlier ones went: a file "a" and then
// a file "a/b", and a link member (written as a plain file) and then a file through it. Each is
// refused with the destination as it was: what it held stays, nothing of the package is added.
TEST(ZipHelper, APackageRefusedPartWayLeavesTheDestinationAsItWas) {
  TempDir dir;
  dir.write("pk/0.txt", "new first");
  dir.write("pk/a", "a file");
  dir.write("pk/aXb", "below the file");
  const std::string archive = (dir.path() / "x.zip").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/pk/", archive, ""));
  std::string original = readFile(archive);
  // "pk/0.txt" is written first, then "pk/a", then "pk/a/b".
  ASSERT_LT(original.find("pk/0.txt"), original.find("pk/aXb"));
  replaceAll(original, "pk/aXb", "pk/a/b");

  // The same package with "pk/a" a symbolic link (made on a Unix system, mode 0120777).
  std::string linked = original;
  for (size_t at = linked.find("PK\x01\x02"); at != std::string::npos; at = linked.find("PK\x01\x02", at + 4)) {
    const size_t nameLength = static_cast<unsigned char>(linked[at + 28]) | static_cast<unsigned char>(linked[at + 29])
                                                                                << 8;
    if (linked.compare(at + 46, nameLength, "pk/a") != 0) continue;
    linked[at + 5] = 3;  // made by: Unix
    const uint32_t external = 0120777u << 16;
    for (int i = 0; i < 4; ++i) linked[at + 38 + i] = static_cast<char>(external >> (8 * i));
  }
  ASSERT_NE(linked, original);

  for (const std::string* bytes : {&original, &linked}) {
    SCOPED_TRACE(bytes == &original ? "a file, then a file below it" : "a link member, then a file through it");
    const std::string crafted = dir.write("crafted.zip", *bytes).string();
    TempDir out;
    const fs::path dest = out.path() / "update";
    fs::create_directories(dest / "pk");
    std::ofstream(dest / "pk/0.txt") << "old first";
    std::ofstream(dest / "kept.txt") << "kept";
    ShownMessages shown;
    CZipHelper unpacker;
    EXPECT_FALSE(unpacker.Unzip(crafted, dest.string(), ""));
    EXPECT_FALSE(unpacker.finished);
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(out.path()))
      left.push_back(entry.path().lexically_relative(out.path()).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"update", "update/kept.txt", "update/pk", "update/pk/0.txt"}));
    EXPECT_EQ(readFile(dest / "pk/0.txt"), "old first");
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], "ERROR: Unzipping failed: pk/a/b");
  }
}

// The destination already holds what keeps a later entry from its place: a file where the entry's
// folder goes, a folder where the entry (a file) goes, or a file where the entry (a folder) goes.
// The package is refused before anything is unpacked, naming the entry, and the destination stays
// as it was: its file that an earlier entry would replace keeps its bytes, and what blocks stays.
TEST(ZipHelper, AnEntryThatTheDestinationBlocksIsRefusedBeforeAnythingIsReplaced) {
  struct Case {
    const char* entry;
    const char* blocker;
    bool blockerIsAFolder;
  } cases[] = {
      {"pk/a/b.txt", "pk/a", false},
      {"pk/d.txt", "pk/d.txt", true},
      {"pk/e/", "pk/e", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    TempDir dir;
    dir.write("pk/0.txt", "new first");
    // A folder entry is packed as an empty file and then renamed ("pk/e_" becomes "pk/e/").
    std::string packed = c.entry;
    if (packed.back() == '/') packed.back() = '_';
    dir.write(packed, packed == c.entry ? "entry" : "");
    const std::string archive = (dir.path() / "x.zip").string();
    CZipHelper packer;
    ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/pk/", archive, ""));
    std::string bytes = readFile(archive);
    replaceAll(bytes, packed, c.entry);
    dir.write("x.zip", bytes);
    ASSERT_LT(bytes.find("pk/0.txt"), bytes.find(c.entry)) << "the replaced file must come first";

    TempDir out;
    const fs::path dest = out.path() / "update";
    fs::create_directories(dest / "pk");
    std::ofstream(dest / "pk/0.txt") << "old first";
    if (c.blockerIsAFolder)
      fs::create_directories(dest / c.blocker);
    else
      std::ofstream(dest / c.blocker) << "in the way";
    ShownMessages shown;
    CZipHelper unpacker;
    EXPECT_FALSE(unpacker.Unzip(archive, dest.string(), ""));
    EXPECT_FALSE(unpacker.finished);
    EXPECT_EQ(readFile(dest / "pk/0.txt"), "old first");
    if (c.blockerIsAFolder) {
      EXPECT_TRUE(fs::is_empty(dest / c.blocker));
    } else {
      EXPECT_EQ(readFile(dest / c.blocker), "in the way");
    }
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(out.path())) beside.push_back(entry.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"update"}) << "the unpacking left a folder beside the destination";
    EXPECT_EQ(shown.texts, std::vector<std::string>{std::string("ERROR: Unzipping failed: ") + c.entry});
  }
}

TEST(ZipHelper, ParentFolderAndRootPath) {
  EXPECT_EQ(CZipHelper::GetParentFolder("C:\\Export\\Data\\"), "C:\\Export\\");
  EXPECT_EQ(CZipHelper::GetParentFolder("C:\\Export\\Data"), "C:\\Export\\");
  EXPECT_EQ(CZipHelper::GetParentFolder("/x/y/"), "/x/");
  EXPECT_EQ(CZipHelper::GetParentFolder("plain"), "");
  CZipHelper::SetRootPath("/root/");
  EXPECT_EQ(CZipHelper::GetRootPath(), "/root/");
}

}  // namespace
