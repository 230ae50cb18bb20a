// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests that need a real
// peer: each path answers a scripted response (possibly cut short or delayed), and every
// request is recorded. One connection at a time; "Connection: close" after each answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Serves scripted answers to a test from a background thread. The constructor binds and listens
// before it starts the thread, so clients can connect once the object exists. Serve takes
// connections in turn, and Handle reads a request, records it and sends the answer stored for its
// path. On and Requests may be called while the thread runs, because routes_ and requests_ are
// touched only under mutex_.
struct ScriptedResponse {
  int status = 200;
  std::string reason = "OK";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  long sendOnly = -1;  // >= 0: close after this many body bytes (Content-Length stays full)
  std::chrono::milliseconds delay{0};  // before answering
};

struct RecordedRequest {
  std::string method, path, head, body;
};

class LoopbackServer {
 public:
  LoopbackServer() {
    listen_ = BindLoopback(&port_);
    listen(listen_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    // The flag is set first, so that when accept fails after the shutdown the loop in Serve ends
    // instead of trying again.
    stop_ = true;
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    // The thread uses the members, so it must end before they are destroyed; a request in progress
    // is finished first, its delay included.
    thread_.join();
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void On(const std::string& path, ScriptedResponse r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }
  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // A loopback port with nothing listening: connecting is refused.
  static int ClosedPort() {
    int port = 0;
    close(BindLoopback(&port));
    return port;
  }

  // A socket bound to 127.0.0.1 on a port the system picks.
  static int BindLoopback(int* port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    // The port in addr was left at zero, which asks the system for a free one, so the number has
    // to be read back.
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return s;
  }

 private:
  void Serve() {
    while (!stop_) {
      int c = accept(listen_, nullptr, nullptr);
      if (c < 0) continue;
      Handle(c);
      close(c);
    }
  }

  void Handle(int c) {
    std::string data;
    char buf[4096];
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      data.append(buf, static_cast<std::size_t>(n));
    }
    RecordedRequest req;
    req.head = data.substr(0, headEnd);
    std::size_t sp = req.head.find(' ');
    req.method = req.head.substr(0, sp);
    // The target lies between the first two spaces: in "GET /a?b HTTP/1.1" they are at 3 and 8,
    // which leaves the four characters "/a?b".
    req.path = req.head.substr(sp + 1, req.head.find(' ', sp + 1) - sp - 1);
    std::size_t length = 0;
    for (const char* key : {"Content-Length:", "content-length:"})
      if (auto p = req.head.find(key); p != std::string::npos)
        length = std::stoul(req.head.substr(p + std::strlen(key)));
    // The reads above may have gone past the blank line, so the body starts with what is already
    // there.
    req.body = data.substr(headEnd + 4);
    while (req.body.size() < length) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.body.append(buf, static_cast<std::size_t>(n));
    }
    ScriptedResponse r;
    {
      std::lock_guard lock(mutex_);
      // Recording comes before the answer, so a client that has its answer finds its request in
      // Requests. The lock is dropped before the delay and does not hold up the test.
      requests_.push_back(req);
      // Routes are looked up without the query, while the recorded path keeps it.
      std::string route = req.path.substr(0, req.path.find('?'));
      auto it = routes_.find(route);
      if (it == routes_.end()) r = ScriptedResponse{404, "Not Found", "", {}};
      else r = it->second;
    }
    if (r.delay.count()) std::this_thread::sleep_for(r.delay);
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
    // The full size is announced even for a cut answer: with a body of 10 bytes and sendOnly 4,
    // the client is promised 10 and gets 4 before the close.
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += r.sendOnly >= 0 ? r.body.substr(0, static_cast<std::size_t>(r.sendOnly)) : r.body;
    // With MSG_NOSIGNAL, a client that has already hung up causes a failed send, not a SIGPIPE
    // that would end the test process.
    send(c, out.data(), out.size(), MSG_NOSIGNAL);
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedResponse> routes_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace testsupport
