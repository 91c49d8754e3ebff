/*
 * Colours a row by its own text and turns mouse events into signals.
 */
#include "editor/steplistctrl.h"

#include <QContextMenuEvent>

QColor StepListCtrl::cellTextColor(int row, int column) const {
  return GetItemText(row, 0).startsWith(QLatin1Char(',')) ? disabledStepColor()
                                                          : CDragDropListCtrl::cellTextColor(row, column);
}

void StepListCtrl::OnMouseButton(int message, QMouseEvent* event) {
  // The base class handles the event before a slot can run.
  CDragDropListCtrl::OnMouseButton(message, event);
  if (message == WM_LBUTTONDBLCLK) emit stepDoubleClicked();
  if (message == WM_RBUTTONDBLCLK) emit stepRightDoubleClicked();
}

void StepListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  // Keeps the event from passing on to the parent widget.
  event->accept();
  emit editMenuRequested();
}
