// The FTP control connection and its passive data connections, over plain sockets.
#include "net/ftp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace net {
namespace {

bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

bool SendAll(int fd, const char* data, std::size_t size, std::chrono::milliseconds timeout) {
  while (size > 0) {
    if (!WaitFor(fd, POLLOUT, timeout)) return false;
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int FtpSession::ConnectTo(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd >= 0) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

std::shared_ptr<FtpSession> FtpSession::Open(const FtpLogin& login, FtpReply& failure) {
  std::shared_ptr<FtpSession> s(new FtpSession);
  s->timeout_ = login.timeout;
  const bool gateway = !login.proxyHost.empty();
  std::string error;
  s->fd_ = s->ConnectTo(gateway ? login.proxyHost : login.host, gateway ? login.proxyPort : login.port, error);
  if (s->fd_ < 0) {
    failure = {0, error + "\r\n"};
    return nullptr;
  }
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  char address[INET6_ADDRSTRLEN] = {};
  if (::getpeername(s->fd_, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
    if (peer.ss_family == AF_INET)
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, address, sizeof address);
    else
      ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, address, sizeof address);
  }
  s->peer_ = address;
  auto fail = [&]() -> std::shared_ptr<FtpSession> {
    failure = s->reply_;
    return nullptr;
  };
  if (!s->ReadReply() || s->reply_.code != 220) return fail();
  auto logIn = [&](const std::string& user, const std::string& password) {
    if (!s->Command("USER " + user)) return false;
    if (s->reply_.code == 331 && !s->Command("PASS " + password)) return false;
    return s->reply_.code == 230 || s->reply_.code == 202;
  };
  if (gateway && !login.proxyUser.empty() && !logIn(login.proxyUser, login.proxyPassword)) return fail();
  std::string user = login.user;
  if (gateway) user += login.userDelimiter + login.host + login.portDelimiter + std::to_string(login.port);
  if (!logIn(user, login.password)) return fail();
  if (!s->Command("TYPE I")) return fail();
  return s;
}

FtpSession::~FtpSession() {
  if (fd_ >= 0) {
    static constexpr char kQuit[] = "QUIT\r\n";
    SendAll(fd_, kQuit, sizeof kQuit - 1, std::chrono::milliseconds(1000));
    ::close(fd_);
  }
}

void FtpSession::Broken(std::string_view why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  in_.clear();
  reply_ = {421, "421 " + std::string(why) + "\r\n"};
}

bool FtpSession::ReadReply() {
  reply_ = {};
  std::string first;
  for (;;) {
    std::size_t eol;
    while ((eol = in_.find('\n')) == std::string::npos) {
      if (fd_ < 0 || !WaitFor(fd_, POLLIN, timeout_)) {
        Broken("The server did not answer.");
        return false;
      }
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A server that says goodbye (421) and hangs up leaves its last line here.
        const bool hadText = !reply_.text.empty();
        const std::string said = reply_.text;
        Broken("The connection was closed by the server.");
        if (hadText) reply_.text = said + reply_.text;
        return false;
      }
      in_.append(buffer, static_cast<std::size_t>(n));
    }
    std::string line = in_.substr(0, eol);
    in_.erase(0, eol + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    reply_.text += line + "\r\n";
    if (first.empty()) {
      first = line;
      if (line.size() < 3) continue;
    }
    // A reply ends on the line that starts with its code and a space.
    if (line.size() >= 4 && line.compare(0, 3, first, 0, 3) == 0 && line[3] == ' ') break;
    if (first.size() >= 4 && first[3] != '-' && line == first) break;
  }
  reply_.code = std::atoi(first.substr(0, 3).c_str());
  if (reply_.code == 421) {
    const std::string said = reply_.text;
    Broken("The connection was closed by the server.");
    reply_.text = said;
  }
  return true;
}

bool FtpSession::Command(std::string_view line) {
  if (fd_ < 0) {
    Broken("The connection is closed.");
    return false;
  }
  std::string out(line);
  out += "\r\n";
  if (!SendAll(fd_, out.data(), out.size(), timeout_)) {
    Broken("The connection was closed by the server.");
    return false;
  }
  return ReadReply() && reply_.Positive();
}

bool FtpSession::SetType(bool ascii) {
  if (ascii == ascii_) return true;
  if (!Command(ascii ? "TYPE A" : "TYPE I")) return false;
  ascii_ = ascii;
  return true;
}

std::unique_ptr<FtpData> FtpSession::OpenData(std::string_view command) {
  if (!Command("PASV") || reply_.code != 227) return nullptr;
  const auto open = reply_.text.find('(');
  unsigned h[4], p[2];
  if (open == std::string::npos ||
      std::sscanf(reply_.text.c_str() + open + 1, "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) != 6) {
    reply_ = {500, "500 The server's passive address could not be read.\r\n"};
    return nullptr;
  }
  std::string error;
  const int fd = ConnectTo(peer_, static_cast<int>(p[0] * 256 + p[1]), error);
  if (fd < 0) {
    reply_ = {425, "425 Can't open data connection: " + error + "\r\n"};
    return nullptr;
  }
  std::unique_ptr<FtpData> data(new FtpData(shared_from_this(), fd));
  if (!Command(command) || (reply_.code != 125 && reply_.code != 150)) {
    data->finished_ = true;
    ::close(fd);
    data->fd_ = -1;
    return nullptr;
  }
  ++transfers_;
  return data;
}

bool FtpSession::Listing(std::string_view command, std::string& text) {
  text.clear();
  auto data = OpenData(command);
  if (!data) return false;
  char buffer[16384];
  long n;
  while ((n = data->Read(buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return data->Finish() && n == 0;
}

FtpData::~FtpData() {
  if (!finished_) Finish();
}

long FtpData::Read(std::span<char> out) {
  if (fd_ < 0) return 0;
  for (;;) {
    if (!WaitFor(fd_, POLLIN, session_->timeout_)) {
      broken_ = true;
      return -1;
    }
    const ssize_t n = ::recv(fd_, out.data(), out.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      broken_ = true;
      return -1;
    }
    if (n == 0) ended_ = true;
    moved_ += static_cast<std::size_t>(n);
    return static_cast<long>(n);
  }
}

bool FtpData::Write(std::span<const char> data) {
  if (fd_ < 0) return false;
  if (!SendAll(fd_, data.data(), data.size(), session_->timeout_)) {
    broken_ = true;
    return false;
  }
  moved_ += data.size();
  return true;
}

bool FtpData::Finish() {
  if (finished_) return positive_;
  finished_ = true;
  --session_->transfers_;
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_WR);
    ::close(fd_);
    fd_ = -1;
  }
  positive_ = session_->ReadReply() && session_->reply_.Positive();
  return positive_;
}

}  // namespace net
