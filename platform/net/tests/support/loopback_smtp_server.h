// A scripted SMTP server on 127.0.0.1 with an ephemeral port, for tests of mail sending: it
// may offer STARTTLS or speak TLS from the first byte (with the certificate it is given),
// takes AUTH PLAIN for one user, refuses one recipient when told to, and records every
// session: commands (the login's payload left out), TLS, the login, envelope and message.
// One connection at a time; a client that stalls is cut off after five seconds.
#pragma once

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"

namespace testsupport {

struct SmtpScript {
  bool offerStartTls = false;  // EHLO lists STARTTLS (without it STARTTLS is refused)
  bool implicitTls = false;    // TLS from the first byte (smtps)
  std::string certPem, keyPem;  // the server's certificate for either
  std::string user, password;   // AUTH PLAIN offered and accepted for these; empty: no AUTH
  std::string refuseRecipient;  // RCPT TO this address answers 550

  // A server with the certificate `certPem`/`keyPem`, offering STARTTLS or speaking TLS from
  // the start, and the login `user` when given.
  static SmtpScript WithTls(const std::string& certPem, const std::string& keyPem, bool startTls,
                            std::string user = {}, std::string password = {}) {
    SmtpScript s;
    s.offerStartTls = startTls;
    s.implicitTls = !startTls;
    s.certPem = certPem;
    s.keyPem = keyPem;
    s.user = std::move(user);
    s.password = std::move(password);
    return s;
  }
};

struct SmtpSession {
  bool tls = false;
  std::vector<std::string> commands;
  std::string authUser, authPassword;  // as the client sent them
  bool authenticated = false;
  std::string mailFrom;
  std::vector<std::string> recipients;
  std::string data;  // the message, dot-stuffing undone, CR LF line ends
  bool delivered = false;
};

class LoopbackSmtpServer {
 public:
  explicit LoopbackSmtpServer(SmtpScript script) : script_(std::move(script)) {
    if (!script_.certPem.empty()) ctx_ = MakeContext();
    listen_ = LoopbackServer::BindLoopback(&port_);
    listen(listen_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackSmtpServer() {
    stop_ = true;
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    thread_.join();
    if (ctx_) SSL_CTX_free(ctx_);
  }

  int port() const { return port_; }
  // The sessions so far; waits for a connection that is still open to end first, so that a
  // client that has finished finds its session recorded.
  std::vector<SmtpSession> Sessions() const {
    while (active_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(mutex_);
    return sessions_;
  }

 private:
  struct Peer {
    int fd;
    SSL* ssl = nullptr;
    std::string buffer;
    ~Peer() {
      if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
      }
    }
    bool ReadLine(std::string& line) {
      for (;;) {
        if (auto eol = buffer.find("\r\n"); eol != std::string::npos) {
          line = buffer.substr(0, eol);
          buffer.erase(0, eol + 2);
          return true;
        }
        char chunk[4096];
        const int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : static_cast<int>(recv(fd, chunk, sizeof chunk, 0));
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
    }
    void Write(const std::string& text) {
      if (ssl) SSL_write(ssl, text.data(), static_cast<int>(text.size()));
      else send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
    bool StartTls(SSL_CTX* ctx) {
      ssl = SSL_new(ctx);
      SSL_set_fd(ssl, fd);
      buffer.clear();
      return SSL_accept(ssl) == 1;
    }
  };

  SSL_CTX* MakeContext() const {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    BIO* certBio = BIO_new_mem_buf(script_.certPem.data(), static_cast<int>(script_.certPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    BIO* keyBio = BIO_new_mem_buf(script_.keyPem.data(), static_cast<int>(script_.keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    return ctx;
  }

  static std::string FromBase64(const std::string& in) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : in) {
      const std::size_t v = kAlphabet.find(c);
      if (v == std::string::npos) continue;
      bits = (bits << 6) | static_cast<unsigned>(v);
      if ((count += 6) >= 8) {
        count -= 8;
        out += static_cast<char>((bits >> count) & 0xFF);
      }
    }
    return out;
  }

  void Serve() {
    while (!stop_) {
      const int c = accept(listen_, nullptr, nullptr);
      if (c < 0) continue;
      active_ = true;
      timeval limit{5, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      SmtpSession session;
      {
        Peer peer{c, nullptr, {}};
        Handle(peer, session);
      }
      close(c);
      {
        std::lock_guard lock(mutex_);
        sessions_.push_back(std::move(session));
      }
      active_ = false;
    }
  }

  void Handle(Peer& peer, SmtpSession& s) {
    if (script_.implicitTls) {
      if (!peer.StartTls(ctx_)) return;
      s.tls = true;
    }
    peer.Write("220 loopback ESMTP ready\r\n");
    std::string line;
    while (peer.ReadLine(line)) {
      std::string upper = line;
      for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
      s.commands.push_back(upper.starts_with("AUTH") ? "AUTH" : line);
      if (upper.starts_with("EHLO") || upper.starts_with("HELO")) {
        std::string reply = "250-loopback\r\n";
        if (script_.offerStartTls && !s.tls) reply += "250-STARTTLS\r\n";
        if (!script_.user.empty()) reply += "250-AUTH PLAIN\r\n";
        peer.Write(reply + "250 8BITMIME\r\n");
      } else if (upper == "STARTTLS") {
        if (!script_.offerStartTls || s.tls) {
          peer.Write("502 5.5.1 STARTTLS not offered\r\n");
          continue;
        }
        peer.Write("220 2.0.0 go ahead\r\n");
        if (!peer.StartTls(ctx_)) return;
        s.tls = true;
      } else if (upper.starts_with("AUTH PLAIN")) {
        std::string payload = line.size() > 11 ? line.substr(11) : std::string();
        if (payload.empty()) {
          peer.Write("334 \r\n");
          if (!peer.ReadLine(payload)) return;
        }
        const std::string plain = FromBase64(payload);
        const std::size_t a = plain.find('\0'), b = plain.find('\0', a + 1);
        if (a != std::string::npos && b != std::string::npos) {
          s.authUser = plain.substr(a + 1, b - a - 1);
          s.authPassword = plain.substr(b + 1);
        }
        s.authenticated = s.authUser == script_.user && s.authPassword == script_.password;
        peer.Write(s.authenticated ? "235 2.7.0 Authentication successful\r\n"
                                   : "535 5.7.8 Authentication credentials invalid\r\n");
      } else if (upper.starts_with("MAIL FROM:")) {
        if (!script_.user.empty() && !s.authenticated) {
          peer.Write("530 5.7.0 Authentication required\r\n");
          continue;
        }
        s.mailFrom = line.substr(10);
        peer.Write("250 2.1.0 Ok\r\n");
      } else if (upper.starts_with("RCPT TO:")) {
        const std::string to = line.substr(8);
        if (!script_.refuseRecipient.empty() && to.find(script_.refuseRecipient) != std::string::npos) {
          peer.Write("550 5.1.1 <" + script_.refuseRecipient + ">: Recipient address rejected\r\n");
          continue;
        }
        s.recipients.push_back(to);
        peer.Write("250 2.1.5 Ok\r\n");
      } else if (upper == "DATA") {
        peer.Write("354 End data with <CR><LF>.<CR><LF>\r\n");
        std::string data;
        while (peer.ReadLine(line) && line != ".") {
          data += (line.starts_with("..") ? line.substr(1) : line) + "\r\n";
        }
        s.data = std::move(data);
        s.delivered = true;
        peer.Write("250 2.0.0 Ok: queued\r\n");
      } else if (upper == "QUIT") {
        peer.Write("221 2.0.0 Bye\r\n");
        return;
      } else if (upper == "RSET" || upper == "NOOP") {
        peer.Write("250 2.0.0 Ok\r\n");
      } else {
        peer.Write("502 5.5.2 Error: command not recognized\r\n");
      }
    }
  }

  SmtpScript script_;
  SSL_CTX* ctx_ = nullptr;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> active_{false};  // a connection is being served
  mutable std::mutex mutex_;
  std::vector<SmtpSession> sessions_;
  std::thread thread_;
};

}  // namespace testsupport
