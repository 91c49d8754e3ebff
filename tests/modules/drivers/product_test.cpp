// The product object: identity, transport and technology selection, interface references and the
// method wrapper with its forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "MT610.h"
#include "ModHub.h"
#include "fake_transport.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

int productCodeOf(const std::function<void()>& call, std::string* text = nullptr) {
  try {
    call();
  } catch (ProductModuleException* e) {
    int code = e->code;
    if (text) *text = e->text;
    delete e;
    return code;
  }
  return 0;
}

TEST(ProductObject, IdentityAndSupportedNames) {
  MT610 m;
  EXPECT_EQ(m.getModuleName(), "T610");
  EXPECT_EQ(m.getModuleVersion(), "0.1");
  for (const char* t : {"COMMON", "PRODUCTMODULE", "GSM", "CDMA", "GPRS", "EDGE", "WCDMA", "EVDO", "AMPS", "TDSCDMA"})
    EXPECT_TRUE(m.supportsTechnology(t)) << t;
  for (const char* t : {"gsm", "LTE", "", "COMMON "}) EXPECT_FALSE(m.supportsTechnology(t)) << t;
  for (const char* t : {"TCP", "USB/RS232", "GPIB"}) EXPECT_TRUE(m.supportsTransport(t)) << t;
  for (const char* t : {"tcp", "NULL", ""}) EXPECT_FALSE(m.supportsTransport(t)) << t;
}

TEST(ProductObject, SelectTransportNeedsTheRegistry) {
  testsupport::LogCapture log;
  MT610 m;
  std::string text = "unset";
  EXPECT_EQ(productCodeOf([&] { m.selectTransport("TCP"); }, &text), 10102);
  EXPECT_EQ(text, "");
  auto errors = log.recordsOf("T610", "ERROR");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "10102");
  EXPECT_FALSE(errors[0].file.empty());
  EXPECT_GT(errors[0].line, 0);
}

TEST(ProductObject, SelectTransportThroughTheRegistry) {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope(dir.path());
  ModHub hub;
  MT610 m;
  m.registerEngine(&hub);
  drivertest::FakeTransport fake;
  m.transport = &fake;
  EXPECT_TRUE(m.selectTransport("NULL"));
  EXPECT_EQ(m.transport, nullptr);
  EXPECT_EQ(productCodeOf([&] { m.COMMON_ScpiAsk("*IDN?"); }), 10103);
  m.transport = &fake;
  EXPECT_TRUE(m.selectTransport("NoSuchLink"));  // unknown to the registry: none selected
  EXPECT_EQ(m.transport, nullptr);
}

TEST(ProductObject, ModuleReferenceByTechnologyName) {
  MT610 m;
  EXPECT_EQ(m.getModuleReference(), nullptr);  // nothing selected yet
  struct Case {
    const char* name;
    void* expected;
  };
  for (Case c :
       {Case{"PRODUCTMODULE", static_cast<ProductModule*>(&m)}, Case{"COMMON", static_cast<CommonTechnology*>(&m)},
        Case{"EDGE", static_cast<EDGETechnology*>(&m)}, Case{"GSM", static_cast<GSMTechnology*>(&m)},
        Case{"GPRS", static_cast<GPRSTechnology*>(&m)}, Case{"CDMA", static_cast<CDMATechnology*>(&m)},
        Case{"WCDMA", static_cast<WCDMATechnology*>(&m)}, Case{"EVDO", static_cast<EVDOTechnology*>(&m)},
        Case{"AMPS", static_cast<AMPSTechnology*>(&m)}, Case{"TDSCDMA", static_cast<TDSCDMATechnology*>(&m)},
        Case{"LTE", nullptr}, Case{"", nullptr}, Case{"gsm", nullptr}}) {
    EXPECT_TRUE(m.selectTechnology(c.name));
    EXPECT_EQ(m.getModuleReference(), c.expected) << c.name;
  }
  // The distinct bases really are distinct interfaces of one object.
  std::set<void*> bases;
  for (const char* t : {"PRODUCTMODULE", "COMMON", "EDGE", "GSM", "GPRS", "CDMA", "WCDMA", "EVDO", "AMPS", "TDSCDMA"}) {
    m.selectTechnology(t);
    bases.insert(m.getModuleReference());
  }
  EXPECT_EQ(bases.size(), 10u);
}

// Every technology operation, called through its interface with placeholder arguments.
struct OpCall {
  const char* name;
  std::function<void(MT610&)> call;
};
#define CALL_A args, results
#define CALL_B text, results
#define CALL_C results
#define CALL_D text
#define CALL_E text, args, results
#define CALL_F text
#define CALL_G text
#define CALL_H 1, results
#define CALL_I args, text, results
#define CALL_J text, 1, results
#define CALL_K args, results, args, nullptr
#define CALL_L args, 1, results
#define CALL_M
#define CALL_N args, results
#define CALL_O 1
#define CALL_P text, text, text, results
#define CALL_Q text, 1
#define CALL_R nullptr, false, args, results
#define CALL_S nullptr, false
#define OP_CALL(name, pattern)              \
  {#name, [](MT610& m) {                    \
     vs args{"1"}, results;                 \
     std::string text = "1";                \
     (void)args, (void)results, (void)text; \
     (void)m.name(CALL_##pattern);          \
   }},
const std::vector<OpCall>& allOperations() {
  static const std::vector<OpCall> ops = {TECHNOLOGY_OPS_GSM(OP_CALL) TECHNOLOGY_OPS_GPRS(OP_CALL)
                                              TECHNOLOGY_OPS_EDGE(OP_CALL) TECHNOLOGY_OPS_WCDMA(OP_CALL)
                                                  TECHNOLOGY_OPS_CDMA(OP_CALL) TECHNOLOGY_OPS_EVDO(OP_CALL)
                                                      TECHNOLOGY_OPS_AMPS(OP_CALL) TECHNOLOGY_OPS_TDSCDMA(OP_CALL)};
  return ops;
}

const std::set<std::string> kDoNothing = {"GSM_Attach", "TDSCDMA_Obw"};
// Operations without a transport check, by what they give without a transport: the second test set's
// registration needs none (and reports the missing port), the carrier selection behind
// EVDO_setCarr and the X/Y position finder check the transport themselves.
const std::map<std::string, int> kNoTransportCheck = {
    {"EVDO_cdmaMsReg_SecondTS", 0}, {"CPL_GSM_positionFinderXY", 10103}, {"EVDO_setCarr", 10103}};
// Operations that run without a transport and need none (the tripleband instruction only asks the
// operator).
const std::set<std::string> kRunWithoutTransport = {"GSM_tripleband"};
TEST(TechnologyOperations, ThereAre213AndTheyNeedATransport) {
  ASSERT_EQ(allOperations().size(), 213u);
  MT610 m;
  for (const OpCall& op : allOperations()) {
    std::string text;
    int code = productCodeOf([&] { op.call(m); }, &text);
    if (kDoNothing.count(op.name) || kRunWithoutTransport.count(op.name))
      EXPECT_EQ(code, 0) << op.name;
    else if (kNoTransportCheck.count(op.name))
      EXPECT_EQ(code, kNoTransportCheck.at(op.name)) << op.name;
    else
      EXPECT_EQ(code, 10103) << op.name;
  }
}

TEST(TechnologyOperations, WrapFormsDecideWhetherConnectIsCalled) {
  drivertest::FakeTime time;  // the built operations' waits sleep through it
  MT610 m;
  drivertest::FakeTransport fake;
  m.transport = &fake;
  struct Case {
    const char* op;
    int connects;
  };
  for (Case c : {Case{"GSM_configCh", 1}, Case{"GSM_Worldhandover", 0}, Case{"CDMA_cdmaPow", 1},
                 Case{"GSM_Attach", 0}}) {
    fake.connects = 0;
    for (const OpCall& op : allOperations())
      if (std::string(op.name) == c.op) productCodeOf([&] { op.call(m); });
    EXPECT_EQ(fake.connects, c.connects) << c.op;
  }
}

TEST(TechnologyOperations, VzwLimitsFollowsItsNumericArgument) {
  MT610 m;
  drivertest::FakeTransport fake;
  m.transport = &fake;
  CDMATechnology& cdma = m;
  for (auto [arg, expected] :
       std::vector<std::pair<std::string, int>>{{"1", 1}, {"1.0", 1}, {"0", 0}, {"2", 0}, {"x", 0}, {" 1", 1}}) {
    cdma.CDMA_cdmaVzwLimits(arg);
    EXPECT_EQ(m.vzwLimits, expected) << arg;
  }
}

TEST(MethodWrapper, TurnsEveryFailureIntoTheExceptionFamily) {
  testsupport::LogCapture log;
  MT610 m;
  drivertest::FakeTransport fake;
  m.transport = &fake;
  auto run = [&](const std::function<void()>& body) {
    log.clear();
    m.MT610_WRAP(WrapForm::Full, "someOperation", body);
  };

  std::string text;
  EXPECT_EQ(productCodeOf([&] { run([] { throw new std::runtime_error("bad index"); }); }, &text), 10100);
  EXPECT_EQ(text, "");
  EXPECT_EQ(log.messages("T610", "ERROR"), vs{"bad index"});

  // Thrown by value (as the standard library does): anything else, 10101.
  EXPECT_EQ(productCodeOf([&] { run([] { std::vector<int>().at(3); }); }), 10101);
  EXPECT_EQ(log.messages("T610", "ERROR"), vs{"10101"});
  EXPECT_EQ(productCodeOf([&] { run([] { throw 42; }); }), 10101);

  EXPECT_EQ(productCodeOf([&] { run([&] { throw m.getProductModuleException(12345, "Limit file missing"); }); }, &text),
            12345);
  EXPECT_EQ(text, "Limit file missing");
  EXPECT_EQ(log.messages("T610", "ERROR"), vs{"Limit file missing"});
  EXPECT_EQ(productCodeOf([&] { run([&] { throw m.getProductModuleException(777, ""); }); }), 777);
  auto records = log.recordsOf("T610", "ERROR");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "777");
  EXPECT_NE(records[0].file.find("product_test.cpp"), std::string::npos);

  auto* transportFailure = new TransportException();
  transportFailure->code = 10057;
  log.clear();
  try {
    m.MT610_WRAP(WrapForm::Full, "someOperation", [&] { throw transportFailure; });
    FAIL() << "no exception";
  } catch (TransportException* e) {
    EXPECT_EQ(e, transportFailure);  // the same object, passed on
    delete e;
  }
  EXPECT_TRUE(log.recordsOf("T610").empty());
}

TEST(MethodWrapper, ExceptionsAreCaughtByTheirFamily) {
  BasicException* caught = nullptr;
  try {
    MT610 m;
    throw m.getProductModuleException(10103, "");
  } catch (BasicException* e) {
    caught = e;
  }
  ASSERT_NE(caught, nullptr);
  EXPECT_EQ(caught->code, 10103);
  EXPECT_TRUE(caught->text.empty());
  EXPECT_STREQ(caught->what(), std::exception().what());
  delete caught;
}

}  // namespace

namespace {

TEST(TechnologyServices, CdmaChannelFrequencies) {
  MT610 m;
  struct Case {
    double band, channel, mhz;
  };
  for (Case c :
       {Case{1, 1, 825.03}, Case{1, 799, 848.97}, Case{1, 991, 824.04}, Case{1, 1023, 825.0}, Case{1, 800, 800},
        Case{1, 0, 0}, Case{2, 0, 1850}, Case{2, 1199, 1909.95}, Case{2, 1200, 1200}, Case{3, 599, 1779.95},
        Case{5, 1, 450}, Case{5, 300, 457.475}, Case{5, 1039, 451.3}, Case{5, 1792, 479}, Case{5, 1500, 1500},
        Case{6, 899, 1754.95}, Case{7, 100, 1925}, Case{4, 100, 100}, Case{1.5, 100, 100}})
    EXPECT_NEAR(m.evFreqOfCdmaTch(c.band, c.channel), c.mhz, 1e-9) << c.band << "/" << c.channel;
}

TEST(TechnologyServices, UnregisterUeSendsItsCommand) {
  MT610 m;
  EXPECT_EQ(productCodeOf([&] { m.unregisterUe(); }), 10103);
  drivertest::FakeTransport fake;
  fake.connected = true;
  m.transport = &fake;
  m.unregisterUe();
  EXPECT_EQ(fake.exchanges(), vs{"CMD :CALL:WCDMa:UE:REGistration:CLEar"});
}

}  // namespace
