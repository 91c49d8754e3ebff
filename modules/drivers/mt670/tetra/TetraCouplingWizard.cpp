// The coupling wizard's TETRA measurements: the position finder, which asks the operator to put the
// radio at each coupler position and picks the one with the smallest transmit loss, and the
// coupling measurement of one band at the set-up's low, mid and high channel. Every wait and search
// is bounded and ends on Stop; autoCouplingActive is back to 0 whichever way they end.
#include <cmath>

#include "DriverUtils.h"
#include "MT670.h"
#include "RunHooks.h"
#include "TetraCouplingSearch.h"

namespace tetracpl {

Step RxSearch::measure(double level, std::optional<double> before) {
  level_ = level;
  ++rounds_;
  return {Step::kMeasure, level, before};
}

Step RxSearch::nextRound(double level, std::optional<double> before) {
  if (rounds_ >= kMaxRounds || level < kLowestLevel) return {Step::kOutOfBounds, level_, std::nullopt};
  return measure(level, before);
}

Step RxSearch::first() {
  stage_ = kCoarseDown;
  rounds_ = 0;
  return nextRound(level_ - 5.0);
}

Step RxSearch::feed(const Reading& reading) {
  switch (stage_) {
    case kCoarseDown:
      if (!reading.failed && reading.power - p0_ < 3.0) return nextRound(level_ - 5.0);
      l1_ = level_;
      pref_ = reading.power;
      stage_ = kUp;
      rounds_ = 0;
      return nextRound(level_ + 1.0);
    case kUp:
      if (!reading.failed && pref_ - reading.power < 3.0) return nextRound(level_ + 1.0);
      // Each round of the way back down starts again from the coarse stage's level.
      stage_ = kBackDown;
      rounds_ = 0;
      return nextRound(level_ - 1.0, l1_);
    case kBackDown:
      // A failed reading (99.99) counts as a rise and ends the stage.
      if (reading.power - p0_ < 3.0) return nextRound(level_ - 1.0, l1_);
      pref_ = reading.power;
      stage_ = kFineUp;
      rounds_ = 0;
      return nextRound(level_ + 0.5);
    case kFineUp:
      if (!reading.failed && pref_ - reading.power < 3.0) return nextRound(level_ + 0.5);
      break;
  }
  return {Step::kDone, level_, std::nullopt};
}

}  // namespace tetracpl

namespace {

constexpr double kWizardLevel = -40.0;
constexpr double kWizardTimeslot = 2.0;
// The radio's nominal output power: a loss is this minus the power the test set reads.
constexpr double kNominalPower = 15.0;
// The test set's level scale: a base-station level plus this is the receive loss.
constexpr double kLevelOffset = 71.0;
const char* const kLetters = "ABCDE";

std::string positionPrompt(const std::string& position) {
  return "Position \n" + position + "\n please.\n\nClick on NO if this position is not possible.\n";
}

// Resets the wizard flag on every way out.
struct AutoCouplingScope {
  int& flag;
  ~AutoCouplingScope() { flag = 0; }
};

}  // namespace

double MT670::tetraPowerReading() { return stringToDouble(sendSCPIAsk("MEAS:RFTR:RFP:AVER? 5"), 0); }

bool MT670::failedPowerReading(double power) { return doubleToFixedString(power, 2) == "99.99"; }

bool MT670::wizardWait(int seconds, const std::function<void(int)>& progress) {
  for (int second = 0; second < seconds; ++second) {
    if (stopFlag) return false;
    progress(second);
    runhooks::pauseMs(1000);
    runhooks::pumpMessages();
  }
  return !stopFlag;
}

void MT670::wizardSearchError() {
  logMessage("Coupling search out of bounds");
  CONTINUEEVENT("An error has occured!\n\rMeasurement aborted!");
  stopFlag = true;
}

void MT670::SetupTetraNetwork(const std::string& system, double level, double channel, double timeslot) {
  vs local;
  const int overall = static_cast<int>(hostLevels[1]);
  if (autoCouplingActive == 1) SETAUTOCOUPLINGPROGRESSEVENT(50, "Initialize", overall);
  TetraChannelSetup(local);
  if (autoCouplingActive == 1) SETAUTOCOUPLINGPROGRESSEVENT(75, "Initialize", overall);
  TetraConfigChannel(level, timeslot, channel, local);
  if (autoCouplingActive == 1) SETAUTOCOUPLINGPROGRESSEVENT(100, "Initialize", overall);
  SetTetraSystem(system, local);
}

void MT670::AutoCplMeas(std::string band, unsigned char positionFinder) {
  AutoCouplingScope scope{autoCouplingActive};
  MT610_WRAP(WrapForm::CatchOnly, "AutoCplMeas", [&] {
    hostLevels[0] = 10.0f;
    hostLevels[1] = 0.0f;
    autoCouplingActive = 1;
    std::string unused[3];
    GETCDMAPARAMETEREVENT(&channelSetupList(), &unused[0], &unused[1], &unused[2], &Subgroup);
    std::vector<std::string> names;
    tokenize(channelSetupList(), ",", names);
    if (names.size() > 1) {
      std::string joined;
      for (const std::string& name : names) joined += (joined.empty() ? "" : "~") + name;
      LISTBOXENTRYEVENT("Please choose the channel setup ", joined, &channelSetupName());
    } else {
      channelSetupName() = channelSetupList();
    }
    TetraReadChannelSettings(channelSetupName());
    TetraReadMobileSettings(Subgroup);
    if (positionFinder != 0)
      tetraPositionFinder();
    else
      tetraCouplingMeasurement(band);
  });
}

void MT670::tetraPositionFinder() {
  vs local;
  SETAUTOCOUPLINGPROGRESSEVENT(5, "Initialize", static_cast<int>(hostLevels[1]));
  SetupTetraNetwork("TMO", kWizardLevel, midChannel(), kWizardTimeslot);
  if (stopFlag) return;
  logMessage(">>Starting Position Finder Test (TETRA)<<");
  CONTINUEEVENT("Starting Position Finder Test (TETRA)");
  if (TetraEstablishCallByBS("INDIVIDUAL_DUPLEX", local) == 0 || svCheckSystemError(local) != 0) return;
  if (!wizardWait(8, [&](int second) { SETAUTOCOUPLINGPROGRESSEVENT(second, "Waiting...", 10); })) return;

  // A position's loss is read at the operator's yes and stays 99.0 at a no; false after a failed
  // reading, which stops the wizard.
  bool anyMeasured = false;
  auto measure = [&](const std::string& position, double& loss) {
    if (DECISIONEVENT(positionPrompt(position)) != 1) return true;
    logMessage("Position " + position);
    const double power = tetraPowerReading();
    if (failedPowerReading(power)) {
      stopFlag = true;
      return false;
    }
    loss = kNominalPower - power;
    anyMeasured = true;
    return true;
  };
  double sliderLoss[6] = {99.0, 99.0, 99.0, 99.0, 99.0, 99.0};
  for (int slider = 1; slider <= 5; ++slider) {
    if (stopFlag) return;
    SETAUTOCOUPLINGPROGRESSEVENT(5 * slider + 5, "Meas Pos " + std::to_string(slider) + "C", 20 * slider);
    if (!measure(std::to_string(slider) + "C", sliderLoss[slider])) return;
  }
  if (svCheckSystemError(local) != 0) return;
  // Without a measured slider there is no position to give.
  if (!anyMeasured) {
    SENDRESULTEVENT("No coupler position measured,,,,,FAIL");
    ++Sv_Pfc;
    stopFlag = true;
    return;
  }
  // The first of equal losses wins.
  int best = 0;
  double bestLoss = 99.99;
  for (int slider = 1; slider <= 5; ++slider)
    if (sliderLoss[slider] < bestLoss) {
      best = slider;
      bestLoss = sliderLoss[slider];
    }

  double letterLoss[5] = {99.0, 99.0, sliderLoss[best], 99.0, 99.0};
  for (int k : {0, 1, 3, 4}) {
    if (stopFlag) return;
    const std::string position = std::to_string(best) + kLetters[k];
    if (DECISIONEVENT(positionPrompt(position)) != 1) continue;
    logMessage("Position " + position);
    SETAUTOCOUPLINGPROGRESSEVENT(5 * k + 30, "Meas Pos " + position, 20 * k);
    const double power = tetraPowerReading();
    if (failedPowerReading(power)) {
      stopFlag = true;
      return;
    }
    letterLoss[k] = kNominalPower - power;
  }
  if (svCheckSystemError(local) != 0) return;
  int bestLetter = 0;
  double bestLetterLoss = 99.0;
  for (int k = 0; k < 5; ++k)
    if (letterLoss[k] < bestLetterLoss) {
      bestLetter = k;
      bestLetterLoss = letterLoss[k];
    }

  TETRA_releaseByBs(local);
  const std::string position = doubleToString(best) + kLetters[bestLetter];
  couplingText = "POSITION=" + position + "\n";
  CONTINUEEVENT("Please,\nset slider to position\n" + position +
                "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
}

void MT670::tetraCouplingMeasurement(const std::string& band) {
  vs local;
  SETAUTOCOUPLINGPROGRESSEVENT(2, "Start", 10);
  TetraChannelSetup(local);
  SetTetraSystem("TMO", local);
  if (stopFlag) return;
  // Values a measurement never wrote are 0.
  double tx[3] = {0.0, 0.0, 0.0};
  double rx[3] = {0.0, 0.0, 0.0};
  CplMeasSelectedChannel(kWizardLevel, lowChannel(), tx[0], rx[0]);
  // A radio that needs more than 26 dB starts the other channels at the wizard's level.
  const double start = rx[0] > 26.0 ? kWizardLevel : rx[0] + 5.0 - kLevelOffset;
  if (midChannel() == lowChannel()) {
    tx[1] = tx[0];
    rx[1] = rx[0];
  } else {
    if (stopFlag) return;
    CplMeasSelectedChannel(start, midChannel(), tx[1], rx[1]);
  }
  if (highChannel() == lowChannel()) {
    tx[2] = tx[0];
    rx[2] = rx[0];
  } else if (highChannel() == midChannel()) {
    tx[2] = tx[1];
    rx[2] = rx[1];
  } else {
    if (stopFlag) return;
    CplMeasSelectedChannel(start, highChannel(), tx[2], rx[2]);
  }
  // A band whose measurement was stopped gives no lines.
  if (stopFlag) return;
  if (band != "300" && band != "400" && band != "800" && band != "900") return;
  auto line = [&](const char* kind, const double(&values)[3]) {
    return std::string(kind) + band + "= " + doubleToFixedString(values[0], 1) + "," +
           doubleToFixedString(values[1], 1) + "," + doubleToFixedString(values[2], 1) + "\n";
  };
  couplingText += line("RX", rx) + line("TX", tx);
}

void MT670::CplMeasSelectedChannel(double startLevel, double channel, double& txCoupling, double& rxCoupling) {
  vs local;
  sendSCPICmd(":CONF:COUP 0,0");
  TetraConfigChannel(kWizardLevel, kWizardTimeslot, channel, local);
  SETAUTOCOUPLINGPROGRESSEVENT(5, "Attach", 20);
  if (TetraEstablishCallByBS("INDIVIDUAL_DUPLEX", local) == 0 || svCheckSystemError(local) != 0) return;

  if (!wizardWait(8, [&](int second) { SETAUTOCOUPLINGPROGRESSEVENT(second, "TX inquiry", 30); })) return;
  SETAUTOCOUPLINGPROGRESSEVENT(7, "TX inquiry", 30);
  const double tx = std::max(0.0, kNominalPower - tetraPowerReading());
  txCoupling = tx;
  sendSCPICmd(":CONFigure:COUPloss 0," + doubleToFixedString(tx, 1));
  SETAUTOCOUPLINGPROGRESSEVENT(10, "TX completed", 30);

  // The reference power at the wizard's level, read after the radio has settled.
  int counter = 0;
  auto levelProgress = [&](double level) {
    return [&, level](int) { SETAUTOCOUPLINGPROGRESSEVENT(++counter, doubleToFixedString(level, 1) + " dBm", 40); };
  };
  if (!wizardWait(8, levelProgress(startLevel))) return;
  const double p0 = tetraPowerReading();
  if (svCheckSystemError(local) != 0) return;

  auto setLevel = [&](double level) {
    TetraConfigBsLevel(level, local);
    return wizardWait(6, levelProgress(level));
  };
  tetracpl::RxSearch search(startLevel, p0);
  for (tetracpl::Step step = search.first(); step.kind != tetracpl::Step::kDone;) {
    if (step.kind == tetracpl::Step::kOutOfBounds) {
      wizardSearchError();
      return;
    }
    if (step.before) {
      TetraConfigBsLevel(*step.before, local);
      (void)svCheckSystemError(local);
    }
    if (!setLevel(step.level)) return;
    const double power = tetraPowerReading();
    (void)svCheckSystemError(local);
    if (stopFlag) return;
    step = search.feed(failedPowerReading(power) ? tetracpl::Reading::failure() : tetracpl::Reading::of(power));
  }
  rxCoupling = std::max(0.0, search.level() + kLevelOffset);

  TETRA_releaseByBs(local);
  SETAUTOCOUPLINGPROGRESSEVENT(counter + 5, "Release", 50);
}
