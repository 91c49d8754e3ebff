/*
 * Restricts a line edit to number text by judging input before it reaches QLineEdit. A key press
 * is translated by virtualKey into a key code, and filterKey weighs that code against the current
 * text and selection without changing either; keyPressEvent then beeps, swallows the key or hands
 * it on. Pasting from the shortcut and from the context menu goes to OnPaste, which takes the
 * number that clipboardNumberText extracts and rebuilds the whole text around the selection.
 */
#include "controls/numericedit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

#include "controls/messagebeep.h"

namespace numericedit {

constexpr int kSpace = 0x20;
constexpr int kNumpad0 = 0x60, kNumpad9 = 0x69;
constexpr int kMultiply = 0x6A, kAdd = 0x6B, kSeparator = 0x6C, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F;
constexpr int kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE;
constexpr int kOtherCharacter = 0xFF;

bool isDigitKey(int vk) { return (vk >= '0' && vk <= '9') || (vk >= kNumpad0 && vk <= kNumpad9); }
bool isSeparatorKey(int vk) { return vk == kDecimal || vk == kOemPeriod; }
bool isMinusKey(int vk) { return vk == kSubtract || vk == kOemMinus; }

// Codes let through when no earlier rule of filterKey decided. The gaps matter: 0x6A to 0x6F and
// 0xBA to 0xE4 are left out, so a plus or a comma ends as Discard, while 0xFE, which virtualKey
// gives to keys without text, passes.
bool passedUnchanged(int vk) {
  return (vk >= 0x01 && vk <= 0x40) || (vk >= 0x5B && vk <= 0x69) || (vk >= 0x70 && vk <= 0xB9) ||
         (vk >= 0xE5 && vk <= 0xFE);
}

}  // namespace numericedit

CNumericEdit::CNumericEdit(QWidget* parent) : QLineEdit(parent) {
  // An edit control takes no dropped text: everything that enters goes through the key filter or
  // the paste.
  setAcceptDrops(false);
}

// Without a selection both ends are the cursor position, so callers compare them to learn whether
// text is selected. The end is exclusive: selecting the first two characters gives 0 and 2.
void CNumericEdit::selection(int& start, int& end) const {
  if (hasSelectedText()) {
    start = selectionStart();
    end = selectionEnd();
  } else {
    start = end = cursorPosition();
  }
}

int CNumericEdit::virtualKey(const QKeyEvent& event) {
  using namespace numericedit;
  const int key = event.key();
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  // The digit 7 gives 0x67 on the keypad and 0x37 on the main row. filterKey needs the difference,
  // because Shift refuses only the main-row digit.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? kNumpad0 : '0') + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Clear:
      return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_CapsLock:
      return 0x14;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return kSpace;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Print:
      return 0x2C;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    case Qt::Key_Meta:
      return 0x5B;
    case Qt::Key_Menu:
      return 0x5D;
    case Qt::Key_NumLock:
      return 0x90;
    case Qt::Key_ScrollLock:
      return 0x91;
    case Qt::Key_Period:
      return keypad ? kDecimal : kOemPeriod;
    // With Shift the symbol is traced back to its key, so '>' becomes the period key and filterKey
    // beeps for it instead of discarding it silently.
    case Qt::Key_Greater:
      return shift ? kOemPeriod : kOtherCharacter;
    case Qt::Key_Comma:
      return keypad ? kSeparator : kOemComma;
    case Qt::Key_Minus:
      return keypad ? kSubtract : kOemMinus;
    case Qt::Key_Underscore:
      return shift ? kOemMinus : kOtherCharacter;
    case Qt::Key_Plus:
      return keypad ? kAdd : kOemPlus;
    case Qt::Key_Equal:
      return kOemPlus;
    case Qt::Key_Slash:
      return keypad ? kDivide : 0xBF;
    case Qt::Key_Semicolon:
      return 0xBA;
    case Qt::Key_QuoteLeft:
      return 0xC0;
    case Qt::Key_BracketLeft:
      return 0xDB;
    case Qt::Key_Backslash:
      return 0xDC;
    case Qt::Key_BracketRight:
      return 0xDD;
    case Qt::Key_Apostrophe:
      return 0xDE;
    default:
      break;
  }
  // The keypad asterisk has to be caught before the table below, which would turn an asterisk with
  // Shift into the digit 8.
  if (key == Qt::Key_Asterisk && keypad) return kMultiply;
  // The symbols on the shifted digit keys of a US keyboard stand for their digit with Shift held.
  static const int shiftedDigits[10] = {Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
                                        Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                        Qt::Key_Asterisk,   Qt::Key_ParenLeft};
  if (shift)
    for (int digit = 0; digit < 10; ++digit)
      if (shiftedDigits[digit] == key) return '0' + digit;
  // Any other key that types a character is a punctuation or national key; keys without text
  // (media, browser and the like) pass.
  return event.text().isEmpty() ? 0xFE : kOtherCharacter;
}

CNumericEdit::KeyVerdict CNumericEdit::filterKey(int vk, bool shift, bool control) const {
  using namespace numericedit;
  // Copy, cut and paste come first, since the letter rule further down would discard C, X and V.
  if (control && (vk == 'C' || vk == 'X' || vk == 'V')) return KeyVerdict::Pass;
  const QString t = text();
  int s = 0, e = 0;
  selection(s, e);
  const bool selected = s != e;
  const int p = t.indexOf(decimalSeparator());
  if (isDigitKey(vk) || isSeparatorKey(vk)) {
    const bool keypadDigit = vk >= kNumpad0 && vk <= kNumpad9;
    if (!keypadDigit && shift) return KeyVerdict::Beep;
    if (t.isEmpty()) return KeyVerdict::Pass;
    if (isSeparatorKey(vk)) {
      Q_ASSERT(m_maxDecimals >= 0 && m_maxDecimals <= 9);
      if (m_maxDecimals == 0) return KeyVerdict::Beep;
      if (p >= 0 && !selected && p != s) return KeyVerdict::Beep;
    } else if (p >= 0 && !selected && s > p && t.size() - p - 1 >= m_maxDecimals) {
      // The decimals are used up. With m_maxDecimals 2 and the text "1.25", p is 1 and 4 - 1 - 1 =
      // 2, so a digit typed at position 2 to 4 beeps, while at 0 or 1 it passes. With a selection
      // it passes too, as it replaces the selected text.
      return KeyVerdict::Beep;
    }
    // A character typed at 0 would land in front of the sign, as in "5-12".
    if (!selected && s == 0 && t.startsWith(negativeSign())) return KeyVerdict::Beep;
    return KeyVerdict::Pass;
  }
  if (isMinusKey(vk)) {
    if (!m_allowNegative || shift) return KeyVerdict::Beep;
    if (t.isEmpty()) return KeyVerdict::Pass;
    if (s != 0) return KeyVerdict::Beep;
    if (t.startsWith(decimalSeparator()) || t.startsWith(negativeSign()))
      return selected ? KeyVerdict::Pass : KeyVerdict::Beep;
    return KeyVerdict::Pass;
  }
  if (vk == kSpace) return KeyVerdict::Beep;
  // The letters, A to E included, never reach a number field.
  if (vk >= 'A' && vk <= 'Z') return KeyVerdict::Discard;
  return passedUnchanged(vk) ? KeyVerdict::Pass : KeyVerdict::Discard;
}

void CNumericEdit::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  switch (filterKey(virtualKey(*event), modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier)) {
    case KeyVerdict::Beep:
      controls::exclamationBeep();
      event->accept();
      return;
    case KeyVerdict::Discard:
      event->accept();
      return;
    case KeyVerdict::Pass:
      break;
  }
  // Without this branch QLineEdit would insert the clipboard text unfiltered.
  if (event->matches(QKeySequence::Paste)) {
    OnPaste();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CNumericEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The edit menu of our own, so that its Paste runs the numeric paste too.
  QMenu menu(this);
  const bool writable = !isReadOnly();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  auto add = [&menu](const QString& text, const char* name, bool enabled, auto slot) {
    QAction* action = menu.addAction(text, slot);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), "edit-undo", writable && isUndoAvailable(), [this] { undo(); });
  menu.addSeparator();
  add(tr("Cu&t"), "edit-cut", writable && hasSelectedText(), [this] { cut(); });
  add(tr("&Copy"), "edit-copy", hasSelectedText(), [this] { copy(); });
  add(tr("&Paste"), "edit-paste", writable && clip && clip->hasText(), [this] { OnPaste(); });
  add(tr("Delete"), "edit-delete", writable && hasSelectedText(), [this] { del(); });
  menu.addSeparator();
  add(tr("Select All"), "select-all", !text().isEmpty(), [this] { selectAll(); });
  menu.exec(event->globalPos());
}

QString CNumericEdit::clipboardNumberText() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return QString();
  const QString clip = data->text();
  QString result;
  qsizetype i = 0;
  while (i < clip.size() && (clip[i] == QLatin1Char(' ') || clip[i] == QLatin1Char('\t'))) ++i;
  if (i < clip.size() && clip[i] == negativeSign()) {
    // A disallowed sign voids the whole text; dropping just the sign would paste a different
    // number.
    if (!m_allowNegative) return QString();
    result += clip[i++];
  }
  bool separatorTaken = false;
  for (; i < clip.size(); ++i) {
    const QChar c = clip[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      result += c;
    } else if (c == decimalSeparator() && m_maxDecimals > 0 && !separatorTaken) {
      result += c;
      separatorTaken = true;
    } else {
      break;
    }
  }
  return result;
}

void CNumericEdit::OnPaste() {
  QString x = clipboardNumberText();
  if (x.isEmpty()) {
    qDebug().noquote()
        << "(Warning) CNumericEdit::OnPaste: Unknown clipboard data format or clipboard data unavailable.";
    controls::exclamationBeep();
    return;
  }
  const QString t = text();
  int s = 0, e = 0;
  selection(s, e);
  // A signed number pasted behind the start is refused whole, since its sign would end up inside
  // the text.
  if (x.startsWith(negativeSign()) && s != 0) {
    controls::exclamationBeep();
    return;
  }
  if (!t.isEmpty() && t.startsWith(negativeSign()) && s == e) {
    controls::exclamationBeep();
    return;
  }
  const qsizetype p = t.indexOf(decimalSeparator());
  const qsizetype xp = x.indexOf(decimalSeparator());
  // The text keeps its own separator when the selection does not cover it, so the pasted number
  // loses its decimals: "2.7" pasted at the start of "1.5" becomes "2" and gives "21.5".
  if (m_maxDecimals > 0 && p >= 0 && xp >= 0 && (p < s || p >= e)) x.truncate(xp);
  QString result = t.left(s) + x + t.mid(e);
  const qsizetype q = result.indexOf(decimalSeparator());
  // The merge can still lengthen the decimals: with m_maxDecimals 2, "345" pasted behind "1.2"
  // makes "1.2345", q is 1 and the text is cut to 4 characters, "1.23".
  if (q >= 0 && result.size() - q - 1 > m_maxDecimals) result.truncate(q + 1 + m_maxDecimals);
  setText(result);
  // setText leaves the cursor at the end, so it is moved behind the pasted part; min covers the
  // case where the cut above removed some of it.
  setCursorPosition(static_cast<int>(std::min<qsizetype>(s + x.size(), result.size())));
}
