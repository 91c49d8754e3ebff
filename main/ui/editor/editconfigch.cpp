/*
 * Edits a channel configuration step, with the word of the form deciding which controls appear.
 * The constructor creates the controls for all layouts, and OnInitDialog asks for the word's
 * layout, shows the matching ones and fills them. Picks of channel and timeslot go into the form
 * at once, while the channel number and the three levels are read on OK. The number field is open
 * for input only while the channel is the literal entry "CHANNEL".
 */
#include "editor/editconfigch.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/numericedit.h"
#include "editor/stepfields.h"
#include "platform/text/numtext.h"
#include "services/valuechecks.h"

namespace editconfigch {

QLabel* label(QWidget* parent, int id, const QString& text, const QRect& geometry) {
  auto* l = new QLabel(text, parent);
  setControlId(l, id);
  l->setGeometry(geometry);
  return l;
}

// The parent widget owns the field, so no caller deletes it. The decimals are narrowed to int8_t,
// which leaves room for values up to 127; the calls here pass 0 or 6.
CNumericEdit* field(QWidget* parent, int id, const QRect& geometry, int decimals) {
  auto* f = new CNumericEdit(parent);
  setControlId(f, id);
  f->setGeometry(geometry);
  f->m_maxDecimals = static_cast<int8_t>(decimals);
  return f;
}

// %g drops trailing zeros and keeps six significant digits: -85.50 is shown as -85.5 and 0 as 0.
QString number(double value) { return stationtext::text(platform::formatC("%g", value)); }

}  // namespace editconfigch

CEditConfigCH::CEditConfigCH(QWidget* parent)
    : CStepEditorDialog(parent, kDialogId, QStringLiteral("Edit"), 220, 170) {
  using editconfigch::field;
  using editconfigch::label;
  addDescription(50);
  auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
  settings->setGeometry(dlu::toPixels(7, 58, 206, 86));
  channelLabel_ = label(this, kChannelLabel, QStringLiteral("CHANNEL"), dlu::toPixels(14, 68, 90, 10));
  channelList_ = new QComboBox(this);
  setControlId(channelList_, kChannelList);
  channelList_->setGeometry(dlu::toPixels(14, 79, 90, 13));
  numberLabel_ = label(this, kNumberLabel, QStringLiteral("CH number"), dlu::toPixels(114, 68, 90, 10));
  numberField_ = field(this, kNumberField, dlu::toPixels(114, 79, 90, 13), 0);
  numberField_->m_allowNegative = false;
  numberField_->setEnabled(false);
  ms13Label_ = label(this, kMsLevel13Label, QStringLiteral("MS Level (1 and 3)"), dlu::toPixels(14, 97, 90, 10));
  ms13Field_ = field(this, kMsLevel13Field, dlu::toPixels(14, 108, 90, 13), 6);
  timeslotList_ = new QComboBox(this);
  setControlId(timeslotList_, kTimeslotList);
  // Shares its rectangle with ms13Field_, so a layout can show just one of the two.
  timeslotList_->setGeometry(dlu::toPixels(14, 108, 90, 13));
  // The timeslots are the same for every word and are added once here; the channels depend on the
  // word and wait for OnInitDialog.
  for (const std::string& slot : editing::kChannelTimeslots) timeslotList_->addItem(stationtext::text(slot));
  ms24Label_ = label(this, kMsLevel24Label, QStringLiteral("MS Level  (2 and 4)"), dlu::toPixels(114, 97, 90, 10));
  ms24Field_ = field(this, kMsLevel24Field, dlu::toPixels(114, 108, 90, 13), 6);
  bsLabel_ = label(this, kBsLevelLabel, QStringLiteral("BS Level"), dlu::toPixels(14, 124, 90, 10));
  bsField_ = field(this, kBsLevelField, dlu::toPixels(114, 124, 90, 13), 6);
  for (QWidget* w : {static_cast<QWidget*>(ms13Label_), static_cast<QWidget*>(ms13Field_),
                     static_cast<QWidget*>(timeslotList_), static_cast<QWidget*>(ms24Label_),
                     static_cast<QWidget*>(ms24Field_), static_cast<QWidget*>(bsLabel_), static_cast<QWidget*>(bsField_)})
    w->hide();
  addOkCancel<CEditConfigCH>(QStringLiteral("OK"), 150, &CEditConfigCH::OnOK);
  connect(channelList_, &QComboBox::activated, this, &CEditConfigCH::OnSelchangeChannel);
  connect(timeslotList_, &QComboBox::activated, this, &CEditConfigCH::OnSelchangeTimeslot);
}

void CEditConfigCH::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  setDescription(m_form.description);
  const editing::ChannelConfigLayout layout = editing::channelConfigLayout(m_form.word);
  for (QWidget* w : {static_cast<QWidget*>(channelLabel_), static_cast<QWidget*>(channelList_),
                     static_cast<QWidget*>(numberLabel_), static_cast<QWidget*>(numberField_)})
    w->setVisible(layout.channel);
  ms13Label_->setText(stationtext::text(layout.msLevel13Label));
  ms24Label_->setText(stationtext::text(layout.msLevel24Label));
  bsLabel_->setText(stationtext::text(layout.bsLevelLabel));
  // One label serves both the level field and the timeslot list in that place, so it shows when
  // either is in use.
  ms13Label_->setVisible(layout.msLevel13 || layout.timeslot);
  ms13Field_->setVisible(layout.msLevel13);
  timeslotList_->setVisible(layout.timeslot);
  ms24Label_->setVisible(layout.msLevel24);
  ms24Field_->setVisible(layout.msLevel24);
  bsLabel_->setVisible(layout.bsLevel);
  bsField_->setVisible(layout.bsLevel);
  channelList_->clear();
  for (const std::string& entry : editing::channelConfigChannels(m_form.word))
    channelList_->addItem(stationtext::text(entry));
  // The list must be filled by now, since Qt ignores an index that has no entry yet. Setting it
  // does not emit activated, so m_form.channel keeps the value it came with until the user picks.
  channelList_->setCurrentIndex(editing::channelConfigSelection(m_form));
  timeslotList_->setCurrentIndex(editing::selectChoice(editing::kChannelTimeslots, m_form.timeslot));
  numberField_->setText(QString::number(m_form.channelNumber));
  numberField_->setEnabled(m_form.channel == "CHANNEL");
  ms13Field_->setText(editconfigch::number(m_form.msLevel13));
  ms24Field_->setText(editconfigch::number(m_form.msLevel24));
  bsField_->setText(editconfigch::number(m_form.bsLevel));
}

void CEditConfigCH::OnSelchangeChannel(int entry) {
  if (entry < 0) return;
  m_form.channel = stationtext::bytes(channelList_->itemText(entry));
  // Same rule as in OnInitDialog. Disabling leaves the number in the field, so picking CHANNEL
  // again brings it back for editing, and OnOK reads it either way.
  numberField_->setEnabled(m_form.channel == "CHANNEL");
}

void CEditConfigCH::OnSelchangeTimeslot(int entry) {
  if (entry >= 0) m_form.timeslot = stationtext::bytes(timeslotList_->itemText(entry));
}

void CEditConfigCH::OnOK() {
  if (!stepfields::readInteger(numberField_->text(), m_form.channelNumber)) {
    stepfields::refuse(this, QStringLiteral("Please enter an integer."), numberField_);
    return;
  }
  // Hidden levels are read too; their fields still hold the text OnInitDialog wrote, so they do
  // not block OK.
  const std::pair<CNumericEdit*, double*> levels[] = {
      {ms13Field_, &m_form.msLevel13}, {ms24Field_, &m_form.msLevel24}, {bsField_, &m_form.bsLevel}};
  // Stops at the first level that cannot be read, in the order of the array. The channel number
  // and the levels before it are then already stored in the form, though the dialog stays open.
  for (const auto& [field, value] : levels)
    if (!stepfields::readReal(field->text(), *value)) {
      stepfields::refuse(this, QStringLiteral("Please enter a number."), field);
      return;
    }
  done(win::IDOK);
}
