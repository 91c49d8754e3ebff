#pragma once
// The kind converters of the Java bindings: each turns one Java parameter into the front arguments in
// its place before the front call and stores an out value into its holder after it. Every converter
// starts from a defined value (0, false, an empty text), so a failed front call stores that.
//
// A JNI step that cannot be had (a null holder, a holder without the field, a text or an array the
// JVM cannot give) fails the whole native call: the Java exception stays pending, no converter calls
// JNI again (except to release what it holds), the front is not called and the method returns -30.
#include <jni.h>

#include <cstdint>

namespace javabind {

// The result of a native method whose call failed in JNI: "Unknown exception in client".
inline constexpr jint kJniFailure = -30;

// One native call's JNI environment and whether a JNI step has failed.
class JniCall {
 public:
  explicit JniCall(JNIEnv* env) : env_(env) {}
  JNIEnv* env() const { return env_; }
  bool failed() const { return failed_; }
  // Whether the JNI step that gave `result` went well: not null and no Java exception pending;
  // otherwise the call fails.
  bool accept(const void* result);
  // The ID of the instance field `name` with JNI `signature` on the holder's own class, looked up
  // anew; null when the call fails (a null holder raises NullPointerException, a holder without
  // that field NoSuchFieldError).
  jfieldID holderField(jobject holder, const char* name, const char* signature);

 private:
  JNIEnv* env_;
  bool failed_ = false;
};

// A Java boolean as the fronts take a switch: -1 on, 0 off.
inline int32_t switchValue(jboolean value) { return value ? -1 : 0; }

// A String: its modified UTF-8 bytes (NUL-terminated) and their count; null passes null and 0.
class StringArg {
 public:
  StringArg(JniCall& call, jstring text);
  ~StringArg();
  StringArg(const StringArg&) = delete;
  StringArg& operator=(const StringArg&) = delete;
  const char* text() const { return chars_; }
  int32_t length() const { return length_; }

 private:
  JNIEnv* env_;
  jstring string_;
  const char* chars_ = nullptr;
  int32_t length_ = 0;
};

// A byte[]: its elements and length, copied back and freed after the call; null passes null and 0.
class BytesArg {
 public:
  BytesArg(JniCall& call, jbyteArray array);
  ~BytesArg();
  BytesArg(const BytesArg&) = delete;
  BytesArg& operator=(const BytesArg&) = delete;
  char* bytes() const { return reinterpret_cast<char*>(elements_); }
  int32_t length() const { return length_; }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* elements_ = nullptr;
  int32_t length_ = 0;
};

// A results handle held in a holder's long `_value`: its low 32 bits, read before the call.
class HandleArg {
 public:
  HandleArg(JniCall& call, jobject holder);
  int32_t value() const { return value_; }

 private:
  int32_t value_ = 0;
};

// A holder's field of one signature, looked up before the call (the call fails when it cannot be).
class HolderField {
 protected:
  HolderField(JniCall& call, jobject holder, const char* name, const char* signature)
      : call_(call), holder_(holder), field_(call.holderField(holder, name, signature)) {}
  JniCall& call_;
  jobject holder_;
  jfieldID field_;
};

// An out value of a holder's `_value`: the front writes the local, store() sets the field.
template <class Local>
class OutScalar : protected HolderField {
 public:
  Local* address() { return &value_; }

 protected:
  OutScalar(JniCall& call, jobject holder, const char* signature) : HolderField(call, holder, "_value", signature) {}
  Local value_ = 0;
};

// The front's switch: true when not 0.
class OutBoolean : public OutScalar<int32_t> {
 public:
  OutBoolean(JniCall& call, jobject holder) : OutScalar(call, holder, "Z") {}
  void store();
};

class OutInt : public OutScalar<int32_t> {
 public:
  OutInt(JniCall& call, jobject holder) : OutScalar(call, holder, "I") {}
  void store();
};

// The int the front writes, sign-extended into the holder's long.
class OutLong : public OutScalar<int32_t> {
 public:
  OutLong(JniCall& call, jobject holder) : OutScalar(call, holder, "J") {}
  void store();
};

class OutFloat : public OutScalar<float> {
 public:
  OutFloat(JniCall& call, jobject holder) : OutScalar(call, holder, "F") {}
  void store();
};

class OutDouble : public OutScalar<double> {
 public:
  OutDouble(JniCall& call, jobject holder) : OutScalar(call, holder, "D") {}
  void store();
};

// An out text: a 4096-byte buffer offered with the capacity 4095; store() makes a new String of it.
class OutString : HolderField {
 public:
  static constexpr int32_t kCapacity = 4095;
  OutString(JniCall& call, jobject holder) : HolderField(call, holder, "_value", "Ljava/lang/String;") {}
  char* buffer() { return buffer_; }
  int32_t capacity() const { return kCapacity; }
  void store();

 private:
  char buffer_[kCapacity + 1] = {};
};

// An out byte[] of the length the following int gives: a new array made before the call, its
// elements filled by the front, the array stored into `_value`, then the elements copied back.
class OutBytes : HolderField {
 public:
  OutBytes(JniCall& call, jobject holder, jint length);
  ~OutBytes();
  OutBytes(const OutBytes&) = delete;
  OutBytes& operator=(const OutBytes&) = delete;
  char* elements() const { return reinterpret_cast<char*>(elements_); }
  void store();

 private:
  jbyteArray array_ = nullptr;
  jbyte* elements_ = nullptr;
};

// An out trace of the length the following int gives: two new double arrays for the x and the y
// values, stored into `_xvalue` and `_yvalue`.
class OutTrace {
 public:
  OutTrace(JniCall& call, jobject holder, jint length);
  ~OutTrace();
  OutTrace(const OutTrace&) = delete;
  OutTrace& operator=(const OutTrace&) = delete;
  double* xValues() const { return xElements_; }
  double* yValues() const { return yElements_; }
  void store();

 private:
  JniCall& call_;
  jobject holder_;
  jfieldID xField_ = nullptr, yField_ = nullptr;
  jdoubleArray xArray_ = nullptr, yArray_ = nullptr;
  jdouble* xElements_ = nullptr;
  jdouble* yElements_ = nullptr;
};

}  // namespace javabind
