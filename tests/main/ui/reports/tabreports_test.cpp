// The Report Summary tab in the main window: rows of finished runs and the summary file, a row's
// result file, failure reasons and comment, "Save as...", "Print Summary" on a PDF printer, and the
// "Failure Reasons" dialog.
#include "reports/tabreports.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <filesystem>

#include "ReportSummary.h"
#include "controls/reportctrl.h"
#include "controls/sortlistctrl.h"
#include "frame/framedisplay.h"
#include "frame/frameglobals.h"
#include "frame/tabpages.h"
#include "reports/failurecodesdlg.h"
#include "scrambler.h"
#include "tests/main/engine/pinned_time.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using enginetest::pinnedTime;
using uitest::Station;

// One result row is the least that makes AddReport keep a run.
std::vector<RunDisplayModel::Row> passingRows() { return {{"Power", "", "", "1", "dBm", "PASS"}}; }

// Each test drives the Report Summary tab of a real main window built on a test station. The
// station supplies the program folder and records boxes, opened documents and dialog calls. The
// configuration must be written before OnInitDialog, since the tab's storage mode comes from it.
// The tab pointer refers to a page of the window and is valid only as long as the window is.
class ReportsTab : public ::testing::Test {
 protected:
  ReportsTab() {
    // The fixed time makes the date column predictable: rows start with "05/20/10 19:23:12".
    reportsummary::setClock(&pinnedTime);
    writeConfig("Fixed csv file");
    fs::create_directories(station.folder() / "Results");
    window = station.window();
    window->OnInitDialog();
    tab = dynamic_cast<CTabReports*>(window->tabPage(tabpage::kReports));
  }
  // The clock is shared by the whole process, so the pinned one must not stay behind for later
  // tests.
  ~ReportsTab() override { reportsummary::setClock(nullptr); }

  // config.ini, scrambled as the station keeps it, with the summary in .\Results.
  void writeConfig(const std::string& storage) {
    std::string text;
    // Each line is transformed on its own and gets its newline afterwards, so the line ends stay
    // readable. The storage entry holds the chosen value first and then the possible ones, as in
    // "Never,Fixed csv file,Fixed txt file,Never".
    for (const std::string& line : {std::string("[General]"), std::string("Report Summary Path$=.\\Results\\"),
                                    "Report Summary Storage$=" + storage + ",Fixed csv file,Fixed txt file,Never"})
      text += descrambleText(line, kDefaultDataFileKey) + "\n";
    station.write("Data/Init/config.ini", text);
  }
  // The values fill RunFacts by position, so their order must follow its fields. Path and codes
  // stay empty unless a test needs them.
  reportsummary::RunFacts run(const std::string& serial, const std::string& path = "", const std::string& codes = "") {
    return {serial, "DEMO", "DEMO PHONE", path, codes, "Kestrova K100", "DEMO.RBT", ""};
  }
  // The last argument is the mask of the bits to change; selection and focus are set together and
  // other state bits are left alone.
  void select(int row) {
    tab->list()->SetItemState(row, ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED,
                              ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED);
  }
  // The double-click handler takes a point and works out the cell from it, so tests pass the
  // middle of the cell they mean.
  QPoint cellCentre(int row, int column) const { return tab->list()->GetSubItemRect(row, column).center(); }

  Station station;
  std::unique_ptr<CMenueDlg> window;
  CTabReports* tab = nullptr;
};

TEST_F(ReportsTab, RowsOfRunsReachTheListAndTheFile) {
  ASSERT_NE(tab, nullptr);
  // Mode 4 comes from "Fixed csv file"; further down "Fixed txt file" gives 3.
  EXPECT_EQ(tab->settings().mode, 4);
  // A run without result rows leaves no row.
  tab->AddReport(run("000"), {}, "");
  EXPECT_EQ(tab->list()->GetItemCount(), 0);
  tab->AddReport(run("111"), passingRows(), "");
  tab->AddReport(run("222", "", "9-0;4-0"), {{"Power", "", "", "1", "dBm", "FAIL"}}, "");
  ASSERT_EQ(tab->list()->GetItemCount(), 2);
  EXPECT_EQ(tab->list()->GetItemText(1, reportcolumn::kResult), QStringLiteral("FAIL"));
  EXPECT_EQ(tab->list()->GetItemText(1, reportcolumn::kMaker), QStringLiteral("Kestrova"));
  const std::string file = station.read("Results/report summary.csv");
  // The device name "Kestrova K100" is split into maker and model, giving two columns. The row
  // ends in two empty fields after the failure codes.
  EXPECT_NE(file.find("05/20/10 19:23:12,DEMO.RBT,222,Kestrova,K100,DEMO,DEMO PHONE,FAIL,9-0;4-0,,\r\n"),
            std::string::npos)
      << file;

  // The storage changes to a bar table: the list shows that file (none yet).
  writeConfig("Fixed txt file");
  // The configuration is read again here, so the rows of the csv file must give way to those of
  // the other file. A summary file that does not exist yet means an empty list, not an error box.
  tab->LoadReportSummary();
  EXPECT_EQ(tab->settings().mode, 3);
  EXPECT_EQ(tab->list()->GetItemCount(), 0);
  EXPECT_TRUE(station.boxes.boxes.empty());
}

TEST_F(ReportsTab, ASummaryFileThatCannotBeAppendedToShowsTheStopBox) {
  // A folder under the summary file's name makes appending fail.
  fs::create_directories(station.folder() / "Results/report summary.csv");
  tab->AddReport(run("111"), passingRows(), "");
  // The failed write does not cost the row: the run is still listed.
  EXPECT_EQ(tab->list()->GetItemCount(), 1);
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("Can't save report summary file!"));
  EXPECT_EQ(station.boxes.boxes[0].caption, QStringLiteral("T55X Talvir"));
  EXPECT_EQ(station.boxes.boxes[0].style & win::kIconMask, win::MB_ICONSTOP);
}

TEST_F(ReportsTab, ADoubleClickOpensOnlyAStoredTextOrHtmlFile) {
  // The capital extension is on purpose: a.TXT must count as a text file.
  station.write("Results/a.TXT", "result");
  station.write("Results/x.exe", "program");
  const std::string folder = station.folder().string() + "/Results/";
  // Relative links count from the program folder, not from the current folder.
  fs::create_directories(station.folder() / "elsewhere");
  // The current folder is process-wide. It is restored before the ASSERT below, which would leave
  // the test at once on failure.
  const fs::path current = fs::current_path();
  fs::current_path(station.folder() / "elsewhere");
  // Rows 0, 3, 4 and 5 all name a.TXT, by full path and by three relative spellings. Row 1 exists
  // but has a refused extension, row 2 has no link, and row 6 has a good extension but no file.
  const std::string links[] = {folder + "a.TXT",  folder + "x.exe",   "", ".\\Results\\a.TXT", "Results\\a.TXT",
                               "./Results/a.TXT", "Results\\gone.txt"};
  for (const std::string& link : links) tab->AddReport(run("1", link), passingRows(), "");
  // No row selected: nothing happens.
  tab->OnListDblClk(cellCentre(0, 0));
  EXPECT_TRUE(station.openedDocuments.empty());
  EXPECT_TRUE(station.boxes.boxes.empty());

  for (int row = 0; row < 7; ++row) {
    select(row);
    tab->OnListDblClk(cellCentre(row, 0));
  }
  // A file the desktop cannot open is named too.
  station.documentsOpen = false;
  // Row 6 is still selected from the loop, so its missing file is reported a second time.
  tab->OnListDblClk(cellCentre(6, 0));
  select(0);
  tab->OnListDblClk(cellCentre(0, 0));
  fs::current_path(current);

  // Four opens come from rows 0, 3, 4 and 5, and the fifth is the last double click on row 0,
  // which is recorded although the desktop refuses it. The program, the empty link and the missing
  // file never get that far.
  ASSERT_EQ(station.openedDocuments.size(), 5u);
  for (const QString& opened : station.openedDocuments)
    EXPECT_EQ(fs::path(opened.toStdString()), fs::path(folder + "a.TXT"));
  const QString cannot = QStringLiteral(" cannot be opened.");
  std::vector<QString> texts;
  for (const auto& box : station.boxes.boxes) texts.push_back(box.text);
  // The boxes in the order of the clicks: row 1, row 2, row 6 twice, and finally row 0 once
  // documents no longer open.
  const std::vector<QString> expected = {
      QStringLiteral("The file ") + QString::fromStdString(folder) + QStringLiteral("x.exe") + cannot,
      QStringLiteral("There is no stored file available. Please check your storage settings in the "
                     "configuration tab."),
      QStringLiteral("The file ") + QString::fromStdString(folder) + QStringLiteral("gone.txt") + cannot,
      QStringLiteral("The file ") + QString::fromStdString(folder) + QStringLiteral("gone.txt") + cannot,
      QStringLiteral("The file ") + QString::fromStdString(folder) + QStringLiteral("a.TXT") + cannot};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(station.boxes.boxes[0].style & win::kIconMask, win::MB_ICONSTOP);
}

TEST_F(ReportsTab, FailureCodesAndCommentsOfARow) {
  tab->AddReport(run("1", "", "9-0;4-0"), {{"x", "", "", "", "", "FAIL"}}, "");
  select(0);
  // Earlier calls are dropped so that the whole log can be compared with the one expected entry.
  station.log.calls.clear();
  tab->OnListDblClk(cellCentre(0, reportcolumn::kFailureCodes));
  // The codes reach the dialog with ";0" added at the end. The column under the click decides what
  // opens: here the failure reasons, in the comment column the editor.
  EXPECT_EQ(station.log.calls, std::vector<std::string>{"dialogs.failureCodes 9-0;4-0;0"});

  runtest::onModal([](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("1242"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 60);
    edit->setText(QStringLiteral("scratched"));
    runtest::press(dialog, 1);
  });
  tab->OnListDblClk(cellCentre(0, reportcolumn::kComment));
  EXPECT_EQ(tab->list()->GetItemText(0, reportcolumn::kComment), QStringLiteral("scratched"));
  // Cancel keeps the comment; the summary file never holds it.
  runtest::onModal([](QWidget* dialog) { runtest::press(dialog, 2); });
  // The right click takes no position and works on the selected row, opening the same comment
  // editor.
  tab->OnListRClick();
  EXPECT_EQ(tab->list()->GetItemText(0, reportcolumn::kComment), QStringLiteral("scratched"));
  EXPECT_EQ(station.read("Results/report summary.csv").find("scratched"), std::string::npos);
}

TEST_F(ReportsTab, SaveAsExportsByTheNamesExtension) {
  tab->AddReport(run("111"), passingRows(), "");
  const QString csv = QString::fromStdString(station.folder().string() + "/Results/Export.CSV");
  // The answer has to be queued before OnSaveAs, which asks for the file name while it runs.
  station.boxes.fileAnswers.push_back(csv);
  tab->OnSaveAs();
  ASSERT_EQ(station.boxes.fileRequests.size(), 1u);
  EXPECT_EQ(station.boxes.fileRequests[0].title, QStringLiteral("Save Report as..."));
  const std::string exported = station.read("Results/Export.CSV");
  // Cutting at the first carriage return leaves just the header line. The capital ".CSV" selects
  // the csv format all the same.
  EXPECT_EQ(exported.substr(0, exported.find('\r')), reportsummary::MakerCsvHeader());

  // An existing file is overwritten only after Yes.
  station.write("Results/Export.CSV", "kept");
  station.boxes.fileAnswers.push_back(csv);
  station.boxes.answers.push_back(win::IDNO);
  tab->OnSaveAs();
  // The only box so far is the overwrite question, so the first export ran without any message.
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, csv + QStringLiteral(" already exists.            \nOverwrite?"));
  EXPECT_EQ(station.read("Results/Export.CSV"), "kept");

  // The extension .doc has no export format: a box says so and nothing is written under that name.
  station.boxes.fileAnswers.push_back(QString::fromStdString(station.folder().string() + "/Results/x.doc"));
  tab->OnSaveAs();
  EXPECT_EQ(station.boxes.boxes.back().text, QStringLiteral("Can't save file   "));
  EXPECT_EQ(station.read("Results/x.doc"), "");
}

// The text of a PDF file's pages as a reader of the paper sees it.
std::string pdfText(const fs::path& pdf) {
  QProcess reader;
  // The "-" sends the extracted text to standard output, where it is read below.
  reader.start(QStringLiteral(PDFTOTEXT), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
  // A reader that cannot start, takes longer than 30 seconds or exits with an error is a test
  // failure. The empty text returned then fails the caller's searches too.
  if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext (" PDFTOTEXT ", installed by scripts/install-deps) could not read " << pdf;
    return {};
  }
  return reader.readAllStandardOutput().toStdString();
}

TEST_F(ReportsTab, PrintSummaryOnAPdfPrinter) {
  const fs::path pdf = station.folder() / "summary.pdf";
  int asked = 0;
  // The function that picks the printer is shared by all tabs. It must be put back before this
  // test ends, because the replacement refers to local variables.
  const auto previous = CTabReports::choosePrinter;
  CTabReports::choosePrinter = [&](QWidget*) {
    ++asked;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    return printer;
  };
  // An empty list prints nothing and asks for no printer.
  tab->OnPrintSummary();
  EXPECT_EQ(asked, 0);
  tab->AddReport(run("111", ".\\Results\\DEMO\\490154203237518.txt", "9-0;4-0"),
                 {{"Power", "", "", "1", "dBm", "FAIL"}}, "");
  tab->AddReport(run("222", ".\\Results\\DEMO\\490154203237519.txt"), passingRows(), "");
  tab->OnPrintSummary();
  EXPECT_EQ(asked, 1);
  CTabReports::choosePrinter = previous;
  EXPECT_EQ(station.read("summary.pdf").substr(0, 4), "%PDF");

  // Every column reaches the paper, the last ones too.
  const std::string text = pdfText(pdf);
  // The last entry is the file name from the second row's link.
  for (const char* shown :
       {"Test Report", "DEMO PHONE", "Result", "FAIL", "PASS", "Failure Codes", "9-0;4-0", "490154203237519.txt"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " is not on the paper:\n" << text;
}

// The print program's file print reaches the main printer through the window's run display.
TEST_F(ReportsTab, TheResultFilePrintsOnTheMainPrinter) {
  station.write("Results/123.txt", "TEST REPORT\r\n\fPage 2\r\n");
  const fs::path pdf = station.folder() / "result.pdf";
  // g_printer is a plain pointer that owns nothing. It must stop pointing at the local printer
  // before that goes out of scope, and the earlier value is put back at the end.
  QPagedPaintDevice* saved = g_printer;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  g_printer = &printer;
  window->runDisplay().printTextFile((station.folder() / "Results/123.txt").string(), "123.txt");
  // The print job carries the file's name (set through the print library).
  EXPECT_EQ(printer.docName(), QStringLiteral("123.txt"));
  g_printer = nullptr;
  // Without a printer nothing is printed.
  window->runDisplay().printTextFile((station.folder() / "Results/123.txt").string(), "again.txt");
  g_printer = saved;
  EXPECT_EQ(station.read("result.pdf").substr(0, 4), "%PDF");
}

TEST(FailureReasons, TheCodesWithTheirDescriptionsSortedByGroup) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  // There is no FailureCodes.ini yet, so DoModal returns IDCANCEL by itself; no handler is set to
  // close a dialog.
  CFailureCodes missing;
  missing.m_strFailureCodes = QStringLiteral("9-0;0");
  EXPECT_EQ(missing.DoModal(), win::IDCANCEL);

  // Only the first semicolon separates code and description, so the second line keeps "User break;
  // stopped" as its text.
  dir.write("Data/Init/FailureCodes.ini", "9-0;System error\r\n4-0;User break; stopped\r\n");
  CFailureCodes dialog;
  // Blanks around a code are ignored and the final 0 gets no row, which leaves two. Group 4 comes
  // before group 9 although 9-0 is given first.
  dialog.m_strFailureCodes = QStringLiteral("9-0 ; 4-0;0");
  dialog.m_strIdentifier = QStringLiteral("ID: 2");
  dialog.m_stationColour = RunDisplayModel::stationColour("2");
  runtest::onModal([](QWidget* shown) {
    auto* list = shown->findChild<CReportCtrl*>(QStringLiteral("1308"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("4"));
    EXPECT_EQ(list->GetItemText(0, 3), QStringLiteral("User break; stopped"));
    EXPECT_EQ(list->GetItemText(1, 2), QStringLiteral("0"));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Failure Reasons    ID: 2"));
    // The window takes the station colour set above, which for station "2" is 169, 99, 91.
    EXPECT_EQ(shown->palette().color(QPalette::Window), QColor(169, 99, 91));
    runtest::press(shown, 1);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
}

}  // namespace
