#pragma once
#include <string>
#include <string_view>

namespace platform::xml {

// The first thing in a document's raw text that keeps it from being well-formed XML, among what
// the parser under the DOM lets through: a NUL or other control character (bytes from 0x80 up are
// taken as they stand, as the DOM keeps them), a "&" that begins no reference to one of the five
// predefined entities or to a character XML allows, an attribute given twice, "<" in an attribute
// value, "--" inside a comment, "]]>" in text, an XML declaration anywhere but at the very start
// (after a byte order mark) or without its version first, and a document type declaration that is
// not well-formed, after the document element, or a second one. A document type declaration is
// read for its form: its external identifier and each declaration of its internal subset (element
// types, attribute lists, entities, notations) by its grammar, a parameter-entity reference only
// between declarations and, in a standalone document, to a parameter entity the internal subset
// declared before it. Nothing it declares is applied: a
// parameter entity is not expanded, and a reference to an entity of the internal subset is
// refused like any undeclared one. References to the control characters 1 to 31 stand for those
// bytes, as the DOM and the log writer write them.
// Nesting, names matching their end tags and what stands outside the document element are the
// parser's to check. One pass over the text; "" when nothing was found, else the fault followed
// by " at byte " and its offset.
std::string wellFormednessFault(std::string_view text);

}  // namespace platform::xml
