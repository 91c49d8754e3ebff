#include <gtest/gtest.h>

#include <filesystem>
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
  dir.write("ab/evil.txt", "overwritten");
  dir.write("ab/ok.txt", "fine");
  const std::string archive = (dir.path() / "x.zip").string();
  CZipHelper packer;
  ASSERT_TRUE(packer.CompressFolder(dir.path().string() + "/ab/", archive, ""));
  const std::string original = readFile(archive);

  // Same-length names patched into the archive: one climbing out, one absolute.
  for (const std::string& bad : {std::string("../evil.txt"), std::string("/b/evil.txt")}) {
    std::string bytes = original;
    replaceAll(bytes, "ab/evil.txt", bad);
    const std::string crafted = dir.write("crafted.zip", bytes).string();
    const fs::path dest = dir.path() / "dest" / "inner";
    ShownMessages shown;
    CZipHelper unpacker;
    EXPECT_FALSE(unpacker.Unzip(crafted, dest.string(), "")) << bad;
    EXPECT_FALSE(unpacker.finished);
    EXPECT_FALSE(fs::exists(dir.path() / "dest/evil.txt"));
    EXPECT_FALSE(fs::exists("/b/evil.txt"));
    EXPECT_FALSE(fs::exists(dest / "ab/ok.txt"));  // nothing of the archive is written
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_NE(shown.texts[0].find(bad), std::string::npos);
  }

  // A link inside the destination that leads out of it is not followed.
  const fs::path dest = dir.path() / "linked";
  fs::create_directories(dest);
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", dest / "ab");
  CZipHelper unpacker;
  EXPECT_FALSE(unpacker.Unzip(archive, dest.string(), ""));
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere/evil.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere/ok.txt"));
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
