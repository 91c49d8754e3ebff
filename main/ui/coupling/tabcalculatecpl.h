#pragma once
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "CouplerBlocks.h"
#include "frame/tabpages.h"

class CCouplingWizard;
class CReportCtrl;
class CouplingRecordWriter;
class ListControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "CPL (GSM/WCDMA/LTE/TDSCDMA)" tab (dialog 172): the user phones of MPUSER.DAT with their
// pictures, instruction and comment, coupler blocks and coupling values edited in place, saved back
// into the file; coupler blocks deleted (the last one takes the phone and its TAC lines); the
// coupling factor wizard for a new phone or for values added to the shown one.
class CTabCalculateCPL : public QWidget, public CplPageLink {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 172;
  static constexpr int kPhones = 1203, kCouplers = 1201, kValues = 1202, kPicture = 1204, kPictures = 2144,
                       kAddPictures = 1125, kRemovePicture = 1135, kSwapPictures = 1141, kInstructions = 2145,
                       kComment = 1242, kCalculateNewValues = 1026, kAddValues = 1027, kDeleteValues = 1030,
                       kDeleteCoupler = 1031, kSaveSettings = 1029;

  explicit CTabCalculateCPL(QWidget* parent);
  ~CTabCalculateCPL() override;

  void OnInitDialog();
  // The start's file work: the CDMA user database from the delivered one when the station has none.
  static void PrepareUserDatabase();
  void ReloadDatabases() override;
  bool ReadUserDatabase();
  void FillPhoneList();
  void ShowPhoneRecord(bool refreshEdits);
  bool ShowPicture(const std::string& path);
  void SelectPhone(const std::string& name);
  void SplitCouplerBlocks();
  void ShowCouplingValues(int position);
  std::string BuildCouplerBlocksText() const;
  void SaveCouplingValues();
  void SaveCouplerDeletion();
  bool AskSaveChanges();
  void FitListColumns();

  CCouplingWizard& wizard() { return *wizard_; }
  // Where Save Values stores (the user databases of the coupling database folder when none).
  void setRecordWriter(CouplingRecordWriter* writer) { writer_ = writer; }
  bool showsDefaultPicture() const { return defaultPicture_; }
  bool modified() const;

 public slots:
  void OnSelchangePhone();
  void OnClickCouplerList();
  void OnKeydownCouplerList(int key);
  void OnKillfocusValuesList();
  void OnSaveSettings();
  void OnCalculateNewValues();
  void OnAddValues();
  void OnDeleteValues();
  void OnDeleteCoupler();
  void OnAddPictures();
  void OnRemovePicture();
  void OnSwapPictures();
  void OnClickPictureList();
  void OnKeydownPictureList(int key);
  void OnChangeInstructions();
  void OnChangeComment();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  void setModified(bool modified);
  void rememberPhone();
  void runWizard();
  std::string pictureNames() const;
  std::string pictureFile(const std::string& name) const;
  std::vector<CouplingValueRow> shownRows() const;

  std::string dbText_, recordText_, pictureListText_, userInstruction_, comment_, pendingDeletion_;
  CouplerBlocks blocks_;
  int currentCoupler_ = -1;
  int rememberedPhone_ = -1;
  bool modified_ = false;
  bool defaultPicture_ = true;
  bool updatingEdits_ = false;

  QComboBox* phones_ = nullptr;
  CReportCtrl* couplers_ = nullptr;
  CReportCtrl* values_ = nullptr;
  QLabel* picture_ = nullptr;
  ListControl* pictures_ = nullptr;
  QLineEdit* instructions_ = nullptr;
  QLineEdit* comment_edit_ = nullptr;
  QPushButton* addValues_ = nullptr;
  CouplingRecordWriter* writer_ = nullptr;
  CCouplingWizard* wizard_ = nullptr;
};
