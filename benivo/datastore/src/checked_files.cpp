// The files found sound in this run (see checked_files.h).
#include "checked_files.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace benivo::datastore {

namespace {

namespace fs = std::filesystem;

// Remembers, per canonical path, the size and change time a file had when found sound, for the
// life of the process and under one mutex. A file counts as known only while a fresh stamp equals
// the remembered one.
struct Stamp {
  std::uintmax_t size = 0;
  fs::file_time_type changed;
  bool operator==(const Stamp&) const = default;
};

// Gives nothing when either value cannot be read; such a file is neither known nor remembered.
std::optional<Stamp> StampOf(const std::string& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  const fs::file_time_type changed = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return Stamp{size, changed};
}

std::string Canonical(const std::string& file) {
  std::error_code ec;
  // Brings different spellings of one path to one key. If that fails, the name serves as given.
  const fs::path path = fs::weakly_canonical(file, ec);
  return ec ? file : path.string();
}

struct Known {
  std::mutex guard;
  std::map<std::string, Stamp> files;
};

Known& TheKnown() {
  static Known known;
  return known;
}

}  // namespace

bool KnownSound(const std::string& file) {
  const std::optional<Stamp> now = StampOf(file);
  if (!now) return false;
  Known& known = TheKnown();
  std::lock_guard lock(known.guard);
  const auto found = known.files.find(Canonical(file));
  return found != known.files.end() && found->second == *now;
}

void RememberSound(const std::string& file) {
  const std::optional<Stamp> now = StampOf(file);
  if (!now) return;
  Known& known = TheKnown();
  std::lock_guard lock(known.guard);
  known.files[Canonical(file)] = *now;
}

}  // namespace benivo::datastore
