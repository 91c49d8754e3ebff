#include "scpipattern.h"

#include <cctype>
#include <stdexcept>

namespace sim {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> splitUnits(const std::string& line) {
  std::vector<std::string> units;
  std::string current;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      units.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  units.push_back(current);
  return units;
}

ScpiUnit parseUnit(const std::string& text) {
  ScpiUnit unit;
  std::string t = trim(text);
  size_t blank = 0;
  while (blank < t.size() && !std::isspace(static_cast<unsigned char>(t[blank]))) ++blank;
  std::string header = t.substr(0, blank);
  unit.params = trim(t.substr(blank));
  if (!header.empty() && header.back() == '?') {
    unit.query = true;
    header.pop_back();
  }
  if (!header.empty() && header.front() == ':') header.erase(0, 1);
  if (header.empty()) return unit;
  size_t start = 0;
  while (true) {
    size_t colon = header.find(':', start);
    std::string node = header.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (node.empty()) return unit;
    unit.nodes.push_back(upper(node));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  unit.valid = true;
  return unit;
}

bool globMatch(const std::string& pattern, const std::string& text) {
  // Iterative wildcard match with backtracking to the last '*'.
  size_t p = 0, t = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && same(pattern[p], text[t])) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

ScpiPattern::ScpiPattern(const std::string& text) : text_(trim(text)) {
  if (text_ == "*") {
    any_ = true;
    return;
  }
  size_t blank = 0;
  while (blank < text_.size() && !std::isspace(static_cast<unsigned char>(text_[blank]))) ++blank;
  std::string header = text_.substr(0, blank);
  std::string params = trim(text_.substr(blank));
  if (!params.empty()) params_ = params;
  if (!header.empty() && header.back() == '?') {
    query_ = true;
    header.pop_back();
  }
  size_t i = 0;
  while (i < header.size()) {
    bool optional = false;
    if (header[i] == '[') {
      optional = true;
      ++i;
    }
    if (i < header.size() && header[i] == ':') ++i;
    std::string mnemonic;
    while (i < header.size() && header[i] != ':' && header[i] != '[' && header[i] != ']') mnemonic += header[i++];
    if (optional) {
      if (i >= header.size() || header[i] != ']') throw std::invalid_argument("unclosed '[' in pattern: " + text_);
      ++i;
    } else if (i < header.size() && header[i] == ']') {
      throw std::invalid_argument("stray ']' in pattern: " + text_);
    }
    if (mnemonic.empty()) throw std::invalid_argument("empty node in pattern: " + text_);
    Node node;
    node.optional = optional;
    if (mnemonic == "*") {
      node.wildcard = true;
    } else if (mnemonic.find('*', 1) != std::string::npos) {
      node.glob = true;
      node.shortForm = node.longForm = upper(mnemonic);
    } else {
      size_t cut = 0;
      while (cut < mnemonic.size() && !std::islower(static_cast<unsigned char>(mnemonic[cut]))) ++cut;
      node.shortForm = upper(mnemonic.substr(0, cut));
      node.longForm = upper(mnemonic);
      if (node.shortForm.empty()) throw std::invalid_argument("mnemonic without short form in pattern: " + text_);
    }
    nodes_.push_back(node);
  }
  if (nodes_.empty()) throw std::invalid_argument("empty pattern");
}

bool ScpiPattern::matchNodes(size_t p, const std::vector<std::string>& nodes, size_t r) const {
  if (p == nodes_.size()) return r == nodes.size();
  const Node& node = nodes_[p];
  if (node.wildcard) return r < nodes.size();  // one or more remaining nodes
  if (node.optional && matchNodes(p + 1, nodes, r)) return true;
  if (r >= nodes.size()) return false;
  if (node.glob) return globMatch(node.longForm, nodes[r]) && matchNodes(p + 1, nodes, r + 1);
  if (nodes[r] != node.shortForm && nodes[r] != node.longForm) return false;
  return matchNodes(p + 1, nodes, r + 1);
}

bool ScpiPattern::matchesHeader(const ScpiUnit& unit) const {
  if (any_) return true;
  return unit.valid && matchNodes(0, unit.nodes, 0);
}

bool ScpiPattern::matches(const ScpiUnit& unit) const {
  if (any_) return true;
  if (!unit.valid || unit.query != query_) return false;
  if (!matchNodes(0, unit.nodes, 0)) return false;
  return !params_ || globMatch(*params_, unit.params);
}

void ScpiPattern::addMnemonics(std::map<std::string, std::string>& dictionary) const {
  for (const Node& node : nodes_) {
    if (node.wildcard || node.glob) continue;
    dictionary[node.longForm] = node.shortForm;
    dictionary[node.shortForm] = node.shortForm;
  }
}

}  // namespace sim
