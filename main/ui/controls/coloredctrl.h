#pragma once
#include <QColor>
#include <QComboBox>

// A combo box drawn with its own text and background colours, in its field and in its drop-down
// list. White with black text unless the owner sets other colours.
class CColoredCtrl : public QComboBox {
  Q_OBJECT

 public:
  explicit CColoredCtrl(QWidget* parent = nullptr);

  void SetBackgroundColor(const QColor& color);
  void SetTextColor(const QColor& color);
  QColor GetBackgroundColor() const { return m_backgroundColor; }
  QColor GetTextColor() const { return m_textColor; }

 private:
  void applyColours();

  QColor m_backgroundColor{255, 255, 255};
  QColor m_textColor{0, 0, 0};
};
