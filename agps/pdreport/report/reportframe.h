#pragma once
// What every report class shares: the object frame (reference counting, the default interface and
// the report-object interface), the header texts and their set-up flags, the trace, the report
// table with its two writers and the front page, the location of the latest run, the run counters
// and the rendering of the table into an RTF document.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdreport.h"
#include "report/fieldmaps.h"
#include "report/recordset.h"
#include "report/support.h"
#include "report/trace.h"
#include "server/classes.h"

namespace pdreport {

// The header texts of the front page and the flags that tell they were given.
struct HeaderTexts {
  std::string testName, testDescription, correctValues;
  bool bseInfoSet = false, msInfoSet = false, mpsInfoSet = false;
  std::string bseManufacturer, bseModel, bsePRev, bseSoftware, bseUpperSerialNumber, bseLowerSerialNumber;
  std::string msManufacturer, msModel, msSoftware, msEsn, msBandClass, msChannelFrequency, msNid, msSid, msMobPRev;
  std::string mpsTitle, mpsVersion, mpsCommExcep;
};

// One row of the front page's list: a sector (pilot PN, Ec/Ior), a simulator satellite (PRN,
// level) or a set-up row of the location-response classes.
struct SetupEntry {
  double first = 0;
  double second = 0;
};

// How a class reports a failure of UpdateFrontPage (source "UpdateFrontPage").
enum class FrontPageErrors {
  SetupText,     // the set-up check's text for every failure
  Caught,        // the caught description
  PrefixCaught,  // "Error adding information to the Front Page of the report " + the caught description
  Fixed          // "Error adding information to the Front Page of the report" for every failure
};

enum class FrontPageOrder {
  PilotPhase,   // 129..143, 202, 203, 144..146
  Pseudorange,  // 129..146, 202, 203
  DeltaT        // 129..146, 202, 203, 210
};

// What differs between the classes in the shared parts.
struct ClassProfile {
  const char* templateName;  // the class's report template in the Reports folder
  const FieldMap& (*map)();
  int entryMax;  // base stations 1..6, satellites or set-up rows 1..12
  int codeMax;   // the highest reference code accepted
  const char* entryRangeText;
  const char* codeText;
  const char* infoFieldText;  // null: the caught description
  const char* dataFieldText;  // null: the caught description
  const char* setupCheckText;
  FrontPageErrors frontPageErrors;
  FrontPageOrder frontPageOrder;
  int firstCode, secondCode;  // the front page's list
  bool titleBeforeRecordset;  // the report title is derived before the table is created
};

class ReportBase {
 public:
  virtual ~ReportBase() = default;

 protected:
  // Opens the trace; fails (Failure) when it cannot be created.
  explicit ReportBase(const ClassProfile& profile);

  // The report title from the test name.
  virtual void setTestDescription() = 0;

  void createRecordsetIfNecessary();
  void addReportInfoField(int field, const Variant& value);
  void addReportDataField(int code, int entry, const Variant& value);
  void updateFrontPage();
  // The first run's front page or a new row for a later one.
  void frontPageOrNewRow();
  // The location table of the trace, under the given title line.
  void insertLocationInformation(const std::string& title);
  // Run counting of the performance classes.
  bool checkStatus(int16_t noErrorCount);
  void continueRuns(int16_t runs);
  // The front page's list from a rows x 2 array: first value, second value minus the offset.
  void setupList(VariantArray* info, double secondOffset);

  struct SigmaKind {
    const char* title;
    double limit1, limit2;
    bool* flag;
  };
  // The four kinds' tests in order, their points into fields 177.. and 182.., R into 181.
  void performSigmaSeries(const SigmaKind (&kinds)[4], const std::function<std::vector<double>(int kind)>& ordered,
                          double rValue, const std::function<int16_t()>& noErrorCount);
  // Renders the table through the class's template into UserReports; a failure is reported with
  // the source and, unless fixedText is null, that text in place of the renderer's description.
  HRESULT generateReport(const com::IID& iid, const char* source, const char* fixedText);

  const ClassProfile& profile_;
  HeaderTexts h_;
  std::unique_ptr<ClsTrace> trace_;
  std::unique_ptr<Recordset> recordset_;
  bool frontPageWritten_ = false;
  double deltaT_ = 0;  // the front page's field 210
  std::vector<SetupEntry> setupEntries_;
  int16_t iterationCount_ = 0, extraIterations_ = 0, requiredIterations_ = 0;
  double msLatitude_ = 0, msLongitude_ = 0, msHeight_ = 0;
  double trueLatitude_ = 0, trueLongitude_ = 0, trueHeight_ = 0;
  double timeIntoScenario_ = 0;
  std::filesystem::path lastReportFile_;
};

// Runs an operation and turns its Failure into the thread's error information.
template <class F>
HRESULT guarded(const com::IID& iid, F&& f) {
  try {
    f();
    return com::S_OK;
  } catch (const Failure& failure) {
    return com::ReportError(failure.description, iid, failure.source);
  } catch (const std::bad_alloc&) {
    return com::ReportError("Out of memory", iid);
  }
}

// The text of a failure passed on by an operation that reports the caught description.
inline const std::string& caught(const Failure& f) { return f.description; }

template <class I>
class ReportFrame : public com::Object<I, IReportObject>, protected ReportBase {
 public:
  explicit ReportFrame(const ClassProfile& profile) : com::Object<I, IReportObject>(module()), ReportBase(profile) {}

  HRESULT SetupBSEInfo(Variant* Manufacturer, Variant* Model, Variant* P_REV, Variant* Software,
                       Variant* UpperSerialNumber, Variant* LowerSerialNumber) override {
    return storeTexts({{Manufacturer, &h_.bseManufacturer},
                       {Model, &h_.bseModel},
                       {P_REV, &h_.bsePRev},
                       {Software, &h_.bseSoftware},
                       {UpperSerialNumber, &h_.bseUpperSerialNumber},
                       {LowerSerialNumber, &h_.bseLowerSerialNumber}},
                      &h_.bseInfoSet);
  }
  HRESULT SetupMSInfo(Variant* Manufacturer, Variant* Model, Variant* Software, Variant* ESN, Variant* BandClass,
                      Variant* ChannelFrequency, Variant* NID, Variant* SID, Variant* MOB_P_REV) override {
    return storeTexts({{Manufacturer, &h_.msManufacturer},
                       {Model, &h_.msModel},
                       {Software, &h_.msSoftware},
                       {ESN, &h_.msEsn},
                       {BandClass, &h_.msBandClass},
                       {ChannelFrequency, &h_.msChannelFrequency},
                       {NID, &h_.msNid},
                       {SID, &h_.msSid},
                       {MOB_P_REV, &h_.msMobPRev}},
                      &h_.msInfoSet);
  }
  HRESULT SetupMPSInfo(Variant* Title, Variant* Version, Variant* CommExcep) override {
    return storeTexts({{Title, &h_.mpsTitle}, {Version, &h_.mpsVersion}, {CommExcep, &h_.mpsCommExcep}},
                      &h_.mpsInfoSet);
  }
  HRESULT put_Name(const Variant& value) override {
    return call([&] { h_.testName = toText(value); });
  }
  HRESULT put_SetCorrectValues(const Variant& value) override {
    return call([&] { h_.correctValues = toText(value); });
  }
  HRESULT CreateRecordsetIfNecessary() override {
    return call([&] { createRecordsetIfNecessary(); });
  }
  HRESULT UpdateFrontPage() override {
    return call([&] { updateFrontPage(); });
  }

  const ReportTable* reportTable() const override { return recordset_.get(); }
  std::filesystem::path traceFile() const override { return trace_->file(); }
  std::filesystem::path lastReportFile() const override { return lastReportFile_; }

 protected:
  // Runs an operation of the interface: its Failure becomes the error information, and the trace
  // lines it wrote reach the file whether it succeeded or not.
  template <class F>
  HRESULT call(F&& f) {
    const HRESULT hr = guarded(I::iid, std::forward<F>(f));
    const HRESULT flushed = guarded(I::iid, [this] { trace_->flush(); });
    return com::FAILED(hr) ? hr : flushed;
  }

  struct TextSlot {
    Variant* value;
    std::string* member;
  };
  // Converts the arguments in order; a failing one ends the call with the members before it
  // replaced and the flag unchanged.
  HRESULT storeTexts(std::initializer_list<TextSlot> slots, bool* flag) {
    return call([&] {
      for (const TextSlot& slot : slots) {
        if (slot.value == nullptr) fail("", standardText(com::E_POINTER));
        *slot.member = toText(*slot.value);
      }
      *flag = true;
    });
  }
};

// The phone's reported and true position of the pilot-phase and pseudorange reports: set, and
// traced under the class's title.
template <class I>
class LocatedReport : public ReportFrame<I> {
 public:
  using ReportFrame<I>::ReportFrame;

  HRESULT SetMSLocation(double msLat, double msLong, double msHeight, double trueLat, double trueLong,
                        double trueHeight) override {
    this->msLatitude_ = msLat, this->msLongitude_ = msLong, this->msHeight_ = msHeight;
    this->trueLatitude_ = trueLat, this->trueLongitude_ = trueLong, this->trueHeight_ = trueHeight;
    return com::S_OK;
  }
  HRESULT InsertLocationInformation() override {
    return this->call([&] { this->insertLocationInformation(locationTitle()); });
  }

 protected:
  virtual std::string locationTitle() const = 0;
};

// Creates an object of a report class for the creator table; a failed creation (the trace could
// not be opened) sets the error information.
template <class C, class I>
HRESULT createReport(const com::IID& iid, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  C* created = nullptr;
  const HRESULT hr = guarded(I::iid, [&] { created = new C; });
  if (com::FAILED(hr)) return hr;
  com::Ptr<I> instance(created);
  return instance->QueryInterface(iid, object);
}

}  // namespace pdreport
