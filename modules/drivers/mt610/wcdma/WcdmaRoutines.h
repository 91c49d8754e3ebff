#pragma once
// The WCDMA and HSDPA operations that set up the cell and its channels, register and attach the UE
// and read what it reports (WcdmaOperations.cpp); their routines are MT610 members (WcdmaCell.cpp,
// WcdmaRegistration.cpp).
#include <string>
#include <vector>

#include "TechnologyRoutines.h"

// A random cell identity from 1 to 65536 other than the current one; at most limit when limit > 0
// (WcdmaCell.cpp; the TD-SCDMA cell draws its identities the same way).
int drawIdentity(int current, int limit);

// The network set-up steps that the WCDMA, HSDPA and TD-SCDMA cells share (WcdmaCell.cpp).
namespace cellsetup {
// The automatic coupling's "Initialize" progress at position; nothing outside an automatic coupling.
void initializeProgress(MT610& m, int position);
// Sends a new location area code (at most 65535) and cell identity (at most cidLimit when above 0),
// each other than the test set's current one, so the phone registers again. system is the command
// word of the cell ("WCDMA", "TDSCdma").
void drawCellIdentity(MT610& m, const std::string& system, int cidLimit);
// Names the technology the end of the test preloads, unless one is named already.
void fillPreload(MT610& m, const char* system);
}  // namespace cellsetup

#define MT610_WCDMA_ROUTINE(op, ...)                               \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };

MT610_WCDMA_ROUTINE(WCDMA_WcdmaType, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_HsdpaType, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_SetChannel, std::string& arg)
MT610_WCDMA_ROUTINE(WCDMA_configCh, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_Registration, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_Registration_2, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_Audio, std::vector<std::string>& args, std::vector<std::string>& results,
                    std::vector<std::string>& audioArgs, void* handle)
MT610_WCDMA_ROUTINE(WCDMA_MsInfo, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_Rscp, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_Rmc, std::string& arg, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_HsdpaAttach, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_HsdpaDetach, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_ROUTINE(WCDMA_imsi, std::string& arg)
#undef MT610_WCDMA_ROUTINE
