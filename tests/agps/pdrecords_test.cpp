/*
 * Exercises the record objects through their COM surface: lookup by ProgID or class id, typed
 * properties, parents that create and keep child records, and the module's own entry points.
 * Children come back as IDispatch, so a test queries for the typed interface before it can read or
 * write a child's fields. The tests share two pieces of process-wide state, the module's count of
 * live objects and the class registrations. Each test therefore has to drop its references and
 * leave the classes registered, or the unload checks and creations in another test give different
 * answers.
 */
#include "pdrecords.h"

#include <gtest/gtest.h>

namespace {

using namespace pdrecords;
using com::Ptr;
using com::S_OK;

// Both checks are non-fatal, so a failed creation still returns and the caller tests the pointer
// before using it.
template <class T>
Ptr<T> createByName(const std::string& progId) {
  com::CLSID clsid;
  EXPECT_EQ(com::CLSIDFromProgID(progId, &clsid), S_OK) << progId;
  Ptr<T> object;
  EXPECT_EQ(com::CreateInstance(clsid, T::iid, object), S_OK) << progId;
  return object;
}

TEST(PdRecords, PseudorangeRecordsByProgIdAndClassIdWithTheirChildren) {
  // Baseline for the same check at the end: an object left over from an earlier test would make
  // both meaningless. The inner scope releases every pointer before that last check.
  ASSERT_EQ(DllCanUnloadNow(), S_OK);
  {
    Ptr<IProvidePseudoRange> report = createByName<IProvidePseudoRange>("pdrecords.ProvidePseudoRange");
    ASSERT_TRUE(report);
    Ptr<IProvidePseudoRange> versioned = createByName<IProvidePseudoRange>("pdrecords.ProvidePseudoRange.1");
    Ptr<IProvidePseudoRange> byId;
    ASSERT_EQ(com::CreateInstance(CLSID_ProvidePseudoRange, IProvidePseudoRange::iid, byId), S_OK);
    EXPECT_NE(byId.get(), report.get());
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);

    // A fresh record reads 0 everywhere.
    float timeRef = -1;
    // Non-zero starting values show that each getter really writes its result.
    uint32_t count = 9, t2 = 9;
    ASSERT_EQ(report->get_TIME_REF(&timeRef), S_OK);
    ASSERT_EQ(report->get_RecordCount(&count), S_OK);
    ASSERT_EQ(report->get_T2(&t2), S_OK);
    EXPECT_EQ(timeRef, 0.0f);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(t2, 0u);

    // Two children with the same number are two children, in the order added.
    Ptr<com::IDispatch> first, second, again;
    // The 5 is the number given to the child, not its position; getRecord below takes a zero-based
    // position, so 0 and 1 find the two children.
    ASSERT_EQ(report->AddPseudorangeRecords(5, first.put()), S_OK);
    ASSERT_EQ(report->AddPseudorangeRecords(5, second.put()), S_OK);
    EXPECT_NE(first.get(), second.get());
    ASSERT_EQ(report->get_RecordCount(&count), S_OK);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(report->getRecord(1, again.put()), S_OK);
    EXPECT_EQ(again.get(), second.get());
    ASSERT_EQ(report->getRecord(0, again.put()), S_OK);
    EXPECT_EQ(again.get(), first.get());

    Ptr<IProvidePseudoRangeRecords> satellite;
    ASSERT_EQ(second.queryInto(IProvidePseudoRangeRecords::iid, satellite), S_OK);
    ASSERT_EQ(satellite->put_SV_CNO(42.5f), S_OK);
    ASSERT_EQ(satellite->put_PS_RANGE_RMS_ER(120), S_OK);
    // The child lives on in its parent after the caller's references go.
    satellite.reset();
    // By now the variable again holds the first child, so the parent has the only reference left
    // to the second.
    second.reset();
    ASSERT_EQ(report->getRecord(1, again.put()), S_OK);
    ASSERT_EQ(again.queryInto(IProvidePseudoRangeRecords::iid, satellite), S_OK);
    float cno = 0;
    uint32_t rms = 0;
    satellite->get_SV_CNO(&cno);
    satellite->get_PS_RANGE_RMS_ER(&rms);
    EXPECT_EQ(cno, 42.5f);
    EXPECT_EQ(rms, 120u);

    // An index at the end fails as automation members do: the text and the interface in the
    // error information.
    com::ClearErrorInfo();
    // Error information was cleared first, so what is read below can only come from this getRecord
    // call. With two records the valid indexes are 0 and 1, and 2 is the first one refused.
    Ptr<com::IDispatch> none;
    EXPECT_EQ(report->getRecord(2, none.put()), com::DISP_E_EXCEPTION);
    EXPECT_FALSE(none);
    com::ErrorInfo info;
    ASSERT_TRUE(com::GetErrorInfo(info));
    EXPECT_EQ(info.guid, IProvidePseudoRange::iid);
    EXPECT_EQ(info.description, "Record index 2 is beyond the 2 records added");
  }
  // Every object gone, children included.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(PdRecords, PropertiesKeepWhatWasPut) {
  Ptr<IProvideLocationResp> location = createByName<IProvideLocationResp>("pdrecords.ProvideLocationResp");
  ASSERT_TRUE(location);
  ASSERT_EQ(location->put_HEIGHT(-120), S_OK);
  // 3000000000 is above the signed 32-bit maximum of 2147483647, so a signed step on the way would
  // show up, just as -120 shows that HEIGHT keeps its sign.
  ASSERT_EQ(location->put_T2(3000000000u), S_OK);
  ASSERT_EQ(location->put_LAT(37.3861), S_OK);
  int32_t height = 0;
  uint32_t t2 = 0;
  double lat = 0, lon = 1;
  location->get_HEIGHT(&height);
  location->get_T2(&t2);
  location->get_LAT(&lat);
  // LONG was never put, so the 1 in lon must be overwritten with the default 0.
  location->get_LONG(&lon);
  EXPECT_EQ(height, -120);
  EXPECT_EQ(t2, 3000000000u);
  EXPECT_EQ(lat, 37.3861);
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(location->get_LAT(nullptr), com::E_POINTER);

  Ptr<IProvidePilotPhase> pilots = createByName<IProvidePilotPhase>("pdrecords.ProvidePilotPhase");
  ASSERT_TRUE(pilots);
  Ptr<com::IDispatch> child;
  ASSERT_EQ(pilots->AddPilotPhaseRecord(0, child.put()), S_OK);
  Ptr<IProvidePilotPhaseRecords> pilot;
  ASSERT_EQ(child.queryInto(IProvidePilotPhaseRecords::iid, pilot), S_OK);
  pilot->put_PILOT_PN_PHASE(4096);
  uint32_t count = 0, phase = 0;
  pilots->get_RecordCount(&count);
  EXPECT_EQ(count, 1u);
  Ptr<com::IDispatch> back;
  ASSERT_EQ(pilots->getRecord(0, back.put()), S_OK);
  Ptr<IProvidePilotPhaseRecords> pilotBack;
  ASSERT_EQ(back.queryInto(IProvidePilotPhaseRecords::iid, pilotBack), S_OK);
  // Read through a newly fetched pointer, the phase proves that getRecord returns the stored child
  // itself and not a blank one.
  pilotBack->get_PILOT_PN_PHASE(&phase);
  EXPECT_EQ(phase, 4096u);
  // A record is no other record.
  Ptr<IProvidePseudoRange> wrong;
  EXPECT_EQ(pilots.queryInto(IProvidePseudoRange::iid, wrong), com::E_NOINTERFACE);
}

TEST(PdRecords, ModuleEntryPoints) {
  // A class object per class; it creates objects and can hold the module loaded.
  Ptr<com::IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_ProvideLocationResp, com::IID_IClassFactory, factory.putVoid()), S_OK);
  Ptr<IProvideLocationResp> location;
  ASSERT_EQ(factory->CreateInstance(nullptr, IProvideLocationResp::iid, location.putVoid()), S_OK);
  location.reset();
  // The factory pointer is still held here, so a class object alone does not keep the module
  // loaded; a live record or a LockServer(true) does.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  factory->LockServer(true);
  EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(DllGetClassObject(com::makeGuid("00000000-0000-0000-0000-000000000001"), com::IID_IClassFactory,
                              factory.putVoid()),
            com::CLASS_E_CLASSNOTAVAILABLE);

  // Unregistered, the classes cannot be created; registered again, they can.
  ASSERT_EQ(DllUnregisterServer(), S_OK);
  com::CLSID clsid;
  EXPECT_EQ(com::CLSIDFromProgID("pdrecords.ProvidePilotPhase", &clsid), com::CO_E_CLASSSTRING);
  Ptr<IProvidePseudoRange> report;
  EXPECT_EQ(com::CreateInstance(CLSID_ProvidePseudoRange, IProvidePseudoRange::iid, report), com::REGDB_E_CLASSNOTREG);
  ASSERT_EQ(DllRegisterServer(), S_OK);
  ASSERT_EQ(com::CreateInstance(CLSID_ProvidePseudoRange, IProvidePseudoRange::iid, report), S_OK);
  // A parent whose child class is gone adds nothing.
  com::UnregisterClass(CLSID_ProvidePseudoRangeRecords);
  Ptr<com::IDispatch> child;
  // The child class is looked up when a record is added, not when the parent is created, so an
  // existing parent can still fail here.
  EXPECT_EQ(report->AddPseudorangeRecords(1, child.put()), com::REGDB_E_CLASSNOTREG);
  uint32_t count = 7;
  report->get_RecordCount(&count);
  EXPECT_EQ(count, 0u);
  // Restores the child class removed above, since registrations outlive this test within the
  // process.
  DllRegisterServer();
}

}  // namespace
