// The generic step editor: the input of each mode, the range checks on OK and the choice list.
#include "editor/edittestscript.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "common/boxservice.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/main/ui/findcontrol.h"

namespace {

using runtest::onModal;
using runtest::press;

using uitest::control;

// One dialog class serves several kinds of value, and m_nMode picks the input. Modes 1 and 5 share
// field 1100, with 5 hiding what is typed; modes 2 and -1 show no input at all.
TEST(EditTestScript, EachModeShowsItsInput) {
  struct Case {
    int mode;
    int shown;  // 0: none
  };
  const Case cases[] = {{0, 1099}, {1, 1100}, {2, 0}, {3, 1101}, {4, 1149}, {5, 1100}, {-1, 0}};
  for (const Case& c : cases) {
    // A new dialog for each case, so that nothing shown for one mode can carry over to the next.
    // Its fields are filled before DoModal, which opens the window.
    CEditTestScript dialog;
    dialog.m_nMode = c.mode;
    dialog.m_strTitle = QStringLiteral("WAIT");
    dialog.m_strDescription = QStringLiteral("Waits");
    dialog.m_strValueLabel = QStringLiteral("Time:");
    onModal([&](QWidget* d) {
      EXPECT_EQ(d->windowTitle(), "WAIT");
      EXPECT_EQ(control<QLabel>(d, 1273)->text(), "Waits");
      EXPECT_EQ(control<QLabel>(d, 1292)->text(), "Time:");
      // The four inputs exist in every mode and differ only in visibility, so each is looked up
      // and compared with the one expected.
      for (int id : {1099, 1100, 1101, 1149})
        EXPECT_EQ(d->findChild<QWidget*>(QString::number(id))->isVisible(), id == c.shown) << c.mode << " " << id;
      if (c.mode == 5) {
        EXPECT_EQ(control<QLineEdit>(d, 1100)->echoMode(), QLineEdit::Password);
      }
      // Button 2 is Cancel, and DoModal gives back the id of the button that closed the dialog.
      press(d, 2);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
  }
}

// The accepted values are 1 to 10 and, as one further range, 20. Low and high of that range are
// equal, which makes the message speak of a single value.
TEST(EditTestScript, IntegerRangeWithFurtherRangesIsCheckedOnOk) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CEditTestScript dialog;
  dialog.m_nMode = 0;
  dialog.m_strTitle = QStringLiteral("WAIT");
  dialog.m_nValue = 5;
  dialog.m_nMin = 1;
  dialog.m_nMax = 10;
  dialog.m_nExtraRanges = 1;
  dialog.m_nLows[0] = dialog.m_nHighs[0] = 20;
  onModal([&](QWidget* d) {
    auto* field = control<QLineEdit>(d, 1099);
    EXPECT_EQ(field->text(), "5");
    // 15 lies above the first range and below the second, so it must fail both.
    field->setText(QStringLiteral("15"));
    press(d, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The runs of 17 and 24 blanks belong to the message and are compared exactly.
    EXPECT_EQ(boxes.boxes[0].text, "WAIT:\n\nInsert a value between 1 and 10" + QString(17, QLatin1Char(' ')) +
                                       "\n    or   value         20" + QString(24, QLatin1Char(' ')));
    EXPECT_TRUE(d->isVisible());
    // Text that is no number is refused like a number out of range: another box, and the dialog
    // stays open.
    field->setText(QStringLiteral("abc"));
    press(d, 1);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(d->isVisible());
    field->setText(QStringLiteral("20"));
    press(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.m_nValue, 20);
}

// The start value 12.5 is already above the maximum, so OK is refused without any typing. The
// limits 0 and 12 appear as 0.00 and 12.00.
TEST(EditTestScript, RealRangeRefusesWithTwoDecimals) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CEditTestScript dialog;
  dialog.m_nMode = 4;
  dialog.m_strTitle = QStringLiteral("POW_VOLT");
  dialog.m_dMin = 0.0;
  dialog.m_dMax = 12.0;
  dialog.m_dValue = 12.5;
  onModal([&](QWidget* d) {
    press(d, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "POW_VOLT:\nInsert a value between 0.00 and 12.00" + QString(17, QLatin1Char(' ')));
    control<QLineEdit>(d, 1149)->setText(QStringLiteral("11.5"));
    press(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.m_dValue, 11.5);
}

// The list is shown sorted with the current choice preselected. OK then moves the chosen entry to
// the front of m_strChoices and leaves the others in sorted order: SPEECH, HSDPA-LOOPBACK,
// LOOPBACK.
TEST(EditTestScript, ChoiceListIsSortedAndTheChosenEntryComesFirst) {
  CEditTestScript dialog;
  dialog.m_nMode = 3;
  dialog.m_strChoices = QStringLiteral("LOOPBACK,SPEECH,HSDPA-LOOPBACK");
  dialog.m_strCurrentChoice = QStringLiteral("SPEECH");
  onModal([&](QWidget* d) {
    auto* list = control<QComboBox>(d, 1101);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "HSDPA-LOOPBACK");
    EXPECT_EQ(list->itemText(1), "LOOPBACK");
    EXPECT_EQ(list->currentText(), "SPEECH");
    press(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_TRUE(dialog.choiceChosen());
  EXPECT_EQ(dialog.m_strChoices, "SPEECH,HSDPA-LOOPBACK,LOOPBACK");
  EXPECT_EQ(dialog.m_strText, "SPEECH");

  // A current choice that is not in the list selects nothing. OK still closes the dialog with 1,
  // so the caller has to ask choiceChosen to tell the two outcomes apart.
  CEditTestScript none;
  none.m_nMode = 3;
  none.m_strChoices = QStringLiteral("LOOPBACK,SPEECH");
  none.m_strCurrentChoice = QStringLiteral("NONE");
  onModal([&](QWidget* d) {
    EXPECT_EQ(control<QComboBox>(d, 1101)->currentIndex(), -1);
    press(d, 1);
  });
  EXPECT_EQ(none.DoModal(), 1);
  EXPECT_FALSE(none.choiceChosen());
  EXPECT_EQ(none.m_strChoices, "LOOPBACK,SPEECH");
}

}  // namespace
