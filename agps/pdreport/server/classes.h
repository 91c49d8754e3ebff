#pragma once
// The creators of the six report classes, one per class's source file.
#include "platform/com/com.h"

namespace pdreport {

com::Module& module();

com::HRESULT createPilotPhasePerformance(const com::IID& iid, void** object);
com::HRESULT createPilotPhaseProtocol(const com::IID& iid, void** object);
com::HRESULT createPseudorangePerformance(const com::IID& iid, void** object);
com::HRESULT createPseudorangeProtocol(const com::IID& iid, void** object);
com::HRESULT createLocationRespPerformance(const com::IID& iid, void** object);
com::HRESULT createLocationRespProtocol(const com::IID& iid, void** object);

}  // namespace pdreport
