#pragma once
// The coupling station of the CPL tab's window tests: the T610 plug-in and the TCP transport loaded
// through ModHub, the simulated test set behind the transport, the technician answering every
// CONTINUE and question, a module clock that every wait advances, and a writer that records what
// the wizard saves.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <vector>

#include "CouplingRecordWriter.h"
#include "RunHooks.h"
#include "controls/tooltiplistctrl.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "coupling/tabcalculatecpl.h"
#include "demostation.h"
#include "frame/menuedlg.h"
#include "scpisim.h"
#include "tests/main/ui/coupling/stationtechnician.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace cplstation {

// The coupling wizard's first two bands ticked, Next up to the measurement.
inline void walkToTheMeasurement(QWidget* dialog) {
  using runtest::press;
  auto* bands =
      CCouplingWizard::pages().child1->findChild<CToolTipListCtrl*>(QString::number(CCouplingWizardChild1::kBands));
  bands->SetCheck(0);
  bands->SetCheck(1);
  for (int i = 0; i < 3; ++i) press(dialog, CCouplingWizard::kNext);
  CCouplingWizard::pages()
      .child4->findChild<QLineEdit*>(QString::number(CCouplingWizardChild4::kName))
      ->setText(QStringLiteral("Phone S"));
  press(dialog, CCouplingWizard::kNext);
}

class RecordingWriter : public CouplingRecordWriter {
 public:
  CouplingWriteResult SaveValues(CouplingRecord& record) override {
    records.push_back(record);
    return {true, ""};
  }
  CouplingWriteResult AddValues(CouplingRecord& record) override {
    records.push_back(record);
    return {true, ""};
  }
  std::vector<CouplingRecord> records;
};

class CplStation : public ::testing::Test {
 protected:
  CplStation() {
    station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    station.write("Data/Init/calculate.ini", "#B,GSM 900\r\n#B,GSM 1800\r\n#F,GPRS\r\n");
    station.runOperator = [this](CMenueDlg&) {
      auto op = std::make_unique<Technician>();
      technician = op.get();
      return op;
    };
    set.setAnswer(":CALL:MSINFo:RXLevel?", "45");
    set.setAnswer(":CALL:MSINFo:RXQual?", "0");
    set.setAnswer(":CALL:MSINFo:RXLEVel?", "45");
    set.setAnswer(":CALC:MAV?", "31.5");
    set.setAnswer(":MEAS:RFTX:POWER?", "31.5");
    runhooks::setClock(&StationClock::read);
    runhooks::setSleeper(&StationClock::sleep);
    // The loss log is written in the current folder: the station's.
    std::filesystem::current_path(station.folder());
  }
  ~CplStation() override {
    runhooks::setClock(nullptr);
    runhooks::setSleeper(nullptr);
    std::filesystem::current_path(savedFolder);
  }
  // The main window and its CPL tab, saving into the recording writer.
  CTabCalculateCPL* openTab() {
    w = station.moduleWindow();
    auto* page = dynamic_cast<CTabCalculateCPL*>(w->tabPage(tabpage::kCpl));
    if (page) page->setRecordWriter(&writer);
    return page;
  }
  static void walkToTheMeasurement(QWidget* dialog) { cplstation::walkToTheMeasurement(dialog); }

  std::filesystem::path savedFolder = std::filesystem::current_path();
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  Technician* technician = nullptr;
  RecordingWriter writer;
  std::unique_ptr<CMenueDlg> w;
};

}  // namespace cplstation
