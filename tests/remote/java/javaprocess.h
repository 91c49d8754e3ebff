#pragma once
// A Java program run as a child process against the staged bindings: the test classes on its class
// path, the program folder on java.library.path, JNI calls checked by the JVM (-Xcheck:jni; its
// reports go to standard error, standard output is the program's alone). Under
// the sanitizer build the child alone gets the sanitizer runtimes preloaded, which an instrumented
// binding needs inside an uninstrumented JVM.
#include <string>
#include <vector>

namespace javatest {

struct JavaRun {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;               // -1 when it ended on a signal or did not start
  int signal = 0;                  // the signal that ended it
  std::vector<std::string> lines;  // standard output, line by line
  std::string errors;              // standard error
};

// Runs `java` with the JVM options above, then `arguments` (main class first); `environment` holds
// "NAME=value" entries added to (or replacing in) the child's environment. A child still running after
// `timeoutMs` is killed.
// `loose`: the classes of careless callers come first on the class path.
JavaRun runJava(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                bool loose = false, int timeoutMs = 60000);

// Whether the JVM's JNI checks found nothing wrong in the run (no warning or fatal error "in native
// method").
bool jniClean(const JavaRun& run);

}  // namespace javatest
