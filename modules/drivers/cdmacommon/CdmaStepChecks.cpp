// The CDMA steps every model with CDMA runs the same way: the band failure code by the model's band
// table, the header line, the identity checks and the operator's three-button voice check.
#include "CdmaCommon.h"
#include "CdmaIdentity.h"
#include "DriverUtils.h"

namespace cdma {

// The first row whose name matches wins, and a row's setupName, when it has one, replaces its name
// in the comparison. Group "3-" and a row with failureCode "2" give "3-2,"; a band that matches no
// row gives an empty string, which callers must read as "no code".
std::string bandTableFailureCode(const ProductProfile& profile, const std::string& group, const std::string& band) {
  for (const CdmaBandRow& row : profile.cdmaBands)
    if (band == (row.setupName != nullptr ? row.setupName : row.name)) return group + row.failureCode + ",";
  return "";
}

// The band comes from the record's kTrafficBand entry. This adds only the code: counting the
// failure in Sv_Pfc stays with the caller, so a band without a row still counts as failed.
void addBandFailureCode(DriverCore& m, const std::string& group) {
  const std::string code = bandTableFailureCode(m.profile(), group, record(m, kTrafficBand));
  if (!code.empty()) m.addFailureCode(code);
}

void CDMA_measurementHeaders(DriverCore& m, const std::string& name, std::vector<std::string>& results) {
  m.evCdmaResultsBufferAdd(name, "", "", "", "", results);
}

namespace {

// The failure of an identity check: the buffer line's name padded to 62 characters and marked.
void failIdentity(DriverCore& m, const std::string& item, std::vector<std::string>& results) {
  std::string name = item;
  // The size test also protects the subtraction, which is unsigned: a name longer than 62 would
  // wrap round to a huge count. "Mobile ID All Zeros" has 19 characters and gets 43 spaces, so the
  // mark starts in column 63.
  if (name.size() < 62) name += std::string(62 - name.size(), ' ');
  m.evCdmaResultsBufferAdd(name + "FAIL **", m.starText, "", "", "", results);
  m.SENDRESULTEVENT(item + ",,,,,FAIL");
  m.logMessage(item + "; StopTest");
  ++m.Sv_Pfc;
  // Unlike a failed voice check, which only counts, a failed identity check also sets stopFlag.
  m.stopFlag = true;
}

}  // namespace

// A good identity leaves no trace: neither this check nor evCdmaESNNotFs writes a line on a pass.
void evCdmaESNNotZeros(DriverCore& m, std::vector<std::string>& results) {
  m.wrapped(WrapForm::CatchOnly, "evCdmaESNNotZeros", __FILE__, __LINE__, [&] {
    if (nullIdentity(m.ESN)) failIdentity(m, "Mobile ID All Zeros", results);
  });
}

void evCdmaESNNotFs(DriverCore& m, std::vector<std::string>& results) {
  m.wrapped(WrapForm::CatchOnly, "evCdmaESNNotFs", __FILE__, __LINE__, [&] {
    if (allOnesIdentity(m.ESN)) failIdentity(m, "Mobile ID All F's", results);
  });
}

void closeShieldBox(DriverCore& m) {
  m.query2SBC733Event("LOCK:STATus?", "locked",
                      getSpecialUserEntry("InformationBoxes", "Close C733 Box",
                                          "**Please, ** close the RF Shield **to continue testing."),
                      "");
  m.CLEANINFOEVENT();
}

void CDMA_cdmaVoiceCheck_3Btn(DriverCore& m, const std::vector<std::string>& args, const std::string& word,
                              std::vector<std::string>& results) {
  // The step takes no arguments, so a single one is refused before the operator sees anything.
  if (!args.empty()) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  const std::string definition = getSpecialUserEntry(
      "DecisionBoxes", "CDMA VOICE CHECK 3 BTN",
      "Start Audio test * say 'Customer Satisfaction is #1 Priority' * Listen to audio playback * adjust volume as "
      "needed. * How does the audio being played back sound?,CDMA Voice Check,GOOD,POOR/LOW,NONE,PASS,LAUD,NAUD,PASS,"
      "FAIL,FAIL,RESULT: 000,RESULT: 031,RESULT: 030");
  // Field order: 0 the question, 1 the item name, 2 to 4 the buttons, 5 to 7 the result words, 8
  // to 10 the verdicts, 11 to 13 the descriptions. The comma is the separator, so a comma inside a
  // customised text would shift the fields after it.
  std::vector<std::string> fields;
  tokenize(definition, ",", fields);
  if (fields.size() < 14) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  evCdmaVoice_3Btn(m, fields, results);
}

void evCdmaVoice_3Btn(DriverCore& m, const std::vector<std::string>& t, std::vector<std::string>& results) {
  m.wrapped(WrapForm::CatchOnly, "evCdmaVoice_3Btn", __FILE__, __LINE__, [&] {
    if (t.size() < 14) throw m.getProductModuleException(PM_ERR_STD_EXCEPTION, "");
    const bool shieldBox = m.profile().cdmaVoiceShieldBox;
    if (debugTrace(m) == 1) m.SENDRESULTEVENT("CDMA Voice Check 3 Button");
    if (shieldBox) m.send2SBC733Event("LOCK:RELease");
    const int answer = m.DECISIONEVENT3BTN(t[0], t[2], t[3], t[4]);
    // Answers 1, 3 and 2 take the elements 5/8/11, 6/9/12 and 7/10/13. A box closed without a
    // button has no result word and fails.
    std::string result;
    bool passed = false;
    // The second button answers 3 and the third 2, hence the crossed order. With the default texts
    // POOR/LOW gives answer 3, slot 1, and so the word LAUD, the verdict FAIL and "RESULT: 031".
    const int slot = answer == 1 ? 0 : answer == 3 ? 1 : answer == 2 ? 2 : -1;
    if (slot >= 0) {
      result = t[static_cast<size_t>(5 + slot)];
      passed = t[static_cast<size_t>(8 + slot)] == "PASS";
      m.COMMON_description(t[static_cast<size_t>(11 + slot)]);
    }
    if (!passed) ++m.Sv_Pfc;
    std::string name = t[1];
    // Name and result word together fill 66 columns, which puts the word at the right edge: "CDMA
    // Voice Check" (16) and "LAUD" (4) get 46 spaces between them.
    if (name.size() + result.size() < 66) name += std::string(66 - name.size() - result.size(), ' ');
    m.evCdmaResultsBufferAdd(name + result, "", "", "", "", results);
    m.SENDRESULTEVENT(t[1] + ",,," + result + (passed ? ",,PASS" : ",,FAIL"));
    if (shieldBox) closeShieldBox(m);
    if (!passed) addBandFailureCode(m, "3-");
    if (debugTrace(m) == 1) m.SENDRESULTEVENT("Finished CDMA Voice Check 3 Button");
    m.svCheckSystemError(results);
  });
}

}  // namespace cdma
