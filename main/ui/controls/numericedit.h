#pragma once
#include <QChar>
#include <QLineEdit>
#include <QString>
#include <cstdint>

class QKeyEvent;

// A single-line edit that takes only a signed decimal number with a bounded number of decimals. It
// filters keys before they become characters and replaces the paste with its own, which keeps only
// the numeric part of the clipboard text and merges it into the current text. Text set by the owner
// is not filtered.
class CNumericEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Settings, set by the owner right after construction.
  bool m_allowNegative = true;  // a leading negative sign may be typed or pasted
  int8_t m_maxDecimals = 6;     // digits allowed after the separator (0 to 9); 0 forbids it

  enum class KeyVerdict { Pass, Beep, Discard };

  explicit CNumericEdit(QWidget* parent = nullptr);

  // The decimal separator and the negative sign shared by every numeric edit. Numbers are written
  // and read in the C locale throughout the program, so these are '.' and '-'.
  static QChar decimalSeparator() { return QLatin1Char('.'); }
  static QChar negativeSign() { return QLatin1Char('-'); }

  // The key code a key event stands for, in the codes of the key table the filter works on:
  // '0'-'9' and 'A'-'Z' as themselves, keypad digits 0x60-0x69, keypad operators 0x6A-0x6F,
  // navigation keys 0x08-0x2E, F-keys 0x70-0x87, punctuation 0xBA-0xDE. A shifted digit symbol
  // (US layout) counts as its digit; any other character key counts as 0xFF.
  static int virtualKey(const QKeyEvent& event);
  // What the filter does with a key, given the field's text and selection.
  KeyVerdict filterKey(int virtualKey, bool shift, bool control) const;

  // The numeric part of the clipboard's plain text: leading blanks and tabs skipped, an optional
  // sign, then digits and at most one separator; empty when none.
  QString clipboardNumberText() const;

 public slots:
  void OnPaste();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void selection(int& start, int& end) const;
};
