#pragma once
#include <bitset>
#include <string>

// The 86-bit set of a test scope or of a phone's systems: one bit per radio-system word.
using ScopeBits = std::bitset<86>;

// The set with the bit of the word ("GSM850" 0 ... "IUT" 20, "LTE BAND n" 20 + n for the bands that
// have a word, "ISSUE n" 80 + n); compared exactly; any other word gives the empty set.
ScopeBits BandToScopeBits(const std::string& word);
// The words of the set bits in ascending order joined by "+"; bits without a word add nothing.
std::string ScopeBitsToText(const ScopeBits& bits);
