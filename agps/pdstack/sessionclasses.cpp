// The five session classes: each member forwards to the shared stack object inside the error
// convention (a failure becomes DISP_E_EXCEPTION with a text and the class's interface id).
#include "sessionclasses.h"

#include <cmath>
#include <mutex>
#include <stdexcept>

#include "pdstack.h"

namespace pdstack {

// Supplies the assistance source that sharedStack() hands to each new PdStack. The result is a
// shared_ptr, so the stack can hold it for as long as it needs.
std::shared_ptr<AssistanceSource> makeGeneratorAssistance();

namespace {

// One module object for the whole library. Session objects and class factories are all given this
// instance, which is why DllCanUnloadNow can answer for them together. As a function-local static
// it is built on first use, whatever order the translation units initialise in.
com::Module& module() {
  static com::Module m;
  return m;
}

// Guards the weak pointer in serverStack(). Both places that touch that pointer, sharedStack() and
// currentServerStack(), take this lock first; new code that reads or sets the pointer has to do
// the same.
std::mutex& serverLock() {
  static std::mutex lock;
  return lock;
}
// Holds a weak reference so that the server itself does not keep the stack alive. Ownership lies
// with the stack_ members of the sessions and with whoever holds a result of currentServerStack().
std::weak_ptr<PdStack>& serverStack() {
  static std::weak_ptr<PdStack> current;
  return current;
}

// The server's stack object: created with the first session object, dropped with the last.
std::shared_ptr<PdStack> sharedStack() {
  // The lock covers the test, the creation and the store together. Without that, two sessions
  // created at once on different threads could each find no stack and end up with separate ones.
  std::lock_guard<std::mutex> guard(serverLock());
  std::weak_ptr<PdStack>& current = serverStack();
  // lock() yields an empty pointer both before the first session and after the last owner has
  // gone. A session created after such a gap therefore starts with a fresh PdStack, and settings
  // made earlier are lost.
  std::shared_ptr<PdStack> stack = current.lock();
  if (!stack) {
    // This runs with serverLock() held, and std::mutex is not recursive. Neither the PdStack
    // constructor nor makeGeneratorAssistance() may call currentServerStack() or create a session
    // on this thread, or it would wait on itself.
    stack = std::make_shared<PdStack>();
    stack->assistance = makeGeneratorAssistance();
    // Published last: if the construction or makeGeneratorAssistance() throws, the weak pointer
    // still refers to nothing and the next session tries again from the start.
    current = stack;
  }
  return stack;
}

// Which kinds of failure a member reports with their own text; anything else gets the member's
// fixed text. Every member reports an IS801_Exception with its text.
enum Handlers { kIs801 = 0, kString = 1, kComError = 2 };

// Runs body once, before returning, so the lambdas passed in may capture the caller's locals and
// parameters by reference. handlers is a set of bits: kIs801 is zero and adds nothing, kString |
// kComError lets both other kinds speak for themselves. With kComError alone, a std::runtime_error
// is reported with the fixed failure text and a com::ComError with its own description. Since no
// exception leaves this function, a client sees an HRESULT in every case.
HRESULT guarded(const com::IID& iid, const char* failure, int handlers, const std::function<void()>& body) {
  try {
    body();
    return com::S_OK;
  } catch (const IS801_Exception& e) {
    // The handlers run from specific to general. A std::exception handler placed above this one
    // would catch any type derived from it first, and the test on handlers would then replace this
    // text with the fixed one.
    return com::ReportError(e.what(), iid);
  } catch (const com::ComError& e) {
    // A com::ComError without kComError ends here with the fixed text; it does not go on to the
    // next handler, so setting kString has no effect on it.
    return com::ReportError((handlers & kComError) ? e.description() : failure, iid);
  } catch (const std::exception& e) {
    // Standard library failures such as std::bad_alloc arrive here too, so with kIs801 they also
    // surface as the member's fixed text.
    return com::ReportError((handlers & kString) ? e.what() : failure, iid);
  } catch (...) {
    // Anything thrown that is not one of the types above carries no text that could be read, so
    // the flags do not matter here.
    return com::ReportError(failure, iid);
  }
}

// The test set's message object as bits: whole octets, MSB first.
std::string readMessageBits(IDispatch* object) {
  com::Ptr<ITestSetMessage> message;
  // The null test stands first because the second operand calls through the pointer. The ComError
  // thrown below carries a specific text, but handleDb() and getDb() run with kIs801, so the
  // client receives their fixed text instead.
  if (object == nullptr || com::FAILED(object->QueryInterface(ITestSetMessage::iid, message.putVoid())))
    throw com::ComError(com::E_NOINTERFACE, "The message object does not offer the test set's message interface");
  int16_t length = 0;
  com::check(message->getBitLength(&length));
  std::string bits;
  // Rounds the bit count up to octets: a length of 13 gives (13 + 7) / 8 = 2 reads and 16
  // characters in the result, so the padding bits of the last octet are included. A length of 0
  // gives no reads and an empty string.
  for (int i = 0; i < (length + 7) / 8; ++i) {
    Variant value;
    com::check(message->getByte(i, &value));
    Variant byte;
    // The object may deliver the octet in whatever variant type it likes; converting to a 32-bit
    // integer first gives one type to read from.
    com::check(value.changeType(com::VT_I4, &byte));
    // The mask keeps the low eight bits, so an octet delivered as a signed value still comes out
    // right: -1 becomes 255 and adds eight ones.
    bits += intToBits(byte.i4() & 0xFF, 8);
  }
  return bits;
}

// Counterpart of readMessageBits(): stores a string of '0' and '1' characters in the message
// object, eight to an octet, first character in the highest bit. A failure part way leaves the
// object with what was written up to then.
void writeMessageBits(IDispatch* object, const std::string& bits) {
  com::Ptr<ITestSetMessage> message;
  if (object == nullptr || com::FAILED(object->QueryInterface(ITestSetMessage::iid, message.putVoid())))
    throw com::ComError(com::E_NOINTERFACE, "The message object does not offer the test set's message interface");
  // The exact number of bits is stored, not the rounded one, so the object still tells how much of
  // the last octet is content. Ten characters give a length of 10 and two octets.
  com::check(message->putBitLength(static_cast<int32_t>(bits.size())));
  // Octet 0 is cleared whatever the length. For an empty string the loop below does not run, and
  // this is then the one octet written.
  com::check(message->putByte(0, Variant(static_cast<int16_t>(0))));
  for (size_t i = 0; i * 8 < bits.size(); ++i) {
    // The last group is filled with zeros on the right so its bits stay at the top of the octet.
    // For "1010000011", i = 0 takes "10100000" = 160 and i = 1 takes "11" plus six zeros = 192.
    // The min() keeps the fill count from wrapping: with 16 characters left, 8 - 16 in size_t
    // would be an enormous number.
    const int value = bitsToInt(bits.substr(i * 8, 8) + std::string(8 - std::min<size_t>(8, bits.size() - i * 8), '0'));
    // The automation layer has no one-byte type: the octet travels as a 16-bit value 0..255.
    com::check(message->putByte(static_cast<int32_t>(i), Variant(static_cast<int16_t>(value))));
  }
}

// What every class shares: the stack object and the forwarding of the common members.
template <class I>
class Session : public com::Object<I> {
 public:
  // Each session joins the stack that is already running or brings one into being. Sessions of
  // different classes that exist at the same time work on the same PdStack, so a value set through
  // one is seen through the others.
  Session() : com::Object<I>(module()), stack_(sharedStack()) {}

 protected:
  // Adds the interface id of the concrete class to guarded(), so the error is reported under the
  // interface the client called. Members that can fail go through here; the plain properties
  // further down do not.
  HRESULT call(const char* failure, int handlers, const std::function<void()>& body) {
    return guarded(I::iid, failure, handlers, body);
  }
  // Valid for the whole life of the session, since stack_ is filled in the constructor and not
  // reassigned here.
  PdStack& s() { return *stack_; }

  // Common start for the five classes. The four GPS and AFLT classes pass a fixed testType, 0 to
  // 3, while HYBRIDTest passes on the one its client chose. The two protocol classes have no mode
  // of their own and pass 0.
  HRESULT startSession(const char* failure, int handlers, int sessionType, int testType, double start, double offset,
                       int mode) {
    // Mind the order: the session type comes before the test type, and both are plain integers, so
    // the compiler does not notice a swap.
    return call(failure, handlers, [&] { s().StartPdStack(sessionType, testType, start, offset, mode); });
  }
  // The output is written only after the stack has answered; on failure *out keeps its old value
  // and the HRESULT is what counts. As in most members here, out is written through without a null
  // test, so the caller has to supply a real address.
  template <class T>
  HRESULT status(const char* failure, T* out) {
    return call(failure, kIs801, [&] { *out = static_cast<T>(s().CheckSessionStatus()); });
  }
  // Same pattern as status(), with the output type fixed at 16 bits because the interfaces agree
  // on it.
  HRESULT respStatus(const char* failure, int16_t* out) {
    return call(failure, kIs801, [&] { *out = s().CheckRespMsgStatus(); });
  }
  HRESULT sendTime(const char* failure, uint32_t id) {
    return call(failure, kIs801, [&] { s().SetMsgSendTime(id); });
  }
  // The stack is asked for its message even when both outputs are null; each output is then filled
  // only if the caller wants it. The text and the id come from one call and so belong together.
  HRESULT getPddm(const char* failure, std::string* bits, int32_t* id) {
    return call(failure, kIs801, [&] {
      // A local int receives the id because the stack works with int while the interface has
      // int32_t and may pass null.
      int msgId = 0;
      std::string text = s().GetPDDMessage(msgId);
      if (bits) *bits = std::move(text);
      if (id) *id = msgId;
    });
  }
  // The bits go to the stack as a string just as the client sent them; time is forwarded
  // unchanged.
  HRESULT handlePddm(const char* failure, float time, const std::string& bits) {
    return call(failure, kIs801, [&] { s().HandlePDDMsg(time, bits); });
  }
  // T follows the interface: VARIANT_BOOL members pass kTrue and get -1 or 0, int32_t members pass
  // 1 and get 1 or 0. Both the pointer and yes take part in deducing T, so the two types have to
  // match exactly.
  template <class T>
  HRESULT stop(const char* failure, int handlers, T* repeat, T yes) {
    return call(failure, handlers, [&] { *repeat = s().Stop() ? yes : T{0}; });
  }
  // Reports the verdict in the same two styles as stop(): the type of the output decides whether
  // "yes" is -1 or 1.
  template <class T>
  HRESULT passFail(const char* failure, T* verdict, T yes) {
    return call(failure, kIs801, [&] { *verdict = s().CheckPassFail() ? yes : T{0}; });
  }
  // Tells the stack to shut down but does not give up stack_. The session stays usable, and the
  // PdStack object itself lives until its owners are released.
  HRESULT shutdown(const char* failure) {
    return call(failure, kIs801, [&] { s().Shutdown(); });
  }
  // Takes a message from the test set into the stack. Any nonzero accessChannel counts as true.
  HRESULT handleDb(const char* failure, IDispatch* message, int32_t accessChannel, int32_t* type) {
    return call(failure, kIs801, [&] {
      // Read in full before the stack is involved, so a null or unsuitable message object fails
      // without the stack having seen anything.
      const std::string bits = readMessageBits(message);
      *type = s().HandleDBMessageBits(bits, accessChannel != 0);
    });
  }
  // Opposite direction of handleDb(): the stack builds the message and the bits are then copied
  // into the client's object. address and paging go to the stack with the request, any nonzero
  // paging counting as true.
  HRESULT getDb(const char* failure, uint32_t ackReq, IDispatch* message, int32_t paging, const std::string& address,
                int32_t* id) {
    return call(failure, kIs801, [&] {
      std::string bits;
      const int msgId = s().GetDBMessageBits(bits, static_cast<int>(ackReq), address, paging != 0);
      // The stack has already produced the message by now. If the object refuses the bits, the
      // call fails and *id is left alone, so a client that gets an id can rely on the message
      // having been written.
      writeMessageBits(message, bits);
      *id = msgId;
    });
  }
  // String variant of getDb(), without a message object, address or paging. The stack writes
  // straight into *bits, so unlike in getPddm() this pointer has to be valid.
  HRESULT getDbBits(const char* failure, uint32_t ackReq, std::string* bits, int32_t* id) {
    return call(failure, kIs801, [&] { *id = s().GetDB_Msg(*bits, static_cast<int>(ackReq)); });
  }
  // String variant of handleDb(); there is no access channel flag to pass on.
  HRESULT handleDbBits(const char* failure, const std::string& bits, int32_t* type) {
    return call(failure, kIs801, [&] { *type = s().HandleDB_Msg(bits); });
  }
  // The setter is a pointer to a PdStack member, which lets one function serve the MS, BS and MPS
  // report lists. The list is positional, so a caller with fewer values has to fill the gaps, as
  // SetRepGenANInfo and SetRepGenATInfo do. values is moved out because it is used once.
  HRESULT repGen(const char* failure, void (PdStack::*setter)(std::vector<Variant>), std::vector<Variant> values) {
    return call(failure, kIs801, [&] { (s().*setter)(std::move(values)); });
  }
  HRESULT nominal(const char* failure, double lat, double lon, int32_t height) {
    return call(failure, kIs801, [&] { s().SetMSNominalPositionParams(lat, lon, height); });
  }
  // Only pn is capped: 0x80000000 arrives as 2147483647 and so stays positive. The other counts
  // are converted as they are, so 0xFFFFFFFF reaches the stack as -1.
  HRESULT acquisition(const char* failure, uint32_t pn, uint32_t dopp, uint32_t addDopp, uint32_t codePh, uint32_t azEl,
                      float doppWin, float codeWin) {
    return call(failure, kIs801, [&] {
      s().SetRespAcquisitionAssistanceRespMsgParams(static_cast<int>(std::min<uint32_t>(pn, 0x7FFFFFFF)),
                                                    static_cast<int>(dopp), static_cast<int>(addDopp),
                                                    static_cast<int>(codePh), static_cast<int>(azEl), doppWin, codeWin);
    });
  }
  // Unsigned request values: a value above the int range fails its check like any other.
  static int req(uint32_t v) { return v > 0x7FFFFFFFu ? -1 : static_cast<int>(v); }
  // All six values go through req(), so an oversized one shows up as -1 in its own position and
  // the others are unaffected.
  HRESULT locationReq(const char* failure, uint32_t q, uint32_t n, uint32_t t, uint32_t h, uint32_t c, uint32_t v) {
    return call(failure, kIs801, [&] { s().SetReqLocationRespParams(req(q), req(n), req(t), req(h), req(c), req(v)); });
  }
  // Four-value form of the same scheme; each value is converted by req() on its own.
  HRESULT pseudorangeReq(const char* failure, uint32_t q, uint32_t n, uint32_t t, uint32_t o) {
    return call(failure, kIs801, [&] { s().SetReqPseudoRangeMsgParams(req(q), req(n), req(t), req(o)); });
  }
  // The interface already uses signed values here, so negative numbers reach the stack directly
  // and req() is not needed.
  HRESULT pilotReq(const char* failure, int32_t q, int32_t n, int32_t t, int32_t o, int32_t d) {
    return call(failure, kIs801, [&] { s().SetReqPilotPhaseParams(q, n, t, o, d); });
  }
  // The protocol classes have no l1 and l2 in their interface and pass 0 for both.
  HRESULT minSpecLocation(const char* failure, int32_t n, int32_t t2, uint32_t l1, uint32_t l2) {
    return call(failure, kIs801,
                [&] { s().SetMinSpecLocationResp(n, t2, static_cast<int>(l1), static_cast<int>(l2)); });
  }
  HRESULT minSpecMsInfo(const char* failure, uint32_t t1) {
    return call(failure, kIs801, [&] { s().SetMinSpecMSInfo(t1); });
  }
  // The sign is extended before the change to unsigned: 5 stays 5, while -1 arrives as 4294967295,
  // which acts as a very large limit and not as a small one.
  HRESULT maxRecords(const char* failure, int16_t v) {
    return call(failure, kIs801, [&] { s().SetMaxRecordNum(static_cast<unsigned>(static_cast<int32_t>(v))); });
  }
  // Converted like the maximum, so a negative minimum also turns into a very large number: -1
  // becomes 4294967295.
  HRESULT minRecords(const char* failure, int16_t v) {
    return call(failure, kIs801, [&] { s().SetMinRecordNum(static_cast<unsigned>(static_cast<int32_t>(v))); });
  }
  // Both values are narrowed to 16 bits for the stack. Callers with a fractional level cut it to
  // an integer first, because this function takes int.
  HRESULT satellite(const char* failure, int prn, int level) {
    return call(failure, kIs801, [&] { s().SetSatSigLevel(static_cast<int16_t>(prn), static_cast<int16_t>(level)); });
  }
  // Only pn is made an integer, by dropping the fraction towards zero: 12.9 gives 12. ec and ior
  // keep their fractions. The cut value has to fit in 16 bits, since converting a float outside
  // the target range is undefined.
  HRESULT bsLevel(const char* failure, float pn, float ec, float ior) {
    return call(failure, kIs801, [&] { s().SetReqBSSignalLevel(static_cast<int16_t>(std::trunc(pn)), ec, ior); });
  }
  // pn identifies the entry in the same form as in bsLevel(): cut towards zero and narrowed to 16
  // bits, so 12.0 and 12.9 both mean 12.
  HRESULT bsLocation(const char* failure, float pn, double lat, double lon, double h) {
    return call(failure, kIs801, [&] { s().setReqBSLocation(static_cast<int16_t>(std::trunc(pn)), lat, lon, h); });
  }
  // The field is chosen through a pointer to a data member; the two scenario names use this. The
  // assignment can still run out of memory, which is why it goes through call().
  HRESULT text(const char* failure, std::string PdStack::*field, const std::string& value) {
    return call(failure, kIs801, [&] { s().*field = value; });
  }
  // Uses the stack's own setter and not a plain field assignment as text() does, so whatever
  // SetScenarioPath() does or throws takes effect.
  HRESULT scenarioPath(const char* failure, const std::string& value) {
    return call(failure, kIs801, [&] { s().SetScenarioPath(value); });
  }
  // The record is added to the stack whether or not the caller asks for it back; a null item only
  // means that no pointer is returned.
  HRESULT addRecord(const char* failure, IDispatch** item) {
    return call(failure, kIs801, [&] {
      com::Ptr<IDispatch> record = s().AddRecord();
      if (item) {
        *item = record.get();
        // record releases its reference when the lambda ends, so the caller needs one of its own.
        // Without this AddRef the returned pointer could already be dead on arrival. A null record
        // is passed on as null with no AddRef.
        if (*item) (*item)->AddRef();
      }
    });
  }

  // Plain properties: no failure of their own.
  HRESULT getU(uint32_t* out, uint32_t value) {
    *out = value;
    // Values held as int come back as uint32_t. The conversion undoes that of the setters:
    // 4294967295 is stored as -1 and read back as 4294967295.
    return com::S_OK;
  }
  // Stored as int without a range check, so values above 2147483647 are negative inside the stack.
  HRESULT setMsInfoTimeOut(uint32_t v) {
    s().msInfoTimeOut = static_cast<int>(v);
    return com::S_OK;
  }
  // One field stands behind three properties: PseudoRangeTimeOut, PilotphaseTimeOut and
  // LocationRespTimeOut. Setting any of them changes what the others return, in every session on
  // this stack.
  HRESULT setRecordTimeOut(uint32_t v) {
    s().recordTimeOut = static_cast<int>(v);
    return com::S_OK;
  }
  // Stored unchecked like the timeouts; 0 is accepted here as well.
  HRESULT setAdvance(uint32_t v) {
    s().advanceTimeFactor = static_cast<int>(v);
    return com::S_OK;
  }
  // Applies to the shared stack, so the level set last, through whichever session, is the one in
  // force.
  HRESULT setDebug(uint32_t v) {
    s().debugLevel = static_cast<int>(v);
    return com::S_OK;
  }
  // Takes the field by reference, so one function serves the monitor, location support, MS info
  // and data-added flags. The value is stored as given: 2 stays 2 and is not reduced to 1.
  HRESULT setAtomic(std::atomic<int>& field, int32_t v) {
    field = v;
    return com::S_OK;
  }
  // Signed 16-bit value, stored directly with no check, so negative numbers are kept.
  HRESULT setSvCNo(int16_t v) {
    s().svCNo = v;
    return com::S_OK;
  }
  // Changes just this one member of the parameter group; the rest of ephemerisParams keeps its
  // values.
  HRESULT setEphemeris(uint32_t v) {
    s().ephemerisParams.AB_PAR_INCL = static_cast<int>(v);
    return com::S_OK;
  }
  // As with the ephemeris setting, one member is replaced and the rest of sensitivityParams stays
  // as it was.
  HRESULT setSensitivity(uint32_t v) {
    s().sensitivityParams.DR_SIZE = static_cast<int>(v);
    return com::S_OK;
  }
  HRESULT getDouble(double* out, double value) {
    *out = value;
    // The caller evaluates the field before this function runs, and nothing here is wrapped by
    // guarded(). Fit for plain fields only; a value that has to be computed and may throw belongs
    // in call(), as get_BSTime does it.
    return com::S_OK;
  }

 private:
  // Shared ownership is what ties the stack's life to the sessions: the reference is dropped when
  // the session is destroyed, and the last owner to go destroys the PdStack.
  std::shared_ptr<PdStack> stack_;
};

// Automation's true is -1, all bits set, and not 1. Clients that compare with their own True
// constant, or apply a bitwise Not, depend on this.
constexpr VARIANT_BOOL kTrue = -1;

// Lets the members below write a report list in one expression. The order in the braces is the
// order the stack receives.
std::vector<Variant> values(std::initializer_list<Variant> list) { return std::vector<Variant>(list); }

// Measuring GPS session, started as test type 0. The client supplies the mode, yes/no answers are
// VARIANT_BOOL, and the record limits can be set.
class GPSPerformanceTest : public Session<IGPSPerformanceTest> {
 public:
  // Both flags are given, so a start that fails with a COM or standard exception reports the
  // exception's own text; the fixed text is left for unknown kinds.
  HRESULT StartPdStack(int32_t type, double start, double offset, int32_t mode) override {
    return startSession("StartPdStack : FAIL", kString | kComError, type, 0, start, offset, mode);
  }
  HRESULT CheckSessionStatus(int16_t* v) override { return status("CheckSessionStatus: FAIL", v); }
  HRESULT SetMsgSendTime(uint32_t id) override { return sendTime("SetMsgSendTime: FAIL", id); }
  HRESULT GetPDDMessage(std::string* b, int32_t* id) override { return getPddm("GetPDDMessage: FAIL", b, id); }
  HRESULT CheckRespMsgStatus(int16_t* v) override { return respStatus("CheckRespMsgStatus: FAIL", v); }
  HRESULT HandlePDDMsg(float t, const std::string& b) override { return handlePddm("HandlePDDMsg: FAIL", t, b); }
  HRESULT put_MaxRecordNum(int16_t v) override { return maxRecords("put_MaxRecordNum: FAIL", v); }
  HRESULT put_MinRecordNum(int16_t v) override { return minRecords("put_MinRecordNum: FAIL", v); }
  HRESULT CheckPassFail(VARIANT_BOOL* v) override { return passFail("CheckPassFail: FAIL", v, kTrue); }
  // Stopping explains its failures as fully as starting does, again with both flags. The output is
  // -1 when the stack's Stop() returns true.
  HRESULT Stop(VARIANT_BOOL* v) override { return stop("Stop: FAIL", kString | kComError, v, kTrue); }
  HRESULT Shutdown() override { return shutdown("Shutdown: FAIL"); }
  HRESULT SetReqPseudoRangeMsgParams(uint32_t q, uint32_t n, uint32_t t, uint32_t o) override {
    return pseudorangeReq("SetReqPseudoRangeMsgParams: FAIL", q, n, t, o);
  }
  HRESULT SetRespAcquisitionAssistanceRespMsgParams(uint32_t pn, uint32_t d, uint32_t a, uint32_t c, uint32_t z,
                                                    float dw, float cw) override {
    return acquisition("setRespAcquisitionAssistanceRespMsgParams: FAIL", pn, d, a, c, z, dw, cw);
  }
  // Takes the full set of limits. The two cno values arrive as unsigned integers and are handed on
  // as float; the other counts become int, while the float limits pass through unchanged.
  HRESULT SetMinSpecProvidePseudoRange(uint32_t N, uint32_t T2, float c1r, float c2r, float c1a, float c2a, uint32_t d1,
                                       uint32_t d2, uint32_t cno1, uint32_t cno2, float dt, uint32_t r1,
                                       uint32_t r2) override {
    return call("setMinSpecProvidePseudoRange: FAIL", kIs801, [&] {
      s().SetMinSpecProvidePseudoRange(static_cast<int>(N), static_cast<int>(T2), c1r, c2r, c1a, c2a,
                                       static_cast<int>(d1), static_cast<int>(d2), static_cast<float>(cno1),
                                       static_cast<float>(cno2), dt, static_cast<int>(r1), static_cast<int>(r2));
    });
  }
  HRESULT SetMinSpecMSInfo(uint32_t t1) override { return minSpecMsInfo("setMinSpecMSInfo: FAIL", t1); }
  // The fraction of level is dropped towards zero before narrowing, so -130.7 becomes -130 and not
  // -131.
  HRESULT SetSatSigLevel(uint32_t prn, float level) override {
    return satellite("setSatSigLevel: FAIL", static_cast<int>(prn), static_cast<int>(std::trunc(level)));
  }
  HRESULT HandleDBMsg(IDispatch* m, int32_t ach, int32_t* t) override {
    return handleDb("handleDBMsg: FAIL", m, ach, t);
  }
  HRESULT GetDBMsg(uint32_t ack, IDispatch* m, int32_t p, const std::string& a, int32_t* id) override {
    return getDb("getDBMsg: FAIL", ack, m, p, a, id);
  }
  HRESULT get_MSInfoTimeOut(uint32_t* v) override { return getU(v, s().msInfoTimeOut); }
  HRESULT put_MSInfoTimeOut(uint32_t v) override { return setMsInfoTimeOut(v); }
  // Reads the same field as get_LocationRespTimeOut below; the two cannot differ.
  HRESULT get_PseudoRangeTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_PseudoRangeTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT get_AdvanceTimeFactor(uint32_t* v) override { return getU(v, s().advanceTimeFactor); }
  HRESULT put_AdvanceTimeFactor(uint32_t v) override { return setAdvance(v); }
  HRESULT get_DebugLevel(uint32_t* v) override { return getU(v, s().debugLevel.load()); }
  HRESULT put_DebugLevel(uint32_t v) override { return setDebug(v); }
  HRESULT SetMinSpecLocationResp(int32_t n, int32_t t2, uint32_t l1, uint32_t l2) override {
    return minSpecLocation("setMinSpecLocationResp: FAIL", n, t2, l1, l2);
  }
  HRESULT SetRepGenMSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f, const Variant& g, const Variant& h, const Variant& i) override {
    return repGen("setRepGenMSInfo: FAIL", &PdStack::SetRepGenMSInfo, values({a, b, c, d, e, f, g, h, i}));
  }
  HRESULT SetRepGenBSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f) override {
    return repGen("setRepGenBSInfo: FAIL", &PdStack::SetRepGenBSInfo, values({a, b, c, d, e, f}));
  }
  HRESULT SetRepGenMPSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d) override {
    return repGen("setRepGenMPSInfo: FAIL", &PdStack::SetRepGenMPSInfo, values({a, b, c, d}));
  }
  HRESULT put_SV_CNo(int16_t v) override { return setSvCNo(v); }
  HRESULT put_MonitorState(int32_t v) override { return setAtomic(s().monitorState, v); }
  HRESULT SetReqLocationRespParams(uint32_t q, uint32_t n, uint32_t t, uint32_t h, uint32_t c, uint32_t v) override {
    return locationReq("SetReqPseudoRangeMsgParams: FAIL", q, n, t, h, c, v);
  }
  HRESULT get_LocationRespTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_LocationRespTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT SetMSNominalPositionParams(double lat, double lon, int32_t h) override {
    return nominal("put_LocationRespTimeOut: FAIL", lat, lon, h);
  }
  HRESULT put_MSSupportsLoc(int32_t v) override { return setAtomic(s().msSupportsLoc, v); }
  HRESULT put_CheckMSInfo(int32_t v) override { return setAtomic(s().checkMSInfo, v); }
  HRESULT put_BSScenarioName(const std::string& v) override {
    return text("put_BSScenarioName: FAIL", &PdStack::bsScenarioName, v);
  }
  HRESULT put_MSScenarioName(const std::string& v) override {
    return text("put_MSScenarioName: FAIL", &PdStack::msScenarioName, v);
  }
  HRESULT SetRespEphemerisMsgParams(uint32_t v) override { return setEphemeris(v); }
  HRESULT SetRespSensitivityAssistanceMsgParams(uint32_t v) override { return setSensitivity(v); }
  // Unlike the other getters of this class that return a double, the time comes from a method of
  // the stack, so it runs under call() and can fail.
  HRESULT get_BSTime(double* v) override {
    return call("get_BSTime: FAIL", kIs801, [&] { *v = s().BSTime(); });
  }
  // Fits five values into the six-place BS list. The third place has no counterpart and gets
  // "N/A", so c, d and e move to places 4, 5 and 6.
  HRESULT SetRepGenANInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d,
                          const Variant& e) override {
    return repGen("setRepGenBSInfo: FAIL", &PdStack::SetRepGenBSInfo, values({a, b, Variant("N/A"), c, d, e}));
  }
  // Fits seven values into the nine-place MS list: a, b and c keep places 1 to 3, "N/A" takes
  // place 4, d to g go to 5 to 8, and place 9 is "N/A" again. It uses the same setter as
  // SetRepGenMSInfo, so the stack sees no difference between the two.
  HRESULT SetRepGenATInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f, const Variant& g) override {
    return repGen("SetRepGenATInfo: FAIL", &PdStack::SetRepGenMSInfo,
                  values({a, b, c, Variant("N/A"), d, e, f, g, Variant("N/A")}));
  }
  HRESULT put_ScenarioPath(const std::string& v) override { return scenarioPath("put_ScenarioPath: FAIL", v); }
  // The unnamed paging and address arguments exist for the interface's sake and are ignored; only
  // the acknowledge request reaches the stack.
  HRESULT GetDB_Msg(uint32_t ack, int32_t, std::string* b, const std::string&, int32_t* id) override {
    return getDbBits("getDB_Msg: FAIL", ack, b, id);
  }
  // The second argument is ignored, so its value makes no difference to how the bits are handled.
  HRESULT HandleDB_Msg(const std::string& b, int32_t, int32_t* t) override {
    return handleDbBits("handleDB_Msg: FAIL", b, t);
  }
  // Gives the same message as GetPDDMessage; the first argument is ignored and only the fixed
  // failure text differs.
  HRESULT GetPDDM_Msg(uint32_t, std::string* b, int32_t* id) override { return getPddm("GetPDDM_MSG: FAIL", b, id); }
  HRESULT GetCalcLatitude(double* v) override { return getDouble(v, s().calcLatitude); }
  HRESULT GetCalcLongitude(double* v) override { return getDouble(v, s().calcLongitude); }
  // The "true" position is the stack's nominal one, in contrast to the calculated position that
  // the two getters above return.
  HRESULT getTrueLongitude(double* v) override { return getDouble(v, s().nominalLongitude); }
  HRESULT getTrueLatitude(double* v) override { return getDouble(v, s().nominalLatitude); }
  HRESULT GetMobileCNo(double* v) override { return getDouble(v, s().mobileCNo); }
};

// Conformance counterpart for GPS, started as test type 1. Answers are int32_t 1 or 0, there is no
// mode, and records can be added through AddRecord with the two data flags beside it.
class GPSProtocolTest : public Session<IGPSProtocolTest> {
 public:
  HRESULT SetMinSpecLocationResp(uint32_t n, uint32_t t2) override {
    return minSpecLocation("SetMinSpecLocationResp : FAIL", static_cast<int32_t>(n), static_cast<int32_t>(t2), 0, 0);
  }
  HRESULT HandlePDDMsg(float t, const std::string& b) override { return handlePddm("HandlePDDMsg: FAIL", t, b); }
  HRESULT StartPdStack(int32_t type, double start, double offset) override {
    return startSession("StartPdStack : FAIL", kString | kComError, type, 1, start, offset, 0);
  }
  // Only kComError is given: a COM error brings its description, while a standard exception is
  // reported with the fixed text, which differs from StartPdStack above.
  HRESULT Stop(int32_t* v) override { return stop("PdStack::Stop -- FAILED", kComError, v, 1); }
  HRESULT Shutdown() override { return shutdown("Shutdown: FAIL"); }
  HRESULT CheckRespMsgStatus(int16_t* v) override { return respStatus("CheckRespMsgStatus: FAIL", v); }
  HRESULT CheckSessionStatus(int16_t* v) override { return status("CheckSessionStatus: FAIL", v); }
  HRESULT CheckPassFail(int32_t* v) override { return passFail("CheckPassFail: FAIL", v, 1); }
  HRESULT GetDBMsg(uint32_t ack, IDispatch* m, int32_t p, const std::string& a, int32_t* id) override {
    return getDb("GetDBMsg: FAIL", ack, m, p, a, id);
  }
  HRESULT SetMsgSendTime(uint32_t id) override { return sendTime("SetMsgSendTime: FAIL", id); }
  // q is signed in this interface. A negative value survives the detour through unsigned: -1
  // becomes 4294967295, and req() turns that into -1 again.
  HRESULT SetReqPseudoRangeMsgParams(int32_t q, uint32_t n, uint32_t t, uint32_t o) override {
    return pseudorangeReq("SetReqPseudoRangeMsgParams: FAIL", static_cast<uint32_t>(q), n, t, o);
  }
  HRESULT SetRespAcquisitionAssistanceRespMsgParams(uint32_t pn, uint32_t d, uint32_t a, uint32_t c, uint32_t z,
                                                    float dw, float cw) override {
    return acquisition("SetRespAcquisitionAssistanceRespMsgParams: FAIL", pn, d, a, c, z, dw, cw);
  }
  HRESULT GetPDDMessage(std::string* b, int32_t* id) override { return getPddm("GetPDDMessage: FAIL", b, id); }
  // The client gives only the two counts; the eleven limits that the performance class exposes are
  // all passed as 0.
  HRESULT SetMinSpecProvidePseudoRange(uint32_t N, uint32_t T2) override {
    return call("setMinSpecProvidePseudoRange: FAIL", kIs801, [&] {
      s().SetMinSpecProvidePseudoRange(static_cast<int>(N), static_cast<int>(T2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    });
  }
  // The interface already has 16-bit integers here, so nothing is cut or rounded.
  HRESULT SetSatSigLevel(int16_t prn, int16_t level) override { return satellite("setSatSigLevel: FAIL", prn, level); }
  HRESULT get_MSInfoTimeOut(uint32_t* v) override { return getU(v, s().msInfoTimeOut); }
  HRESULT put_MSInfoTimeOut(uint32_t v) override { return setMsInfoTimeOut(v); }
  HRESULT get_PseudoRangeTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_PseudoRangeTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT get_AdvanceTimeFactor(uint32_t* v) override { return getU(v, s().advanceTimeFactor); }
  HRESULT put_AdvanceTimeFactor(uint32_t v) override { return setAdvance(v); }
  HRESULT get_DebugLevel(uint32_t* v) override { return getU(v, s().debugLevel.load()); }
  HRESULT put_DebugLevel(uint32_t v) override { return setDebug(v); }
  HRESULT SetRepGenMSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f, const Variant& g, const Variant& h, const Variant& i) override {
    return repGen("SetRepGenMSInfo: FAIL", &PdStack::SetRepGenMSInfo, values({a, b, c, d, e, f, g, h, i}));
  }
  HRESULT SetRepGenBSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f) override {
    return repGen("SetRepGenBSInfo: FAIL", &PdStack::SetRepGenBSInfo, values({a, b, c, d, e, f}));
  }
  HRESULT SetRepGenMPSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d) override {
    return repGen("SetRepGenMPSInfo: FAIL", &PdStack::SetRepGenMPSInfo, values({a, b, c, d}));
  }
  HRESULT AddRecord(IDispatch** item) override { return addRecord("AddRecord: FAIL", item); }
  HRESULT put_DataAddedFlag(int32_t v) override { return setAtomic(s().dataAddedFlag, v); }
  // Reduced to 1 or 0 whatever nonzero value the flag holds. The setter beside it writes a
  // different field, dataAddedFlag, so reading here does not return what put_DataAddedFlag stored.
  HRESULT get_AddDataFlag(int32_t* v) override {
    *v = s().addDataFlag.load() ? 1 : 0;
    return com::S_OK;
  }
  HRESULT HandleDBMsg(IDispatch* m, int32_t ach, int32_t* t) override {
    return handleDb("HandleDBMsg: FAIL", m, ach, t);
  }
  HRESULT put_SV_CNo(int16_t v) override { return setSvCNo(v); }
  HRESULT put_MonitorState(int32_t v) override { return setAtomic(s().monitorState, v); }
  HRESULT SetReqLocationRespParams(uint32_t q, uint32_t n, uint32_t t, uint32_t h, uint32_t c, uint32_t v) override {
    return locationReq("SetReqPseudoRangeMsgParams: FAIL", q, n, t, h, c, v);
  }
  HRESULT get_LocationRespTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_LocationRespTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT SetMSNominalPositionParams(double lat, double lon, int32_t h) override {
    return nominal("put_MSNominalPositionParams: FAIL", lat, lon, h);
  }
  // Returned as stored, without reduction to 1 or 0: a client that put 2 reads 2 back.
  HRESULT get_MSSupportsLoc(int32_t* v) override {
    *v = s().msSupportsLoc.load();
    return com::S_OK;
  }
  HRESULT put_MSSupportsLoc(int32_t v) override { return setAtomic(s().msSupportsLoc, v); }
  HRESULT put_CheckMSInfo(int32_t v) override { return setAtomic(s().checkMSInfo, v); }
  HRESULT put_BSScenarioName(const std::string& v) override {
    return text("put_BSScenarioName: FAIL", &PdStack::bsScenarioName, v);
  }
  HRESULT put_MSScenarioName(const std::string& v) override {
    return text("put_MSScenarioName: FAIL", &PdStack::msScenarioName, v);
  }
  HRESULT SetRespEphemerisMsgParams(uint32_t v) override { return setEphemeris(v); }
  HRESULT SetRespSensitivityAssistanceMsgParams(uint32_t v) override { return setSensitivity(v); }
  HRESULT put_ScenarioPath(const std::string& v) override { return scenarioPath("put_MSScenarioName: FAIL", v); }
  HRESULT GetDB_Msg(uint32_t ack, int32_t, std::string* b, const std::string&, int32_t* id) override {
    return getDbBits("GetDB_Msg: FAIL", ack, b, id);
  }
  HRESULT HandleDB_Msg(const std::string& b, int32_t, int32_t* t) override {
    return handleDbBits("HandleDB_Msg: FAIL", b, t);
  }
};

// Measuring AFLT session, started as test type 2. It follows the GPS performance class in its
// VARIANT_BOOL answers and client-supplied mode, but works with pilot phase requests and base
// station settings in place of pseudoranges and satellites.
class AFLTPerformanceTest : public Session<IAFLTPerformanceTest> {
 public:
  HRESULT StartPdStack(int32_t type, double start, double offset, int32_t mode) override {
    return startSession("startPdStack : FAIL", kString | kComError, type, 2, start, offset, mode);
  }
  HRESULT CheckSessionStatus(int16_t* v) override { return status("checkSessionStatus: FAIL", v); }
  HRESULT SetMsgSendTime(uint32_t id) override { return sendTime("setMsgSendTime: FAIL", id); }
  HRESULT GetPDDMessage(std::string* b, int32_t* id) override { return getPddm("getPDDMessage: FAIL", b, id); }
  HRESULT CheckRespMsgStatus(int16_t* v) override { return respStatus("checkRespMsgStatus: FAIL", v); }
  HRESULT HandlePDDMsg(float t, const std::string& b) override { return handlePddm("handlePDDMsg: FAIL", t, b); }
  HRESULT CheckPassFail(VARIANT_BOOL* v) override { return passFail("checkPassFail: FAIL", v, kTrue); }
  HRESULT Stop(VARIANT_BOOL* v) override { return stop("STOP: FAIL", kString | kComError, v, kTrue); }
  HRESULT Shutdown() override { return shutdown("shutdown: FAIL"); }
  HRESULT SetMinSpecMSInfo(uint32_t t1) override { return minSpecMsInfo("setMinSpecMSInfo: FAIL", t1); }
  HRESULT HandleDBMsg(IDispatch* m, int32_t ach, int32_t* t) override {
    return handleDb("handleDBMsg: FAIL", m, ach, t);
  }
  HRESULT GetDBMsg(uint32_t ack, IDispatch* m, int32_t p, const std::string& a, int32_t* id) override {
    return getDb("getDBMsg: FAIL", ack, m, p, a, id);
  }
  HRESULT put_MaxRecordNum(int16_t v) override { return maxRecords("put_MaxRecordNum: FAIL", v); }
  HRESULT put_MinRecordNum(int16_t v) override { return minRecords("put_MinRecordNum: FAIL", v); }
  HRESULT get_MSInfoTimeOut(uint32_t* v) override { return getU(v, s().msInfoTimeOut); }
  HRESULT put_MSInfoTimeOut(uint32_t v) override { return setMsInfoTimeOut(v); }
  // Another name for the field behind get_LocationRespTimeOut, here for pilot phase tests.
  HRESULT get_PilotphaseTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_PilotphaseTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT get_DebugLevel(uint32_t* v) override { return getU(v, s().debugLevel.load()); }
  HRESULT put_DebugLevel(uint32_t v) override { return setDebug(v); }
  HRESULT SetMinSpecLocationResp(int32_t n, int32_t t2, uint32_t l1, uint32_t l2) override {
    return minSpecLocation("setMinSpecLocationResp: FAIL", n, t2, l1, l2);
  }
  // Passes the thirteen limits on in the interface's own order and types. Many neighbours share a
  // type, so a swapped pair would compile without complaint.
  HRESULT SetMinSpecProvidePilotPhase(int32_t n, int32_t t2, float p1, float p2, float rx1, float rx2, float r1,
                                      float r2, float ps1, float ps2, float dt, int32_t i1, int32_t i2) override {
    return call("setMinSpecProvidePilotPhase: FAIL", kIs801,
                [&] { s().SetMinSpecProvidePilotPhase(n, t2, p1, p2, rx1, rx2, r1, r2, ps1, ps2, dt, i1, i2); });
  }
  HRESULT SetReqPilotPhaseParams(int32_t q, int32_t n, int32_t t, int32_t o, int32_t d) override {
    return pilotReq("setReqPilotPhaseParams: FAIL", q, n, t, o, d);
  }
  HRESULT SetRepGenMSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f, const Variant& g, const Variant& h, const Variant& i) override {
    return repGen("setRepGenMSInfo: FAIL", &PdStack::SetRepGenMSInfo, values({a, b, c, d, e, f, g, h, i}));
  }
  HRESULT SetRepGenBSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f) override {
    return repGen("setRepGenBSInfo: FAIL", &PdStack::SetRepGenBSInfo, values({a, b, c, d, e, f}));
  }
  HRESULT SetRepGenMPSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d) override {
    return repGen("setRepGenMPSInfo: FAIL", &PdStack::SetRepGenMPSInfo, values({a, b, c, d}));
  }
  HRESULT SetReqBSSignalLevel(float pn, float ec, float ior) override {
    return bsLevel("SetReqBSSignalLevel: FAIL", pn, ec, ior);
  }
  HRESULT put_MonitorState(int32_t v) override { return setAtomic(s().monitorState, v); }
  HRESULT SetReqLocationRespParams(uint32_t q, uint32_t n, uint32_t t, uint32_t h, uint32_t c, uint32_t v) override {
    return locationReq("SetReqPseudoRangeMsgParams: FAIL", q, n, t, h, c, v);
  }
  HRESULT SetMSNominalPositionParams(double lat, double lon, int32_t h) override {
    return nominal("put_MSNominalPositionParams: FAIL", lat, lon, h);
  }
  HRESULT put_MSSupportsLoc(int32_t v) override { return setAtomic(s().msSupportsLoc, v); }
  HRESULT put_CheckMSInfo(int32_t v) override { return setAtomic(s().checkMSInfo, v); }
  HRESULT get_LocationRespTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_LocationRespTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT setReqBSLocation(float pn, double lat, double lon, double h) override {
    return bsLocation("SetReqBSSignalLevel: FAIL", pn, lat, lon, h);
  }
};

// Conformance counterpart for AFLT, started as test type 3, with mode 0 and int32_t answers. It
// shares the AddRecord mechanism with the GPS protocol class.
class AFLTProtocolTest : public Session<IAFLTProtocolTest> {
 public:
  // The 16-bit counts widen to 32 bits with their sign kept; the last two limits are fixed at 0.
  HRESULT SetMinSpecLocationResp(int16_t n, int16_t t2) override {
    return minSpecLocation("setMinSpecLocationResp : FAIL", n, t2, 0, 0);
  }
  HRESULT HandlePDDMsg(float t, const std::string& b) override { return handlePddm("handlePDDMsg: FAIL", t, b); }
  HRESULT StartPdStack(int32_t type, double start, double offset) override {
    return startSession("startPdStack : FAIL", kString | kComError, type, 3, start, offset, 0);
  }
  // As in the GPS protocol class, a standard exception during the stop is reported with the fixed
  // text, a COM error with its own.
  HRESULT Stop(int32_t* v) override { return stop("stop: FAIL", kComError, v, 1); }
  HRESULT Shutdown() override { return shutdown("shutdown: FAIL"); }
  HRESULT CheckRespMsgStatus(int16_t* v) override { return respStatus("checkRespMsgStatus: FAIL", v); }
  HRESULT CheckSessionStatus(int16_t* v) override { return status("checkSessionStatus: FAIL", v); }
  HRESULT CheckPassFail(int32_t* v) override { return passFail("checkPassFail: FAIL", v, 1); }
  HRESULT GetDBMsg(uint32_t ack, IDispatch* m, int32_t p, const std::string& a, int32_t* id) override {
    return getDb("GetDBMsg: FAIL", ack, m, p, a, id);
  }
  HRESULT SetMsgSendTime(uint32_t id) override { return sendTime("setMsgSendTime: FAIL", id); }
  HRESULT GetPDDMessage(std::string* b, int32_t* id) override { return getPddm("getPDDMessage: FAIL", b, id); }
  HRESULT get_MSInfoTimeOut(uint32_t* v) override { return getU(v, s().msInfoTimeOut); }
  HRESULT put_MSInfoTimeOut(uint32_t v) override { return setMsInfoTimeOut(v); }
  HRESULT get_PilotphaseTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_PilotphaseTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT get_DebugLevel(uint32_t* v) override { return getU(v, s().debugLevel.load()); }
  HRESULT put_DebugLevel(uint32_t v) override { return setDebug(v); }
  // Only the two counts come from the client; the remaining eleven limits are 0.
  HRESULT SetMinSpecProvidePilotPhase(int32_t n, int32_t t2) override {
    return call("setMinSpecProvidePilotPhase: FAIL", kIs801,
                [&] { s().SetMinSpecProvidePilotPhase(n, t2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); });
  }
  HRESULT SetReqPilotPhaseParams(int32_t q, int32_t n, int32_t t, int32_t o, int32_t d) override {
    return pilotReq("setReqPilotPhaseParams: FAIL", q, n, t, o, d);
  }
  HRESULT AddRecord(IDispatch** item) override { return addRecord("addRecord: FAIL", item); }
  HRESULT SetRepGenMSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f, const Variant& g, const Variant& h, const Variant& i) override {
    return repGen("setRepGenMSInfo: FAIL", &PdStack::SetRepGenMSInfo, values({a, b, c, d, e, f, g, h, i}));
  }
  HRESULT SetRepGenBSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f) override {
    return repGen("setRepGenBSInfo: FAIL", &PdStack::SetRepGenBSInfo, values({a, b, c, d, e, f}));
  }
  HRESULT SetRepGenMPSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d) override {
    return repGen("setRepGenMPSInfo: FAIL", &PdStack::SetRepGenMPSInfo, values({a, b, c, d}));
  }
  // Any nonzero flag reads as 1, the same convention as in the GPS protocol class.
  HRESULT get_AddDataFlag(int32_t* v) override {
    *v = s().addDataFlag.load() ? 1 : 0;
    return com::S_OK;
  }
  HRESULT put_DataAddedFlag(int32_t v) override { return setAtomic(s().dataAddedFlag, v); }
  HRESULT SetReqBSSignalLevel(float pn, float ec, float ior) override {
    return bsLevel("SetReqBSSignalLevel: FAIL", pn, ec, ior);
  }
  HRESULT HandleDBMsg(IDispatch* m, int32_t ach, int32_t* t) override {
    return handleDb("HandleDBMsg: FAIL", m, ach, t);
  }
  HRESULT put_MonitorState(int32_t v) override { return setAtomic(s().monitorState, v); }
  HRESULT SetReqLocationRespParams(uint32_t q, uint32_t n, uint32_t t, uint32_t h, uint32_t c, uint32_t v) override {
    return locationReq("SetReqPseudoRangeMsgParams: FAIL", q, n, t, h, c, v);
  }
  HRESULT SetMSNominalPositionParams(double lat, double lon, int32_t h) override {
    return nominal("put_DataAddedFlag: FAIL", lat, lon, h);
  }
  HRESULT get_MSSupportsLoc(int32_t* v) override {
    *v = s().msSupportsLoc.load();
    return com::S_OK;
  }
  HRESULT put_MSSupportsLoc(int32_t v) override { return setAtomic(s().msSupportsLoc, v); }
  HRESULT put_CheckMSInfo(int32_t v) override { return setAtomic(s().checkMSInfo, v); }
  HRESULT get_LocationRespTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_LocationRespTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT setReqBSLocation(float pn, double lat, double lon, double h) override {
    return bsLocation("SetReqBSSignalLevel: FAIL", pn, lat, lon, h);
  }
};

// Combines GPS and AFLT settings in one session: satellite levels and acquisition data stand
// beside base station levels and locations. It is the one class whose client chooses the test
// type.
class HYBRIDTest : public Session<IHYBRIDTest> {
 public:
  // The interface lists the times first and the session type last, whereas startSession() wants
  // type and testType in front. The call below puts them in order. Without kComError, a COM error
  // while starting is reported with the fixed text.
  HRESULT StartPdStack(double start, double offset, int32_t mode, int32_t testType, int32_t type) override {
    return startSession("StartPdStack : FAIL", kString, type, testType, start, offset, mode);
  }
  HRESULT GetDBMsg(uint32_t ack, IDispatch* m, int32_t p, const std::string& a, int32_t* id) override {
    return getDb("getDBMsg: FAIL", ack, m, p, a, id);
  }
  HRESULT CheckSessionStatus(int16_t* v) override { return status("CheckSessionStatus: FAIL", v); }
  HRESULT SetMsgSendTime(uint32_t id) override { return sendTime("SetMsgSendTime: FAIL", id); }
  HRESULT GetPDDMessage(std::string* b, int32_t* id) override { return getPddm("GetPDDMessage: FAIL", b, id); }
  HRESULT CheckRespMsgStatus(int16_t* v) override { return respStatus("CheckRespMsgStatus: FAIL", v); }
  HRESULT HandlePDDMsg(float t, const std::string& b) override { return handlePddm("HandlePDDMsg: FAIL", t, b); }
  HRESULT CheckPassFail(VARIANT_BOOL* v) override { return passFail("CheckPassFail: FAIL", v, kTrue); }
  // No extra flags here, so apart from an IS801_Exception every failure to stop gives the same
  // fixed text, unlike in the other four classes.
  HRESULT Stop(VARIANT_BOOL* v) override { return stop("Stop: FAIL", kIs801, v, kTrue); }
  HRESULT Shutdown() override { return shutdown("Shutdown: FAIL"); }
  HRESULT SetMinSpecMSInfo(uint32_t t1) override { return minSpecMsInfo("setMinSpecMSInfo: FAIL", t1); }
  HRESULT HandleDBMsg(IDispatch* m, int32_t ach, int32_t* t) override {
    return handleDb("handleDBMsg: FAIL", m, ach, t);
  }
  HRESULT put_MaxRecordNum(int16_t v) override { return maxRecords("put_MaxRecordNum: FAIL", v); }
  HRESULT put_MinRecordNum(int16_t v) override { return minRecords("put_MinRecordNum: FAIL", v); }
  HRESULT get_MSInfoTimeOut(uint32_t* v) override { return getU(v, s().msInfoTimeOut); }
  HRESULT put_MSInfoTimeOut(uint32_t v) override { return setMsInfoTimeOut(v); }
  HRESULT get_AdvanceTimeFactor(uint32_t* v) override { return getU(v, s().advanceTimeFactor); }
  HRESULT put_AdvanceTimeFactor(uint32_t v) override { return setAdvance(v); }
  HRESULT get_DebugLevel(uint32_t* v) override { return getU(v, s().debugLevel.load()); }
  HRESULT put_DebugLevel(uint32_t v) override { return setDebug(v); }
  HRESULT get_LocationRespTimeOut(uint32_t* v) override { return getU(v, s().recordTimeOut.load()); }
  HRESULT put_LocationRespTimeOut(uint32_t v) override { return setRecordTimeOut(v); }
  HRESULT SetMinSpecLocationResp(int32_t n, int32_t t2, uint32_t l1, uint32_t l2) override {
    return minSpecLocation("setMinSpecLocationResp: FAIL", n, t2, l1, l2);
  }
  HRESULT SetRepGenMSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f, const Variant& g, const Variant& h, const Variant& i) override {
    return repGen("setRepGenMSInfo: FAIL", &PdStack::SetRepGenMSInfo, values({a, b, c, d, e, f, g, h, i}));
  }
  HRESULT SetRepGenBSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                          const Variant& f) override {
    return repGen("setRepGenBSInfo: FAIL", &PdStack::SetRepGenBSInfo, values({a, b, c, d, e, f}));
  }
  HRESULT SetRepGenMPSInfo(const Variant& a, const Variant& b, const Variant& c, const Variant& d) override {
    return repGen("setRepGenMPSInfo: FAIL", &PdStack::SetRepGenMPSInfo, values({a, b, c, d}));
  }
  HRESULT SetReqBSSignalLevel(float pn, float ec, float ior) override {
    return bsLevel("SetReqBSSignalLevel: FAIL", pn, ec, ior);
  }
  HRESULT put_MonitorState(int32_t v) override { return setAtomic(s().monitorState, v); }
  HRESULT SetRespAcquisitionAssistanceRespMsgParams(uint32_t pn, uint32_t d, uint32_t a, uint32_t c, uint32_t z,
                                                    float dw, float cw) override {
    return acquisition("setRespAcquisitionAssistanceRespMsgParams: FAIL", pn, d, a, c, z, dw, cw);
  }
  HRESULT SetReqLocationRespParams(uint32_t q, uint32_t n, uint32_t t, uint32_t h, uint32_t c, uint32_t v) override {
    return locationReq("SetReqPseudoRangeMsgParams: FAIL", q, n, t, h, c, v);
  }
  // Same conversion as in the GPS performance class: the level loses its fraction towards zero,
  // then both values are narrowed to 16 bits.
  HRESULT SetSatSigLevel(uint32_t prn, float level) override {
    return satellite("setSatSigLevel: FAIL", static_cast<int>(prn), static_cast<int>(std::trunc(level)));
  }
  HRESULT SetMSNominalPositionParams(double lat, double lon, int32_t h) override {
    return nominal("put_MSNominalPositionParams: FAIL", lat, lon, h);
  }
  HRESULT put_SV_CNo(int16_t v) override { return setSvCNo(v); }
  HRESULT put_BSScenarioName(const std::string& v) override {
    return text("put_BSScenarioName: FAIL", &PdStack::bsScenarioName, v);
  }
  HRESULT put_MSScenarioName(const std::string& v) override {
    return text("put_MSScenarioName: FAIL", &PdStack::msScenarioName, v);
  }
  HRESULT SetRespEphemerisMsgParams(uint32_t v) override { return setEphemeris(v); }
  HRESULT SetRespSensitivityAssistanceMsgParams(uint32_t v) override { return setSensitivity(v); }
  HRESULT put_ScenarioPath(const std::string& v) override { return scenarioPath("put_MSScenarioName: FAIL", v); }
  HRESULT setReqBSLocation(float pn, double lat, double lon, double h) override {
    return bsLocation("SetReqBSSignalLevel: FAIL", pn, lat, lon, h);
  }
  HRESULT put_MSSupportsLoc(int32_t v) override { return setAtomic(s().msSupportsLoc, v); }
  HRESULT put_CheckMSInfo(int32_t v) override { return setAtomic(s().checkMSInfo, v); }
};

// Factory function for one class; its address goes into classRows(). Building the first session
// also builds the shared PdStack, so that cost falls in here.
template <class C>
HRESULT create(const com::IID& iid, void** object) {
  try {
    // The local Ptr holds the new object while it is asked for the interface. On success the
    // client's pointer carries its own reference; if the interface is not supported, the object
    // goes away with this Ptr, and so does a PdStack that nobody else holds.
    com::Ptr<C> instance(new C);
    return instance->QueryInterface(iid, object);
  } catch (const std::bad_alloc&) {
    // Running out of memory has its own HRESULT, so the client sees that and not an exception.
    return com::E_OUTOFMEMORY;
  }
}

// One row per class the library offers. Lookup, registration and removal all walk the same rows,
// so a new class needs one more row and nothing else in those functions.
struct ClassRow {
  const char* name;
  com::CLSID clsid;
  com::Creator create;
};

// Being a function-local static, the table is built on the first call. That matters because
// registration at load time already runs while the globals are being initialised.
const std::vector<ClassRow>& classRows() {
  static const std::vector<ClassRow> rows = {
      {"GPSProtocolTest", CLSID_GPSProtocolTest, &create<GPSProtocolTest>},
      {"GPSPerformanceTest", CLSID_GPSPerformanceTest, &create<GPSPerformanceTest>},
      {"AFLTProtocolTest", CLSID_AFLTProtocolTest, &create<AFLTProtocolTest>},
      {"AFLTPerformanceTest", CLSID_AFLTPerformanceTest, &create<AFLTPerformanceTest>},
      {"HYBRIDTest", CLSID_HYBRIDTest, &create<HYBRIDTest>},
  };
  return rows;
}

}  // namespace

// Gives access to the running stack without creating one: the result is empty when no session
// exists. A caller that keeps the pointer also keeps the PdStack alive after the last session has
// gone, so it is best held briefly.
std::shared_ptr<PdStack> currentServerStack() {
  std::lock_guard<std::mutex> guard(serverLock());
  return serverStack().lock();
}

// Entry point through which COM gets a class factory. The output is set to null before the search,
// so each error return past that point leaves a defined value behind.
HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
  if (object == nullptr) return com::E_POINTER;
  *object = nullptr;
  for (const ClassRow& row : classRows()) {
    // The class ids decide, and the first match ends the search; the names play no part here.
    if (row.clsid != clsid) continue;
    // The factory gets the row's create function and the common module. The local Ptr lets go at
    // the end, and the client keeps the reference that QueryInterface gave it.
    com::Ptr<com::IClassFactory> factory(com::NewClassFactory(row.create, module()));
    return factory->QueryInterface(iid, object);
  }
  // Reached only when no row has the requested class id; a known class with an unsupported
  // interface returns the result of QueryInterface instead.
  return com::CLASS_E_CLASSNOTAVAILABLE;
}

// Enters every row in the class table. It runs once by itself when the library loads, through
// registeredAtLoad below, and can also be called explicitly.
HRESULT DllRegisterServer() {
  for (const ClassRow& row : classRows()) {
    // The row name forms both program ids and the description: "GPSProtocolTest" gives
    // "pdstack.GPSProtocolTest", "pdstack.GPSProtocolTest.1" and "GPSProtocolTest Class". Renaming
    // a row therefore changes the ids by which clients create the class.
    const std::string progId = std::string("pdstack.") + row.name;
    com::RegisterClass({row.clsid, progId, progId + ".1", std::string(row.name) + " Class", row.create});
  }
  return com::S_OK;
}

// Removal goes by class id alone. Objects that already exist are not touched; they keep their
// stack until they are released.
HRESULT DllUnregisterServer() {
  for (const ClassRow& row : classRows()) com::UnregisterClass(row.clsid);
  return com::S_OK;
}

// The answer comes from the module object shared by sessions and factories, so it covers all five
// classes at once.
HRESULT DllCanUnloadNow() { return module().canUnloadNow(); }

namespace {
// The library fills the class table when it loads.
const bool registeredAtLoad = com::SUCCEEDED(DllRegisterServer());
}  // namespace

}  // namespace pdstack
