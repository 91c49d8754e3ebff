#pragma once
#include "MT650.h"

// The T660's profile (T660Profile.cpp).
const ProductProfile& t660Profile();

// The T660: a GSM-only test set of the band-prefix family. It differs from the T650 by its rows
// (Model650Rows, ProductProfile): no GPRS, "*IDN?" as the only option check, one level ceiling and
// the paired level commands, the DCS/PCS channel parity and its own texts.
class MT660 : public MT650 {
 public:
  MT660();
};
