/*
 * Sends key presses, pastes and a context menu request to a CNumericEdit and checks the resulting
 * text, the caret and the number of beeps. Two tables feed the parameterised tests: each case
 * first sets the limits, then the text and the caret or selection, and only then starts counting
 * beeps and sends its input. The beep hook, the Qt message handler and the clipboard are shared by
 * the whole process. The first two are put back by scope objects, while the clipboard is filled
 * anew by each test that pastes.
 */
#include "controls/numericedit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "controls/messagebeep.h"

namespace numericedit_test {

// Counts the beeps a control gives while it lives.
class BeepCounter {
 public:
  // setBeepHook hands back the hook it replaces, which is kept for the destructor. The new hook
  // holds this object's address, so it must not stay installed after the object is gone, and
  // nested counters must end in reverse order.
  BeepCounter() {
    previous_ = controls::setBeepHook([this] { ++beeps; });
  }
  ~BeepCounter() { controls::setBeepHook(previous_); }
  int beeps = 0;

 private:
  std::function<void()> previous_;
};

// Collects the debug trace lines written meanwhile.
class TraceCapture {
 public:
  TraceCapture() {
    // The captured lines outlive the object because the list is static, so each capture starts by
    // dropping those of an earlier one.
    lines().clear();
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); });
  }
  ~TraceCapture() { qInstallMessageHandler(previous_); }
  // qInstallMessageHandler takes a plain function pointer, so the handler lambda can capture
  // nothing and has to reach the list through a static function.
  static QStringList& lines() {
    static QStringList captured;
    return captured;
  }

 private:
  QtMessageHandler previous_;
};

// One key sent to a prepared field. The expected text alone cannot tell a key refused with a beep
// from one discarded silently, so the beep is a column of its own.
struct KeyCase {
  const char* name;
  const char* text;
  int selStart;
  int selEnd;  // equal to selStart: caret only
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // 0 forbids the separator as well, as the keypad decimal case shows.
  int maxDecimals;
  bool allowNegative;
  const char* expected;
  bool beep;
};

// With three decimals allowed, a 6 at caret 6 of "12.345" would be a fourth decimal and is
// refused, while at caret 2 it belongs to the whole part and gives "126.345". A selection counts
// as already removed: in "12.5" positions 2 to 4 are ".5", so a new separator is accepted and
// leaves "12.". Letters, the comma and the keypad plus vanish without a beep, but the space bar
// and shifted digits of the main keyboard beep.
const KeyCase kKeyCases[] = {
    {"first digit into empty field", "", 0, 0, Qt::Key_1, Qt::NoModifier, 3, true, "1", false},
    {"first separator into empty field", "", 0, 0, Qt::Key_Period, Qt::NoModifier, 3, true, ".", false},
    {"minus into empty field", "", 0, 0, Qt::Key_Minus, Qt::NoModifier, 3, true, "-", false},
    {"minus refused without negatives", "", 0, 0, Qt::Key_Minus, Qt::NoModifier, 3, false, "", true},
    {"keypad minus into empty field", "", 0, 0, Qt::Key_Minus, Qt::KeypadModifier, 3, true, "-", false},
    {"digit beyond the decimals", "12.345", 6, 6, Qt::Key_6, Qt::NoModifier, 3, true, "12.345", true},
    {"digit before the separator", "12.345", 2, 2, Qt::Key_6, Qt::NoModifier, 3, true, "126.345", false},
    {"second separator inside the number", "12.5", 1, 1, Qt::Key_Period, Qt::NoModifier, 3, true, "12.5", true},
    {"separator over the selected fraction", "12.5", 2, 4, Qt::Key_Period, Qt::NoModifier, 3, true, "12.", false},
    {"keypad decimal with no decimals allowed", "5", 1, 1, Qt::Key_Period, Qt::KeypadModifier, 0, true, "5", true},
    {"digit in front of the sign", "-7", 0, 0, Qt::Key_1, Qt::NoModifier, 3, true, "-7", true},
    {"digit over the selected signed text", "-7", 0, 2, Qt::Key_1, Qt::NoModifier, 3, true, "1", false},
    {"shifted digit", "", 0, 0, Qt::Key_1, Qt::ShiftModifier, 3, true, "", true},
    {"shifted digit symbol", "4", 1, 1, Qt::Key_Exclam, Qt::ShiftModifier, 3, true, "4", true},
    {"shifted keypad digit", "", 0, 0, Qt::Key_5, Qt::ShiftModifier | Qt::KeypadModifier, 3, true, "5", false},
    {"space bar", "3", 1, 1, Qt::Key_Space, Qt::NoModifier, 3, true, "3", true},
    {"letter A discarded silently", "3", 1, 1, Qt::Key_A, Qt::NoModifier, 3, true, "3", false},
    {"shifted letter E discarded silently", "3", 1, 1, Qt::Key_E, Qt::ShiftModifier, 3, true, "3", false},
    {"letter G discarded silently", "3", 1, 1, Qt::Key_G, Qt::NoModifier, 3, true, "3", false},
    {"comma discarded silently", "3", 1, 1, Qt::Key_Comma, Qt::NoModifier, 3, true, "3", false},
    {"keypad plus discarded silently", "3", 1, 1, Qt::Key_Plus, Qt::KeypadModifier, 3, true, "3", false},
    {"minus after the start", "5", 1, 1, Qt::Key_Minus, Qt::NoModifier, 3, true, "5", true},
    {"minus at the start", "5", 0, 0, Qt::Key_Minus, Qt::NoModifier, 3, true, "-5", false},
    {"second sign", "-5", 0, 0, Qt::Key_Minus, Qt::NoModifier, 3, true, "-5", true},
    {"sign over the selected sign", "-5", 0, 1, Qt::Key_Minus, Qt::NoModifier, 3, true, "-5", false},
    {"sign in front of the separator", ".5", 0, 0, Qt::Key_Minus, Qt::NoModifier, 3, true, ".5", true},
    {"shifted minus", "", 0, 0, Qt::Key_Underscore, Qt::ShiftModifier, 3, true, "", true},
    {"backspace passes", "12", 2, 2, Qt::Key_Backspace, Qt::NoModifier, 3, true, "1", false},
    {"delete passes", "12", 0, 0, Qt::Key_Delete, Qt::NoModifier, 3, true, "2", false},
};

class NumericEditKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(NumericEditKeys, FiltersKeyAsTheTableSays) {
  const KeyCase& c = GetParam();
  CNumericEdit edit;
  edit.m_maxDecimals = static_cast<int8_t>(c.maxDecimals);
  edit.m_allowNegative = c.allowNegative;
  edit.setText(QString::fromLatin1(c.text));
  // setSelection takes a start and a length, hence the subtraction: 0 and 2 on "-7" select both
  // characters.
  if (c.selStart == c.selEnd)
    edit.setCursorPosition(c.selStart);
  else
    edit.setSelection(c.selStart, c.selEnd - c.selStart);
  // Counting starts after the field is set up, so only the key can add to it.
  BeepCounter counter;
  QTest::keyClick(&edit, c.key, c.modifiers);
  EXPECT_EQ(edit.text(), QString::fromLatin1(c.expected));
  // keyClick sends a press and a release, so the exact count also shows that the release adds no
  // second beep.
  EXPECT_EQ(counter.beeps, c.beep ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, NumericEditKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           std::string name = info.param.name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "second sign" becomes "second_sign". Names in the table
                           // must still differ after this replacement.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

struct PasteCase {
  const char* name;
  const char* clipboard;
  const char* text;
  int selStart;
  int selEnd;
  int maxDecimals;
  bool allowNegative;
  const char* expected;
  int caret;  // -1: the beep case, text unchanged
};

// "  -12.3456abc" loses its leading blanks, the letters and the fourth decimal, leaving "-12.345".
// Pasting "5.5" at the end of "1.2" inserts just "5", as the field already has a separator. With
// that separator selected the whole "5.5" fits between "1" and "2", giving "15.52" with the caret
// at 1 + 3 = 4.
const PasteCase kPasteCases[] = {
    {"numeric part of a noisy text", "  -12.3456abc", "", 0, 0, 3, true, "-12.345", 7},
    {"fraction dropped beside the field's separator", "5.5", "1.2", 3, 3, 3, true, "1.25", 4},
    {"fraction kept over the selected separator", "5.5", "1.2", 1, 2, 3, true, "15.52", 4},
    {"tab skipped", "\t42", "", 0, 0, 3, true, "42", 2},
    {"no separator without decimals", "7.9", "", 0, 0, 0, true, "7", 1},
    {"negative refused", "-3", "", 0, 0, 3, false, "", -1},
    {"into a signed field without selection", "7", "-12", 3, 3, 3, true, "-12", -1},
    {"over a selected signed field", "7", "-12", 0, 3, 3, true, "7", 1},
    {"sign after the start", "-4", "12", 1, 1, 3, true, "12", -1},
    {"no numeric part", "abc", "1", 1, 1, 3, true, "1", -1},
};

class NumericEditPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(NumericEditPaste, MergesTheNumericPart) {
  const PasteCase& c = GetParam();
  CNumericEdit edit;
  edit.m_maxDecimals = static_cast<int8_t>(c.maxDecimals);
  edit.m_allowNegative = c.allowNegative;
  edit.setText(QString::fromLatin1(c.text));
  if (c.selStart == c.selEnd)
    edit.setCursorPosition(c.selStart);
  else
    edit.setSelection(c.selStart, c.selEnd - c.selStart);
  QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
  BeepCounter counter;
  // The paste goes through the key handling, so the key filter must let Ctrl+V pass.
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), QString::fromLatin1(c.expected));
  // A refused paste must beep once. An accepted one leaves the caret behind the inserted
  // characters with nothing selected.
  if (c.caret < 0) {
    EXPECT_EQ(counter.beeps, 1);
  } else {
    EXPECT_EQ(counter.beeps, 0);
    EXPECT_EQ(edit.cursorPosition(), c.caret);
    EXPECT_FALSE(edit.hasSelectedText());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NumericEditPaste, testing::ValuesIn(kPasteCases),
                         [](const testing::TestParamInfo<PasteCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(NumericEdit, UnusablePasteWritesTheTraceLine) {
  CNumericEdit edit;
  edit.m_allowNegative = false;
  QApplication::clipboard()->setText(QStringLiteral("-3"));
  BeepCounter counter;
  TraceCapture trace;
  edit.OnPaste();
  EXPECT_EQ(edit.text(), QString());
  EXPECT_EQ(counter.beeps, 1);
  // The same line is written when the clipboard does hold a number that the field cannot take,
  // here a negative one.
  EXPECT_TRUE(TraceCapture::lines().contains(
      QStringLiteral("(Warning) CNumericEdit::OnPaste: Unknown clipboard data format or clipboard data unavailable.")));
}

TEST(NumericEdit, ShiftInsertRunsTheNumericPaste) {
  CNumericEdit edit;
  edit.m_maxDecimals = 1;
  QApplication::clipboard()->setText(QStringLiteral("8.25 volts"));
  QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
  // Surplus decimals are cut off, not rounded, and the text after the number is ignored.
  EXPECT_EQ(edit.text(), QStringLiteral("8.2"));
}

TEST(NumericEdit, NationalCharacterKeysAreDiscardedSilently) {
  CNumericEdit edit;
  edit.setText(QStringLiteral("3"));
  BeepCounter counter;
  for (const QString& character : {QStringLiteral("\u00e4"), QStringLiteral("\u20ac")}) {
    // The key code is unknown, so only the event's text tells the control which character was
    // typed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(&edit, &press);
  }
  EXPECT_EQ(edit.text(), QStringLiteral("3"));
  EXPECT_EQ(counter.beeps, 0);
}

TEST(NumericEdit, ContextMenuPasteIsTheNumericPaste) {
  CNumericEdit edit;
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QApplication::clipboard()->setText(QStringLiteral("x-1y"));
  bool found = false;
  // The menu runs its own event loop inside the sendEvent call below, so the code that operates it
  // must be queued beforehand.
  QTimer::singleShot(0, [&found] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste")) {
          found = true;
          action->trigger();
        }
      // Triggering an action from code does not close the menu, and sendEvent returns only after
      // it has closed.
      menu->close();
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
  BeepCounter counter;
  QApplication::sendEvent(&edit, &event);
  ASSERT_TRUE(found);
  EXPECT_EQ(edit.text(), QString());  // "x-1y" holds no leading number
  EXPECT_EQ(counter.beeps, 1);
}

TEST(NumericEdit, TextSetByTheOwnerIsNotFiltered) {
  CNumericEdit edit;
  // The filter covers typing and pasting only. Whoever calls setText is responsible for the text
  // being a number.
  edit.setText(QStringLiteral("abc 1,5"));
  EXPECT_EQ(edit.text(), QStringLiteral("abc 1,5"));
}

}  // namespace numericedit_test
