#include "javastation.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "appsignatures.h"
#include "bsesignatures.h"
#include "cellsignatures.h"
#include "rrcsignatures.h"
#include "tests/remote/clientlogfolder.h"

namespace javatest {

JavaStation::JavaStation() {
  rapitest::clientLogFolder();  // the child inherits the folder and the logging switch
  table("rrcwire_").scriptAll(rrc);
  table("bsewire_").scriptAll(bse);
  table("cellwire_").scriptAll(cell);
  table("appwire_").scriptAll(app);
  portMap_ = "TALVIR_RAPI_PORT_MAP=6011=" + std::to_string(rrc.port()) + ",6001=0,6009=" + std::to_string(bse.port()) +
             ",6002=0,6014=" + std::to_string(cell.port()) + ",6004=0,6013=" + std::to_string(app.port()) + ",6003=0";
}

JavaRun JavaStation::run(const std::vector<std::string>& arguments, bool loose) {
  return runJava(arguments, {portMap_}, loose);
}

const t790sim::ExportSignature& JavaStation::signature(const std::string& exportName) {
  return table(exportName.substr(0, exportName.find('_') + 1)).of(exportName);
}

const t790sim::SignatureTable& JavaStation::table(const std::string& prefix) {
  if (prefix == "rrcwire_") return t790sim::rrcwire::table();
  if (prefix == "bsewire_") return t790sim::bsewire::signatures();
  if (prefix == "cellwire_") return t790sim::cellwire::signatures();
  if (prefix == "appwire_") return t790sim::appwire::signatures();
  throw std::out_of_range("no library of prefix " + prefix);
}

t790sim::T790Server& JavaStation::server(const std::string& prefix) {
  return prefix == "rrcwire_" ? rrc : prefix == "bsewire_" ? bse : prefix == "cellwire_" ? cell : app;
}

void JavaStation::script(const std::string& exportName, int32_t code, const std::vector<t790sim::Value>& outs) {
  const t790sim::ExportSignature s = signature(exportName);
  server(exportName.substr(0, exportName.find('_') + 1))
      .onCall(s.wireName, static_cast<int>(s.args.size()), t790sim::Reply::result(code, outs));
}

std::vector<t790sim::RecordedCall> callsBetweenLifecycle(const t790sim::T790Server& server) {
  std::vector<t790sim::RecordedCall> kept;
  for (const t790sim::RecordedCall& call : server.calls()) {
    if (call.name.find("_RemoteConnection_Set") == std::string::npos) kept.push_back(call);
  }
  return kept;
}

}  // namespace javatest
