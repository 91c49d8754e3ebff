#pragma once
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SoftwareUpdate.h"
#include "run/rundialog.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The update dialog (dialog 208 "Update"): the list of newer packages, then the download and the
// installation on a worker, with the progress list and the two bars. The first button's caption is
// the dialog's state: "Install", "Download", " Install " start; "Repeat" returns to the list after a
// failed download; "Finish" and " Finish " close. The worker posts to this window; the licence,
// note and group dialogs are shown on the window's thread.
class CUpdate : public CRunDialog, private UpdateUi {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 208;
  static constexpr int kUpdateList = 1266;
  static constexpr int kCurrentFile = 1267;
  static constexpr int kOverallText = 1268;
  static constexpr int kFileBar = 1269;
  static constexpr int kOverallBar = 1270;
  static constexpr int kProgressList = 1276;

  CUpdate(QWidget* parent, const std::string& programFolder);
  ~CUpdate() override;

  SoftwareUpdate& model() { return *update_; }
  // The information message's state found while listing.
  SoftwareUpdate::CheckResult listInfo;
  // "Finish" after an installation: the main window hides its update button.
  std::function<void()> onFinished;
  // An installed phone-configuration package changed the station's files (on this window's thread).
  std::function<void()> onPhoneConfigurationImported;
  // Opens a document (the note's file); unset: the desktop's handler.
  std::function<void(const QString&)> openDocumentWith;

  bool downloadRunning() const { return downloadRunning_.load(); }

 public slots:
  void OnMainButton();
  void OnCancelButton();
  void OnListDblClk();
  void StopWorkers();

 protected:
  void OnInitDialog() override;

 private:
  // UpdateUi, called on the worker (or, while listing, on this window's thread).
  void messageBox(const std::string& text, UpdateBox kind) override;
  bool question(const std::string& text) override;
  bool licence(const std::string& title, const std::string& text) override;
  void note(const platform::download::AdditionalNote& note, bool offerShowAgain) override;
  void openDocument(const std::string& path) override;
  void activateGroups() override;
  GroupAnswer phoneGroupExists(const std::string& text) override;
  void phoneConfigurationImported() override;
  int decision(const std::string& text, const std::string& first, const std::string& second) override;
  std::string chooseFolder(const std::string& prompt) override;
  void progressLine(const std::string& line) override;
  void currentFile(const std::string& name) override;
  void fileBar(int range, int position) override;
  void overallBar(int range, int position) override;
  void windowCaption(const std::string& caption) override;
  void installing() override;

  void StartDownload();
  void downloadEnded(int outcome, int generation);
  void showSelection();
  // Runs f on this window's thread: queued, or waiting for it when blocking.
  void onWindow(std::function<void()> f, bool blocking);

  std::unique_ptr<SoftwareUpdate> update_;
  std::vector<UpdateRow> rows_;
  std::thread worker_;
  std::atomic<bool> downloadRunning_{false};
  int generation_ = 0;  // counts the downloads started and stopped (window thread only)
  QString savedCaption_;
  QTreeWidget* list_;
  QListWidget* progress_;
  QLabel* currentFile_;
  QProgressBar* fileBar_;
  QProgressBar* overallBar_;
  QPushButton* main_;
  QPushButton* cancel_;
};
