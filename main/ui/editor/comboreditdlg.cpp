/*
 * Shows a parameter form as rows of choice list and edit field and carries the user's changes
 * straight into that form. The constructor builds the full set of rows, because the form is not
 * filled yet at that point; OnInitDialog then fits the window and the rows to it. On a list pick
 * or a confirmed Select the typed texts are saved, the form is changed and the rows are drawn
 * again. Cancel does not restore m_form, so its content counts only after win::IDOK.
 */
#include "editor/comboreditdlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "editor/stepfields.h"
#include "reports/printoutdlg.h"

namespace comboreditdlg {

// Pixel layout: the description on top, one row of 48 pixels per place, the buttons below; the
// window's height 48 x count + 175 shows exactly the rows in use.
constexpr int kRowsTop = 112;
constexpr int kRowHeight = 48;
// With three rows the window is 48 x 3 + 175 = 319 pixels high and the buttons start at 319 - 42 =
// 277, 21 pixels below the last row block, which ends at 112 + 3 x 48 = 256.
constexpr int kButtonsFromBottom = 42;

}  // namespace comboreditdlg

CComboOrEditDlg::RowIds CComboOrEditDlg::rowIds(int row) {
  if (row == 0) return {1240, 1231, 1239, 1241, 1309};
  if (row <= 7) {
    const int i = row - 1;
    return {1172 + 2 * i, 1232 + i, 1102 + i, 1173 + 2 * i, 1027 + i};
  }
  // Four of the columns just continue their runs, but the labels jump to 1242: carried on from
  // 1232, row 8 would get 1239, and 1239 to 1241 belong to row 0. Row 8 gives 1186, 1242, 1109,
  // 1187, 1034.
  const int i = row - 8;
  return {1186 + 2 * i, 1242 + i, 1109 + i, 1187 + 2 * i, 1034 + i};
}

CComboOrEditDlg::CComboOrEditDlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Edit"));
  const int width = dlu::toPixelsX(276);
  resize(width, comboreditdlg::kRowsTop + comboreditdlg::kRowHeight * editing::kParameterRows + 63);
  auto* group = new QGroupBox(QStringLiteral("Description"), this);
  group->setGeometry(dlu::toPixelsX(7), 6, dlu::toPixelsX(262), 98);
  description_ = new QLabel(group);
  setControlId(description_, kDescription);
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description_->setGeometry(10, 20, dlu::toPixelsX(262) - 20, 72);
  for (int k = 0; k < editing::kParameterRows; ++k) {
    const RowIds ids = rowIds(k);
    const int y = comboreditdlg::kRowsTop + comboreditdlg::kRowHeight * k;
    Row& r = rows_[static_cast<size_t>(k)];
    r.name = new QLabel(this);
    r.name->setGeometry(dlu::toPixelsX(7), y, dlu::toPixelsX(120), 16);
    r.list = new QComboBox(this);
    r.list->setGeometry(dlu::toPixelsX(7), y + 18, dlu::toPixelsX(120), 24);
    r.label = new QLabel(this);
    r.label->setGeometry(dlu::toPixelsX(135), y, dlu::toPixelsX(134), 16);
    r.edit = new QLineEdit(this);
    r.edit->setGeometry(dlu::toPixelsX(135), y + 18, dlu::toPixelsX(90), 24);
    r.edit->setEnabled(false);
    r.select = new QPushButton(QStringLiteral("Select"), this);
    r.select->setGeometry(dlu::toPixelsX(229), y + 18, dlu::toPixelsX(40), 24);
    // Qt makes buttons in a dialog auto-default, so a focused Select would otherwise take Enter
    // away from OK.
    r.select->setAutoDefault(false);
    r.select->hide();
    setControlId(r.name, ids.name);
    setControlId(r.label, ids.label);
    setControlId(r.list, ids.list);
    setControlId(r.edit, ids.edit);
    setControlId(r.select, ids.select);
    // Qt emits activated only for a user's pick, so setCurrentIndex in showRows does not lead back
    // into the slot.
    connect(r.list, &QComboBox::activated, this, [this, k](int entry) { OnSelchangeList(k, entry); });
    connect(r.select, &QPushButton::clicked, this, [this, k] { OnSelect(k); });
  }
  ok_ = addButton(QStringLiteral("OK"), win::IDOK, QRect(0, 0, dlu::toPixelsX(50), 28));
  cancel_ = addButton(QStringLiteral("Cancel"), win::IDCANCEL, QRect(0, 0, dlu::toPixelsX(50), 28));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &CComboOrEditDlg::OnOK);
  connect(cancel_, &QPushButton::clicked, this, &CComboOrEditDlg::reject);
}

void CComboOrEditDlg::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  description_->setText(stationtext::text(m_form.description));
  const int h = m_form.height();
  setFixedSize(width(), h);
  const int buttonsY = h - comboreditdlg::kButtonsFromBottom;
  ok_->move(width() / 2 - ok_->width() - 8, buttonsY);
  cancel_->move(width() / 2 + 8, buttonsY);
  for (int k = 0; k < editing::kParameterRows; ++k) {
    const editing::ParameterRow& row = m_form.rows[static_cast<size_t>(k)];
    Row& r = rows_[static_cast<size_t>(k)];
    r.name->setText(stationtext::text(row.name));
    r.label->setText(stationtext::text(row.label));
    r.list->clear();
    for (const std::string& entry : row.entries) r.list->addItem(stationtext::text(entry));
    r.list->setEnabled(!row.name.empty());
    r.select->setVisible(!row.itemList.empty());
    const bool inUse = k < m_form.count;
    for (QWidget* w : {static_cast<QWidget*>(r.name), static_cast<QWidget*>(r.label), static_cast<QWidget*>(r.list),
                       static_cast<QWidget*>(r.edit)})
      w->setVisible(inUse);
    // Needed after the setVisible above: a row past the count may still carry an item list, and
    // its button would stay on the window.
    if (!inUse) r.select->hide();
  }
  // Comes after the filling, since Qt selects the first entry once items go into an empty list;
  // this sets the form's own selection.
  showRows();
}

void CComboOrEditDlg::takeEditTexts() {
  for (int k = 0; k < editing::kParameterRows; ++k)
    m_form.rows[static_cast<size_t>(k)].editText = stationtext::bytes(rows_[static_cast<size_t>(k)].edit->text());
}

void CComboOrEditDlg::showRows() {
  for (int k = 0; k < editing::kParameterRows; ++k) {
    const editing::ParameterRow& row = m_form.rows[static_cast<size_t>(k)];
    Row& r = rows_[static_cast<size_t>(k)];
    r.list->setCurrentIndex(row.selected);
    r.edit->setText(stationtext::text(row.editText));
    r.edit->setEnabled(row.editEnabled);
    r.select->setEnabled(row.editEnabled);
  }
}

void CComboOrEditDlg::OnSelchangeList(int row, int entry) {
  // Typed text must reach the form first, or showRows would overwrite it with the older editText,
  // in the other rows as well.
  takeEditTexts();
  editing::SelectParameterEntry(m_form, row, entry);
  showRows();
}

void CComboOrEditDlg::OnSelect(int row) {
  takeEditTexts();
  editing::ParameterRow& r = m_form.rows.at(static_cast<size_t>(row));
  CPrintOut printout(this);
  printout.items = stationtext::text(r.itemList);
  // atoi gives 0 for an empty or non-numeric text, so such a field starts with mask 0, while "12"
  // starts with 12.
  printout.mask = atoi(r.editText.c_str());
  if (printout.DoModal() != win::IDOK) return;
  r.editText = std::to_string(printout.mask);
  showRows();
}

void CComboOrEditDlg::OnOK() {
  takeEditTexts();
  const int refused = editing::FirstRefusedRow(m_form);
  if (refused >= 0) {
    QLineEdit* field = rows_[static_cast<size_t>(refused)].edit;
    field->setFocus();
    field->selectAll();
    return;
  }
  // The second limit keeps the index inside the row array should count be larger. Only rows set to
  // MANUAL go through keepComma; if it returns false, the dialog stays open with the focus on that
  // field.
  for (int k = 0; k < m_form.count && k < editing::kParameterRows; ++k) {
    const editing::ParameterRow& row = m_form.rows[static_cast<size_t>(k)];
    if (row.selectedEntry() != "MANUAL") continue;
    QLineEdit* field = rows_[static_cast<size_t>(k)].edit;
    if (!stepfields::keepComma(this, field->text())) {
      field->setFocus();
      return;
    }
  }
  done(win::IDOK);
}
