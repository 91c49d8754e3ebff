#pragma once
#include <QString>

#include "run/rundialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The end-user agreement shown before an update is installed (dialog 269 "License Agreement"): the
// text one line a row, and the two choices. OK (1) is usable only while "I accept the agreement."
// is chosen; Cancel gives 2. m_nAccept: 0 accept, 1 do not accept.
class CAgreement : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 269;
  static constexpr int kGroup = 2158;
  static constexpr int kList = 1274;
  static constexpr int kAccept = 1142;
  static constexpr int kDecline = 1143;

  explicit CAgreement(QWidget* parent = nullptr);

  int m_nAccept = 1;
  QString m_strAgreement;
  QString m_strGroupCaption;

 public slots:
  void OnAccept();
  void OnDecline();

 protected:
  void OnInitDialog() override;

 private:
  QGroupBox* group_;
  QTreeWidget* list_;
  QRadioButton* accept_;
  QRadioButton* decline_;
  QPushButton* ok_;
};

// A note of an update (dialog 270): "*" in the note breaks the line. With m_bOfferSuppress the box
// "Do not show this message again." is shown and the button reads "Continue"; ticked, OK writes
// [AdditionalNote] m_strNoteKey = "1" in updatesetting.ini.
class CImportantNote : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 270;
  static constexpr int kGroup = 2159;
  static constexpr int kSuppress = 2160;
  static constexpr int kNote = 2161;

  explicit CImportantNote(QWidget* parent = nullptr);

  QString m_strCaption;
  QString m_strNoteKey;
  QString m_strNote;
  bool m_bOfferSuppress = false;

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QGroupBox* group_;
  QLabel* note_;
  QCheckBox* suppress_;
  QPushButton* ok_;
};

// The question when an imported phone group exists already (dialog 278 "Talvir3"): "&Overwrite
// All" (1), "Add New" (7), "&Cancel" (2).
class CMessageBox : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 278;
  static constexpr int kText = 2176;
  static constexpr int kAddNew = 1026;
  static constexpr int kAddNewResult = 7;
  static const char* const kTemplateText;

  explicit CMessageBox(QWidget* parent = nullptr);

  QString m_strText;

 protected:
  void OnInitDialog() override;

 private:
  QLabel* text_;
};

// The choice between deleting the selected subgroup (m_nChoice 0) or group (1) (dialog 171
// "Delete"); OK (1) takes the choice, Cancel (2) leaves m_nChoice as it was.
class CDelete : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 171;
  static constexpr int kSubgroupChoice = 1142;
  static constexpr int kGroupChoice = 1143;
  static constexpr int kGroupText = 1205;
  static constexpr int kSubgroupText = 1206;

  explicit CDelete(QWidget* parent = nullptr);

  int m_nChoice = 0;
  QString m_strGroup;
  QString m_strSubgroup;

 public slots:
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QRadioButton* subgroup_;
  QRadioButton* group_;
  QLabel* subgroupText_;
  QLabel* groupText_;
};
