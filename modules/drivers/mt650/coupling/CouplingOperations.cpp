// The coupling steps of the GSM and GPRS interfaces.
#include "Routines650.h"

void Routine650<Op650::GSM_couplingAuto>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.couplingAuto(arg, results);
}

void Routine650<Op650::GPRS_CouplingAuto>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.couplingAuto(arg, results);
}

void Routine650<Op650::GSM_CouplingModel>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.couplingModel(arg, results);
}

void Routine650<Op650::GPRS_CouplingModel>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.couplingModel(arg, results);
}
