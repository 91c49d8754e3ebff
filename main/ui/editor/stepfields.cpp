#include "editor/stepfields.h"

#include <QWidget>

#include "common/boxservice.h"
#include "common/stationtext.h"
#include "main/editing/stepeditors.h"
#include "platform/text/numtext.h"

namespace stepfields {

bool readInteger(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

bool readReal(const QString& text, double& value) {
  const std::string bytes = stationtext::bytes(text.trimmed());
  size_t used = 0;
  value = platform::parseDoubleC(bytes, &used);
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
