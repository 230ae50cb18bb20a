// Zip archives through minizip. Writing goes to a temporary copy beside the archive that
// replaces it only when complete; extraction validates every name before writing anything
// and writes each file to a temporary name first, so a damaged entry leaves no half file.
#include "zipfile/archive.h"

#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

#include "com/strings.h"
#include "files/path.h"

namespace zipfile {
namespace fs = std::filesystem;

namespace {

// Adds files to zip archives, lists them, reads single entries and extracts them, throwing
// ZipError on failure. Pack plans all entry names, rejects duplicates, then appends to a temporary
// copy and renames it over the archive. Unpack walks the archive twice, first to check names and
// then to write, and relies on both walks giving the same order. Reading goes through minizip's
// current-entry position, which is state held in the handle: CurrentEntry and the open, read and
// close calls act on whichever entry the last move selected.
constexpr std::size_t kChunk = 1 << 16;
// Bit 11 (0x800) of an entry's flags marks its name as UTF-8; WriteEntry sets it and CurrentEntry
// tests it.
constexpr int kUtf8Flag = 1 << 11;

[[noreturn]] void Fail(ErrorCode code, const std::string& message) { throw ZipError(code, message); }

// The archive could not be written; `why` is the system's reason when there is one.
[[noreturn]] void CannotWrite(const std::string& archive, const std::string& why = {}) {
  Fail(ErrorCode::ArchiveNotWritten, "The archive " + archive + " cannot be written" + (why.empty() ? "." : ": " + why + "."));
}

struct UnzipCloser {
  void operator()(void* f) const noexcept { unzClose(f); }
};
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Deletes a temporary file unless it was kept.
struct TempFile {
  fs::path path;
  bool keep = false;
  // Runs on every way out, exceptions included, so it uses the error_code form of remove, which
  // doesn't throw for a file it can't delete.
  ~TempFile() {
    if (!keep && !path.empty()) {
      std::error_code ec;
      fs::remove(path, ec);
    }
  }
};

// Creates an empty file with a unique hidden name in the target's own folder. Being in the same
// folder keeps the later rename within one file system, where it replaces the target in a single
// step. An empty path means failure, with the reason in errno.
fs::path TempBeside(const fs::path& target) {
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

UnzipHandle OpenForReading(std::string_view archive) {
  const fs::path p = files::NativePath(archive);
  std::error_code ec;
  // Tested before opening, so that a missing file and a file that is no zip archive get different
  // messages. A folder is reported here too.
  if (!fs::is_regular_file(p, ec)) Fail(ErrorCode::ArchiveNotRead, "The archive " + std::string(archive) + " does not exist.");
  UnzipHandle uf(unzOpen64(p.c_str()));
  if (!uf) Fail(ErrorCode::ArchiveNotRead, "The file " + std::string(archive) + " is not a zip archive.");
  return uf;
}

struct RawEntry {
  Entry entry;
  bool symlink = false;
};

// Reads the current entry's header.
RawEntry CurrentEntry(void* uf, std::string_view archive) {
  unz_file_info64 info{};
  // Zip stores a name's length in 16 bits, so 65535 bytes plus a terminator hold the longest one.
  std::array<char, 65536> name{};
  if (unzGetCurrentFileInfo64(uf, &info, name.data(), name.size() - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
    Fail(ErrorCode::ArchiveNotRead, "The archive " + std::string(archive) + " is damaged.");
  RawEntry r;
  // Built from the stored length, not up to the first zero byte, so SafeEntryPath gets to see a
  // zero byte inside a name and can refuse it.
  std::string raw(name.data(), std::min<std::size_t>(info.size_filename, name.size() - 1));
  // Names without the UTF-8 flag are in the writer's code page; Windows tools wrote theirs.
  r.entry.name = (info.flag & kUtf8Flag) || IsAscii(raw) ? raw : com::Cp1252ToUtf8(raw);
  r.entry.size = info.uncompressed_size;
  r.entry.compressedSize = info.compressed_size;
  r.entry.isFolder = !raw.empty() && files::IsSeparator(raw.back());
  const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
  // The high 16 bits hold a file mode only if the entry was made on Unix, host number 3. An
  // attribute value of A1FF0000 hex gives mode 0120777, a symbolic link.
  r.symlink = madeBy == 3 && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
  return r;
}

// Calls f(raw entry) for each entry, in archive order.
template <class F>
void ForEachEntry(void* uf, std::string_view archive, F&& f) {
  int rc = unzGoToFirstFile(uf);
  while (rc == UNZ_OK) {
    f(CurrentEntry(uf, archive));
    rc = unzGoToNextFile(uf);
  }
  // The loop also stops on errors; only the end-of-list code means that every entry was seen.
  if (rc != UNZ_END_OF_LIST_OF_FILE)
    Fail(ErrorCode::ArchiveNotRead, "The archive " + std::string(archive) + " is damaged.");
}

// The entry's date: the file's modification time, or now for a folder entry.
zip_fileinfo InfoFor(const fs::path& file) {
  zip_fileinfo zi{};
  struct stat st {};
  std::time_t when = std::time(nullptr);
  if (!file.empty() && ::stat(file.c_str(), &st) == 0) when = st.st_mtime;
  {
    std::tm tm{};
    // Zip dates carry no time zone, so local time is stored.
    localtime_r(&when, &tm);
    zi.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
    zi.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
    zi.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
    zi.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
    zi.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
    // tm counts years from 1900, so 124 becomes 2024. The month is passed on as it is, since
    // minizip also counts from 0.
    zi.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
  }
  return zi;
}

// What one Pack call adds: archive name → file on disk (empty for a folder entry).
struct PlannedEntry {
  std::string name;
  fs::path file;
};

// Gives either an empty prefix or a clean relative one ending in "/": "\files\sub" becomes
// "files/sub/", and "/" alone means the top level. "." and ".." are refused as BadArgument.
std::string NormalisedPrefix(std::string_view folderInArchive) {
  std::string prefix(folderInArchive);
  std::replace(prefix.begin(), prefix.end(), '\\', '/');
  while (!prefix.empty() && prefix.front() == '/') prefix.erase(0, 1);
  if (prefix.empty()) return prefix;
  if (prefix.back() != '/') prefix += '/';
  const auto safe = SafeEntryPath(prefix);
  if (!safe || safe->empty())
    Fail(ErrorCode::BadArgument, "The folder in the archive \"" + std::string(folderInArchive) + "\" is not usable.");
  return safe->generic_string() + "/";
}

std::vector<PlannedEntry> Plan(const fs::path& source, std::string_view sourceText, bool keepFolderNames,
                               const std::string& prefix) {
  std::error_code ec;
  if (fs::is_regular_file(source, ec)) return {{prefix + source.filename().string(), source}};
  if (!fs::is_directory(source, ec))
    Fail(ErrorCode::SourceNotFound, "The file or folder " + std::string(sourceText) + " does not exist.");

  std::vector<PlannedEntry> out;
  fs::recursive_directory_iterator it(source, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(source);
    if (it->is_directory(ec)) {
      // Only empty folders need an entry of their own; the others are implied by the names of the
      // files in them.
      if (keepFolderNames && fs::is_empty(it->path(), ec)) out.push_back({prefix + rel.generic_string() + "/", {}});
    } else if (it->is_regular_file(ec)) {
      // Without folder names, "a/x.txt" and "b/x.txt" both become "x.txt", which Pack then refuses
      // as a duplicate.
      out.push_back({prefix + (keepFolderNames ? rel.generic_string() : rel.filename().string()), it->path()});
    }
  }
  if (ec) Fail(ErrorCode::SourceNotFound, "The folder " + std::string(sourceText) + " cannot be read: " + ec.message() + ".");
  // Directory order is unspecified; sorting gives the same entry order for the same files.
  std::sort(out.begin(), out.end(), [](const PlannedEntry& a, const PlannedEntry& b) { return a.name < b.name; });
  // A source that yields nothing still leaves its prefix folder in the archive, provided there is
  // a prefix.
  if (out.empty() && !prefix.empty()) out.push_back({prefix, {}});
  return out;
}

void WriteEntry(zipFile zf, const PlannedEntry& e, const std::string& archiveText) {
  const zip_fileinfo zi = InfoFor(e.file);
  std::error_code ec;
  const std::uintmax_t size = e.file.empty() ? 0 : fs::file_size(e.file, ec);
  // The zip64 choice has to be made before any data is written. The value 0xFFFFFFFF itself counts
  // as too large, because the 32-bit size field reserves it as a marker.
  const int zip64 = size >= 0xFFFFFFFFu ? 1 : 0;
  // Negative window bits make zlib write raw deflate data without its own header, as the zip
  // format requires. Folder entries are stored with method 0.
  if (zipOpenNewFileInZip4_64(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                              e.file.empty() ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                              Z_DEFAULT_STRATEGY, nullptr, 0, 0, kUtf8Flag, zip64) != ZIP_OK)
    CannotWrite(archiveText);
  if (!e.file.empty()) {
    FileHandle in(std::fopen(e.file.c_str(), "rb"));
    if (!in) Fail(ErrorCode::SourceNotFound, "The file " + e.file.string() + " cannot be read: " + std::strerror(errno) + ".");
    std::vector<char> buf(kChunk);
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0)
      if (zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(n)) != ZIP_OK)
        CannotWrite(archiveText);
    // fread returns 0 for an error as well as at the end of the file; unchecked, a failed read
    // would pack a shortened file.
    if (std::ferror(in.get())) Fail(ErrorCode::SourceNotFound, "The file " + e.file.string() + " cannot be read.");
  }
  if (zipCloseFileInZip(zf) != ZIP_OK)
    CannotWrite(archiveText);
}

// Whether `p` lies inside `root` (both absolute and canonical as far as they exist).
bool Inside(const fs::path& root, const fs::path& p) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec) return false;
  auto [r, q] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return r == root.end();
}

// Writes the current entry to a temporary file beside the target and renames it only after the
// data has been read, flushed and checked. On any earlier failure the TempFile destructor removes
// the partial file and an existing target keeps its content.
void ExtractCurrent(void* uf, const fs::path& target, const std::string& archiveText, const std::string& name) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) Fail(ErrorCode::TargetNotWritten, "The folder " + target.parent_path().string() + " cannot be made: " + ec.message() + ".");
  TempFile temp{TempBeside(target)};
  if (temp.path.empty()) Fail(ErrorCode::TargetNotWritten, "The file " + target.string() + " cannot be written: " + std::strerror(errno) + ".");
  if (unzOpenCurrentFile(uf) != UNZ_OK)
    Fail(ErrorCode::ArchiveNotRead, "The entry " + name + " of " + archiveText + " cannot be read.");
  int rc = 0;
  {
    FileHandle out(std::fopen(temp.path.c_str(), "wb"));
    if (!out) {
      unzCloseCurrentFile(uf);
      Fail(ErrorCode::TargetNotWritten, "The file " + target.string() + " cannot be written.");
    }
    std::vector<char> buf(kChunk);
    while ((rc = unzReadCurrentFile(uf, buf.data(), static_cast<unsigned>(buf.size()))) > 0) {
      if (std::fwrite(buf.data(), 1, static_cast<std::size_t>(rc), out.get()) != static_cast<std::size_t>(rc)) {
        unzCloseCurrentFile(uf);
        Fail(ErrorCode::TargetNotWritten, "The file " + target.string() + " cannot be written.");
      }
    }
    // The flush is checked here because FileCloser ignores the result of fclose. The value -1000
    // only carries this failure past the closing of the entry, so it is reported as a target error
    // and not as a damaged archive.
    if (std::fflush(out.get()) != 0) rc = -1000;
  }
  // minizip compares the checksum when an entry is closed, so this result must be good before the
  // rename.
  const int closeRc = unzCloseCurrentFile(uf);
  if (rc == -1000) Fail(ErrorCode::TargetNotWritten, "The file " + target.string() + " cannot be written.");
  if (rc < 0 || closeRc != UNZ_OK)
    Fail(ErrorCode::ArchiveNotRead, "The entry " + name + " of " + archiveText + " is damaged.");
  fs::rename(temp.path, target, ec);
  if (ec) Fail(ErrorCode::TargetNotWritten, "The file " + target.string() + " cannot be written: " + ec.message() + ".");
  // The temporary name is gone after the rename, so there is nothing left to delete.
  temp.keep = true;
}

}  // namespace

std::optional<fs::path> SafeEntryPath(std::string_view entryName) {
  std::string name(entryName);
  std::replace(name.begin(), name.end(), '\\', '/');
  // File functions stop at a zero byte, so the name written would differ from the name checked.
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  if (name.front() == '/') return std::nullopt;                                      // absolute
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return std::nullopt;                                                             // a drive
  fs::path rel;
  std::size_t start = 0;
  // Rebuilds the path part by part, dropping empty parts and ".": "./a//b/" gives "a/b". Any ".."
  // refuses the name, even in "a/../b", which would not leave the folder. The "<=" admits the
  // empty part after a final slash, and the loop ends once start is past the end.
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string_view part(name.data() + start, slash - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") rel /= std::string(part);
    start = slash + 1;
  }
  return rel;
}

std::vector<Entry> Contents(std::string_view archive) {
  UnzipHandle uf = OpenForReading(archive);
  std::vector<Entry> out;
  ForEachEntry(uf.get(), archive, [&](RawEntry r) { out.push_back(std::move(r.entry)); });
  return out;
}

std::optional<std::string> ReadEntry(std::string_view archive, std::string_view name, std::uint64_t limit) {
  UnzipHandle uf = OpenForReading(archive);
  const std::string archiveText(archive);
  int rc = unzGoToFirstFile(uf.get());
  for (; rc == UNZ_OK; rc = unzGoToNextFile(uf.get())) {
    RawEntry r = CurrentEntry(uf.get(), archive);
    // Folder entries are passed over even when the name matches; the first matching file is used.
    if (r.entry.name != name || r.entry.isFolder) continue;
    if (r.entry.size > limit)
      Fail(ErrorCode::ArchiveNotRead, "The entry " + r.entry.name + " of " + archiveText + " is too large.");
    if (unzOpenCurrentFile(uf.get()) != UNZ_OK)
      Fail(ErrorCode::ArchiveNotRead, "The entry " + r.entry.name + " of " + archiveText + " cannot be read.");
    std::string out;
    std::vector<char> buf(kChunk);
    int n = 0;
    while ((n = unzReadCurrentFile(uf.get(), buf.data(), static_cast<unsigned>(buf.size()))) > 0) {
      out.append(buf.data(), static_cast<std::size_t>(n));
      // The size in the header may be wrong, so the bytes really unpacked are counted as well. The
      // text can exceed the limit by one chunk at most before the loop stops.
      if (out.size() > limit) break;
    }
    const int closeRc = unzCloseCurrentFile(uf.get());
    if (n < 0 || out.size() > limit || closeRc != UNZ_OK)
      Fail(ErrorCode::ArchiveNotRead, "The entry " + r.entry.name + " of " + archiveText + " is damaged.");
    return out;
  }
  // Tells a damaged entry list apart from a name that simply isn't there.
  if (rc != UNZ_END_OF_LIST_OF_FILE) Fail(ErrorCode::ArchiveNotRead, "The archive " + archiveText + " is damaged.");
  return std::nullopt;
}

void Pack(std::string_view source, std::string_view archive, bool keepFolderNames, std::string_view folderInArchive) {
  if (source.empty() || archive.empty()) Fail(ErrorCode::BadArgument, "Pack needs a source and an archive.");
  const std::string archiveText(archive);
  const fs::path src = files::NativePath(source);
  const fs::path zipPath = files::NativePath(archive);
  // Planned before the temporary file exists, so when the archive lies in the source folder that
  // file is not packed into itself.
  const std::vector<PlannedEntry> plan = Plan(src, source, keepFolderNames, NormalisedPrefix(folderInArchive));

  std::error_code ec;
  const bool exists = fs::exists(zipPath, ec);
  std::set<std::string> names;
  if (exists)
    for (const Entry& e : Contents(archive)) names.insert(e.name);
  // Adding each planned name to the same set catches clashes with stored entries and also clashes
  // between two planned files.
  for (const PlannedEntry& e : plan)
    if (!names.insert(e.name).second)
      Fail(ErrorCode::DuplicateEntry, "The archive " + archiveText + " already holds an entry named " + e.name + ".");

  TempFile temp{TempBeside(zipPath)};
  if (temp.path.empty())
    CannotWrite(archiveText, std::strerror(errno));
  if (exists) {
    // mkstemp has already created the file, so the copy would fail without permission to
    // overwrite.
    fs::copy_file(zipPath, temp.path, fs::copy_options::overwrite_existing, ec);
    if (ec) CannotWrite(archiveText, ec.message());
  }
  zipFile zf = zipOpen64(temp.path.c_str(), exists ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
  if (!zf) Fail(exists ? ErrorCode::ArchiveNotRead : ErrorCode::ArchiveNotWritten,
                "The archive " + archiveText + " cannot be opened for writing.");
  try {
    for (const PlannedEntry& e : plan) WriteEntry(zf, e, archiveText);
  } catch (...) {
    // Closes the handle before the exception goes on; TempFile then deletes the copy, and the
    // archive itself has not been touched.
    zipClose(zf, nullptr);
    throw;
  }
  // Closing writes the archive's central directory, so a failure here means the copy is unusable
  // and must not replace the archive.
  if (zipClose(zf, nullptr) != ZIP_OK) CannotWrite(archiveText);
  // The temporary file has mode 0600; an archive gets the usual mode for new files.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.path.c_str(), 0666 & ~mask);
  fs::rename(temp.path, zipPath, ec);
  if (ec) CannotWrite(archiveText, ec.message());
  temp.keep = true;
}

void Unpack(std::string_view archive, std::string_view folder) {
  if (archive.empty() || folder.empty()) Fail(ErrorCode::BadArgument, "UnPack needs an archive and a folder.");
  const std::string archiveText(archive);
  UnzipHandle uf = OpenForReading(archive);

  // Every name first: a hostile archive is refused before anything is written.
  std::vector<std::pair<fs::path, bool>> targets;  // relative path, is folder
  // Keeps one target per entry, even for names that stand for nothing, so that positions match in
  // the second walk.
  ForEachEntry(uf.get(), archive, [&](const RawEntry& r) {
    const auto rel = SafeEntryPath(r.entry.name);
    if (!rel || r.symlink)
      Fail(ErrorCode::UnsafeEntry, "The archive " + archiveText + " was not extracted: its entry \"" + r.entry.name +
                                       "\" would be written outside the folder " + std::string(folder) + ".");
    targets.emplace_back(*rel, r.entry.isFolder);
  });

  std::error_code ec;
  const fs::path root0 = files::NativePath(folder);
  fs::create_directories(root0, ec);
  // Needs an existing folder, hence its place after the creation; it also sets ec anew, so the one
  // test below covers both calls. Inside expects this resolved form.
  const fs::path root = fs::canonical(root0, ec);
  if (ec) Fail(ErrorCode::TargetNotWritten, "The folder " + std::string(folder) + " cannot be made: " + ec.message() + ".");

  std::size_t index = 0;
  int rc = unzGoToFirstFile(uf.get());
  // The index advances in the loop header, so it stays in step with the archive even when an entry
  // is skipped.
  for (; rc == UNZ_OK; rc = unzGoToNextFile(uf.get()), ++index) {
    const auto& [rel, isFolder] = targets[index];
    if (rel.empty()) continue;
    // Joining keeps the result under root only because rel is relative; an absolute path would
    // replace root altogether. The folder check that follows runs per entry during writing, so a
    // refusal there leaves the entries already extracted in place.
    const fs::path target = root / rel;
    // A folder already in the target may be a link that leads elsewhere.
    if (!Inside(root, target.parent_path()))
      Fail(ErrorCode::UnsafeEntry, "The archive " + archiveText + " was not extracted completely: " + rel.generic_string() +
                                       " would be written outside the folder " + std::string(folder) + ".");
    if (isFolder) {
      fs::create_directories(target, ec);
      if (ec) Fail(ErrorCode::TargetNotWritten, "The folder " + target.string() + " cannot be made: " + ec.message() + ".");
    } else {
      ExtractCurrent(uf.get(), target, archiveText, rel.generic_string());
    }
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) Fail(ErrorCode::ArchiveNotRead, "The archive " + archiveText + " is damaged.");
}

}  // namespace zipfile
