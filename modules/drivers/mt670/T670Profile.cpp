// The T670's profile: TETRA over TCP or the serial line.
#include <string>
#include <vector>

#include "MT670.h"

namespace {

const char* const kTechnologies[] = {"COMMON2", "TETRA"};
const char* const kTransports[] = {"TCP", "USB/RS232"};

// The TETRA operations whose routines (calls, measurements, coupling) come with a later version of
// the module: each reports itself as not available.
const char* const kNotAvailable[] = {
    "TETRA_callByBs", "TETRA_releaseByBs",       "TETRA_releaseByMs", "TETRA_callByMs", "TETRA_CouplingAuto",
    "TETRA_TxAll",    "TETRA_pagingSensitivity", "TETRA_ber",         "TETRA_Audio",    "CPL_Tetra_meas",
};

}  // namespace

const std::vector<std::string>& t670NotAvailableOperations() {
  static const std::vector<std::string> names(std::begin(kNotAvailable), std::end(kNotAvailable));
  return names;
}

const ProductProfile& t670Profile() {
  static const ProductProfile profile{
      .moduleName = "T670",
      .moduleVersion = "0.1",
      .loggerName = "T670",
      .instrumentName = "T670",
      .technologies = kTechnologies,
      .transports = kTransports,
      .cdmaBands = {},
      .notAvailable = kNotAvailable,
      .transportRequired = true,
      .parameterErrorLogLine = false,
  };
  return profile;
}
