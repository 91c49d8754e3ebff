#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ConfigLookup.h"
#include "TypedRows.h"

// config.ini (Data\Init), its delivered defaults config.def and the test-channel sets (.tcf in
// Data\Channels): scrambled line by line, a sequence of "[name]" sections of typed field lines,
// "[General]" first. One document per program serves the General page, the Test Channels page's
// "DEFAULT" set and the run's field lookup; every write reloads it and tells its listeners.

// The sections of one file: names and bodies in file order. A body is the text behind "]" up to
// the next "[" (it starts with the header line's line feed). Text before the first "[" belongs to
// no section.
struct SectionFile {
  std::vector<std::string> names;
  std::vector<std::string> bodies;

  // Reads and unscrambles path; false (sections unchanged) when it cannot be read.
  bool read(const std::string& path);
  void parse(const std::string& plainText);
  // "[" name "]" body for every section in order.
  std::string text() const;
  // The index of the section of that name, -1 when there is none.
  int find(const std::string& name) const;
};

// Scrambles text line by line and writes it through a temporary file (CR LF line ends).
bool WriteScrambledFile(const std::string& path, const std::string& plainText);
// The message of a file that could not be written.
std::string CantWriteText(const std::string& path);

// The report summary's storage code of a "Report Summary Storage" value (0 for no known value),
// and the value of a code.
int StorageCodeFromText(const std::string& text);
std::string StorageTextFromCode(int code);
// Every storage value in code order, both spellings where a code has two.
std::vector<std::string> StorageTextsInCodeOrder();

// The configuration values that every load of the General page publishes for the program.
struct ProgramValues {
  std::string scriptsFolder, cplDbFolder, picturesFolder;
  std::string reportSummaryPath, reportSummaryStorageText;
  int reportSummaryStorage = 0;
  std::string resultFolderPath, limitFilePath, couplerSetting, languageSetting, stationIdentifier;
  std::string configPassword;  // scrambled
};

class ConfigIniDocument {
 public:
  // The paths default to Data\Init\config.ini and config.def under the program folder.
  ConfigIniDocument();
  ConfigIniDocument(std::string iniPath, std::string defPath);

  const std::string& iniPath() const { return iniPath_; }
  const std::string& defPath() const { return defPath_; }

  // Copies config.def over config.ini when config.ini is missing and config.def is there.
  void CreateFromDefaults() const;
  // Reads config.ini: the older names are migrated first ("Dornwel" becomes "Kestrova", a "Test
  // Script Path" line goes) and the file is rewritten when that changed it. False when the file
  // cannot be read (the sections keep what they held). Listeners are told after a read.
  bool Load();
  bool loaded() const { return loaded_; }
  // The message of the last write that failed, empty after a write that succeeded.
  const std::string& writeError() const { return writeError_; }

  const SectionFile& sections() const { return file_; }
  // Replaces the body of section index, writes the whole file and reloads it. On a failed write
  // the document shows the file as stored and writeError() names it.
  bool StoreSection(size_t index, const std::string& body);
  // Copies config.def over config.ini and reloads; false when the copy fails.
  bool SetDefaultValues();

  // The rows of "[General]" (section 0) as the General page shows them.
  std::vector<ShownField> GeneralFields() const;
  // The shown value of the General field named key (without marker), ".\" replaced by the program
  // folder (not in "Password"); empty when there is none.
  std::string GeneralValue(const std::string& key) const;
  // previousStorageCode is kept when the storage value names no code.
  ProgramValues Values(int previousStorageCode) const;
  // "ID: " followed by the identifier, empty for "None".
  std::string IdentifierText() const;
  // The run's lookup of a field over the sections' bodies.
  std::string Lookup(const std::string& key) const;

  // Called after every load (also after a failed write, which reloads the stored file).
  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

 private:
  void notify();

  std::string iniPath_, defPath_;
  SectionFile file_;
  bool loaded_ = false;
  std::string writeError_;
  ConfigTable table_;
  std::vector<std::function<void()>> listeners_;
};

// The report summary's settings in updatesetting.ini ([Report] Path and Format): writes the
// current ones and tells whether they differ from those stored before.
bool PublishReportSettings(const ProgramValues& values);

// The coupler-selecting step: the named coupler becomes the first choice of "Coupler&" in
// config.ini. False when the file has no such field or cannot be written.
bool SelectConfigCoupler(ConfigIniDocument& document, const std::string& coupler);
