#include "MT640.h"

#include "DriverUtils.h"
#include "LimitCatalogue.h"
#include "RunHooks.h"

MT640::MT640() : DriverCore(t640Profile()) {
  // The CDMA steps add their results-buffer lines from the start; data lines carry no band fields
  // until the script's start sets them.
  cdmaCoreWords[0] = 1;
  resultPrefix = ",,,";
  // The carrier's control channel until carrier.ini names one.
  cdmaControlChannel = 25.0;
  // The built-in limits: every limit 0.0 until a limit file sets it; the WiFi ping passes with one
  // answer of ten.
  limitcatalogue::resetLimits(*this);
  wifiCounts[0] = 1;
  wifiCounts[1] = 10;
}

MT640::~MT640() = default;

void* MT640::getModuleReference() {
  if (technologyName == "CDMA") return static_cast<CDMATechnology*>(this);
  if (technologyName == "AMPS") return static_cast<AMPSTechnology*>(this);
  return DriverCore::getModuleReference();
}

void MT640::svReset() {
  // Its own handlers: every exception of the library's family (the transport's included) becomes
  // 10100, anything else 10101.
  try {
    if (transport == nullptr) return;
    sendSCPIAsk(":CALL:FCC OFF;*OPC?");
    sendSCPIAsk("*RST;*OPC?");
  } catch (std::exception* e) {
    if (logger->isErrorEnabled()) LOG4CXX_ERROR(logger, e->what());
    delete e;
    throw getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (...) {
    if (logger->isErrorEnabled()) LOG4CXX_ERROR(logger, "10101");
    throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "");
  }
}

void MT640::COMMON_timeStamp(std::string stamp, vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "COMMON_timeStamp", [&] {
    if (stamp == "Call established") {
      Start_measurement_time = getClock();
      callActive = 1;
    } else if (stamp == "Handover to GSM 1800") {
      logMessage("Handover to GSM 1800:" + stopWatchTimeToString());
    } else if (stamp == "EGPRS measurements") {
      logMessage("EGPRS measurements:" + stopWatchTimeToString());
    } else if (stamp == "Measurement finished") {
      Stop_measurement_time = getClock();
      logMessage("Measurement finished:" + stopWatchTimeToString());
    }
    if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
    if (stamp == "Test finished") {
      sendSCPICmd(":CALL:FCC OFF");
      stopFlag = true;
      runFlags[kCouplingMessageShown] = true;
      runFlags[kRunContinueFlag] = false;
    }
  });
}

void MT640::COMMON_getLocal(vs args) {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  SENDRESULTEVENT("Test finished");
  if (!preloadTechnology.empty()) {
    const std::string label = "preloading system...";
    SETCURRENTPROGRESSEVENT(25, label);
    if (preloadTechnology == "CDMA") {
      logMessage("preloading CDMA...");
      const PreloadScope preloading(*this);
      // The set-ups' lines go to the routine's own copy of the arguments and are dropped with it.
      evCdmaNet(args);
      SETCURRENTPROGRESSEVENT(75, label);
      CheckSetCDMALevel("-110.0", args);
      SETCURRENTPROGRESSEVENT(99, label);
    }
  }
  SETCURRENTPROGRESSEVENT(-1, "");
}

std::bitset<86> MT640::svGetMobileDbEntry(std::string imei) {
  imei = imei.substr(0, 15);
  programFolder = getModuleDirectory();
  setCurrentDir(programFolder);
  tacStartFile = ((couplingFactorSource == 1 || couplingFactorSource == 3) && couplerType != "(USER)") ? "TAC6N.DAT"
                                                                                                       : "TAC6USER.DAT";
  PRINTINFOEVENT("\n" + getSpecialUserEntry("InformationBoxes", "Reading mobile parameters",
                                            "* Reading mobile parameters * * ...please wait..."));
  phoneIdentified = fileExists(programFolder + "Data\\CPL_DB\\", tacStartFile) ? identifyMobileNeu(imei) : 0;
  CLEANINFOEVENT();
  // The picture shows for every phone (1) or when the phone model changed (2).
  if (displayPhoneRecognition != 0 && (displayPhoneRecognition == 1 || lastPhoneType != PhoneType)) {
    couplerPictureText2 = pictureFolder + "\\" + normalPicture;
    if (!normalPicture2.empty()) couplerPictureText2 += "," + pictureFolder + "\\" + normalPicture2;
    couplerPictureText1 = PhoneType;
  }
  SETPHONEDUTEVENT(PhoneType + "  ;  Pos: " + CoupPos + "\n\r" + "IMEI: " + imei, normalPicture);
  svCouplerPos();
  imeiTac8 = imei.substr(0, 8);
  std::bitset<86> properties;
  for (int bit = 0; bit < 86; ++bit)
    if (bandFlags[bit / 32] & (1u << (bit % 32))) properties.set(static_cast<size_t>(bit));
  return properties;
}

