// The remote-call exports, each generated from its row of cellexports.def.
#include "cellcore.h"
#include "cellwire.h"
#include "rapiexportbodies.h"

#define CELL_EXPORT(Name, Form, Wait, ...) RAPI_PLAIN_EXPORT(cellwire, cellwire::remoteCall, Name, Wait, __VA_ARGS__)
#include "cellexports.def"
