// The update tests' host: a fake App over a temporary application and class folder, the real
// activity object of the helper library, and a local HTTP responder started per fixture.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/helpers.h"
#include "qvfsl/qvfsl.h"
#include "com/registry.h"
#include "testing/fake.h"
#include "testing/temp_dir.h"

namespace qvbase_test {

using testing_support::Fake;

// python3's http.server over `folder`, on a free port.
class Responder {
 public:
  explicit Responder(const std::string& folder) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execlp("python3", "python3", QVBASE_RESPONDER, folder.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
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
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// App with AppDir, ClassDir, Flags, Proxy, Shell, Utils.FileSystem (a new file-system library
// at every read), Updates.DownloadManifest (answers
// `manifest`), AccessRights, Version and CreateObject of the activity.
struct UpdateHost {
  testing_support::TempDir root;
  std::filesystem::path appDir = root.path() / "app", classDir = root.path() / "class", served = root.path() / "served";
  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  std::string manifest;

  UpdateHost() {
    std::filesystem::create_directories(appDir);
    std::filesystem::create_directories(classDir);
    std::filesystem::create_directories(served);
    app->Set("AppDir", com::Variant(appDir.string()));
    app->Set("ClassDir", com::Variant(classDir.string()));
    app->Set("Flags", com::Variant(std::string("|")));
    app->Set("AccessRights", com::Variant(std::int32_t{8}));
    app->Set("Version", com::Variant(std::string("1.12.0.7")));
    app->Child("Proxy")->Set("UseProxySettings", com::Variant(false));
    app->Child("Updates")->On("DownloadManifest", [this](std::span<com::Variant>) { return com::Variant(manifest); });
    static const bool registered = [] {
      helpers::RegisterHelperClasses(com::ClassRegistry::Instance());
      qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    app->Child("Utils")->On("FileSystem", [](std::span<com::Variant>) {
      com::ComPtr<com::IUnknown> made;
      com::ClassRegistry::Instance().CreateInstance("QVFSL.FileSystemLib", made);
      return com::Variant(made.As<com::IDispatch>().get());
    });
    app->On("CreateObject", [](std::span<com::Variant> args) {
      com::ComPtr<com::IUnknown> made;
      com::ClassRegistry::Instance().CreateInstance(args[0].Deref().ToDisplayString(), made);
      return com::Variant(made.As<com::IDispatch>().get());
    });
  }
  com::Variant App() const { return testing_support::V(app); }
};

}  // namespace qvbase_test
