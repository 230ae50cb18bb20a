// A one-page HTTP server for the desktop tests, standing in for a remote site: every request
// gets the same page, and the last request is kept for tests of what the browser sent.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gtk::testing {

// A one-page HTTP server on 127.0.0.1, standing in for a remote site.
class TinyServer {
 public:
  explicit TinyServer(std::string page) : body_(std::move(page)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 4);
    thread_ = std::thread([this] {
      for (;;) {
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0 || stop_) { if (c >= 0) close(c); return; }
        char buf[4096];
        ssize_t n = read(c, buf, sizeof buf);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (n > 0) request_.assign(buf, std::size_t(n));
        }
        const std::string& body = body_;
        std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        (void)!write(c, reply.data(), reply.size());
        close(c);
        ++hits_;
      }
    });
  }
  ~TinyServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int hits() const { return hits_; }
  // The head of the last request (its first 4 KB).
  std::string LastRequest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/page.html"; }

 private:
  std::string body_;
  mutable std::mutex mutex_;
  std::string request_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> hits_{0};
  std::thread thread_;
};

}  // namespace gtk::testing
