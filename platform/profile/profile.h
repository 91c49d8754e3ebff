#pragma once
#include <cstdint>
#include <string>

// The Win32 private-profile (INI file) functions with the behaviour callers rely on:
// - section and key names compare case-insensitively; blanks around names, "=" and values are
//   ignored; a value enclosed in matching single or double quotes loses the quotes;
// - the first section of a name and the first key of a name within it count;
// - lines starting with ';' are comments;
// - writes change the file in place: every byte outside the changed line stays as it was; a new
//   key goes after the last entry of its section, a new section at the end of the file; what is
//   written ends in CR LF and starts on a line of its own (a last line without line feed, or with
//   a lone CR, gets its line break completed first); a missing file is created (its folder must
//   exist); a file that exists but cannot be read is never replaced: the write fails (errno and
//   platform::lastWriteError tell why);
// - file names go through platform::resolvePath (relative names lie under the program folder).
// Files are replaced through writeFileAtomically, so a crash or a full disk never leaves half a file.
namespace platform {

// Copies the value of key in section into buffer (size bytes), or defaultValue (NULL: "") with
// its trailing blanks removed when the key is missing. A value that does not fit is cut to
// size - 1 characters; the result is the number of characters copied without the terminator.
// section NULL: the names of all sections; key NULL: the names of all keys of the section; both
// lists as strings each ended by '\0' with a second '\0' after the last; a list that does not fit
// is cut and ended by two '\0' and the result is then size - 2.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* fileName);

// The value as a decimal integer (leading blanks and a sign allowed, reading stops at the first
// non-digit; no digit gives 0). A missing key or an empty value gives defaultValue. Negative
// numbers come back as their 32-bit two's complement, as on Windows (cast the result to int).
uint32_t GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);

// Sets key = value in section. value NULL deletes the key's line; key NULL deletes the section
// with all its lines. False when section is NULL or the file cannot be read or written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

// All lines of the section as "key=value" strings (comments and blank lines left out), in the
// list form described above; result as for the lists of GetPrivateProfileString.
uint32_t GetPrivateProfileSection(const char* section, char* buffer, uint32_t size, const char* fileName);

// Replaces every line of the section by the "key=value" strings of keysAndValues (each ended by
// '\0', the list by a second '\0'); creates the section when missing. keysAndValues NULL deletes
// the section.
bool WritePrivateProfileSection(const char* section, const char* keysAndValues, const char* fileName);

// The names of all sections, in the list form described above.
uint32_t GetPrivateProfileSectionNames(char* buffer, uint32_t size, const char* fileName);

// std::string forms for code of our own: the value read into a buffer of bufferSize bytes (so cut
// to bufferSize - 1 characters), and a write of a value.
std::string getProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                             const std::string& fileName, uint32_t bufferSize = 256);
bool writeProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& fileName);

}  // namespace platform
