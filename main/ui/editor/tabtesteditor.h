#pragma once
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "main/editing/stepeditors.h"
#include "main/editing/steporder.h"
#include "main/editing/systemsfile.h"

class CImageButtonWithStyle;
class CToolTipListCtrl;
class ListControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class StepListCtrl;

// The "Test Script Editor" tab page (dialog 167): the command catalogue of the chosen test equipment
// on the left, the step script on the right. Commands are inserted (">>", double-click or drag),
// steps edited in their editors, reordered, disabled and deleted; Compile and Save checks the step
// order and writes the plain script and, on request, its protected twin; Load converts old steps
// to the current command standard.
class CTabTestEditor : public QWidget, private editing::StepRows {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 167;
  static constexpr int kEquipment = 2137, kCategories = 1120, kCommandList = 1056, kStepList = 1057, kScriptName = 1246,
                       kInsert = 1121, kUp = 1122, kDelete = 1123, kDown = 1124, kLoad = 1125, kDeleteAll = 1126,
                       kEnableDisable = 1127, kWizard = 1128, kCompileAndSave = 1026, kSaveEncrypted = 2138;

  explicit CTabTestEditor(QWidget* parent = nullptr);
  ~CTabTestEditor() override;

  // The editors the step list's double-click opens (the program's dialogs unless a test sets others).
  void setStepEditorDialogs(editing::StepEditorDialogs* dialogs);

  void LoadScriptFile(const QString& path);
  void FitColumnWidths();
  void MarkScriptModified();
  // Inserts the source list's dragged command into the target list at the drop row (or at the end).
  void DropCommandOnList(ListControl* source, ListControl* target);
  // Reads the systems file at m_strSystemsPath into the categories; false when it cannot be read.
  bool LoadSystemsFile();
  void FillCommandList();

  // The rows of the step list.
  std::vector<std::string> stepRows() const;
  QString scriptName() const { return m_strScriptName; }
  QString fileTitle() const { return m_strFileTitle; }
  QString scriptPath() const { return m_strScriptPath; }

  // Drag state (the command list is the only drag source of the page).
  bool m_bDragging = false;
  int m_nDragIndex = -1;
  int m_nDropIndex = -1;

 public slots:
  void OnInsertStep();
  void OnDeleteSteps();
  void OnDeleteAllSteps();
  void OnMoveStepsUp();
  void OnMoveStepsDown();
  void OnEnableDisableSteps();
  void OnLoadTestScript();
  void OnScriptWizard();
  void OnCompileAndSave();
  void OnDblclkStepList();
  void OnRdblclkStepList();
  void OnSelchangeTestEquipment();
  void OnSelchangeCategoryTab();
  void OnBegindragCommandList(int row);
  void OnDragMouseMove(const QPoint& globalPosition);
  void OnDragButtonUp(const QPoint& globalPosition);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string rowText(int row) const override;
  void setRowText(int row, const std::string& text) override;

  void buildControls();
  void OnInitDialog();
  void showScriptName();
  void ConvertScriptToNewStandard();
  bool OnKeydownStepList(int key, Qt::KeyboardModifiers modifiers);
  void selectOnly(ListControl* list, int row);
  bool readErrorTexts();
  bool checkStepOrder(const std::vector<std::string>& rows);
  QString stepRowsFirstOverlong() const;
  int box(const QString& text, unsigned style);
  void endDrag();

  QString m_strScriptName;
  QString m_strFileTitle;
  QString m_strScriptPath;
  QString m_strSystemsPath;
  std::vector<editing::CommandCategory> m_categories;
  std::vector<std::string> m_errorTexts;
  editing::StepOrderChecker m_checker;
  bool m_bConvertConfirmed = false;

  QComboBox* equipment_;
  QTabBar* categories_;
  CToolTipListCtrl* commandList_;
  StepListCtrl* stepList_;
  QLabel* scriptNameLabel_;
  CImageButtonWithStyle* up_;
  CImageButtonWithStyle* down_;
  QPushButton* wizard_;
  QCheckBox* saveEncrypted_;
  QIcon m_hIconUp, m_hIconDown;
  std::unique_ptr<QLabel> m_pDragImage;
  QPointer<QWidget> m_pDropWnd;
  QPoint dragStart_;
  std::unique_ptr<editing::StepEditorDialogs> ownDialogs_;
  editing::StepEditorDialogs* dialogs_ = nullptr;
};
