// The T640's CDMA traffic channel: its band, its channel, and the radio configuration with the
// service option.
#include <cstdlib>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "T640Routines.h"
#include "T640Text.h"

namespace {

std::string trafficUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The legal service options of a radio configuration; the list text names them.
struct ServiceOptions {
  std::vector<int> values;
  const char* text;
};
const ServiceOptions kVoiceOptions{{1, 2, 3, 55}, "1; 2; 3; or 55"};
const ServiceOptions kVoiceOptionsWithRc{{1, 2, 3, 32, 55}, "1; 2; 3; 32; or 55"};
const ServiceOptions kDataOptions{{9, 17, 55, 32768}, "9; 17; 55; or 32768"};

// Null for a radio configuration other than 1 to 5.
const ServiceOptions* legalServiceOptions(int rc, bool capability) {
  switch (rc) {
    case 1:
      return &kVoiceOptions;
    case 2:
    case 5:
      return &kDataOptions;
    case 3:
    case 4:
      return capability ? &kVoiceOptionsWithRc : &kVoiceOptions;
    default:
      return nullptr;
  }
}

}  // namespace

namespace t640 {

std::string rangeBand(const std::string& band) {
  if (band == "PCS") return "USPC";
  if (band == "KOR") return "KPCS";
  if (band == "NMT450") return "NMT450";
  return "US800";
}

}  // namespace t640

int MT640::evCdmaChannelIsValid(int mode, std::string band, std::string channel) {
  evCdmaGetMissingBand(mode, band);
  return cdma::channelNumberIsValid(t640::rangeBand(band), stringToDouble(channel, 0)) ? 1 : 0;
}

void MT640::evCdmaSetTrafBand(std::string band, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetTrafBand", [&] {
    if (band.empty()) band = "SAME";
    const std::string u = trafficUpper(band);
    std::string chosen;
    if (u == "SKIP") {
    } else if (u == "SAME") {
      chosen = trafficUpper(cdma::record(*this, cdma::kControlBand));
    } else if (cdma::oneOf(u, {"PRIMARY", "PRIME", "PRIM", "FIRST", "1", "1ST"})) {
      chosen = cdmaBand;
    } else if (cdma::oneOf(u, {"SECONDARY", "SECOND", "SEC", "2", "2ND"})) {
      chosen = cdmaSecondBand;
    } else if (cdma::oneOf(u, {"CELLULAR", "CELL", "US800"})) {
      chosen = "CELL";
    } else if (cdma::oneOf(u, {"PCS", "USPC", "USPCS", "US1900"})) {
      chosen = "PCS";
    } else if (cdma::oneOf(u, {"KOREAN", "KPCS", "KOR"})) {
      chosen = "KOR";
    } else if (cdma::oneOf(u, {"NMT450", "NMT_450", "450 MHZ", "450", "NMT-450"})) {
      chosen = "NMT450";
    } else {
      cdma::rejectCdmaParameter(*this, "strBand", band, "ILLEGAL BAND", ",,FAIL", "ILLEGAL BAND", results);
      svCheckSystemError(results);
      return;
    }
    if (!chosen.empty()) {
      // A band the set lacks is reported; the commands still go out.
      if (chosen != cdma::record(*this, cdma::kControlBand)) {
        if (chosen == "KOR" && koreanPcsBand == 0) getMissingOption("KOR_PCS");
        if (chosen == "PCS" && usPcsBand == 0) getMissingOption("US_PCS");
      }
      sendSCPICmd("CALL:INIT:CDMA:BAND " + chosen);
      sendSCPICmd("CALL:HOFF:BAND " + chosen);
      cdma::record(*this, cdma::kTrafficBand) = chosen;
    }
    svCheckSystemError(results);
  });
}

void MT640::evCdmaSetTrafChan(std::string channel, vs& results) {
  if (channel.empty()) channel = "SAME";
  const std::string u = trafficUpper(channel);
  if (u == "SKIP") return;
  if (channel == "SAME") channel = cdma::record(*this, cdma::kControlChannel);
  if (cdma::oneOf(u, {"CONTROL", "CONT", "LOW", "LO", "MID", "MIDDLE", "MED", "HIGH", "HI", "TRAF", "TRAFF", "TRAFFIC",
                      "CONFIG", "CONF"}))
    evCdmaGetChannel(1, cdma::record(*this, cdma::kTrafficBand), channel);
  // Only a plain number reaches the command line.
  if (t640::isPlainNumber(channel) && evCdmaChannelIsValid(1, "", channel) == 1) {
    sendSCPICmd("CALL:INIT:CDMA:CHAN " + channel);
    sendSCPICmd("CALL:HOFF:CHAN " + channel);
    cdma::record(*this, cdma::kTrafficChannel) = channel;
    return;
  }
  cdma::rejectCdmaParameter(*this, "Chan$", channel, "ILLEGAL TRAFFIC CHANNEL", ",,FAIL", "ILLEGAL TRAFFIC CHANNEL",
                            results);
}

void MT640::evCdmaSetTrafRadioConAndServOption(std::string rc, std::string so) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaSetTrafRadioConAndServOption", [&] {
    const bool capability = optionWordFlags[12] != 0;
    if (rc.empty()) rc = "SAME";
    if (so.empty()) so = "SAME";
    if ((rc == "SAME" || rc == "SKIP") && capability) rc = sendSCPIAsk("CALL:INITIAL:CDMA:SCONFIG:RCONFIG?");
    if (so == "SAME" || so == "SKIP")
      so = sendSCPIAsk(capability ? "CALL:INITIAL:CDMA:SCONFIG:SOPTION?" : "CALL:INIT:CDMA:SOPT?");
    if (cdma::oneOf(rc, {"CONFIG", "DEF", "DEFAULT"})) rc = doubleToFixedString(cdmaRadioConfiguration, 0);
    if (cdma::oneOf(so, {"CONFIG", "DEF", "DEFAULT"})) so = doubleToString(cdmaServiceOption);
    const ServiceOptions* legal = nullptr;
    if (t640::isPlainNumber(rc) && t640::isPlainNumber(so))
      legal = legalServiceOptions(std::atoi(rc.c_str()), capability);
    if (legal == nullptr) {
      stopFlag = true;
      SENDRESULTEVENT("ILLEGAL Radio Configuration,,," + rc + ",,FAIL");
      logMessage("ILLEGAL Radio Configuration '" + rc + "' StopTest");
      SENDRESULTEVENT("Legal Radio Configurations: 1; 2; 3; 4; or 5");
      ++Sv_Pfc;
      return;
    }
    const int option = std::atoi(so.c_str());
    bool listed = false;
    for (int v : legal->values) listed = listed || v == option;
    if (!listed) {
      stopFlag = true;
      SENDRESULTEVENT("ILLEGAL Service Option,,," + so + ",,FAIL");
      logMessage("ILLEGAL Service Option '" + so + "' StopTest");
      SENDRESULTEVENT("Legal Service Options for Radio Configuration " + rc + ": " + legal->text);
      ++Sv_Pfc;
      return;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (capability) sendSCPICmd("CALL:INITIAL:CDMA:SCONFIG:RCONFIG " + rc + ";SOPTION " + so);
      const double rcRead = stringToDouble(sendSCPIAsk("CALL:INITIAL:CDMA:SCONFIG:RCONFIG?"), 0);
      const double soRead = stringToDouble(sendSCPIAsk("CALL:INITIAL:CDMA:SCONFIG:SOPTION?"), 0);
      bool done = rcRead == stringToDouble(rc, 0) && soRead == stringToDouble(so, 0);
      if (!done) {
        sendSCPICmd("CALL:INIT:CDMA:SOPT " + so);
        done = sendSCPIAsk("CALL:INIT:CDMA:SOPT?") == so;
      }
      if (done) {
        cdma::record(*this, cdma::kTrafficRadioConfig) = rc;
        cdma::record(*this, cdma::kTrafficServiceOption) = so;
        stopFlag = false;
        return;
      }
    }
    // The set never took the values: the test stops without a line of its own.
    stopFlag = true;
  });
}

void T640Routine<T640Op::CDMA_cdmaTraf>::run(MT640& m, const char*, std::string word, std::vector<std::string> a,
                                             std::vector<std::string>& results) {
  if (a.size() != 4) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  m.evCdmaSetTrafBand(a[0], results);
  if (!m.stopFlag) m.evCdmaSetTrafChan(a[1], results);
  if (!m.stopFlag) m.evCdmaSetTrafRadioConAndServOption(a[2], a[3]);
}
