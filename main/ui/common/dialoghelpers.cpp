/*
 * Translates filter texts into Qt's form, runs the file and folder pickers through boxService(),
 * and helps with list headers and dialog placement. Both file pickers build a FilePickRequest
 * whose filter comes from qtFileFilter, and use the active window as parent. Because they go
 * through the service, a recording service can answer them without a display.
 */
#include "common/dialoghelpers.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QStringList>

#include "common/boxservice.h"

namespace dialoghelpers {

// "*.*" matches every name on Windows; here it is "*".
QString patternsOf(const QString& mfcPatterns) {
  // Empty parts are skipped, so "*.txt; *.*;" becomes "*.txt *".
  QStringList patterns;
  for (const QString& part : mfcPatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    QString pattern = part.trimmed();
    if (pattern.isEmpty()) continue;
    patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return patterns.join(QLatin1Char(' '));
}

QWidget* ownerWindow() { return QApplication::activeWindow(); }

}  // namespace dialoghelpers

QString qtFileFilter(const QString& mfcFilter) {
  QStringList parts = mfcFilter.split(QLatin1Char('|'));
  QStringList filters;
  // "Text|*.txt||" splits into "Text", "*.txt" and two empty parts. The empty pair is dropped by
  // the check below, and a last part without a partner is never reached.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // A description that shows its patterns ("Limit File (*.lim)") gets them once, in Qt's form.
    if (description.endsWith(QLatin1Char(')')) && description.lastIndexOf(QLatin1Char('(')) > 0)
      description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
    QString patterns = dialoghelpers::patternsOf(parts[i + 1]);
    if (description.isEmpty() || patterns.isEmpty()) continue;
    filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

QString BrowseOpenFile(const QString& title, const QString& startFile, const QString&, const QString& filter,
                       QString& fileTitle, const QString& startFolder) {
  FilePickRequest request;
  request.title = title;
  request.startFile = startFile;
  request.startFolder = startFolder;
  request.filter = qtFileFilter(filter + QStringLiteral("All Files (*.*) |*.*||"));
  QString chosen = boxService().pickFile(dialoghelpers::ownerWindow(), request);
  // The empty fileTitle is what tells a cancel from choosing startFile again, as both return the
  // same path.
  if (chosen.isEmpty()) {
    fileTitle.clear();
    return startFile;
  }
  fileTitle = QFileInfo(chosen).fileName();
  return chosen;
}

QString BrowseSaveFile(const QString& title, const QString& startFile, const QString& defaultExtension,
                       const QString& filter, QString& fileName, const QString& startFolder) {
  FilePickRequest request;
  request.save = true;
  request.title = title;
  request.startFile = startFile;
  request.startFolder = startFolder;
  request.filter = qtFileFilter(filter);
  QString extension = defaultExtension;
  // "txt" and ".txt" are both accepted; the dot is added back when the extension is appended.
  if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
  for (;;) {
    QString chosen = boxService().pickFile(dialoghelpers::ownerWindow(), request);
    // fileName is written only on success, so after a cancel it keeps the caller's value.
    if (chosen.isEmpty()) return QString();
    QFileInfo info(chosen);
    const QString typed = info.fileName();
    QString name = typed;
    if (name.isEmpty()) return QString();
    // Name and path grow together, so fileName stays the last part of the returned path: "/a/run"
    // with "txt" gives "run.txt" and "/a/run.txt".
    if (!extension.isEmpty() && info.suffix().isEmpty()) {
      name += QLatin1Char('.') + extension;
      chosen += QLatin1Char('.') + extension;
    }
    // typed is compared as well because name may already be extended: "txt" typed with default
    // "txt" has become "txt.txt" by now. The same request is then shown again.
    if (typed == defaultExtension || name == defaultExtension) continue;
    fileName = name;
    return chosen;
  }
}

QString BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder) {
  return boxService().pickFolder(parent, title, startFolder);
}

QString GetFirstColumnTitle(const QAbstractItemView* list) {
  // The order matters: each test guards the pointer that the next one uses.
  if (!list || !list->model() || list->model()->columnCount() < 1) return QString();
  QVariant title = list->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole);
  if (!title.isValid()) return QString();
  return title.toString().left(510);
}

void ReleaseFromOwner(QDialog& dialog) {
  // setParent() replaces the window flags, so the present ones are passed along. It also hides the
  // dialog, so this belongs before the dialog is shown.
  dialog.setParent(nullptr, dialog.windowFlags() | Qt::WindowStaysOnTopHint);
  dialog.setWindowModality(Qt::WindowModal);
}

void CentreOnWindow(QDialog& dialog, const QWidget* window) {
  if (window == nullptr) return;
  const QSize size = dialog.frameGeometry().size();
  // A 400 x 300 dialog on a window centred at (960, 540) moves to (760, 390).
  dialog.move(window->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}
