// The GSM X/Y position finder: in the row the Y finder chose, the technician accepts or refuses each
// column A to E; every accepted column is measured (TX power plus the reported RX level) and the
// largest sum wins. Only accepted columns can win; with none the test is not possible.
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {
namespace gsmxyfinder {

// The search band: the first GSM word of the set-up text, else 1900; fixed channel and PCL.
struct SearchBand {
  const char* word;
  int band;
  double channel;
  double pcl;
};
const SearchBand kSearchBands[] = {
    {"GSM900", 900, 62, 5}, {"GSM1800", 1800, 698, 0}, {"GSM850", 850, 189, 5}, {nullptr, 1900, 698, 0}};

const SearchBand& searchBand(const std::string& setupText) {
  for (const SearchBand& b : kSearchBands)
    if (b.word == nullptr || setupText.find(b.word) != std::string::npos) return b;
  return kSearchBands[3];
}

}  // namespace gsmxyfinder

bool gsmPositionFinderXY(MT610& m, int row) {
  const gsmxyfinder::SearchBand& band = gsmxyfinder::searchBand(m.couplingSetupText);
  vs results;
  PositionLog log;
  m.autoCouplingProgress() = 0.0f;
  progressEvent(m, 5, "Initialize");
  m.autoCouplingProgress() += 16.0f;
  m.autoCouplingStep() = 16.0f;
  log.open("PosLog.Log", true);
  progressEvent(m, 25, "Initialize");
  m.svSetupNetwork(band.band, band.channel, -50.0, band.channel, band.pcl);
  m.registrationCount = 0;
  m.sendSCPICmd(":CONF:COUP:STAT OFF");
  int status = 0;
  m.svEstablishCallByBS(status, 120, results);
  if (status != 4) return false;

  const std::string rowText = doubleToString(row);
  double values[5] = {};
  bool accepted[5] = {};
  for (int c = 0; c < 5; ++c) {
    if (runhooks::stopRequested()) break;
    const std::string position = rowText + static_cast<char>('A' + c);
    const std::string caption = "Meas Pos " + position;
    progressStep(m, 20, caption);
    if (m.DECISIONEVENT("Position \n" + position + "\n please.\n\nClick on NO if this position is not possible.\n") !=
        1)
      continue;
    accepted[c] = true;
    m.sendSCPICmd(":MEAS:ARR:RFTX:POW 3");
    const double tx = stringToDouble(m.sendSCPIAsk(":CALC:MAV?"), 0);
    progressEvent(m, 40, caption);
    m.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?");
    progressEvent(m, 60, caption);
    std::string rx = m.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?");
    progressEvent(m, 80, caption);
    if (rx.find("-9999") != std::string::npos) {
      rx = m.sendSCPIAsk(":CALL:MSINFO:RXLEVEL?");
      progressEvent(m, 100, caption);
    }
    values[c] = tx + stringToDouble(rx, 0);
    log.line("Pos" + position + ": " + doubleToFixedString(values[c], 2));
  }
  m.sendSCPICmd(":CALL:BSR");
  m.SETAUTOCOUPLINGPROGRESSEVENT(0, "", 100);

  int best = -1;
  for (int c = 0; c < 5; ++c)
    if (accepted[c] && (best < 0 || values[c] > values[best])) best = c;
  if (best < 0) {
    m.CONTINUEEVENT("Test Not Possible");
    return false;
  }
  const std::string position = rowText + static_cast<char>('A' + best);
  m.couplingText = "POSITION=" + position + "\n";
  log.line("Overall best XY position is " + position);
  log.close();
  m.CONTINUEEVENT("Please,\nset slider to position\n" + position +
                  "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
  m.svCheckSystemError(results);
  return true;
}

}  // namespace coupling
