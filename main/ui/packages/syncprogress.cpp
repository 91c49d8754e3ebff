#include "packages/syncprogress.h"

#include "common/boxservice.h"
#include "filehelpers.h"
#include "frame/menuedlg.h"
#include "frame/runtimewindows.h"

namespace syncprogress {

SyncCallbacks callbacks(CMenueDlg* window) {
  SyncCallbacks result;
  result.error = [](const std::string& text) {
    AfxMessageBox(QString::fromLocal8Bit(text.c_str()), win::MB_ICONSTOP | win::MB_OK);
  };
  result.pump = [] { PumpPendingMessages(); };
  if (!window) return result;
  result.announce = [window](const std::string& name) {
    if (CDlgProgress* progress = window->progressWindow())
      progress->SetMessage(QString::fromLocal8Bit(name.c_str()), 0);
  };
  result.cancelled = [window] {
    CDlgProgress* progress = window->progressWindow();
    return progress != nullptr && !progress->m_bContinue;
  };
  return result;
}

}  // namespace syncprogress
