// celljava: the native methods of com.kestrova.cellfront.cellctl over cellfront.
#include "cellfront.h"
#include "javagen.h"

#define JAVA_CLASS com_kestrova_cellfront_cellctl
#define JAVA_FRONT cellfront

JAVA_SERVER_VERSION
#include "celljava.def"

#undef JAVA_CLASS
#undef JAVA_FRONT
