// The T790 commands that deal with the link itself (free command text, the attribute-type
// parameter, initialisation, protocol logging, disconnection), the settings readers and the
// external losses.
#include <log4cxx/logger.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "platform/text/numtext.h"
#include "platform/text/wholenumber.h"
#include "stringhelpers.h"

namespace t790 {

void Session::installConnectionCommands() {
  setCommand("T790_CMD", [this](T790Call& call) { commandSendText(call); });
  setCommand("T790_SET_PARAM", [this](T790Call& call) { commandSetParam(call); });
  setCommand("T790_INITIALIZE", [this](T790Call& call) { commandInitialize(call); });
  setCommand("T790_PROTOCOL_LOGGING", [this](T790Call& call) { commandProtocolLogging(call); });
  setCommand("T790_DISCONNECT", [this](T790Call& call) { commandDisconnect(call); });
}

void Session::commandSendText(T790Call& call) {
  if (!m_bT790Initialized) return errorBox(call.word, "T790 is not initialized!!");
  if (!m_bLteUeRegistered) return errorBox(call.word, "Please perform a LTE register scenario first!!");
  if (call.args.size() < 2)
    return errorBox(call.word, "Invalid command, please specify atleast one argument..No action is taken!!");
  std::string text = call.args[0];
  for (size_t i = 1; i < call.args.size(); ++i) text += " " + call.args[i];
  const int result = rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), 50000);
  logStep(text + (result == 0 ? "Passed" : "Failed"));
}

void Session::commandSetParam(T790Call& call) {
  const std::string name = call.args.size() > 0 ? call.args[0] : std::string();
  const std::string type = call.args.size() > 1 ? call.args[1] : std::string();
  if (name != "px_dteAttribType") {
    logStep("|px_dteAttribType::Attributed type is Incorrect: ");
    return;
  }
  static const std::pair<const char*, const char*> kTypes[] = {
      {"PPPoE", "1"}, {"UDI", "2"}, {"IPV4_Driver", "3"}, {"IPV6_Driver", "4"}, {"IPV4_Driver_and_IPV6_Driver", "5"}};
  const char* value = nullptr;
  for (const auto& [typeName, typeValue] : kTypes)
    if (type == typeName) value = typeValue;
  if (value == nullptr) return;
  const int32_t nameLength = static_cast<int32_t>(name.size());
  if (rrcfront_SetParameterValue(name.c_str(), nameLength, value, static_cast<int32_t>(std::strlen(value))) != 0)
    return;
  logStep("|px_AttribType::Attribute and values set sucessfully. ");
  int32_t length = 0;
  if (rrcfront_GetParameterValue_Length("px_dteAttribType", 16, &length) != 0 || !support::usableLength(length)) return;
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  if (rrcfront_GetParameterValue("px_dteAttribType", 16, buffer.data(), length + 1) != 0) return;
  buffer.back() = '\0';
  const std::string readBack = buffer.data();
  logStep(readBack);
  if (readBack == value) logStep("|px_AttribType set & get values are correct: ");
}

void Session::commandInitialize(T790Call& call) {
  m_bCouplingAuto = false;
  m_bCouplingModel = false;
  CommonTechnology* c = common();
  if (c != nullptr) rundatanames::usedLteCouplingBands(*c) = 0;
  if (!m_bT790Initialized) {
    // The T790 switch of the device settings, read at the run's start.
    if (run_.state.t790InUse) {
      logStep("|**********T790_INITIALIZE start*****************");
      ReadT790SettingsAndInitialize();
      logStep("|**********T790_INITIALIZE END*****************");
    } else {
      failStep("T790 Not Initialized,,,,,FAIL");
    }
  }
  if (!m_bT790Initialized) {
    failStep("Initialized T790,,,,,FAIL");
    return;
  }
  logStep(call.word + " executed again..but T790 is already initialized");
  // The protocol log restarts with every initialised T790.
  bsefront_LoggingState_Set(0);
  runhooks::pauseMs(100);
  bsefront_LoggingState_Set(-1);
}

void Session::commandProtocolLogging(T790Call& call) {
  const std::string argument = call.args.empty() ? std::string() : call.args[0];
  const std::optional<int> on = platform::wholeNumber<int>(platform::parseDoubleC(argument));
  if (!m_bT790Initialized) {
    logStep("|T790_PROTOCOL_LOGGING Command failed (T790 not initialized)", true);
    return;
  }
  if (!on) {
    logStep("|T790_PROTOCOL_LOGGING Command failed (\"" + argument + "\" is no integer)", true);
    return;
  }
  const int wanted = *on >= 1 ? -1 : 0;
  int32_t state = 0;
  if (bsefront_LoggingState_Get(&state) < 0 || state == wanted) return;
  if (bsefront_LoggingState_Set(wanted) < 0) return;
  const std::string text = std::string("T790 Protocol Logging ") + (wanted == 0 ? "Off " : "On ");
  logStep(text);
  showLine(text);
}

void Session::commandDisconnect(T790Call&) {
  logStep("|**********T790_DISCONNECT start*****************");
  DetachAndDeleteCell();
  logStep("|**********T790_DISCONNECT END*****************");
}

// ---------------------------------------------------------------------------------------------
// Settings readers and external losses

void Session::ReadT790SettingsAndInitialize() {
  const std::string file = GetInitDataPath("T790-settings.ini");
  if (std::string bytes; !platform::readWholeFile(platform::resolvePath(file), bytes)) {
    OnT790Settings();
    return;
  }
  // The address as the connection dialog's reader takes it (the port plays no part).
  if (ReadT790Settings() != 0) return;
  InitializeT790(g_aT790IpOctets[0], g_aT790IpOctets[1], g_aT790IpOctets[2], g_aT790IpOctets[3]);
}

int Session::SetT790ExternalLosses(double uplinkDb, double downlinkDb) {
  int code = appfront_ExternalLosses_Set(1, uplinkDb);
  if (code != 0) {
    LOG4CXX_INFO(support::menueLogger(), "appfront_ExternalLosses_Set for Analyser1, Generator1 and Analyser2 Failed");
    return code;
  }
  code = appfront_ExternalLosses_Set(2, downlinkDb);
  if (code != 0) {
    LOG4CXX_INFO(support::menueLogger(), "appfront_ExternalLosses_Set for Generator1 and Analyser2 Failed");
    return code;
  }
  if (m_bDualCardT790) {
    code = appfront_ExternalLosses_Set(3, uplinkDb);
    if (code != 0) LOG4CXX_INFO(support::menueLogger(), "appfront_ExternalLosses_Set for Analyser2 Failed");
  }
  return code;
}

}  // namespace t790
