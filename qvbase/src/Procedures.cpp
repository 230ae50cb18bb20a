// Downloads over the network layer, the desktop opener, file times and temporary files.
#include "qvbase/Procedures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "files/path.h"
#include "files/shell_open.h"
#include "net/transfer.h"
#include "win/path.h"

namespace qvbase {
namespace {

constexpr std::int32_t kShellErrorBase = static_cast<std::int32_t>(0x80040418);

net::TransferOptions OptionsFor(const com::Variant& app) {
  net::TransferOptions options;
  options.agent = "BENIVO";
  options.access = net::AccessType::Preconfig;
  // A redirect is an answer of its own: its status (300 or above) ends the download.
  options.followRedirects = false;
  com::Variant proxy = com::Get(app, "Proxy");
  if (com::Get(proxy, "UseProxySettings").ToBool()) {
    options.access = net::AccessType::Proxy;
    options.proxy = "http=http://" + com::Get(proxy, "Server").ToDisplayString() + ":" +
                    com::Get(proxy, "Port").ToDisplayString();
    options.bypass = com::Get(proxy, "Bypass").ToDisplayString();
  }
  return options;
}

}  // namespace

std::int32_t DownloadFile(const com::Variant& app, const std::string& url, const std::string& localPath,
                          std::string& errStr, const com::Variant& progress) {
  // The file-system library of the application, a new one at every use.
  const auto fileSystem = [&app] { return com::Get(com::Get(app, "Utils"), "FileSystem"); };
  try {
    com::Call(fileSystem(), "DeleteFolderItem", localPath);
  } catch (const com::ComError&) {
    // a file that is not there, or cannot be deleted, is no failure here
  }

  net::TransferOptions options;
  try {
    options = OptionsFor(app);
  } catch (const com::ComError& e) {
    errStr = "InternetOpen call failed: " + e.description();
    return kSessionFailed;
  }
  std::unique_ptr<net::Stream> request;
  try {
    request = net::Stream::Open(url, options);
  } catch (const net::NetError&) {
    // The address could not be opened (no such host, refused, timed out, a bad address): the
    // request has no handle, as when the opening call answers none.
    request.reset();
  } catch (const std::exception& e) {
    errStr = std::string("InternetOpenURL call failed: ") + e.what();
    return kOpenUrlFailed;
  }
  if (!request) {
    errStr = "InternetOpenUrl returned an invalid connection handle: 0";
    return kInvalidHandle;
  }
  const long status = request->Status();
  if (status <= 0) {
    errStr = "Could not get status code while downloading";
    return kNoStatus;
  }
  if (status >= 300) {
    errStr = "Invalid status code returned: " + std::to_string(status);
    return kBadStatus;
  }
  constexpr std::int32_t kOpenOrCreate = 4, kAccessWrite = 0x40000000, kShareNone = 0;
  com::Variant out;
  try {
    out = com::Call(fileSystem(), "OpenStream", localPath, kOpenOrCreate, kAccessWrite, kShareNone);
  } catch (const com::ComError& e) {
    errStr = "OpenStream call failed: " + e.description();
    return kOpenStreamFailed;
  }
  const bool reports = progress.IsObject() && !progress.IsNothing();
  com::Variant shell;
  try {
    shell = com::Get(app, "Shell");  // once: every piece lets the shell run its messages
  } catch (const com::ComError& e) {
    errStr = "InternetReadFile call failed: " + e.description();
    return kReadFailed;
  }
  std::array<char, kDownloadPiece> buffer;
  try {
    for (;;) {
      std::size_t got = 0;
      try {
        got = request->Read(buffer);
      } catch (const std::exception& e) {
        errStr = std::string("InternetReadFile call failed: ") + e.what();
        return kReadFailed;
      }
      com::Call(shell, "DoEvents");
      if (got == 0) break;
      try {
        com::Variant piece(com::SafeArray::FromBytes(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer.data()), got)));
        com::Call(out, "WriteStream", piece, com::Missing(), static_cast<std::int32_t>(got));
      } catch (const com::ComError& e) {
        errStr = "WriteStream call failed: " + e.description();
        return kWriteFailed;
      }
      com::Call(shell, "DoEvents");
      if (reports && !com::Call(progress, "UpdateBytesDownloaded", static_cast<std::int32_t>(got)).ToBool()) {
        errStr = kCancelledText;
        return kCancelled;
      }
    }
  } catch (const com::ComError& e) {
    // The host or the progress page failed between pieces: the transfer is given up.
    errStr = "InternetReadFile call failed: " + e.description();
    return kReadFailed;
  }
  request.reset();
  try {
    com::Call(out, "CloseStream");
  } catch (const com::ComError& e) {
    errStr = "CloseStream call failed: " + e.description();
    return kCloseStreamFailed;
  }
  return kDownloadDone;
}

ShellError ShellErrorFor(std::int32_t returned) {
  switch (returned) {
    case 0:
    case 8: return {7, "Out of memory"};
    case 2: return {53, "File not found"};
    case 3: return {76, "Path not found"};
    case 5: return {75, "Path/file access error"};
    case 11: return {kShellErrorBase + 11, "The executable file is invalid or corrupt"};
    case 26: return {75, "A sharing violation occurred."};
    case 27: return {kShellErrorBase + 27, "This file type does not have a valid file association."};
    case 28: return {286, "The file could not be opened due to time out. Please try again in a moment."};
    case 29: return {285, "The file could not be opened because the DDE transaction failed. Please try again in a moment."};
    case 30: return {285, "The file could not be opened because the target application is busy. Please try again in a moment."};
    case 31: return {kShellErrorBase + 31, "No application is associated with this file type."};
    case 32: return {48, "The specified dynamic-link library was not found."};
    default:
      return {kShellErrorBase + returned, "An error occurred occurred whilst trying to open or print the selected file."};
  }
}

bool ShellExecuteFile(const std::string& file, std::int32_t, const std::string& parameters, const std::string& folder,
                      const std::string& operation, std::int64_t, ShellError* error) {
  // The desktop opener takes one target and no show command or window. A program is started as
  // it is, in `folder` when one is given, with the parameters as its arguments, never through a
  // shell. The desktop knows only the default verb: any other has no program for it, as the
  // shell answers for a verb nothing registered.
  const std::string target = files::NativePath(file).string();
  std::error_code ec;
  int returned = 33;
  if (!std::filesystem::exists(target, ec)) {
    returned = 2;
  } else if (!operation.empty() && !com::EqualsNoCase(operation, "open")) {
    returned = 31;
  } else if (::access(target.c_str(), X_OK) == 0 && !std::filesystem::is_directory(target, ec)) {
    const std::string directory = folder.empty() ? std::string() : files::NativePath(folder).string();
    std::vector<std::string> argv{target};
    for (std::string& argument : files::SplitCommandLine(parameters)) argv.push_back(std::move(argument));
    if (!directory.empty() && !std::filesystem::is_directory(directory, ec)) returned = 3;
    else if (!files::StartProgram(argv, directory)) returned = 5;
  } else if (!files::ShellOpen(target)) {
    returned = 31;
  }
  if (returned > 32) return true;
  if (error) *error = ShellErrorFor(returned);
  return false;
}

namespace {

// Both stamps first reset the file's attributes to normal, so the read-only bit is gone
// afterwards whether or not the time could be set. False when `target` is no regular file or
// cannot be made writable.
bool ResetAttributes(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & S_IWUSR) != 0 || ::chmod(target.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace

bool SetFileModifiedTime(const std::string& path, std::time_t when, bool isLocal) {
  const std::string target = files::NativePath(path).string();
  std::time_t utc = when;
  if (isLocal) {
    // The date is the wall clock of this computer: read its fields as UTC, then as local time.
    std::tm fields{};
    gmtime_r(&when, &fields);
    fields.tm_isdst = -1;
    utc = std::mktime(&fields);
  }
  if (!ResetAttributes(target)) return false;
  return win::SetFileWriteTime(target, utc);
}

std::time_t OneYearEarlier(std::time_t when) {
  std::tm fields{};
  localtime_r(&when, &fields);
  fields.tm_year -= 1;
  if (fields.tm_mon == 1 && fields.tm_mday == 29) fields.tm_mday = 28;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

// Linux keeps no settable creation time: the attributes are reset as for the other stamp, and
// the answer is False.
bool SetFileCreatedTime(const std::string& path, std::time_t, bool) {
  ResetAttributes(files::NativePath(path).string());
  return false;
}

std::string AddBackslash(const std::string& path) {
  if (path.empty()) return "\\";
  if (path.back() == '\\') return path;
  return path + "\\";
}

std::string GetTempFolder() {
  std::error_code ec;
  std::string folder = std::filesystem::temp_directory_path(ec).string();
  if (ec || folder.empty()) folder = "/tmp";
  return AddBackslash(folder);
}

std::string MakeTempFile() {
  std::string folder = files::NativePath(GetTempFolder()).string();
  std::string pattern = folder + "qvbXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) com::Raise(com::E_FAIL, "qvbase", "Could not make a temporary file in " + folder + ".");
  ::close(fd);
  return name.data();
}

}  // namespace qvbase
