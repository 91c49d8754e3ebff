// The connection dialog and its parameter dialogs over fake modules: a TCP row defined through its
// dialog and confirmed, the external device refused without a ticked device, Cancel, and the
// parameter dialogs' defaults, read-back and refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <array>
#include <functional>

#include "BasicException.h"
#include "DeviceSettings.h"
#include "RunHooks.h"
#include "common/boxservice.h"
#include "connection/parameterdialogs.h"
#include "connection/talvirconnectadddlg.h"
#include "connection/talvirconnectiondlg.h"
#include "connection/talvirconnectionnew.h"
#include "controls/xipaddressctrl.h"
#include "tests/main/engine/engine_fakes.h"
#include "tests/main/station/no_t790_session.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/tempdir.h"

namespace {

using runtest::onModal;
using runtest::press;

template <typename T>
T* control(QWidget* parent, int id) {
  return parent->findChild<T*>(QString::number(id));
}

class ConnectionDialog : public ::testing::Test {
 protected:
  ConnectionDialog() {
    dir.write("Config/Settings.xml", testsupport::readFile(std::filesystem::path(DIST_DIR) / "Config/Settings.xml"));
    modules.products = {{"T610", &t610}, {"T680", &t680}};
    modules.transports = {{"TCP", &tcp}};
    program.engine = registry.get();
    common.identity = "T610\nSerial Number:   7";
  }
  std::string setting(const std::string& key) const { return DeviceSettings().Get(key); }
  // Ticks the third row and chooses TCP for it; the interface choice opens the TCP/IP dialog,
  // answered with 10.1.2.3, port 5025.
  CTalvirConnectionDlg* defineTcpRow(CTalvirConnectionNew& dialog) {
    CTalvirConnectionDlg* page = dialog.connectionPage();
    control<QRadioButton>(page, CTalvirConnectionDlg::kActive[2])->setChecked(true);
    auto* interfaces = control<QComboBox>(page, CTalvirConnectionDlg::kInterface[2]);
    onModal([](QWidget* tcpDialog) {
      control<CXIPAddressCtrl>(tcpDialog, CTcpConnection::kAddress)->SetAddressText(QStringLiteral("10.1.2.3"));
      control<QLineEdit>(tcpDialog, CTcpConnection::kPort)->setText(QStringLiteral("5025"));
      press(tcpDialog, CTcpConnection::kOk);
    });
    interfaces->setCurrentIndex(1);
    emit interfaces->activated(1);
    return page;
  }

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  RecordingBoxService boxes;
  BoxServiceScope boxScope{boxes};
  enginetest::FakeCommon common;
  enginetest::FakeProduct t610{"T610", common}, t680{"T680", common};
  enginetest::FakeTransport tcp{"TCP"};
  enginetest::FakeModules modules;
  std::unique_ptr<ModuleRegistry> registry = modules.factory()();
  ProgramConnection program;
  NoT790Session t790;
};

TEST_F(ConnectionDialog, ATcpRowDefinedThroughItsDialogIsStoredAndConnected) {
  CTalvirConnectionNew dialog(program, t790, {"T610", "T680"}, {"TCP"}, nullptr);
  onModal([&](QWidget* shown) {
    CTalvirConnectionDlg* page = defineTcpRow(dialog);
    EXPECT_EQ(control<QLineEdit>(page, CTalvirConnectionDlg::kInformation[2])->text(),
              QStringLiteral("\"TCPIP:addr=10.1.2.3,port=5025\""));
    press(shown, 1);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  EXPECT_EQ(setting("DefaultDevice"), "Device_2");
  EXPECT_EQ(setting("Device_2_Transport"), "TCP");
  EXPECT_EQ(setting("Device_2_Settings"), "\"TCPIP:addr=10.1.2.3,port=5025\"");
  EXPECT_EQ(setting("CheckBoxT790"), "UnChecked");
  EXPECT_EQ(tcp.parameters, (std::vector<std::string>{"TCP_IP_ADDR=10.1.2.3", "TCP_PORT=5025"}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("Successfully connected to:\n\nDevice Type:     T610\nSerial Number:   7"));
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("T55X Talvir"));
  EXPECT_TRUE(program.instrumentEnabled);
}

TEST_F(ConnectionDialog, TheExternalDeviceNeedsATickedDeviceAndCancelReconnectsTheDefault) {
  DeviceSettings().SelectSlot(0, "T610", "TCP");
  CTalvirConnectionNew dialog(program, t790, {"T610", "T680"}, {"TCP"}, nullptr);
  bool stayedOpen = false;
  onModal([&](QWidget* shown) {
    control<QRadioButton>(dialog.connectionPage(), CTalvirConnectionDlg::kActive[0])->setChecked(false);
    press(shown, 1);
    stayedOpen = shown->isVisible();
    // The GPS generator alone does not count; the Bluetooth adapter does.
    control<QCheckBox>(dialog.additionalPage(), CTalvirConnectAddDlg::kBluetooth)->setChecked(true);
    press(shown, 1);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDOK);
  EXPECT_TRUE(stayedOpen);
  ASSERT_GE(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("Please select an external device connected at this PC.")));
  EXPECT_EQ(setting("DefaultProduct"), "T680");
  EXPECT_EQ(setting("DT680_Bluetooth_activ"), "1");
  EXPECT_EQ(t680.transportSelections.back(), "NULL");

  DeviceSettings().SelectSlot(0, "T610", "TCP");
  CTalvirConnectionNew again(program, t790, {"T610", "T680"}, {"TCP"}, nullptr);
  onModal([](QWidget* shown) { press(shown, 2); });
  EXPECT_EQ(again.DoModal(), win::IDCANCEL);
  EXPECT_EQ(program.currentProduct, &t610);
  EXPECT_EQ(program.currentTransport, &tcp);
}

// OK's identification waits for an instrument that does not answer (the wait of the transports,
// which pumps the window): a timer fires during the wait, the Cancel clicked there ends the wait,
// and the dialog ends as Cancel ends it, without the failure's box.
TEST_F(ConnectionDialog, CancelDuringTheIdentificationsWaitEndsItAndTheDialog) {
  DeviceSettings().SelectSlot(0, "T610", "TCP");
  runhooks::setMessagePump([] { QCoreApplication::processEvents(); });
  int unendedPumps = 0;
  common.onCall = [&](const std::string& call) {
    if (call != "identifyDevice") return;
    runhooks::ReplyWait wait;
    while (!wait.pumpAndCheck())
      if (++unendedPumps > 1000000) break;  // a wait that Cancel did not end fails below
    auto* e = new TransportException;
    e->code = 10005;
    throw e;
  };
  CTalvirConnectionNew dialog(program, t790, {"T610", "T680"}, {"TCP"}, nullptr);
  bool timerFired = false;
  onModal([&](QWidget* shown) {
    defineTcpRow(dialog);
    QTimer::singleShot(0, [&] {
      timerFired = true;
      press(shown, 2);
    });
    press(shown, 1);
  });
  EXPECT_EQ(dialog.DoModal(), win::IDCANCEL);
  runhooks::setMessagePump(nullptr);
  EXPECT_TRUE(timerFired);
  EXPECT_LE(unendedPumps, 1000000);
  EXPECT_EQ(common.calls, std::vector<std::string>{"identifyDevice"});
  EXPECT_TRUE(boxes.boxes.empty());
  // Cancel connected the stored default again.
  EXPECT_EQ(program.currentProduct, &t610);
  EXPECT_EQ(program.currentTransport, &tcp);
}

// Talvir3 started without a transport (its transports' settings file could not be read): the
// dialog offers only "none" and the loaded products, and an OK that changed nothing keeps every
// slot's product and transport, the active one's and the default keys included; a row the
// technician changes is stored as it shows.
TEST_F(ConnectionDialog, AnUnchangedOkWithoutTransportsKeepsEverySlotAndTheDefaults) {
  const DeviceSettings settings;
  settings.SetSlot(0, "T610", "USB/RS232", "\"COM:port=9,baud=57600,handshake=None\"");
  settings.SelectSlot(0, "T610", "USB/RS232");
  settings.SetSlot(1, "T610", "TCP", "\"TCPIP:addr=10.0.0.7,port=5025\"");
  settings.SetSlot(2, "T660", "USB/RS232", "\"COM:port=3,baud=57600,handshake=None\"");
  const auto ok = [&](const std::function<void(CTalvirConnectionNew&)>& choose) {
    CTalvirConnectionNew dialog(program, t790, {"T610", "T680"}, {}, nullptr);
    onModal([&](QWidget* shown) {
      if (choose) choose(dialog);
      press(shown, 1);
    });
    EXPECT_EQ(dialog.DoModal(), win::IDOK);
  };
  const auto chooseProduct = [](CTalvirConnectionNew& dialog, int row) {
    auto* products = control<QComboBox>(dialog.connectionPage(), CTalvirConnectionDlg::kProduct[row]);
    products->setCurrentIndex(0);
    emit products->activated(0);
  };
  using Slot = std::array<std::string, 3>;  // product, transport, settings
  const auto slot = [&](int n) {
    const std::string key = "Device_" + std::to_string(n);
    return Slot{setting(key + "_Product"), setting(key + "_Transport"), setting(key + "_Settings")};
  };
  const Slot slot0{"T610", "USB/RS232", "\"COM:port=9,baud=57600,handshake=None\""};
  const Slot slot1{"T610", "TCP", "\"TCPIP:addr=10.0.0.7,port=5025\""};
  const Slot slot2{"T660", "USB/RS232", "\"COM:port=3,baud=57600,handshake=None\""};

  ok(nullptr);
  EXPECT_EQ(slot(0), slot0);
  EXPECT_EQ(slot(1), slot1);
  EXPECT_EQ(slot(2), slot2);
  EXPECT_EQ(setting("DefaultTransport"), "USB/RS232");
  EXPECT_EQ(setting("DefaultProduct"), "T610");
  EXPECT_EQ(setting("DefaultDevice"), "Device_0");
  EXPECT_FALSE(program.instrumentEnabled);
  EXPECT_TRUE(boxes.boxes.empty());

  // The T660 of slot 2 made the active device, its module not loaded either: every slot stays.
  settings.SelectSlot(2, "T660", "USB/RS232");
  ok(nullptr);
  EXPECT_EQ(slot(0), slot0);
  EXPECT_EQ(slot(1), slot1);
  EXPECT_EQ(slot(2), slot2);
  EXPECT_EQ(setting("DefaultProduct"), "T660");
  EXPECT_EQ(setting("DefaultTransport"), "USB/RS232");

  // A choice the technician makes in a row, the active one or another, stores what the row shows;
  // the rows left alone keep theirs.
  ok([&](CTalvirConnectionNew& dialog) {
    chooseProduct(dialog, 2);
    chooseProduct(dialog, 1);
  });
  EXPECT_EQ(slot(0), slot0);
  EXPECT_EQ(slot(1), (Slot{"T610", "none", slot1[2]}));
  EXPECT_EQ(slot(2), (Slot{"T610", "none", slot2[2]}));
  EXPECT_EQ(setting("DefaultProduct"), "T610");
  EXPECT_EQ(setting("DefaultTransport"), "none");
}

TEST(ParameterDialogs, DefaultsReadBackAndRefusals) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  std::string text;
  onModal([](QWidget* shown) {
    EXPECT_EQ(control<QComboBox>(shown, CUsbConnection::kBaudRate)->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(control<QComboBox>(shown, CUsbConnection::kHandshake)->currentText(), QStringLiteral("Xon/Xoff"));
    EXPECT_FALSE(control<QComboBox>(shown, CUsbConnection::kHandshake)->isEnabled());
    press(shown, CUsbConnection::kOk);
    control<QLineEdit>(shown, CUsbConnection::kComPort)->setText(QStringLiteral("4"));
    press(shown, CUsbConnection::kOk);
  });
  ASSERT_TRUE(RunParameterDialog("USB/RS232", false, 0, text, nullptr));
  EXPECT_EQ(text, "\"USB/RS232:COM=4,baud=115200,handshake=Xon/Xoff,time=1000\"");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Please enter a COM port number."));

  text = "\"GPIB:ADDRESS=12,TERM=CR/LF\"";
  onModal([](QWidget* shown) {
    EXPECT_EQ(control<QLineEdit>(shown, CGPIBConnection::kAddress)->text(), QStringLiteral("12"));
    EXPECT_EQ(control<QComboBox>(shown, CGPIBConnection::kTerminator)->currentText(), QStringLiteral("CR/LF"));
    press(shown, CGPIBConnection::kCancel);
  });
  EXPECT_FALSE(RunParameterDialog("GPIB", true, 1, text, nullptr));
  EXPECT_EQ(text, "\"GPIB:ADDRESS=12,TERM=CR/LF\"");

  text = "\"TCPIP:addr=192.168.0.20,port=49200\"";
  onModal([](QWidget* shown) {
    QString address;
    control<CXIPAddressCtrl>(shown, CTcpConnection::kAddress)->GetAddressText(address);
    EXPECT_EQ(address, QStringLiteral("192.168.0.20"));
    EXPECT_EQ(control<QLineEdit>(shown, CTcpConnection::kPort)->text(), QStringLiteral("49200"));
    control<QLineEdit>(shown, CTcpConnection::kPort)->clear();
    press(shown, CTcpConnection::kOk);
    press(shown, CTcpConnection::kCancel);
  });
  EXPECT_FALSE(RunParameterDialog("TCP", true, 0, text, nullptr));
  EXPECT_EQ(boxes.boxes.back().text, QStringLiteral("Please enter port number."));
  EXPECT_EQ(boxes.boxes.back().caption, QStringLiteral("T55X Talvir"));
}

// A blank address control is refused with a message and the dialog stays open; the caller's text
// is kept.
TEST(ParameterDialogs, TcpWithoutAnAddressIsRefused) {
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  std::string text = "\"TCPIP:addr=10.0.0.1,port=5025\"";
  bool stayedOpen = false;
  onModal([&](QWidget* shown) {
    EXPECT_TRUE(control<CXIPAddressCtrl>(shown, CTcpConnection::kAddress)->IsBlank());
    EXPECT_EQ(control<QLineEdit>(shown, CTcpConnection::kPort)->text(), QStringLiteral("49200"));
    press(shown, CTcpConnection::kOk);
    stayedOpen = shown->isVisible();
    press(shown, CTcpConnection::kCancel);
  });
  EXPECT_FALSE(RunParameterDialog("TCP", false, 0, text, nullptr));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(text, "\"TCPIP:addr=10.0.0.1,port=5025\"");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Please enter an IP address."));
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("T55X Talvir"));
  EXPECT_EQ(boxes.boxes[0].style, win::MB_OK | win::MB_ICONSTOP);
}

// The drop-down lists of the serial and GPIB dialogs: closed, one line high and clear of the Ok
// row; open, every entry in view.
TEST(ParameterDialogs, ClosedListsAreOneLineHighAndClearOfTheOkRow) {
  CUsbConnection serial(0, 0, nullptr, std::string());
  CGPIBConnection gpib(0, 0, nullptr, std::string());
  struct Case {
    QWidget* dialog;
    int ok;
    std::vector<int> lists;
  };
  const Case cases[] = {{&serial, CUsbConnection::kOk, {CUsbConnection::kBaudRate, CUsbConnection::kHandshake}},
                        {&gpib, CGPIBConnection::kOk, {CGPIBConnection::kTerminator}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog->windowTitle().toStdString());
    c.dialog->show();
    const QRect ok = control<QWidget>(c.dialog, c.ok)->geometry();
    const QRect editLine = c.dialog->findChild<QLineEdit*>()->geometry();
    for (const int id : c.lists) {
      auto* list = control<QComboBox>(c.dialog, id);
      EXPECT_LE(list->height(), editLine.height()) << id;
      EXPECT_GE(list->maxVisibleItems(), list->count()) << id;
    }
    for (QWidget* child : c.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow() || qobject_cast<QPushButton*>(child)) continue;
      EXPECT_LT(child->geometry().bottom(), ok.top()) << child->objectName().toStdString();
    }
  }
}

// The column boxes of the additional external devices: each title lies inside its own box, and the
// boxes stand apart, so no two titles run together.
TEST(AdditionalDevices, ColumnTitlesFitTheirBoxes) {
  CTalvirConnectAddDlg dialog;
  dialog.show();
  const QList<QGroupBox*> boxes = dialog.findChildren<QGroupBox*>();
  ASSERT_EQ(boxes.size(), 4);
  for (QGroupBox* box : boxes) {
    SCOPED_TRACE(box->title().toStdString());
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    EXPECT_GE(label.width(), box->fontMetrics().horizontalAdvance(box->title()));
    EXPECT_TRUE(box->rect().contains(label)) << label.right() << " > " << box->rect().right();
    for (QGroupBox* other : boxes) {
      if (other != box) {
        EXPECT_FALSE(box->geometry().intersects(other->geometry())) << other->title().toStdString();
      }
    }
  }
}

// The WiFi device list shows each of its entries whole: the entry's text fits the list's text field,
// beside the arrow, and the list stays inside its column box.
TEST(AdditionalDevices, TheWifiDeviceListShowsItsEntriesWhole) {
  CTalvirConnectAddDlg dialog;
  dialog.show();
  auto* list = control<QComboBox>(&dialog, CTalvirConnectAddDlg::kWifiType);
  for (const char* entry :
       {AdditionalDevices::kWiFiAdapter, AdditionalDevices::kWiFiHealthCheck, AdditionalDevices::kWiFiHealthCheckOff}) {
    SCOPED_TRACE(entry);
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.currentText = QLatin1String(entry);
    option.subControls = QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow | QStyle::SC_ComboBoxFrame;
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
    EXPECT_GE(field.width(), list->fontMetrics().horizontalAdvance(QLatin1String(entry)));
    EXPECT_FALSE(field.intersects(arrow));
  }
  QGroupBox* column = nullptr;
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
    if (box->title() == QLatin1String("Device Type")) column = box;
  ASSERT_NE(column, nullptr);
  EXPECT_TRUE(column->geometry().contains(list->geometry()));
}

}  // namespace
