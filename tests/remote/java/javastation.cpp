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
  t790sim::rrcwire::scriptAll(rrc);
  t790sim::bsewire::signatures().scriptAll(bse);
  t790sim::cellwire::signatures().scriptAll(cell);
  t790sim::appwire::signatures().scriptAll(app);
  portMap_ = "TALVIR_RAPI_PORT_MAP=6011=" + std::to_string(rrc.port()) + ",6001=0,6009=" + std::to_string(bse.port()) +
             ",6002=0,6014=" + std::to_string(cell.port()) + ",6004=0,6013=" + std::to_string(app.port()) + ",6003=0";
}

JavaRun JavaStation::run(const std::vector<std::string>& arguments, bool loose) {
  return runJava(arguments, {portMap_}, loose);
}

t790sim::ExportSignature JavaStation::signature(const std::string& exportName) {
  if (exportName.rfind("rrcwire_", 0) == 0) {
    const t790sim::rrcwire::Signature& s = t790sim::rrcwire::signature(exportName);
    return {s.exportName, s.wireName, s.args, s.outs};
  }
  if (exportName.rfind("bsewire_", 0) == 0) return t790sim::bsewire::signatures().of(exportName);
  if (exportName.rfind("cellwire_", 0) == 0) return t790sim::cellwire::signatures().of(exportName);
  if (exportName.rfind("appwire_", 0) == 0) return t790sim::appwire::signatures().of(exportName);
  throw std::out_of_range("no library for " + exportName);
}

std::vector<t790sim::ExportSignature> JavaStation::library(const std::string& prefix) {
  if (prefix == "rrcwire_") {
    std::vector<t790sim::ExportSignature> all;
    for (const t790sim::rrcwire::Signature& s : t790sim::rrcwire::signatures())
      all.push_back({s.exportName, s.wireName, s.args, s.outs});
    return all;
  }
  return (prefix == "bsewire_"    ? t790sim::bsewire::signatures()
          : prefix == "cellwire_" ? t790sim::cellwire::signatures()
                                  : t790sim::appwire::signatures())
      .all();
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
