#include "editor/edittext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "editor/stepfields.h"

CEditText::CEditText(QWidget* parent)
    : CStepEditorDialog(parent, kDialogId, QStringLiteral("Dialog"), 240, 190) {
  addDescription(44);
  for (size_t i = 0; i < labels_.size(); ++i) {
    const int y = 54 + 28 * static_cast<int>(i);
    labels_[i] = new QLabel(this);
    setControlId(labels_[i], kLabels[i]);
    labels_[i]->setGeometry(dlu::toPixels(7, y, 226, 10));
    values_[i] = new QLineEdit(this);
    setControlId(values_[i], kValues[i]);
    values_[i]->setGeometry(dlu::toPixels(7, y + 11, 226, 13));
  }
  for (size_t i = 2; i < 4; ++i) {
    labels_[i]->hide();
    values_[i]->hide();
  }
  addOkCancel<CEditText>(QStringLiteral("OK"), 170, &CEditText::OnOK);
}

void CEditText::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  setDescription(m_form.description);
  for (size_t i = 0; i < labels_.size(); ++i) {
    const bool shown = i < 2 || !m_form.labels[i].empty();
    labels_[i]->setText(stationtext::text(m_form.labels[i]));
    values_[i]->setText(shown ? stationtext::text(m_form.texts[i]) : QString());
    labels_[i]->setVisible(shown);
    values_[i]->setVisible(shown);
  }
}

void CEditText::OnOK() {
  for (QLineEdit* value : values_)
    if (value->isVisibleTo(this) && !stepfields::keepComma(this, value->text())) {
      value->setFocus();
      return;
    }
  for (size_t i = 0; i < values_.size(); ++i) m_form.texts[i] = stationtext::bytes(values_[i]->text());
  done(win::IDOK);
}
