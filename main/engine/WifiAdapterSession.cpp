#include "WifiAdapterSession.h"

#include <log4cxx/logger.h>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "MenueLogger.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "filehelpers.h"
#include "numberhelpers.h"

WifiAdapterSession::WifiAdapterSession(RunController& run, CommonTechnology& common, std::string rawName, int selection)
    : run(run), common(common), channel(run.commandChannel()), rawName_(std::move(rawName)), selection_(selection) {}

bool WifiAdapterSession::stopped() const { return rundatanames::stopFlag(common); }

void WifiAdapterSession::progress(int percent, const std::string& text) { run.ShowStepProgress(percent, text); }

std::string WifiAdapterSession::command(const std::string& text) {
  channel.SendCmd({text});
  return channel.ReceiveCmd();
}

void WifiAdapterSession::failLine(const std::string& line) {
  run.SendResultLine(line);
  markFailed();
}

void WifiAdapterSession::markFailed() {
  ++rundatanames::failCount(common);
  rundatanames::addFailureCodeOnce(common, "0-1,");
}

void WifiAdapterSession::rawLine(const std::string& tail) {
  run.state.runResults.push_back(rawName_ + "," + DoubleToStringPrec(run.GetElapsedSeconds(), 2) + "," +
                                 DoubleToString(selection_) + "," + tail);
}

void WifiAdapterSession::closeChannel() {
  channel.DiscardInput();
  channel.EndCmd();
}

void WifiAdapterSession::guarded(const std::function<void()>& body) {
  try {
    body();
  } catch (TransportException* e) {
    run.clinInfo();
    LOG4CXX_INFO(menueLogger(), "WiFi module is not responding !");
    LOG4CXX_INFO(menueLogger(), e->text);
    delete e;
    run.printInfo(GetSpecialUserEntry("InformationBoxes", "WiFi no response", "WiFi module is not responding !"));
    failLine("WiFi,,,not responding,,FAIL");
    closeChannel();
    runhooks::pauseMs(3000);
    run.clinInfo();
    run.ShowStepProgress(0, "");
    rawLine("not_responding");
  } catch (const MalformedAnswer& malformed) {
    LOG4CXX_INFO(menueLogger(), "Malformed answer to " << malformed.command << ": " << malformed.answer);
    failLine("WiFi,,,malformed answer,,FAIL");
    closeChannel();
    run.clinInfo();
    run.ShowStepProgress(0, "");
    rawLine("malformed_answer");
  } catch (BasicException* e) {
    LOG4CXX_INFO(menueLogger(), "Unknown exception.");
    delete e;
  }
}
