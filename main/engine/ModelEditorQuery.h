#pragma once
#include <string>

// What the run asks of the Model Editor page while the page's coupling-factor wizard measures a
// CDMA or TETRA model (the module's CDMA coupling parameters, the print program's list of the
// editor's bands): the carriers or channel setups ticked for the shown model, and the model. The
// wizard that the page opens answers the engine's Model Editor questions from it.
class ModelEditorQuery {
 public:
  virtual ~ModelEditorQuery() = default;
  // The ticked carriers (CDMA) or channel setups (TETRA) of the name list, in list order, joined by
  // ","; empty when none is ticked.
  virtual std::string GetSelectedBands() const = 0;
  // The subgroup (phone model) chosen in the page's Subgroup box; empty when the box is empty.
  virtual std::string GetSelectedSubgroup() const = 0;
};
