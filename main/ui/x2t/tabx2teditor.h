#pragma once
#include <QString>
#include <QWidget>
#include <vector>

#include "X2tFile.h"

class CDragDropListCtrl;
class QComboBox;
class QGroupBox;
class QLabel;

// The "X2T Editor" tab page (dialog 224): opens, creates and deletes X2T test-selection files,
// edits their entries through the assignment dialogs (TAC2TEST: CTac2TestDlg, MEID2TEST:
// CMeid2TestDlg, TECH2TEST and HEALTH2TEST: CTech2Test) and saves them. The files used last are
// remembered in updatesetting.ini [TabX2T] X2TFile.
class CTabX2TEditor : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 224;
  static constexpr int kFileList = 1303, kOpenFile = 1305, kNewFile = 1125, kDeleteFile = 1141, kKindLabel = 1296,
                       kEntryList = 1306, kNewEntry = 1029, kEditEntry = 1311, kDeleteEntry = 1031, kSave = 1032,
                       kLinkGroup = 1314;

  explicit CTabX2TEditor(QWidget* parent = nullptr);

  void LoadRecentFiles();
  void AddRecentFile(const QString& title, const QString& path);
  void RemoveRecentFile(const QString& path);
  // Shows the file of item index; clears the modified mark.
  void LoadX2TFile(int index);
  void SetModified(bool modified);

  bool isModified() const { return m_bModified; }
  int kind() const { return document_.kind; }
  const std::vector<QString>& filePaths() const { return m_filePaths; }
  CDragDropListCtrl* entryList() const { return entryList_; }

 public slots:
  void OnLoadX2TFile();
  void OnNewX2TFile();
  void OnDeleteX2TFile();
  void OnSelchangeX2TFile();
  void OnDropdownX2TFile();
  void OnNewEntry();
  void OnEditEntry();
  void OnDeleteEntry();
  void OnSaveX2TFile();
  void OnRclickEntryList();
  // A key in the entry list: true when it was taken.
  bool OnKeydownEntryList(int key, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void OnInitDialog();
  void showColumns();
  // The folder the pickers open in: the first known file's, else Data\Scripts.
  QString startFolder() const;
  int selectedFile() const;
  int selectedRow() const;
  // Runs the kind's dialog for a row (-1: a new one); true after Assign.
  bool editRow(int row);
  int box(const QString& text, unsigned style);

  // The file shown: header lines, kind and columns as read; its rows live in the entry list.
  X2tDocument document_;
  std::vector<QString> m_filePaths;
  bool m_bModified = false;
  QString m_strKindLabel;

  QComboBox* fileList_;
  QLabel* kindLabel_;
  CDragDropListCtrl* entryList_;
  QGroupBox* linkGroup_;
};
