/*
 * Edits the coupling-loss file as one string: each operation reads the whole file, and the
 * changing ones splice it at a header's offsets and write it back whole. Save, DeleteGroup and
 * DeleteSubgroup find their place with findHeader, first "[...]" in the file and then, for a
 * model, "(...)" in a copy of the group's lines. Load only reads and uses LinesAfterMarker.
 * Nothing is kept between calls.
 */
#include "LteLossFile.h"

#include "filehelpers.h"
#include "stringhelpers.h"

namespace ltelossfile {

namespace {

bool readPlain(const std::string& path, std::string& text) {
  std::string raw;
  if (!ReadTextFile(path, raw)) return false;
  text.clear();
  // Without carriage returns the searches below can take "\n" alone as the line end.
  for (char c : raw)
    if (c != '\r') text.push_back(c);
  return true;
}

// Where a header lies: its opening marker, and the lines after it up to the next opening marker.
struct HeaderSpan {
  // linesBegin lies directly behind the closing marker, so the lines start with the header's own
  // line break.
  size_t open = 0, linesBegin = 0, linesEnd = 0;
};

// The headers "<open>name<close>" of text in order (text loses the blanks around the markers it
// passes, as the file is written back); accept decides which one is meant.
template <typename Accept>
bool findHeader(std::string& text, char openMarker, char closeMarker, Accept accept, HeaderSpan& span) {
  // The offsets in span count in text as the search has altered it, so callers must cut that same
  // string and not an earlier copy.
  const std::string openText(1, openMarker), closeText(1, closeMarker);
  int position = 0;
  while (FindSeparator(text, openText, position, position)) {
    int close = 0;
    if (!FindSeparator(text, closeText, position + 1, close)) return false;
    const auto open = static_cast<size_t>(position), end = static_cast<size_t>(close);
    size_t next = text.find(openMarker, end);
    if (next == std::string::npos) next = text.size();
    // Filled before accept runs, because the accept of DeleteSubgroup reads the span to look
    // inside the group.
    span = {open, end + 1, next};
    if (accept(text.substr(open + 1, end - open - 1), span)) return true;
    position = close + 1;
  }
  return false;
}

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The group's lines end with the line break before the next group: a text ending without one
// gets it.
void endGroupLines(std::string& text, HeaderSpan& group) {
  if (group.linesEnd == text.size() && (text.empty() || text.back() != '\n')) {
    text.push_back('\n');
    group.linesEnd = text.size();
  }
}

}  // namespace

std::string FilePath() { return GetInitDataPath("T790-LteCouplingLoss.ini"); }

// The escape \xA7 ends at "=" because that is no hex digit; a digit or a letter from A to F right
// after it would be read as part of the escape.
std::string DefaultContent() { return "[DEFAULT]\n(default)\nLTE Tx\xA7=15.0,0.0,50.0\nLTE Rx\xA7=15.0,0.0,50.0\n"; }

std::string LinesAfterMarker(const std::string& start, const std::string& end, const std::string& text) {
  const size_t at = text.find(start);
  if (at == std::string::npos) return std::string();
  const size_t lineEnd = text.find('\n', at);
  if (lineEnd == std::string::npos) return std::string();
  if (lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n') return "\n\n";
  size_t blockEnd = text.size();
  for (size_t hit = text.find(end, lineEnd); hit != std::string::npos; hit = text.find(end, hit + 1)) {
    // Only a marker at the start of a line ends the block; one inside a value is passed over.
    if (text[hit - 1] == '\n') {
      blockEnd = hit;
      break;
    }
  }
  return text.substr(lineEnd, blockEnd - lineEnd);
}

void Load(const std::string& path, const std::string& groupHeader, const std::string& modelHeader, SettingRows& rows) {
  std::string text;
  size_t valueRows = 0;
  if (readPlain(path, text)) {
    const std::string groupLines = LinesAfterMarker(AsciiUpper(groupHeader), "[", text);
    const std::string modelLines = LinesAfterMarker(modelHeader, "(", groupLines);
    for (const std::string& line : TrimmedLines(modelLines)) {
      if (line.empty()) continue;
      // A line counts as a value only when addLine makes rows longer. Rows that were there before
      // the call do not keep the defaults away.
      const size_t before = rows.rows.size();
      rows.addLine(line);
      valueRows += rows.rows.size() - before;
    }
  }
  if (valueRows != 0) return;
  for (const char* name : {"LTE Tx", "LTE Rx"}) {
    rows.rows.push_back(std::string("4,") + name + ",0.0,0.0,50.0");
    rows.shown.push_back({name, "0.00"});
  }
}

bool Save(const std::string& path, const std::string& group, const std::string& model,
          const std::vector<std::string>& lines) {
  // group has to come in upper case, since only the name from the file is upper-cased for the
  // comparison; a group in another case would be appended as a new one. model must match exactly.
  if (group.empty() || model.empty()) return false;
  std::string text;
  if (!readPlain(path, text)) return false;
  HeaderSpan groupSpan;
  const bool groupFound = findHeader(
      text, '[', ']', [&group](const std::string& name, const HeaderSpan&) { return AsciiUpper(name) == group; },
      groupSpan);
  const std::string block = "(" + model + ")\n" + joinedLines(lines);
  if (!groupFound) {
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    return WriteTextFile(path, text + "[" + group + "]\n" + block);
  }
  // Comes before the lines are copied: a new model block is put directly behind them and must
  // start on its own line.
  endGroupLines(text, groupSpan);
  std::string groupLines = text.substr(groupSpan.linesBegin, groupSpan.linesEnd - groupSpan.linesBegin);
  HeaderSpan modelSpan;
  const bool modelFound = findHeader(
      groupLines, '(', ')', [&model](const std::string& name, const HeaderSpan&) { return name == model; }, modelSpan);
  // The group's last line break is written once, so saving again leaves the file as it is.
  std::string newText;
  // For "[G]\n(A)\nx\n(B)\ny\n[H]\n" and model A with the line "z", the group's lines run from 3
  // to 16 and the model from 1 to 7 within them, so "[G]\n(A)\nz\n(B)\ny\n[H]\n" is written.
  if (modelFound) {
    newText = text.substr(0, groupSpan.linesBegin) + groupLines.substr(0, modelSpan.open) + block +
              groupLines.substr(modelSpan.linesEnd);
  } else {
    newText = text.substr(0, groupSpan.linesBegin) + groupLines + block;
  }
  return WriteTextFile(path, newText + text.substr(groupSpan.linesEnd));
}

bool DeleteGroup(const std::string& path, const std::string& group) {
  if (group.empty()) return false;
  std::string text;
  if (!readPlain(path, text)) return false;
  HeaderSpan span;
  if (!findHeader(
          text, '[', ']', [&group](const std::string& name, const HeaderSpan&) { return AsciiUpper(name) == group; },
          span))
    return false;
  // The cut runs from the "[" up to the next one, so the header goes together with its models.
  return WriteTextFile(path, text.substr(0, span.open) + text.substr(span.linesEnd));
}

bool DeleteSubgroup(const std::string& path, const std::string& group, const std::string& model) {
  if (group.empty() || model.empty()) return false;
  std::string text;
  if (!readPlain(path, text)) return false;
  HeaderSpan modelSpan;
  std::string groupLines;
  HeaderSpan groupSpan;
  const bool found = findHeader(
      text, '[', ']',
      [&](const std::string& name, const HeaderSpan& span) {
        // A group of the right name without the model is turned down as well, and the search goes
        // on to the next group of that name. On success groupLines holds the lines of the accepted
        // group, and modelSpan counts within them, not within text.
        if (AsciiUpper(name) != group) return false;
        groupLines = text.substr(span.linesBegin, span.linesEnd - span.linesBegin);
        return findHeader(
            groupLines, '(', ')', [&model](const std::string& sub, const HeaderSpan&) { return sub == model; },
            modelSpan);
      },
      groupSpan);
  if (!found) return false;
  return WriteTextFile(path, text.substr(0, groupSpan.linesBegin) + groupLines.substr(0, modelSpan.open) +
                                 groupLines.substr(modelSpan.linesEnd) + text.substr(groupSpan.linesEnd));
}

}  // namespace ltelossfile
