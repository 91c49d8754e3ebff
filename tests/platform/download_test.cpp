// The update's download agent against the FTP server, the HTTP file server and a folder.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "httpfileserver.h"
#include "namesim.h"
#include "platform/download/updateagent.h"
#include "platform/fs/removal.h"
#include "platform/ftp/ftpserver.h"
#include "platform/profile/tempfiles.h"
#include "tests/support/netnamespace.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowthread.h"

namespace dltest {

namespace fs = std::filesystem;
using platform::download::AgentError;
using platform::download::UpdateAgent;

const char* const kPackage = "PK-archive-bytes-0123456789";
// SHA-256 of kPackage.
std::string packageSha() {
  testsupport::TempDir dir;
  return platform::download::sha256OfFile(dir.write("p", kPackage).string());
}

std::string catalogue(const std::string& sha) {
  return "[INFO]\nName=Information\nVersion=1.00\n"
         "[CPL]\nName=Coupling factors\nVersion=7.92\nFile=pkg/cpl.zip\nSHA256=" +
         sha +
         "\nNew.Changes=first line\nNew.Changes=second line\nNote.Titel=CplNote\nNote.Text=a\\nb\n"
         "Licence.Title=Terms\nLicence.Text=Agree\n";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether a temporary file of a download is left in folder.
bool anyPartFile(const fs::path& folder) {
  if (!fs::exists(folder)) return false;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (platform::isTemporaryName(e.path().filename().string())) return true;
  return false;
}

// A source folder with the catalogue and the package, a program folder and a target folder.
struct Source {
  testsupport::TempDir dir;
  fs::path root() const { return dir.path() / "source"; }
  fs::path program() const { return dir.path() / "program"; }
  fs::path target() const { return dir.path() / "target"; }
  Source(const std::string& body = kPackage, const std::string& sha = packageSha()) {
    dir.write("source/catalogue.ini", catalogue(sha));
    dir.write("source/pkg/cpl.zip", body);
    fs::create_directories(program());
    fs::create_directories(target());
  }
};

TEST(UpdateCatalogue, ParsesEntriesAndRefusesBadOnes) {
  const auto entries = platform::download::parseCatalogue(catalogue(packageSha()));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].group, "CPL");
  EXPECT_EQ(entries[1].info.name, "Coupling factors");
  EXPECT_EQ(entries[1].info.version, "7.92");
  EXPECT_EQ(entries[1].info.notes.at("Changes"), (std::vector<std::string>{"first line", "second line"}));
  EXPECT_EQ(entries[1].note.text, "a\nb");
  EXPECT_EQ(entries[1].licence.title, "Terms");

  const std::string sha = "[G]\nFile=x.zip\nSHA256=" + packageSha() + "\n";
  for (const std::string& bad :
       {std::string("Name=before any group\n"), std::string("[G]\nColour=red\n"),
        std::string("[G]\nFile=x.zip\nSHA256=12\n"), std::string("[G]\nFile=../x.zip\nSHA256=") + packageSha() + "\n",
        std::string("[G]\nFile=/etc/x\nSHA256=") + packageSha() + "\n"}) {
    EXPECT_THROW(platform::download::parseCatalogue(bad), AgentError) << bad;
  }
  EXPECT_NO_THROW(platform::download::parseCatalogue(sha));
}

TEST(UpdateAgentFolder, ListsGroupsChecksAndFetches) {
  Source source;
  UpdateAgent agent(source.program().string());
  agent.setDwndSettings(source.root().string(), source.target().string());
  const std::string xml = readFile(source.program() / "fetchagent.xml");
  EXPECT_NE(xml.find("Name=\"INFO\""), std::string::npos);
  EXPECT_LT(xml.find("Name=\"INFO\""), xml.find("Name=\"CPL\""));

  platform::download::UpdateInfo info;
  platform::download::AdditionalNote note;
  platform::download::LicenseNote licence;
  agent.getUpdateInfo("CPL", "0.00", info, note, licence);
  EXPECT_EQ(info.version, "7.92");
  EXPECT_EQ(note.titel, "CplNote");
  EXPECT_THROW(agent.getUpdateInfo("Nothing", "0.00", info, note, licence), AgentError);

  const std::string path = agent.downloadUpdateFiles("CPL");
  EXPECT_EQ(path, (source.target() / "pkg/cpl.zip").string());
  EXPECT_EQ(readFile(path), kPackage);
  EXPECT_EQ(agent.lastRelativeLocation(), "pkg/cpl.zip");
  EXPECT_EQ(agent.progressIndex(), 100);
  EXPECT_FALSE(anyPartFile(source.target()));
}

TEST(UpdateAgentFolder, TamperedPackageIsDeletedAndReported) {
  Source source("PK-tampered", packageSha());
  UpdateAgent agent(source.program().string());
  agent.setDwndSettings(source.root().string(), source.target().string());
  try {
    agent.downloadUpdateFiles("CPL");
    FAIL() << "a tampered package was accepted";
  } catch (const AgentError& e) {
    EXPECT_NE(std::string(e.what()).find("checksum"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(source.target() / "pkg/cpl.zip"));
  EXPECT_FALSE(anyPartFile(source.target()));
}

TEST(UpdateAgentFolder, MissingSourceNamesTheCatalogue) {
  Source source;
  UpdateAgent agent(source.program().string());
  try {
    agent.setDwndSettings((source.dir.path() / "absent").string(), source.target().string());
    FAIL();
  } catch (const AgentError& e) {
    EXPECT_NE(std::string(e.what()).find("catalogue.ini"), std::string::npos);
  }
}

// An Ed25519 key pair and a signature of the catalogue, made here.
struct Signer {
  EVP_PKEY* key = nullptr;
  Signer() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
  }
  ~Signer() { EVP_PKEY_free(key); }
  static std::string hex(const unsigned char* bytes, size_t size) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < size; ++i) {
      std::snprintf(two, sizeof two, "%02x", bytes[i]);
      out += two;
    }
    return out;
  }
  std::string publicHex() const {
    unsigned char raw[32];
    size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &size);
    return hex(raw, size);
  }
  std::string sign(const std::string& data) const {
    unsigned char signature[64];
    size_t size = sizeof signature;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    return hex(signature, size);
  }
};

TEST(UpdateAgentFolder, CatalogueKeyDemandsAValidSignature) {
  Source source;
  Signer signer;
  const std::string text = readFile(source.root() / "catalogue.ini");
  UpdateAgent agent(source.program().string());
  agent.setCatalogueKey(signer.publicHex());
  source.dir.write("source/catalogue.ini.sig", signer.sign(text + "changed"));
  EXPECT_THROW(agent.setDwndSettings(source.root().string(), source.target().string()), AgentError);
  source.dir.write("source/catalogue.ini.sig", signer.sign(text) + "\n");
  EXPECT_NO_THROW(agent.setDwndSettings(source.root().string(), source.target().string()));
}

TEST(UpdateAgentServer, FetchesOverFtpWithTheAccount) {
  Source source;
  platform::ftp::Server server(
      [&](const std::string& user, platform::ftp::Account& account) {
        if (user != "coayngrq") return false;
        account.name = user;
        account.password = "qk7MRTZ";
        account.home = source.root().string();
        return true;
      },
      [](platform::ftp::LogLevel, const std::string&) {});
  platform::ftp::Options options;
  options.port = 0;
  options.bindAddress = "127.0.0.1";
  ASSERT_EQ(server.start(options), platform::ftp::StartResult::Started);

  platform::download::ServerSettings settings;
  settings.server = "127.0.0.1:" + std::to_string(server.port());
  settings.user = "coayngrq";
  settings.password = "qk7MRTZ";
  UpdateAgent agent(source.program().string());
  agent.setDwndSettings(settings, source.target().string());
  EXPECT_EQ(readFile(agent.downloadUpdateFiles("CPL")), kPackage);

  settings.password = "wrong";
  EXPECT_THROW(agent.setDwndSettings(settings, source.target().string()), AgentError);
  server.stop();
}

TEST(UpdateAgentServer, HttpFormFetchesAndCancelLeavesNoPartFile) {
  const std::string big(300000, 'z');
  testsupport::TempDir shaDir;
  Source source(big, platform::download::sha256OfFile(shaDir.write("b", big).string()));
  sim::HttpFileServer http(source.root().string());
  platform::download::ServerSettings settings;
  settings.server = http.url();
  UpdateAgent agent(source.program().string());
  agent.setDwndSettings(settings, source.target().string());
  EXPECT_EQ(readFile(agent.downloadUpdateFiles("CPL")), big);

  http.holdAfter(1000);
  auto download = std::async(std::launch::async, [&] { return agent.downloadUpdateFiles("CPL"); });
  ASSERT_TRUE(http.waitHeld(10000));
  agent.cancel();
  try {
    download.get();
    FAIL() << "the cancelled download returned";
  } catch (const AgentError& e) {
    EXPECT_STREQ(e.what(), "Canceled");
  }
  http.release();
  EXPECT_FALSE(anyPartFile(source.target()));
}

// Proxy_Port is the text of the update settings: one that is no port number is refused by name
// before any transfer, a good one (or a port in the proxy address) takes the transfers there.
TEST(UpdateAgentServer, TheProxyPortMustBeAPortNumber) {
  Source source;
  sim::HttpFileServer proxy(source.root().string());
  platform::download::ServerSettings settings;
  settings.server = "http://update.invalid/";
  settings.useProxy = true;
  settings.proxyUrl = "http://127.0.0.1";
  UpdateAgent agent(source.program().string());
  for (const char* port : {"abc", "99999999999999999999", "70000", "0", "-80", "80x", ""}) {
    SCOPED_TRACE(port);
    settings.proxyPort = port;
    try {
      agent.setDwndSettings(settings, source.target().string());
      ADD_FAILURE() << "accepted";
    } catch (const AgentError& e) {
      EXPECT_NE(std::string(e.what()).find("Proxy_Port"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + port + "\""), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(proxy.requests().empty());

  // The catalogue is asked of the proxy (which knows no such server); the port may also stand in the
  // proxy address.
  const std::string port = std::to_string(proxy.port());
  struct Reach {
    std::string url, port;
  } reaches[] = {{"http://127.0.0.1", " " + port + " "}, {"http://127.0.0.1:" + port + "/", ""}};
  for (const Reach& r : reaches) {
    settings.proxyUrl = r.url;
    settings.proxyPort = r.port;
    EXPECT_THROW(agent.setDwndSettings(settings, source.target().string()), AgentError);
  }
  EXPECT_EQ(proxy.requests(), (std::vector<std::string>(2, "http://update.invalid/catalogue.ini")));

  // Without the proxy its port is not looked at.
  sim::HttpFileServer http(source.root().string());
  settings.server = http.url();
  settings.useProxy = false;
  settings.proxyPort = "abc";
  agent.setDwndSettings(settings, source.target().string());
  EXPECT_EQ(readFile(agent.downloadUpdateFiles("CPL")), kPackage);
}

// A catalogue padded with comment lines to exactly size bytes.
std::string paddedCatalogue(size_t size) {
  std::string text = catalogue(packageSha());
  const std::string line = ";" + std::string(1023, '-') + "\n";
  while (text.size() + line.size() <= size) text += line;
  if (text.size() < size) text += ";" + std::string(size - text.size() - 1, '-');
  return text;
}

TEST(UpdateAgentLimits, CatalogueAboveOneMebibyteIsRefusedByName) {
  const size_t limit = 1024 * 1024;
  for (const bool overHttp : {false, true}) {
    for (const size_t size : {limit, limit + 1}) {
      Source source;
      source.dir.write("source/catalogue.ini", paddedCatalogue(size));
      ASSERT_EQ(fs::file_size(source.root() / "catalogue.ini"), size);
      sim::HttpFileServer http(source.root().string());
      platform::download::ServerSettings settings;
      settings.server = http.url();
      UpdateAgent agent(source.program().string());
      const auto load = [&] {
        if (overHttp)
          agent.setDwndSettings(settings, source.target().string());
        else
          agent.setDwndSettings(source.root().string(), source.target().string());
      };
      SCOPED_TRACE((overHttp ? "http, " : "folder, ") + std::to_string(size));
      if (size <= limit) {
        EXPECT_NO_THROW(load());
        continue;
      }
      try {
        load();
        ADD_FAILURE() << "an oversized catalogue was read";
      } catch (const AgentError& e) {
        EXPECT_EQ(std::string(e.what()), "The update catalogue catalogue.ini is larger than 1048576 bytes");
      }
      EXPECT_FALSE(fs::exists(source.program() / "fetchagent.xml"));
    }
  }
}

TEST(UpdateAgentLimits, TrickledPackageEndsAsTooSlow) {
  const std::string big(20000, 'z');
  testsupport::TempDir shaDir;
  Source source(big, platform::download::sha256OfFile(shaDir.write("b", big).string()));
  sim::HttpFileServer http(source.root().string());
  platform::download::ServerSettings settings;
  settings.server = http.url();
  UpdateAgent agent(source.program().string());
  std::atomic<int64_t> now{0};
  platform::download::TransferLimits limits;
  limits.clockMs = [&] { return now.load(); };
  agent.setTransferLimits(limits);
  agent.setDwndSettings(settings, source.target().string());

  // A few hundred bytes at once, then one byte every 5 ms (a stalled server looks the same).
  http.holdAfter(300);
  http.trickle(5);
  auto download = std::async(std::launch::async, [&] { return agent.downloadUpdateFiles("CPL"); });
  ASSERT_TRUE(http.waitHeld(10000));
  // Each step of the injected clock is a minute: the trickle cannot keep 1024 bytes/s.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (download.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < until)
    now += 61000;
  if (download.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    agent.cancel();
    http.stop();
    download.wait();
    FAIL() << "the trickled download did not end";
  }
  try {
    download.get();
    FAIL() << "the trickled download returned";
  } catch (const AgentError& e) {
    EXPECT_EQ(std::string(e.what()), "The transfer of pkg/cpl.zip is too slow (less than 1024 bytes/s for 60 s)");
  }
  http.stop();
  EXPECT_FALSE(anyPartFile(source.target()));
  EXPECT_FALSE(fs::exists(source.target() / "pkg/cpl.zip"));
}

// Links placed at the temporary names the download would take next, leading outside: none is
// followed (they are removed, never written through), and the download lands whole.
TEST(UpdateAgentFolder, ALinkAtTheTemporaryNameIsNeverFollowed) {
  for (const bool tampered : {false, true}) {
    SCOPED_TRACE(tampered ? "tampered package" : "good package");
    Source source(tampered ? "PK-tampered" : kPackage);
    const fs::path victim = source.dir.write("outside/victim.txt", "keep me");
    fs::create_directories(source.target() / "pkg");
    const std::string final = (source.target() / "pkg/cpl.zip").string();
    // The number of the next temporary name, learned from one taken and given back.
    const std::string probe = platform::newTemporaryName(final);
    platform::releaseTemporary(probe);
    const unsigned next = static_cast<unsigned>(std::stoul(probe.substr(probe.rfind('.') + 1))) + 1;
    std::vector<fs::path> planted;
    for (unsigned n = next; n < next + 3; ++n) {
      planted.push_back(platform::temporaryName(final, ::getpid(), n));
      fs::create_symlink(victim, planted.back());
    }
    UpdateAgent agent(source.program().string());
    agent.setDwndSettings(source.root().string(), source.target().string());
    if (tampered) {
      EXPECT_THROW(agent.downloadUpdateFiles("CPL"), AgentError);
      EXPECT_FALSE(fs::exists(source.target() / "pkg/cpl.zip"));
    } else {
      const fs::path path = agent.downloadUpdateFiles("CPL");
      EXPECT_FALSE(fs::is_symlink(path));
      EXPECT_EQ(readFile(path), kPackage);
    }
    EXPECT_EQ(readFile(victim), "keep me");
    // The links, named as this process's temporaries that it does not use, went as left over.
    EXPECT_FALSE(anyPartFile(source.target()));
  }
}

// A package of a name as long as the folder takes (255 bytes) is fetched through a temporary name
// that fits, and nothing else stays beside it.
TEST(UpdateAgentFolder, APackageOfTheLongestNameIsFetched) {
  for (const size_t length : {size_t{250}, size_t{255}}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    const std::string name = std::string(length - 4, 'P') + ".zip";
    Source source;
    source.dir.write("source/catalogue.ini", "[CPL]\nName=Coupling factors\nVersion=7.92\nFile=pkg/" + name +
                                                 "\nSHA256=" + packageSha() + "\n");
    source.dir.write("source/pkg/" + name, kPackage);
    UpdateAgent agent(source.program().string());
    agent.setDwndSettings(source.root().string(), source.target().string());
    const std::string path = agent.downloadUpdateFiles("CPL");
    EXPECT_EQ(path, (source.target() / "pkg" / name).string());
    EXPECT_EQ(readFile(path), kPackage);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(source.target() / "pkg")) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{name});
  }
}

// A removal of a refused part that the file system holds, as it holds one of gigabytes while it frees
// its blocks: until the window has been pumped three times meanwhile, or two seconds at most (for a
// removal on the window's thread, which no pump can reach).
namespace slowremoval {
std::mutex lock;
std::condition_variable pumped;
bool removing = false;
int pumpsMeanwhile = 0;
void remove(const char*) {
  std::unique_lock<std::mutex> guard(lock);
  removing = true;
  pumped.wait_for(guard, std::chrono::seconds(2), [] { return pumpsMeanwhile >= 3; });
  removing = false;
}
void pump() {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (removing) ++pumpsMeanwhile;
  }
  pumped.notify_all();
}
}  // namespace slowremoval

// A tampered package fetched on the window's thread: its part is removed off that thread while the
// window is pumped, and the refusal comes once it is gone.
TEST(UpdateAgentFolder, ARefusedPartIsRemovedWithTheWindowPumped) {
  Source source("PK-tampered", packageSha());
  UpdateAgent agent(source.program().string());
  agent.setDwndSettings(source.root().string(), source.target().string());
  platform::setRemovalHoldForTest(&slowremoval::remove);
  {
    windowthread::Scope window(&slowremoval::pump);
    try {
      agent.downloadUpdateFiles("CPL");
      ADD_FAILURE() << "a tampered package was accepted";
    } catch (const AgentError& e) {
      EXPECT_NE(std::string(e.what()).find("checksum"), std::string::npos) << e.what();
    }
    EXPECT_LE(windowthread::Scope::longestGapMs(), 200) << "the removal held the window";
  }
  platform::setRemovalHoldForTest(nullptr);
  EXPECT_GE(slowremoval::pumpsMeanwhile, 3) << "the window was not pumped while the part was removed";
  EXPECT_FALSE(anyPartFile(source.target())) << "the refusal came before the part was gone";
}

// A package of 256 MiB and a byte fetched on the window's thread: its checksum is read in steps of
// the one wait, which pump the window, and the update's Cancel pressed while it is read (the
// fetch is complete: the progress stands at 100) ends the download as a cancelled one, with no
// file left.
TEST(UpdateAgentFolder, TheChecksumOfALargePackageIsReadThroughTheOneWaitAndEndsOnCancel) {
  const std::string big((size_t{256} << 20) + 1, 'q');
  testsupport::TempDir shaDir;
  Source source(big, platform::download::sha256OfFile(shaDir.write("b", big).string()));
  UpdateAgent agent(source.program().string());
  agent.setDwndSettings(source.root().string(), source.target().string());
  int pumpsWhileChecked = 0;
  windowthread::Scope window([&] {
    if (agent.progressIndex() < 100) return;
    ++pumpsWhileChecked;
    agent.cancel();
  });
  try {
    agent.downloadUpdateFiles("CPL");
    ADD_FAILURE() << "the download cancelled during its checksum was kept";
  } catch (const AgentError& e) {
    EXPECT_STREQ(e.what(), "Canceled");
  }
  EXPECT_GE(pumpsWhileChecked, 1);
  EXPECT_FALSE(fs::exists(source.target() / "pkg/cpl.zip"));
  EXPECT_FALSE(anyPartFile(source.target()));
}

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// An update server named by a host name that the test's name server answers (in a network
// namespace of the test's own): the lookup is a wait of the transfer, through the one wait.
namespace named {

const char* const kHost = "updates.station.test";
// The longest time the window's thread may go without a pump in a lookup.
constexpr int64_t kLongestGapMs = 300;

platform::download::ServerSettings serverNamed(const sim::HttpFileServer& http) {
  platform::download::ServerSettings settings;
  settings.server = "http://" + std::string(kHost) + ":" + std::to_string(http.port()) + "/";
  return settings;
}

}  // namespace named

// A name server that takes the query and never answers: the update's Cancel, pressed in the check's
// lookup on the window's thread, ends the check within a second as a cancelled one, and the window
// is pumped throughout (libcurl's clean-up of a lookup under way would wait for the resolver's 10 s).
TEST(UpdateAgentNamedServer, CancelEndsTheChecksLookupOfANameThatIsNeverAnswered) {
  if (!testsupport::inNetworkNamespace()) return;
  sim::NameServer names(-1);
  Source source;
  sim::HttpFileServer http(source.root().string());
  UpdateAgent agent(source.program().string());
  int64_t cancelledAtUs = 0;
  windowthread::Scope scope([&] {
    if (cancelledAtUs == 0 && names.holding() > 0) {
      cancelledAtUs = platform::waits::steadyUs();
      agent.cancel();
    }
  });
  windowthread::Scope::restartGaps();
  EXPECT_THROW(agent.setDwndSettings(named::serverNamed(http), source.target().string()),
               platform::download::TransferCanceled);
  ASSERT_NE(cancelledAtUs, 0) << "the server's name was not looked up";
  EXPECT_LT(platform::waits::steadyUs() - cancelledAtUs, 1000 * 1000) << "the check went on after the Cancel";
  EXPECT_LE(windowthread::Scope::longestGapMs(), named::kLongestGapMs) << "the lookup held the window";
  EXPECT_TRUE(http.requests().empty());
}

// A name answered 300 ms late: the check and the package's download go on and succeed, the window
// pumped in the lookups. Then a name server that never answers: the update's Cancel ends the
// package's lookup on the download's worker (off the window's thread) at its next slice.
TEST(UpdateAgentNamedServer, ANameAnswered300msLateIsFetchedAndCancelEndsAWorkersLookup) {
  if (!testsupport::inNetworkNamespace()) return;
  Source source;
  sim::HttpFileServer http(source.root().string());
  UpdateAgent agent(source.program().string());
  {
    sim::NameServer names(300);
    names.add(named::kHost, "127.0.0.1");
    int pumpsInTheLookup = 0;
    windowthread::Scope scope([&] {
      if (names.holding() > 0) ++pumpsInTheLookup;
    });
    windowthread::Scope::restartGaps();
    const Clock::time_point start = Clock::now();
    agent.setDwndSettings(named::serverNamed(http), source.target().string());
    EXPECT_GE(Clock::now() - start, milliseconds(300));
    EXPECT_EQ(readFile(agent.downloadUpdateFiles("CPL")), kPackage);
    EXPECT_GE(names.queries(), 2);
    EXPECT_GE(pumpsInTheLookup, 6) << "the lookups held the window";
    EXPECT_LE(windowthread::Scope::longestGapMs(), named::kLongestGapMs) << "the lookup held the window";
    EXPECT_EQ(http.requests(), (std::vector<std::string>{"/catalogue.ini", "/pkg/cpl.zip"}));
  }
  fs::remove(source.target() / "pkg/cpl.zip");

  sim::NameServer names(-1);
  auto download = std::async(std::launch::async, [&] { return agent.downloadUpdateFiles("CPL"); });
  ASSERT_TRUE(names.waitHolding(5000)) << "the server's name was not looked up";
  const Clock::time_point cancelled = Clock::now();
  agent.cancel();
  try {
    download.get();
    FAIL() << "the cancelled download returned";
  } catch (const AgentError& e) {
    EXPECT_STREQ(e.what(), "Canceled");
  }
  // Off the window's thread the transfer asks the Cancel after every wait of a second at most.
  EXPECT_LT(Clock::now() - cancelled, milliseconds(2000)) << "the download waited for the lookup after the Cancel";
  EXPECT_FALSE(anyPartFile(source.target()));
  EXPECT_FALSE(fs::exists(source.target() / "pkg/cpl.zip"));
}

}  // namespace dltest
