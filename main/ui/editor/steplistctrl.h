#pragma once
#include "controls/dragdroplistctrl.h"

// The step list of the Test Script Editor: a drag-and-drop list that draws disabled steps (lines
// that begin with ",") in green and reports double-clicks, right double-clicks and the context-menu
// request to its page.
class StepListCtrl : public CDragDropListCtrl {
  Q_OBJECT

 public:
  explicit StepListCtrl(QWidget* parent = nullptr) : CDragDropListCtrl(parent) {}

  static QColor disabledStepColor() { return QColor(0, 102, 0); }
  QColor cellTextColor(int row, int column) const override;

 signals:
  void stepDoubleClicked();
  void stepRightDoubleClicked();
  void editMenuRequested();

 protected:
  void OnMouseButton(int message, QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};
