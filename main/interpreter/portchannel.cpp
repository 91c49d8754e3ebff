#include "portchannel.h"

namespace {

// The port's error text as the stop box shows it: at most 99 characters.
std::string boxText(const CPortException& e) {
  char buffer[100];
  e.GetErrorMessage(buffer, sizeof buffer);
  return buffer;
}

}  // namespace

int MapChannelBaudRate(int requested) { return CPort::mapBaudRate(requested); }

PortChannel::~PortChannel() { close(); }

bool PortChannel::write(const std::string& text) { return port_->Write(text) >= 0; }

std::string PortChannel::read(int) {
  std::string answer;
  port_->Read(answer);
  return answer;
}

void PortChannel::close() {
  open_ = false;
  try {
    port_->Close();
  } catch (CPortException* e) {
    delete e;
  }
}

std::unique_ptr<PortChannel> OpenComPortChannel(const StopBox& stopBox, int comPort, int baudRate, bool xonXoff,
                                                bool /*rts*/, int readTimeoutMs) {
  auto port = std::make_unique<CPort>();
  try {
    port->OpenSerial(comPort, baudRate, 8, 0, 0, xonXoff ? 1 : 0, 0, readTimeoutMs);
  } catch (CPortException* e) {
    stopBox(boxText(*e));
    delete e;
    return nullptr;
  }
  return std::make_unique<PortChannel>(std::move(port));
}

std::unique_ptr<PortChannel> OpenTcpChannel(const StopBox& stopBox, const std::string& address, int port) {
  auto link = std::make_unique<CPort>();
  try {
    link->ConnectSocket(address, port);
  } catch (CPortException* e) {
    stopBox(boxText(*e));
    delete e;
    try {
      link->Close();
    } catch (CPortException* closing) {
      delete closing;
    }
    return nullptr;
  } catch (...) {
    stopBox("Unexpected exception");
    return nullptr;
  }
  return std::make_unique<PortChannel>(std::move(link));
}
