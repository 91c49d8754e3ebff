// rrcjava: the native methods of com.kestrova.rrcfront.rrcctl over rrcfront.
#include "javagen.h"
#include "rrcfront.h"

#define JAVA_CLASS com_kestrova_rrcfront_rrcctl
#define JAVA_FRONT rrcfront

JAVA_SERVER_VERSION
#include "rrcjava.def"

#undef JAVA_CLASS
#undef JAVA_FRONT
