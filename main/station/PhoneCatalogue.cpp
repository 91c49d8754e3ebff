#include "PhoneCatalogue.h"

#include <filesystem>
#include <system_error>

#include "PhoneDbText.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace phonecatalogue {

namespace {

std::string withoutCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out.push_back(c);
  return out;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string withBackslashes(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The script reference the catalogue stores for a script path.
std::string shortScriptPath(const std::string& path, const std::string& scriptsFolder) {
  const std::string script = withBackslashes(path);
  std::string folder = withBackslashes(scriptsFolder);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.empty()) return path;
  const size_t slash = script.rfind('\\');
  if (slash == std::string::npos) return path;
  if (script.substr(0, slash) == folder) return script.substr(slash + 1);
  if (script.compare(0, folder.size() + 1, folder + "\\") == 0) return ".\\" + script.substr(folder.size() + 1);
  return path;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

// Finds "<open>name<close>" by scanning the markers as the readers do (text loses the blanks
// around each marker passed); open and close receive the marker positions.
bool findHeader(std::string& text, char openMarker, char closeMarker, const std::string& name, int& open, int& close) {
  const std::string openText(1, openMarker), closeText(1, closeMarker);
  int position = 0;
  while (FindSeparator(text, openText, position, position)) {
    int closing = 0;
    if (!FindSeparator(text, closeText, position + 1, closing)) return false;
    if (text.substr(static_cast<size_t>(position) + 1, static_cast<size_t>(closing - position) - 1) == name) {
      open = position;
      close = closing;
      return true;
    }
    position = closing + 1;
  }
  return false;
}

bool endsWithLineBreak(const std::string& text) { return !text.empty() && text.back() == '\n'; }

// Header lines lose the blanks inside their brackets ("[ MAKER ]" reads "[MAKER]"), wherever they
// stand: the marker search leaves them at the start of a text.
std::string withTightHeaders(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    const bool group = line.size() >= 2 && line.front() == '[' && line.back() == ']';
    const bool subgroup = line.size() >= 2 && line.front() == '(' && line.back() == ')';
    if (group || subgroup)
      out += line.front() + trimmed(line.substr(1, line.size() - 2)) + line.back();
    else
      out += text.substr(start, end - start);
    if (end < text.size()) out.push_back('\n');
    start = end + 1;
  }
  return out;
}

}  // namespace

TechClass ClassifyTechnology(const std::string& tech) {
  const size_t at = tech.find("2000");
  if ((at != std::string::npos && at > 0) || tech == "CDMA / LTE") return TechClass::Cdma;
  if (tech.rfind("TETRA", 0) == 0) return TechClass::Tetra;
  if (tech == "LTE") return TechClass::Lte;
  if (tech == "GSM / WCDMA") return TechClass::Gsm;
  return TechClass::Other;
}

bool ReadCatalogueRaw(const std::string& path, std::string& text) {
  text.clear();
  std::string raw;
  if (!ReadTextFile(path, raw)) return false;
  text = withTightHeaders(withoutCr(descrambleTextLines(raw)));
  return true;
}

bool ReadCatalogue(const std::string& path, std::string& text) {
  if (!ReadCatalogueRaw(path, text)) return false;
  text = AsciiUpper(text);
  return true;
}

bool WriteCatalogue(const std::string& path, const std::string& text) {
  std::string lines = text;
  if (!lines.empty() && lines.back() != '\n') lines.push_back('\n');
  return WriteTextFile(path, descrambleTextLines(lines));
}

std::vector<std::string> MarkedNames(std::string& text, const std::string& open, const std::string& close) {
  std::vector<std::string> names;
  int position = 0;
  while (FindSeparator(text, open, position, position)) {
    int closing = 0;
    if (!FindSeparator(text, close, position + 1, closing)) break;
    // Only blanks behind the opening marker were removed: it keeps its place.
    names.push_back(text.substr(static_cast<size_t>(position) + open.size(),
                                static_cast<size_t>(closing - position) - open.size()));
    position = closing + static_cast<int>(close.size());
  }
  return names;
}

std::string GroupSection(const std::string& text, const std::string& group) {
  return GetTextBetween("[" + group + "]", "[", text, 0);
}

std::string SubgroupEntry(const std::string& section, const std::string& subgroup) {
  return GetTextBetween("(" + subgroup + ")", "(", section, 0);
}

bool KeyValue(const std::string& entry, const std::string& key, std::string& value) {
  const size_t at = entry.find(key);
  if (at == std::string::npos) return false;
  const size_t start = at + key.size();
  const size_t end = entry.find('\n', start);
  value = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

std::vector<std::string> ListItems(const std::string& value) {
  std::vector<std::string> pieces, items;
  SplitAtAnyChar(value, pieces, ",");
  for (const std::string& piece : pieces) {
    std::string item = trimmed(piece);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

std::string BuildEntryText(const EntryFields& fields, const std::string& scriptsFolder) {
  std::vector<std::string> scripts;
  for (const std::string& script : fields.scripts) scripts.push_back(shortScriptPath(script, scriptsFolder));
  std::string text = "PIC=" + joined(fields.pictures) + "\n";
  text += "TST=" + joined(scripts) + "\n";
  text += "TECH=" + fields.technology + "\n";
  for (const std::string& line : fields.textLines) text += line + "\n";
  const TechClass techClass = ClassifyTechnology(fields.technology);
  if (techClass == TechClass::Cdma) text += "CAR=" + fields.selectedNames + "\n";
  if (techClass == TechClass::Tetra) text += "CHSET=" + fields.selectedNames + "\n";
  return text;
}

std::string SpliceEntry(std::string text, const std::string& group, const std::string& subgroup,
                        const std::string& entryLines) {
  int open = 0, close = 0;
  if (!findHeader(text, '[', ']', group, open, close)) {
    if (!text.empty() && !endsWithLineBreak(text)) text.push_back('\n');
    return text + "[" + group + "]\n(" + subgroup + ")\n" + entryLines;
  }
  const size_t afterHeader = static_cast<size_t>(close) + 1;
  size_t sectionEnd = text.find('[', afterHeader);
  if (sectionEnd == std::string::npos) sectionEnd = text.size();
  std::string section = text.substr(afterHeader, sectionEnd - afterHeader);
  const std::string head = text.substr(0, afterHeader);
  const std::string tail = text.substr(sectionEnd);

  int subOpen = 0, subClose = 0;
  if (findHeader(section, '(', ')', subgroup, subOpen, subClose)) {
    const size_t next = section.find('(', static_cast<size_t>(subClose) + 1);
    return head + section.substr(0, static_cast<size_t>(subClose) + 1) + "\n" + entryLines +
           (next == std::string::npos ? std::string() : section.substr(next)) + tail;
  }
  if (!endsWithLineBreak(section)) section.push_back('\n');
  return head + section + "(" + subgroup + ")\n" + entryLines + tail;
}

std::string RefreshedDisplayedText(std::string displayed, const std::string& full) {
  std::string text;
  for (const std::string& group : MarkedNames(displayed, "[", "]")) {
    std::string block = GetTextFromMarker("[" + group + "]", "[", full, 0);
    if (!block.empty() && !endsWithLineBreak(block)) block.push_back('\n');
    text += block;
  }
  return text;
}

std::string RemoveGroup(std::string text, const std::string& group) {
  int open = 0, close = 0;
  if (!findHeader(text, '[', ']', group, open, close)) return text;
  const size_t next = text.find('[', static_cast<size_t>(close) + 1);
  return text.erase(static_cast<size_t>(open),
                    next == std::string::npos ? std::string::npos : next - static_cast<size_t>(open));
}

std::string RemoveSubgroup(std::string text, const std::string& group, const std::string& subgroup) {
  int open = 0, close = 0;
  if (!findHeader(text, '[', ']', group, open, close)) return text;
  const size_t afterHeader = static_cast<size_t>(close) + 1;
  size_t sectionEnd = text.find('[', afterHeader);
  if (sectionEnd == std::string::npos) sectionEnd = text.size();
  std::string section = text.substr(afterHeader, sectionEnd - afterHeader);
  int subOpen = 0, subClose = 0;
  if (!findHeader(section, '(', ')', subgroup, subOpen, subClose)) return text;
  const size_t next = section.find('(', static_cast<size_t>(subClose) + 1);
  section.erase(static_cast<size_t>(subOpen),
                next == std::string::npos ? std::string::npos : next - static_cast<size_t>(subOpen));
  return text.substr(0, afterHeader) + section + text.substr(sectionEnd);
}

size_t SubgroupCount(const std::string& text, const std::string& group) {
  std::string section = GroupSection(text, group);
  return MarkedNames(section, "(", ")").size();
}

std::string GroupAt(const std::string& text, size_t position) {
  const size_t open = position == 0 ? std::string::npos : text.rfind('[', position - 1);
  if (open == std::string::npos) return std::string();
  const size_t close = text.find(']', open);
  if (close == std::string::npos) return std::string();
  return trimmed(text.substr(open + 1, close - open - 1));
}

Files StationFiles() {
  return {GetInitDataPath("phonesall.ini"),      GetInitDataPath("phones.ini"),
          GetInitDataPath("mobilesettings.ini"), GetInitDataPath("T790-LteCouplingLoss.ini"),
          GetCplDbPath("MPCUSER.DAT"),           GetCplDbPath("MPTUSER.DAT")};
}

bool RefreshDisplayedCatalogue(const Files& files) {
  std::string displayed, full;
  if (!ReadCatalogueRaw(files.shownCatalogue, displayed)) return false;
  if (!ReadCatalogueRaw(files.fullCatalogue, full)) return false;
  return WriteCatalogue(files.shownCatalogue, RefreshedDisplayedText(displayed, full));
}

std::string UserDatabaseOf(const Files& files, TechClass techClass) {
  if (techClass == TechClass::Cdma) return files.cdmaUserDatabase;
  if (techClass == TechClass::Tetra) return files.tetraUserDatabase;
  return std::string();
}

std::string RemoveUserGroup(const std::string& text, const std::string& group) {
  std::string out = text;
  DeleteFromMarker("{" + group + "}", "{", out, 0);
  return out;
}

std::string RemoveUserModel(const std::string& text, const std::string& group, const std::string& model) {
  const std::string opening = "{" + group + "}";
  const size_t start = text.find(opening);
  if (start == std::string::npos) return text;
  std::string block = GroupBlock(text, opening);
  const size_t firstRecord = block.find('[');
  if (firstRecord == std::string::npos || block.find('[', firstRecord + 1) == std::string::npos) {
    block.clear();
  } else {
    RecordSpan span;
    if (!FindRecord(block, model, span)) return text;
    block.erase(span.begin, span.end - span.begin);
  }
  const std::string before = text.substr(0, start);
  const size_t next = text.find('{', start + 1);
  return before + block + (next == std::string::npos ? std::string() : text.substr(next));
}

std::string GroupedUserDatabase(const std::string& text, const std::string& catalogue) {
  if (text.find('{') != std::string::npos) return std::string();
  const std::string upper = AsciiUpper(withoutCr(text));
  const size_t firstOpen = upper.find('[');
  std::string kept = upper.substr(0, firstOpen);
  std::string grouped;
  for (size_t open = firstOpen; open != std::string::npos;) {
    const size_t close = upper.find(']', open);
    if (close == std::string::npos) {
      kept += upper.substr(open);
      break;
    }
    const size_t next = upper.find('[', close);
    const std::string section = upper.substr(open, next == std::string::npos ? std::string::npos : next - open);
    const std::string name = trimmed(upper.substr(open + 1, close - open - 1));
    if (name == "REMARKS") {
      grouped += "{REMARKS}\n" + section;
    } else {
      bool listed = false;
      const std::string header = "(" + name + ")";
      for (size_t hit = catalogue.find(header); hit != std::string::npos; hit = catalogue.find(header, hit + 1)) {
        listed = true;
        const std::string groupLine = "{" + GroupAt(catalogue, hit) + "}\n";
        const size_t at = grouped.rfind(groupLine, 0) == 0 ? 0 : grouped.find("\n" + groupLine);
        if (at == std::string::npos) {
          grouped += groupLine + section;
        } else {
          const size_t after = (at == 0 ? 0 : at + 1) + groupLine.size();
          grouped.insert(after, section);
        }
      }
      if (!listed) kept += section;
    }
    open = next;
  }
  if (!kept.empty() && !endsWithLineBreak(kept)) kept.push_back('\n');
  return kept + grouped;
}

bool RegroupUserDatabase(const std::string& path, const std::string& catalogue) {
  std::string raw;
  std::error_code error;
  if (!std::filesystem::exists(platform::resolvePath(path), error)) return false;
  if (!ReadTextFile(path, raw) || raw.find('{') != std::string::npos) return false;
  if (!WriteTextFile(path + ".bak", raw)) return false;
  return WriteTextFile(path, GroupedUserDatabase(raw, catalogue));
}

}  // namespace phonecatalogue

namespace phonecatalogue {

std::string ActivatedText(const std::string& full, const std::vector<std::string>& groups,
                          const std::vector<bool>& ticked) {
  std::string text;
  size_t from = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string header = "[" + groups[i] + "]";
    const size_t at = full.find(header, from);
    if (at == std::string::npos) continue;
    if (i < ticked.size() && ticked[i]) {
      const size_t next = full.find('[', at + 1);
      std::string block = full.substr(at, next == std::string::npos ? std::string::npos : next - at);
      if (!endsWithLineBreak(block)) block.push_back('\n');
      text += block;
    }
    from = at + 1;
  }
  return text;
}

std::string WithoutGroups(std::string text, const std::vector<std::string>& groups) {
  for (const std::string& group : groups) DeleteFromMarker("[" + group + "]", "[", text, 0);
  return text;
}

}  // namespace phonecatalogue
