#pragma once
#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "scrambler.h"

namespace x2ttest {

// A station data file as the editors store it (phones.ini, config.ini, a maker's database): every
// line scrambled with the data-file key, CR LF after each.
inline std::string scrambledDataLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  return text;
}

// The items of a drop-down list of a dialog, by control id.
inline QStringList comboTexts(QWidget* dialog, int id) {
  QStringList items;
  auto* combo = dialog->findChild<QComboBox*>(QString::number(id));
  for (int i = 0; combo != nullptr && i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

}  // namespace x2ttest
