#pragma once
#include <QWidget>
#include <string>
#include <vector>

#include "CarrierSettings.h"
#include "CouplerBlocks.h"
#include "ModelEditorQuery.h"
#include "PhoneCatalogue.h"
#include "SettingRows.h"
#include "frame/tabpages.h"

class CCouplingWizard;
class CReportCtrl;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabBar;

// The "Model Editor" tab (dialog 168): the phone catalogue (phonesall.ini) as group and subgroup,
// the shown subgroup's scripts, pictures and technology, and its settings on a tab bar: the text
// rows and mobile settings (1081), the carriers or channel setups (names 1178, fields 1179) and
// the LTE coupling losses (1084). New mode (1029) types or picks a group and subgroup and takes an
// existing entry as a template; Save (1127) writes the entry and the files it depends on; Delete
// (1123) removes a subgroup or a whole group everywhere. The run asks it for the ticked carriers
// and the shown model; the main window reloads it after other code changed its files.
class CTabModelEditor : public QWidget, public ModelEditorQuery, public ModelEditorPageLink {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 168;
  static constexpr int kGroup = 1082;
  static constexpr int kSubgroup = 1083;
  static constexpr int kNewGroup = 1139;
  static constexpr int kNewSubgroup = 1140;
  static constexpr int kNewOrCancel = 1029;
  static constexpr int kDelete = 1123;
  static constexpr int kPicture = 1109;
  static constexpr int kPictures = 2144;
  static constexpr int kAddPictures = 1125;
  static constexpr int kRemovePicture = 1135;
  static constexpr int kScripts = 1056;
  static constexpr int kAddScripts = 1026;
  static constexpr int kRemoveScript = 1134;
  static constexpr int kScriptUp = 1122;
  static constexpr int kScriptDown = 1124;
  static constexpr int kSystem = 1177;
  static constexpr int kTabs = 1145;
  static constexpr int kSettings = 1081;
  static constexpr int kNames = 1178;
  static constexpr int kFields = 1179;
  static constexpr int kNewCarrier = 1141;
  static constexpr int kDeleteCarrier = 1138;
  static constexpr int kLteList = 1084;
  static constexpr int kCouplers = 1201;
  static constexpr int kCouplingValues = 1202;
  static constexpr int kCalculateNewValues = 1180;
  static constexpr int kAddValues = 1181;
  static constexpr int kAddValuesManually = 1182;
  static constexpr int kDeleteValues = 1183;
  static constexpr int kSave = 1127;

  // The pages of the tab bar (kept as each tab's data).
  static constexpr int kMobilePage = 0;
  static constexpr int kCarrierPage = 1;
  static constexpr int kCouplingPage = 2;
  static constexpr int kLtePage = 3;

  explicit CTabModelEditor(QWidget* parent);

  void OnInitDialog();
  // The start's file work on the station's files: the LTE loss file with its default content and
  // the TETRA user database from the delivered one when the station has none, the CDMA user
  // database grouped as the catalogue is.
  static void PrepareStationFiles();
  void ReloadCatalogue();
  bool ShowSubgroupEntry();
  void ShowTabPage(int page);
  void ShowPicture(const std::string& reference);
  void FitListColumns();
  bool ShowTemplateEntry();
  void SelectScriptRow(int row);
  std::string BuildEntryText() const;
  // ModelEditorQuery
  std::string GetSelectedBands() const override;
  std::string GetSelectedSubgroup() const override;
  // ModelEditorPageLink
  void ResetSelection() override;
  void ResetAndReload() override;
  void LoadCarrierSettings() override;
  void LoadChannelSettings() override;
  // The Coupling Factors tab: the coupler blocks of the shown model in MPCUSER.DAT (CDMA) or
  // MPTUSER.DAT (TETRA), their values edited in place and saved back into the record.
  bool ShowCouplingRecord();
  void ShowCouplingValues(int position);
  bool AskSaveCouplingValues();
  void SaveCouplingValues();
  const CouplerBlocks& couplerBlocks() const { return coupling_; }
  // The page's coupling factor wizard (made on first use).
  CCouplingWizard& couplingWizard();

  bool newMode() const;
  bool carrierListLoaded() const { return carrierLoaded_; }
  bool channelListLoaded() const { return channelLoaded_; }
  const SettingRows& textRows() const { return textRows_; }
  const SettingRows& lteRows() const { return lteRows_; }
  const EntrySettings& shownEntries() const;
  // Whether the shown picture is the built-in default.
  bool showsDefaultPicture() const { return defaultPicture_; }

 public slots:
  void OnSelchangeGroup();
  void OnSelchangeSubgroup();
  void OnSelchangeTab(int index);
  void OnNewOrCancel();
  void OnSelchangeNewGroup();
  void OnSelchangeNewSubgroup();
  void OnSelchangeSystem();
  void OnAddPictures();
  void OnRemovePicture();
  void OnAddScripts();
  void OnRemoveScript();
  void OnScriptUp();
  void OnScriptDown();
  void OnSave();
  void OnDelete();
  void OnDblclkSettingsList();
  void OnDblclkFieldList();
  void OnDblclkLteList();
  void OnNewCarrier();
  void OnDeleteCarrier();
  void OnClickCouplerList();
  // A key on the coupler list (before the selection moves): Up and Down show and select the row
  // above or below, any other key the selected row again; the save question comes first.
  void OnKeydownCouplerList(int key);
  // A click on the name list: for a TETRA entry a ticked channel setup unticks the others; the
  // field list selects the clicked entry's "Name" row and scrolls its fields into view.
  void OnClickNameList();
  void OnDeleteValues();
  void OnCalculateNewValues();
  void OnAddValues();
  void OnAddValuesManually();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The LTE loss and TETRA files of PrepareStationFiles.
  static void prepareFiles(const phonecatalogue::Files& files);
  void buildControls();
  void connectLinkedLists();
  void keepOneChannelTicked(QListWidgetItem* item);
  void fillSubgroups();
  void setTabs(const std::vector<std::pair<QString, int>>& tabs);
  void resetTextRows();
  void showTextRows();
  void appendSettingsRows(const SettingRows& rows, size_t from);
  void showEntries();
  void tickNames(const std::string& entry, const char* key);
  void showLteRows();
  void loadMobileSettings(const std::string& groupHeader, const std::string& subgroupHeader);
  void loadLteLosses(const std::string& groupHeader, const std::string& subgroupHeader);
  void leaveNewMode();
  void resetRunPanel();
  void setTechnologyView(phonecatalogue::TechClass techClass);
  std::string selectedGroup() const;
  std::string selectedSubgroup() const;
  EntrySettings& entries();
  void buildCouplingControls();
  // The wizard's start checks; false (with the message shown) when one fails.
  bool wizardStartAllowed(bool checkProduct);
  // Presets and shows the wizard for the button pressed; on OK the kind's file is read again.
  void runCouplingWizard(int button);
  std::vector<CouplingValueRow> shownCouplingRows() const;
  bool cdmaKind() const;

  phonecatalogue::Files files_;
  std::string scriptsFolder_, picturesFolder_;
  std::string shownText_, fullText_, groupSection_, newGroupSection_, mobileText_;
  int currentGroup_ = 0, currentSubgroup_ = 0;
  bool carrierLoaded_ = false, channelLoaded_ = false, defaultPicture_ = true;
  CarrierSettings carriers_;
  ChannelSettings channels_;
  SettingRows textRows_;  // rows 0 and 1: the text rows; from 2 on the mobile settings
  SettingRows lteRows_;
  std::string cdmaDbText_, tetraDbText_;
  CouplerBlocks coupling_;
  int currentCoupler_ = -1;
  bool couplingModified_ = false;
  int rememberedGroup_ = -1, rememberedSubgroup_ = -1;
  bool cdmaEntry_ = false;

  QComboBox *group_, *subgroup_, *newGroup_, *newSubgroup_, *system_;
  QPushButton *newOrCancel_, *delete_, *newCarrier_, *deleteCarrier_;
  QLabel* picture_;
  QListWidget *pictures_, *scripts_, *names_;
  QTabBar* tabs_;
  CReportCtrl *settings_, *fields_, *lteList_, *couplers_, *couplingValues_;
  std::vector<QPushButton*> couplingButtons_;
  CCouplingWizard* couplingWizard_ = nullptr;
};
