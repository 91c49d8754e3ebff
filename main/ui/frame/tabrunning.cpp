#include "frame/tabrunning.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "common/dialogunits.h"
#include "common/picture.h"
#include "common/resources.h"
#include "frame/compactdlg.h"

namespace tabrunning {

QLabel* text(int id, const QString& initial, const QRect& units, QWidget* parent) {
  auto* l = new QLabel(initial, parent);
  if (id) setControlId(l, id);
  l->setGeometry(dlu::toPixels(units.x(), units.y(), units.width(), units.height()));
  return l;
}

QProgressBar* bar(int id, const QRect& units, QWidget* parent) {
  auto* b = new QProgressBar(parent);
  setControlId(b, id);
  b->setGeometry(dlu::toPixels(units.x(), units.y(), units.width(), units.height()));
  b->setTextVisible(false);
  drawProgress(b, ProgressRange{});
  return b;
}

QColor rgb(unsigned colour) { return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }

ProgressState asState(const ProgressRange& range) { return ProgressState{0, range.maximum, range.position}; }
ProgressRange asRange(const ProgressState& state) { return ProgressRange{state.maximum, state.position}; }

}  // namespace tabrunning

void drawProgress(QProgressBar* bar, const ProgressRange& range) {
  if (range.maximum <= 0) {
    bar->setRange(0, 1);
    bar->setValue(0);
    return;
  }
  bar->setRange(0, range.maximum);
  bar->setValue(range.position);
}

void setUpResultBox(QLabel* box) {
  box->setAlignment(Qt::AlignCenter);
  QFont font(QStringLiteral("Courier New"));
  font.setBold(true);
  font.setPixelSize(std::max(1, box->height() - 5));
  box->setFont(font);
}

void drawResultBox(QLabel* box, const QString& text, std::optional<unsigned> background) {
  box->setText(text);
  // The text is as tall as the box allows, but never wider: a longer text ("USER BREAK",
  // "FAIL (12)") gets a smaller font so that it shows whole.
  QFont font = box->font();
  int size = std::max(1, box->height() - 5);
  font.setPixelSize(size);
  const int room = box->width() - 4;
  const int wide = QFontMetrics(font).horizontalAdvance(text.trimmed());
  if (wide > room && room > 0) {
    size = std::max(1, size * room / wide);
    font.setPixelSize(size);
  }
  box->setFont(font);
  if (!background) {
    box->setStyleSheet(QString());
    return;
  }
  box->setStyleSheet(
      QStringLiteral("color: rgb(255, 255, 255); background-color: %1;").arg(tabrunning::rgb(*background).name()));
}

std::string stationText(const QString& text) { return text.toLatin1().toStdString(); }
QString shownText(const std::string& text) { return QString::fromLatin1(text.c_str(), static_cast<int>(text.size())); }

CTabRunning::CTabRunning(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(543, 311));

  auto* resultGroup = new QGroupBox(QStringLiteral("Result"), this);
  resultGroup->setGeometry(dlu::toPixels(132, 0, 411, 214));
  results_ = new QTreeWidget(this);
  setControlId(results_, kResultList);
  results_->setGeometry(dlu::toPixels(137, 10, 401, 199));
  results_->setRootIsDecorated(false);
  results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->setColumnCount(6);
  results_->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Lower Limit"), QStringLiteral("Upper Limit"),
                             QStringLiteral("Value"), QStringLiteral("Unit"), QStringLiteral("Result")});
  // The limit, value, unit and result columns keep their widths; the item column takes what is left
  // beside a vertical scroll bar (at most 230 pixels), so the verdict column always shows whole.
  int widths[] = {230, 100, 100, 100, 50, 60};
  const int available = results_->width() - 2 * results_->frameWidth() -
                        results_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, results_);
  widths[0] = std::clamp(available - (100 + 100 + 100 + 50 + 60), 80, 230);
  for (int column = 0; column < 6; ++column) results_->setColumnWidth(column, widths[column]);

  auto* phoneGroup = new QGroupBox(QStringLiteral("Phone Information"), this);
  phoneGroup->setGeometry(dlu::toPixels(0, 118, 128, 193));
  pictureLabel_ = tabrunning::text(kPicture, QString(), QRect(15, 130, 97, 111), this);
  pictureLabel_->setAlignment(Qt::AlignCenter);
  info_ = tabrunning::text(kPhoneInfo, shownText(model_.phoneInfo), QRect(5, 245, 118, 60), this);
  info_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  info_->setWordWrap(true);

  auto* status = new QGroupBox(QStringLiteral("Test Status"), this);
  status->setGeometry(dlu::toPixels(132, 217, 411, 94));
  tabrunning::text(0, QStringLiteral("Current Test Step"), QRect(138, 229, 66, 8), this);
  step_ = tabrunning::bar(kStepBar, QRect(206, 228, 144, 10), this);
  stepText_ = tabrunning::text(kStepText, QString(), QRect(355, 229, 183, 8), this);
  stepLabel_ = tabrunning::text(kStepLabel, shownText(model_.stepLabel), QRect(138, 243, 66, 8), this);
  complete_ = tabrunning::bar(kCompleteBar, QRect(206, 242, 144, 10), this);
  completeText_ = tabrunning::text(kCompleteText, QString(), QRect(355, 243, 183, 8), this);
  result_ = tabrunning::text(kResult, QString(), QRect(138, 258, 400, 48), this);
  setUpResultBox(result_);
  setPhonePicture(bitmapResource(resource::kBitmapNoPhone));
}

void CTabRunning::AddResultRow(const std::array<QString, 6>& row) {
  RunDisplayModel::Row stored;
  for (size_t i = 0; i < row.size(); ++i) stored[i] = stationText(row[i]);
  model_.rows.push_back(stored);
  auto* item = new QTreeWidgetItem(QStringList(row.begin(), row.end()));
  const QColor colour = tabrunning::rgb(RunDisplayModel::rowColour(stored[5]));
  for (int column = 0; column < 6; ++column) item->setForeground(column, colour);
  results_->addTopLevelItem(item);
  results_->scrollToItem(item);
}

QString CTabRunning::GetResultItemText(int row, int column) const {
  QTreeWidgetItem* item = results_->topLevelItem(row);
  return item ? item->text(column) : QString();
}

int CTabRunning::GetResultCount() const { return results_->topLevelItemCount(); }

QColor CTabRunning::rowColour(int row) const {
  QTreeWidgetItem* item = results_->topLevelItem(row);
  return item ? item->foreground(0).color() : QColor();
}

void CTabRunning::ClearResultList() {
  model_.rows.clear();
  results_->clear();
}

bool CTabRunning::ShowPhonePicture(const QString& path) {
  model_.phonePicture = stationText(path);
  Picture loaded;
  const bool found = !path.isEmpty() && loaded.Load(path);
  QPixmap shown;
  if (found) {
    ScaleImageToFit(loaded, kPictureWidth, kPictureHeight, false);
    shown = loaded.toPixmap();
  } else {
    shown = bitmapResource(resource::kBitmapNoPhone);
  }
  setPhonePicture(shown);
  // The compact window's picture is a copy of its own.
  if (CCompactDlg* window = compact()) window->setPhonePicture(shown.copy());
  return found;
}

void CTabRunning::setPhonePicture(const QPixmap& picture) {
  picture_ = picture;
  pictureLabel_->setPixmap(picture);
}

void CTabRunning::SetPhoneInfo(const QString& text) {
  model_.phoneInfo = stationText(text);
  drawTexts();
  if (CCompactDlg* window = compact()) window->setPhoneInfo(text);
}

QString CTabRunning::phoneInfo() const { return info_->text(); }

void CTabRunning::SetCurrentProgress(int position, int maximum) {
  model_.step = RunDisplayModel::progress(position, maximum);
  drawProgress(step_, model_.step);
  if (CCompactDlg* window = compact()) window->setStepProgress(tabrunning::asState(model_.step));
}

void CTabRunning::SetCompleteProgress(int position, int maximum) {
  model_.complete = RunDisplayModel::progress(position, maximum);
  drawProgress(complete_, model_.complete);
  if (CCompactDlg* window = compact()) window->setCompleteProgress(tabrunning::asState(model_.complete));
}

void CTabRunning::ResetCurrentProgress() { SetCurrentProgress(0, 0); }
void CTabRunning::ResetCompleteProgress() { SetCompleteProgress(0, 0); }

void CTabRunning::SetCurrentStepText(const QString& text) {
  model_.stepText = stationText(text);
  drawTexts();
  if (CCompactDlg* window = compact()) window->setStepText(text);
}

void CTabRunning::SetCompleteProgressText(const QString& text) {
  model_.completeText = stationText(text);
  drawTexts();
  if (CCompactDlg* window = compact()) window->setCompleteText(text);
}

void CTabRunning::SetStepLabel(const QString& text) {
  model_.stepLabel = stationText(text);
  drawTexts();
}

void CTabRunning::SetResultText(const QString& text) {
  model_.resultText = RunDisplayModel::paddedResultText(stationText(text));
  drawTexts();
  if (CCompactDlg* window = compact()) window->setResultText(shownText(model_.resultText));
}

QString CTabRunning::resultText() const { return shownText(model_.resultText); }

QColor CTabRunning::resultBoxColour() const {
  return tabrunning::rgb(RunDisplayModel::resultBoxColour(model_.resultText));
}

// Every text goes to its control at once, as the dialog's data exchange does.
void CTabRunning::drawTexts() {
  stepText_->setText(shownText(model_.stepText));
  completeText_->setText(shownText(model_.completeText));
  stepLabel_->setText(shownText(model_.stepLabel));
  info_->setText(shownText(model_.phoneInfo));
  // An empty box shows no colour: the background is drawn behind the text only.
  std::optional<unsigned> background;
  if (!model_.resultText.empty()) background = RunDisplayModel::resultBoxColour(model_.resultText);
  drawResultBox(result_, shownText(model_.resultText), background);
}

ProgressState CTabRunning::stepProgress() const { return tabrunning::asState(model_.step); }
ProgressState CTabRunning::completeProgress() const { return tabrunning::asState(model_.complete); }

void CTabRunning::setStepProgress(const ProgressState& state) {
  model_.step = tabrunning::asRange(state);
  drawProgress(step_, model_.step);
}

void CTabRunning::setCompleteProgress(const ProgressState& state) {
  model_.complete = tabrunning::asRange(state);
  drawProgress(complete_, model_.complete);
}
