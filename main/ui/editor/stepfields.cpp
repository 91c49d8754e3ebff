/*
 * Checks number fields as whole texts and builds the common window frame for step editors. The
 * readers report success apart from the value, so a caller tests the result, calls refuse on
 * failure and stays open. CStepEditorDialog stores its width in dialog units, and the group and
 * button row are laid out from it.
 */
#include "editor/stepfields.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "main/editing/stepeditors.h"
#include "platform/text/numtext.h"

namespace stepfields {

bool readInteger(const QString& text, int& value) {
  bool ok = false;
  // Text that is empty, has trailing letters or overflows an int gives false and sets value to 0,
  // so test the result first.
  value = text.trimmed().toInt(&ok);
  return ok;
}

bool readReal(const QString& text, double& value) {
  const std::string bytes = stationtext::bytes(text.trimmed());
  size_t used = 0;
  value = platform::parseDoubleC(bytes, &used);
  // The parse must use up the whole text: "1.5x" stops after 3 of 4 bytes and fails.
  return !bytes.empty() && used == bytes.size();
}

void refuse(QWidget* owner, const QString& text, QWidget* field) {
  MessageBox(owner, text, stationCaption(), win::MB_OK);
  field->setFocus();
}

bool keepComma(QWidget* owner, const QString& text) {
  if (!text.contains(QLatin1Char(','))) return true;
  return MessageBox(owner, QString::fromLatin1(editing::kCommaQuestion), stationCaption(),
                    win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
}

}  // namespace stepfields

CStepEditorDialog::CStepEditorDialog(QWidget* parent, int dialogId, const QString& title, int width, int height)
    : CRunDialog(parent), widthUnits_(width) {
  setControlId(this, dialogId);
  setWindowTitle(title);
  setFixedSize(dlu::toPixels(width, height));
}

void CStepEditorDialog::addDescription(int groupHeight) {
  auto* group = new QGroupBox(QStringLiteral("Description"), this);
  group->setGeometry(dlu::toPixels(7, 5, widthUnits_ - 14, groupHeight));
  description_ = new QLabel(group);
  setControlId(description_, kDescription);
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Relative to the group, which is 14 units narrower than the dialog; 26 off leaves 6 units at
  // either side.
  description_->setGeometry(dlu::toPixels(6, 11, widthUnits_ - 26, groupHeight - 15));
}

void CStepEditorDialog::setDescription(const std::string& text) {
  if (description_) description_->setText(stationtext::text(text));
}

QPushButton* CStepEditorDialog::addOkCancelButtons(const QString& okText, int top) {
  // For a width of 200, OK spans 45 to 95 and Cancel 105 to 155.
  const int centre = widthUnits_ / 2;
  QPushButton* ok = addButton(okText, win::IDOK, dlu::toPixels(centre - 55, top, 50, 14));
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(centre + 5, top, 50, 14));
  ok->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &CStepEditorDialog::reject);
  return ok;
}
