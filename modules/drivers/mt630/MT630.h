#pragma once
#include <string>

#include "MT610.h"

// The T630's profile (T630Profile.cpp).
const ProductProfile& t630Profile();

// The T630 test set: the T610 family's product object under the T630's profile and rows. It offers
// GSM, GPRS, EDGE, WCDMA and TD-SCDMA; its own routines are those the T610 does not have.
class MT630 : public MT610 {
 public:
  MT630();
  MT630(const MT630&) = default;
  MT630& operator=(const MT630&) = default;

  // The T630 measures no TD-SCDMA coupling and finds no TD-SCDMA coupler position: both only tell
  // the operator; the spectrum emission mask does nothing. None of them needs a transport.
  void CPL_TDSCDMA_measTdscdma(std::string& text) override;
  bool CPL_TDSCDMA_positionFinder(std::string arg) override;
  void TDSCDMA_Sem(std::string arg, vs& results) override;

  // The GSM attach: the operator switches the phone on, the test set's attach state is polled
  // once a second for up to the time-out (120 s unless the step gives one).
  void GSM_Attach(vs args, vs& results) override;
  // The timing advance is not measured: the step only connects. The phone information also serves
  // a TD-SCDMA phone.
  void GSM_mesTadv(vs& results) override;
  void GSM_msInfo(vs& results) override;
  void svGSMAttach(int timeOut, vs& results);

  // The GSM bit error rate by class (mask: 1 Class II, 2 Class Ib, 4 Class Ia; 0 all), one repeat
  // when Class Ib reads above the Class II limit.
  void GSM_rberAll(int value, vs& results) override;
  void svMeasureBer(int mask, vs& results);

  // The EGPRS adjacent channel power at -400 and +400 kHz: the modulation spectrum averaged
  // ("AVG") or the switching transients at their maximum ("MAX").
  void EDGE_AcpmEgprs(vs args, vs& results) override;
  void svMeasureAcpmEgprs(const std::string& mode, int count, vs& results);

  // The T630 measures no WCDMA spectrum emission mask: the step only connects.
  void WCDMA_Sem(std::string arg, vs& results) override;
};
