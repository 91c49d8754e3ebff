#pragma once
#include <QString>
#include <deque>
#include <vector>

class QWidget;

// Message-box styles and results as the windows pass them: the values of the Win32 API, so each
// box keeps its button and icon set.
namespace win {
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// The box stays above every other window.
constexpr unsigned MB_TOPMOST = 0x40000;
constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
}  // namespace win

// The caption of boxes that name no caption of their own: the program's name.
inline QString applicationCaption() { return QStringLiteral("Talvir3"); }
// The caption of the station's own boxes: the run's questions, the editor's and the reports' boxes.
inline QString stationCaption() { return QStringLiteral("T55X Talvir"); }

// What a file picker is asked for. The filter is in Qt's form ("Text (*.txt);;All Files (*)").
struct FilePickRequest {
  bool save = false;
  QString title;
  QString startFile;
  QString startFolder;
  QString filter;
  // Several existing files may be chosen: the answer holds their paths, each ended by "\n".
  bool multiple = false;
};

// Every message box and picker of the program goes through this one service, so the texts stay
// exactly as specified and tests read what was shown and answer from a table, without a display.
class BoxService {
 public:
  virtual ~BoxService() = default;
  // A modal box; returns the IDOK/IDYES/... value of the button chosen.
  virtual int messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style) = 0;
  // A file picker; returns the full path chosen, empty when cancelled.
  virtual QString pickFile(QWidget* parent, const FilePickRequest& request) = 0;
  // A folder chooser; returns the folder chosen, empty when cancelled.
  virtual QString pickFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
};

// The service of the running program: QMessageBox and QFileDialog.
class QtBoxService : public BoxService {
 public:
  int messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style) override;
  QString pickFile(QWidget* parent, const FilePickRequest& request) override;
  QString pickFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
};

// Records every box and request and answers from queues: a box takes the next queued answer, or
// else the first button of its set (IDOK, IDYES, IDABORT, IDRETRY); a picker takes the next
// queued path, or else is cancelled.
class RecordingBoxService : public BoxService {
 public:
  struct Box {
    QString text;
    QString caption;
    unsigned style = 0;
    int result = 0;
  };

  int messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style) override;
  QString pickFile(QWidget* parent, const FilePickRequest& request) override;
  QString pickFolder(QWidget* parent, const QString& title, const QString& startFolder) override;

  std::vector<Box> boxes;
  std::vector<FilePickRequest> fileRequests;
  std::vector<QString> folderRequests;
  std::deque<int> answers;
  std::deque<QString> fileAnswers;
  std::deque<QString> folderAnswers;
};

// The service in use (a QtBoxService unless one was set).
BoxService& boxService();
// Sets the service (null: back to the Qt one) and returns the previous one.
BoxService* setBoxService(BoxService* service);

// Uses a service for the lifetime of the scope.
class BoxServiceScope {
 public:
  explicit BoxServiceScope(BoxService& service) : previous_(setBoxService(&service)) {}
  ~BoxServiceScope() { setBoxService(previous_); }
  BoxServiceScope(const BoxServiceScope&) = delete;
  BoxServiceScope& operator=(const BoxServiceScope&) = delete;

 private:
  BoxService* previous_;
};

// A box on a window with an explicit caption, and one with the program's name as caption.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style = win::MB_OK);
int AfxMessageBox(const QString& text, unsigned style = win::MB_OK);
