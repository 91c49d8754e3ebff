#pragma once
#include "run/rundialog.h"

class ListControl;
class PrintoutChecks;

// The print-out item list (dialog 228): "Select All" and the result items of a measurement step as
// check boxes; the mask codes the checked items (0 all, -1 none, else bit i - 1 for item i). OK with
// nothing checked keeps the dialog open.
class CPrintOut : public CRunDialog {
  Q_OBJECT

 public:
  explicit CPrintOut(QWidget* parent = nullptr);

  // Item names separated by ",", the first the "all" entry.
  QString items;
  int mask = 0;

  ListControl* list() const { return m_list; }
  void FillList();
  void SetChecks(int value);

 public slots:
  // A click on an item inverts its check mark; on the "all" item every item takes its new state.
  void OnListClick(int row);
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  ListControl* m_list;
  PrintoutChecks* m_checks;
};
