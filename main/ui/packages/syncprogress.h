#pragma once
#include "FolderSync.h"

class CMenueDlg;

namespace syncprogress {
// A synchronisation's callbacks in the windows: messages as boxes with the stop icon, the file names
// in the main window's progress window, cancelled once the user has closed it, and the message
// pump between entries. Without a window only the boxes and the pump remain.
SyncCallbacks callbacks(CMenueDlg* window);
}  // namespace syncprogress
