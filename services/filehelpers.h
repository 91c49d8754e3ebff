#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Program folder, text file, folder and listing helpers. Paths may be written the Windows way
// ("Data\Init\x.ini", relative to the program folder, '\' separators); every helper takes them
// through platform::resolvePath. Text files hold CR LF line breaks; in memory a line break is "\n".

// --- Program folder and environment.

// The program folder with a trailing '/'.
void GetAppDirectory(std::string& folder);
void GetModuleDirectory(std::string& folder);
// Program folder + "Data\Init\" (and so on) + file name, as a path of this machine.
std::string GetInitDataPath(const std::string& fileName);
std::string GetCplDbPath(const std::string& fileName);
std::string GetMergeDataPath(const std::string& fileName);
std::string GetLimitsPath(const std::string& fileName);
void SetWorkingDirectory(const std::string& folder);
// The name of the logged-on user; false (name untouched) when it cannot be found.
bool GetNetworkUserName(std::string& name);

// --- Text files and per-site texts.

// Appends every line of the file (without its line break) followed by "\n" to text. When the file
// cannot be opened, the system's message is written to "FileNotOpen.txt" in the program folder
// and the result is false.
bool ReadTextFile(const std::string& path, std::string& text);
// As ReadTextFile, but each line loses the blanks around its first "=" and then around its first
// ","; an open failure only gives false.
bool ReadIniText(const std::string& path, std::string& text);
// Writes the text with every "\n" as CR LF, replacing the file through a temporary file and a
// rename; false when it cannot be written.
bool WriteTextFile(const std::string& path, const std::string& text);
// Appends the quoted name after every "Name=" of the file to list.
void ReadQuotedNames(const std::string& path, std::vector<std::string>& list);
// The value of key in section of Data\Init\SpecialUserEntries.ini (at most 198 characters),
// split at "*": one piece as it is, several each followed by "\n".
std::string GetSpecialUserEntry(const std::string& section, const std::string& key, const std::string& defaultText);
// The same with at most 509 characters; every piece followed by "\n".
std::string GetSpecialUserEntryList(const std::string& section, const std::string& key, const std::string& defaultText);

// --- Folders.

// True when folder holds an entry (file or folder) of that name; wildcards '*' and '?' allowed.
bool FileExistsInFolder(const std::string& folder, const std::string& fileName);
// Removes trailing separators (see the rule in the source).
void StripTrailingSlashes(std::string& path);
// Creates the folders of relativePath below base; a last component without a trailing separator
// is a file name and is not created.
void CreatePath(const std::string& base, const std::string& relativePath);
void DeleteDirectoryContents(const std::string& folder);
void DeleteDirectory(const std::string& folder);
void DeleteFolderFiles(const std::string& folder);
void CopyFolderContents(const std::string& source, const std::string& target, bool recurse);
// Makes the station's working copy of a delivered file when it is missing, or when it is empty while
// the delivered file is not: that is what a copy cut off by a full disk at an earlier start left,
// never a file the station made. Any other working file is the station's own and stays as it is.
// The copy is made as the results are moved (a temporary file beside the name, flushed to the disk,
// then named), so a cut-off copy never stands under the name. True when a copy was made; a copy
// that fails is logged and leaves no file.
bool prepareWorkingCopy(const std::string& delivered, const std::string& working);
// Moves a run's result files into target without replacing a stored file: a name that is taken
// gets a counter letter G..Z before its extension ("res.txt" -> "resG.txt" -> "resH.txt"). When
// all letters are taken the file stays in source (message "TOO many result files for this phone
// existing!"). Each file is copied to a temporary file beside its new name and renamed once it is
// whole, so a result file is whole under its name or not there; a copy that fails (a full disk)
// keeps that file and the later ones in source and is told in an error box, which the log records.
// source is deleted at the end unless something could not be moved. The temporary files that a
// move killed part-way left in a folder it moves into are removed first, where they can be told
// left over; another station's that share the folder stay (see platform::removeDeadTemporaries).
void MoveResultFolder(const std::string& source, const std::string& target, bool recurse);

// Creates every folder along an absolute path, parent first; the result is that of the last
// creation (false when it existed already).
bool CreateFolderPath(const std::string& path);
bool FileOrFolderExists(const std::string& path, bool folder);

// --- Pictures, listings.

// Picture format code by the first of ".JPG" 3, ".GIF" 2, ".TGA" 5, ".PCX" 6, ".WBMP" 7,
// ".WMF" 8, ".ICO" 4 found in the upper-cased name; else 1 (bitmap).
int GetImageTypeFromExtension(const std::string& fileName);
// The size a picture is resampled to so that it fits the box with its aspect ratio kept; with
// small set and a width of at most 165 the box is 184 x 232.
void ScaleImageToFitSize(int width, int height, int boxWidth, int boxHeight, bool small, int& newWidth, int& newHeight);
// The date column of a directory listing line for a last-write time: " Jan 05 13:07 " when it
// lies at most 356 whole days before now (or later), else " Jan 05 2005 ". Local time.
std::string FormatListingDate(std::time_t lastWrite, std::time_t now);
std::string FormatListingDate(std::time_t lastWrite);

// --- Message pump.

// The window layer installs the pump: it dispatches the messages waiting on the calling thread and
// returns true when there was any. Without it the pump does nothing.
using MessagePumpHook = std::function<bool()>;
MessagePumpHook setMessagePumpHook(MessagePumpHook hook);
void PumpPendingMessages();

// A manual-reset event that WaitWithMessageLoop waits for, set by any thread. Its descriptor is
// readable while it is set, so that the one wait (platform/waits/onewait.h) can wait for it.
class WaitableEvent {
 public:
  WaitableEvent();
  ~WaitableEvent();
  WaitableEvent(const WaitableEvent&) = delete;
  WaitableEvent& operator=(const WaitableEvent&) = delete;
  void set();
  void reset();
  bool isSet() const;
  // Waits up to timeoutMs for the event, never pumping; true when it is set.
  bool wait(uint32_t timeoutMs) const;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

// Waits for the event through the one wait: on the window's thread the window is pumped at least
// every 50 ms, and a Stop, a dialog's Cancel or the close ends the wait early (a wait begun after
// the Stop lasts at most a second); elsewhere one plain wait. True when the event was set (or the
// wait failed), false on time-out or when the wait was ended.
bool WaitWithMessageLoop(const WaitableEvent& event, uint32_t timeoutMs);
// The same for a period of a poll that animates a window; true when the event is set.
bool WaitPumpingMessages(const WaitableEvent& event, uint32_t periodMs);
