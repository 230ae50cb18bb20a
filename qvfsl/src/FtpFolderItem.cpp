// FTP folder items.
#include "FtpFolderItem.h"

#include <unistd.h>

#include "BackupStreams.h"
#include "Common.h"
#include "FileStream.h"
#include "FtpFileStream.h"
#include "FtpFolderEnumerator.h"
#include "FtpOpenFile.h"
#include "MFileSystemLib.h"
#include "OpenFile.h"
#include "TextStream.h"
#include "WinInet.h"
#include "com/error.h"
#include "win/errors.h"

namespace qvfsl {
namespace {

constexpr const char* kSource = "FtpFolderItem";

template <class F>
auto AsOwnError(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (com::ComError& e) {
    e.set_source(kSource);
    throw;
  }
}

}  // namespace

const com::DispatchTable& FtpFolderItem::Table() const {
  static const auto table = com::DispatchTable::Build<FtpFolderItem>("FtpFolderItem")
      .Get("Path", &FtpFolderItem::Path)
      .Property("Name", &FtpFolderItem::Name, &FtpFolderItem::SetName, com::DISPID_VALUE)
      .Get("Exists", &FtpFolderItem::Exists)
      .Method("CreateFolder", &FtpFolderItem::CreateFolder)
      .Method("Delete", &FtpFolderItem::Delete)
      .Method("CascadeDelete", &FtpFolderItem::CascadeDelete)
      .Get("Size", &FtpFolderItem::Size)
      .Property("Attributes", &FtpFolderItem::GetAttributes, &FtpFolderItem::SetAttributes)
      .Get("CreationTime", &FtpFolderItem::CreationTime)
      .Get("LastWriteTime", &FtpFolderItem::LastWriteTime)
      .Get("LastAccessTime", &FtpFolderItem::LastAccessTime)
      .Get("PreciseCreationTime", &FtpFolderItem::PreciseCreationTime)
      .Get("PreciseLastWriteTime", &FtpFolderItem::PreciseLastWriteTime)
      .Get("PreciseLastAccessTime", &FtpFolderItem::PreciseLastAccessTime)
      .Get("IsFolder", &FtpFolderItem::IsFolder)
      .Get("PathIsRoot", &FtpFolderItem::PathIsRoot)
      .Get("Parent", &FtpFolderItem::Parent)
      .Property("Cached", &FtpFolderItem::Cached, &FtpFolderItem::SetCached)
      .Method("OpenStream", &FtpFolderItem::OpenStream)
      .Method("OpenTextStream", &FtpFolderItem::OpenTextStream)
      .Method("OpenBackupStreamReader", &FtpFolderItem::OpenBackupStreamReader)
      .Method("OpenBackupStreamWriter", &FtpFolderItem::OpenBackupStreamWriter)
      .Method("EnumFolder", &FtpFolderItem::EnumFolder)
      .Method("Refresh", &FtpFolderItem::Refresh)
      .Method("GetFolderItem", &FtpFolderItem::GetFolderItem)
      // IFolderItem's own members, after the class's.
      .Method("OpenStreamReader", &FtpFolderItem::OpenStreamReader)
      .Method("OpenStreamWriter", &FtpFolderItem::OpenStreamWriter)
      .Method("IsSupported", &FtpFolderItem::IsSupported)
      .Done();
  return table;
}

void FtpFolderItem::AttachPath(com::ComPtr<FtpConnection> connection, const com::Variant& path) {
  initialised_ = false;
  if (path.IsString()) {
    path_ = qvfsl::Path::New(path.ToString());
  } else if (auto* p = path.IsObject() ? dynamic_cast<qvfsl::Path*>(path.RawDispatch()) : nullptr) {
    path_ = com::ComPtr<qvfsl::Path>(p);
  } else {
    RaiseInvalidArgument(kSource);
  }
  record_ = FindRecord{};
  connection_ = std::move(connection);
  if (!connection_) RaiseInvalidArgument(kSource);
  Refresh();
}

void FtpFolderItem::CheckInitialised() const {
  if (!initialised_) RaiseInvalidArgument();
}

std::string FtpFolderItem::Folder() const {
  auto parent = path_->ParentPath();
  return parent ? parent->GetPlatformPath() : "/";
}

void FtpFolderItem::Refresh() {
  initialised_ = exists_ = false;
  AsOwnError([&] {
    if (path_->PathIsRoot()) {
      exists_ = connection_->Run("CWD /");
    } else {
      exists_ = FtpItemExists(*connection_, Folder(), path_->Name(), &record_, false);
    }
    if (!exists_) {
      const std::uint32_t code = win::GetLastError();
      if (code != 2 && code != 3 && code != 18) RaiseApiError(code, kSource);
    }
  });
  initialised_ = true;
}

void FtpFolderItem::Known() {
  if (!(cached_ && exists_)) Refresh();
  if (!exists_) RaiseInvalidArgument();
}

com::ComPtr<com::IDispatch> FtpFolderItem::Path() const {
  CheckInitialised();
  return path_;
}

std::string FtpFolderItem::Name() const {
  CheckInitialised();
  // The root's lookup leaves the record empty: an entered root has no name of its own.
  return exists_ ? record_.name : path_->Name();
}

bool FtpFolderItem::Exists() {
  CheckInitialised();
  if (cached_ && exists_) return true;
  Refresh();
  return exists_;
}

com::Variant FtpFolderItem::Size() { CheckInitialised(); Known(); return MakeDecimal(record_.size); }
std::int32_t FtpFolderItem::GetAttributes() { CheckInitialised(); Known(); return record_.attributes; }
void FtpFolderItem::SetAttributes(std::int32_t) { RaiseRuntimeError(com::E_NOTIMPL); }
com::Date FtpFolderItem::CreationTime() { CheckInitialised(); Known(); return FileTimeToDate(record_.creationTime); }
com::Date FtpFolderItem::LastWriteTime() { CheckInitialised(); Known(); return FileTimeToDate(record_.lastWriteTime); }
com::Date FtpFolderItem::LastAccessTime() { CheckInitialised(); Known(); return FileTimeToDate(record_.lastAccessTime); }
com::Variant FtpFolderItem::PreciseCreationTime() { CheckInitialised(); Known(); return MakeDecimal(record_.creationTime); }
com::Variant FtpFolderItem::PreciseLastWriteTime() { CheckInitialised(); Known(); return MakeDecimal(record_.lastWriteTime); }
com::Variant FtpFolderItem::PreciseLastAccessTime() { CheckInitialised(); Known(); return MakeDecimal(record_.lastAccessTime); }

// The root answers from the empty record its lookup leaves, so it is no folder here.
bool FtpFolderItem::IsFolder() {
  CheckInitialised();
  Known();
  return (record_.attributes & kDirectory) != 0;
}

bool FtpFolderItem::PathIsRoot() const {
  CheckInitialised();
  return path_->PathIsRoot();
}

bool FtpFolderItem::IsSupported(std::int32_t member) const { return member != ifiAttributesLet; }

com::ComPtr<com::IDispatch> FtpFolderItem::Parent() const {
  CheckInitialised();
  auto parent = path_->ParentPath();
  if (!parent || path_->PathIsRoot()) RaiseInvalidArgument(kSource);
  auto item = com::MakeObject<FtpFolderItem>();
  item->AttachPath(connection_, com::Variant(parent));
  return item;
}

com::ComPtr<com::IDispatch> FtpFolderItem::GetFolderItem(const std::string& path) const {
  return connection_->GetFolderItem(com::Variant(path));
}

void FtpFolderItem::SetName(const std::string& newName) {
  CheckInitialised();
  if (path_->PathIsRoot()) RaiseInvalidArgument(kSource);
  // The item keeps its path: a new item names the renamed file.
  if (!connection_->Run("RNFR " + CanonicalizeUrl(Name()), Folder()) ||
      !connection_->Run("RNTO " + CanonicalizeUrl(newName)))
    RaiseApiError(0, kSource);
}

void FtpFolderItem::Delete() {
  CheckInitialised();
  if (path_->PathIsRoot()) RaiseInvalidArgument(kSource);
  // A folder goes with RMD: DELE removes files only. The record of the last lookup tells which;
  // the delete makes no lookup of its own, so an item not found is the server's to refuse.
  const bool folder = exists_ && (record_.attributes & kDirectory) != 0;
  if (!connection_->Run((folder ? "RMD " : "DELE ") + CanonicalizeUrl(Name()), Folder())) RaiseApiError(0, kSource);
}

// The connection's refusal reaches the caller as the connection raised it.
void FtpFolderItem::CreateFolder() {
  connection_->CreateFolder(path_->FullPath());
  Refresh();
}

com::ComPtr<FtpFolderEnumerator> FtpFolderItem::Listing(const std::string& filter) {
  auto enumerator = com::MakeObject<FtpFolderEnumerator>();
  bool hasEntry = false;
  com::ComPtr<FtpConnection> listing;
  try {
    listing = connection_->CloneConnection(false);
  } catch (const com::ComError&) {
    // A listing connection that could not be opened is a missing connection to the listing.
  }
  enumerator->OpenEnumerator(connection_, listing, path_->FullPath(), filter, hasEntry);
  return enumerator;
}

void FtpFolderItem::CascadeDelete(std::optional<std::string> filter, std::optional<bool> ignoreErrorsArg,
                                  std::optional<bool> contentsOnlyArg, std::optional<bool> includeSubFolders,
                                  std::optional<bool> recurse) {
  CheckInitialised();
  const bool ignoreErrors = ignoreErrorsArg.value_or(false);
  auto step = [&](auto&& f) {
    try {
      f();
    } catch (const com::ComError&) {
      if (!ignoreErrors) throw;
    }
  };
  bool folder = false;
  step([&] { folder = IsFolder(); });
  if (!folder) return step([&] { Delete(); });
  com::ComPtr<FtpFolderEnumerator> listing;
  step([&] {
    listing = Listing({});
    if (listing->IsOpen())
      qvfsl::CascadeDelete(this, listing.get(), filter.value_or(""), ignoreErrors, contentsOnlyArg.value_or(false),
                           includeSubFolders.value_or(true), recurse.value_or(true));
    else if (!contentsOnlyArg.value_or(false))
      Delete();  // an empty folder asked to go goes too: left in place, the call would succeed without removing it
  });
  if (listing) {
    try {
      listing->CloseEnumerator();
    } catch (...) {
    }
  }
}

com::ComPtr<FtpFileStream> FtpFolderItem::OpenStream(std::optional<std::int32_t> accessArg,
                                                     std::optional<bool> asciiTransfer,
                                                     std::optional<bool> asyncronous) {
  CheckInitialised();
  return AsOwnError([&] {
    const std::uint32_t access = accessArg.value_or(0) == 0 ? AccessRead : static_cast<std::uint32_t>(*accessArg);
    // Writing replaces the remote file (STOR).
    const std::string command = ((access & AccessWrite) ? "STOR " : "RETR ") + CanonicalizeUrl(Name());
    const bool ascii = asciiTransfer.value_or(false);
    // A binary download brings the file's size as it is now: a fresh lookup tells it (text
    // changes its line ends on the way).
    // The lookup is the stream's own: the item's record and its Exists stay as they were.
    const bool download = !(access & AccessWrite) && !ascii;
    std::optional<std::uint64_t> whole;
    FindRecord now;
    if (download && !path_->PathIsRoot() && FtpItemExists(*connection_, Folder(), path_->Name(), &now, false))
      whole = now.size;
    auto data = connection_->OpenData(command, Folder(), ascii);
    if (!data) RaiseApiError(0, kSource);
    auto file = com::MakeObject<FtpOpenFile>();
    file->AttachHandle(connection_, com::ComPtr<FtpFolderItem>(this), std::move(data), access, whole);
    auto stream = com::MakeObject<FtpFileStream>();
    stream->Attach(com::Variant(file), asyncronous.value_or(false));
    return stream;
  });
}

// The item's streams as `IFileStream`.
com::ComPtr<com::IDispatch> FtpFolderItem::OpenStreamReader() {
  return com::MakeObject<FtpStreamInterface>(OpenStream(AccessRead, false, false));
}
com::ComPtr<com::IDispatch> FtpFolderItem::OpenStreamWriter() {
  return com::MakeObject<FtpStreamInterface>(OpenStream(static_cast<std::int32_t>(AccessWrite), false, false));
}

// A server keeps a file's data only: its backup streams are plain, one data stream read or
// written through the file's stream.
com::ComPtr<com::IDispatch> FtpFolderItem::OpenBackupStreamReader(std::optional<bool> asciiTransfer,
                                                                  std::optional<bool> asynchronous,
                                                                  std::optional<std::int32_t> bufferSize) {
  // An unbound item refuses before the open, with no source of the item's own.
  CheckInitialised();
  return AsOwnError([&]() -> com::ComPtr<com::IDispatch> {
    auto stream = OpenStream(static_cast<std::int32_t>(AccessRead), asciiTransfer, asynchronous);
    std::optional<std::uint64_t> size;
    const com::Variant length = stream->Length();
    if (!length.IsEmpty() && !length.IsNull()) size = static_cast<std::uint64_t>(length.ToInt64());
    auto reader = com::MakeObject<BackupStreamReader>();
    reader->OpenPlain(stream->OpenFile(), bufferSize.value_or(0), size,
                      [stream](std::uint8_t* data, std::size_t bytes) { return stream->Read(data, bytes); },
                      [stream] { stream->SeekPosition(com::Variant(std::int32_t{0}), 0); },
                      [stream] { stream->CloseStream(); });
    return reader;
  });
}

com::ComPtr<com::IDispatch> FtpFolderItem::OpenBackupStreamWriter(std::optional<bool> asciiTransfer,
                                                                  std::optional<bool> asynchronous) {
  CheckInitialised();
  return AsOwnError([&]() -> com::ComPtr<com::IDispatch> {
    auto stream = OpenStream(static_cast<std::int32_t>(AccessWrite), asciiTransfer, asynchronous);
    auto writer = com::MakeObject<BackupStreamWriter>();
    writer->OpenPlain(stream->OpenFile(),
                      [stream](const std::uint8_t* data, std::size_t bytes) { stream->Write(data, bytes); },
                      [stream] { stream->CloseStream(); });
    return writer;
  });
}

com::ComPtr<TextStream> FtpFolderItem::OpenTextStream(std::optional<std::int32_t> ioModeArg, std::optional<bool> async) {
  return AsOwnError([&] {
    CheckInitialised();
    const std::int32_t ioMode = ioModeArg.value_or(0) == 0 ? ForReading : *ioModeArg;
    const bool reading = (ioMode & ForReading) != 0;
    const std::string name = CanonicalizeUrl(Name());
    auto text = com::MakeObject<TextStream>();
    if (!reading) {
      // The lines go to the server as they are written, as text, in one try: appended for
      // ForAppending (APPE), replacing the file for ForWriting (STOR). Writing an appending
      // stream from the file's start would throw away what the file held before.
      auto data = connection_->OpenData(((ioMode & ForAppending) ? "APPE " : "STOR ") + name, Folder(), true, 1);
      if (!data) RaiseApiError(0, kSource);
      auto file = com::MakeObject<FtpOpenFile>();
      file->AttachHandle(connection_, com::ComPtr<FtpFolderItem>(this), std::move(data), AccessWrite);
      auto stream = com::MakeObject<FtpFileStream>();
      stream->Attach(com::Variant(file), async.value_or(false));
      text->AttachRemote(stream);
      return text;
    }
    // The whole file comes down once, in one try (a refused download is the open's error); the
    // text stream reads the local copy, which goes when the stream closes.
    const std::string temp = GetUniqueTempName("FTP", "", "");
    auto data = connection_->OpenData("RETR " + name, Folder(), true, 1);
    if (!data) RaiseApiError(0, kSource);
    const int out = OpenHandle(temp, CreateNew, AccessWrite, ShareNone, 0);
    if (out < 0) RaiseApiError(0, kSource);
    char buffer[65536];
    long n;
    bool written = true;
    while ((n = data->Read(buffer)) > 0 && written) written = ::write(out, buffer, static_cast<std::size_t>(n)) == n;
    ::close(out);
    const bool finished = data->Finish();
    if (n < 0 || !written || !finished) {
      ::unlink(temp.c_str());
      if (!finished) TranslateFtpReply(data->Reply());
      RaiseApiError(n < 0 || !finished ? 0 : 112, kSource);
    }
    const int fd = OpenHandle(temp, OpenExisting, AccessRead, ShareNone, 0);
    if (fd < 0) {
      ::unlink(temp.c_str());
      RaiseApiError(0, kSource);
    }
    auto file = com::MakeObject<qvfsl::OpenFile>();
    file->Init(com::ComPtr<com::IDispatch>(this), fd, OpenExisting, AccessRead, ShareNone,
               DeleteOnClose | SequentialScan | RandomAccess | (async.value_or(false) ? OverlappedIO : 0u), temp);
    auto stream = com::MakeObject<FileStream>();
    stream->Attach(file);
    text->Attach(file, stream);
    return text;
  });
}

com::ComPtr<FtpFolderEnumerator> FtpFolderItem::EnumFolder(std::optional<std::string> filter) {
  CheckInitialised();
  if (!(cached_ && (exists_ || path_->PathIsRoot()))) Refresh();
  if (!IsFolder() && !path_->PathIsRoot()) RaiseInvalidArgument();
  return AsOwnError([&] { return Listing(filter.value_or("")); });
}

}  // namespace qvfsl
