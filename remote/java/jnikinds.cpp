// The kind converters of the Java bindings.
#include "jnikinds.h"

namespace javabind {

bool JniCall::accept(const void* result) {
  if (failed_) return false;
  // The exception check comes first: the JVM expects it after every step that may throw.
  if (env_->ExceptionCheck() || result == nullptr) failed_ = true;
  return !failed_;
}

jfieldID JniCall::holderField(jobject holder, const char* name, const char* signature) {
  if (failed_) return nullptr;
  if (holder == nullptr) {
    jclass npe = env_->FindClass("java/lang/NullPointerException");
    if (npe != nullptr) env_->ThrowNew(npe, "holder is null");
    failed_ = true;
    return nullptr;
  }
  jclass type = env_->GetObjectClass(holder);
  if (!accept(type)) return nullptr;
  jfieldID field = env_->GetFieldID(type, name, signature);
  env_->DeleteLocalRef(type);
  return accept(field) ? field : nullptr;
}

StringArg::StringArg(JniCall& call, jstring text) : env_(call.env()), string_(text) {
  if (call.failed() || text == nullptr) return;
  const char* chars = env_->GetStringUTFChars(text, nullptr);
  if (!call.accept(chars)) return;
  chars_ = chars;
  length_ = env_->GetStringUTFLength(text);
}

StringArg::~StringArg() {
  if (chars_ != nullptr) env_->ReleaseStringUTFChars(string_, chars_);
}

BytesArg::BytesArg(JniCall& call, jbyteArray array) : env_(call.env()), array_(array) {
  if (call.failed() || array == nullptr) return;
  const jsize length = env_->GetArrayLength(array);
  jbyte* elements = env_->GetByteArrayElements(array, nullptr);
  // An empty array may give its elements as a null pointer: only an exception fails it.
  if (env_->ExceptionCheck() || (elements == nullptr && length != 0)) {
    call.accept(nullptr);
    return;
  }
  elements_ = elements;
  length_ = length;
}

BytesArg::~BytesArg() {
  if (elements_ != nullptr) env_->ReleaseByteArrayElements(array_, elements_, 0);
}

HandleArg::HandleArg(JniCall& call, jobject holder) {
  jfieldID field = call.holderField(holder, "_value", "J");
  if (field == nullptr) return;
  const jlong handle = call.env()->GetLongField(holder, field);
  value_ = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(handle)));
}

void OutBoolean::store() {
  if (!call_.failed()) call_.env()->SetBooleanField(holder_, field_, value_ != 0 ? JNI_TRUE : JNI_FALSE);
}

void OutInt::store() {
  if (!call_.failed()) call_.env()->SetIntField(holder_, field_, value_);
}

void OutLong::store() {
  if (!call_.failed()) call_.env()->SetLongField(holder_, field_, static_cast<jlong>(value_));
}

void OutFloat::store() {
  if (!call_.failed()) call_.env()->SetFloatField(holder_, field_, value_);
}

void OutDouble::store() {
  if (!call_.failed()) call_.env()->SetDoubleField(holder_, field_, value_);
}

void OutString::store() {
  if (call_.failed()) return;
  buffer_[kCapacity] = '\0';  // the text ends inside the buffer whatever the front wrote
  jstring text = call_.env()->NewStringUTF(buffer_);
  if (!call_.accept(text)) return;
  call_.env()->SetObjectField(holder_, field_, text);
  call_.env()->DeleteLocalRef(text);
}

OutBytes::OutBytes(JniCall& call, jobject holder, jint length) : HolderField(call, holder, "_value", "[B") {
  if (call.failed()) return;
  jbyteArray array = call.env()->NewByteArray(length);
  if (!call.accept(array)) return;
  array_ = array;
  jbyte* elements = call.env()->GetByteArrayElements(array, nullptr);
  if (call.env()->ExceptionCheck() || (elements == nullptr && length != 0)) {
    call.accept(nullptr);
    return;
  }
  elements_ = elements;
}

void OutBytes::store() {
  if (!call_.failed()) call_.env()->SetObjectField(holder_, field_, array_);
}

OutBytes::~OutBytes() {
  if (elements_ != nullptr) call_.env()->ReleaseByteArrayElements(array_, elements_, 0);
}

namespace {
// A new double array of `length` and its elements; false (the call failed) when either cannot be had.
bool newDoubles(JniCall& call, jint length, jdoubleArray& array, jdouble*& elements) {
  if (call.failed()) return false;
  array = call.env()->NewDoubleArray(length);
  if (!call.accept(array)) return false;
  jdouble* got = call.env()->GetDoubleArrayElements(array, nullptr);
  if (call.env()->ExceptionCheck() || (got == nullptr && length != 0)) return call.accept(nullptr);
  elements = got;
  return true;
}
}  // namespace

OutTrace::OutTrace(JniCall& call, jobject holder, jint length)
    : call_(call),
      holder_(holder),
      xField_(call.holderField(holder, "_xvalue", "[D")),
      yField_(call.holderField(holder, "_yvalue", "[D")) {
  if (newDoubles(call, length, xArray_, xElements_)) newDoubles(call, length, yArray_, yElements_);
}

void OutTrace::store() {
  if (call_.failed()) return;
  call_.env()->SetObjectField(holder_, xField_, xArray_);
  call_.env()->SetObjectField(holder_, yField_, yArray_);
}

OutTrace::~OutTrace() {
  if (xElements_ != nullptr) call_.env()->ReleaseDoubleArrayElements(xArray_, xElements_, 0);
  if (yElements_ != nullptr) call_.env()->ReleaseDoubleArrayElements(yArray_, yElements_, 0);
}

}  // namespace javabind
