#pragma once
#include <string>
#include <vector>

#include "TechnologyOps.h"

// The nine technology interfaces through which a script step of a technology reaches a product
// module: pure tables of operations (no data, no destructor). The main program selects a technology
// by name, takes its interface from the product module's getModuleReference and calls one operation
// per script command. Names and order come from TechnologyOps.h.

// Argument and result forms of the operations: TECH_RESULT_<p> and TECH_PARAMS_<p>. results is the
// run's result vector, into which the operation appends its lines.
#define TECH_RESULT_A void
#define TECH_PARAMS_A (std::vector<std::string> args, std::vector<std::string> & results)
#define TECH_RESULT_B void
#define TECH_PARAMS_B (std::string arg, std::vector<std::string> & results)
#define TECH_RESULT_C void
#define TECH_PARAMS_C (std::vector<std::string> & results)
#define TECH_RESULT_D void
#define TECH_PARAMS_D (std::string arg)
#define TECH_RESULT_E void
#define TECH_PARAMS_E (std::string arg, std::vector<std::string> args, std::vector<std::string> & results)
#define TECH_RESULT_F void
#define TECH_PARAMS_F (std::string & text)
#define TECH_RESULT_G bool
#define TECH_PARAMS_G (std::string arg)
#define TECH_RESULT_H void
#define TECH_PARAMS_H (int value, std::vector<std::string>& results)
#define TECH_RESULT_I void
#define TECH_PARAMS_I (std::vector<std::string> args, std::string arg, std::vector<std::string> & results)
#define TECH_RESULT_J void
#define TECH_PARAMS_J (std::string arg, int value, std::vector<std::string>& results)
#define TECH_RESULT_K void
#define TECH_PARAMS_K \
  (std::vector<std::string> args, std::vector<std::string> & results, std::vector<std::string> more, void* handle)
#define TECH_RESULT_L void
#define TECH_PARAMS_L (std::vector<std::string> args, int value, std::vector<std::string>& results)
#define TECH_RESULT_M void
#define TECH_PARAMS_M ()
#define TECH_RESULT_N void
#define TECH_PARAMS_N (std::vector<std::string> & args, std::vector<std::string> & results)
#define TECH_RESULT_O bool
#define TECH_PARAMS_O (int value)
#define TECH_RESULT_P void
#define TECH_PARAMS_P (std::string a, std::string b, std::string c, std::vector<std::string> & results)
#define TECH_RESULT_Q bool
#define TECH_PARAMS_Q (std::string arg, unsigned char value)
#define TECH_RESULT_R void
#define TECH_PARAMS_R (void* port, bool flag, std::vector<std::string> args, std::vector<std::string>& results)
#define TECH_RESULT_S void
#define TECH_PARAMS_S (void* port, bool flag)

#define TECH_DECLARE_PURE(name, pattern) virtual TECH_RESULT_##pattern name TECH_PARAMS_##pattern = 0;

// Warnings about the missing virtual destructor are not wanted: objects are never deleted through
// these interfaces.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class GSMTechnology {
 public:
  TECHNOLOGY_OPS_GSM(TECH_DECLARE_PURE)
};
class GPRSTechnology {
 public:
  TECHNOLOGY_OPS_GPRS(TECH_DECLARE_PURE)
};
class EDGETechnology {
 public:
  TECHNOLOGY_OPS_EDGE(TECH_DECLARE_PURE)
};
class WCDMATechnology {
 public:
  TECHNOLOGY_OPS_WCDMA(TECH_DECLARE_PURE)
};
class CDMATechnology {
 public:
  TECHNOLOGY_OPS_CDMA(TECH_DECLARE_PURE)
};
class EVDOTechnology {
 public:
  TECHNOLOGY_OPS_EVDO(TECH_DECLARE_PURE)
};
class AMPSTechnology {
 public:
  TECHNOLOGY_OPS_AMPS(TECH_DECLARE_PURE)
};
class TDSCDMATechnology {
 public:
  TECHNOLOGY_OPS_TDSCDMA(TECH_DECLARE_PURE)
};
class TETRATechnology {
 public:
  TECHNOLOGY_OPS_TETRA(TECH_DECLARE_PURE)
};
#pragma GCC diagnostic pop
