// t790sim: the simulated T790 remote-call server as a program, for trying a client by hand.
//   t790sim [--port N] [--lowest N] [--highest N] [--handshake none] [--reply NAME:ARGS:RESULT]...
// With "--handshake none" it speaks the text protocol of the older clients (tddmeter, sgenctl).
// Prints the port it listens on, then every call it answers; ends when standard input closes.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "t790sim.h"

int main(int argc, char** argv) {
  uint16_t port = 0;
  t790sim::Handshake handshake;
  struct Scripted {
    std::string name;
    int args;
    int result;
  };
  std::vector<Scripted> replies;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      std::fprintf(stderr, "t790sim: %s needs a value\n", option.c_str());
      return 2;
    }
    ++i;
    if (option == "--port") {
      port = static_cast<uint16_t>(std::atoi(value));
    } else if (option == "--lowest") {
      handshake.lowest = static_cast<uint16_t>(std::atoi(value));
    } else if (option == "--highest") {
      handshake.highest = static_cast<uint16_t>(std::atoi(value));
    } else if (option == "--handshake") {
      handshake.none = std::strcmp(value, "none") == 0;
    } else if (option == "--reply") {
      std::string text = value;
      size_t first = text.find(':');
      size_t second = text.find(':', first == std::string::npos ? first : first + 1);
      if (first == std::string::npos || second == std::string::npos) {
        std::fprintf(stderr, "t790sim: --reply wants NAME:ARGS:RESULT\n");
        return 2;
      }
      replies.push_back({text.substr(0, first), std::atoi(text.substr(first + 1, second - first - 1).c_str()),
                         std::atoi(text.substr(second + 1).c_str())});
    } else {
      std::fprintf(stderr, "t790sim: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  t790sim::T790Server server(port);
  server.setHandshake(handshake);
  for (const Scripted& reply : replies) server.onCall(reply.name, reply.args, t790sim::Reply::result(reply.result));
  std::printf("t790sim listening on 127.0.0.1:%u\n", server.port());
  std::fflush(stdout);
  size_t shown = 0;
  auto showCalls = [&] {
    auto calls = server.calls();
    for (; shown < calls.size(); ++shown) {
      const auto& call = calls[shown];
      std::printf("connection %d protocol %d: %s", call.connection, call.protocol, call.name.c_str());
      for (const auto& arg : call.args) std::printf(" (%s)", t790sim::describe(arg).c_str());
      for (const auto& item : call.argBytes) {
        if (call.protocol == 1) std::printf(" %s", item.c_str());
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  };
  for (;;) {
    showCalls();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 200) > 0) {
      char scratch[256];
      if (read(STDIN_FILENO, scratch, sizeof scratch) <= 0) break;
    }
  }
  showCalls();
  return 0;
}
