/*
 * Edits paths as plain text, asks the system about files, and turns dates into sortable numbers.
 * The path functions change the string they are given, and only MakeAbsolutePath consults the
 * current folder.
 */
#include "idb/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

void AddTrailingSlash(STRING* path) {
  // An empty path or a lone "/" is left as it is.
  if (path->GetLength() < 2 || path->GetChr(path->GetLength()) == '/') return;
  path->Cat('/');
}

void RemovePath(STRING* path) {
  if (const int at = path->SearchReverse('/')) path->EraseBefore(at + 1);
}

void RemoveFileName(STRING* path) {
  const int at = path->SearchReverse('/');
  path->EraseAfter(at);
}

// Resolves "." and ".." in a relative path by text alone, without touching the disk. From
// /data/db, "../x/./a.txt" becomes "/data/x/a.txt". A path that is already absolute returns
// unchanged, and ".." at the root stays there.
void MakeAbsolutePath(STRING* path) {
  if (path->GetChr(1) == '/') return;
  char cwd[4096];
  std::string result = getcwd(cwd, sizeof cwd) ? cwd : "";
  if (result.empty() || result.back() != '/') result += '/';
  const std::string text = path->Str();
  size_t from = 0;
  for (size_t at; (at = text.find('/', from)) != std::string::npos; from = at + 1) {
    const std::string part = text.substr(from, at - from);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // The current folder loses its last component and keeps its trailing separator.
      if (result.size() > 1) {
        // Searching from size - 2 skips the trailing slash and finds the one before the last
        // component.
        const size_t cut = result.find_last_of('/', result.size() - 2);
        result.erase(cut == std::string::npos ? 1 : cut + 1);
      }
      continue;
    }
    result += part + '/';
  }
  result += text.substr(from);
  *path = result.c_str();
}

int FileExists(const STRING& path) {
  struct stat info;
  return stat(path.GetBuffer(), &info) == 0;
}

long GetFileSize(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}
long GetFileSize(const STRING& path) { return GetFileSize(path.GetBuffer()); }
// Like the path version, this gives -1 on failure, so callers can tell that from an empty file.
long GetFileSize(FILE* stream) {
  struct stat info;
  return fstat(fileno(stream), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

int RemoveFile(const STRING& path) { return std::remove(path.GetBuffer()); }

double IsoDateToCompact(const STRING& date) {
  if (date.GetLength() == 0) return 0.0;
  std::string datePart = date.Str(), timePart;
  if (const size_t t = datePart.find('T'); t != std::string::npos) {
    timePart = datePart.substr(t + 1);
    datePart.resize(t);
    if (const size_t z = timePart.find('Z'); z != std::string::npos) timePart.resize(z);
  }
  double day = 0.0;
  if (datePart.find('-') != std::string::npos) {
    // Text with a dash but no leading digit yields this fixed negative value, below any real date.
    if (!std::isdigit(static_cast<unsigned char>(datePart[0]))) return -99999999.0;
    int y = 0, m = 0, d = 0;
    // Parts that are absent stay 0, so a year and month alone end in 00.
    std::sscanf(datePart.c_str(), "%4d-%2d-%2d", &y, &m, &d);
    char compact[32];
    std::snprintf(compact, sizeof compact, "%04d%02d%02d", y, m, d);
    day = std::atof(compact);
  } else {
    day = std::atof(datePart.c_str());  // a compact date already
  }
  double fraction = 0.0;
  if (timePart.find(':') != std::string::npos) {
    int h = 0, mi = 0;
    float s = 0;
    std::sscanf(timePart.c_str(), "%2d:%2d:%f", &h, &mi, &s);
    // A time of 18:00:00 adds 0.75.
    fraction = ((s / 60.0 + mi) / 60.0 + h) / 24.0;
  }
  return day + fraction;
}
