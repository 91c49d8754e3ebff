#pragma once
// The GSM and GPRS measurement routines of the T610: transmitter (GsmTx.cpp), adjacent channel
// power (GsmAcpm.cpp), receiver and measurement reports (GsmRx.cpp), and the operations of the GSM
// interface that run them (GsmMeasurementOps.cpp). Each routine judges its values against the
// loaded limits, raises one result line per item, appends its data line to results and runs its
// body inside the standard exception translation.
#include <string>
#include <vector>

#include "MT610.h"
#include "TechnologyRoutines.h"

// ---- Transmitter ----
void svMeasureTxPower(MT610& m, int channel, std::vector<std::string>& results);
void svMeasureTxTemplate(MT610& m, int channel, std::vector<std::string>& results);
void svPhaseMax(MT610& m, int channel, std::vector<std::string>& results);
void svMeasureTimingAdvance(MT610& m, std::vector<std::string>& results);
// The combined measurement; itemMask bits 1 power, 2 template, 4 frequency error, 8 RMS phase
// error, 16 peak phase error, 32 timing advance (0: all).
void svMeasureTx(MT610& m, int channel, int itemMask, std::vector<std::string>& results);
// The combined measurement of one GPRS timeslot (slot 0 measures slot 1).
void svMeasureTxAllUsf(MT610& m, int channel, int slot, int itemMask, std::vector<std::string>& results);

// ---- Adjacent channel power: mode "AVG" (modulation) or "MAX" (switching transients) ----
void svMeasureACPM(MT610& m, std::string mode, int averageCount, int offsetMask, std::vector<std::string>& results);

// ---- Receiver ----
void svMeasureFber(MT610& m, std::vector<std::string>& results);
// selection bits 1 class II, 2 class Ib, 4 frame erasure rate (0: all).
void svMeasureRber(MT610& m, int selection, std::vector<std::string>& results);
// selection bits 1 RX level, 2 RX quality (0: both); highestQuality is the worst RXQUAL accepted
// as a settled report.
void svGetMsReport(MT610& m, double highestQuality, int selection, std::vector<std::string>& results);
void svMeasureGsmSens(MT610& m, int levelStep, double berLimit, std::vector<std::string>& results);

// Helpers shared by the measurement sources.
namespace gsmmeasure {

// Seconds since the run start with two decimals.
std::string runTime(MT610& m);
// Adds the band tag group + "2," .. "5," for the GSM band of the test (850, 900, 1800, 1900); no
// tag for another band.
void addBandTag(MT610& m, const std::string& group);
// The number a value text starts with, NaN when there is none (an unreadable value fails).
double valueOf(const std::string& text);
// The element of a limit table for a level or index; false (and an ERROR record naming what) when
// the index lies outside first..last, which fails the item.
bool tableIndex(MT610& m, double value, int first, int last, const char* what, int& index);
// Reports an item that could not be judged (missing value or limits): its line with the given
// limit and value fields and FAIL, counted as a failure.
void reportFailedItem(MT610& m, const std::string& item, const std::string& limits, const std::string& value,
                      const std::string& unit);
// Logs an ERROR record of the measurement routines.
void logError(MT610& m, const std::string& text);

// The power limits at the power control level on a channel: the DCS/PCS table for channels 512
// to 954, the GSM 850/900 table for any other. False for a level without a table entry.
bool powerLimits(MT610& m, double level, double channel, double& lower, double& upper);
// Frequency error limits by the channel range and band.
void frequencyLimits(MT610& m, double channel, double& lower, double& upper);
// How the combined TX ALL measurements differ.
struct TxAllForm {
  double channel;      // channel of the limit choice
  double powerLevel;   // power control level of the power limits
  bool forcePassForm;  // forcePass gives the short lines without limits
  bool usf;            // timing-advance limits written as the shortest text
};
// Judges the enabled items of a TX ALL answer (bits as svMeasureTx); true when one failed.
// Positions the answer does not have fail their item with an empty value.
bool judgeTxItems(MT610& m, const std::vector<std::string>& values, int itemMask, const TxAllForm& form);
// The limit tables of an adjacent channel power measurement, indexed by kHz / 10: the modulation
// spectrum's and the switching transients' (those of the channel's band).
struct AcpmLimits {
  const double* modulationLow;
  const double* modulationHigh;
  const double* transientLow;
  const double* transientHigh;
};
// One adjacent channel power measurement of the signalling root ("GSM", "GPRS", "EGPRs"): mode
// "AVG" the modulation spectrum (dBc), "MAX" the switching transients (dBm), with the data line
// "<keyPrefix>AVG," or "<keyPrefix>MAX," and the selected offsets judged. Any other mode measures
// nothing and fails the step, so a misspelt script does not pass unnoticed. True when an item failed;
// a position the answer does not have fails its line with an empty value.
bool measureAcpmMode(MT610& m, const std::string& root, const std::string& keyPrefix, const std::string& mode,
                     int averageCount, int offsetMask, const AcpmLimits& limits, std::vector<std::string>& results);

}  // namespace gsmmeasure

// The GSM operations that run these routines (GsmMeasurementOps.cpp).
#define MT610_GSM_MEASUREMENT_ROUTINE(op, ...)                          \
  template <>                                                           \
  struct TechRoutine<TechOp::op> {                                      \
    static void run(MT610& module, const char* operation, __VA_ARGS__); \
  };
MT610_GSM_MEASUREMENT_ROUTINE(GSM_fberAll, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_mesTadv, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_msReport, std::string arg, int value, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_phaseMax, std::string arg, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_rberAll, int value, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_txAll, std::string arg, int value, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_txPower, std::string arg, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_txPowerAvg, std::string arg, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_txTemplate, std::string arg, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_gsmSens, std::vector<std::string> args, std::vector<std::string>& results)
MT610_GSM_MEASUREMENT_ROUTINE(GSM_Acpm, std::vector<std::string> args, int value, std::vector<std::string>& results)
#undef MT610_GSM_MEASUREMENT_ROUTINE
