#pragma once
#include <string>

// The support department's archive: the log files, the user's coupling data and the station's
// configuration, with the T790's logs when the T790 is up, packed into the password-protected
// "Troubleshooting.zip" in the program folder and copied to the user's desktop.

// What the collection needs beside the program folder's files.
struct TroubleshootingSources {
  bool t790Initialized = false;
  std::string t790QuotedAddress;  // the T790's address in double quotes
  std::string desktopFolder;      // where the copy of the archive goes
  std::string password;           // empty: the archive is written without a password
  int fetchLimitMs = 120000;      // the T790 log fetch script is killed after this time
};

// Collects everything into the archive and returns the text of the closing information box.
std::string CollectTroubleshootingData(const TroubleshootingSources& sources);

// The user's desktop folder: $XDG_DESKTOP_DIR, else the folder "Desktop" in the home folder.
std::string TroubleshootingDesktopFolder();

// The support archive password, a setting of the registry store ([Support] "ArchivePassword");
// empty when it is not set.
std::string TroubleshootingArchivePassword();
