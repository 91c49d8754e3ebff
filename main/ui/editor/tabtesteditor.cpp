/*
 * Runs the script page: a systems file supplies category tabs, the current tab supplies command
 * rows, and inserting or dropping a command copies its template text into the step list. The row
 * number in the command list doubles as the index for fetching the template, so the rows must keep
 * the order of the category's commands. The slots that change steps call MarkScriptModified, which
 * puts a star before the script name. Dragging is fed by eventFilter and runs as begin, move and
 * button up, sharing m_nDragIndex, m_nDropIndex and m_pDropWnd.
 */
#include "editor/tabtesteditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "controls/imagebuttonwithstyle.h"
#include "controls/tooltiplistctrl.h"
#include "editor/edittestscript.h"
#include "editor/qtstepeditors.h"
#include "editor/scriptwizarddlg.h"
#include "editor/steplistctrl.h"
#include "filehelpers.h"
#include "main/editing/scriptfiles.h"
#include "main/editing/steplines.h"

namespace tabtesteditor {

// Icons 194 (Up) and 195 (Down): an arrow in the button's text colour.
QIcon arrowIcon(bool up) {
  QPixmap pixmap(16, 16);
  // A new pixmap holds undefined pixels, so it is cleared before the arrow is painted.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 128));
  // The down arrow is the up arrow mirrored in the 16-pixel square: y becomes 16 - y, so the tip
  // moves from 2 to 14.
  const QPolygonF arrow = up ? QPolygonF({QPointF(8, 2), QPointF(14, 9), QPointF(10, 9), QPointF(10, 14),
                                          QPointF(6, 14), QPointF(6, 9), QPointF(2, 9)})
                             : QPolygonF({QPointF(8, 14), QPointF(14, 7), QPointF(10, 7), QPointF(10, 2), QPointF(6, 2),
                                          QPointF(6, 7), QPointF(2, 7)});
  painter.drawPolygon(arrow);
  return QIcon(pixmap);
}

QLabel* staticText(QWidget* parent, const QString& text, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  return label;
}

QPushButton* button(QWidget* parent, const QString& text, int id, const QRect& geometry) {
  auto* b = new QPushButton(text, parent);
  setControlId(b, id);
  b->setGeometry(geometry);
  // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
  // press it.
  b->setAutoDefault(false);
  return b;
}

// The list control a widget belongs to (a list or its viewport), or null.
ListControl* listOf(QWidget* widget) {
  // The widget under the mouse is usually the list's viewport, a child of the list, so the search
  // climbs the parents.
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* list = qobject_cast<ListControl*>(w)) return list;
  return nullptr;
}

}  // namespace tabtesteditor

// The order matters: the widget pointers have no value until buildControls runs, and OnInitDialog
// needs both the widgets and the two icons.
CTabTestEditor::CTabTestEditor(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(543, 311));
  m_hIconUp = tabtesteditor::arrowIcon(true);
  m_hIconDown = tabtesteditor::arrowIcon(false);
  ownDialogs_ = std::make_unique<QtStepEditorDialogs>(this);
  dialogs_ = ownDialogs_.get();
  buildControls();
  OnInitDialog();
}

// Defined here because the header only forward-declares QLabel, and destroying the unique_ptr to
// it needs the full type.
CTabTestEditor::~CTabTestEditor() = default;

void CTabTestEditor::setStepEditorDialogs(editing::StepEditorDialogs* dialogs) {
  // Null restores the page's own dialogs. A passed object is not owned and must outlive its use
  // here.
  dialogs_ = dialogs ? dialogs : ownDialogs_.get();
}

void CTabTestEditor::buildControls() {
  using tabtesteditor::button;
  using tabtesteditor::staticText;
  staticText(this, QStringLiteral("Test Equipment"), dlu::toPixels(7, 7, 60, 8));
  equipment_ = new QComboBox(this);
  setControlId(equipment_, kEquipment);
  equipment_->setGeometry(dlu::toPixels(7, 17, 120, 12));
  categories_ = new QTabBar(this);
  setControlId(categories_, kCategories);
  categories_->setGeometry(dlu::toPixels(7, 36, 250, 14));
  categories_->setExpanding(false);
  commandList_ = new CToolTipListCtrl(this);
  setControlId(commandList_, kCommandList);
  commandList_->setGeometry(dlu::toPixels(7, 50, 250, 228));
  staticText(this, QStringLiteral("Filename:"), dlu::toPixels(292, 7, 36, 8));
  scriptNameLabel_ = new QLabel(this);
  setControlId(scriptNameLabel_, kScriptName);
  scriptNameLabel_->setGeometry(dlu::toPixels(330, 7, 206, 8));
  QPalette palette = scriptNameLabel_->palette();
  palette.setColor(QPalette::WindowText, QColor(31, 84, 224));
  scriptNameLabel_->setPalette(palette);
  staticText(this, QStringLiteral("Test Steps"), dlu::toPixels(292, 22, 60, 8));
  stepList_ = new StepListCtrl(this);
  setControlId(stepList_, kStepList);
  stepList_->setGeometry(dlu::toPixels(292, 32, 244, 222));
  QPushButton* insert = button(this, QStringLiteral(">>"), kInsert, dlu::toPixels(263, 130, 24, 14));
  up_ = new CImageButtonWithStyle(this);
  down_ = new CImageButtonWithStyle(this);
  setControlId(up_, kUp);
  setControlId(down_, kDown);
  up_->setText(QStringLiteral("Up"));
  down_->setText(QStringLiteral("Down"));
  up_->setGeometry(dlu::toPixels(292, 259, 30, 16));
  down_->setGeometry(dlu::toPixels(325, 259, 30, 16));
  QPushButton* remove = button(this, QStringLiteral("Delete"), kDelete, dlu::toPixels(360, 260, 50, 14));
  QPushButton* removeAll = button(this, QStringLiteral("Delete All"), kDeleteAll, dlu::toPixels(414, 260, 55, 14));
  QPushButton* toggle = button(this, QStringLiteral("En-/Disable"), kEnableDisable, dlu::toPixels(473, 260, 63, 14));
  // The template keeps this button hidden in a 24-unit slot; shown, it needs room for its text, so it
  // sits under the command list, level with the file buttons.
  wizard_ = button(this, QStringLiteral("Script Wizard"), kWizard, dlu::toPixels(7, 282, 60, 14));
  QPushButton* load = button(this, QStringLiteral("Load Test Script"), kLoad, dlu::toPixels(292, 282, 70, 14));
  QPushButton* save =
      button(this, QStringLiteral("Compile and Save"), kCompileAndSave, dlu::toPixels(366, 282, 70, 14));
  saveEncrypted_ = new QCheckBox(QStringLiteral("Save Encrypted File"), this);
  setControlId(saveEncrypted_, kSaveEncrypted);
  saveEncrypted_->setGeometry(dlu::toPixels(442, 284, 94, 10));

  connect(insert, &QPushButton::clicked, this, &CTabTestEditor::OnInsertStep);
  connect(up_, &QPushButton::clicked, this, &CTabTestEditor::OnMoveStepsUp);
  connect(down_, &QPushButton::clicked, this, &CTabTestEditor::OnMoveStepsDown);
  connect(remove, &QPushButton::clicked, this, &CTabTestEditor::OnDeleteSteps);
  connect(removeAll, &QPushButton::clicked, this, &CTabTestEditor::OnDeleteAllSteps);
  connect(toggle, &QPushButton::clicked, this, &CTabTestEditor::OnEnableDisableSteps);
  connect(wizard_, &QPushButton::clicked, this, &CTabTestEditor::OnScriptWizard);
  connect(load, &QPushButton::clicked, this, &CTabTestEditor::OnLoadTestScript);
  connect(save, &QPushButton::clicked, this, &CTabTestEditor::OnCompileAndSave);
  // The activated signal comes from a user's choice and not from setCurrentIndex, whereas
  // currentChanged of the tab bar also fires when code adds or removes tabs.
  connect(equipment_, &QComboBox::activated, this, &CTabTestEditor::OnSelchangeTestEquipment);
  connect(categories_, &QTabBar::currentChanged, this, &CTabTestEditor::OnSelchangeCategoryTab);
  connect(commandList_, &QAbstractItemView::doubleClicked, this, &CTabTestEditor::OnInsertStep);
  connect(stepList_, &StepListCtrl::stepDoubleClicked, this, &CTabTestEditor::OnDblclkStepList);
  connect(stepList_, &StepListCtrl::stepRightDoubleClicked, this, &CTabTestEditor::OnRdblclkStepList);
  connect(stepList_, &StepListCtrl::editMenuRequested, this, [this] {
    // The star is set only if the menu reports a change; the widths are fitted either way.
    if (stepList_->ShowEditMenu()) MarkScriptModified();
    FitColumnWidths();
  });
  // Key events reach the list itself but mouse events reach its viewport, hence the different
  // objects watched.
  stepList_->installEventFilter(this);
  commandList_->viewport()->installEventFilter(this);
}

void CTabTestEditor::OnInitDialog() {
  commandList_->ModifyStyle(
      0, ListControl::LVS_SINGLESEL | ListControl::LVS_SHOWSELALWAYS | ListControl::LVS_NOCOLUMNHEADER);
  commandList_->SetExtendedStyle(commandList_->GetExtendedStyle() | ListControl::LVS_EX_FULLROWSELECT);
  commandList_->InsertColumn(0, QString(), ListControl::LVCFMT_LEFT, 400);
  // The first argument removes styles and the second adds them. Without LVS_SINGLESEL several
  // steps can be selected, as the loop in OnEnableDisableSteps expects, while the command list
  // above stays with one row.
  stepList_->ModifyStyle(ListControl::LVS_SINGLESEL, ListControl::LVS_SHOWSELALWAYS | ListControl::LVS_NOCOLUMNHEADER);
  stepList_->SetExtendedStyle(stepList_->GetExtendedStyle() | ListControl::LVS_EX_FULLROWSELECT);
  stepList_->InsertColumn(0, QString(), ListControl::LVCFMT_LEFT, 400);
  FitColumnWidths();
  m_strScriptPath = stationtext::text(editing::defaultScriptFolder());
  up_->SetIcon(m_hIconUp);
  down_->SetIcon(m_hIconDown);
  m_strSystemsPath = stationtext::text(editing::editorDataPath("T610-systems.ini"));
  if (LoadSystemsFile()) FillCommandList();
  for (const std::string& name : editing::equipmentNames()) equipment_->addItem(stationtext::text(name));
  // Does not emit activated, so the systems file read above is not loaded a second time.
  equipment_->setCurrentIndex(0);
  m_bDragging = false;
  m_nDragIndex = m_nDropIndex = -1;
}

bool CTabTestEditor::LoadSystemsFile() {
  // Removing and adding tabs would otherwise emit currentChanged and refill the command list from
  // categories that are still being replaced. Since the signal is held back, callers must call
  // FillCommandList themselves.
  const QSignalBlocker blocker(categories_);
  while (categories_->count() > 0) categories_->removeTab(0);
  // By now the old tabs are gone, so after a failed read the current index is -1, and both
  // inserting and dropping do nothing.
  if (!editing::LoadSystemsFile(stationtext::bytes(m_strSystemsPath), m_categories)) return false;
  for (const auto& category : m_categories) categories_->addTab(stationtext::text(category.name));
  categories_->setCurrentIndex(0);
  return true;
}

void CTabTestEditor::FillCommandList() {
  commandList_->DeleteAllItems();
  const int index = categories_->currentIndex();
  // Without tabs the index is -1, and the list stays empty.
  if (index < 0 || static_cast<size_t>(index) >= m_categories.size()) return;
  int row = 0;
  for (const auto& command : editing::commandRows(m_categories[static_cast<size_t>(index)])) {
    commandList_->InsertItem(row, stationtext::text(command.name));
    if (!command.toolTip.empty()) commandList_->SetCellToolTip(row, 0, stationtext::text(command.toolTip));
    ++row;
  }
}

void CTabTestEditor::OnSelchangeTestEquipment() {
  m_strSystemsPath = stationtext::text(
      editing::editorDataPath(editing::systemsFileForEquipment(stationtext::bytes(equipment_->currentText()))));
  // Cleared before the read, so the former equipment's commands cannot outlast a failed one.
  m_categories.clear();
  if (LoadSystemsFile())
    FillCommandList();
  else
    commandList_->DeleteAllItems();
  FitColumnWidths();
}

void CTabTestEditor::OnSelchangeCategoryTab() {
  FillCommandList();
  FitColumnWidths();
}

void CTabTestEditor::FitColumnWidths() {
  for (ListControl* list : {static_cast<ListControl*>(commandList_), static_cast<ListControl*>(stepList_)}) {
    // Starting from the visible width keeps the column at least as wide as the list. In a list 250
    // pixels wide, a text of 245 gives 255 with the margin of 10, while one of 100 leaves 250.
    int width = list->contentsRect().width();
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < list->GetItemCount(); ++row)
      width = std::max(width, metrics.horizontalAdvance(list->GetItemText(row, 0)) + 10);
    list->SetColumnWidth(0, width);
  }
}

void CTabTestEditor::showScriptName() { scriptNameLabel_->setText(m_strScriptName); }

void CTabTestEditor::MarkScriptModified() {
  // The prefix puts the star at index 1, which is how a marked name is recognised: "a.txt" becomes
  // " * a.txt", and a second call changes nothing. The size test keeps the index valid for a name
  // of one character, and an empty name stays empty.
  if (!m_strScriptName.isEmpty() && (m_strScriptName.size() < 2 || m_strScriptName[1] != QLatin1Char('*'))) {
    m_strScriptName = QStringLiteral(" * ") + m_strScriptName;
    showScriptName();
  }
}

std::vector<std::string> CTabTestEditor::stepRows() const {
  std::vector<std::string> rows;
  for (int row = 0; row < stepList_->GetItemCount(); ++row) rows.push_back(rowText(row));
  return rows;
}

std::string CTabTestEditor::rowText(int row) const { return stationtext::bytes(stepList_->GetItemText(row, 0)); }

void CTabTestEditor::setRowText(int row, const std::string& text) {
  stepList_->SetItemText(row, 0, stationtext::text(text));
}

void CTabTestEditor::selectOnly(ListControl* list, int row) {
  // Row -1 addresses the whole list, as in a Win32 list view. If old selections stayed, the next
  // insert would follow the first selected row instead of the new one.
  list->SetItemState(-1, 0, ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED);
  list->setFocus();
  list->EnsureVisible(row);
  list->SetItemState(row, ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED,
                     ListControl::LVIS_SELECTED | ListControl::LVIS_FOCUSED);
}

void CTabTestEditor::OnInsertStep() {
  const int command = commandList_->GetNextItem(-1, ListControl::LVNI_SELECTED);
  const int category = categories_->currentIndex();
  if (command >= 0 && category >= 0 && static_cast<size_t>(category) < m_categories.size()) {
    const std::string text = editing::commandTemplate(m_categories[static_cast<size_t>(category)], command);
    const int selected = stepList_->GetNextItem(-1, ListControl::LVNI_SELECTED);
    // The step goes below the first selected row, so with row 2 selected it becomes row 3; with no
    // selection it becomes row 0. Selecting the new row makes repeated inserts follow one another
    // in order.
    const int row = stepList_->InsertItem(selected < 0 ? 0 : selected + 1, stationtext::text(text));
    selectOnly(stepList_, row);
    MarkScriptModified();
  }
  FitColumnWidths();
}

void CTabTestEditor::OnDeleteSteps() {
  stepList_->DeleteSelection();
  MarkScriptModified();
  FitColumnWidths();
}

void CTabTestEditor::OnDeleteAllSteps() {
  stepList_->DeleteAllItems();
  MarkScriptModified();
  FitColumnWidths();
}

void CTabTestEditor::OnMoveStepsUp() {
  // Moving rows leaves their texts unchanged, so the column width needs no new fit here or in
  // OnMoveStepsDown.
  stepList_->MoveSelectionUp();
  MarkScriptModified();
}

void CTabTestEditor::OnMoveStepsDown() {
  stepList_->MoveSelectionDown();
  MarkScriptModified();
}

void CTabTestEditor::OnEnableDisableSteps() {
  // The search resumes after the row just handled, so a selected row is toggled once. With nothing
  // selected the body does not run, and the script is not marked as modified.
  for (int row = stepList_->GetNextItem(-1, ListControl::LVNI_SELECTED); row >= 0;
       row = stepList_->GetNextItem(row, ListControl::LVNI_SELECTED)) {
    setRowText(row, editing::toggleStepEnabled(rowText(row)));
    MarkScriptModified();
  }
  FitColumnWidths();
}

void CTabTestEditor::OnScriptWizard() {
  CScriptWizard wizard(this);
  // An accepted wizard has left its outline on disk, and the page loads it from there; a cancelled
  // one leaves the step list alone.
  if (wizard.DoModal() == QDialog::Accepted) LoadScriptFile(CScriptWizard::TestScriptPath());
}

// --- Dragging a command from the command list onto the step list.

void CTabTestEditor::OnBegindragCommandList(int row) {
  m_nDragIndex = row;
  const QString text = commandList_->GetItemText(row, 0);
  const QFontMetrics metrics(commandList_->font());
  QPixmap image(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
  // Green is the key colour: the mask made from it below turns the background transparent and
  // leaves the text.
  image.fill(QColor(0, 255, 0));
  {
    // The inner block ends the painter before setMask, because Qt does not set a mask on a pixmap
    // that is still being painted on.
    QPainter painter(&image);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(image.rect().adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  image.setMask(image.createMaskFromColor(QColor(0, 255, 0)));
  // Without a parent the label is a window of its own and can float beyond the page; the
  // unique_ptr alone owns it.
  m_pDragImage = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  // Lets QApplication::widgetAt look through the label to the list below it.
  m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_pDragImage->setPixmap(image);
  m_pDragImage->resize(image.size());
  m_pDragImage->move(QCursor::pos());
  m_pDragImage->show();
  m_bDragging = true;
  m_nDropIndex = -1;
  m_pDropWnd = stepList_;
}

void CTabTestEditor::OnDragMouseMove(const QPoint& globalPosition) {
  if (!m_bDragging) return;
  if (m_pDragImage) m_pDragImage->move(globalPosition + QPoint(10, 14));
  QWidget* under = QApplication::widgetAt(globalPosition);
  ListControl* target = tabtesteditor::listOf(under);
  // Naming the list rather than its viewport means that a move between the parts of one list does
  // not count as a change of window.
  QWidget* dropWindow = target ? static_cast<QWidget*>(target) : under;
  if (dropWindow != m_pDropWnd) {
    if (auto* old = tabtesteditor::listOf(m_pDropWnd))
      old->SetItemState(m_nDropIndex, 0, ListControl::LVIS_DROPHILITED);
    // A row number of the old list means nothing in the new one, so the highlight is removed first
    // and the index then reset.
    m_nDropIndex = -1;
    m_pDropWnd = dropWindow;
  }
  if (target && target != commandList_) {
    // The cursor is set on the command list because its viewport received the press and keeps the
    // mouse until the release, even over other widgets.
    commandList_->viewport()->setCursor(Qt::ArrowCursor);
    const int row = target->HitTest(target->viewport()->mapFromGlobal(globalPosition));
    // The highlight moves only when the row changes. Over the empty area the row is negative,
    // which DropCommandOnList takes as a request to append.
    if (row != m_nDropIndex) {
      target->SetItemState(m_nDropIndex, 0, ListControl::LVIS_DROPHILITED);
      m_nDropIndex = row;
      if (row >= 0) target->SetItemState(row, ListControl::LVIS_DROPHILITED, ListControl::LVIS_DROPHILITED);
    }
  } else {
    commandList_->viewport()->setCursor(Qt::ForbiddenCursor);
  }
}

void CTabTestEditor::endDrag() {
  // Keeps m_nDragIndex and m_nDropIndex, since DropCommandOnList reads both after the drag has
  // ended.
  m_bDragging = false;
  m_pDragImage.reset();
  commandList_->viewport()->unsetCursor();
}

void CTabTestEditor::OnDragButtonUp(const QPoint& globalPosition) {
  if (!m_bDragging) return;
  endDrag();
  ListControl* target = tabtesteditor::listOf(QApplication::widgetAt(globalPosition));
  if (target && target != commandList_) DropCommandOnList(commandList_, target);
}

void CTabTestEditor::DropCommandOnList(ListControl* source, ListControl* target) {
  if (!source || !target) return;
  // Comes before the checks below, so the highlight goes even if nothing can be inserted.
  target->SetItemState(m_nDropIndex, 0, ListControl::LVIS_DROPHILITED);
  const int category = categories_->currentIndex();
  if (category < 0 || static_cast<size_t>(category) >= m_categories.size() || m_nDragIndex < 0) return;
  const std::string text = editing::commandTemplate(m_categories[static_cast<size_t>(category)], m_nDragIndex);
  // Dropping on row 2 makes the new step row 2 and pushes the old one down; with an index of -1
  // and five rows it goes in at 5, the end.
  const int row = target->InsertItem(m_nDropIndex < 0 ? target->GetItemCount() : m_nDropIndex, stationtext::text(text));
  target->SetItemState(-1, 0, ListControl::LVIS_SELECTED);
  target->SetItemState(row, ListControl::LVIS_SELECTED, ListControl::LVIS_SELECTED);
  MarkScriptModified();
  FitColumnWidths();
}

bool CTabTestEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stepList_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // True from the key handler swallows the key; false lets the list handle it as usual.
    return OnKeydownStepList(key->key(), key->modifiers());
  }
  if (watched == commandList_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Only noted here: the press still goes on to the list, so a plain click selects and a
      // double-click inserts.
      if (mouse->button() == Qt::LeftButton) dragStart_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A drag starts once the horizontal and vertical distances add up to the platform's limit.
      // With a limit of 10, a press at (50, 40) and a move to (56, 45) gives 11 and starts it.
      if (!m_bDragging && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        // Tests the point of the press, so the pressed row is dragged even if the pointer has
        // already crossed into another.
        const int row = commandList_->HitTest(dragStart_);
        if (row >= 0) OnBegindragCommandList(row);
      }
      // The move that starts the drag is handled here too, so the label and cursor are right at
      // once. Returning true keeps the list from changing its selection during the drag.
      if (m_bDragging) {
        OnDragMouseMove(mouse->globalPosition().toPoint());
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease && m_bDragging) {
      OnDragButtonUp(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
