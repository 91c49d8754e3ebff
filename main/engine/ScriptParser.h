#pragma once
#include <map>
#include <string>
#include <vector>

// One line of a step script: the command word (field 0, or "USER_COMMENT" for a comment line) and
// the fields after it, as written (no blanks cut, no case changed).
struct ScriptStep {
  std::vector<std::string> parameters;
  std::string command;
};

// The steps of a script keyed by their 0-based line index (every line takes a key).
using ScriptStepMap = std::map<int, ScriptStep>;

// Reads a step script (".rbt") or a protected step script into a step map. A file is read as
// protected when its name ends in ".rbe" in any letter case, or when its first line is the
// protected-file header; the lines after the header are then restored with the protected-line
// transform. Lines are read in pieces of at most 2,047 characters (a longer line gives several
// steps); a CR LF pair counts as one line feed.
class ScriptParser {
 public:
  explicit ScriptParser(std::string path);

  // Inserts one step per line into steps (entries already there are kept). 1 when the file was
  // opened, 0 (steps untouched) when it cannot be.
  int ParseScript(ScriptStepMap& steps);

  // True when the name alone marks a protected script (extension ".rbe", any case).
  static bool hasProtectedExtension(const std::string& path);

  static constexpr size_t kMaxPiece = 2047;

 private:
  std::string path_;
};
