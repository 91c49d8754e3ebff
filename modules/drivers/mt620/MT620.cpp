#include "MT620.h"

#include <algorithm>

#include "DriverUtils.h"

MT620::MT620() : MT610(t620Profile(), t620Rows()) {}

void MT620::svCheckOption() {
  // The shared check reads the identity and the options; the T620 names no TD-SCDMA option.
  const int tdscdmaOption = sv_option_tdscdma;
  DriverCore::svCheckOption();  // throws 10103 without a transport
  sv_option_tdscdma = tdscdmaOption;
  // The model text is the first option item with a blank for its first character; it takes the
  // place of the identity's second field. Missing fields read as empty texts.
  std::vector<std::string> items;
  tokenize(optionAnswer, ",", items);
  const std::string first = items.empty() ? std::string() : items[0];
  const std::string model = " " + (first.empty() ? std::string() : first.substr(1));
  std::vector<std::string> fields;
  tokenize(identityAnswer, ",", fields);
  fields.resize(std::max<size_t>(fields.size(), 4));
  instrumentModel = model;
  equip = fields[0] + model + ", SN:" + fields[2] + ", FW:" + fields[3];
}

void MT620::COMMON_timeStamp(std::string eventName, vs& results) {
  // The captions' clock and log work is the shared routine's; "Test finished" waits for the
  // coupling compensation to be switched off.
  if (eventName != "Test finished") DriverCore::COMMON_timeStamp(eventName, results);
  MT610_WRAP(WrapForm::CatchOnly, "COMMON_timeStamp", [&] {
    if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
    if (eventName != "Test finished") return;
    sendSCPICmd(":CONF:COUP:STAT OFF");
    DriverCore::COMMON_timeStamp(eventName, results);
  });
}
