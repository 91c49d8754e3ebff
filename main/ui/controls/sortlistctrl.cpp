#include "controls/sortlistctrl.h"

#include <QBuffer>
#include <QDataStream>
#include <string>

#include "controls/rowsort.h"
#include "controls/sortheaderctrl.h"
#include "platform/registry/registry.h"

CSortListCtrl::CSortListCtrl(QWidget* parent) : ListControl(parent) {
  m_header = new CSortHeaderCtrl(this);
  installHeader(m_header);
  connect(m_header, &QHeaderView::sectionClicked, this, &CSortListCtrl::OnColumnClick);
}

CSortListCtrl::~CSortListCtrl() { DeleteAllItems(); }

SortRowData* CSortListCtrl::rowData(int row) const {
  return reinterpret_cast<SortRowData*>(ListControl::GetItemData(row));
}

bool CSortListCtrl::SetHeadings(const QString& headings) {
  qsizetype position = 0;
  for (;;) {
    const qsizetype comma = headings.indexOf(QLatin1Char(','), position);
    if (comma < 0) return true;
    const QString title = headings.mid(position, comma - position);
    const qsizetype semicolon = headings.indexOf(QLatin1Char(';'), comma + 1);
    const QString width = semicolon < 0 ? headings.mid(comma + 1) : headings.mid(comma + 1, semicolon - comma - 1);
    if (InsertColumn(m_numColumns, title, LVCFMT_LEFT, controls::leadingInteger(width)) < 0) return false;
    ++m_numColumns;
    if (semicolon < 0) return true;
    position = semicolon + 1;
  }
}

int CSortListCtrl::AddItem(int image, const QString& first, const QStringList& further) {
  Q_ASSERT(further.size() == m_numColumns - 1);
  const int row = ListControl::InsertItem(GetItemCount(), first, image);
  if (row < 0) return row;
  auto* data = new SortRowData;
  data->texts.append(first);
  for (int column = 1; column < m_numColumns; ++column) {
    const QString text = column - 1 < further.size() ? further[column - 1] : QString();
    ListControl::SetItemText(row, column, text);
    data->texts.append(text);
  }
  ListControl::SetItemData(row, reinterpret_cast<quintptr>(data));
  return row;
}

bool CSortListCtrl::DeleteItem(int row) {
  if (!validRow(row)) return false;
  SortRowData* data = rowData(row);
  const bool deleted = ListControl::DeleteItem(row);
  delete data;
  return deleted;
}

bool CSortListCtrl::DeleteAllItems() {
  std::vector<SortRowData*> records;
  for (int row = 0; row < GetItemCount(); ++row) records.push_back(rowData(row));
  const bool deleted = ListControl::DeleteAllItems();
  for (SortRowData* data : records) delete data;
  return deleted;
}

bool CSortListCtrl::SetItemText(int row, int column, const QString& text) {
  if (!ListControl::SetItemText(row, column, text)) return false;
  SortRowData* data = rowData(row);
  Q_ASSERT(data);
  if (data && column < data->texts.size()) data->texts[column] = text;
  return true;
}

bool CSortListCtrl::SetItemData(int row, quintptr value) {
  SortRowData* data = validRow(row) ? rowData(row) : nullptr;
  if (!data) return false;
  data->data = value;
  return true;
}

quintptr CSortListCtrl::GetItemData(int row) const {
  const SortRowData* data = validRow(row) ? rowData(row) : nullptr;
  return data ? data->data : 0;
}

void CSortListCtrl::OnColumnClick(int column) { Sort(column, column != m_sortColumn || !m_ascending); }

void CSortListCtrl::Sort(int column, bool ascending) {
  m_sortColumn = column;
  m_ascending = ascending;
  m_header->ShowSortMark(column, ascending);
  if (column < 0 || column >= m_numColumns || GetItemCount() < 2) return;
  std::vector<int> order;
  for (int row = 0; row < GetItemCount(); ++row) order.push_back(row);
  auto textOf = [this, column](int row) {
    const SortRowData* data = rowData(row);
    return data && column < data->texts.size() ? data->texts[column] : QString();
  };
  auto compare = [&textOf, ascending](int a, int b) {
    return ascending ? controls::compareSortListTexts(textOf(a), textOf(b))
                     : controls::compareSortListTexts(textOf(b), textOf(a));
  };
  controls::boundedQuickSort(order, compare);
  ApplyRowOrder(0, order);
}

void CSortListCtrl::LoadColumnInfo() {
  Q_ASSERT(m_numColumns > 0);
  const auto stored = platform::appGetProfileBinary("ListCtrl", std::to_string(GetDlgCtrlID()));
  if (!stored || stored->empty()) return;
  QByteArray bytes(stored->data(), static_cast<qsizetype>(stored->size()));
  QDataStream archive(&bytes, QIODevice::ReadOnly);
  m_header->Serialize(archive, false);
  m_header->viewport()->update();
}

void CSortListCtrl::SaveColumnInfo() {
  Q_ASSERT(m_numColumns > 0);
  QByteArray bytes;
  QDataStream archive(&bytes, QIODevice::WriteOnly);
  m_header->Serialize(archive, true);
  const bool written = platform::appWriteProfileBinary(
      "ListCtrl", std::to_string(GetDlgCtrlID()), std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  Q_ASSERT(written);
  (void)written;
}
