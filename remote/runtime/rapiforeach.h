#pragma once
// RAPI_FOR_EACH(M, kinds...) applies M to each parameter kind of an export table's row (at most 10),
// so a table's generator can give each kind its part of a prototype, request or reply.

#define RAPI_FE_1(M, x) M(x)
#define RAPI_FE_2(M, x, ...) M(x) RAPI_FE_1(M, __VA_ARGS__)
#define RAPI_FE_3(M, x, ...) M(x) RAPI_FE_2(M, __VA_ARGS__)
#define RAPI_FE_4(M, x, ...) M(x) RAPI_FE_3(M, __VA_ARGS__)
#define RAPI_FE_5(M, x, ...) M(x) RAPI_FE_4(M, __VA_ARGS__)
#define RAPI_FE_6(M, x, ...) M(x) RAPI_FE_5(M, __VA_ARGS__)
#define RAPI_FE_7(M, x, ...) M(x) RAPI_FE_6(M, __VA_ARGS__)
#define RAPI_FE_8(M, x, ...) M(x) RAPI_FE_7(M, __VA_ARGS__)
#define RAPI_FE_9(M, x, ...) M(x) RAPI_FE_8(M, __VA_ARGS__)
#define RAPI_FE_10(M, x, ...) M(x) RAPI_FE_9(M, __VA_ARGS__)
#define RAPI_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, Chosen, ...) Chosen
#define RAPI_FOR_EACH(M, ...)                                                                                        \
  __VA_OPT__(RAPI_FE_PICK(__VA_ARGS__, RAPI_FE_10, RAPI_FE_9, RAPI_FE_8, RAPI_FE_7, RAPI_FE_6, RAPI_FE_5, RAPI_FE_4, \
                          RAPI_FE_3, RAPI_FE_2, RAPI_FE_1, )(M, __VA_ARGS__))
