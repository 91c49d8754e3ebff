#pragma once
#include <QStringList>

#include "controls/listcontrol.h"

class CSortHeaderCtrl;

// What every row of a sortable list owns: a copy of each of its cell texts and the caller's data.
struct SortRowData {
  QStringList texts;
  quintptr data = 0;
};

// A report list that keeps a copy of every cell text, sorts itself when a column header is clicked
// (digits by value, DD/MM/YYYY dates by date, other texts in the locale's order) and can keep its
// column widths in the application profile.
class CSortListCtrl : public ListControl {
  Q_OBJECT

 public:
  explicit CSortListCtrl(QWidget* parent = nullptr);
  ~CSortListCtrl() override;

  CSortHeaderCtrl* GetHeaderCtrl() const { return m_header; }

  // "Title,width;Title,width..."; appends one left-aligned column per entry.
  bool SetHeadings(const QString& headings);
  // Appends a row: the first text and the image in column 0, then one text per further column.
  int AddItem(int image, const QString& first, const QStringList& further = QStringList());
  bool DeleteItem(int row);
  bool DeleteAllItems();
  bool SetItemText(int row, int column, const QString& text);
  bool SetItemData(int row, quintptr data);
  quintptr GetItemData(int row) const;

  void Sort(int column, bool ascending);
  int GetSortColumn() const { return m_sortColumn; }
  bool IsSortAscending() const { return m_ascending; }

  // The column widths in the profile: section "ListCtrl", entry the control id in decimal.
  void LoadColumnInfo();
  void SaveColumnInfo();

 public slots:
  void OnColumnClick(int column);

 private:
  SortRowData* rowData(int row) const;

  CSortHeaderCtrl* m_header;
  int m_numColumns = 0;
  int m_sortColumn = -1;
  bool m_ascending = true;
};
