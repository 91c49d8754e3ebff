#pragma once
#include <string>

#include "MT610.h"

// The T620's profile (T620Profile.cpp).
const ProductProfile& t620Profile();

// The T620 test set: the T610 family's product object under the T620's profile and rows, with the
// T620's own option check and time stamp.
class MT620 : public MT610 {
 public:
  MT620();

  // The model text comes from the first "*OPT?" item; the TD-SCDMA option is not read.
  void svCheckOption() override;
  // "Test finished" switches the coupling compensation off first; every caption needs a transport.
  void COMMON_timeStamp(std::string eventName, vs& results) override;
};
