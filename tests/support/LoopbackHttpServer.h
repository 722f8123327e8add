// A small HTTP server on 127.0.0.1 for tests that download: it answers the paths it was given,
// "404 Not Found" with an HTML page for any other, records every request path, and can hold the
// answers to a path until the test releases them (a server that accepts and then stays silent).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kw::test {

class LoopbackHttpServer {
 public:
  // Listens on a free port of 127.0.0.1 at once.
  LoopbackHttpServer();
  // Releases held answers, stops listening and waits for every connection to end.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:PORT", without a trailing "/".
  std::string Root() const;
  // Answers GET path (as it stands in the request line, "/a.jpg") with body and status.
  void Serve(const std::string& path, const std::string& body, int status = 200);
  // Requests for path wait, unanswered, until ReleaseHeld.
  void Hold(const std::string& path);
  void ReleaseHeld();
  // Stops listening: later connections are refused, as by a server that is down.
  void Stop();

  // The request paths in the order they arrived.
  std::vector<std::string> Requests() const;
  // Waits until count requests have arrived; false when they have not within timeoutMs.
  bool WaitForRequests(std::size_t count, int timeoutMs) const;

 private:
  struct Answer {
    int status = 200;
    std::string body;
  };
  void AcceptLoop();
  void Handle(std::uintptr_t connection);

  std::uintptr_t listener_;
  int port_ = 0;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> held_;
  bool holding_released_ = false;
  std::vector<std::string> requests_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace kw::test
