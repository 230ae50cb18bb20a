// FTP listings.
#include "FtpFolderEnumerator.h"

#include <strings.h>

#include <ctime>

#include "Common.h"
#include "FolderEnumerator.h"
#include "FtpFolderItem.h"
#include "WinInet.h"
#include "com/error.h"
#include "win/errors.h"

namespace qvfsl {
namespace {

// Turns a server's machine listing into find records and walks them as a cursor. FtpItemExists
// looks up one name, by MLST or by searching the folder's listing, with the same line parser the
// cursor uses. OpenEnumerator filters the whole listing into entries_, and handle_ then marks the
// cursor open. The first entry is current straight away, GetNextItem moves on, and the properties
// read the current entry through record(). Closing disconnects the listing connection, so items
// must work on another one.
constexpr const char* kSource = "FtpFolderEnumerator";

// "YYYYMMDDHHMMSS[.sss]", UTC, as a file time; 0 when it does not read.
std::uint64_t FactTime(const std::string& value) {
  // The format's widths cut the fourteen digits into fields, and a fraction after them is ignored.
  // For 20240101120000 the year becomes 124 and the month 0, as std::tm counts from 1900 and from
  // January. timegm reads the fields as UTC whatever the local time zone is.
  std::tm t{};
  if (value.size() < 14 || std::sscanf(value.c_str(), "%4d%2d%2d%2d%2d%2d", &t.tm_year, &t.tm_mon, &t.tm_mday,
                                       &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
    return 0;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  timespec ts{::timegm(&t), 0};
  return FileTimeFromTimespec(ts);
}

// An empty name counts too, so a nameless line is dropped from the cursor along with the dot
// entries.
bool IsDotEntry(const std::string& name) { return name.empty() || name == "." || name == ".."; }

// Lines may end in CR LF or LF alone, and the last needs no ending. A line ParseFactLine refuses
// is skipped.
std::vector<FindRecord> ParseListing(const std::string& text) {
  std::vector<FindRecord> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FindRecord record;
    if (ParseFactLine(line, record)) out.push_back(std::move(record));
    start = end + 1;
  }
  return out;
}

// Keeps the code and text but replaces the source, so a connection's error appears under this
// class.
[[noreturn]] void Reraise(const com::ComError& e) { throw com::ComError(e.hr(), kSource, e.description()); }

}  // namespace

bool ParseFactLine(const std::string& line, FindRecord& record) {
  // Only the first blank separates facts from name, so "type=file;size=3; my file.txt" names "my
  // file.txt". A line refused here leaves the record untouched.
  const auto space = line.find(' ');
  if (space == std::string::npos) return false;
  record = FindRecord{};
  record.name = line.substr(space + 1);
  record.attributes = kNormal;
  std::size_t start = 0;
  const std::string facts = line.substr(0, space);
  while (start < facts.size()) {
    std::size_t end = facts.find(';', start);
    if (end == std::string::npos) end = facts.size();
    const std::string fact = facts.substr(start, end - start);
    const auto eq = fact.find('=');
    if (eq != std::string::npos) {
      const std::string key = fact.substr(0, eq), value = fact.substr(eq + 1);
      if (strcasecmp(key.c_str(), "type") == 0) {
        if (strcasecmp(value.c_str(), "dir") == 0 || strcasecmp(value.c_str(), "cdir") == 0 ||
            strcasecmp(value.c_str(), "pdir") == 0)
          record.attributes = kDirectory;
        // The server may send a path as the name of these entries, while IsDotEntry knows them
        // only as "." and "..".
        if (strcasecmp(value.c_str(), "cdir") == 0) record.name = ".";
        if (strcasecmp(value.c_str(), "pdir") == 0) record.name = "..";
      } else if (strcasecmp(key.c_str(), "size") == 0) {
        record.size = std::strtoull(value.c_str(), nullptr, 10);
      } else if (strcasecmp(key.c_str(), "modify") == 0) {
        record.lastWriteTime = FactTime(value);
      } else if (strcasecmp(key.c_str(), "create") == 0) {
        record.creationTime = FactTime(value);
      }
    }
    start = end + 1;
  }
  // A listing need not give a creation time, so the last write stands in; no access fact is read
  // at all.
  if (!record.creationTime) record.creationTime = record.lastWriteTime;
  record.lastAccessTime = record.lastWriteTime;
  // The flag is added to the type, so a folder named ".config" is both a directory and hidden.
  if (!record.name.empty() && record.name[0] == '.' && !IsDotEntry(record.name)) record.attributes |= kHidden;
  return true;
}

bool FtpItemExists(FtpConnection& connection, const std::string& folder, const std::string& name, FindRecord* record,
                   bool ignoreCase) {
  // The first matching entry wins. Error 2 is set only when the listing was read without a match;
  // a failed List keeps its own error.
  auto fromListing = [&] {
    std::string text;
    if (!connection.List(folder, text)) return false;
    for (auto& entry : ParseListing(text))
      if (ignoreCase ? strcasecmp(entry.name.c_str(), name.c_str()) == 0 : entry.name == name) {
        if (record) *record = entry;
        return true;
      }
    win::SetLastError(2);
    return false;
  };
  // MLST would leave the comparison to the server, so a lookup that ignores case compares the
  // listed names here.
  if (ignoreCase) return fromListing();
  // Without MLST (a server that answers 500 or 502 to it) the folder's listing serves.
  if (!connection.Run("MLST " + name, folder)) {
    // The code has to be read before fromListing sends a command of its own. Another refusal, such
    // as 550, returns false with the error Run set.
    const std::int32_t code = GetLastResponseCode();
    return code == 500 || code == 502 ? fromListing() : false;
  }
  FindRecord found;
  // MLST answered on the control connection: "250-…", one fact line starting with a blank, "250 …".
  const std::string reply = GetLastResponseText();
  std::size_t start = 0;
  while (start < reply.size()) {
    std::size_t end = reply.find("\r\n", start);
    if (end == std::string::npos) end = reply.size();
    // Of the lines "250-Listing", " type=file;size=3; /pub/a.txt" and "250 End", only the second
    // starts with a blank. It is parsed without that blank, and its name is then cut after the
    // last slash to "a.txt".
    if (reply[start] == ' ' && ParseFactLine(reply.substr(start + 1, end - start - 1), found)) {
      const auto slash = found.name.find_last_of('/');
      if (slash != std::string::npos) found.name.erase(0, slash + 1);
      if (record) *record = found;
      return true;
    }
    start = end + 2;
  }
  win::SetLastError(2);
  return false;
}

const com::DispatchTable& FtpFolderEnumerator::Table() const {
  static const auto table = com::DispatchTable::Build<FtpFolderEnumerator>("FtpFolderEnumerator")
      .Get("ItemPath", &FtpFolderEnumerator::ItemPath)
      .Get("Path", &FtpFolderEnumerator::Path)
      .Get("Handle", &FtpFolderEnumerator::Handle)
      .Method("GetFolderItem", &FtpFolderEnumerator::GetFolderItem)
      .Get("IsOpen", &FtpFolderEnumerator::IsOpen)
      .Method("GetNextItem", &FtpFolderEnumerator::GetNextItem)
      .Method("CloseEnumerator", &FtpFolderEnumerator::CloseEnumerator)
      .Get("Attributes", &FtpFolderEnumerator::Attributes)
      .Get("CreationTime", &FtpFolderEnumerator::CreationTime)
      .Get("IsFolder", &FtpFolderEnumerator::IsFolder)
      .Get("LastAccessTime", &FtpFolderEnumerator::LastAccessTime)
      .Get("LastWriteTime", &FtpFolderEnumerator::LastWriteTime)
      .Get("Name", &FtpFolderEnumerator::Name)
      .Get("PreciseCreationTime", &FtpFolderEnumerator::PreciseCreationTime)
      .Get("PreciseLastAccessTime", &FtpFolderEnumerator::PreciseLastAccessTime)
      .Get("PreciseLastWriteTime", &FtpFolderEnumerator::PreciseLastWriteTime)
      .Get("Size", &FtpFolderEnumerator::Size)
      .Method("CloneFolderItem", &FtpFolderEnumerator::CloneFolderItem)
      // IFolderEnumerator's own member, after the class's.
      .Get("Folder", &FtpFolderEnumerator::Folder)
      .Method("Callback", &FtpFolderEnumerator::Callback)
      .Done();
  return table;
}

FtpFolderEnumerator::~FtpFolderEnumerator() {
  try {
    CloseEnumerator();
  } catch (...) {
    // A release has no one to report to.
  }
}

// Before an opening, or when nothing matched, current_ is not below the entry count and the blank
// record answers, so the properties need no check.
const FindRecord& FtpFolderEnumerator::record() const {
  static const FindRecord none;
  return current_ < entries_.size() ? entries_[current_] : none;
}

void FtpFolderEnumerator::OpenEnumerator(com::ComPtr<FtpConnection> itemConnection,
                                         com::ComPtr<FtpConnection> listingConnection, const std::string& folderPath,
                                         const std::string& filterText, bool& hasEntry) {
  hasEntry = false;
  try {
    if (!itemConnection || !listingConnection || !itemConnection->IsConnected() || !listingConnection->IsConnected())
      RaiseInvalidArgument();
    itemConnection_ = std::move(itemConnection);
    listingConnection_ = std::move(listingConnection);
    path_ = qvfsl::Path::New(folderPath);
    std::string filter = filterText.empty() ? "*.*" : filterText;
    // A leading backslash is dropped, so "\*.txt" filters as "*.txt".
    if (filter[0] == '\\') filter.erase(0, 1);
    // A blank in the filter stands for any one character, as in the server's own search.
    for (char& c : filter) if (c == ' ') c = '?';
    std::string text;
    if (!listingConnection_->List(path_->GetPlatformPath(), text)) RaiseApiError(0, kSource);
    // The listing is read whole, as the find reads it; "." and ".." are passed over. A listing
    // without a matching entry never gets a handle; one whose only matches are "." and ".." gets
    // one, and has it closed below.
    bool matched = false;
    for (auto& entry : ParseListing(text)) {
      if (!WildcardMatch(filter, entry.name)) continue;
      matched = true;
      if (!IsDotEntry(entry.name)) entries_.push_back(std::move(entry));
    }
    current_ = 0;
    hasEntry = !entries_.empty();
    // Handle() gives 0 once the session is gone, so it is read before any close.
    if (matched) handle_ = listingConnection_->Handle();
  } catch (const com::ComError& e) {
    // An error from closing is swallowed so that the caller sees the first one.
    try {
      CloseEnumerator();
    } catch (...) {
    }
    Reraise(e);
  }
  if (!hasEntry) CloseEnumerator();
}

// With three entries the calls return true, true, false, since the opening already made the first
// one current; a fourth raises error 6. Callers therefore read an entry before asking for the
// next.
bool FtpFolderEnumerator::GetNextItem() {
  // A closed listing has no find handle to go on with.
  if (!IsOpen()) RaiseApiError(6, kSource);
  if (current_ + 1 < entries_.size()) {
    ++current_;
    return true;
  }
  // The end leaves the last entry current: its properties still answer after the close.
  CloseEnumerator();
  return false;
}

// A second call changes nothing: handle_ stays -1 and a disconnected session is passed over. A
// cursor that never got a handle keeps 0.
void FtpFolderEnumerator::CloseEnumerator() {
  if (IsOpen()) handle_ = -1;
  if (listingConnection_ && listingConnection_->IsConnected()) listingConnection_->Disconnect();
}

// path_ comes from OpenEnumerator, which must have run. There is no open test, so the last entry's
// path can still be had after the end.
com::ComPtr<com::IDispatch> FtpFolderEnumerator::ItemPath() const { return path_->ConcatObject(false, {Name()}); }

// Has to be called before the GetNextItem that returns false, as that closes the cursor. The item
// gets itemConnection_, so it goes on working once the listing session is disconnected.
com::ComPtr<com::IDispatch> FtpFolderEnumerator::GetFolderItem() const {
  if (!IsOpen()) com::Raise(425, kSource);
  auto item = com::MakeObject<FtpFolderItem>();
  item->AttachPath(itemConnection_, com::Variant(path_->Concat(false, {Name()})));
  return item;
}

com::Date FtpFolderEnumerator::CreationTime() const { return FileTimeToDate(record().creationTime); }
com::Date FtpFolderEnumerator::LastAccessTime() const { return FileTimeToDate(record().lastAccessTime); }
com::Date FtpFolderEnumerator::LastWriteTime() const { return FileTimeToDate(record().lastWriteTime); }
// The precise times and the size are 64-bit values, too wide for a 32-bit integer, so they go out
// as decimals.
com::Variant FtpFolderEnumerator::PreciseCreationTime() const { return MakeDecimal(record().creationTime); }
com::Variant FtpFolderEnumerator::PreciseLastAccessTime() const { return MakeDecimal(record().lastAccessTime); }
com::Variant FtpFolderEnumerator::PreciseLastWriteTime() const { return MakeDecimal(record().lastWriteTime); }
com::Variant FtpFolderEnumerator::Size() const { return MakeDecimal(record().size); }

}  // namespace qvfsl
