/*
 * Builds the one set of simulated servers that the tests of a process share and tells the client
 * libraries where they listen. The constructor scripts the answers of all seven servers and then
 * writes their ports into TALVIR_RAPI_PORT_MAP, so get() has to run before a library that reads
 * the map is loaded. Later calls of get() return the same object, and reset() scripts the answers
 * again on those servers without writing the map a second time.
 */
#include "t790_servers.h"

#include <cstdlib>

#include "appsignatures.h"
#include "bsesignatures.h"
#include "cellsignatures.h"
#include "fddsignatures.h"
#include "rrcsignatures.h"
#include "tests/remote/clientlogfolder.h"
#include "textsignatures.h"

namespace enginetest {
namespace {

// Both text-protocol servers come through here, so each has its handshake set to none before its
// table is scripted.
void scriptText(t790sim::T790Server& server, const std::vector<t790sim::text::Signature>& table) {
  t790sim::Handshake none;
  none.none = true;
  server.setHandshake(none);
  t790sim::text::scriptAll(server, table);
}

void scriptTables(T790Servers& s) {
  t790sim::rrcwire::scriptAll(s.rrc);
  t790sim::bsewire::signatures().scriptAll(s.bse);
  t790sim::cellwire::signatures().scriptAll(s.cell);
  t790sim::appwire::signatures().scriptAll(s.app);
  t790sim::fddmeter::scriptAll(s.fdd);
  scriptText(s.tdd, t790sim::text::tddmeterSignatures());
  scriptText(s.sgen, t790sim::text::sgenctlSignatures());
}

}  // namespace

T790Servers::T790Servers() {
  // The client libraries' own log goes to a folder of the test process, never the build tree.
  rapitest::clientLogFolder();
  scriptTables(*this);
  const std::string map = "6011=" + std::to_string(rrc.port()) + ",6001=0,6009=" + std::to_string(bse.port()) +
                          ",6002=0,6014=" + std::to_string(cell.port()) + ",6004=0,6013=" + std::to_string(app.port()) +
                          ",6003=0,6025=" + std::to_string(fdd.port()) + ",6024=0,6070=" + std::to_string(tdd.port()) +
                          ",6071=0,6020=" + std::to_string(sgen.port()) + ",6021=0";
  // The final 1 lets this map replace one inherited from the environment, whose ports would belong
  // to other servers.
  setenv("TALVIR_RAPI_PORT_MAP", map.c_str(), 1);
}

T790Servers& T790Servers::get() {
  static T790Servers* servers = new T790Servers;  // the libraries keep talking to them until the end
  return *servers;
}

void T790Servers::reset() {
  for (t790sim::T790Server* server : {&rrc, &bse, &cell, &app, &fdd, &tdd, &sgen}) server->clearFaults();
  scriptTables(*this);
}

void T790Servers::stageLibraries(const std::filesystem::path& programFolder) {
  namespace fs = std::filesystem;
  // create_symlink throws when the link name already exists, so a program folder can be staged
  // only once. Entries without the .so extension are left out.
  for (const fs::directory_entry& entry : fs::directory_iterator(T790_STAGE_DIR))
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), programFolder / entry.path().filename());
}

std::map<std::string, std::string> freshLteCellParameters() {
  return {{"px_duplexingscheme_cell1", "0"},
          {"px_BandID", "1"},
          {"RX1 Frequency", "0"},
          {"TX1 Frequency", "0"},
          {"ulBandwidth_cell1", "0"},
          {"dlBandwidth_cell1", "0"},
          {"TX1 Reference Level", "0"},
          {"px_TAC", "0041"},
          {"px_IMEI", "35123456789012"},
          {"px_uldlConfig", "0"},
          {"px_spSfPattern", "0"},
          {"cellID_cell1", "0"},
          {"hardwareMode", "0"},
          {"TX1 Level Step", "0"},
          {"px_authentication", "0"},
          {"px_nas_integrity_enabled", "0"},
          {"px_rrc_integrity_enabled", "0"},
          {"px_nas_ciphering_enabled", "0"},
          {"px_rrc_ciphering_enabled", "0"},
          {"px_AKA_Milenage", "0"},
          {"px_pdntype", "0"}};
}

}  // namespace enginetest
