// The converters' edges that no JVM run can show: a handle holder passes only its low 32 bits, an int
// written by a front reaches a long holder sign-extended (no front writes a negative one), and a
// method that fails in JNI returns -30 (Java sees only the exception). A minimal JNI function table
// stands in for the JVM.
#include "jnikinds.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace jnikindstest {
namespace {

// What the stand-in JVM holds and saw.
struct FakeJvm {
  jlong field = 0;  // the holder's long `_value`
  bool fieldSet = false;
  std::string thrown;
};
FakeJvm fake;

int holderObject = 0;  // any address serves as the holder
jobject holder() { return reinterpret_cast<jobject>(&holderObject); }

jboolean JNICALL fakeExceptionCheck(JNIEnv*) { return fake.thrown.empty() ? JNI_FALSE : JNI_TRUE; }
jclass JNICALL fakeGetObjectClass(JNIEnv*, jobject) { return reinterpret_cast<jclass>(&holderObject); }
jfieldID JNICALL fakeGetFieldID(JNIEnv*, jclass, const char* name, const char* signature) {
  static int fieldId = 0;
  return std::strcmp(name, "_value") == 0 && std::strcmp(signature, "J") == 0 ? reinterpret_cast<jfieldID>(&fieldId)
                                                                              : nullptr;
}
void JNICALL fakeDeleteLocalRef(JNIEnv*, jobject) {}
jlong JNICALL fakeGetLongField(JNIEnv*, jobject, jfieldID) { return fake.field; }
void JNICALL fakeSetLongField(JNIEnv*, jobject, jfieldID, jlong value) {
  fake.field = value;
  fake.fieldSet = true;
}
jclass JNICALL fakeFindClass(JNIEnv*, const char* name) { return reinterpret_cast<jclass>(const_cast<char*>(name)); }
jint JNICALL fakeThrowNew(JNIEnv*, jclass type, const char*) {
  fake.thrown = reinterpret_cast<const char*>(type);
  return 0;
}

struct FakeEnv {
  JNINativeInterface_ table{};
  JNIEnv env{};
  FakeEnv() {
    fake = FakeJvm{};
    table.ExceptionCheck = fakeExceptionCheck;
    table.GetObjectClass = fakeGetObjectClass;
    table.GetFieldID = fakeGetFieldID;
    table.DeleteLocalRef = fakeDeleteLocalRef;
    table.GetLongField = fakeGetLongField;
    table.SetLongField = fakeSetLongField;
    table.FindClass = fakeFindClass;
    table.ThrowNew = fakeThrowNew;
    env.functions = &table;
  }
};

TEST(JniKinds, AHandleHolderPassesItsLow32Bits) {
  const struct {
    jlong held;
    int32_t passed;
  } cases[] = {{7, 7}, {(jlong{5} << 32) | 7, 7}, {-1, -1}, {jlong{0x80000000}, INT32_MIN}, {jlong{1} << 32, 0}};
  for (const auto& c : cases) {
    FakeEnv jvm;
    fake.field = c.held;
    javabind::JniCall call(&jvm.env);
    javabind::HandleArg handle(call, holder());
    EXPECT_FALSE(call.failed());
    EXPECT_EQ(handle.value(), c.passed) << c.held;
  }
}

TEST(JniKinds, AnOutLongIsSignExtended) {
  for (int32_t written : {-1, INT32_MIN, 7}) {
    FakeEnv jvm;
    javabind::JniCall call(&jvm.env);
    javabind::OutLong out(call, holder());
    *out.address() = written;
    out.store();
    EXPECT_TRUE(fake.fieldSet);
    EXPECT_EQ(fake.field, static_cast<jlong>(written));
  }
}

TEST(JniKinds, ANullHolderFailsTheCallWithNullPointerException) {
  FakeEnv jvm;
  javabind::JniCall call(&jvm.env);
  javabind::OutLong out(call, nullptr);
  EXPECT_TRUE(call.failed());
  EXPECT_EQ(fake.thrown, "java/lang/NullPointerException");
  out.store();
  EXPECT_FALSE(fake.fieldSet) << "a failed call stores nothing";
  javabind::HandleArg later(call, holder());
  EXPECT_EQ(later.value(), 0) << "nothing more is read once the call has failed";
}

// A generated native method whose holder cannot be had returns -30 and leaves its front uncalled
// (cellfront, never initialised here, would answer -15).
TEST(JniKinds, ANativeMethodWithoutItsHolderReturnsMinus30) {
  void* binding = dlopen(JAVA_TEST_STAGE "/libcelljava.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(binding, nullptr) << dlerror();
  using GetErrorMsg = jint(JNICALL*)(JNIEnv*, jobject, jint, jobject);
  auto method = reinterpret_cast<GetErrorMsg>(dlsym(binding, "Java_com_kestrova_cellfront_cellctl_GetErrorMsg"));
  ASSERT_NE(method, nullptr);
  FakeEnv jvm;
  EXPECT_EQ(method(&jvm.env, nullptr, -15, nullptr), -30);
  EXPECT_EQ(fake.thrown, "java/lang/NullPointerException");
  // The library stays loaded until the process ends, as a JVM keeps it.
}

}  // namespace
}  // namespace jnikindstest
