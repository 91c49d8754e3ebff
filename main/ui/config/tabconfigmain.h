#pragma once
#include <QWidget>

#include "ConfigIniDocument.h"
#include "frame/tabpages.h"

class QTabWidget;
class CTabConfig;
class CTabConfigTestChannels;

// The "Configuration" tab (dialog 245): a tab control (1145) with the "General" and "Test
// Channels" pages, which edit the program's one configuration document.
class CTabConfigMain : public QWidget, public ConfigurationPageLink {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 245;
  static constexpr int kTabs = 1145;

  explicit CTabConfigMain(QWidget* parent);
  ~CTabConfigMain() override;

  // What making the page does at the start for the rest of the program, for a window whose page is
  // made later: config.ini made from config.def when missing and read as the General page reads
  // it (migrated, the report-summary settings published, the station named in the window's
  // caption), the configuration password taken.
  static void PrepareStation(QWidget& window);

  void SetLocked(bool locked) override;
  void EnableChannelScan(bool enable, bool t650) override;
  void LoadChannelFiles(bool reload) override;
  void LoadConfiguration(bool refresh) override;
  QString GetIdentifierText() const override;

  CTabConfig* general() const { return general_; }
  CTabConfigTestChannels* testChannels() const { return testChannels_; }
  ConfigIniDocument& document() { return document_; }

 private:
  void publishValues();

  ConfigIniDocument document_;
  QTabWidget* tabs_;
  CTabConfig* general_;
  CTabConfigTestChannels* testChannels_;
};
