/*
 * Edits the header options of the result text file, with fixed sample lines that show what the
 * options look like. OnInitDialog loads a TxtFileFormat into the controls and OnOK builds a new
 * one from them, both using m_strPath. The date choice lives in m_nDate, which the two radio
 * button handlers keep in step with the sample line. The tick boxes for user, company and
 * additional information also enable their text fields.
 */
#include "reports/resultformattxt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ResultFormatSettings.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/listcontrol.h"

namespace resultformattxt {

// Builds a list that is for looking at: the items are fixed sample lines, and the list is disabled
// once filled, so it takes no clicks or focus.
ListControl* sampleList(QWidget* parent, int id, const QRect& geometry, const QStringList& items) {
  auto* list = new ListControl(parent);
  setControlId(list, id);
  list->setGeometry(geometry);
  list->ModifyStyle(0, ListControl::LVS_SINGLESEL);
  list->SetExtendedStyle(ListControl::LVS_EX_FULLROWSELECT);
  list->InsertColumn(0, QStringLiteral("Picture"), ListControl::LVCFMT_LEFT, 420);
  for (const QString& item : items) list->InsertItem(list->GetItemCount(), item);
  list->setEnabled(false);
  return list;
}

}  // namespace resultformattxt

CResultFormatTxt::CResultFormatTxt(QWidget* parent) : CRunDialog(parent) {
  setWindowTitle(QStringLiteral("TXT Result File Format"));
  setControlId(this, 267);
  resize(dlu::toPixels(330, 300));
  // Set in the constructor, so the path is known before OnInitDialog loads from it.
  m_strPath = TxtFileFormatPath();
  auto* information = new QGroupBox(QStringLiteral("Information"), this);
  information->setGeometry(dlu::toPixels(7, 4, 316, 44));
  auto* text = new QLabel(QStringLiteral("Kestrova recommends displaying all available information in the test results "
                                         "to ensure the compatibility with standard test requirements.\n"
                                         "All header information does also help to speed up trouble shooting."),
                          information);
  text->setWordWrap(true);
  // The label is a child of the group box, so this position counts from the box's corner and not
  // from the dialog's.
  text->setGeometry(dlu::toPixels(6, 10, 304, 30));
  // Created before the controls that lie inside its frame. They are its siblings, not its
  // children, and Qt stacks later siblings on top; a box created after them would cover them and
  // take their clicks.
  auto* header = new QGroupBox(QStringLiteral("Result File Header"), this);
  setControlId(header, 2164);
  header->setGeometry(dlu::toPixels(7, 52, 316, 222));
  m_calibration = check(QStringLiteral("Show Calibration Date"), 2177, dlu::toPixels(14, 64, 120, 10));
  // Both radio buttons have the dialog as parent, which makes them exclude each other without a
  // button group.
  m_dateTime = new QRadioButton(QStringLiteral("Date + Time"), this);
  setControlId(m_dateTime, 2151);
  m_dateTime->setGeometry(dlu::toPixels(14, 78, 80, 10));
  m_dateTimeTest = new QRadioButton(QStringLiteral("Date/Time + Test"), this);
  setControlId(m_dateTimeTest, 2159);
  m_dateTimeTest->setGeometry(dlu::toPixels(100, 78, 90, 10));
  m_sample = edit(2155, dlu::toPixels(14, 92, 302, 12));
  m_sample->setReadOnly(true);
  m_user = check(QStringLiteral("User Name:"), 2152, dlu::toPixels(14, 110, 90, 10));
  m_userText = edit(1284, dlu::toPixels(110, 108, 206, 12));
  m_company = check(QStringLiteral("Company Name:"), 2153, dlu::toPixels(14, 126, 90, 10));
  m_companyText = edit(1285, dlu::toPixels(110, 124, 206, 12));
  m_additional = check(QStringLiteral("Addition Information:"), 2154, dlu::toPixels(14, 142, 90, 10));
  m_additionalText = edit(2156, dlu::toPixels(110, 140, 206, 12));
  m_cplInfo = check(QStringLiteral("Coupling Information:"), 2157, dlu::toPixels(14, 158, 120, 10));
  // The lines are examples and do not change with the station's real coupling data.
  m_cplInfoList =
      resultformattxt::sampleList(this, 2165, dlu::toPixels(14, 170, 302, 30),
                                  {QStringLiteral("RF Connection : Kestrova C716 + C721 RF Shield (Standard Shuttle)"),
                                   QStringLiteral("Position      : 4")});
  m_cplFactor = check(QStringLiteral("Used Coupling Factors:"), 2158, dlu::toPixels(14, 206, 120, 10));
  m_cplFactorList = resultformattxt::sampleList(
      this, 2166, dlu::toPixels(14, 218, 302, 40),
      {QStringLiteral("Database      : Nokia  (Basic)"), QStringLiteral("Coupling Loss Values (RX,TX) :"),
       QStringLiteral("GSM  900  :      15.0, 13.7 /  13.7, 14.3 /  14.3, 14.8")});
  QPushButton* ok = addButton(QStringLiteral("OK"), 1, dlu::toPixels(216, 280, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CResultFormatTxt::OnOK);
  connect(addButton(QStringLiteral("Cancel"), 2, dlu::toPixels(273, 280, 50, 14)), &QPushButton::clicked, this,
          &CResultFormatTxt::reject);
  // clicked is sent for user actions and not for setChecked, so OnInitDialog has to call the three
  // enabling handlers itself after loading.
  connect(m_user, &QCheckBox::clicked, this, &CResultFormatTxt::OnUserName);
  connect(m_company, &QCheckBox::clicked, this, &CResultFormatTxt::OnCompanyName);
  connect(m_additional, &QCheckBox::clicked, this, &CResultFormatTxt::OnAdditional);
  connect(m_dateTime, &QRadioButton::clicked, this, &CResultFormatTxt::OnDateTime);
  connect(m_dateTimeTest, &QRadioButton::clicked, this, &CResultFormatTxt::OnDateTimeTest);
}

QCheckBox* CResultFormatTxt::check(const QString& text, int id, const QRect& geometry) {
  auto* box = new QCheckBox(text, this);
  setControlId(box, id);
  box->setGeometry(geometry);
  return box;
}

QLineEdit* CResultFormatTxt::edit(int id, const QRect& geometry) {
  auto* line = new QLineEdit(this);
  setControlId(line, id);
  line->setGeometry(geometry);
  return line;
}

// The spaces push the second part to the right end of the line: 16 characters, 111 spaces and 14
// characters make 141 for choice 0. Any other value gives the combined date and test sample.
QString CResultFormatTxt::DateSample(int choice) {
  if (choice == 0)
    return QStringLiteral("Date: 20.05.2010") + QString(111, QLatin1Char(' ')) + QStringLiteral("Time: 19:23:12");
  return QStringLiteral("Date/Time: 2010-05-20 / 19:23:12") + QString(88, QLatin1Char(' ')) +
         QStringLiteral("Test: PASSED");
}

void CResultFormatTxt::OnInitDialog() {
  TxtFileFormat format;
  format.Load(m_strPath);
  m_cplInfo->setChecked(format.cplInfo);
  m_cplFactor->setChecked(format.cplFactor);
  // A stored value other than 0 counts as the second choice: 5 becomes 1 here, and OK then writes
  // 1.
  m_nDate = format.date != 0 ? 1 : 0;
  (m_nDate == 0 ? m_dateTime : m_dateTimeTest)->setChecked(true);
  m_sample->setText(DateSample(m_nDate));
  m_calibration->setChecked(format.calibration);
  m_user->setChecked(format.user);
  m_company->setChecked(format.company);
  m_additional->setChecked(format.additional);
  m_userText->setText(stationtext::text(format.userName));
  m_additionalText->setText(stationtext::text(format.additionalText));
  m_companyText->setText(stationtext::text(format.companyText));
  // Brings the text fields in line with the loaded ticks; without these calls a field could stay
  // editable beside an empty box.
  OnUserName();
  OnCompanyName();
  OnAdditional();
}

// Disabling keeps the text in the field, so the name is there again when the box is ticked once
// more.
void CResultFormatTxt::OnUserName() { m_userText->setEnabled(m_user->isChecked()); }
void CResultFormatTxt::OnCompanyName() { m_companyText->setEnabled(m_company->isChecked()); }
void CResultFormatTxt::OnAdditional() { m_additionalText->setEnabled(m_additional->isChecked()); }

void CResultFormatTxt::OnDateTime() {
  // OnOK saves m_nDate and does not ask the radio buttons, so a choice has to be recorded here.
  m_nDate = 0;
  m_sample->setText(DateSample(0));
}

void CResultFormatTxt::OnDateTimeTest() {
  m_nDate = 1;
  m_sample->setText(DateSample(1));
}

void CResultFormatTxt::OnOK() {
  TxtFileFormat format;
  format.date = m_nDate;
  format.calibration = m_calibration->isChecked();
  format.user = m_user->isChecked();
  format.company = m_company->isChecked();
  format.additional = m_additional->isChecked();
  // The texts are taken whether or not their boxes are ticked, so switching a part off does not
  // lose its wording.
  format.userName = stationtext::bytes(m_userText->text());
  format.additionalText = stationtext::bytes(m_additionalText->text());
  format.companyText = stationtext::bytes(m_companyText->text());
  format.cplInfo = m_cplInfo->isChecked();
  format.cplFactor = m_cplFactor->isChecked();
  // A returned value names what could not be saved. The dialog then stays open with the entries
  // intact, so OK can be pressed again.
  if (std::optional<std::string> failed = format.Save(m_strPath)) {
    // Both values go into one arg call, which fills the places in a single pass; a percent sign
    // with a digit inside the first value is not taken for a place.
    MessageBox(this,
               QStringLiteral("Can't save %1 in %2.").arg(stationtext::text(*failed), stationtext::text(m_strPath)),
               stationCaption(), win::MB_ICONSTOP);
    return;
  }
  done(win::IDOK);
}
