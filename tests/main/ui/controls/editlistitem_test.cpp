// The Edit dialog of the typed setting rows: the checks of its OK and what it hands back.
#include "controls/editlistitem.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "tests/main/ui/run/modaldriver.h"

namespace {

using runtest::onModal;
using runtest::press;

// The dialog's inputs bear their control number in decimal as object name. The id must be that of
// a QLineEdit the tested mode has, since findChild gives null otherwise and the callers use the
// result directly.
QLineEdit* field(QWidget* dialog, int id) { return dialog->findChild<QLineEdit*>(QString::number(id)); }

TEST(EditListItem, IntegersOutsideTheirRangesAreRefusedUntilAnAcceptedOne) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  EditRequest request;
  request.caption = "Edit BCC";
  request.mode = typedrows::kInteger;
  request.value = 1;
  request.range.min = 0;
  request.range.max = 63;
  bool stayedOpen = false;
  // The driver has to be armed before Edit is called, because Edit returns only after the dialog
  // has been closed.
  onModal([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit BCC"));
    EXPECT_EQ(field(dialog, CEditListItem::kInteger)->text(), QStringLiteral("1"));
    field(dialog, CEditListItem::kInteger)->setText(QStringLiteral("70"));
    press(dialog, 1);
    // 70 lies above the maximum of 63, so this OK must leave the dialog open. Visibility is noted
    // here, as the dialog can no longer be asked once Edit has returned.
    stayedOpen = dialog->isVisible();
    field(dialog, CEditListItem::kInteger)->setText(QStringLiteral("7"));
    press(dialog, 1);
  });
  ASSERT_TRUE(CEditListItem::Edit(request, nullptr));
  EXPECT_TRUE(stayedOpen);
  // One box for 70 and none for 7.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The text is compared whole, including the run of 17 spaces at its end.
  EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("Edit BCC:\n\nInsert a value between 0 and 63") + QString(17, QLatin1Char(' ')));
  EXPECT_EQ(request.value, 7);
}

TEST(EditListItem, ChoicesAreListedByNumberAndTheChosenOneComesFirst) {
  EditRequest request;
  request.caption = "Edit X";
  request.mode = typedrows::kChoice;
  request.choices = "10,2,1";
  QStringList shown;
  QString selected;
  onModal([&](QWidget* dialog) {
    auto* list = dialog->findChild<QComboBox*>(QString::number(CEditListItem::kChoices));
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    selected = list->currentText();
    list->setCurrentIndex(1);
    press(dialog, 1);
  });
  ASSERT_TRUE(CEditListItem::Edit(request, nullptr));
  // The order is numeric: sorted as text, "10" would come before "2".
  EXPECT_EQ(shown, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("10")}));
  EXPECT_EQ(selected, QStringLiteral("10"));
  // The first entry of the string is the selected one. Index 1 of 1, 2, 10 is "2", so it moves to
  // the front and the others follow in numeric order, giving "2,1,10".
  EXPECT_EQ(request.choices, "2,1,10");
  EXPECT_EQ(request.text, "2");
}

TEST(EditListItem, RealNumbersAreCheckedAsTypedAndPasswordsMasked) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  EditRequest request;
  request.caption = "Edit Offset";
  request.mode = typedrows::kReal;
  request.text = "0.5";
  request.realMinimum = -10;
  request.realMaximum = 10;
  onModal([&](QWidget* dialog) {
    // 10.5 exceeds the maximum of 10 and costs one box. 1.234 is accepted and handed back with its
    // three decimals, although the message shows the limits with two.
    field(dialog, CEditListItem::kText)->setText(QStringLiteral("10.5"));
    press(dialog, 1);
    field(dialog, CEditListItem::kText)->setText(QStringLiteral("1.234"));
    press(dialog, 1);
  });
  ASSERT_TRUE(CEditListItem::Edit(request, nullptr));
  EXPECT_EQ(request.text, "1.234");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("Edit Offset:\nInsert a value between -10.00 and 10.00")));

  EditRequest password;
  password.mode = typedrows::kPassword;
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  onModal([&](QWidget* dialog) {
    echo = field(dialog, CEditListItem::kText)->echoMode();
    // Button 2 is Cancel, for which Edit returns false.
    press(dialog, 2);
  });
  EXPECT_FALSE(CEditListItem::Edit(password, nullptr));
  EXPECT_EQ(echo, QLineEdit::Password);
}

// The caption fits the title bar: a long one widens the dialog, its inputs grow with it and the
// buttons stay centred; a short one keeps the template's width.
TEST(EditListItem, TheDialogIsWideEnoughForItsCaption) {
  struct Case {
    const char* caption;
    bool widened;
  };
  const Case cases[] = {{"Edit BCC", false}, {"Edit Report Summary Storage", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EditRequest request;
    request.caption = c.caption;
    request.mode = typedrows::kChoice;
    request.choices = "1,Fixed csv file,Never";
    onModal([&](QWidget* dialog) {
      EXPECT_GE(dialog->width(), rundialog::captionWidth(dialog));
      EXPECT_EQ(dialog->width() > dlu::toPixelsX(186), c.widened);
      auto* list = dialog->findChild<QComboBox*>(QString::number(CEditListItem::kChoices));
      // QRect::right() is left plus width minus 1, hence the extra 1. In a dialog 300 wide, a list
      // at 10 with width 280 has right 289, which leaves 10 on both sides.
      EXPECT_NEAR(dialog->width() - list->geometry().right() - 1, list->x(), 2) << "the list spans the dialog";
      const QRect ok = dialog->findChild<QPushButton*>(QStringLiteral("1"))->geometry();
      const QRect cancel = dialog->findChild<QPushButton*>(QStringLiteral("2"))->geometry();
      // The middle between the outer edges of the two buttons is compared with the middle of the
      // dialog, with 2 pixels allowed for rounding.
      EXPECT_NEAR((ok.left() + cancel.right()) / 2.0, dialog->width() / 2.0, 2.0);
      press(dialog, 2);
    });
    EXPECT_FALSE(CEditListItem::Edit(request, nullptr));
  }
}

}  // namespace
