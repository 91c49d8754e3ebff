#pragma once
#include <optional>
#include <string>

// The two settings records of the result outputs: the HTML page's keys of Config\Settings.xml and
// the result text file's header record txtfileformat.ini (Data\Init). The settings dialogs and the
// run's readers share them.

// The HTML result page's layout. Font sizes are kept as stored ("5" to "12" when the dialog wrote
// them; other texts stay as they are).
struct HtmlSettings {
  std::string picturePath;
  int alignment = 0;  // 0 left, 1 centre, 2 right
  std::string headlineText, headerText, footerText;
  bool slim = false;
  std::string headlineFontSize, textFontSize, headerFontSize, footerFontSize;

  // Reads the ten keys; an "Align" whose leading number is not 0, 1 or 2 keeps the alignment.
  void Load(const std::string& settingsPath);
  // Writes the ten keys in the dialog's order, checking each by reading it back; the name of the
  // first key that did not take the value, none after a complete save.
  std::optional<std::string> Save(const std::string& settingsPath) const;
  // "left", "center" or "right".
  std::string AlignmentText() const;
};

// The header record of the result text file.
struct TxtFileFormat {
  int date = 0;  // as stored; the dialog shows 0 as "Date + Time", any other as "Date/Time + Test"
  bool user = false, company = false, additional = false;
  // The print program reads these three as numbers; 0 is off.
  int calibration = 0, cplInfo = 1, cplFactor = 1;
  std::string userName = "UserName", companyText, additionalText = "Comments:";

  // The values are read with a buffer of 80 characters (a text is cut to 79); a flag is on when
  // its leading number is not 0; the numbers are the leading integer (0 without one).
  void Load(const std::string& path);
  // Writes every key; the "[section] key" that could not be written, none after a complete save.
  std::optional<std::string> Save(const std::string& path) const;
};

// Data\Init\txtfileformat.ini.
std::string TxtFileFormatPath();
