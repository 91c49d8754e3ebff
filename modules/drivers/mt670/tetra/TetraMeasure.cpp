// The TETRA measurements: transmitter items in one group query judged on the power-class grid,
// the paging sensitivity by a level walk, the bit error rates in T1 loop-back or TETRA test mode,
// and the speech loop-back that the operator judges.
#include <cstdlib>

#include "DriverUtils.h"
#include "MT670.h"
#include "RunHooks.h"

namespace {

// TetraMeasurePagingSens tests both bits against tetraCondition(): it attaches the radio when this
// one is clear and releases the call when the next one is set.
constexpr int kRegisteredBit = 4;
constexpr int kCallConnectedBit = 16;

// Item bits of the TX measurement.
constexpr int kTxPowerBit = 1;
// The template is not part of the group answer, so this bit triggers a query of its own.
constexpr int kTxTemplateBit = 2;
// The bit order is not the field order of the group answer: frame alignment is bit 32 but field 2,
// residual carrier power is bit 64 but field 3, and vector error RMS is bit 8 but field 4.
constexpr int kTxFrequencyErrorBit = 4;
constexpr int kVectorErrorRmsBit = 8;
constexpr int kVectorErrorPeakBit = 16;
constexpr int kFrameAlignmentBit = 32;
constexpr int kResidualCarrierBit = 64;
// Item bits of the BER measurement.
constexpr int kBerClass0Bit = 1;
constexpr int kBerClass1Bit = 2;
constexpr int kBerClass2Bit = 4;
constexpr int kMerBit = 8;

// Kept as text because it goes unchanged into the BER data line; the verdict reads it as the
// number -99.99.
const char* const kNotMeasured = "-99.99";

// The failure code of a measurement in the set-up's band ("0-22," for 300 MHz with prefix "0-").
std::string bandCode(const std::string& prefix, const std::string& band) {
  // atoi stops at the first non-digit, so "900MHZ" gives 900 and, with prefix "2-", the code
  // "2-25,". A band outside the four gives an empty code.
  switch (std::atoi(band.c_str())) {
    case 300:
      return prefix + "22,";
    case 400:
      return prefix + "23,";
    case 800:
      return prefix + "24,";
    case 900:
      return prefix + "25,";
    default:
      return std::string();
  }
}

// The grid row of the power class's first word: "1L" to "4L" are rows 5 to 8, a number its
// whole part.
int powerClassRow(const std::string& powerClass) {
  // Row 0 stands for "no class", both for an empty text and for a word that is no usable number;
  // the caller finds no limits there.
  std::vector<std::string> words;
  tokenize(powerClass, " ", words);
  if (words.empty()) return 0;
  const std::string& word = words[0];
  if (word == "4L") return 8;
  if (word == "3L") return 7;
  if (word == "2L") return 6;
  if (word == "1L") return 5;
  const double value = stringToDouble(word, 0);
  // The range test comes before the cast because converting a double that does not fit an int is
  // undefined. 3.7 becomes row 3; 9 to 99 pass here and are turned down by the caller's grid
  // check.
  return value >= 0.0 && value < 100.0 ? static_cast<int>(value) : 0;
}

}  // namespace

void MT670::TetraMeasureTx(int count, int mask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraMeasureTx", [&] {
    // 127 is the sum of the seven item bits, so 0 asks for everything. The data line then reports
    // 127, not 0.
    if (mask == 0) mask = 127;
    // Rows 1 to 8 and BS-level steps 1 to 7 hold limits; any other cell has none.
    const int row = powerClassRow(powerClass);
    const int step = bsLevelStep();
    // This test must come before the grid is read, since row and step index the arrays directly.
    // Without a cell both limits are 0.00 in the data line.
    const bool gridCell = row >= 1 && row <= 8 && step >= 1 && step <= 7;
    const double lower = gridCell ? record.txPowerLower[row][step] : 0.0;
    const double upper = gridCell ? record.txPowerUpper[row][step] : 0.0;
    SENDRESULTEVENT("TX ALL");
    logMessage("Measure_TX(" + std::to_string(count) + ")");

    std::vector<std::string> fields;
    tokenize(sendSCPIAsk(":MEASure:RFTRansmit:GROup:AVERage:ALL? " + std::to_string(count)), ",", fields);
    std::string answer;
    // Each field is rewritten with three decimals and split again, so the verdicts, the result
    // lines and the data line all work on the same rounded number: 1.23456 is judged and reported
    // as 1.235.
    for (const std::string& field : fields)
      answer += (answer.empty() ? "" : ",") + doubleToFixedString(stringToDouble(field, 0), 3);
    tokenize(answer, ",", fields);

    bool failed = false;
    std::string templateText = "0";
    // Fewer than two fields counts as no usable answer: the measurement fails without any item
    // lines, but the data line and the failure code still follow.
    if (fields.size() < 2) {
      failed = true;
    } else {
      // The field argument is the item's position in the group answer; at() throws for a position
      // the answer lacks instead of reading past the end.
      auto judge = [&](const char* item, int field, double lo, double hi, const char* unit) {
        const double value = stringToDouble(fields.at(field), 0);
        const std::string verdict = svPfCheck(value, lo, hi, "<>");
        SENDRESULTEVENT(std::string(item) + doubleToFixedString(lo, 2) + "," + doubleToFixedString(hi, 2) + "," +
                        fields.at(field) + "," + unit + "," + verdict);
        if (verdict == "FAIL") failed = true;
      };
      if ((mask & kTxPowerBit) != 0) {
        if (gridCell) {
          judge("TX-Power,", 0, lower, upper, "dBm");
        } else {
          // No limit for the radio's power class at this level: the item fails by name.
          SENDRESULTEVENT("No TX Power limit (Power Class " + powerClass + ", BS-Level Step " + std::to_string(step) +
                          "),,,,,FAIL");
          // This branch does not go through svPfCheck, so it raises Sv_Pfc itself.
          ++Sv_Pfc;
          failed = true;
        }
      }
      if ((mask & kTxFrequencyErrorBit) != 0)
        judge("Frequency Error,", 1, Li_Tetra_FrequError_L, Li_Tetra_FrequError_H, "Hz");
      if ((mask & kFrameAlignmentBit) != 0)
        judge("Frame Alignment,", 2, Li_Tetra_FrameAlign_L, Li_Tetra_FrameAlign_H, "sym");
      if ((mask & kResidualCarrierBit) != 0)
        judge("Residual Carrier Power,", 3, Li_Tetra_ResCarPow_L, Li_Tetra_ResCarPow_H, "%");
      if ((mask & kVectorErrorRmsBit) != 0) judge("Vector Error RMS,", 4, Li_Tetra_VectRms_L, Li_Tetra_VectRms_H, "%");
      if ((mask & kVectorErrorPeakBit) != 0)
        judge("Vector Error Peak,", 5, Li_Tetra_VectPeak_L, Li_Tetra_VectPeak_H, "%");
      // Without this bit templateText stays "0", which keeps its place in the data line filled.
      if ((mask & kTxTemplateBit) != 0) {
        templateText = sendSCPIAsk(":MEASure:RFTRansmit:TEMPlate? ");
        const std::string verdict =
            svPfCheck(stringToDouble(templateText, 0), Li_Tetra_PttCheck_L, Li_Tetra_PttCheck_H, "<>");
        SENDRESULTEVENT("Template Check," + doubleToString(Li_Tetra_PttCheck_L) + "," +
                        doubleToString(Li_Tetra_PttCheck_H) + "," + templateText + ",stat," + verdict);
        if (verdict == "FAIL") failed = true;
      }
    }
    results.push_back(tetraDataLine("TETRA_TX_ALL,") + "," + answer + "," + templateText + "," +
                      doubleToFixedString(lower, 2) + "," + doubleToFixedString(upper, 2) + "," + doubleToString(mask));
    // One code is added per measurement, however many items failed.
    if (failed) addFailureCode(bandCode("0-", frequencyBand));
    svCheckSystemError(results);
  });
}

void MT670::TetraMeasurePagingSens(double startLevel, double endLevel, double step, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraMeasurePagingSens", [&] {
    logMessage("Paging_Sensitivity");
    // The condition is read once, so the call bit tested below shows the state before any attach.
    const int condition = tetraCondition();
    if ((condition & kRegisteredBit) == 0) TetraAttach(results);
    if ((condition & kCallConnectedBit) != 0) TETRA_releaseByBs(results);
    // The level is kept here and sent back after the walk. Stop leaves the loop through its
    // condition, not by a return, so the level is restored then too.
    const double kept = stringToDouble(sendSCPIAsk(":CONFigure:TETRa:LEVel?"), 0);

    // The caller has checked step > 0 and endLevel <= startLevel: the walk ends.
    double level = startLevel;
    for (int counter = 1; !stopFlag; ++counter) {
      SETCURRENTPROGRESSEVENT(counter, "Paging Sens. @" + doubleToFixedString(level, 1) + "dBm");
      const double answer =
          stringToDouble(sendSCPIAsk(":MEASure:RFReceiver:PSENsitivity? " + doubleToFixedString(level, 1)), 0);
      // A nonzero answer ends the walk, and the result is the level one step higher. From -100 in
      // steps of 2, zeros down to -104 and a nonzero answer at -106 give -104.
      if (answer != 0.0) {
        level += step;
        break;
      }
      // Testing before stepping keeps the walk from going below endLevel. From -100 to -105 in
      // steps of 2 it ends at -104, because -106 would be too low.
      if (level - step < endLevel) break;
      level -= step;
      runhooks::pumpMessages();
    }
    sendSCPICmd(":CONFigure:TETRa:LEVel " + doubleToFixedString(kept, 1));

    const double lower = record.rxItems[kTetraPagingSensitivity][0];
    const double upper = record.rxItems[kTetraPagingSensitivity][1];
    // A walk the operator stopped has found nothing.
    std::string verdict = svPfCheck(level, lower, upper, "<>");
    // A verdict that is FAIL already is left alone, so Sv_Pfc is raised here only for one that is
    // turned over.
    if (stopFlag && verdict != "FAIL") {
      verdict = "FAIL";
      ++Sv_Pfc;
    }
    SENDRESULTEVENT("Paging Sensitivity," + doubleToFixedString(lower, 1) + "," + doubleToFixedString(upper, 1) + "," +
                    doubleToFixedString(level, 1) + ",dBm," + verdict);
    SETCURRENTPROGRESSEVENT(-1, "");
    results.push_back(tetraDataLine("TETRA_PAGING_SENS,") + "," + doubleToFixedString(level, 1));
    if (verdict == "FAIL") addFailureCode(bandCode("2-", frequencyBand));
    svCheckSystemError(results);
  });
}

void MT670::TetraMeasureBer(int berCount, int averageCount, double level, int mask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraMeasureBer", [&] {
    // 15 is the sum of the four item bits, so 0 asks for all of them.
    if (mask == 0) mask = 15;
    // The comparison is strict: exactly -80.0 dBm is judged by the ordinary limits, -79.9 by the
    // "(>-80dBm)" ones.
    const bool above80 = level > -80.0;
    logMessage("Measure_TETRA_BER");
    sendSCPICmd("CONFigure:TETRa:BER:COUNt " + std::to_string(berCount));
    // The level is changed below, so every way out has to send the restore command: the Stop
    // return, the return for an unsupported network type and the normal end. A new return needs it
    // too.
    const double kept = stringToDouble(sendSCPIAsk(":CONFigure:TETRa:LEVel?"), 0);
    const std::string restore = ":CONFigure:TETRa:LEVel " + doubleToFixedString(kept, 1);
    (void)sendSCPIAsk(":CONFigure:TETRa:LEVel " + doubleToFixedString(level, 1) + ";*WAI;*OPC?");
    // The radio settles at the new level for 2 s; a Stop ends the measurement there.
    for (int second = 0; second < 2 && !stopFlag; ++second) {
      runhooks::pauseMs(1000);
      runhooks::pumpMessages();
    }
    // A stopped measurement reports a failure and its code but adds no data line.
    if (stopFlag) {
      SENDRESULTEVENT("BER,,,,,FAIL");
      ++Sv_Pfc;
      addFailureCode(bandCode("2-", frequencyBand));
      sendSCPICmd(restore);
      return;
    }

    // The slots are class 0, class 1, class 2 and MER. One that is not filled keeps -99.99, so the
    // data line always has four values in the same places.
    std::string values[4] = {kNotMeasured, kNotMeasured, kNotMeasured, kNotMeasured};
    bool failed = false;
    auto judge = [&](const char* item, std::string& value, int limitRow) {
      const double lower = record.rxItems[limitRow][0];
      const double upper = record.rxItems[limitRow][1];
      const std::string verdict = svPfCheck(stringToDouble(value, 0), lower, upper, "<>");
      SENDRESULTEVENT(std::string(item) + doubleToFixedString(lower, 2) + "," + doubleToFixedString(upper, 2) + "," +
                      value + ",%," + verdict);
      if (verdict == "FAIL") failed = true;
    };
    const std::string heading = doubleToFixedString(level, 1) + "dBm";
    // In this mode there is a single error rate. It runs under the class 0 bit, and the other bits
    // only give "not measured" lines without a verdict.
    if (Sv_network_type == "TETRA_TOM") {
      SENDRESULTEVENT("T1 BER at " + heading);
      if ((mask & kBerClass0Bit) != 0) {
        const std::string answer = sendSCPIAsk(":MEASure:RFReceiver:BER:AVERage? " + std::to_string(averageCount));
        values[0] = doubleToFixedString(stringToDouble(answer, 0), 2);
        judge("BER,", values[0], above80 ? kTetraT1BerAbove80 : kTetraT1Ber);
      }
      if ((mask & kBerClass1Bit) != 0) SENDRESULTEVENT("BER Class 1,,,not measured");
      if ((mask & kBerClass2Bit) != 0) SENDRESULTEVENT("BER Class 2,,,not measured");
      if ((mask & kMerBit) != 0) SENDRESULTEVENT("MER,,,not measured");
    } else if (Sv_network_type == "TETRA_TTM") {
      // The loop type decides what the third field means: class 2 for the plain query, MER for the
      // residual one. A residual answer "0.10,0.20,1.50" fills slots 0, 1 and 3, and slot 2 stays
      // -99.99.
      const bool residual = berLoopType == "RESIDUAL";
      std::vector<std::string> fields;
      tokenize(sendSCPIAsk(std::string(residual ? ":MEASure:RFReceiver:RBER:GROup:AVERage:ALL? "
                                                : ":MEASure:RFReceiver:BER:GROup:AVERage:ALL? ") +
                           std::to_string(averageCount)),
               ",", fields);
      SENDRESULTEVENT("BER at " + heading);
      // A field the answer lacks is judged as not measured (-99.99).
      auto field = [&](size_t index) {
        return index < fields.size() ? doubleToFixedString(stringToDouble(fields[index], 0), 2)
                                     : std::string(kNotMeasured);
      };
      if ((mask & kBerClass0Bit) != 0) {
        values[0] = field(0);
        judge("BER Class 0,", values[0], above80 ? kTetraBer0Above80 : kTetraBer0);
      }
      if ((mask & kBerClass1Bit) != 0) {
        values[1] = field(1);
        judge("BER Class 1,", values[1], above80 ? kTetraBer1Above80 : kTetraBer1);
      }
      if ((mask & kBerClass2Bit) != 0) {
        if (residual) {
          SENDRESULTEVENT("BER Class 2,,,not measured");
        } else {
          values[2] = field(2);
          judge("BER Class 2,", values[2], above80 ? kTetraBer2Above80 : kTetraBer2);
        }
      }
      if ((mask & kMerBit) != 0) {
        if (residual) {
          // Field 2 goes into slot 3 on purpose, as the residual answer carries MER where the
          // plain one has class 2.
          values[3] = field(2);
          judge("MER,", values[3], above80 ? kTetraMerAbove80 : kTetraMer);
        } else {
          SENDRESULTEVENT("MER,,,not measured");
        }
      }
    } else {
      // The new level has already been sent by this point, hence the restore before leaving. No
      // data line or failure code is written.
      CONTINUEEVENT("BER measurement only available in TTM or T1M !");
      sendSCPICmd(restore);
      return;
    }
    results.push_back(tetraDataLine("TETRA_BER,") + "," + doubleToFixedString(level, 1) + "," + values[0] + "," +
                      values[1] + "," + values[2] + "," + values[3] + "," + Sv_network_type + "," +
                      doubleToFixedString(mask, 0));
    if (failed) addFailureCode(bandCode("2-", frequencyBand));
    sendSCPICmd(restore);
    svCheckSystemError(results);
  });
}

// The loop-back must be on before the operator is asked and is switched off only by the last
// command, so a return added in between would leave it on.
void MT670::TetraAudioSpeechLoopback(std::string tag, vs& results) {
  sendSCPICmd("CONFigure:TETRa:AUDio:LOOPback SPEech");
  AudioSpeechLoopback_2Btn(results, tag);
  sendSCPICmd("CONFigure:TETRa:AUDio:LOOPback NONE");
}
