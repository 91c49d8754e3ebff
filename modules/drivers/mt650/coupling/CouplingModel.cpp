// The coupling by model: the phone's model (rather than its IMEI) found in the TAC tables, its
// record prepared by the main program, its coupling values sent as path attenuation.
#include "DriverUtils.h"
#include "MT650.h"
#include "services/TacTableScanner.h"

namespace {

// The coupling network of a coupling-by-model step's network word; empty for a word it refuses.
std::string modelNetworkOf(const std::string& word) {
  static const char* const kWords[][2] = {{"850", "GSM850"},   {"900", "GSM900"},           {"1800", "GSM1800"},
                                          {"1900", "GSM1900"}, {"850/1900", "GSM850/1900"}, {"900/1800", "GSM900/1800"},
                                          {"WCDMA", "WCDMA"},  {"CDMA/EVDO", "CDMA"}};
  for (const auto& entry : kWords)
    if (word == entry[0]) return entry[1];
  return "";
}

// The BS level limit of the coupling by model: 5 dB (850/900) or 6 dB (1800/1900) below the
// band's ceiling.
double modelLevelLimit(int band) { return band == 1800 || band == 1900 ? -50.0 : -45.0; }

}  // namespace

void MT650::couplingModel(std::string network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "couplingModel", [&] {
    const std::string folder = getModuleDirectory();
    programFolder = folder;
    couplerPictureText1.clear();
    couplerPictureText2.clear();
    const std::string name = modelNetworkOf(network);
    if (name.empty()) return refuseCouplingNetwork();
    autoCouplingNetwork = name;

    // The tables are read from the program folder; the process's current folder stays as it is.
    const std::string cplDb = folder + "Data\\CPL_DB\\";
    const std::string standard = cplDb + "Standard\\";
    tacStartFile = (couplingFactorSource == 1 || couplingFactorSource == 3) && couplerType != "(USER)" ? "TAC6N.DAT"
                                                                                                       : "TAC6USER.DAT";
    phoneTableCount = 0;
    phoneTableA[0].clear();
    TacTableScanner table(logger, (tacStartFile == "TAC6N.DAT" ? standard : cplDb) + tacStartFile);
    if (PhoneType.empty()) PhoneType = Group + " " + Subgroup;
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
        if (fileExists(standard, value)) table.continueWith(standard + value);
        TacFile = value;
      }
      if (line.model() == PhoneType) break;
    }

    // A table chain that comes back to a table already read ends the search without a match.
    std::string answer;
    if (!table.cycled()) GETMSPARAMEVENT(phoneDbFile, "[" + PhoneType + "]", "User", &answer, "");
    if (answer.empty()) {
      phoneIdentified = 0;
    } else {
      phoneDbFile = "xxx.1";
      getMobileParameter(removeAllSpaces(PhoneType));
      addCableValues();
      phoneIdentified = 1;
    }

    // The same model as before: its values are loaded already.
    if (lastPhoneType == PhoneType) {
      phoneIdentified = 2;
      SETPHONEDUTEVENT(PhoneType + "  ;  Pos: " + CoupPos + "\n\r" + "IMEI: " + Imei, normalPicture);
      couplingPathStep(modelLevelLimit(bandNumber));
      return;
    }
    if (answer.find(';') != std::string::npos) {
      std::vector<std::string> fields;
      tokenize(answer, ";", fields);
      if (fields.size() >= 2) lastPhoneType = fields[1];
      if (fields.size() >= 3) lastCoupPos = fields[2];
    }
    if (couplerType == "(cable)") return cablePathAttenuation();
    if (phoneIdentified != 1) return messageNoCpl(results);
    if ((lastPhoneType != PhoneType || displayPhoneRecognition == 1) && displayPhoneRecognition != 0) {
      displayPhoneRecognition = 2;
      couplerPictureText2 = pictureFolder + "\\" + normalPicture;
      if (!normalPicture2.empty()) couplerPictureText2 += "," + pictureFolder + "\\" + normalPicture2;
      couplerPictureText1 = PhoneType;
    }
    std::string text = PhoneType + "  ;  Pos: " + CoupPos + "\n\r" + "IMEI: " + Imei;
    if (!phoneHolder.empty()) text += "\n\r! Use " + phoneHolder + " shuttle !";
    SETPHONEDUTEVENT(text, normalPicture);
    if ((lastCoupPos != CoupPos || displayPhoneRecognition == 1) && displayPhoneRecognition != 0) svCouplerPos();
    couplingPathStep(modelLevelLimit(bandNumber));
  });
}
