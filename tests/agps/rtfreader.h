#pragma once
// A small RTF reader for tests, written apart from the report renderer: it gives back the
// paragraphs outside tables and the tables (rows of cell texts) of a document, with the escapes
// decoded (\'hh as the byte itself, \uN as UTF-8 after skipping its one fallback character).
#include <string>
#include <vector>

namespace rtftest {

struct Document {
  std::vector<std::string> paragraphs;
  std::vector<std::vector<std::vector<std::string>>> tables;
};

// Reads a document; throws std::runtime_error on braces that do not balance or a broken escape.
Document readRtf(const std::string& rtf);

}  // namespace rtftest
