// Port settings through termios2, which takes any baud rate (14400, 56000, 128000, 256000 have
// no B-constant). Kept apart from <termios.h>, whose definitions clash with the kernel's.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include "platform/serial/serial.h"

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace platform::serial {

namespace {
// The rate's B-constant, or BOTHER for a rate that has none.
unsigned speedCode(int rate) {
  static const struct {
    int rate;
    unsigned code;
  } kCodes[] = {{110, B110},       {300, B300},       {600, B600},       {1200, B1200},    {2400, B2400},
                {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},  {57600, B57600},
                {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const auto& c : kCodes) {
    if (c.rate == rate) return c.code;
  }
  return BOTHER;
}
}  // namespace

bool getState2(int fd, PortState* state) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  state->baudRate = static_cast<int>(t.c_ospeed);
  state->xonXoff = (t.c_iflag & IXON) != 0;
  state->rtsCts = (t.c_cflag & CRTSCTS) != 0;
  state->xonChar = static_cast<char>(t.c_cc[VSTART]);
  state->xoffChar = static_cast<char>(t.c_cc[VSTOP]);
  return true;
}

bool setState2(int fd, const PortState& state) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag = IGNBRK;  // binary: no parity check, no CR/LF translation, no stripping
  if (state.xonXoff) t.c_iflag |= IXON | IXOFF;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag &= ~(CBAUD | CBAUDEX | CSIZE | PARENB | CSTOPB | CRTSCTS | (CBAUD << IBSHIFT));
  const unsigned code = speedCode(state.baudRate);
  t.c_cflag |= CS8 | CREAD | CLOCAL | code | (code << IBSHIFT);
  if (state.rtsCts) t.c_cflag |= CRTSCTS;
  t.c_ispeed = t.c_ospeed = static_cast<unsigned>(state.baudRate);
  t.c_cc[VSTART] = static_cast<cc_t>(state.xonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(state.xoffChar);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace platform::serial
