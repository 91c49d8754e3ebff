#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ModuleRegistry.h"

class ProductModule;
class TransportInterface;
class DeviceSettings;

// The device slots of Config\Settings.xml and the connection of the active device: the model of
// the connection dialog's "Test Instruments" page. Eight rows (slots 0..7), each a product, an
// interface ("none" or a transport) and the interface's settings text; the active slot (8: the
// external device at the PC, product "T680", no transport); the T790 box. A row's choice takes
// effect at once on the program's current product and transport; OK stores the slots and the
// default device, connects and identifies the instrument and corrects the product; Cancel
// reconnects the stored default device.

// What the connection asks of the windows.
class EditorPrompts {
 public:
  enum class Icon { Information, Error };
  virtual ~EditorPrompts() = default;
  // A box with the caption "T55X Talvir".
  virtual void messageBox(const std::string& text, Icon icon) = 0;
  // The interface's parameter dialog (kind "TCP", "USB/RS232" or "GPIB"), pre-filled with text
  // when prefill is set; the new settings text after OK, nothing after Cancel.
  virtual std::optional<std::string> parameterDialog(const std::string& kind, bool prefill, int row,
                                                     const std::string& text) = 0;
  // The wait cursor while OK connects; restored on every path.
  virtual void setWaitCursor(bool on) = 0;
};

// The T790 session as the connection page uses it.
class T790Session {
 public:
  virtual ~T790Session() = default;
  // 0 when the T790's connection settings could be read.
  virtual int ReadT790Settings() = 0;
  // The T790's settings dialog (the technician enters its address).
  virtual void OnT790Settings() = 0;
  // Initialises the T790; true when it is initialised.
  virtual bool InitializeT790() = 0;
};

struct DeviceRow {
  int product = 0;    // position in productNames (-1 while the list is empty)
  int interface = 0;  // position in interfaceNames, 0 "none"
  int acceptedInterface = 0;
  std::string settings;
  // The product and interface the file named when the row was loaded, and the positions they
  // gave: a name the lists do not offer (its module or transport not loaded at this start) shows
  // as the first product or "none", and stays what OK stores until the technician chooses in the
  // row (or it shows another position).
  std::string storedProduct, storedInterface;
  int loadedProduct = 0, loadedInterface = 0;
};

// The program's connection state that the dialog changes.
struct ProgramConnection {
  ModuleRegistry* engine = nullptr;
  ProductModule* currentProduct = nullptr;
  TransportInterface* currentTransport = nullptr;
  bool instrumentEnabled = false;
  bool t790Initialized = false;
  bool t790Ready = false;
  bool showT790InitSuccess = false;
};

class ConnectionController {
 public:
  static constexpr int kRows = 8;
  static constexpr int kExternalSlot = 8;

  ConnectionController(ProgramConnection& program, EditorPrompts& prompts, T790Session& t790);

  // The rows' lists: every product of the registry's list but "T680"; "none" and the transports.
  std::vector<std::string> productNames;
  std::vector<std::string> interfaceNames;
  DeviceRow rows[kRows];
  int activeSlot = 0;
  bool t790Checked = false;

  // Fills the rows from the settings file at every opening.
  void LoadDeviceSlots(const std::vector<std::string>& productList, const std::vector<std::string>& transportList);
  // A row's product (productChanged) or interface list changed to the row's current positions.
  void OnRowSelectionChanged(int row, bool productChanged);
  // The T790 box was clicked (t790Checked already holds its new state).
  void OnBnClickedInitializeT790();
  // OK of the dialog; externalDeviceTicked: a Bluetooth adapter, WiFi device or RF shield box is
  // ticked on the additional-device page.
  void OnBnClickedOk(bool externalDeviceTicked);
  void OnBnClickedCancel();
  // The dialog's Cancel came while OK waited for the instrument: the wait ends (runhooks'
  // endReplyWaits) and the failure it ends with shows no box. OK clears it when it starts.
  void cancelWhileConnecting();
  // The active row's settings text into the transport's parameters, saved by the transport.
  void ApplyTransportParameters(const std::string& interfaceName);

  std::string productText(int row) const;
  std::string interfaceText(int row) const;
  // What OK stores for a row (see DeviceRow).
  std::string productToStore(int row) const;
  std::string interfaceToStore(int row) const;

 private:
  bool cancelled_ = false;
  void refuse(ProductModule* product, TransportInterface* transport);
  void connectActiveRow(DeviceSettings& settings);
  void t790Step(DeviceSettings& settings);
  void guarded(const std::function<void()>& body, const std::function<void()>& onFailure, bool unknownBox);

  ProgramConnection& program_;
  EditorPrompts& prompts_;
  T790Session& t790_;
};

// The family check of an identification text against a module name: the product name the
// instrument's reported model stands for ("T620" for "T 621"), and whether the module fits it.
std::string ReportedProductName(const std::string& identification, const std::string& moduleName);
bool ModuleFitsReport(const std::string& identification, const std::string& moduleName);
