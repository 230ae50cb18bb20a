// File and folder operations over std::filesystem, raising the scripting runtime's errors.
#include "file_ops.h"

#include <cerrno>
#include <random>
#include <system_error>

#include "com/error.h"
#include "files/library_files.h"
#include "files/path.h"

namespace files {
namespace fs = std::filesystem;

namespace detail {

// Carries out file and folder operations on the local disk and reports failures as numbered
// scripting errors. Each operation turns its path text into a native path, tests the cases that
// have a number of their own, and then calls the std::filesystem overload that fills an error
// code. What still fails goes through RaiseFor to this errno mapping. The checks come first
// because the system call alone would blur or skip some of these cases.
void RaiseForErrno(int err, std::string_view path) {
  switch (err) {
    // ENOENT covers both a missing file and a missing folder, so the parent decides: 53 when it
    // exists, 76 when it does not.
    case ENOENT: files::RaiseFileError(fs::exists(NativePath(path).parent_path()) ? 53 : 76, path);
    case ENOTDIR: files::RaiseFileError(76, path);
    case EEXIST: case ENOTEMPTY: files::RaiseFileError(58, path);
    case EACCES: case EPERM: case EROFS: files::RaiseFileError(70, path);
    case EISDIR: files::RaiseFileError(75, path);
    default: files::RaiseFileError(57, path);
  }
}

}  // namespace detail

namespace {

[[noreturn]] void RaiseFor(const std::error_code& ec, std::string_view path) {
  detail::RaiseForErrno(ec.value(), path);
}

}  // namespace

bool FileExists(std::string_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(NativePath(path), ec);
}

bool FolderExists(std::string_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(NativePath(path), ec);
}

void CopyFile(std::string_view source, std::string_view destination, bool overwrite) {
  const fs::path from = NativePath(source);
  if (!FileExists(source)) files::RaiseFileError(FolderExists(source) ? 75 : 53, source);
  fs::path to = NativePath(destination);
  // With "backup\" as destination and "db.bds" as source, the target becomes "backup/db.bds".
  if ((!destination.empty() && IsSeparator(destination.back())) || FolderExists(destination))
    to /= from.filename();
  std::error_code ec;
  if (fs::is_directory(to, ec)) files::RaiseFileError(58, destination);
  // A bare file name has an empty parent path, so the current folder is tested instead.
  if (!fs::is_directory(to.parent_path().empty() ? fs::path(".") : to.parent_path(), ec))
    files::RaiseFileError(76, destination);
  // Copying a file onto itself, even through another spelling of its path, is refused with 70. The
  // exists test comes first because equivalent reports an error for a missing target.
  if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) files::RaiseFileError(70, destination);
  const auto option = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  if (!fs::copy_file(from, to, option, ec) || ec) {
    if (ec == std::errc::file_exists || (!ec && !overwrite)) files::RaiseFileError(58, destination);
    RaiseFor(ec, destination);
  }
}

void MoveFile(std::string_view source, std::string_view destination) {
  const fs::path from = NativePath(source);
  std::error_code ec;
  if (!fs::exists(from, ec)) files::RaiseFileError(53, source);
  fs::path to = NativePath(destination);
  if (!destination.empty() && IsSeparator(destination.back())) to /= from.filename();
  // A POSIX rename silently replaces an existing file, so the target has to be tested beforehand.
  if (fs::exists(to, ec)) files::RaiseFileError(58, destination);
  fs::rename(from, to, ec);
  // A rename cannot cross file systems. The fallback copies everything and removes the source only
  // when the copy reported no error.
  if (ec == std::errc::cross_device_link) {
    ec.clear();
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (!ec) fs::remove_all(from, ec);
  }
  if (ec) RaiseFor(ec, destination);
}

void DeleteFile(std::string_view path) {
  if (!FileExists(path)) files::RaiseFileError(53, path);
  std::error_code ec;
  if (!fs::remove(NativePath(path), ec) || ec) RaiseFor(ec, path);
}

void CreateFolder(std::string_view path) {
  const fs::path p = NativePath(path);
  std::error_code ec;
  if (fs::exists(p, ec)) files::RaiseFileError(58, path);
  if (!fs::create_directory(p, ec) || ec) RaiseFor(ec, path);
}

void DeleteFolder(std::string_view path) {
  if (!FolderExists(path)) files::RaiseFileError(76, path);
  std::error_code ec;
  fs::remove_all(NativePath(path), ec);
  if (ec) RaiseFor(ec, path);
}

std::string TempName() {
  // One generator per thread needs no lock. The name is random among 16^5 = 1,048,576 and is not
  // checked against the disk.
  static thread_local std::mt19937 gen{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string name = "rad";
  for (int i = 0; i < 5; ++i) name += kDigits[gen() % 16];
  return name + ".tmp";
}

}  // namespace files
