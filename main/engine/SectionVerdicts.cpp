/*
 * Reads the print-out whole, walks it from one "SPLIT" to the next and builds the new text in a
 * second string, which is written back only when the walk ends without an error box. The scan
 * position marks how much of the input is already dealt with. A section without STOP takes the
 * text up to the closing part, so it has to be the last one.
 */
#include "SectionVerdicts.h"

#include <vector>

#include "RunOperator.h"
#include "filehelpers.h"
#include "platform/text/numtext.h"
#include "stringhelpers.h"

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty from would keep the loop running without end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

std::string substrSafe(const std::string& text, size_t from, size_t to) {
  if (from >= text.size() || to <= from) return std::string();
  return text.substr(from, to - from);
}

}  // namespace

void WriteSectionVerdicts(const std::string& printoutPath, RunOperator& op) {
  std::string text;
  if (printoutPath.empty() || !FileOrFolderExists(printoutPath, false) || !ReadTextFile(printoutPath, text)) return;
  const size_t closingAt = text.find("Measurement time:");
  const std::string closing = closingAt == std::string::npos ? std::string() : text.substr(closingAt);

  std::string output;
  size_t scan = 0;
  bool unmatched = false;
  std::string unmatchedName;
  for (;;) {
    size_t split = text.find("SPLIT", scan);
    if (split == std::string::npos) break;
    size_t lineEnd = text.find('\n', split);
    std::string marker = text.substr(split, lineEnd == std::string::npos ? std::string::npos : lineEnd - split);
    std::vector<std::string> fields;
    int count = 0;
    SplitString(marker, fields, ',', count);
    // Tested before the field count: after a section without STOP, even a "SPLIT" that is no
    // section marker ends the rewrite.
    if (unmatched) {
      op.messageBox(platform::formatC("Scriptcommand: FIXTEXT,STOP,%s not available!", unmatchedName.c_str()),
                    RunOperator::Icon::Error);
      return;
    }
    if (fields.size() < 3) {  // not a section marker: passed over
      output += substrSafe(text, scan, split + 5);
      scan = split + 5;
      continue;
    }
    const std::string& name = fields[2];
    if (fields[1] != "START") {
      op.messageBox(platform::formatC("Scriptcommand: FIXTEXT,START,%s not available!", name.c_str()),
                    RunOperator::Icon::Error);
      return;
    }
    // The START line loses the character before "SPLIT" and everything from "SPLIT" on.
    std::string before = split > scan ? substrSafe(text, scan, split - 1) : std::string();
    size_t bodyStart = split + marker.size();
    // The name is part of the search: "SPLIT,START,TX" is closed by "SPLIT,STOP,TX".
    std::string stopMarker = replaceAll(marker, "START", "STOP");
    size_t stopAt = text.find(stopMarker, bodyStart);
    std::string body;
    if (stopAt != std::string::npos) {
      body = substrSafe(text, bodyStart, stopAt);
      // The extra 1 skips the line feed after the STOP marker, as the verdict line brings its own.
      scan = stopAt + stopMarker.size() + 1;
    } else {
      body = closingAt == std::string::npos ? std::string() : substrSafe(text, bodyStart, closingAt);
      unmatched = true;
      unmatchedName = name;
      scan = bodyStart + marker.size() + 2;
    }
    bool fail = body.find("FAIL") != std::string::npos || (unmatched && closing.find("FAILED") != std::string::npos);
    output += before + body + name + (fail ? ": FAIL\n" : ": PASS\n");
  }
  // A STOP marker that ends the text without a line feed leaves scan one past the size, where
  // substr would throw.
  output += unmatched ? closing : (scan < text.size() ? text.substr(scan) : std::string());
  WriteTextFile(printoutPath, output);
}
