#include "controls/dirdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "common/dialoghelpers.h"
#include "platform/fs/paths.h"

namespace dirdialog {

QString resolved(const QString& path) {
  return QDir::cleanPath(QString::fromStdString(platform::resolvePath(path.toStdString())));
}

bool isWithin(const QString& path, const QString& root) {
  const QString folder = QDir::cleanPath(path);
  return folder == root || folder.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

}  // namespace dirdialog

CDirDialog::CDirDialog() : m_imageIndex(0) {}

CDirDialog::~CDirDialog() = default;

bool CDirDialog::DoBrowse(QWidget* owner) {
  QString root;
  if (!m_rootFolder.isEmpty()) {
    root = dirdialog::resolved(m_rootFolder);
    if (!QFileInfo(root).isDir()) return false;
  }
  QFileDialog dialog(owner, m_prompt.isEmpty() ? QStringLiteral("Open") : m_prompt);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!root.isEmpty()) {
    dialog.setDirectory(root);
    dialog.setSidebarUrls({QUrl::fromLocalFile(root)});
    // Nothing above the root folder can be entered.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog, root](const QString& folder) {
      if (!dirdialog::isWithin(folder, root)) dialog.setDirectory(root);
    });
  }
  if (!m_selectedFolder.isEmpty()) {
    const QFileInfo selected(dirdialog::resolved(m_selectedFolder));
    dialog.setDirectory(selected.absolutePath());
    dialog.selectFile(selected.fileName());
  }
  if (m_ownerStaysUsable) {
    ReleaseFromOwner(dialog);
    dialog.adjustSize();
    CentreOnWindow(dialog, owner);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  if (!root.isEmpty() && !dirdialog::isWithin(chosen.first(), root)) return false;
  m_imageIndex = 0;
  m_path = QDir::toNativeSeparators(QDir::cleanPath(chosen.first()));
  return true;
}
