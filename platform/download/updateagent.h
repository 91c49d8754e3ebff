#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The download agent of the software update. It reads our package catalogue ("catalogue.ini")
// from an update server (ftp, ftps, http, https, optionally through a proxy) or from a folder,
// keeps the program folder's fetchagent.xml naming its groups, and fetches one group's file into
// a target folder. Every fetched file lands in a temporary file beside its name, named as every
// writer's temporary file (platform/profile/tempfiles.h; always created afresh, never through a link
// found there), and is renamed only after its SHA-256 matched the catalogue; a mismatch deletes it.
// A catalogue larger than the limit is refused, and a transfer slower than the minimum rate is
// ended with an error. When a catalogue key is set the catalogue's Ed25519 signature
// ("catalogue.ini.sig", hex) must verify as well.
//
// A transfer from a server waits through the one wait of its thread: on the window's thread it
// pumps the window at least every 50 ms and ends, as cancel() ends it (TransferCanceled), on a
// Stop, a dialog's Cancel or the window's close, however long the server (or the name server asked
// for its host name) stays silent.
//
// Catalogue format (one section per group, values on one line, "\n" standing for a line break):
//   [CPL]
//   Name=Coupling factors           Version=7.92            File=cpl.zip (relative, '/' allowed)
//   SHA256=<64 hex digits>
//   New.<heading>=<line>            (repeatable: the notes, in heading order)
//   Note.WindowTitel= Note.Titel= Note.File= Note.Subsection= Note.Text=
//   Licence.Title= Licence.Text=
namespace platform::download {

// An error of the agent; what() is the text the update boxes show.
class AgentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fetched file whose SHA-256 does not match the catalogue (the file has been deleted).
class ChecksumError : public AgentError {
 public:
  using AgentError::AgentError;
};

// A transfer that cancel() or the end of its thread's wait ended ("Canceled").
class TransferCanceled : public AgentError {
 public:
  TransferCanceled() : AgentError("Canceled") {}
};

struct UpdateInfo {
  std::string name;
  std::string version;
  std::map<std::string, std::vector<std::string>> notes;
};

struct AdditionalNote {
  std::string windowTitel, titel, file, subsection, text;
};

struct LicenseNote {
  std::string title, text;
};

// The update server's account and the proxy handed over by online methods.
struct ServerSettings {
  std::string server;  // URL or host name (no scheme: ftp)
  std::string user, password;
  // proxyPort is the setting's text: a port number from 1 to 65535, or empty when proxyUrl names
  // its port; the server form of setDwndSettings refuses another with an AgentError naming it.
  std::string proxyUrl, proxyPort, proxyUser, proxyPassword;
  bool useProxy = false;
};

// The proxy port the transfers of the server settings go through: 0 without a proxy (or when
// proxyUrl names its port and proxyPort is empty). A proxyPort that is no port number from 1 to
// 65535 (blanks around it aside) is refused with an AgentError naming the value and the setting,
// the text the update boxes show.
long proxyPortNumber(const ServerSettings& server);

// One package of the catalogue.
struct CatalogueEntry {
  std::string group;
  UpdateInfo info;
  AdditionalNote note;
  LicenseNote licence;
  std::string file;
  std::string sha256;
};

// Parses a catalogue text; throws AgentError naming the line of a malformed entry.
std::vector<CatalogueEntry> parseCatalogue(const std::string& text);

// SHA-256 of a file as 64 lower-case hex digits; empty when the file cannot be read.
std::string sha256OfFile(const std::string& path);

// Whether signatureHex (128 hex digits) is an Ed25519 signature of data under publicKeyHex (64).
bool verifyEd25519(const std::string& data, const std::string& signatureHex, const std::string& publicKeyHex);

// Limits of the agent's transfers. A transfer (catalogue or package) that brings fewer than
// minBytesPerSecond on average over a window of rateWindowMs is ended as too slow.
struct TransferLimits {
  size_t maxCatalogueBytes = 1024 * 1024;
  int64_t minBytesPerSecond = 1024;
  int64_t rateWindowMs = 60000;
  // Milliseconds of a steady clock; empty: the system's steady clock.
  std::function<int64_t()> clockMs;
};

class UpdateAgent {
 public:
  // programFolder: where fetchagent.xml is kept.
  explicit UpdateAgent(std::string programFolder);
  ~UpdateAgent();
  UpdateAgent(const UpdateAgent&) = delete;
  UpdateAgent& operator=(const UpdateAgent&) = delete;

  // Signature check of every later catalogue (empty: none).
  void setCatalogueKey(const std::string& publicKeyHex);
  // Limits of every later transfer.
  void setTransferLimits(TransferLimits limits);

  // Folder form: reads from source, writes into target. Reads the catalogue and rewrites
  // fetchagent.xml; throws AgentError when it cannot.
  void setDwndSettings(const std::string& source, const std::string& target);
  // Server form, likewise.
  void setDwndSettings(const ServerSettings& server, const std::string& target);

  bool isFolderForm() const;

  // Fills the records of the group; throws AgentError when the group is not in the catalogue or,
  // in the folder form, its file cannot be read.
  int getUpdateInfo(const std::string& group, const std::string& currentVersion, UpdateInfo& info, AdditionalNote& note,
                    LicenseNote& licence);
  // Fetches the group's file into the target folder and gives its local path; throws AgentError
  // (the transfer's failure, a checksum mismatch or a cancel).
  std::string downloadUpdateFiles(const std::string& group);

  // Percent of the current transfer (0..100), readable from any thread.
  int progressIndex() const { return progress_.load(); }
  // Aborts the current and every later transfer until clearCancel.
  void cancel() { cancelled_.store(true); }
  void clearCancel() { cancelled_.store(false); }
  bool cancelled() const { return cancelled_.load(); }
  // The location of the last downloaded file relative to the target folder ('/' separators).
  std::string lastRelativeLocation() const;
  const std::string& targetFolder() const { return target_; }

  struct Impl;

 private:
  void loadCatalogue();
  const CatalogueEntry& entry(const std::string& group) const;

  std::string programFolder_;
  std::string target_;
  std::string catalogueKey_;
  TransferLimits limits_;
  std::unique_ptr<Impl> impl_;
  std::vector<CatalogueEntry> catalogue_;
  std::atomic<int> progress_{0};
  std::atomic<bool> cancelled_{false};
};

}  // namespace platform::download
