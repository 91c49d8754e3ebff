#pragma once
// SCPI header patterns of the simulator's tables: "SYSTem:ERRor[:NEXT]?", "*IDN?", "CONFigure:*",
// optionally followed by a blank and the parameters to match ('*' matches any text).
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// One program message unit as received: header nodes upper-cased, query flag, parameters trimmed.
struct ScpiUnit {
  std::vector<std::string> nodes;
  bool query = false;
  std::string params;
  bool valid = false;
};

ScpiUnit parseUnit(const std::string& text);
// Splits a line at ';' outside double quotes.
std::vector<std::string> splitUnits(const std::string& line);
std::string trim(const std::string& s);
std::string upper(std::string s);

class ScpiPattern {
 public:
  // Throws std::invalid_argument for a malformed pattern.
  explicit ScpiPattern(const std::string& text);
  bool matches(const ScpiUnit& unit) const;
  // Matches the header only, whatever the query flag and parameters.
  bool matchesHeader(const ScpiUnit& unit) const;
  bool matchesAnything() const { return any_; }
  bool query() const { return query_; }
  const std::string& text() const { return text_; }
  // Adds the long and short forms of this pattern's mnemonics to a long-to-short dictionary.
  void addMnemonics(std::map<std::string, std::string>& dictionary) const;

 private:
  struct Node {
    std::string shortForm;
    std::string longForm;
    bool optional = false;
    bool wildcard = false;
    bool glob = false;  // a node holding '*' after its first character matches one received node as a
                        // wildcard text ("$SETRFGAIN,*"); "*IDN" stays a common command's name
  };
  bool matchNodes(size_t p, const std::vector<std::string>& nodes, size_t r) const;

  std::string text_;
  std::vector<Node> nodes_;
  bool query_ = false;
  bool any_ = false;
  std::optional<std::string> params_;
};

// Case-insensitive match of text against a pattern where '*' stands for any run of characters.
bool globMatch(const std::string& pattern, const std::string& text);

}  // namespace sim
