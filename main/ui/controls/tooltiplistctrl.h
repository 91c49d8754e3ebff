#pragma once
#include <QHash>
#include <QRect>
#include <QString>
#include <cstdint>

#include "controls/listcontrol.h"

// A list that shows a tool tip per cell, from texts its owner stores per row and column. A cell's
// key is row * 100 + column, so a row holds at most 100 columns with tool tips.
class CToolTipListCtrl : public ListControl {
  Q_OBJECT

 public:
  // What a tool hit test reports about the tool under the pointer.
  struct ToolInfo {
    const QWidget* window = nullptr;
    int id = -1;
    QRect rect;
  };

  explicit CToolTipListCtrl(QWidget* parent = nullptr);
  ~CToolTipListCtrl() override;

  virtual bool DeleteAllItems();
  virtual bool DeleteItem(int row);
  virtual void ClearToolTips();
  virtual bool SetCellToolTip(int row, int column, const QString& text);
  virtual QString GetCellToolTip(int row, int column) const;
  // The text for a tool-tip request at a point of the viewport; empty when the pointer is not where
  // the hit mask asks or the cell has no text.
  virtual QString OnToolTipText(const QPoint& point) const;

  // Where the pointer must be for a tool tip (hit-test flags, default on the item label).
  uint16_t SetHitMask(uint16_t mask);
  // The tool under a viewport point: its id (row * 100 + column), or -1 for none.
  int OnToolHitTest(const QPoint& point, ToolInfo* info) const;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  static QString key(int row, int column) { return QString::number(row * 100 + column); }

  QHash<QString, QString> m_toolTips;
  uint16_t m_hitMask = LVHT_ONITEMLABEL;
};
