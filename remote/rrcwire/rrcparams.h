#pragma once
// How a row of rrcexports.def turns into code: RRC_FOR_EACH applies a macro to each parameter kind of
// a row, and each use below gives one kind's part of a prototype, the text check, the request or the
// read of the reply.

#define RRC_FE_1(M, x) M(x)
#define RRC_FE_2(M, x, ...) M(x) RRC_FE_1(M, __VA_ARGS__)
#define RRC_FE_3(M, x, ...) M(x) RRC_FE_2(M, __VA_ARGS__)
#define RRC_FE_4(M, x, ...) M(x) RRC_FE_3(M, __VA_ARGS__)
#define RRC_FE_5(M, x, ...) M(x) RRC_FE_4(M, __VA_ARGS__)
#define RRC_FE_6(M, x, ...) M(x) RRC_FE_5(M, __VA_ARGS__)
#define RRC_FE_7(M, x, ...) M(x) RRC_FE_6(M, __VA_ARGS__)
#define RRC_FE_8(M, x, ...) M(x) RRC_FE_7(M, __VA_ARGS__)
#define RRC_FE_9(M, x, ...) M(x) RRC_FE_8(M, __VA_ARGS__)
#define RRC_FE_10(M, x, ...) M(x) RRC_FE_9(M, __VA_ARGS__)
#define RRC_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, Chosen, ...) Chosen
#define RRC_FOR_EACH(M, ...)                                                                                           \
  __VA_OPT__(RRC_FE_PICK(__VA_ARGS__, RRC_FE_10, RRC_FE_9, RRC_FE_8, RRC_FE_7, RRC_FE_6, RRC_FE_5, RRC_FE_4, RRC_FE_3, \
                         RRC_FE_2, RRC_FE_1, )(M, __VA_ARGS__))

// The C parameters of a kind, each with its leading comma.
#define RRC_PARAM(kind) RRC_PARAM_##kind
#define RRC_PARAM_In_Text(x) , const char *x, int32_t x##Length
#define RRC_PARAM_In_Int(x) , int32_t x
#define RRC_PARAM_In_Double(x) , double x
#define RRC_PARAM_In_Bytes(x) , const char *x, int32_t x##Length
#define RRC_PARAM_Out_Int(x) , int32_t *x
#define RRC_PARAM_Out_Double(x) , double *x
#define RRC_PARAM_Out_Text(x) , char *x, int32_t x##Length
#define RRC_PARAM_Out_Bytes(x) , char *x, int32_t x##Length

// The argument bytes a kind takes on the interface's 32-bit stack (the decorated names count them).
#define RRC_BYTES(kind) +RRC_BYTES_##kind
#define RRC_BYTES_In_Text(x) 8
#define RRC_BYTES_In_Int(x) 4
#define RRC_BYTES_In_Double(x) 8
#define RRC_BYTES_In_Bytes(x) 8
#define RRC_BYTES_Out_Int(x) 4
#define RRC_BYTES_Out_Double(x) 4
#define RRC_BYTES_Out_Text(x) 8
#define RRC_BYTES_Out_Bytes(x) 8
