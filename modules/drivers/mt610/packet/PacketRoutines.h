#pragma once
// The GPRS and EDGE operations that set the channels, BCCH and identity, start and stop the test
// mode, run the GPRS transmitter and spectrum measurements, set up and attach EGPRS, read the EGPRS
// mobile information (PacketOperations.cpp) and hand an EGPRS connection over to the other band
// pair (EdgeWorldHandover.cpp).
#include <string>
#include <vector>

#include "TechnologyRoutines.h"

#define MT610_PACKET_ROUTINE(op, ...)                              \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };

MT610_PACKET_ROUTINE(GPRS_SetChannel, std::string& arg)
MT610_PACKET_ROUTINE(GPRS_SetBCCH, std::string& arg)
MT610_PACKET_ROUTINE(GPRS_TxAllUsf, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(GPRS_Acpm, std::vector<std::string>& args, int offsetMask, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(GPRS_Imsi, std::string& arg)
MT610_PACKET_ROUTINE(GPRS_StartGprsTest, std::string& multislot, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(GPRS_StopGprsTest, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(EDGE_EgprsType, std::string& band, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(EDGE_SetChannel, std::string& arg)
MT610_PACKET_ROUTINE(EDGE_SetBcch, std::string& arg)
MT610_PACKET_ROUTINE(EDGE_Imsi, std::string& arg)
MT610_PACKET_ROUTINE(EDGE_EgprsAttach, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(EDGE_EgprsMsInfoAll, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(EDGE_StartEgprsTest, std::string& multislot, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(EDGE_StopEgprsTest, std::vector<std::string>& results)
MT610_PACKET_ROUTINE(EDGE_Worldhandover, std::vector<std::string>& args, std::vector<std::string>& results)
#undef MT610_PACKET_ROUTINE
