#include "BasicException.h"

// code is left unset by the default constructors: every creator sets it before the throw.
BasicException::BasicException() : code(0) {}
BasicException::~BasicException() = default;

ProductModuleException::ProductModuleException() = default;
ProductModuleException::~ProductModuleException() = default;

TransportException::TransportException() = default;
TransportException::~TransportException() = default;

std::string transportExceptionMessage(int code) {
  static const char* const kDropped = "TCP/IP connection dropped";
  static const char* const kSettings =
      "TransportsSettings.xml is missing or invalid, Reinstalling the application can resolve the problem";
  switch (code) {
    case 10000: return "Error initializing TCP/IP communication";
    case 10001: return "Device communication error";
    case 10002: return "Unknown error has occured";
    case 10003: return kSettings;
    case 10004: return kSettings;
    case 10005: return "Device not responding";
    case 10035: return "Ressource temporary inexistant";
    case 10036: return "Operation in progress";
    case 10040: return "Message too long";
    case 10050: return "Please check your network connection";
    case 10052: return "Connection dropped, Trying to reset connection";
    case 10053: return "Connection aborted ";
    case 10057: return kDropped;
    case 10058: return kDropped;
    case 10060: return "Device not responding, it may be not existing on the network or busy or turned Off";
    case 10061: return "Connection refused. Check the destination port";
    case 10070: return "Device on used COM port not available";
    case 10071: return "Can't read COM port settings for modification";
    case 10072: return "Can't modify COM port settings";
    case 10073: return "USB/RS232 communication error";
    case 10074: return "USB/RS232 communication errror";
    case 10075: return "Error closing COM port";
    case 10076: return "Device not responding";
    case 10200: return "GPIB connection error";
    case 10201: return "GPIB write error";
    case 10202: return "GPIB read error";
    default: return "Unknown Exception";
  }
}
