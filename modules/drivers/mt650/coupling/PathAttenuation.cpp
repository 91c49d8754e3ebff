// The coupling between test set and phone as path attenuation: the test set keeps no coupling
// tables, so the driver picks the downlink and uplink loss of the channel in use from the phone's
// record (or the cable values) and sends one pair at a time.
#include "DriverUtils.h"
#include "MT650.h"

namespace {

const char* const kImeiPlaceholder = "xxxxxxxxxxxxxxx";

// The coupling network of a coupling step's network word; empty for a word the step refuses.
std::string couplingNetworkOf(const std::string& word) {
  static const char* const kWords[][2] = {{"850", "GSM850"},           {"900", "GSM900"},
                                          {"1800", "GSM1800"},         {"1900", "GSM1900"},
                                          {"850/1900", "GSM850/1900"}, {"900/1800", "GSM900/1800"}};
  for (const auto& entry : kWords)
    if (word == entry[0]) return entry[1];
  return "";
}

std::string tacTable(const MT650& m) {
  return (m.couplingFactorSource == 1 || m.couplingFactorSource == 3) && m.couplerType != "(USER)" ? "TAC6N.DAT"
                                                                                                   : "TAC6USER.DAT";
}

std::string phoneText(const MT650& m) {
  std::string text = m.PhoneType + "  ;  Pos: " + m.CoupPos + "\n\r" + "IMEI: " + m.Imei;
  if (!m.phoneHolder.empty()) text += "\n\r! Use " + m.phoneHolder + " shuttle !";
  return text;
}

}  // namespace

bool MT650::GetChanAtten(double x, int band, double& rx, double& tx) {
  // Values of 0 for the low channel of a band the coupling network names: the phone's record does
  // not fit.
  struct Check {
    const char* network;
    const double* rx;
    const double* tx;
  };
  const Check checks[] = {{"GSM850", RX850, TX850},      {"GSM900", RX900, TX900},
                          {"GSM1800", RX1800, TX1800},   {"GSM1900", RX1900, TX1900},
                          {"GSM850/1900", RX850, TX850}, {"GSM850/1900", RX1900, TX1900},
                          {"GSM900/1800", RX900, TX900}, {"GSM900/1800", RX1800, TX1800}};
  for (const Check& c : checks) {
    if (autoCouplingNetwork != c.network) continue;
    if (c.rx[0] == 0.0 || c.tx[0] == 0.0) {
      messageWrongCpl();
      break;
    }
  }
  struct Third {
    double upTo[3];
    const double* rx;
    const double* tx;
  };
  const bool dcs = band == 1800;
  const Third thirds[] = {
      {{41, 84, 124}, RX900, TX900},
      {{169, 211, 251}, RX850, TX850},
      {{270, 282, 293}, RX450, TX450},
      {{375, 400, 425}, RX800, TX800},
      dcs ? Third{{636, 761, 885}, RX1800, TX1800} : Third{{610, 710, 810}, RX1900, TX1900},
      {{961, 968, 974}, RXR900, TXR900},
      {{991, 1008, 1023}, RXE900, TXE900},
  };
  for (const Third& t : thirds)
    for (int i = 0; i < 3; ++i)
      if (x <= t.upTo[i]) {
        rx = t.rx[i];
        tx = t.tx[i];
        return true;
      }
  return false;
}

void MT650::cablePathAttenuation() {
  for (int i = 0; i < 3; ++i) {
    RX850[i] = cableLossBlocks[0][0] + 1.5;
    TX850[i] = cableLossBlocks[1][0] + 1.5;
    RX900[i] = cableLossBlocks[0][1] + 1.5;
    TX900[i] = cableLossBlocks[1][1] + 1.5;
    RX1800[i] = cableLossBlocks[0][2] + 2.0;
    TX1800[i] = cableLossBlocks[1][2] + 2.0;
    RX1900[i] = cableLossBlocks[0][3] + 2.0;
    TX1900[i] = cableLossBlocks[1][3] + 2.0;
  }
  sendSCPICmd("SYST:SETT:PATT:LEV 1.5,1.5");
}

void MT650::addCableValues() {
  for (int i = 0; i < 3; ++i) {
    RX850[i] += cableLossBlocks[0][0];
    TX850[i] += cableLossBlocks[1][0];
    RX900[i] += cableLossBlocks[0][1];
    TX900[i] += cableLossBlocks[1][1];
    RXE900[i] += cableLossBlocks[0][1];
    TXE900[i] += cableLossBlocks[1][1];
    RXR900[i] += cableLossBlocks[0][1];
    TXR900[i] += cableLossBlocks[1][1];
    RX1800[i] += cableLossBlocks[0][2];
    TX1800[i] += cableLossBlocks[1][2];
    RX1900[i] += cableLossBlocks[0][3];
    TX1900[i] += cableLossBlocks[1][3];
  }
}

void MT650::couplingPathStep(double limit) {
  const double channel = Sv_network_type == "GPRS" ? currentGprsChannel : currentChannel();
  double rx = 0.0, tx = 0.0;
  GetChanAtten(channel, bandNumber, rx, tx);
  if (stopFlag) return;
  if (*bandWord(bandNumber) != '\0' && rx + currentBsLevel() > limit) {
    const std::string level = doubleToFixedString(limit - rx, 1);
    sendBsLevel(level);
    currentBsLevel() = stringToDouble(level, 0);
  }
  commandOnWorker("SYST:SETT:PATT:LEV " + doubleToFixedString(rx, 1) + "," + doubleToFixedString(tx, 1),
                  "Setting Auto Coupling");
}

void MT650::refuseCouplingNetwork() {
  CONTINUEEVENT(std::string("\n") + "No network for auto-coupling defined in the script!" + "\n" +
                "The test will be stopped ..." + "\n" + "press 'CONTINUE'" + "\n");
  SENDRESULTEVENT("Network for Auto-Coupling,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  stopFlag = true;
}

void MT650::couplingAuto(std::string network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "couplingAuto", [&] {
    const std::string name = couplingNetworkOf(network);
    if (name.empty()) return refuseCouplingNetwork();
    autoCouplingNetwork = name;
    svSetAutoCpl(results);
  });
}

void MT650::svSetAutoCpl(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetAutoCpl", [&] {
    couplerPictureText1.clear();
    couplerPictureText2.clear();
    autoCouplingEnabled = 1;
    if (Imei == kImeiPlaceholder) {
      logMessage("Get_MS_INFO_AUTO_CPL()");
      Imei = sendSCPIAsk("CALL:MSIN:IMEI?");
    }
    Imei = stringLeft(Imei, 15);
    CalcImeiCd(Imei);
    tacStartFile = tacTable(*this);
    if (couplerType == "(cable)") {
      identifyMobileNeu(Imei);
      cablePathAttenuation();
    } else {
      PRINTINFOEVENT("\n" + getSpecialUserEntry("InformationBoxes", "Reading mobile parameters",
                                                "* Reading mobile parameters * * ...please wait..."));
      phoneIdentified = fileExists(cplDbFolder, tacStartFile) ? identifyMobileNeu(Imei) : 0;
      CLEANINFOEVENT();
      if (phoneIdentified == 1) {
        addCableValues();
        SETPHONEDUTEVENT(phoneText(*this), normalPicture);
        const bool sameTac = defaultCoupling == 0 && stringLeft(Imei, 8) == imeiTac8;
        const bool unchanged = lastPhoneType == PhoneType && lastCoupPos == CoupPos && lastCouplerType == couplerType;
        if (!sameTac && displayPhoneRecognition != 0 && (displayPhoneRecognition == 1 || !unchanged)) {
          couplerPictureText2 = pictureFolder + "\\" + normalPicture;
          if (!normalPicture2.empty()) couplerPictureText2 += "," + pictureFolder + "\\" + normalPicture2;
          couplerPictureText1 = PhoneType;
          svCouplerPos();
        }
        couplingPathStep(levelCeiling());
      } else if (!stopFlag) {
        messageNoCpl(results);
      } else {
        recordNoCouplingValues("No Coupling Values", "ERR: phone not found");
        svReset();
        return;
      }
    }
    SETPHONEIMEIEVENT(Imei);
    imeiTac8 = stringLeft(Imei, 8);
  });
}

void MT650::messageNoCpl(vs& results) {
  const std::string text = getSpecialUserEntry(
      "DecisionBoxes", "GSM No CPL",
      "An error has occurred! * The coupling values of this phone * are not available. * Do you want to stop the "
      "test? * Press 'YES' to stop * or 'NO' to continue with default coupling loss compensation. *");
  const int answer = DECISIONEVENT(text);
  if (answer == 1) {
    if (Sv_network_type == "GSM 900/1800" || Sv_network_type == "GSM 850/900/1900") svTerminateCallByBs(results);
    recordNoCouplingValues("No Coupling Values", "ERR: phone not found");
    svReset();
  } else if (answer == 2) {
    // The default coupling: the cable loss of the band plus 15.0 dB down and 16.0 dB up.
    const double cableRx[] = {cableLossBlocks[0][0], cableLossBlocks[0][1], cableLossBlocks[0][1],
                              cableLossBlocks[0][2], cableLossBlocks[0][3]};
    const double cableTx[] = {cableLossBlocks[1][0], cableLossBlocks[1][1], cableLossBlocks[1][1],
                              cableLossBlocks[1][2], cableLossBlocks[1][3]};
    double* const rxArrays[] = {RX850, RX900, RXE900, RX1800, RX1900};
    double* const txArrays[] = {TX850, TX900, TXE900, TX1800, TX1900};
    for (int band = 0; band < 5; ++band)
      for (int i = 0; i < 3; ++i) {
        rxArrays[band][i] = cableRx[band] + 15.0;
        txArrays[band][i] = cableTx[band] + 16.0;
      }
    CoupPos = "default";
    logMessage("Setting default coupling values");
    const double channel = Sv_network_type == "GPRS" ? currentGprsChannel : currentChannel();
    double rx = 0.0, tx = 0.0;
    // A channel of no table (above 1023) takes the default loss of the 900 band.
    if (!GetChanAtten(channel, bandNumber, rx, tx)) {
      rx = RX900[0];
      tx = TX900[0];
    }
    if (stopFlag) return;
    if (rx + currentBsLevel() > -50.0) {
      const std::string level = doubleToFixedString(-50.0 - rx, 1);
      sendBsLevel(level);
      currentBsLevel() = stringToDouble(level, 0);
    }
    sendSCPICmd("SYST:SETT:PATT:LEV " + doubleToFixedString(rx, 1) + "," + doubleToFixedString(tx, 1));
  }
}
