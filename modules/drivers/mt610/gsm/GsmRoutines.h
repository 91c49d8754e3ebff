#pragma once
// The GSM operations of the GSM interface that set up the network, the channels and the calls, read
// the phone's information and run the world handover (GsmOperations.cpp), and the small text and
// number helpers their routines share (GsmNetwork.cpp, GsmCalls.cpp).
#include <string>
#include <vector>

#include "TechnologyRoutines.h"

namespace gsm {

// The leading decimal integer of a text (an optional sign, then digits), 0 when it starts with
// none; values beyond the int range are clamped.
int leadingInt(const std::string& text);
// A number cut toward zero; not-a-number and values beyond the int range give 0.
int truncated(double value);
// A text as a SCPI string: in double quotes, a double quote inside doubled.
std::string scpiString(const std::string& text);
// The report line of a failed step: two blanks, the item, blanks up to column 61, "FAIL **".
std::string failReportLine(const std::string& item);
// Sleeps through the run hooks and lets the main program handle its messages (Stop button).
void pause(int milliseconds);
// The operator box text stored under key in SpecialUserEntries.ini ("InformationBoxes"), else
// defaultText.
std::string infoBox(const std::string& key, const std::string& defaultText);
// Before a call set up by the network: the first call since the network set-up asks the operator
// to switch the phone on (through the shield box when one is connected) and counts the
// registration; a later one only says to accept the call when the phone alerts.
void announceAlerting(MT610& m);
// An operation that reads its arguments by position refuses a step with fewer of them before
// anything is sent (10101 "<operation> needs <count> arguments").
void requireArguments(MT610& m, const char* operation, const std::vector<std::string>& args, size_t count);

}  // namespace gsm

#define MT610_GSM_ROUTINE(op, ...)                                 \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };

MT610_GSM_ROUTINE(GSM_audio, std::vector<std::string>& args, std::vector<std::string>& results,
                  std::vector<std::string>& audioArgs, void* handle)
MT610_GSM_ROUTINE(GSM_berLoop, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_callByBs, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_callByMs, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_configBsLevel, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_configCh, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_configTchMslevel, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_fastpower, int value, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_fastpowerArray, int value, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_gsmType, std::string& arg, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_imsi, std::string& arg)
MT610_GSM_ROUTINE(GSM_msInfo, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_msInfoAll, int mask, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_setBcch, std::string& arg)
MT610_GSM_ROUTINE(GSM_setChannel, std::string& arg)
MT610_GSM_ROUTINE(GSM_setTadv, std::string& arg, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_setTslot, std::string& arg, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_tchType, std::string& arg, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_termByBs, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_termByMs, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_WorldhandoverPrepare, std::string& band, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_Worldhandover, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_tripleband, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_SendSMS, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_GSM_ROUTINE(GSM_SendSmsAfterTest, std::string& smsClass, std::string& first, std::string& second,
                  std::vector<std::string>& results)
#undef MT610_GSM_ROUTINE
