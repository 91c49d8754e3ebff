#pragma once
// A station for the main-window tests: a temporary program folder copied from the fixture (Config,
// Data\Init), its own registry file, short waits, a recording box service, and links of the main
// window that record what they were asked.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ProductModule.h"
#include "TransportInterface.h"
#include "common/boxservice.h"
#include "common/uihooks.h"
#include "frame/menuedlg.h"
#include "frame/outside.h"
#include "frame/runpanel.h"
#include "frame/tabpages.h"
#include "tests/main/interpreter/fixturetechnology.h"
#include "tests/main/ui/registryscope.h"
#include "tests/support/tempdir.h"

namespace uitest {

// What the recording links were asked, in order ("sync.write", "t790.detach", ...).
struct CallLog {
  std::vector<std::string> calls;
  int count(const std::string& call) const;
};

class Station {
 public:
  Station();
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  const std::filesystem::path& folder() const { return dir_.path(); }
  void setUpdateSetting(const std::string& section, const std::string& key, const std::string& value) const;
  std::string updateSetting(const std::string& section, const std::string& key) const;
  void write(const std::string& relative, const std::string& content) const { dir_.write(relative, content); }
  // Copies module libraries into the program folder's products and transports folders.
  void stageModules(const std::vector<std::filesystem::path>& products,
                    const std::vector<std::filesystem::path>& transports) const;
  std::string read(const std::string& relative) const;

  // Links that record into log; pages by tab index are replaced by the factories given.
  FrameParts parts();
  // parts() with the run controller's registry loading the program folder's modules through ModHub.
  FrameParts moduleParts();
  // A main window over parts(), not yet initialised.
  std::unique_ptr<CMenueDlg> window();
  // A main window that loads the program folder's modules through ModHub, initialised.
  std::unique_ptr<CMenueDlg> moduleWindow();

  RecordingBoxService boxes;
  CallLog log;
  // The sync link's answer to the FTP server start.
  FtpStart ftpAnswer = FtpStart::Started;
  // The sync link's FTP server state (the T635 update's FTP route reads it).
  FtpServerInfo ftpState;
  // The dialog link's answer to "Define Interface...".
  bool defineInterfaceAnswer = false;
  // The dialog link's answer to the Stop question, and whether the "Phone Under Test" window is open.
  bool userBreakAnswer = true;
  // The product the run controller's registry gives under every name (null: none).
  ProductModule* startupProduct = nullptr;
  // The run controller's operator (null: plain boxes for messages and OK/Cancel questions).
  RunOperatorFactory runOperator;
  // Pages to use in place of the table's, by index.
  std::vector<std::pair<int, std::function<QWidget*(QWidget*)>>> pages;
  // Puts a fake page of type Page at index; page points at it once the window has made it.
  template <class Page>
  void usePage(int index, Page*& page) {
    pages.push_back({index, [&page](QWidget* parent) {
                       page = new Page(parent);
                       return page;
                     }});
  }
  // Run panels to use (null: the plain panel).
  RunPanelFactory runPanels;
  // How many module registries the windows' run controllers have made (every RecreateEngine makes
  // one).
  int registriesMade = 0;
  std::vector<QString> openedDocuments;
  // The desktop's answer to opening a document.
  bool documentsOpen = true;

 private:
  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope programFolder_;
  BoxServiceScope boxScope_;
  uitest::RegistryScope registry_;
};

// Makes a folder the process's current folder for a scope: the print program's relative paths
// count from there, the program folder of a station.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

// The program's message pump and box hooks, as the application installs them, for a scope.
struct UiHooksScope {
  UiHooksScope() { installUiHooks(); }
  ~UiHooksScope() { removeUiHooks(); }
  UiHooksScope(const UiHooksScope&) = delete;
  UiHooksScope& operator=(const UiHooksScope&) = delete;
};

// A Running page with real bars, picture and text, recording the result rows.
class FakeRunningPage : public QWidget, public RunningPageLink {
 public:
  explicit FakeRunningPage(QWidget* parent);
  ProgressState stepProgress() const override;
  ProgressState completeProgress() const override;
  void setStepProgress(const ProgressState& state) override;
  void setCompleteProgress(const ProgressState& state) override;
  QPixmap phonePicture() const override { return picture; }
  void setPhonePicture(const QPixmap& p) override { picture = p; }
  QString phoneInfo() const override { return info->text(); }
  void setPhoneInfo(const QString& text) override { info->setText(text); }
  void addResult(const std::array<QString, 6>& row) override { rows.push_back(row); }
  QWidget* runPanelHost() override { return this; }

  QProgressBar* step;
  QProgressBar* complete;
  QLabel* info;
  QPixmap picture;
  std::vector<std::array<QString, 6>> rows;
};

class FakeConfigurationPage : public QWidget, public ConfigurationPageLink {
 public:
  explicit FakeConfigurationPage(QWidget* parent) : QWidget(parent) {}
  void SetLocked(bool on) override { locked.push_back(on); }
  void EnableChannelScan(bool enable, bool t650) override { channelScan.push_back({enable, t650}); }
  void LoadChannelFiles(bool reload) override { channelFileLoads.push_back(reload); }
  void LoadConfiguration(bool refresh) override { configurationLoads.push_back(refresh); }
  QString GetIdentifierText() const override { return identifier; }
  std::vector<bool> locked, channelFileLoads, configurationLoads;
  QString identifier;
  std::vector<std::pair<bool, bool>> channelScan;
};

class FakeCplPage : public QWidget, public CplPageLink {
 public:
  explicit FakeCplPage(QWidget* parent) : QWidget(parent) {}
  void ReloadDatabases() override { ++reloads; }
  int reloads = 0;
};

// A run panel with three groups, each with two subgroups and two scripts, recording its selection
// handlers.
class ListedRunPanel : public CRunTestScript {
 public:
  ListedRunPanel(QWidget* parent, CallLog& log) : CRunTestScript(parent), log_(log) {}
  void OnSelchangeGroup() override { log_.calls.push_back("panel.group"); }
  void OnSelchangeSubgroup() override { log_.calls.push_back("panel.subgroup"); }
  void OnSelchangeScript() override { log_.calls.push_back("panel.script"); }

 protected:
  bool LoadPhoneList(bool) override;

 private:
  CallLog& log_;
};

// A product module for the shut-down tests: its name, the technology selected, and its common
// technology.
class FakeProduct : public ProductModule {
 public:
  explicit FakeProduct(std::string name, CommonTechnology* common = nullptr)
      : name_(std::move(name)), common_(common) {}
  std::string getModuleName() override { return name_; }
  std::string getModuleVersion() override { return "1.0"; }
  void registerEngine(void*) override {}
  bool supportsTechnology(std::string) override { return true; }
  bool supportsTransport(std::string) override { return true; }
  bool selectTransport(std::string) override { return true; }
  bool selectTechnology(std::string name) override {
    selected = name;
    return true;
  }
  void* getModuleReference() override { return common_; }
  std::string selected;

 private:
  std::string name_;
  CommonTechnology* common_;
};

// A common technology that records its SCPI commands and may throw from its reset.
class RecordingTechnology : public FixtureTechnology {
 public:
  void svReset() override {
    ++resets;
    if (resetThrows) {
      auto* e = new ProductModuleException;
      e->code = 10101;
      e->text = "svReset failed";
      throw e;
    }
    // A link's failure, as a transport throws it: the code alone.
    if (resetLinkFailure != 0) {
      auto* e = new TransportException;
      e->code = resetLinkFailure;
      throw e;
    }
  }
  void COMMON_ScpiCmd(std::string command) override { commands.push_back(command); }
  bool resetThrows = false;
  int resetLinkFailure = 0;
  int resets = 0;
  std::vector<std::string> commands;
};

class FakeTransport : public TransportInterface {
 public:
  std::string getParameterValue(std::string) override { return {}; }
  void setParameterValue(std::string, std::string) override {}
  void setParameter(std::string, std::string, std::string) override {}
  std::string getParameterType(std::string) override { return {}; }
  int loadSettings() override { return 0; }
  int saveSettings() override { return 0; }
  int connect_() override {
    while (hold) std::this_thread::yield();
    ++connects;
    return 0;
  }
  int disconnect() override { return 0; }
  void sendSCPICmd(std::string, bool) override {}
  std::string sendSCPIAsk(std::string) override { return {}; }
  std::string receiveMessage() override { return {}; }
  std::string getTransportVersion() override { return "1.0"; }
  std::string getTransportName() override { return "TCP"; }
  void SetTimeOut(int) override {}
  std::atomic<int> connects{0};
  // While set, connect_ does not return.
  std::atomic<bool> hold{false};
};

// The folder of the module registry's fixture plug-ins in the build tree.
std::filesystem::path registryFixtureFolder();

// Runs action once the next modal dialog is up (for answering a dialog a command opens); see
// runtest::onModal.
void whenModal(std::function<void(QWidget* dialog)> action);

// The Running tab's result rows as the technician reads them: each row's item, or each row's item
// and verdict as "item|verdict".
std::vector<std::string> resultItems(CMenueDlg& window);
std::vector<std::string> resultItemsAndVerdicts(CMenueDlg& window);
// A script's lines as the station stores them, each ended with CR LF.
std::string scriptText(const std::vector<std::string>& lines);

}  // namespace uitest
