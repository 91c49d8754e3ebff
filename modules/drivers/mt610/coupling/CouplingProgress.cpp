// Progress of the automatic coupling run, its stop rule and the position logs of the finders.
#include <locale>
#include <sstream>

#include "CouplingRoutines.h"
#include "GsmRoutines.h"
#include "RunHooks.h"
#include "platform/fs/paths.h"

namespace coupling {

bool clearStopForCoupling(MT610& m) {
  if (runhooks::stopRequested()) {
    m.couplingAbortFlag = 1;
    return false;
  }
  m.stopFlag = false;
  return true;
}

// The logs lie in the program folder; the process's current directory stays as it is (it also
// anchors the print program's relative paths).
void PositionLog::open(const std::string& name, bool append) {
  close();
  out_.open(platform::resolvePath(name), std::ios::binary | (append ? std::ios::app : std::ios::trunc));
}

void PositionLog::line(const std::string& text) {
  if (!out_.is_open()) return;
  out_ << text << "\r\n";
  out_.flush();
}

void PositionLog::close() {
  if (out_.is_open()) out_.close();
}

std::string streamNumber(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

}  // namespace coupling
