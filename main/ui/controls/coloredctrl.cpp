#include "controls/coloredctrl.h"

#include <QAbstractItemView>
#include <QPalette>

CColoredCtrl::CColoredCtrl(QWidget* parent) : QComboBox(parent) { applyColours(); }

void CColoredCtrl::SetBackgroundColor(const QColor& color) {
  m_backgroundColor = color;
  applyColours();
}

void CColoredCtrl::SetTextColor(const QColor& color) {
  m_textColor = color;
  applyColours();
}

void CColoredCtrl::applyColours() {
  // The field, an editable field's text and the drop-down list all take the two colours.
  QPalette colours = palette();
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
    colours.setColor(role, m_backgroundColor);
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    colours.setColor(role, m_textColor);
  setPalette(colours);
  if (view()) view()->setPalette(colours);
}
