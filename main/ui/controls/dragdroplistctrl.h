#pragma once
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "controls/listcontrol.h"

class QLabel;
class QMenu;

// A list whose selected rows can be dragged to a new place with the mouse (with a drag image and
// automatic scrolling at the list's top and bottom edges) and edited through a context menu and the
// clipboard: copy, cut, paste, delete, move up and move down. The clipboard holds plain text, one
// line per row, each cell followed by ';'.
class CDragDropListCtrl : public ListControl {
  Q_OBJECT

 public:
  // Context-menu commands.
  static constexpr int ID_EDIT_COPY = 57634, ID_EDIT_CUT = 57635, ID_EDIT_PASTE = 57637, ID_EDIT_DELETE = 32840,
                       ID_EDIT_MOVEUP = 32841, ID_EDIT_MOVEDOWN = 32842;
  // The drag image sits this far right of and below the pointer.
  static constexpr int kImageOffsetX = 10, kImageOffsetY = 14;
  static constexpr int kScrollInterval = 100;

  explicit CDragDropListCtrl(QWidget* parent = nullptr);
  ~CDragDropListCtrl() override;

  // Shows the context menu at the pointer and carries out the chosen command; true when the list may
  // have changed (cut, paste, delete, move up, move down). The result slot, when given, is set to 0.
  bool ShowEditMenu(long* result = nullptr);
  // The context menu (Paste disabled when the clipboard holds no text); each action's data is its
  // command.
  std::unique_ptr<QMenu> CreateEditMenu();
  // Carries out a menu command; true when the list may have changed.
  bool OnEditCommand(int command);

  void CopySelection();
  void CutSelection();
  void PasteRows();
  void DeleteSelection();
  void MoveSelectionUp();
  void MoveSelectionDown();

  // The drag: it begins at a point of the viewport, follows the pointer (global position) and ends
  // with the left button's release.
  void OnBegindrag(const QPoint& point);
  void OnMouseMove(const QPoint& globalPosition);
  void OnLButtonUp();
  void OnTimer();

  bool IsDragging() const { return static_cast<bool>(m_dragImage); }
  const QPixmap& GetDragImage() const { return m_dragImagePixmap; }
  int GetDropRow() const { return m_dropRow; }
  int GetScrollDirection() const { return m_scrollDirection; }
  bool IsScrollTimerActive() const { return m_scrollTimer.isActive(); }

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap buildDragImage() const;
  int rowAtHeight(int y) const;
  void markDropRow(int row);
  void restoreMarkedRow();
  void startScrollTimer(int direction);
  void stopScrollTimer();
  void showImageAt(const QPoint& globalPosition);
  void dropRows();
  std::vector<int> selectedRows() const;

  std::vector<int> m_draggedRows;
  int m_dropRow = -1;
  std::unique_ptr<QLabel> m_dragImage;
  QPixmap m_dragImagePixmap;
  int m_markedRow = -1;
  uint32_t m_markedRowSelection = 0;
  uint32_t m_savedSingleSelection = 0;
  int m_scrollDirection = 0;
  QTimer m_scrollTimer;
};
