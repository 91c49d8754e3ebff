/*
 * Runs the T630's GSM attach, bit error rate and EGPRS adjacent channel power steps, and answers
 * the steps it does not measure with a message or an empty body. The measuring steps are thin:
 * each enters MT610_WRAP and hands over to an sv routine, which talks to the test set in SCPI,
 * splits the comma-separated answer and judges it. An outcome goes two ways, as a line in results
 * and as a SENDRESULTEVENT for display. Failures are counted in Sv_Pfc, which the routines raise
 * themselves where no svPfCheck call gives the verdict.
 */
#include "MT630.h"

#include <cstdlib>
#include <utility>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"

MT630::MT630() : MT610(t630Profile(), t630Rows()) {}

void MT630::CPL_TDSCDMA_measTdscdma(std::string& text) {
  // The coupling measurement ends its TD-SCDMA band run on this marker.
  CONTINUEEVENT("TDSCDMA CPL_Wizard not supported with this Hardware");
  text = "xT630";
}

bool MT630::CPL_TDSCDMA_positionFinder(std::string) {
  CONTINUEEVENT("TDSCDMA Position Finder not Supported with this Hardware\n");
  return false;
}

void MT630::TDSCDMA_Sem(std::string, vs&) {}

void MT630::GSM_Attach(vs args, vs& results) {
  MT610_WRAP(WrapForm::Full, "GSM_Attach",
             [&] { svGSMAttach(args.empty() ? 120 : gsm::truncated(stringToDouble(args[0], 0)), results); });
}

// A time-out of 0 still polls once; a negative one polls not at all and ends as a failed attach.
void MT630::svGSMAttach(int timeOut, vs& results) {
  const std::string plain = "\n" + gsm::infoBox("GSM Attach ", "Please * switch the phone (off and) on. *");
  const std::string shield = gsm::infoBox(
      "GSM Attach w C733", "Please, * switch the phone (off and) on. ** Please* close the RF Shield *afterwards.");
  query2SBC733Event("LOCK:STATus?", "locked", shield, plain);
  // The first poll at once, then one a second: at most timeOut + 1 polls. A Stop ends the polls
  // and the attach fails.
  std::string answer;
  // Only the progress display uses this counter, which runs from 0 to 100 and starts again. With
  // the default 120 s, attempt 100 shows 100, attempt 101 shows 0 and the last one shows 19.
  int counter = 0;
  for (int attempt = 0; attempt <= timeOut; ++attempt) {
    if (counter == 101) counter = 0;
    SETCURRENTPROGRESSEVENT(counter++, "GSM Attach");
    if (attempt > 0) gsm::pause(1000);
    // Checked after the pause, so a Stop during the wait prevents one more query. The answer kept
    // from the poll before is not "1", hence the failed verdict.
    if (runhooks::stepStopped()) break;
    answer = sendSCPIAsk(":CALL:GSM:MSINfo:ATT?");
    if (answer == "1") break;
  }
  // Reached by pass, failure and Stop alike, so the progress and the prompt are cleared before a
  // verdict is shown.
  SETCURRENTPROGRESSEVENT(-1, "");
  CLEANINFOEVENT();
  if (answer == "1") {
    SENDRESULTEVENT("GSM Attach passed!,,,,,PASS");
    results.push_back("GSM_ATTACH," + resultPrefix + doubleToFixedString(getClock(), 2) + ",PASS");
    svGetMsInfo(results);
    return;
  }
  SENDRESULTEVENT("GSM Attach failed!,,,,,FAIL");
  ++Sv_Pfc;
  results.push_back("GSM_ATTACH," + resultPrefix + doubleToFixedString(getClock(), 2) + ",FAIL");
}

void MT630::GSM_rberAll(int value, vs& results) {
  MT610_WRAP(wrapFormOf("GSM_rberAll"), "GSM_rberAll", [&] { svMeasureBer(value, results); });
}

void MT630::svMeasureBer(int mask, vs& results) {
  // The mask is a sum of class bits: 5 judges Class II and Class Ia, and 0 becomes 7 for all
  // three. The results line carries the mask after this change.
  if (mask == 0) mask = 7;
  // A base level of exactly -80 already takes the _80 limits. The choice holds for the retry limit
  // and for every class below.
  const bool strong = bsLevel() >= -80;
  const double retryLimit = strong ? Li_rber_II_H_80 : Li_rber_II_H;
  logMessage("MeasureBER()");
  sendSCPICmd(":FORM:RES 3");
  std::string answer = sendSCPIAsk(":FETCH:RFRX:BER:ALL?");
  std::vector<std::string> values;
  tokenize(answer, ",", values);
  // The size test comes first because a short answer has no values[1]. The repeat replaces both
  // the text and the fields, so a short second answer ends in the -9999 line even after a full
  // first one.
  if (values.size() >= 3 && stringToDouble(values[1], 0) > retryLimit) {
    answer = sendSCPIAsk(":FETCH:RFRX:BER:ALL?");
    values.clear();
    tokenize(answer, ",", values);
  }
  SENDRESULTEVENT("BER");
  const std::string elapsed = doubleToFixedString(getClock(), 2);
  bool failed = false;
  if (values.size() < 3) {
    // No usable reading fails visibly, counted once.
    results.push_back("BER_ALL," + resultPrefix + elapsed + ",-9999,-9999,-9999," + doubleToString(mask));
    SENDRESULTEVENT("BER,,,,,FAIL");
    ++Sv_Pfc;
    failed = true;
  } else {
    results.push_back("BER_ALL," + resultPrefix + elapsed + "," + answer + "," + doubleToString(mask));
    struct ClassRow {
      int bit;
      size_t field;
      const char* text;
      double lower, upper;
    };
    // The answer lists Class Ia, Ib and II in that order, the reverse of the mask bits, so each
    // row names its own field. With "0.1,0.2,0.3" and mask 1, only values[2], 0.3, is judged.
    const ClassRow classes[] = {
        {1, 2, "Class II error,", strong ? Li_rber_II_L_80 : Li_rber_II_L, strong ? Li_rber_II_H_80 : Li_rber_II_H},
        {2, 1, "Class Ib error,", strong ? Li_rber_Ib_L_80 : Li_rber_Ib_L, strong ? Li_rber_Ib_H_80 : Li_rber_Ib_H},
        {4, 0, "Class Ia error,", strong ? Li_rber_fer_L_80 : Li_rber_fer_L, strong ? Li_rber_fer_H_80 : Li_rber_fer_H},
    };
    for (const ClassRow& c : classes) {
      if ((mask & c.bit) == 0) continue;
      const std::string& value = values[c.field];
      const std::string verdict = svPfCheck(stringToDouble(value, 0), c.lower, c.upper, "<>");
      SENDRESULTEVENT(c.text + doubleToFixedString(c.lower, 3) + "," + doubleToFixedString(c.upper, 3) + "," + value +
                      ",%," + verdict);
      if (verdict == "FAIL") failed = true;
    }
  }
  // One code for the whole measurement, however many classes failed; an empty code is not added.
  if (failed) {
    const std::string code = gsmBandFailureCode("2-");
    if (!code.empty()) addFailureCode(code);
  }
  svCheckSystemError(results);
  sendSCPICmd(":FORM:RES 2");
}

void MT630::EDGE_AcpmEgprs(vs args, vs& results) {
  MT610_WRAP(wrapFormOf("EDGE_AcpmEgprs"), "EDGE_AcpmEgprs", [&] {
    const std::string mode = args.empty() ? std::string() : args[0];
    // Text that atoi cannot read gives 0, the same as a missing count, and svMeasureAcpmEgprs
    // turns 0 into 10.
    svMeasureAcpmEgprs(mode, args.size() > 1 ? std::atoi(args[1].c_str()) : 0, results);
  });
}

void MT630::svMeasureAcpmEgprs(const std::string& mode, int count, vs& results) {
  logMessage("*** EGPRS-ACPM-Test running ! ***");
  bool failed = false;
  // Without the option both result lines are written whatever the mode, and no failure is counted.
  // With it, a mode other than "AVG" or "MAX" measures nothing and only reaches the closing log
  // and system error check.
  if (sv_option_acpm == 0) {
    for (const char* key : {"ACPM_EGPRS_AVG,", "ACPM_EGPRS_MAX,"})
      results.push_back(measurementDataLine(key, mode + ",No option"));
    getMissingOption("ACPM");
  } else if (mode == "AVG" || mode == "MAX") {
    if (count == 0) count = 10;
    const bool average = mode == "AVG";
    const std::string answer = sendSCPIAsk(std::string(average ? ":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation? "
                                                               : ":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient? ") +
                                           doubleToString(count));
    // Asked after the measurement, as it works on that run's data. In "MAX" mode the results line
    // carries this answer, while the verdicts below use the fields of the first one.
    const std::string second = sendSCPIAsk(average ? ":CALC:MAV?" : ":CALC:MMAX?");
    results.push_back(
        measurementDataLine(average ? "ACPM_EGPRS_AVG," : "ACPM_EGPRS_MAX,", mode + "," + (average ? answer : second)));
    std::vector<std::string> fields;
    tokenize(answer, ",", fields);
    SENDRESULTEVENT(average ? "ACPM-AVG" : "ACPM-MAX");
    SENDRESULTEVENT(average ? "Due to Modulation :" : "Switching Transient :");
    // True for channels 512 to 949. It matters for the transients only; the modulation limits are
    // the same on every channel.
    const bool dcs = mslTchChannel > 511 && mslTchChannel < 950;
    const double lower = average ? Li_edge_acpm_mod_L[40]
                         : dcs   ? Li_edge_acpm_trans_1800_L[40]
                                 : Li_edge_acpm_trans_L[40];
    const double upper = average ? Li_edge_acpm_mod_H[40]
                         : dcs   ? Li_edge_acpm_trans_1800_H[40]
                                 : Li_edge_acpm_trans_H[40];
    // Fields counted from 1: modulation 8 and 16, transients 11 and 17.
    const size_t minus = average ? 8 : 11;
    const size_t plus = average ? 16 : 17;
    for (const auto& [item, field] : {std::pair<const char*, size_t>{"-400 kHz,", minus}, {"+400 kHz,", plus}}) {
      // A field the answer lacks fails its item with an empty value.
      const bool present = fields.size() >= field;
      // The field numbers count from 1, so field 8 is fields[7]. An "AVG" answer of 12 fields has
      // its -400 kHz value but lacks field 16, so +400 kHz fails.
      const std::string value = present ? fields[field - 1] : std::string();
      const std::string verdict =
          present ? svPfCheck(stringToDouble(value, 0), lower, upper, "<>") : (++Sv_Pfc, std::string("FAIL"));
      SENDRESULTEVENT(item + doubleToFixedString(lower, 1) + "," + doubleToFixedString(upper, 1) + "," + value +
                      (average ? ",dBc," : ",dBm,") + verdict);
      if (verdict == "FAIL") failed = true;
    }
  }
  if (failed) {
    const std::string code = gsmBandFailureCode("5-");
    if (!code.empty()) addFailureCode(code);
  }
  logMessage("*** EGPRS-ACPM-Test ended ! ***");
  svCheckSystemError(results);
}

void MT630::WCDMA_Sem(std::string, vs&) {
  MT610_WRAP(wrapFormOf("WCDMA_Sem"), "WCDMA_Sem", [] {});
}

void MT630::GSM_mesTadv(vs&) {
  MT610_WRAP(wrapFormOf("GSM_mesTadv"), "GSM_mesTadv", [] {});
}

void MT630::GSM_msInfo(vs& results) {
  MT610_WRAP(wrapFormOf("GSM_msInfo"), "GSM_msInfo", [&] {
    // The qualified MT610:: call below reaches the base routine; an unqualified one would call
    // this override again without end.
    if (Sv_network_type == "TDSCDMA")
      tdscdma::svGetTDUeInfo(*this, results);
    else
      MT610::GSM_msInfo(results);
  });
}
