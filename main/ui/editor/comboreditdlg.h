#pragma once
#include <array>

#include "main/editing/parameterdialog.h"
#include "run/rundialog.h"

class CNumericEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The step parameter dialog (dialog 196): up to twelve rows of a choice list and an edit field, a
// row of a measurement selection also a "Select" button; only the rows in use are shown. A view of
// its form: the caller sets m_form, runs the dialog and after OK reads m_form back.
class CComboOrEditDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 196;
  static constexpr int kDescription = 1273;
  // The control ids of row k (0-based): name static, label static, choice list, edit field, "Select".
  struct RowIds {
    int name, label, list, edit, select;
  };
  static RowIds rowIds(int row);

  explicit CComboOrEditDlg(QWidget* parent = nullptr);

  editing::ParameterForm m_form;

 public slots:
  void OnSelchangeList(int row, int entry);
  void OnSelect(int row);
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  struct Row {
    QLabel* name;
    QLabel* label;
    QComboBox* list;
    QLineEdit* edit;
    QPushButton* select;
  };
  // The edit texts from the fields into the form, and the form's state into the controls.
  void takeEditTexts();
  void showRows();

  QLabel* description_;
  std::array<Row, editing::kParameterRows> rows_{};
  QPushButton* ok_;
  QPushButton* cancel_;
};
