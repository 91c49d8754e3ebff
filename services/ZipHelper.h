#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct zip;  // libzip's archive

// Packs a folder tree into a zip archive and unpacks an archive into a folder, with an optional
// password. Entries are stored under their path relative to the root path (the parent of the
// packed folder), so packing Export\Data\ stores Data/Init/a.ini. Unpacking checks every entry
// before it writes anything and refuses the whole archive when one entry's name is absolute (a
// leading separator or a drive letter), climbs out of the destination with "..", leads out of it
// through a link already in the destination, cannot be placed there (a file stands where its
// folder goes, or a folder where it goes) or unpacks to more than the size limits. Entries are
// streamed into a folder beside the destination and moved into place once every one is written, so
// a refused archive leaves the destination as it was. Failures are shown through ShowAppMessage
// and logged.
class CZipHelper {
 public:
  CZipHelper();

  // Progress of Unzip, which may run on a worker thread while another thread watches these.
  std::atomic<int> totalEntries{0};
  std::atomic<int> entriesDone{0};
  std::atomic<bool> finished{false};

  // Encryption written for a password: traditional zip encryption (what existing stations read)
  // unless set to AES-256. Reading understands both.
  bool writeAes = false;

  // Unpacking refuses an archive with an entry larger than maxEntrySize or with entries larger
  // than maxTotalSize together (uncompressed sizes); an entry that unpacks to more than its
  // stated size fails while it is written.
  uint64_t maxEntrySize = uint64_t{1} << 30;
  uint64_t maxTotalSize = uint64_t{4} << 30;

  // folder ends with a separator; true when the archive was written completely.
  bool CompressFolder(const std::string& folder, const std::string& archivePath, const std::string& password);
  // true when every entry was unpacked.
  bool Unzip(const std::string& archivePath, const std::string& destination, const std::string& password);

  // Steps of CompressFolder.
  bool OpenForCreate(zip*& archive, const std::string& path);
  bool AddFile(zip* archive, const std::string& filePath);
  bool AddFolder(zip* archive, const std::string& folder);
  // The folder's parent, with its trailing separator ("C:\Export\Data\" -> "C:\Export\").
  static std::string GetParentFolder(const std::string& folder);
  // The root path shared by all packings of the process.
  static void SetRootPath(const std::string& root);
  static std::string GetRootPath();

 private:
  std::string password_;
  int added_ = 0;
};
