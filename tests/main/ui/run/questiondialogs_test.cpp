// The question, settings, scanner, agreement, note and choice dialogs: result codes, the keys they
// write to updatesetting.ini and their edge cases.
#include "run/questiondialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>

#include "common/boxservice.h"
#include "run/agreementdialogs.h"
#include "settingsfiles.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::button;
using runtest::onModal;
using runtest::press;

// A program folder of the test's own with an empty Data\Init\updatesetting.ini.
class SettingsFolder {
 public:
  SettingsFolder() : scope_(dir_.path()) { dir_.write("Data/Init/updatesetting.ini", ""); }
  std::string file() const { return testsupport::readFile(dir_.path() / "Data/Init/updatesetting.ini"); }

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
};

TEST(QuestionDialogs, ShutDownQuestionRemembersTheAnswerByMode) {
  struct Case {
    const char* name;
    int mode;
    int control;
    bool remember;
    int code;
    const char* section;
    const char* key;
    const char* stored;  // "" = nothing written
  } cases[] = {
      {"device, yes", 1, 1, true, 1, "Ferrimo", "FerrimoShutDown", "1"},
      {"device, no", 1, 2, true, 2, "Ferrimo", "FerrimoShutDown", "2"},
      {"user break, yes", 0, 1, true, 1, "UserbreakQuery", "Remember", "1"},
      {"user break, no", 2, 2, true, 2, "UserbreakQuery", "Remember", "0"},
      {"device, unchecked", 1, 1, false, 1, "Ferrimo", "FerrimoShutDown", ""},
      {"user break, unchecked", 0, 2, false, 2, "UserbreakQuery", "Remember", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFolder folder;
    CShutDownDialog dialog;
    dialog.m_nMode = c.mode;
    dialog.m_strCaption = QStringLiteral("T635 Ferrimo shutdown");
    dialog.m_strText = QStringLiteral("Would you like to shut down?");
    dialog.m_strRememberText = QStringLiteral("Remember my answer.");
    QString caption, text, remember;
    onModal([&](QWidget* shown) {
      caption = shown->windowTitle();
      text = shown->findChild<QLabel*>("1273")->text();
      auto* box = shown->findChild<QCheckBox*>("2149");
      remember = box->text();
      box->setChecked(c.remember);
      press(shown, c.control);
    });
    EXPECT_EQ(dialog.DoModal(), c.code);
    EXPECT_EQ(caption, QStringLiteral("T635 Ferrimo shutdown"));
    EXPECT_EQ(text, QStringLiteral("Would you like to shut down?"));
    EXPECT_EQ(remember, QStringLiteral("Remember my answer."));
    EXPECT_EQ(GetUpdateSetting(c.section, c.key, "", 80), c.stored);
    if (!*c.stored) {
      EXPECT_EQ(folder.file(), "");
    }
  }
}

TEST(QuestionDialogs, CalibrationCheckLabelsShowTheirTextsWhole) {
  CCalibrationCheck dialog;
  const auto labels = dialog.findChildren<QLabel*>();
  ASSERT_FALSE(labels.empty());
  for (QLabel* label : labels) {
    if (!label->wordWrap()) continue;
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
  }
}

TEST(QuestionDialogs, CalibrationCheckReadsDefaultsAndWritesOnOkOnly) {
  SettingsFolder folder;
  CCalibrationCheck dialog;
  bool checked = true;
  QString period, alert;
  onModal([&](QWidget* shown) {
    checked = shown->findChild<QCheckBox*>("1282")->isChecked();
    period = shown->findChild<QLineEdit*>("2147")->text();
    alert = shown->findChild<QLineEdit*>("1031")->text();
    shown->findChild<QCheckBox*>("1282")->setChecked(true);
    press(shown, 2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_FALSE(checked);
  EXPECT_EQ(period, QStringLiteral("365"));
  EXPECT_EQ(alert, QStringLiteral("90"));
  EXPECT_EQ(folder.file(), "");

  // A cleared period is stored empty; the digits-only entry refuses letters.
  CCalibrationCheck edit;
  onModal([&](QWidget* shown) {
    shown->findChild<QCheckBox*>("1282")->setChecked(true);
    shown->findChild<QLineEdit*>("2147")->clear();
    auto* alertDays = shown->findChild<QLineEdit*>("1031");
    alertDays->clear();
    QTest::keyClicks(alertDays, QStringLiteral("3x0"));
    press(shown, 1);
  });
  EXPECT_EQ(edit.DoModal(), 1);
  EXPECT_EQ(GetUpdateSetting(updatesetting::kCalibrationCheck), "1");
  EXPECT_EQ(GetUpdateSetting("Section2", "Calibration_Period", "default", 80), "");
  EXPECT_EQ(GetUpdateSetting(updatesetting::kAlertDate), "30");

  CCalibrationCheck reread;
  onModal([&](QWidget* shown) {
    checked = shown->findChild<QCheckBox*>("1282")->isChecked();
    press(shown, 0);
  });
  EXPECT_EQ(reread.DoModal(), 2);
  EXPECT_TRUE(checked);
}

QStringList bandRows(QWidget* dialog) {
  QStringList rows;
  auto* list = dialog->findChild<QListWidget*>("1056");
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

TEST(QuestionDialogs, ChannelScannerBandsScanAndSave) {
  for (bool with850 : {false, true}) {
    CChannelScanDlg dialog;
    dialog.m_bWith850 = with850;
    QStringList rows;
    onModal([&](QWidget* shown) {
      rows = bandRows(shown);
      press(shown, 2);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    QStringList expected{"900", "1800", "1900"};
    if (with850) expected.prepend(QStringLiteral("850"));
    EXPECT_EQ(rows, expected);
  }

  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  CChannelScanDlg dialog;
  dialog.m_strChannelFile = QStringLiteral("CHAN1.INI");
  QStringList scans;
  int breaks = 0;
  dialog.m_startScan = [&](const QString& text) { scans << text; };
  dialog.m_userBreak = [&] { ++breaks; };
  bool enabledWhileScanning = true;
  int capped = 0;
  QString finishedText, fileText;
  int finishedBar = -1;
  onModal([&](QWidget* shown) {
    fileText = shown->findChild<QLabel*>("2134")->text();
    press(shown, 1);  // nothing checked: refused with a box
    auto* list = shown->findChild<QListWidget*>("1056");
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    press(shown, 1);
    enabledWhileScanning = button(shown, 1)->isEnabled();
    dialog.SetProgress(150);
    capped = shown->findChild<QProgressBar*>("1196")->value();
    dialog.ScanFinished();
    finishedText = button(shown, 1)->text();
    finishedBar = shown->findChild<QProgressBar*>("1196")->value();
    press(shown, 1);  // "Save"
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(fileText, QStringLiteral("CHAN1.INI"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Please select a band!"));
  EXPECT_EQ(boxes.boxes[0].style & win::kIconMask, win::MB_ICONSTOP);
  EXPECT_EQ(scans, QStringList{QStringLiteral("900,1900,CHAN1.INI")});
  EXPECT_TRUE(dialog.m_bScanStarted);
  EXPECT_FALSE(enabledWhileScanning);
  EXPECT_EQ(capped, 100);
  EXPECT_EQ(finishedText, QStringLiteral("Save"));
  EXPECT_EQ(finishedBar, 0);
  EXPECT_EQ(breaks, 0);

  // Cancel (or Escape) breaks a started scan; before a scan it only closes.
  for (int control : {2, 0}) {
    CChannelScanDlg cancelled;
    cancelled.m_startScan = [](const QString&) {};
    cancelled.m_userBreak = [&] { ++breaks; };
    onModal([&](QWidget* shown) {
      shown->findChild<QListWidget*>("1056")->item(0)->setCheckState(Qt::Checked);
      press(shown, 1);
      press(shown, control);
    });
    EXPECT_EQ(cancelled.DoModal(), 2);
  }
  EXPECT_EQ(breaks, 2);
  CChannelScanDlg idle;
  idle.m_userBreak = [&] { ++breaks; };
  onModal([&](QWidget* shown) { press(shown, 2); });
  idle.DoModal();
  EXPECT_EQ(breaks, 2);
}

TEST(AgreementDialogs, AgreementRowsAndAcceptance) {
  struct Case {
    const char* text;
    QStringList rows;
  } cases[] = {
      {"One line only", {"One line only"}},
      {"Terms\n\tClause 1\nEnd", {"Terms", "        Clause 1", "End"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CAgreement dialog;
    dialog.m_strAgreement = QLatin1String(c.text);
    dialog.m_strGroupCaption = QStringLiteral("Update 3.2");
    QStringList rows;
    QString group;
    bool okAtStart = true, declined = false, okAfterAccept = false, okAfterDecline = true;
    onModal([&](QWidget* shown) {
      auto* list = shown->findChild<QTreeWidget*>("1274");
      for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
      group = shown->findChild<QGroupBox*>("2158")->title();
      okAtStart = button(shown, 1)->isEnabled();
      declined = shown->findChild<QRadioButton*>("1143")->isChecked();
      press(shown, 1);  // refused while declined
      shown->findChild<QRadioButton*>("1142")->click();
      okAfterAccept = button(shown, 1)->isEnabled();
      shown->findChild<QRadioButton*>("1143")->click();
      okAfterDecline = button(shown, 1)->isEnabled();
      shown->findChild<QRadioButton*>("1142")->click();
      press(shown, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(group, QStringLiteral("Update 3.2"));
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(declined);
    EXPECT_TRUE(okAfterAccept);
    EXPECT_FALSE(okAfterDecline);
    EXPECT_EQ(dialog.m_nAccept, 0);
  }
  CAgreement cancelled;
  onModal([&](QWidget* shown) { press(shown, 2); });
  EXPECT_EQ(cancelled.DoModal(), 2);
  EXPECT_EQ(cancelled.m_nAccept, 1);
}

TEST(AgreementDialogs, NoteLinesSuppressionAndKey) {
  struct Case {
    bool offer;
    bool tick;
    const char* button;
    const char* stored;
  } cases[] = {{false, false, "OK", ""}, {true, false, "Continue", ""}, {true, true, "Continue", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button + std::string(c.tick ? " ticked" : ""));
    SettingsFolder folder;
    CImportantNote dialog;
    dialog.m_strCaption = QStringLiteral("Important");
    dialog.m_strNoteKey = QStringLiteral("Note32");
    dialog.m_strNote = QStringLiteral("First line*Second line");
    dialog.m_bOfferSuppress = c.offer;
    QString caption, note, group, text;
    bool visible = !c.offer;
    onModal([&](QWidget* shown) {
      caption = shown->windowTitle();
      note = shown->findChild<QLabel*>("2161")->text();
      group = shown->findChild<QGroupBox*>("2159")->title();
      text = button(shown, 1)->text();
      auto* box = shown->findChild<QCheckBox*>("2160");
      visible = box->isVisible();
      box->setChecked(c.tick);
      press(shown, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(caption, QStringLiteral("Important"));
    EXPECT_EQ(note, QStringLiteral("First line\nSecond line"));
    EXPECT_EQ(group, QStringLiteral("Note32"));
    EXPECT_EQ(text, QLatin1String(c.button));
    EXPECT_EQ(visible, c.offer);
    EXPECT_EQ(GetUpdateSetting("AdditionalNote", "Note32", "", 80), c.stored);
  }
}

TEST(AgreementDialogs, TheDeleteChoicesShowTheirTextsWholeBesideTheNames) {
  CDelete dialog;
  for (const char* id : {"1142", "1143"}) {
    auto* choice = dialog.findChild<QRadioButton*>(id);
    ASSERT_NE(choice, nullptr) << id;
    EXPECT_LE(choice->sizeHint().width(), choice->width()) << id;
    EXPECT_LE(choice->geometry().right(), dialog.findChild<QLabel*>("1205")->geometry().left()) << id;
  }
}

TEST(AgreementDialogs, GroupExistsQuestionAndDeleteChoice) {
  const std::pair<int, int> answers[] = {{1, 1}, {1026, 7}, {2, 2}, {0, 2}};
  for (const auto& answer : answers) {
    const int control = answer.first;
    const int code = answer.second;
    SCOPED_TRACE(control);
    CMessageBox box;
    box.m_strText = QStringLiteral("The Group MAKER exists already.");
    QString text;
    onModal([&](QWidget* shown) {
      text = shown->findChild<QLabel*>("2176")->text();
      press(shown, control);
    });
    EXPECT_EQ(box.DoModal(), code);
    EXPECT_EQ(text, QStringLiteral("The Group MAKER exists already."));
  }

  struct Case {
    const char* name;
    int before;
    int click;    // radio to click, 0 none
    int control;  // button
    int code;
    int after;
    bool groupPreselected;
  } cases[] = {
      {"subgroup preselected, OK", 0, 0, 1, 1, 0, false},
      {"group preselected, OK", 1, 0, 1, 1, 1, true},
      {"choose group, OK", 0, 1143, 1, 1, 1, false},
      {"choose subgroup, Cancel keeps the choice", 1, 1142, 2, 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDelete dialog;
    dialog.m_nChoice = c.before;
    dialog.m_strGroup = QStringLiteral("MAKER");
    dialog.m_strSubgroup = QStringLiteral("X100");
    bool groupChecked = false;
    QString group, subgroup;
    onModal([&](QWidget* shown) {
      groupChecked = shown->findChild<QRadioButton*>("1143")->isChecked();
      group = shown->findChild<QLabel*>("1205")->text();
      subgroup = shown->findChild<QLabel*>("1206")->text();
      if (c.click) shown->findChild<QRadioButton*>(QString::number(c.click))->click();
      press(shown, c.control);
    });
    EXPECT_EQ(dialog.DoModal(), c.code);
    EXPECT_EQ(dialog.m_nChoice, c.after);
    EXPECT_EQ(groupChecked, c.groupPreselected);
    EXPECT_EQ(group, QStringLiteral("MAKER"));
    EXPECT_EQ(subgroup, QStringLiteral("X100"));
  }
}

}  // namespace
