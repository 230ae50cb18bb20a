// Sending a message over SMTP through libcurl: plain, STARTTLS (required, never "if
// offered") or TLS from the first byte (smtps), with a login. Certificates are always
// verified against the system's authorities, or against the file that `caFile` or the
// BENIVO_MAIL_CA_FILE environment variable names; nothing turns verification off. A login
// is never sent over a connection without TLS. Nothing here traces or keeps a password.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "mail/message.h"

namespace mail {

enum class Security {
  None = 0,      // plain SMTP (no login allowed)
  StartTls = 1,  // SMTP, then STARTTLS before anything else; the send fails without it
  Tls = 2,       // SMTPS: TLS from the start
};

// The default port for each mode: 25, 587, 465.
int DefaultPort(Security security);
// Whether `host` can name a server: not empty, without "/", "@", "?", "#", brackets, blanks
// or line breaks (an IPv6 address is written without its brackets).
bool IsServerName(std::string_view host);

struct SmtpServer {
  std::string host;  // a name or an address; an IPv6 address without brackets
  int port = 0;      // 0: the mode's default
  Security security = Security::StartTls;
  std::string userName;  // empty: no login
  std::string password;
  std::string caFile;  // empty: BENIVO_MAIL_CA_FILE when set, else the system's authorities
  std::chrono::seconds timeout{60};  // for connecting, and the longest silence while sending
};

struct SendResult {
  bool sent = false;
  int replyCode = 0;  // the server's last reply code (0 when it never answered)
  std::string error;  // empty when sent; else what failed, with the server's answer
};

// Sends `message` (assembled here) to every recipient. Any refused recipient fails the
// whole send. A message that cannot be assembled, a missing host or a login without TLS
// fails without connecting.
SendResult Send(const SmtpServer& server, const SmtpMessage& message);
// The same for text already assembled.
SendResult SendMime(const SmtpServer& server, const std::string& from,
                    const std::vector<std::string>& recipients, const std::string& mime);

}  // namespace mail
