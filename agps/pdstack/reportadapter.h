#pragma once
// What Stop hands a session's measurements to: one adapter per report kind, created through a
// process-wide table that starts with the report objects' adapters (tests may install others).
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/com/com.h"
#include "rxmessages.h"

namespace pdstack {

class PdStack;

using MinSpec = std::array<float, 18>;
using LocationRecords = std::vector<std::shared_ptr<IS801_RxRespLocationRespMsg>>;
using PilotPhaseRecords = std::vector<std::shared_ptr<IS801_RxRespPilotPhaseMsg>>;
using PseudorangeRecords = std::vector<std::shared_ptr<IS801_RxRespPseudorangeMsg>>;

class ReportAdapter {
 public:
  virtual ~ReportAdapter() = default;
  virtual bool checkPassOrFail() { return true; }
  virtual void initialise(const MinSpec& minSpec) = 0;
  virtual void restart() = 0;
  virtual bool addRecordRun() { return true; }
  // Each takes the measurements it turns into runs out of the list, from its head.
  virtual bool addLocationResponses(LocationRecords&) { return true; }
  virtual bool addPilotPhaseMeasurements(PilotPhaseRecords&) { return true; }
  virtual bool addPseudorangeMeasurements(PseudorangeRecords&) { return true; }
  virtual void continueRuns(int) {}
  virtual void attachLocationRecord(com::Ptr<com::IDispatch>) {}
  virtual void attachPilotPhaseRecord(com::Ptr<com::IDispatch>) {}
  virtual void attachPseudorangeRecord(com::Ptr<com::IDispatch>) {}
  // The runs added since the last call, counted as the test's records.
  virtual int takeRunsAdded() { return 0; }
};

// The six adapter kinds, in the order of the stack's slots.
enum class ReportKind {
  PseudorangePerformance,
  PseudorangeProtocol,
  PilotPhasePerformance,
  PilotPhaseProtocol,
  LocationRespProtocol,
  LocationRespPerformance
};
constexpr int kReportKinds = 6;

using ReportAdapterFactory = std::function<std::unique_ptr<ReportAdapter>(PdStack& stack)>;
// Installs (or, with an empty function, removes) the creator of one kind.
void setReportAdapterFactory(ReportKind kind, ReportAdapterFactory factory);
ReportAdapterFactory reportAdapterFactory(ReportKind kind);
// The adapters that write into the report objects' server; the table starts with these.
ReportAdapterFactory defaultReportAdapterFactory(ReportKind kind);

}  // namespace pdstack
