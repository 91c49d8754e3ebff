// CDMA and EV-DO coupling losses from the user file MPCUSER.DAT: the record of the running subgroup
// is read, corrected by the configured offsets and splitter losses, and sent to the instrument as
// the frequency/loss table "User_cpl".
#include <fstream>

#include "DriverUtils.h"
#include "MT610.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"

namespace {

using Array = double (CommonTechnology::*)[3];
using Channel = double CommonTechnology::*;

struct Technology {
  Array rx, tx;
  Channel low, mid, high;
};

// One band of the table, in the order the table lists them; offset is the index into
// cdmaCouplingOffsets, uplink/downlink the indices into cdmaSplitterLosses.
struct Band {
  double frequencyCode;
  double duplexMHz;
  int offset;
  int uplink, downlink;
  Technology cdma, evdo;
  double rememberValue;
};

#define CT(name) &CommonTechnology::name
const Band kBands[] = {
    {1,
     45,
     0,
     0,
     1,
     {CT(RXUS800), CT(TXUS800), CT(EvUsCellularLowChannel), CT(EvUsCellularMidChannel), CT(EvUsCellularHighChannel)},
     {CT(EVDORX_US800), CT(EVDOTX_US800), CT(EvEVDOUSCellularLowChannel), CT(EvEVDOUSCellularMidChannel),
      CT(EvEVDOUSCellularHighChannel)},
     4},
    {2,
     80,
     1,
     2,
     3,
     {CT(RXUSPCS), CT(TXUSPCS), CT(EvUspcsLowChannel), CT(EvUspcsMidChannel), CT(EvUspcsHighChannel)},
     {CT(EVDORX_USPCS), CT(EVDOTX_USPCS), CT(EvEVDOUSPCSLowChannel), CT(EvEVDOUSPCSMidchannel),
      CT(EvEVDOUSPCSHighChannel)},
     4},
    {3,
     90,
     2,
     4,
     5,
     {CT(RXKPCS), CT(TXKPCS), CT(EvKoreanPcsLowChannel), CT(EvKoreanPcsMidChannel), CT(EvKoreanPcsHighChannel)},
     {CT(EVDORX_KPCS), CT(EVDOTX_KPCS), CT(EvEVDOKoreanPCSLowChannel), CT(EvEVDOKoreanPCSMidChannel),
      CT(EvEVDOKoreanPCSHighChannel)},
     3},
    {5,
     10,
     3,
     6,
     7,
     {CT(RXNMT450), CT(TXNMT450), CT(Ev450LowChannel), CT(Ev450MidChannel), CT(Ev450HighChannel)},
     {CT(EVDORX_NMT450), CT(EVDOTX_NMT450), CT(EvEVDO450LowChannel), CT(EvEVDO450MidChannel), CT(EvEVDO450HighChannel)},
     5},
    {6,
     400,
     4,
     10,
     11,
     {CT(RXAWS), CT(TXAWS), CT(EvAwsLowChannel), CT(EvAwsMidChannel), CT(EvAwsHighChannel)},
     {CT(EVDORX_AWS), CT(EVDOTX_AWS), CT(EvEVDOAwsLowChannel), CT(EvEVDOAwsMidChannel), CT(EvEVDOAwsHighChannel)},
     6},
    {7,
     190,
     5,
     8,
     9,
     {CT(RXIMT2000), CT(TXIMT2000), CT(EvIMT2000LowChannel), CT(EvIMT2000MidChannel), CT(EvIMT2000HighChannel)},
     {CT(EVDORX_IMT2000), CT(EVDOTX_IMT2000), CT(EvEVDOIMT2000LowChannel), CT(EvEVDOIMT2000MidChannel),
      CT(EvEVDOIMT2000HighChannel)},
     7},
};
#undef CT

// Whether the model knows the band class of a table block (by its frequency code).
bool modelHasBand(const MT610& m, const Band& band) {
  for (const CdmaBandRow& row : m.profile().cdmaBands)
    if (row.frequencyCode == band.frequencyCode) return true;
  return false;
}

}  // namespace

void MT610::evCdmaUserCplData(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaUserCplData", [&] {
    couplerPictureText2.clear();
    couplerPictureText1.clear();
    const std::string cplDb = getModuleDirectory() + "Data\\CPL_DB\\";
    if (!fileExists(cplDb, "MPCUSER.DAT")) {
      setCurrentDir(cplDb);
      const std::string hyphens(69, '-');
      std::string header = "[REMARKS]\r\nA = " + hyphens +
                           "\r\nB = Mobile property file for use with the different couplers.\r\n"
                           "C = Please be careful if editing entries here.\r\n"
                           "D = Read the appropriate application note first.\r\nG = " +
                           hyphens + "\r\nH = File : MPCUSER.DAT\r\nX = " + hyphens + "\r\n";
      // A file that cannot be created is left out; the main program then finds no record.
      platform::FileWriteStream out(platform::resolvePath(cplDb + "MPCUSER.DAT"), std::ios::binary);
      if (out) out << header;
    }
    setCurrentDir(getModuleDirectory());
    phoneDbFile = "MPCUSER.DAT";
    std::string answer;
    GETMSPARAMEVENT("MPCUSER.DAT", "[" + Subgroup + "]", "User", &answer, Group);
    std::vector<std::string> fields;
    tokenize(answer, ";", fields);
    if (fields.size() >= 2) lastPhoneType = fields[1];
    if (fields.size() >= 3) lastCoupPos = fields[2];

    phoneDbFile = "xxx.1";
    getMobileParameter(removeSpaces(Subgroup));

    if (displayPhoneRecognition != 0 && (displayPhoneRecognition == 1 || lastCoupPos != CoupPos)) {
      couplerPictureText1 = Group + " " + Subgroup;
      svCouplerPos();
    }

    bool anyReceiveLoss = false;
    for (const Band& band : kBands)
      for (int i = 0; i < 3 && modelHasBand(*this, band); ++i)
        anyReceiveLoss = anyReceiveLoss || (this->*band.cdma.rx)[i] != 0.0 || (this->*band.evdo.rx)[i] != 0.0;
    if (!anyReceiveLoss) messageNoCdmaCpl(results);

    rememberCoupling(0.0);

    // The splitter losses count only on models whose table takes them.
    auto splitter = [&](int index) { return rows().userCouplingSplitterLoss ? cdmaSplitterLosses[index] : 0.0; };
    for (const Band& band : kBands) {
      if (!modelHasBand(*this, band)) continue;
      const double offset = cdmaCouplingOffsets[band.offset];
      for (int i = 0; i < 3; ++i) {
        for (const Technology* tech : {&band.cdma, &band.evdo}) {
          (this->*tech->rx)[i] += offset + splitter(band.downlink);
          (this->*tech->tx)[i] += offset + splitter(band.uplink);
        }
      }
    }

    std::string table = "User_cpl";
    for (const Band& band : kBands) {
      if (!modelHasBand(*this, band)) continue;
      const double rxBase = cdmaCouplingOffsets[band.offset] + splitter(band.downlink);
      for (const Technology* tech : {&band.cdma, &band.evdo}) {
        const double* rx = this->*tech->rx;
        const double* tx = this->*tech->tx;
        if (rx[0] == rxBase && rx[1] == rxBase && rx[2] == rxBase) continue;
        const double channels[3] = {this->*tech->low, this->*tech->mid, this->*tech->high};
        double f[3];
        for (int i = 0; i < 3; ++i) f[i] = evFreqOfCdmaTch(band.frequencyCode, channels[i]);
        for (int i = 0; i < 3; ++i) table += "," + doubleToString(f[i]) + "," + doubleToString(tx[i]);
        for (int i = 0; i < 3; ++i) table += "," + doubleToString(f[i] + band.duplexMHz) + "," + doubleToString(rx[i]);
        rememberCoupling(band.rememberValue);
      }
    }

    if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
    sendSCPICmd("CONFigure:COUPloss:DATA " + table);
    sendSCPICmd("CONFigure:COUPloss:STATe ON");
    // An empty error queue clears stopFlag; a stop the operator asked for above must survive it.
    const bool stopRequested = stopFlag;
    ClearSysErrors(results);
    if (stopRequested) stopFlag = true;
  });
}

void MT610::messageNoCdmaCpl(vs& results) {
  const std::string question =
      Subgroup + getSpecialUserEntry("DecisionBoxes", "CDMA NO CPL",
                                     "* For the requested Subgroup entry * no coupling data is available.* Please "
                                     "calculate the coupling factors * for this mobile with the Model Editor. * Do "
                                     "you want to stop the test? * Press 'YES' to stop * or 'NO' to continue with "
                                     "default coupling loss compensation.");
  const int answer = DECISIONEVENT(question);
  if (answer == 1) {
    // The failure is recorded before the release, so that a release that fails cannot lose it.
    recordNoCouplingValues("No Coupling Values", "ERR: No coupling values");
    if (Sv_network_type == "CDMA") {
      evCdmaRelByBS(results);
    } else if (Sv_network_type == "EVDO") {
      evdoCloseConnect("DEF", results);
      evdoCloseSession("", results);
    }
    svReset();
    TESTOVEREVENT();
  } else if (answer == 2) {
    for (Array a : {&CommonTechnology::RXUS800, &CommonTechnology::TXUS800, &CommonTechnology::RXUSPCS,
                    &CommonTechnology::TXUSPCS, &CommonTechnology::RXKPCS, &CommonTechnology::TXKPCS,
                    &CommonTechnology::RXNMT450, &CommonTechnology::TXNMT450, &CommonTechnology::RXAWS,
                    &CommonTechnology::TXAWS, &CommonTechnology::RXIMT2000, &CommonTechnology::TXIMT2000})
      for (double& v : this->*a) v = 18.0;
    CoupPos = "default";
    logMessage("Setting default coupling values");
  }
}
