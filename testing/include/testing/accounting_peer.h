// The accounting package's stand-in for a test: the request processors registered under
// their ProgIDs, the processor's settings pointed at a private socket in a temporary folder,
// and the responder program (`qbxmlrp-responder` of the app folder) started there as a child
// process, with its data folder and secrets key in the same temporary folder. `Control`
// steers the responder through its control channel; `Restart` ends and starts it again
// on the same data. Header-only; the including target links platform_qbxmlrp and platform_win.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "com/registry.h"
#include "qbxmlrp/RequestProcessor.h"
#include "qbxmlrp/channel.h"
#include "qbxmlrp/classes.h"
#include "qbxmlrp/settings.h"
#include "testing/temp_dir.h"
#include "win/registry.h"

namespace testing_support {

class AccountingPeer {
 public:
  struct Options {
    std::optional<std::filesystem::path> company;  // opened by the package at start
    bool onDemand = false;                         // as if a processor had started it
    bool start = true;                             // start the responder now
  };

  AccountingPeer(std::string appFolder, Options options) : app_(std::move(appFolder)), options_(options) {
    std::filesystem::create_directories(dir_ / "config");
    run_ = (dir_ / "run").string();
    ::mkdir(run_.c_str(), 0700);
    socket_ = run_ + "/responder.sock";
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "data-home").c_str(), 1);
    previous_ = win::GetRegistryLocations();
    win::SetRegistryLocations({(dir_ / "config" / "registry").string(), (dir_ / "registry.machine").string()});
    SetDword("StartResponder", 0);
    SetText("ResponderSocket", socket_);
    SetText("ResponderProgram", app_ + "/qbxmlrp-responder");
    qbxmlrp::RegisterQbxmlrpClasses(com::ClassRegistry::Instance());
    if (options_.start) Start();
  }
  explicit AccountingPeer(std::string appFolder) : AccountingPeer(std::move(appFolder), Options{}) {}
  ~AccountingPeer() {
    Stop();
    win::SetRegistryLocations(previous_);
  }

  void Start() {
    std::vector<std::string> args{app_ + "/qbxmlrp-responder", "--socket", socket_, "--data", (dir_ / "data").string(),
                                  "--seed", app_ + "/qbxmlrp/company-seed.xml", "--control"};
    if (options_.company) args.insert(args.end(), {"--company", options_.company->string()});
    if (options_.onDemand) args.push_back("--on-demand");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    for (int i = 0; i < 400; ++i) {
      int fd = qbxmlrp::ConnectTo(socket_);
      if (fd >= 0) {
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("the responder did not start");
  }

  // A company file made from the seed by the responder program.
  std::filesystem::path MakeCompany(const std::string& name) {
    const std::string path = (dir_ / name).string();
    const std::string command = "'" + app_ + "/qbxmlrp-responder' --new-company '" + path + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make " + path);
    return path;
  }

  void Stop() {
    control_.reset();
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  void Restart() {
    Stop();
    Start();
  }

  // One control call; the answer's fields after "OK".
  std::vector<std::string> Control(const std::vector<std::string>& fields) {
    if (!control_ || !control_->Connected()) {
      control_ = com::MakeObject<qbxmlrp::RequestProcessor>();
      control_->OpenConnection("control", "control");
    }
    return control_->Control(fields);
  }

  void SetDword(const std::string& name, unsigned value) {
    win::ScopedKey key;
    win::RegCreateKeyEx(win::HKEY_CURRENT_USER, qbxmlrp::kSettingsKey, win::KEY_WRITE, key.Out(), nullptr);
    win::RegSetDword(key.Get(), name, value);
  }
  void SetText(const std::string& name, const std::string& value) {
    win::ScopedKey key;
    win::RegCreateKeyEx(win::HKEY_CURRENT_USER, qbxmlrp::kSettingsKey, win::KEY_WRITE, key.Out(), nullptr);
    win::RegSetString(key.Get(), name, value);
  }

  const std::filesystem::path& dir() const { return dir_.path(); }
  std::filesystem::path DefaultCompany() const { return dir_ / "data" / "Company.sqlite"; }
  const std::string& socket() const { return socket_; }
  const std::string& app() const { return app_; }
  pid_t pid() const { return pid_; }

 private:
  std::string app_;
  Options options_;
  TempDir dir_;
  std::string run_, socket_;
  pid_t pid_ = -1;
  win::RegistryLocations previous_;
  com::ComPtr<qbxmlrp::RequestProcessor> control_;
};

}  // namespace testing_support
