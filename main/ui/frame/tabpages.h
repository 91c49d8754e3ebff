#pragma once
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>

class CMenueDlg;

// The pages of the main tab control, in the order the main window adds them.
struct TabEntry {
  int index;
  const char* title;
  const char* pageClass;
  int dialogId;
  // Creates the page.
  QWidget* (*create)(QWidget* parent);
  // Made while the window starts: the page shown first. Every other page is made when it is first
  // shown or asked for.
  bool madeAtStart;
  // What making the page does that the rest of the program needs from the start (the station's
  // files, the window's caption), done while the window starts when the page is made later (null:
  // nothing).
  void (*prepare)(QWidget& window);
};

namespace tabpage {
constexpr int kConfiguration = 0;
constexpr int kRunning = 1;
constexpr int kReports = 2;
constexpr int kCpl = 3;
constexpr int kModelEditor = 4;
constexpr int kTestEditor = 5;
constexpr int kLimitEditor = 6;
constexpr int kX2TEditor = 7;
constexpr int kCount = 8;
}  // namespace tabpage

const std::array<TabEntry, tabpage::kCount>& tabTable();

// The page of a tab.
QWidget* createTabPage(const TabEntry& entry, QWidget* parent);

// What the main window asks of the pages, implemented by the pages that have it.

// The Configuration page (the General and Test Channels pages inside it).
class ConfigurationPageLink {
 public:
  virtual ~ConfigurationPageLink() = default;
  virtual void SetLocked(bool locked) = 0;  // General and Test Channels pages
  virtual void EnableChannelScan(bool enable, bool t650) = 0;
  // The test-channel files may have changed: the Test Channels page lists them again (and reads
  // the selected set when reload is set).
  virtual void LoadChannelFiles(bool reload) = 0;
  // config.ini changed outside the page (the coupler-selecting step): the General page reads it.
  virtual void LoadConfiguration(bool refresh) = 0;
  // "ID: " and the station's identifier, empty for none: the captions of the windows use it.
  virtual QString GetIdentifierText() const = 0;
};

// The Limit Editor page.
class LimitEditorPageLink {
 public:
  virtual ~LimitEditorPageLink() = default;
  // Lists the limit files again and shows the first one (after an import).
  virtual void LoadLimitFiles() = 0;
};

// A progress bar's state as the compact view carries it between windows.
struct ProgressState {
  int minimum = 0;
  int maximum = 0;
  int position = 0;
};

// The Running page: the state the compact window repeats, and the result list.
class RunningPageLink {
 public:
  virtual ~RunningPageLink() = default;
  virtual ProgressState stepProgress() const = 0;
  virtual ProgressState completeProgress() const = 0;
  virtual void setStepProgress(const ProgressState& state) = 0;
  virtual void setCompleteProgress(const ProgressState& state) = 0;
  virtual QPixmap phonePicture() const = 0;
  virtual void setPhonePicture(const QPixmap& picture) = 0;
  virtual QString phoneInfo() const = 0;
  virtual void setPhoneInfo(const QString& text) = 0;
  // Appends a result row (item, lower limit, upper limit, value, unit, verdict).
  virtual void addResult(const std::array<QString, 6>& row) = 0;
  // Where the main run panel sits (the page's top-left corner).
  virtual QWidget* runPanelHost() = 0;
};

// The CPL page.
class CplPageLink {
 public:
  virtual ~CplPageLink() = default;
  virtual void ReloadDatabases() = 0;
};

// The Model Editor page.
class ModelEditorPageLink {
 public:
  virtual ~ModelEditorPageLink() = default;
  // The first group and subgroup again, the catalogue read anew (after an activation).
  virtual void ResetSelection() = 0;
  // ResetSelection, the entry shown then with its coupling record.
  virtual void ResetAndReload() = 0;
  // The carrier and the channel-setup file read anew; unsaved edits of their rows are dropped.
  virtual void LoadCarrierSettings() = 0;
  virtual void LoadChannelSettings() = 0;
  // The one entry for code that changed the station's files behind the page (a package import, its
  // undo): the main window's Model Editor reads the carrier file, the channel-setup file and the
  // catalogue anew and shows its first entry. Nothing when the window has no such page.
  static void ReloadPages(const CMenueDlg& window);
};
