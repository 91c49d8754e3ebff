#pragma once
#include <string>
#include <vector>

// X2T test-selection files: the header of each kind, the classification of a file's lines as the
// X2T editor reads them, the text it saves, and the relative script paths stored in entries. The
// run side (X2tRuns.h) reads the same files through the step-script parser.
//
// A file is plain text, one record per line (CR LF written, LF accepted), fields separated by ","
// without quoting. Kind, scope ("-7,...") and comment ("-5,...") lines form the header; every other
// line is an entry.

// The kinds as the editor and the assignment dialogs pass them around.
enum X2tKind { kTac2Test = 0, kMeid2Test = 1, kTech2Test = 2, kHealth2Test = 3 };

// "-7,TAC2TEST", "-7,MEID2TEST", "-7,TECH2TEST", "-7,HEALTH2TEST"; empty outside 0-3.
std::string X2tKindLine(int kind);
// The label the user sees; a kind outside 0-3 gets the label of kind 0.
std::string GetKindLabel(int kind);
// Creates or truncates the file and writes the header of the kind (kind line, the scope line for
// kinds 2 and 3, the comment line); the scope text follows "-7,TESTSCOPE" directly. A kind outside
// 0-3 writes nothing. False when nothing was written.
bool WriteX2THeader(const std::string& path, int kind, const std::string& scope);

// A script path as an entry stores it: the program folder inside it becomes ".\" (the rest keeps
// its names, with '\' separators); any other path is kept as it is.
std::string MakeRelativePath(const std::string& path);
// The reverse for a stored path: every ".\" becomes the program folder.
std::string MakeAbsolutePath(const std::string& path);

// One column of the editor's entry grid.
struct X2tColumn {
  std::string title;
  int width = 0;
};

// The content of an X2T file as the editor holds it: the header lines as read, the kind, the grid's
// columns and the entry rows.
class X2tDocument {
 public:
  int kind = kTac2Test;
  // Every "-7" and "-5" line as read, each followed by "\n".
  std::string headerText;
  // The scope line's text with every "-7,TESTSCOPE" removed (the first column's title).
  std::string scopeText;
  std::vector<X2tColumn> columns{{"Number", 200}, {"Test Script", 500}};
  // One row per entry line: field 0 always, field i only where the grid has column i.
  std::vector<std::vector<std::string>> rows;

  enum class LineKind { Header, Entry };
  // Classifies one line (without its line end) and takes it in: header lines go to the header
  // text (a "-7" line also sets kind and columns), entries become rows.
  LineKind addLine(const std::string& line);

  // Empties rows and header, then reads the file line by line. False when it cannot be opened:
  // rows and header stay empty, kind and columns stay as they were.
  bool load(const std::string& path);
  // The file's content as saved: the header text, then one line per row (kind 0: two columns,
  // kinds 1-3: four, a missing column counting as empty), each followed by "\n".
  std::string text() const;
  // Writes text() through the text-file writer (CR LF line ends); false when it cannot be written.
  bool save(const std::string& path) const;
};
