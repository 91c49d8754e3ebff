#pragma once
// A main-window station whose test set sits on a pseudo-terminal behind the serial transport: the
// product plug-in and the serial transport staged, the product and the serial line the station's
// defaults, the COM port mapped to the terminal while this lives.
#include <filesystem>
#include <string>

#include "platform/serial/serial.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/programstage.h"

namespace uitest {

class SerialTestSet {
 public:
  SerialTestSet(const Station& station, sim::TestSet& set, const std::filesystem::path& product,
                const std::filesystem::path& serialTransport, const std::string& productName, int com)
      : pty_(set), com_(com) {
    platform::serial::setComDevice(com_, pty_.path());
    station.stageModules({product}, {serialTransport});
    station.write("transports/transportsSettings.xml",
                  testsupport::transportsSettingsXml({testsupport::serialPortSettings(com_)}));
    station.write("Config/Settings.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
                  "    <DefaultProduct>" +
                      productName +
                      "</DefaultProduct>\n    <DefaultTransport>USB/RS232</DefaultTransport>\n"
                      "  </Devices>\n  <GUIConfig></GUIConfig>\n</Settings>\n");
  }
  ~SerialTestSet() { platform::serial::setComDevice(com_, ""); }
  SerialTestSet(const SerialTestSet&) = delete;
  SerialTestSet& operator=(const SerialTestSet&) = delete;

 private:
  sim::PtyDevice pty_;
  int com_;
};

}  // namespace uitest
