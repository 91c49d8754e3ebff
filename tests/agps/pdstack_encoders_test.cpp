// The answers built from the scenario, against stand-in generators registered in place of the
// assistance server's classes: what each encoder asks of its generator and the elements it builds.
#include <gtest/gtest.h>

#include "assistgen.h"
#include "generators.h"
#include "pdstack.h"

namespace encoder_tests {

using namespace pdstack;
using com::HRESULT;
using com::S_OK;

com::Module& fakeModule() {
  static com::Module m;
  return m;
}

// What the stand-ins were asked.
struct Calls {
  std::vector<std::pair<std::string, double>> calls;
  std::vector<int> recordPrns;
  int parts = 3;
  void add(const std::string& name, double value = 0) { calls.emplace_back(name, value); }
  double value(const std::string& name) const {
    for (const auto& [n, v] : calls)
      if (n == name) return v;
    return -1e9;
  }
  bool has(const std::string& name) const { return value(name) != -1e9; }
};
Calls* calls = nullptr;

class FakeAcquisition : public com::Object<assistgen::IAcquisition> {
 public:
  FakeAcquisition() : Object(fakeModule()) {}
  HRESULT setAZ_EL_INCL(int s) override { return record("AZ_EL", s); }
  HRESULT setCODE_PH_PAR_INCL(int s) override { return record("CODE_PH_PAR", s); }
  HRESULT setDOPP_INCL(int s) override { return record("DOPP", s); }
  HRESULT setDOPPLER_WIN(float w) override { return record("DOPPLER_WIN", w); }
  HRESULT getMsgSize(int, int* n) override {
    *n = 12;
    return S_OK;
  }
  HRESULT getMsgPart(int, std::string* p) override {
    *p = "1010";
    return S_OK;
  }
  HRESULT Generate(double t) override { return record("Generate", t); }
  HRESULT setREFERENCE_PN(int c) override { return record("REFERENCE_PN", c); }
  HRESULT setSCENARIO(const std::string&) override { return S_OK; }
  HRESULT setSTACK_REV(int) override { return S_OK; }
  HRESULT continuePDDM(int) override { return S_OK; }
  HRESULT setADD_DOPP_INCL(int s) override { return record("ADD_DOPP", s); }
  HRESULT getLastError(int* e) override {
    *e = 0;
    return S_OK;
  }
  HRESULT setCODE_PH_WIN(int w) override { return record("CODE_PH_WIN", w); }

 private:
  HRESULT record(const char* name, double v) {
    calls->add(name, v);
    return S_OK;
  }
};

class FakeAlmanac : public com::Object<assistgen::IAlmanac> {
 public:
  FakeAlmanac() : Object(fakeModule()) {}
  HRESULT setSCENARIO(const std::string&) override { return S_OK; }
  HRESULT Generate() override { return S_OK; }
  HRESULT getMsgSize(int part, int* n) override {
    *n = 10 + part;
    return S_OK;
  }
  HRESULT getMsgPart(int part, std::string* p) override {
    *p = std::string(static_cast<size_t>(8 * (10 + part)), part % 2 ? '1' : '0');
    return S_OK;
  }
  HRESULT getNumParts(int* n) override {
    *n = calls->parts;
    return S_OK;
  }
  HRESULT continuePDDM(int remain) override {
    calls->add("continuePDDM", remain);
    return S_OK;
  }
  HRESULT setSTACK_REV(int) override { return S_OK; }
  HRESULT getLastError(int* e) override {
    *e = 113;
    return S_OK;
  }
};

class FakeLocationResp : public com::Object<assistgen::ILocationResp> {
 public:
  FakeLocationResp() : Object(fakeModule()) {}
  HRESULT setREF_LOC(double, double, double) override { return S_OK; }
  HRESULT setBS_LOC(double lat, double, double) override {
    calls->add("BS_LOC", lat);
    return S_OK;
  }
  HRESULT setRECORD(int id, double, double, double, double) override {
    calls->recordPrns.push_back(id);
    return S_OK;
  }
  HRESULT setBS_RECORD(double, double, double, double, double) override { return S_OK; }
  HRESULT setHEIGHT_INCL(int s) override { return record("HEIGHT_INCL", s); }
  HRESULT setCLOCK_INCL(int s) override { return record("CLOCK_INCL", s); }
  HRESULT setVELOCITY_INCL(int s) override { return record("VELOCITY_INCL", s); }
  HRESULT setSTACK_REV(int) override { return S_OK; }
  HRESULT setSCENARIO(const std::string&) override { return S_OK; }
  HRESULT continuePDDM(int) override { return S_OK; }
  HRESULT Generate(double t) override { return record("Generate", t); }
  HRESULT getMsgPart(int, std::string* p) override {
    // TIME_REF_CDMA, LAT = 45 degrees, LONG, the rest zero: 83 bits.
    *p = std::string(14, '0') + "01" + std::string(23, '0') + std::string(44, '0');
    return S_OK;
  }
  HRESULT getMsgSize(int, int* n) override {
    *n = 11;
    return S_OK;
  }
  HRESULT getLocation(double*, double*, double*) override { return S_OK; }
  HRESULT getPosError(double*, double*, double*) override { return S_OK; }
  HRESULT getVelocity(double*, double*, double*) override { return S_OK; }
  HRESULT getLastError(int* e) override {
    *e = 0;
    return S_OK;
  }

 private:
  HRESULT record(const char* name, double v) {
    calls->add(name, v);
    return S_OK;
  }
};

class FakeRefLocation : public com::Object<assistgen::IRefLocation> {
 public:
  FakeRefLocation() : Object(fakeModule()) {}
  HRESULT setSCENARIO(const std::string&) override { return S_OK; }
  HRESULT Generate(double t, double* lat, double* lon, double* alt) override {
    calls->add("RefGenerate", t);
    *lat = 37.5;
    *lon = -121.5;
    *alt = 50.7;
    return S_OK;
  }
  HRESULT setBS_LOC(double, double, double) override { return S_OK; }
  HRESULT getLastError(int* e) override {
    *e = 0;
    return S_OK;
  }
};

template <class C>
void replaceClass(const char* name) {
  const assistgen::GeneratorIdentity* id = assistgen::findGenerator(name);
  ASSERT_NE(id, nullptr);
  com::RegisterClass({id->clsid, std::string("fake.") + name, std::string("fake.") + name + ".1", name,
                      [](const com::IID& iid, void** object) {
                        com::Ptr<C> instance(new C);
                        return instance->QueryInterface(iid, object);
                      }});
}

class PdstackAssistanceEncoders : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = &recorded;
    replaceClass<FakeAcquisition>("Acquisition");
    replaceClass<FakeAlmanac>("Almanac");
    replaceClass<FakeLocationResp>("LocationResp");
    replaceClass<FakeRefLocation>("RefLocation");
    stack.assistance = makeAssistance();
    for (int16_t prn = 1; prn <= 4; ++prn) stack.SetSatSigLevel(prn, -130);
  }
  void TearDown() override {
    assistgen::DllRegisterServer();  // the server's own classes again
    calls = nullptr;
  }
  static std::shared_ptr<AssistanceSource> makeAssistance();
  Calls recorded;
  PdStack stack;
};

}  // namespace encoder_tests

namespace pdstack {
std::shared_ptr<AssistanceSource> makeGeneratorAssistance();
}

namespace encoder_tests {

std::shared_ptr<AssistanceSource> PdstackAssistanceEncoders::makeAssistance() {
  return pdstack::makeGeneratorAssistance();
}

TEST_F(PdstackAssistanceEncoders, AcquisitionJoinsRequestAndSettings) {
  stack.SetRespAcquisitionAssistanceRespMsgParams(300, 1, 0, 0, 0, 7.5f, -2.9f);
  IS801_RxReqAcquisitionMsg request(&stack);
  request.decode(
      "0010"
      "0000");  // CODE_PH_PAR_REQ only
  std::string element;
  ASSERT_EQ(stack.encoder.encodeResponseElement(request, element), 1);
  EXPECT_EQ(element,
            "0000"
            "0100"
            "00001100"
            "1010");
  EXPECT_EQ(recorded.value("DOPP"), 1);  // the setting asks even when the request does not
  EXPECT_EQ(recorded.value("ADD_DOPP"), 0);
  EXPECT_EQ(recorded.value("CODE_PH_PAR"), 1);
  EXPECT_EQ(recorded.value("REFERENCE_PN"), 300);
  EXPECT_EQ(recorded.value("CODE_PH_WIN"), -2);
  EXPECT_FLOAT_EQ(static_cast<float>(recorded.value("DOPPLER_WIN")), 7.5f);
}

TEST_F(PdstackAssistanceEncoders, AlmanacPartsTravelAsOneElementEach) {
  std::vector<std::string> none;
  std::vector<std::unique_ptr<IS801_RxReqMsg>> answers;
  answers.push_back(std::make_unique<IS801_RxReqGPSAlmanacMsg>(&stack));
  stack.encoder.encodePDDM("0", "0", none, answers);
  // The last answer of a pass: each part closes its PDDM, in order.
  for (int part = 0; part < 3; ++part) {
    TxEntry sent;
    ASSERT_TRUE(stack.TakeResponseMessage(sent)) << part;
    EXPECT_EQ(sent.id, part + 1);
    EXPECT_EQ(sent.bits.substr(16, 8), "00000001");
    EXPECT_EQ(sent.bits.substr(24, 16),
              "0000"
              "1000" +
                  intToBits(10 + part, 8));
    EXPECT_EQ(sent.bits.size(), 24u + 16 + 8 * (10 + part));
  }
  TxEntry sent;
  EXPECT_FALSE(stack.TakeResponseMessage(sent));
  EXPECT_EQ(recorded.value("continuePDDM"), 1526);
  EXPECT_EQ(stack.messageSequence, ", BS : Provide GPS Almanac, BS : Provide GPS Almanac, BS : Provide GPS Almanac");

  // More parts than the answer holds: refused with the generator's error, nothing sent.
  recorded.parts = 6;
  answers.push_back(std::make_unique<IS801_RxReqGPSAlmanacMsg>(&stack));
  stack.encoder.encodePDDM("0", "0", none, answers);
  EXPECT_FALSE(stack.TakeResponseMessage(sent));
  EXPECT_EQ(stack.sessionState(), 10);
  EXPECT_EQ(stack.lastErrorCode.load(), 113);
  EXPECT_EQ(stack.encoder.partsLeft, 0);
}

TEST_F(PdstackAssistanceEncoders, LocationResponseSortsSatellitesAndTimesTheFix) {
  stack.startTime = 20000.5;
  auto message = std::make_shared<IS801_RxRespPseudorangeMsg>(&stack);
  for (int prn : {17, 3, 9}) {
    auto r = std::make_unique<IS801_RxPseudorangeRecord>(&stack);
    r->SV_PRN_NUM = intToBits(prn - 1, 6);
    r->PS_RANGE_RMS_ER = "000000";
    message->records.push_back(std::move(r));
  }
  message->timeRef = 5000;
  stack.decoder.pseudorangeRecords.push_back(message);
  IS801_RxReqLocationRespMsg request(&stack);
  request.decode(
      "1"
      "0"
      "1"
      "00000");
  std::string element;
  ASSERT_EQ(stack.encoder.encodeResponseElement(request, element), 1);
  EXPECT_EQ(element.substr(0, 16),
            "0000"
            "0001"
            "00001011");
  EXPECT_EQ(recorded.recordPrns, (std::vector<int>{3, 9, 17}));
  EXPECT_DOUBLE_EQ(recorded.value("Generate"), 14405.5);
  EXPECT_DOUBLE_EQ(recorded.value("RefGenerate"), 14405.5);
  EXPECT_EQ(recorded.value("HEIGHT_INCL"), 1);
  EXPECT_EQ(recorded.value("CLOCK_INCL"), 0);
  EXPECT_EQ(recorded.value("VELOCITY_INCL"), 1);
  EXPECT_EQ(recorded.value("BS_LOC"), 37);  // the fixed base-station location
  // The truth replaces the nominal position; the stack's own answer is kept as a location record.
  EXPECT_DOUBLE_EQ(stack.nominalLatitude, 37.5);
  EXPECT_EQ(stack.nominalHeight, 50);
  ASSERT_EQ(stack.decoder.locationRecords.size(), 1u);
  EXPECT_DOUBLE_EQ(stack.decoder.locationRecords[0]->getLatitude(), 45.0);
}

TEST_F(PdstackAssistanceEncoders, LocationResponseWithoutMeasurementsIsARejectOrAnError) {
  IS801_RxReqLocationRespMsg request(&stack);
  request.decode("11100000");
  std::string element;
  // A GPS session without pseudoranges: Reject of the location request, reason 001.
  ASSERT_EQ(stack.encoder.encodeResponseElement(request, element), 1);
  EXPECT_EQ(element,
            "0000"
            "0000"
            "00000001"
            "0001"
            "001"
            "0");
  EXPECT_TRUE(stack.decoder.locationRecords.empty());
  // 2 satellites and 1 base station: too few records, state 11 and error 127 to the caller.
  PdStack few;
  few.assistance = makeAssistance();
  few.SetSatSigLevel(1, -130);
  few.SetSatSigLevel(2, -130);
  few.SetReqBSSignalLevel(5, -7, -75);
  try {
    few.encoder.encodeResponseElement(request, element);
    FAIL() << "answered with too few records";
  } catch (const IS801_Exception& e) {
    EXPECT_EQ(e.code(), 127);
  }
  EXPECT_EQ(few.sessionState(), 11);
}

}  // namespace encoder_tests
