#include "rtfreader.h"

#include <cctype>
#include <set>
#include <stdexcept>

namespace rtftest {
namespace {

void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class Reader {
 public:
  explicit Reader(const std::string& s) : s_(s) {}

  Document read() {
    if (s_.rfind("{\\rtf1", 0) != 0) throw std::runtime_error("not an RTF document");
    std::vector<int> skipAt;  // depths of groups whose text is not document text
    int depth = 0;
    bool groupStart = false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '{') {
        ++depth;
        ++i_;
        groupStart = true;
        continue;
      }
      if (c == '}') {
        if (depth == 0) throw std::runtime_error("a '}' closes no group");
        if (!skipAt.empty() && skipAt.back() == depth) skipAt.pop_back();
        --depth;
        ++i_;
        if (depth == 0 && i_ != s_.size() && s_.find_first_not_of("\r\n", i_) != std::string::npos)
          throw std::runtime_error("text after the document's last '}'");
        continue;
      }
      const bool skipping = !skipAt.empty();
      if (c == '\\') {
        skipping_ = skipping;
        const std::string word = controlWord();
        if (groupStart && (word == "*" || destinations().count(word))) skipAt.push_back(depth);
        groupStart = false;
        if (!skipping && skipAt.empty()) apply(word);
        continue;
      }
      groupStart = false;
      ++i_;
      if (c == '\r' || c == '\n' || skipping) continue;
      if (fallbackToSkip_ > 0) {
        --fallbackToSkip_;
        continue;
      }
      text_ += c;
    }
    if (depth != 0) throw std::runtime_error("a '{' is never closed");
    closeTable();
    return doc_;
  }

 private:
  static const std::set<std::string>& destinations() {
    static const std::set<std::string> names{"fonttbl", "colortbl", "stylesheet", "info", "pict"};
    return names;
  }

  // Reads the escape at i_ (a backslash); returns the control word, "*" for "\*", and for the
  // control symbols adds their character to the text and returns "".
  std::string controlWord() {
    ++i_;
    if (i_ >= s_.size()) throw std::runtime_error("a backslash ends the document");
    const char c = s_[i_];
    if (c == '\\' || c == '{' || c == '}') {
      ++i_;
      addChar(c);
      return "";
    }
    if (c == '\'') {
      if (i_ + 2 >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_ + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(s_[i_ + 2])))
        throw std::runtime_error("broken \\' escape");
      addChar(static_cast<char>(std::stoi(s_.substr(i_ + 1, 2), nullptr, 16)));
      i_ += 3;
      return "";
    }
    if (c == '*') {
      ++i_;
      return "*";
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++i_;
      return std::string(1, c);
    }
    std::string word;
    while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) word += s_[i_++];
    std::string number;
    if (i_ < s_.size() && (s_[i_] == '-' || std::isdigit(static_cast<unsigned char>(s_[i_])))) {
      number += s_[i_++];
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) number += s_[i_++];
    }
    if (i_ < s_.size() && s_[i_] == ' ') ++i_;
    param_ = number.empty() ? 0 : std::stoi(number);
    return word;
  }

  void addChar(char c) {
    if (skipping_) return;
    if (fallbackToSkip_ > 0) {
      --fallbackToSkip_;
      return;
    }
    text_ += c;
  }

  void apply(const std::string& word) {
    if (word == "par") {
      closeTable();
      if (!text_.empty()) doc_.paragraphs.push_back(text_);
      text_.clear();
    } else if (word == "cell") {
      cells_.push_back(text_);
      text_.clear();
    } else if (word == "row") {
      rows_.push_back(cells_);
      cells_.clear();
    } else if (word == "tab") {
      text_ += '\t';
    } else if (word == "line") {
      text_ += '\n';
    } else if (word == "u") {
      unsigned unit = static_cast<unsigned>(param_) & 0xFFFF;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_ = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF && high_) {
        appendUtf8(text_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
      } else {
        appendUtf8(text_, unit);
      }
      fallbackToSkip_ = 1;
    }
  }

  void closeTable() {
    if (!rows_.empty()) doc_.tables.push_back(rows_);
    rows_.clear();
  }

  const std::string& s_;
  size_t i_ = 0;
  int param_ = 0;
  int fallbackToSkip_ = 0;
  bool skipping_ = false;
  unsigned high_ = 0;
  std::string text_;
  std::vector<std::string> cells_;
  std::vector<std::vector<std::string>> rows_;
  Document doc_;
};

}  // namespace

Document readRtf(const std::string& rtf) { return Reader(rtf).read(); }

}  // namespace rtftest
