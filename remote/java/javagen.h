#pragma once
// The generator of the Java bindings: every row of a binding's method table becomes one native method
// that converts its Java parameters, calls the front function once and stores the out values.
//
// JAVA_CALL(Method, Name, Kinds...)  the native method Java_<class>_<Method> (Method as JNI spells it,
//   each '_' of the Java name written "_1") calling <front>_<Name>. Kinds, one per Java parameter (the
//   out byte[] and out trace kinds take the int that follows them too):
//     Int(x) Float(x) Double(x)  the value
//     Boolean(x)                 -1 for true, 0 for false
//     String(x)                  the text's modified UTF-8 bytes and their count (null: null and 0)
//     Bytes(x)                   the array's elements and length (null: null and 0)
//     Handle(x)                  the low 32 bits of the holder's long `_value`
//     Out_Z(x) Out_I(x) Out_J(x) Out_F(x) Out_D(x)  the address of a local, stored into `_value`
//     Out_String(x)              a 4096-byte buffer and 4095, stored as a new String
//     Out_Bytes(x, n)            a new byte[n]'s elements and n, the array stored into `_value`
//     Out_Trace(x, n)            two new double[n]s' elements and n, stored into `_xvalue`, `_yvalue`
// A binding defines JAVA_CLASS (its class with '_' for '.') and JAVA_FRONT (its front's prefix) before
// it includes its table.
#include <jni.h>

#include "jnikinds.h"
#include "rapiforeach.h"

#define JAVA_CAT(a, b) JAVA_CAT_I(a, b)
#define JAVA_CAT_I(a, b) a##b
#define JAVA_NATIVE(Method) JAVA_CAT(JAVA_CAT(Java_, JAVA_CLASS), _##Method)
#define JAVA_FRONT_FUNCTION(Name) JAVA_CAT(JAVA_FRONT, _##Name)

// The C parameters of each kind, with their leading comma.
#define JAVA_PARAM(kind) JAVA_PARAM_##kind
#define JAVA_PARAM_Int(x) , jint x
#define JAVA_PARAM_Float(x) , jfloat x
#define JAVA_PARAM_Double(x) , jdouble x
#define JAVA_PARAM_Boolean(x) , jboolean x
#define JAVA_PARAM_String(x) , jstring x
#define JAVA_PARAM_Bytes(x) , jbyteArray x
#define JAVA_PARAM_Handle(x) , jobject x
#define JAVA_PARAM_Out_Z(x) , jobject x
#define JAVA_PARAM_Out_I(x) , jobject x
#define JAVA_PARAM_Out_J(x) , jobject x
#define JAVA_PARAM_Out_F(x) , jobject x
#define JAVA_PARAM_Out_D(x) , jobject x
#define JAVA_PARAM_Out_String(x) , jobject x
#define JAVA_PARAM_Out_Bytes(x, n) , jobject x, jint n
#define JAVA_PARAM_Out_Trace(x, n) , jobject x, jint n

// The converter each kind prepares before the call, in Java parameter order.
#define JAVA_PREPARE(kind) JAVA_PREPARE_##kind
#define JAVA_PREPARE_Int(x)
#define JAVA_PREPARE_Float(x)
#define JAVA_PREPARE_Double(x)
#define JAVA_PREPARE_Boolean(x)
#define JAVA_PREPARE_String(x) javabind::StringArg x##Arg(call, x);
#define JAVA_PREPARE_Bytes(x) javabind::BytesArg x##Arg(call, x);
#define JAVA_PREPARE_Handle(x) javabind::HandleArg x##Arg(call, x);
#define JAVA_PREPARE_Out_Z(x) javabind::OutBoolean x##Arg(call, x);
#define JAVA_PREPARE_Out_I(x) javabind::OutInt x##Arg(call, x);
#define JAVA_PREPARE_Out_J(x) javabind::OutLong x##Arg(call, x);
#define JAVA_PREPARE_Out_F(x) javabind::OutFloat x##Arg(call, x);
#define JAVA_PREPARE_Out_D(x) javabind::OutDouble x##Arg(call, x);
#define JAVA_PREPARE_Out_String(x) javabind::OutString x##Arg(call, x);
#define JAVA_PREPARE_Out_Bytes(x, n) javabind::OutBytes x##Arg(call, x, n);
#define JAVA_PREPARE_Out_Trace(x, n) javabind::OutTrace x##Arg(call, x, n);

// The front arguments each kind gives, with their leading comma.
#define JAVA_ARG(kind) JAVA_ARG_##kind
#define JAVA_ARG_Int(x) , x
#define JAVA_ARG_Float(x) , x
#define JAVA_ARG_Double(x) , x
#define JAVA_ARG_Boolean(x) , javabind::switchValue(x)
#define JAVA_ARG_String(x) , x##Arg.text(), x##Arg.length()
#define JAVA_ARG_Bytes(x) , x##Arg.bytes(), x##Arg.length()
#define JAVA_ARG_Handle(x) , x##Arg.value()
#define JAVA_ARG_Out_Z(x) , x##Arg.address()
#define JAVA_ARG_Out_I(x) , x##Arg.address()
#define JAVA_ARG_Out_J(x) , x##Arg.address()
#define JAVA_ARG_Out_F(x) , x##Arg.address()
#define JAVA_ARG_Out_D(x) , x##Arg.address()
#define JAVA_ARG_Out_String(x) , x##Arg.buffer(), x##Arg.capacity()
#define JAVA_ARG_Out_Bytes(x, n) , x##Arg.elements(), n
#define JAVA_ARG_Out_Trace(h, n) , h##Arg.xValues(), h##Arg.yValues(), n

// What each kind does after the call, in Java parameter order.
#define JAVA_STORE(kind) JAVA_STORE_##kind
#define JAVA_STORE_Int(x)
#define JAVA_STORE_Float(x)
#define JAVA_STORE_Double(x)
#define JAVA_STORE_Boolean(x)
#define JAVA_STORE_String(x)
#define JAVA_STORE_Bytes(x)
#define JAVA_STORE_Handle(x)
#define JAVA_STORE_Out_Z(x) x##Arg.store();
#define JAVA_STORE_Out_I(x) x##Arg.store();
#define JAVA_STORE_Out_J(x) x##Arg.store();
#define JAVA_STORE_Out_F(x) x##Arg.store();
#define JAVA_STORE_Out_D(x) x##Arg.store();
#define JAVA_STORE_Out_String(x) x##Arg.store();
#define JAVA_STORE_Out_Bytes(x, n) x##Arg.store();
#define JAVA_STORE_Out_Trace(x, n) x##Arg.store();

// An argument list that starts with a comma, without it.
#define JAVA_STRIP(...) JAVA_STRIP_I(__VA_ARGS__)
#define JAVA_STRIP_I(first, ...) __VA_ARGS__

#define JAVA_CALL(Method, Name, ...)                                                                      \
  extern "C" JNIEXPORT jint JNICALL JAVA_NATIVE(Method)(JNIEnv * env,                                     \
                                                        jobject RAPI_FOR_EACH(JAVA_PARAM, __VA_ARGS__)) { \
    javabind::JniCall call(env);                                                                          \
    RAPI_FOR_EACH(JAVA_PREPARE, __VA_ARGS__)                                                              \
    if (call.failed()) return javabind::kJniFailure;                                                      \
    const jint result = JAVA_FRONT_FUNCTION(Name)(JAVA_STRIP(RAPI_FOR_EACH(JAVA_ARG, __VA_ARGS__)));      \
    RAPI_FOR_EACH(JAVA_STORE, __VA_ARGS__)                                                                \
    return call.failed() ? javabind::kJniFailure : result;                                                \
  }

// GetServerVersion of every binding: one parameter, not used; the constant 12345678, nothing called.
#define JAVA_SERVER_VERSION \
  extern "C" JNIEXPORT jint JNICALL JAVA_NATIVE(GetServerVersion)(JNIEnv*, jobject, jobject) { return 12345678; }
