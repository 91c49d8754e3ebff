// The run's operator in the windows: each call opens its dialog and gives back what the operator
// interface says; boxes go through the box service titled "T55X Talvir".
#include "run/qtrunoperator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "RunController.h"
#include "common/boxservice.h"
#include "tests/main/engine/recording_display.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::button;
using runtest::onModal;
using runtest::press;

// A host with the least the operator needs: a fixed identifier and an optional compact window. The
// main window and the assign dialog stay unset, and the tests that need them add them to the
// returned copy.
RunDialogHost host(QWidget* compact = nullptr) {
  RunDialogHost result;
  result.identifierText = [] { return QStringLiteral("ID: 7"); };
  result.compactWindow = [compact] { return compact; };
  return result;
}

TEST(QtRunOperator, BoxesGoThroughTheBoxService) {
  RecordingBoxService boxes;
  // Puts the recording service in place until the test ends, so no real box opens. It is declared
  // after the service it refers to and therefore ends before it.
  BoxServiceScope scope(boxes);
  QtRunOperator op(host());
  const std::pair<RunOperator::Icon, unsigned> icons[] = {{RunOperator::Icon::Information, win::MB_ICONINFORMATION},
                                                          {RunOperator::Icon::Error, win::MB_ICONERROR},
                                                          {RunOperator::Icon::Stop, win::MB_ICONSTOP},
                                                          {RunOperator::Icon::Warning, win::MB_ICONWARNING}};
  // The operator takes 8-bit text, where é is the single byte E9. The check below expects the
  // proper letter in the box, so the byte must be converted and not passed on as it is.
  for (auto [icon, style] : icons) op.messageBox("Caf\xE9 closed", icon);
  ASSERT_EQ(boxes.boxes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(boxes.boxes[i].text, QString::fromUtf8("Café closed"));
    EXPECT_EQ(boxes.boxes[i].caption, QStringLiteral("T55X Talvir"));
    EXPECT_EQ(boxes.boxes[i].style, win::MB_OK | icons[i].second);
  }
  // The recorded boxes are answered in this order: the first question gets OK and gives true, the
  // second gets Cancel and gives false.
  boxes.answers = {win::IDOK, win::IDCANCEL};
  EXPECT_TRUE(op.okCancelBox("Retry?"));
  EXPECT_FALSE(op.okCancelBox("Retry?"));
  EXPECT_EQ(boxes.boxes.back().style, win::MB_OKCANCEL | win::MB_ICONERROR);
}

TEST(QtRunOperator, InputPromptsAndTheirAnswers) {
  // Records the log during all the prompts, so the end of the test can search it for what was
  // typed.
  testsupport::LogCapture log;
  QtRunOperator op(host());
  struct Case {
    const char* name;
    // Decides which dialog opens: an empty value gives the plain input, 135, and any of the values
    // here that is not empty gives 282, which has the extra button for the last value.
    std::string lastValue;
    bool password;
    int control;
    RunOperator::Input::Button button;
    std::string text;
    const char* dialogId;
  } cases[] = {
      {"plain OK", "", false, 1, RunOperator::Input::Button::Ok, "S3cr\xE9t", "135"},
      {"plain Cancel", "", false, 2, RunOperator::Input::Button::Cancel, "", "135"},
      {"password OK", "", true, 1, RunOperator::Input::Button::Ok, "S3cr\xE9t", "135"},
      {"last value OK", "351234", false, 1, RunOperator::Input::Button::Ok, "S3cr\xE9t", "282"},
      {"last value button", "351234", false, 4, RunOperator::Input::Button::LastValue, "", "282"},
      {"last value Escape", "351234", false, 0, RunOperator::Input::Button::Cancel, "", "282"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString id, caption;
    QLineEdit::EchoMode echo = QLineEdit::NoEcho;
    onModal([&](QWidget* shown) {
      id = shown->objectName();
      caption = shown->windowTitle();
      auto* input = shown->findChild<QLineEdit*>("1014");
      echo = input->echoMode();
      // The same text is entered in every row, also in those that cancel. An empty answer there
      // proves that the typed text is dropped unless OK was pressed.
      input->insert(QString::fromLatin1("S3cr\xE9t"));
      press(shown, c.control);
    });
    RunOperator::Input input = op.inputBox("Enter IMEI", c.lastValue, c.password);
    EXPECT_EQ(id, QLatin1String(c.dialogId));
    EXPECT_EQ(input.button, c.button);
    // The letter é must come back as the one byte E9, the same 8-bit form in which the operator
    // takes its texts.
    EXPECT_EQ(input.text, c.text);
    EXPECT_EQ(echo, c.password ? QLineEdit::Password : QLineEdit::Normal);
    EXPECT_EQ(caption, c.password ? QStringLiteral("Enter current password!") : QStringLiteral("INPUT          ID: 7"));
  }
  // No typed answer may reach the log, whether it was a password or not. The search uses just the
  // plain letters at the start, which are the same bytes in Latin-1 and in UTF-8, so the encoding
  // of the log does not matter.
  for (const testsupport::LogRecord& record : log.records())
    EXPECT_EQ(record.message.find("S3cr"), std::string::npos) << record.message;
}

TEST(QtRunOperator, DecisionsListAndImeiAnswers) {
  QtRunOperator op(host());
  struct Case {
    const char* name;
    // Kept as a function so that the dialog opens after the watcher has been set up. Calling it
    // while the table is built would block with nothing there to press a button.
    std::function<int()> call;
    int control;
    // What the operator interface gives, which is not always the dialog's own result. A list
    // answers with an index from 0, and with -1 after Cancel or when it was empty. A decision
    // answers 1, 2 or 3 for its buttons and 0 when closed.
    int answer;
  } cases[] = {
      {"decision left", [&] { return op.decisionBox("Display ok?", false, "&YES", "&NO"); }, 1, 1},
      {"decision right", [&] { return op.decisionBox("Display ok?", false, "&YES", "&NO"); }, 1026, 2},
      {"decision closed", [&] { return op.decisionBox("Display ok?", false, "&YES", "&NO"); }, 0, 0},
      {"three middle", [&] { return op.decision3Box("Again?", "Yes", "Later", "No"); }, 2184, 3},
      {"three right", [&] { return op.decision3Box("Again?", "Yes", "Later", "No"); }, 1026, 2},
      {"list OK",
       [&] {
         return op.listBox("Band?", {"GSM900", "DCS1800"});
       },
       1, 0},
      {"list Cancel",
       [&] {
         return op.listBox("Band?", {"GSM900", "DCS1800"});
       },
       2, -1},
      {"list empty OK", [&] { return op.listBox("Band?", {}); }, 1, -1},
      {"IMEI continue", [&] { return op.imeiCompareBox("1", "2", ""); }, 1, 1},
      {"IMEI stop", [&] { return op.imeiCompareBox("1", "2", ""); }, 2, 2},
      {"IMEI swap", [&] { return op.imeiCompareBox("1", "2", ""); }, 1026, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A watcher serves one dialog, so each row sets up its own.
    onModal([&](QWidget* shown) { press(shown, c.control); });
    EXPECT_EQ(c.call(), c.answer);
  }

  // The chosen entry's index; the message-only decision shows CONTINUE alone.
  onModal([&](QWidget* shown) {
    shown->findChild<QComboBox*>("1057")->setCurrentIndex(1);
    press(shown, 1);
  });
  EXPECT_EQ(op.listBox("Band?", {"GSM900", "DCS1800"}), 1);
  QString labels, caption;
  onModal([&](QWidget* shown) {
    // Puts both checks into one string: if the second button were visible, "+NO" would be appended
    // and the comparison with CONTINUE would fail.
    labels = button(shown, 1)->text() + (button(shown, 1026)->isVisible() ? "+NO" : "");
    caption = shown->windowTitle();
    press(shown, 1);
  });
  op.decisionBox("Insert the SIM", true, "", "");
  EXPECT_EQ(labels, QStringLiteral("CONTINUE"));
  EXPECT_EQ(caption, QStringLiteral("Information    ID: 7"));
}

// The coupling hand-over's question: a box with Yes and No and the question icon.
TEST(QtRunOperator, TheYesNoQuestionIsAQuestionBox) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  QtRunOperator op(host());
  // No dialog of the run's own: one that opens is noted and closed.
  QStringList dialogs;
  // A plain timer is used here because the watcher of the other tests fails when no dialog comes,
  // and here none is expected. Should one open, its own event loop lets the timer fire, which
  // closes it and keeps the test from hanging.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialogs << dialog->objectName();
      dialog->reject();
    }
  });
  closer.start(1);
  boxes.answers = {win::IDYES, win::IDNO};
  EXPECT_TRUE(op.yesNoQuestion("There is a different phone connected"));
  EXPECT_FALSE(op.yesNoQuestion("There is a different phone connected"));
  // The names of the dialogs that did open are printed with the failure.
  EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QLatin1Char(' ')).toStdString();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("There is a different phone connected"));
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("T55X Talvir"));
  EXPECT_EQ(boxes.boxes[0].style, win::MB_YESNO | win::MB_ICONQUESTION);
}

// The folder chooser titled with the prompt, opened on the folder's parent with the folder
// selected: the chosen folder, or nothing after Cancel.
TEST(QtRunOperator, TheFolderChooserGivesTheChosenFolder) {
  testsupport::TempDir dir;
  // Writing a file there makes both folders exist, so the chooser has a parent to open and a
  // folder to select.
  dir.write("Results/Today/.keep", "");
  const std::string today = (dir.path() / "Results" / "Today").string();
  QtRunOperator op(host());
  QString title, shownFolder;
  onModal([&](QWidget* shown) {
    auto* chooser = qobject_cast<QFileDialog*>(shown);
    // A failed assertion leaves just this action. The watcher then finds the dialog still open,
    // reports it and closes it.
    ASSERT_NE(chooser, nullptr);
    title = chooser->windowTitle();
    shownFolder = chooser->directory().absolutePath();
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    // Nothing is chosen first, so the answer is the folder that the dialog had selected by itself.
    QMetaObject::invokeMethod(chooser, "accept");
  });
  EXPECT_EQ(op.folderBox("Select Path", today), today);
  EXPECT_EQ(title, QStringLiteral("Select Path"));
  EXPECT_EQ(shownFolder, QString::fromStdString((dir.path() / "Results").string()));
  // Ending the chooser without a choice gives an empty text, not the folder it was opened with.
  onModal([](QWidget* shown) { qobject_cast<QDialog*>(shown)->reject(); });
  EXPECT_EQ(op.folderBox("Select Path", today), "");
}

// While the list, the IMEI comparison or the folder chooser is open, the main window takes the
// technician's clicks (the run's Stop); the dialog opens centred on the main window.
TEST(QtRunOperator, TheMainWindowStaysUsableWhileARunDialogIsOpen) {
  testsupport::TempDir dir;
  QWidget mainWindow;
  mainWindow.setGeometry(100, 100, 640, 480);
  // The button belongs to the main window, which deletes it at the end of the test.
  auto* stop = new QPushButton(QStringLiteral("Stop Test Script"), &mainWindow);
  stop->setGeometry(10, 10, 160, 30);
  int stops = 0;
  QObject::connect(stop, &QPushButton::clicked, [&] { ++stops; });
  // The window must be shown before the click below, which goes to its native window handle.
  mainWindow.show();
  RunDialogHost withWindow = host();
  // Set before the operator is built from this host. The dialogs are centred on this window and
  // must leave it usable.
  withWindow.mainWindow = &mainWindow;
  QtRunOperator op(withWindow);
  struct Case {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"list", [&] { op.listBox("Band?", {"GSM900"}); }},
      {"IMEI", [&] { op.imeiCompareBox("1", "2", ""); }},
      {"folder", [&] { op.folderBox("Select Path", dir.path().string()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted afresh for each dialog, so a click that came through for an earlier one cannot hide
    // a block in this one.
    stops = 0;
    QPoint offset;
    onModal([&](QWidget* shown) {
      // Through the window system, as the technician's click comes: a modal block holds it there.
      QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        stop->mapTo(&mainWindow, stop->rect().center()));
      // Measured while the dialog is still open, from the outer frames of both windows.
      offset = shown->frameGeometry().center() - mainWindow.frameGeometry().center();
      // The three dialogs have different buttons, so they are ended in the one way they share.
      qobject_cast<QDialog*>(shown)->reject();
    });
    c.call();
    // Exactly one click has to arrive. A dialog that blocked the whole application would leave the
    // count at 0.
    EXPECT_EQ(stops, 1) << "the click did not reach the main window";
    EXPECT_LE(offset.manhattanLength(), 4) << "not centred on the main window";
  }
}

TEST(QtRunOperator, PictureKindsOpenTheirDialogs) {
  QtRunOperator op(host());
  // Each kind of request paired with the id of the dialog it must open. The requests name no
  // picture files, as this test is about the choice of dialog alone.
  const std::pair<RunOperator::Pictures::Kind, const char*> kinds[] = {
      {RunOperator::Pictures::Kind::Single, "140"},
      {RunOperator::Pictures::Kind::Two, "247"},
      {RunOperator::Pictures::Kind::Instruction, "264"},
      {RunOperator::Pictures::Kind::InstructionCompact, "273"},
  };
  for (auto [kind, id] : kinds) {
    SCOPED_TRACE(id);
    RunOperator::Pictures request;
    request.kind = kind;
    request.text = "Maker X100";
    request.secondText = "Press the power key";
    QString shown;
    onModal([&](QWidget* dialog) {
      shown = dialog->objectName();
      press(dialog, 1);
    });
    op.pictureBox(request);
    EXPECT_EQ(shown, QLatin1String(id));
  }
}

TEST(QtRunOperator, MissingOptionAndAssignment) {
  QtRunOperator op(host());
  QString text;
  onModal([&](QWidget* shown) {
    text = shown->findChild<QLabel*>("2162")->text();
    press(shown, 1);
  });
  // The instrument and the serial number are passed next to each other as plain texts, so the
  // sentence checked below also shows that they were not swapped.
  op.missingOptionBox("B-Option", "T610", "100234");
  EXPECT_TRUE(text.contains(QStringLiteral("connected T610 with the serial number 100234.")));

  // Without an assign dialog in the host there is no answer at all, and none is waited for: no
  // watcher is set up, so a dialog opening here would block the test.
  EXPECT_FALSE(op.assignBox("35123456", {"Maker"}, "", "").has_value());
  RunDialogHost withAssign = host();
  std::string seenTac;
  // Stands for the window that would ask the technician. It notes the number it was given, so the
  // test can show that the operator passes it on and returns the answer unchanged.
  withAssign.assignDialog = [&](const std::string& tac, const std::vector<std::string>&, const std::string&,
                                const std::string&) -> std::optional<std::string> {
    seenTac = tac;
    return std::string("X100");
  };
  QtRunOperator assigning(withAssign);
  EXPECT_EQ(assigning.assignBox("35123456", {"Maker"}, "", ""), std::optional<std::string>("X100"));
  EXPECT_EQ(seenTac, "35123456");
}

TEST(QtRunOperator, ListPromptGuardBoxesOfTheRun) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  QtRunOperator op(host());
  enginetest::RecordingDisplay display;
  // Built last, after the operator and the display that it works with, so it is also the first of
  // them to go.
  RunController run(op, display);
  run.state.scriptRunning = 1;

  std::string tooMany;
  // The entries are joined by "~" into one text. 10000 of them is one more than the list accepts.
  for (int i = 0; i < 10000; ++i) tooMany += (i ? "~" : "") + std::to_string(i);
  std::string answer = "unchanged";
  run.AskListChoice("Pick", tooMany, &answer);
  // The second entry has 51 characters, one more than allowed. No watcher is set up for either
  // call, as both must be refused with a box before a list opens.
  run.AskListChoice("Pick", "a~" + std::string(51, 'x'), &answer);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Too many Arguments"));
  EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("String is Too big"));
  for (const auto& box : boxes.boxes) {
    EXPECT_EQ(box.caption, QStringLiteral("T55X Talvir"));
    EXPECT_EQ(box.style, win::MB_OK | win::MB_ICONSTOP);
  }
  // A refused list must leave the caller's text as it was.
  EXPECT_EQ(answer, "unchanged");

  // 9999 entries of 50 characters are shown, in order, and the chosen one comes back.
  std::string most;
  // The largest list that is accepted. Counting from 10000 keeps the number at five digits, so
  // each entry has 45 + 5 = 50 characters, and the last one, for i = 9998, ends in 19998.
  for (int i = 0; i < 9999; ++i) most += (i ? "~" : "") + std::string(45, 'e') + std::to_string(10000 + i);
  int count = 0;
  QString last;
  onModal([&](QWidget* shown) {
    auto* list = shown->findChild<QComboBox*>("1057");
    count = list->count();
    last = list->itemText(count - 1);
    // Choosing the last entry shows that the far end of the list can be reached and comes back
    // whole.
    list->setCurrentIndex(count - 1);
    press(shown, 1);
  });
  run.AskListChoice("Pick", most, &answer);
  EXPECT_EQ(count, 9999);
  EXPECT_EQ(last, QString(45, QLatin1Char('e')) + QStringLiteral("19998"));
  EXPECT_EQ(answer, std::string(45, 'e') + "19998");
  // Still the two boxes from before, so a list exactly at both limits raised no further complaint.
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

}  // namespace
