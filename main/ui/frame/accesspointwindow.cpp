#include "frame/accesspointwindow.h"

#include <QString>

#include "frame/menuedlg.h"
#include "frame/runtimewindows.h"

void FrameAccessPointProgress::open(const std::string& text) {
  window_.ShowProgressDialog(QString::fromStdString(text), false, false);
}

void FrameAccessPointProgress::setRange(int lower, int upper) {
  if (CDlgProgress* progress = window_.progressWindow())
    progress->SetRange(static_cast<short>(lower), static_cast<short>(upper));
}

void FrameAccessPointProgress::setPos(int position) {
  if (CDlgProgress* progress = window_.progressWindow()) progress->SetPos(position);
}

void FrameAccessPointProgress::close() { window_.CloseProgressDialog(); }
