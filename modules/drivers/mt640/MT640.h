#pragma once
#include <string>
#include <vector>

#include "DriverCore.h"
#include "TechnologyInterfaces.h"

// The T640's profile (T640Profile.cpp).
const ProductProfile& t640Profile();

// The T640 test set (and the T645, T690 and T695, which answer in its dialect): the driver core
// with the CDMA and AMPS interfaces. Its CDMA and AMPS operations run their routines
// (T640Routines.h); an operation whose routine is still to come reports itself as not available.
class MT640 : public DriverCore, public CDMATechnology, public AMPSTechnology {
 public:
  MT640();
  MT640(const MT640&) = default;
  MT640& operator=(const MT640&) = default;
  ~MT640() override;

  // The product, COMMON, CDMA and AMPS interfaces by the selected technology; else null.
  void* getModuleReference() override;

  // ---- Technology interfaces (TechnologyOps.h) ----
#define MT640_DECLARE_OP(name, pattern) TECH_RESULT_##pattern name TECH_PARAMS_##pattern override;
  TECHNOLOGY_OPS_CDMA(MT640_DECLARE_OP)
  TECHNOLOGY_OPS_AMPS(MT640_DECLARE_OP)
#undef MT640_DECLARE_OP

  // ---- COMMON operations of the T640's own ----
  // The reset: the call processing off, then "*RST"; every failure, the transport's included,
  // becomes a product-module exception.
  void svReset() override;
  // "Test finished" switches the call processing off and ends the run (the stamps before it are
  // taken without a transport).
  void COMMON_timeStamp(std::string stamp, vs& results) override;
  // The phone's entry in the phone database: its model, record and picture; the IMEI is taken as
  // given (no check digit computed) and the coupler position is always shown.
  std::bitset<86> svGetMobileDbEntry(std::string imei) override;
  // The end of the run sets the first network of the run up again (CDMA only).
  void COMMON_getLocal(vs args) override;

  // ---- Routines of the CDMA steps (their word defaults applied) that come with the CDMA
  // signalling; until then each reports itself as not available. ----
  void evCdmaRegisterMobile(int timeout, int retry, vs& results);
  void evCdmaCallByBS(const std::string& printSwitch, const std::string& number, const std::string& timeout,
                      vs& results);
  void evCdmaMeasFer(const std::string& word, const vs& args, int pollLimit, vs& results);
};
