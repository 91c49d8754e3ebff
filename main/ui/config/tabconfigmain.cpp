/*
 * Owns the configuration document and the two pages that edit it, and forwards the main window's
 * calls to the page concerned. After a load the configuration password is copied into a global,
 * from where the rest of the program reads it.
 */
#include "config/tabconfigmain.h"

#include <QTabWidget>

#include "common/dialogunits.h"
#include "config/tabconfig.h"
#include "config/tabconfigtestchannels.h"
#include "frame/frameglobals.h"

CTabConfigMain::CTabConfigMain(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(543, 311));
  tabs_ = new QTabWidget(this);
  setControlId(tabs_, kTabs);
  tabs_->setGeometry(rect());
  general_ = new CTabConfig(document_, tabs_);
  tabs_->addTab(general_, QStringLiteral("General"));
  // The General page creates and loads config.ini before the Test Channels page is made on the
  // same document.
  general_->OnInitDialog();
  testChannels_ = new CTabConfigTestChannels(document_, tabs_);
  tabs_->addTab(testChannels_, QStringLiteral("Test Channels"));
  testChannels_->OnInitDialog();
  connect(general_, &CTabConfig::defaultsRestored, this, [this] { testChannels_->ReloadChannelFile(); });
  connect(general_, &CTabConfig::configurationLoaded, this, &CTabConfigMain::publishValues);
  // The first load ran before configurationLoaded was connected, so its password is published by
  // hand.
  publishValues();
}

CTabConfigMain::~CTabConfigMain() = default;

// Works on a document of its own that is dropped at the end; what remains is the file, the
// published settings, the caption and the password.
void CTabConfigMain::PrepareStation(QWidget& window) {
  ConfigIniDocument document;
  document.CreateFromDefaults();
  ProgramValues values;
  LoadStationConfiguration(document, values, &window);
  g_storedConfigPassword = values.configPassword;
}

// The password of the configuration lock follows every load.
void CTabConfigMain::publishValues() { g_storedConfigPassword = general_->values().configPassword; }

void CTabConfigMain::SetLocked(bool locked) {
  general_->SetLocked(locked);
  testChannels_->SetLocked(locked);
}

void CTabConfigMain::EnableChannelScan(bool enable, bool t650) { testChannels_->EnableChannelScan(enable, t650); }

void CTabConfigMain::LoadChannelFiles(bool reload) { testChannels_->LoadChannelFiles(reload); }

void CTabConfigMain::LoadConfiguration(bool refresh) { general_->LoadConfiguration(refresh); }

QString CTabConfigMain::GetIdentifierText() const { return general_->GetIdentifierText(); }
