// Which bands a run has used (read by the print program at its end and by the coupling-table
// builder), and the message that stops a run whose coupling data does not fit the phone.
#include "DriverCore.h"

void DriverCore::rememberCoupling(double channel) {
  if (Sv_network_type == "TDSCDMA" && offersTechnology("TDSCDMA")) {
    r_cpl |= 0x100;
    if (tdscdmaBand >= 33 && tdscdmaBand <= 40) rw_cpl |= 1 << (tdscdmaBand - 33);
    return;
  }
  if (Sv_network_type == "CDMA" || Sv_network_type == "EVDO") {
    // A band-class number; anything outside 1..7 (also NaN or huge values) changes nothing.
    if (!(channel >= 1.0 && channel < 8.0)) return;
    switch (static_cast<int>(channel)) {
      case 3:
        r_cpl |= 0x100;
        break;
      case 1:
      case 2:
      case 4:
        r_cpl |= 0x200;
        break;
      case 5:
        r_cpl |= 0x400;
        break;
      case 6:
        r_cpl |= 0x800;
        break;
      case 7:
        if (knowsCdmaBand("IMT2000")) r_cpl |= 0x1000;
        break;
      default:
        break;
    }
    return;
  }
  const bool dcs = bandName.find("1800") != std::string::npos;
  if (channel <= 124) {
    r_cpl |= 0x1;
    bandNumber = 900;
  } else if (channel <= 251) {
    r_cpl |= 0x2;
    bandNumber = 850;
  } else if (channel <= 293) {
    r_cpl |= 0x4;
    bandNumber = 450;
  } else if (channel <= 425) {
    r_cpl |= 0x8;
    bandNumber = 800;
  } else if (dcs && channel <= 885) {
    r_cpl |= 0x10;
    bandNumber = 1800;
  } else if (!dcs && channel <= 810) {
    r_cpl |= 0x20;
    bandNumber = 1900;
  } else if (channel <= 974) {
    r_cpl |= 0x1;
    bandNumber = 900;
  } else if (channel <= 1023) {
    r_cpl |= 0x80;
    bandNumber = 900;
  } else if (channel > 1023 && (Sv_network_type == "WCDMA" || Sv_network_type == "HSDPA")) {
    r_cpl |= 0x40;
    if (WCDMA_Band >= 1 && WCDMA_Band <= 10) rw_cpl |= 1 << (WCDMA_Band - 1);
  }
}

void DriverCore::messageWrongCpl() {
  CONTINUEEVENT(std::string("\n") + "IMEI: " + Imei + "\n" + "\n" + "Wrong coupling data!" + "\n" +
                "Please check if:" + "\n" + "- the coupling factors exist for the" + "\n" + "tested mobile phone," +
                "\n" + "- the mobile phone supports the" + "\n" + "selected frequency band(s)," + "\n" +
                "- the coupling factors were measured" + "\n" + "with the selected type" + "\n" + "of antenna coupler");
  logMessage("ERR: Wrong coupling values");
  wrongCouplingFlag = 1;
  stopFlag = true;
  runFlags[kCouplingMessageShown] = true;
  SENDRESULTEVENT("Test aborted !!!,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  svReset();
}
