#pragma once
// The CDMA model of the Model Editor's coupling station tests: the station's data files for model
// A2 of MAKER A (US800 channels, three carriers, the loop-back mobile settings), the technician who
// takes the second carrier offered, the Model Editor showing A2, the wizard walked to its
// measurement, and the rows of its result grids.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RunHooks.h"
#include "controls/reportctrl.h"
#include "controls/tooltiplistctrl.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "demostation.h"
#include "frame/menuedlg.h"
#include "frame/tabpages.h"
#include "modeleditor/tabmodeleditor.h"
#include "scrambler.h"
#include "tests/main/ui/coupling/stationtechnician.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace cdmacplstation {

inline std::string scrambledText(const std::string& plain) { return descrambleTextLines(plain, kDefaultDataFileKey); }

inline std::string demoConfig() {
  std::ifstream in(demo::sourceFolder() / "config.ini", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The data files of model A2 (CDMA 2000, carriers VZ and SPRINT) and an empty user database but for
// another group's record.
inline void writeModelData(const uitest::Station& station) {
  // The US800 channels of the measurement.
  station.write("Data/Init/config.ini",
                scrambledText(demoConfig() + "\n[CDMA]\nCDMA LOW Channel_US800%=1013\nCDMA MID Channel_US800%=384\n"
                                             "CDMA HIGH Channel_US800%=777\n"));
  station.write("Data/Init/phonesall.ini",
                scrambledText("[MAKER A]\n(A1)\nTST=A.RBT\nTECH=GSM / WCDMA\n(A2)\nTST=B.RBT\nTECH=CDMA 2000\n"
                              "CAR=VZ,SPRINT\n"));
  // Three carriers, two of them the model's; each with its own control channel and SID.
  station.write("Data/Init/carrier.ini",
                scrambledText("[VZ]\nCDMA BAND&=US800\nCDMA CONTROL CHANNEL=283\nCDMA SID=4145\nCDMA MCC=310\n"
                              "CDMA MNC=00\nCDMA NID=65535\n"
                              "[THIRD]\nCDMA BAND&=US800\nCDMA CONTROL CHANNEL=466\nCDMA SID=4147\nCDMA MCC=310\n"
                              "CDMA MNC=00\nCDMA NID=65535\n"
                              "[SPRINT]\nCDMA BAND&=US800\nCDMA CONTROL CHANNEL=779\nCDMA SID=4146\nCDMA MCC=310\n"
                              "CDMA MNC=00\nCDMA NID=65535\n"));
  // Only the shown model's settings name a loop-back service option: the measurement needs them.
  station.write("Data/Init/mobilesettings.ini",
                scrambledText("[DEFAULT]\n(DEFAULT)\nCDMA SERVICE OPTION&=3\n[TETRADEFAULT]\n(TETRADEFAULT)\n"
                              "POWER CLASS&=4,1\n[MAKER A]\n(A2)\nCDMA RADIO CONFIGURATION&=3\n"
                              "CDMA SERVICE OPTION&=55\nCDMA FER TEST TRAFFIC LEVEL\xA7=-15.6\n"));
  station.write("Data/Init/calculate.ini", "#C,US800\r\n#C,USPCS\r\n#E,CDMA\r\n");
  station.write("Data/CPL_DB/MPCUSER.DAT", "{MAKER B}\r\n[B1]\r\n(C716)\r\nPOSITION=1\r\n");
}

// The run's technician (every question answered, the second carrier taken; technician points at the
// open window's) and the station clock that every wait of the module advances at once.
inline void useTechnician(uitest::Station& station, cplstation::Technician*& technician) {
  station.runOperator = [&technician](CMenueDlg&) {
    auto op = std::make_unique<cplstation::Technician>();
    op->listChoice = 1;
    technician = op.get();
    return op;
  };
  runhooks::setClock(&cplstation::StationClock::read);
  runhooks::setSleeper(&cplstation::StationClock::sleep);
}

// The window's Model Editor showing the CDMA model A2.
inline CTabModelEditor* showModel(CMenueDlg& window) {
  auto* page = qobject_cast<CTabModelEditor*>(window.tabPage(tabpage::kModelEditor));
  if (page == nullptr) return nullptr;
  auto* subgroup = page->findChild<QComboBox*>(QString::number(CTabModelEditor::kSubgroup));
  subgroup->setCurrentIndex(subgroup->findText(QStringLiteral("A2")));
  emit subgroup->activated(subgroup->currentIndex());
  return page;
}

// The main window with the Model Editor showing the CDMA model A2.
inline CTabModelEditor* showModel(uitest::Station& station, std::unique_ptr<CMenueDlg>& w) {
  w = station.moduleWindow();
  return showModel(*w);
}

// US800 and the CDMA data mode ticked, the position set by hand on the coupler page; on the
// calculation page the radio button calculation clicked (0: none) and the US800 cable values
// entered; Next up to the measurement.
inline void walkToTheMeasurement(QWidget* dialog, double maxTxPower, double sensitivity, int calculation = 0) {
  using runtest::press;
  const CouplingWizardPages& pages = CCouplingWizard::pages();
  pages.child1->findChild<CToolTipListCtrl*>(QString::number(CCouplingWizardChild1::kBands))->SetCheck(0);
  pages.child1->findChild<ListControl*>(QString::number(CCouplingWizardChild1::kFeatures))->SetCheck(0);
  press(dialog, CCouplingWizard::kNext);
  press(dialog, CCouplingWizard::kNext);
  pages.child2->findChild<QRadioButton*>(QString::number(CCouplingWizardChild2::kManual))->click();
  press(dialog, CCouplingWizard::kNext);
  if (calculation != 0) pages.child3->findChild<QRadioButton*>(QString::number(calculation))->click();
  pages.child3->findChild<QDoubleSpinBox*>(QString::number(CCouplingWizardChild3::kMaxTxPower[0]))
      ->setValue(maxTxPower);
  pages.child3->findChild<QDoubleSpinBox*>(QString::number(CCouplingWizardChild3::kSensitivity[0]))
      ->setValue(sensitivity);
  press(dialog, CCouplingWizard::kNext);
}

// The rows of a result grid of the continue-average page: name and the three values.
inline std::vector<std::string> gridRows(int id) {
  auto* grid = CCouplingWizard::pages().child7->findChild<CReportCtrl*>(QString::number(id));
  std::vector<std::string> rows;
  if (grid == nullptr) return rows;
  for (int r = 0; r < grid->GetItemCount(); ++r) {
    std::string row = grid->GetItemText(r, 0).toStdString();
    for (int c = 1; c <= 3; ++c) row += " " + grid->GetItemText(r, c).toStdString();
    rows.push_back(row);
  }
  return rows;
}

// Save Values wrote model A2 with these value lines into its group of the user database, and the
// other group's record stays at its head.
inline ::testing::AssertionResult savedIntoTheUserDatabase(const uitest::Station& station, const std::string& lines) {
  const std::string stored = station.read("Data/CPL_DB/MPCUSER.DAT");
  const bool otherKept = stored.rfind("{MAKER B}\r\n[B1]\r\n(C716)\r\nPOSITION=1\r\n", 0) == 0;
  const size_t record = stored.find("{MAKER A}\r\n[A2]\r\n");
  if (otherKept && record != std::string::npos && stored.find(lines, record) != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "MPCUSER.DAT:\n" << stored;
}

}  // namespace cdmacplstation
