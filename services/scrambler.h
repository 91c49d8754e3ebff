#pragma once
#include <string>

// The keyed line scrambler of the station's scrambled data files (config.ini, phone groups,
// carrier and mobile settings, limit files, ...) and the one-way scrambler of the configuration
// password. Both keys are settings: [Security] "DataFileKey" and "LockKey" in
// Data\Init\updatesetting.ini, read at every call, with the defaults below. Existing station files
// can only be read with the data-file key they were written with.

constexpr const char* kDefaultDataFileKey = "Brumvax";
constexpr const char* kDefaultLockKey = "LANTERNS";

// The data-file key and the lock key as currently configured.
std::string dataFileKey();
std::string lockKey();

// Scrambles or unscrambles one line (it is its own inverse): character i is XORed with the low
// five bits of keystream character i, where the keystream is the key, then the key with every
// code lowered by 1, then by 2, and so on (in 8 bits). The result has the text's length, and may
// hold '\0' bytes. An empty key leaves the text unchanged.
std::string descrambleText(const std::string& text, const std::string& key);

// Removes every '\r', then returns descrambleText of each '\n'-terminated line followed by '\n';
// text after the last '\n' is dropped. The first form uses dataFileKey().
std::string descrambleTextLines(const std::string& text);
std::string descrambleTextLines(const std::string& text, const std::string& key);

// The one-way stored form of a configuration password entry, keyed with the key rotated left by
// one character per block; the first form uses lockKey(). An empty key gives the entry unchanged.
std::string ScrambleLockPassword(const std::string& entry);
std::string ScrambleLockPassword(const std::string& entry, const std::string& key);

// The stored form of a test-channel set's password: byte i of the entry plus i * (i + 1), modulo 256.
std::string ScramblePositionalPassword(const std::string& entry);

// The lock commands' password check: passes when no password is stored, otherwise when the
// scrambled entry equals the stored form exactly.
bool LockPasswordAccepted(const std::string& storedPassword, const std::string& entry);
