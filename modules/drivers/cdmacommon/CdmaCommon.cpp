// The word comparison of the CDMA routines, the control channel's set-up over the model's network
// and control-channel routines, and the VZW-limits switch.
#include "CdmaCommon.h"

#include "DriverUtils.h"

namespace cdma {

bool oneOf(const std::string& word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

void evCdmaSetupCcch(DriverCore& m, std::string band, std::string channel, std::string sid, std::string level,
                     std::string mcc, std::string mnc, std::string nid) {
  m.wrapped(WrapForm::CatchOnly, "evCdmaSetupCcch", __FILE__, __LINE__, [&] {
    for (std::string* w : {&band, &channel, &sid, &level, &mcc, &mnc, &nid})
      if (w->empty()) *w = "SAME";
    std::vector<std::string> own;
    m.evCdmaNet(own);
    m.evCdmaCcch(band, channel, sid, level, mcc, mnc, nid, own);
  });
}

void CDMA_cdmaVzwLimits(DriverCore& m, std::string arg) { m.vzwLimits = stringToDouble(arg, 0) == 1.0 ? 1 : 0; }

}  // namespace cdma
