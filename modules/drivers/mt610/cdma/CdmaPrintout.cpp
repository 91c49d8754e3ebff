// The CDMA mobile information printout: the test set's mobile-station answer in the ESN or MEID
// form, the phone number in its quoted form, and the band classes the phone supports with their
// station class marks, as one results-buffer line; the phone's band list for the other routines.
#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace {

// One band class of the printout: its printable name, its word in the test set's queries, the words
// it adds to the phone's band list and its label in the printout.
struct CdmaPrintBand {
  const char* printName;
  const char* word;
  const char* listWords;
  const char* label;
};
enum CdmaPrintIndex { kPrUs800, kPrUspc, kPrKpcs, kPrNmt450, kPrAws, kPrImt2000, kPrAmps, kPrCount };
const CdmaPrintBand kCdmaPrintBands[kPrCount] = {
    {"US 800", "US800", "US800,", "; US 800-"}, {"US PCS", "USPC", "USPCs,USPC,USPCS,", "; US PCS-"},
    {"Korean", "KPCS", "KPCS,", "; Korean-"},   {"NMT-450", "NMT450", "NMT450,", "; NMT-450-"},
    {"AWS", "AWS", "AWS,", "; AWS-"},           {"IMT2000", "IMT2000", "IMT2000,", "; IMT2000-"},
    {"", "AMPS", "AMPS,", "; AMPS "},
};

// The other band classes asked for the phone's capability, by the current band's printable name.
std::vector<int> cdmaBandsToAsk(const std::string& current) {
  if (current == "AWS") return {kPrUs800, kPrUspc, kPrKpcs, kPrNmt450, kPrImt2000, kPrAmps};
  if (current == "IMT2000") return {kPrUs800, kPrUspc, kPrKpcs, kPrNmt450, kPrAws};
  if (current == "NMT-450" || current == "NMT450") return {kPrUs800, kPrUspc, kPrKpcs, kPrAws, kPrImt2000};
  if (current == "Korean" || current == "KPCS") return {kPrUs800, kPrUspc, kPrNmt450, kPrAws, kPrImt2000};
  if (current == "US PCS" || current == "USPC") return {kPrUs800, kPrKpcs, kPrNmt450, kPrAws, kPrImt2000, kPrAmps};
  if (current == "US 800" || current == "US800") return {kPrUspc, kPrKpcs, kPrNmt450, kPrAws, kPrImt2000, kPrAmps};
  return {};
}

// The separator of an identity text: its first blank, else its first '-'.
size_t cdmaIdentitySeparator(const std::string& text) {
  const size_t blank = text.find(' ');
  return blank != std::string::npos ? blank : text.find('-');
}

}  // namespace

void MT610::evPrintCdmaMobileInfo(std::string name, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evPrintCdmaMobileInfo", [&] {
    runhooks::pauseMs(1000);
    printoutBandName().clear();
    const int state = evCdmaGetSignCondition(cdma::kCheckAny, " ", results);
    if (stopFlag) return;
    std::string band;
    evCdmaGetMissingBand(state, band);
    evPrintCdmaMobileInfoSwitch(band);
    const std::string current = printoutBandName();
    sendSCPICmd(":CALC:CDMA:RFTX:POW:LIM:UPP 33.0,PCL1,AWS");
    const bool knowsAws = sendSCPIAsk(":SYSTEM:ERROR?").find("Invalid character data") == std::string::npos;
    std::string answers[kPrCount];
    std::string marks[kPrCount];
    bool supported[kPrCount] = {};
    if (state == cdma::kCallUp) {
      for (int k : cdmaBandsToAsk(current))
        if ((k != kPrImt2000 || knowsCdmaBand("IMT2000")) && !runhooks::stepStopped())
          answers[k] = k == kPrAws && !knowsAws
                           ? std::string("NO")
                           : sendSCPIAsk(std::string(":CALL:CDMA:MSIN:CAP? ") + kCdmaPrintBands[k].word);
      for (int k : {kPrUspc, kPrKpcs, kPrUs800, kPrImt2000, kPrNmt450, kPrAws, kPrAmps}) {
        if (runhooks::stepStopped()) break;
        if (answers[k].find("YES") == std::string::npos) continue;
        supported[k] = true;
        if (k != kPrAmps) marks[k] = sendSCPIAsk(std::string(":CALL:CDMA:MSIN:MSCL? ") + kCdmaPrintBands[k].word);
        cdmaPhoneBands += kCdmaPrintBands[k].listWords;
      }
    } else {
      cdmaPhoneBands.clear();
    }
    std::string info = sendSCPIAsk(":CALL:CDMA:MSIN:ALL?");
    // An answer without the identity fields gets no band labels.
    const bool complete = cdma::fieldsOf(info).size() >= 10;
    const std::string meidSupport = meidSupported() == 1 ? sendSCPIAsk(":CALL:CDMA:MSIN:MEID:SUPP?") : std::string();
    if (meidSupported() == 1 && meidSupport.find("YES") != std::string::npos && complete) {
      std::vector<std::string> f = cdma::fieldsOf(info);
      std::string m1, m2;
      if (Hex_File_Name == 1) {
        const std::string d = sendSCPIAsk(":CALL:CDMA:MSIN:MEID:DEC?");
        const size_t p = cdmaIdentitySeparator(d);
        if (p != std::string::npos && p >= 1) {
          m1 = d.substr(1, p - 1);
          m2 = p + 1 < d.size() ? d.substr(p + 1, d.size() - p - 2) : std::string();
        }
      } else if (Imei.size() > 8) {
        m1 = Imei.substr(0, Imei.size() - 8);
        m2 = Imei.substr(Imei.size() - 8);
      }
      f[8] = "MEID" + m1;
      f[9] = m2;
      std::string hex = sendSCPIAsk(":CALL:CDMA:MSIN:MEID:HEX?");
      const size_t x = hex.find('x');
      if (x != std::string::npos) hex = "\"" + hex.substr(x + 1);
      f[2] = hex;
      info = cdma::joinedFields(f, f.size());
    } else if (meidSupported() != 1 || meidSupport.find("NO") != std::string::npos) {
      std::vector<std::string> f = cdma::fieldsOf(info);
      if (f.size() < 10) {
        info.clear();
      } else {
        f[8] = cdma::zeroPadded(f[8], 3);
        f[9] = cdma::zeroPadded(f[9], 8);
        const size_t p = cdmaIdentitySeparator(f[2]);
        if (p != std::string::npos && p >= 1) {
          const std::string maker = f[2].substr(1, p - 1);
          f[2] = "\"" + cdma::zeroPadded(maker, 2) + cdma::zeroPadded(f[2].substr(p + 1), 7);
        }
        info = cdma::joinedFields(f, 11);
      }
    }
    info = evCdmaFormatMIN(info);
    if (!complete) {
      if (name != "Print_NOT") evCdmaResultsBufferAdd(name, blankText, info, "", "", results);
      return;
    }
    std::string last;
    if (!info.empty()) {
      last = info.substr(info.size() - 1);
      info.pop_back();
    }
    info += current + "-" + last;
    auto other = [&](int k) {
      if (supported[k] && current != kCdmaPrintBands[k].printName) info += kCdmaPrintBands[k].label + marks[k];
    };
    other(kPrUs800);
    other(kPrUspc);
    other(kPrKpcs);
    if (supported[kPrAmps]) info += kCdmaPrintBands[kPrAmps].label;
    other(kPrImt2000);
    other(kPrNmt450);
    other(kPrAws);
    if (name != "Print_NOT") evCdmaResultsBufferAdd(name, blankText, info, "", "", results);
  });
}
