#include "scrambler.h"

#include "platform/profile/profile.h"

namespace {
const char* const kSettingsFile = "Data\\Init\\updatesetting.ini";

std::string keySetting(const char* name, const char* defaultValue) {
  std::string key = platform::getProfileString("Security", name, defaultValue, kSettingsFile, 256);
  return key.empty() ? std::string(defaultValue) : key;
}
}  // namespace

std::string dataFileKey() { return keySetting("DataFileKey", kDefaultDataFileKey); }

std::string lockKey() { return keySetting("LockKey", kDefaultLockKey); }

std::string descrambleText(const std::string& text, const std::string& key) {
  if (key.empty()) return text;
  std::string out(text);
  const size_t keyLength = key.size();
  for (size_t i = 0; i < text.size(); ++i) {
    // Block i / keyLength of the keystream is the key with every code lowered by the block number.
    unsigned block = static_cast<unsigned>(i / keyLength);
    unsigned char k = static_cast<unsigned char>(static_cast<unsigned char>(key[i % keyLength]) - block);
    out[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ (k & 0x1F));
  }
  return out;
}

std::string descrambleTextLines(const std::string& text) { return descrambleTextLines(text, dataFileKey()); }

std::string descrambleTextLines(const std::string& text, const std::string& key) {
  std::string result;
  result.reserve(text.size());
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      result += descrambleText(line, key);
      result += '\n';
      line.clear();
    } else {
      line += c;
    }
  }
  return result;
}

std::string ScrambleLockPassword(const std::string& entry) { return ScrambleLockPassword(entry, lockKey()); }

std::string ScrambleLockPassword(const std::string& entry, const std::string& key) {
  if (key.empty()) return entry;
  std::string out(entry);
  const size_t keyLength = key.size();
  for (size_t i = 0; i < entry.size(); ++i) {
    // Block b of the keystream is the key rotated left by b characters.
    size_t block = i / keyLength;
    unsigned char k = static_cast<unsigned char>(key[(i % keyLength + block) % keyLength]);
    int c = static_cast<signed char>(entry[i]) ^ (k & 0x1F);
    if (c < 33) c += 33;
    out[i] = static_cast<char>(c & 0xFF);
  }
  return out;
}

std::string ScramblePositionalPassword(const std::string& entry) {
  std::string out(entry);
  for (size_t i = 0; i < entry.size(); ++i)
    out[i] = static_cast<char>((static_cast<unsigned char>(entry[i]) + i * (i + 1)) & 0xFF);
  return out;
}

bool LockPasswordAccepted(const std::string& storedPassword, const std::string& entry) {
  if (storedPassword.empty()) return true;
  return ScrambleLockPassword(entry) == storedPassword;
}
