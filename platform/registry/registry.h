#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The per-user registry: a hierarchical store of keys ("Software\Maker\Program\Section", names
// compared case-insensitively, '\' between levels) holding typed values. It lives in one text file:
// $TALVIR_REGISTRY_FILE, else $XDG_CONFIG_HOME/talvir/registry, else ~/.config/talvir/registry
// (the home folder from $HOME, else from the account's entry in the password database).
// Every change reads the file, changes it and replaces it (writeFileAtomically) under an exclusive
// flock on "<file>.lock", so several processes can use it at once without losing writes. A file
// that exists but cannot be read, or holds lines that are not the registry's, is never replaced:
// every change then fails (errno and platform::lastWriteError tell why); reads take what they can.
namespace platform {

enum class RegType { String, Dword, Binary };

struct RegValue {
  RegType type = RegType::String;
  std::string data;    // String: the text; Binary: the bytes
  uint32_t dword = 0;  // Dword
};

// The file the registry is kept in.
std::string registryFilePath();

bool regSetString(const std::string& key, const std::string& name, const std::string& value);
bool regSetDword(const std::string& key, const std::string& name, uint32_t value);
bool regSetBinary(const std::string& key, const std::string& name, const std::string& bytes);
// Creates the key (and its parents) without values.
bool regCreateKey(const std::string& key);

std::optional<RegValue> regGetValue(const std::string& key, const std::string& name);
bool regKeyExists(const std::string& key);
// The names of the key's direct sub-keys and of its values, in stored order.
std::vector<std::string> regSubKeys(const std::string& key);
std::vector<std::string> regValueNames(const std::string& key);

// Deleting what does not exist succeeds. regDeleteKey removes the key with all its sub-keys.
bool regDeleteValue(const std::string& key, const std::string& name);
bool regDeleteKey(const std::string& key);

// The application's profile in the registry, as the window framework keeps it: section keys below
// one application key (default "Software\Kestrova GmbH\Talvir3"). Integers are stored as dwords,
// texts as strings; a value of another type reads as missing.
void setAppProfileKey(const std::string& key);
std::string appProfileKey();
uint32_t appGetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string appGetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue);
std::optional<std::string> appGetProfileBinary(const std::string& section, const std::string& entry);
bool appWriteProfileInt(const std::string& section, const std::string& entry, int value);
bool appWriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
bool appWriteProfileBinary(const std::string& section, const std::string& entry, const std::string& bytes);

}  // namespace platform
