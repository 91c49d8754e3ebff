#pragma once
#include <QHeaderView>
#include <QSet>

class QDataStream;

// The header of a sortable list: draws the sort column's item itself, with a small raised arrow
// pointing up for ascending and down for descending order, and stores and restores the column
// widths as one record (column count, then one width per column, 32-bit little-endian).
class CSortHeaderCtrl : public QHeaderView {
  Q_OBJECT

 public:
  explicit CSortHeaderCtrl(QWidget* parent = nullptr);

  // Marks the column; a column once marked stays drawn by DrawItem.
  void ShowSortMark(int column, bool ascending);
  int GetSortColumn() const { return m_sortColumn; }
  bool IsSortAscending() const { return m_ascending; }
  bool IsOwnerDrawn(int column) const { return m_ownerDrawn.contains(column); }

  // Storing writes the width record; loading applies it when it has as many columns as the header
  // (otherwise it writes a trace line and changes nothing).
  void Serialize(QDataStream& archive, bool storing);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  virtual void DrawItem(QPainter* painter, const QRect& rect, int logicalIndex) const;

 private:
  int m_sortColumn = -1;
  bool m_ascending = true;
  QSet<int> m_ownerDrawn;
};
