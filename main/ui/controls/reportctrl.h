#pragma once
#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QStringList>
#include <QVector>
#include <optional>

#include "controls/listcontrol.h"

class CNumericEdit;

// What every row of a report list owns: the caller's user data and a text and a background colour
// per column.
struct ReportRowInfo {
  quintptr userData = 0;
  QVector<QColor> textColors;
  QVector<QColor> bkColors;
};

// The main program's editable table: a report list that takes its columns from one text, keeps a
// text and a background colour per cell, edits cells in place through a numeric edit, gives its
// check boxes one of three behaviours, answers queries about rows by their states, sorts by a
// column (numbers, dates and texts recognised) and moves rows with everything that belongs to them.
// It tells its owner about user changes through three signals.
class CReportCtrl : public ListControl {
  Q_OBJECT

 public:
  // Row states; the same bits serve as masks in queries.
  static constexpr int ROW_ANY = 0x01, ROW_SELECTED = 0x02, ROW_UNSELECTED = 0x04, ROW_CHECKED = 0x08,
                       ROW_UNCHECKED = 0x10, ROW_FOCUSED = 0x20, ROW_UNFOCUSED = 0x40;
  // Check-box behaviours.
  static constexpr int CHECK_NONE = 0, CHECK_NORMAL = 1, CHECK_SINGLE = 2, CHECK_LOCKED = 3;
  // Style bits every report list has, and those it never has.
  static constexpr uint32_t kMandatoryStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT;
  static constexpr uint32_t kForbiddenStyle = LVS_TYPEMASK | LVS_EDITLABELS | LVS_NOSCROLL;
  static constexpr uint32_t kMandatoryExStyle = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
  // Time-only and date-only formats of the date-time SetItemText.
  static constexpr uint32_t VAR_TIMEVALUEONLY = 0x1, VAR_DATEVALUEONLY = 0x2;

  bool m_modified = false;  // set by every in-place edit that changed a cell; owners read and clear it

  explicit CReportCtrl(QWidget* parent = nullptr);
  ~CReportCtrl() override;

  // Creation and style.
  virtual bool Create(QWidget* parent, int id, const QRect* rect = nullptr, uint32_t style = 0);
  bool ForceReportStyle(uint32_t remove, uint32_t add, uint32_t flags = 0);
  bool ModifyStyleEx(uint32_t remove, uint32_t add, uint32_t flags = 0);
  uint32_t SetExtendedStyle(uint32_t exStyle);
  void SetGridLines(bool on = true);
  bool SetSortable(bool on);
  bool IsSortable() const;
  bool HasColumnHeader() const;
  void SetEditable(bool on = true);
  bool IsEditable() const { return m_editable; }
  void SetLastEditableColumn(int column) { m_lastEditableColumn = column; }
  int GetLastEditableColumn() const { return m_lastEditableColumn; }
  void SetCheckStyle(int style);
  int GetCheckStyle() const { return m_checkStyle; }
  bool ResizeToParent();

  // Columns and header.
  bool SetColumnHeader(const QString& header);
  int GetColumnCount() const { return ListControl::GetColumnCount(); }
  int InsertColumn(int column, const QString& title, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int column, const ListColumn& description);
  bool DeleteColumn(int column);
  bool DeleteAllColumns();
  QString GetHeaderText(int column) const;
  bool SetHeaderText(int column, const QString& text);
  bool SetHeaderImage(int column, int image, bool leftSide = true);
  int GetHeaderImage(int column) const;
  ImageList SetHeaderImageList(const QPixmap& bitmap, const QColor& mask);
  ImageList SetImageList(const QPixmap& bitmap, const QColor& mask);
  ImageList SetImageList(const ImageList& images);
  const ImageList& GetImageList() const { return ListControl::GetImageList(); }

  // Rows, texts and data.
  int InsertItem(int row, const QString& text);
  int InsertItem(int row, const QString& text, int image);
  int InsertItem(uint32_t mask, int row, const QString& text, uint32_t state, uint32_t stateMask, int image,
                 quintptr data);
  int InsertItem(const ListItem& item);
  // Sets columns 1, 2, ... from the further texts until a null text or the last column.
  int InsertItemTexts(int row, const QString& first, const QStringList& further);
  bool DeleteItem(int row, bool selectNextItem = false);
  int DeleteAllItems(int mask = ROW_ANY);
  int GetItemCount(int mask = ROW_ANY) const;
  bool SetItemText(int row, int column, const QString& text);
  bool SetItemText(int row, int column, char character);
  bool SetItemText(int row, int column, int value);
  bool SetItemText(int row, int column, unsigned value);
  // Fixed-point with the given decimals; negative decimals: six, with trailing zeros cut.
  bool SetItemText(int row, int column, double value, int decimals = -1);
  bool SetItemText(int row, int column, const QDateTime& value, uint32_t flags = 0);
  bool SetItemData(int row, quintptr data);
  quintptr GetItemData(int row) const;
  bool GetItem(ListItem& item) const;
  bool SetItem(const ListItem& item);
  bool SetItem(int row, int column, uint32_t mask, const QString& text, int image, uint32_t state, uint32_t stateMask,
               quintptr data);

  // Colours; an invalid colour stands for the palette's text or base colour, a row or column out of
  // range for all rows or columns.
  void SetItemTextColor(int row = -1, int column = -1, const QColor& color = QColor(), bool redraw = true);
  void SetItemBkColor(int row = -1, int column = -1, const QColor& color = QColor(), bool redraw = true);
  // Invalid when the row or column is out of range.
  QColor GetItemTextColor(int row, int column) const;
  QColor GetItemBkColor(int row, int column) const;

  // Row states and check boxes.
  int GetRowState(int row) const;
  bool MatchRowState(int row, int mask) const;
  bool SetRowState(int row, int states);
  int SetAllRowStates(int mask, int states);
  int FindNextRow(int mask, int start = -1) const;
  int FindPrevRow(int mask, int start = -1) const;
  void InvertRows(int kind);
  bool SetCheck(int row, bool ticked = true);

  // In-place editing.
  bool BeginEdit(int row, int column);
  bool EndEdit(bool keepText = true);
  bool IsEditing() const;
  CNumericEdit* GetEditControl() const { return m_editor; }

  // Sorting and moving rows.
  void SortItems(int column, bool ascending = true);
  int GetSortColumn() const { return m_sortColumn; }
  bool IsSortAscending() const { return m_sortAscending; }
  void SetSortSeparator(const std::optional<QString>& separator) { m_sortSeparator = separator; }
  std::optional<QString> GetSortSeparator() const { return m_sortSeparator; }
  int MoveRow(int row, int newPosition);
  int MoveRowUp(int row, int places = 1);
  int MoveRowDown(int row, int places = 1);
  int MoveRowToTop(int row);
  int MoveRowToBottom(int row);
  bool SwapRows(int row, int otherRow);

 signals:
  // The user changed a row's check box with the given mouse message.
  void reportChecked(int row, int mouseMessage);
  void reportSorted(int column, bool ascending);
  // An in-place edit changed a cell; the cell already holds the new text.
  void reportEdited(int row, int column);

 public slots:
  void OnColumnClick(int column);

 protected:
  QColor cellTextColor(int row, int column) const override;
  QColor cellBackgroundColor(int row, int column) const override;
  void OnMouseButton(int message, QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ReportRowInfo* rowInfo(int row) const;
  ReportRowInfo* newRowInfo(quintptr userData) const;
  void freeAllRows();
  bool applyCheckRules(int row, int message, bool tickedBefore, bool tickedAfter);
  bool handleEditKey(QKeyEvent* event);
  void keepOnlyFirstTicked();
  void unselectAll();
  void sortBlock(int first, int last);
  void setCellColour(int row, int column, const QColor& color, bool background, bool redraw);

  CNumericEdit* m_editor;
  std::optional<QString> m_sortSeparator;
  bool m_editable = false;
  int m_editRow = -1;
  int m_editColumn = -1;
  int m_checkStyle = CHECK_NORMAL;
  int m_editorAlignment = 0;
  bool m_editorCreated = false;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
  int m_lastEditableColumn = 2;
};
