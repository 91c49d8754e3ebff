#pragma once
#include <string>
#include <vector>

class CommonTechnology;

// The TETRA record of the T670 module as the print program reads it.
struct TetraRecord {
  // Rows RX900, TX900, RX800, TX800, RX400, TX400, RX300, TX300; low, middle, high channel (dB).
  double coupling[8][3] = {};
  // Low and high value of the T670 limit items.
  double pagingSensitivity[2] = {};  // "Tetra Paging Sensitivity"
  double ber0[2] = {};               // "TT BER Class 0"
  double ber1[2] = {};               // "TT BER Class 1"
  double ber2[2] = {};               // "TT BER Class 2"
  double mer[2] = {};                // "TT MER"
  double ber0Above80[2] = {};        // "TT BER Class 0 (>-80dBm)"
  double ber1Above80[2] = {};        // "TT BER Class 1 (>-80dBm)"
  double ber2Above80[2] = {};        // "TT BER Class 2 (>-80dBm)"
  double merAbove80[2] = {};         // "TT MER (>-80dBm)"
  double t1Ber[2] = {};              // "T1 BER"
  double t1BerAbove80[2] = {};       // "T1 BER (>-80dBm)"
};

// The main program's facts of the finished run that are no module data.
struct MainRunFacts {
  std::vector<std::string> runResults;
  std::string calibrationText;
  std::string phoneDatabaseFile;
  std::string currentScriptName;
  double runElapsedSeconds = 0.0;
  std::string headerUserName, headerCompany, headerAdditional;
  int printCplInfo = 1, printCplFactors = 1, printCalData = 0, printDataFormat = 0;
  double lteUplinkLoss = 0.0, lteDownlinkLoss = 0.0;
  // Per LTE band number 1-41 (index 0 unused).
  double lteDownlinkCoupling[42][3] = {};
  double lteUplinkCoupling[42][3] = {};
  double lteDownlinkCouplingOffset[42] = {};
  double lteUplinkCouplingOffset[42] = {};
  double lteDownlinkSplitterLoss[42] = {};
  double lteUplinkSplitterLoss[42] = {};
};

// Where the predefined variables of the print program come from: the current product module's
// CommonTechnology, the main program's run facts and the TETRA record (null without one).
class RunDataSource {
 public:
  virtual ~RunDataSource() = default;
  virtual CommonTechnology* commonTechnology() = 0;
  virtual const MainRunFacts& mainFacts() = 0;
  virtual const TetraRecord* tetraRecord() = 0;
};

// A run-data source over objects the caller keeps.
class PlainRunData : public RunDataSource {
 public:
  CommonTechnology* common = nullptr;
  MainRunFacts facts;
  const TetraRecord* tetra = nullptr;
  CommonTechnology* commonTechnology() override { return common; }
  const MainRunFacts& mainFacts() override { return facts; }
  const TetraRecord* tetraRecord() override { return tetra; }
};

// "hh:mm:ss.fff" of a number of seconds, as the print program's Test_time$ shows it.
std::string FormatRunTime(double seconds);
