#pragma once
// The IS-801 report objects: six classes that take the runs of one position-determination test,
// check them against their limits, keep the report table and its front page, write an HTML trace
// into UserReports and give the verdict. Loading libpdreport.so registers the six classes in the
// class table; clients create them by class identifier and call them through the default
// interfaces below. Members keep their slot order; the dispatch identifiers are the DISPID_
// constants. Arrays are SafeArrays of Variant doubles with lower bounds 0, passed by pointer; the
// object copies what it needs and keeps no pointer. Failures set the thread's error information
// (source and description) and return DISP_E_EXCEPTION or the conversion's own result.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/com.h"
#include "platform/com/variant.h"

namespace pdreport {

using com::HRESULT;
using com::IDispatch;
using com::Variant;
using com::VARIANT_BOOL;
using VariantArray = com::SafeArray<com::Variant>;

constexpr com::GUID LIBID_pdreport = com::makeGuid("66D37967-8377-4979-903E-10F733096D07");

constexpr com::CLSID CLSID_PilotPhasePerformance = com::makeGuid("D1B68339-5E3B-46A4-864A-B55E2BAA9CAB");
constexpr com::CLSID CLSID_PilotPhaseProtocol = com::makeGuid("ECDD3E07-EC8E-465E-A2A7-F9E4339078A4");
constexpr com::CLSID CLSID_PseudorangePerformance = com::makeGuid("B2D8A365-828F-4DE0-BE87-691686413676");
constexpr com::CLSID CLSID_PseudorangeProtocol = com::makeGuid("5E294BE1-B7C0-4FC3-BD62-F8A841502363");
constexpr com::CLSID CLSID_LocationRespPerformance = com::makeGuid("01BF910F-F89B-4810-94E7-F63EA675F0F1");
constexpr com::CLSID CLSID_LocationRespProtocol = com::makeGuid("F7553698-2DD9-4B5F-8DD7-60CE4A0A8227");

// AFLT pilot-phase performance test (4 header values and rows of 8 values per run).
class _PilotPhasePerformance : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("3375D172-476A-4544-BCDF-3AD8DCEF25CD");
  enum Dispid : int32_t {
    DISPID_SetCorrectValues = 0x68030000,
    DISPID_Name = 0x68030001,
    DISPID_UseMSTO = 0x68030002,
    DISPID_SetupBSEInfo = 0x60030003,
    DISPID_SetupMSInfo = 0x60030004,
    DISPID_SetupMPSInfo = 0x60030005,
    DISPID_InsertParametersForCompleteRun = 0x60030006,
    DISPID_CheckStatus = 0x60030008,
    DISPID_ContinueRuns = 0x60030009,
    DISPID_CheckPassOrFail = 0x6003000D,
    DISPID_Initialize = 0x6003000E,
    DISPID_CreateRecordsetIfNecessary = 0x6003000F,
    DISPID_UpdateFrontPage = 0x60030012,
    DISPID_GetNoErrorIndCount = 0x60030019,
    DISPID_PerformSigma1Sigma2TypeTests = 0x6003001A,
    DISPID_CheckSigma1Sigma2Limits = 0x6003001C,
    DISPID_CheckOtherValues = 0x6003001D,
    DISPID_SetupSectorInfo = 0x6003001F,
    DISPID_SetMSLocation = 0x60030020,
    DISPID_InsertLocationInformation = 0x60030021
  };
  virtual HRESULT put_UseMSTO(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_UseMSTO(VARIANT_BOOL* value) = 0;
  virtual HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                               Variant* UpperSerialNumber, Variant* LowerSerialNumber) = 0;
  virtual HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN,
                              Variant* BandClass, Variant* ChannelFrequency, Variant* NID, Variant* SID,
                              Variant* MOB_P_REV) = 0;
  virtual HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) = 0;
  virtual HRESULT InsertParametersForCompleteRun(int16_t MSTO, double T1, double T2, int16_t N,
                                                 VariantArray* aHeaderValues, VariantArray* aBSandMobValues,
                                                 VARIANT_BOOL* result) = 0;
  virtual HRESULT CheckStatus(VARIANT_BOOL* result) = 0;
  virtual HRESULT ContinueRuns(int16_t intNoOfRuns) = 0;
  virtual HRESULT put_Name(const Variant& value) = 0;
  virtual HRESULT put_SetCorrectValues(const Variant& value) = 0;
  virtual HRESULT CheckPassOrFail(VARIANT_BOOL* result) = 0;
  virtual HRESULT Initialize(VariantArray* aInitValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT CreateRecordsetIfNecessary() = 0;
  virtual HRESULT UpdateFrontPage() = 0;
  virtual HRESULT GetNoErrorIndCount(int16_t* result) = 0;
  virtual HRESULT PerformSigma1Sigma2TypeTests() = 0;
  virtual HRESULT CheckSigma1Sigma2Limits(VariantArray* OrderedValues, double Sigma1Index, double Sigma2Index,
                                          double* Error67PercentPt, double* Error95PercentPt, VARIANT_BOOL* result) = 0;
  virtual HRESULT CheckOtherValues() = 0;
  virtual HRESULT SetupSectorInfo(VariantArray* BSInfo) = 0;
  virtual HRESULT SetMSLocation(double MSLat, double MSLong, double MSHeight, double TrueLat, double TrueLong,
                                double TrueHeight) = 0;
  virtual HRESULT InsertLocationInformation() = 0;

 protected:
  ~_PilotPhasePerformance() = default;
};

// AFLT pilot-phase protocol test (4 header values and rows of 6 values per run).
class _PilotPhaseProtocol : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("58F3176D-2D76-4589-9974-1DC68FD0B030");
  enum Dispid : int32_t {
    DISPID_SetCorrectValues = 0x68030000,
    DISPID_Name = 0x68030001,
    DISPID_SetupBSEInfo = 0x60030002,
    DISPID_SetupMSInfo = 0x60030003,
    DISPID_SetupMPSInfo = 0x60030004,
    DISPID_Initialize = 0x60030005,
    DISPID_InsertParametersForCompleteRun = 0x60030006,
    DISPID_CreateRecordsetIfNecessary = 0x6003000B,
    DISPID_UpdateFrontPage = 0x6003000E,
    DISPID_CheckPassOrFail = 0x6003000F,
    DISPID_SetupSectorInfo = 0x60030011,
    DISPID_SetMSLocation = 0x60030012,
    DISPID_InsertLocationInformation = 0x60030013
  };
  virtual HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                               Variant* UpperSerialNumber, Variant* LowerSerialNumber) = 0;
  virtual HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN,
                              Variant* BandClass, Variant* ChannelFrequency, Variant* NID, Variant* SID,
                              Variant* MOB_P_REV) = 0;
  virtual HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) = 0;
  virtual HRESULT Initialize(VariantArray* aInitValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT InsertParametersForCompleteRun(int16_t MSTO, double T1, double T2, int16_t N,
                                                 VariantArray* aHeaderValues, VariantArray* aBSandMobValues,
                                                 VARIANT_BOOL* result) = 0;
  virtual HRESULT put_Name(const Variant& value) = 0;
  virtual HRESULT put_SetCorrectValues(const Variant& value) = 0;
  virtual HRESULT CreateRecordsetIfNecessary() = 0;
  virtual HRESULT UpdateFrontPage() = 0;
  virtual HRESULT CheckPassOrFail(VARIANT_BOOL* result) = 0;
  virtual HRESULT SetupSectorInfo(VariantArray* BSInfo) = 0;
  virtual HRESULT SetMSLocation(double MSLat, double MSLong, double MSHeight, double TrueLat, double TrueLong,
                                double TrueHeight) = 0;
  virtual HRESULT InsertLocationInformation() = 0;

 protected:
  ~_PilotPhaseProtocol() = default;
};

// GPS pseudorange performance test (rows of 11 values per run).
class _PseudorangePerformance : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("3369776D-717E-4C29-B540-FE13E77704CD");
  enum Dispid : int32_t {
    DISPID_SetCorrectValues = 0x68030000,
    DISPID_Description = 0x68030001,
    DISPID_Name = 0x68030002,
    DISPID_SetupBSEInfo = 0x60030003,
    DISPID_SetupMSInfo = 0x60030004,
    DISPID_SetupMPSInfo = 0x60030005,
    DISPID_SetDeviantSatelliteCount = 0x60030006,
    DISPID_SetupGPSSimulatorInfo = 0x60030007,
    DISPID_InsertParametersForCompleteRun = 0x60030008,
    DISPID_CheckStatus = 0x6003000A,
    DISPID_ContinueRuns = 0x6003000B,
    DISPID_CheckPassOrFail = 0x6003000F,
    DISPID_Initialize = 0x60030010,
    DISPID_CreateRecordsetIfNecessary = 0x60030011,
    DISPID_UpdateFrontPage = 0x60030014,
    DISPID_GetNoErrorIndCount = 0x6003001B,
    DISPID_PerformSigma1Sigma2TypeTests = 0x6003001C,
    DISPID_CheckSigma1Sigma2Limits = 0x6003001E,
    DISPID_CheckOtherValues = 0x6003001F,
    DISPID_SetMSLocation = 0x60030021,
    DISPID_InsertLocationInformation = 0x60030022,
    DISPID_AddMessageSequenceInfo = 0x60030023
  };
  virtual HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                               Variant* UpperSerialNumber, Variant* LowerSerialNumber) = 0;
  virtual HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN,
                              Variant* BandClass, Variant* ChannelFrequency, Variant* NID, Variant* SID,
                              Variant* MOB_P_REV) = 0;
  virtual HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) = 0;
  virtual HRESULT SetDeviantSatelliteCount(int16_t NumMissedSat, int16_t NumDuplicateSat,
                                           int16_t NumUnsimulatedSat) = 0;
  virtual HRESULT SetupGPSSimulatorInfo(VariantArray* GPSInfo) = 0;
  virtual HRESULT InsertParametersForCompleteRun(int16_t MSTO, double T1, double T2, int16_t N, double TimeofApp,
                                                 VariantArray* aSatandMobValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT CheckStatus(VARIANT_BOOL* result) = 0;
  virtual HRESULT ContinueRuns(int16_t intNoOfRuns) = 0;
  virtual HRESULT put_Name(const Variant& value) = 0;
  virtual HRESULT put_Description(const Variant& value) = 0;
  virtual HRESULT put_SetCorrectValues(const Variant& value) = 0;
  virtual HRESULT CheckPassOrFail(VARIANT_BOOL* result) = 0;
  virtual HRESULT Initialize(VariantArray* aInitValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT CreateRecordsetIfNecessary() = 0;
  virtual HRESULT UpdateFrontPage() = 0;
  virtual HRESULT GetNoErrorIndCount(int16_t* result) = 0;
  virtual HRESULT PerformSigma1Sigma2TypeTests() = 0;
  virtual HRESULT CheckSigma1Sigma2Limits(VariantArray* OrderedValues, double Sigma1Index, double Sigma2Index,
                                          double* Error67PercentPt, double* Error95PercentPt, VARIANT_BOOL* result) = 0;
  virtual HRESULT CheckOtherValues() = 0;
  virtual HRESULT SetMSLocation(double MSLat, double MSLong, double MSHeight, double TrueLat, double TrueLong,
                                double TrueHeight) = 0;
  virtual HRESULT InsertLocationInformation() = 0;
  virtual HRESULT AddMessageSequenceInfo(std::string* MessageSequence) = 0;

 protected:
  ~_PseudorangePerformance() = default;
};

// GPS pseudorange protocol test (rows of 9 values per run).
class _PseudorangeProtocol : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("FB0E74B5-65ED-4D5D-A8B7-F58A168678C8");
  enum Dispid : int32_t {
    DISPID_SetCorrectValues = 0x68030000,
    DISPID_Name = 0x68030001,
    DISPID_SetupBSEInfo = 0x60030002,
    DISPID_SetupMSInfo = 0x60030003,
    DISPID_SetupMPSInfo = 0x60030004,
    DISPID_InsertParametersForCompleteRun = 0x60030005,
    DISPID_CheckPassOrFail = 0x6003000A,
    DISPID_Initialize = 0x6003000B,
    DISPID_CreateRecordsetIfNecessary = 0x6003000C,
    DISPID_UpdateFrontPage = 0x6003000F,
    DISPID_CheckOtherValues = 0x60030010,
    DISPID_SetupGPSSimulatorInfo = 0x60030012,
    DISPID_SetMSLocation = 0x60030013,
    DISPID_InsertLocationInformation = 0x60030014
  };
  virtual HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                               Variant* UpperSerialNumber, Variant* LowerSerialNumber) = 0;
  virtual HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN,
                              Variant* BandClass, Variant* ChannelFrequency, Variant* NID, Variant* SID,
                              Variant* MOB_P_REV) = 0;
  virtual HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) = 0;
  virtual HRESULT InsertParametersForCompleteRun(int16_t MSTO, double T1, double T2, int16_t N, double TimeofApp,
                                                 VariantArray* aSatandMobValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT put_Name(const Variant& value) = 0;
  virtual HRESULT put_SetCorrectValues(const Variant& value) = 0;
  virtual HRESULT CheckPassOrFail(VARIANT_BOOL* result) = 0;
  virtual HRESULT Initialize(VariantArray* aInitValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT CreateRecordsetIfNecessary() = 0;
  virtual HRESULT UpdateFrontPage() = 0;
  virtual HRESULT CheckOtherValues() = 0;
  virtual HRESULT SetupGPSSimulatorInfo(VariantArray* GPSInfo) = 0;
  virtual HRESULT SetMSLocation(double MSLat, double MSLong, double MSHeight, double TrueLat, double TrueLong,
                                double TrueHeight) = 0;
  virtual HRESULT InsertLocationInformation() = 0;

 protected:
  ~_PseudorangeProtocol() = default;
};

// Location-response performance test (9 values per run: the reported and the true position).
class _LocationRespPerformance : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("FC513615-B774-4573-8E63-77554CF9A7C0");
  virtual HRESULT SetupGPSSimulatorInfo(VariantArray* GPSInfo) = 0;
  virtual HRESULT SetupSectorInfo(VariantArray* BSInfo) = 0;
  virtual HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                               Variant* UpperSerialNumber, Variant* LowerSerialNumber) = 0;
  virtual HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN,
                              Variant* BandClass, Variant* ChannelFrequency, Variant* NID, Variant* SID,
                              Variant* MOB_P_REV) = 0;
  virtual HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) = 0;
  virtual HRESULT InsertParametersForCompleteRun(double T1, double T2, int16_t N, double TimeofApp,
                                                 VariantArray* aLocationValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT put_Name(const Variant& value) = 0;
  virtual HRESULT put_Description(const Variant& value) = 0;
  virtual HRESULT put_SetCorrectValues(const Variant& value) = 0;
  virtual HRESULT CheckPassOrFail(VARIANT_BOOL* result) = 0;
  virtual HRESULT Initialize(VariantArray* aInitValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT CreateRecordsetIfNecessary() = 0;
  virtual HRESULT UpdateFrontPage() = 0;
  virtual HRESULT CheckOtherValues() = 0;
  virtual HRESULT PerformSigma1Sigma2TypeTests() = 0;
  virtual HRESULT GetNoErrorIndCount(int16_t* result) = 0;
  virtual HRESULT CheckSigma1Sigma2Limits(VariantArray* OrderedValues, double Sigma1Index, double Sigma2Index,
                                          double* Error67PercentPt, double* Error95PercentPt, VARIANT_BOOL* result) = 0;
  virtual HRESULT ContinueRuns(int16_t intNoOfRuns) = 0;

 protected:
  ~_LocationRespPerformance() = default;
};

// Location-response protocol test (8 values per run; the first run decides the verdicts).
class _LocationRespProtocol : public IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("6FF9B93C-C038-4D26-B0AE-1FBDC335587A");
  virtual HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                               Variant* UpperSerialNumber, Variant* LowerSerialNumber) = 0;
  virtual HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN,
                              Variant* BandClass, Variant* ChannelFrequency, Variant* NID, Variant* SID,
                              Variant* MOB_P_REV) = 0;
  virtual HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) = 0;
  virtual HRESULT SetupGPSSimulatorInfo(VariantArray* GPSInfo) = 0;
  virtual HRESULT SetupSectorInfo(VariantArray* BSInfo) = 0;
  virtual HRESULT InsertParametersForCompleteRun(double T1, double T2, int16_t N, double TimeofApp,
                                                 VariantArray* aLocationValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT put_Name(const Variant& value) = 0;
  virtual HRESULT put_Description(const Variant& value) = 0;
  virtual HRESULT put_SetCorrectValues(const Variant& value) = 0;
  virtual HRESULT CheckPassOrFail(VARIANT_BOOL* result) = 0;
  virtual HRESULT Initialize(VariantArray* aInitValues, VARIANT_BOOL* result) = 0;
  virtual HRESULT CreateRecordsetIfNecessary() = 0;
  virtual HRESULT UpdateFrontPage() = 0;
  virtual HRESULT CheckOtherValues() = 0;

 protected:
  ~_LocationRespProtocol() = default;
};

// The report table: rows of the fields 1..250, each a Variant (empty until written). Row 0 holds
// the front page and the first run.
class ReportTable {
 public:
  static constexpr int kFields = 250;
  virtual ~ReportTable() = default;
  virtual int rows() const = 0;
  // The field (1..kFields) of a row (0..rows()-1); an empty Variant outside the table.
  virtual Variant field(int row, int number) const = 0;
};

// What every report object offers besides its default interface: the report table and trace for
// tests and tools, and the rendering of the table into an RTF document (which no operation of the
// system calls). Not part of the type library.
class IReportObject : public com::IUnknown {
 public:
  static constexpr com::IID iid = com::makeGuid("3A2CCA51-4605-44D9-B0EB-2BF374BD3ABF");
  // The report table; null until the first run (or CreateRecordsetIfNecessary) created it.
  virtual const ReportTable* reportTable() const = 0;
  // The trace file this object writes.
  virtual std::filesystem::path traceFile() const = 0;
  // Renders the report table through the class's template into an RTF document in UserReports,
  // replacing this object's previous document; the error information names the file at fault.
  virtual HRESULT GenerateReport() = 0;
  // The document of the latest successful GenerateReport; empty before.
  virtual std::filesystem::path lastReportFile() const = 0;

 protected:
  ~IReportObject() = default;
};

// The module's entry points. Loading the library registers its six classes in the class table
// (DllRegisterServer does so again, DllUnregisterServer removes them).
HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object);
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllCanUnloadNow();

}  // namespace pdreport
