// The session's settings: minimum specifications, request and response parameters, the report's
// front page, the simulated stations, and the records a script adds by hand.
#include <mutex>

#include "pdrecords.h"
#include "pdstack.h"

namespace pdstack {

namespace {

// Guards the table returned by factories(). It is a function-local static, so it is built on first
// use and is ready even for a caller that runs during static initialisation.
std::mutex& factoryLock() {
  static std::mutex lock;
  return lock;
}
// Hands out a reference to the one shared table, so callers hold factoryLock() for as long as they
// use it.
std::array<ReportAdapterFactory, kReportKinds>& factories() {
  // The lambda runs once, on the first call, and fills each kind with its default, so a lookup
  // works before any factory has been set.
  static std::array<ReportAdapterFactory, kReportKinds> table = [] {
    std::array<ReportAdapterFactory, kReportKinds> defaults;
    for (int k = 0; k < kReportKinds; ++k) defaults[k] = defaultReportAdapterFactory(static_cast<ReportKind>(k));
    return defaults;
  }();
  return table;
}

}  // namespace

void setReportAdapterFactory(ReportKind kind, ReportAdapterFactory factory) {
  std::lock_guard<std::mutex> lock(factoryLock());
  factories()[static_cast<int>(kind)] = std::move(factory);
}

// Returns a copy made while the lock is still held. The caller can then run the factory without
// the lock, and a later replacement does not affect the copy.
ReportAdapterFactory reportAdapterFactory(ReportKind kind) {
  std::lock_guard<std::mutex> lock(factoryLock());
  return factories()[static_cast<int>(kind)];
}

// Checks value against the row for name and throws that row's code when it lies outside. Both
// bounds are inclusive: MaxNumRecord accepts 100 and 250, while 99 throws error 20. A name without
// a row passes with any value.
void PdStack::ValidateParameter(const std::string& name, unsigned value) {
  CheckAlive();
  struct Range {
    const char* name;
    unsigned low, high;
    int code;
  };
  static const Range ranges[] = {{"MaxNumRecord", 100, 250, 20}, {"MinNumRecord", 45, 100, 21}, {"T2", 1, 50000, 70}};
  for (const Range& r : ranges)
    if (name == r.name && (value < r.low || value > r.high)) throw error(r.code);
}

// Validation comes first, so a rejected value leaves the old maximum and its flag as they were.
// The two ranges meet at 100, so a minimum and maximum set through these setters can never cross.
void PdStack::SetMaxRecordNum(unsigned value) {
  ValidateParameter("MaxNumRecord", value);
  maxRecordNum = static_cast<int>(value);
  maxRecordNumSet = true;
}

void PdStack::SetMinRecordNum(unsigned value) {
  ValidateParameter("MinNumRecord", value);
  minRecordNum = static_cast<int>(value);
  minRecordNumSet = true;
}

void PdStack::SetScenarioPath(const std::string& path) {
  CheckAlive();
  scenarioFolder = path;
  scenarioPathSet = 1;
}

void PdStack::SetMinSpecMSInfo(unsigned t1) {
  ValidateParameter("T1", t1);
  T1 = static_cast<int>(t1);
  // T1 is kept twice, as an integer and in slot 13 of minSpec, and the two must change together.
  minSpec[13] = static_cast<float>(t1);
  msInfoSpecSet = true;
}

// Fills the minSpec slots that SetMinSpecProvidePilotPhase also uses (0 to 7, 9 to 12 and 14), so
// the later of the two calls determines their contents. Slot 8 is left untouched by both.
void PdStack::SetMinSpecProvidePseudoRange(int n, int t2, float code1r, float code2r, float code1a, float code2a,
                                           int dpr1, int dpr2, float cno1, float cno2, float deltaT, int r1, int r2) {
  // A negative t2 turns into a very large unsigned number, so -1 becomes 4294967295 and fails the
  // upper bound with error 70.
  ValidateParameter("T2", static_cast<unsigned>(t2));
  // The order here is the slot order, not the parameter order: the code1a and code2a values go
  // before code1r and code2r.
  const float values[] = {code1a, code2a, code1r, code2r, float(dpr1), float(dpr2), cno1, cno2};
  for (int i = 0; i < 8; ++i) minSpec[i] = values[i];
  minSpec[9] = deltaT;
  minSpec[10] = static_cast<float>(r1);
  minSpec[11] = static_cast<float>(r2);
  minSpec[12] = static_cast<float>(n);
  minSpec[14] = static_cast<float>(t2);
  T2 = t2;
  pseudoRangeSpecSet = true;
}

// Uses its own slots 15 to 17, but slot 14 and T2 are shared with the other two minimum
// specifications, so the last call sets the t2 for all three.
void PdStack::SetMinSpecLocationResp(int n, int t2, int latlong1, int latlong2) {
  ValidateParameter("T2", static_cast<unsigned>(t2));
  minSpec[14] = static_cast<float>(t2);
  minSpec[15] = static_cast<float>(n);
  minSpec[16] = static_cast<float>(latlong1);
  minSpec[17] = static_cast<float>(latlong2);
  T2 = t2;
  locationRespSpecSet = true;
}

void PdStack::SetMinSpecProvidePilotPhase(int n, int t2, float pnphase1, float pnphase2, float rxpwr1, float rxpwr2,
                                          float refps1, float refps2, float ps1, float ps2, float deltaT, int r1,
                                          int r2) {
  ValidateParameter("T2", static_cast<unsigned>(t2));
  // The slot order again differs from the parameters: refps1 and refps2 land in slots 2 and 3,
  // ahead of the rxpwr values in 4 and 5.
  const float values[] = {pnphase1, pnphase2, refps1, refps2, rxpwr1, rxpwr2, ps1, ps2};
  for (int i = 0; i < 8; ++i) minSpec[i] = values[i];
  minSpec[9] = deltaT;
  minSpec[10] = static_cast<float>(r1);
  minSpec[11] = static_cast<float>(r2);
  minSpec[12] = static_cast<float>(n);
  minSpec[14] = static_cast<float>(t2);
  T2 = t2;
  pilotPhaseSpecSet = true;
}

namespace {
// One value with its inclusive upper bound and the error code to throw; the lower bound is always
// 0.
struct Check {
  int value, high, code;
};
// Throws at the first failing entry, so with several bad values the list order decides which code
// is reported. Callers run it before storing anything, which keeps a rejected call from changing
// part of a record.
void checkAll(PdStack& stack, std::initializer_list<Check> checks) {
  for (const Check& c : checks)
    if (c.value < 0 || c.value > c.high) throw stack.error(c.code);
}
}  // namespace

void PdStack::SetReqPseudoRangeMsgParams(int prefRespQual, int nFixes, int tBetw, int offsetReq) {
  CheckAlive();
  checkAll(*this, {{nFixes, 255, 47}, {offsetReq, 1, 41}, {prefRespQual, 7, 45}, {tBetw, 255, 46}});
  // The limits checked above match the field widths: 7 is the largest value for 3 bits, 255 for 8
  // bits and 1 for a single bit.
  pseudoRangeReq.PREF_RESP_QUAL = intToBits(prefRespQual, 3);
  pseudoRangeReq.NUM_FIXES = intToBits(nFixes, 8);
  pseudoRangeReq.T_BETW_FIXES = intToBits(tBetw, 8);
  pseudoRangeReq.OFFSET_REQ = intToBits(offsetReq, 1);
  numFixes = nFixes;
  tBetwFixes = tBetw;
}

void PdStack::SetReqPilotPhaseParams(int prefRespQual, int nFixes, int tBetw, int offsetReq, int desiPilPhRes) {
  CheckAlive();
  checkAll(*this,
           {{desiPilPhRes, 1, 39}, {nFixes, 255, 40}, {offsetReq, 1, 41}, {prefRespQual, 7, 45}, {tBetw, 255, 46}});
  pilotPhaseReq.PREF_RESP_QUAL = intToBits(prefRespQual, 3);
  pilotPhaseReq.NUM_FIXES = intToBits(nFixes, 8);
  pilotPhaseReq.T_BETW_FIXES = intToBits(tBetw, 8);
  pilotPhaseReq.OFFSET_REQ = intToBits(offsetReq, 1);
  pilotPhaseReq.DESI_PIL_PH_RES = intToBits(desiPilPhRes, 1);
}

void PdStack::SetReqLocationRespParams(int prefRespQual, int nFixes, int tBetw, int heightReq, int clkCorGpsReq,
                                       int velocityReq) {
  CheckAlive();
  checkAll(*this, {{prefRespQual, 7, 45},
                   {nFixes, 255, 40},
                   {heightReq, 1, 44},
                   {clkCorGpsReq, 1, 43},
                   {tBetw, 255, 46},
                   {velocityReq, 1, 42}});
  locationRespReq.PREF_RESP_QUAL = intToBits(prefRespQual, 3);
  locationRespReq.NUM_FIXES = intToBits(nFixes, 8);
  locationRespReq.T_BETW_FIXES = intToBits(tBetw, 8);
  locationRespReq.HEIGHT_REQ = intToBits(heightReq, 1);
  locationRespReq.CLK_COR_GPS_REQ = intToBits(clkCorGpsReq, 1);
  locationRespReq.VELOCITY_REQ = intToBits(velocityReq, 1);
}

void PdStack::SetRespAcquisitionAssistanceRespMsgParams(int pilotPn, int doppIncl, int addDoppIncl, int codePhParIncl,
                                                        int azElIncl, float doppWin, float svCodePhWin) {
  CheckAlive();
  // Tested before the record is created, so a rejected pilot leaves acquisitionParams unchanged.
  // 510 is accepted and 511 throws error 37.
  if (pilotPn < 0 || pilotPn > 510) throw error(37);
  // Created on the first call only; later calls overwrite the same object.
  if (!acquisitionParams) acquisitionParams = std::make_unique<IS801_AcquisitionParams>();
  acquisitionParams->PILOT_PN = intToBits(pilotPn, 10);
  acquisitionParams->DOPP_INCL = doppIncl;
  acquisitionParams->ADD_DOPP_INCL = addDoppIncl;
  acquisitionParams->CODE_PH_PAR_INCL = codePhParIncl;
  acquisitionParams->AZ_EL_INCL = azElIncl;
  acquisitionParams->DOPP_WIN = doppWin;
  acquisitionParams->SV_CODE_PH_WIN = svCodePhWin;
  acquisitionSet = true;
}

void PdStack::SetRespEphemerisMsgParams(int abParIncl) {
  CheckAlive();
  ephemerisParams.AB_PAR_INCL = abParIncl;
}

void PdStack::SetRespSensitivityAssistanceMsgParams(int drSize) {
  CheckAlive();
  sensitivityParams.DR_SIZE = drSize;
}

void PdStack::SetRepGenMPSInfo(std::vector<com::Variant> values) {
  CheckAlive();
  reportHeader.mpsInfo = std::move(values);
  mpsInfoSet = true;
}

void PdStack::SetRepGenBSInfo(std::vector<com::Variant> values) {
  CheckAlive();
  reportHeader.bsInfo = std::move(values);
  // The third value is the base station's P_REV.
  com::Variant number;
  // With fewer than three values, or a third that does not convert to an integer, bsPRev keeps
  // what it had, which is 5 if no earlier call changed it.
  if (reportHeader.bsInfo.size() > 2 && com::SUCCEEDED(reportHeader.bsInfo[2].changeType(com::VT_I4, &number)))
    reportHeader.bsPRev = number.i4();
  bsInfoSet = true;
}

void PdStack::SetRepGenMSInfo(std::vector<com::Variant> values) {
  CheckAlive();
  reportHeader.msInfo = std::move(values);
  msInfoSet = true;
}

void PdStack::SetMSNominalPositionParams(double latitude, double longitude, int32_t height) {
  CheckAlive();
  nominalLatitude = latitude;
  nominalLongitude = longitude;
  nominalHeight = height;
  // The flag tells a given position of 0, 0 from no position at all, since the coordinates start
  // at zero.
  nominalPositionSet = true;
}

void PdStack::SetSatSigLevel(int16_t prn, int16_t level) {
  CheckAlive();
  // The first level given for a prn stays: after 40, a second call with 35 for the same prn
  // changes nothing.
  for (const SatelliteEntry& s : satellites)
    if (s.prn == prn) return;
  satellites.push_back({prn, level});
}

void PdStack::SetReqBSSignalLevel(int16_t pilotPn, float ecIor, float sumIor) {
  CheckAlive();
  // As with satellites, a pilotPn already listed keeps its first levels.
  for (const BaseStationEntry& b : baseStations)
    if (b.pilotPn == pilotPn) return;
  BaseStationEntry entry;
  entry.pilotPn = pilotPn;
  entry.ecIor = ecIor;
  entry.sumIor = sumIor;
  baseStations.push_back(entry);
}

// Only completes an entry that SetReqBSSignalLevel has already added; an unknown pilotPn is
// ignored without an error. Unlike the levels, a repeated call replaces the location.
void PdStack::setReqBSLocation(int16_t pilotPn, double latitude, double longitude, double height) {
  CheckAlive();
  for (BaseStationEntry& b : baseStations) {
    if (b.pilotPn != pilotPn) continue;
    b.latitude = latitude;
    b.longitude = longitude;
    b.height = height;
    b.locationSet = true;
    return;
  }
}

// Creates a record object matching the session, keeps a reference in the stack and returns it to
// the caller.
com::Ptr<com::IDispatch> PdStack::AddRecord() {
  CheckAlive();
  addDataFlag = false;
  const bool location = IsLocationResponseMode();
  com::CLSID clsid;
  com::IID iid;
  int failure;
  com::Ptr<com::IDispatch>* keep;
  // Hybrid sessions leave here with an empty pointer, even in location response mode, and after
  // addDataFlag has been cleared.
  if (!isGpsSession(sessionType) && !isAfltSession(sessionType)) return {};
  // Location response mode is tested first and so overrides the GPS or AFLT choice.
  if (location) {
    clsid = pdrecords::CLSID_ProvideLocationResp;
    iid = pdrecords::IProvideLocationResp::iid;
    failure = 66;
    keep = &locationRecord;
  } else if (isGpsSession(sessionType)) {
    clsid = pdrecords::CLSID_ProvidePseudoRange;
    iid = pdrecords::IProvidePseudoRange::iid;
    failure = 65;
    keep = &pseudoRangeRecord;
  } else {
    clsid = pdrecords::CLSID_ProvidePilotPhase;
    iid = pdrecords::IProvidePilotPhase::iid;
    failure = 67;
    keep = &pilotPhaseRecord;
  }
  // The record classes enter the class table with their library; this reference keeps it loaded.
  static const bool recordClasses = com::SUCCEEDED(pdrecords::DllRegisterServer());
  (void)recordClasses;
  // The new object goes into a local first, so a failed creation throws the chosen code and leaves
  // the previously kept record in place.
  com::Ptr<com::IDispatch> record;
  if (com::FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_ALL, iid, record.putVoid())) || !record)
    throw error(failure);
  *keep = record;
  // Before the first Stop there is no adapter yet: the record waits for it.
  attachPendingRecords();
  return record;
}

}  // namespace pdstack
