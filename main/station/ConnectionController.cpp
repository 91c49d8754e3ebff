/*
 * Keeps eight device rows in step with the stored settings and with the program's current product
 * and transport, and connects to the instrument of the active slot. LoadDeviceSlots builds the
 * name lists that the row positions index, so it has to run before the handlers. Row changes reach
 * program_ at once, which is why Cancel selects the stored default again. OK stores the rows, then
 * connectActiveRow selects, sets parameters and identifies, and goes on to t790Step unless the
 * device is silent or its product is not in the list. Row changes, OK and Cancel run inside
 * guarded, which turns exceptions into boxes and log records.
 */
#include "ConnectionController.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "ProductModule.h"
#include "RunHooks.h"
#include "TransportInterface.h"
#include "basicinterpreter.h"
#include "stringhelpers.h"

namespace ds = devicesettings;

namespace {

log4cxx::LoggerPtr logger() {
  static log4cxx::LoggerPtr menue = log4cxx::Logger::getLogger("Menue");
  return menue;
}

// The page's records name the connection page's source.
void log(const log4cxx::LevelPtr& level, const std::string& text, int line) {
  // forcedLog writes without testing the level, so the test has to come first.
  if (!logger()->isEnabledFor(level)) return;
  logger()->forcedLog(level, text,
                      log4cxx::spi::LocationInfo("TalvirConnectionDlg.cpp", "TalvirConnectionDlg.cpp", "", line));
}

constexpr const char* kConnected = "Successfully connected to:\n\nDevice Type:    ";

struct InterfaceKind {
  const char* transport;  // the transport asked for, also the marker of its settings texts
};

// The parameter dialog's kind of an interface name; nothing for a name without one.
const InterfaceKind* interfaceKind(const std::string& name) {
  // Statics, because callers keep the returned pointer after the call. "USB/RS232" and "RS232"
  // share one entry, so a row showing "RS232" asks the registry for the transport "USB/RS232".
  static const InterfaceKind tcp{"TCP"}, serial{"USB/RS232"}, gpib{"GPIB"};
  if (name == "TCP") return &tcp;
  if (name == "USB/RS232" || name == "RS232") return &serial;
  if (name == "GPIB") return &gpib;
  return nullptr;
}

// The search begins at first, but a miss gives 0, not first. Interfaces are searched from 1, so
// both "none" and an unknown transport end at 0, which is "none"; an unknown product ends at the
// first product. The result alone does not tell a miss from a hit at 0, so LoadDeviceSlots keeps
// the stored name beside it.
int positionOf(const std::vector<std::string>& names, const std::string& value, int first) {
  for (size_t i = static_cast<size_t>(first); i < names.size(); ++i)
    if (names[i] == value) return static_cast<int>(i);
  return 0;
}

// Takes the first line that is not empty and removes its blanks: "\nT 621\n1.0" gives "T621". A
// text without such a line gives an empty model.
std::string reportedModel(const std::string& identification) {
  size_t from = 0;
  std::string line;
  while (from <= identification.size() && line.empty()) {
    size_t end = identification.find('\n', from);
    if (end == std::string::npos) end = identification.size();
    line = identification.substr(from, end - from);
    // Steps over the line break. After the last line this is size + 1, which ends the loop even if
    // no line had text.
    from = end + 1;
  }
  std::string model;
  for (char c : line)
    if (c != ' ') model += c;
  return model;
}

// The part of the model that is compared and from which a product name is built. "T 621" gives
// "T62" for a module other than "T685". Shorter models are no problem, because substr from 0
// accepts any length.
std::string familyKey(const std::string& identification, const std::string& moduleName) {
  const std::string model = reportedModel(identification);
  if (moduleName == "T685") return model.substr(0, 2) + "0";
  return model.substr(0, 3);
}

}  // namespace

// The page's handling of a failure: the engine's text for module exceptions, the text of standard
// ones (logged at INFO), "Unknown exception." for anything else (a box only when unknownBox).
// onFailure runs first, on every failure.
void ConnectionController::guarded(const std::function<void()>& body, const std::function<void()>& onFailure,
                                   bool unknownBox) {
  try {
    body();
  } catch (BasicException* e) {
    // The undo comes before the box, so a row already shows its accepted interface while the
    // technician reads the message.
    onFailure();
    // The technician cancelled the wait that failed: nothing to tell.
    if (!cancelled_) prompts_.messageBox(GetEngineErrorText(e->code), EditorPrompts::Icon::Error);
    // The exception is thrown as a pointer, so this handler has to free it, and may do so only
    // after its code has been read.
    delete e;
  } catch (const std::exception& e) {
    onFailure();
    prompts_.messageBox(e.what(), EditorPrompts::Icon::Error);
    log(log4cxx::Level::getInfo(), e.what(), __LINE__);
  } catch (...) {
    onFailure();
    if (unknownBox) prompts_.messageBox("Unknown exception.", EditorPrompts::Icon::Error);
    log(log4cxx::Level::getInfo(), "Unknown exception.", __LINE__);
  }
}

// A "0" after the family key makes the product name: "T 621" gives "T62" and then "T620", so each
// model of a family leads to the same product.
std::string ReportedProductName(const std::string& identification, const std::string& moduleName) {
  return familyKey(identification, moduleName) + "0";
}

// Compares the first three characters of the module name with the family key. "T 621" fits the
// module "T620", since both give "T62", but not "T650".
bool ModuleFitsReport(const std::string& identification, const std::string& moduleName) {
  return moduleName.substr(0, 3) == familyKey(identification, moduleName);
}

// Holds references, not copies: the program state, the prompts and the T790 session must outlive
// the controller.
ConnectionController::ConnectionController(ProgramConnection& program, EditorPrompts& prompts, T790Session& t790)
    : program_(program), prompts_(prompts), t790_(t790) {}

// Empty for position -1 (no products loaded) and for a position beyond the list. The row itself is
// not checked, so callers must pass 0 to 7.
std::string ConnectionController::productText(int row) const {
  const int at = rows[row].product;
  return at >= 0 && static_cast<size_t>(at) < productNames.size() ? productNames[static_cast<size_t>(at)]
                                                                  : std::string();
}

std::string ConnectionController::interfaceText(int row) const {
  const int at = rows[row].interface;
  return at >= 0 && static_cast<size_t>(at) < interfaceNames.size() ? interfaceNames[static_cast<size_t>(at)]
                                                                    : std::string("none");
}

namespace {

// The name the file stored, kept while the row shows it at the position it was loaded with and the
// list does not offer it; empty when what the row shows is to be stored.
std::string keptName(const std::string& stored, int at, int loaded, const std::vector<std::string>& names) {
  // All three conditions matter: something was stored, the row still shows the position it was
  // loaded with, and the list lacks the name. With "T650" stored but not offered, the row loads at
  // 0 and "T650" is kept; once the row stands at 2, the name shown there is stored.
  if (stored.empty() || at != loaded || std::find(names.begin(), names.end(), stored) != names.end()) return {};
  return stored;
}

}  // namespace

std::string ConnectionController::productToStore(int row) const {
  const DeviceRow& r = rows[row];
  const std::string kept = keptName(r.storedProduct, r.product, r.loadedProduct, productNames);
  return kept.empty() ? productText(row) : kept;
}

std::string ConnectionController::interfaceToStore(int row) const {
  const DeviceRow& r = rows[row];
  const std::string kept = keptName(r.storedInterface, r.interface, r.loadedInterface, interfaceNames);
  return kept.empty() ? interfaceText(row) : kept;
}

void ConnectionController::LoadDeviceSlots(const std::vector<std::string>& productList,
                                           const std::vector<std::string>& transportList) {
  productNames.clear();
  interfaceNames.assign(1, "none");
  // "T680" stands for the external device, which has its own slot, so no row may offer it.
  for (const std::string& name : productList)
    if (name != "T680") productNames.push_back(name);
  interfaceNames.insert(interfaceNames.end(), transportList.begin(), transportList.end());
  // Reset before the settings are read, so a failure below leaves the box unticked instead of in
  // its state from the last opening.
  t790Checked = false;
  try {
    DeviceSettings settings;
    for (int n = 0; n < kRows; ++n) {
      DeviceRow& row = rows[n];
      row.product = productNames.empty() ? -1 : positionOf(productNames, settings.GetSlotProduct(n), 0);
      // The search starts at 1 because position 0 is the added "none".
      row.interface = positionOf(interfaceNames, settings.GetSlotTransport(n), 1);
      row.acceptedInterface = row.interface;
      row.settings = settings.GetSlotSettings(n);
      // The names are kept as the file has them, with the positions they led to, so that keptName
      // can later tell an untouched row from a changed one.
      row.storedProduct = settings.GetSlotProduct(n);
      row.storedInterface = settings.GetSlotTransport(n);
      row.loadedProduct = row.product;
      row.loadedInterface = row.interface;
    }
    const int slot = settings.GetDefaultSlot();
    // A negative default slot leaves activeSlot at its former value.
    if (slot >= 0) activeSlot = slot;
    // The T790 settings are read only if the box was stored as ticked, and the box comes up ticked
    // only if that reading returns 0.
    if (settings.Get(ds::kCheckBoxT790) == "Checked" && t790_.ReadT790Settings() == 0) {
      program_.showT790InitSuccess = true;
      t790Checked = true;
    }
  } catch (const std::exception& e) {
    prompts_.messageBox(e.what(), EditorPrompts::Icon::Error);
    log(log4cxx::Level::getError(), e.what(), __LINE__);
  } catch (...) {
    log(log4cxx::Level::getError(), "Unknown Exception", __LINE__);
  }
}

// Tells of the refusal but changes nothing; the caller puts the row right, since a product change
// and an interface change undo it differently.
void ConnectionController::refuse(ProductModule* product, TransportInterface* transport) {
  const std::string transportName = transport->getTransportName();
  const std::string productName = product->getModuleName();
  log(log4cxx::Level::getInfo(),
      "Error message: " + transportName + " transport not supported by " + productName + " product.", __LINE__);
  prompts_.messageBox(transportName + " Transport not supported by " + productName, EditorPrompts::Icon::Error);
}

void ConnectionController::OnRowSelectionChanged(int r, bool productChanged) {
  if (r < 0 || r >= kRows) return;
  DeviceRow& row = rows[r];
  // The technician chose in the row: what it shows now is stored.
  row.storedProduct.clear();
  // Both names go, whichever list changed. After a new interface is chosen, the product shown in
  // the row is stored too, even if the file named one that is not loaded.
  row.storedInterface.clear();
  guarded(
      [&] {
        ModuleRegistry* engine = program_.engine;
        const std::string interfaceName = interfaceText(r);
        if (productChanged) {
          ProductModule* product = engine ? engine->getProductReference(productText(r)) : nullptr;
          // Set even when null, so the program does not go on using the product of the earlier
          // choice.
          program_.currentProduct = product;
          if (interfaceName == "none" || product == nullptr) return;
          TransportInterface* transport = engine->getTransportReference(interfaceName);
          if (transport == nullptr) return;
          if (product->supportsTransport(transport->getTransportName())) {
            program_.currentTransport = engine->getTransportReference(interfaceName);
            product->selectTransport(program_.currentTransport->getTransportName());
            return;
          }
          refuse(product, transport);
          // A new product wins over the old interface: the row falls back to "none" and loses the
          // settings text, which belonged to that interface. acceptedInterface follows, or a later
          // undo would bring the refused interface back.
          row.interface = 0;
          row.acceptedInterface = 0;
          row.settings.clear();
          return;
        }
        if (interfaceName == "none") {
          row.settings.clear();
          row.acceptedInterface = 0;
          return;
        }
        const InterfaceKind* kind = interfaceKind(interfaceName);
        // The product is looked up only with an engine and a kind, and the transport only with a
        // product, so the null test below covers every missing link.
        ProductModule* product = engine && kind ? engine->getProductReference(productText(r)) : nullptr;
        TransportInterface* transport = product ? engine->getTransportReference(kind->transport) : nullptr;
        if (kind == nullptr || product == nullptr || transport == nullptr) {
          // No kind, no product in the row or no such transport: the row goes back unasked.
          row.interface = row.acceptedInterface;
          return;
        }
        program_.currentProduct = product;
        if (!product->supportsTransport(transport->getTransportName())) {
          refuse(product, transport);
          row.interface = row.acceptedInterface;
          return;
        }
        program_.currentTransport = transport;
        product->selectTransport(transport->getTransportName());
        // The settings text carries the name of its transport. A text left from TCP does not
        // contain "GPIB", so the GPIB dialog then opens empty instead of with foreign values.
        const bool prefill = row.settings.find(kind->transport) != std::string::npos;
        std::optional<std::string> text =
            prompts_.parameterDialog(kind->transport, prefill, r, prefill ? row.settings : std::string());
        if (text) {
          // From here on an undo returns to this interface. It moves only after the dialog gave a
          // text, so interface and settings text change together.
          row.acceptedInterface = row.interface;
          row.settings = *text;
        } else {
          row.interface = row.acceptedInterface;
        }
      },
      [&] { row.interface = row.acceptedInterface; }, false);
}

void ConnectionController::OnBnClickedInitializeT790() {
  // Unticking the box opens no dialog.
  if (!t790Checked) return;
  program_.showT790InitSuccess = true;
  t790_.OnT790Settings();
}

// Works on program_.currentTransport and the active row, so the transport must be selected before
// the call, as connectActiveRow does. Without a transport, or with the external slot 8 active,
// nothing is written. saveSettings comes last in each branch, after the parameters are set.
void ConnectionController::ApplyTransportParameters(const std::string& interfaceName) {
  TransportInterface* transport = program_.currentTransport;
  if (transport == nullptr || activeSlot < 0 || activeSlot >= kRows) return;
  const std::string& text = rows[activeSlot].settings;
  if (interfaceName.find("TCP") != std::string::npos) {
    TcpSettingsFields fields;
    ReadTcpSettings(text, fields);
    transport->setParameterValue("TCP_IP_ADDR", fields.address);
    transport->setParameterValue("TCP_PORT", fields.port);
    transport->saveSettings();
  } else if (interfaceName.find("USB/RS232") != std::string::npos) {
    SerialSettingsFields fields;
    ReadSerialSettings(text, fields);
    transport->setParameterValue("COM_PORT", fields.comPort);
    transport->setParameterValue("BAUDRATE", fields.baudRate);
    // The transport takes a number instead of the dialog's word: "RTS/CTS" becomes "2". A word not
    // in the table is passed on as an empty text.
    static const std::map<std::string, std::string> kHandshakeCodes{{"None", "0"}, {"Xon/Xoff", "1"}, {"RTS/CTS", "2"}};
    const auto code = kHandshakeCodes.find(fields.handshake);
    transport->setParameterValue("HANDSHAKE", code == kHandshakeCodes.end() ? std::string() : code->second);
    transport->saveSettings();
  } else if (interfaceName.find("GPIB") != std::string::npos) {
    GpibSettingsFields fields;
    ReadGpibSettings(text, fields);
    transport->setParameterValue("GPIB_ADDR", fields.address);
    transport->setParameterValue("GPIB_TERM", fields.terminator);
    transport->saveSettings();
  }
}

void ConnectionController::connectActiveRow(DeviceSettings& settings) {
  const int d = activeSlot;
  ModuleRegistry* engine = program_.engine;
  // A product or transport not loaded at this start that the technician left as it was stays the
  // slot's choice and the default.
  const std::string p = productToStore(d);
  program_.currentProduct = engine ? engine->getProductReference(p) : nullptr;
  const std::string t = interfaceToStore(d);
  program_.instrumentEnabled = rows[d].interface != 0;
  settings.SelectSlot(d, p, t);
  settings.Set("Device_" + std::to_string(d) + "_Product", p);
  settings.Set("Device_" + std::to_string(d) + "_Transport", t);
  TransportInterface* transport = t == "none" || engine == nullptr ? nullptr : engine->getTransportReference(t);
  // Nothing to identify without settings, transport or product. This is no error: the slot is
  // stored already and only the T790 remains.
  if (settings.GetSlotSettings(d).empty() || transport == nullptr || program_.currentProduct == nullptr)
    return t790Step(settings);
  ProductModule* product = program_.currentProduct;
  program_.currentTransport = transport;
  product->selectTransport(transport->getTransportName());
  product->selectTechnology("COMMON");
  // The cast relies on "COMMON" having been selected on the line before; with another technology
  // selected the type would not be the one assumed here.
  auto* common = static_cast<CommonTechnology*>(product->getModuleReference());
  ApplyTransportParameters(t);
  const std::string identification = common ? common->identifyDevice() : std::string();
  // No answer disables the instrument and ends here without the T790 step.
  if (identification.empty()) {
    program_.instrumentEnabled = false;
    prompts_.messageBox("Device not found", EditorPrompts::Icon::Error);
    return;
  }
  program_.instrumentEnabled = true;
  const std::string moduleName = product->getModuleName();
  if (ModuleFitsReport(identification, moduleName)) {
    prompts_.messageBox(std::string(kConnected) + " " + identification, EditorPrompts::Icon::Information);
    return t790Step(settings);
  }
  const std::string derived = ReportedProductName(identification, moduleName);
  for (const std::string& name : productNames) {
    // Upper and lower case do not matter for the match, but the derived spelling is what gets
    // stored. With the module "T650" and the report "T 621", "T620" is looked for and, if offered,
    // replaces the slot's and the default product.
    if (AsciiUpper(name) != AsciiUpper(derived)) continue;
    settings.Set("Device_" + std::to_string(d) + "_Product", derived);
    program_.currentProduct = engine->getProductReference(derived);
    settings.Set(ds::kDefaultProduct, derived);
    prompts_.messageBox(std::string(kConnected) + " " + identification, EditorPrompts::Icon::Information);
    prompts_.messageBox("The right product has been selected automatically", EditorPrompts::Icon::Information);
    return t790Step(settings);
  }
  prompts_.messageBox("You didn't select the correct product.\n     The connected product is a:\n\n\t" + derived,
                      EditorPrompts::Icon::Error);
}

// Stores the outcome of the initialisation, not the tick: a ticked box whose T790 fails to
// initialise is stored as not enabled.
void ConnectionController::t790Step(DeviceSettings& settings) {
  if (t790Checked) {
    program_.t790Initialized = t790_.InitializeT790();
    settings.SetT790Enabled(program_.t790Initialized);
  } else {
    program_.t790Initialized = false;
    program_.t790Ready = false;
    settings.SetT790Enabled(false);
  }
}

void ConnectionController::cancelWhileConnecting() {
  // Set before the waits end, because the failure they raise reaches guarded, which reads this
  // flag.
  cancelled_ = true;
  runhooks::endReplyWaits();
}

void ConnectionController::OnBnClickedOk(bool externalDeviceTicked) {
  cancelled_ = false;
  // Bound to the scope, so early returns and exceptions also restore the cursor. On an exception
  // this happens before guarded shows its box.
  struct CursorScope {
    EditorPrompts& prompts;
    explicit CursorScope(EditorPrompts& p) : prompts(p) { prompts.setWaitCursor(true); }
    ~CursorScope() { prompts.setWaitCursor(false); }
  };
  guarded(
      [&] {
        DeviceSettings settings;
        CursorScope cursor(prompts_);
        // A row the technician left as it was keeps a product or transport not loaded at this
        // start; the active row's are stored with the default device below.
        for (int n = 0; n < kRows; ++n) {
          if (n != activeSlot) {
            settings.Set("Device_" + std::to_string(n) + "_Product", productToStore(n));
            settings.Set("Device_" + std::to_string(n) + "_Transport", interfaceToStore(n));
          }
          // The settings text is stored for the active row too, before connectActiveRow asks for
          // it.
          settings.Set("Device_" + std::to_string(n) + "_Settings", rows[n].settings);
        }
        // Slot 8, the external device, is outside the rows. The loop above has then stored the
        // names of all eight rows, because none of them is the active one.
        if (activeSlot < 0 || activeSlot >= kRows) {
          ProductModule* external = program_.engine ? program_.engine->getProductReference("T680") : nullptr;
          program_.currentProduct = external;
          program_.currentTransport = nullptr;
          if (external != nullptr) external->selectTransport("NULL");
          settings.SelectExternalDevice();
          if (externalDeviceTicked)
            prompts_.messageBox(std::string(kConnected) + " External", EditorPrompts::Icon::Information);
          t790Step(settings);
          return;
        }
        connectActiveRow(settings);
      },
      [] {}, true);
}

void ConnectionController::OnBnClickedCancel() {
  guarded(
      [&] {
        // Opened anew, so the default comes from the settings and not from the rows, which may
        // hold choices now given up.
        DeviceSettings settings;
        const std::string transport = settings.Get(ds::kDefaultTransport);
        const std::string product = settings.Get(ds::kDefaultProduct);
        ModuleRegistry* engine = program_.engine;
        program_.currentProduct = engine ? engine->getProductReference(product) : nullptr;
        program_.currentTransport = engine && transport != "none" ? engine->getTransportReference(transport) : nullptr;
        if (program_.currentProduct != nullptr && program_.currentTransport != nullptr)
          program_.currentProduct->selectTransport(program_.currentTransport->getTransportName());
      },
      [] {}, false);
}
