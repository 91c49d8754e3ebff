#pragma once
// Renders a report recordset through a report template into an RTF document.
#include <filesystem>
#include <functional>
#include <string>

namespace pdreport::render {

// The recordset as the renderer reads it: rows 0 .. rows-1, fields 1 .. 250; a field that holds
// nothing gives an empty text. Row 0 carries the front page.
struct Table {
  int rows;
  std::function<std::string(int row, int field)> text;
};

// ok is false on failure; description then says what failed and names the file at fault.
struct Result {
  bool ok;
  std::string description;
};

// Reads the template, renders the title, the front page (from row 0) and one table row per
// recordset row, and writes the document to output: completely or not at all. The document goes
// to a temporary file beside output first and replaces output only once it is complete, so an
// earlier document of the same name survives any failure. A missing or malformed template fails
// before anything is written.
Result renderRtf(const std::filesystem::path& templateFile, const Table& recordset,
                 const std::filesystem::path& output);

// The folder of the report templates: "Reports" beside the program folder.
std::filesystem::path reportsFolder();

}  // namespace pdreport::render
