/*
 * Exercises the COM layer from its plain values up to whole calls: GUID text, result codes,
 * variants and arrays, then class creation, error information and cancelling a call from another
 * thread. The class tests use a small server whose objects are counted by testModule, so a
 * reference left over shows up as a module that cannot unload. Error information belongs to the
 * thread and outlives the call that set it, so tests that depend on it clear it first.
 */
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/com/callcancel.h"
#include "platform/com/variant.h"

namespace {

using namespace com;

TEST(ComGuid, ParsesAndPrintsTheCanonicalForm) {
  constexpr GUID proxy = makeGuid("8A312E7A-973B-42F3-8955-C290F1C47E2A");
  EXPECT_EQ(proxy.data1, 0x8A312E7Au);
  EXPECT_EQ(proxy.data4[7], 0x2A);
  // Parsing takes braces and lower case, while text() prints upper case without braces.
  EXPECT_EQ(GUID::parse("{8a312e7a-973b-42f3-8955-c290f1c47e2a}"), proxy);
  EXPECT_EQ(proxy.text(), "8A312E7A-973B-42F3-8955-C290F1C47E2A");
  // In turn: empty, one digit short, an underscore for a hyphen, a letter that is no hex digit,
  // and an opening brace without its closing one.
  for (const char* bad : {"", "8A312E7A-973B-42F3-8955-C290F1C47E2", "8A312E7A_973B-42F3-8955-C290F1C47E2A",
                          "8A312E7A-973B-42F3-8955-C290F1C47EZA", "{8A312E7A-973B-42F3-8955-C290F1C47E2A"})
    EXPECT_FALSE(GUID::parse(bad).has_value()) << bad;
}

TEST(ComResults, GeneratorErrorsCarryTheCodeInTheLowBits) {
  // 102 is 0x66, which stands in the low bits below 0x80110000.
  EXPECT_EQ(static_cast<uint32_t>(generatorError(102)), 0x80110066u);
  // Even code 0 must stay a failure, so the failure bit cannot depend on the code.
  EXPECT_TRUE(FAILED(generatorError(0)));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_EQ(hresultText(E_FAIL), "0x80004005");
}

// The conversions that automation callers rely on: C-locale text both ways, reals to integers
// rounding half to even, and range errors instead of wrapped values.
TEST(ComVariant, ChangeTypeTable) {
  struct Case {
    Variant in;
    VarType to;
    HRESULT hr;
    std::string text;  // the result converted to text, when the conversion succeeds
  };
  // The range is checked after rounding: 32767.4 becomes 32767 and fits VT_I2, while 32767.5
  // rounds to the even 32768 and overflows. 2147483648.0 is one above the largest VT_I4. True
  // converts to -1, not 1, and any nonzero number, such as 2.0, becomes true.
  const Case cases[] = {
      {Variant(2.5), VT_I4, S_OK, "2"},
      {Variant(3.5), VT_I4, S_OK, "4"},
      {Variant(-2.5), VT_I2, S_OK, "-2"},
      {Variant(-0.5f), VT_I4, S_OK, "0"},
      {Variant(32767.4), VT_I2, S_OK, "32767"},
      {Variant(32767.5), VT_I2, DISP_E_OVERFLOW, ""},
      {Variant(int32_t{40000}), VT_I2, DISP_E_OVERFLOW, ""},
      {Variant(2147483648.0), VT_I4, DISP_E_OVERFLOW, ""},
      {Variant(std::numeric_limits<double>::quiet_NaN()), VT_I4, DISP_E_OVERFLOW, ""},
      {Variant(1e300), VT_R4, DISP_E_OVERFLOW, ""},
      {Variant("  12.5 "), VT_R8, S_OK, "12.5"},
      {Variant("+7"), VT_I2, S_OK, "7"},
      {Variant("1,5"), VT_R8, DISP_E_TYPEMISMATCH, ""},
      {Variant("abc"), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {Variant(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {Variant("1e999"), VT_R8, DISP_E_OVERFLOW, ""},
      {Variant(0.1), VT_BSTR, S_OK, "0.1"},
      {Variant(1.0 / 3.0), VT_BSTR, S_OK, "0.333333333333333"},
      {Variant(int16_t{-12}), VT_BSTR, S_OK, "-12"},
      {Variant(true), VT_I4, S_OK, "-1"},
      {Variant(true), VT_BSTR, S_OK, "-1"},
      {Variant(false), VT_BSTR, S_OK, "0"},
      {Variant("TRUE"), VT_BOOL, S_OK, "-1"},
      {Variant("0"), VT_BOOL, S_OK, "0"},
      {Variant(2.0), VT_BOOL, S_OK, "-1"},
      {Variant(), VT_I4, S_OK, "0"},
      {Variant(1.0), VT_DISPATCH, DISP_E_TYPEMISMATCH, ""},
  };
  for (const Case& c : cases) {
    Variant out;
    const HRESULT hr = c.in.changeType(c.to, &out);
    EXPECT_EQ(hr, c.hr) << c.in.text() << " to " << c.to;
    // For a failed conversion only the result code is checked; nothing is expected of out.
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(out.vt(), c.to);
      Variant text;
      ASSERT_EQ(out.changeType(VT_BSTR, &text), S_OK);
      EXPECT_EQ(text.text(), c.text) << "to " << c.to;
    }
  }
}

TEST(ComVariant, ReferencesReadAndWriteTheCallersStorage) {
  double loss = 40.0;
  int16_t level = 0;
  std::string address;
  Variant rLoss = Variant::byRef(&loss), rLevel = Variant::byRef(&level), rAddress = Variant::byRef(&address);
  EXPECT_TRUE(rLoss.isByRef());
  EXPECT_EQ(rLoss.baseType(), VT_R8);
  EXPECT_EQ(rLoss.r8(), 40.0);
  // The value is converted to the type of the referenced storage, so the text "44.5" arrives as a
  // double.
  EXPECT_EQ(rLoss.assignThrough(Variant("44.5")), S_OK);
  EXPECT_EQ(loss, 44.5);
  // 70000 does not fit 16 bits; a failed conversion must leave the caller's variable as it was.
  EXPECT_EQ(rLevel.assignThrough(Variant(70000.0)), DISP_E_OVERFLOW);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(rAddress.assignThrough(Variant(int32_t{5})), S_OK);
  EXPECT_EQ(address, "5");
  // A variant that holds its own value has no storage to write through.
  EXPECT_EQ(Variant(1.0).assignThrough(Variant(2.0)), E_INVALIDARG);
}

TEST(ComSafeArray, TwoDimensionsWithLowerBounds) {
  // Each pair is a count and a lower bound: {2, 1} gives the indexes 1 to 2, {3, 0} gives 0 to 2.
  // The bound calls number the dimensions from 1, so dimension 3 is refused below.
  SafeArray<Variant> a({{2, 1}, {3, 0}});
  EXPECT_EQ(a.dims(), 2u);
  int32_t lo = 0, hi = 0;
  ASSERT_EQ(a.lBound(1, &lo), S_OK);
  ASSERT_EQ(a.uBound(1, &hi), S_OK);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 2);
  EXPECT_EQ(a.uBound(3, &hi), E_INVALIDARG);
  ASSERT_EQ(a.put({2, 0}, Variant("x")), S_OK);
  ASSERT_EQ(a.put({1, 2}, Variant(7.0)), S_OK);
  Variant v;
  ASSERT_EQ(a.get({2, 0}, &v), S_OK);
  EXPECT_EQ(v.text(), "x");
  ASSERT_EQ(a.get({1, 2}, &v), S_OK);
  EXPECT_EQ(v.r8(), 7.0);
  // An element that was never put reads as an empty variant, with success.
  ASSERT_EQ(a.get({1, 0}, &v), S_OK);
  EXPECT_EQ(v.vt(), VT_EMPTY);
  // Index 0 lies below the first dimension's lower bound of 1; next come an index above the
  // second's upper bound of 2, and one index where two are needed.
  EXPECT_EQ(a.get({0, 0}, &v), DISP_E_BADINDEX);
  EXPECT_EQ(a.get({1, 3}, &v), DISP_E_BADINDEX);
  EXPECT_EQ(a.get({1}, &v), DISP_E_BADINDEX);
}

// A small server of this test's own: one class with one interface.
class ICounter : public IDispatch {
 public:
  static constexpr IID iid = makeGuid("11111111-2222-3333-4444-555555555555");
  virtual HRESULT Fail() = 0;
};
// Counts the live Counter objects and the locks; canUnloadNow answers S_OK once both are gone.
Module testModule;
class Counter : public Object<ICounter> {
 public:
  Counter() : Object(testModule) {}
  // ReportError stores text, interface and source for the thread and gives the DISP_E_EXCEPTION
  // that the caller gets.
  HRESULT Fail() override { return ReportError("counter broke", ICounter::iid, "Counter.Fail"); }
};
constexpr CLSID kCounterClass = makeGuid("AAAAAAAA-2222-3333-4444-555555555555");

TEST(ComClassTable, CreatesByClassIdAndProgIdAndCountsObjects) {
  RegisterClass({kCounterClass, "test.Counter", "test.Counter.1", "Counter Class", [](const IID& iid, void** out) {
                   // The local pointer keeps the new object alive during QueryInterface; the
                   // reference handed out through out then outlives it.
                   Ptr<Counter> c(new Counter);
                   return c->QueryInterface(iid, out);
                 }});
  CLSID byName, byVersion, byBraces;
  // The name was registered as "test.Counter", so the lookup must ignore case. A class id in
  // braces is accepted in place of a name too.
  ASSERT_EQ(CLSIDFromProgID("Test.Counter", &byName), S_OK);
  ASSERT_EQ(CLSIDFromProgID("test.Counter.1", &byVersion), S_OK);
  ASSERT_EQ(CLSIDFromProgID("{" + kCounterClass.text() + "}", &byBraces), S_OK);
  EXPECT_EQ(byName, kCounterClass);
  EXPECT_EQ(byVersion, kCounterClass);
  EXPECT_EQ(byBraces, kCounterClass);
  EXPECT_EQ(CLSIDFromProgID("test.Counter.2", &byName), CO_E_CLASSSTRING);

  {
    Ptr<ICounter> counter;
    ASSERT_EQ(CreateInstance(kCounterClass, ICounter::iid, counter), S_OK);
    // S_FALSE counts as a success code, so the exact value is compared; SUCCEEDED could not tell
    // it from S_OK.
    EXPECT_EQ(testModule.canUnloadNow(), S_FALSE);
    Ptr<IDispatch> asDispatch;
    ASSERT_EQ(counter.queryInto(IID_IDispatch, asDispatch), S_OK);
    EXPECT_EQ(static_cast<IDispatch*>(counter.get()), asDispatch.get());
    // Values holding the interface keep the object alive on their own.
    {
      Variant held(asDispatch.get());
      Variant copy;
      ASSERT_EQ(held.changeType(VT_DISPATCH, &copy), S_OK);
      EXPECT_EQ(copy.dispatch(), asDispatch.get());
      EXPECT_EQ(copy.changeType(VT_I4, &held), DISP_E_TYPEMISMATCH);
      // With both direct pointers dropped, only the variants hold the object, and the count stays
      // at 1 because it counts objects, not references.
      asDispatch.reset();
      counter.reset();
      EXPECT_EQ(testModule.objects(), 1);
      // Takes a direct pointer again before the variants go out of scope; otherwise the object
      // would end with them and the calls below would have no counter.
      ASSERT_EQ(copy.dispatch()->QueryInterface(ICounter::iid, counter.putVoid()), S_OK);
    }
    EXPECT_EQ(testModule.objects(), 1);
    Ptr<IClassFactory> wrong;
    EXPECT_EQ(counter.queryInto(IID_IClassFactory, wrong), E_NOINTERFACE);
    EXPECT_FALSE(wrong);

    // A failing member: DISP_E_EXCEPTION, its text and interface in the thread's error information,
    // which reading clears.
    ClearErrorInfo();
    EXPECT_EQ(counter->Fail(), DISP_E_EXCEPTION);
    ErrorInfo info;
    ASSERT_TRUE(GetErrorInfo(info));
    EXPECT_EQ(info.description, "counter broke");
    EXPECT_EQ(info.guid, ICounter::iid);
    EXPECT_EQ(info.source, "Counter.Fail");
    EXPECT_FALSE(GetErrorInfo(info));
    // The callers' exception takes the description along.
    counter->Fail();
    try {
      // The read above used up the first error record, so Fail ran again to leave one for check to
      // put into the exception.
      check(DISP_E_EXCEPTION);
      FAIL() << "no exception";
    } catch (const ComError& e) {
      EXPECT_EQ(e.error(), DISP_E_EXCEPTION);
      EXPECT_EQ(e.description(), "counter broke");
    }
  }
  // The pointers went with the block above, so the last object is gone. A lock alone must then
  // hold the module as well.
  EXPECT_EQ(testModule.canUnloadNow(), S_OK);
  testModule.lock();
  EXPECT_EQ(testModule.canUnloadNow(), S_FALSE);
  testModule.unlock();

  Ptr<ICounter> none;
  UnregisterClass(kCounterClass);
  EXPECT_EQ(CreateInstance(kCounterClass, ICounter::iid, none), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(none);
  // The class is already unregistered here, so E_POINTER shows that the null output pointer is
  // refused before the class is looked up.
  EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_ALL, ICounter::iid, nullptr), E_POINTER);
}

TEST(ComError, WithoutErrorInformationTheResultNamesItself) {
  // A record left on this thread would otherwise supply the description instead of the result
  // code.
  ClearErrorInfo();
  try {
    check(E_FAIL);
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.description(), "Error 0x80004005");
  }
  // Success codes other than S_OK pass through check unchanged and do not throw.
  EXPECT_EQ(check(S_FALSE), S_FALSE);
}

// A client's thread marks its call cancellable; another thread cancels it. The call's pause ends at
// once, a hook it holds runs (at once when it comes after the cancel), and the next call on the
// thread starts uncancelled. A thread without a marked call is never cancelled.
TEST(CallCancel, AnotherThreadEndsTheCallUnderWay) {
  EXPECT_FALSE(cancelCall(std::this_thread::get_id()));
  EXPECT_FALSE(callCancelled());
  std::atomic<bool> marked{false};
  std::atomic<int> hooked{0};
  // These plain variables are written by the server thread and read here only after join, which
  // orders the accesses; marked and hooked are atomic, as marked is polled while the thread runs.
  bool cancelledSeen = false, lateHookRan = false;
  std::chrono::steady_clock::duration paused{};
  std::thread server([&] {
    {
      const CancellableCall call;
      const CancelHook hook([&] { ++hooked; });
      // Set only once the call and its hook exist, so the cancel from the other thread cannot come
      // before there is something to cancel.
      marked = true;
      const auto start = std::chrono::steady_clock::now();
      cancellablePause(10000);
      paused = std::chrono::steady_clock::now() - start;
      cancelledSeen = callCancelled();
      // The call is already cancelled, so this hook runs while it is being constructed.
      const CancelHook late([&] { lateHookRan = true; });
    }
    const CancellableCall next;
    EXPECT_FALSE(callCancelled());
  });
  while (!marked) std::this_thread::yield();
  // Gives the server thread time to get from the flag into its pause, so that the cancel meets a
  // pause under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(cancelCall(server.get_id()));
  server.join();
  // An unbroken pause would last 10 s; the limit of 5 s tells the two apart and leaves room for a
  // slow machine.
  EXPECT_LT(paused, std::chrono::seconds(5));
  EXPECT_TRUE(cancelledSeen);
  EXPECT_EQ(hooked, 1);
  EXPECT_TRUE(lateHookRan);
  // After join, get_id() returns the id that stands for no thread, so there is no call to cancel.
  EXPECT_FALSE(cancelCall(server.get_id()));
}

}  // namespace
