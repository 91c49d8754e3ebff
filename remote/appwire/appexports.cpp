// The remote-call exports, each generated from its row of appexports.def.
#include "appcore.h"
#include "appwire.h"
#include "rapiexportbodies.h"

#define APP_EXPORT(Name, Form, Wait, ...) RAPI_PLAIN_EXPORT(appwire, appwire::remoteCall, Name, Wait, __VA_ARGS__)
#include "appexports.def"
