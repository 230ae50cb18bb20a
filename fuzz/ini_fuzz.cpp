// An INI file of outside bytes, read as the host reads its configuration: every section's
// names, entries and values. The reader has nothing to refuse: only faults are findings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/profile.h"

namespace {

// The NUL-separated list the profile functions answer, one item at a time.
template <class F>
void EachItem(const std::string& list, F&& f) {
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find('\0', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) f(list.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file =
      (std::filesystem::temp_directory_path() / ("bv-ini-fuzz-" + std::to_string(::getpid()) + ".ini")).string();
  // Registered after the name exists, so it runs while the name still does.
  static const bool removedAtExit = std::atexit([] { std::remove(file.c_str()); }) == 0;
  (void)removedAtExit;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  EachItem(win::GetPrivateProfileSectionNames(65536, file), [&](const std::string& section) {
    (void)win::GetPrivateProfileSection(section, 65536, file);
    EachItem(win::GetPrivateProfileString(section, std::nullopt, "", 65536, file), [&](const std::string& key) {
      (void)win::GetPrivateProfileString(section, key, "none", 1024, file);
      (void)win::GetPrivateProfileInt(section, key, -1, file);
    });
  });
  return 0;
}
