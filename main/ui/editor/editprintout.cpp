#include "editor/editprintout.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/listcontrol.h"
#include "controls/numericedit.h"
#include "editor/stepfields.h"
#include "platform/text/numtext.h"
#include "reports/printoutchecks.h"

CEditPrintout::SlotIds CEditPrintout::slotIds(int slot) {
  static constexpr SlotIds ids[] = {{1287, 1289, 1034, 1288}, {1290, 1291, 1035, 1292}, {1293, 1294, 1037, 1295}};
  return ids[slot];
}

CEditPrintout::CEditPrintout(QWidget* parent)
    : CStepEditorDialog(parent, kDialogId, QStringLiteral("Dialog"), 230, 250) {
  addDescription(46);
  auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
  settings->setGeometry(dlu::toPixels(7, 54, 216, 58));
  for (int j = 0; j < editing::kMeasurementSlots; ++j) {
    const SlotIds ids = slotIds(j);
    const int y = 64 + 15 * j;
    Slot& s = slots_[static_cast<size_t>(j)];
    s.label = new QLabel(this);
    s.label->setGeometry(dlu::toPixels(14, y + 2, 80, 10));
    s.value = new CNumericEdit(this);
    s.value->m_maxDecimals = 0;
    s.value->setGeometry(dlu::toPixels(96, y, 60, 13));
    s.list = new QComboBox(this);
    s.list->setGeometry(dlu::toPixels(96, y, 60, 13));
    s.range = new QLabel(this);
    s.range->setGeometry(dlu::toPixels(160, y + 2, 58, 10));
    setControlId(s.label, ids.label);
    setControlId(s.value, ids.value);
    setControlId(s.list, ids.list);
    setControlId(s.range, ids.range);
    for (QWidget* w : {static_cast<QWidget*>(s.label), static_cast<QWidget*>(s.value), static_cast<QWidget*>(s.list),
                       static_cast<QWidget*>(s.range)})
      w->hide();
  }
  auto* measurements = new QGroupBox(QStringLiteral("Measurements"), this);
  measurements->setGeometry(dlu::toPixels(7, 115, 216, 110));
  list_ = new ListControl(this);
  setControlId(list_, kMeasurements);
  list_->setGeometry(dlu::toPixels(14, 126, 202, 93));
  checks_ = new PrintoutChecks(list_);
  addOkCancel<CEditPrintout>(QStringLiteral("Ok"), 230, &CEditPrintout::OnOK);
}

void CEditPrintout::OnInitDialog() {
  setWindowTitle(stationtext::text(m_form.word));
  setDescription(m_form.description);
  for (int j = 0; j < editing::kMeasurementSlots; ++j) {
    const editing::MeasurementSlot& slot = m_form.settings[static_cast<size_t>(j)];
    Slot& s = slots_[static_cast<size_t>(j)];
    if (!slot.present()) continue;
    s.label->setText(stationtext::text(slot.label) + QLatin1Char(':'));
    s.label->show();
    s.value->setText(QString::number(slot.value));
    if (slot.choices.empty()) {
      s.range->setText(stationtext::text(platform::formatC("(%d-%d)", slot.min, slot.max)));
      s.value->show();
      s.range->show();
    } else {
      const editing::ChoiceList choices = editing::measurementSlotChoices(slot);
      s.list->clear();
      for (const std::string& entry : choices.entries) s.list->addItem(stationtext::text(entry));
      s.list->setCurrentIndex(choices.selected);
      s.list->show();
    }
  }
  checks_->setUp(QStringLiteral("Measurements"), 225, true);
  if (m_form.measurementList.empty()) {
    list_->hide();
    return;
  }
  checks_->fill(stationtext::text(m_form.measurementList));
  checks_->setMask(m_form.selection);
}

void CEditPrintout::OnClickList(int row) { checks_->click(row); }

void CEditPrintout::OnOK() {
  for (int j = 0; j < editing::kMeasurementSlots; ++j) {
    editing::MeasurementSlot& slot = m_form.settings[static_cast<size_t>(j)];
    Slot& s = slots_[static_cast<size_t>(j)];
    if (!slot.present()) continue;
    if (!slot.choices.empty()) {
      // A choice the list does not offer stays as read.
      if (s.list->currentIndex() >= 0) slot.currentChoice = stationtext::bytes(s.list->currentText());
    } else if (!stepfields::readInteger(s.value->text(), slot.value)) {
      stepfields::refuse(this, QStringLiteral("Please enter an integer."), s.value);
      return;
    }
  }
  const int outOfRange = editing::FirstSlotOutOfRange(m_form);
  if (outOfRange >= 0) {
    stepfields::refuse(this, stationtext::text(editing::slotRangeRefusal(m_form, outOfRange)),
                       slots_[static_cast<size_t>(outOfRange)].value);
    return;
  }
  const int selection = list_->isHidden() ? 0 : checks_->mask();
  if (selection == -1) return;
  m_form.selection = selection;
  done(win::IDOK);
}
