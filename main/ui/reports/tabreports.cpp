/*
 * Shows the summary of test runs as a table and lets the user export, print, comment on and open
 * its entries. Rows come from storage through LoadReportSummary and from AddReport after a run.
 * The list widget is the working copy: rows() reads it back for storing, export and printing, so
 * edited comments are included. Storage settings are read into m_settings before the rows and used
 * again by AddReport and OnSaveAs. Double clicks and right clicks arrive through an event filter
 * on the list's viewport.
 */
#include "reports/tabreports.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <fstream>

#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "common/printsupport.h"
#include "common/stationtext.h"
#include "controls/sortlistctrl.h"
#include "filehelpers.h"
#include "frame/menuedlg.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"
#include "reports/editcomment.h"
#include "reports/printsurface.h"

namespace tabreports {

// Pairs of heading and width, separated by semicolons. The order has to match the fields of
// ReportRow and the reportcolumn indices, because cells are copied by position. Path starts with
// width 0: it holds the link that a double click opens.
constexpr const char* kHeadings =
    "Date,120;Test Script,136;Serial Number,136;Phone Manufact.,136;Phone Model,136;Group,136;Subgroup,136;"
    "Result,60;Failure Codes,100;Comment,300;Path,0";

}  // namespace tabreports

// Returns null when no printer was chosen, which OnPrintSummary takes as a reason to stop. As a
// replaceable function object it can be exchanged without changing the print code.
std::function<std::unique_ptr<QPagedPaintDevice>(QWidget* parent)> CTabReports::choosePrinter =
    [](QWidget* parent) {
      std::unique_ptr<QPagedPaintDevice> printer = printsupport::newPrinter();
      if (!printsupport::choose(*printer, parent, 1, 1)) return std::unique_ptr<QPagedPaintDevice>();
      return printer;
    };

CTabReports::CTabReports(QWidget* parent) : QWidget(parent) {
  setControlId(this, 160);
  resize(dlu::toPixels(543, 311));
  auto* group = new QGroupBox(QStringLiteral("Reports"), this);
  group->setGeometry(dlu::toPixels(5, 3, 533, 303));
  m_list = new CSortListCtrl(this);
  setControlId(m_list, 1090);
  m_list->ModifyStyle(0, ListControl::LVS_SINGLESEL | ListControl::LVS_SHOWSELALWAYS);
  m_list->setGeometry(dlu::toPixels(12, 14, 519, 264));
  m_print = new QPushButton(QStringLiteral("Print Summary"), this);
  setControlId(m_print, 1092);
  m_print->setGeometry(dlu::toPixels(412, 284, 58, 14));
  m_saveAs = new QPushButton(QStringLiteral("Save as..."), this);
  setControlId(m_saveAs, 1089);
  m_saveAs->setGeometry(dlu::toPixels(474, 284, 58, 14));
  m_saveAs->setDefault(true);
  connect(m_print, &QPushButton::clicked, this, &CTabReports::OnPrintSummary);
  connect(m_saveAs, &QPushButton::clicked, this, &CTabReports::OnSaveAs);
  m_list->viewport()->installEventFilter(this);
  // Called after the list has been created, because it sets the headings and loads the rows.
  OnInitDialog();
}

// The list is a child widget, which Qt deletes after this body has run, so its columns can still
// be read here.
CTabReports::~CTabReports() { m_list->SaveColumnInfo(); }

void CTabReports::OnInitDialog() {
  m_list->SetExtendedStyle(ListControl::LVS_EX_GRIDLINES | ListControl::LVS_EX_FULLROWSELECT);
  // The headings define the columns, so they come before the stored column information and the
  // widths set below.
  m_list->SetHeadings(QString::fromLatin1(tabreports::kHeadings));
  m_list->LoadColumnInfo();
  // The list is not laid out yet: its client width comes from its own geometry, not the viewport.
  const double width = m_list->contentsRect().width();
  // Shares of the list width for the first nine columns, Date to Failure Codes: at 1000 pixels,
  // 0.15 gives 150. They add up to more than 1, so the table is wider than the list. Comment and
  // Path are not touched by the loop.
  const double fractions[] = {0.13, 0.15, 0.15, 0.15, 0.15, 0.15, 0.16, 0.065, 0.12};
  for (int column = 0; column < 9; ++column)
    m_list->SetColumnWidth(column, static_cast<int>(fractions[column] * width));
  LoadReportSummary();
}

void CTabReports::appendRow(const ReportRow& row) {
  QStringList further;
  // Starts at 1 because AddItem takes the first cell as a separate argument.
  for (size_t c = 1; c < row.size(); ++c) further << stationtext::text(row[c]);
  m_list->AddItem(-1, stationtext::text(row[0]), further);
}

std::vector<ReportRow> CTabReports::rows() const {
  std::vector<ReportRow> all;
  for (int r = 0; r < m_list->GetItemCount(); ++r) {
    ReportRow row;
    // A new ReportRow already has its full number of fields, so its size sets how many columns are
    // read.
    for (size_t c = 0; c < row.size(); ++c) row[c] = stationtext::bytes(m_list->GetItemText(r, static_cast<int>(c)));
    all.push_back(std::move(row));
  }
  return all;
}

void CTabReports::AddReport(const reportsummary::RunFacts& run, const std::vector<RunDisplayModel::Row>& runningRows,
                            const std::string& phoneType) {
  std::optional<std::string> verdict = reportsummary::RunVerdict(runningRows);
  // Without a verdict from the running rows the run leaves no entry.
  if (!verdict) return;
  // Read once, so that the row and the storing step work with the same moment.
  const SYSTEMTIME now = reportsummary::now();
  const ReportRow row = reportsummary::MakeRow(run, *verdict, now);
  // Appended before StoreRow is called, so the rows() passed to it include the new entry. If
  // storing fails, the row stays in the table and the user gets a message.
  appendRow(row);
  m_list->EnsureVisible(m_list->GetItemCount() - 1);
  if (!reportsummary::StoreRow(m_settings, row, rows(), phoneType, now))
    MessageBox(this, QString::fromLatin1(reportsummary::kCantSaveText), stationCaption(), win::MB_ICONSTOP);
}

void CTabReports::LoadReportSummary() {
  m_settings = reportsummary::ReadSettings();
  // Emptied first, so that loading again does not show entries twice.
  m_list->DeleteAllItems();
  for (const ReportRow& row : reportsummary::LoadRows(m_settings, reportsummary::now())) appendRow(row);
}

void CTabReports::OnSaveAs() {
  QString fileName;
  const QString path =
      BrowseSaveFile(QStringLiteral("Save Report as..."), QStringLiteral("Report"), QStringLiteral(".txt"),
                     QStringLiteral("Text File (*.txt) |*.txt|CSV File (*.csv) |*.csv||"), fileName,
                     stationtext::text(m_settings.folder));
  if (path.isEmpty()) return;
  // The existence check and the writing use this resolved path, while the question shows the path
  // as it was chosen.
  const std::string real = platform::resolvePathFrom(".", stationtext::bytes(path));
  if (QFileInfo::exists(QString::fromStdString(real)) &&
      MessageBox(this, path + QStringLiteral(" already exists.            \nOverwrite?"), stationCaption(),
                 win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES)
    return;
  platform::FileWriteStream out(real, std::ios::binary | std::ios::trunc);
  if (!out) return;
  std::optional<std::string> text = reportsummary::ExportText(stationtext::bytes(fileName), rows());
  if (!text) {
    MessageBox(this, QStringLiteral("Can't save file   "), stationCaption(), win::MB_ICONSTOP);
    return;
  }
  out << *text;
}

void CTabReports::OnPrintSummary() {
  // An empty table ends here, before the user is asked for a printer.
  if (m_list->GetItemCount() == 0) return;
  std::unique_ptr<QPagedPaintDevice> printer = choosePrinter(this);
  if (!printer) return;
  PrintTable table;
  for (int c = 0; c < m_list->GetColumnCount(); ++c) {
    ListColumn column;
    // The mask tells GetColumn which field is wanted, here the heading text.
    column.mask = ListControl::LVCF_TEXT;
    m_list->GetColumn(c, column);
    table.headings.push_back(stationtext::bytes(column.text));
  }
  for (const ReportRow& row : rows()) table.rows.emplace_back(row.begin(), row.end());
  // Declared after the printer and therefore destroyed before it, so the painter ends while its
  // device still exists.
  QtPrintSurface surface(*printer);
  ReportListPrinter().PrintList(table, reportsummary::PrintTitle(reportsummary::now()), &surface);
}

// What happens depends on the cell: Comment opens the editor, Failure Codes shows the codes in the
// main frame, and any other place on the selected row opens the stored result file.
void CTabReports::OnListDblClk(const QPoint& point) {
  const int row = m_list->GetNextItem(-1, ListControl::LVNI_SELECTED);
  if (row >= 0) {
    for (int column : {reportcolumn::kComment, reportcolumn::kFailureCodes}) {
      const QRect cell = m_list->GetSubItemRect(row, column);
      // The edges do not count as part of the cell: with left at 100, x 100 misses and x 101 hits.
      // A miss on both cells goes on to the file.
      if (point.x() > cell.left() && point.x() < cell.right() && point.y() > cell.top() && point.y() < cell.bottom()) {
        if (column == reportcolumn::kComment) {
          EditComment(row);
        } else if (auto* frame = qobject_cast<CMenueDlg*>(window())) {
          frame->ShowFailureCodes(m_list->GetItemText(row, column) + QStringLiteral(";0"));
        }
        // Leaves even when the window is not a CMenueDlg, so a click on the codes does not open
        // the file.
        return;
      }
    }
  }
  if (row < 0) return;
  const QString link = m_list->GetItemText(row, reportcolumn::kPath);
  if (link.isEmpty()) {
    MessageBox(this,
               QStringLiteral("There is no stored file available. Please check your storage settings in the "
                              "configuration tab."),
               stationCaption(), win::MB_ICONSTOP);
    return;
  }
  QString path = link;
  std::string program;
  GetAppDirectory(program);
  // Puts the program folder in place of the backslash form of a leading dot; links such as
  // "Results\123.txt" or "./Results/123.txt" pass unchanged to resolvePath.
  path.replace(QStringLiteral(".\\"), stationtext::text(program));
  // A relative link ("Results\123.txt", "./Results/123.txt") counts from the program folder, whatever
  // the current folder is. Only a stored result file is opened: a text or HTML page that exists.
  const QFileInfo file(QString::fromStdString(platform::resolvePath(stationtext::bytes(path))));
  // Lower case makes "123.TXT" pass the check below just like "123.txt".
  const QString suffix = file.suffix().toLower();
  auto* frame = qobject_cast<CMenueDlg*>(window());
  if (file.isFile() && (suffix == QLatin1String("txt") || suffix == QLatin1String("html")) && frame != nullptr &&
      frame->parts().openDocument(file.absoluteFilePath()))
    return;
  // Reached when the file does not exist, has another suffix, there is no main frame, or the
  // document could not be opened.
  MessageBox(this, QStringLiteral("The file ") + file.absoluteFilePath() + QStringLiteral(" cannot be opened."),
             stationCaption(), win::MB_ICONSTOP);
}

// Works on the selected row and does not look at the cursor position; with no selection nothing
// happens.
void CTabReports::OnListRClick() {
  const int row = m_list->GetNextItem(-1, ListControl::LVNI_SELECTED);
  if (row >= 0) EditComment(row);
}

void CTabReports::EditComment(int row) {
  CEditComment dialog(this);
  dialog.m_strComment = m_list->GetItemText(row, reportcolumn::kComment);
  // The new text goes into the table cell, where rows() finds it for the next export, print or
  // stored report. Leaving the dialog in another way keeps the old comment.
  if (dialog.DoModal() == win::IDOK) m_list->SetItemText(row, reportcolumn::kComment, dialog.m_strComment);
}

bool CTabReports::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport()) {
    // The press before selected the row under the cursor.
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      OnListDblClk(static_cast<QMouseEvent*>(event)->position().toPoint());
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      // Acts on the release of the right button; returning true keeps the event from the list,
      // while events not handled here go on to the base class.
      OnListRClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
