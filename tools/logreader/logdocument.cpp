#include "tools/logreader/logdocument.h"

#include <algorithm>
#include <unordered_set>

namespace logreader {
namespace {

using Visitor = std::function<void(const std::vector<DocumentAttribute>&)>;

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The characters XML allows, as far as one byte reaches.
bool isCharacter(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }
bool isNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
bool isNameCharacter(unsigned char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

// Line ends as XML reads them: "\r\n" and a lone "\r" become "\n".
std::string withNormalisedLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

// Above this many attributes an element's names are checked for repeats through a hash set rather
// than against each other.
constexpr size_t kNamesComparedDirectly = 16;

class Reader {
 public:
  Reader(std::string_view text, const Visitor& onChild) : s_(text), onChild_(onChild) {}

  bool document() {
    if (at("<?xml") && (isBlank(peek(5)) || peek(5) == '?') && !declaration()) return false;
    if (!miscellany()) return false;
    if (atEnd()) return fail("the document holds no element");
    if (peek() != '<') return fail("text before the root element");
    if (!elements()) return false;
    if (!miscellany()) return false;
    if (!atEnd()) return fail("content after the root element");
    return true;
  }

  const std::string& failure() const { return failure_; }
  size_t failedAt() const { return failedAt_; }

 private:
  bool fail(std::string text) {
    failure_ = std::move(text);
    failedAt_ = p_;
    return false;
  }
  bool atEnd() const { return p_ >= s_.size(); }
  unsigned char peek(size_t ahead = 0) const {
    return p_ + ahead < s_.size() ? static_cast<unsigned char>(s_[p_ + ahead]) : 0;
  }
  bool at(std::string_view literal) const {
    return s_.size() - p_ >= literal.size() && s_.compare(p_, literal.size(), literal) == 0;
  }
  bool skipBlanks() {
    const size_t from = p_;
    while (!atEnd() && isBlank(peek())) ++p_;
    return p_ != from;
  }
  bool invalidCharacter() {
    return fail("the character " + std::to_string(static_cast<unsigned>(peek())) + " is not allowed in XML");
  }
  // A name: at most one colon, between a prefix and a local part.
  bool name(std::string_view& out) {
    if (!isNameStart(peek())) return fail("a name was expected");
    const size_t from = p_++;
    while (isNameCharacter(peek())) ++p_;
    out = s_.substr(from, p_ - from);
    const size_t colon = out.find(':');
    if (colon != out.npos && (colon == 0 || colon + 1 == out.size() || out.find(':', colon + 1) != out.npos ||
                              !isNameStart(static_cast<unsigned char>(out[colon + 1]))))
      return fail("the name \"" + std::string(out) + "\" is not a prefix and a local name");
    return true;
  }
  bool equals() {
    skipBlanks();
    if (peek() != '=') return fail("\"=\" was expected");
    ++p_;
    skipBlanks();
    return true;
  }

  // The declaration "<?xml version=... ?>" at the very start.
  bool declaration() {
    p_ += 5;
    std::string value;
    if (!skipBlanks() || !at("version")) return fail("the XML declaration names no version");
    p_ += 7;
    if (!equals() || !literal(value)) return false;
    if (value.size() < 3 || value.compare(0, 2, "1.") != 0 || value.find_first_not_of("0123456789", 2) != value.npos)
      return fail("the XML version \"" + value + "\" is not known");
    bool blank = skipBlanks();
    if (blank && at("encoding")) {
      p_ += 8;
      if (!equals() || !literal(value)) return false;
      const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
      const bool named = !value.empty() && letter(value[0]) && std::all_of(value.begin(), value.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
      });
      if (!named) return fail("the encoding name \"" + value + "\" is not well-formed");
      blank = skipBlanks();
    }
    if (blank && at("standalone")) {
      p_ += 10;
      if (!equals() || !literal(value)) return false;
      if (value != "yes" && value != "no") return fail("standalone is \"yes\" or \"no\"");
      skipBlanks();
    }
    if (!at("?>")) return fail("the XML declaration is not closed by \"?>\"");
    p_ += 2;
    return true;
  }
  // A quoted text of the declaration (no references in it).
  bool literal(std::string& out) {
    const char quote = static_cast<char>(peek());
    if (quote != '"' && quote != '\'') return fail("a quoted value was expected");
    const size_t end = s_.find(quote, p_ + 1);
    if (end == s_.npos) return fail("a quoted value is not closed");
    out.assign(s_.substr(p_ + 1, end - p_ - 1));
    p_ = end + 1;
    return true;
  }

  // Comments, processing instructions and blanks before and after the root element.
  bool miscellany() {
    for (;;) {
      skipBlanks();
      if (at("<!--")) {
        if (!comment()) return false;
      } else if (at("<?")) {
        if (!processingInstruction()) return false;
      } else if (at("<!DOCTYPE")) {
        return fail("a document type declaration is not accepted");
      } else {
        return true;
      }
    }
  }
  bool comment() {
    p_ += 4;
    for (;;) {
      if (atEnd()) return fail("a comment is not closed");
      if (peek() == '-' && peek(1) == '-') {
        if (peek(2) != '>') return fail("\"--\" inside a comment");
        p_ += 3;
        return true;
      }
      if (!isCharacter(peek())) return invalidCharacter();
      ++p_;
    }
  }
  bool processingInstruction() {
    p_ += 2;
    std::string_view target;
    if (!name(target)) return false;
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
      return fail("an XML declaration stands only at the very start of the document");
    if (target.find(':') != target.npos) return fail("the target of a processing instruction holds a colon");
    if (at("?>")) {
      p_ += 2;
      return true;
    }
    if (!skipBlanks()) return fail("a blank must follow the target of a processing instruction");
    for (;;) {
      if (atEnd()) return fail("a processing instruction is not closed");
      if (at("?>")) {
        p_ += 2;
        return true;
      }
      if (!isCharacter(peek())) return invalidCharacter();
      ++p_;
    }
  }
  bool characterSection() {
    p_ += 9;
    for (;;) {
      if (atEnd()) return fail("a CDATA section is not closed");
      if (at("]]>")) {
        p_ += 3;
        return true;
      }
      if (!isCharacter(peek())) return invalidCharacter();
      ++p_;
    }
  }

  // A reference at "&", its character appended to out when there is one.
  bool reference(std::string* out) {
    ++p_;
    if (peek() == '#') {
      ++p_;
      const bool hex = peek() == 'x';
      if (hex) ++p_;
      unsigned long value = 0;
      size_t digits = 0;
      for (;; ++p_, ++digits) {
        const unsigned char c = peek();
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
          digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
          digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
          digit = c - 'A' + 10;
        else
          break;
        value = std::min<unsigned long>(value * (hex ? 16 : 10) + digit, 0x110000);
      }
      if (digits == 0 || peek() != ';') return fail("a character reference ends with digits and \";\"");
      ++p_;
      const bool character = value == 9 || value == 10 || value == 13 || (value >= 0x20 && value <= 0xD7FF) ||
                             (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
      // The writer's references to control characters stand for those bytes.
      const bool control = value >= 1 && value < 0x20;
      if (!character && !control) return fail("a character reference to a character XML does not allow");
      if (out != nullptr) *out += value <= 0xFF ? static_cast<char>(value) : '?';
      return true;
    }
    std::string_view entity;
    if (!name(entity)) return false;
    if (peek() != ';') return fail("an entity reference ends with \";\"");
    ++p_;
    static constexpr std::pair<std::string_view, char> kPredefined[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [known, character] : kPredefined)
      if (entity == known) {
        if (out != nullptr) *out += character;
        return true;
      }
    return fail("the entity \"" + std::string(entity) + "\" is not declared");
  }

  bool attributeValue(std::string& out) {
    const unsigned char quote = peek();
    if (quote != '"' && quote != '\'') return fail("an attribute value stands between quotes");
    ++p_;
    for (;;) {
      if (atEnd()) return fail("an attribute value is not closed");
      const unsigned char c = peek();
      if (c == quote) {
        ++p_;
        return true;
      }
      if (c == '<') return fail("\"<\" inside an attribute value");
      if (c == '&') {
        if (!reference(&out)) return false;
        continue;
      }
      if (!isCharacter(c)) return invalidCharacter();
      out += isBlank(c) ? ' ' : static_cast<char>(c);
      ++p_;
    }
  }

  // The start tag at "<"; keep: its attributes go to attributes_.
  bool startTag(std::string_view& tag, bool& empty, bool keep) {
    ++p_;
    if (!name(tag)) return false;
    attributes_.clear();
    names_.clear();
    std::unordered_set<std::string_view> seen;
    for (;;) {
      const bool blank = skipBlanks();
      if (at("/>")) {
        p_ += 2;
        empty = true;
        return true;
      }
      if (peek() == '>') {
        ++p_;
        empty = false;
        return true;
      }
      if (atEnd()) return fail("the start tag <" + std::string(tag) + "> is not closed");
      if (!blank) return fail("a blank must stand before each attribute");
      std::string_view attribute;
      if (!name(attribute)) return false;
      bool repeated = false;
      if (names_.size() < kNamesComparedDirectly) {
        repeated = std::find(names_.begin(), names_.end(), attribute) != names_.end();
      } else {
        if (seen.empty()) seen.insert(names_.begin(), names_.end());
        repeated = !seen.insert(attribute).second;
      }
      if (repeated) return fail("the attribute \"" + std::string(attribute) + "\" appears twice");
      names_.push_back(attribute);
      std::string value;
      if (!equals() || !attributeValue(value)) return false;
      if (keep) attributes_.push_back({std::string(attribute), std::move(value)});
    }
  }

  // The root element and everything in it, without recursion: the open elements are a stack.
  bool elements() {
    std::vector<std::string_view> open;
    for (;;) {
      std::string_view tag;
      bool empty = false;
      const bool child = open.size() == 1;
      if (!startTag(tag, empty, child)) return false;
      if (child) onChild_(attributes_);
      if (!empty)
        open.push_back(tag);
      else if (open.empty())
        return true;
      // The content up to the next start tag.
      for (;;) {
        while (!atEnd() && peek() != '<' && peek() != '&') {
          if (peek() == ']' && at("]]>")) return fail("\"]]>\" in text");
          if (!isCharacter(peek())) return invalidCharacter();
          ++p_;
        }
        if (atEnd()) return fail("the element <" + std::string(open.back()) + "> is not closed");
        if (peek() == '&') {
          if (!reference(nullptr)) return false;
        } else if (at("</")) {
          p_ += 2;
          std::string_view closed;
          if (!name(closed)) return false;
          if (closed != open.back())
            return fail("</" + std::string(closed) + "> does not close <" + std::string(open.back()) + ">");
          skipBlanks();
          if (peek() != '>') return fail("an end tag is not closed by \">\"");
          ++p_;
          open.pop_back();
          if (open.empty()) return true;
        } else if (at("<!--")) {
          if (!comment()) return false;
        } else if (at("<![CDATA[")) {
          if (!characterSection()) return false;
        } else if (at("<!DOCTYPE")) {
          return fail("a document type declaration is not accepted");
        } else if (at("<!")) {
          return fail("a declaration inside an element");
        } else if (at("<?")) {
          if (!processingInstruction()) return false;
        } else {
          break;
        }
      }
    }
  }

  std::string_view s_;
  size_t p_ = 0;
  const Visitor& onChild_;
  std::vector<DocumentAttribute> attributes_;
  std::vector<std::string_view> names_;
  std::string failure_;
  size_t failedAt_ = 0;
};

}  // namespace

bool readDocument(std::string_view text, const Visitor& onChild, DocumentError& error) {
  const std::string normalised = withNormalisedLineEnds(text);
  Reader reader(normalised, onChild);
  if (reader.document()) return true;
  error.text = reader.failure();
  error.line = 1 + static_cast<size_t>(std::count(
                       normalised.begin(), normalised.begin() + static_cast<std::ptrdiff_t>(reader.failedAt()), '\n'));
  return false;
}

}  // namespace logreader
