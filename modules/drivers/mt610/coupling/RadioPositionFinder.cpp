// The WCDMA and TD-SCDMA coupler position finders: one engine over a table of the technology's
// commands and texts. With the phone on a test loopback (or a WCDMA speech call), the technician
// moves through the rows 1 to 5 of one column (Y pass) and the columns A to E of the chosen row
// (X pass); every position is measured per band of the set-up text (TX power and the RSCP the phone
// reports). The full finder takes the largest raw sum; the WCDMA loss-based halves of the combined
// LTE search work with coupling losses: the Y-only half hands the loss of each row to the main
// program, the best-XY half adds the LTE losses of the columns and takes the smallest total.
#include <algorithm>
#include <string>
#include <vector>

#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"

namespace coupling {
namespace radiofinder {

// One measured band: UL and DL channel (TD-SCDMA: the same channel twice).
struct BandEntry {
  double ul;
  double dl;
};

// The texts and commands of a technology's finder.
struct Shape {
  bool tdscdma;
  const char* technology;      // in the start log and box: "WCDMA", "TDSCDMA"
  const char* registration;    // registration query
  const char* authentication;  // loopback authentication switch
  const char* cellLevel;       // the measuring level of the cell
  const char* loopbackQueryY;  // connection check of the Y pass (loopback)
  const char* loopbackQueryX;  // and of the X pass
  const char* channelCommand;  // channel query, followed by the channel and ";*OPC?"
  const char* forceMax;
  const char* forceNone;
  const char* meanPowerY;
  const char* meanPowerX;
  const char* rscp;            // RSCP report (the X pass's first try adds a leading ':')
  const char* rrcFilterX;      // sent at each X-pass position; "" none
  bool stage30BeforeForceInX;  // the X pass reports stage 30 before forcing the maximum power
  bool totalsBlankInY;         // the Y pass's totals lines start with a blank too
};

const Shape kWcdma = {false,
                      "WCDMA",
                      ":CALL:WCDMa:UE:REGistration?",
                      ":CONF:WCDM:NB:LOOP:AUTH ON",
                      ":CONFigure:WCDMA:NB:LEVel -70.00",
                      ":CALL:WCDMA:NB:LOOPBACK?",
                      ":CALL:WCDMA:NB:LOOPBACK?",
                      ":CONFigure:WCDMa:NB:ULUarfcn ",
                      ":CALL:WCDMa:POWER:ULTArget:FORCe MAX;*OPC?",
                      ":CALL:WCDMa:POWER:ULTArget:FORCe NONE;*OPC?",
                      ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 3",
                      ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 3",
                      "MEASure:WCDMa:UEReport:CPICh:RSCP?",
                      "CONF:WCDM:POWM:RRCF ON",
                      false,
                      false};

const Shape kTdscdma = {true,
                        "TDSCDMA",
                        ":CALL:TDSCdma:UE:REGistration?",
                        ":CONF:TDSCdma:NB:LOOP:AUTH ON",
                        ":CONFigure:TDSCdma:NB:LEVel -70",
                        ":CALL:TDSCdma:NB:LOOPback?",
                        ":CALL:TDSCDMA:NB:LOOPBACK?",
                        ":CONFigure:TDSCdma:NB:UARFcn ",
                        ":CALL:TDSCdma:POWer:ULTArget:FORCe MAX;*OPC?",
                        ":CALL:TDSCdma:POWer:ULTArget:FORCe NONE;*OPC?",
                        "MEASure:TDSCDMA:ARRay:RFTX:POWer:MEAN? 3",
                        ":MEASure:TDSCdma:ARRay:RFTX:POWer:MEAN? 3",
                        "MEASure:TDSCdma:UEReport:PCCPch:RSCP?",
                        "",
                        true,
                        true};

// The sums of one position: raw TX power and RSCP, and (loss-based finders) their losses.
struct Sums {
  double tx = 0, rx = 0, txLoss = 0, rxLoss = 0;
  int channels = 0;  // channels counted in the sums
  double raw() const { return tx + rx; }
  double loss() const { return txLoss + rxLoss; }
};

class Finder {
 public:
  Finder(MT610& m, const Shape& shape, FinderKind kind) : m_(m), s_(shape), kind_(kind) {}

  bool run(const std::string& setupText) {
    if (!buildBandList(setupText)) return false;
    if (kind_ == FinderKind::BestXY && m_.ltePositionLosses().size() < 5) {
      m_.logMessage("Position finder: fewer than five LTE losses");
      return false;
    }
    if (!start()) return false;
    if (kind_ == FinderKind::BestXY) return bestXY();
    std::string column;
    if (!chooseColumn(column)) return false;
    Sums rows[5];
    for (int p = 1; p <= 5; ++p) {
      if (runhooks::stopRequested()) break;
      const std::string label = doubleToString(p) + column;
      log_.line("Position " + label);
      progressStep(m_, 15, "Meas Pos " + label);
      if (p > 1) m_.CONTINUEEVENT("Position \n" + label + "\n please.\n");
      if (!measurePosition(label, false, rows[p - 1])) return fail();
    }
    progressStep(m_, 0, " ");
    const int bestRow = bestRawRow(rows);
    // No row with a counted channel: nothing was measured.
    if (bestRow == 0) return noColumn();
    if (kind_ == FinderKind::YOnly) return yOnly(rows, bestRow, column);
    log_.line("Best Y-Position = " + std::to_string(bestRow));
    log_.line(std::string(55, '#'));
    return xPass(bestRow);
  }

 private:
  bool loss() const { return kind_ != FinderKind::Full; }
  bool fail() {
    log_.close();
    return false;
  }

  bool buildBandList(const std::string& setupText) {
    const std::vector<int> bands = s_.tdscdma ? tdscdmaBandList(setupText) : wcdmaBandList(setupText);
    for (int band : bands) {
      if (s_.tdscdma) {
        const double channel = m_.TdscdmaMidChannel[band - 32];
        bands_.push_back({channel, channel});
      } else {
        bands_.push_back({m_.WcdmaUlMidChannel[band], m_.WcdmaDlMidChannel[band]});
      }
    }
    if (bands_.empty()) m_.logMessage(std::string("Position finder: no ") + s_.technology + " band in the set-up");
    return !bands_.empty();
  }

  void configChannel(double level, double power, const BandEntry& entry) {
    if (s_.tdscdma)
      m_.svConfigTChannel(level, power, entry.ul, results_);
    else
      m_.svConfigWChannel(level, power, entry.ul, entry.dl, results_);
  }

  int connect(const std::string& timeOut = "120") {
    if (s_.tdscdma) return tdscdma::svEstablishTDLoopbackByNB(m_, timeOut, results_);
    if (m_.wcdmaSpeechCallMode != 0) return m_.svEstablishCallByNB(timeOut, results_);
    if (m_.wcdmaLoopbackMode1 != 0) return m_.svEstablishLoopback1CallByNB(timeOut, results_);
    return m_.svEstablishLoopbackByNB(timeOut, results_);
  }

  // The WCDMA connection as the coupling measurement makes it: 60 s, and after a failure a new
  // registration on the band's high channel and a second try with loopback authentication.
  bool reregisteringConnection() {
    m_.callState = connect("60");
    if (m_.callState != 0) return true;
    m_.sendSCPICmd(":CALL:WCDMa:UE:REGistration:CLEar");
    m_.sendSCPIAsk(":CALL:WCDMa:UE:REGistration?");
    if (!clearStopForCoupling(m_)) return false;
    m_.sendSCPICmd(":CONF:CSYS NONe");
    m_.svReset();
    m_.svWcdmaNetwork(results_);
    const int band = m_.WCDMA_Band >= 1 && m_.WCDMA_Band <= 10 ? m_.WCDMA_Band : 0;
    m_.svConfigWChannel(-50.0, -35.0, m_.WcdmaUlHighChannel[band], m_.WcdmaDlHighChannel[band], results_);
    m_.registerUe(120, results_);
    if (m_.sendSCPIAsk(s_.registration).find("YES") == std::string::npos) return false;
    m_.sendSCPICmd(":CONF:WCDM:NB:LOOP:AUTH ON");
    m_.sendSCPIAsk(":CONF:WCDM:NB:LOOP:AUTH?");
    if (!clearStopForCoupling(m_)) return false;
    m_.callState = connect("60");
    if (m_.callState == 0) return false;
    m_.loopbackAuthentication() = true;
    m_.couplingText += "AUTHENTICATION = ON\n";
    return true;
  }

  // Instrument, network, search coupling table, registration, power class, connection, log.
  bool start() {
    m_.autoCouplingProgress() = 0.0f;
    m_.autoCouplingStep() = 6.25f;
    m_.SETAUTOCOUPLINGPROGRESSEVENT(5, "Initialize", 0);
    progressStep(m_, 25, "Initialize");
    m_.svReset();
    m_.sendSCPICmd("FORM:RES 2");
    const std::string title = std::string("Starting Position Finder Test (") + s_.technology + ")";
    const char* suffix = kind_ == FinderKind::YOnly ? " Y Only <<" : kind_ == FinderKind::BestXY ? " Best XY<<" : " <<";
    m_.logMessage(">>" + title + suffix);
    if (kind_ != FinderKind::BestXY) m_.CONTINUEEVENT(title);

    if (s_.tdscdma)
      m_.svTDScdmaNetwork(results_);
    else
      m_.svWcdmaNetwork(results_);
    progressStep(m_, 0, "");
    configChannel(-50.0, -35.0, bands_.front());
    m_.sendSCPICmd(":CONF:COUP:DATA \"User_cpl\",800.0,15,999.99,15,1700.0,15,2300.0,15");
    m_.sendSCPICmd(":CONF:COUP:STAT ON");

    if (s_.tdscdma)
      tdscdma::registerTDUe(m_, 120, results_);
    else
      m_.registerUe(120, results_);
    progressStep(m_, 0, "");
    if (m_.sendSCPIAsk(s_.registration).find("YES") == std::string::npos) return false;

    if (loss()) powerClass();
    if (kind_ == FinderKind::Full && !s_.tdscdma && m_.rows().wcdmaFinderReregisters) {
      if (!reregisteringConnection()) return false;
    } else if ((m_.callState = connect()) == 0) {
      m_.sendSCPICmd(s_.authentication);
      m_.callState = connect();
      if (m_.callState == 0) return false;
      m_.loopbackAuthentication() = true;
    }
    m_.sendSCPICmd(s_.cellLevel);
    log_.open(kind_ == FinderKind::Full ? "PosLog.Log" : "Combined_PosLog.Log", kind_ == FinderKind::BestXY);
    log_.line(title);
    return true;
  }

  // The phone's power class, asked of the technician when the phone does not report it.
  void powerClass() {
    m_.logMessage("Get_UE_INFO()");
    vs fields;
    tokenize(m_.sendSCPIAsk(":CALL:WCDMa:UE:IMEIsv?;POWC?"), ";", fields);
    if (fields.size() >= 2) m_.PwrClass = gsm::truncated(stringToDouble(fields[1], 0));
    const std::string error = m_.sendSCPIAsk(":System:Error?");
    if (error.find("-4396") != std::string::npos || m_.PwrClass == 0) {
      std::string chosen;
      m_.LISTBOXENTRYEVENT("Please enter WCDMA Power Class of the tested mobile: ", "1~2~3~4", &chosen);
      m_.PwrClass = gsm::truncated(stringToDouble(chosen, 0));
      m_.couplingText += "UEPWRCLS=" + chosen + "\n";
    }
    nominalPower_ = wcdmaNominalPower(m_.PwrClass);
  }

  static std::string positionPrompt(const std::string& label) {
    return "Position \n" + label + "\n please.\n\nClick on NO if this position is not possible.\n";
  }

  // The column of the Y pass: C, else B, else A; three refusals end the search.
  bool chooseColumn(std::string& column) {
    for (const char* letter : {"C", "B", "A"}) {
      if (m_.DECISIONEVENT(positionPrompt(std::string("1") + letter)) != 2) {
        column = letter;
        return true;
      }
    }
    return noColumn();
  }

  void stage(int percent, const std::string& label) { progressEvent(m_, percent, "Meas Pos " + label); }

  // Keeps the connection up, then measures every band; false ends the search.
  bool measurePosition(const std::string& label, bool xPass, Sums& sums) {
    sums = Sums();
    if (!s_.tdscdma && m_.wcdmaSpeechCallMode != 0) {
      if (m_.sendSCPIAsk(":CALL:WCDM:ACT?").find("YES") == std::string::npos) m_.svEstablishCallByNB("120", results_);
    } else if (m_.sendSCPIAsk(xPass ? s_.loopbackQueryX : s_.loopbackQueryY).find("ON") == std::string::npos) {
      connect();
    }
    if (xPass && s_.rrcFilterX[0] != '\0') m_.sendSCPICmd(s_.rrcFilterX);

    for (const BandEntry& entry : bands_) {
      m_.sendSCPIAsk(s_.channelCommand + doubleToFixedString(entry.ul, 0) + ";*OPC?");
      if (!s_.tdscdma)
        log_.line("WCDMA Channel Number DL = " + streamNumber(entry.dl) + " UL = " + streamNumber(entry.ul));
      else
        log_.line((xPass ? "TDSCDMA Channel Number DL = " : "TDSCDMA Channel Number = ") + streamNumber(entry.ul));
      if (xPass && s_.stage30BeforeForceInX) {
        stage(30, label);
        m_.sendSCPIAsk(s_.forceMax);
      } else {
        if (!xPass) stage(22, label);
        m_.sendSCPIAsk(s_.forceMax);
        stage(30, label);
      }
      gsm::pause(1000);
      if (m_.sendSCPIAsk(xPass ? s_.meanPowerX : s_.meanPowerY).find("-9999") != std::string::npos)
        return invalidReading();
      stage(45, label);
      m_.sendSCPIAsk(s_.forceNone);
      stage(60, label);
      const double tx = stringToDouble(m_.sendSCPIAsk(":CALC:MAV?"), 0);
      stage(75, label);
      double txLoss = 0.0;
      if (loss()) {
        txLoss = roundToInt((nominalPower_ - tx + 15.0) * 10.0) * 0.1;
        log_.line((kind_ == FinderKind::BestXY ? "Tx Value Loss " : "Tx Value Loss") + streamNumber(txLoss));
      } else {
        log_.line("Tx Value " + streamNumber(tx));
      }

      // The RSCP report, tried once more after two error-queue reads. Still invalid, the reading
      // ends the search as an invalid TX reading does, or (where the model says so) the channel
      // counts in none of the position's sums.
      const bool colonFirst = xPass && kind_ != FinderKind::YOnly;
      std::string answer = m_.sendSCPIAsk((colonFirst ? ":" : "") + std::string(s_.rscp));
      stage(90, label);
      if (answer.find("-9999") != std::string::npos) {
        m_.sendSCPIAsk(":System:Error?");
        m_.sendSCPIAsk(":System:Error?");
        answer = m_.sendSCPIAsk(s_.rscp);
        if (answer.find("-9999") != std::string::npos) {
          m_.sendSCPIAsk(":System:Error?");
          m_.sendSCPIAsk(":System:Error?");
          if (!m_.rows().finderSkipsLostRscp) return invalidReading();
          log_.line("Rx Value -9999: channel not counted");
          stage(100, label);
          m_.svCheckSystemError(results_);
          if (m_.stopFlag) return fail();
          continue;
        }
      }
      ++sums.channels;
      sums.tx += tx;
      sums.txLoss += txLoss;
      const double rscp = stringToDouble(answer, 0);
      sums.rx += rscp;
      if (loss()) {
        const double pilot = stringToDouble(m_.sendSCPIAsk(":CONF:WCDMa:NB:LEV:CPIC?"), 0);
        const double rxLoss = roundToInt(-70.0 + pilot + 115.0) - rscp + 15.0;
        log_.line("Rx Value Loss" + streamNumber(rxLoss));
        sums.rxLoss += rxLoss;
      } else {
        log_.line("Rx Value " + streamNumber(rscp));
      }
      stage(100, label);
      m_.svCheckSystemError(results_);
      if (m_.stopFlag) return fail();
    }

    if (loss()) {
      log_.line("RX/TX Loss" + doubleToString(sums.rxLoss) + "/" + doubleToString(sums.txLoss));
      log_.line("Sum Loss= " + doubleToString(sums.loss()));
    } else {
      const std::string blank = xPass || s_.totalsBlankInY ? " " : "";
      log_.line(blank + "RX/TX " + doubleToString(sums.rx) + "/" + doubleToString(sums.tx));
      log_.line(blank + "Sum = " + doubleToString(sums.raw()));
    }
    log_.line(std::string(55, '#'));
    return true;
  }

  bool invalidReading() {
    m_.svCheckSystemError(results_);
    m_.stopFlag = true;
    return fail();
  }

  // The row with the largest raw sum among those with a counted channel; equal sums keep the lower
  // row. 0 when no row counted a channel.
  static int bestRawRow(const Sums rows[5]) {
    int best = -1;
    for (int r = 0; r < 5; ++r)
      if (rows[r].channels > 0 && (best < 0 || rows[r].raw() > rows[best].raw())) best = r;
    return best + 1;
  }

  // Columns A to E of a row; refused columns are marked. False when the search ended.
  bool measureColumns(int row, Sums columns[5], bool accepted[5]) {
    const std::string rowText = doubleToString(row);
    for (int c = 0; c < 5; ++c) {
      if (runhooks::stopRequested()) break;
      const std::string label = rowText + static_cast<char>('A' + c);
      progressStep(m_, 15, "Meas Pos " + label);
      accepted[c] = m_.DECISIONEVENT(positionPrompt(label)) == 1;
      if (accepted[c]) {
        log_.line("Position " + label);
        if (!measurePosition(label, true, columns[c])) return false;
      } else {
        columns[c].tx = columns[c].rx = -999.0;
        columns[c].txLoss = columns[c].rxLoss = 999.0;
      }
    }
    progressStep(m_, 0, "");
    return true;
  }

  bool xPass(int row) {
    Sums columns[5];
    bool accepted[5] = {};
    if (!measureColumns(row, columns, accepted)) return false;
    // Only an accepted column can win; the largest raw sum, equal sums keep the earlier letter.
    int best = -1;
    for (int c = 0; c < 5; ++c)
      if (accepted[c] && columns[c].channels > 0 && (best < 0 || columns[c].raw() > columns[best].raw())) best = c;
    return columnChosen(row, best, "Best X-Position = ", "Best Overall-Position = ");
  }

  bool bestXY() {
    const int row = m_.combinedBestY;
    log_.line("Best Y-Position = " + doubleToString(row));
    log_.line(std::string(55, '#'));
    Sums columns[5];
    bool accepted[5] = {};
    if (!measureColumns(row, columns, accepted)) return false;
    const std::vector<double>& lte = m_.ltePositionLosses();
    int best = -1;
    for (int c = 0; c < 5; ++c) {
      const double total = columns[c].loss() + lte[static_cast<size_t>(c)];
      log_.line("Total LOSS(LTE+WCDMA)" + doubleToString(row) + static_cast<char>('A' + c) + "= " +
                streamNumber(total));
      if (accepted[c] && columns[c].channels > 0 &&
          (best < 0 || total < columns[best].loss() + lte[static_cast<size_t>(best)]))
        best = c;
    }
    return columnChosen(row, best, "Best X-Position Loss = ", "Best Overall-Position Based on Loss= ");
  }

  // The X pass's outcome: the chosen position to the main program and the log, then the release;
  // without an accepted column the test is not possible.
  bool columnChosen(int row, int best, const std::string& columnText, const std::string& positionText) {
    if (best < 0) return noColumn();
    const std::string letter(1, static_cast<char>('A' + best));
    const std::string position = doubleToString(row) + letter;
    m_.couplingText = "POSITION=" + position + "\n";
    log_.line(columnText + letter);
    log_.line(positionText + position);
    return finish(position);
  }

  bool yOnly(const Sums rows[5], int bestRawRow, const std::string& column) {
    int bestLossRow = -1;
    for (int r = 0; r < 5; ++r)
      if (rows[r].channels > 0 && (bestLossRow < 0 || rows[r].loss() < rows[bestLossRow].loss())) bestLossRow = r;
    log_.line("Best Y-Position Based on Loss = " + std::to_string(bestLossRow + 1));
    log_.line(std::string(55, '#'));
    log_.line("WCDMA LOSS Rx/Tx");
    std::vector<double>().swap(m_.wcdmaPositionLosses());
    m_.wcdmaBestRawY = bestRawRow;
    for (int r = 0; r < 5; ++r) {
      m_.wcdmaPositionLosses().push_back(rows[r].loss());
      log_.line(doubleToString(r + 1) + column + "=" + streamNumber(rows[r].rxLoss) + "," +
                streamNumber(rows[r].txLoss));
    }
    return finish("");
  }

  bool noColumn() {
    m_.CONTINUEEVENT("Test Not Possible");
    if (m_.rows().finderNoPositionFails) {
      m_.SENDRESULTEVENT("Position Finder,,,,,FAIL");
      ++m_.Sv_Pfc;
    }
    return fail();
  }

  // Release and, with a chosen position, the prompt to set the slider there.
  bool finish(const std::string& position) {
    log_.close();
    progressStep(m_, 0, "Terminating");
    if (s_.tdscdma)
      tdscdma::svTDTerminateLoopbackByNB(m_);
    else
      m_.svTerminateLoopbackByNB();
    progressStep(m_, 0, "Unregister UE");
    m_.unregisterUe();
    if (!s_.tdscdma) m_.sendSCPICmd(":CONF:CSYS NONe");
    if (!position.empty())
      m_.CONTINUEEVENT("Please, \nset slider to position\n" + position +
                       "\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
    m_.svCheckSystemError(results_);
    return true;
  }

  MT610& m_;
  const Shape& s_;
  const FinderKind kind_;
  std::vector<BandEntry> bands_;
  double nominalPower_ = 0.0;
  vs results_;
  PositionLog log_;
};

}  // namespace radiofinder

bool wcdmaPositionFinder(MT610& m, const std::string& setupText, FinderKind kind) {
  return radiofinder::Finder(m, radiofinder::kWcdma, kind).run(setupText);
}

bool tdscdmaPositionFinder(MT610& m, const std::string& setupText) {
  return radiofinder::Finder(m, radiofinder::kTdscdma, FinderKind::Full).run(setupText);
}

}  // namespace coupling
