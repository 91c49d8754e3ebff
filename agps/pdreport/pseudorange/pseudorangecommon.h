#pragma once
// What the two pseudorange reports share: the location title with the time into the scenario,
// the performance report's titles, the message sequence as the trace shows it, and the members
// of the simulator list, the run insertion, the other values, the location and the report.
#include <string>

#include "report/reportframe.h"

namespace pdreport {

std::string scenarioLocationTitle(double timeIntoScenario);
// The report title of a performance test id; any other id is its own title.
std::string pseudorangeTitle(const std::string& testName);
// The protocol report's title of a test id.
std::string pseudorangeProtocolTitle(const std::string& testName);
// The session's message sequence with the pilot-phase requests the station sends with the MS
// information and pseudorange requests.
std::string expandMessageSequence(const std::string& sequence);
// Every occurrence of what, left to right, by with; the replacement is not searched again.
std::string replaceAll(std::string text, const std::string& what, const std::string& with);

template <class I>
class PseudorangeReport : public LocatedReport<I> {
 public:
  using LocatedReport<I>::LocatedReport;

  HRESULT SetupGPSSimulatorInfo(VariantArray* GPSInfo) override {
    return this->call([&] { this->setupList(GPSInfo, 130); });
  }
  HRESULT InsertParametersForCompleteRun(int16_t MSTO, double T1, double T2, int16_t N, double TimeofApp,
                                         VariantArray* values, VARIANT_BOOL* result) override {
    if (result == nullptr) return com::E_POINTER;
    return this->call([&] {
      try {
        insertRun(MSTO, T1, T2, N, TimeofApp, values);
      } catch (const Failure&) {
        fail("InsertParametersForCompleteRun", "Unable to insert the values of parameters in Report.");
      }
      *result = com::VARIANT_TRUE;
    });
  }
  HRESULT CheckOtherValues() override {
    return this->call([&] { checkOtherValues(); });
  }
  HRESULT GenerateReport() override { return this->generateReport(I::iid, "GenerateReport", nullptr); }

 protected:
  virtual void insertRun(int16_t msto, double t1, double t2, int16_t n, double timeOfApp, VariantArray* values) = 0;
  virtual void checkOtherValues() = 0;
  std::string locationTitle() const override { return scenarioLocationTitle(this->timeIntoScenario_); }
};

}  // namespace pdreport
