/*
 * Shows message boxes and file or folder pickers, either with Qt's dialogs or from queues that
 * also record what was asked. MessageBox and AfxMessageBox pass through boxService(), which takes
 * the service last set by setBoxService or else the shared Qt one. Both services read a style
 * through buttonsOf, so the order of its entries decides the default button on screen and the
 * answer given when the queue is empty.
 */
#include "common/boxservice.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace boxservice {

// Built on the first call that needs it; later calls share the same object.
QtBoxService& qtService() {
  static QtBoxService service;
  return service;
}

// Not owned: setBoxService stores the bare pointer, so a service must outlive the time it is set.
// Null stands for the Qt service.
BoxService* current = nullptr;

struct ButtonChoice {
  QMessageBox::StandardButton button;
  int result;
};

// The buttons of a style, in the order the system shows them.
std::vector<ButtonChoice> buttonsOf(unsigned style) {
  // The mask drops the icon and topmost bits: 0x34, a Yes/No box with a warning icon, leaves 0x04
  // and gives Yes and No.
  switch (style & win::kButtonMask) {
    case win::MB_OKCANCEL:
      return {{QMessageBox::Ok, win::IDOK}, {QMessageBox::Cancel, win::IDCANCEL}};
    case win::MB_ABORTRETRYIGNORE:
      return {
          {QMessageBox::Abort, win::IDABORT}, {QMessageBox::Retry, win::IDRETRY}, {QMessageBox::Ignore, win::IDIGNORE}};
    case win::MB_YESNOCANCEL:
      return {{QMessageBox::Yes, win::IDYES}, {QMessageBox::No, win::IDNO}, {QMessageBox::Cancel, win::IDCANCEL}};
    case win::MB_YESNO:
      return {{QMessageBox::Yes, win::IDYES}, {QMessageBox::No, win::IDNO}};
    case win::MB_RETRYCANCEL:
      return {{QMessageBox::Retry, win::IDRETRY}, {QMessageBox::Cancel, win::IDCANCEL}};
    default:
      // MB_OK and unlisted values end here, so the list is never empty; both messageBox methods
      // rely on that when they call front().
      return {{QMessageBox::Ok, win::IDOK}};
  }
}

QMessageBox::Icon iconOf(unsigned style) {
  // The icon bits form one value and are not separate flags: 0x30 is the exclamation mark, not
  // stop (0x10) together with question (0x20).
  switch (style & win::kIconMask) {
    case win::MB_ICONSTOP:
      return QMessageBox::Critical;
    case win::MB_ICONQUESTION:
      return QMessageBox::Question;
    case win::MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case win::MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The result of a box closed without a button (Escape, close box): Cancel where the set has one,
// else the only button of an OK box; boxes without either cannot be closed that way.
int closedResult(unsigned style) {
  for (const ButtonChoice& choice : buttonsOf(style))
    if (choice.result == win::IDCANCEL) return win::IDCANCEL;
  return (style & win::kButtonMask) == win::MB_OK ? win::IDOK : 0;
}

}  // namespace boxservice

int QtBoxService::messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style) {
  QMessageBox box(boxservice::iconOf(style), caption, text, QMessageBox::NoButton, parent);
  const auto choices = boxservice::buttonsOf(style);
  for (const auto& choice : choices) box.addButton(choice.button);
  // The first entry of the set is the default, so Enter answers Yes in a Yes/No box.
  box.setDefaultButton(choices.front().button);
  if (style & win::MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  int clicked = box.exec();
  // exec() gives Qt's button value, which differs from the IDOK/IDYES numbers callers compare
  // with, so it is mapped back here. A value that matches no button falls through to closedResult.
  for (const auto& choice : choices)
    if (choice.button == clicked) return choice.result;
  return boxservice::closedResult(style);
}

QString QtBoxService::pickFile(QWidget* parent, const FilePickRequest& request) {
  QString start = request.startFile;
  // Folder "/a" and file "b.txt" start at "/a/b.txt"; an absolute startFile is kept as it is and
  // the folder is ignored.
  if (!request.startFolder.isEmpty()) start = QDir(request.startFolder).filePath(request.startFile);
  // The callers ask their own overwrite question: the picker asks none, so a save asks once.
  if (request.save)
    return QFileDialog::getSaveFileName(parent, request.title, start, request.filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  // Tested after save, so multiple has no effect on a save request.
  if (request.multiple) {
    QString paths;
    for (const QString& path : QFileDialog::getOpenFileNames(parent, request.title, start, request.filter))
      paths += path + QLatin1Char('\n');
    // Cancelling leaves the loop without a path and gives the empty string, as in the other
    // pickers.
    return paths;
  }
  return QFileDialog::getOpenFileName(parent, request.title, start, request.filter);
}

QString QtBoxService::pickFolder(QWidget* parent, const QString& title, const QString& startFolder) {
  return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

int RecordingBoxService::messageBox(QWidget*, const QString& text, const QString& caption, unsigned style) {
  // Worked out first as the fallback. A queued answer replaces it unchecked, even one that the
  // style has no button for.
  int result = boxservice::buttonsOf(style).front().result;
  if (!answers.empty()) {
    result = answers.front();
    answers.pop_front();
  }
  boxes.push_back({text, caption, style, result});
  return result;
}

QString RecordingBoxService::pickFile(QWidget*, const FilePickRequest& request) {
  // Recorded before the answer is looked up, so cancelled pickers are listed too.
  fileRequests.push_back(request);
  if (fileAnswers.empty()) return QString();
  QString answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

QString RecordingBoxService::pickFolder(QWidget*, const QString& title, const QString&) {
  // Only the title is kept; the start folder is not recorded.
  folderRequests.push_back(title);
  if (folderAnswers.empty()) return QString();
  QString answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

// Looked up at each call, so a newly set service takes effect from the next box on.
BoxService& boxService() { return boxservice::current ? *boxservice::current : boxservice::qtService(); }

// Handing back the previous service lets nested scopes restore it, provided they end in reverse
// order.
BoxService* setBoxService(BoxService* service) {
  BoxService* previous = boxservice::current;
  boxservice::current = service;
  return previous;
}

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style) {
  return boxService().messageBox(parent, text, caption, style);
}

int AfxMessageBox(const QString& text, unsigned style) {
  return boxService().messageBox(QApplication::activeWindow(), text, applicationCaption(), style);
}
