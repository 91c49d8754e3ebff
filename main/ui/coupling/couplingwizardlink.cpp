// The wizard at the main window: the connected product, the shield box and the measurement of the
// run controller, which reaches the wizard while it is open.
#include "ProductModule.h"
#include "RunController.h"
#include "coupling/couplingwizard.h"
#include "frame/menuedlg.h"
#include "frame/stationbusy.h"

int RunCouplingWizardFrom(CCouplingWizard& wizard, CMenueDlg* main) {
  CouplingWizardLinks& links = wizard.links;
  if (main == nullptr) return wizard.DoModal();
  RunController& run = main->run();
  links.productName = [&run]() -> std::string {
    return run.currentProduct ? run.currentProduct->getModuleName() : std::string();
  };
  links.openShieldBox = [&run] { run.OpenShieldBox(); };
  links.calculateCouplingLoss = [&run] { run.CalculateCouplingLoss(); };
  links.cancelMeasurement = [main] { main->CancelCouplingMeasurement(); };
  links.clearFormerImei = [&run] { run.ClearFormerCouplingImei(); };
  run.couplingWizard = &wizard;
  const StationBusy::Command working(main->stationBusy());
  const int result = wizard.DoModal();
  if (run.couplingWizard == &wizard) run.couplingWizard = nullptr;
  return result;
}

bool CouplingWizardRefused(CMenueDlg* main) {
  return main != nullptr && main->stationBusy().refuses("Coupling Factor Wizard", main);
}
