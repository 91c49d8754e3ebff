// appjava: the native methods of com.kestrova.appfront.appctl over appfront.
#include "appfront.h"
#include "javagen.h"

#define JAVA_CLASS com_kestrova_appfront_appctl
#define JAVA_FRONT appfront

JAVA_SERVER_VERSION

// GetRAPIVersion and GetRAPIVersionLength: one parameter, not used; 0, nothing called. One function
// serves both names.
extern "C" JNIEXPORT jint JNICALL Java_com_kestrova_appfront_appctl_GetRAPIVersion(JNIEnv*, jobject, jobject) noexcept {
  return 0;
}
extern "C" JNIEXPORT jint JNICALL Java_com_kestrova_appfront_appctl_GetRAPIVersionLength(JNIEnv*, jobject,
                                                                                         jobject) noexcept
    __attribute__((alias("Java_com_kestrova_appfront_appctl_GetRAPIVersion")));
#include "appjava.def"

#undef JAVA_CLASS
#undef JAVA_FRONT
