#pragma once
// How a row of bseexports.def turns into a prototype: the handle a row takes first and the C
// parameters of each kind, each with its leading comma.
#include "rapiforeach.h"

#define BSE_HANDLE_PARAM_Connection int32_t handle
#define BSE_HANDLE_PARAM_Result int32_t resultHandle

#define BSE_PARAM(kind) BSE_PARAM_##kind
#define BSE_PARAM_In_Text(x) , const char *x, int32_t x##Length
#define BSE_PARAM_In_Int(x) , int32_t x
#define BSE_PARAM_In_Float(x) , float x
#define BSE_PARAM_In_Double(x) , double x
#define BSE_PARAM_Out_Int(x) , int32_t *x
#define BSE_PARAM_Out_Float(x) , float *x
#define BSE_PARAM_Out_Double(x) , double *x
#define BSE_PARAM_Out_Text(x) , char *x, int32_t x##Length
#define BSE_PARAM_Out_Trace(n) , double *pxAxis, double *pyAxis, int32_t n
#define BSE_PARAM_Out_ResultHandle(x) , int32_t *x
