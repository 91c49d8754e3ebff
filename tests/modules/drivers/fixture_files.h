#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

// Writers of the station's data files for driver tests: a test describes a file as plain text lines
// and the writer stores it as the station would (bytes in the Windows code page, each line
// scrambled with the data-file scrambler where the station's file is scrambled).
//
// Paths are given as the system writes them, relative to a program folder ("Data\\Init\\x.ini");
// folders that exist already under another letter case are reused, so "Data\\init" and
// "Data\\Init" land in one folder, as on Windows.
namespace fixtures {

// UTF-8 text as bytes in the Windows code page 1252: "§" becomes the single byte 0xA7, "µ" 0xB5,
// "ä" 0xE4 ... Bytes that are no valid UTF-8 sequence ("\xA7" written directly) pass unchanged, as
// do characters the code page lacks (kept as their UTF-8 bytes).
std::string cp1252(const std::string& utf8);

// One line scrambled with the data-file key (the scrambler is its own inverse). The default key is
// the station's default data-file key.
std::string scrambleLine(const std::string& line, const std::string& key = "");

// Writes bytes as they stand to relativePath under programFolder (creating its folders) and
// returns the real path.
std::filesystem::path writeBytes(const std::filesystem::path& programFolder, const std::string& relativePath,
                                 const std::string& bytes);

// Writes lines converted by cp1252, each ended by lineEnd.
std::filesystem::path writePlainLines(const std::filesystem::path& programFolder, const std::string& relativePath,
                                      const std::vector<std::string>& lines, const std::string& lineEnd = "\n");

// Writes lines converted by cp1252 and then scrambled one by one, each ended by lineEnd (the line
// end itself is not scrambled). key "" is the default data-file key.
std::filesystem::path writeScrambledLines(const std::filesystem::path& programFolder, const std::string& relativePath,
                                          const std::vector<std::string>& lines, const std::string& key = "",
                                          const std::string& lineEnd = "\n");

// ---- The station's files by kind ----

// Data\Limits\<name>: a scrambled limit file ("[Section]", "Item=lower,upper,unit" lines).
std::filesystem::path writeLimitFile(const std::filesystem::path& programFolder, const std::string& name,
                                     const std::vector<std::string>& lines);
// Data\channels\<name>: a scrambled channel (configuration) file.
std::filesystem::path writeChannelFile(const std::filesystem::path& programFolder, const std::string& name,
                                       const std::vector<std::string>& lines = {});
// Data\Init\carrier.ini and Data\Init\mobilesettings.ini: scrambled settings files.
std::filesystem::path writeCarrierIni(const std::filesystem::path& programFolder,
                                      const std::vector<std::string>& lines);
std::filesystem::path writeMobileSettingsIni(const std::filesystem::path& programFolder,
                                             const std::vector<std::string>& lines);
// Data\Init\<name>: a plain profile file (MissingOption.ini, SpecialUserEntries.ini, ...).
std::filesystem::path writeInitFile(const std::filesystem::path& programFolder, const std::string& name,
                                    const std::vector<std::string>& lines);
// Data\CPL_DB\<name>: a phone-database or TAC-table file, plain or scrambled.
std::filesystem::path writeCplDbFile(const std::filesystem::path& programFolder, const std::string& name,
                                     const std::vector<std::string>& lines, bool scrambled = false);

// Reads a scrambled file back as plain lines (line ends dropped), for tests of code that writes one.
std::vector<std::string> readScrambledLines(const std::filesystem::path& path, const std::string& key = "");

// A program folder for the plug-ins against a simulated test set: the product plug-ins in products\,
// the transport plug-ins in transports\ and a transportsSettings.xml that points the TCP transport at
// the simulator's loopback port (with GPIB and USB/RS232 entries when those transports are staged).
void stageSimulatorFolder(const testsupport::TempDir& dir, int port, const std::vector<std::filesystem::path>& products,
                          const std::vector<std::filesystem::path>& transports);

}  // namespace fixtures
