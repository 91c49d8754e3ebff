#pragma once
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "RunDisplayModel.h"
#include "frame/tabpages.h"

class CCompactDlg;
class QLabel;
class QProgressBar;
class QTreeWidget;

// The Running tab (dialog 162): the result list, the phone's picture and information text, the
// current-step and complete-progress bars with their texts, the current test's label and the
// overall result box; the main run panel sits at its top-left corner. Its state is a
// RunDisplayModel, which every operation changes and then draws; while the compact window is open
// every operation but the result list also draws into it.
class CTabRunning : public QWidget, public RunningPageLink {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 162;
  static constexpr int kResultList = 1093;
  static constexpr int kPicture = 1085;
  static constexpr int kPhoneInfo = 1146;
  static constexpr int kStepBar = 1067;
  static constexpr int kCompleteBar = 1068;
  static constexpr int kStepText = 1104;
  static constexpr int kCompleteText = 1105;
  static constexpr int kStepLabel = 1108;
  static constexpr int kResult = 1176;
  // The phone picture's box in pixels.
  static constexpr int kPictureWidth = 145;
  static constexpr int kPictureHeight = 180;

  explicit CTabRunning(QWidget* parent = nullptr);

  // Where the operations find the compact window (null while there is none).
  void SetCompactWindowSource(std::function<CCompactDlg*()> source) { compact_ = std::move(source); }

  void AddResultRow(const std::array<QString, 6>& row);
  QString GetResultItemText(int row, int column) const;
  int GetResultCount() const;
  void ClearResultList();
  // Shows the picture file fitted into the picture box; false (and the default picture) when it
  // cannot be read. The compact window gets a picture of its own.
  bool ShowPhonePicture(const QString& path);
  void SetPhoneInfo(const QString& text);
  void SetCurrentProgress(int position, int maximum);
  void SetCompleteProgress(int position, int maximum);
  void ResetCurrentProgress();
  void ResetCompleteProgress();
  void SetCurrentStepText(const QString& text);
  void SetCompleteProgressText(const QString& text);
  void SetStepLabel(const QString& text);
  void SetResultText(const QString& text);
  void OnConfigChanged() {}

  const RunDisplayModel& model() const { return model_; }
  QString resultText() const;
  QColor rowColour(int row) const;
  QColor resultBoxColour() const;

  // RunningPageLink: the state the compact view carries between the windows.
  ProgressState stepProgress() const override;
  ProgressState completeProgress() const override;
  void setStepProgress(const ProgressState& state) override;
  void setCompleteProgress(const ProgressState& state) override;
  QPixmap phonePicture() const override { return picture_; }
  void setPhonePicture(const QPixmap& picture) override;
  QString phoneInfo() const override;
  void setPhoneInfo(const QString& text) override { SetPhoneInfo(text); }
  void addResult(const std::array<QString, 6>& row) override { AddResultRow(row); }
  QWidget* runPanelHost() override { return this; }

 private:
  CCompactDlg* compact() const { return compact_ ? compact_() : nullptr; }
  void drawTexts();

  RunDisplayModel model_;
  QPixmap picture_;
  std::function<CCompactDlg*()> compact_;
  QTreeWidget* results_;
  QLabel* pictureLabel_;
  QLabel* info_;
  QProgressBar* step_;
  QProgressBar* complete_;
  QLabel* stepText_;
  QLabel* completeText_;
  QLabel* stepLabel_;
  QLabel* result_;
};

// Draws a bar of 0..maximum (an empty range as an empty bar, which Qt would show as busy).
void drawProgress(QProgressBar* bar, const ProgressRange& range);
// The result box's look: centred, bold "Courier New" as tall as the box.
void setUpResultBox(QLabel* box);
// Shows the text in the result box, its font made smaller when the text would not fit the width,
// and colours it: white text on the background, or the default look without one.
void drawResultBox(QLabel* box, const QString& text, std::optional<unsigned> background);
// The byte text of the station's code page and back.
std::string stationText(const QString& text);
QString shownText(const std::string& text);
