#pragma once
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "TacAssignment.h"
#include "run/rundialog.h"

class QComboBox;
class QLabel;

// "Assign new TAC number" (dialog 255): a running test met a phone whose TAC no database knows; the
// technician picks a maker's database and a model in it (with the model's picture) and the product
// module records the TAC for that model. The main window keeps one instance; the run's handler sets
// the inputs, runs it modally and reads m_strModel after IDOK ("Assign").
class CAssignDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 255;
  static constexpr int kExplanation1 = 2135, kTac = 2130, kExplanation2 = 2136, kMakers = 2131, kModels = 2132,
                       kPicture = 2129;
  // The picture box.
  static constexpr int kPictureWidth = 145, kPictureHeight = 180;
  static constexpr const char* kSelectModel = " Please select a model";

  explicit CAssignDlg(QWidget* parent = nullptr);

  // Inputs: the TAC (its first eight characters are shown), the maker names, the model lists and
  // the database names as the product module gives them (each followed by the section sign).
  QString m_strTac;
  std::vector<QString> m_makerNames;
  QString m_strModelLists;
  QString m_strDatabases;
  // Output: the chosen model.
  QString m_strModel;

  void OnSelchangeMaker();
  void OnSelchangeModel();
  void OnAssign();

  // The database's text (kept for the pictures of its models).
  QString LoadDatabaseText(const QString& fileName);
  void ShowModelPicture(const QString& model, const QString& databaseText);
  // Shows the picture; false (and bitmap 163) when the file cannot be read.
  bool LoadPicture(const QString& path);

  // The main window's assignment: its one dialog (made on first use as the window's child, so it
  // goes with the window) filled with the run's texts; the chosen model, nothing after Cancel.
  static std::optional<std::string> ShowFor(QWidget* mainWindow, const std::string& tac,
                                            const std::vector<std::string>& makers, const std::string& modelLists,
                                            const std::string& databases);

 protected:
  void OnInitDialog() override;

 private:
  void fillModels(int maker);

  std::vector<TacAssignMaker> makers_;
  std::string databaseText_;
  QLabel* explanation1_;
  QLabel* tac_;
  QLabel* explanation2_;
  QComboBox* makerList_;
  QComboBox* modelList_;
  QLabel* picture_;
};
