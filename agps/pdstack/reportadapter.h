#pragma once
// What Stop hands a session's measurements to: one adapter per report kind, created through a
// process-wide table that the report library fills (and tests fill with a recording adapter).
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
  virtual bool addLocationResponses(const LocationRecords&) { return true; }
  virtual bool addPilotPhaseMeasurements(const PilotPhaseRecords&) { return true; }
  virtual bool addPseudorangeMeasurements(const PseudorangeRecords&) { return true; }
  virtual void continueRuns(int) {}
  virtual void attachLocationRecord(com::Ptr<com::IDispatch>) {}
  virtual void attachPilotPhaseRecord(com::Ptr<com::IDispatch>) {}
  virtual void attachPseudorangeRecord(com::Ptr<com::IDispatch>) {}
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

}  // namespace pdstack
