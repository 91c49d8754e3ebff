// The FTP server against curl and a raw control connection, on an ephemeral loopback port.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ftp/ftpserver.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/tempfiles.h"
#include "tests/support/ftpclient.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace {

namespace ftp = platform::ftp;
using testsupport::FtpControl;
using testsupport::runCurl;

// A server over one account "qvz"/"Secret" whose home is a temporary folder, with the rights and
// options a test sets before start().
class FtpServerTest : public ::testing::Test {
 protected:
  // Both callbacks capture this and take mutex_, since the server may call them from its own
  // threads while the test body runs. They first run after start(), when every member is built.
  FtpServerTest()
      : server_([this](const std::string& user, ftp::Account& out) { return lookup(user, out); },
                [this](ftp::LogLevel, const std::string& text) { record(text); }) {
    account.name = "qvz";
    account.password = "Secret";
    account.home = (root_.path() / "home").string();
    std::filesystem::create_directories(account.home);
    // Port 0 lets the kernel pick a free port, so parallel runs do not collide. url() and the raw
    // clients ask the server for the real number, which exists after start().
    options.port = 0;
    options.bindAddress = "127.0.0.1";
    // A fixed date lets a whole listing line be compared as text, whatever the time or zone of the
    // machine.
    options.listingDate = [](std::time_t) { return std::string(" Jan 05 13:07 "); };
    options.loginDelayWait = [](int) {};  // failed logins answer at once unless a test watches
  }
  // Stopping here, while all members still exist, keeps the callbacks from touching destroyed
  // ones. Some tests have already called stop() themselves, so it has to accept a second call.
  ~FtpServerTest() override { server_.stop(); }

  // A failed ASSERT leaves this helper but not the calling test, which runs on with a recorded
  // failure.
  void start() { ASSERT_EQ(server_.start(options), ftp::StartResult::Started); }
  // The path is joined directly to the port number, so it has to begin with a slash.
  std::string url(const std::string& path = "/") const {
    return "ftp://127.0.0.1:" + std::to_string(server_.port()) + path;
  }
  std::filesystem::path home() const { return account.home; }
  std::filesystem::path outside() const { return root_.path(); }

  // Copies the whole account under the lock and returns false for an unknown name. Since the
  // server gets a copy, a test that changes a right or the password logs in again for the change
  // to be seen.
  bool lookup(const std::string& user, ftp::Account& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!platformCaseEqual(user, account.name)) return false;
    out = account;
    return true;
  }
  static bool platformCaseEqual(const std::string& a, const std::string& b) {
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one. The casts matter because tolower is undefined for negative char
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  }
  void record(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    records.push_back(text);
  }
  // Joins the records into one string under the lock, one per line, so a searched phrase cannot
  // match across the end of one record and the start of the next.
  std::string allRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const auto& r : records) all += r + "\n";
    return all;
  }

  // Waits (at most 10 s) until no control connection is served.
  bool allConnectionsEnded() {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_.connections() > 0 && std::chrono::steady_clock::now() < until) ::usleep(2000);
    // The count is read once more, so running out of time gives false rather than passing for
    // success.
    return server_.connections() == 0;
  }
  // The names in the home folder.
  std::vector<std::string> homeNames() const {
    // The iterator leaves out only "." and "..", so a leftover temporary file shows up here even
    // if its name starts with a dot. Its order is unspecified, hence the sort before tests compare
    // whole lists.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ftp::Account account;
  ftp::Options options;
  std::vector<std::string> records;

 private:
  testsupport::TempDir root_;
  std::mutex mutex_;
  // Declared after the account, the records and the mutex that its callbacks use, so it is built
  // after them and destroyed before them.
  ftp::Server server_;

 protected:
  // Each TEST_F body is a class derived from the fixture and cannot reach the private server_
  // directly.
  ftp::Server& server() { return server_; }
};

TEST_F(FtpServerTest, CurlStoresAndRetrievesByteIdenticalAndListsWithTheUserNameInOtherCase) {
  start();
  testsupport::TempDir local;
  std::string bytes;
  // 7 and 256 share no factor, so the bytes run through all 256 values: 0, 7, 14 and so on, with
  // 259 wrapping to 3 at i = 37. Zero, CR, LF and 0xFF all occur, so a text-mode conversion or a
  // string cut at zero would change the file.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  const auto source = local.write("upload.bin", bytes);
  std::filesystem::create_directories(home() / "Data" / "Scripts");

  // The user name is given in another case than the account's, while the password has to match
  // exactly.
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
  // The size column repeats the 200000 bytes uploaded above, and the date is the fixed text from
  // the constructor.
  EXPECT_EQ(listed, "-rw-r--r-- 1 ftp ftp         200000 Jan 05 13:07 ab.bin\n");
  // With --list-only curl asks for bare names (NLST) instead of the long listing.
  auto names = runCurl({"-sS", "--list-only", "--user", "qvz:Secret", url("/Data/")});
  std::string shown = names.output;
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_EQ(shown, "Scripts\n");

  // Logins are recorded; the password never is.
  const std::string log = allRecords();
  // The record shows the name as the client typed it, "QVZ", not as the account spells it.
  EXPECT_NE(log.find("FTP login of user \"QVZ\" from 127.0.0.1"), std::string::npos) << log;
  EXPECT_EQ(log.find("Secret"), std::string::npos) << log;
}

TEST_F(FtpServerTest, LoginsWithAWrongOrEmptyPasswordOrADisabledAccountAreRefused) {
  start();
  // Differs from the real password only in the case of its first letter, so it fails only if
  // passwords, unlike user names, are compared exactly.
  auto wrong = runCurl({"-sS", "--user", "qvz:secret", url()});
  EXPECT_EQ(wrong.exitCode, 67) << wrong.output;  // login denied
  // A connection the server greets: the place of one that has just gone is freed by the server's
  // own thread, so a new one can meet the two-user limit for a moment.
  auto greeted = [&] {
    auto control = std::make_unique<FtpControl>(server().port());
    // A refused connection greets with 421, so it is replaced until one says 220. After 100
    // attempts the last one is returned as it is, and the expectations of the caller then fail.
    for (int attempt = 0; attempt < 100 && control->greeting().substr(0, 3) != "220"; ++attempt)
      control = std::make_unique<FtpControl>(server().port());
    return control;
  };
  {
    auto control = greeted();
    // All four logins and PWD use one connection: a failed login leaves it open but without
    // access, and a right password still gets in afterwards.
    EXPECT_EQ(control->login("qvz", "secret").substr(0, 3), "530");
    EXPECT_EQ(control->command("PWD").substr(0, 3), "530");
    EXPECT_EQ(control->login("nobody", "Secret").substr(0, 3), "530");
    EXPECT_EQ(control->login("qvz", "Secret").substr(0, 3), "230");
  }
  // An account without a password cannot be entered at all, not even with an equally empty one.
  // The scope above has closed its connection, which gives its place back.
  account.password.clear();
  {
    auto control = greeted();
    EXPECT_EQ(control->login("qvz", "").substr(0, 3), "530");
    EXPECT_EQ(control->login("qvz", "anything").substr(0, 3), "530");
  }
  // The right password is put back so that the disabled flag is the one remaining reason for the
  // refusal.
  account.password = "Secret";
  account.disabled = true;
  auto control = greeted();
  EXPECT_EQ(control->login("qvz", "Secret").substr(0, 3), "530");
}

TEST_F(FtpServerTest, AThirdUserIsAnswered421WhileTwoAreConnected) {
  start();
  FtpControl first(server().port());
  FtpControl second(server().port());
  EXPECT_EQ(first.login("qvz", "Secret").substr(0, 3), "230");
  // The second client has not logged in, yet it takes up a place: the limit counts connections,
  // not logins.
  EXPECT_EQ(second.greeting().substr(0, 3), "220");
  FtpControl third(server().port());
  EXPECT_EQ(third.greeting().substr(0, 3), "421");
  // An empty string is how the test client shows that the connection has ended without a reply.
  EXPECT_EQ(third.command("USER qvz"), "");  // closed
  EXPECT_EQ(first.command("QUIT").substr(0, 3), "221");
  // The place is free again once the first has gone.
  std::string greeting;
  // The reply to QUIT can arrive before the server has freed the place, so new connections are
  // tried until one is greeted. Each refused one is closed at the end of its round.
  for (int attempt = 0; attempt < 100 && greeting.substr(0, 3) != "220"; ++attempt) {
    FtpControl next(server().port());
    greeting = next.greeting();
  }
  EXPECT_EQ(greeting.substr(0, 3), "220");
}

TEST_F(FtpServerTest, PathsOutsideTheHomeAreRefused) {
  testsupport::TempDir scratch;
  // The forbidden targets lie beside the home folder in the same temporary tree, so a server that
  // let a path through would harm nothing but test files.
  std::filesystem::create_directories(outside() / "secret");
  {
    std::ofstream(outside() / "secret" / "key.txt") << "key";
    std::ofstream(outside() / "top.txt") << "top";
  }
  std::filesystem::create_directories(home() / "Data");
  // One link leads out of the home and has to be refused, the other points back into it and has to
  // work. A rule that refused or followed every link would fail one of the two.
  std::filesystem::create_symlink(outside() / "secret", home() / "Data" / "link");
  std::filesystem::create_symlink(home() / "Data", home() / "inside");
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  const std::string absolute = (outside() / "top.txt").string();
  // The lines reach outside by a parent step, an absolute path, a link and a detour:
  // Data/../../top.txt goes back to the home with its first ".." and leaves it with the second.
  // The file targets do exist there, so a missing file cannot explain the refusal.
  for (const std::string& line :
       std::vector<std::string>{"CWD ..", "CWD ../", "CWD Data/link", "CDUP", "SIZE ../top.txt",
                                "SIZE Data/link/key.txt", "SIZE " + absolute, "MDTM Data/../../top.txt",
                                "DELE ../top.txt", "MKD ../made", "MKD Data/link/made", "RMD ../secret"})
    EXPECT_EQ(control.command(line).substr(0, 3), "550") << line;
  // The replies alone do not prove that nothing happened, so the disk is checked for a deleted
  // file and for newly made folders.
  EXPECT_TRUE(std::filesystem::exists(outside() / "top.txt"));
  EXPECT_FALSE(std::filesystem::exists(outside() / "made"));
  EXPECT_FALSE(std::filesystem::exists(outside() / "secret" / "made"));
  // A link that stays inside is followed.
  EXPECT_EQ(control.command("CWD inside"), "250 Directory changed to /Data.");
  // The server reports the folder that the link resolves to, /Data, and not the name /inside used
  // to reach it.
  EXPECT_EQ(control.command("PWD"), "257 \"/Data\" is the current directory.");

  // Through curl: retrieving by "../" or through the link fails; the listing leaves the link out.
  auto dots = runCurl({"-sS", "--path-as-is", "--ftp-method", "nocwd", "--user", "qvz:Secret", url("/../top.txt")});
  // Without --path-as-is curl would fold the "../" away itself, and without nocwd it would change
  // folder step by step. Together they make the server see the whole path in the transfer command.
  EXPECT_NE(dots.exitCode, 0);
  // The file contains the word "top", so its absence shows that no content came out before the
  // failure.
  EXPECT_EQ(dots.output.find("top"), std::string::npos) << dots.output;
  auto linked = runCurl({"-sS", "--ftp-method", "nocwd", "--user", "qvz:Secret", url("/Data/link/key.txt")});
  EXPECT_NE(linked.exitCode, 0);
  auto upload = runCurl({"-sS", "--path-as-is", "--ftp-method", "nocwd", "--user", "qvz:Secret", "-T",
                         scratch.write("x.txt", "x").string(), url("/../x.txt")});
  EXPECT_NE(upload.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(outside() / "x.txt"));
  auto list = runCurl({"-sS", "--list-only", "--user", "qvz:Secret", url("/Data/")});
  // The outward link is the sole entry of Data, so a listing that leaves it out is empty.
  EXPECT_EQ(list.output, "");
}

TEST_F(FtpServerTest, EachCommandNeedsItsRight) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the server looks at it.
  std::ofstream(home() / "a.txt") << "a";
  std::filesystem::create_directories(home() / "folder");
  account.download = false;
  account.upload = false;
  account.remove = false;
  account.createFolder = false;
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  // The full reply is compared because a bare 550 also stands for a missing file. The existing
  // file and folder are named so that the missing right is what stops the command.
  for (const char* line :
       {"RETR a.txt", "SIZE a.txt", "STOR b.txt", "DELE a.txt", "RMD folder", "MKD new", "LIST", "NLST", "MDTM a.txt"})
    EXPECT_EQ(control.command(line), "550 Permission denied.") << line;
  EXPECT_TRUE(std::filesystem::exists(home() / "a.txt"));
  EXPECT_TRUE(std::filesystem::exists(home() / "folder"));
  // These commands are answered 502 as not implemented, a different answer from that for a missing
  // right.
  EXPECT_EQ(control.command("SITE CHMOD 777 a.txt").substr(0, 3), "502");
  EXPECT_EQ(control.command("APPE a.txt").substr(0, 3), "502");

  // With the rights the same commands work; upload alone lets a folder be listed.
  account.upload = true;
  account.remove = true;
  account.createFolder = true;
  // A new connection logs in because the first one was given its copy of the account before the
  // rights changed.
  FtpControl rights(server().port());
  ASSERT_EQ(rights.login("qvz", "Secret").substr(0, 3), "230");
  EXPECT_EQ(rights.command("MKD new"), "257 \"/new\" created.");
  EXPECT_EQ(rights.command("RMD new"), "250 Directory removed.");
  EXPECT_EQ(rights.command("DELE a.txt"), "250 File deleted.");
  // The file was deleted one step earlier, yet the answer is about permission: the right is
  // checked before the path, so a client without it does not learn whether a file exists. Download
  // is still off here.
  EXPECT_EQ(rights.command("SIZE a.txt"), "550 Permission denied.");
  EXPECT_EQ(rights.command("NLST").substr(0, 3), "425");  // allowed, but no data connection asked for
  // The leading "-la" is skipped as an option and "folder" is taken as the path; otherwise the
  // answer would be 550 for an unknown name.
  EXPECT_EQ(rights.command("LIST -la folder").substr(0, 3), "425");
  // No data connection was asked for here either, so 550 instead of 425 shows that the path is
  // checked first.
  EXPECT_EQ(rights.command("LIST -la missing"), "550 missing: No such file or directory.");
}

TEST_F(FtpServerTest, ABusyPortCannotBeTakenAndStopEndsTheConnections) {
  start();
  ftp::Server second([](const std::string&, ftp::Account&) { return false; }, nullptr);
  ftp::Options same = options;
  // The copied options still hold port 0, which would give the second server a free port of its
  // own. The real number is needed to make the two collide.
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
  // Short limits make both time-outs happen within the test. They are read at start(), so they are
  // set before it.
  options.idleTimeoutMs = 200;
  options.dataTimeoutMs = 200;
  std::ofstream(home() / "a.txt") << "a";
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  // Passive mode asked, but the client never connects: the transfer gives up.
  EXPECT_EQ(control.command("EPSV").substr(0, 3), "229");
  // The failed transfer costs the client only this command. The control connection stays open
  // until its own idle limit ends it.
  EXPECT_EQ(control.command("RETR a.txt"), "425 Cannot open the data connection.");
  // Then silence: the server ends the connection.
  EXPECT_EQ(control.reply(), "421 Timeout, closing the connection.");
  // After the farewell an empty reply shows that the connection is really closed.
  EXPECT_EQ(control.reply(), "");
}

TEST_F(FtpServerTest, PortSendsDataOnlyToTheClientItself) {
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  // The first four numbers are the address and the last two the port, 200 * 256 + 10 = 51210. The
  // address is not the client's, so the server would be made to connect to a third machine.
  EXPECT_EQ(control.command("PORT 10,0,0,1,200,10"), "500 Illegal PORT command.");
  // Here the address is the client's own but the port is 0 * 256 + 21 = 21, which is refused too.
  EXPECT_EQ(control.command("PORT 127,0,0,1,0,21"), "500 Illegal PORT command.");
  // Three numbers instead of six are a syntax error, answered 501 rather than the 500 of a
  // well-formed but forbidden target.
  EXPECT_EQ(control.command("PORT 127,0,0"), "501 Syntax error in the PORT arguments.");
  EXPECT_EQ(control.command("PORT 127,0,0,1,200,10"), "200 PORT command successful.");
  // And curl's active mode works end to end.
  std::ofstream(home() / "a.txt") << "active";
  // With --ftp-port curl listens itself and the server connects back to it, the reverse of the
  // passive transfers in the other tests.
  auto get = runCurl({"-sS", "--ftp-port", "127.0.0.1", "--user", "qvz:Secret", url("/a.txt")});
  EXPECT_EQ(get.exitCode, 0) << get.output;
  EXPECT_EQ(get.output, "active");
}

TEST_F(FtpServerTest, AnotherPeerThanTheAllowedOneIsNotServed) {
  options.allowedPeer = "10.1.2.3";
  start();
  FtpControl control(server().port());
  // A peer that is not allowed gets no greeting at all, unlike a client over the user limit, which
  // is told 421. The record is searched without waiting, so it has to be made before the
  // connection closes.
  EXPECT_EQ(control.greeting(), "");
  EXPECT_NE(allRecords().find("FTP connection from 127.0.0.1 refused: not the allowed peer"), std::string::npos);
}

// Sends bytes on a data connection.
void sendAll(int data, const std::string& bytes) {
  // MSG_NOSIGNAL turns a connection closed by the server into a failed send instead of a SIGPIPE
  // that would kill the test program. A partial send also counts as a failure, and ASSERT requires
  // the function to return void.
  ASSERT_EQ(::send(data, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

TEST_F(FtpServerTest, AnUploadInProgressLeavesTheEarlierFileWholeUntilItCompletes) {
  std::ofstream(home() / "limits.ini") << "earlier";
  start();
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  // The data connection is opened before STOR is sent, so the server can answer 150 at once. The
  // test owns the descriptor, and closing it is what marks the end of the file.
  const int data = control.openPassiveData();
  ASSERT_GE(data, 0);
  EXPECT_EQ(control.command("STOR limits.ini"), "150 Opening BINARY mode data connection for limits.ini.");
  sendAll(data, "half of the new");
  // Mid-transfer a reader still finds the earlier file as it was.
  EXPECT_EQ(testsupport::readFile(home() / "limits.ini"), "earlier");
  sendAll(data, " content");
  ::close(data);
  EXPECT_EQ(control.reply(), "226 Transfer complete.");
  EXPECT_EQ(testsupport::readFile(home() / "limits.ini"), "half of the new content");
  // The upload's temporary file has to be gone as well, so the folder holds this one name.
  EXPECT_EQ(homeNames(), std::vector<std::string>{"limits.ini"});
}

TEST_F(FtpServerTest, AnUploadCutInTheMiddleKeepsTheEarlierFile) {
  enum class Cut { ControlClosed, Abor, AborAfterTelnetInterrupt };
  // Each round writes the earlier file again and starts the stopped server anew, so the server has
  // to allow a start after a stop. The port may change, which is why it is read after every
  // start().
  for (const Cut cut : {Cut::ControlClosed, Cut::Abor, Cut::AborAfterTelnetInterrupt}) {
    SCOPED_TRACE(static_cast<int>(cut));
    std::ofstream(home() / "limits.ini") << "earlier";
    start();
    auto control = std::make_unique<FtpControl>(server().port());
    ASSERT_EQ(control->login("qvz", "Secret").substr(0, 3), "230");
    const int data = control->openPassiveData();
    ASSERT_GE(data, 0);
    ASSERT_EQ(control->command("STOR limits.ini").substr(0, 3), "150");
    sendAll(data, "partial");
    if (cut == Cut::ControlClosed) {
      // Destroying the client closes the control connection while the data connection is still
      // open. No reply can be read on it, so the test waits for the server to finish the
      // connection before it looks at the folder.
      control.reset();
      ::close(data);
      ASSERT_TRUE(allConnectionsEnded());
    } else {
      // The second form puts the Telnet interrupt and synch sequences before the command, as some
      // clients do. The literal is split because a hex escape takes every hex digit that follows:
      // "\xf2ABOR" would swallow the A and the B.
      const std::string abort = cut == Cut::Abor ? "ABOR"
                                                 : "\xff\xf4\xff\xf2"
                                                   "ABOR";
      // An abort during a transfer brings two replies: 426 for the transfer, returned here, and
      // 226 for the ABOR itself, read below. Reading one too few would shift every later answer by
      // one.
      const std::string first = control->command(abort);
      ::close(data);
      EXPECT_EQ(first, "426 Connection closed; transfer aborted.");
      EXPECT_EQ(control->reply(), "226 Abort successful.");
      // The connection goes on.
      EXPECT_EQ(control->command("NOOP"), "200 NOOP command successful.");
      EXPECT_EQ(control->command("ABOR"), "226 No transfer to abort.");
    }
    EXPECT_EQ(testsupport::readFile(home() / "limits.ini"), "earlier");
    EXPECT_EQ(homeNames(), std::vector<std::string>{"limits.ini"});
    // In the round that closed the control connection the pointer is already empty, and resetting
    // it again does nothing.
    control.reset();
    server().stop();
  }
}

// The home folder on a disk that is full: curl's upload is answered 452 "no space" and nothing of
// it stays (the earlier file is kept whole); once space is back the same upload is stored.
TEST_F(FtpServerTest, AnUploadThatFindsTheDiskFullIsAnswered452AndLeavesNothing) {
  // Where no mount namespace is to be had the test returns early and counts as passed.
  if (!testsupport::inMountNamespace()) return;
  // The disk holds the home folder; what fills it lies beside.
  testsupport::SmallDisk disk(outside(), 256 * 1024);
  // The constructor made the home folder before the small disk existed, so it is made again here.
  // The call does nothing if the folder is already there.
  std::filesystem::create_directories(home());
  std::ofstream(home() / "limits.ini") << "earlier";
  start();
  testsupport::TempDir local;
  // 100 KiB fits on the 256 KiB disk once the filler is gone. The source lies in a separate
  // temporary folder, so it takes none of that room.
  const auto source = local.write("limits.ini", std::string(100 * 1024, 'n'));
  disk.fill();
  auto full = runCurl({"-sS", "--user", "qvz:Secret", "-T", source.string(), url("/limits.ini")});
  EXPECT_NE(full.exitCode, 0);
  EXPECT_NE(full.output.find("452"), std::string::npos) << full.output;
  EXPECT_EQ(testsupport::readFile(home() / "limits.ini"), "earlier");
  EXPECT_EQ(homeNames(), std::vector<std::string>{"limits.ini"});
  EXPECT_NE(allRecords().find("FTP upload of /limits.ini from 127.0.0.1 cannot be written: No space left on device"),
            std::string::npos)
      << allRecords();

  // The raw reply, to a client that sends a little more than there is room for.
  FtpControl control(server().port());
  ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
  const int data = control.openPassiveData();
  ASSERT_GE(data, 0);
  ASSERT_EQ(control.command("STOR limits.ini").substr(0, 3), "150");
  // The amount is small enough for the socket buffers, so the send completes even if the server
  // stops reading when its write fails.
  sendAll(data, std::string(8192, 'n'));
  ::close(data);
  EXPECT_EQ(control.reply(), "452 limits.ini: Insufficient storage space: no space left on the device.");
  // A full disk ends the transfer but not the session.
  EXPECT_EQ(control.command("NOOP"), "200 NOOP command successful.");

  disk.free();
  auto stored = runCurl({"-sS", "--user", "qvz:Secret", "-T", source.string(), url("/limits.ini")});
  EXPECT_EQ(stored.exitCode, 0) << stored.output;
  EXPECT_EQ(testsupport::readFile(home() / "limits.ini").size(), 100u * 1024);
  EXPECT_EQ(homeNames(), std::vector<std::string>{"limits.ini"});
}

TEST_F(FtpServerTest, OfTwoUploadsOfOneNameAtOnceTheOneCompletedLastIsTheFile) {
  // 2 MiB of one letter and 1 MiB of another: if the shorter upload were written over the longer
  // one in place, a tail of the first letter would remain and the comparison would show it.
  const std::string longer(2 << 20, 'a');
  const std::string shorter(1 << 20, 'b');
  for (const bool longerLast : {false, true}) {
    SCOPED_TRACE(longerLast ? "the longer upload completes last" : "the shorter upload completes last");
    start();
    FtpControl first(server().port());
    FtpControl second(server().port());
    ASSERT_EQ(first.login("qvz", "Secret").substr(0, 3), "230");
    ASSERT_EQ(second.login("qvz", "Secret").substr(0, 3), "230");
    const int firstData = first.openPassiveData();
    const int secondData = second.openPassiveData();
    ASSERT_GE(firstData, 0);
    ASSERT_GE(secondData, 0);
    // Both transfers are open before either sends a byte.
    ASSERT_EQ(first.command("STOR same.bin").substr(0, 3), "150");
    ASSERT_EQ(second.command("STOR same.bin").substr(0, 3), "150");
    struct Upload {
      FtpControl* control;
      int data;
      const std::string* bytes;
    };
    // As listed, the longer upload finishes first and the shorter last; the swap reverses that.
    // STOR is sent in the same order in both rounds, so completion decides the result and not who
    // opened first.
    Upload uploads[] = {{&first, firstData, &longer}, {&second, secondData, &shorter}};
    if (longerLast) std::swap(uploads[0], uploads[1]);
    // The reply of one upload is awaited before the other sends anything, which fixes the order of
    // completion.
    for (const Upload& upload : uploads) {
      sendAll(upload.data, *upload.bytes);
      ::close(upload.data);
      EXPECT_EQ(upload.control->reply(), "226 Transfer complete.");
    }
    // Comparing inside EXPECT_TRUE keeps megabytes of content out of the output when the check
    // fails.
    EXPECT_TRUE(testsupport::readFile(home() / "same.bin") == *uploads[1].bytes);
    EXPECT_EQ(homeNames(), std::vector<std::string>{"same.bin"});
    server().stop();
  }
}

TEST_F(FtpServerTest, AnUploadNeverWritesThroughALinkPlantedAtItsTemporaryName) {
  testsupport::TempDir local;
  const auto source = local.write("limits.ini", "new content");
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "a link to no file" : "a link to a file outside the home");
    // Writing through a dangling link would create its target, and writing through the other would
    // replace "keep", so the two rounds catch both kinds of damage.
    const auto target = outside() / (dangling ? "made.txt" : "kept.txt");
    if (!dangling) std::ofstream(target) << "keep";
    // At the first temporary names this process gives limits.ini (the upload's own are the next).
    std::vector<std::filesystem::path> planted;
    // The names depend on the process id, which matches because the server runs inside the test
    // process. An upload that meets a taken name has to move on to another.
    for (unsigned n = 0; n < 3; ++n)
      planted.push_back(platform::temporaryName((home() / "limits.ini").string(), ::getpid(), n));
    for (const auto& link : planted) std::filesystem::create_symlink(target, link);
    start();
    auto put = runCurl({"-sS", "--user", "qvz:Secret", "-T", source.string(), url("/limits.ini")});
    EXPECT_EQ(put.exitCode, 0) << put.output;
    // If a planted link had served as the temporary file, renaming it into place would have left
    // limits.ini as a link.
    EXPECT_FALSE(std::filesystem::is_symlink(home() / "limits.ini"));
    EXPECT_EQ(testsupport::readFile(home() / "limits.ini"), "new content");
    if (dangling)
      EXPECT_FALSE(std::filesystem::exists(target));
    else
      EXPECT_EQ(testsupport::readFile(target), "keep");
    // The planted links are left as they stand.
    for (const auto& link : planted) {
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      EXPECT_EQ(std::filesystem::read_symlink(link), target);
    }
    server().stop();
    // Removing a link does not touch its target. The links have to go because create_symlink
    // throws on a name that already exists, and the next round plants its own.
    for (const auto& link : planted) std::filesystem::remove(link);
    std::filesystem::remove(home() / "limits.ini");
  }
}

// Every name the file system takes is stored, up to the longest (255 bytes), two that begin alike
// among them, and no temporary file stays beside them.
TEST_F(FtpServerTest, CurlStoresNamesUpToTheLongestAFolderTakes) {
  start();
  testsupport::TempDir local;
  std::vector<std::string> names;
  // Lengths 240 to 255 are made of 236 to 251 letters plus the four of ".ini". So close to the
  // limit a suffix added to the full name would pass 255 bytes, so the temporary name cannot
  // simply be the file name with something appended.
  for (size_t length = 240; length <= 255; ++length) names.push_back(std::string(length - 4, 'L') + ".ini");
  // 247 letters plus the six bytes of "AB.ini" make 253 bytes, so there are two names of that
  // length which differ in the two bytes before ".ini".
  names.push_back(std::string(247, 'L') + "AB.ini");  // its first 247 bytes are those of the 255-byte name
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    // The content carries the length of the name, so a file stored under a name of another length
    // is noticed.
    const auto source = local.write("upload.ini", "[S]\r\nN=" + std::to_string(name.size()) + "\r\n");
    auto put = runCurl({"-sS", "--user", "qvz:Secret", "-T", source.string(), url("/" + name)});
    EXPECT_EQ(put.exitCode, 0) << put.output;
    EXPECT_EQ(testsupport::readFile(home() / name), "[S]\r\nN=" + std::to_string(name.size()) + "\r\n");
  }
  // The name added last is out of order, and homeNames() returns its list sorted.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(homeNames(), names);
}

// The station saves the file that an upload is writing (both in this process), also through a
// link to the home folder: the save leaves the upload's temporary file alone, and the upload,
// completed last, is the file.
TEST_F(FtpServerTest, AStationSaveOfTheFileDuringAnUploadLeavesTheUploadWhole) {
  const auto linked = outside() / "station";
  // The link gives the same folder a second path, so a save that told its files apart from the
  // upload's by path text alone would miss that they are the same.
  std::filesystem::create_directory_symlink(home(), linked);
  // The second name has 251 + 4 = 255 bytes, the longest allowed, where the save and the upload
  // both have to shorten their temporary names.
  const std::pair<std::string, std::filesystem::path> cases[] = {
      {"limits.ini", home()}, {std::string(251, 'L') + ".ini", home()}, {"limits.ini", linked}};
  for (const auto& [name, folder] : cases) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes, saved in " + folder.string());
    start();
    FtpControl control(server().port());
    ASSERT_EQ(control.login("qvz", "Secret").substr(0, 3), "230");
    const int data = control.openPassiveData();
    ASSERT_GE(data, 0);
    ASSERT_EQ(control.command("STOR " + name).substr(0, 3), "150");
    sendAll(data, "uploaded ");
    // The save starts and finishes between the two halves of the upload. If both used one
    // temporary file, the upload would lose its first half or the save would move it away.
    ASSERT_TRUE(platform::writeFileAtomically((folder / name).string(), "saved")) << platform::lastWriteError();
    sendAll(data, "content");
    ::close(data);
    EXPECT_EQ(control.reply(), "226 Transfer complete.");
    // The upload completes after the save and replaces "saved", with the part sent before the save
    // still in place.
    EXPECT_EQ(testsupport::readFile(home() / name), "uploaded content");
    EXPECT_EQ(homeNames(), std::vector<std::string>{name});
    server().stop();
    std::filesystem::remove(home() / name);
  }
}

// NOOPs until the answer is something else (at most 5 s); that answer.
std::string noopUntilRefused(FtpControl& control) {
  std::string answer;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    answer = control.command("NOOP");
    // rfind with position 0 tests the beginning of the text alone. An empty answer from a closed
    // connection ends the loop too, while running out of time returns the last 200.
    if (answer.rfind("200", 0) != 0) break;
    ::usleep(10000);
  }
  return answer;
}

TEST_F(FtpServerTest, AConnectionNotLoggedInWithinItsTimeIsClosed) {
  options.loginTimeoutMs = 150;
  start();
  // Two connections that never log in take both places, one silent, one busy: both are closed.
  FtpControl silent(server().port());
  FtpControl busy(server().port());
  EXPECT_EQ(silent.greeting().substr(0, 3), "220");
  // Steady commands do not extend the time to log in; otherwise a client could hold a place for
  // good without a password. The helper relies on NOOP being answered 200 before login.
  EXPECT_EQ(noopUntilRefused(busy), "421 Login time-out, closing the connection.");
  // The farewell was sent while the test was busy with the other client and has been waiting in
  // the socket since.
  EXPECT_EQ(silent.reply(), "421 Login time-out, closing the connection.");
  EXPECT_EQ(silent.reply(), "");
  // The replies arrive before the places are freed, so the count has to reach zero before two new
  // clients connect.
  ASSERT_TRUE(allConnectionsEnded());
  // The places are free again; a logged-in connection outlasts the login time of a later one.
  FtpControl member(server().port());
  ASSERT_EQ(member.login("qvz", "Secret").substr(0, 3), "230");
  FtpControl late(server().port());
  // The later client has used up its whole login time by now, so the member, connected earlier, is
  // past that limit as well and stays only because it logged in.
  EXPECT_EQ(noopUntilRefused(late), "421 Login time-out, closing the connection.");
  EXPECT_EQ(member.command("NOOP"), "200 NOOP command successful.");
  EXPECT_NE(allRecords().find("FTP connection from 127.0.0.1 closed: no login within 150 ms"), std::string::npos);
}

TEST_F(FtpServerTest, FailedPasswordsFromOneAddressWaitLongerEachTime) {
  std::vector<int> waits;
  std::mutex waitsMutex;
  // Records the requested waits instead of sleeping, so the test sees the delays without spending
  // them. The mutex is needed because the server calls this from its own threads.
  options.loginDelayWait = [&](int ms) {
    std::lock_guard<std::mutex> lock(waitsMutex);
    waits.push_back(ms);
  };
  // Three clients are connected at once further down, one more than the usual limit allows.
  options.maxUsers = 3;
  const auto taken = [&] {
    std::lock_guard<std::mutex> lock(waitsMutex);
    // Takes the list and leaves it empty, so each check sees the waits since the one before.
    return std::exchange(waits, {});
  };
  start();
  FtpControl first(server().port());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first.login("qvz", "guess" + std::to_string(i)), "530 Login incorrect.");
  // A new connection from the same address goes on counting; an unknown user counts the same.
  FtpControl second(server().port());
  for (int i = 4; i < 8; ++i)
    EXPECT_EQ(second.login(i % 2 ? "nobody" : "qvz", "guess" + std::to_string(i)).substr(0, 3), "530");
  // The wait starts at 1000 ms and doubles with each failure: 1000, 2000, 4000, 8000, 16000. The
  // sixth would be 32000 but is capped at 30000, where it stays. The fifth comes from the second
  // connection, so the count belongs to the address.
  EXPECT_EQ(taken(), (std::vector<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
  // Another address has its own count.
  FtpControl other(server().port(), "127.0.0.2");
  ASSERT_EQ(other.greeting().substr(0, 3), "220");
  EXPECT_EQ(other.login("qvz", "guess8"), "530 Login incorrect.");
  EXPECT_EQ(taken(), std::vector<int>{1000});
  // A login clears the count of its address.
  EXPECT_EQ(first.login("qvz", "Secret").substr(0, 3), "230");
  // Without the login just before, this ninth failure from the address would have waited the full
  // 30000 ms.
  EXPECT_EQ(second.login("qvz", "guess9").substr(0, 3), "530");
  EXPECT_EQ(taken(), std::vector<int>{1000});
  const std::string log = allRecords();
  // Every wrong password begins with "guess", so one search covers them all.
  for (const std::string secret : {"guess", "Secret"}) EXPECT_EQ(log.find(secret), std::string::npos) << log;
  EXPECT_NE(log.find("FTP login of user \"nobody\" from 127.0.0.1 refused"), std::string::npos) << log;
}

TEST_F(FtpServerTest, StopCutsAFailedLoginsWaitShort) {
  // The wait is far longer than the 10 s allowed for stop(), so the test can pass only if stopping
  // interrupts it.
  options.loginDelayMs = 60000;
  // Clears the fixture's function that returns at once.
  options.loginDelayWait = nullptr;  // the server's own wait
  start();
  FtpControl control(server().port());
  control.command("USER qvz");
  // The reply to PASS is held back during the wait, so the call blocks and needs a thread of its
  // own. Without launch::async it might be deferred and not sent until wait() below.
  auto answer = std::async(std::launch::async, [&] { return control.command("PASS wrong"); });
  // The refusal is recorded before the wait begins, so its appearance tells that the server has
  // reached the point where stop() has something to interrupt.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (allRecords().find("refused") == std::string::npos && std::chrono::steady_clock::now() < until) ::usleep(2000);
  const auto stopping = std::chrono::steady_clock::now();
  server().stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
  // The answer is not checked, as the connection may end with or without a reply. The wait ensures
  // that the thread is done with the client before the client is destroyed.
  answer.wait();
}

}  // namespace
