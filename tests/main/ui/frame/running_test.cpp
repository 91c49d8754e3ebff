// The Running tab and the compact window as views of one display state, the run panel over the
// station's phone list, and the run's start and Stop through the main window's run controller.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "RunController.h"
#include "common/boxservice.h"
#include "frame/compactdlg.h"
#include "frame/framedisplay.h"
#include "frame/frameglobals.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "scrambler.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/findcontrol.h"

namespace {

using uitest::Station;

using uitest::control;

struct Running {
  Station station;
  std::unique_ptr<CMenueDlg> window = station.window();
  CTabRunning* tab = nullptr;
  Running() {
    window->OnInitDialog();
    tab = window->runningTab();
  }
};

TEST(RunningTab, ResultBoxTextsAndColoursOnBothWindows) {
  Running r;
  ASSERT_NE(r.tab, nullptr);
  r.window->EnterCompactView();
  CCompactDlg* compact = r.window->compactWindow();
  ASSERT_NE(compact, nullptr);
  struct Case {
    const char* text;
    const char* shown;
    QColor tab;
    std::optional<unsigned> compact;
  };
  const Case cases[] = {
      {"PASS", "    PASS    ", QColor(0, 128, 0), 0x008000},
      {"USER BREAK", " USER BREAK ", QColor(31, 84, 224), 0x1F54E0},
      {"FAIL (1)", "  FAIL (1)  ", QColor(230, 0, 0), 0xE60000},
      {"StopOnFail", " StopOnFail ", QColor(56, 144, 253), 0x3890FD},
      {"Finished", "  Finished  ", QColor(230, 0, 0), std::nullopt},
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN", QColor(230, 0, 0), std::nullopt},
  };
  for (const Case& c : cases) {
    r.window->runDisplay().setResultText(c.text);
    EXPECT_EQ(control<QLabel>(r.tab, CTabRunning::kResult)->text(), QLatin1String(c.shown)) << c.text;
    EXPECT_EQ(r.tab->resultBoxColour(), c.tab) << c.text;
    EXPECT_EQ(compact->resultText(), QLatin1String(c.shown)) << c.text;
    EXPECT_EQ(compact->resultBoxColour(), c.compact) << c.text;
    // The verdict shows whole in both boxes: a long one gets a smaller font, never a clipped text.
    for (QLabel* box : {control<QLabel>(r.tab, CTabRunning::kResult), control<QLabel>(compact, CCompactDlg::kResult)}) {
      EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text().trimmed()), box->width() - 4) << c.text;
      EXPECT_LE(box->font().pixelSize(), box->height() - 5) << c.text;
    }
  }
  // A short verdict is as tall as the box allows.
  r.window->runDisplay().setResultText("PASS");
  QLabel* tabBox = control<QLabel>(r.tab, CTabRunning::kResult);
  EXPECT_EQ(tabBox->font().pixelSize(), tabBox->height() - 5);
  // A text without a verdict keeps the station's colour in the compact window.
  compact->setStationIdentifier(QStringLiteral("2"));
  r.window->runDisplay().setResultText("Finished");
  EXPECT_EQ(compact->resultBoxColour(), 0xA9635Bu);
  r.window->runDisplay().setResultText("");
  EXPECT_EQ(control<QLabel>(r.tab, CTabRunning::kResult)->text(), QString());
}

TEST(RunningTab, TheVerdictColumnFitsBesideAScrollBar) {
  Running r;
  ASSERT_NE(r.tab, nullptr);
  auto* list = control<QTreeWidget>(r.tab, CTabRunning::kResultList);
  ASSERT_NE(list, nullptr);
  // The verdict column (60 pixels, the last one stretches) starts where it still shows whole
  // beside a vertical scroll bar; the limit, value and unit columns keep their widths.
  int before = 0;
  for (int column = 0; column < 5; ++column) before += list->columnWidth(column);
  const int room =
      list->width() - 2 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  EXPECT_LE(before + 60, room);
  EXPECT_EQ(list->columnWidth(1), 100);
  EXPECT_EQ(list->columnWidth(4), 50);
}

TEST(RunningTab, RowsAreColouredByTheirVerdict) {
  Running r;
  r.window->AddResult(QStringLiteral("TX"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1.5"),
                      QStringLiteral("dBm"), QStringLiteral("PASS"));
  r.window->AddResult(QStringLiteral("RX"), {}, {}, {}, {}, QStringLiteral("FAIL"));
  r.window->AddResult(QStringLiteral("Note"), {}, {}, {}, {}, {});
  ASSERT_EQ(r.tab->GetResultCount(), 3);
  EXPECT_EQ(r.tab->GetResultItemText(0, 3), QStringLiteral("1.5"));
  EXPECT_EQ(r.tab->GetResultItemText(1, 5), QStringLiteral("FAIL"));
  EXPECT_EQ(r.tab->rowColour(0), QColor(0, 102, 0));
  EXPECT_EQ(r.tab->rowColour(1), QColor(201, 0, 0));
  EXPECT_EQ(r.tab->rowColour(2), QColor(31, 84, 224));
  // A FAIL row counts through the run controller, which shows the count in the result box.
  EXPECT_EQ(r.tab->resultText(), QStringLiteral("  FAIL (1)  "));
  r.tab->ClearResultList();
  EXPECT_EQ(r.tab->GetResultCount(), 0);
}

TEST(RunningTab, ProgressAboveTheMaximumShowsAFullBar) {
  Running r;
  r.window->runDisplay().setStepProgress(250, 100);
  auto* bar = control<QProgressBar>(r.tab, CTabRunning::kStepBar);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 100);
  r.window->runDisplay().resetStepProgress();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(r.tab->model().step.maximum, 0);
}

TEST(RunningTab, BothWindowsFollowWhileTheCompactWindowIsOpen) {
  Running r;
  r.window->runDisplay().setStepProgressText("Before");
  r.window->EnterCompactView();
  CCompactDlg* compact = r.window->compactWindow();
  ASSERT_NE(compact, nullptr);
  // The compact window starts from the tab's texts; an empty one shows its label.
  EXPECT_EQ(compact->stepText(), QStringLiteral("Before"));
  EXPECT_EQ(compact->completeText(), QStringLiteral("Complete Progress"));

  RunDisplay& display = r.window->runDisplay();
  display.setStepProgress(30, 100);
  display.setCompleteProgress(120, 100);
  display.setStepProgressText("Step 3");
  display.setCompleteProgressText("Half");
  display.setPhoneInfoText("Maker X100");
  display.setCurrentTestText("QUICK.SCR");
  EXPECT_EQ(compact->stepProgress().position, 30);
  EXPECT_EQ(compact->completeProgress().position, 100);
  EXPECT_EQ(compact->stepText(), QStringLiteral("Step 3"));
  EXPECT_EQ(compact->completeText(), QStringLiteral("Half"));
  EXPECT_EQ(compact->phoneInfo(), QStringLiteral("Maker X100"));
  EXPECT_EQ(control<QLabel>(r.tab, CTabRunning::kStepText)->text(), QStringLiteral("Step 3"));
  EXPECT_EQ(control<QLabel>(r.tab, CTabRunning::kStepLabel)->text(), QStringLiteral("QUICK.SCR"));
  EXPECT_EQ(control<QProgressBar>(r.tab, CTabRunning::kCompleteBar)->value(), 100);

  // Each window shows the picture with a bitmap of its own.
  const QString picture = QStringLiteral(UI_FIXTURES "/pictures/phone.gif");
  EXPECT_TRUE(r.tab->ShowPhonePicture(picture));
  EXPECT_FALSE(compact->phonePicture().isNull());
  EXPECT_EQ(compact->phonePicture().size(), r.tab->phonePicture().size());
  EXPECT_NE(compact->phonePicture().cacheKey(), r.tab->phonePicture().cacheKey());
  EXPECT_LE(r.tab->phonePicture().width(), CTabRunning::kPictureWidth);
  EXPECT_LE(r.tab->phonePicture().height(), CTabRunning::kPictureHeight);
  EXPECT_FALSE(r.tab->ShowPhonePicture(QStringLiteral("missing.jpg")));

  // Back in the main window the compact window is gone and the tab keeps the state.
  r.window->LeaveCompactView();
  EXPECT_EQ(r.window->compactWindow(), nullptr);
  display.setStepProgressText("After");
  EXPECT_EQ(control<QLabel>(r.tab, CTabRunning::kStepText)->text(), QStringLiteral("After"));
  EXPECT_EQ(r.tab->stepProgress().position, 30);
}

TEST(RunPanel, ThePhoneListFillsTheChoicesAndSelectionsFollow) {
  Running r;
  CRunTestScript* panel = mainRunPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->subgroupCombo()->count(), 2);
  EXPECT_EQ(panel->scriptCombo()->count(), 2);
  EXPECT_EQ(panel->GetTestEntry(), QStringLiteral("DATA\\SCRIPTS\\GSM_QUICK.SCR,KESTROVA DEMO,HANDSET A1,,"));
  EXPECT_EQ(r.tab->phoneInfo(), QStringLiteral("DEMONSTRATION HANDSET"));
  // The picture list of the phone entry is what the run's picture events fall back to.
  EXPECT_NE(r.window->run().state.currentPhonePicture.find("A1.JPG"), std::string::npos);

  panel->subgroupCombo()->setCurrentIndex(1);
  emit panel->subgroupCombo()->activated(1);
  EXPECT_EQ(panel->scriptCombo()->count(), 1);
  EXPECT_EQ(panel->GetScript(), QStringLiteral("WCDMA_QUICK.SCR"));
  EXPECT_EQ(r.tab->phoneInfo(), QStringLiteral("SECOND DEMONSTRATION HANDSET"));
  // The run start reads the panel's choice through the display.
  EXPECT_EQ(r.window->runDisplay().runSelection(), "DATA\\SCRIPTS\\WCDMA_QUICK.SCR,KESTROVA DEMO,HANDSET B2,,");
  EXPECT_EQ(r.window->runDisplay().selectedSubgroup(), "HANDSET B2");

  // Escape does nothing in the panel.
  QTest::keyClick(panel, Qt::Key_Escape);
  EXPECT_TRUE(panel->isVisible());
}

TEST(RunPanel, TheCompactPanelCarriesTheChoiceAndTheTestEntry) {
  Running r;
  mainRunPanel->SetSubgroupIndex(1);
  mainRunPanel->OnSelchangeSubgroup();
  r.window->EnterCompactView();
  ASSERT_NE(compactRunPanel, nullptr);
  EXPECT_EQ(compactRunPanel->GetSubgroup(), QStringLiteral("HANDSET B2"));
  compactRunPanel->SetSubgroupIndex(0);
  compactRunPanel->OnSelchangeSubgroup();
  compactRunPanel->SetScriptIndex(1);
  compactRunPanel->LoadPhoneEntry(false);
  // The compact panel's test entry is the main panel's too, and the run reads the compact one.
  EXPECT_EQ(mainRunPanel->GetTestEntry(), compactRunPanel->GetTestEntry());
  EXPECT_EQ(r.window->runDisplay().selectedScript(), "GSM_FULL.SCR");
  r.window->LeaveCompactView();
  EXPECT_EQ(mainRunPanel->GetScriptIndex(), 1);
}

// A run in progress as the Stop click finds it.
void startedRun(Running& r, uitest::RecordingTechnology& technology, uitest::FakeProduct& product) {
  r.window->run().currentProduct = &product;
  r.window->run().currentCommon = &technology;
  r.window->run().state.scriptRunning = 1;
  r.window->SetRunState(QStringLiteral("Stop Test Script"), true);
}

TEST(RunPanel, TheStopQuestionAndItsTwoAnswers) {
  for (bool breakOff : {false, true}) {
    Running r;
    r.station.userBreakAnswer = breakOff;
    uitest::RecordingTechnology technology;
    uitest::FakeProduct product("T610", &technology);
    startedRun(r, technology, product);
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    EXPECT_EQ(r.station.log.count("dialogs.userBreak"), 1);
    if (!breakOff) {
      EXPECT_EQ(r.window->run().state.scriptRunning, 1);
      EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Stop Test Script"));
      EXPECT_FALSE(mainRunPanel->groupCombo()->isEnabled());
      EXPECT_EQ(technology.resets, 0);
      continue;
    }
    EXPECT_EQ(r.window->run().state.scriptRunning, 0);
    EXPECT_EQ(r.window->run().state.userBreakRequested, 1);
    EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Run Test Script"));
    EXPECT_TRUE(mainRunPanel->groupCombo()->isEnabled());
    EXPECT_EQ(r.tab->resultText(), QStringLiteral(" USER BREAK "));
    ASSERT_EQ(r.tab->GetResultCount(), 1);
    EXPECT_EQ(r.tab->GetResultItemText(0, 0), QStringLiteral(">> USER BREAK <<"));
    EXPECT_EQ(technology.resets, 1);
    EXPECT_EQ(technology.failureCodes, "4-0,");
  }
}

// The station's own Stop question: No lets the run go on; Yes with "Do not ask again." breaks it
// off and is remembered.
TEST(RunPanel, TheBuiltInStopQuestion) {
  for (int button : {win::IDCANCEL, win::IDOK}) {
    Station station;
    FrameParts parts = station.parts();
    parts.dialogs = std::move(FrameParts::thisBuild().dialogs);
    CMenueDlg window(std::move(parts));
    window.OnInitDialog();
    uitest::RecordingTechnology technology;
    window.run().currentCommon = &technology;
    window.run().state.scriptRunning = 1;
    window.SetRunState(QStringLiteral("Stop Test Script"), true);
    QString caption, checkBox;
    uitest::whenModal([&](QWidget* dialog) {
      caption = dialog->windowTitle();
      auto* remember = dialog->findChild<QCheckBox*>(QStringLiteral("2149"));
      checkBox = remember->text();
      remember->setChecked(true);
      QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(button)), Qt::LeftButton);
    });
    mainRunPanel->OnRunButton();
    EXPECT_EQ(caption, QStringLiteral("UserBreak"));
    EXPECT_EQ(checkBox, QStringLiteral("Do not ask again."));
    EXPECT_EQ(window.run().state.scriptRunning, button == win::IDOK ? 0 : 1);
    EXPECT_EQ(station.updateSetting("UserbreakQuery", "Remember"), button == win::IDOK ? "1" : "0");
  }
}

TEST(RunPanel, ARememberedAnswerStopsWithoutAQuestion) {
  Running r;
  r.station.setUpdateSetting("UserbreakQuery", "Remember", "1");
  uitest::RecordingTechnology technology;
  uitest::FakeProduct product("T610", &technology);
  startedRun(r, technology, product);
  r.window->run().state.t790Initialised = true;
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  EXPECT_EQ(r.station.log.count("dialogs.userBreak"), 0);
  EXPECT_EQ(r.window->run().state.scriptRunning, 0);
  // A T790 station keeps its instrument as it is.
  EXPECT_EQ(technology.resets, 0);
}

TEST(RunPanel, TheStartRunsThroughTheRunController) {
  Station station;
  uitest::RecordingTechnology technology;
  uitest::FakeProduct product("T610", &technology);
  station.startupProduct = &product;
  auto window = station.window();
  window->OnInitDialog();
  window->runDisplay().setResultText("PASS");
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  // The station has no result folder configured: the run ends at its checks, with the box.
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_TRUE(station.boxes.boxes[0].text.startsWith(QStringLiteral("No result folder is configured")));
  EXPECT_EQ(product.selected, "COMMON2");
  EXPECT_EQ(window->run().state.scriptRunning, 0);
  EXPECT_FALSE(window->run().state.runInProgress);
  EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Run Test Script"));
  EXPECT_EQ(window->runningTab()->resultText(), QString());
  EXPECT_EQ(control<QLabel>(window->runningTab(), CTabRunning::kCompleteText)->text(), QStringLiteral("Finished"));
}

// A technology whose waits run a test's action (the technician's clicks while a step runs).
class ClickedDuringWaits : public uitest::RecordingTechnology {
 public:
  void COMMON_wait(std::string arg) override {
    waits.push_back(arg);
    if (onWait) onWait();
  }
  std::vector<std::string> waits;
  std::function<void()> onWait;
};

// Stop with its question remembered, clicked twice while the run is inside its step: the second
// click finds the stopped run still unwinding and starts nothing; once the run has ended the
// station starts the next one.
TEST(RunPanel, NoRunStartsWhileAStoppedRunUnwinds) {
  Station station;
  station.setUpdateSetting("UserbreakQuery", "Remember", "1");
  station.write("Data/Init/config.ini", descrambleText("[General]", kDefaultDataFileKey) + "\r\n" +
                                            descrambleText("Result Folder Path$=.\\Results\\", kDefaultDataFileKey) +
                                            "\r\n");
  station.write("Data/Scripts/GSM_Quick.scr", "WAIT,1\nWAIT,2\n");
  ClickedDuringWaits technology;
  uitest::FakeProduct product("T610", &technology);
  station.startupProduct = &product;
  auto window = station.window();
  window->OnInitDialog();
  ASSERT_TRUE(mainRunPanel->runButton()->isEnabled());
  bool unwinding = false;
  technology.onWait = [&] {
    if (technology.waits.size() != 1) return;
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    unwinding = window->run().state.runInProgress;
  };
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  EXPECT_TRUE(unwinding);
  EXPECT_EQ(technology.waits, (std::vector<std::string>{"1"}));
  EXPECT_EQ(technology.resets, 1);  // the Stop's reset, once
  EXPECT_FALSE(window->run().state.runInProgress);
  EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Run Test Script"));
  EXPECT_FALSE(mainRunPanel->IsRunning());

  // The next run starts on a module whose stop marks are cleared, as a reloaded module's are.
  technology.onWait = nullptr;
  technology.stopFlag = false;
  technology.userbreak = 0;
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  EXPECT_EQ(technology.waits, (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_FALSE(window->run().state.runInProgress);
}

}  // namespace

namespace {

TEST(CompactView, TheStationIdentifierColoursTheCompactWindowAndItsPanel) {
  struct Case {
    const char* identifier;
    QColor colour;  // invalid: the default colours
  };
  for (const Case& c : {Case{"2", QColor(169, 99, 91)}, Case{"4", QColor(169, 166, 114)}, Case{"5", QColor()}}) {
    Station station;
    station.write("Data/Init/config.ini",
                  descrambleText("[General]", kDefaultDataFileKey) + "\r\n" +
                      descrambleText(std::string("Identifier=") + c.identifier, kDefaultDataFileKey) + "\r\n");
    auto window = station.window();
    window->OnInitDialog();
    window->EnterCompactView();
    ASSERT_NE(compactRunPanel, nullptr);
    CCompactDlg* compact = window->compactWindow();
    EXPECT_EQ(compactRunPanel->autoFillBackground(), c.colour.isValid()) << c.identifier;
    EXPECT_EQ(compact->autoFillBackground(), c.colour.isValid()) << c.identifier;
    if (c.colour.isValid()) {
      EXPECT_EQ(compactRunPanel->palette().color(QPalette::Window), c.colour) << c.identifier;
      EXPECT_EQ(compact->palette().color(QPalette::Window), c.colour) << c.identifier;
    }
    window->LeaveCompactView();
  }
}

// Entering the compact view during a run reads the station's identifier without loading the run's
// configuration again.
TEST(CompactView, EnteringItKeepsTheRunsConfiguration) {
  Station station;
  station.write("Data/Init/config.ini", descrambleText("[General]", kDefaultDataFileKey) + "\r\n" +
                                            descrambleText("Identifier=2", kDefaultDataFileKey) + "\r\n");
  auto window = station.window();
  window->OnInitDialog();
  const std::vector<std::string> loaded = {"Identifier=4\r\nResult Folder Path$=.\\Results\\\r\n"};
  window->run().state.configSections = loaded;
  window->EnterCompactView();
  ASSERT_NE(compactRunPanel, nullptr);
  EXPECT_EQ(compactRunPanel->palette().color(QPalette::Window), QColor(169, 99, 91));  // station 2, from the file
  EXPECT_EQ(window->run().state.configSections, loaded);
  window->LeaveCompactView();
}

}  // namespace
