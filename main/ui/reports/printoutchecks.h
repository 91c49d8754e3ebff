#pragma once
#include <QObject>
#include <QString>

class ListControl;

// The check list of a print-out selection, as the print-out item list and the measurement step
// editor show it: the "all" entry first, then the items, each with a check box. A click on a row
// inverts its check mark once; a click on the "all" row gives every item its new state. The mask
// is the selection number of the shared codec (0 all, -1 none, else bit i - 1 for item i).
class PrintoutChecks : public QObject {
  Q_OBJECT

 public:
  explicit PrintoutChecks(ListControl* list);

  // Check boxes, single selection and the one column; the header only where the window shows it.
  void setUp(const QString& column, int width, bool header);
  void fill(const QString& items);
  void setMask(int mask);
  int mask() const;
  void click(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ListControl* list_;
  QObject* viewport_;
};
