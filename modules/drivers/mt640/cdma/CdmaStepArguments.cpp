// The word defaults of the CDMA call steps.
#include <cstdlib>

#include "DriverUtils.h"
#include "T640Routines.h"

namespace t640 {

RegistrationArguments registrationArguments(const std::vector<std::string>& args) {
  RegistrationArguments out{115, 0};
  if (!args.empty() && !args[0].empty()) out.timeout = std::atoi(args[0].c_str());
  if (args.size() > 1) out.retry = std::atoi(args[1].c_str());
  return out;
}

bool callArguments(const std::vector<std::string>& args, CallArguments& out) {
  if (args.size() > 3) return false;
  out.printSwitch = args.size() > 0 ? args[0] : "0";
  out.number = args.size() > 1 ? args[1] : "";
  out.timeout = args.size() > 2 ? args[2] : "120";
  return true;
}

}  // namespace t640

void T640Routine<T640Op::CDMA_msReg>::run(MT640& m, const char*, std::vector<std::string> args,
                                          std::vector<std::string>& results) {
  const t640::RegistrationArguments a = t640::registrationArguments(args);
  m.evCdmaRegisterMobile(a.timeout, a.retry, results);
}

void T640Routine<T640Op::CDMA_callByBs>::run(MT640& m, const char*, std::string word, std::vector<std::string> args,
                                             std::vector<std::string>& results) {
  t640::CallArguments a;
  if (!t640::callArguments(args, a)) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evCdmaCallByBS(a.printSwitch, a.number, a.timeout, results);
}

// Count, base power, traffic level, mode, power-control reset switch and item mask; a missing word
// takes the measurement's default. The editor's seventh word (a maximum-power box the T640 does not
// have) is passed over; more words are a parameter error.
void T640Routine<T640Op::CDMA_cdmaFerVerr>::run(MT640& m, const char*, std::string word, std::vector<std::string> args,
                                                std::vector<std::string>& results) {
  if (args.size() > 7) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  m.evCdmaMeasFer(argumentAt(args, 0), argumentAt(args, 1), argumentAt(args, 2), argumentAt(args, 3),
                  argumentAt(args, 4), argumentAt(args, 5), t640::kFerPollLimit, results);
}

void T640Routine<T640Op::CDMA_cdmaLevel>::run(MT640& m, const char*, std::string, std::vector<std::string> args,
                                              std::vector<std::string>& results) {
  // A step without a level keeps the level ("SAME").
  m.evCdmaSetBaseLevel(args.empty() ? std::string() : args[0], results);
}

void T640Routine<T640Op::CDMA_CouplingAuto>::run(MT640& m, const char*, std::string network,
                                                 std::vector<std::string>& results) {
  m.couplingAutoCdma(network, results);
}
