// The prompt dialogs of a running test: result codes per button and Escape, the decision box's
// size rules, captions, the list's preselection and what each hands back.
#include "run/promptdialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "tests/main/ui/run/modaldriver.h"

namespace {

using runtest::button;
using runtest::onModal;
using runtest::press;

// Runs the dialog, presses the control (0 = Escape) once it is open and gives its end code.
int runPressing(CRunDialog& dialog, int id) {
  // The watcher must be set up before DoModal, which does not return until the dialog has ended.
  // The press then happens from within the dialog's own event loop.
  onModal([id](QWidget* shown) { press(shown, id); });
  return dialog.DoModal();
}

// One row of the result table. The end code and the member are kept apart because a dialog can end
// with the same code for different buttons.
struct ResultCase {
  const char* name;
  // A factory instead of a ready dialog, so each row runs on a fresh one and no result carries
  // over from the row before.
  std::function<std::unique_ptr<CRunDialog>()> make;
  int control;  // 0 = Escape
  int code;     // what DoModal gives
  int result;   // m_nResult afterwards, -1 where the dialog has none
};

// Gives a factory for one dialog type. The pointer to the concrete type turns into a pointer to
// the base when the function object returns it, so all rows share one signature.
template <typename T>
std::function<std::unique_ptr<CRunDialog>()> maker() {
  return [] { return std::make_unique<T>(); };
}

// Tries the three dialog types that keep a result, one after the other. A dialog that is none of
// them gives -1, which no row expects from a real result, as those run from 0 to 3.
int resultMember(CRunDialog& dialog) {
  if (auto* d = qobject_cast<CDecisionDlg*>(&dialog)) return d->m_nResult;
  if (auto* d = qobject_cast<CDecisionDlg3Btn*>(&dialog)) return d->m_nResult;
  if (auto* d = qobject_cast<CListBoxMsg*>(&dialog)) return d->m_nResult;
  return -1;
}

TEST(PromptDialogs, ResultCodesPerButtonAndEscape) {
  // The list needs entries of its own, because OK on an empty list leaves the result at 0. With
  // two entries the first is preselected, so OK gives 1.
  auto list = [] {
    auto dialog = std::make_unique<CListBoxMsg>();
    dialog->m_szEntries = {QStringLiteral("A"), QStringLiteral("B")};
    return std::unique_ptr<CRunDialog>(std::move(dialog));
  };
  // In the decision dialogs every button ends with code 1 and the member tells which it was: 1 for
  // left, 2 for right and 3 for middle. Escape ends with 2 and leaves the member at 0. The same
  // control id can mean different codes: 1026 ends a decision with 1 but the IMEI comparison with
  // 5.
  const ResultCase cases[] = {
      {"input OK", maker<CMsgDlg>(), 1, 1, -1},
      {"input Cancel", maker<CMsgDlg>(), 2, 2, -1},
      {"input Escape", maker<CMsgDlg>(), 0, 2, -1},
      {"retry OK", maker<CMsgRetryDlg>(), 1, 1, -1},
      {"retry Cancel", maker<CMsgRetryDlg>(), 2, 2, -1},
      {"retry Last IMEI", maker<CMsgRetryDlg>(), 4, 4, -1},
      {"decision YES", maker<CDecisionDlg>(), 1, 1, 1},
      {"decision NO", maker<CDecisionDlg>(), 1026, 1, 2},
      {"decision Escape", maker<CDecisionDlg>(), 0, 2, 0},
      {"three left", maker<CDecisionDlg3Btn>(), 1, 1, 1},
      {"three middle", maker<CDecisionDlg3Btn>(), 2184, 1, 3},
      {"three right", maker<CDecisionDlg3Btn>(), 1026, 1, 2},
      {"three Escape", maker<CDecisionDlg3Btn>(), 0, 2, 0},
      {"list OK", list, 1, 1, 1},
      {"list Cancel", list, 2, 2, 0},
      {"list Escape", list, 0, 2, 0},
      {"IMEI continue", maker<CIMEICompare>(), 1, 1, -1},
      {"IMEI stop", maker<CIMEICompare>(), 2, 2, -1},
      {"IMEI swap", maker<CIMEICompare>(), 1026, 5, -1},
      {"IMEI Escape", maker<CIMEICompare>(), 0, 2, -1},
      {"missing option OK", maker<CMissingOptions>(), 1, 1, -1},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CRunDialog> dialog = c.make();
    EXPECT_EQ(runPressing(*dialog, c.control), c.code);
    EXPECT_EQ(resultMember(*dialog), c.result);
  }
}

TEST(PromptDialogs, InputCaptionsMaskAndAnswer) {
  struct Case {
    bool password;
    const char* caption;
    QLineEdit::EchoMode echo;
  } cases[] = {
      {false, "INPUT          ID: 7", QLineEdit::Normal},
      {true, "Enter current password!", QLineEdit::Password},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    CMsgDlg dialog;
    dialog.m_strIdentifier = QStringLiteral("ID: 7");
    dialog.m_bPassword = c.password;
    dialog.m_strPrompt = QStringLiteral("Enter IMEI");
    QString caption, prompt;
    // Starts at a mode that neither row expects, so a value that was never read cannot pass.
    QLineEdit::EchoMode echo = QLineEdit::NoEcho;
    int maxLength = 0;
    onModal([&](QWidget* shown) {
      caption = shown->windowTitle();
      prompt = shown->findChild<QPlainTextEdit*>("1015")->toPlainText();
      auto* input = shown->findChild<QLineEdit*>("1014");
      echo = input->echoMode();
      maxLength = input->maxLength();
      // The keys go straight to the entry, so this does not depend on which control has the focus.
      QTest::keyClicks(input, QStringLiteral("35123"));
      press(shown, 1);
    });
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(caption, QLatin1String(c.caption));
    EXPECT_EQ(prompt, QStringLiteral("Enter IMEI"));
    EXPECT_EQ(echo, c.echo);
    EXPECT_EQ(maxLength, 80);
    // The typed text is read after the dialog has ended, so it must have been handed over to the
    // member by then.
    EXPECT_EQ(dialog.m_strInput, QStringLiteral("35123"));
  }
  // The retry prompt is never masked and always carries the identifier.
  CMsgRetryDlg retry;
  // Set on purpose to show that the retry dialog ignores it: the caption and the echo mode stay
  // those of a plain input.
  retry.m_bPassword = true;
  retry.m_strIdentifier = QStringLiteral("ID: 7");
  QString caption;
  QLineEdit::EchoMode echo = QLineEdit::NoEcho;
  onModal([&](QWidget* shown) {
    caption = shown->windowTitle();
    echo = shown->findChild<QLineEdit*>("1014")->echoMode();
    press(shown, 2);
  });
  retry.DoModal();
  EXPECT_EQ(caption, QStringLiteral("INPUT          ID: 7"));
  EXPECT_EQ(echo, QLineEdit::Normal);
}

// Drawn and active, as a user sees it: a repaint gives the entry the focus, yet a mouse click on a
// button (which redraws the button pressed) still counts.
TEST(PromptDialogs, InputEntryTakesTheFocusOnRepaintAndButtonsTakeAClick) {
  struct Case {
    const char* name;
    bool retry;
    int control;
    int code;
  } cases[] = {{"OK", false, 1, 1}, {"Cancel", false, 2, 2}, {"Last IMEI", true, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The retry dialog is also an input dialog, so both fit the same pointer, and just the retry
    // form has the button with id 4.
    std::unique_ptr<CMsgDlg> dialog = c.retry ? std::make_unique<CMsgRetryDlg>() : std::make_unique<CMsgDlg>();
    bool entryFocused = false;
    onModal([&](QWidget* shown) {
      // An entry has the focus only in an active window, so this wait comes first. If it fails,
      // the assertion leaves just this action; the watcher then reports the dialog as still open
      // and closes it.
      ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
      // Moves the focus away from the entry first. Otherwise the check below would pass even if
      // the repaint did nothing.
      button(shown, c.control)->setFocus();
      // repaint() draws at once instead of queueing the work, so the focus can be read on the next
      // line.
      shown->repaint();
      entryFocused = shown->findChild<QLineEdit*>("1014")->hasFocus();
      // A real press and release, unlike the click() used elsewhere. The button is redrawn while
      // it is held down, and the focus moving to the entry at that point must not swallow the
      // click.
      QTest::mouseClick(button(shown, c.control), Qt::LeftButton);
    });
    EXPECT_EQ(dialog->DoModal(), c.code);
    EXPECT_TRUE(entryFocused);
  }
}

TEST(PromptDialogs, DecisionBoxSizeRules) {
  struct Case {
    const char* name;
    QString text;
    bool infoOnly;
    // The extra height for the text. It steps from 20 to 40 between 69 and 70 characters and is 0
    // for a short text. Three line feeds give 60 for a text of 206 characters.
    int h;
  } cases[] = {
      {"70 characters", QString(70, QLatin1Char('x')), false, 40},
      {"69 characters", QString(69, QLatin1Char('x')), false, 20},
      {"short", QStringLiteral("Is the display on?"), false, 0},
      {"three line feeds", QStringLiteral("a\nb\nc\n") + QString(200, QLatin1Char('x')), false, 60},
      {"information", QString(70, QLatin1Char('x')), true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checks the rule by itself first, so a failure here can be told from a failure in the layout
    // that uses it.
    EXPECT_EQ(CDecisionDlg::heightStep(c.text), c.h);
    CDecisionDlg dialog;
    dialog.m_strText = c.text;
    dialog.m_bInfoOnly = c.infoOnly;
    dialog.m_strIdentifier = QStringLiteral("ID: 7");
    QSize size, textSize;
    QPoint yes, no;
    QString caption, yesText;
    // Starts as true so that the information row passes only when the action has really found the
    // button hidden.
    bool noVisible = true;
    onModal([&](QWidget* shown) {
      size = shown->size();
      textSize = shown->findChild<QLabel*>("1148")->size();
      yes = button(shown, 1)->pos();
      no = button(shown, 1026)->pos();
      // Visibility must be read while the dialog is open, since the controls of a closed window
      // all count as hidden.
      noVisible = button(shown, 1026)->isVisible();
      yesText = button(shown, 1)->text();
      caption = shown->windowTitle();
      press(shown, 1);
    });
    dialog.DoModal();
    // The step is added to the box, to the text and to the buttons' position alike. For 70
    // characters it is 40, so the box is 160 high, the text 60, and the buttons sit at 98.
    EXPECT_EQ(size, QSize(286, c.h + 120));
    EXPECT_EQ(textSize, QSize(255, c.h + 20));
    // An information box has one button: it moves from x 25 to x 101 and says CONTINUE, and the
    // other is hidden. The hidden button's position is left unchecked.
    if (c.infoOnly) {
      EXPECT_EQ(yes, QPoint(101, c.h + 58));
      EXPECT_FALSE(noVisible);
      EXPECT_EQ(yesText, QStringLiteral("CONTINUE"));
      EXPECT_EQ(caption, QStringLiteral("Information    ID: 7"));
    } else {
      EXPECT_EQ(yes, QPoint(25, c.h + 58));
      EXPECT_EQ(no, QPoint(180, c.h + 58));
      EXPECT_TRUE(noVisible);
      EXPECT_EQ(yesText, QStringLiteral("&YES"));
      EXPECT_EQ(caption, QStringLiteral("Decision    ID: 7"));
    }
  }
}

TEST(PromptDialogs, ButtonTextsReplaceTheTemplatesOnlyWhenGiven) {
  CDecisionDlg decision;
  // Just one of the two texts is given, so the same run shows both a replaced button and one that
  // keeps its template text.
  decision.m_strNoText = QStringLiteral("Retry");
  QString yes, no;
  onModal([&](QWidget* shown) {
    yes = button(shown, 1)->text();
    no = button(shown, 1026)->text();
    press(shown, 0);
  });
  decision.DoModal();
  EXPECT_EQ(yes, QStringLiteral("&YES"));
  EXPECT_EQ(no, QStringLiteral("Retry"));

  CDecisionDlg3Btn three;
  three.m_strMiddleText = QStringLiteral("Later");
  three.m_strRightText = QStringLiteral("Never");
  QString left, middle, right;
  onModal([&](QWidget* shown) {
    left = button(shown, 1)->text();
    middle = button(shown, 2184)->text();
    right = button(shown, 1026)->text();
    press(shown, 0);
  });
  three.DoModal();
  EXPECT_EQ(left, QStringLiteral("OK"));
  EXPECT_EQ(middle, QStringLiteral("Later"));
  EXPECT_EQ(right, QStringLiteral("Never"));
}

TEST(PromptDialogs, ListPreselectionChoiceAndEmptyList) {
  struct Case {
    const char* name;
    std::vector<QString> entries;
    QString preselect;
    int pick;  // index chosen before OK, -1 to leave the preselection
    // Counted from 1, unlike the pick above, which counts from 0: picking index 1 gives result 2.
    // A result of 0 means that nothing was selected.
    int result;
    QString selected;
  } cases[] = {
      {"first preselected", {"Alpha", "Beta", "Gamma"}, "", -1, 1, "Alpha"},
      {"preselect by prefix, any case", {"Alpha", "Beta", "Gamma"}, "gam", -1, 3, "Gamma"},
      {"preselect matching nothing", {"Alpha", "Beta"}, "Zulu", -1, 1, "Alpha"},
      {"chosen entry", {"Alpha", "Beta", "Gamma"}, "", 1, 2, "Beta"},
      {"empty list", {}, "", -1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CListBoxMsg dialog;
    dialog.m_szEntries = c.entries;
    dialog.m_strPreselect = c.preselect;
    dialog.m_strIdentifier = QStringLiteral("ID: 7");
    QString caption;
    onModal([&](QWidget* shown) {
      caption = shown->windowTitle();
      // With -1 the list is left alone, so the result shows what the dialog preselected by itself.
      // "gam" finds "Gamma" by its beginning whatever the case, and a text that matches nothing
      // falls back to the first entry.
      if (c.pick >= 0) shown->findChild<QComboBox*>("1057")->setCurrentIndex(c.pick);
      press(shown, 1);
    });
    // OK ends with 1 even for an empty list, so a caller has to look at the result member to know
    // whether an entry was chosen.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.m_nResult, c.result);
    EXPECT_EQ(dialog.m_strSelected, c.selected);
    EXPECT_EQ(caption, QStringLiteral("Listbox    ID: 7"));
  }
  CListBoxMsg captioned;
  // A caption of the caller's own takes the place of the word Listbox. No identifier is set for
  // this dialog.
  captioned.m_strCaption = QStringLiteral("Power class");
  QString caption;
  onModal([&](QWidget* shown) {
    caption = shown->windowTitle();
    press(shown, 2);
  });
  captioned.DoModal();
  EXPECT_EQ(caption, QStringLiteral("Power class"));
}

TEST(PromptDialogs, ImeiAndMissingOptionTexts) {
  CIMEICompare imei;
  imei.m_strPhoneImei = QStringLiteral("351234567890123");
  imei.m_strScannedImei = QStringLiteral("351234567890999");
  QString phone, scanned, message;
  onModal([&](QWidget* shown) {
    phone = shown->findChild<QLabel*>("1278")->text();
    scanned = shown->findChild<QLabel*>("1279")->text();
    message = shown->findChild<QLabel*>("2128")->text();
    press(shown, 1);
  });
  imei.DoModal();
  EXPECT_EQ(phone, QStringLiteral("351234567890123"));
  EXPECT_EQ(scanned, QStringLiteral("351234567890999"));
  // No message was set on the dialog, so the label must show the default one.
  EXPECT_EQ(message, QString::fromLatin1(CIMEICompare::kDefaultMessage));

  CMissingOptions missing;
  missing.m_strIdentifier = QStringLiteral("ID: 7");
  missing.m_strOptions = QStringLiteral("B-Option WCDMA");
  missing.m_strInstrument = QStringLiteral("T610");
  missing.m_strSerialNumber = QStringLiteral("100234");
  QString caption, header, text;
  QStringList rows;
  onModal([&](QWidget* shown) {
    caption = shown->windowTitle();
    auto* list = shown->findChild<QTreeWidget*>("1274");
    header = list->headerItem()->text(0);
    // Collects every top-level row, so the comparison below also fails on a surplus or blank row.
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
    text = shown->findChild<QLabel*>("2162")->text();
    press(shown, 1);
  });
  missing.DoModal();
  EXPECT_EQ(caption, QStringLiteral("Option not available    ID: 7"));
  EXPECT_EQ(header, QStringLiteral("Info"));
  EXPECT_EQ(rows, QStringList{QStringLiteral("B-Option WCDMA")});
  EXPECT_EQ(text, QStringLiteral("For performing the selected test the following option(s) needs to be enabled for the "
                                 "connected T610 with the serial number 100234."));
  // The sentence is built from the instrument and the serial number and is also kept in the
  // member, where it must match what the label showed.
  EXPECT_EQ(missing.m_strText, text);
}

TEST(PromptDialogs, CentredOnTheOpenCompactWindow) {
  QWidget compact;
  compact.setGeometry(600, 400, 200, 300);
  // The window has to be open when the dialog starts, because the dialog is placed over its
  // current position.
  compact.show();
  CDecisionDlg dialog;
  dialog.m_pCompactWindow = &compact;
  QPoint centre;
  onModal([&](QWidget* shown) {
    centre = shown->frameGeometry().center();
    press(shown, 1);
  });
  dialog.DoModal();
  // Both centres are taken from the outer frames, so title bars do not shift the result. The
  // length is the sum of the horizontal and vertical distance, and 2 leaves room for rounding to
  // whole pixels.
  EXPECT_LE((centre - compact.frameGeometry().center()).manhattanLength(), 2);
}

}  // namespace
