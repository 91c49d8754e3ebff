#pragma once
#include <string>

#include "xml/XmlWrapper.h"

// An XML file used as a flat store of named values: a value is the text of the first element of
// that name in document order (depth first, parents before children), wherever it stands. Every
// operation loads the file anew, so several instances on one file see each other's changes. Errors
// are swallowed: a failed read gives "", a failed change leaves the file as it was, and a file that
// could not be loaded is never saved over. A missing file reads as empty without a word; a file
// that is there but cannot be read (not well-formed, not readable) is named in the log at ERROR.
class XmlSettingsFile {
 public:
  XmlSettingsFile();
  explicit XmlSettingsFile(const std::string& fileName);
  ~XmlSettingsFile();
  XmlSettingsFile(const XmlSettingsFile&) = delete;
  XmlSettingsFile& operator=(const XmlSettingsFile&) = delete;

  std::string GetValue(const std::string& key);
  // Why the file, which is there, cannot be read: "it holds more than the 256 MiB ...", "it is a
  // named pipe (FIFO), not a regular file", "it cannot be opened: " and the system's text, or "not
  // well-formed XML: " and what is wrong at which byte; "" when it reads or is missing.
  std::string ReadProblem();
  void SetValue(const std::string& key, const std::string& value);
  // Inserts a new, empty element as the first child of the first element named parent, saves, then
  // sets the value through SetValue (which finds the new element unless one of that name stands
  // earlier in the document).
  void AddElement(const std::string& parent, const std::string& name, const std::string& value);

 private:
  std::string fileName;
  CXmlDocumentWrapper* document;
};
