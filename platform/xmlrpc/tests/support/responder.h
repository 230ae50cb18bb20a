// Starts the local XML-RPC responder (xmlrpc_responder.py) for a test on a free loopback port,
// with its scenario and log files in a temporary folder of its own; stops it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "testing/port_server.h"

namespace xmlrpc::testing {

class Responder {
 public:
  Responder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xmlrpc-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    server_ = std::make_unique<testing_support::PortServer>(
        std::vector<std::string>{"/usr/bin/python3", XMLRPC_RESPONDER, Scenario(), Log()});
    port_ = server_->Port();
  }
  ~Responder() {
    server_.reset();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  bool Running() const { return port_ > 0; }
  // "127.0.0.1:<port>", the host part of an endpoint.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path = "/RPC2") const { return "http://" + Host() + path; }
  // The scenario, as JSON text.
  void SetScenario(const std::string& json) const { std::ofstream(Scenario()) << json; }
  // Every call so far, one JSON line each.
  std::string Calls() const {
    std::ifstream in(Log());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string Scenario() const { return folder_ + "/scenario.json"; }
  std::string Log() const { return folder_ + "/calls.log"; }

  std::string folder_;
  std::unique_ptr<testing_support::PortServer> server_;
  int port_ = 0;
};

}  // namespace xmlrpc::testing
