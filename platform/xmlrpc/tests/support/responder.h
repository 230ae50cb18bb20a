// Starts the local XML-RPC responder (xmlrpc_responder.py) for a test on a free loopback port,
// with its scenario and log files in a temporary folder of its own; stops it at the end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace xmlrpc::testing {

class Responder {
 public:
  Responder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xmlrpc-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"/usr/bin/python3", XMLRPC_RESPONDER, Scenario(), Log()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    port_ = line.empty() ? 0 : std::stoi(line);
  }
  ~Responder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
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
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace xmlrpc::testing
