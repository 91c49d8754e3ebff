#pragma once
#include "ConfigIniDocument.h"
#include "config/fieldlistpage.h"

class QPushButton;

// Reads (and migrates) config.ini into the document as the General page does: a failed write of the
// migration is shown, the values are read (previous.reportSummaryStorage is kept when the storage
// names no code) and the report-summary settings published, and the main window's caption names
// the station. True when the published report-summary settings changed.
bool LoadStationConfiguration(ConfigIniDocument& document, ProgramValues& values, QWidget* window);

// The "General" page of the Configuration tab (dialog 158): the [General] section of config.ini as
// a typed setting list, "Set Default Values" (1026), and after every load the program-wide
// configuration values. It edits the program's one ConfigIniDocument.
class CTabConfig : public TypedFieldListPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 158;
  static constexpr int kSetDefaults = 1026;

  CTabConfig(ConfigIniDocument& document, QWidget* parent);

  // Creates config.ini from config.def when it is missing, then the first load.
  void OnInitDialog();
  // Reads (and migrates) config.ini and publishes the values; refresh lets a changed report
  // summary setting reload the Report Summary tab.
  void LoadConfiguration(bool refresh);
  void SetLocked(bool locked);
  // "ID: " followed by the identifier, or empty for "None".
  QString GetIdentifierText() const;
  const ProgramValues& values() const { return values_; }

 public slots:
  void OnSetDefaultValues();

 signals:
  // The configuration values were published (the main window's title follows them).
  void configurationLoaded();
  // The report summary's folder or storage changed: the Report Summary tab reloads its summary.
  void reportSummaryChanged();
  // Set Default Values replaced config.ini: the Test Channels page reads its set again.
  void defaultsRestored();

 protected:
  std::string sectionBody(int index) const override;
  void StoreSectionRows() override;

 private:
  void showDocument();

  ConfigIniDocument& document_;
  ProgramValues values_;
  QPushButton* setDefaults_;
};
