#include "PhoneModelDatabases.h"

#include <filesystem>
#include <system_error>

#include "CommonTechnology.h"
#include "PhoneDbText.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace {

std::string trimmedBlanks(const std::string& text) {
  size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

std::string databasePath(const RunController& run, const std::string& fileName) {
  const std::string& folder = run.state.phoneDatabaseFolder;
  return folder.empty() ? GetCplDbPath(fileName) : folder + "\\" + fileName;
}

// The rest of the line from at (without its line feed).
std::string restOfLine(const std::string& text, size_t at) {
  size_t end = text.find('\n', at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The "[" in text[open, close] from which text up to close holds length non-blank characters; npos
// when there is none.
size_t headerOfLength(const std::string& text, size_t open, size_t close, size_t length) {
  size_t count = 0;
  for (size_t at = close + 1; at-- > open;) {
    if (text[at] != ' ') ++count;
    if (count == length) return text[at] == '[' ? at : std::string::npos;
  }
  return std::string::npos;
}

// The user instruction of the section whose header matches key: the text after "=" of the first
// body line that holds "USERINSTRUCT" (compared in capitals without blanks), in its own spelling
// without the blanks around it.
std::string userInstruction(const std::string& text, const std::string& key) {
  for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
    size_t close = text.find(']', open);
    if (close == std::string::npos) return std::string();
    // Every "[" from open up to close ends its header at close; of those only the one with as many
    // non-blank characters as the key can match it, so the run is looked at once.
    size_t header = headerOfLength(text, open, close, key.size());
    open = close;
    if (header == std::string::npos || phoneDbCompact(text.substr(header, close - header + 1)) != key) continue;
    size_t next = text.find('[', close);
    const std::string body = text.substr(close + 1, next == std::string::npos ? std::string::npos : next - close - 1);
    for (size_t line = 0; line < body.size();) {
      const std::string content = restOfLine(body, line);
      if (phoneDbCompact(content).find("USERINSTRUCT") != std::string::npos) {
        size_t equals = content.find('=');
        return equals == std::string::npos ? std::string() : trimmedBlanks(content.substr(equals + 1));
      }
      line += content.size() + 1;
    }
    return std::string();
  }
  return std::string();
}

}  // namespace

bool isPlainDatabaseName(const std::string& fileName) {
  return !fileName.empty() && fileName.find_first_of("\\/") == std::string::npos &&
         fileName.find("..") == std::string::npos;
}

bool ReadPhoneDatabaseText(const RunController& run, const std::string& fileName, std::string& text) {
  if (!isPlainDatabaseName(fileName)) return false;
  std::string raw;
  if (!ReadTextFile(databasePath(run, fileName), raw)) return false;
  text = isUserDatabase(fileName) ? raw : descrambleTextLines(raw);
  return true;
}

std::string LoadPhoneDatabase(RunController& run, const std::string& fileName, const std::string& sectionKey,
                              const std::string& label, const std::string& userBlock) {
  run.state.phoneDatabaseLabel = label;
  if (run.state.scriptRunning == 0) return std::string();
  std::string text;
  if (!ReadPhoneDatabaseText(run, fileName, text)) return std::string();
  if (isUserDatabase(fileName)) {
    run.state.phoneDatabaseLabel = "User ";
    if (!userBlock.empty()) text = GroupBlock(text, "{" + userBlock);
  }

  const std::string key = phoneDbCompact(sectionKey);
  const std::string compactText = phoneDbCompact(text);
  const size_t at = key.empty() ? std::string::npos : compactText.find(key);
  if (at == std::string::npos) return std::string();
  const std::string instruction = userInstruction(text, key);

  size_t next = compactText.find('[', at + 1);
  std::string section = compactText.substr(at, next == std::string::npos ? std::string::npos : next - at);
  const std::string marker = "USERINSTRUCT=";
  size_t instructionAt = section.find(marker);
  if (instructionAt != std::string::npos && !instruction.empty()) {
    instructionAt += marker.size();
    section.replace(instructionAt, restOfLine(section, instructionAt).size(), instruction);
  }

  // The coupler block is found by its whole tag in parentheses, as the product module selects it;
  // without a tag the position comes from the text before the first block.
  CommonTechnology* common = run.currentCommon;
  const std::string tag = phoneDbCouplerTag(common ? rundatanames::couplerTag(*common) : std::string());
  std::string block;
  if (tag.empty()) {
    block = section.substr(0, section.find('('));
  } else {
    size_t tagAt = section.find("(" + tag + ")");
    if (tagAt != std::string::npos) {
      tagAt += tag.size() + 2;
      size_t end = section.find('(', tagAt);
      block = section.substr(tagAt, end == std::string::npos ? std::string::npos : end - tagAt);
    }
  }
  std::string position;
  size_t positionAt = block.find("POSITION");
  if (positionAt != std::string::npos) {
    const std::string line = restOfLine(block, positionAt + 8);
    size_t equals = line.find('=');
    if (equals != std::string::npos) position = line.substr(equals + 1);
  }

  std::string model;
  for (char c : sectionKey)
    if (c != '[' && c != ']') model.push_back(c);
  const std::string answer = section + ";" + model + ";" + position + ";(" + tag + ")";

  const std::string handOver = databasePath(run, "xxx.1");
  std::error_code ec;
  std::filesystem::remove(platform::resolvePath(handOver), ec);
  WriteTextFile(handOver, answer);
  return answer;
}

void GetUserPhoneList(RunController& run, const std::string& fileName, std::string& list) {
  if (run.state.scriptRunning == 0) {
    list.clear();
    return;
  }
  std::string text;
  if (!ReadPhoneDatabaseText(run, fileName, text)) return;
  std::string names;
  for (const std::string& name : RecordNames(text)) names += name + "~";
  list = names;
}

void HandleGetMsParam(RunController& run, const std::string& fileName, const std::string& sectionKey,
                      const std::string& label, std::string* answer, const std::string& userBlock) {
  try {
    run.state.phoneModelText.clear();
    for (char c : sectionKey)
      if (c != '[' && c != ']') run.state.phoneModelText.push_back(c);
    const std::string record = LoadPhoneDatabase(run, fileName, sectionKey, label, userBlock);
    if (answer != nullptr) *answer = record;
  } catch (...) {
  }
}

void HandleGetPhone(RunController& run, const std::string& fileName, std::string* answer) {
  try {
    if (answer != nullptr) GetUserPhoneList(run, fileName, *answer);
  } catch (...) {
  }
}
