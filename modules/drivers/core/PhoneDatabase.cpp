// Phone identification: the IMEI's TAC is looked up in the TAC tables, which name the model and the
// phone-database file holding its record; the main program extracts the record to "xxx.1", which is
// parsed here into the run data and the property bits handed back to the main program.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "phonedbheads.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/inplacefile.h"
#include "platform/text/numtext.h"
#include "services/TacTableScanner.h"

namespace {

// The subfolder of Data\CPL_DB\ that holds the delivered TAC table.
const char* const kPhoneDbSubfolder = "Standard";

std::string cplDbPath() { return getModuleDirectory() + "Data\\CPL_DB\\"; }
std::string phoneDbFolderPath() { return cplDbPath() + kPhoneDbSubfolder + "\\"; }

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The file's lines to read; false (in left empty) when it cannot be read whole: a named pipe
// under its name is never waited on.
bool openFile(std::istringstream& in, const std::string& windowsPath) {
  std::string bytes;
  const bool read = platform::readWholeFile(platform::resolvePath(windowsPath), bytes);
  in.clear();
  in.str(std::move(bytes));
  return read;
}

// Writes lines each ended by CR LF, creating the file; false when it cannot be written.
bool writeLines(const std::string& windowsPath, const std::vector<std::string>& lines) {
  platform::FileWriteStream out(platform::resolvePath(windowsPath), std::ios::binary);
  if (!out) return false;
  for (const std::string& line : lines) out << line << "\r\n";
  return static_cast<bool>(out);
}

const char* labelOfDbFile(const std::string& name) {
  static const struct {
    const char* file;
    const char* label;
  } labels[] = {
      {"MPN.DAT", "Nokia"},     {"MPMOT.DAT", "Motorola"}, {"MPSE.DAT", "Sony Ericsson"},   {"MPLG.DAT", "LG"},
      {"MPSAM.DAT", "Samsung"}, {"MPSI.DAT", "Siemens"},   {"MPUSER.DAT", "User Database"}, {"MPHTC.DAT", "HTC"},
      {"MPRIM.DAT", "RIM"}};
  for (const auto& entry : labels)
    if (name == entry.file) return entry.label;
  return "Various";
}

using CouplingArray = double (CommonTechnology::*)[3];
struct CouplingKey {
  const char* key;
  CouplingArray array;
};
#define CPL(name) \
  { #name, &CommonTechnology::name }
#define CPL_U(key, name) \
  { key, &CommonTechnology::name }
const CouplingKey kCouplingKeys[] = {
    CPL(RX450),
    CPL(TX450),
    CPL(RX800),
    CPL(TX800),
    CPL(RX850),
    CPL(TX850),
    CPL(RX900),
    CPL(TX900),
    CPL(RX1800),
    CPL(TX1800),
    CPL(RX1900),
    CPL(TX1900),
    CPL(RXE900),
    CPL(TXE900),
    CPL(RXR900),
    CPL(TXR900),
    CPL(DLWCDMA),
    CPL(ULWCDMA),
    CPL(DLWCDMA2),
    CPL(ULWCDMA2),
    CPL(DLWCDMA3),
    CPL(ULWCDMA3),
    CPL(DLWCDMA4),
    CPL(ULWCDMA4),
    CPL(DLWCDMA5),
    CPL(ULWCDMA5),
    CPL(DLWCDMA6),
    CPL(ULWCDMA6),
    CPL(DLWCDMA7),
    CPL(ULWCDMA7),
    CPL(DLWCDMA8),
    CPL(ULWCDMA8),
    CPL(DLWCDMA9),
    CPL(ULWCDMA9),
    CPL(DLWCDMA10),
    CPL(ULWCDMA10),
    CPL(RXNMT450),
    CPL(TXNMT450),
    CPL(RXKPCS),
    CPL(TXKPCS),
    CPL(RXUSPCS),
    CPL(TXUSPCS),
    CPL(RXUS800),
    CPL(TXUS800),
    CPL(RXAWS),
    CPL(TXAWS),
    CPL(RXIMT2000),
    CPL(TXIMT2000),
    CPL_U("EVDORXNMT450", EVDORX_NMT450),
    CPL_U("EVDOTXNMT450", EVDOTX_NMT450),
    CPL_U("EVDORXKPCS", EVDORX_KPCS),
    CPL_U("EVDOTXKPCS", EVDOTX_KPCS),
    CPL_U("EVDORXUSPCS", EVDORX_USPCS),
    CPL_U("EVDOTXUSPCS", EVDOTX_USPCS),
    CPL_U("EVDORXUS800", EVDORX_US800),
    CPL_U("EVDOTXUS800", EVDOTX_US800),
    CPL_U("EVDORXAWS", EVDORX_AWS),
    CPL_U("EVDOTXAWS", EVDOTX_AWS),
    CPL_U("EVDORXIMT2000", EVDORX_IMT2000),
    CPL_U("EVDOTXIMT2000", EVDOTX_IMT2000),
    CPL_U("DLTDSCDMA33", DLTDSCDMA_33),
    CPL_U("ULTDSCDMA33", ULTDSCDMA_33),
    CPL_U("DLTDSCDMA34", DLTDSCDMA_34),
    CPL_U("ULTDSCDMA34", ULTDSCDMA_34),
    CPL_U("DLTDSCDMA35", DLTDSCDMA_35),
    CPL_U("ULTDSCDMA35", ULTDSCDMA_35),
    CPL_U("DLTDSCDMA36", DLTDSCDMA_36),
    CPL_U("ULTDSCDMA36", ULTDSCDMA_36),
    CPL_U("DLTDSCDMA37", DLTDSCDMA_37),
    CPL_U("ULTDSCDMA37", ULTDSCDMA_37),
    CPL_U("DLTDSCDMA39", DLTDSCDMA_39),
    CPL_U("ULTDSCDMA39", ULTDSCDMA_39),
};
#undef CPL
#undef CPL_U

const char* const kRecognisedTags[] = {"(C710)",        "(C716)",         "(C716XY)",       "(C716SB3)", "(C716SBC721)",
                                       "(SBC73132TCK)", "(C716SBC721XY)", "(C718SBC721XY)", "(SBC733)",  "(USER)"};

const char* const kNoStandardShuttle =
    "There are no coupling values for * the selected C716 antenna coupler * and the standard shuttle available. * "
    "But there are values for the X-Y shuttle in the database. * Do you want to use coupling values for the X-Y "
    "shuttle? *";
const char* const kNoXyShuttle =
    "There are no coupling values for * the selected C716 antenna coupler * and the X-Y shuttle available. * But "
    "there are values for the standard shuttle in the database. * Do you want to use coupling values for the "
    "standard shuttle? *";

}  // namespace

int DriverCore::checkBand(std::string name) {
  static const struct {
    const char* name;
    int bit;
  } bands[] = {{"850", 0},         {"GSM850", 0},       {"900", 1},           {"GSM900", 1},      {"1800", 2},
               {"GSM1800", 2},     {"1900", 3},         {"GSM1900", 3},       {"WCDMA", 4},       {"WCDMA1", 4},
               {"WCDMABANDI", 4},  {"WCDMA2", 5},       {"WCDMABANDII", 5},   {"WCDMA3", 6},      {"WCDMABANDIII", 6},
               {"WCDMA4", 7},      {"WCDMABANDIV", 7},  {"WCDMA5", 8},        {"WCDMABANDV", 8},  {"WCDMA6", 9},
               {"WCDMABANDVI", 9}, {"WCDMA7", 10},      {"WCDMABANDVII", 10}, {"WCDMA8", 11},     {"WCDMABANDVIII", 11},
               {"WCDMA9", 12},     {"WCDMABANDIX", 12}, {"WCDMA10", 13},      {"WCDMABANDX", 13}, {"GPRS", 14},
               {"EDGE", 15},       {"HSDPA", 16},       {"SWIFT", 17},        {"WHO_GSM", 18},    {"WHO_EDGE", 19},
               {"IUT", 20},        {"ISSUE1", 81},      {"ISSUE2", 82},       {"ISSUE3", 83},     {"ISSUE4", 84},
               {"ISSUE5", 85}};
  for (const auto& band : bands) {
    if (name == band.name) {
      bandFlags[band.bit / 32] |= 1u << (band.bit % 32);
      return 1;
    }
  }
  // "E900" and "R900" are known names without a property bit.
  return 0;
}

void DriverCore::CalcImeiCd(std::string& imei) {
  // Without 14 characters there is no check digit to compute: the IMEI stays as it is.
  if (imei.size() < 14) {
    logMessage("IMEI too short for a check digit: " + imei);
    return;
  }
  int sum = 0;
  for (int i = 0; i < 14; ++i) {
    const char c = imei[static_cast<size_t>(i)];
    int digit = (c >= '0' && c <= '9') ? c - '0' : 0;
    if (i % 2 == 1) {
      digit *= 2;
      if (digit >= 10) digit -= 9;
    }
    sum += digit;
  }
  imei = imei.substr(0, 14) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::bitset<86> DriverCore::svGetMobileDbEntry(std::string imei) {
  imei = imei.substr(0, 15);
  CalcImeiCd(imei);
  programFolder = getModuleDirectory();
  setCurrentDir(programFolder);
  tacStartFile = ((couplingFactorSource == 1 || couplingFactorSource == 3) && couplerType != "(USER)") ? "TAC6N.DAT"
                                                                                                       : "TAC6USER.DAT";
  if (profile_->readingMobileText != nullptr)
    PRINTINFOEVENT(profile_->readingMobileText);
  else
    PRINTINFOEVENT("\n" + getSpecialUserEntry("InformationBoxes", "Reading mobile parameters",
                                              "* Reading mobile parameters * * ...please wait..."));
  if (fileExists(cplDbPath(), tacStartFile))
    phoneIdentified = identifyMobileNeu(imei);
  else
    phoneIdentified = 0;
  CLEANINFOEVENT();

  const bool healthCheck = RPT_FLG_HLTH_CHCK && profile_->healthCheckPhoneLookup;
  if (displayPhoneRecognition != 0 && (displayPhoneRecognition == 1 || lastPhoneType != PhoneType)) {
    couplerPictureText2 = pictureFolder + "\\" + normalPicture;
    if (!normalPicture2.empty()) couplerPictureText2 += "," + pictureFolder + "\\" + normalPicture2;
    if (healthCheck && !specialPicture.empty()) couplerPictureText2 = pictureFolder + "\\" + specialPicture;
    couplerPictureText1 = PhoneType;
    svCouplerPos();
  }
  if (healthCheck)
    SETPHONEDUTEVENT(PhoneType + "\n\r" + "IMEI: " + imei, specialPicture.empty() ? normalPicture : specialPicture);
  else
    SETPHONEDUTEVENT(PhoneType + "  ;  Pos: " + CoupPos + "\n\r" + "IMEI: " + imei, normalPicture);

  imeiTac8 = imei.substr(0, 8);
  std::bitset<86> properties;
  for (int bit = 0; bit < 86; ++bit)
    if (bandFlags[bit / 32] & (1u << (bit % 32))) properties.set(static_cast<size_t>(bit));
  return properties;
}

int DriverCore::identifyMobileNeu(std::string imei) {
  return MT610_WRAP(WrapForm::CatchOnly, "identifyMobileNeu", [&]() -> int {
    defaultCoupling = 0;
    // A placeholder IMEI ("xxxxxxxxxxxxxxx") has no TAC and matches no table entry.
    std::optional<long long> compareTac = readTac(imei.substr(0, 6));
    const std::string cplDb = cplDbPath();
    const std::string programDir = getModuleDirectory();
    setCurrentDir(programDir);
    if (!fileExists(cplDb, "TAC6USER.DAT")) writeLines(cplDb + "TAC6USER.DAT", Tac6UserHead());
    if (!fileExists(cplDb, "MPUSER.DAT")) writeLines(cplDb + "MPUSER.DAT", UserDatabaseHead("MPUSER.DAT"));

    phoneTableCount = 0;
    phoneTableA[0].clear();
    TacTableScanner table(logger, (tacStartFile == "TAC6N.DAT" ? phoneDbFolderPath() : cplDb) + tacStartFile);
    TacFile = (couplingFactorSource == 1 || couplingFactorSource == 3) ? "TAC6N.DAT" : "TAC6USER.DAT";

    bool found = false;
    bool assigned = false;
    std::string matchValue;
    std::string previousValue;
    TacLine line;
    while (table.next(line)) {
      const long long n = line.number;
      const std::string value = line.value();
      if (n == -1) {
        const std::string folder = value.find("USER") != std::string::npos ? cplDb : phoneDbFolderPath();
        if (!value.empty() && fileExists(folder, value)) table.continueWith(folder + value);
        TacFile = value;
      } else if (n == -2) {
        if (!value.empty() && fileExists(cplDb, value)) {
          compareTac = readTac(imei.substr(0, 8));
          TacTableScanner assignedTacs(logger, cplDb + value);
          TacLine entry;
          while (compareTac && assignedTacs.next(entry)) {
            if (entry.hasNumber && entry.number == *compareTac) {
              size_t comma = entry.text.find(',');
              matchValue = comma == std::string::npos ? std::string() : entry.text.substr(comma + 1);
              found = true;
              break;
            }
          }
          if (found) {
            findMpFile(matchValue);
            TacFile = "USERTAC.DAT";
            break;
          }
        }
      } else if (n == -4) {
        if (!previousValue.empty() && fileExists(cplDb, previousValue) && !value.empty() && phoneTableCount > 0) {
          phoneTableB[phoneTableCount - 1] = value;
          phoneDbLabel = value;
        }
      } else if (n == -6 || n == -8) {
        compareTac = readTac(imei.substr(0, n == -6 ? 6 : 8));
      } else if (n == -7) {
        if (!value.empty() && fileExists(cplDb, value) && phoneTableCount < 100) {
          phoneDbFile = value;
          phoneTableA[phoneTableCount] = value;
          phoneTableB[phoneTableCount] = labelOfDbFile(value);
          phoneDbLabel = phoneTableB[phoneTableCount];
          ++phoneTableCount;
        }
      } else if (n == -9 && value == "ANT") {
        std::string model;
        if (!adminPassword.empty() && runFlags[kConfigurationLock]) {
          std::string password;
          INPUTPASSWORDEVENT(getSpecialUserEntry("InformationBoxes", "Admin Password",
                                                 "Please enter the administrator password to assign a TAC number."),
                             &password);
          if (password == adminPassword) model = assignTac(imei);
        } else {
          model = assignTac(imei);
        }
        if (!model.empty()) {
          platform::FileWriteStream out(platform::resolvePath(cplDb + "USERTAC.DAT"), std::ios::binary | std::ios::app);
          out << imei.substr(0, 8) << "," << model << "\r\n";
          out.close();
          findMpFile(model);
          TacFile = "USERTAC.DAT";
          std::error_code ec;
          std::filesystem::copy_file(platform::resolvePath(cplDb + "USERTAC.DAT"),
                                     platform::resolvePath(phoneDbFolderPath() + "USERTAC.DAT"),
                                     std::filesystem::copy_options::overwrite_existing, ec);
          matchValue = model;
          found = true;
          assigned = true;
          break;
        }
        TacFile = "Default CPL";
        defaultCoupling = 1;
      } else if (n == -9 && value == "STD") {
        matchValue = "Unknown";
        found = true;
        break;
      } else if (n == -9 && value == "SUWN") {
        if (couplingFactorSource == 2 && fileExists(cplDb, "TAC6N.DAT")) table.continueWith(cplDb + "TAC6N.DAT");
      } else if (n == -9 && value == "SUWS") {
        if (couplingFactorSource == 2 || couplingFactorSource == 3) table.skipLine();
      }
      previousValue = value;
      // A line without a leading number (blank or comment text) is no TAC of 0.
      if (n >= 0 && line.hasNumber && compareTac && n == *compareTac) {
        matchValue = value;
        found = true;
        break;
      }
    }

    int result = 0;
    if (found) {
      PhoneType = matchValue;
      std::vector<std::string> models;
      tokenize(PhoneType, ",", models);
      if (models.size() > 1) {
        std::string choices;
        for (size_t i = 0; i < models.size(); ++i) choices += (i ? "~" : "") + models[i];
        LISTBOXENTRYEVENT(getSpecialUserEntry("ListBoxes", "Different MS same TAC",
                                              "Different sets of coupling values are available for this phone "
                                              "model.Please select."),
                          choices, &PhoneType);
      }
      std::string answer;
      GETMSPARAMEVENT(phoneDbFile, "[" + PhoneType + "]", phoneDbLabel, &answer, "");
      if (!assigned && !keepLastShown && answer.find(';') != std::string::npos) {
        std::vector<std::string> fields;
        tokenize(answer, ";", fields);
        if (fields.size() > 1) lastPhoneType = fields[1];
        if (fields.size() > 2) lastCoupPos = fields[2];
        if (fields.size() > 3) lastCouplerType = fields[3];
      }
      if (!answer.empty()) {
        phoneDbFile = "xxx.1";
        getMobileParameter(removeAllSpaces(PhoneType));
        result = stopFlag ? 0 : 1;
      }
    }
    setCurrentDir(programDir);
    return result;
  });
}

void DriverCore::findMpFile(std::string model) {
  MT610_WRAP(WrapForm::CatchOnly, "findMpFile", [&] {
    for (int i = 0; i < phoneTableCount && i < 100; ++i) {
      std::string answer;
      GETMSPARAMEVENT(phoneTableA[i], "[" + model + "]", phoneTableB[i], &answer, "");
      if (!answer.empty()) {
        phoneDbFile = phoneTableA[i];
        phoneDbLabel = phoneTableB[i];
        std::error_code ec;
        std::filesystem::remove(platform::resolvePath(cplDbPath() + "xxx.1"), ec);
        return;
      }
    }
  });
}

std::string DriverCore::assignTac(std::string imei) {
  return MT610_WRAP(WrapForm::CatchOnly, "assignTac", [&]() -> std::string {
    const std::string sectionSign = "\xA7";
    std::string labels, files, models;
    for (int i = 0; i < phoneTableCount && i < 100; ++i) {
      std::string list;
      GETPHONEEVENT(phoneTableA[i], &list);
      labels += phoneTableB[i] + sectionSign;
      files += phoneTableA[i] + sectionSign;
      models += list + sectionSign;
    }
    std::string answer;
    ASSIGNDLGEVENT(imei, labels, models, files, &answer);
    return answer;
  });
}

void DriverCore::getMobileParameter(std::string model) {
  // One pass over the record; true when the routine is done, false when the record is to be read
  // again for the coupler the operator switched to.
  auto readPass = [&]() -> bool {
    programFolder = getModuleDirectory();
    normalPicture.clear();
    normalPicture2.clear();  // a second picture of the previous phone must not show with this one
    specialPicture.clear();
    maxPicture.clear();
    userInstruction.clear();
    CoupPos.clear();
    phoneHolder.clear();
    brandName.clear();
    phoneAudio = phoneSmsTest = phoneEdgeTest = phoneGprsTest = 0;
    phoneIut = phoneWhoGsm = phoneWhoEdge = 0;
    dbPowerClass = 0.0;
    bandFlags[0] = bandFlags[1] = bandFlags[2] = 0;
    for (const CouplingKey& k : kCouplingKeys)
      for (double& v : this->*(k.array)) v = 0.0;
    compensatedArrays.clear();  // every array starts again from this record's values
    couplingHostValue = 40.0;

    bool blockSelected = false;
    bool blockMatched = false;
    bool seenC716 = false, seenC716XY = false, seenStandardSbc = false, seenXySbc = false;
    std::string xySbcTag;  // the first X-Y-shuttle shield-box tag the record holds

    std::istringstream in;
    if (openFile(in, programFolder + "Data\\CPL_DB\\" + phoneDbFile)) {
      std::string line;
      bool inRecord = false;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inRecord) {
          // The record's header line: a '[' and any character of the model name.
          inRecord = line.find('[') != std::string::npos &&
                     upper(withoutBlanks(line)).find_first_of(model) != std::string::npos;
          continue;
        }
        if (!line.empty() && line[0] == '[') break;
        const size_t firstChar = line.find_first_not_of(" \t");
        if (firstChar != std::string::npos && line[firstChar] == '(') {
          const std::string tag = withoutBlanks(line);
          blockSelected = false;
          bool recognised = false;
          for (const char* known : kRecognisedTags) recognised = recognised || tag == known;
          if (!recognised) continue;
          if (tag == couplerType) blockSelected = blockMatched = true;
          if (tag == "(C716)") seenC716 = true;
          if (tag == "(C716XY)") seenC716XY = true;
          if (tag == "(C716SBC721)" || tag == "(SBC73132TCK)") seenStandardSbc = true;
          if (tag == "(C716SBC721XY)" || tag == "(C718SBC721XY)") {
            if (!seenXySbc) xySbcTag = tag;
            seenXySbc = true;
          }
          continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string compact = withoutBlanks(line);
        const size_t compactEquals = compact.find('=');
        const std::string key = upper(compact.substr(0, compactEquals));
        if (profileListHolds(profile_->excludedRecordKeys, key)) continue;  // a key the model does not know
        std::vector<std::string> values;
        tokenize(compact.substr(compactEquals + 1), ",", values);
        if (values.size() > 15) values.resize(15);
        const std::string first = values.empty() ? std::string() : values[0];

        bool isCoupling = false;
        for (const CouplingKey& k : kCouplingKeys) {
          if (key != k.key) continue;
          isCoupling = true;
          if (blockSelected)
            for (size_t i = 0; i < values.size() && i < 3; ++i)
              (this->*(k.array))[i] = platform::atofC(values[i].c_str());
          break;
        }
        if (isCoupling) continue;
        if (key == "BANDS") {
          for (const std::string& v : values) checkBand(v);
        } else if (key == "AGPS") {
          if (blockSelected && !values.empty()) couplingHostValue = platform::atofC(first.c_str());
        } else if (key == "POSITION") {
          if (blockSelected && !values.empty()) CoupPos = first;
        } else if (key == "UEPWRCLS") {
          if (!values.empty()) dbPowerClass = platform::atofC(first.c_str());
        } else if (key == "USERINSTRUCT") {
          if (!values.empty()) userInstruction = line.substr(equals + 1);
        } else if (key == "NORMALPIC") {
          if (!values.empty()) normalPicture = values[0];
          if (values.size() > 1) normalPicture2 = values[1];
        } else if (key == "SPECIALPIC") {
          if (!values.empty()) specialPicture = first;
        } else if (key == "MAXPIC") {
          if (!values.empty()) maxPicture = first;
        } else if (key == "BRANDNAME") {
          if (!values.empty()) brandName = first;
        } else if (key == "HOLDER") {
          if (!values.empty()) phoneHolder = first;
        } else if (key == "AUDIO") {
          if (!values.empty()) phoneAudio = std::atoi(first.c_str());
        } else if (key == "SMSTEST") {
          if (!values.empty()) phoneSmsTest = std::atoi(first.c_str());
        } else if (key == "TESTEDGE") {
          if (!values.empty()) phoneEdgeTest = std::atoi(first.c_str());
        } else if (key == "TESTGPRS") {
          if (!values.empty()) phoneGprsTest = std::atoi(first.c_str());
        } else if (key == "DATAMODES") {
          phoneEvdoData = 0;
          phoneCdmaData = 0;
          for (const std::string& v : values) {
            checkBand(v);
            if (v == "EV-DO")
              phoneEvdoData = 1;
            else
              phoneCdmaData = 1;
          }
          if (values.empty()) phoneCdmaData = 1;
        } else if (key == "SPECIALS") {
          for (const std::string& v : values) checkBand(v);
          if (bandFlags[0] & (1u << 18)) phoneWhoGsm = 1;
          if (bandFlags[0] & (1u << 19)) phoneWhoEdge = 1;
          if (bandFlags[0] & (1u << 20)) phoneIut = 1;
        } else if (key == "AUTHENTICATION") {
          if (first == "ON") runFlags[8] = true;
        }
      }
    }

    if (blockMatched || RPT_FLG_HLTH_CHCK) return true;
    // No values for the coupler in use: offer the other shuttle of the same coupler when the
    // record has values for it.
    const char* key = nullptr;
    const char* defaultText = nullptr;
    const char* alternative = nullptr;
    if (couplerType == "(C716SBC721)" && seenXySbc) {
      key = "No standard shuttle", defaultText = kNoStandardShuttle, alternative = "(C716SBC721XY)";
    } else if (profile_->tckOffersXyShuttle && couplerType == "(SBC73132TCK)" && seenXySbc) {
      key = "No standard shuttle", defaultText = kNoStandardShuttle, alternative = xySbcTag.c_str();
    } else if ((couplerType == "(C716SBC721XY)" || (couplerType == "(SBC73132TCK)" && !profile_->tckOffersXyShuttle)) &&
               seenStandardSbc) {
      key = "No xy shuttle", defaultText = kNoXyShuttle, alternative = "(C716SBC721)";
    } else if (couplerType == "(C716)" && seenC716XY) {
      key = "No standard shuttle", defaultText = kNoStandardShuttle, alternative = "(C716XY)";
    } else if (couplerType == "(C716XY)" && seenC716) {
      key = "No xy shuttle", defaultText = kNoXyShuttle, alternative = "(C716)";
    } else {
      return true;
    }
    const std::string question =
        "IMEI: " + Imei + "\n" + "\n" + getSpecialUserEntry("InformationBoxes", key, defaultText);
    CLEANINFOEVENT();
    const int answer = DECISIONEVENT(question);
    if (answer == 2) {
      stopFlag = true;
      return true;
    }
    if (answer != 1) return true;
    send2SBC733Event("LOCK:RELease");
    const std::string lastUsed = cplDbPath() + "luc.1";
    if (fileExists(cplDbPath(), "luc.1")) {
      std::istringstream luc;
      openFile(luc, lastUsed);
      std::string entry;
      while (std::getline(luc, entry)) {
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        lastCouplerType = entry;
      }
    }
    couplerType = alternative;
    const bool xyTag = couplerType == "(C716XY)" || couplerType == "(C716SBC721XY)";
    const bool standardTag = couplerType == "(C716)" || couplerType == "(C716SBC721)" || couplerType == "(SBC73132TCK)";
    // A shuttle with no exchange text of its own (the C718's) is taken as mounted: no box, and the
    // last-used file keeps its tag.
    const bool exchangeAsked = xyTag || standardTag;
    if (lastCouplerType != couplerType && exchangeAsked) {
      logMessage("switching coupler/slider...");
      if (standardTag)
        CONTINUEEVENT(getSpecialUserEntry(
            "InformationBoxes", "Exchange XY shuttle",
            "Please exchange the X-Y shuttle * with the standard shuttle for * the C716 antenna coupler. * * During "
            "changing the shuttles please make sure that the call/connection is not interrupted. * * Please press "
            "CONTINUE after the exchange.*"));
      else
        CONTINUEEVENT(getSpecialUserEntry(
            "InformationBoxes", "Exchange standard shuttle",
            "Please exchange the standard shuttle * with the X-Y shuttle for * the C716 antenna coupler. * * During "
            "changing the shuttles please make sure that the call/connection is not interrupted. * * Please press "
            "CONTINUE after the exchange.*"));
      query2SBC733Event("LOCK:STATus?", "locked",
                        getSpecialUserEntry("InformationBoxes", "Close C733 Box",
                                            "**Please, ** close the RF Shield **to continue testing."),
                        "");
      CLEANINFOEVENT();
    }
    if (lastCouplerType == couplerType || exchangeAsked) {
      platform::FileWriteStream out(platform::resolvePath(lastUsed), std::ios::binary | std::ios::trunc);
      out << couplerType;
    }
    return !profile_->rereadsRecordAfterShuttleSwitch;
  };
  MT610_WRAP(WrapForm::CatchOnly, "getMobileParameter", [&] {
    // A model that reads the record again after a shuttle switch takes the new coupler's values in
    // the same call; every switch needs the record to hold the new tag, so two passes end it.
    for (int pass = 0; pass < 3; ++pass)
      if (readPass()) return;
  });
}
