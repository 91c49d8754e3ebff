#pragma once
// The parameter kinds that the client libraries' export tables share, and RAPI_PARAM, the C
// parameters of each kind (with a leading comma); rapiexportbodies.h gives what each kind does in a
// generated export. A library adds kinds of its own by defining the same names for them
// (RAPI_PARAM_<Kind> and so on).
//   In_Text(x)    const char* x, int32_t xLength: length-checked (-4), sent as text then xLength
//   In_Int(x)     int32_t x, sent as int32
//   In_Float(x)   float x, sent as a 32-bit real
//   In_Double(x)  double x, sent as a 64-bit real
//   Out_Int(x)    int32_t* x, read as int32
//   Out_Float(x)  float* x, read as a 32-bit real
//   Out_Double(x) double* x, read as a 64-bit real
//   Out_Text(x)   char* x, int32_t xLength: xLength sent as int32; the text read into x (capacity xLength)
#include "rapiforeach.h"

#define RAPI_PARAM(kind) RAPI_PARAM_##kind
#define RAPI_PARAM_In_Text(x) , const char *x, int32_t x##Length
#define RAPI_PARAM_In_Int(x) , int32_t x
#define RAPI_PARAM_In_Float(x) , float x
#define RAPI_PARAM_In_Double(x) , double x
#define RAPI_PARAM_Out_Int(x) , int32_t *x
#define RAPI_PARAM_Out_Float(x) , float *x
#define RAPI_PARAM_Out_Double(x) , double *x
#define RAPI_PARAM_Out_Text(x) , char *x, int32_t x##Length
