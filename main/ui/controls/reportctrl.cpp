/*
 * Extends ListControl into a report table whose rows each own a heap record with the caller's data
 * and a text and a background colour per column. ListControl's item data holds the pointer to that
 * record, so the base GetItemData and the class's own one return different things. One
 * CNumericEdit is placed over a cell for editing, and inserting, deleting, moving or sorting
 * closes it first through EndEdit. Header clicks lead to SortItems; inserting or moving rows
 * resets m_sortColumn. Mouse clicks run the default handling first and the check box rules after
 * it.
 */
#include "controls/reportctrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <climits>

#include "common/dialogunits.h"
#include "controls/numericedit.h"
#include "controls/rowsort.h"
#include "platform/text/numtext.h"

CReportCtrl::CReportCtrl(QWidget* parent) : ListControl(parent) {
  m_editor = new CNumericEdit(this);
  m_editor->m_allowNegative = true;
  m_editor->m_maxDecimals = 3;
  m_editor->hide();
  // The filter hands the editor's key presses to handleEditKey before the editor sees them.
  m_editor->installEventFilter(this);
  ForceReportStyle(0, 0);
  SetExtendedStyle(GetExtendedStyle());
  connect(header(), &QHeaderView::sectionClicked, this, &CReportCtrl::OnColumnClick);
}

CReportCtrl::~CReportCtrl() {
  // The editor goes without writing back; every row record is freed.
  m_editRow = m_editColumn = -1;
  // The records must go while the list still holds their pointers, that is before the ListControl
  // destructor runs.
  freeAllRows();
}

// ---- creation and style

bool CReportCtrl::Create(QWidget* parent, int id, const QRect* rect, uint32_t style) {
  Q_ASSERT(parent);
  if (!parent) return false;
  setParent(parent);
  setControlId(this, id);
  setGeometry(rect ? *rect : parent->rect());
  // All style bits are cleared first, so the result is the style passed in, with the mandatory
  // bits added and the forbidden ones removed by ForceReportStyle.
  ModifyStyle(~0u, 0);
  ForceReportStyle(0, style);
  SetExtendedStyle(GetExtendedStyle());
  show();
  return true;
}

// Mandatory bits are taken out of the removal and forbidden bits out of the addition, so no
// argument can drop the former or set the latter. With 0 for both it just enforces the two sets.
bool CReportCtrl::ForceReportStyle(uint32_t remove, uint32_t add, uint32_t /*flags*/) {
  ModifyStyle((remove & ~kMandatoryStyle) | kForbiddenStyle, (add & ~kForbiddenStyle) | kMandatoryStyle);
  return true;
}

bool CReportCtrl::ModifyStyleEx(uint32_t remove, uint32_t add, uint32_t /*flags*/) {
  ListControl::SetExtendedStyle((GetExtendedStyle() & ~(remove & ~kMandatoryExStyle)) | add | kMandatoryExStyle);
  return true;
}

uint32_t CReportCtrl::SetExtendedStyle(uint32_t exStyle) {
  return ListControl::SetExtendedStyle(exStyle | kMandatoryExStyle);
}

void CReportCtrl::SetGridLines(bool on) {
  const uint32_t ex = GetExtendedStyle();
  SetExtendedStyle(on ? ex | LVS_EX_GRIDLINES : ex & ~LVS_EX_GRIDLINES);
}

bool CReportCtrl::HasColumnHeader() const { return !(GetStyle() & LVS_NOCOLUMNHEADER); }

bool CReportCtrl::SetSortable(bool on) {
  if (!HasColumnHeader()) return false;
  header()->setSectionsClickable(on);
  // Forgetting the column makes the first click after sorting is switched on again sort ascending.
  if (!on) m_sortColumn = -1;
  header()->viewport()->update();
  return true;
}

bool CReportCtrl::IsSortable() const { return HasColumnHeader() && header()->sectionsClickable(); }

void CReportCtrl::SetEditable(bool on) {
  // Must precede the flag change: IsEditing is false once m_editable is, and EndEdit would return
  // at once, leaving the editor on screen and its text unwritten.
  if (!on) EndEdit(true);
  m_editable = on;
}

void CReportCtrl::SetCheckStyle(int style) {
  m_checkStyle = style;
  EndEdit(true);
  if (style == CHECK_SINGLE) keepOnlyFirstTicked();
  const uint32_t ex = GetExtendedStyle();
  SetExtendedStyle(style == CHECK_NONE ? ex & ~LVS_EX_CHECKBOXES : ex | LVS_EX_CHECKBOXES);
}

bool CReportCtrl::ResizeToParent() {
  if (!parentWidget()) return false;
  setGeometry(parentWidget()->rect());
  return true;
}

// ---- columns and header

bool CReportCtrl::SetColumnHeader(const QString& headerText) {
  DeleteAllItems(ROW_ANY);
  DeleteAllColumns();
  EndEdit(true);
  // Entries are split at ';' and their fields at ',' into title, width and alignment code:
  // "Name;Amount,80,2" makes a left-aligned column of width 100 and a right-aligned one of width
  // 80.
  const QStringList entries = headerText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& entry : entries) {
    const QStringList fields = entry.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (fields.isEmpty()) continue;
    const int width = fields.size() > 1 ? controls::leadingInteger(fields[1]) : 100;
    int format = LVCFMT_LEFT;
    if (fields.size() > 2) {
      const int code = controls::leadingInteger(fields[2]);
      format = code == 1 ? LVCFMT_CENTER : code == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    }
    InsertColumn(GetColumnCount(), fields[0], format, width);
  }
  return GetColumnCount() > 0;
}

// A column past the end is appended, a negative one refused with -1. Rows already present get the
// palette colours at the same index, which keeps their colour lists as long as the column count.
int CReportCtrl::InsertColumn(int column, const QString& title, int format, int width, int subItem) {
  EndEdit(true);
  if (column < 0) return -1;
  // The colour entries come first, so the view never draws a column the records lack.
  const int index = std::min(column, GetColumnCount());
  const QColor text = palette().color(QPalette::Text);
  const QColor base = palette().color(QPalette::Base);
  for (int row = 0; row < ListControl::GetItemCount(); ++row) {
    if (ReportRowInfo* info = rowInfo(row)) {
      info->textColors.insert(index, text);
      info->bkColors.insert(index, base);
    }
  }
  const int inserted = ListControl::InsertColumn(index, title, format, width, subItem);
  Q_ASSERT(inserted == index);
  return inserted;
}

int CReportCtrl::InsertColumn(int column, const ListColumn& description) {
  ListColumn full = description;
  full.mask |= LVCF_FMT | LVCF_TEXT;
  return InsertColumn(column, full.text, full.format, (full.mask & LVCF_WIDTH) ? full.width : -1);
}

// Runs in the reverse order of InsertColumn: the list loses the column first and the records their
// colours after it, so a record does not run short of colours in between. If the base refuses, the
// records stay untouched.
bool CReportCtrl::DeleteColumn(int column) {
  EndEdit(true);
  if (!ListControl::DeleteColumn(column)) return false;
  for (int row = 0; row < ListControl::GetItemCount(); ++row) {
    if (ReportRowInfo* info = rowInfo(row)) {
      info->textColors.remove(column);
      info->bkColors.remove(column);
    }
  }
  return true;
}

bool CReportCtrl::DeleteAllColumns() {
  while (GetColumnCount() > 0) DeleteColumn(0);
  return true;
}

QString CReportCtrl::GetHeaderText(int column) const {
  if (!HasColumnHeader()) return QString();
  ListColumn description;
  description.mask = LVCF_TEXT;
  if (!GetColumn(column, description)) return QString();
  return description.text.left(255);
}

bool CReportCtrl::SetHeaderText(int column, const QString& text) {
  if (!HasColumnHeader()) return false;
  ListColumn description;
  description.mask = LVCF_TEXT;
  description.text = text;
  return SetColumn(column, description);
}

bool CReportCtrl::SetHeaderImage(int column, int image, bool leftSide) {
  if (GetHeaderImageList().isEmpty()) ListControl::SetHeaderImageList(GetImageList());
  ListColumn description;
  description.mask = LVCF_FMT | LVCF_IMAGE;
  // The format is read before it is written back, so the column's alignment bits survive the added
  // image flags.
  if (!GetColumn(column, description)) return false;
  description.format |= HDF_IMAGE;
  if (!leftSide) description.format |= HDF_BITMAP_ON_RIGHT;
  description.image = image;
  return SetColumn(column, description);
}

int CReportCtrl::GetHeaderImage(int column) const {
  ListColumn description;
  description.mask = LVCF_IMAGE;
  return GetColumn(column, description) ? description.image : -1;
}

ImageList CReportCtrl::SetHeaderImageList(const QPixmap& bitmap, const QColor& mask) {
  return ListControl::SetHeaderImageList(imageListFromStrip(bitmap, 16, mask));
}

ImageList CReportCtrl::SetImageList(const QPixmap& bitmap, const QColor& mask) {
  return ListControl::SetImageList(imageListFromStrip(bitmap, 16, mask));
}

ImageList CReportCtrl::SetImageList(const ImageList& images) { return ListControl::SetImageList(images); }

// ---- row records

ReportRowInfo* CReportCtrl::rowInfo(int row) const {
  // The qualified call is essential: the class's own GetItemData returns the caller's value and
  // itself calls rowInfo, so an unqualified call would recurse without end.
  return reinterpret_cast<ReportRowInfo*>(ListControl::GetItemData(row));
}

// The caller takes ownership. Colours are copied from the palette now, one per existing column, so
// a later palette change does not reach this row.
ReportRowInfo* CReportCtrl::newRowInfo(quintptr userData) const {
  auto* info = new ReportRowInfo;
  info->userData = userData;
  info->textColors.fill(palette().color(QPalette::Text), GetColumnCount());
  info->bkColors.fill(palette().color(QPalette::Base), GetColumnCount());
  return info;
}

void CReportCtrl::freeAllRows() {
  std::vector<ReportRowInfo*> records;
  // The pointers are collected first, because they cannot be reached once the items are gone, and
  // deleted last, so the list never holds a freed record.
  for (int row = 0; row < ListControl::GetItemCount(); ++row) records.push_back(rowInfo(row));
  ListControl::DeleteAllItems();
  for (ReportRowInfo* info : records) delete info;
}

// ---- rows, texts and data

int CReportCtrl::InsertItem(int row, const QString& text) { return InsertItem(LVIF_TEXT, row, text, 0, 0, 0, 0); }

int CReportCtrl::InsertItem(int row, const QString& text, int image) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, row, text, 0, 0, image, 0);
}

int CReportCtrl::InsertItem(uint32_t mask, int row, const QString& text, uint32_t state, uint32_t stateMask, int image,
                            quintptr data) {
  ListItem item;
  item.mask = mask;
  item.item = row;
  item.text = text;
  item.state = state;
  item.stateMask = stateMask;
  item.image = image;
  item.param = data;
  return InsertItem(item);
}

int CReportCtrl::InsertItem(const ListItem& item) {
  Q_ASSERT(GetColumnCount() > 0);
  EndEdit(true);
  // The new row may break the sorted order; with -1 here the next header click sorts ascending
  // again.
  m_sortColumn = -1;
  // The record exists before the row does, so the view never meets a row without one.
  ListItem withRecord = item;
  withRecord.mask |= LVIF_PARAM;
  // The caller's data moves into the record, as 0 if the mask does not supply it, and the item's
  // param carries the record pointer instead.
  withRecord.param = reinterpret_cast<quintptr>(newRowInfo((item.mask & LVIF_PARAM) ? item.param : 0));
  const int row = ListControl::InsertItem(withRecord);
  if (row < 0) delete reinterpret_cast<ReportRowInfo*>(withRecord.param);
  return row;
}

int CReportCtrl::InsertItemTexts(int row, const QString& first, const QStringList& further) {
  const int index = InsertItem(row, first);
  if (index < 0) return index;
  // Texts beyond the last column are ignored. A null string ends the list early, while an empty
  // one is written and the loop goes on.
  for (int column = 1; column < GetColumnCount() && column - 1 < further.size(); ++column) {
    const QString& text = further[column - 1];
    if (text.isNull()) break;
    ListControl::SetItemText(index, column, text);
  }
  return index;
}

bool CReportCtrl::DeleteItem(int row, bool selectNextItem) {
  // An open edit in the row being deleted is discarded, in another row it is saved. Either way it
  // must close, since m_editRow is an index and the rows behind the deleted one shift.
  EndEdit(row != m_editRow);
  if (!validRow(row)) return false;
  if (selectNextItem) ListControl::SetItemState(row + 1, LVIS_SELECTED, LVIS_SELECTED);
  ReportRowInfo* info = rowInfo(row);
  const bool deleted = ListControl::DeleteItem(row);
  delete info;
  return deleted;
}

int CReportCtrl::DeleteAllItems(int mask) {
  EndEdit(false);
  const int count = ListControl::GetItemCount();
  // Only the list's own switch is kept: updatesEnabled() is also false while a parent holds its
  // updates (a tab page made as it is switched to), and putting that back would leave the list
  // unpainted for good.
  const bool ownUpdates = !testAttribute(Qt::WA_ForceUpdatesDisabled);
  setUpdatesEnabled(false);
  int deleted = 0;
  if (mask == ROW_ANY) {
    freeAllRows();
    deleted = count;
  } else {
    // Counting down keeps the remaining indexes valid, as a delete shifts just the rows behind it,
    // which are already done.
    for (int row = count - 1; row >= 0; --row) {
      if (MatchRowState(row, mask) && DeleteItem(row)) ++deleted;
    }
  }
  setUpdatesEnabled(ownUpdates);
  return deleted;
}

int CReportCtrl::GetItemCount(int mask) const {
  const int count = ListControl::GetItemCount();
  if (mask == ROW_ANY) return count;
  int matching = 0;
  for (int row = 0; row < count; ++row)
    if (MatchRowState(row, mask)) ++matching;
  return matching;
}

bool CReportCtrl::SetItemText(int row, int column, const QString& text) {
  // The edit is saved before the write, so text typed into this same cell cannot overwrite the new
  // value later.
  EndEdit(true);
  m_sortColumn = -1;
  return ListControl::SetItemText(row, column, text);
}

// Without this overload a char would be promoted to int and 'A' would appear as 65.
bool CReportCtrl::SetItemText(int row, int column, char character) {
  return SetItemText(row, column, QString(QChar::fromLatin1(character)));
}

bool CReportCtrl::SetItemText(int row, int column, int value) {
  return SetItemText(row, column, QString::number(value));
}

bool CReportCtrl::SetItemText(int row, int column, unsigned value) {
  return SetItemText(row, column, QString::number(value));
}

bool CReportCtrl::SetItemText(int row, int column, double value, int decimals) {
  std::string text;
  if (decimals >= 0) {
    text = platform::formatC("%.*f", decimals, value);
  } else {
    // Six decimals are written and trailing zeros then removed: 2.5 goes from "2.500000" to "2.5",
    // 100 from "100.000000" to "100". The point stops the loop before it reaches the zeros of the
    // integer part, and text without a point, such as "inf", stays as it is.
    text = platform::formatC("%f", value);
    if (text.find('.') != std::string::npos) {
      while (!text.empty() && text.back() == '0') text.pop_back();
      if (!text.empty() && text.back() == '.') text.pop_back();
    }
  }
  return SetItemText(row, column, QString::fromLatin1(text));
}

bool CReportCtrl::SetItemText(int row, int column, const QDateTime& value, uint32_t flags) {
  QString text;
  if (value.isValid()) {
    // Written in one fixed form that the column sort reads back as a date: the date alone at
    // midnight, the time alone on day 0 (30 December 1899).
    const bool dayZero = value.date() == QDate(1899, 12, 30);
    const bool midnight = value.time() == QTime(0, 0);
    // With flags 0, day 0 at 14:30 gives "14:30:00", day 0 at midnight the date alone, and another
    // day at 14:30 both parts. VAR_TIMEVALUEONLY alone writes the time even at midnight, as
    // "00:00:00".
    const bool withDate = !(flags & VAR_TIMEVALUEONLY) && ((flags & VAR_DATEVALUEONLY) || !dayZero || midnight);
    const bool withTime = !(flags & VAR_DATEVALUEONLY) && ((flags & VAR_TIMEVALUEONLY) || !midnight);
    if (withDate) text = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (withTime) {
      if (!text.isEmpty()) text += QLatin1Char(' ');
      text += value.time().toString(QStringLiteral("HH:mm:ss"));
    }
  }
  return SetItemText(row, column, text);
}

bool CReportCtrl::SetItemData(int row, quintptr data) {
  ReportRowInfo* info = rowInfo(row);
  if (!info) return false;
  info->userData = data;
  return true;
}

quintptr CReportCtrl::GetItemData(int row) const {
  const ReportRowInfo* info = rowInfo(row);
  return info ? info->userData : 0;
}

bool CReportCtrl::GetItem(ListItem& item) const {
  if (!ListControl::GetItem(item)) return false;
  // The base works with the record pointer; callers must see the value they stored.
  if (item.mask & LVIF_PARAM) item.param = GetItemData(item.item);
  return true;
}

bool CReportCtrl::SetItem(const ListItem& item) {
  ListItem withoutData = item;
  // Passing the data on would overwrite the record pointer, losing the record and making rowInfo
  // read the caller's value as an address.
  withoutData.mask &= ~LVIF_PARAM;
  if (!ListControl::SetItem(withoutData)) return false;
  if (item.mask & LVIF_PARAM) return SetItemData(item.item, item.param);
  return true;
}

bool CReportCtrl::SetItem(int row, int column, uint32_t mask, const QString& text, int image, uint32_t state,
                          uint32_t stateMask, quintptr data) {
  ListItem item;
  item.mask = mask;
  item.item = row;
  item.subItem = column;
  item.text = text;
  item.image = image;
  item.state = state;
  item.stateMask = stateMask;
  item.param = data;
  return SetItem(item);
}

// ---- colours

void CReportCtrl::setCellColour(int row, int column, const QColor& color, bool background, bool redraw) {
  // An invalid colour restores the palette default. An index outside the table widens the call to
  // all rows or columns: row -1 with column 2 colours the whole of column 2. In an empty list
  // lastRow is -1 and the loop does not run.
  const QColor colour = color.isValid() ? color : palette().color(background ? QPalette::Base : QPalette::Text);
  const bool oneRow = validRow(row);
  const bool oneColumn = validColumn(column);
  const int firstRow = oneRow ? row : 0;
  const int lastRow = oneRow ? row : ListControl::GetItemCount() - 1;
  const int firstColumn = oneColumn ? column : 0;
  const int lastColumn = oneColumn ? column : GetColumnCount() - 1;
  for (int r = firstRow; r <= lastRow; ++r) {
    ReportRowInfo* info = rowInfo(r);
    Q_ASSERT(info);
    if (!info) continue;
    QVector<QColor>& colours = background ? info->bkColors : info->textColors;
    for (int c = firstColumn; c <= lastColumn && c < colours.size(); ++c) colours[c] = colour;
  }
  if (redraw) viewport()->repaint();
}

void CReportCtrl::SetItemTextColor(int row, int column, const QColor& color, bool redraw) {
  setCellColour(row, column, color, false, redraw);
}

void CReportCtrl::SetItemBkColor(int row, int column, const QColor& color, bool redraw) {
  setCellColour(row, column, color, true, redraw);
}

QColor CReportCtrl::GetItemTextColor(int row, int column) const {
  const ReportRowInfo* info = validColumn(column) ? rowInfo(row) : nullptr;
  return info && column < info->textColors.size() ? info->textColors[column] : QColor();
}

QColor CReportCtrl::GetItemBkColor(int row, int column) const {
  const ReportRowInfo* info = validColumn(column) ? rowInfo(row) : nullptr;
  return info && column < info->bkColors.size() ? info->bkColors[column] : QColor();
}

QColor CReportCtrl::cellTextColor(int row, int column) const {
  const ReportRowInfo* info = rowInfo(row);
  // A row must have a record with a colour for the column, which InsertItem, InsertColumn and
  // DeleteColumn maintain. Where assertions are off, a gap yields an invalid colour.
  Q_ASSERT(info && column < info->textColors.size());
  return info && column < info->textColors.size() ? info->textColors[column] : QColor();
}

QColor CReportCtrl::cellBackgroundColor(int row, int column) const {
  const ReportRowInfo* info = rowInfo(row);
  Q_ASSERT(info && column < info->bkColors.size());
  return info && column < info->bkColors.size() ? info->bkColors[column] : QColor();
}

// ---- row states and check boxes

int CReportCtrl::GetRowState(int row) const {
  if (!validRow(row)) return 0;
  const uint32_t state = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
  // A valid row yields one flag of each pair, set or cleared, so the word can be handed back to
  // SetRowState to restore the row in full, as MoveRow and SwapRows do.
  int word = (state & LVIS_SELECTED) ? ROW_SELECTED : ROW_UNSELECTED;
  word |= ListControl::GetCheck(row) ? ROW_CHECKED : ROW_UNCHECKED;
  word |= (state & LVIS_FOCUSED) ? ROW_FOCUSED : ROW_UNFOCUSED;
  return word;
}

bool CReportCtrl::MatchRowState(int row, int mask) const {
  if (mask == 0) return false;
  // All flags in the mask must hold: ROW_SELECTED | ROW_CHECKED needs both, and ROW_SELECTED |
  // ROW_UNSELECTED matches no row.
  return (mask & ROW_ANY) || (GetRowState(row) & mask) == mask;
}

bool CReportCtrl::SetRowState(int row, int states) {
  if (states == 0 || !validRow(row)) return false;
  // The calls below stand to the left of "&& ok" so that they run even after an earlier one
  // failed. Of two opposite flags the clearing one comes second and wins.
  bool ok = true;
  if (states & ROW_SELECTED) ok = ListControl::SetItemState(row, LVIS_SELECTED, LVIS_SELECTED) && ok;
  if (states & ROW_UNSELECTED) ok = ListControl::SetItemState(row, 0, LVIS_SELECTED) && ok;
  if (states & ROW_CHECKED) ok = SetCheck(row, true) && ok;
  if (states & ROW_UNCHECKED) ok = SetCheck(row, false) && ok;
  if (states & ROW_FOCUSED) ok = ListControl::SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED) && ok;
  if (states & ROW_UNFOCUSED) ok = ListControl::SetItemState(row, 0, LVIS_FOCUSED) && ok;
  return ok;
}

int CReportCtrl::SetAllRowStates(int mask, int states) {
  if (mask == 0 || states == 0) return 0;
  int changed = 0;
  for (int row = 0; row < ListControl::GetItemCount(); ++row) {
    if ((mask == ROW_ANY || MatchRowState(row, mask)) && SetRowState(row, states)) ++changed;
  }
  // The loop may have ticked several rows, say 0, 1 and 2; single style then keeps row 0, while
  // changed still counts all three.
  if ((states & ROW_CHECKED) && m_checkStyle == CHECK_SINGLE) keepOnlyFirstTicked();
  return changed;
}

// The row at start is not examined: -1 begins at row 0, and passing the last result back in
// continues the search.
int CReportCtrl::FindNextRow(int mask, int start) const {
  for (int row = std::max(start, -1) + 1; row < ListControl::GetItemCount(); ++row)
    if (MatchRowState(row, mask)) return row;
  return -1;
}

int CReportCtrl::FindPrevRow(int mask, int start) const {
  const int count = ListControl::GetItemCount();
  // A negative start, such as -1, searches from the last row; otherwise the search begins just
  // above start.
  if (start < 0 || start > count) start = count;
  for (int row = start - 1; row >= 0; --row)
    if (MatchRowState(row, mask)) return row;
  return -1;
}

void CReportCtrl::InvertRows(int kind) {
  for (int row = 0; row < ListControl::GetItemCount(); ++row) {
    if (kind == 0)
      SetRowState(row, MatchRowState(row, ROW_SELECTED) ? ROW_UNSELECTED : ROW_SELECTED);
    else if (kind == 1)
      SetRowState(row, MatchRowState(row, ROW_CHECKED) ? ROW_UNCHECKED : ROW_CHECKED);
  }
}

bool CReportCtrl::SetCheck(int row, bool ticked) {
  const bool ok = ListControl::SetCheck(row, ticked);
  if (ok && ticked && m_checkStyle == CHECK_SINGLE) {
    for (int other = row + 1; other < ListControl::GetItemCount(); ++other)
      if (ListControl::GetCheck(other)) ListControl::SetCheck(other, false);
  }
  return ok;
}

void CReportCtrl::keepOnlyFirstTicked() {
  const int first = FindNextRow(ROW_CHECKED, -1);
  if (first < 0) return;
  for (int row = first + 1; row < ListControl::GetItemCount(); ++row)
    if (ListControl::GetCheck(row)) ListControl::SetCheck(row, false);
}

void CReportCtrl::unselectAll() {
  for (int row = 0; row < ListControl::GetItemCount(); ++row)
    if (GetItemState(row, LVIS_SELECTED)) ListControl::SetItemState(row, 0, LVIS_SELECTED);
}

// ---- mouse and keys

bool CReportCtrl::applyCheckRules(int row, int message, bool tickedBefore, bool tickedAfter) {
  // Compares the tick before and after the list's own mouse handling. True means the click changed
  // the check box, which keeps OnMouseButton from opening the editor.
  if (!validRow(row) || m_checkStyle == CHECK_NONE || tickedBefore == tickedAfter) return false;
  if (m_checkStyle == CHECK_LOCKED) {
    // A locked box is put back without a selection change or a signal.
    ListControl::SetCheck(row, tickedBefore);
    return true;
  }
  if (m_checkStyle == CHECK_SINGLE && tickedAfter) {
    for (int other = 0; other < ListControl::GetItemCount(); ++other)
      if (ListControl::GetCheck(other)) ListControl::SetCheck(other, false);
    ListControl::SetCheck(row, true);
  }
  unselectAll();
  ListControl::SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  emit reportChecked(row, message);
  return true;
}

void CReportCtrl::OnMouseButton(int message, QMouseEvent* event) {
  int column = -1;
  const int row = SubItemHitTest(event->position().toPoint(), &column);
  // The tick, the edit state and the row state are read before the default handling can change
  // them. BeginEdit leaves its row selected and focused, so wasEditing is needed too: a click in
  // that row would otherwise close the editor and open it again. Thus one click makes a row
  // current and the next one edits.
  const bool tickedBefore = ListControl::GetCheck(row);
  const bool wasEditing = IsEditing();
  EndEdit(true);
  const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  const int selectedAndFocused = ROW_SELECTED | ROW_FOCUSED;
  const bool wasCurrent = left && validRow(row) && MatchRowState(row, selectedAndFocused);
  defaultMouseButton(message, event);
  const bool checkChanged = applyCheckRules(row, message, tickedBefore, ListControl::GetCheck(row));
  if (left && m_editable && !checkChanged && !wasEditing && wasCurrent) BeginEdit(row, column);
}

bool CReportCtrl::handleEditKey(QKeyEvent* event) {
  if (!IsEditing()) return false;
  // Both are copied because EndEdit resets the members to -1.
  const int row = m_editRow;
  const int column = m_editColumn;
  switch (event->key()) {
    case Qt::Key_Tab:
      EndEdit(true);
      // With 3 columns, Tab in column 2 computes (2 + 1) % 3 = 0, which BeginEdit refuses, so
      // there Tab just closes the editor; max keeps the divisor from being 0.
      BeginEdit(row, (column + 1) % std::max(1, GetColumnCount()));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EndEdit(true);
      return true;
    case Qt::Key_Escape:
      EndEdit(false);
      return true;
    case Qt::Key_Up:
      if (row <= 0) return false;
      EndEdit(true);
      BeginEdit(row - 1, column);
      EnsureVisible(row - 1);
      return true;
    case Qt::Key_Down:
      if (row >= ListControl::GetItemCount() - 1) return false;
      EndEdit(true);
      BeginEdit(row + 1, column);
      EnsureVisible(row + 1);
      return true;
    default:
      return false;
  }
}

void CReportCtrl::keyPressEvent(QKeyEvent* event) {
  if (handleEditKey(event)) {
    event->accept();
    return;
  }
  // A key the editor left alone goes no further while it is open.
  if (IsEditing() && m_editor->hasFocus()) {
    event->accept();
    return;
  }
  // The keyboard never toggles a check box.
  if (!IsEditing() && event->key() == Qt::Key_Space) {
    event->accept();
    return;
  }
  ListControl::keyPressEvent(event);
}

bool CReportCtrl::eventFilter(QObject* watched, QEvent* event) {
  // Tab is caught here before Qt would use it to move the focus.
  if (watched == m_editor && event->type() == QEvent::KeyPress && handleEditKey(static_cast<QKeyEvent*>(event)))
    return true;
  return ListControl::eventFilter(watched, event);
}

// ---- in-place editing

bool CReportCtrl::IsEditing() const { return m_editable && validRow(m_editRow) && validColumn(m_editColumn); }

bool CReportCtrl::BeginEdit(int row, int column) {
  // Column 0 is refused, and m_lastEditableColumn bounds the rest.
  if (!m_editable || !validRow(row) || column < 1 || column > m_lastEditableColumn || column >= GetColumnCount())
    return false;
  // Asking for the open cell again keeps the text typed so far.
  if (IsEditing() && row == m_editRow && column == m_editColumn) return true;
  // Saves the previous cell, so it has to run before the two members are overwritten.
  EndEdit(true);
  m_editRow = row;
  m_editColumn = column;
  unselectAll();
  ListControl::SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

  int alignment = 0;
  if (HasColumnHeader()) {
    ListColumn description;
    description.mask = LVCF_FMT;
    GetColumn(column, description);
    const int justify = description.format & LVCFMT_JUSTIFYMASK;
    alignment = justify == LVCFMT_CENTER ? 1 : justify == LVCFMT_RIGHT ? 2 : 0;
  }
  if (alignment != m_editorAlignment || !m_editorCreated) {
    m_editorAlignment = alignment;
    m_editorCreated = true;
    const Qt::Alignment horizontal = alignment == 1   ? Qt::AlignHCenter
                                     : alignment == 2 ? Qt::AlignRight
                                                      : Qt::AlignLeft;
    m_editor->setAlignment(horizontal | Qt::AlignVCenter);
    m_editor->setGeometry(0, 0, 1, 1);
    setControlId(m_editor, 0);
  }
  m_editor->setFont(font());
  // The editor sits over the cell where it is now; it does not follow a later scroll.
  QRect cell = GetSubItemRect(row, column);
  // setLeft moves just the left edge, so the editor gets narrower and leaves room for the cell's
  // image.
  if (!GetImageList().isEmpty() && GetItemImage(row, column) >= 0) cell.setLeft(cell.left() + 16);
  // The cell rectangle is in viewport coordinates, but the editor is a child of the control
  // itself, hence mapTo.
  m_editor->setGeometry(QRect(viewport()->mapTo(this, cell.topLeft()), cell.size()));
  m_editor->setText(GetItemText(row, column));
  m_editor->show();
  m_editor->raise();
  m_editor->selectAll();
  m_editor->setFocus();
  return true;
}

// Returns whether a changed text was written, not whether an editor was closed. With keepText
// false the cell keeps its old text.
bool CReportCtrl::EndEdit(bool keepText) {
  if (!IsEditing()) return false;
  const QString text = m_editor->text();
  const bool changed = keepText && text != GetItemText(m_editRow, m_editColumn);
  if (changed) {
    m_modified = true;
    // The cell is written before the signal, so a slot that calls a method ending the edit finds
    // text and cell equal, and no second signal follows.
    ListControl::SetItemText(m_editRow, m_editColumn, text);
    m_sortColumn = -1;
    emit reportEdited(m_editRow, m_editColumn);
  }
  // Read before hide(), which takes the focus away. The control takes over the focus just from the
  // editor; focus that has moved elsewhere stays there.
  const bool hadFocus = m_editor->hasFocus();
  m_editor->hide();
  m_editRow = m_editColumn = -1;
  if (hadFocus) setFocus();
  return changed;
}

// ---- sorting and moving rows

void CReportCtrl::OnColumnClick(int column) { SortItems(column, column != m_sortColumn || !m_sortAscending); }

void CReportCtrl::SortItems(int column, bool ascending) {
  EndEdit(true);
  if (column < 0 || column >= GetColumnCount() || !IsSortable()) return;
  // OnColumnClick compares with these two: a second click on the same column reverses the order, a
  // different column starts ascending.
  m_sortColumn = column;
  m_sortAscending = ascending;
  int first = 0;
  const int count = ListControl::GetItemCount();
  for (int row = 0; row < count; ++row) {
    // Rows whose text in the sort column equals the separator stay in place and split the list:
    // with one at row 3 of 7, rows 0 to 2 and 4 to 6 are sorted apart. Neighbouring separators
    // give an empty range, which sortBlock skips.
    if (m_sortSeparator && GetItemText(row, column) == *m_sortSeparator) {
      sortBlock(first, row - 1);
      first = row + 1;
    }
  }
  sortBlock(first, count - 1);
  emit reportSorted(column, ascending);
}

void CReportCtrl::sortBlock(int first, int last) {
  if (last - first < 1) return;
  // Row numbers are sorted, not rows; the rows stay put until ApplyRowOrder, so the indexes by
  // which compare reads the texts remain valid throughout.
  std::vector<int> order;
  for (int row = first; row <= last; ++row) order.push_back(row);
  const int column = m_sortColumn;
  const int direction = m_sortAscending ? 1 : -1;
  auto compare = [this, column, direction](int a, int b) {
    return direction * controls::compareReportTexts(GetItemText(a, column), GetItemText(b, column));
  };
  controls::boundedQuickSort(order, compare);
  ApplyRowOrder(first, order);
}

int CReportCtrl::MoveRow(int row, int newPosition) {
  if (!validRow(row)) return -1;
  EndEdit(true);
  // The target is the final index, also when moving down: with 5 rows, moving row 1 to 3 deletes
  // it, old rows 2 and 3 become 1 and 2, and the insert at 3 puts it behind them.
  const int target = std::clamp(newPosition, 0, ListControl::GetItemCount() - 1);
  if (target == row) return target;
  m_sortColumn = -1;
  const int state = GetRowState(row);
  const quintptr record = ListControl::GetItemData(row);
  QStringList texts;
  QVector<int> images;
  for (int column = 0; column < GetColumnCount(); ++column) {
    texts.append(GetItemText(row, column));
    images.append(GetItemImage(row, column));
  }
  // The class's own DeleteItem would free the record and its InsertItem would make a new one, so
  // the base versions are used to carry the pointer across with colours and data.
  ListControl::DeleteItem(row);
  ListItem empty;
  empty.mask = LVIF_PARAM;
  empty.item = target;
  empty.param = record;
  ListControl::InsertItem(empty);
  for (int column = 0; column < GetColumnCount(); ++column) {
    ListControl::SetItemText(target, column, texts[column]);
    ListControl::SetItemImage(target, column, images[column]);
  }
  SetRowState(target, state);
  return target;
}

int CReportCtrl::MoveRowUp(int row, int places) {
  // The difference is formed in long long so that extreme values of places cannot overflow int.
  // MoveRow then clamps: row 2 moved up by 5 gives -3 and lands at 0.
  return MoveRow(row, static_cast<int>(std::clamp<long long>(static_cast<long long>(row) - places, INT_MIN, INT_MAX)));
}

int CReportCtrl::MoveRowDown(int row, int places) {
  return MoveRow(row, static_cast<int>(std::clamp<long long>(static_cast<long long>(row) + places, INT_MIN, INT_MAX)));
}

int CReportCtrl::MoveRowToTop(int row) { return MoveRow(row, -1); }

int CReportCtrl::MoveRowToBottom(int row) { return MoveRow(row, INT_MAX); }

bool CReportCtrl::SwapRows(int row, int otherRow) {
  EndEdit(true);
  if (!validRow(row) || !validRow(otherRow)) return false;
  if (row == otherRow) return true;
  m_sortColumn = -1;
  for (int column = 0; column < GetColumnCount(); ++column) {
    const QString text = GetItemText(row, column);
    const int image = GetItemImage(row, column);
    ListControl::SetItemText(row, column, GetItemText(otherRow, column));
    ListControl::SetItemImage(row, column, GetItemImage(otherRow, column));
    ListControl::SetItemText(otherRow, column, text);
    ListControl::SetItemImage(otherRow, column, image);
  }
  // Swapping the record pointers exchanges colours and caller data in one step.
  const quintptr record = ListControl::GetItemData(row);
  ListControl::SetItemData(row, ListControl::GetItemData(otherRow));
  ListControl::SetItemData(otherRow, record);
  // Both states are read before either is set, since the first SetRowState overwrites what the
  // second one needs.
  const int state = GetRowState(row);
  const int otherState = GetRowState(otherRow);
  SetRowState(row, otherState);
  SetRowState(otherRow, state);
  return true;
}
