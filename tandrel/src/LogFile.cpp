#include "tandrel/LogFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "com/dispatch.h"
#include "com/error.h"

namespace tandrel {

namespace {

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

void LogFile::SetLogPath(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  if (cut == std::string::npos) com::Raise(9, "LogFile", "Subscript out of range");
  std::string folder = path.substr(0, cut);
  for (auto& c : folder)
    if (c == '\\') c = '/';
  const std::string file = folder + "/" + path.substr(cut + 1);
  ::mkdir(folder.c_str(), 0755);  // only the last folder; an error is no matter
  // A file that cannot be made is found out by the first entry, which then writes nothing.
  if (!std::filesystem::exists(file)) std::ofstream(file, std::ios::app);
  logPath_ = file;
}

com::Variant LogFile::Clear() {
  if (!logPath_.empty()) std::ofstream(logPath_, std::ios::app);
  return {};
}

void LogFile::LogEntry(std::int32_t StatusCode, const std::string& Description) {
  if (logPath_.empty()) return;
  {
    std::ofstream out(logPath_, std::ios::app | std::ios::binary);
    if (!out) return;
    out << Now() << '\t' << StatusCode << '\t' << Source << '\t' << Description << "\r\n";
    if (!out.flush()) return;
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(logPath_, error);
  // Thousands with their fraction: one byte past the limit is enough.
  if (!error && static_cast<double>(size) / 1000.0 > MaxKB) {
    const std::string old = logPath_ + "-old";
    std::remove(old.c_str());
    std::rename(logPath_.c_str(), old.c_str());
  }
}

const com::DispatchTable& LogFile::Table() const {
  using L = LogFile;
  static const auto table = com::DispatchTable::Build<L>("LogFile")
                                .Property("MaxKB", &L::GetMaxKB, &L::PutMaxKB)
                                .Property("Source", &L::GetSource, &L::PutSource)
                                .Property("LogPath", &L::LogPath, &L::SetLogPath)
                                .Method("Clear", &L::Clear)
                                .Method("LogEntry", &L::LogEntry)
                                .Done();
  return table;
}

}  // namespace tandrel
