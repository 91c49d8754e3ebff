#pragma once
#include <array>
#include <string>
#include <vector>

class RunController;

// The calculation settings of the Model Editor's coupling-factor wizard: the calculation type and,
// per CDMA band class (US800, USPCS, NMT 450, KPCS, AWS, IMT2000), the cable path's maximum TX power
// and channel sensitivity in dBm. The defaults are those of a wizard not yet changed.
struct CdmaCalculation {
  bool cableAndCoupler = false;
  std::array<double, 6> maxTxPower{25.0, 25.0, 25.0, 25.0, 25.0, 25.0};
  std::array<double, 6> sensitivity{-109.0, -109.0, -109.0, -109.0, -109.0, -109.0};
};

// What the run and the print program ask of the Model Editor page: the carriers or channel setups
// ticked for the shown model, the model itself and its wizard's calculation settings. The main
// window gives the run controller its page; without one the answers stay empty.
class ModelEditorQuery {
 public:
  virtual ~ModelEditorQuery() = default;
  // The ticked carriers (CDMA) or channel setups (TETRA) of the name list, in list order, joined by
  // ","; empty when none is ticked.
  virtual std::string GetSelectedBands() const = 0;
  // The subgroup (phone model) chosen in the page's Subgroup box; empty when the box is empty.
  virtual std::string GetSelectedSubgroup() const = 0;
  virtual CdmaCalculation GetCdmaCalculation() const = 0;
};

// The answer of the dispatcher to the module's GETCDMAPARAMETEREVENT: while the Model Editor's
// wizard measures (coupling mode 2 or 4) the five texts are appended to list: the ticked carriers,
// "Cable + Coupler" or "Coupler only", the six maximum TX powers and the six sensitivities (each
// "%.1f," five times and "%.1f;"), and the model. In any other mode, or without a page, nothing.
void AppendCdmaCouplingParameters(RunController& run, std::vector<std::string>& list);
