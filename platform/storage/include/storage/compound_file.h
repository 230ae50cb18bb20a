// Compound files (the structured-storage container): a file holding named streams in a FAT of
// 512-byte sectors, small streams in the mini stream. Built on libgsf's MS-OLE writer.
//
// A file is written under a temporary name in the target's folder and renamed over the target
// only once complete: a failure at any point leaves an old file at the target as it was and
// no temporary file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace storage {

struct Status {
  bool ok = false;
  std::string message;  // why it failed, for the user
  int error = 0;        // the errno behind the failure, when the system gave one
  explicit operator bool() const noexcept { return ok; }
};

// Appends bytes to the stream being written.
using StreamSink = std::function<void(std::span<const std::uint8_t>)>;

// Writes `target` as a compound file whose only stream, `streamName`, holds what `produce`
// writes into the sink. An exception from `produce` abandons the file (and is answered as a
// failed status with its text).
Status WriteSingleStreamFile(const std::filesystem::path& target, std::string_view streamName,
                             const std::function<void(const StreamSink&)>& produce);

// The names and contents of a compound file's streams in its root (for tests and checks).
struct StreamEntry {
  std::string name;
  std::string bytes;
};
std::vector<StreamEntry> ReadStreams(const std::filesystem::path& file);

}  // namespace storage
