// Folder items.
#include "FolderItem.h"

#include <unistd.h>

#include "BackupStreams.h"
#include "Common.h"
#include "FileStream.h"
#include "FolderEnumerator.h"
#include "MFileSystemLib.h"
#include "OpenFile.h"
#include "TextStream.h"
#include "Volumes.h"
#include "com/error.h"

namespace qvfsl {
namespace {

constexpr const char* kSource = "FolderItem";

// Runs `f`; an error leaves with its number and description and this class as its source.
template <class F>
auto AsOwnError(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (com::ComError& e) {
    e.set_source(kSource);
    throw;
  }
}

// An optional Boolean argument: False when left out.
bool FlagOf(const com::Variant& value) { return !value.IsMissing() && !value.IsEmpty() && value.ToBool(); }

}  // namespace

const com::DispatchTable& FolderItem::Table() const {
  static const auto table = com::DispatchTable::Build<FolderItem>("FolderItem")
      .Get("Path", &FolderItem::Path)
      .Property("Name", &FolderItem::Name, &FolderItem::SetName, com::DISPID_VALUE)
      .Get("Exists", &FolderItem::Exists)
      .Method("CreateFolder", &FolderItem::CreateFolder)
      .Method("Delete", &FolderItem::Delete)
      .Method("CascadeDelete", &FolderItem::CascadeDelete)
      .Get("Size", &FolderItem::Size)
      .Property("Attributes", &FolderItem::GetAttributes, &FolderItem::SetAttributes)
      .Get("CreationTime", &FolderItem::CreationTime)
      .Get("LastWriteTime", &FolderItem::LastWriteTime)
      .Get("LastAccessTime", &FolderItem::LastAccessTime)
      .Get("PreciseCreationTime", &FolderItem::PreciseCreationTime)
      .Get("PreciseLastWriteTime", &FolderItem::PreciseLastWriteTime)
      .Get("PreciseLastAccessTime", &FolderItem::PreciseLastAccessTime)
      .Get("IsFolder", &FolderItem::IsFolder)
      .Get("PathIsRoot", &FolderItem::PathIsRoot)
      .Get("Parent", &FolderItem::Parent)
      .Property("Cached", &FolderItem::Cached, &FolderItem::SetCached)
      .Method("OpenBackupStreamReader", &FolderItem::OpenBackupStreamReader)
      .Method("OpenBackupStreamWriter", &FolderItem::OpenBackupStreamWriter)
      .Method("OpenStream", &FolderItem::OpenStream)
      .Method("OpenTextStream", &FolderItem::OpenTextStream)
      .Method("EnumFolder", &FolderItem::EnumFolder)
      .Method("Refresh", &FolderItem::Refresh)
      .Method("GetFolderItem", &FolderItem::GetFolderItem)
      // The shared item interface's own members, after the item's.
      .Method("OpenStreamReader", &FolderItem::OpenStreamReader)
      .Method("OpenStreamWriter", &FolderItem::OpenStreamWriter)
      .Method("IsSupported", &FolderItem::IsSupported)
      .Done();
  return table;
}

void FolderItem::Bind(com::ComPtr<qvfsl::Path> path) {
  bound_ = false;
  if (!path) RaiseInvalidArgument(kSource);
  path_ = std::move(path);
  record_ = FindRecord{};
  Refresh();
}

void FolderItem::BindVariant(const com::Variant& source) {
  if (source.IsString()) return Bind(Path::New(source.ToString()));
  if (source.IsObject())
    if (auto* p = dynamic_cast<qvfsl::Path*>(source.RawDispatch())) return Bind(com::ComPtr<qvfsl::Path>(p));
  RaiseInvalidArgument(kSource);
}

void FolderItem::CheckBound() const {
  if (!bound_) RaiseInvalidArgument();
}

void FolderItem::Refresh() {
  bound_ = exists_ = false;
  if (path_->PathIsRoot()) {
    exists_ = static_cast<bool>(ThreadVolumes()->BindToVolume(path_->FullPath()));
    bound_ = true;
    return;
  }
  const std::string platform = path_->GetPlatformPath();
  if (!CheckLocal(platform) || !ReadFindRecord(platform, record_)) {
    const std::uint32_t code = win::GetLastError();
    if (code != 2 && code != 3 && code != 18) RaiseApiError(code, kSource);
  } else {
    exists_ = true;
  }
  bound_ = true;
}

void FolderItem::Known() {
  if (!(cached_ && exists_)) Refresh();
  if (!exists_) RaiseInvalidArgument();
}

com::ComPtr<com::IDispatch> FolderItem::Path() const {
  CheckBound();
  return path_;
}

std::string FolderItem::Name() const {
  CheckBound();
  // A root's record is never filled: an existing root has an empty name.
  return exists_ ? record_.name : path_->Name();
}

void FolderItem::SetName(const std::string& newName) {
  CheckBound();
  auto parent = path_->ParentPath();
  if (!parent) RaiseInvalidArgument();
  if (!ApiMoveFile(path_->GetPlatformPath(), parent->Concat(true, {newName}))) RaiseApiError(0, kSource);
}

bool FolderItem::Exists() {
  CheckBound();
  if (cached_ && exists_) return true;
  Refresh();
  return exists_;
}

com::Variant FolderItem::Size() { CheckBound(); Known(); return MakeDecimal(record_.size); }
std::int32_t FolderItem::GetAttributes() { CheckBound(); Known(); return record_.attributes; }
com::Date FolderItem::CreationTime() { CheckBound(); Known(); return FileTimeToDate(record_.creationTime); }
com::Date FolderItem::LastWriteTime() { CheckBound(); Known(); return FileTimeToDate(record_.lastWriteTime); }
com::Date FolderItem::LastAccessTime() { CheckBound(); Known(); return FileTimeToDate(record_.lastAccessTime); }
com::Variant FolderItem::PreciseCreationTime() { CheckBound(); Known(); return MakeDecimal(record_.creationTime); }
com::Variant FolderItem::PreciseLastWriteTime() { CheckBound(); Known(); return MakeDecimal(record_.lastWriteTime); }
com::Variant FolderItem::PreciseLastAccessTime() { CheckBound(); Known(); return MakeDecimal(record_.lastAccessTime); }

void FolderItem::SetAttributes(std::int32_t value) {
  CheckBound();
  if (!ApiSetFileAttributes(path_->GetPlatformPath(), value)) RaiseApiError(0, kSource);
  record_.attributes = value;
}

bool FolderItem::IsFolder() {
  CheckBound();
  if (!(cached_ && exists_)) Refresh();
  return !path_->PathIsRoot() && (record_.attributes & kDirectory) != 0;
}

bool FolderItem::PathIsRoot() const {
  CheckBound();
  return path_->PathIsRoot();
}

com::ComPtr<com::IDispatch> FolderItem::Parent() const {
  CheckBound();
  auto parent = path_->ParentPath();
  if (!parent || path_->PathIsRoot()) RaiseInvalidArgument();
  auto item = com::MakeObject<FolderItem>();
  item->Bind(parent);
  return item;
}

com::ComPtr<com::IDispatch> FolderItem::GetFolderItem(const std::string& path) const { return NewFolderItem(path); }

void FolderItem::CreateFolder() {
  CheckBound();
  if (!cached_) Refresh();
  auto current = Path::New(path_->RootPath());
  const std::size_t first = path_->PathIsNetShare() ? 2 : 1;
  const auto& segments = path_->SegmentList();
  for (std::size_t i = first; i < segments.size(); ++i) {
    current = current->ConcatObject(false, {segments[i]});
    const std::string platform = current->GetPlatformPath();
    if (!CheckLocal(platform)) RaiseApiError(0, kSource);
    if (!FolderExists(platform) && !ApiCreateDirectory(platform)) RaiseApiError(0, kSource);
  }
  Refresh();
}

void FolderItem::Delete() {
  CheckBound();
  const bool folder = IsFolder();
  const std::string platform = path_->GetPlatformPath();
  if (!(folder ? ApiRemoveDirectory(platform) : ApiDeleteFile(platform))) RaiseApiError(0, kSource);
}

void FolderItem::CascadeDelete(std::optional<std::string> filter, std::optional<bool> ignoreErrorsArg,
                               std::optional<bool> contentsOnlyArg, std::optional<bool> includeSubFolders,
                               std::optional<bool> recurse) {
  CheckBound();
  const bool ignoreErrors = ignoreErrorsArg.value_or(false), contentsOnly = contentsOnlyArg.value_or(false);
  auto step = [&](auto&& f) {
    try {
      f();
    } catch (const com::ComError&) {
      if (!ignoreErrors) throw;
    }
  };
  bool folder = false;
  step([&] { folder = IsFolder(); });
  if (!folder) {
    step([&] { Delete(); });
    return;
  }
  auto listing = com::MakeObject<FolderEnumerator>();
  bool hasEntry = false;
  step([&] { listing->Open(path_->GetPlatformPath(), "", hasEntry); });
  if (hasEntry) {
    step([&] {
      qvfsl::CascadeDelete(this, listing.get(), filter.value_or(""), ignoreErrors, contentsOnly,
                        includeSubFolders.value_or(true), recurse.value_or(true));
    });
  } else if (!contentsOnly) {
    step([&] { Delete(); });
  }
  try {
    listing->CloseEnumerator();
  } catch (const com::ComError&) {
  }
}

int FolderItem::OpenFileHandle(std::int32_t mode, std::uint32_t access, std::int32_t share, std::uint32_t flags) {
  const int fd = OpenHandle(path_->GetPlatformPath(), mode, access, share, flags);
  if (fd < 0) RaiseApiError(0, kSource);
  return fd;
}

com::ComPtr<FileStream> FolderItem::OpenStream(std::optional<std::int32_t> modeArg, std::optional<std::int32_t> accessArg,
                                               std::optional<std::int32_t> shareArg, std::optional<std::int32_t> flagsArg) {
  CheckBound();
  return AsOwnError([&] {
    std::int32_t mode = modeArg.value_or(OpenExisting);
    std::uint32_t access = static_cast<std::uint32_t>(accessArg.value_or(static_cast<std::int32_t>(AccessRead)));
    std::int32_t share = shareArg.value_or(ShareRead);
    const std::uint32_t flags = static_cast<std::uint32_t>(flagsArg.value_or(0));
    if (mode == 0) mode = CreateNew;
    if (access == 0) access = AccessReadWrite;
    if (share == 0 && shareArg) share = ShareRead;
    const int fd = OpenFileHandle(mode, access, share, flags);
    auto file = com::MakeObject<OpenFile>();
    try {
      file->Init(this, fd, mode, access, share, flags, path_->GetPlatformPath());
    } catch (...) {
      ::close(fd);
      throw;
    }
    auto stream = com::MakeObject<FileStream>();
    stream->Attach(file);
    return stream;
  });
}

com::ComPtr<com::IDispatch> FolderItem::OpenStreamReader() {
  return OpenStream(OpenExisting, static_cast<std::int32_t>(AccessRead), ShareRead, static_cast<std::int32_t>(SequentialScan | RandomAccess));
}

com::ComPtr<com::IDispatch> FolderItem::OpenStreamWriter() {
  return OpenStream(OpenOrCreate, static_cast<std::int32_t>(AccessReadWrite), ShareRead, static_cast<std::int32_t>(SequentialScan | RandomAccess));
}

// Writing truncates the file and appending writes at its end, as the modes say: a text
// stream written from the start of an existing file would leave the tail of a longer old
// text behind it, and an append would write over the file's first lines.
com::ComPtr<TextStream> FolderItem::OpenTextStream(std::optional<std::int32_t> ioModeArg, std::optional<std::int32_t> shareArg) {
  CheckBound();
  std::int32_t ioMode = ioModeArg.value_or(0) & (ForReading | ForWriting | ForAppending);
  if ((ioMode & ForReading) && (ioMode & (ForWriting | ForAppending))) RaiseInvalidArgument();
  if (ioMode == 0) ioMode = ForReading;
  return AsOwnError([&] {
    const bool reading = ioMode == ForReading;
    const std::int32_t mode = reading ? OpenExisting : OpenOrCreate;
    const std::uint32_t access = reading ? AccessRead : AccessReadWrite;
    const std::int32_t share = shareArg.value_or(ShareNone);
    const int fd = OpenFileHandle(mode, access, share, SequentialScan | RandomAccess);
    auto file = com::MakeObject<OpenFile>();
    try {
      file->Init(this, fd, mode, access, share, 3);
    } catch (...) {
      ::close(fd);
      throw;
    }
    auto stream = com::MakeObject<FileStream>();
    stream->Attach(file);
    if (ioMode & ForWriting) stream->SetLength(com::Variant(0));
    if (ioMode & (ForWriting | ForAppending)) stream->Seek(0, EndOfFile);
    auto text = com::MakeObject<TextStream>();
    text->Attach(file, stream);
    return text;
  });
}

com::ComPtr<com::IDispatch> FolderItem::OpenBackupStreamReader(std::optional<std::int32_t> modeArg,
                                                               std::optional<std::int32_t> accessArg,
                                                               std::optional<std::int32_t> shareArg,
                                                               const com::Variant& asynchronousArg,
                                                               std::optional<std::int32_t> bufferSize,
                                                               const com::Variant& includeSecurityArg) {
  return AsOwnError([&]() -> com::ComPtr<com::IDispatch> {
    std::int32_t mode = modeArg.value_or(0), share = shareArg.value_or(0);
    std::uint32_t access = static_cast<std::uint32_t>(accessArg.value_or(0)) | AccessRead;
    if (mode == 0) mode = OpenExisting;
    if (share == 0) share = ShareRead;
    std::uint32_t flags = RandomAccess | SequentialScan | BackupSemantics;
    const bool async = FlagOf(asynchronousArg), includeSecurity = FlagOf(includeSecurityArg);
    if (async) flags |= OverlappedIO | 0x100000u;
    if (includeSecurity) access |= AccessReadControl;
    const int fd = OpenFileHandle(mode, access, share, flags);
    auto file = com::MakeObject<OpenFile>();
    try {
      file->Init(this, fd, mode, access, share, flags);
    } catch (...) {
      ::close(fd);
      throw;
    }
    com::ComPtr<FileStream> stream;
    if (async) {
      stream = com::MakeObject<FileStream>();
      stream->Attach(file);
    }
    auto reader = com::MakeObject<BackupStreamReader>();
    reader->Open(file, bufferSize.value_or(0), includeSecurity, stream);
    return reader;
  });
}

com::ComPtr<com::IDispatch> FolderItem::OpenBackupStreamWriter(std::optional<std::int32_t> modeArg,
                                                               std::optional<std::int32_t> accessArg,
                                                               std::optional<std::int32_t> shareArg,
                                                               const com::Variant& asynchronousArg,
                                                               const com::Variant& includeSecurityArg) {
  return AsOwnError([&]() -> com::ComPtr<com::IDispatch> {
    std::int32_t mode = modeArg.value_or(0), share = shareArg.value_or(0);
    std::uint32_t access = static_cast<std::uint32_t>(accessArg.value_or(0));
    if (mode == 0) mode = CreateNew;
    if (access == 0) access = AccessReadWrite;
    if (share == 0) share = ShareRead;
    std::uint32_t flags = BackupSemantics;
    const bool async = FlagOf(asynchronousArg), includeSecurity = FlagOf(includeSecurityArg);
    if (async) flags |= OverlappedIO | 0x100000u;
    if (includeSecurity) access |= AccessWriteDac | AccessWriteOwner;
    const int fd = OpenFileHandle(mode, access, share, flags);
    auto file = com::MakeObject<OpenFile>();
    try {
      file->Init(this, fd, mode, access, share, flags);
    } catch (...) {
      ::close(fd);
      throw;
    }
    com::ComPtr<FileStream> stream;
    if (async) {
      stream = com::MakeObject<FileStream>();
      stream->Attach(file);
    }
    auto writer = com::MakeObject<BackupStreamWriter>();
    writer->Open(file, stream);
    return writer;
  });
}

com::ComPtr<FolderEnumerator> FolderItem::EnumFolder(std::optional<std::string> filter) {
  CheckBound();
  if (!(cached_ && (path_->PathIsRoot() || exists_))) Refresh();
  if (!IsFolder() && !path_->PathIsRoot()) RaiseInvalidArgument();
  return AsOwnError([&] {
    auto listing = com::MakeObject<FolderEnumerator>();
    bool hasEntry = false;
    listing->Open(path_->FullPath(), filter.value_or(""), hasEntry);
    return listing;
  });
}

}  // namespace qvfsl
