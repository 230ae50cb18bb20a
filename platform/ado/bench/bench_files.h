// The database files a benchmark makes: removed when the program ends, with what the provider
// leaves beside them (the presence roster, write-ahead log and journal), so runs of `make bench`
// do not pile up files in the temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ado_bench {

inline void RemoveAtExit(const std::string& path) {
  static std::vector<std::string> files;
  if (files.empty())
    std::atexit([] {
      std::error_code ec;
      for (const auto& f : files)
        for (const char* suffix : {"", ".presence", "-wal", "-shm", "-journal"}) std::filesystem::remove(f + suffix, ec);
    });
  files.push_back(path);
}

}  // namespace ado_bench
