// The radio's coupling losses from the TETRA user coupling database, per band and test channel,
// sent to the test set with every channel change once automatic coupling has run, and the picture
// of the radio's coupler position.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DriverUtils.h"
#include "MT670.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "platform/text/numtext.h"

namespace {

// The coupling table's rows in the record's order; an RX row is followed by its TX row.
const char* const kCouplingKeys[] = {"RX900", "TX900", "RX800", "TX800", "RX400", "TX400", "RX300", "TX300"};
// The coupler tags of a TETRA record.
const char* const kCouplerTags[] = {"(CABLE)", "(C714XY)", "(C714SBC721XY)", "(USER)"};

constexpr double kNoCoupling = 99.0;
constexpr double kCableLoss = 1.5;
constexpr double kDefaultLoss = 18.0;
// Longest line the record reader takes; the rest of a longer line is dropped.
constexpr size_t kMaxLineLength = 1023;

// The RX row of a band text ("300MHZ"), -1 for any other text.
int rxRowOf(const std::string& band) {
  if (band == "900MHZ") return 0;
  if (band == "800MHZ") return 2;
  if (band == "400MHZ") return 4;
  if (band == "300MHZ") return 6;
  return -1;
}

void fill(TetraCommon2Record& record, double value) {
  for (auto& row : record.coupling)
    for (double& v : row) v = value;
}

std::string trimmedBlanks(const std::string& text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

}  // namespace

void MT670::couplingAuto(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "couplingAuto", [&] {
    useDatabaseCoupling = 1;
    phoneDbFile = "MPTUSER.DAT";
    // The main program leaves the radio's section as "xxx.1" in the database folder and answers
    // with "section;model;position;(tag)".
    std::string answer;
    GETMSPARAMEVENT(phoneDbFile, "[" + Subgroup + "]", "User", &answer, Group);
    std::vector<std::string> fields;
    tokenize(answer, ";", fields);
    if (fields.size() > 1) lastPhoneType = fields[1];
    if (fields.size() > 2) lastCoupPos = fields[2];
    phoneDbFile = "xxx.1";
    getMobileParameter(trimmedBlanks(Subgroup));

    if (couplerType == "(cable)") cableCpl();
    const int row = rxRowOf(frequencyBand);
    if (row >= 0 && (record.coupling[row][0] == kNoCoupling || record.coupling[row + 1][0] == kNoCoupling))
      messageNoTetraCpl(results);

    couplerPromptText.clear();
    phoneMakerModelText.clear();
    if (displayPhoneRecognition != 0 && (displayPhoneRecognition == 1 || lastCoupPos != CoupPos)) {
      phoneMakerModelText = Group + " " + Subgroup;
      CouplerPos();
    }
    if (stopFlag) return;

    // A band outside the four has no coupling: the test set then corrects nothing.
    double rx = 0.0;
    double tx = 0.0;
    GetChanAtten(currentChannel(), frequencyBand, rx, tx);
    sendSCPICmd(":CONFigure:COUPloss " + doubleToFixedString(rx, 1) + "," + doubleToFixedString(tx, 1));
    rememberCoupling(platform::atofC(frequencyBand.c_str()));
    svCheckSystemError(results);
  });
}

void MT670::getMobileParameter(std::string model) {
  MT610_WRAP(WrapForm::CatchOnly, "getMobileParameter", [&] {
    programFolder = getModuleDirectory();
    phoneAudio = phoneSmsTest = 0;
    normalPicture.clear();
    specialPicture.clear();
    maxPicture.clear();
    userInstruction.clear();
    CoupPos.clear();
    phoneHolder.clear();
    brandName.clear();
    phonePropertyBits.reset();
    fill(record, kNoCoupling);

    std::string bytes;
    if (!platform::readWholeFile(platform::resolvePath(programFolder + "Data\\CPL_DB\\" + phoneDbFile), bytes)) return;
    std::istringstream in(bytes);
    auto nextLine = [&](std::string& line) {
      if (!std::getline(in, line)) return false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
      return true;
    };
    // Blanks count in neither the file nor the model name, so "X 100" finds "[X100]" too.
    const std::string header = "[" + upperAscii(withoutBlanks(model)) + "]";
    std::string line;
    bool found = false;
    while (!found && nextLine(line)) found = upperAscii(withoutBlanks(line)).find(header) != std::string::npos;
    if (!found) return;

    bool stationCoupler = false;
    std::vector<std::string> values;
    while (nextLine(line) && (line.empty() || line[0] != '[')) {
      const std::string compact = withoutBlanks(line);
      if (compact.empty()) continue;
      if (compact[0] == '(') {
        stationCoupler = false;
        const std::string tag = upperAscii(compact);
        for (const char* known : kCouplerTags)
          if (tag == known) stationCoupler = compact == couplerType;
        continue;
      }
      const size_t equals = compact.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = upperAscii(compact.substr(0, equals));
      splitSettingValues(compact, values, 10);
      if (values.empty()) continue;
      bool couplingKey = false;
      for (size_t row = 0; row < std::size(kCouplingKeys); ++row) {
        if (key != kCouplingKeys[row]) continue;
        couplingKey = true;
        // A line with fewer than three values leaves the others without a value.
        if (stationCoupler)
          for (size_t i = 0; i < values.size() && i < 3; ++i)
            record.coupling[row][i] = platform::atofC(values[i].c_str());
      }
      if (couplingKey) continue;
      const std::string& first = values[0];
      if (key == "POSITION") {
        if (stationCoupler) CoupPos = first;
      } else if (key == "USERINSTRUCT") {
        userInstruction = line.substr(line.find('=') + 1);
      } else if (key == "NORMALPIC") {
        normalPicture = first;
        if (values.size() > 1) normalPicture2 = values[1];
      } else if (key == "SPECIALPIC") {
        specialPicture = first;
      } else if (key == "MAXPIC") {
        maxPicture = first;
      } else if (key == "BRANDNAME") {
        brandName = first;
      } else if (key == "HOLDER") {
        phoneHolder = first;
      } else if (key == "AUDIO") {
        phoneAudio = std::atoi(first.c_str());
      } else if (key == "SMSTEST") {
        phoneSmsTest = std::atoi(first.c_str());
      }
    }
  });
}

void MT670::GetChanAtten(double channel, const std::string& band, double& rx, double& tx) {
  const int row = rxRowOf(band);
  if (row < 0) return;
  const double columns[] = {lowChannel(), midChannel(), highChannel()};
  for (int column = 0; column < 3; ++column) {
    if (channel != columns[column]) continue;
    rx = record.coupling[row][column];
    tx = record.coupling[row + 1][column];
    return;
  }
  CONTINUEEVENT(std::string("No channel assignment possible!\nDefault value of 0dB is used for this channel.") +
                (band == "300MHZ" ? "\n" : ""));
  rx = 0.0;
  tx = 0.0;
}

void MT670::rememberCoupling(double bandMHz) {
  if (bandMHz == 300.0)
    r_cpl |= 1;
  else if (bandMHz == 400.0)
    r_cpl |= 2;
  else if (bandMHz == 800.0)
    r_cpl |= 4;
  else if (bandMHz == 900.0)
    r_cpl |= 8;
}

void MT670::cableCpl() { fill(record, kCableLoss); }

void MT670::messageNoTetraCpl(vs&) {
  const int answer = DECISIONEVENT(
      Subgroup + getSpecialUserEntry("DecisionBoxes", "TETRA NO CPL",
                                     "* For the requested Subgroup entry * no coupling data is available.* Please "
                                     "calculate the coupling factors * for this radio with the Model Editor. * Do you "
                                     "want to stop the test? * Press 'YES' to stop * or 'NO' to continue with "
                                     "default coupling loss compensation."));
  if (answer == 1) {
    recordNoCouplingValues("No Coupling Values", "ERR: No coupling values");
    svReset();
    TESTOVEREVENT();
  } else if (answer == 2) {
    fill(record, kDefaultLoss);
    CoupPos = "default";
    logMessage("Setting default coupling values");
  }
}

void MT670::CouplerPos() {
  MT610_WRAP(WrapForm::CatchOnly, "CouplerPos", [&] {
    // A relative picture folder is taken from the program folder.
    setCurrentDir(getModuleDirectory());
    std::string path = pictureFolder;
    const int slider = std::atoi(CoupPos.c_str());
    if (slider >= 1 && slider <= 5) {
      for (char letter : {'A', 'B', 'C', 'D', 'E'}) {
        if (CoupPos.find(letter) == std::string::npos) continue;
        path += "XYShuttle" + std::to_string(slider) + letter + ".jpg";
        break;
      }
    }
    BITMAP3EVENT(couplerPromptText, path, phoneMakerModelText, userInstruction);
  });
}
