#pragma once
#include <QDialog>
#include <QString>

#include "scriptwizard.h"

class QListWidget;
class QPushButton;
class QRadioButton;

// "Test Script Creator" (dialog 198): three pages choose the systems with their bands (199), the
// call, the test length and the optional tests (201), and the measurements per system (202).
// "Finish" writes the outline TestScript.txt into the program folder and ends the wizard with
// IDOK; the description comes from Data\Init\ScriptWizard.ini and is never written.
class CScriptWizard : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 198;
  static constexpr int kBack = 1125;
  static constexpr int kNext = 1244;
  static constexpr int kSystemList = 1248;
  static constexpr int kBandList = 1249;
  static constexpr int kTester = 1251, kUser = 1252;
  static constexpr int kShort = 1253, kMedium = 1254, kLong = 1255;
  static constexpr int kOptionalTests = 1250;
  static constexpr int kMeasurementList = 1256;
  static constexpr int kPage1 = 199, kPage2 = 201, kPage3 = 202;

  explicit CScriptWizard(QWidget* parent = nullptr);

  // Loads the description, shows page 1 and runs the wizard modally.
  int DoModal();
  // The path of the outline the wizard writes (the program folder's TestScript.txt).
  static QString TestScriptPath();

  void OnBack();
  void OnNext();
  // Page 1: a click on a system row or a band row (toggles that band once).
  void OnClickSystemList(int row);
  void OnClickBandList(int row);
  // Page 3: a click on a system row or a measurement row (row 0 switches all).
  void OnClickMeasurementList(int row);
  void OnClickMeasurementSystem(int row);

  QString GetCallMode() const;
  QString GetTestLength() const;
  QString GetOptionalTests() const;

 private:
  void LoadWizardDescription();
  void ShowBands(int system);
  void ShowMeasurements(int system);
  void PrepareMeasurementPage();
  void ShowStep(int step);
  bool WriteTestScript();
  void setSystemRow(QListWidget* list, int row, bool takesPart);

  editing::ScriptWizardModel model_;
  int step_ = 1;
  int page1System_ = 0;
  int page3System_ = 0;
  QWidget* pages_[3];
  QListWidget* systems1_;
  QListWidget* bands_;
  QListWidget* systems3_;
  QListWidget* measurements_;
  QListWidget* optionalTests_;
  QRadioButton* tester_;
  QRadioButton* user_;
  QRadioButton* short_;
  QRadioButton* medium_;
  QRadioButton* long_;
  QPushButton* back_;
  QPushButton* next_;
};
