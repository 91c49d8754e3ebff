#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A checking reader of one XML 1.0 document held as single-byte text (each byte the character of its
// value), in one pass whose cost grows linearly with the text in every respect: attributes per
// element, nesting depth, references, comments, text. No document type declaration is accepted, so
// the only entities are the five predefined ones.

namespace logreader {

struct DocumentAttribute {
  std::string name;
  // The value with its references replaced and its blanks normalised: characters up to U+00FF as
  // their bytes, the references to control characters (which the log writer gives for the bytes
  // 1 to 31 other than tab, line feed and carriage return) as those bytes, any other character as "?".
  std::string value;
};

struct DocumentError {
  std::string text;
  size_t line = 0;  // from 1
};

// Reads text as one document; onChild gets every child element of the root, in document order, with
// its attributes in document order. false with the first fault in error when the text is not one
// well-formed document; onChild may have been called for the children before the fault.
bool readDocument(std::string_view text, const std::function<void(const std::vector<DocumentAttribute>&)>& onChild,
                  DocumentError& error);

}  // namespace logreader
