#pragma once
#include <functional>
#include <memory>
#include <string>

#include "CouplingWizardHost.h"
#include "CouplingWizardModel.h"
#include "run/rundialog.h"

class CMenueDlg;
class CCouplingWizardChild1;
class CCouplingWizardChild2;
class CCouplingWizardChild3;
class CCouplingWizardChild4;
class CCouplingWizardChild5;
class CCouplingWizardChild6;
class CCouplingWizardChild7;
class CouplingRecordWriter;
class QLabel;
class QPushButton;

// What the wizard asks of the main window and the station while it runs. Empty members do nothing
// (the technology text is then empty, no product is connected, the coupler unknown).
struct CouplingWizardLinks {
  std::function<std::string()> technologyText;     // the Model Editor's System choice
  std::function<std::string()> productName;        // the current product module's name
  std::function<std::string()> configuredCoupler;  // config.ini's "Coupler&" choice
  std::function<void()> openShieldBox;
  // Step 7: the measurement runs inside this call (it pumps the window while it waits).
  std::function<void()> calculateCouplingLoss;
  // Cancel while the measurement runs: the user break (the measurement ends itself afterwards).
  std::function<void()> cancelMeasurement;
  // Save Values forgets the phone whose former values could be added to.
  std::function<void()> clearFormerImei;
  // The Model Editor that opened the wizard: its ticked carriers or channel setups, its selected
  // phone model and the coupling page's field.
  std::function<std::string()> modelEditorSelectedBands, modelEditorPhoneModel, couplingPageFieldText;
  // Where Save Values stores the values; none: nothing can be saved.
  CouplingRecordWriter* writer = nullptr;
};

// The seven pages of the open wizard; only one wizard is open at a time.
struct CouplingWizardPages {
  CCouplingWizardChild1* child1 = nullptr;
  CCouplingWizardChild2* child2 = nullptr;
  CCouplingWizardChild3* child3 = nullptr;
  CCouplingWizardChild4* child4 = nullptr;
  CCouplingWizardChild5* child5 = nullptr;
  CCouplingWizardChild6* child6 = nullptr;
  CCouplingWizardChild7* child7 = nullptr;
};

// "Coupling Factor Wizard" (dialog 193): bands and features, coupling method, calculation type,
// picture and name, the measurement's progress, the continue-average page and the coupling factors,
// one page per step, with Back, Next, Save Values / Repeat and Cancel. The opener sets the model's
// mode, flags and presets, then runs it with DoModal; IDOK means the values were stored.
class CCouplingWizard : public CRunDialog, public CouplingWizardHost {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 193;
  static constexpr int kTitle = 1181;
  static constexpr int kEnter = 1;
  static constexpr int kCancel = 2;
  static constexpr int kBack = 1185;
  static constexpr int kSaveValues = 1200;
  static constexpr int kNext = 1230;
  static constexpr int kPictureButton = 1026;

  explicit CCouplingWizard(QWidget* parent = nullptr);
  ~CCouplingWizard() override;

  // Runs the wizard modally; its pages are destroyed when it has ended.
  int DoModal();
  CouplingWizardModel& model() { return model_; }
  CouplingWizardLinks links;

  // The open wizard and its pages (null while none is open).
  static CCouplingWizard* openWizard();
  static const CouplingWizardPages& pages() { return s_pages; }

  void LoadBandLists();
  // Takes the pages' controls into the model (the data exchange of every page).
  void retrieveData();
  // Shows the model's state on every page.
  void pushData();

  // What the engine and the interpreter touch (the open wizard only; mode 0 once it has closed).
  int CouplingWizardMode() override;
  std::string GetSelectedBands() override;
  std::string GetSelectedDataModes() override;
  int positionMode() override;
  int positionNumberIndex() override;
  int positionLetterIndex() override;
  int couplerKind() override;
  bool gsmVoiceCapable() override;
  void resetGsmVoiceCapable() override;
  int calculationType() override;
  std::array<double, 6> maxTxPower() override;
  std::array<double, 6> channelSensitivity() override;
  std::string modelEditorSelectedBands() override;
  std::string modelEditorPhoneModel() override;
  std::string couplingPageFieldText() override;
  int averagingRunCount() override;
  std::string collectedTacs() override;
  void setPhoneIdentity(const std::string& identity) override;
  std::string SplitResultText(const std::string& text) override;
  bool AddMeasurement(const std::string& values, bool newRun) override;
  void addRunText(const std::string& values) override;
  void AccumulateValues(const std::string& values) override;
  void DropLastMeasurement() override;
  std::string couplingText() override;
  void setCouplingText(const std::string& text) override;
  bool ShowCouplingFactors(const std::string& text) override;
  void setMeasurementProgress(int current, int total, const std::string& label) override;
  // Switches to a step (its page and buttons); step 7 runs the measurement inside the call.
  void SetWizardStep(int step) override;
  // Ends the dialog with Cancel, nothing else (the measurement gives up).
  void Cancel() override;

 public slots:
  void OnBack();
  void OnNext();
  void OnEnter();
  void OnSaveValues();
  void OnBnClickedCancel() override;
  void reject() override;

 protected:
  void OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;
  // The Enter key is command 1 (the hidden default button).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showPage(QWidget* page);
  void applyOutcome(const StepOutcome& outcome);
  void errorBox(const std::string& text);
  void endDialog(int result);
  void destroyPages();

  static CouplingWizardPages s_pages;
  static CCouplingWizard* s_open;

  CouplingWizardModel model_;
  std::unique_ptr<CouplingRecordWriter> userWriters_;
  QLabel* title_ = nullptr;
  QPushButton* enter_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* pictureButton_ = nullptr;
  bool measuring_ = false;
  bool ended_ = false;
};

// Links the wizard to the main window's run controller (connected product, shield box, measurement,
// Cancel and Save Values) and runs it modally; while it is open the controller reaches it and the
// window's busy rule holds (the wizard works with the station). Without a main window it runs with
// its own links.
int RunCouplingWizardFrom(CCouplingWizard& wizard, CMenueDlg* main);
// Whether the main window's busy rule refuses the wizard now; every control that starts the wizard
// asks it first, before any check of its own (false without a main window).
bool CouplingWizardRefused(CMenueDlg* main);
