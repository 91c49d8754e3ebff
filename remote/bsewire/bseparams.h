#pragma once
// How a row of bseexports.def turns into a prototype: the handle a row takes first, the shared kinds,
// and bsewire's own two kinds (a trace and a new result handle).
#include "rapiexportkinds.h"

#define BSE_HANDLE_PARAM_Connection int32_t handle
#define BSE_HANDLE_PARAM_Result int32_t resultHandle

#define RAPI_PARAM_Out_Trace(n) , double *pxAxis, double *pyAxis, int32_t n
#define RAPI_PARAM_Out_ResultHandle(x) , int32_t *x
