#pragma once

// The one place where tests change the runtime's fixed waits and port pair. The product never sets
// it: every wait and port then stays as the library defines it.
struct RapiTestSeam {
  double waitScale = 1.0;  // multiplies every wait of the runtime (connect, handshake, reply, body)
  int incomingPort = -1;   // 0 or more replaces the library's incoming port (0: any free port)
  int outgoingPort = -1;   // 0 or more replaces the library's outgoing port
};

void setRapiTestSeam(const RapiTestSeam& seam);
RapiTestSeam rapiTestSeam();
// A wait in milliseconds after the seam's scale: at least 1 when positive; 0 and negative unchanged.
int rapiScaledWait(int milliseconds);
