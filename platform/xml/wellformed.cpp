#include "platform/xml/wellformed.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

namespace platform::xml {
namespace wellformedscan {

bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// A byte of a character XML allows: the control characters but tab, line feed and carriage
// return are not; bytes from 0x80 up belong to the file's code page and are taken as they are.
bool allowedByte(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }
bool nameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool nameByte(unsigned char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A character a reference may stand for: XML's characters, and the control characters 1 to 31,
// which the DOM's writer and the log writer write as references.
bool referable(unsigned long c) {
  return (c >= 1 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  bool document() {
    if (at("\xEF\xBB\xBF")) p_ += 3;
    if (at("<?xml") && (blank(peek(5)) || peek(5) == '?') && !declaration()) return false;
    while (p_ < s_.size()) {
      const unsigned char c = peek();
      if (c == '<') {
        if (!markup()) return false;
      } else if (c == '&') {
        if (!reference()) return false;
      } else if (c == ']' && at("]]>")) {
        return fault("\"]]>\" in text");
      } else if (!allowedByte(c)) {
        return badByte();
      } else {
        ++p_;
      }
    }
    return depth_ == 0 || fault("an element that is not closed");
  }

  const std::string& failure() const { return failure_; }

 private:
  unsigned char peek(size_t ahead = 0) const {
    return p_ + ahead < s_.size() ? static_cast<unsigned char>(s_[p_ + ahead]) : 0;
  }
  bool atEnd() const { return p_ >= s_.size(); }
  bool at(std::string_view literal) const { return s_.substr(p_, literal.size()) == literal; }
  bool skipBlanks() {
    const size_t from = p_;
    while (!atEnd() && blank(peek())) ++p_;
    return p_ != from;
  }

  bool faultAt(size_t offset, const std::string& what) {
    failure_ = what + " at byte " + std::to_string(offset);
    return false;
  }
  bool fault(const std::string& what) { return faultAt(p_, what); }
  // The byte here is one XML does not allow.
  bool badByte() {
    if (atEnd()) return fault("the end of the text inside markup");
    if (peek() == 0) return fault("a NUL character");
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", peek());
    return fault(std::string("the control character ") + code);
  }
  // Where markup expected something else: a byte XML does not allow is named as such.
  bool expected(const std::string& what) { return allowedByte(peek()) && !atEnd() ? fault(what) : badByte(); }

  bool name(std::string_view& out) {
    if (!nameStart(peek())) return false;
    const size_t from = p_++;
    while (nameByte(peek())) ++p_;
    out = s_.substr(from, p_ - from);
    return true;
  }
  // Characters up to the terminator, which is passed over; false (with the fault) at a byte XML
  // does not allow or at the end of the text.
  bool through(std::string_view terminator, const char* unclosed) {
    for (;;) {
      if (atEnd()) return fault(unclosed);
      if (at(terminator)) {
        p_ += terminator.size();
        return true;
      }
      if (!allowedByte(peek())) return badByte();
      ++p_;
    }
  }
  // A quoted literal of a declaration (no references are read in it); value receives its text.
  bool literal(std::string_view& value) {
    const unsigned char quote = peek();
    if (quote != '"' && quote != '\'') return expected("a value that is not quoted");
    const size_t from = ++p_;
    if (!through(std::string_view(reinterpret_cast<const char*>(&quote), 1), "a quoted value that is not closed"))
      return false;
    value = s_.substr(from, p_ - 1 - from);
    return true;
  }
  bool equals() {
    skipBlanks();
    if (peek() != '=') return expected("\"=\" missing");
    ++p_;
    skipBlanks();
    return true;
  }

  // "<?xml version=... encoding=... standalone=... ?>", at the very start.
  bool declaration() {
    const size_t start = p_;
    p_ += 5;
    const bool blankFirst = skipBlanks();
    if (!blankFirst || !at("version")) return faultAt(start, "an XML declaration without its version first");
    p_ += 7;
    std::string_view value;
    if (!equals() || !literal(value)) return false;
    if (value.size() < 3 || value.substr(0, 2) != "1." || value.find_first_not_of("0123456789", 2) != value.npos)
      return faultAt(start, "the XML version \"" + std::string(value) + "\", which is not 1.x,");
    bool separated = skipBlanks();
    if (separated && at("encoding")) {
      p_ += 8;
      if (!equals() || !literal(value)) return false;
      const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
      const bool encodingName =
          !value.empty() && letter(value[0]) && std::all_of(value.begin(), value.end(), [&](char c) {
            return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
          });
      if (!encodingName) return faultAt(start, "the encoding name \"" + std::string(value) + "\"");
      separated = skipBlanks();
    }
    if (separated && at("standalone")) {
      p_ += 10;
      if (!equals() || !literal(value)) return false;
      if (value != "yes" && value != "no") return faultAt(start, "standalone=\"" + std::string(value) + "\"");
      skipBlanks();
    }
    if (!at("?>")) return expected("an XML declaration that is not well-formed");
    p_ += 2;
    return true;
  }

  bool markup() {
    if (at("<!--")) return comment();
    if (at("<![CDATA[")) {
      p_ += 9;
      return through("]]>", "a CDATA section that is not closed");
    }
    if (at("<!DOCTYPE")) return documentType();
    if (at("<!")) return fault("\"<!\" that begins no comment, CDATA section or document type declaration");
    if (at("<?")) return processingInstruction();
    if (at("</")) return endTag();
    return startTag();
  }

  bool comment() {
    p_ += 4;
    for (;;) {
      if (atEnd()) return fault("a comment that is not closed");
      if (at("--")) {
        if (peek(2) != '>') return fault("\"--\" inside a comment");
        p_ += 3;
        return true;
      }
      if (!allowedByte(peek())) return badByte();
      ++p_;
    }
  }

  bool processingInstruction() {
    const size_t start = p_;
    p_ += 2;
    std::string_view target;
    if (!name(target)) return expected("a processing instruction without a target");
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
      return faultAt(start, "an XML declaration that is not at the very start of the document");
    if (at("?>")) {
      p_ += 2;
      return true;
    }
    if (!skipBlanks()) return expected("no blank after the target of a processing instruction");
    return through("?>", "a processing instruction that is not closed");
  }

  // "<!DOCTYPE name (SYSTEM|PUBLIC ...)? [internal subset]? >", once, before the document element.
  bool documentType() {
    const size_t start = p_;
    if (depth_ > 0) return fault("a document type declaration inside an element");
    if (rootSeen_) return fault("a document type declaration after the document element");
    if (documentTypeSeen_) return fault("a second document type declaration");
    documentTypeSeen_ = true;
    p_ += 9;
    if (!skipBlanks()) return faultAt(start, "no blank after \"<!DOCTYPE\"");
    std::string_view root;
    if (!name(root)) return expected("a document type declaration without a name");
    if (skipBlanks() && (at("SYSTEM") || at("PUBLIC"))) {
      const bool publicId = at("PUBLIC");
      p_ += 6;
      std::string_view id;
      if (!skipBlanks()) return expected("no blank before an external identifier");
      if (!literal(id)) return false;
      if (publicId && (!skipBlanks() || !literal(id))) return expected("a public identifier without its system one");
      skipBlanks();
    }
    if (peek() == '[' && !internalSubset()) return false;
    skipBlanks();
    if (peek() != '>') return expected("a document type declaration that is not well-formed");
    ++p_;
    return true;
  }

  // The declarations of the internal subset are read for their form (quoted literals passed over
  // whole) and not applied.
  bool internalSubset() {
    ++p_;
    for (;;) {
      skipBlanks();
      if (atEnd()) return fault("a document type's internal subset that is not closed");
      if (peek() == ']') {
        ++p_;
        return true;
      }
      std::string_view word;
      if (peek() == '%') {
        ++p_;
        if (!name(word) || peek() != ';') return expected("a parameter-entity reference not ended by \";\"");
        ++p_;
      } else if (at("<!--")) {
        if (!comment()) return false;
      } else if (at("<?")) {
        if (!processingInstruction()) return false;
      } else if (at("<!")) {
        p_ += 2;
        if (!name(word) || (word != "ELEMENT" && word != "ATTLIST" && word != "ENTITY" && word != "NOTATION"))
          return expected("a declaration the document type's internal subset does not know");
        if (!markupDeclarationBody()) return false;
      } else {
        return expected("text that is no declaration in a document type's internal subset");
      }
    }
  }
  bool markupDeclarationBody() {
    for (;;) {
      const unsigned char c = peek();
      if (atEnd()) return fault("a declaration that is not closed");
      if (c == '>') {
        ++p_;
        return true;
      }
      if (c == '"' || c == '\'') {
        std::string_view skipped;
        if (!literal(skipped)) return false;
        continue;
      }
      if (c == '<') return fault("\"<\" inside a declaration");
      if (!allowedByte(c)) return badByte();
      ++p_;
    }
  }

  // "&...;": one of the five predefined entities or a character XML allows.
  bool reference() {
    const size_t start = p_++;
    if (peek() == '#') {
      ++p_;
      const bool hex = peek() == 'x';
      if (hex) ++p_;
      const char* digits = s_.data() + p_;
      unsigned long value = 0;
      const std::from_chars_result read = std::from_chars(digits, s_.data() + s_.size(), value, hex ? 16 : 10);
      if (read.ptr == digits) return faultAt(start, "a character reference without digits");
      p_ += static_cast<size_t>(read.ptr - digits);
      if (peek() != ';') return faultAt(start, "a character reference not ended by \";\"");
      ++p_;
      if (read.ec == std::errc::result_out_of_range || !referable(value))
        return faultAt(
            start, "the reference " + std::string(s_.substr(start, p_ - start)) + " to a character XML does not allow");
      return true;
    }
    std::string_view entity;
    if (!name(entity)) return faultAt(start, "\"&\" that begins no reference");
    if (peek() != ';') return faultAt(start, "an entity reference not ended by \";\"");
    ++p_;
    for (std::string_view known : {"lt", "gt", "amp", "apos", "quot"})
      if (entity == known) return true;
    return faultAt(start, "a reference to the undeclared entity \"" + std::string(entity) + "\"");
  }

  bool startTag() {
    const size_t start = p_++;
    std::string_view element;
    if (!name(element)) return expected("\"<\" that begins no element");
    attributes_.clear();
    bool empty = false;
    for (;;) {
      const bool separated = skipBlanks();
      if (at("/>")) {
        p_ += 2;
        empty = true;
        break;
      }
      if (peek() == '>') {
        ++p_;
        break;
      }
      if (atEnd()) return fault("a start tag that is not closed");
      if (peek() == '/') return fault("\"/\" not followed by \">\" in a start tag");
      if (!separated) return expected("no blank before an attribute");
      std::string_view attribute;
      if (!name(attribute)) return expected("an attribute without a name");
      attributes_.push_back(attribute);
      if (!equals() || !attributeValue()) return false;
    }
    // Sorted, a name given twice stands next to itself: linear in the tag's length but for the sort.
    if (attributes_.size() > 1) {
      std::sort(attributes_.begin(), attributes_.end());
      const auto twice = std::adjacent_find(attributes_.begin(), attributes_.end());
      if (twice != attributes_.end())
        return faultAt(start, "the attribute \"" + std::string(*twice) + "\" twice in <" + std::string(element) + ">");
    }
    if (empty && depth_ == 0) rootSeen_ = true;
    if (!empty) ++depth_;
    return true;
  }
  bool attributeValue() {
    const unsigned char quote = peek();
    if (quote != '"' && quote != '\'') return expected("an attribute value that is not quoted");
    ++p_;
    for (;;) {
      if (atEnd()) return fault("an attribute value that is not closed");
      const unsigned char c = peek();
      if (c == quote) {
        ++p_;
        return true;
      }
      if (c == '<') return fault("\"<\" in an attribute value");
      if (c == '&') {
        if (!reference()) return false;
      } else if (!allowedByte(c)) {
        return badByte();
      } else {
        ++p_;
      }
    }
  }

  bool endTag() {
    p_ += 2;
    std::string_view element;
    if (!name(element)) return expected("an end tag without a name");
    skipBlanks();
    if (peek() != '>') return expected("an end tag not closed by \">\"");
    ++p_;
    if (depth_ > 0 && --depth_ == 0) rootSeen_ = true;
    return true;
  }

  std::string_view s_;
  size_t p_ = 0;
  size_t depth_ = 0;  // elements open
  bool rootSeen_ = false;
  bool documentTypeSeen_ = false;
  std::vector<std::string_view> attributes_;  // of the start tag being read
  std::string failure_;
};

}  // namespace wellformedscan

std::string wellFormednessFault(std::string_view text) {
  wellformedscan::Scanner scanner(text);
  return scanner.document() ? std::string() : scanner.failure();
}

}  // namespace platform::xml
