// The GSM test-channel scan of the Test Channels page: the run machinery borrowed for the product
// module's scan, and the channels it settled on written back into the channel set.
#include <log4cxx/logger.h>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ConfigIniDocument.h"
#include "ProductModule.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "basicinterpreter.h"
#include "filehelpers.h"
#include "platform/fs/programfolder.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace chscan {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

// The path of a channel set: "DEFAULT" is config.ini, any other name a file in Data\channels.
std::string channelSetPath(const std::string& name) {
  return name == "DEFAULT" ? GetInitDataPath("config.ini") : platform::programFolderText() + "Data\\channels\\" + name;
}

// The scanned channels in the order they are written back.
struct ScannedChannel {
  const char* key;
  double CommonTechnology::*channel;
};

#define CHSCAN_CT(name) &CommonTechnology::name
const ScannedChannel kScannedChannels[] = {
    {"LOW Channel_850=", CHSCAN_CT(Gsm850LowChannel)},     {"MID Channel_850=", CHSCAN_CT(Gsm850MidChannel)},
    {"HIGH Channel_850=", CHSCAN_CT(Gsm850HighChannel)},   {"LOW E-Channel_900=", CHSCAN_CT(EGsm900LowChannel)},
    {"MID E-Channel_900=", CHSCAN_CT(EGsm900MidChannel)},  {"HIGH E-Channel_900=", CHSCAN_CT(EGsm900HighChannel)},
    {"LOW Channel_1800=", CHSCAN_CT(Gsm1800LowChannel)},   {"MID Channel_1800=", CHSCAN_CT(Gsm1800MidChannel)},
    {"HIGH Channel_1800=", CHSCAN_CT(Gsm1800HighChannel)}, {"LOW Channel_1900=", CHSCAN_CT(Gsm1900LowChannel)},
    {"MID Channel_1900=", CHSCAN_CT(Gsm1900MidChannel)},   {"HIGH Channel_1900=", CHSCAN_CT(Gsm1900HighChannel)},
};
#undef CHSCAN_CT

// The value behind key, up to the next "," (or the line's end, so that a value without its limits
// never takes the following lines with it), becomes value. A missing key changes nothing.
void replaceChannelValue(std::string& text, const std::string& key, const std::string& value) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return;
  const size_t start = at + key.size();
  const size_t end = text.find_first_of(",\r\n", start);
  text.replace(start, (end == std::string::npos ? text.size() : end) - start, value);
}

// Marks the scan as in progress (no run starts inside it) and shows its progress while it lives.
class ScanScope {
 public:
  ScanScope(bool& inProgress, ChannelScanView*& shown, ChannelScanView& view) : inProgress_(inProgress), shown_(shown) {
    inProgress_ = true;
    shown_ = &view;
  }
  ~ScanScope() {
    inProgress_ = false;
    shown_ = nullptr;
  }
  ScanScope(const ScanScope&) = delete;
  ScanScope& operator=(const ScanScope&) = delete;

 private:
  bool& inProgress_;
  ChannelScanView*& shown_;
};

}  // namespace chscan

void RunController::RunChannelScan(const std::string& request, ChannelScanView& view) {
  if (currentTransport == nullptr) {
    op.messageBox(
        "No active connection has been defined. Please go to Connection --> Define Interface and establish a "
        "connection to your instrument.",
        RunOperator::Icon::Error);
    return;
  }
  if (state.runInProgress) return;
  const chscan::ScanScope scope(state.runInProgress, channelScanView_, view);
  LogRunHeader();
  state.userBreakRequested = 0;
  state.scriptRunning = 1;
  g_scriptRunState = 1;
  channelScanCounter_ = 1;
  bool hooked = false;
  try {
    RecreateEngine();

    std::vector<std::string> fields;
    int count = 0;
    SplitString(request, fields, ',', count);
    const std::string channelSet = fields.empty() ? std::string() : fields.back();
    // The station's [General] section stays in use with a channel file's bands.
    LoadConfigIni();
    if (channelSet != "DEFAULT") LoadConfigurationFile(chscan::channelSetPath(channelSet));
    std::string text;
    if (!ReadTextFile(chscan::channelSetPath(channelSet), text)) text.clear();

    if (currentProduct != nullptr && currentProduct->supportsTechnology("COMMON")) {
      currentProduct->selectTechnology("COMMON");
      currentCommon = static_cast<CommonTechnology*>(currentProduct->getModuleReference());
    }
    if (currentCommon != nullptr) {
      rundatanames::runStartClock(*currentCommon) = runhooks::msSinceStart();
      hookRunningEvents();
      hooked = true;
      ApplyGeneralConfiguration();
      ApplyLteChannelConfiguration(*this);
      currentCommon->COMMON_ReadChannelLimits(descrambleTextLines(text));
      currentCommon->COMMON_ChScan(request);
      {
        // The scan's reset goes out whole, also after the scanner's Cancel; the close ends it.
        const ResetUnderWay resetting(*this);
        currentCommon->svReset();
      }
      unhookRunningEvents();
      hooked = false;
      currentCommon->disconnectTransport();
    }
    view.SetProgress(100);
    view.ScanFinished();
  } catch (BasicException* e) {
    const std::string text = GetEngineErrorText(e->code), detail = e->text;
    delete e;
    endFailedScan(hooked, view, text, detail);
  } catch (const std::exception& e) {
    endFailedScan(hooked, view, e.what(), e.what());
  }
  // What the scanner's Cancel asked for inside the scan's waits goes out now.
  sendHeldBreakWork();
  forgetEndedReset();
  state.scriptRunning = 0;
  // The scanner's Cancel breaks this scan only: the waits that follow it (a connection check,
  // the next scan's) are no waits of a stopped run.
  state.userBreakRequested = 0;
  g_scriptRunState = 3;
}

void RunController::endFailedScan(bool hooked, ChannelScanView& view, const std::string& text,
                                  const std::string& detail) {
  // A wait that the scanner's Cancel (or the close that ended the reset after it) ended is no
  // device's failure: the scan ends without a box.
  const bool cancelled = state.userBreakRequested == 1;
  if (cancelled)
    LOG4CXX_INFO(chscan::logger(), "Channel scan: ended by the Cancel (" << detail << ")");
  else
    LOG4CXX_ERROR(chscan::logger(), "Channel scan: " << detail);
  // The scan is undone as far as it got: events unhooked, the instrument let go, the scanner's
  // start button offered again (no "Save"), and the error in a stop box.
  if (hooked) unhookRunningEvents();
  try {
    if (currentCommon != nullptr) currentCommon->disconnectTransport();
  } catch (BasicException* e) {
    LOG4CXX_ERROR(chscan::logger(), "Channel scan: " << e->text);
    delete e;
  }
  g_scriptRunState = 3;
  view.ScanFailed();
  if (!cancelled) op.messageBox(text, RunOperator::Icon::Stop);
}

void RunController::StepCyclicProgress() {
  channelScanCounter_ = channelScanCounter_ >= 100 ? 1 : channelScanCounter_ + 1;
  try {
    if (channelScanView_ != nullptr) channelScanView_->SetProgress(channelScanCounter_);
  } catch (...) {
    // The bar is only a display.
  }
}

void RunController::SaveScannedChannels(const std::string& channelSet) {
  const std::string path = chscan::channelSetPath(channelSet);
  std::string stored;
  if (currentCommon == nullptr || !ReadTextFile(path, stored)) return;
  std::string text = descrambleTextLines(stored);
  for (const chscan::ScannedChannel& scanned : chscan::kScannedChannels)
    chscan::replaceChannelValue(text, scanned.key, FormatNoDecimals(currentCommon->*scanned.channel));
  if (!WriteScrambledFile(path, text)) op.messageBox(CantWriteText(path), RunOperator::Icon::Error);
}
