#pragma once
// The calls of the download agent that need libcurl and OpenSSL. They live in a library of their
// own (libtalvir_netcalls.so, beside the program's other libraries) that the agent loads on its
// first transfer or check, so that the program starts without loading curl, OpenSSL and their
// dependencies. Plain C types only: the two sides are built apart and meet through dlsym.
#include <cstddef>
#include <cstdint>

extern "C" {

// One transfer: the URL, the account and proxy (empty texts and port 0: none), and the receiver.
struct TalvirUrlRequest {
  const char* url;
  const char* user;
  const char* password;
  const char* proxy;
  long proxyPort;
  const char* proxyUser;
  const char* proxyPassword;
  // Takes received bytes; returning fewer than given ends the transfer as failed.
  size_t (*onData)(const char* data, size_t bytes, void* context);
  // Reports the progress (total 0: unknown); nonzero ends the transfer as aborted.
  int (*onProgress)(int64_t total, int64_t done, void* context);
  // How long the next wait for the network may last, in milliseconds; null: a second.
  int (*waitSliceMs)(void* context);
  // Asked after every wait for the network, whatever it brought; nonzero ends the transfer as
  // aborted. Null: not asked.
  int (*afterWait)(void* context);
  void* context;
};

enum { kTalvirUrlDone = 0, kTalvirUrlAborted = 1, kTalvirUrlFailed = 2, kTalvirUrlNoSession = 3 };

// Runs the transfer; on kTalvirUrlFailed the reason is in error (always terminated).
using TalvirFetchUrl = int (*)(const TalvirUrlRequest* request, char* error, size_t errorSize);
// SHA-256 of what the descriptor reads to its end (a regular file the readers' opener opened) into
// digest (32 bytes): 1, or 0 when it cannot be read. afterChunk (null: not asked) is asked after
// every chunk read; nonzero ends the reading (-1).
using TalvirSha256Fd = int (*)(int fd, unsigned char* digest, int (*afterChunk)(void* context), void* context);
// 1 when signature (64 bytes) is an Ed25519 signature of data under key (32 bytes).
using TalvirVerifyEd25519 = int (*)(const unsigned char* data, size_t size, const unsigned char* signature,
                                    const unsigned char* key);
}

namespace platform::download {
constexpr const char* kNetCallsLibrary = "libtalvir_netcalls.so";
}
