#pragma once
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "ConnectionController.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The "Test Instruments" page of the connection dialog (dialog 232): eight device rows (active
// radio button, interface list, product list, settings text), the T790 box 2186 and its fixed
// "TCP" and "T790". The rows' work is the ConnectionController's; the page moves its members to
// and from the controls and shows the boxes and parameter dialogs it asks for.
class CTalvirConnectionDlg : public QWidget, public EditorPrompts {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 232;
  static constexpr int kInitializeT790 = 2186;
  static constexpr std::array<int, 8> kActive{1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066};
  static constexpr std::array<int, 8> kInterface{1036, 1046, 1047, 1048, 1049, 1050, 1051, 1052};
  static constexpr std::array<int, 8> kProduct{1034, 1035, 1037, 1072, 1038, 1039, 1040, 1041};
  static constexpr std::array<int, 8> kInformation{1022, 1031, 1033, 1076, 1043, 1042, 1044, 1045};

  CTalvirConnectionDlg(ProgramConnection& program, T790Session& t790, QWidget* parent);

  // Fills the rows from Config\Settings.xml with the application's module lists.
  void LoadDeviceSlots(const std::vector<std::string>& products, const std::vector<std::string>& transports);
  void OnBnClickedOk(bool externalDeviceTicked);
  void OnBnClickedCancel();
  void OnClose() { OnBnClickedCancel(); }
  ConnectionController& controller() { return controller_; }

  // EditorPrompts.
  void messageBox(const std::string& text, Icon icon) override;
  std::optional<std::string> parameterDialog(const std::string& kind, bool prefill, int row,
                                             const std::string& text) override;
  void setWaitCursor(bool on) override;

 public slots:
  void OnSelchangeProduct(int row);
  void OnSelchangeInterface(int row);
  void OnBnClickedInitializeT790();

 private:
  void readControls();
  void showMembers();

  ConnectionController controller_;
  std::array<QRadioButton*, 8> active_{};
  std::array<QComboBox*, 8> interface_{};
  std::array<QComboBox*, 8> product_{};
  std::array<QLineEdit*, 8> information_{};
  QCheckBox* t790_;
  bool waitCursor_ = false;
};
