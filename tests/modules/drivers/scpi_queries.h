#pragma once
#include <string>

// Queries of the T610 module that many tests look for in the simulated test set's record.
inline constexpr const char* kErrorCount = ":SYSTem:ERRor:COUNt?";
// The EGPRS signalling condition as the packet data and hand-off routines ask it.
inline constexpr const char* kEgprsCondition = ":STATUS:OPERATION:SIGNALLING:EGPRs:CONDition?";
// The coupling switched on.
inline const std::string kCouplingOn = "CMD :CONF:COUP:STAT ON";
