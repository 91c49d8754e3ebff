/*
 * Handles the phone settings as one upper-case text that is cut at lines beginning with "[" or
 * "(". Load unscrambles the file, repairs it, regroups it when it has no group headers, writes it
 * back if something changed, and hands out the whole text together with the rows of one subgroup.
 * SavedText, RemoveGroup and RemoveSubgroup take such a text and return a new one, which reaches
 * the file only through Save or WriteText. No state is held between calls, so the caller keeps the
 * text.
 */
#include "MobileSettings.h"

#include "PhoneCatalogue.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace mobilesettings {

namespace {

// repairBlock looks for field in a block and inserts line when it is missing. line must contain
// field, or each load would add the setting again.
struct RequiredSetting {
  const char* field;
  const char* line;
};

// The settings every non-TETRA block carries, in the order they are added.
constexpr RequiredSetting kRequiredSettings[] = {
    {"EVDO POWER CLASS US800&", "EVDO POWER CLASS US800&=3,1,2,4,5"},
    {"EVDO POWER CLASS USPCS&", "EVDO POWER CLASS USPCS&=2,1,3,4,5"},
    {"EVDO POWER CLASS AWS&", "EVDO POWER CLASS AWS&=2,1,3,4,5"},
    {"EVDO POWER CLASS KPCS&", "EVDO POWER CLASS KPCS&=2,1,3,4,5"},
    {"EVDO POWER CLASS NMT450&", "EVDO POWER CLASS NMT450&=3,1,2,4,5"},
    {"EVDO POWER CLASS IMT2000&", "EVDO POWER CLASS IMT2000&=2,1,3,4,5"},
    {"EVDO PHONE MODE&", "EVDO PHONE MODE&=HYBRID MODE,EVDO ONLY MODE"},
    {"CDMA REGISTRATION POPUP$",
     "CDMA REGISTRATION POPUP$=CDMA REGISTRATION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *"},
    {"EVDO OPEN SESSION POPUP$",
     "EVDO OPEN SESSION POPUP$=EVDO OPEN SESSION POPUP TEXT HAS NOT BEEN SET FOR THIS MODEL* * *"},
    {"EVDO CONNECT TYPE&", "EVDO CONNECT TYPE&=PAGE,FAST CONNECT"},
};

// The older single power class becomes the four new classes and the NMT450 class keeps its value.
constexpr const char* kOldPowerClass = "EVDO POWER CLASS&";
// Ends at the field name without "=", so that what followed the old name now follows the new one:
// "EVDO POWER CLASS&=3,1" ends up as "EVDO POWER CLASS NMT450&=3,1".
constexpr const char* kSplitPowerClass =
    "EVDO POWER CLASS US800&=3,1,2,4,5\nEVDO POWER CLASS USPCS&=2,1,3,4,5\nEVDO POWER CLASS AWS&=2,1,3,4,5\n"
    "EVDO POWER CLASS KPCS&=2,1,3,4,5\nEVDO POWER CLASS NMT450&";

// The first position at or after from that begins a line and holds one of the markers.
size_t lineStartWith(const std::string& text, const char* markers, size_t from) {
  for (size_t at = from; at < text.size(); ++at) {
    if (at != 0 && text[at - 1] != '\n') continue;
    for (const char* marker = markers; *marker; ++marker)
      if (text[at] == *marker) return at;
  }
  return std::string::npos;
}

size_t endOr(size_t at, const std::string& text) { return at == std::string::npos ? text.size() : at; }

bool hasLineBeginning(const std::string& block, const std::string& prefix) {
  for (size_t at = 0; at < block.size(); at = block.find('\n', at) + 1) {
    const size_t first = block.find_first_not_of(' ', at);
    if (first != std::string::npos && block.compare(first, prefix.size(), prefix) == 0) return true;
    // On the last line the loop step would compute npos + 1, which is 0, and the scan would start
    // over.
    if (block.find('\n', at) == std::string::npos) break;
  }
  return false;
}

void endWithLineBreak(std::string& text) {
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
}

std::string trimmedName(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Where the line "header" begins in text (npos when there is none).
size_t headerLine(const std::string& text, const std::string& header) {
  // The header must fill the whole line: "[A]" is not found in "[A] X" or behind other text.
  for (size_t at = text.find(header); at != std::string::npos; at = text.find(header, at + 1))
    if ((at == 0 || text[at - 1] == '\n') && (at + header.size() == text.size() || text[at + header.size()] == '\n'))
      return at;
  return std::string::npos;
}

}  // namespace

std::string FilePath() { return GetInitDataPath("mobilesettings.ini"); }

namespace {

// Repairs one subgroup block (its header line first, its settings after it); true when it changed.
// Every search stays inside the block's body, below the header: a model whose name holds a field
// ("(X EVDO POWER CLASS NMT450&)") still gets its own lines, once.
bool repairBlock(std::string& block) {
  // The comparison is made at the start of a line, after blanks, so "EVDO POWER CLASS&" does not
  // pass for the TETRA field.
  if (hasLineBeginning(block, "POWER CLASS&")) return false;  // a TETRA block stays as it is
  bool changed = false;
  const size_t headerEnd = block.find('\n');
  const size_t body = headerEnd == std::string::npos ? block.size() : headerEnd + 1;
  // The old class is split before missing settings are looked for; the other way round the block
  // would get the new classes twice.
  const std::string oldClass = kOldPowerClass;
  for (size_t at = block.find(oldClass, body); at != std::string::npos; at = block.find(oldClass, at)) {
    const std::string replacement = kSplitPowerClass;
    block.replace(at, oldClass.size(), replacement);
    at += replacement.size();
    changed = true;
  }
  for (const RequiredSetting& setting : kRequiredSettings) {
    if (block.find(setting.field, body) != std::string::npos) continue;
    size_t insertAt = block.size();
    // This setting goes in front of the line with the NMT450 class and not to the block's end.
    // That line exists by now, because NMT450 comes earlier in kRequiredSettings.
    if (std::string(setting.field) == "EVDO POWER CLASS IMT2000&") {
      const size_t nmt = block.find("EVDO POWER CLASS NMT450&", body);
      if (nmt != std::string::npos) insertAt = block.rfind('\n', nmt - 1) + 1;
    }
    // Repaired passes blocks that end with a line break, so a setting added at the end starts on
    // its own line.
    block.insert(insertAt, std::string(setting.line) + "\n");
    changed = true;
  }
  return changed;
}

}  // namespace

// One pass over the text: each block is repaired on its own and the result is built up as it goes,
// so the time grows with the file's size.
std::string Repaired(std::string text, bool& changed) {
  // A second run over the result finds nothing to add or split and leaves changed false, so Load
  // does not rewrite a file that is already repaired.
  changed = false;
  endWithLineBreak(text);
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;
  for (size_t start = lineStartWith(text, "(", 0); start != std::string::npos;) {
    const size_t end = endOr(lineStartWith(text, "([", start + 1), text);
    // copied marks how much of text is already in result. What lies between the blocks, such as
    // group headers, is taken over unchanged.
    result.append(text, copied, start - copied);
    std::string block = text.substr(start, end - start);
    if (repairBlock(block)) changed = true;
    result += block;
    copied = end;
    start = lineStartWith(text, "(", end);
  }
  result.append(text, copied, std::string::npos);
  return result;
}

std::string Regrouped(const std::string& text, const std::string& catalogue) {
  const size_t first = text.find('(');
  std::string result = text.substr(0, first);
  endWithLineBreak(result);
  std::string ownGroups;
  for (size_t open = first; open != std::string::npos;) {
    const size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    const size_t next = text.find('(', close);
    const std::string name = trimmedName(text.substr(open + 1, close - open - 1));
    std::string block = "(" + name + ")" + text.substr(close + 1, endOr(next, text) - close - 1);
    endWithLineBreak(block);
    bool listed = false;
    if (name == "DEFAULT") {
      result += "[DEFAULT]\n" + block;
      listed = true;
    }
    const std::string header = "(" + name + ")";
    // A model that several groups list gets a copy of its settings in each of them. The match is
    // exact, so the catalogue has to hold the names in the upper case that Load gives the text.
    for (size_t hit = catalogue.find(header); hit != std::string::npos; hit = catalogue.find(header, hit + 1)) {
      listed = true;
      const std::string groupLine = "[" + phonecatalogue::GroupAt(catalogue, hit) + "]";
      // A group already in result takes the block directly below its header, so later blocks come
      // first: "(A)\nX\n(B)\nY\n" with both models in G gives "[G]\n(B)\nY\n(A)\nX\n".
      const size_t at = headerLine(result, groupLine);
      if (at == std::string::npos)
        result += groupLine + "\n" + block;
      else
        result.insert(at + groupLine.size() + 1, block);
    }
    // A model no catalogue group lists (TETRADEFAULT among them) keeps its settings in a group of
    // its own name, where the test-set drivers still find it.
    if (!listed) ownGroups += "[" + name + "]\n" + block;
    open = next;
  }
  // True when the text began with an empty line and no block went under [DEFAULT] or a catalogue
  // group; the groups in ownGroups then start at the very top.
  if (result == "\n") result.clear();
  return result + ownGroups;
}

std::string Block(const std::string& text, const std::string& header, char endMarker) {
  // In "[G]\n(S)\nA=1\n[H]\n" the block of "[G]" up to "[" is "\n(S)\nA=1\n", and in that the
  // block of "(S)" up to "(" is "\nA=1\n". A header whose line has an end gives at least "\n", so
  // an empty result means it was not found.
  const size_t at = header.empty() ? std::string::npos : text.find(header);
  if (at == std::string::npos) return std::string();
  const size_t lineEnd = text.find('\n', at);
  if (lineEnd == std::string::npos) return std::string();
  const char markers[] = {endMarker, '\0'};
  const size_t end = endOr(lineStartWith(text, markers, lineEnd + 1), text);
  return text.substr(lineEnd, end - lineEnd);
}

bool WriteText(const std::string& path, const std::string& text) {
  std::string lines = text;
  endWithLineBreak(lines);
  // The same call that makes the text plain in Load scrambles it here.
  return WriteTextFile(path, descrambleTextLines(lines));
}

bool Load(const std::string& path, const std::string& groupHeader, const std::string& subgroupHeader,
          const std::string& catalogue, std::string& text, SettingRows& rows) {
  std::string raw;
  if (!ReadTextFile(path, raw)) return false;
  std::string plain;
  // Values become upper case as well as headers, so a file written back below is upper case
  // throughout. Names given to SavedText, RemoveGroup or RemoveSubgroup must be upper case to
  // match this text.
  for (char c : AsciiUpper(descrambleTextLines(raw)))
    if (c != '\r') plain.push_back(c);
  bool changed = false;
  plain = Repaired(plain, changed);
  // The repair comes first, so that the copies made under several groups all carry the added
  // settings.
  if (plain.find('[') == std::string::npos) {
    // The regrouping drops the old layout: the file as it was goes to a copy first.
    if (WriteTextFile(path + ".bak", raw)) {
      // Reached only when the copy was written; otherwise the layout stays as it is and the next
      // load tries again.
      plain = Regrouped(plain, catalogue);
      changed = true;
    }
  }
  if (changed) WriteText(path, plain);
  text = plain;

  const std::string groupBlock = Block(text, AsciiUpper(groupHeader), '[');
  const std::string subgroupBlock = Block(groupBlock, AsciiUpper(subgroupHeader), '(');
  // A missing group or subgroup is no failure: text is filled and rows gets nothing. A block that
  // was found has at least its leading line break, which substr(1) below drops.
  if (subgroupBlock.empty()) return true;
  for (const std::string& line : TrimmedLines(subgroupBlock.substr(1))) rows.addLine(line, true);
  return true;
}

std::string SavedText(std::string text, const std::string& group, const std::string& subgroup,
                      const std::vector<std::string>& lines) {
  // With a line break at the end a new group starts on its own line, and Block finds the end of
  // the header's line even when the group is the last thing in the text.
  endWithLineBreak(text);
  const std::string groupHeader = "[" + group + "]", subgroupHeader = "(" + subgroup + ")";
  const size_t at = text.find(groupHeader);
  if (at == std::string::npos) return text + groupHeader + "\n" + subgroupHeader + "\n" + joinedLines(lines);

  std::string head = text.substr(0, at + groupHeader.size());
  const size_t tailAt = lineStartWith(text, "[", at + 1);
  const std::string tail = tailAt == std::string::npos ? std::string() : text.substr(tailAt);
  std::string body = Block(text, groupHeader, '[');
  if (!body.empty()) body.erase(0, 1);
  std::string rest;
  // For "[G]\n(A)\nX\n(B)\nY\n[H]\n" and subgroup A, head becomes "[G]\n", rest "(B)\nY\n" and
  // tail "[H]\n". The new block goes between head and rest, so the old lines of A drop out and the
  // order of the subgroups stays.
  const size_t own = body.find(subgroupHeader);
  if (own == std::string::npos) {
    head += "\n" + body;
  } else {
    head += "\n" + body.substr(0, own);
    const size_t next = lineStartWith(body, "(", own + 1);
    if (next != std::string::npos) rest = body.substr(next);
  }
  return head + subgroupHeader + "\n" + joinedLines(lines) + rest + tail;
}

bool Save(const std::string& path, const std::string& text, const std::string& group, const std::string& subgroup,
          const std::vector<std::string>& lines) {
  return WriteText(path, SavedText(text, group, subgroup, lines));
}

std::string RemoveGroup(std::string text, const std::string& group) {
  const size_t at = text.find("[" + group + "]");
  if (at == std::string::npos) return text;
  // The search for the end starts behind the group's own "[", which would otherwise end the block
  // at once.
  return text.erase(at, endOr(lineStartWith(text, "[", at + 1), text) - at);
}

std::string RemoveSubgroup(std::string text, const std::string& group, const std::string& subgroup) {
  const size_t at = text.find("[" + group + "]");
  if (at == std::string::npos) return text;
  const size_t groupEnd = endOr(lineStartWith(text, "[", at + 1), text);
  const size_t own = text.find("(" + subgroup + ")", at);
  // A subgroup of the same name in a later group starts at or after groupEnd and is left alone.
  if (own == std::string::npos || own >= groupEnd) return text;
  // The group's header stays, even when this was its last subgroup.
  return text.erase(own, endOr(lineStartWith(text, "([", own + 1), text) - own);
}

}  // namespace mobilesettings
