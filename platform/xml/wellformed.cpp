#include "platform/xml/wellformed.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <unordered_set>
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
      standalone_ = value == "yes";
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
    declaring_ = "a document type declaration";
    p_ += 9;
    if (!skipBlanks()) return faultAt(start, "no blank after \"<!DOCTYPE\"");
    std::string_view root;
    if (!name(root)) return expected("a document type declaration without a name");
    if (skipBlanks() && (at("SYSTEM") || at("PUBLIC"))) {
      if (!externalId(false)) return false;
      skipBlanks();
    }
    if (peek() == '[' && !internalSubset()) return false;
    declaring_ = "a document type declaration";
    skipBlanks();
    if (peek() != '>') return malformed();
    ++p_;
    return true;
  }

  // The declarations of the internal subset are read for their form, each by its grammar, and not
  // applied. A parameter-entity reference may stand between them, not inside one.
  bool internalSubset() {
    ++p_;
    for (;;) {
      skipBlanks();
      if (atEnd()) return fault("a document type's internal subset that is not closed");
      if (peek() == ']') {
        ++p_;
        return true;
      }
      bool read = true;
      if (peek() == '%') {
        read = parameterReference();
      } else if (at("<!--")) {
        read = comment();
      } else if (at("<?")) {
        read = processingInstruction();
      } else if (at("<!ELEMENT")) {
        read = elementDeclaration();
      } else if (at("<!ATTLIST")) {
        read = attributeListDeclaration();
      } else if (at("<!ENTITY")) {
        read = entityDeclaration();
      } else if (at("<!NOTATION")) {
        read = notationDeclaration();
      } else if (at("<!")) {
        return fault("a declaration the document type's internal subset does not know");
      } else {
        return expected("text that is no declaration in a document type's internal subset");
      }
      if (!read) return false;
    }
  }

  // "%name;" between declarations. It is not expanded. XML requires the entity it names to be
  // declared only in a standalone document (a parameter-entity reference in the internal subset
  // takes any other document out of that rule), and there by a declaration of the internal
  // subset itself: one in an external subset or in a parameter entity's text, neither of which
  // is read, does not count.
  bool parameterReference() {
    const size_t start = p_++;
    std::string_view entity;
    if (!name(entity) || peek() != ';') return expected("a parameter-entity reference not ended by \";\"");
    ++p_;
    if (standalone_ && !parameterEntities_.count(entity))
      return faultAt(start, "a reference to the undeclared parameter entity \"" + std::string(entity) + "\"");
    return true;
  }

  // Where the declaration being read (declaring_) breaks its grammar.
  bool malformed() { return expected(std::string(declaring_) + " that is not well-formed"); }
  // "<!KEYWORD" and the blank that must follow it.
  bool opening(std::string_view keyword, const char* what) {
    declaring_ = what;
    p_ += keyword.size();
    return skipBlanks() || malformed();
  }
  // Blanks, then the ">" that ends the declaration.
  bool closing() {
    skipBlanks();
    if (peek() != '>') return malformed();
    ++p_;
    return true;
  }
  // A name that must be one of the keywords; false (p_ at the word) when it is none of them.
  bool keyword(std::initializer_list<std::string_view> keywords, std::string_view& word) {
    const size_t from = p_;
    if (name(word) && std::find(keywords.begin(), keywords.end(), word) != keywords.end()) return true;
    p_ = from;
    return false;
  }
  bool nmtoken() {
    const size_t from = p_;
    while (nameByte(peek())) ++p_;
    return p_ != from;
  }
  void occurrence() {
    if (peek() == '?' || peek() == '*' || peek() == '+') ++p_;
  }

  // "<!ELEMENT name EMPTY|ANY|mixed|children>".
  bool elementDeclaration() {
    if (!opening("<!ELEMENT", "an element type declaration")) return false;
    std::string_view word;
    if (!name(word) || !skipBlanks()) return malformed();
    if (peek() != '(') {
      if (!keyword({"EMPTY", "ANY"}, word)) return malformed();
    } else if (!contentModel()) {
      return false;
    }
    return closing();
  }
  // "(#PCDATA)", "(#PCDATA|a|b)*" or a model of element names; at its "(".
  bool contentModel() {
    const size_t open = p_++;
    skipBlanks();
    if (!at("#PCDATA")) {
      p_ = open;
      return childrenModel();
    }
    p_ += 7;
    bool names = false;
    for (;;) {
      skipBlanks();
      if (peek() == ')') break;
      std::string_view element;
      if (peek() != '|') return malformed();
      ++p_;
      skipBlanks();
      if (!name(element)) return malformed();
      names = true;
    }
    ++p_;
    if (peek() == '*') {
      ++p_;
      return true;
    }
    return !names || malformed();
  }
  // Groups of names, each group's members separated all by "|" or all by ",", each name and group
  // followed by "?", "*" or "+" or by nothing; at the outer "(". The open groups are kept on a stack
  // (their separator, 0 while a group holds one member): a model may nest deeper than the call
  // stack reaches.
  bool childrenModel() {
    std::vector<char> open;
    for (;;) {
      if (peek() == '(') {
        ++p_;
        open.push_back(0);
        skipBlanks();
        continue;
      }
      std::string_view element;
      if (!name(element)) return malformed();
      occurrence();
      for (;;) {
        skipBlanks();
        if (peek() != ')') break;
        ++p_;
        occurrence();
        open.pop_back();
        if (open.empty()) return true;
      }
      const char separator = static_cast<char>(peek());
      if ((separator != '|' && separator != ',') || (open.back() != 0 && open.back() != separator)) return malformed();
      open.back() = separator;
      ++p_;
      skipBlanks();
    }
  }

  // "<!ATTLIST element (name type default)*>".
  bool attributeListDeclaration() {
    if (!opening("<!ATTLIST", "an attribute-list declaration")) return false;
    std::string_view word;
    if (!name(word)) return malformed();
    for (;;) {
      const bool separated = skipBlanks();
      if (peek() == '>') {
        ++p_;
        return true;
      }
      if (!separated || !name(word) || !skipBlanks()) return malformed();
      if (peek() == '(') {
        if (!tokenList(true)) return false;
      } else if (keyword({"NOTATION"}, word)) {
        if (!skipBlanks() || peek() != '(' || !tokenList(false)) return malformed();
      } else if (!keyword({"CDATA", "ID", "IDREF", "IDREFS", "ENTITY", "ENTITIES", "NMTOKEN", "NMTOKENS"}, word)) {
        return malformed();
      }
      if (!skipBlanks()) return malformed();
      if (peek() == '#') {
        ++p_;
        if (!keyword({"REQUIRED", "IMPLIED", "FIXED"}, word)) return malformed();
        if (word != "FIXED") continue;
        if (!skipBlanks()) return malformed();
      }
      if (!attributeValue()) return false;
    }
  }
  // "(a|b|c)" of names tokens (an enumeration) or of names (a notation type); at its "(".
  bool tokenList(bool nmtokens) {
    ++p_;
    for (;;) {
      skipBlanks();
      std::string_view word;
      if (!(nmtokens ? nmtoken() : name(word))) return malformed();
      skipBlanks();
      if (peek() == ')') {
        ++p_;
        return true;
      }
      if (peek() != '|') return malformed();
      ++p_;
    }
  }

  // "<!ENTITY name value|external-id (NDATA name)?>" and "<!ENTITY % name value|external-id>".
  bool entityDeclaration() {
    if (!opening("<!ENTITY", "an entity declaration")) return false;
    const bool parameter = peek() == '%';
    if (parameter) {
      ++p_;
      if (!skipBlanks()) return malformed();
    }
    std::string_view word;
    if (!name(word) || !skipBlanks()) return malformed();
    if (parameter) parameterEntities_.insert(word);
    if (peek() == '"' || peek() == '\'') {
      if (!entityValue()) return false;
    } else {
      if (!externalId(false)) return false;
      const size_t from = p_;
      if (!parameter && skipBlanks() && at("NDATA")) {
        p_ += 5;
        if (!skipBlanks() || !name(word)) return malformed();
      } else {
        p_ = from;
      }
    }
    return closing();
  }
  // An entity's quoted replacement text: character references to characters XML allows and
  // references to general entities by name (they are taken as they are), but no parameter-entity
  // reference, which the internal subset allows only between declarations.
  bool entityValue() {
    const unsigned char quote = peek();
    ++p_;
    for (;;) {
      if (atEnd()) return fault("a quoted value that is not closed");
      const unsigned char c = peek();
      if (c == quote) {
        ++p_;
        return true;
      }
      if (c == '%') {
        const size_t start = p_++;
        std::string_view entity;
        if (!name(entity) || peek() != ';') return faultAt(start, "\"%\" that begins no parameter-entity reference");
        return faultAt(start, "a parameter-entity reference inside a declaration of the internal subset");
      }
      if (c == '&') {
        if (!reference(true)) return false;
      } else if (!allowedByte(c)) {
        return badByte();
      } else {
        ++p_;
      }
    }
  }

  // "<!NOTATION name SYSTEM literal|PUBLIC public-literal literal?>".
  bool notationDeclaration() {
    if (!opening("<!NOTATION", "a notation declaration")) return false;
    std::string_view word;
    if (!name(word) || !skipBlanks()) return malformed();
    return externalId(true) && closing();
  }

  // "SYSTEM literal" or "PUBLIC public-literal literal"; for a notation the literal after the
  // public one may be left out.
  bool externalId(bool notation) {
    const bool publicId = at("PUBLIC");
    if (!publicId && !at("SYSTEM")) return malformed();
    p_ += 6;
    if (!skipBlanks()) return malformed();
    std::string_view id;
    if (!publicId) return literal(id);
    if (!publicLiteral()) return false;
    const size_t from = p_;
    const bool separated = skipBlanks();
    if (peek() == '"' || peek() == '\'') return separated ? literal(id) : malformed();
    if (!notation) return expected("a public identifier without its system one");
    p_ = from;
    return true;
  }
  // A quoted public identifier: letters, digits, blanks but tab and -'()+,./:=?;!*#@$_%.
  bool publicLiteral() {
    const unsigned char quote = peek();
    if (quote != '"' && quote != '\'') return malformed();
    for (++p_;; ++p_) {
      const unsigned char c = peek();
      if (atEnd()) return fault("a quoted value that is not closed");
      if (c == quote) {
        ++p_;
        return true;
      }
      const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!alphanumeric && c != ' ' && c != '\r' && c != '\n' &&
          std::string_view("-'()+,./:=?;!*#@$_%").find(static_cast<char>(c)) == std::string_view::npos) {
        if (!allowedByte(c)) return badByte();
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", c);
        return fault(std::string("the character ") + code + " in a public identifier");
      }
    }
  }

  // "&...;": one of the five predefined entities or a character XML allows. In an entity's value
  // (bypassed) a reference to a general entity of any name is taken as it stands, as XML passes it
  // by there; wherever it is used it is refused as undeclared.
  bool reference(bool bypassed = false) {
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
    if (bypassed) return true;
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
  const char* declaring_ = "";  // the declaration being read, for its faults
  bool standalone_ = false;     // standalone="yes"
  // The parameter entities declared so far.
  std::unordered_set<std::string_view> parameterEntities_;
  std::vector<std::string_view> attributes_;  // of the start tag being read
  std::string failure_;
};

}  // namespace wellformedscan

std::string wellFormednessFault(std::string_view text) {
  wellformedscan::Scanner scanner(text);
  return scanner.document() ? std::string() : scanner.failure();
}

}  // namespace platform::xml
