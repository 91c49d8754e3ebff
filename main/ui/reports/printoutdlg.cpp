/*
 * Lets the user tick result items and hands the choice back in mask. The caller fills items and
 * mask before the dialog opens, and PrintoutChecks does the list work. OnOK writes mask only when
 * something is ticked, and Cancel leaves it unchanged.
 */
#include "reports/printoutdlg.h"

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "controls/listcontrol.h"
#include "reports/printoutchecks.h"

CPrintOut::CPrintOut(QWidget* parent) : CRunDialog(parent) {
  setWindowTitle(QStringLiteral("Dialog"));
  setControlId(this, 228);
  resize(dlu::toPixels(186, 160));
  m_list = new ListControl(this);
  setControlId(m_list, 1310);
  m_list->setGeometry(dlu::toPixels(7, 7, 172, 126));
  m_checks = new PrintoutChecks(m_list);
  QPushButton* ok = addButton(QStringLiteral("OK"), 1, dlu::toPixels(75, 139, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CPrintOut::OnOK);
  connect(addButton(QStringLiteral("Cancel"), 2, dlu::toPixels(129, 139, 50, 14)), &QPushButton::clicked, this,
          &CPrintOut::reject);
}

void CPrintOut::OnInitDialog() {
  // The order matters: rows need the column, and the mask reaches only rows that are already in
  // the list.
  m_checks->setUp(QStringLiteral("Measurements"), 320, false);
  FillList();
  SetChecks(mask);
}

void CPrintOut::FillList() { m_checks->fill(items); }

void CPrintOut::SetChecks(int value) { m_checks->setMask(value); }

void CPrintOut::OnListClick(int row) { m_checks->click(row); }

void CPrintOut::OnOK() {
  const int value = m_checks->mask();
  if (value == -1) return;
  mask = value;
  done(win::IDOK);
}
