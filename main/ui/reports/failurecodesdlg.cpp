#include "reports/failurecodesdlg.h"

#include <QGroupBox>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/reportctrl.h"

CFailureCodes::CFailureCodes(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, 227);
  resize(dlu::toPixels(280, 170));
  auto* group = new QGroupBox(QStringLiteral("The following errors has been appeared during the test"), this);
  group->setGeometry(dlu::toPixels(7, 7, 266, 136));
  m_list = new CReportCtrl(this);
  setControlId(m_list, 1308);
  m_list->setGeometry(dlu::toPixels(14, 19, 252, 117));
  QPushButton* ok = addButton(QStringLiteral("OK"), 1, dlu::toPixels(115, 149, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(win::IDOK); });
}

int CFailureCodes::DoModal() {
  OnInitDialog();
  if (!m_loaded) return win::IDCANCEL;
  return exec();
}

void CFailureCodes::OnInitDialog() {
  m_list->SetColumnHeader(QStringLiteral("  ,23,1;  ,23,1;  ,26,1;Description,321,0"));
  m_list->SetGridLines(true);
  m_list->SetEditable(false);
  m_list->SetSortable(true);
  m_list->ForceReportStyle(0, 0);
  m_loaded = LoadFailureCodes();
  if (!m_loaded) return;
  m_list->SortItems(0, true);
  setWindowTitle(QStringLiteral("Failure Reasons    ") + m_strIdentifier);
  if (m_stationColour) {
    QPalette palette = this->palette();
    const QColor colour((*m_stationColour >> 16) & 0xFF, (*m_stationColour >> 8) & 0xFF, *m_stationColour & 0xFF);
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
  }
  centreOnCompactWindow();
}

bool CFailureCodes::LoadFailureCodes() {
  if (!m_codes.LoadDefault()) return false;
  FillList();
  return true;
}

void CFailureCodes::FillList() {
  m_list->DeleteAllItems();
  for (const FailureCodes::Row& row : m_codes.Rows(stationtext::bytes(m_strFailureCodes)))
    m_list->InsertItemTexts(
        m_list->GetItemCount(), stationtext::text(row.group),
        {stationtext::text(row.dash), stationtext::text(row.number), stationtext::text(row.description)});
}
