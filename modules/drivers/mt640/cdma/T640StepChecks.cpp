// The T640's header line, identity checks and three-button voice check: the CDMA library's routines,
// with the T640's differences taken from its profile (no shield box) and band table (failure codes
// by its band words).
#include "CdmaCommon.h"
#include "T640Routines.h"

void T640Routine<T640Op::CDMA_measurementHeaders>::run(MT640& m, const char*, std::string name,
                                                       std::vector<std::string>& results) {
  cdma::CDMA_measurementHeaders(m, name, results);
}

void T640Routine<T640Op::CDMA_boxNew>::run(MT640& m, const char*, std::string name, std::vector<std::string>& results) {
  cdma::CDMA_measurementHeaders(m, name, results);
}

void T640Routine<T640Op::CDMA_cdmaVoiceCheck_3Btn>::run(MT640& m, const char*, std::vector<std::string> args,
                                                        std::string word, std::vector<std::string>& results) {
  cdma::CDMA_cdmaVoiceCheck_3Btn(m, args, word, results);
}

void T640Routine<T640Op::CDMA_ESNNotZeros>::run(MT640& m, const char*, std::vector<std::string>& results) {
  cdma::evCdmaESNNotZeros(m, results);
}

void T640Routine<T640Op::CDMA_ESNNotFs>::run(MT640& m, const char*, std::vector<std::string>& results) {
  cdma::evCdmaESNNotFs(m, results);
}
