#include "controls/sortheaderctrl.h"

#include <QDataStream>
#include <QDebug>
#include <QPainter>
#include <QStyleOptionHeader>
#include <vector>

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void CSortHeaderCtrl::ShowSortMark(int column, bool ascending) {
  m_sortColumn = column;
  m_ascending = ascending;
  m_ownerDrawn.insert(column);
  viewport()->update();
}

void CSortHeaderCtrl::Serialize(QDataStream& archive, bool storing) {
  archive.setByteOrder(QDataStream::LittleEndian);
  if (storing) {
    archive << static_cast<qint32>(count());
    for (int column = 0; column < count(); ++column) archive << static_cast<qint32>(sectionSize(column));
    return;
  }
  qint32 columns = 0;
  archive >> columns;
  if (columns != count()) {
    qDebug().noquote() << "Different number of columns in registry.";
    return;
  }
  std::vector<qint32> widths(static_cast<size_t>(columns));
  for (qint32& width : widths) archive >> width;
  if (archive.status() != QDataStream::Ok) return;
  for (int column = 0; column < columns; ++column) resizeSection(column, std::max<qint32>(0, widths[column]));
}

void CSortHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (m_ownerDrawn.contains(logicalIndex))
    DrawItem(painter, rect, logicalIndex);
  else
    QHeaderView::paintSection(painter, rect, logicalIndex);
}

void CSortHeaderCtrl::DrawItem(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  painter->setClipRect(rect);
  painter->fillRect(rect, palette().color(QPalette::Button));

  const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString().left(255) : QString();
  const int format = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt() : 0;
  const Qt::Alignment horizontal = (format & Qt::AlignHCenter) ? Qt::AlignHCenter
                                   : (format & Qt::AlignRight) ? Qt::AlignRight
                                                               : Qt::AlignLeft;
  QStyleOptionHeader option;
  initStyleOptionForIndex(&option, logicalIndex);
  QRect textRect = rect;
  if (option.state & QStyle::State_Sunken) textRect.translate(1, 2);

  // Windows-style coordinates: the right and bottom edges lie just outside the item.
  const int d = rect.height() / 4;
  const int right = rect.x() + rect.width();
  const int bottom = rect.y() + rect.height();
  const int top = rect.y();
  const bool sorted = logicalIndex == m_sortColumn;
  if (sorted) textRect.setRight(textRect.right() - 3 * d);
  textRect.adjust(d, 0, -d, 0);
  if (textRect.width() > 0) {
    painter->setPen(palette().color(QPalette::ButtonText));
    const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
  }

  if (sorted) {
    const QPen light(palette().color(QPalette::Light), 1);
    const QPen shadow(palette().color(QPalette::Dark), 1);
    if (m_ascending) {
      painter->setPen(light);
      painter->drawLine(right - 2 * d, top + d, right - d, bottom - d - 1);
      painter->drawLine(right - d, bottom - d - 1, right - 3 * d - 2, bottom - d - 1);
      painter->setPen(shadow);
      painter->drawLine(right - 3 * d - 1, bottom - d - 1, right - 2 * d, top + d - 1);
    } else {
      painter->setPen(light);
      painter->drawLine(right - d - 1, top + d, right - 2 * d - 1, bottom - d);
      painter->setPen(shadow);
      painter->drawLine(right - 2 * d - 2, bottom - d, right - 3 * d - 1, top + d);
      painter->drawLine(right - 3 * d - 1, top + d, right - d - 1, top + d);
    }
  }
  painter->restore();
}
