/*
 * Declares the abstract interfaces through which clients drive the generators. In the
 * message-building ones, setters store options, Generate builds the message from them, and
 * getMsgSize and getMsgPart hand it over; others return plain numbers through pointers. The
 * methods report success or failure as an HRESULT, so results leave through the pointer arguments.
 * Implementations override by name, so reordering members still compiles, yet a client built
 * against the old order would then call the wrong slot. The iid constants are repeated in the
 * table of generatorIdentities, and the two must stay equal.
 */
#pragma once
// The interfaces of the assistance generators' server as their clients call them. Loading
// libassistgen.so fills the class table with the twelve classes (ProgIDs "assistgen.<Class>" and
// "assistgen.<Class>.1"). Members keep their slot order; a bit string travels as std::string.
#include <string>

#include "platform/com/com.h"

namespace assistgen {

using com::HRESULT;
using com::IDispatch;

// Call the option setters and setSCENARIO before Generate, which reads them all at that moment.
// There is no getNumParts because the message is a single part, and the part argument of the two
// message getters is ignored.
class IAcquisition : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("8BEED4DE-907E-4777-9275-6104F9D29DEC");
  virtual HRESULT setAZ_EL_INCL(int state) = 0;
  virtual HRESULT setCODE_PH_PAR_INCL(int state) = 0;
  virtual HRESULT setDOPP_INCL(int state) = 0;
  // Takes 12, 25, 50, 100 or 200 after the fraction is dropped; another size fails with 104.
  virtual HRESULT setDOPPLER_WIN(float size) = 0;
  // The size is given in octets, whereas getMsgPart delivers one character a bit: a size of 20
  // goes with a string of 160 characters.
  virtual HRESULT getMsgSize(int part, int* num) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  // The time is in seconds from the GPS epoch; the implementation reduces it to seconds of the
  // week and then to an offset from the scenario's start.
  virtual HRESULT Generate(double time) = 0;
  virtual HRESULT setREFERENCE_PN(int chips) = 0;
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT setSTACK_REV(int pRev) = 0;
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT setADD_DOPP_INCL(int state) = 0;
  // A successful call does not set the code back to 0, so the HRESULT of the call itself tells
  // whether it worked; this only gives the code of the latest recorded failure.
  virtual HRESULT getLastError(int* errcode) = 0;
  virtual HRESULT setCODE_PH_WIN(int window) = 0;

 protected:
  // Being protected, the destructor stops clients from deleting an object through the interface
  // pointer: such a delete does not compile.
  ~IAcquisition() = default;
};

// Here getMsgPart comes before getMsgSize, the reverse of IAcquisition. The slots differ between
// the interfaces, so the declarations cannot be lined up for tidiness.
class ISensitivity : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("E75EB4C3-7138-409A-AC6A-48A9D425C561");
  virtual HRESULT Generate(double time) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  virtual HRESULT getMsgSize(int part, int* num) = 0;
  virtual HRESULT getNumParts(int* num) = 0;
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT setSTACK_REV(int pRev) = 0;
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT setDR_SIZE(int dr_size) = 0;
  virtual HRESULT getLastError(int* errocode) = 0;

 protected:
  ~ISensitivity() = default;
};

// continuePDDM and setAB_PAR_INCL must come before Generate, because the room and the ionospheric
// option decide how many satellites go into the first part. With the option on and a room of 900,
// the estimate runs 394, 827, 1260 and the first part takes two satellites.
class IEphemeris : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("AB5F40C0-877F-496A-8B64-7741B1DC7695");
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT Generate(double time) = 0;
  virtual HRESULT getMsgSize(int part, int* size) = 0;
  // Each successful call uses up one of the hand-outs, even when it asks for the same part again,
  // and the last one releases the parts. Ask for the sizes before fetching the last part.
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT setAB_PAR_INCL(int state) = 0;
  virtual HRESULT getNumParts(int* parts) = 0;
  virtual HRESULT setSTACK_REV(int state) = 0;
  virtual HRESULT getLastError(int* errocode) = 0;

 protected:
  ~IEphemeris() = default;
};

// Generate takes no time because the satellite list is fixed and the data come from the scenario's
// almanac block. The room given to continuePDDM must be set beforehand, since it sizes the first
// part.
class IAlmanac : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("93D41CC8-1131-4072-9CA3-87A63DCC3B04");
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT Generate() = 0;
  virtual HRESULT getMsgSize(int part, int* num) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  // The count outlives the parts: it can still be read after they were all handed out or after a
  // failed Generate.
  virtual HRESULT getNumParts(int* num) = 0;
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT setSTACK_REV(int state) = 0;
  virtual HRESULT getLastError(int* errocode) = 0;

 protected:
  ~IAlmanac() = default;
};

// The message is one part, so getNumParts gives 1 even before Generate, and the part number passed
// to the message getters has no effect.
class ISVHealth : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("00E32229-8631-421B-8A02-F9A583594670");
  virtual HRESULT getLastError(int* error) = 0;
  virtual HRESULT Generate() = 0;
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  virtual HRESULT getMsgSize(int num, int* size) = 0;
  virtual HRESULT getNumParts(int* num) = 0;
  virtual HRESULT setSCENARIO(const std::string& path) = 0;

 protected:
  ~ISVHealth() = default;
};

// The getters name a channel but no time; the moment is given separately through setTime. A
// channel is not a satellite number, which is what getSVid delivers for it.
class ITruthData : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("FB212D4E-E78B-4FF1-B0C6-9DCE8E2BFBAB");
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT setTime(double time) = 0;
  virtual HRESULT getDoppler(int Channel, double* data) = 0;
  virtual HRESULT getRange(int Channel, double* data) = 0;
  virtual HRESULT getCodePhase(int Channel, double* data) = 0;
  virtual HRESULT getAcceleration(int Channel, double* data) = 0;
  virtual HRESULT getAzimuth(int Channel, double* data) = 0;
  virtual HRESULT getDopplerRate(int Channel, double* data) = 0;
  virtual HRESULT getElevation(int Channel, double* data) = 0;
  virtual HRESULT getSVid(int Channel, int* SVid) = 0;
  virtual HRESULT getNumSV(int* number) = 0;
  virtual HRESULT getLastError(int* errcode) = 0;

 protected:
  ~ITruthData() = default;
};

// There is no getLastError here, so the HRESULT is the only report of a failure.
class IScenInfo : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("608334E2-F1C3-443D-B73C-885BFB30A0B7");
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT getStartTime(double* time) = 0;
  virtual HRESULT getSatellites(int* sats) = 0;

 protected:
  ~IScenInfo() = default;
};

// Generate returns the position directly through its three pointers, so this interface has no
// message getters.
class IRefLocation : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("E854E0D1-FEE0-4341-9E1B-4206982F5F13");
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT Generate(double time, double* lat, double* lon, double* alt) = 0;
  virtual HRESULT setBS_LOC(double lat, double lon, double alt) = 0;
  virtual HRESULT getLastError(int* errcode) = 0;

 protected:
  ~IRefLocation() = default;
};

// setRECORD carries the measurements of one satellite and setBS_RECORD those of one base station,
// so several of them take several calls. The outcome can be fetched both as a message and as plain
// numbers.
class ILocationResp : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("9AF87E33-0423-4A28-83A8-BAAAE764787D");
  virtual HRESULT setREF_LOC(double lat, double lon, double alt) = 0;
  virtual HRESULT setBS_LOC(double lat, double lon, double alt) = 0;
  virtual HRESULT setRECORD(int SVid, double psr, double cho, double rms, double doppler) = 0;
  virtual HRESULT setBS_RECORD(double lat, double lon, double alt, double range, double rms) = 0;
  virtual HRESULT setHEIGHT_INCL(int state) = 0;
  virtual HRESULT setCLOCK_INCL(int state) = 0;
  virtual HRESULT setVELOCITY_INCL(int state) = 0;
  virtual HRESULT setSTACK_REV(int pRev) = 0;
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT Generate(double time) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  virtual HRESULT getMsgSize(int num, int* size) = 0;
  virtual HRESULT getLocation(double* lat, double* lon, double* alt) = 0;
  // North, east and up error (m) of the last fix against the reference location.
  virtual HRESULT getPosError(double* lat, double* lon, double* alt) = 0;
  virtual HRESULT getVelocity(double* x, double* y, double* z) = 0;
  virtual HRESULT getLastError(int* errcode) = 0;

 protected:
  ~ILocationResp() = default;
};

class ISphericalLocAssist : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("026B60FC-CFE5-4EA8-827A-6D9BDC79D158");
  virtual HRESULT setREF_LOC(double lat, double lon, double alt) = 0;
  virtual HRESULT setDLY_ONEWAY(double delay) = 0;
  virtual HRESULT setPILOT_PN(double pilot) = 0;
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT Generate(double time) = 0;
  virtual HRESULT getNumParts(int* num) = 0;
  virtual HRESULT getMsgSize(int num, int* size) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  virtual HRESULT getLastError(int* errcode) = 0;

 protected:
  ~ISphericalLocAssist() = default;
};

// Matches ISphericalLocAssist except for the missing setREF_LOC. That method holds the first slot
// there, so every later slot is shifted by one and the two interface pointers are not
// interchangeable.
class ICartesianLocAssist : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("53F3D9AE-53CB-4354-B6A2-F87AB329F474");
  virtual HRESULT setDLY_ONEWAY(double delay) = 0;
  virtual HRESULT setPILOT_PN(double pilot) = 0;
  virtual HRESULT setSCENARIO(const std::string& path) = 0;
  virtual HRESULT continuePDDM(int remain) = 0;
  virtual HRESULT Generate(double time) = 0;
  virtual HRESULT getNumParts(int* num) = 0;
  virtual HRESULT getMsgSize(int num, int* size) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;
  virtual HRESULT getLastError(int* errcode) = 0;

 protected:
  ~ICartesianLocAssist() = default;
};

// Generate has neither a time nor a scenario to work from; the inputs offered are the three PN
// setters. Failures are reported by the HRESULT alone.
class IBaseAlmanac : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("6039953F-18B3-47C9-B57B-42FB23EC7381");
  virtual HRESULT setREF_PN(int PN) = 0;
  virtual HRESULT setPILOT_PN_1(int offset) = 0;
  virtual HRESULT setPILOT_PN_2(int offset) = 0;
  virtual HRESULT Generate() = 0;
  virtual HRESULT getNumParts(int* num) = 0;
  virtual HRESULT getMsgSize(int num, int* size) = 0;
  virtual HRESULT getMsgPart(int num, std::string* part) = 0;

 protected:
  ~IBaseAlmanac() = default;
};

}  // namespace assistgen
