// The donor classes' calls into the host (see Host.h).
#include "Host.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "com/late.h"
#include "com/registry.h"
#include "procedures/accessors.h"

namespace donors::host {

com::ComPtr<com::IDispatch> App() { return benivo::RequireApplication(); }

com::Variant Document() { return com::Get(App(), "Document"); }

void ErrorUnexpected(const std::string& message, const com::Variant& code) {
  com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, code);
}

void ReportManageError(std::string_view member, const com::ComError& error) {
  ErrorUnexpected("DonorManage:" + std::string(member) + ":" + error.description());
}

std::int32_t DocumentType() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32(); }

com::ComPtr<com::IDispatch> CreateManager(std::string_view progId) { return com::CreateObject(progId); }

namespace {

struct PrivateFolder {
  std::string path;
  ~PrivateFolder() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // leaving files behind at exit is no failure
  }
};

PrivateFolder& Folder() {
  static PrivateFolder folder;
  return folder;
}

}  // namespace

std::string PrivateTempFolder() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  auto& folder = Folder();
  if (folder.path.empty() || !std::filesystem::is_directory(folder.path)) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string pattern = base + "/benivo-donors-" + std::to_string(::getuid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))  // mode 0700: only this user
      com::Raise(1717, "Donor", "Could not make a private temporary folder in " + base + ".");
    folder.path = pattern;
  }
  return folder.path;
}

std::string NewPrivateTempFile(const std::string& seed, const std::string& extension) {
  std::string suffix = extension.empty() ? std::string() : "." + extension;
  std::string pattern = PrivateTempFolder() + "/" + seed + "XXXXXX" + suffix;
  int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) com::Raise(1717, "Donor", "Could not get temporary file name.");
  ::close(fd);
  return pattern;
}

}  // namespace donors::host
