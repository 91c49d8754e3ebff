#include "platform/download/updateagent.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "platform/download/netcalls.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/removal.h"
#include "platform/fs/readopen.h"
#include "platform/profile/tempfiles.h"
#include "platform/text/wholenumber.h"
#include "platform/waits/onewait.h"

namespace platform::download {

namespace updagent {

namespace fs = std::filesystem;

// A call of the agent's network and crypto library, loaded on the agent's first use of it; a
// library that cannot be loaded is the agent's error.
template <typename Call>
Call netCall(const char* name) {
  try {
    return reinterpret_cast<Call>(platform::ownLibrarySymbol(kNetCallsLibrary, name));
  } catch (const std::runtime_error& e) {
    throw AgentError(e.what());
  }
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string unescaped(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

bool isHex(const std::string& text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string lowerHex(const unsigned char* bytes, size_t size) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string bytesFromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// A relative file name of the catalogue that stays below the target folder.
bool safeRelative(const std::string& file) {
  if (file.empty() || file[0] == '/' || file[0] == '\\') return false;
  const fs::path path(file);
  for (const fs::path& part : path)
    if (part == "..") return false;
  return file.find(':') == std::string::npos;
}

std::string catalogueTooLarge(const std::string& name, size_t limit) {
  return "The update catalogue " + name + " is larger than " + std::to_string(limit) + " bytes";
}

// Why a file of the source folder cannot be opened, naming it.
AgentError cannotRead(const fs::path& path) {
  return AgentError("Cannot read " + path.string() + ": " + platform::lastReadOpenReason());
}

// Reads a catalogue file of the source folder, refusing one above limit bytes, and anything but a
// regular file without waiting on it (a named pipe under the name would hold the window until a
// writer came).
std::string readCatalogueFile(const fs::path& path, size_t limit) {
  platform::FileReadStream in(path.string());
  if (!in) throw cannotRead(path);
  std::string text(limit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A read that failed leaves the file cut: it is no catalogue.
  if (in.bad()) throw AgentError("Cannot read " + path.string() + ": " + in.error());
  const size_t got = static_cast<size_t>(in.gcount());
  if (got > limit) throw AgentError(catalogueTooLarge(path.filename().string(), limit));
  text.resize(got);
  return text;
}

// The SHA-256 of a file opened through the readers' opener, as talvirSha256Fd gives it; 0 when it
// cannot be opened.
int sha256Of(const std::string& path, unsigned char* digest, int (*afterChunk)(void*), void* user) {
  // Looked up before the open: a missing network library leaves no descriptor open.
  const auto hash = netCall<TalvirSha256Fd>("talvirSha256Fd");
  const int fd = platform::openFileForReading(path);
  if (fd < 0) return 0;
  const int hashed = hash(fd, digest, afterChunk, user);
  ::close(fd);
  return hashed;
}

// The temporary file beside a fetched file's name that the file lands in (named as every writer's
// temporary file, created new, a link found there never followed). Removed when it goes out of
// scope without having been given the file's name.
class PartFile {
 public:
  explicit PartFile(const fs::path& final) {
    platform::removeLeftTemporariesOf(final.string());
    const int fd = platform::createTemporaryFor(final.string(), 0644, path_);
    if (fd < 0) throw AgentError("Cannot write " + final.string() + ": " + std::strerror(errno));
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      ::close(fd);
      discard();
      throw AgentError("Cannot write " + final.string());
    }
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    if (file_ != nullptr) std::fclose(file_);
    discard();
  }
  FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  // Closes the file; false when what was written did not all reach it.
  bool close() {
    FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0;
  }
  // Gives the file the name final; false when it cannot be renamed.
  bool nameAs(const fs::path& final) {
    if (::rename(path_.c_str(), final.c_str()) != 0) return false;
    platform::releaseTemporary(path_);
    path_.clear();
    return true;
  }

 private:
  // Removes the file through the removal of a large file (a part may be of gigabytes): the part is
  // gone when the download has ended. Its name is released here, not on the removal's thread,
  // which may outlive the program's state.
  void discard() {
    if (path_.empty()) return;
    std::error_code ignored;
    platform::removeFile(path_, ignored);
    platform::releaseTemporary(path_);
    path_.clear();
  }
  std::string path_;
  FILE* file_ = nullptr;
};

}  // namespace updagent

std::vector<CatalogueEntry> parseCatalogue(const std::string& text) {
  std::vector<CatalogueEntry> entries;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = updagent::trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3)
        throw AgentError("Catalogue line " + std::to_string(number) + ": bad group header");
      entries.emplace_back();
      entries.back().group = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || entries.empty())
      throw AgentError("Catalogue line " + std::to_string(number) + ": expected key=value in a group");
    const std::string key = updagent::trimmed(line.substr(0, equals));
    const std::string value = updagent::unescaped(updagent::trimmed(line.substr(equals + 1)));
    CatalogueEntry& e = entries.back();
    if (key == "Name")
      e.info.name = value;
    else if (key == "Version")
      e.info.version = value;
    else if (key == "File")
      e.file = value;
    else if (key == "SHA256")
      e.sha256 = value;
    else if (key.rfind("New.", 0) == 0)
      e.info.notes[key.substr(4)].push_back(value);
    else if (key == "Note.WindowTitel")
      e.note.windowTitel = value;
    else if (key == "Note.Titel")
      e.note.titel = value;
    else if (key == "Note.File")
      e.note.file = value;
    else if (key == "Note.Subsection")
      e.note.subsection = value;
    else if (key == "Note.Text")
      e.note.text = value;
    else if (key == "Licence.Title")
      e.licence.title = value;
    else if (key == "Licence.Text")
      e.licence.text = value;
    else
      throw AgentError("Catalogue line " + std::to_string(number) + ": unknown key \"" + key + "\"");
  }
  for (const CatalogueEntry& e : entries) {
    if (!e.file.empty() && !updagent::safeRelative(e.file))
      throw AgentError("Catalogue group " + e.group + ": file \"" + e.file + "\" leaves the update folder");
    if (!e.file.empty() && !updagent::isHex(e.sha256, 64))
      throw AgentError("Catalogue group " + e.group + ": missing or malformed SHA256");
  }
  return entries;
}

std::string sha256OfFile(const std::string& path) {
  unsigned char digest[32];
  if (updagent::sha256Of(path, digest, nullptr, nullptr) != 1) return std::string();
  return updagent::lowerHex(digest, sizeof digest);
}

bool verifyEd25519(const std::string& data, const std::string& signatureHex, const std::string& publicKeyHex) {
  const std::string signatureText = updagent::trimmed(signatureHex);
  if (!updagent::isHex(signatureText, 128) || !updagent::isHex(publicKeyHex, 64)) return false;
  const std::string key = updagent::bytesFromHex(publicKeyHex);
  const std::string signature = updagent::bytesFromHex(signatureText);
  return updagent::netCall<TalvirVerifyEd25519>("talvirVerifyEd25519")(
             reinterpret_cast<const unsigned char*>(data.data()), data.size(),
             reinterpret_cast<const unsigned char*>(signature.data()),
             reinterpret_cast<const unsigned char*>(key.data())) == 1;
}

struct UpdateAgent::Impl {
  bool folderForm = false;
  std::string source;
  ServerSettings server;
  long proxyPort = 0;  // checked when the server settings are handed over
  std::mutex mutex;
  std::string lastRelative;

  std::string baseUrl() const {
    std::string url = server.server;
    if (url.find("://") == std::string::npos) url = "ftp://" + url;
    if (url.back() != '/') url += '/';
    return url;
  }
};

namespace updagent {

struct Transfer {
  std::string name;  // what the errors name
  FILE* file = nullptr;
  std::string* text = nullptr;
  size_t maxText = 0;  // text only: more is refused
  std::atomic<int>* progress = nullptr;
  std::atomic<bool>* cancelled = nullptr;
  const TransferLimits* limits = nullptr;
  // The wait of the thread that runs the transfer: on the window's thread it pumps the window and
  // ends on a Stop, a dialog's Cancel or the close.
  platform::waits::Wait* wait = nullptr;
  bool started = false;
  int64_t windowStart = 0;
  int64_t windowBytes = 0;
  bool tooLarge = false;
  bool tooSlow = false;

  int64_t now() const {
    if (limits && limits->clockMs) return limits->clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // Ends the transfer (true) when a full window brought less than the minimum rate.
  bool slowerThanMinimum(int64_t done) {
    if (!limits || limits->minBytesPerSecond <= 0 || limits->rateWindowMs <= 0) return false;
    const int64_t at = now();
    if (!started) {
      started = true;
      windowStart = at;
      windowBytes = done;
      return false;
    }
    const int64_t elapsed = at - windowStart;
    if (elapsed < limits->rateWindowMs) return false;
    if ((done - windowBytes) * 1000 < limits->minBytesPerSecond * elapsed) {
      tooSlow = true;
      return true;
    }
    windowStart = at;
    windowBytes = done;
    return false;
  }

  std::string slowText() const {
    return "The transfer of " + name + " is too slow (less than " + std::to_string(limits->minBytesPerSecond) +
           " bytes/s for " + std::to_string(limits->rateWindowMs / 1000) + " s)";
  }
};

size_t onData(const char* data, size_t bytes, void* user) {
  Transfer* t = static_cast<Transfer*>(user);
  if (t->text) {
    if (t->text->size() + bytes > t->maxText) {
      t->tooLarge = true;
      return 0;
    }
    t->text->append(data, bytes);
    return bytes;
  }
  return std::fwrite(data, 1, bytes, t->file);
}

bool cancelledOrEnded(const Transfer& t) { return (t.cancelled && t.cancelled->load()) || (t.wait && t.wait->ended()); }

int onProgress(int64_t total, int64_t done, void* user) {
  Transfer* t = static_cast<Transfer*>(user);
  if (cancelledOrEnded(*t)) return 1;
  if (t->slowerThanMinimum(done)) return 1;
  if (t->progress && total > 0) t->progress->store(static_cast<int>(done * 100 / total));
  return 0;
}

// The transfer waits for the network in slices no longer than the window's next pump allows (a
// second off the window's thread, where only the update's Cancel is asked).
int waitSliceMs(void* user) {
  const Transfer* t = static_cast<const Transfer*>(user);
  return t->wait ? t->wait->sliceOf(1000) : 1000;
}

int afterWait(void* user) {
  Transfer* t = static_cast<Transfer*>(user);
  if (t->wait) t->wait->check();
  return cancelledOrEnded(*t) ? 1 : 0;
}

// Whether a proxy address ends its host with a port of its own ("http://proxy:3128/").
bool namesPort(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  std::string host = url.substr(start, url.find_first_of("/?#", start) - start);
  host = host.substr(host.find('@') + 1);  // user information, if any
  const size_t colon = host.rfind(':');
  if (colon == std::string::npos || colon + 1 == host.size() || host.find(']', colon) != std::string::npos)
    return false;
  for (size_t i = colon + 1; i < host.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(host[i]))) return false;
  return true;
}

// Fetches url into text or file; throws AgentError with the transfer's reason.
void fetch(const UpdateAgent::Impl& impl, const std::string& url, Transfer& transfer) {
  const auto fetchUrl = netCall<TalvirFetchUrl>("talvirFetchUrl");
  const ServerSettings& s = impl.server;
  const bool proxy = s.useProxy && !s.proxyUrl.empty();
  TalvirUrlRequest request{};
  request.url = url.c_str();
  request.user = s.user.c_str();
  request.password = s.password.c_str();
  request.proxy = proxy ? s.proxyUrl.c_str() : "";
  request.proxyPort = impl.proxyPort;
  request.proxyUser = proxy ? s.proxyUser.c_str() : "";
  request.proxyPassword = s.proxyPassword.c_str();
  request.onData = onData;
  request.onProgress = onProgress;
  request.waitSliceMs = waitSliceMs;
  request.afterWait = afterWait;
  request.context = &transfer;
  char error[512] = "";
  platform::waits::Wait wait;
  transfer.wait = &wait;
  const int outcome = fetchUrl(&request, error, sizeof error);
  transfer.wait = nullptr;
  if (outcome == kTalvirUrlNoSession) throw AgentError("Can't initiate update");
  if (transfer.tooSlow) throw AgentError(transfer.slowText());
  if (transfer.tooLarge) throw AgentError(catalogueTooLarge(transfer.name, transfer.maxText));
  if (outcome == kTalvirUrlAborted) throw TransferCanceled();
  if (outcome != kTalvirUrlDone) throw AgentError(std::string(error) + " (" + url + ")");
}

// Copies a file of the source folder in chunks, with progress and cancel. Each chunk is a step of
// the one wait: on the window's thread the window is pumped between chunks, and a Stop, a
// dialog's Cancel or the close ends the copy as the update's Cancel does.
void copyFromFolder(const fs::path& from, FILE* to, Transfer& transfer) {
  std::error_code ec;
  // Only a regular file is opened: a named pipe under the name would hold the open.
  platform::FileReadStream in(from.string());
  if (!in) throw cannotRead(from);
  const uintmax_t total = fs::file_size(from, ec);
  uintmax_t done = 0;
  char buffer[65536];
  platform::waits::Wait wait;
  transfer.wait = &wait;
  struct Release {
    Transfer& t;
    ~Release() { t.wait = nullptr; }
  } release{transfer};
  while (in) {
    wait.check();
    if (cancelledOrEnded(transfer)) throw TransferCanceled();
    in.read(buffer, sizeof buffer);
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > 0 && std::fwrite(buffer, 1, got, to) != got) throw AgentError("Cannot write the update file");
    done += got;
    if (total > 0) transfer.progress->store(static_cast<int>(done * 100 / total));
    if (transfer.slowerThanMinimum(static_cast<int64_t>(done))) throw AgentError(transfer.slowText());
  }
  // A read that failed would leave the copy cut.
  if (in.bad()) throw AgentError("Cannot read " + from.string() + ": " + in.error());
}

// The SHA-256 of a fetched file, read in chunks, each a step of the one wait (as copyFromFolder's);
// "" when it cannot be read. The update's Cancel, a Stop, a dialog's Cancel or the close ends it
// (TransferCanceled).
std::string sha256OfPart(const std::string& path, Transfer& transfer) {
  platform::waits::Wait wait;
  transfer.wait = &wait;
  const auto afterChunk = [](void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    t->wait->check();
    return cancelledOrEnded(*t) ? 1 : 0;
  };
  struct Release {
    Transfer& t;
    ~Release() { t.wait = nullptr; }
  } release{transfer};
  unsigned char digest[32];
  const int hashed = sha256Of(path, digest, afterChunk, &transfer);
  if (hashed < 0) throw TransferCanceled();
  return hashed == 1 ? lowerHex(digest, sizeof digest) : std::string();
}

}  // namespace updagent

long proxyPortNumber(const ServerSettings& s) {
  if (!s.useProxy || s.proxyUrl.empty()) return 0;
  const std::string text = updagent::trimmed(s.proxyPort);
  if (text.empty()) {
    if (updagent::namesPort(s.proxyUrl)) return 0;
    throw AgentError("The proxy port \"\" (Proxy_Port of the update settings) is empty and the proxy address " +
                     s.proxyUrl + " names none: set a port number from 1 to 65535");
  }
  bool digits = true;
  for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  const std::optional<long> port = digits ? wholeNumber<long>(std::strtod(text.c_str(), nullptr)) : std::nullopt;
  if (!port || *port < 1 || *port > 65535)
    throw AgentError("The proxy port \"" + s.proxyPort +
                     "\" (Proxy_Port of the update settings) is not a port number from 1 to 65535");
  return *port;
}

UpdateAgent::UpdateAgent(std::string programFolder)
    : programFolder_(std::move(programFolder)), impl_(std::make_unique<Impl>()) {}

UpdateAgent::~UpdateAgent() = default;

void UpdateAgent::setCatalogueKey(const std::string& publicKeyHex) { catalogueKey_ = publicKeyHex; }

void UpdateAgent::setTransferLimits(TransferLimits limits) { limits_ = std::move(limits); }

bool UpdateAgent::isFolderForm() const { return impl_->folderForm; }

void UpdateAgent::setDwndSettings(const std::string& source, const std::string& target) {
  impl_->folderForm = true;
  impl_->source = source;
  target_ = target;
  loadCatalogue();
}

void UpdateAgent::setDwndSettings(const ServerSettings& server, const std::string& target) {
  const long proxyPort = proxyPortNumber(server);
  impl_->folderForm = false;
  impl_->server = server;
  impl_->proxyPort = proxyPort;
  target_ = target;
  loadCatalogue();
}

void UpdateAgent::loadCatalogue() {
  std::string text, signature;
  const bool wantSignature = !catalogueKey_.empty();
  if (impl_->folderForm) {
    const updagent::fs::path folder = impl_->source;
    text = updagent::readCatalogueFile(folder / "catalogue.ini", limits_.maxCatalogueBytes);
    if (wantSignature) signature = updagent::readCatalogueFile(folder / "catalogue.ini.sig", limits_.maxCatalogueBytes);
  } else {
    const auto fetchText = [this](const std::string& name, std::string& into) {
      updagent::Transfer transfer;
      transfer.name = name;
      transfer.text = &into;
      transfer.maxText = limits_.maxCatalogueBytes;
      transfer.cancelled = &cancelled_;
      transfer.limits = &limits_;
      updagent::fetch(*impl_, impl_->baseUrl() + name, transfer);
    };
    fetchText("catalogue.ini", text);
    if (wantSignature) fetchText("catalogue.ini.sig", signature);
  }
  if (wantSignature && !verifyEd25519(text, signature, catalogueKey_))
    throw AgentError("The update catalogue's signature does not verify");
  catalogue_ = parseCatalogue(text);

  // fetchagent.xml names the groups, in catalogue order.
  pugi::xml_document xml;
  pugi::xml_node root = xml.append_child("fetchagent");
  for (const CatalogueEntry& e : catalogue_) root.append_child("Package").append_attribute("Name") = e.group.c_str();
  xml.save_file((updagent::fs::path(programFolder_) / "fetchagent.xml").c_str());
}

const CatalogueEntry& UpdateAgent::entry(const std::string& group) const {
  for (const CatalogueEntry& e : catalogue_)
    if (e.group == group) return e;
  throw AgentError("No package " + group + " on the update source");
}

int UpdateAgent::getUpdateInfo(const std::string& group, const std::string&, UpdateInfo& info, AdditionalNote& note,
                               LicenseNote& licence) {
  const CatalogueEntry& e = entry(group);
  if (impl_->folderForm && !e.file.empty()) {
    const updagent::fs::path file = updagent::fs::path(impl_->source) / e.file;
    const int fd = platform::openFileForReading(file.string());
    if (fd < 0) throw updagent::cannotRead(file);
    ::close(fd);
  }
  info = e.info;
  note = e.note;
  licence = e.licence;
  return 0;
}

std::string UpdateAgent::downloadUpdateFiles(const std::string& group) {
  const CatalogueEntry& e = entry(group);
  if (e.file.empty()) throw AgentError("No file for package " + group);
  const updagent::fs::path final = updagent::fs::path(target_) / e.file;
  std::error_code ec;
  updagent::fs::create_directories(final.parent_path(), ec);
  progress_.store(0);
  updagent::PartFile part(final);
  updagent::Transfer transfer;
  transfer.name = e.file;
  transfer.limits = &limits_;
  transfer.file = part.file();
  transfer.progress = &progress_;
  transfer.cancelled = &cancelled_;
  if (impl_->folderForm)
    updagent::copyFromFolder(updagent::fs::path(impl_->source) / e.file, part.file(), transfer);
  else
    updagent::fetch(*impl_, impl_->baseUrl() + e.file, transfer);
  const bool written = part.close();
  std::string expected = e.sha256;
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!written || updagent::sha256OfPart(part.path(), transfer) != expected)
    throw ChecksumError("The checksum of " + e.file + " does not match");
  if (!part.nameAs(final)) throw AgentError("Cannot write " + final.string());
  progress_.store(100);
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->lastRelative = e.file;
  }
  return final.string();
}

std::string UpdateAgent::lastRelativeLocation() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->lastRelative;
}

}  // namespace platform::download
