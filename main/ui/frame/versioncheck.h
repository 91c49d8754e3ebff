#pragma once
#include <string>

// Whether a candidate version is newer than the current one. Each version is split at its first
// full stop or ASCII letter into prefix, separator and suffix, compared as texts by character codes
// (so "10" sorts before "9"): a greater prefix is newer, then a greater suffix; with equal prefix
// and suffix a letter separator ranks by the letter and "." ranks above every letter ("7b92" is
// newer than "7a92", "7.92" newer than "7b92").
bool IsNewerVersion(const std::string& current, const std::string& candidate);
