// The update module's file work: the HTTP download into a file in 1048-byte pieces with
// progress and cancelling, opening a file with the desktop, the file-time stamps, and the
// temporary-file helpers. Every failure is answered (a code, False), never thrown.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "com/variant.h"

namespace qvbase {

// The download's answers besides 0; the text each leaves in errStr is in Procedures.cpp.
enum DownloadCode : std::int32_t {
  kDownloadDone = 0,
  kSessionFailed = 2,
  kOpenUrlFailed = 3,
  kInvalidHandle = 4,
  kQueryInfoFailed = 5,
  kNoStatus = 6,
  kBadStatus = 7,
  kOpenStreamFailed = 8,
  kReadFailed = 9,
  kWriteFailed = 10,
  kCloseRequestFailed = 11,
  kCloseStreamFailed = 12,
  kCloseSessionFailed = 13,
  kCancelled = -1000,
};

constexpr std::size_t kDownloadPiece = 1048;
constexpr const char* kCancelledText = "Operation cancelled by user.";

// Fetches `url` into `localPath` (removed first), with App.Proxy when the user set one. Each
// piece is written at once and reported to progress.UpdateBytesDownloaded, whose False
// cancels. After a failure localPath may hold a partial file.
std::int32_t DownloadFile(const com::Variant& app, const std::string& url, const std::string& localPath,
                          std::string& errStr, const com::Variant& progress = com::Variant());

// Opens `file` with the desktop's opener, or starts it when it is a program (in `folder` when
// given, `parameters` as its arguments). Only the default verb ("open" or none) has a program.
// False with the mapped error left in `error` (number and description); nothing is thrown.
struct ShellError {
  std::int32_t number = 0;
  std::string description;
};
bool ShellExecuteFile(const std::string& file, std::int32_t showCommand, const std::string& parameters,
                      const std::string& folder, const std::string& operation, std::int64_t window,
                      ShellError* error = nullptr);
// The error of a ShellExecute answer of 32 or less.
ShellError ShellErrorFor(std::int32_t returned);

// `when` is seconds since 1970; isLocal takes it as local time. The read-only bit is
// cleared, as the attributes are reset to normal.
bool SetFileModifiedTime(const std::string& path, std::time_t when, bool isLocal);
// The same wall-clock time one calendar year earlier on this computer (29 February goes to
// the 28th).
std::time_t OneYearEarlier(std::time_t when);
// Linux keeps no settable creation time: the attributes are reset, the answer is False.
bool SetFileCreatedTime(const std::string& path, std::time_t when, bool isLocal);

std::string MakeTempFile();
std::string GetTempFolder();
std::string AddBackslash(const std::string& path);

}  // namespace qvbase
