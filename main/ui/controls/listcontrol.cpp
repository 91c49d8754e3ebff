/*
 * Implements a flat report list on top of QTreeView, with a private table model that holds texts,
 * images, item data and check marks. Selection and focus are not in the model's rows: they live in
 * the view's selection model, and column widths live in the header, so the item and column calls
 * gather from and write to these places. Changes go through the model's helpers, which notify the
 * view; the view then reads cells back through data(), which consults the list's styles, image
 * lists and colour hooks. Mouse presses pass through an overridable handler before the base view
 * sees them.
 */
#include "controls/listcontrol.h"

#include <QAbstractTableModel>
#include <QBitmap>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>

namespace listcontrol {

// Invariant: texts and images hold exactly one entry per column. Inserting a row sizes them and
// inserting or removing a column adjusts every row; data() indexes them without a check and
// depends on this.
struct Row {
  QVector<QString> texts;
  QVector<int> images;
  quintptr param = 0;
  bool checked = false;
  bool dropHilited = false;
};

// The width is missing here on purpose of lookup: it is read from and written to the header
// section, which the user can also drag.
struct Column {
  QString text;
  int format = 0;
  int image = -1;
};

// Only the two low bits decide, so other format flags may be set as well: 0x0801 (HDF_IMAGE with
// right alignment) masked with 3 gives 1, right. A value of 3 falls back to left.
Qt::Alignment alignmentOf(int format) {
  switch (format & ListControl::LVCFMT_JUSTIFYMASK) {
    case ListControl::LVCFMT_RIGHT:
      return Qt::AlignRight | Qt::AlignVCenter;
    case ListControl::LVCFMT_CENTER:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The rows and columns of one list; the list control is the only one that changes them.
class Model : public QAbstractTableModel {
 public:
  // The list is the model's QObject parent, so Qt deletes the model together with it and m_list
  // stays usable for the model's normal life.
  explicit Model(ListControl* list) : QAbstractTableModel(list), m_list(list) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A valid parent has no children, which keeps the tree view's content one level deep.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return QVariant();
    const Row& row = rows[index.row()];
    const int column = index.column();
    switch (role) {
      case Qt::DisplayRole:
        return row.texts[column];
      case Qt::DecorationRole: {
        const int image = row.images[column];
        // The first column shows its image regardless of style; other columns need
        // LVS_EX_SUBITEMIMAGES. An index outside the image list, such as -1, shows nothing.
        const bool shown = column == 0 || (m_list->m_exStyle & ListControl::LVS_EX_SUBITEMIMAGES);
        if (shown && image >= 0 && image < m_list->m_images.size()) return m_list->m_images[image];
        return QVariant();
      }
      case Qt::CheckStateRole:
        // An empty answer means "no check box" to the delegate. The hit test and GetCheckBoxRect()
        // therefore also find a box only while LVS_EX_CHECKBOXES is set, although the mark itself
        // stays stored in the row.
        if (column == 0 && (m_list->m_exStyle & ListControl::LVS_EX_CHECKBOXES))
          return static_cast<int>(row.checked ? Qt::Checked : Qt::Unchecked);
        return QVariant();
      case Qt::TextAlignmentRole:
        return static_cast<int>(alignmentOf(columns[column].format));
      case Qt::ForegroundRole: {
        const QColor colour = m_list->cellTextColor(index.row(), column);
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
      }
      case Qt::BackgroundRole: {
        const QColor colour = m_list->cellBackgroundColor(index.row(), column);
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
      }
      default:
        return QVariant();
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return QVariant();
    const Column& column = columns[section];
    switch (role) {
      case Qt::DisplayRole:
        return column.text;
      case Qt::TextAlignmentRole:
        return static_cast<int>(alignmentOf(column.format));
      case Qt::DecorationRole:
        if ((column.format & ListControl::HDF_IMAGE) && column.image >= 0 &&
            column.image < m_list->m_headerImages.size())
          return m_list->m_headerImages[column.image];
        return QVariant();
      default:
        return QVariant();
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Qt::ItemIsUserCheckable is left out, so the delegate does not toggle boxes itself;
    // defaultMouseButton() and keyPressEvent() do it.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  }

  // The position must already lie in 0 to the row count; InsertItem() clamps it. The begin and end
  // calls must enclose the change so that the view and its persistent indexes, selection included,
  // shift with the rows.
  void insertRowAt(int at, Row row) {
    beginInsertRows(QModelIndex(), at, at);
    rows.insert(rows.begin() + at, std::move(row));
    endInsertRows();
  }
  void removeRowAt(int at) {
    beginRemoveRows(QModelIndex(), at, at);
    rows.erase(rows.begin() + at);
    endRemoveRows();
  }
  void removeAllRows() {
    // An empty list would give the range 0 to -1, which beginRemoveRows() does not accept.
    if (rows.empty()) return;
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
    rows.clear();
    endRemoveRows();
  }
  void insertColumnAt(int at, Column column) {
    beginInsertColumns(QModelIndex(), at, at);
    columns.insert(columns.begin() + at, std::move(column));
    // Each row gets its new cell before endInsertColumns(), because the view may ask for the new
    // column's data as soon as that signal goes out.
    for (Row& row : rows) {
      row.texts.insert(at, QString());
      row.images.insert(at, -1);
    }
    endInsertColumns();
  }
  void removeColumnAt(int at) {
    beginRemoveColumns(QModelIndex(), at, at);
    columns.erase(columns.begin() + at);
    for (Row& row : rows) {
      row.texts.remove(at);
      row.images.remove(at);
    }
    endRemoveColumns();
  }
  void cellChanged(int row, int column) { emit dataChanged(index(row, column), index(row, column)); }
  void allChanged() {
    if (!rows.empty() && !columns.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  void headerChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

  // Requires `order` to be a permutation of the indexes first to first + size - 1. With first = 1
  // and order {3, 1, 2}, old row 3 moves to 1, old row 1 to 2 and old row 2 to 3; rows outside the
  // range stay.
  void reorder(int first, const std::vector<int>& order) {
    emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
    std::vector<Row> moved;
    moved.reserve(order.size());
    // The rows are copied out first because source and target ranges overlap; writing in place
    // would overwrite rows still to be moved.
    for (int from : order) moved.push_back(rows[from]);
    std::vector<int> newIndex(rows.size());
    // Starts as the identity so that persistent indexes of rows outside the range map to
    // themselves.
    for (size_t i = 0; i < newIndex.size(); ++i) newIndex[i] = static_cast<int>(i);
    for (size_t k = 0; k < order.size(); ++k) {
      newIndex[order[k]] = first + static_cast<int>(k);
      rows[first + k] = std::move(moved[k]);
    }
    // Fetched only after layoutAboutToBeChanged, since the view and selection model may create
    // persistent indexes in response to it. Remapping them is what lets selection and focus follow
    // their rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& index : from) to.append(this->index(newIndex[index.row()], index.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
  }

  std::vector<Row> rows;
  std::vector<Column> columns;

 private:
  ListControl* m_list;
};

class Delegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Makes the protected initStyleOption() callable, so that cellOption() gets the same option the
  // delegate paints with.
  void fill(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }
};

}  // namespace listcontrol

// A 50 pixel strip with width 16 gives images at 0, 16 and 32; the last 2 pixels are dropped. A
// null strip or a width of 0 or less gives an empty list, and a zero width would otherwise never
// advance the loop.
ImageList imageListFromStrip(const QPixmap& strip, int imageWidth, const QColor& mask) {
  ImageList images;
  if (strip.isNull() || imageWidth <= 0) return images;
  QPixmap masked = strip;
  masked.setMask(strip.createMaskFromColor(mask, Qt::MaskInColor));
  for (int x = 0; x + imageWidth <= masked.width(); x += imageWidth)
    images.append(masked.copy(x, 0, imageWidth, masked.height()));
  return images;
}

ListControl::ListControl(QWidget* parent) : QTreeView(parent) {
  m_model = new listcontrol::Model(this);
  m_delegate = new listcontrol::Delegate(this);
  // Must precede the calls that use the selection model or the header's sections, because
  // setModel() creates the former and fills the latter.
  setModel(m_model);
  setItemDelegate(m_delegate);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  // Per-item scrolling makes the scroll bar's value a row index; GetTopIndex() and ScrollLines()
  // rely on it.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setIconSize(QSize(16, 16));
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  installHeader(header());
  // Changes no bit, but applies the initial style's selection mode and header visibility to the
  // view.
  ModifyStyle(0, 0);
}

ListControl::~ListControl() = default;

// The id is the object name read as a decimal number; a name that is not a number gives 0.
int ListControl::GetDlgCtrlID() const { return objectName().toInt(); }

// Also used for the view's own header at construction. A replacement starts with Qt's defaults, so
// the whole configuration, including the two style bits, is applied again.
void ListControl::installHeader(QHeaderView* newHeader) {
  if (newHeader != header()) setHeader(newHeader);
  newHeader->setSectionsMovable(false);
  newHeader->setStretchLastSection(false);
  newHeader->setMinimumSectionSize(0);
  newHeader->setSectionResizeMode(QHeaderView::Interactive);
  newHeader->setHighlightSections(false);
  newHeader->setSectionsClickable(!(m_style & LVS_NOSORTHEADER));
  newHeader->setVisible(!(m_style & LVS_NOCOLUMNHEADER));
}

void ListControl::ModifyStyle(uint32_t remove, uint32_t add) {
  const uint32_t old = m_style;
  // Removal comes first, so a bit named in both arguments ends up set.
  m_style = (m_style & ~remove) | add;
  setSelectionMode(m_style & LVS_SINGLESEL ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
  header()->setVisible(!(m_style & LVS_NOCOLUMNHEADER));
  // Clickability is touched only when its bit really changed, so an unrelated style change leaves
  // a header's own setting alone.
  if ((old ^ m_style) & LVS_NOSORTHEADER) header()->setSectionsClickable(!(m_style & LVS_NOSORTHEADER));
}

uint32_t ListControl::SetExtendedStyle(uint32_t exStyle) {
  const uint32_t previous = std::exchange(m_exStyle, exStyle);
  // Check boxes and sub-item images reach the view through data(), so the cells are announced as
  // changed; the viewport update covers the grid lines, which drawRow() paints outside the model.
  m_model->allChanged();
  viewport()->update();
  return previous;
}

// ---- columns

int ListControl::InsertColumn(int column, const QString& heading, int format, int width, int /*subItem*/) {
  ListColumn description;
  // A negative width leaves LVCF_WIDTH out, so the new section keeps the header's default size.
  description.mask = LVCF_FMT | LVCF_TEXT | (width >= 0 ? LVCF_WIDTH : 0);
  description.format = format;
  description.width = width;
  description.text = heading;
  return InsertColumn(column, description);
}

int ListControl::InsertColumn(int column, const ListColumn& description) {
  if (column < 0) return -1;
  column = std::min(column, GetColumnCount());
  listcontrol::Column added;
  if (description.mask & LVCF_TEXT) added.text = description.text;
  if (description.mask & LVCF_FMT) added.format = description.format;
  if (description.mask & LVCF_IMAGE) added.image = description.image;
  // Noted before the insertion because a row's selection is read from its cell in column 0. A
  // column inserted at 0 brings an unselected cell there, and the rows would otherwise count as
  // unselected.
  std::vector<int> selected;
  for (int row = 0; row < GetItemCount(); ++row)
    if (GetItemState(row, LVIS_SELECTED)) selected.push_back(row);
  m_model->insertColumnAt(column, added);
  // Selected rows stay selected across the whole row, the new cell included.
  for (int row : selected)
    selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Done last, as the header has no section for the column until the model has inserted it.
  if (description.mask & LVCF_WIDTH) header()->resizeSection(column, std::max(0, description.width));
  return column;
}

bool ListControl::DeleteColumn(int column) {
  if (!validColumn(column)) return false;
  m_model->removeColumnAt(column);
  return true;
}

int ListControl::GetColumnCount() const { return m_model->columnCount(); }

int ListControl::GetColumnWidth(int column) const { return validColumn(column) ? header()->sectionSize(column) : 0; }

bool ListControl::SetColumnWidth(int column, int width) {
  if (!validColumn(column)) return false;
  header()->resizeSection(column, std::max(0, width));
  return true;
}

// The caller sets the mask beforehand; fields it does not name keep their values. The width is the
// section's present size, not the one given at insertion.
bool ListControl::GetColumn(int column, ListColumn& description) const {
  if (!validColumn(column)) return false;
  const listcontrol::Column& stored = m_model->columns[column];
  if (description.mask & LVCF_FMT) description.format = stored.format;
  if (description.mask & LVCF_WIDTH) description.width = header()->sectionSize(column);
  if (description.mask & LVCF_TEXT) description.text = stored.text;
  if (description.mask & LVCF_IMAGE) description.image = stored.image;
  return true;
}

bool ListControl::SetColumn(int column, const ListColumn& description) {
  if (!validColumn(column)) return false;
  listcontrol::Column& stored = m_model->columns[column];
  if (description.mask & LVCF_FMT) stored.format = description.format;
  if (description.mask & LVCF_TEXT) stored.text = description.text;
  if (description.mask & LVCF_IMAGE) stored.image = description.image;
  if (description.mask & LVCF_WIDTH) header()->resizeSection(column, std::max(0, description.width));
  m_model->headerChanged(column);
  // The format also aligns the column's cells, which the header signal does not cover.
  if (description.mask & LVCF_FMT) m_model->allChanged();
  return true;
}

ImageList ListControl::SetHeaderImageList(const ImageList& images) {
  ImageList previous = std::exchange(m_headerImages, images);
  if (GetColumnCount() > 0) emit m_model->headerDataChanged(Qt::Horizontal, 0, GetColumnCount() - 1);
  return previous;
}

// ---- rows

int ListControl::InsertItem(int row, const QString& text, int image) {
  ListItem item;
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.item = row;
  item.text = text;
  item.image = image;
  return InsertItem(item);
}

// Creates rows only, so a description with a sub-item other than 0 fails with -1. The returned
// index is the real one: asking for row 5 in a list of 2 appends and returns 2. Without columns
// there is no cell to hold the text or image, and both are dropped.
int ListControl::InsertItem(const ListItem& item) {
  if (item.item < 0 || item.subItem != 0) return -1;
  const int row = std::min(item.item, GetItemCount());
  listcontrol::Row added;
  added.texts.resize(GetColumnCount());
  added.images.fill(-1, GetColumnCount());
  if (GetColumnCount() > 0) {
    if (item.mask & LVIF_TEXT) added.texts[0] = item.text;
    if (item.mask & LVIF_IMAGE) added.images[0] = item.image;
  }
  if (item.mask & LVIF_PARAM) added.param = item.param;
  m_model->insertRowAt(row, std::move(added));
  // Applied after the insertion, since selection and focus need an index of an existing row.
  if ((item.mask & LVIF_STATE) && item.stateMask) SetItemState(row, item.state, item.stateMask);
  return row;
}

// The item data goes with the row as a plain number; if it stands for an object, releasing that
// object is up to the caller.
bool ListControl::DeleteItem(int row) {
  if (!validRow(row)) return false;
  m_model->removeRowAt(row);
  return true;
}

bool ListControl::DeleteAllItems() {
  m_model->removeAllRows();
  return true;
}

int ListControl::GetItemCount() const { return m_model->rowCount(); }

QString ListControl::GetItemText(int row, int column) const {
  if (!validRow(row) || !validColumn(column)) return QString();
  return m_model->rows[row].texts[column];
}

bool ListControl::SetItemText(int row, int column, const QString& text) {
  if (!validRow(row) || !validColumn(column)) return false;
  m_model->rows[row].texts[column] = text;
  m_model->cellChanged(row, column);
  return true;
}

quintptr ListControl::GetItemData(int row) const { return validRow(row) ? m_model->rows[row].param : 0; }

bool ListControl::SetItemData(int row, quintptr data) {
  if (!validRow(row)) return false;
  // No change signal is sent, because data() does not return this value. A subclass that colours
  // cells by it gets no repaint from this call.
  m_model->rows[row].param = data;
  return true;
}

int ListControl::GetItemImage(int row, int column) const {
  if (!validRow(row) || !validColumn(column)) return -1;
  return m_model->rows[row].images[column];
}

bool ListControl::SetItemImage(int row, int column, int image) {
  if (!validRow(row) || !validColumn(column)) return false;
  m_model->rows[row].images[column] = image;
  m_model->cellChanged(row, column);
  return true;
}

// item and subItem choose the cell and must be valid. Item data and states belong to the row, so
// they come out the same for every sub-item.
bool ListControl::GetItem(ListItem& item) const {
  if (!validRow(item.item) || !validColumn(item.subItem)) return false;
  if (item.mask & LVIF_TEXT) item.text = GetItemText(item.item, item.subItem);
  if (item.mask & LVIF_IMAGE) item.image = GetItemImage(item.item, item.subItem);
  if (item.mask & LVIF_PARAM) item.param = GetItemData(item.item);
  if (item.mask & LVIF_STATE) item.state = GetItemState(item.item, item.stateMask);
  return true;
}

bool ListControl::SetItem(const ListItem& item) {
  if (!validRow(item.item) || !validColumn(item.subItem)) return false;
  bool ok = true;
  // The setter stands left of &&, so each field named in the mask is attempted even if an earlier
  // one failed.
  if (item.mask & LVIF_TEXT) ok = SetItemText(item.item, item.subItem, item.text) && ok;
  if (item.mask & LVIF_IMAGE) ok = SetItemImage(item.item, item.subItem, item.image) && ok;
  if (item.mask & LVIF_PARAM) ok = SetItemData(item.item, item.param) && ok;
  if (item.mask & LVIF_STATE) ok = SetItemState(item.item, item.state, item.stateMask) && ok;
  return ok;
}

uint32_t ListControl::GetItemState(int row, uint32_t mask) const {
  if (!validRow(row)) return 0;
  uint32_t state = 0;
  // Selections are made for whole rows, so the cell in column 0 speaks for the row.
  if (GetColumnCount() > 0 && selectionModel()->isSelected(m_model->index(row, 0))) state |= LVIS_SELECTED;
  if (currentIndex().isValid() && currentIndex().row() == row) state |= LVIS_FOCUSED;
  if (m_model->rows[row].dropHilited) state |= LVIS_DROPHILITED;
  // The check mark is coded as a number in bits 12 to 15: 1 (0x1000) unchecked, 2 (0x2000)
  // checked. It is reported whether or not check boxes are shown.
  state |= (m_model->rows[row].checked ? 2u : 1u) << 12;
  return state & mask;
}

// Only bits named in the mask change; state gives their new values. For row -1 the call repeats
// itself for each row, and an empty list returns true.
bool ListControl::SetItemState(int row, uint32_t state, uint32_t mask) {
  if (row == -1) {
    bool ok = true;
    for (int each = 0; each < GetItemCount(); ++each) ok = SetItemState(each, state, mask) && ok;
    return ok;
  }
  if (!validRow(row)) return false;
  const QModelIndex index = m_model->index(row, 0);
  if ((mask & LVIS_SELECTED) && GetColumnCount() > 0) {
    if (state & LVIS_SELECTED) {
      // The selection model does not enforce the view's selection mode for calls from code, so the
      // single-selection case clears the other rows here.
      const auto how = (m_style & LVS_SINGLESEL) ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
      selectionModel()->select(index, how | QItemSelectionModel::Rows);
    } else {
      selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
  }
  // NoUpdate moves the focus without altering the selection. Taking the focus away acts only if
  // this row has it, so another row's focus survives.
  if (mask & LVIS_FOCUSED) {
    if (state & LVIS_FOCUSED)
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else if (currentIndex().isValid() && currentIndex().row() == row)
      selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  if (mask & LVIS_DROPHILITED) m_model->rows[row].dropHilited = state & LVIS_DROPHILITED;
  if (mask & LVIS_STATEIMAGEMASK) {
    // 0x2000 >> 12 is 2, checked; 0x1000 gives 1 and 0 gives 0, both unchecked.
    m_model->rows[row].checked = ((state & LVIS_STATEIMAGEMASK) >> 12) >= 2;
    if (GetColumnCount() > 0) m_model->cellChanged(row, 0);
  }
  return true;
}

bool ListControl::GetCheck(int row) const { return validRow(row) && m_model->rows[row].checked; }

bool ListControl::SetCheck(int row, bool checked) {
  if (!validRow(row)) return false;
  return SetItemState(row, (checked ? 2u : 1u) << 12, LVIS_STATEIMAGEMASK);
}

// The search begins after start, so passing each result back in walks through all matches. With
// both flags a row must be selected and focused; with LVNI_ALL wanted and state are both 0 and the
// next row matches at once. -1 means no further match.
int ListControl::GetNextItem(int start, uint32_t flags) const {
  for (int row = std::max(start + 1, 0); row < GetItemCount(); ++row) {
    const uint32_t wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    uint32_t state = 0;
    if (flags & LVNI_SELECTED) state |= GetItemState(row, LVIS_SELECTED) ? LVNI_SELECTED : 0;
    if (flags & LVNI_FOCUSED) state |= GetItemState(row, LVIS_FOCUSED) ? LVNI_FOCUSED : 0;
    if (state == wanted) return row;
  }
  return -1;
}

int ListControl::GetSelectedCount() const {
  int count = 0;
  for (int row = 0; row < GetItemCount(); ++row)
    if (GetItemState(row, LVIS_SELECTED)) ++count;
  return count;
}

ImageList ListControl::SetImageList(const ImageList& images) {
  ImageList previous = std::exchange(m_images, images);
  m_model->allChanged();
  return previous;
}

// ---- geometry

QStyleOptionViewItem ListControl::cellOption(const QModelIndex& index) const {
  // Rebuilds the option the cell is painted with. The delegate fills in the check box and
  // decoration features from data(), and the style needs these and the rectangle to locate the
  // parts, so hit tests agree with the drawing.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  m_delegate->fill(&option, index);
  return option;
}

int ListControl::HitTest(const QPoint& point, uint32_t* flags) const { return SubItemHitTest(point, nullptr, flags); }

int ListControl::SubItemHitTest(const QPoint& point, int* column, uint32_t* flags) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) {
    if (column) *column = -1;
    if (flags) *flags = LVHT_NOWHERE;
    return -1;
  }
  if (column) *column = index.column();
  if (flags) {
    // The label is the default for the whole cell, blank space included; the check box is tested
    // before the icon and replaces it.
    const QStyleOptionViewItem option = cellOption(index);
    *flags = LVHT_ONITEMLABEL;
    if ((option.features & QStyleOptionViewItem::HasCheckIndicator) &&
        style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).contains(point))
      *flags = LVHT_ONITEMSTATEICON;
    else if ((option.features & QStyleOptionViewItem::HasDecoration) &&
             style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this).contains(point))
      *flags = LVHT_ONITEMICON;
  }
  return index.row();
}

QRect ListControl::GetItemRect(int row) const {
  if (!validRow(row) || GetColumnCount() == 0) return QRect();
  const QRect cell = visualRect(m_model->index(row, 0));
  // Covers all columns, also those scrolled out of sight: with widths 100 and 80 and a horizontal
  // scroll of 30, left is -30 and the width 180.
  return QRect(-horizontalOffset(), cell.top(), header()->length(), cell.height());
}

QRect ListControl::GetSubItemRect(int row, int column) const {
  if (!validRow(row) || !validColumn(column)) return QRect();
  return visualRect(m_model->index(row, column));
}

QRect ListControl::GetCheckBoxRect(int row) const {
  if (!validRow(row) || GetColumnCount() == 0) return QRect();
  const QStyleOptionViewItem option = cellOption(m_model->index(row, 0));
  if (!(option.features & QStyleOptionViewItem::HasCheckIndicator)) return QRect();
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool ListControl::EnsureVisible(int row) {
  if (!validRow(row) || GetColumnCount() == 0) return false;
  scrollTo(m_model->index(row, 0));
  return true;
}

int ListControl::GetTopIndex() const { return GetItemCount() > 0 ? verticalScrollBar()->value() : 0; }

// Negative values scroll up; the scroll bar limits the result to its range.
void ListControl::ScrollLines(int lines) { verticalScrollBar()->setValue(verticalScrollBar()->value() + lines); }

void ListControl::ApplyRowOrder(int first, const std::vector<int>& order) {
  // Checks only that the range fits. That `order` names exactly the rows of this range, each once,
  // is the caller's duty.
  Q_ASSERT(first >= 0 && first + static_cast<int>(order.size()) <= GetItemCount());
  m_model->reorder(first, order);
}

// ---- drawing and input

QColor ListControl::cellTextColor(int, int) const { return QColor(); }
QColor ListControl::cellBackgroundColor(int, int) const { return QColor(); }

void ListControl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cells are painted first, as their backgrounds would otherwise cover the grid lines.
  QTreeView::drawRow(painter, option, index);
  if (!(m_exStyle & LVS_EX_GRIDLINES)) return;
  painter->save();
  painter->setPen(palette().color(QPalette::Mid));
  const QRect rect = option.rect;
  painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  for (int column = 0; column < GetColumnCount(); ++column) {
    // The last pixel of the section: a column at 100 with width 80 gets its line at x = 179. The
    // viewport position already includes horizontal scrolling.
    const int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
    painter->drawLine(x, rect.top(), x, rect.bottom());
  }
  painter->restore();
}

void ListControl::OnMouseButton(int message, QMouseEvent* event) { defaultMouseButton(message, event); }

void ListControl::defaultMouseButton(int message, QMouseEvent* event) {
  uint32_t flags = 0;
  // The hit is taken before the base handler runs, because that may scroll or change the list
  // under the pointer.
  const int row = HitTest(event->position().toPoint(), &flags);
  const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  // Both left messages toggle, so a double click on a box flips it at the press and again at the
  // second click, ending where it began.
  const bool toggle = left && row >= 0 && (flags & LVHT_ONITEMSTATEICON) && (m_exStyle & LVS_EX_CHECKBOXES);
  // The base handler may call the virtual mousePressEvent() itself while handling a double click.
  // The flag sends that inner call straight to QTreeView instead of reporting a second message to
  // OnMouseButton().
  m_inDefaultMouse = true;
  if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK)
    QTreeView::mouseDoubleClickEvent(event);
  else
    QTreeView::mousePressEvent(event);
  m_inDefaultMouse = false;
  // Slots run by the press may have removed rows; GetCheck() and SetCheck() test the index again,
  // so a row that no longer exists is ignored.
  if (toggle) SetCheck(row, !GetCheck(row));
}

void ListControl::mousePressEvent(QMouseEvent* event) {
  const int message = event->button() == Qt::LeftButton     ? WM_LBUTTONDOWN
                      : event->button() == Qt::RightButton  ? WM_RBUTTONDOWN
                      : event->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                            : 0;
  // Buttons other than left, right and middle have no message and go to the base view directly,
  // without passing OnMouseButton().
  if (m_inDefaultMouse || message == 0) {
    QTreeView::mousePressEvent(event);
    return;
  }
  OnMouseButton(message, event);
}

void ListControl::mouseDoubleClickEvent(QMouseEvent* event) {
  const int message = event->button() == Qt::LeftButton     ? WM_LBUTTONDBLCLK
                      : event->button() == Qt::RightButton  ? WM_RBUTTONDBLCLK
                      : event->button() == Qt::MiddleButton ? WM_MBUTTONDBLCLK
                                                            : 0;
  if (m_inDefaultMouse || message == 0) {
    QTreeView::mouseDoubleClickEvent(event);
    return;
  }
  OnMouseButton(message, event);
}

void ListControl::keyPressEvent(QKeyEvent* event) {
  // The space bar ticks or unticks the focused row's check box.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && (m_exStyle & LVS_EX_CHECKBOXES) &&
      currentIndex().isValid()) {
    SetCheck(currentIndex().row(), !GetCheck(currentIndex().row()));
    // The key stops here, since the base view would use the space bar for selecting.
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}
