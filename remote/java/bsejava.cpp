// bsejava: the native methods of com.kestrova.bsefront.bsectl over bsefront.
#include "bsefront.h"
#include "javagen.h"

#define JAVA_CLASS com_kestrova_bsefront_bsectl
#define JAVA_FRONT bsefront

JAVA_SERVER_VERSION
#include "bsejava.def"

#undef JAVA_CLASS
#undef JAVA_FRONT
