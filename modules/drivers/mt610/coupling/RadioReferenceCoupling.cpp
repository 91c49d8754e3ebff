// The WCDMA and TD-SCDMA reference coupling: one engine over a table of the technology's commands.
// With the reference phone on a test loopback (or a WCDMA speech call), the phone is forced to its
// class maximum at the low, mid and high channel of the band (uplink loss against the nominal
// power), then the RSCP it reports is compared with the pilot power sent (downlink loss). The six
// losses go to couplingText as a downlink and an uplink key line. Measurements of one technology
// can be chained: the connection stays up for the next band.
#include <string>

#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"

namespace coupling {
namespace radioref {

// Both tables below fill this struct by position, and most fields are plain text pointers, so two
// swapped entries still compile. Keep the order here and in the two tables the same when adding a
// field.
struct Shape {
  bool tdscdma;
  const char* name;  // in the start log line and the loss log lines
  const char* registration;
  const char* ueInfo;
  const char* classPrompt;
  // The answer is read as a number, and measureChannel tests one bit of it before each channel.
  const char* condition;
  const char* meanPower;
  const char* forceNone;
  const char* rscp;
  const char* pilot;
  const char* connectTimeout;
  bool waitBeforeSettling;  // the settling queries start with a wait too
};

const Shape kWcdma = {false,
                      "WCDMA",
                      ":CALL:WCDMa:UE:REGistration?",
                      ":CALL:WCDMa:UE:IMEIsv?;POWC?",
                      "Please enter WCDMA Power Class of the tested mobile: ",
                      ":STATus:OPERation:SIGNalling:WCDMA:CONDition?",
                      ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 10",
                      ":CALL:WCDMa:POWER:ULTArget:Force NONE",
                      ":MEASure:WCDMa:ARRay:UEReport:CPICh:RSCP? 1",
                      ":CONF:WCDMa:NB:LEV:CPIC?",
                      "60",
                      true};

// Besides the command texts, this table differs in timing: the connection timeout is 120 instead
// of 60, and settling starts without a wait.
const Shape kTdscdma = {true,
                        "TDSCDMA",
                        ":CALL:TDSCdma:UE:REGistration?",
                        ":CALL:TDSCdma:UE:IMEIsv?;POWC?",
                        "Please enter TDSCDMA Power Class of the tested mobile: ",
                        ":STATus:OPERation:SIGNalling:WCDMa:CONDition?",
                        ":MEASure:TDSCdma:ARRay:RFTX:POWer:MEAN? 10",
                        ":CALL:TDSCdma:POWER:ULTArget:Force NONE",
                        ":MEASure:TDSCdma:ARRay:UEReport:PCCPch:RSCP? 1",
                        ":CONF:TDSCdma:NB:LEV:PCCPch?",
                        "120",
                        false};

// One object serves one band and is then discarded. What must outlast it for a chained band,
// namely the power class, the continued flag and the losses, is kept in the MT610 object.
class Measurement {
 public:
  Measurement(MT610& m, const Shape& shape) : m_(m), s_(shape) {}

  void run(std::string& imei) {
    if (!clearStop()) return;
    const int band = s_.tdscdma ? m_.tdscdmaBand : m_.WCDMA_Band;
    m_.logMessage(std::string(">>Starting CPL measurement (") + s_.name + ",Band " + doubleToString(band) + ")<<");
    readBand(band);
    // A reference, so the assignments at the end of run change the main program's own flag. 0
    // means this band starts from a reset instrument and an unregistered phone; any other value
    // means the previous band left its connection up.
    int& continued = s_.tdscdma ? m_.tdscdmaCplContinued : m_.wcdmaCplContinued;

    if (continued == 0) {
      event(5, "Initialize");
      m_.svReset();
      raise();
      event(20, "Initialize");
      network();
      event(80, "Initialize");
    } else {
      raise();
      // A chained band normally keeps the network set-up of the band before it, and only this
      // switch has it set up again, without a reset.
      if (m_.cplRenewNetwork != 0) {
        event(20, "Initialize");
        network();
        event(80, "Initialize");
      }
    }
    // Registration takes place on the mid channel. In a chained run this same call moves the cell
    // to the new band.
    configChannel(-50.0, -35.0, 1);
    event(100, "Initialize");
    // The ordering changes only ul_ and dl_. TD-SCDMA uses the same function for both arrays, so
    // that each index still holds one channel for both directions.
    orderUplinkChannels(ul_);
    if (s_.tdscdma)
      orderUplinkChannels(dl_);
    else
      orderDownlinkChannels(dl_);

    if (continued == 0) {
      // The instrument's coupling correction must be off, because corrected readings would no
      // longer show the full loss of the path.
      m_.sendSCPICmd(":CONF:COUP:STAT OFF");
      raise();
      event(0, "Register UE");
      registerPhone();
      if (m_.sendSCPIAsk(s_.registration).find("YES") == std::string::npos) return;
      // Asked only for the first band of a chain; later bands compute their nominal power from the
      // PwrClass stored here.
      powerClass(imei);
      m_.CONTINUEEVENT(
          getSpecialUserEntry("InformationBoxes", "Shield Box Closed", "Please ensure the Shield Box is closed"));
    } else {
      // Needed again only if the network was set up anew; otherwise the state set for the first
      // band is relied on.
      if (m_.cplRenewNetwork != 0) m_.sendSCPICmd(":CONF:COUP:STAT OFF");
      raise();
    }
    if (!connection(imei)) return;

    event(0, " ");
    gsm::pause(1000);
    const double nominal = s_.tdscdma ? tdscdmaNominalPower(m_.PwrClass) : wcdmaNominalPower(m_.PwrClass);
    // Brings the cell to the low channel, whichever channel the connection was made on: mid
    // normally, high after the second WCDMA try.
    configChannel(-50.0, -35.0, 0);
    settle();
    // A stop or a failed channel returns before the key lines, so couplingText receives losses
    // only when all three channels were measured.
    for (int i = 0; i < 3; ++i)
      if (runhooks::stopRequested() || !measureChannel(i, nominal)) return;

    raise();
    const int keyBand = band;
    // The downlink line comes first although its losses lie in the second half of the array, hence
    // the offset of 3.
    m_.couplingText += keyLine(s_.tdscdma ? tdscdmaKey(true, keyBand) : wcdmaKey(true, keyBand), losses() + 3);
    m_.couplingText += keyLine(s_.tdscdma ? tdscdmaKey(false, keyBand) : wcdmaKey(false, keyBand), losses());
    const int keep = s_.tdscdma ? m_.tdscdmaCplKeepConnection : m_.wcdmaCplKeepConnection;
    // Only the value 1 keeps the phone connected. On release the order matters: the connection
    // ends, the phone unregisters while the cell is still there, and the cell system is switched
    // off last.
    if (keep != 1) {
      event(0, "Terminating");
      if (s_.tdscdma)
        tdscdma::svTDTerminateLoopbackByNB(m_);
      else
        m_.svTerminateLoopbackByNB();
      event(0, "Unregister UE");
      m_.unregisterUe();
      m_.sendSCPICmd(":CONF:CSYS NONe");
      event(0, " ");
      continued = 0;
    } else {
      continued = 1;
    }
  }

 private:
  bool clearStop() { return clearStopForCoupling(m_); }
  // A completed measurement makes six steps on either path: two during set-up, one for each of the
  // three channels and one at the end. A new early branch must keep that count or the progress
  // will drift.
  void raise() { m_.autoCouplingProgress() += m_.autoCouplingStep(); }
  void event(int stage, const std::string& caption) { progressEvent(m_, stage, caption); }
  // Six values: 0 to 2 are uplink and 3 to 5 downlink, both in measuring order.
  double* losses() { return s_.tdscdma ? m_.tdscdmaReferenceLoss() : m_.wcdmaReferenceLoss(); }

  // The band's channels (low, mid, high per direction) and splitter losses.
  void readBand(int band) {
    // An unknown band falls back to table entry 0 with no splitter loss. TD-SCDMA has one splitter
    // value per band: band 34 reads channel entry 2 and splitter index 28 + 1 = 29.
    if (s_.tdscdma) {
      const bool known = band >= 33 && band <= 40;
      const int e = known ? band - 32 : 0;
      ul_[0] = dl_[0] = m_.TdscdmaLowChannel[e];
      ul_[1] = dl_[1] = m_.TdscdmaMidChannel[e];
      ul_[2] = dl_[2] = m_.TdscdmaHighChannel[e];
      splitterUl_ = splitterDl_ = known ? m_.splitterLosses[28 + (band - 33)] : 0.0;
    } else {
      const bool known = band >= 1 && band <= 10;
      const int b = known ? band : 0;
      ul_[0] = m_.WcdmaUlLowChannel[b], ul_[1] = m_.WcdmaUlMidChannel[b], ul_[2] = m_.WcdmaUlHighChannel[b];
      dl_[0] = m_.WcdmaDlLowChannel[b], dl_[1] = m_.WcdmaDlMidChannel[b], dl_[2] = m_.WcdmaDlHighChannel[b];
      // WCDMA has a pair of splitter values per band, uplink then downlink: band 1 uses indexes 8
      // and 9, band 10 uses 26 and 27, just below the TD-SCDMA values that start at 28.
      splitterUl_ = known ? m_.splitterLosses[8 + 2 * (band - 1)] : 0.0;
      splitterDl_ = known ? m_.splitterLosses[9 + 2 * (band - 1)] : 0.0;
    }
    // Copied before run orders the arrays, so that configChannel can still address low, mid and
    // high by index.
    for (int i = 0; i < 3; ++i) tableUl_[i] = ul_[i], tableDl_[i] = dl_[i];
  }

  void network() {
    if (s_.tdscdma)
      m_.svTDScdmaNetwork(results_);
    else
      m_.svWcdmaNetwork(results_);
  }
  // The cell on a channel of the band's table as the main program stored it (0 low, 1 mid, 2 high).
  void configChannel(double level, double power, int index) {
    configOn(level, power, tableUl_[index], tableDl_[index]);
  }
  void configOn(double level, double power, double ul, double dl) {
    if (s_.tdscdma)
      m_.svConfigTChannel(level, power, ul, results_);
    else
      m_.svConfigWChannel(level, power, ul, dl, results_);
  }
  void registerPhone() {
    if (s_.tdscdma)
      tdscdma::registerTDUe(m_, 120, results_);
    else
      m_.registerUe(120, results_);
  }
  int connect() {
    if (s_.tdscdma) return tdscdma::svEstablishTDLoopbackByNB(m_, s_.connectTimeout, results_);
    // A speech call takes precedence over loopback mode 1, and the ordinary loopback is used when
    // neither is set. TD-SCDMA ignores both switches. A result of 0 means no connection.
    if (m_.wcdmaSpeechCallMode != 0) return m_.svEstablishCallByNB(s_.connectTimeout, results_);
    if (m_.wcdmaLoopbackMode1 != 0) return m_.svEstablishLoopback1CallByNB(s_.connectTimeout, results_);
    return m_.svEstablishLoopbackByNB(s_.connectTimeout, results_);
  }

  void powerClass(std::string& imei) {
    m_.logMessage("Get_UE_INFO()");
    vs fields;
    tokenize(m_.sendSCPIAsk(s_.ueInfo), ";", fields);
    std::string classText;
    // With fewer than two fields in the answer, imei and PwrClass keep their earlier values, and
    // no class line is written unless the technician is asked below.
    if (fields.size() >= 2) {
      imei = fields[0];
      classText = fields[1];
      m_.PwrClass = gsm::truncated(stringToDouble(classText, 0));
    }
    const std::string error = m_.sendSCPIAsk(":System:Error?");
    // The technician chooses when the error queue reports -4396 or the class is 0, which is also
    // what a class text that reads as 0 gives.
    if (error.find("-4396") != std::string::npos || m_.PwrClass == 0) {
      std::string chosen;
      m_.LISTBOXENTRYEVENT(s_.classPrompt, "1~2~3~4", &chosen);
      m_.PwrClass = gsm::truncated(stringToDouble(chosen, 0));
      m_.couplingText += "UEPWRCLS=" + chosen + "\n";
    } else if (!classText.empty()) {
      m_.couplingText += "UEPWRCLS=" + classText + "\n";
    }
  }

  // The connection, once more with loopback authentication on; false ends the measurement.
  bool connection(std::string& imei) {
    event(0, "Loopback");
    m_.callState = connect();
    if (m_.callState != 0) return true;
    // TD-SCDMA repeats the connection on the same cell with authentication on, without a new
    // registration.
    if (s_.tdscdma) {
      m_.sendSCPICmd(":CONF:TDSCdma:NB:LOOP:AUTH ON");
      if (!clearStop()) return false;
      m_.callState = connect();
      if (m_.callState == 0) return false;
      m_.loopbackAuthentication() = true;
      return true;
    }
    // WCDMA: registration cleared, network and cell set up again on the high channel.
    m_.sendSCPICmd(":CALL:WCDMa:UE:REGistration:CLEar");
    m_.sendSCPIAsk(":CALL:WCDMa:UE:REGistration?");
    if (!clearStop()) return false;
    m_.sendSCPICmd(":CONF:CSYS NONe");
    // The reset discards the cell set-up, so network, channel and registration must all be
    // repeated, in this order, before authentication is switched on and the connection tried
    // again.
    m_.svReset();
    m_.svWcdmaNetwork(results_);
    configChannel(-50.0, -35.0, 2);
    m_.registerUe(120, results_);
    if (m_.sendSCPIAsk(s_.registration).find("YES") == std::string::npos) return false;
    m_.sendSCPICmd(":CONF:WCDM:NB:LOOP:AUTH ON");
    m_.sendSCPIAsk(":CONF:WCDM:NB:LOOP:AUTH?");
    if (!clearStop()) return false;
    m_.callState = connect();
    if (m_.callState == 0) {
      // The caller's imei is emptied only when this second WCDMA attempt fails; the other failures
      // leave it as it is.
      imei.clear();
      return false;
    }
    m_.loopbackAuthentication() = true;
    m_.couplingText += "AUTHENTICATION = ON\n";
    return true;
  }

  // Settling queries whose answers are not used.
  void settle() {
    if (s_.waitBeforeSettling) gsm::pause(100);
    for (const char* query : {s_.meanPower, "CALC:MAV?", s_.rscp}) {
      // A stop only leaves this loop; run checks for it again before the first channel.
      if (runhooks::stopRequested()) break;
      m_.sendSCPIAsk(query);
      gsm::pause(100);
    }
  }

  bool measureChannel(int i, double nominal) {
    const double u = ul_[i];
    const double d = dl_[i];
    const std::string caption = "UL " + doubleToFixedString(u, 0);
    // The bit of value 8 must be set in the answer: 12 lets the channel go on, while 4 sets
    // stopFlag and ends the measurement.
    if ((gsm::truncated(stringToDouble(m_.sendSCPIAsk(s_.condition), 0)) & 8) == 0) {
      m_.stopFlag = true;
      return false;
    }
    raise();
    event(0, caption);
    // The target power is the nominal power of the class, so the difference to the power measured
    // is the uplink loss.
    configOn(-70.0, nominal, u, d);
    if (m_.stopFlag) return false;
    event(33, caption);
    gsm::pause(2000);
    // This answer is checked only for the invalid mark -9999; the value used comes from CALC:MAV?
    // below. There is no substitute for a lost uplink reading, so it ends the measurement.
    if (m_.sendSCPIAsk(s_.meanPower).find("-9999") != std::string::npos) {
      m_.stopFlag = true;
      return false;
    }
    m_.sendSCPICmd(s_.forceNone);
    // The query is answered only once the preceding command is complete, so the average is not
    // read while the power forcing is still being released.
    m_.sendSCPIAsk("*OPC?");
    const double tx = stringToDouble(m_.sendSCPIAsk("CALC:MAV?"), 0);
    double unclamped = 0.0;
    const double ulLoss = uplinkLoss(nominal, tx, splitterUl_, &unclamped);
    const std::string prefix = std::string("CPL_") + s_.name + "_measWcdma:: ";
    m_.logMessage(prefix + "UL Loss with Splitter Loss" + doubleToString(unclamped));
    event(66, caption);
    m_.SENDRESULTEVENT("UL,,," + doubleToFixedString(u, 0) + ",dB");
    // Stored as returned; the rounding to one decimal applies only to the result event.
    losses()[i] = ulLoss;
    event(66, caption);
    m_.SENDRESULTEVENT("UL,,," + doubleToFixedString(ulLoss, 1) + ",dB");

    // For the downlink the phone no longer needs full power, so the target drops to -35 while the
    // cell level stays at -70, the level also passed to downlinkLoss.
    configOn(-70.0, -35.0, u, d);
    const std::string answer = m_.sendSCPIAsk(s_.rscp);
    const double rscp = stringToDouble(answer, 0);
    // Unlike a lost uplink reading, a lost RSCP report does not stop the measurement. Each of
    // these queries takes one entry from the error queue before svCheckSystemError runs.
    if (answer.find("-9999") != std::string::npos) {
      m_.sendSCPIAsk(":System:Error?");
      m_.sendSCPIAsk(":System:Error?");
    }
    event(100, caption);
    const double pilot = stringToDouble(m_.sendSCPIAsk(s_.pilot), 0);
    // This also runs on an invalid report: the log then shows a figure computed from -9999, but
    // the result is not stored.
    const double dlLoss = downlinkLoss(-70.0, pilot, rscp, splitterDl_, &unclamped);
    m_.logMessage(prefix + "DL Loss with Splitter Loss" + doubleToString(unclamped));
    // Without a valid report the downlink takes the uplink loss.
    losses()[3 + i] = rscp == -9999.0 ? ulLoss : dlLoss;
    m_.svCheckSystemError(results_);
    // Read after svCheckSystemError, so a stop set at any point during this channel ends the run
    // even though its two losses are already stored.
    return !m_.stopFlag;
  }

  MT610& m_;
  const Shape& s_;
  // ul_[i] and dl_[i] are set together on the cell, so the two arrays must be ordered to match.
  double ul_[3] = {}, dl_[3] = {};            // measuring order
  double tableUl_[3] = {}, tableDl_[3] = {};  // as the main program stored them
  double splitterUl_ = 0.0, splitterDl_ = 0.0;
  vs results_;
};

}  // namespace radioref

// imei is both input and output: it is filled when the phone's information is read for the first
// band, and a chained call normally leaves it alone.
void wcdmaReferenceCoupling(MT610& m, std::string& imei) { radioref::Measurement(m, radioref::kWcdma).run(imei); }

void tdscdmaReferenceCoupling(MT610& m, std::string& imei) { radioref::Measurement(m, radioref::kTdscdma).run(imei); }

}  // namespace coupling
