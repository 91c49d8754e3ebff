// The phone under test identified by the TAC of its IMEI or by its model name: the TAC tables
// walked with the shared scanner, the databases they declare, the operator's prompts (model
// choice, administrator password, assignment) and the look-up for the technology-scope selection.
#include <log4cxx/logger.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "PhoneModelDatabases.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "Session.h"
#include "SessionSupport.h"
#include "T790Names.h"
#include "filehelpers.h"
#include "phonedbheads.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/inplacefile.h"
#include "services/TacTableScanner.h"
#include "stringhelpers.h"

namespace t790 {
namespace {

using namespace names;

constexpr const char kDeliveredTable[] = "TAC6N.DAT";
constexpr const char kUserTable[] = "TAC6USER.DAT";
constexpr const char kUserDatabase[] = "MPUSER.DAT";
constexpr const char kAssignedList[] = "USERTAC.DAT";
constexpr const char kRecordFile[] = "xxx.1";
constexpr size_t kMaxDatabases = 100;

void logInfo(const std::string& text, int line) {
  if (!support::menueLogger()->isInfoEnabled()) return;
  support::menueLogger()->forcedLog(log4cxx::Level::getInfo(), text,
                                    log4cxx::spi::LocationInfo("CommonT790", "CommonT790", "", line));
}
#define LOOKUP_INFO(text) logInfo(text, __LINE__)

// The exception of the product-module convention for whatever a look-up routine throws.
std::string encTwin(const std::string& name) {
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".ENC";
}

// The text after the first ',' of a line; empty without one.
std::string afterComma(const std::string& line) {
  const size_t comma = line.find(',');
  return comma == std::string::npos ? std::string() : line.substr(comma + 1);
}

bool firstTableIsDelivered(CommonTechnology& c) {
  const int selection = databaseSelection(c);
  return (selection == 1 || selection == 3) && couplerTag(c) != "(USER)";
}

}  // namespace

std::string Session::databasePath(const std::string& fileName) const {
  const std::string& folder = run_.state.phoneDatabaseFolder;
  return folder.empty() ? GetCplDbPath(fileName) : folder + "\\" + fileName;
}

bool Session::databaseExists(const std::string& fileName) const {
  std::error_code ec;
  return !fileName.empty() && std::filesystem::is_regular_file(platform::resolvePath(databasePath(fileName)), ec);
}

void Session::ensureUserFiles() {
  auto create = [this](const char* name, const std::vector<std::string>& lines) {
    if (databaseExists(name)) return;
    platform::FileWriteStream out(platform::resolvePath(databasePath(name)), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    if (!out)
      LOG4CXX_ERROR(support::menueLogger(),
                    std::string("Cannot create the user file ") + databasePath(name) + " (" + out.error() + ")");
  };
  create(kUserTable, Tac6UserHead());
  create(kUserDatabase, UserDatabaseHead(kUserDatabase));
}

void Session::declareDatabase(const std::string& name) {
  CommonTechnology& c = *common();
  if (!isPlainDatabaseName(name)) {
    LOG4CXX_INFO(support::menueLogger(), "TAC table: database name \"" + name + "\" is not a plain file name; skipped");
    return;
  }
  if (!databaseExists(name) && !databaseExists(encTwin(name))) return;
  phoneDatabaseFile(c) = name;
  const std::string label = tacDatabaseLabel(name);
  phoneDatabaseLabel(c) = label;
  const int count = databaseCount(c);
  if (count < 0 || static_cast<size_t>(count) >= kMaxDatabases) return;
  databaseFiles(c)[count] = name;
  databaseLabels(c)[count] = label;
  ++databaseCount(c);
}

// ---------------------------------------------------------------------------------------------
// Prompts over the declared databases

void Session::SelectModelCandidate(const std::string& model) {
  CommonTechnology* c = common();
  if (c == nullptr) return;
  try {
    const int count = std::min<int>(databaseCount(*c), kMaxDatabases);
    for (int i = 0; i < count; ++i) {
      std::string answer;
      c->GETMSPARAMEVENT(databaseFiles(*c)[i], "[" + model + "]", databaseLabels(*c)[i], &answer, "");
      if (answer.empty()) continue;
      phoneDatabaseFile(*c) = databaseFiles(*c)[i];
      phoneDatabaseLabel(*c) = databaseLabels(*c)[i];
      std::error_code ec;
      std::filesystem::remove(platform::resolvePath(databasePath(kRecordFile)), ec);
      return;
    }
  } catch (...) {
    support::rethrowAsProductModuleError();
  }
}

std::string Session::AssignModelCandidates(const std::string& imei) {
  CommonTechnology* c = common();
  if (c == nullptr) return std::string();
  try {
    const std::string sectionSign = "\xA7";
    std::string labels, lists, files;
    const int count = std::min<int>(databaseCount(*c), kMaxDatabases);
    for (int i = 0; i < count; ++i) {
      labels += databaseLabels(*c)[i] + sectionSign;
      files += databaseFiles(*c)[i] + sectionSign;
      std::string phones;
      c->GETPHONEEVENT(databaseFiles(*c)[i], &phones);
      lists += phones + sectionSign;
    }
    std::string answer;
    c->ASSIGNDLGEVENT(imei, labels, lists, files, &answer);
    return answer;
  } catch (...) {
    support::rethrowAsProductModuleError();
  }
}

// ---------------------------------------------------------------------------------------------
// Look-up by TAC

int Session::FindPhoneModelByTac(const std::string& imei) {
  CommonTechnology* cp = common();
  if (cp == nullptr) return 0;
  CommonTechnology& c = *cp;
  try {
    defaultCplFlag(c) = 0;
    std::optional<long long> tac = readTac(imei.substr(0, 6));
    ensureUserFiles();
    databaseCount(c) = 0;
    databaseFiles(c)[0].clear();
    const std::string first = firstTableIsDelivered(c) ? kDeliveredTable : kUserTable;
    tacTableName(c) = first;
    TacTableScanner table(support::menueLogger(), databasePath(first));
    LOOKUP_INFO("### Coupling Settings Info ###");
    LOOKUP_INFO("### Database Selected:= " + std::to_string(databaseSelection(c)));
    LOOKUP_INFO("### Coupler Type:= " + couplerTag(c));
    const int selection = databaseSelection(c);
    tacTableUsed(c) = (selection == 1 || selection == 3) ? kDeliveredTable : kUserTable;

    bool found = false, assigned = false;
    std::string current, previousValue;
    TacLine line;
    while (!found && table.next(line)) {
      current = line.text;
      const std::string value = line.value();
      switch (line.directive()) {
        case TacDirective::Continue:
          // Names from a table may have come by folder synchronisation: only plain names count.
          if (!isPlainDatabaseName(value)) {
            LOG4CXX_INFO(support::menueLogger(),
                         "TAC table: \"" + value + "\" is not a plain file name; the line is skipped");
            break;
          }
          if (databaseExists(value)) table.continueWith(databasePath(value));
          tacTableUsed(c) = value;
          break;
        case TacDirective::UserList: {
          if (!isPlainDatabaseName(value)) {
            LOG4CXX_INFO(support::menueLogger(),
                         "TAC table: \"" + value + "\" is not a plain file name; the line is skipped");
            break;
          }
          if (!databaseExists(value)) break;
          tac = readTac(imei.substr(0, 8));
          TacTableScanner assignedTacs(support::menueLogger(), databasePath(value));
          TacLine entry;
          while (tac && assignedTacs.next(entry)) {
            if (!entry.hasNumber || entry.number != *tac) continue;
            SelectModelCandidate(afterComma(entry.text));
            current = entry.text;
            tacTableUsed(c) = kAssignedList;
            found = true;
            break;
          }
          break;
        }
        case TacDirective::Label: {
          const int count = databaseCount(c);
          const bool declared =
              count > 0 && (databaseExists(previousValue) || databaseExists(encTwin(databaseFiles(c)[count - 1])));
          if (declared && !value.empty()) {
            databaseLabels(c)[count - 1] = value;
            phoneDatabaseLabel(c) = value;
          }
          break;
        }
        case TacDirective::Compare6:
          tac = readTac(imei.substr(0, 6));
          break;
        case TacDirective::Compare8:
          tac = readTac(imei.substr(0, 8));
          break;
        case TacDirective::Database:
          declareDatabase(value);
          break;
        case TacDirective::Action:
          switch (line.action()) {
            case TacAction::Assign: {
              std::string model;
              if (!adminPassword(c).empty() && tacAssignPasswordOn(c)) {
                std::string password;
                c.INPUTPASSWORDEVENT(
                    GetSpecialUserEntryList("InformationBoxes", "Admin Password",
                                            "Please enter the administrator password to assign a TAC number."),
                    &password);
                // The prompt answers with the entry's scrambled form, the form the settings store;
                // it is compared only, never logged or shown.
                if (password == adminPassword(c)) model = AssignModelCandidates(imei);
              } else {
                model = AssignModelCandidates(imei);
              }
              if (model.empty()) {
                tacTableUsed(c) = "Default CPL";
                defaultCplFlag(c) = 1;
                break;
              }
              {
                platform::FileWriteStream out(platform::resolvePath(databasePath(kAssignedList)), std::ios::binary | std::ios::app);
                out << imei.substr(0, 8) << "," << model << "\r\n";
                if (!out)
                  LOG4CXX_ERROR(support::menueLogger(),
                                "Cannot append to " + databasePath(kAssignedList) + " (" + out.error() + ")");
              }
              current = "," + model;
              SelectModelCandidate(model);
              tacTableUsed(c) = kAssignedList;
              found = assigned = true;
              break;
            }
            case TacAction::Standard:
              current = ",Unknown";
              found = true;
              break;
            case TacAction::SwitchToDelivered:
              if (databaseExists(kDeliveredTable) && selection == 2) table.continueWith(databasePath(kDeliveredTable));
              break;
            case TacAction::SkipNext:
              if (selection == 2 || selection == 3) table.skipLine();
              break;
            case TacAction::None:
              break;
          }
          break;
        case TacDirective::Comment:
          break;
        case TacDirective::None:
          // A line without a leading number (blank or text) is no TAC, not even TAC 0.
          if (line.hasNumber && line.number >= 0 && tac && line.number == *tac) found = true;
          break;
      }
      previousValue = value;
    }

    int result = 0;
    if (found) {
      phoneTac(c) = imei.substr(0, 8);
      std::string model = GetValuePart(current);
      std::vector<std::string> models;
      Tokenize(model, ",", models);
      if (models.size() > 1) {
        std::string choices;
        for (size_t i = 0; i < models.size(); ++i) choices += (i ? "~" : "") + models[i];
        c.LISTBOXENTRYEVENT(
            GetSpecialUserEntryList("ListBoxes", "Different MS same TAC",
                                    "Different sets of coupling values are available for this phone model.Please "
                                    "select."),
            choices, &model);
      }
      phoneModel(c) = model;
      std::string answer;
      c.GETMSPARAMEVENT(phoneDatabaseFile(c), "[" + model + "]", phoneDatabaseLabel(c), &answer, "");
      if (!assigned && answer.find(';') != std::string::npos) {
        std::vector<std::string> fields;
        SplitBySeparator(answer, ";", fields, true);
        if (fields.size() > 1) hintModel(c) = fields[1];
        if (fields.size() > 2) hintPosition(c) = fields[2];
        if (fields.size() > 3) hintCouplerTag(c) = fields[3];
      }
      if (!answer.empty()) {
        phoneDatabaseFile(c) = kRecordFile;
        ReadLteCouplingRecord(RemoveBlanks(model));
        result = rundatanames::stopFlag(c) ? 0 : 1;
      }
    }
    return result;
  } catch (...) {
    support::rethrowAsProductModuleError();
  }
}

// ---------------------------------------------------------------------------------------------
// Look-up by model

int Session::couplingModel() {
  CommonTechnology* cp = common();
  if (cp == nullptr) return 0;
  CommonTechnology& c = *cp;
  try {
    LOOKUP_INFO("In couplingModel()");
    defaultCplFlag(c) = 0;
    if (phoneModel(c).empty()) phoneModel(c) = testGroup(c) + " " + testSubgroup(c);
    ensureUserFiles();
    databaseCount(c) = 0;
    databaseFiles(c)[0].clear();
    const std::string first = firstTableIsDelivered(c) ? kDeliveredTable : kUserTable;
    tacTableName(c) = first;
    TacTableScanner table(support::menueLogger(), databasePath(first));
    LOOKUP_INFO("### Coupling Settings Info ###");
    LOOKUP_INFO("### Database Selected:= " + std::to_string(databaseSelection(c)));
    LOOKUP_INFO("### Coupler Type:= " + couplerTag(c));
    const int selection = databaseSelection(c);
    tacTableUsed(c) = (selection == 1 || selection == 3) ? kDeliveredTable : kUserTable;

    TacLine line;
    while (table.next(line)) {
      const std::string value = line.value();
      switch (line.directive()) {
        case TacDirective::Action:
          if (line.action() == TacAction::SwitchToDelivered && databaseExists(kDeliveredTable) && selection == 2)
            table.continueWith(databasePath(kDeliveredTable));
          else if (line.action() == TacAction::SkipNext && (selection == 2 || selection == 3))
            table.skipLine();
          break;
        case TacDirective::Database:
          declareDatabase(value);
          break;
        case TacDirective::Continue:
          if (!isPlainDatabaseName(value)) {
            LOG4CXX_INFO(support::menueLogger(),
                         "TAC table: \"" + value + "\" is not a plain file name; the line is skipped");
            break;
          }
          if (databaseExists(value)) table.continueWith(databasePath(value));
          tacTableUsed(c) = value;
          break;
        default:
          break;
      }
      if (line.model() == phoneModel(c)) break;
    }

    std::string answer;
    c.GETMSPARAMEVENT(phoneDatabaseFile(c), "[" + phoneModel(c) + "]", phoneDatabaseLabel(c), &answer, "");
    if (answer.find(';') != std::string::npos) {
      std::vector<std::string> fields;
      SplitBySeparator(answer, ";", fields, true);
      if (fields.size() > 1) hintModel(c) = fields[1];
      if (fields.size() > 2) hintPosition(c) = fields[2];
      if (fields.size() > 3) hintCouplerTag(c) = fields[3];
    }
    if (answer.empty()) return 0;
    phoneDatabaseFile(c) = kRecordFile;
    ReadLteCouplingRecord(RemoveBlanks(phoneModel(c)));
    return rundatanames::stopFlag(c) ? 0 : 1;
  } catch (...) {
    support::rethrowAsProductModuleError();
  }
}

// ---------------------------------------------------------------------------------------------
// The coupling commands' look-up

void Session::ReadCPLValues() {
  for (auto& row : m_adLteUlCouplingLoss) row.fill(0.0);
  for (auto& row : m_adLteDlCouplingLoss) row.fill(0.0);
  CommonTechnology* cp = common();
  if (cp == nullptr) return;
  CommonTechnology& c = *cp;
  LOOKUP_INFO("In ReadCPLValues()");
  const std::string imei = phoneImei(c);
  LOOKUP_INFO("IMEI fetched = " + imei);
  if (imei.size() < 8) {
    LOOKUP_INFO("Unable to retrieve TAC ID, IMEI not valid");
    return;
  }
  int result = -1;
  if (m_bCouplingAuto)
    result = FindPhoneModelByTac(imei);
  else if (m_bCouplingModel)
    result = couplingModel();
  if (result != 1) {
    ReportMissingLteCoupling();
    return;
  }
  const int flag = positionHintFlag(c);
  if (flag != 0 && (flag == 1 || hintModel(c) != phoneModel(c) || hintPosition(c) != couplerPosition(c) ||
                    hintCouplerTag(c) != couplerTag(c))) {
    if (positionHintOff(c) != 1) ShowCouplerPosition();
    positionHintFlag(c) = 0;
  } else {
    LOOKUP_INFO("$$$ m_strTac == " + phoneTac(c));
  }
}

void Session::ReportMissingLteCoupling() {
  CommonTechnology* cp = common();
  if (cp == nullptr) return;
  CommonTechnology& c = *cp;
  const std::string text =
      "IMEI: " + phoneImei(c) + "\n\n" +
      GetSpecialUserEntryList("DecisionBoxes", "LTE No CPL",
                              "An error has occurred! * The coupling values of this phone * are not available. * Do "
                              "you want to stop the test? * Press 'YES' to stop * or 'NO' to continue with default "
                              "coupling loss compensation. *");
  if (c.DECISIONEVENT(text) != 1) return;
  showLine("No Coupling Values,,,,,FAIL");
  rundatanames::stopFlag(c) = true;
  ++rundatanames::failCount(c);
  DetachAndDeleteCell();
}

// ---------------------------------------------------------------------------------------------
// The technology-scope selection's look-up

std::bitset<86> Session::FindTacEntry(const std::string& text) {
  std::string imei = text.substr(0, 15);
  AppendImeiCheckDigit(imei);
  CommonTechnology* cp = common();
  if (cp == nullptr) return m_bsPhoneProperties;
  CommonTechnology& c = *cp;
  programFolder(c) = platform::programFolderText();
  const std::string first = firstTableIsDelivered(c) ? kDeliveredTable : kUserTable;
  tacTableName(c) = first;
  tacLookupResult(c) = databaseExists(first) ? FindPhoneModelByTac(imei) : 0;
  return m_bsPhoneProperties;
}

void Session::ReadLteBandSupport(const std::string& key) {
  auto numberAfter = [&](const std::string& prefix, int low, int high) -> int {
    if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size() || key.size() > prefix.size() + 2) return 0;
    int number = 0;
    for (size_t i = prefix.size(); i < key.size(); ++i) {
      if (key[i] < '0' || key[i] > '9') return 0;
      number = number * 10 + (key[i] - '0');
    }
    return number >= low && number <= high ? number : 0;
  };
  if (int band = numberAfter("LTEBAND", 1, 50)) m_bsPhoneProperties.set(static_cast<size_t>(20 + band));
  if (int issue = numberAfter("ISSUE", 1, 5)) m_bsPhoneProperties.set(static_cast<size_t>(80 + issue));
}

}  // namespace t790
