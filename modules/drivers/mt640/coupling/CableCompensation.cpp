// The T640's cable compensation: the script's coupling data and the phone's user coupling data go
// into the test set's three compensation stores (receive and transmit loss per band group), set 1
// is selected and compensation switched on. Coupling-loss tables do not exist on the T640.
#include <fstream>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Text.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"
#include "platform/text/numtext.h"

namespace {

// The highest loss the compensation takes (dB) and the loss used when the phone has none.
constexpr double kMaxLoss = 30.0;
constexpr double kDefaultLoss = 20.0;

// The loss text a frequency's pair fills: 0 cellular receive, 1 cellular transmit, 2 PCS receive,
// 3 PCS transmit; -1 for a frequency outside every range.
int lossSlot(double mhz) {
  struct Range {
    double low, high;
    int slot;
  };
  static const Range kRanges[] = {{824, 849, 0},   {869, 894, 1},   {1850, 1910, 2}, {1930, 1990, 3},
                                  {1750, 1780, 2}, {1840, 1870, 3}, {800, 1000, 0},  {1700, 2300, 2}};
  for (const Range& r : kRanges)
    if (mhz >= r.low && mhz <= r.high) return r.slot;
  return -1;
}

}  // namespace

void MT640::COMMON_couplingData(vs args, vs& results) {
  MT610_WRAP(WrapForm::Full, "COMMON_couplingData", [&] {
    std::string data;
    for (size_t i = 0; i < args.size(); ++i) data += (i > 0 ? "," : "") + args[i];
    svSetCableData(data, results);
  });
}

void MT640::svSetCableData(const std::string& data, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetCouplingData", [&] {
    std::vector<std::string> fields;
    tokenize(data, ",", fields);
    std::string losses[4];
    bool plain = true;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
      // A field that is not wholly a number makes the whole data illegal: nothing is sent.
      if (!t640::isPlainNumber(fields[i]) || !t640::isPlainNumber(fields[i + 1])) {
        plain = false;
        break;
      }
      const double loss = platform::atofC(fields[i + 1].c_str());
      const int slot = lossSlot(platform::atofC(fields[i].c_str()));
      if (loss < 0 || loss > kMaxLoss || slot < 0) continue;
      losses[slot] = doubleToFixedString(loss, 1);
    }
    const bool cellular = plain && (!losses[0].empty() || !losses[1].empty());
    const bool pcs = plain && (!losses[2].empty() || !losses[3].empty());
    if (!cellular && !pcs) {
      stopFlag = true;
      evCdmaResultsBufferAdd("COUPLING_DATA", starText, "", "", "", results);
      SENDRESULTEVENT("ILLEGAL COUPLING_DATA,,,,,FAIL");
      logMessage("ILLEGAL COUPLING_DATA; StopTest");
      ++Sv_Pfc;
      return;
    }
    // A direction without a value takes the other direction's.
    for (int group : {0, 2}) {
      if (losses[group].empty()) losses[group] = losses[group + 1];
      if (losses[group + 1].empty()) losses[group + 1] = losses[group];
    }
    if (cellular) {
      sendSCPICmd("CAL:CABL:DATA:REC:CELL " + losses[0]);
      sendSCPICmd("CAL:CABL:DATA:TRAN:CELL " + losses[1]);
    }
    // A test set without a PCS band gets no PCS data.
    if (pcs && (usPcsBand != 0 || koreanPcsBand != 0)) {
      sendSCPICmd("CAL:CABL:DATA:REC:PCS " + losses[2]);
      sendSCPICmd("CAL:CABL:DATA:TRAN:PCS " + losses[3]);
    }
    for (const char* command :
         {"CAL:CABL:SAVE 1", "CAL:CABL:SAVE 2", "CAL:CABL:SAVE 3", "CAL:CABL:SEL 1", "CAL:CABL:COMP ON"}) {
      if (runhooks::stopRequested()) break;
      sendSCPICmd(command);
    }
    cableCompensation = true;
    svCheckSystemError(results);
  });
}

void MT640::COMMON_couplingLoss(std::string name, vs& results) {
  MT610_WRAP(WrapForm::Full, "COMMON_couplingLoss", [&] {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "AUTO") {
      evCdmaUserCplData(results);
      return;
    }
    PRINTINFOEVENT("COUPLING_LOSS Script command is not supported by T640.\nTest will be aborted.");
    runhooks::pauseMs(1000);
    CLEANINFOEVENT();
    SENDRESULTEVENT("Command not supported,,,,,FAIL");
    ++Sv_Pfc;
    stopFlag = true;
  });
}

void MT640::couplingAutoCdma(const std::string& network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "couplingAuto", [&] {
    prt_cpl = 1;
    if (network == "CDMA/EVDO") {
      autoCouplingNetwork = "CDMA";
      evCdmaUserCplData(results);
      return;
    }
    CONTINUEEVENT(std::string("\n") + "No network for auto-coupling defined in the script!" + "\n" +
                  "The test will be stopped ..." + "\n" + "press 'CONTINUE'" + "\n");
    SENDRESULTEVENT("Network for Auto-Coupling,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    stopFlag = true;
  });
}

void MT640::evCdmaUserCplData(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaUserCplData", [&] {
    programFolder = getModuleDirectory();
    couplerPictureText1.clear();
    couplerPictureText2.clear();
    const std::string cplDb = programFolder + "Data\\CPL_DB\\";
    if (!fileExists(cplDb, "MPCUSER.DAT")) {
      setCurrentDir(cplDb);
      // Header lines end with CR LF, as the phone entries the model editing adds behind them.
      const std::string hyphens(69, '-');
      const std::string header = "[REMARKS]\r\nA = " + hyphens +
                                 "\r\nB = Mobile property file for use with the different couplers.\r\n"
                                 "C = Please be careful if editing entries here.\r\n"
                                 "D = Read the appropriate application note first.\r\nG = " +
                                 hyphens + "\r\nH = File : MPCUSER.DAT\r\nX = " + hyphens + "\r\n";
      platform::FileWriteStream out(platform::resolvePath(cplDb + "MPCUSER.DAT"), std::ios::binary);
      if (out) out << header;
    }
    setCurrentDir(programFolder);
    phoneDbFile = "MPCUSER.DAT";
    std::string answer;
    GETMSPARAMEVENT("MPCUSER.DAT", "[" + Subgroup + "]", "User", &answer, Group);
    std::vector<std::string> fields;
    tokenize(answer, ";", fields);
    if (fields.size() >= 2) lastPhoneType = fields[1];
    if (fields.size() >= 3) lastCoupPos = fields[2];
    phoneDbFile = "xxx.1";
    getMobileParameter(removeSpaces(Subgroup));

    if (displayPhoneRecognition == 1 || (displayPhoneRecognition != 0 && lastCoupPos != CoupPos)) {
      couplerPictureText1 = Group + " " + Subgroup;
      svCouplerPos();
    }

    auto none = [](const double* v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; };
    const std::string& band = controlBand;
    int code = 0;
    if (scriptNetwork == "US800" || band == "US800" || band == "CELL") {
      code = 4;
      if (none(RXUS800)) messageNoCdmaCpl(false, results);
    }
    if (scriptNetwork.find("USPC") != std::string::npos || band.find("USPC") != std::string::npos ||
        band.find("PCS") != std::string::npos) {
      code = 4;
      if (none(RXUSPCS)) messageNoCdmaCpl(false, results);
    }
    if (scriptNetwork == "KPCS" || band == "KPCS" || band == "KOR") {
      code = 3;
      if (none(RXKPCS)) messageNoCdmaCpl(false, results);
    }
    if (scriptNetwork.find("CDMA_DUAL") != std::string::npos || scriptNetwork.find("EVDO_DUAL") != std::string::npos)
      code = 4;
    if (scriptNetwork == "NMT450" || band == "NMT450") {
      code = 5;
      if (none(RXNMT450)) messageNoCdmaCpl(false, results);
    }
    rememberCoupling(code);

    bool limited = false;
    for (int i = 0; i < 3; ++i) {
      const double offsets[3] = {cdmaCouplingOffsets[0], cdmaCouplingOffsets[1], cdmaCouplingOffsets[2]};
      double* groups[3][2] = {{RXUS800, TXUS800}, {RXUSPCS, TXUSPCS}, {RXKPCS, TXKPCS}};
      for (int g = 0; g < 3; ++g)
        for (double* values : groups[g]) {
          values[i] += offsets[g];
          if (values[i] > kMaxLoss) {
            values[i] = kMaxLoss;
            limited = true;
          }
        }
      if (limited) messageNoCdmaCpl(true, results);
    }

    // The phone's receive values go to the test set's transmit side, its transmit values to the
    // receive side; set n takes the values of index n - 1.
    for (int i = 0; i < 3; ++i) {
      if (runhooks::stopRequested()) break;
      const std::string save = "CAL:CABL:SAVE " + std::to_string(i + 1);
      if (code == 4 && phoneCdmaData != 0) {
        sendSCPICmd("CAL:CABL:DATA:REC:CELL " + doubleToString(TXUS800[i]));
        sendSCPICmd("CAL:CABL:DATA:TRANSMIT:CELL " + doubleToString(RXUS800[i]));
        if (usPcsBand != 0) {
          sendSCPICmd("CAL:CABL:DATA:REC:PCS " + doubleToString(TXUSPCS[i]));
          sendSCPICmd("CAL:CABL:DATA:TRANSMIT:PCS " + doubleToString(RXUSPCS[i]));
        }
        sendSCPICmd(save);
      } else if (code == 3 && phoneCdmaData != 0 && koreanPcsBand != 0) {
        sendSCPICmd("CAL:CABL:DATA:REC:PCS " + doubleToString(TXKPCS[i]));
        sendSCPICmd("CAL:CABL:DATA:TRANSMIT:PCS " + doubleToString(RXKPCS[i]));
        sendSCPICmd(save);
      } else if (code == 0 || code == 5) {
        const std::string loss = doubleToString(kDefaultLoss);
        sendSCPICmd("CAL:CABL:DATA:REC:CELL " + loss);
        sendSCPICmd("CAL:CABL:DATA:TRANSMIT:CELL " + loss);
        if (usPcsBand != 0 || koreanPcsBand != 0) {
          sendSCPICmd("CAL:CABL:DATA:REC:PCS " + loss);
          sendSCPICmd("CAL:CABL:DATA:TRANSMIT:PCS " + loss);
        }
        sendSCPICmd(save);
      }
    }
    sendSCPICmd("CAL:CABL:SEL 1");
    sendSCPICmd("CAL:CABL:COMP ON");
    cableCompensation = true;
    svCheckSystemError(results);
  });
}

void MT640::messageNoCdmaCpl(bool high, vs& results) {
  const std::string question =
      high ? "For the requested Subgroup \nentry " + Subgroup +
                 "\nOne or more coupling values \n is > 30 dB. \nIf you continue these will be set to 30 dB. \n Do you "
                 "want to continue the test? \n Press 'YES' to continue with limited coupling values \n or 'NO' to "
                 "stop.\n"
           : Subgroup + getSpecialUserEntry("DecisionBoxes", "CDMA NO CPL",
                                            "* For the requested this Subgroup entry * no coupling data is "
                                            "available.* Please calculate the coupling factors * for this mobile "
                                            "with the Model Editor. * Do you want to stop the test? * Press 'YES' to "
                                            "stop * or 'NO' to continue with default coupling loss compensation.");
  const int answer = DECISIONEVENT(question);
  if (answer == 0) return;
  const bool goOn = high ? answer == 1 : answer == 2;
  if (goOn) {
    if (high) return;
    for (double* values : {RXUS800, TXUS800, RXUSPCS, TXUSPCS, RXKPCS, TXKPCS})
      for (int i = 0; i < 3; ++i) values[i] = kDefaultLoss;
    CoupPos = "default";
    logMessage("Setting default coupling values");
    return;
  }
  if (answer != (high ? 2 : 1)) return;
  // The failure is recorded before the release, so that a release that fails cannot lose it.
  recordNoCouplingValues(high ? "High Coupling Values" : "No Coupling Values",
                         high ? "ERR: High coupling values" : "ERR: No coupling values");
  if (Sv_network_type == "CDMA") evCdmaRelByBS(results);
  svReset();
  TESTOVEREVENT();
}

void MT640::evCdmaResultsBufferAdd(std::string name, std::string mark, std::string c, std::string d, std::string e,
                                   vs& results) {
  cdma::evCdmaResultsBufferAdd(*this, std::move(name), std::move(mark), std::move(c), std::move(d), std::move(e),
                               results);
}
