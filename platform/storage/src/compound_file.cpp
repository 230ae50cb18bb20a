/*
 * Writes a compound file with one stream through libgsf, and reads the root's streams of such a
 * file back. Writing keeps a fixed order: a temporary file beside the target, the caller's bytes,
 * closing from the stream outwards, MarkFreeDirectoryEntries on the closed file, and the rename
 * last. Once the temporary file exists, each failed return goes through one lambda that deletes
 * it. Reading reports failure by exception, not by Status.
 */
#include "storage/compound_file.h"

#include "free_entries.h"

#include <gsf/gsf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace storage {
namespace {

// Drops one reference and does not destroy outright: an object lives on while libgsf still holds a
// reference of its own.
struct GObjectRelease {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Owned = std::unique_ptr<T, GObjectRelease>;

// Takes over the error and frees it, so the caller must not touch it afterwards. A null error
// gives the fallback text.
std::string ErrorText(GError* e) {
  std::string s = e && e->message ? e->message : "unknown error";
  if (e) g_error_free(e);
  return s;
}

}  // namespace

Status WriteSingleStreamFile(const std::filesystem::path& target, std::string_view streamName,
                             const std::function<void(const StreamSink&)>& produce) {
  std::error_code ec;
  // A bare file name has no parent path, so the current directory stands in. The temporary file
  // has to share the target's folder because a rename cannot cross file systems.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, ec))
    return {false, "The folder " + folder.string() + " does not exist.", ENOENT};
  if (std::filesystem::is_directory(target, ec))
    return {false, target.string() + " is a folder.", EISDIR};
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the chosen letters over the six X in place, so it needs a writable buffer with
  // its own terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    // Saved first, because building the message may itself change errno.
    const int error = errno;
    return {false, "Could not create a file in " + folder.string() + ": " + std::strerror(error) + ".", error};
  }
  // The file gets the permissions a newly created one would have, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  const std::string temp(name.data());
  // The removal's own error is dropped so that the first reason reaches the caller. libgsf may
  // still have the file open here; POSIX lets an open file be unlinked.
  auto fail = [&](const std::string& why, int error = 0) -> Status {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return {false, why, error};
  };

  GError* err = nullptr;
  Owned<GsfOutput> file(gsf_output_stdio_new(temp.c_str(), &err));
  if (!file) return fail("Could not write " + target.string() + ": " + ErrorText(err) + ".");
  Owned<GsfOutfile> ole(gsf_outfile_msole_new(file.get()));
  if (!ole) return fail("Could not write " + target.string() + ".");
  Owned<GsfOutput> stream(gsf_outfile_new_child(ole.get(), std::string(streamName).c_str(), FALSE));
  if (!stream) return fail("Could not write " + target.string() + ".");
  // The sink returns nothing, so the producer does not learn of a failed write. Later bytes are
  // dropped, and the flag turns into a failed status after closing.
  bool writeFailed = false;
  try {
    produce([&](std::span<const std::uint8_t> bytes) {
      if (writeFailed || bytes.empty()) return;
      if (!gsf_output_write(stream.get(), bytes.size(), bytes.data())) writeFailed = true;
    });
  } catch (const std::exception& e) {
    // The results of closing do not matter here, since the file is deleted next.
    gsf_output_close(stream.get());
    gsf_output_close(GSF_OUTPUT(ole.get()));
    if (!gsf_output_is_closed(file.get())) gsf_output_close(file.get());
    return fail(e.what());
  }
  // The stream has to close before its container, which writes the directory and sector tables
  // when it closes.
  const bool closed = gsf_output_close(stream.get()) && gsf_output_close(GSF_OUTPUT(ole.get()));
  // Closing the container closes the file under it.
  const bool fileClosed =
      (gsf_output_is_closed(file.get()) || gsf_output_close(file.get())) && !gsf_output_error(file.get());
  if (writeFailed || !closed || !fileClosed) return fail("Could not write " + target.string() + " completely (is the disk full?).");
  // This has to follow the close, as the directory is not on disk before, and precede the rename,
  // so that a failure leaves the old target alone.
  if (std::string why; !MarkFreeDirectoryEntries(temp, why))
    return fail("Could not write " + target.string() + " completely: " + why + ".");
  std::filesystem::rename(temp, target, ec);
  if (ec) return fail("Could not save " + target.string() + ": " + ec.message() + ".", ec.value());
  return {true, {}};
}

std::vector<StreamEntry> ReadStreams(const std::filesystem::path& path) {
  GError* err = nullptr;
  Owned<GsfInput> file(gsf_input_stdio_new(path.c_str(), &err));
  if (!file) throw std::runtime_error("Cannot open " + path.string() + ": " + ErrorText(err));
  Owned<GsfInfile> ole(gsf_infile_msole_new(file.get(), &err));
  if (!ole) throw std::runtime_error(path.string() + " is not a compound file: " + ErrorText(err));
  std::vector<StreamEntry> out;
  const int n = gsf_infile_num_children(ole.get());
  for (int i = 0; i < n; ++i) {
    Owned<GsfInput> child(gsf_infile_child_by_index(ole.get(), i));
    StreamEntry e{gsf_infile_name_by_index(ole.get(), i), {}};
    const gsf_off_t size = gsf_input_size(child.get());
    e.bytes.resize(static_cast<std::size_t>(size));
    // An empty stream skips the read and keeps its empty string. Passing a buffer makes libgsf
    // copy the bytes straight into the entry.
    if (size > 0 && !gsf_input_read(child.get(), static_cast<std::size_t>(size), reinterpret_cast<guint8*>(e.bytes.data())))
      throw std::runtime_error("Cannot read the stream " + e.name);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace storage
