#pragma once
// A small HTTP/1.0 file server on an ephemeral loopback port: GET <path> answers the file below
// its root folder (200 with Content-Length) or 404. One thread per connection, closed after the
// answer. For cancel tests a hold makes every answer stop after a number of body bytes until
// released or the server stops; with a trickle the rest then follows one byte per interval.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class HttpFileServer {
 public:
  explicit HttpFileServer(std::string root);
  ~HttpFileServer();
  HttpFileServer(const HttpFileServer&) = delete;
  HttpFileServer& operator=(const HttpFileServer&) = delete;

  uint16_t port() const;
  std::string url() const;  // "http://127.0.0.1:<port>/"
  // Answers send only this many body bytes until release() (negative: no hold).
  void holdAfter(long bytes);
  // After the held bytes, one byte every intervalMs (0: wait for release).
  void trickle(int intervalMs);
  void release();
  // Waits (up to timeoutMs) until an answer is held; true when one is.
  bool waitHeld(int timeoutMs);
  // The request paths received so far.
  std::vector<std::string> requests() const;
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
