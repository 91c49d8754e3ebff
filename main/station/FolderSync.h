#pragma once
#include <functional>
#include <string>
#include <vector>

// What a synchronisation tells and asks its window.
struct SyncCallbacks {
  // A message with the stop icon.
  std::function<void(const std::string& text)> error;
  // The name of a file about to be copied (the progress window shows it); may be empty.
  std::function<void(const std::string& name)> announce;
  // True once the user has closed the progress window; checked before every entry and step.
  std::function<bool()> cancelled;
  // Dispatches the window messages waiting (keeps the progress window alive); may be empty.
  std::function<void()> pump;
};

// Copies between the program folder and the synchronisation path (a shared folder). Copies keep the
// source's last-write time, so "newer" compares the times the files had where they were written.
// Roots are folders of this machine or as the settings write them (drive letter, '\'); relative
// folders are written the station's way ("\Data\Scripts" or "Data\Scripts").
class FolderSync {
 public:
  explicit FolderSync(SyncCallbacks callbacks);

  // Copies every file below sourceRoot + relativeFolder to the same place below destinationRoot
  // when the destination is missing, when onlyNewer is off, or when the source's last-write time is
  // later. Names containing ".db" or ".DB" are skipped. With backup, a file directly in the folder
  // is first saved by BackupFile (sub-folders are walked without backups). True when a file directly
  // in the folder was copied or a copy failed; false when nothing was copied, the walk was
  // cancelled or a folder is missing (with its message).
  bool SynchronizeFolder(const std::string& sourceRoot, const std::string& relativeFolder,
                         const std::string& destinationRoot, bool backup, bool onlyNewer);
  // Copies one file when the destination is missing or older; false only when the source file or
  // the destination root is missing (with its message).
  bool SynchronizeFileList(const std::string& sourceRoot, const std::string& relativeFolder,
                           const std::string& fileName, const std::string& destinationRoot, bool backup);
  // Saves a destination file about to be overwritten below the program folder's Data-Backup, in the
  // same relative folder; nothing when the file does not exist.
  void BackupFile(const std::string& destinationFile, const std::string& relativeFolder, const std::string& fileName);

  // The write station's copy to the synchronisation path: the four data folders, the seven data
  // files and the entries of fileList (";"-separated) that lie below the program folder, in this
  // order, each step only while the synchronisation is not cancelled.
  void WriteSet(const std::string& updatePath, const std::string& fileList);
  // A read: the same set from the synchronisation path into the program folder, with backups of
  // overwritten files, fileList entries only below Data\; nothing else of the shared folder
  // (programs, plug-ins, Utils) is read. True when any file was copied.
  bool ReadSet(const std::string& updatePath, const std::string& fileList, bool onlyNewer);

  // The relative folder (ending in '/') and name of a file list entry below the program folder
  // (full path, or ".\" for the program folder); false for anything outside it.
  static bool ProgramRelative(const std::string& entry, std::string& relativeFolder, std::string& fileName);

  // The write set's folders and files, in order, relative to the program folder.
  static const std::vector<std::string>& WriteSetFolders();
  static const std::vector<std::string>& WriteSetFiles();

  // [SyncSingle] FileList of updatesetting.ini, read whole (the single-file dialog's list can be
  // long; a cut would lose entries).
  static std::string StoredFileList();

  // Files copied since construction.
  int copiedFiles() const { return copied_; }

 private:
  bool walk(const std::string& sourceRoot, const std::string& relative, const std::string& destinationRoot, bool backup,
            bool onlyNewer, bool quietMissing);
  // 1 copied, 0 not needed, -1 failed (with its message).
  int copyFile(const std::string& source, const std::string& destination, const std::string& relative,
               const std::string& name, bool backup, bool onlyNewer);
  bool cancelled() const { return callbacks_.cancelled && callbacks_.cancelled(); }
  void error(const std::string& text) const;

  SyncCallbacks callbacks_;
  int copied_ = 0;
};
