// Starts the local FTP server of tests/ftp_server.py (pyftpdlib) on a free loopback port for
// one user ("ada", password "secret") with `home` as the home folder, logging its commands to
// `log`; stops it when it goes. Port() is 0 when python3-pyftpdlib is missing.
#pragma once

#include <string>

#include "testing/port_server.h"

namespace qvfsl::testing {

class FtpServer : public testing_support::PortServer {
 public:
  FtpServer(const std::string& home, const std::string& log)
      : PortServer({"/usr/bin/python3", QVFSL_FTP_SERVER, home, log}, true) {}
};

}  // namespace qvfsl::testing
