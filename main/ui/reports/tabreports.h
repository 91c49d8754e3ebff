#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReportSummary.h"

class CSortListCtrl;
class QPoint;
class QPagedPaintDevice;
class QPushButton;

// The "Report Summary" tab page (dialog page 160): one row per finished run, appended to the
// station's summary file as the configuration says; "Save as..." exports the list, "Print
// Summary" prints it, a double click opens a row's result file, edits its comment or shows its
// failure reasons, a right click edits its comment.
class CTabReports : public QWidget {
  Q_OBJECT

 public:
  explicit CTabReports(QWidget* parent = nullptr);
  ~CTabReports() override;

  // Columns, their widths (kept in the profile, the text columns set from the list's width) and
  // the rows of the current summary file.
  void OnInitDialog();
  // The row of a finished run: none for a run without result rows; appended to the summary file
  // unless the storage is "Never" ("Can't save report summary file!" when that fails).
  void AddReport(const reportsummary::RunFacts& run, const std::vector<RunDisplayModel::Row>& runningRows,
                 const std::string& phoneType);
  // Reads the summary settings and fills the list from the current summary file.
  void LoadReportSummary();

  CSortListCtrl* list() const { return m_list; }
  const ReportSummarySettings& settings() const { return m_settings; }
  // The list's rows in their order, as the exports and the printer take them.
  std::vector<ReportRow> rows() const;

  // Chooses the printer of "Print Summary" (the print dialog; null when cancelled). Tests replace it.
  static std::function<std::unique_ptr<QPagedPaintDevice>(QWidget* parent)> choosePrinter;

 public slots:
  void OnSaveAs();
  void OnPrintSummary();
  // A double click at a point of the list (the list's viewport coordinates).
  void OnListDblClk(const QPoint& point);
  void OnListRClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditComment(int row);
  void appendRow(const ReportRow& row);

  CSortListCtrl* m_list = nullptr;
  QPushButton* m_print = nullptr;
  QPushButton* m_saveAs = nullptr;
  ReportSummarySettings m_settings;
};
