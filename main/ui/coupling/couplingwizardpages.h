#pragma once
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "CouplingWizardModel.h"

class CCouplingWizard;
class CReportCtrl;
class CToolTipListCtrl;
class ListControl;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The pages of the coupling factor wizard. Each shows its part of the wizard's model: pushData
// shows the model, retrieveData takes the controls back into it.

// Bands (step 0) and features (step 2), dialog 248.
class CCouplingWizardChild1 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 248, kBands = 1056, kFeatures = 1081, kListTitle = 1183, kInstruction = 1182,
                       kSecondInstruction = 1184, kWcdmaHint = 1185;
  CCouplingWizardChild1(CCouplingWizard& wizard, QWidget* parent);
  // 1 the band list, 2 the feature list.
  void SetPageMode(int mode);
  // Fills both lists from the model's catalogue.
  void fillLists();
  void retrieveData();

 private:
  void OnClickBandList(int row);
  CCouplingWizard& wizard_;
  CToolTipListCtrl* bands_;
  ListControl* features_;
  QLabel *title_, *instruction_, *second_, *hint_;
};

// Coupler kind and how the position is found (step 4), dialog 249.
class CCouplingWizardChild2 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 249, kAutomatic = 1145, kManual = 1146, kPositions = 1034, kLetters = 1035,
                       kTablet = 2197, kInstruction = 2145, kPositionGroup = 1187, kQuestion = 1189,
                       kTabletGroup = 1190, kTabletHint = 1192, kInstructionLabel = 2166;
  CCouplingWizardChild2(CCouplingWizard& wizard, QWidget* parent);
  void OnInitDialog();
  void PrepareCouplerPage();
  void pushData();
  void retrieveData();
  QRadioButton* kindRadio(int kind) const { return kinds_[static_cast<size_t>(kind)]; }

 private:
  void OnClickKind(int kind);
  CCouplingWizard& wizard_;
  std::array<QRadioButton*, 10> kinds_{};
  QRadioButton *automatic_, *manual_;
  QComboBox *positions_, *letters_;
  QCheckBox* tablet_;
  QLineEdit* instruction_;
  QGroupBox *positionGroup_, *tabletGroup_;
  QLabel *question_, *tabletHint_, *instructionLabel_;
};

// Calculation type and the CDMA band-class values (step 5), dialog 251.
class CCouplingWizardChild3 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 251, kCouplerOnly = 1208, kCableAndCoupler = 1209;
  static constexpr std::array<int, 6> kMaxTxPower{1211, 1216, 1217, 1218, 1233, 1238};
  static constexpr std::array<int, 6> kSensitivity{1212, 1219, 1220, 1221, 1234, 1239};
  CCouplingWizardChild3(CCouplingWizard& wizard, QWidget* parent);
  void EnableBandClassFields();
  void pushData();
  void retrieveData();

 private:
  CCouplingWizard& wizard_;
  QRadioButton *couplerOnly_, *cable_;
  std::array<QDoubleSpinBox*, 6> power_{}, sensitivity_{};
};

// The model's name and picture (step 6), dialog 252.
class CCouplingWizardChild4 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 252, kPicture = 1129, kDisplay = 1109, kName = 1192, kBrowse = 1125;
  CCouplingWizardChild4(CCouplingWizard& wizard, QWidget* parent);
  void OnInitDialog();
  void ShowPicture();
  void OnBrowse();
  void pushData();
  void retrieveData();
  bool showsDefaultPicture() const { return defaultPicture_; }

 private:
  CCouplingWizard& wizard_;
  QLineEdit *picture_, *name_;
  QLabel* display_;
  bool defaultPicture_ = true;
};

// The measurement's progress (step 7), dialog 253.
class CCouplingWizardChild5 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 253, kCurrent = 1194, kLabel = 1195, kTotal = 1196, kGroup = 1190;
  CCouplingWizardChild5(CCouplingWizard& wizard, QWidget* parent);
  void pushData();

 private:
  CCouplingWizard& wizard_;
  QProgressBar *current_, *total_;
  QLabel* label_;
  QGroupBox* group_;
};

// The coupling factors (step 9), dialog 254.
class CCouplingWizardChild6 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 254, kGrid = 1057;
  CCouplingWizardChild6(CCouplingWizard& wizard, QWidget* parent);
  // Shows the lines and marks values out of range; false when there are any.
  bool ShowCouplingFactors(const std::string& text);
  void pushData();

 private:
  CCouplingWizard& wizard_;
  CReportCtrl* grid_;
};

// Continue average (step 8), dialog 256.
class CCouplingWizardChild7 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 256, kContinue = 1, kDelete = 2, kGroup = 1190, kMeasurements = 1057,
                       kAverages = 1058, kRuns = 1034, kRunCount = 2132;
  CCouplingWizardChild7(CCouplingWizard& wizard, QWidget* parent);
  void pushData();
  void OnContinueAverage();
  void OnDeleteMeasurement();
  void OnSelchangeRuns(int entry);
  bool AssignCollectedTacs();

 private:
  CCouplingWizard& wizard_;
  CReportCtrl *measurements_, *averages_;
  QComboBox* runs_;
  QLabel* runCount_;
  bool filling_ = false;
};

// Shows grid rows with their cell colours in a report list (columns 1 to 3 the values).
void ShowCouplingGrid(CReportCtrl& grid, const std::vector<CouplingGridRow>& rows);
