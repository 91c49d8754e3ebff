// The Model Editor's answers to the run: the carriers, the calculation settings and the model that
// a CDMA or TETRA coupling measurement of the module asks for.
#include "ModelEditorQuery.h"
#include "RunController.h"
#include "platform/text/numtext.h"

namespace cdmaparameters {

std::string sixValues(const std::array<double, 6>& v) {
  return platform::formatC("%.1f,%.1f,%.1f,%.1f,%.1f,%.1f;", v[0], v[1], v[2], v[3], v[4], v[5]);
}

}  // namespace cdmaparameters

void AppendCdmaCouplingParameters(RunController& run, std::vector<std::string>& list) {
  const int mode = run.state.couplingMode;
  if ((mode != 2 && mode != 4) || run.modelEditor == nullptr) return;
  const ModelEditorQuery& editor = *run.modelEditor;
  const CdmaCalculation calculation = editor.GetCdmaCalculation();
  list.push_back(editor.GetSelectedBands());
  list.push_back(calculation.cableAndCoupler ? "Cable + Coupler" : "Coupler only");
  list.push_back(cdmaparameters::sixValues(calculation.maxTxPower));
  list.push_back(cdmaparameters::sixValues(calculation.sensitivity));
  list.push_back(editor.GetSelectedSubgroup());
}
