#pragma once
#include <string>

#include "AccessPoint.h"

class CMenueDlg;

// The access point's restart wait in the main window's progress window: opened with its text,
// without the window's own animation and with its close command disabled.
class FrameAccessPointProgress : public AccessPointProgress {
 public:
  explicit FrameAccessPointProgress(CMenueDlg& window) : window_(window) {}
  void open(const std::string& text) override;
  void setRange(int lower, int upper) override;
  void setPos(int position) override;
  void close() override;

 private:
  CMenueDlg& window_;
};
