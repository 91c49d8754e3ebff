#pragma once
#include <cstddef>
#include <functional>
#include <string>

// The link between a product module and one instrument. Objects are created by a transport
// plug-in's getInstance and live until the process ends; they are never deleted through this
// interface, so it has no virtual destructor. The operations keep their order: it is the layout
// every plug-in is built against.
class TransportInterface {
 public:
  virtual std::string getParameterValue(std::string name) = 0;
  virtual void setParameterValue(std::string name, std::string value) = 0;
  virtual void setParameter(std::string name, std::string value, std::string type) = 0;
  virtual std::string getParameterType(std::string name) = 0;
  virtual int loadSettings() = 0;
  virtual int saveSettings() = 0;
  virtual int connect_() = 0;
  virtual int disconnect() = 0;
  virtual void sendSCPICmd(std::string command, bool readReply) = 0;
  virtual std::string sendSCPIAsk(std::string command) = 0;
  virtual std::string receiveMessage() = 0;
  virtual std::string getTransportVersion() = 0;
  virtual std::string getTransportName() = 0;
  virtual void SetTimeOut(int count) = 0;

  // Serial link: return after one read of the port instead of waiting for a line end.
  bool stopRead = false;
  // True from a successful connect_ until disconnect.
  bool connected = false;
  // Told by the link once the command handed to sendSCPICmd or sendSCPIAsk has gone out whole,
  // before its reply is read (lineSent): the driver's trace names a line then, never one that a
  // Stop, a Cancel or a failed write kept from the test set. Set by the caller around one exchange.
  std::function<void()> whenLineSent;
  void lineSent() {
    if (whenLineSent) whenLineSent();
  }

  // Transport objects are allocated through this function (ModuleObjects.cpp), so that leak reports
  // can tell the objects kept on purpose from everything else.
  static void* operator new(std::size_t size);
  static void operator delete(void* object) noexcept;
};

// Every transport plug-in exports this under its plain name; each call creates a new object.
extern "C" typedef TransportInterface* (*TransportGetInstance)();
