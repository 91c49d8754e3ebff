#pragma once
// The GPS interface proxy's class as the main program uses it: created by class identifier, it
// connects the GPS simulator and the test set's GPS data pipe, runs position sessions and cleans
// up. Every argument is passed by reference; a failed call returns an error result.
#include <cstdint>
#include <string>

#include "platform/com/com.h"

namespace agps {

constexpr com::CLSID CLSID_GpsProxyMain = com::makeGuid("8A312E7A-973B-42F3-8955-C290F1C47E2A");

class _GpsProxyMain : public com::IDispatch {
 public:
  static constexpr com::IID iid = com::makeGuid("0EC0AEE3-4D95-4430-86BD-BDFE3CD0891B");

  // Status 4 when the system started.
  virtual com::HRESULT InitailiseAGPSSystem(std::string* simulatorIp, std::string* dataPipeIp, int32_t* dataPipePort,
                                            double* cableLoss, int16_t* debugLevel, int16_t* status) = 0;
  // result VARIANT_TRUE when the session delivered a position; the five values are filled.
  virtual com::HRESULT EstablishAGPSSession(double* calcLatitude, double* calcLongitude, double* trueLatitude,
                                            double* trueLongitude, double* mobileCNo, com::VARIANT_BOOL* result) = 0;
  // result VARIANT_TRUE on success.
  virtual com::HRESULT DeInitailiseAGPSSystem(com::VARIANT_BOOL* result) = 0;

 protected:
  ~_GpsProxyMain() = default;
};

}  // namespace agps
