#pragma once
// What the two pilot-phase reports share: the sector list, the location and its title, and the
// run table's head.
#include <string>

#include "report/reportframe.h"
#include "report/trace.h"

namespace pdreport {

inline const char* const kPilotLocationTitle = "MS Calculated Location and True Location:";

inline void writeBaseStationHead(ClsTrace& t, int32_t rows) {
  t.Output("<table><tr>");
  t.Output("<td><b>Value</b></td>");
  for (int32_t i = 0; i < rows; ++i) t.Output("<td><b>Base Station " + std::to_string(i + 1) + "</b></td>");
  t.Output("</tr>");
}

template <class I>
class PilotPhaseReport : public LocatedReport<I> {
 public:
  using LocatedReport<I>::LocatedReport;

  HRESULT SetupSectorInfo(VariantArray* BSInfo) override {
    return this->call([&] { this->setupList(BSInfo, 0); });
  }

 protected:
  std::string locationTitle() const override { return kPilotLocationTitle; }
};

}  // namespace pdreport
