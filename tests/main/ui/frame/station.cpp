/*
 * Builds a station for main-window tests: a fixture copied into its own folder, links that write
 * their calls into one log, and an operator that answers prompts with fixed results or recorded
 * boxes. parts() gathers these into FrameParts, window() gives them to a CMenueDlg, and the test
 * then starts it with OnInitDialog; moduleParts() puts the module registry in place of the simple
 * one. The links and several factories refer back to the Station, so it must outlive every window
 * made from it. Constructor and destructor both reset the shared globals, and they switch the wait
 * scale for the station's lifetime.
 */
#include "tests/main/ui/frame/station.h"

#include <QApplication>
#include <QComboBox>
#include <cstdlib>

#include "RunController.h"
#include "common/boxservice.h"
#include "frame/tabrunning.h"
#include "frame/frameglobals.h"
#include "platform/profile/profile.h"
#include "platform/waits/waits.h"
#include "tests/main/ui/run/modaldriver.h"

namespace uitest {

// Compares whole entries, so calls logged with arguments must be asked for with them:
// "update.check 2" is not counted under "update.check".
int CallLog::count(const std::string& call) const {
  int n = 0;
  for (const auto& c : calls) n += c == call;
  return n;
}

namespace station {

void resetGlobals() {
  theEngine = nullptr;
  g_storedConfigPassword.clear();
}

// Returns its target so that the constructor can copy the files within its initialiser list,
// before anything uses the folder.
std::filesystem::path copyFixture(const std::filesystem::path& target) {
  std::filesystem::copy(std::filesystem::path(UI_FIXTURES) / "station", target,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  return target;
}

// The operator of a station whose test names none: messages and OK/Cancel questions as plain boxes
// (which the box service records); every other prompt is answered as cancelled without a window.
class BoxOperator : public RunOperator {
 public:
  explicit BoxOperator(CMenueDlg& window) : window_(window) {}

  void messageBox(const std::string& text, Icon icon) override {
    // Starts from a lone OK button and adds the icon's bits, so a Warning ends as
    // MB_ICONEXCLAMATION | MB_OK. Tests compare this combined value with the recorded style.
    unsigned style = win::MB_OK;
    switch (icon) {
      case Icon::Information:
        style |= win::MB_ICONINFORMATION;
        break;
      case Icon::Error:
        style |= win::MB_ICONERROR;
        break;
      case Icon::Stop:
        style |= win::MB_ICONSTOP;
        break;
      case Icon::Warning:
        style |= win::MB_ICONEXCLAMATION;
        break;
    }
    MessageBox(&window_, shownText(text), QStringLiteral("T55X Talvir"), style);
  }
  // Only IDOK gives true; any other result of the box counts as a refusal.
  bool okCancelBox(const std::string& text) override {
    return MessageBox(&window_, shownText(text), QStringLiteral("T55X Talvir"), win::MB_ICONERROR | win::MB_OKCANCEL) ==
           win::IDOK;
  }
  int decisionBox(const std::string&, bool, const std::string&, const std::string&) override {
    return 0;
  }
  bool yesNoQuestion(const std::string& text) override {
    return MessageBox(&window_, shownText(text), QStringLiteral("T55X Talvir"), win::MB_ICONQUESTION | win::MB_YESNO) ==
           win::IDYES;
  }
  int decision3Box(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return 0;
  }
  // Answered at once, as the input box is: nothing can end it while it is open.
  Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>&) override {
    // The default text is empty and the callback is never called, as no window is open that it
    // could end.
    return inputBox(prompt, "", password);
  }
  Input inputBox(const std::string&, const std::string&, bool) override {
    return Input{};
  }
  // The cancelled answer is -1 here, while the decision boxes use 0.
  int listBox(const std::string&, const std::vector<std::string>&) override {
    return -1;
  }
  std::optional<std::string> assignBox(const std::string&, const std::vector<std::string>&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  std::optional<TechAssignment> techAssignBox(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override {
    return std::nullopt;
  }
  int imeiCompareBox(const std::string&, const std::string&, const std::string&) override {
    return 0;
  }
  std::string folderBox(const std::string&, const std::string&) override { return std::string(); }
  void missingOptionBox(const std::string&, const std::string&, const std::string&) override {}
  void pictureBox(const Pictures&) override {}

 private:
  CMenueDlg& window_;
};

// Records the calls without doing their work: no data file is merged and no TAC file changed. A
// test that needs those effects has to replace this link in the parts before it makes the window.
class Engine : public EngineLink {
 public:
  explicit Engine(Station& s) : s_(s) {}
  void ShowConnectionInfo(CMenueDlg&) override { s_.log.calls.push_back("engine.connectionInfo"); }
  void MergeDataFiles(CMenueDlg&) override { s_.log.calls.push_back("engine.merge"); }
  void CheckTacUserFiles(CMenueDlg&) override { s_.log.calls.push_back("engine.tac"); }
  void CollectTroubleshootingData(CMenueDlg&) override { s_.log.calls.push_back("engine.collect"); }

 private:
  Station& s_;
};

class Update : public UpdateLink {
 public:
  explicit Update(Station& s) : s_(s) {}
  // Answers false after logging, so the start goes on as on a station without such a server file.
  bool ReadInHouseServerFile() override {
    s_.log.calls.push_back("update.inHouse");
    return false;
  }
  // The method becomes part of the entry, which lets a test check the argument through the log
  // alone.
  void CheckForUpdates(CMenueDlg&, int method) override {
    s_.log.calls.push_back("update.check " + std::to_string(method));
  }
  void OpenUpdate(CMenueDlg&) override { s_.log.calls.push_back("update.open"); }
  bool UpdateSettings(CMenueDlg&) override {
    s_.log.calls.push_back("update.settings");
    return true;
  }
  void CheckFerrimoCplUpdate(CMenueDlg&) override { s_.log.calls.push_back("update.ferrimo"); }
  bool ShowInformationMessage(CMenueDlg&) override {
    s_.log.calls.push_back("update.info");
    return true;
  }

 private:
  Station& s_;
};

class Sync : public SyncLink {
 public:
  explicit Sync(Station& s) : s_(s) {}
  void OnSyncReadChanges(CMenueDlg&) override { s_.log.calls.push_back("sync.readChanges"); }
  void OnSyncReadAll(CMenueDlg&) override { s_.log.calls.push_back("sync.readAll"); }
  void OnSyncWrite(CMenueDlg&) override { s_.log.calls.push_back("sync.write"); }
  void OnSyncSingle(CMenueDlg&) override { s_.log.calls.push_back("sync.single"); }
  void OnSyncSettings(CMenueDlg&) override { s_.log.calls.push_back("sync.settings"); }
  // Logged before the answer is given, so a start that is refused with CannotListen is counted
  // too. The answer is read from the station at the time of the call.
  FtpStart StartFtpServer(int port, int users) override {
    s_.log.calls.push_back("sync.ftp " + std::to_string(port) + " " + std::to_string(users));
    return s_.ftpAnswer;
  }
  // Leaves no entry in the log, so asking for the state does not disturb tests that compare the
  // whole list of calls.
  FtpServerInfo FtpServerState() override { return s_.ftpState; }

 private:
  Station& s_;
};

class Packages : public PackageLink {
 public:
  explicit Packages(Station& s) : s_(s) {}
  void OnImportScriptPackage(CMenueDlg&) override { s_.log.calls.push_back("packages.import"); }
  void OnDeleteScriptPackage(CMenueDlg&) override { s_.log.calls.push_back("packages.delete"); }
  void OnExportScriptPackage(CMenueDlg&) override { s_.log.calls.push_back("packages.export"); }
  void OnActivateScriptPackage(CMenueDlg&) override { s_.log.calls.push_back("packages.activate"); }
  void OnUndoScriptPackageImport(CMenueDlg&) override { s_.log.calls.push_back("packages.undo"); }

 private:
  Station& s_;
};

class T790 : public T790Link {
 public:
  explicit T790(Station& s) : s_(s) {}
  void InitT790ParameterTable(CMenueDlg&) override { s_.log.calls.push_back("t790.table"); }
  void DetachAndDeleteCell() override { s_.log.calls.push_back("t790.detach"); }
  void ShutdownT790() override { s_.log.calls.push_back("t790.shutdown"); }
  // Several menu commands end in this one call; the number in the entry tells them apart.
  void OnT790Settings(CMenueDlg&, int command) override {
    s_.log.calls.push_back("t790.settings " + std::to_string(command));
  }

 private:
  Station& s_;
};

class Dialogs : public DialogLink {
 public:
  explicit Dialogs(Station& s) : s_(s) {}
  // The result comes from the station when the call is made, so a test can change the operator's
  // answer between two calls.
  bool DefineInterface(CMenueDlg&) override {
    s_.log.calls.push_back("dialogs.defineInterface");
    return s_.defineInterfaceAnswer;
  }
  void CalibrationCheck(CMenueDlg&) override { s_.log.calls.push_back("dialogs.calibration"); }
  void HtmlResultFormat(CMenueDlg&) override { s_.log.calls.push_back("dialogs.html"); }
  void TxtResultFormat(CMenueDlg&) override { s_.log.calls.push_back("dialogs.txt"); }
  void ShowFailureCodesDialog(CMenueDlg&, const QString& codes) override {
    s_.log.calls.push_back("dialogs.failureCodes " + codes.toStdString());
  }
  bool ConfirmUserBreak(CMenueDlg&) override {
    s_.log.calls.push_back("dialogs.userBreak");
    return s_.userBreakAnswer;
  }

 private:
  Station& s_;
};

// The registry of the run controller: the start-up product under every name, no transport.
class Registry : public ModuleRegistry {
 public:
  // Keeps a plain pointer and does not own the product: the test's object has to live as long as
  // the registry. Null means that no product is connected.
  explicit Registry(ProductModule* product) : product_(product) {}
  ProductModule* getProductReference(const std::string&) override { return product_; }
  TransportInterface* getTransportReference(const std::string&) override { return nullptr; }

 private:
  ProductModule* product_;
};

}  // namespace station

// copyFixture runs while the argument of programFolder_ is evaluated, so the fixture's files are
// in place before that member is built.
Station::Station() : programFolder_(station::copyFixture(dir_.path())), boxScope_(boxes) {
  station::resetGlobals();
  // Shortens the program's waits to a thousandth, so that a wait of one second takes about a
  // millisecond.
  platform::setWaitScale(0.001);
}

Station::~Station() {
  station::resetGlobals();
  // The scale belongs to the whole process, so tests that run later without a station need the
  // normal value back.
  platform::setWaitScale(1.0);
}

// Const because only the file changes, not the object. A value meant for the start has to be
// written before OnInitDialog.
void Station::setUpdateSetting(const std::string& section, const std::string& key, const std::string& value) const {
  platform::writeProfileString(section, key, value, (dir_.path() / "Data/Init/updatesetting.ini").string());
}

std::string Station::updateSetting(const std::string& section, const std::string& key) const {
  // The default text makes an absent key differ from one that is present but empty.
  return platform::getProfileString(section, key, "<missing>", (dir_.path() / "Data/Init/updatesetting.ini").string());
}

// The folders may exist already, but copy_file throws when the target file does, so a module can
// be staged only once per station.
void Station::stageModules(const std::vector<std::filesystem::path>& products,
                           const std::vector<std::filesystem::path>& transports) const {
  std::filesystem::create_directories(folder() / "products");
  std::filesystem::create_directories(folder() / "transports");
  for (const auto& p : products) std::filesystem::copy_file(p, folder() / "products" / p.filename());
  for (const auto& t : transports) std::filesystem::copy_file(t, folder() / "transports" / t.filename());
}

// Follows the link to the running program, then goes up twice: <build>/tests/bin/x gives bin, then
// tests, and "fixtures" is added to that. It depends on Linux's /proc and on this layout of the
// build folder.
std::filesystem::path registryFixtureFolder() {
  // Test programs live in <build>/tests/bin, the fixture plug-ins in <build>/tests/fixtures.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "fixtures";
}

std::string Station::read(const std::string& relative) const { return testsupport::readFile(dir_.path() / relative); }

FrameParts Station::parts() {
  FrameParts p;
  p.engine = std::make_unique<station::Engine>(*this);
  p.update = std::make_unique<station::Update>(*this);
  p.sync = std::make_unique<station::Sync>(*this);
  p.packages = std::make_unique<station::Packages>(*this);
  p.t790 = std::make_unique<station::T790>(*this);
  p.dialogs = std::make_unique<station::Dialogs>(*this);
  // The station's list is searched when a page is made, and the first entry with the tab's index
  // wins; tabs without an entry get the program's own page. Replacements can thus be added until
  // the page is first needed.
  p.pages = [this](const TabEntry& entry, QWidget* parent) -> QWidget* {
    for (auto& [index, factory] : pages)
      if (index == entry.index) return factory(parent);
    return createTabPage(entry, parent);
  };
  // Copied here, unlike the page list, so it has to be set before parts() is called. The same
  // holds for runOperator below.
  p.runPanels = runPanels;
  p.runOperator = runOperator ? runOperator
                              : [](CMenueDlg& window) -> std::unique_ptr<RunOperator> {
                                  return std::make_unique<station::BoxOperator>(window);
                                };
  // Runs when the window asks for its registry. Only then is startupProduct read, and the counter
  // tells a test how often a registry was made.
  p.registry = [this]() -> std::unique_ptr<ModuleRegistry> {
    ++registriesMade;
    return std::make_unique<station::Registry>(startupProduct);
  };
  p.openDocument = [this](const QString& path) {
    // The path is noted even when documentsOpen makes the attempt fail.
    openedDocuments.push_back(path);
    return documentsOpen;
  };
  return p;
}

// Gives back a window that has not been started, which lets a test look at it or change settings
// before calling OnInitDialog.
std::unique_ptr<CMenueDlg> Station::window() { return std::make_unique<CMenueDlg>(parts()); }

FrameParts Station::moduleParts() {
  FrameParts frameParts = parts();
  // Replaces the registry factory but keeps counting, so registriesMade means the same with either
  // kind of parts.
  frameParts.registry = [this, modules = modHubRegistryFactory()] {
    ++registriesMade;
    return modules();
  };
  return frameParts;
}

// Unlike window(), this one is already started when the caller gets it, so modules and settings
// must be staged beforehand.
std::unique_ptr<CMenueDlg> Station::moduleWindow() {
  auto window = std::make_unique<CMenueDlg>(moduleParts());
  window->OnInitDialog();
  return window;
}

FakeRunningPage::FakeRunningPage(QWidget* parent) : QWidget(parent) {
  // The widgets get the page as parent, and Qt deletes them together with it.
  step = new QProgressBar(this);
  complete = new QProgressBar(this);
  info = new QLabel(this);
}

ProgressState FakeRunningPage::stepProgress() const { return {step->minimum(), step->maximum(), step->value()}; }
ProgressState FakeRunningPage::completeProgress() const {
  return {complete->minimum(), complete->maximum(), complete->value()};
}
void FakeRunningPage::setStepProgress(const ProgressState& s) {
  // The range goes first because QProgressBar ignores a value outside its current range: with 0 to
  // 10 still set, a position of 50 would be lost.
  step->setRange(s.minimum, s.maximum);
  step->setValue(s.position);
}
void FakeRunningPage::setCompleteProgress(const ProgressState& s) {
  complete->setRange(s.minimum, s.maximum);
  complete->setValue(s.position);
}

// Fills the lists with fixed names and reads no file. Adding to an empty combo box selects its
// first item, so GROUP A, MODEL 1 and QUICK.SCR are chosen afterwards. A second call would append
// the same names again.
bool ListedRunPanel::LoadPhoneList(bool) {
  for (const char* group : {"GROUP A", "GROUP B", "GROUP C"}) groupCombo()->addItem(QLatin1String(group));
  for (const char* subgroup : {"MODEL 1", "MODEL 2"}) subgroupCombo()->addItem(QLatin1String(subgroup));
  for (const char* script : {"QUICK.SCR", "FULL.SCR"}) scriptCombo()->addItem(QLatin1String(script));
  runButton()->setEnabled(true);
  return true;
}

// Has to be called before the step that opens the dialog, since a modal dialog holds up the caller
// until it is closed.
void whenModal(std::function<void(QWidget* dialog)> action) { runtest::onModal(std::move(action)); }

// Column 0 holds the item's text; the rows come back in the order of the list, and an empty list
// gives an empty vector.
std::vector<std::string> resultItems(CMenueDlg& window) {
  CTabRunning* tab = window.runningTab();
  std::vector<std::string> rows;
  for (int row = 0; row < tab->GetResultCount(); ++row) rows.push_back(tab->GetResultItemText(row, 0).toStdString());
  return rows;
}

// Joins column 0 and column 5 with a bar, so a single comparison covers both the items and their
// verdicts.
std::vector<std::string> resultItemsAndVerdicts(CMenueDlg& window) {
  CTabRunning* tab = window.runningTab();
  std::vector<std::string> rows;
  for (int row = 0; row < tab->GetResultCount(); ++row)
    rows.push_back(tab->GetResultItemText(row, 0).toStdString() + "|" + tab->GetResultItemText(row, 5).toStdString());
  return rows;
}

// Ends every line with CR LF, the last one included: "A" and "B" give "A\r\nB\r\n", and no lines
// give an empty text.
std::string scriptText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace uitest
