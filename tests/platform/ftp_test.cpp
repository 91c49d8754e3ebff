// The FTP server against curl and a raw control connection, on an ephemeral loopback port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ftp/ftpserver.h"
#include "tests/support/ftpclient.h"
#include "tests/support/tempdir.h"

namespace {

namespace ftp = platform::ftp;
using testsupport::FtpControl;
using testsupport::runCurl;

// A server over one account "qvz"/"Secret" whose home is a temporary folder, with the rights and
// options a test sets before start().
class FtpServerTest : public ::testing::Test {
 protected:
  FtpServerTest()
      : server_([this](const std::string& user, ftp::Account& out) { return lookup(user, out); },
                [this](ftp::LogLevel, const std::string& text) { record(text); }) {
    account.name = "qvz";
    account.password = "Secret";
    account.home = (root_.path() / "home").string();
    std::filesystem::create_directories(account.home);
    options.port = 0;
    options.bindAddress = "127.0.0.1";
    options.listingDate = [](std::time_t) { return std::string(" Jan 05 13:07 "); };
  }
  ~FtpServerTest() override { server_.stop(); }

  void start() { ASSERT_EQ(server_.start(options), ftp::StartResult::Started); }
  std::string url(const std::string& path = "/") const {
    return "ftp://127.0.0.1:" + std::to_string(server_.port()) + path;
  }
  std::filesystem::path home() const { return account.home; }
  std::filesystem::path outside() const { return root_.path(); }

  bool lookup(const std::string& user, ftp::Account& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!platformCaseEqual(user, account.name)) return false;
    out = account;
    return true;
  }
  static bool platformCaseEqual(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  }
  void record(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    records.push_back(text);
  }
  std::string allRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const auto& r : records) all += r + "\n";
    return all;
  }

  ftp::Account account;
  ftp::Options options;
  std::vector<std::string> records;

 private:
  testsupport::TempDir root_;
  std::mutex mutex_;
  ftp::Server server_;

 protected:
  ftp::Server& server() { return server_; }
};

TEST_F(FtpServerTest, CurlStoresAndRetrievesByteIdenticalAndListsWithTheUserNameInOtherCase) {
  start();
  testsupport::TempDir local;
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  const auto source = local.write("upload.bin", bytes);
  std::filesystem::create_directories(home() / "Data" / "Scripts");

  auto put = runCurl({"-sS", "--user", "QVZ:Secret", "-T", source.string(), url("/Data/Scripts/ab.bin")});
  ASSERT_EQ(put.exitCode, 0) << put.output;
  EXPECT_EQ(testsupport::readFile(home() / "Data/Scripts/ab.bin"), bytes);

  const auto back = local.path() / "back.bin";
  auto get = runCurl({"-sS", "--user", "Qvz:Secret", "-o", back.string(), url("/Data/Scripts/ab.bin")});
  ASSERT_EQ(get.exitCode, 0) << get.output;
  EXPECT_EQ(testsupport::readFile(back), bytes);

  auto list = runCurl({"-sS", "--user", "qvz:Secret", url("/Data/Scripts/")});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  // curl may turn the ASCII listing's line ends into its own.
  std::string listed = list.output;
  listed.erase(std::remove(listed.begin(), listed.end(), '\r'), listed.end());
  EXPECT_EQ(listed, "-rw-r--r-- 1 ftp ftp         200000 Jan 05 13:07 ab.bin\n");
  auto names = runCurl({"-sS", "--list-only", "--user", "qvz:Secret", url("/Data/")});
  std::string shown = names.output;
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_EQ(shown, "Scripts\n");

  // Logins are recorded; the password never is.
  const std::string log = allRecords();
  EXPECT_NE(log.find("FTP login of user \"QVZ\" from 127.0.0.1"), std::string::npos) << log;
  EXPECT_EQ(log.find("Secret"), std::string::npos) << log;
}

TEST_F(FtpServerTest, LoginsWithAWrongOrEmptyPasswordOrADisabledAccountAreRefused) {
  start();
  auto wrong = runCurl({"-sS", "--user", "qvz:secret", url()});
  EXPECT_EQ(wrong.exitCode, 67) << wrong.output;  // login denied
  {
    FtpControl control(server().port());
    EXPECT_EQ(control.login("qvz", "secret").substr(0, 3), "530");
    EXPECT_EQ(control.command("PWD").substr(0, 3), "530");
    EXPECT_EQ(control.login("nobody", "Secret").substr(0, 3), "530");
    EXPECT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  }
  account.password.clear();
  {
    FtpControl control(server().port());
    EXPECT_EQ(control.login("qvz", "").substr(0, 3), "530");
    EXPECT_EQ(control.login("qvz", "anything").substr(0, 3), "530");
  }
  account.password = "Secret";
  account.disabled = true;
  FtpControl control(server().port());
  EXPECT_EQ(control.login("qvz", "Secret").substr(0, 3), "530");
}

TEST_F(FtpServerTest, AThirdUserIsAnswered421WhileTwoAreConnected) {
  start();
  FtpControl first(server().port());
  FtpControl second(server().port());
  EXPECT_EQ(first.login("qvz", "Secret").substr(0, 3), "230");
  EXPECT_EQ(second.greeting().substr(0, 3), "220");
  FtpControl third(server().port());
  EXPECT_EQ(third.greeting().substr(0, 3), "421");
  EXPECT_EQ(third.command("USER qvz"), "");  // closed
  EXPECT_EQ(first.command("QUIT").substr(0, 3), "221");
  // The place is free again once the first has gone.
  std::string greeting;
  for (int attempt = 0; attempt < 100 && greeting.substr(0, 3) != "220"; ++attempt) {
    FtpControl next(server().port());
    greeting = next.greeting();
  }
  EXPECT_EQ(greeting.substr(0, 3), "220");
}

TEST_F(FtpServerTest, PathsOutsideTheHomeAreRefused) {
  testsupport::TempDir scratch;
  std::filesystem::create_directories(outside() / "secret");
  {
    std::ofstream(outside() / "secret" / "key.txt") << "key";
    std::ofstream(outside() / "top.txt") << "top";
  }
  std::filesystem::create_directories(home() / "Data");
  std::filesystem::create_symlink(outside() / "secret", home() / "Data" / "link");
  std::filesystem::create_symlink(home() / "Data", home() / "inside");
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  const std::string absolute = (outside() / "top.txt").string();
  for (const std::string& line :
       std::vector<std::string>{"CWD ..", "CWD ../", "CWD Data/link", "CDUP", "SIZE ../top.txt",
                                "SIZE Data/link/key.txt", "SIZE " + absolute, "MDTM Data/../../top.txt",
                                "DELE ../top.txt", "MKD ../made", "MKD Data/link/made", "RMD ../secret"})
    EXPECT_EQ(control.command(line).substr(0, 3), "550") << line;
  EXPECT_TRUE(std::filesystem::exists(outside() / "top.txt"));
  EXPECT_FALSE(std::filesystem::exists(outside() / "made"));
  EXPECT_FALSE(std::filesystem::exists(outside() / "secret" / "made"));
  // A link that stays inside is followed.
  EXPECT_EQ(control.command("CWD inside"), "250 Directory changed to /Data.");
  EXPECT_EQ(control.command("PWD"), "257 \"/Data\" is the current directory.");

  // Through curl: retrieving by "../" or through the link fails; the listing leaves the link out.
  auto dots = runCurl({"-sS", "--path-as-is", "--ftp-method", "nocwd", "--user", "qvz:Secret", url("/../top.txt")});
  EXPECT_NE(dots.exitCode, 0);
  EXPECT_EQ(dots.output.find("top"), std::string::npos) << dots.output;
  auto linked = runCurl({"-sS", "--ftp-method", "nocwd", "--user", "qvz:Secret", url("/Data/link/key.txt")});
  EXPECT_NE(linked.exitCode, 0);
  auto upload = runCurl({"-sS", "--path-as-is", "--ftp-method", "nocwd", "--user", "qvz:Secret", "-T",
                         scratch.write("x.txt", "x").string(), url("/../x.txt")});
  EXPECT_NE(upload.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(outside() / "x.txt"));
  auto list = runCurl({"-sS", "--list-only", "--user", "qvz:Secret", url("/Data/")});
  EXPECT_EQ(list.output, "");
}

TEST_F(FtpServerTest, EachCommandNeedsItsRight) {
  std::ofstream(home() / "a.txt") << "a";
  std::filesystem::create_directories(home() / "folder");
  account.download = false;
  account.upload = false;
  account.remove = false;
  account.createFolder = false;
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  for (const char* line :
       {"RETR a.txt", "SIZE a.txt", "STOR b.txt", "DELE a.txt", "RMD folder", "MKD new", "LIST", "NLST", "MDTM a.txt"})
    EXPECT_EQ(control.command(line), "550 Permission denied.") << line;
  EXPECT_TRUE(std::filesystem::exists(home() / "a.txt"));
  EXPECT_TRUE(std::filesystem::exists(home() / "folder"));
  EXPECT_EQ(control.command("SITE CHMOD 777 a.txt").substr(0, 3), "502");
  EXPECT_EQ(control.command("APPE a.txt").substr(0, 3), "502");

  // With the rights the same commands work; upload alone lets a folder be listed.
  account.upload = true;
  account.remove = true;
  account.createFolder = true;
  FtpControl rights(server().port());
  ASSERT_EQ(rights.login("qvz", "Secret").substr(0, 3), "230");
  EXPECT_EQ(rights.command("MKD new"), "257 \"/new\" created.");
  EXPECT_EQ(rights.command("RMD new"), "250 Directory removed.");
  EXPECT_EQ(rights.command("DELE a.txt"), "250 File deleted.");
  EXPECT_EQ(rights.command("SIZE a.txt"), "550 Permission denied.");
  EXPECT_EQ(rights.command("NLST").substr(0, 3), "425");  // allowed, but no data connection asked for
  EXPECT_EQ(rights.command("LIST -la folder").substr(0, 3), "425");
  EXPECT_EQ(rights.command("LIST -la missing"), "550 missing: No such file or directory.");
}

TEST_F(FtpServerTest, ABusyPortCannotBeTakenAndStopEndsTheConnections) {
  start();
  ftp::Server second([](const std::string&, ftp::Account&) { return false; }, nullptr);
  ftp::Options same = options;
  same.port = server().port();
  EXPECT_EQ(second.start(same), ftp::StartResult::CannotListen);
  EXPECT_EQ(second.errnoValue(), EADDRINUSE);
  EXPECT_FALSE(second.running());

  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  server().stop();
  EXPECT_FALSE(server().running());
  EXPECT_EQ(control.command("NOOP"), "");
}

TEST_F(FtpServerTest, AnIdleConnectionIsClosedAndAStalledDataConnectionFails) {
  options.idleTimeoutMs = 200;
  options.dataTimeoutMs = 200;
  std::ofstream(home() / "a.txt") << "a";
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  // Passive mode asked, but the client never connects: the transfer gives up.
  EXPECT_EQ(control.command("EPSV").substr(0, 3), "229");
  EXPECT_EQ(control.command("RETR a.txt"), "425 Cannot open the data connection.");
  // Then silence: the server ends the connection.
  EXPECT_EQ(control.reply(), "421 Timeout, closing the connection.");
  EXPECT_EQ(control.reply(), "");
}

TEST_F(FtpServerTest, PortSendsDataOnlyToTheClientItself) {
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  EXPECT_EQ(control.command("PORT 10,0,0,1,200,10"), "500 Illegal PORT command.");
  EXPECT_EQ(control.command("PORT 127,0,0,1,0,21"), "500 Illegal PORT command.");
  EXPECT_EQ(control.command("PORT 127,0,0"), "501 Syntax error in the PORT arguments.");
  EXPECT_EQ(control.command("PORT 127,0,0,1,200,10"), "200 PORT command successful.");
  // And curl's active mode works end to end.
  std::ofstream(home() / "a.txt") << "active";
  auto get = runCurl({"-sS", "--ftp-port", "127.0.0.1", "--user", "qvz:Secret", url("/a.txt")});
  EXPECT_EQ(get.exitCode, 0) << get.output;
  EXPECT_EQ(get.output, "active");
}

TEST_F(FtpServerTest, AnotherPeerThanTheAllowedOneIsNotServed) {
  options.allowedPeer = "10.1.2.3";
  start();
  FtpControl control(server().port());
  EXPECT_EQ(control.greeting(), "");
  EXPECT_NE(allRecords().find("FTP connection from 127.0.0.1 refused: not the allowed peer"), std::string::npos);
}

}  // namespace
