#include "tddfixture.h"

#include "legacymodule.h"
#include "legacytextclient.h"
#include "rapiportmap.h"
#include "textsignatures.h"
#include "texttable.h"

namespace tddtest {

TddTest::TddTest() {
  texttable::speakText(sim_, t790sim::text::tddmeterSignatures());
  std::string map = "6070=" + std::to_string(sim_.port()) + ",6071=0";
  setRapiPortMap(map.c_str());
}

TddTest::~TddTest() {
  if (connected_) tddmeter_Shutdown();
  stopCallbackServer();
  LegacyTextClient::release();
  tddmeter_Install_ResultsAvailable_HandlerCallback(nullptr, 0);
  setRapiPortMap(nullptr);
}

void TddTest::connect() {
  ASSERT_EQ(tddmeter_Initialise(127, 0, 0, 1), 0);
  connected_ = true;
}

uint16_t TddTest::callbackPort() {
  LegacyCallbackServer* server = moduleCallbackServer();
  return server && server->waitSettled(5000) ? server->boundPort() : 0;
}

std::vector<std::string> TddTest::requestsFrom(size_t from) const {
  std::vector<std::string> raw;
  auto calls = sim_.calls();
  for (size_t i = from; i < calls.size(); ++i) raw.push_back(calls[i].raw);
  return raw;
}

void TddTest::answer(const std::string& name, const std::string& replyText) {
  t790sim::Reply reply;
  reply.raw = replyText;
  sim_.onCall(name, 0, reply);
}

}  // namespace tddtest
