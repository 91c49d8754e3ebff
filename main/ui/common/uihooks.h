#pragma once

// Connects the widget-free libraries to the windows: the message pump of long waits dispatches the
// Qt events of the calling thread, and the boxes of the application services are shown through
// the box service (on the user-interface thread, also when asked from another thread).
void installUiHooks();
// Removes both hooks again (the services then only log their boxes and the pump does nothing).
void removeUiHooks();
