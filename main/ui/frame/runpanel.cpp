#include "frame/runpanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "common/dialogunits.h"

namespace runpanel {

QLabel* label(const QString& text, const QRect& geometry, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(geometry);
  return l;
}

QComboBox* combo(int id, const QRect& geometry, QWidget* parent) {
  auto* c = new QComboBox(parent);
  setControlId(c, id);
  c->setGeometry(geometry);
  return c;
}

}  // namespace runpanel

CRunTestScript::CRunTestScript(QWidget* parent) : QDialog(parent) {
  // A child dialog: a part of the window it sits in, not a window of its own.
  setWindowFlags(Qt::Widget);
  setControlId(this, kDialogId);
  resize(dlu::toPixels(126, 115));
  auto* frame = new QGroupBox(QStringLiteral("Run Test Script"), this);
  frame->setGeometry(dlu::toPixels(0, 0, 126, 115));
  runpanel::label(QStringLiteral("Group"), dlu::toPixels(7, 11, 60, 8), this);
  group_ = runpanel::combo(kGroupCombo, dlu::toPixels(7, 20, 112, 14), this);
  runpanel::label(QStringLiteral("Subgroup"), dlu::toPixels(7, 37, 60, 8), this);
  subgroup_ = runpanel::combo(kSubgroupCombo, dlu::toPixels(7, 46, 112, 14), this);
  runpanel::label(QStringLiteral("Script(s)"), dlu::toPixels(7, 63, 60, 8), this);
  script_ = runpanel::combo(kScriptCombo, dlu::toPixels(7, 72, 112, 14), this);
  run_ = new QPushButton(QStringLiteral("Run Test Script"), this);
  setControlId(run_, kRunButton);
  run_->setGeometry(dlu::toPixels(7, 93, 112, 16));
  run_->setDefault(true);
  connect(group_, &QComboBox::activated, this, [this] { OnSelchangeGroup(); });
  connect(subgroup_, &QComboBox::activated, this, [this] { OnSelchangeSubgroup(); });
  connect(script_, &QComboBox::activated, this, [this] { OnSelchangeScript(); });
  connect(run_, &QPushButton::clicked, this, [this] { OnRunButton(); });
}

void CRunTestScript::OnInitDialog() {
  running = false;
  run_->setEnabled(false);
  LoadPhoneList(false);
  run_->setFocus();
}

int CRunTestScript::GetGroupIndex() const { return group_->currentIndex(); }
int CRunTestScript::GetSubgroupIndex() const { return subgroup_->currentIndex(); }
int CRunTestScript::GetScriptIndex() const { return script_->currentIndex(); }

void CRunTestScript::SetGroupIndex(int index) { group_->setCurrentIndex(index); }
void CRunTestScript::SetSubgroupIndex(int index) { subgroup_->setCurrentIndex(index); }
void CRunTestScript::SetScriptIndex(int index) { script_->setCurrentIndex(index); }

QString CRunTestScript::GetRunButtonText() const { return run_->text(); }
void CRunTestScript::SetRunButtonText(const QString& text) { run_->setText(text); }
void CRunTestScript::SetRunButtonTip(const QString& tip) { run_->setToolTip(tip); }
QString CRunTestScript::GetRunButtonTip() const { return run_->toolTip(); }

void CRunTestScript::OnSelchangeGroup() {}
void CRunTestScript::OnSelchangeSubgroup() {}
void CRunTestScript::OnSelchangeScript() {}
void CRunTestScript::OnRunButton() {}

bool CRunTestScript::LoadPhoneList(bool) { return false; }

void CRunTestScript::keyPressEvent(QKeyEvent* event) {
  // Escape must not close the panel.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}
