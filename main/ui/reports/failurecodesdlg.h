#pragma once
#include <optional>

#include "FailureCodes.h"
#include "run/rundialog.h"

class CReportCtrl;

// "Failure Reasons" (dialog 227): the codes of a failure-code list with their descriptions from
// FailureCodes.ini, sorted by their group. Without a readable FailureCodes.ini it closes at once as
// cancelled.
class CFailureCodes : public CRunDialog {
  Q_OBJECT

 public:
  explicit CFailureCodes(QWidget* parent = nullptr);

  // Initialises the dialog and runs it; IDCANCEL at once when FailureCodes.ini cannot be read.
  int DoModal();
  bool LoadFailureCodes();
  void FillList();

  // The failure-code list to show, set before the dialog is shown.
  QString m_strFailureCodes;
  // The station colour (0xRRGGBB) of the compact view; none keeps the standard colours.
  std::optional<unsigned> m_stationColour;

  CReportCtrl* list() const { return m_list; }

 protected:
  void OnInitDialog() override;

 private:
  CReportCtrl* m_list;
  FailureCodes m_codes;
  bool m_loaded = false;
};
