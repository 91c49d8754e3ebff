#include "controls/dragdroplistctrl.h"

#include <QAction>
#include <QBitmap>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

CDragDropListCtrl::CDragDropListCtrl(QWidget* parent) : ListControl(parent) {
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  m_scrollTimer.setInterval(kScrollInterval);
  connect(&m_scrollTimer, &QTimer::timeout, this, &CDragDropListCtrl::OnTimer);
}

CDragDropListCtrl::~CDragDropListCtrl() {
  stopScrollTimer();
  m_dragImage.reset();
}

std::vector<int> CDragDropListCtrl::selectedRows() const {
  std::vector<int> rows;
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) rows.push_back(row);
  return rows;
}

// ---- context menu

std::unique_ptr<QMenu> CDragDropListCtrl::CreateEditMenu() {
  auto menu = std::make_unique<QMenu>(QStringLiteral("Popup Menu for ListCtrl"), this);
  auto add = [&menu](int command, const char* text) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(command);
    return action;
  };
  add(ID_EDIT_COPY, "Copy          Ctrl+C");
  add(ID_EDIT_CUT, "Cut             Ctrl+X");
  QAction* paste = add(ID_EDIT_PASTE, "Paste          Ctrl+V");
  add(ID_EDIT_DELETE, "Delete            Del");
  menu->addSeparator();
  add(ID_EDIT_MOVEUP, "Move up          F8");
  add(ID_EDIT_MOVEDOWN, "Move down     F9");
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  paste->setEnabled(clip && clip->hasText());
  return menu;
}

bool CDragDropListCtrl::ShowEditMenu(long* result) {
  if (result) *result = 0;
  std::unique_ptr<QMenu> menu = CreateEditMenu();
  QAction* chosen = menu->exec(QCursor::pos());
  const int command = chosen ? chosen->data().toInt() : 0;
  menu.reset();
  return OnEditCommand(command);
}

bool CDragDropListCtrl::OnEditCommand(int command) {
  switch (command) {
    case ID_EDIT_COPY:
      CopySelection();
      return false;
    case ID_EDIT_CUT:
      CutSelection();
      return true;
    case ID_EDIT_PASTE:
      PasteRows();
      return true;
    case ID_EDIT_DELETE:
      DeleteSelection();
      return true;
    case ID_EDIT_MOVEUP:
      MoveSelectionUp();
      return true;
    case ID_EDIT_MOVEDOWN:
      MoveSelectionDown();
      return true;
    default:
      return false;
  }
}

// ---- clipboard, delete and move

void CDragDropListCtrl::CopySelection() {
  QString text;
  for (int row : selectedRows()) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    for (int column = 0; column < GetColumnCount(); ++column) text += GetItemText(row, column) + QLatin1Char(';');
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  if (!text.isEmpty()) clipboard->setText(text);
  setFocus();
}

void CDragDropListCtrl::CutSelection() {
  CopySelection();
  DeleteSelection();
}

void CDragDropListCtrl::PasteRows() {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  const QString text = clip->text();
  int at = 0;
  const int focused = GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0) {
    at = focused + 1;
    for (int row : selectedRows()) SetItemState(row, 0, LVIS_SELECTED);
  }
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QStringList fields;
    qsizetype position = 0;
    for (qsizetype end; (end = line.indexOf(QLatin1Char(';'), position)) >= 0; position = end + 1)
      fields.append(line.mid(position, end - position));
    if (fields.isEmpty()) continue;
    const int row = InsertItem(at, fields[0]);
    if (row < 0) continue;
    for (int column = 1; column < GetColumnCount() && column < fields.size(); ++column)
      SetItemText(row, column, fields[column]);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    at = row + 1;
  }
  setFocus();
}

void CDragDropListCtrl::DeleteSelection() {
  const std::vector<int> rows = selectedRows();
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) DeleteItem(*row);
  if (rows.empty()) return;
  setFocus();
  const int next = std::min(rows.front(), GetItemCount() - 1);
  if (next >= 0) SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDragDropListCtrl::MoveSelectionUp() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty() || rows.front() == 0) {
    setFocus();
    return;
  }
  for (int row : rows) {
    for (int column = 0; column < GetColumnCount(); ++column) {
      const QString text = GetItemText(row, column);
      SetItemText(row, column, GetItemText(row - 1, column));
      SetItemText(row - 1, column, text);
    }
    SetItemState(row, 0, LVIS_SELECTED);
    SetItemState(row - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  setFocus();
}

void CDragDropListCtrl::MoveSelectionDown() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty() || rows.back() == GetItemCount() - 1) {
    setFocus();
    return;
  }
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    for (int column = 0; column < GetColumnCount(); ++column) {
      const QString text = GetItemText(*row, column);
      SetItemText(*row, column, GetItemText(*row + 1, column));
      SetItemText(*row + 1, column, text);
    }
    SetItemState(*row, 0, LVIS_SELECTED);
    SetItemState(*row + 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  setFocus();
}

// ---- dragging

QPixmap CDragDropListCtrl::buildDragImage() const {
  QRect bounds;
  for (int row : m_draggedRows) bounds |= GetItemRect(row);
  bounds &= viewport()->rect();
  if (bounds.isEmpty()) return QPixmap();
  QPixmap image(bounds.size());
  if (image.isNull()) return image;
  image.fill(QColor(0, 255, 0));
  {
    QPainter painter(&image);
    for (int row : m_draggedRows) {
      const QRect rect = GetItemRect(row) & bounds;
      if (!rect.isEmpty()) painter.drawPixmap(rect.topLeft() - bounds.topLeft(), viewport()->grab(rect));
    }
  }
  image.setMask(image.createMaskFromColor(QColor(0, 255, 0), Qt::MaskInColor));
  return image;
}

void CDragDropListCtrl::startDrag(Qt::DropActions /*supportedActions*/) {
  OnBegindrag(viewport()->mapFromGlobal(QCursor::pos()));
}

void CDragDropListCtrl::OnBegindrag(const QPoint& point) {
  m_markedRow = -1;
  m_draggedRows = selectedRows();
  if (GetStyle() & LVS_SINGLESEL) {
    m_savedSingleSelection = LVS_SINGLESEL;
    ModifyStyle(LVS_SINGLESEL, 0);
  }
  if (m_draggedRows.empty()) return;
  m_dragImagePixmap = buildDragImage();
  if (m_dragImagePixmap.isNull()) {
    if (m_savedSingleSelection) ModifyStyle(0, std::exchange(m_savedSingleSelection, 0u));
    return;
  }
  m_dragImage = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_dragImage->setPixmap(m_dragImagePixmap);
  m_dragImage->setMask(m_dragImagePixmap.mask());
  m_dragImage->resize(m_dragImagePixmap.size());
  showImageAt(viewport()->mapToGlobal(point));
}

void CDragDropListCtrl::showImageAt(const QPoint& globalPosition) {
  if (!m_dragImage) return;
  m_dragImage->move(globalPosition + QPoint(kImageOffsetX, kImageOffsetY));
  m_dragImage->show();
}

int CDragDropListCtrl::rowAtHeight(int y) const {
  for (int column = 0; column < GetColumnCount(); ++column) {
    if (header()->sectionSize(column) <= 0) continue;
    const int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2;
    const QModelIndex index = indexAt(QPoint(x, y));
    if (index.isValid()) return index.row();
  }
  return -1;
}

void CDragDropListCtrl::restoreMarkedRow() {
  if (validRow(m_markedRow)) SetItemState(m_markedRow, m_markedRowSelection, LVIS_SELECTED);
}

void CDragDropListCtrl::markDropRow(int row) {
  restoreMarkedRow();
  m_markedRowSelection = GetItemState(row, LVIS_SELECTED);
  SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  m_markedRow = row;
  m_dropRow = row;
  viewport()->repaint();
}

void CDragDropListCtrl::OnMouseMove(const QPoint& globalPosition) {
  if (!m_dragImage) {
    stopScrollTimer();
    return;
  }
  m_dragImage->hide();
  const QPoint point = viewport()->mapFromGlobal(globalPosition);
  // Only a pointer beside the rows (not over the header or another window) picks a target; below
  // the last row the last target stays.
  if (viewport()->rect().contains(QPoint(8, point.y()))) {
    const int row = rowAtHeight(point.y());
    if (row >= 0) markDropRow(row);
  }
  if (point.y() < 0)
    startScrollTimer(1);
  else if (point.y() >= viewport()->height())
    startScrollTimer(2);
  else
    stopScrollTimer();
  showImageAt(globalPosition);
}

void CDragDropListCtrl::startScrollTimer(int direction) {
  m_scrollDirection = direction;
  if (!m_scrollTimer.isActive()) m_scrollTimer.start();
}

void CDragDropListCtrl::stopScrollTimer() {
  m_scrollTimer.stop();
  m_scrollDirection = 0;
}

void CDragDropListCtrl::OnTimer() {
  if (!m_dragImage || m_scrollDirection == 0) return;
  m_dragImage->hide();
  const int step = m_scrollDirection == 1 ? -1 : 1;
  ScrollLines(step);
  if (validRow(m_dropRow + step)) markDropRow(m_dropRow + step);
  m_dragImage->show();
}

void CDragDropListCtrl::OnLButtonUp() {
  if (!m_dragImage) return;
  stopScrollTimer();
  m_dragImage.reset();
  m_dragImagePixmap = QPixmap();
  restoreMarkedRow();
  m_markedRow = -1;
  dropRows();
  if (m_savedSingleSelection) ModifyStyle(0, std::exchange(m_savedSingleSelection, 0u));
}

void CDragDropListCtrl::dropRows() {
  int insertAt = m_dropRow + 1;
  if (insertAt < 0 || insertAt >= GetItemCount()) insertAt = GetItemCount();
  for (size_t k = 0; k < m_draggedRows.size(); ++k) {
    int source = m_draggedRows[k];
    if (!validRow(source)) continue;
    const int sourceBefore = source;
    const int insertBefore = insertAt;
    ListItem copy;
    copy.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    copy.item = insertAt;
    copy.text = GetItemText(source, 0);
    copy.image = GetItemImage(source, 0);
    copy.param = GetItemData(source);
    copy.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED | LVIS_STATEIMAGEMASK;
    copy.state = GetItemState(source, copy.stateMask);
    const bool ticked = GetCheck(source);
    SetItemState(source, 0, LVIS_SELECTED);
    const int row = InsertItem(copy);
    if (row < 0) continue;
    if (ticked) SetCheck(row, true);
    if (row <= source) ++source;
    for (int column = 1; column < GetColumnCount(); ++column) SetItemText(row, column, GetItemText(source, column));
    DeleteItem(source);
    for (size_t later = k + 1; later < m_draggedRows.size(); ++later) {
      int& index = m_draggedRows[later];
      if (sourceBefore < insertBefore) {
        if (index > sourceBefore && index < insertBefore) --index;
      } else if (index >= insertBefore && index < sourceBefore) {
        ++index;
      }
    }
    if (insertBefore <= sourceBefore) ++insertAt;
  }
  m_draggedRows.clear();
}

void CDragDropListCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragImage) {
    OnMouseMove(event->globalPosition().toPoint());
    return;
  }
  stopScrollTimer();
  ListControl::mouseMoveEvent(event);
}

void CDragDropListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (m_dragImage && event->button() == Qt::LeftButton) {
    OnLButtonUp();
    return;
  }
  ListControl::mouseReleaseEvent(event);
}
