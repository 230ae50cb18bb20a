// A one-page HTTP server for the desktop tests, standing in for a remote site: the page is
// served at Url(), and the requests for it are kept for tests of what the browser sent.
// It is the network layer's loopback test server with one route.
#pragma once

#include <string>

#include "loopback_server.h"

namespace gtk::testing {

class TinyServer {
 public:
  explicit TinyServer(std::string page) {
    server_.On(kPath, {200, "OK", std::move(page), {{"Content-Type", "text/html"}}});
  }
  // How many times the page was asked for.
  int hits() const {
    int n = 0;
    for (const auto& r : server_.Requests()) n += r.path == kPath;
    return n;
  }
  // The head of the last request for the page, as sent (with its closing blank line).
  std::string LastRequest() const {
    auto requests = server_.Requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
      if (it->path == kPath) return it->head + "\r\n\r\n";
    return {};
  }
  std::string Url() const { return server_.Url(kPath); }

 private:
  static constexpr const char* kPath = "/page.html";
  testsupport::LoopbackServer server_;
};

}  // namespace gtk::testing
