#pragma once
#include <functional>
#include <string>

#include "TestChannelSets.h"
#include "config/fieldlistpage.h"

class ChannelScanView;
class QComboBox;
class QPushButton;

// The "Test Channels" page of the Configuration tab (dialog 246): the band sections of a
// test-channel set ("DEFAULT" is config.ini's, through the program's one ConfigIniDocument; the
// others are .tcf files) as a typed setting list, WCDMA sections with their UMTS names as tool
// tips, "Save As" (1141), the hidden load button (2121) and the GSM channel scan (2133).
class CTabConfigTestChannels : public TypedFieldListPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 246;
  static constexpr int kChannelFiles = 2123;
  static constexpr int kLoad = 2121;
  static constexpr int kSaveAs = 1141;
  static constexpr int kChannelScan = 2133;

  CTabConfigTestChannels(ConfigIniDocument& document, QWidget* parent);

  void OnInitDialog();
  void LoadChannelFiles(bool reload);
  void ReloadChannelFile();
  void SetLocked(bool locked);
  void EnableChannelScan(bool enable, bool isT650);
  TestChannelSets& sets() { return sets_; }

  // The main window's GSM channel scan as the scanner dialog starts it: the scan of a request
  // ("bands,channel set") reporting to the dialog, its user break, and the save of the scanned
  // channels into a channel set. The main window installs them.
  struct ChannelScanHooks {
    std::function<void(const std::string& request, ChannelScanView& view)> run;
    std::function<void()> userBreak;
    std::function<void(const std::string& channelSet)> save;
  };
  ChannelScanHooks channelScan;

 public slots:
  void OnSelchangeChannelFile(int index);
  void OnSaveAs();
  void OnLoad();
  void OnChannelScan();

 protected:
  std::string sectionBody(int index) const override;
  void StoreSectionRows() override;

 private:
  void showSections();
  void showEntries();
  // After a channel file was (re)opened: the message when it failed, the file list, and when it
  // opened its sections with none selected.
  void showOpenedFile(bool opened);

  TestChannelSets sets_;
  QComboBox* files_;
  QPushButton* load_;
  QPushButton* saveAs_;
  QPushButton* scan_;
  bool isT650_ = false;
};
