// The coupling commands: a stored or script-written coupling-loss table, the automatic coupling by
// the phone's IMEI, the coupling by the run's phone model, and the operator's decision when the
// phone's coupling values are missing.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "phonedbheads.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"
#include "platform/text/numtext.h"
#include "services/TacTableScanner.h"

namespace {

const char* const kImeiPlaceholder = "xxxxxxxxxxxxxxx";

// The stored network name of a coupling command's network word; empty when the word is refused.
std::string networkName(const std::string& word, bool forModel, bool modelKnowsTdscdma = false) {
  struct Entry {
    const char* word;
    const char* name;
  };
  static const Entry kWords[] = {
      {"850", "GSM850"},   {"900", "GSM900"},           {"1800", "GSM1800"},
      {"1900", "GSM1900"}, {"850/1900", "GSM850/1900"}, {"900/1800", "GSM900/1800"},
      {"WCDMA", "WCDMA"},  {"TDSCDMA", "TDSCDMA"},      {"CDMA/EVDO", "CDMA"},
  };
  if (forModel && word == "TDSCDMA" && !modelKnowsTdscdma) return std::string();
  for (const Entry& e : kWords)
    if (word == e.word) return e.name;
  return std::string();
}

// The IMEI query of the running network; null when the network has none.
const char* imeiQuery(const std::string& networkType) {
  if (networkType == "GSM 900/1800" || networkType == "GSM 850/900/1900") return ":CALL:GSM:MSINfo:IMEI?";
  if (networkType == "GPRS") return ":CALL:GPRS:MSINfo:IMEI?";
  if (networkType == "EGPRS") return ":CALL:EGPRs:MSINfo:IMEI?";
  if (networkType == "WCDMA" || networkType == "HSDPA") return ":CALL:WCDMa:UE:IMEI?";
  if (networkType == "TDSCDMA") return ":CALL:TDSCdma:UE:IMEI?";
  return nullptr;
}

// The first eight IMEI characters identify the phone type only when they are digits (a placeholder
// IMEI identifies nothing).
bool tacKnown(const std::string& imei) {
  if (imei.size() < 8) return false;
  for (int i = 0; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(imei[i]))) return false;
  return true;
}

// Creates a user file with its header lines (CR LF line ends, as the station's other files).
bool writeLinesIfMissing(const std::string& folder, const std::string& name, const std::vector<std::string>& lines) {
  if (fileExists(folder, name)) return false;
  const std::filesystem::path path = platform::resolvePath(folder + name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  platform::FileWriteStream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
  return true;
}

}  // namespace

// ---- Stored and script-written tables ----

void DriverCore::COMMON_couplingLoss(std::string name, vs& results) {
  if (const CommonRefusal* r = refusalOf("COMMON_couplingLoss")) return refuse(*r);
  MT610_WRAP(WrapForm::Full, "COMMON_couplingLoss", [&] { couplingLoss(name, results); });
}

void DriverCore::couplingLoss(std::string name, vs& results) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "AUTO" && !profile().noCdmaUserCouplingData) {
    evCdmaUserCplData(results);
    return;
  }
  prt_cpl = 0;
  svSetCouplingLoss(name, results);
}

void DriverCore::svSetCouplingLoss(std::string name, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetCouplingLoss", [&] {
    if (name.empty() || name[0] != '"') name = "\"" + name + "\"";
    sendSCPICmd("CONFigure:COUPloss:NAME " + name);
    sendSCPIAsk("CONFigure:COUPloss:NAME?");
    sendSCPICmd("CONFigure:COUPloss:STATe ON");
    svCheckSystemError(results);
  });
}

void DriverCore::COMMON_couplingData(vs args, vs& results) {
  if (const CommonRefusal* r = refusalOf("COMMON_couplingData")) return refuse(*r);
  MT610_WRAP(WrapForm::CheckCatch, "COMMON_couplingData", [&] {
    // A step without a table name is refused before anything reaches the instrument.
    if (args.empty()) throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "COMMON_couplingData: no table name");
    prt_cpl = 0;
    std::string data;
    for (size_t i = 1; i < args.size(); ++i) data += (i > 1 ? "," : "") + args[i];
    transport->connect_();
    svSetCouplingData(args[0], data, results);
  });
}

void DriverCore::svSetCouplingData(std::string name, std::string data, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetCouplingData", [&] {
    std::vector<std::string> fields;
    tokenize(data, ",", fields);
    std::string table = name;
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
      table += "," + platform::formatC("%.2f", platform::atofC(fields[i].c_str())) + "," +
               platform::formatC("%.2f", platform::atofC(fields[i + 1].c_str()));
    sendSCPICmd(":CONFigure:COUPloss:DATA " + table);
    sendSCPIAsk(":CONFigure:COUPloss:NAME?");
    sendSCPICmd(":CONFigure:COUPloss:STATe ON");
    svCheckSystemError(results);
  });
}

// ---- Coupling from the phone database ----

namespace {

// The run cannot go on without a network for the coupling.
void refuseNetwork(DriverCore& m) {
  m.CONTINUEEVENT(std::string("\n") + "No network for auto-coupling defined in the script!" + "\n" +
                  "The test will be stopped ..." + "\n" + "press 'CONTINUE'" + "\n");
  m.SENDRESULTEVENT("Network for Auto-Coupling,,,,,FAIL");
  m.addFailureCode("9-0,");
  ++m.Sv_Pfc;
  m.stopFlag = true;
}

// The phone was not found and the run is being stopped: no coupling values.
void recordMissingCoupling(DriverCore& m) { m.recordNoCouplingValues("No Coupling Values", "ERR: phone not found"); }

void reportMissingCoupling(DriverCore& m) {
  recordMissingCoupling(m);
  m.svReset();
}

// No coupling values for the phone: a stopped run reports them missing and the coupling ends there
// (true); otherwise the operator decides how the run goes on (false).
bool endsWithoutCoupling(DriverCore& m, std::vector<std::string>& results) {
  if (m.stopFlag) {
    reportMissingCoupling(m);
    return true;
  }
  m.messageNoCpl(results);
  return false;
}

// Announces the coupled phone's IMEI and keeps its TAC: the next phone of that type takes the table
// without a look-up.
void rememberPhone(DriverCore& m) {
  m.SETPHONEIMEIEVENT(m.Imei);
  m.imeiTac8 = stringLeft(m.Imei, 8);
}

// The text shown with the phone's picture; withHolder adds the shuttle hint.
std::string phoneMessage(const DriverCore& m, bool withHolder) {
  std::string text = m.PhoneType + "  ;  Pos: " + m.CoupPos + "\n\r" + "IMEI: " + m.Imei;
  if (withHolder && !m.phoneHolder.empty()) text += "\n\r! Use " + m.phoneHolder + " shuttle !";
  return text;
}

// The phone pictures for the coupler-position display.
std::string phonePictures(const DriverCore& m) {
  if (m.RPT_FLG_HLTH_CHCK && !m.specialPicture.empty()) return m.pictureFolder + "\\" + m.specialPicture;
  std::string text = m.pictureFolder + "\\" + m.normalPicture;
  if (!m.normalPicture2.empty()) text += "," + m.pictureFolder + "\\" + m.normalPicture2;
  return text;
}

// The phone-database folder under Data\CPL_DB\: the delivered standard TAC table and the tables
// that "-1" lines name.
std::string phoneDatabaseFolder(const std::string& programFolder) { return programFolder + "Data\\CPL_DB\\Standard\\"; }

std::string startTable(const DriverCore& m) {
  return (m.couplingFactorSource == 1 || m.couplingFactorSource == 3) && m.couplerType != "(USER)" ? "TAC6N.DAT"
                                                                                                   : "TAC6USER.DAT";
}

}  // namespace

void DriverCore::couplingAuto(std::string network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "couplingAuto", [&] {
    prt_cpl = 1;
    std::string name = networkName(network, false);
    if (name == "TDSCDMA" && !offersTechnology("TDSCDMA")) name.clear();  // a network the model lacks
    if (name.empty()) {
      refuseNetwork(*this);
      return;
    }
    autoCouplingNetwork = name;
    if (name == "CDMA" && !profile().noCdmaUserCouplingData)
      evCdmaUserCplData(results);
    else
      svSetAutoCpl(results);
  });
}

void DriverCore::svSetAutoCpl(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetAutoCpl", [&] {
    couplerPictureText2.clear();
    couplerPictureText1.clear();
    wrongCouplingFlag = 0;
    if (autoCouplingEnabled != 1) return;

    if (Imei == kImeiPlaceholder) {
      const char* query = imeiQuery(Sv_network_type);
      if (Sv_network_type == "TDSCDMA" && !offersTechnology("TDSCDMA")) query = nullptr;
      if (query != nullptr) {
        logMessage("Get_MS_INFO_AUTO_CPL()");
        Imei = sendSCPIAsk(query);
      }
      Imei = stringMid(Imei, 1, 15);
    }
    CalcImeiCd(Imei);

    // The phone type of the previous coupling: its table again, without a look-up.
    if (defaultCoupling == 0 && tacKnown(Imei) && stringLeft(Imei, 8) == imeiTac8) {
      phoneIdentified = 2;
      tacCpl(Imei);
      SETPHONEDUTEVENT(phoneMessage(*this, true), normalPicture);
      return;
    }

    if (couplerType == "(cable)") {
      tacStartFile = startTable(*this);
      identifyMobileNeu(Imei);
      cableCpl();
    } else {
      setCurrentDir(getModuleDirectory());
      tacStartFile = startTable(*this);
      PRINTINFOEVENT("\n" + getSpecialUserEntry("InformationBoxes", "Reading mobile parameters",
                                                "* Reading mobile parameters * * ...please wait..."));
      phoneIdentified = fileExists(cplDbFolder, tacStartFile) ? identifyMobileNeu(Imei) : 0;
      CLEANINFOEVENT();
      if (phoneIdentified == 1) {
        SETPHONEDUTEVENT(phoneMessage(*this, true), normalPicture);
        if (displayPhoneRecognition != 0 && (displayPhoneRecognition == 1 || lastPhoneType != PhoneType ||
                                             lastCoupPos != CoupPos || lastCouplerType != couplerType)) {
          couplerPictureText2 = phonePictures(*this);
          couplerPictureText1 = PhoneType;
          svCouplerPos();
        }
        tacCpl(Imei);
      } else if (endsWithoutCoupling(*this, results)) {
        return;
      }
    }
    rememberPhone(*this);
  });
}

void DriverCore::couplingModel(std::string network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "couplingModel", [&] {
    const std::string folder = getModuleDirectory();
    programFolder = folder;
    couplerPictureText2.clear();
    couplerPictureText1.clear();
    prt_cpl = 1;
    std::string name = networkName(network, true, profile().couplingModelTdscdma);
    if (name.empty()) {
      refuseNetwork(*this);
      return;
    }
    autoCouplingNetwork = name;

    setCurrentDir(folder);
    const std::string cplDb = folder + "Data\\CPL_DB\\";
    writeLinesIfMissing(cplDb, "TAC6USER.DAT", Tac6UserHead());
    writeLinesIfMissing(cplDb, "MPUSER.DAT", UserDatabaseHead("MPUSER.DAT"));

    tacStartFile = startTable(*this);
    phoneTableCount = 0;
    phoneTableA[0].clear();
    const std::string dbFolder = phoneDatabaseFolder(folder);
    TacTableScanner table(logger, (tacStartFile == "TAC6N.DAT" ? dbFolder : cplDb) + tacStartFile);
    if (PhoneType.empty()) PhoneType = Group + " " + Subgroup;
    setCurrentDir(folder);

    // Register the maker files of the table up to the model's line.
    TacLine line;
    while (table.next(line)) {
      const std::string value = line.value();
      if (line.number == -9 && value == "SUWN") {
        if (fileExists(cplDb, "TAC6N.DAT") && couplingFactorSource == 2) table.continueWith(cplDb + "TAC6N.DAT");
      } else if (line.number == -9 && value == "SUWS") {
        if (couplingFactorSource == 2 || couplingFactorSource == 3) table.skipLine();
      } else if (line.number == -7) {
        if (fileExists(cplDb, value) && phoneTableCount < 100) {
          phoneDbFile = phoneDbLabel = value;
          phoneTableA[phoneTableCount++] = value;
        }
      } else if (line.number == -1) {
        if (fileExists(dbFolder, value)) table.continueWith(dbFolder + value);
        TacFile = value;
      }
      if (line.model() == PhoneType) break;
    }

    // A table read twice ends the search without a match: no record is asked for.
    std::string answer;
    if (!table.cycled()) GETMSPARAMEVENT(phoneDbFile, "[" + PhoneType + "]", "User", &answer, "");
    if (answer.empty()) {
      phoneIdentified = 0;
    } else {
      phoneDbFile = "xxx.1";
      getMobileParameter(removeAllSpaces(PhoneType));
      phoneIdentified = 1;
    }

    // The phone type of the previous coupling, with its record found again: its table again. A
    // model without a record, or a phone whose IMEI is not known, never takes another phone's table.
    if (phoneIdentified == 1 && tacKnown(Imei) && stringLeft(Imei, 8) == imeiTac8) {
      phoneIdentified = 2;
      tacCpl(Imei);
      SETPHONEDUTEVENT(phoneMessage(*this, false), normalPicture);
      return;
    }

    if (answer.find(';') != std::string::npos) {
      std::vector<std::string> fields;
      tokenize(answer, ";", fields);
      if (fields.size() >= 2) lastPhoneType = fields[1];
      if (fields.size() >= 3) lastCoupPos = fields[2];
    }

    if (couplerType == "(cable)") {
      cableCpl();
    } else if (phoneIdentified == 1) {
      const bool display = displayPhoneRecognition != 0;
      if (display && (displayPhoneRecognition == 1 || lastPhoneType != PhoneType)) {
        couplerPictureText2 = pictureFolder + "\\" + normalPicture;
        if (!normalPicture2.empty()) couplerPictureText2 += "," + pictureFolder + "\\" + normalPicture2;
        couplerPictureText1 = PhoneType;
      }
      SETPHONEDUTEVENT(phoneMessage(*this, true), normalPicture);
      if (display && (displayPhoneRecognition == 1 || lastCoupPos != CoupPos)) svCouplerPos();
      tacCpl(Imei);
    } else if (endsWithoutCoupling(*this, results)) {
      return;
    }
    rememberPhone(*this);
  });
}

void DriverCore::recordNoCouplingValues(const std::string& item, const std::string& logText) {
  SENDRESULTEVENT(item + ",,,,,FAIL");
  addFailureCode("9-0,");
  logMessage(logText);
  ++Sv_Pfc;
  runFlags[kRunContinueFlag] = false;
  stopFlag = true;
  runFlags[kCouplingMessageShown] = true;
  SETPROGRESSEVENT(-1, "");
}

void DriverCore::messageNoCpl(vs& results) {
  std::string text = "IMEI: " + Imei + "\n" + "\n" +
                     getSpecialUserEntry("DecisionBoxes", "GSM No CPL",
                                         "An error has occurred! * The coupling values of this phone * are not "
                                         "available. * Do you want to stop the test? * Press 'YES' to stop * or "
                                         "'NO' to continue with default coupling loss compensation. *");
  int answer = DECISIONEVENT(text);
  if (answer == 1) {
    // The failure is recorded before the release, so that a release that fails cannot lose it.
    recordMissingCoupling(*this);
    const std::string& type = Sv_network_type;
    if (type == "GSM 900/1800" || type == "GSM 850/900/1900") {
      svTerminateCallByBs(results);
    } else if (type == "GPRS") {
      svGprsDetach(results);
    } else if (type == "EGPRS") {
      egprsDetach(results);
    } else if (type == "WCDMA") {
      svTerminateLoopbackByNB();
      unregisterUe();
    }
    svReset();
  } else if (answer == 2) {
    auto fill = [&](double* values, double loss) {
      values[0] = values[1] = values[2] = loss;
      forgetCompensation(values);
    };
    for (double* a : {RX850, RX900, RX1800, RX1900, RXE900}) fill(a, 15.0);
    for (double* a : {TX850, TX900, TX1800, TX1900, TXE900}) fill(a, 16.0);
    for (double* a :
         {DLWCDMA,  ULWCDMA,  DLWCDMA2, ULWCDMA2, DLWCDMA3, ULWCDMA3, DLWCDMA4, ULWCDMA4, DLWCDMA5,  ULWCDMA5,
          DLWCDMA6, ULWCDMA6, DLWCDMA7, ULWCDMA7, DLWCDMA8, ULWCDMA8, DLWCDMA9, ULWCDMA9, DLWCDMA10, ULWCDMA10})
      fill(a, 15.0);
    for (double* a : {DLTDSCDMA_33, ULTDSCDMA_33, DLTDSCDMA_34, ULTDSCDMA_34, DLTDSCDMA_35, ULTDSCDMA_35, DLTDSCDMA_36,
                      ULTDSCDMA_36, DLTDSCDMA_37, ULTDSCDMA_37, DLTDSCDMA_39, ULTDSCDMA_39})
      fill(a, 15.0);
    CoupPos = "default";
    logMessage("Setting default coupling values");
    tacCpl(Imei);
    sendSCPICmd(":CONF:COUP:STAT ON");
  }
}
