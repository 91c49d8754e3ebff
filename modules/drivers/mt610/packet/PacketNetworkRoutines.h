#pragma once
// The GPRS and EDGE operations that set up the GPRS network, attach and detach the phone, configure
// the multislot channel and levels (PacketNetwork.cpp) and run the block error rate with USF
// (PacketBler.cpp).
#include <string>
#include <vector>

#include "TechnologyRoutines.h"

#define MT610_PACKET_NETWORK_ROUTINE(op, ...)                      \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };

MT610_PACKET_NETWORK_ROUTINE(GPRS_GprsType, int band, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(GPRS_ConfigGprsChannel, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(GPRS_GprsAttach, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(GPRS_GprsDetach, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(EDGE_ConfigEgprsCh, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(EDGE_EgprsDetach, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(GPRS_StartBlerUsf, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(GPRS_BlerUsf, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(GPRS_StopBlerUsf, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(EDGE_StartBlerUsf, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(EDGE_BlerUsf, std::vector<std::string>& results)
MT610_PACKET_NETWORK_ROUTINE(EDGE_StopBlerUsf, std::vector<std::string>& results)
#undef MT610_PACKET_NETWORK_ROUTINE
