#pragma once
#include <QString>
#include <QStringList>

#include "run/rundialog.h"

class CDragDropListCtrl;
class QContextMenuEvent;

// "Single Synchronization of Files" (dialog 243): the list of program-folder files a writing
// station pushes to the synchronisation path on its own ([SyncSingle] FileList). Rows show ".\" in
// place of the program folder; Add stores full paths, Delete stores the rows as shown, and both
// forms are read. "Write to Sync Server" copies each listed file that the path lacks or has older.
class CSyncSingle : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 243;
  static constexpr int kList = 2120, kAdd = 2121, kDelete = 1123;

  explicit CSyncSingle(QWidget* parent = nullptr);

  CDragDropListCtrl* list() const { return list_; }
  QString m_strLastFilePath;

 public slots:
  void OnAdd();
  void OnDelete();
  void OnWrite();
  // The list's own edit menu, then the column fitted.
  void OnRclickList();

 protected:
  void OnInitDialog() override;

 private:
  void FitColumn();
  QStringList rows() const;
  void WriteFileList(const QStringList& entries);

  CDragDropListCtrl* list_;
  QString programFolder_;
};
