#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ConfigIniDocument.h"

// The test-channel sets of the Test Channels page: entry 0 "DEFAULT" stands for the band sections
// of config.ini (edited through the program's one ConfigIniDocument), the other entries for the
// test-channel files (.tcf, the layout of config.ini) of Data\Channels and those saved or loaded
// since. The page lists every section but "General"; rows and bodies are paired by section name,
// and a set is written with "[General]" first.
class TestChannelSets {
 public:
  explicit TestChannelSets(ConfigIniDocument& document);

  std::vector<std::string> entries;  // "DEFAULT" and file names
  std::vector<std::string> paths;    // parallel to entries
  int selected = 0;
  std::string currentPath;

  // The listed sections of the current set (every section but "General").
  std::vector<std::string> sectionNames;

  // Entry 0 "DEFAULT" and the .tcf files of Data\Channels; entry 0 selected. reload also reads it.
  void LoadChannelFiles(bool reload);
  // Reads the current set (once more after retryPause when the first read fails). False when it
  // cannot be read: its entry is removed and "DEFAULT" selected (the page says so).
  bool ReloadChannelFile();
  // Makes entry n the current set and reads it.
  bool SelectEntry(int n);
  bool isDefault() const;
  // Lists the current set's sections again without reading it (after the document changed).
  void RefreshSections() { listSections(); }

  std::string body(size_t listed) const;
  // Replaces the body of listed section i and writes the set; false when it cannot be written
  // (writeError() names the file; the set then shows what is stored).
  bool StoreSection(size_t listed, const std::string& body);
  // Writes the current set to path, makes it the current set and records it.
  bool SaveAs(const std::string& path, const std::string& fileName);
  // Puts a set at entry 1 (or selects it when it is listed) and records the first ten paths as
  // FileList and path 1 as SelectedFile in updatesetting.ini.
  void AddRecentChannelFile(const std::string& path, const std::string& fileName);
  const std::string& writeError() const { return writeError_; }

  // The pause before the second read of a set (100 ms); tests replace it.
  std::function<void()> retryPause;

 private:
  const SectionFile& current() const;
  void listSections();
  bool writeSet(const std::string& path, const SectionFile& set);

  ConfigIniDocument& document_;
  SectionFile file_;  // the set read from a .tcf
  std::string writeError_;
};

// The tool tip of a WCDMA band section ("WCDMA Band V" -> "UMTS 850"), empty for other sections.
std::string ChannelSectionToolTip(const std::string& sectionName);
