#include "editor/scriptwizarddlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "filehelpers.h"

namespace {

constexpr int kCheckRole = Qt::UserRole;

// The row icons of the system lists: image 1 (taking part) a filled green square, image 0 an
// empty grey one.
QIcon wizardSystemIcon(bool takesPart) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(96, 96, 96));
  painter.setBrush(takesPart ? QColor(40, 160, 60) : QColor(Qt::white));
  painter.drawRect(2, 2, 11, 11);
  return QIcon(pixmap);
}

QListWidget* wizardList(QWidget* page, int id, const QRect& geometry) {
  auto* list = new QListWidget(page);
  setControlId(list, id);
  list->setGeometry(geometry);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

QListWidgetItem* checkRow(QListWidget* list, const QString& text, bool checked) {
  auto* row = new QListWidgetItem(text, list);
  // The click handlers toggle the check themselves, exactly once per click.
  row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
  row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return row;
}

std::vector<editing::WizardItem> rowsOf(QListWidget* list) {
  std::vector<editing::WizardItem> rows;
  for (int i = 0; i < list->count(); ++i)
    rows.push_back({stationtext::bytes(list->item(i)->text()), list->item(i)->checkState() == Qt::Checked});
  return rows;
}

}  // namespace

CScriptWizard::CScriptWizard(QWidget* parent) : QDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Test Script Creator"));
  setFixedSize(620, 440);
  auto* title = new QLabel(QStringLiteral("Test Script Creator"), this);
  setControlId(title, 1243);
  QFont font(QStringLiteral("Microsoft Sans Serif"));
  font.setPixelSize(18);
  font.setWeight(QFont::Bold);
  title->setFont(font);
  title->setGeometry(10, 14, 400, 30);

  for (int i = 0; i < 3; ++i) {
    pages_[i] = new QWidget(this);
    pages_[i]->setGeometry(10, 60, 600, 330);
  }
  setControlId(pages_[0], kPage1);
  setControlId(pages_[1], kPage2);
  setControlId(pages_[2], kPage3);

  QWidget* page = pages_[0];
  (new QLabel(QStringLiteral("Please select system and appropriate bands for creating a test script"), page))
      ->setGeometry(0, 0, 600, 20);
  (new QLabel(QStringLiteral("System:"), page))->setGeometry(0, 28, 200, 18);
  (new QLabel(QStringLiteral("Band selection:"), page))->setGeometry(220, 28, 200, 18);
  systems1_ = wizardList(page, kSystemList, QRect(0, 48, 200, 250));
  bands_ = wizardList(page, kBandList, QRect(220, 48, 200, 250));
  (new QLabel(QStringLiteral("Please use Script Editor for further changes"), page))->setGeometry(0, 306, 600, 20);
  connect(systems1_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OnClickSystemList(systems1_->row(item)); });
  connect(bands_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OnClickBandList(bands_->row(item)); });

  page = pages_[1];
  auto* callGroup = new QGroupBox(QStringLiteral("Call establishement from"), page);
  callGroup->setGeometry(0, 0, 280, 80);
  tester_ = new QRadioButton(QStringLiteral("Tester"), callGroup);
  user_ = new QRadioButton(QStringLiteral("User"), callGroup);
  tester_->setGeometry(10, 22, 200, 20);
  user_->setGeometry(10, 48, 200, 20);
  auto* lengthGroup = new QGroupBox(QStringLiteral("Test length"), page);
  lengthGroup->setGeometry(0, 90, 590, 110);
  short_ = new QRadioButton(QStringLiteral("Short Test  ( Tests on MID channel per band )"), lengthGroup);
  medium_ = new QRadioButton(QStringLiteral("Medium Test  ( Tests on LOW + HIGH channel per band )"), lengthGroup);
  long_ = new QRadioButton(QStringLiteral("Long Test  ( Tests on LOW + MID + HIGH channel per band )"), lengthGroup);
  short_->setGeometry(10, 22, 570, 20);
  medium_->setGeometry(10, 48, 570, 20);
  long_->setGeometry(10, 74, 570, 20);
  const std::pair<QRadioButton*, int> radios[] = {
      {tester_, kTester}, {user_, kUser}, {short_, kShort}, {medium_, kMedium}, {long_, kLong}};
  for (auto [radio, id] : radios) setControlId(radio, id);
  tester_->setChecked(true);
  short_->setChecked(true);
  auto* optionalGroup = new QGroupBox(QStringLiteral("Optional Tests"), page);
  optionalGroup->setGeometry(0, 210, 590, 110);
  optionalTests_ = wizardList(optionalGroup, kOptionalTests, QRect(10, 22, 300, 80));
  for (const char* name : {"Audio Loopback Test", "Bluetooth Test"}) {
    auto* row = new QListWidgetItem(QString::fromLatin1(name), optionalTests_);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }

  page = pages_[2];
  (new QLabel(QStringLiteral("Please select the appropriate measurement for each technology.\nThe measurement are "
                             "done for all bands and channels per band."),
              page))
      ->setGeometry(0, 0, 600, 36);
  (new QLabel(QStringLiteral("System:"), page))->setGeometry(0, 40, 200, 18);
  (new QLabel(QStringLiteral("Measurement:"), page))->setGeometry(220, 40, 200, 18);
  systems3_ = wizardList(page, kSystemList, QRect(0, 60, 200, 240));
  measurements_ = wizardList(page, kMeasurementList, QRect(220, 60, 200, 240));
  (new QLabel(QStringLiteral("Please use Script Editor for further changes"), page))->setGeometry(0, 306, 600, 20);
  connect(systems3_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OnClickMeasurementSystem(systems3_->row(item)); });
  connect(measurements_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OnClickMeasurementList(measurements_->row(item)); });

  back_ = new QPushButton(QStringLiteral("<< Back"), this);
  setControlId(back_, kBack);
  back_->setGeometry(330, 400, 90, 26);
  next_ = new QPushButton(QStringLiteral("Next >>"), this);
  setControlId(next_, kNext);
  next_->setGeometry(424, 400, 90, 26);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setControlId(cancel, win::IDCANCEL);
  cancel->setGeometry(520, 400, 90, 26);
  for (QPushButton* button : {back_, next_, cancel}) button->setAutoDefault(false);
  connect(back_, &QPushButton::clicked, this, &CScriptWizard::OnBack);
  connect(next_, &QPushButton::clicked, this, &CScriptWizard::OnNext);
  connect(cancel, &QPushButton::clicked, this, &CScriptWizard::reject);
}

QString CScriptWizard::TestScriptPath() {
  std::string folder;
  GetModuleDirectory(folder);
  return stationtext::text(folder + "TestScript.txt");
}

int CScriptWizard::DoModal() {
  LoadWizardDescription();
  step_ = 1;
  ShowStep(step_);
  return exec();
}

void CScriptWizard::LoadWizardDescription() {
  if (!model_.load(GetInitDataPath("ScriptWizard.ini"))) return;
  systems1_->clear();
  bands_->clear();
  for (size_t i = 0; i < model_.systems.size(); ++i) {
    systems1_->addItem(stationtext::text(model_.systems[i].name));
    setSystemRow(systems1_, static_cast<int>(i), false);
  }
  if (systems1_->count() == 0) return;
  systems1_->setFocus();
  systems1_->setCurrentRow(0);
  page1System_ = 0;
  ShowBands(0);
}

void CScriptWizard::setSystemRow(QListWidget* list, int row, bool takesPart) {
  QListWidgetItem* item = list->item(row);
  if (item == nullptr) return;
  item->setIcon(wizardSystemIcon(takesPart));
  item->setData(kCheckRole, takesPart ? QStringLiteral("1") : QStringLiteral("0"));
}

void CScriptWizard::ShowBands(int system) {
  if (system < 0) return;
  bands_->clear();
  for (const editing::WizardItem& band : model_.bands(static_cast<size_t>(system)))
    checkRow(bands_, stationtext::text(band.name), band.selected);
}

void CScriptWizard::ShowMeasurements(int system) {
  if (system < 0) return;
  measurements_->clear();
  for (const editing::WizardItem& meas : model_.measurements(static_cast<size_t>(system)))
    checkRow(measurements_, stationtext::text(meas.name), meas.selected);
}

void CScriptWizard::OnClickSystemList(int row) {
  if (row < 0) return;
  page1System_ = row;
  ShowBands(row);
}

void CScriptWizard::OnClickBandList(int row) {
  QListWidgetItem* band = bands_->item(row);
  if (band == nullptr) return;
  band->setCheckState(band->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  const size_t system = static_cast<size_t>(page1System_);
  model_.storeBands(system, rowsOf(bands_));
  if (system < model_.systems.size()) setSystemRow(systems1_, page1System_, model_.systems[system].takesPart);
  systems1_->setCurrentRow(page1System_);
}

void CScriptWizard::PrepareMeasurementPage() {
  systems3_->clear();
  measurements_->clear();
  for (int i = 0; i < systems1_->count(); ++i) {
    if (systems1_->item(i)->data(kCheckRole).toString() != QLatin1String("1")) continue;
    systems3_->addItem(systems1_->item(i)->text());
    setSystemRow(systems3_, systems3_->count() - 1, false);
  }
  page3System_ = 0;
  if (systems3_->count() > 0) {
    systems3_->setCurrentRow(0);
    ShowMeasurements(model_.findSystem(stationtext::bytes(systems3_->item(0)->text())));
  }
}

void CScriptWizard::OnClickMeasurementSystem(int row) {
  if (row < 0 || row >= systems3_->count()) return;
  page3System_ = row;
  ShowMeasurements(model_.findSystem(stationtext::bytes(systems3_->item(row)->text())));
}

void CScriptWizard::OnClickMeasurementList(int row) {
  if (row < 0 || row >= measurements_->count() || page3System_ >= systems3_->count()) return;
  std::vector<editing::WizardItem> rows = rowsOf(measurements_);
  editing::ToggleMeasurementRow(rows, static_cast<size_t>(row));
  for (int i = 0; i < measurements_->count(); ++i)
    measurements_->item(i)->setCheckState(rows[static_cast<size_t>(i)].selected ? Qt::Checked : Qt::Unchecked);
  const int system = model_.findSystem(stationtext::bytes(systems3_->item(page3System_)->text()));
  const bool any = system >= 0 && model_.storeMeasurements(static_cast<size_t>(system), rows);
  setSystemRow(systems3_, page3System_, any);
  systems3_->setCurrentRow(page3System_);
  bool finish = false;
  for (int i = 0; i < systems3_->count(); ++i)
    finish = finish || systems3_->item(i)->data(kCheckRole).toString() == QLatin1String("1");
  next_->setEnabled(finish);
}

QString CScriptWizard::GetCallMode() const {
  return user_->isChecked() ? QStringLiteral("USER") : QStringLiteral("TESTER");
}

QString CScriptWizard::GetTestLength() const {
  if (medium_->isChecked()) return QStringLiteral("MEDIUM");
  if (long_->isChecked()) return QStringLiteral("LONG");
  return QStringLiteral("SHORT");
}

QString CScriptWizard::GetOptionalTests() const {
  return stationtext::text(editing::OptionalTestsText(optionalTests_->item(0)->checkState() == Qt::Checked,
                                                      optionalTests_->item(1)->checkState() == Qt::Checked));
}

void CScriptWizard::ShowStep(int step) {
  for (QWidget* page : pages_) page->hide();
  switch (step) {
    case 1:
      pages_[0]->show();
      back_->setEnabled(false);
      next_->setEnabled(true);
      break;
    case 2:
      pages_[1]->show();
      back_->setEnabled(true);
      next_->setEnabled(true);
      next_->setText(QStringLiteral("Next >>"));
      break;
    case 3:
      PrepareMeasurementPage();
      pages_[2]->show();
      back_->setEnabled(true);
      next_->setEnabled(false);
      next_->setText(QStringLiteral("Finish"));
      break;
    default:
      // Finish: a failed outline keeps the wizard on page 3, so the editor never loads an old one.
      if (!WriteTestScript()) {
        step_ = 3;
        pages_[2]->show();
        return;
      }
      accept();
  }
}

bool CScriptWizard::WriteTestScript() {
  std::string failedSystem;
  if (model_.WriteTestScript(stationtext::bytes(TestScriptPath()), stationtext::bytes(GetCallMode()),
                             stationtext::bytes(GetTestLength()), stationtext::bytes(GetOptionalTests()), failedSystem))
    return true;
  const QString text =
      failedSystem.empty()
          ? QStringLiteral("The test script could not be written:\n") + TestScriptPath()
          : QStringLiteral("The system ") + stationtext::text(failedSystem) +
                QStringLiteral(" has no BAND= or no MEAS= entry in ScriptWizard.ini: no test script was written.");
  boxService().messageBox(this, text, applicationCaption(), win::MB_OK | win::MB_ICONSTOP);
  return false;
}

void CScriptWizard::OnBack() {
  if (step_ <= 1) return;
  ShowStep(--step_);
}

void CScriptWizard::OnNext() { ShowStep(++step_); }
