/*
 * Runs a server across threads. The constructor binds a loopback socket on a system-chosen port
 * and starts AcceptLoop, which starts one Handle thread per connection. Handle reads the request
 * head, records its path, waits while that path is held, then replies with the stored answer or a
 * 404 page and closes. One mutex guards the answers, held paths, requests and thread list, and one
 * condition variable wakes both waiting tests and held handlers. The destructor releases holds,
 * closes the listener and joins every thread.
 */
#include "support/LoopbackHttpServer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace kw::test {

namespace {

// Created once as a function-local static in the constructor, so Winsock starts on first use and
// is cleaned up at process exit.
struct WinsockSession {
  WinsockSession() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  }
  ~WinsockSession() { WSACleanup(); }
};

// Any status without its own case gets the reason "Status".
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// The request line's path: "GET /a.jpg HTTP/1.1" -> "/a.jpg".
std::string RequestPath(const std::string& request) {
  // A request line without a space gives an empty path, and one without a second space gives the
  // rest of the line.
  const auto first = request.find(' ');
  if (first == std::string::npos) return {};
  const auto second = request.find(' ', first + 1);
  return request.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// send may take only part of the data, so the loop continues from what was sent; an error ends it
// quietly.
void SendAll(SOCKET socket, const std::string& data) {
  for (size_t sent = 0; sent < data.size();) {
    const int n = send(socket, data.data() + sent, static_cast<int>(data.size() - sent), 0);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  static WinsockSession session;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a port, which getsockname then reads back into address.
  address.sin_port = 0;  // any free port
  int size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(listener, 16) != 0) {
    closesocket(listener);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  listener_ = listener;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread(&LoopbackHttpServer::AcceptLoop, this);
}

// Releasing first lets held handlers finish. Closing the listener ends AcceptLoop, and joining the
// acceptor before the connections ensures connections_ no longer grows while it is walked.
LoopbackHttpServer::~LoopbackHttpServer() {
  ReleaseHeld();
  Stop();
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
}

std::string LoopbackHttpServer::Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpServer::Serve(const std::string& path, const std::string& body, int status) {
  std::lock_guard guard(lock_);
  answers_[path] = Answer{status, body};
}

void LoopbackHttpServer::Hold(const std::string& path) {
  std::lock_guard guard(lock_);
  held_.push_back(path);
  // The flag is reset, so a hold placed after ReleaseHeld waits again. Paths are never removed
  // from held_.
  holding_released_ = false;
}

void LoopbackHttpServer::ReleaseHeld() {
  {
    std::lock_guard guard(lock_);
    holding_released_ = true;
  }
  changed_.notify_all();
}

void LoopbackHttpServer::Stop() {
  std::lock_guard guard(lock_);
  if (listener_ == INVALID_SOCKET) return;
  closesocket(listener_);  // the pending accept fails and the loop ends
  listener_ = INVALID_SOCKET;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count, int timeoutMs) const {
  std::unique_lock guard(lock_);
  // The predicate is checked first, so requests that already arrived count and the call returns
  // true at once.
  return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::AcceptLoop() {
  SOCKET listener;
  {
    std::lock_guard guard(lock_);
    listener = listener_;
  }
  for (;;) {
    const SOCKET connection = accept(listener, nullptr, nullptr);
    // This fails once Stop closes the listener, which ends the thread.
    if (connection == INVALID_SOCKET) return;
    std::lock_guard guard(lock_);
    connections_.emplace_back(&LoopbackHttpServer::Handle, this, connection);
  }
}

void LoopbackHttpServer::Handle(std::uintptr_t socketValue) {
  const SOCKET connection = socketValue;
  std::string request;
  char buffer[4096];
  // Reads only up to the blank line ending the head, or 64 KiB; any body is ignored.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  const std::string path = RequestPath(request);
  Answer answer{404, "<html><head><title>Error response</title></head><body><h1>404 Not Found</h1>"
                     "<p>Nothing matches the given URI.</p></body></html>\n"};
  {
    std::unique_lock guard(lock_);
    requests_.push_back(path);
    // Waiters are notified before a possible hold, so WaitForRequests sees a held request while it
    // is still unanswered.
    changed_.notify_all();
    if (std::find(held_.begin(), held_.end(), path) != held_.end())
      changed_.wait(guard, [this] { return holding_released_; });
    // The answer is looked up after the hold ends, so a Serve made during the hold takes effect.
    if (const auto found = answers_.find(path); found != answers_.end()) answer = found->second;
  }
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) + "\r\n";
  head += answer.status == 404 ? "Content-Type: text/html\r\n" : "Content-Type: application/octet-stream\r\n";
  head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
  SendAll(connection, head + answer.body);
  shutdown(connection, SD_SEND);
  closesocket(connection);
}

}  // namespace kw::test
