// The folder walks behind CascadeDelete and CopyFolder. They work through the item and listing
// members only, so any kind of item serves; a symbolic link is never entered.
#include <unistd.h>

#include <optional>
#include <vector>

#include "Common.h"
#include "FindData.h"
#include "FolderItem.h"
#include "MFileSystemLib.h"
#include "OpenFile.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"

namespace qvfsl {
namespace {

bool IsLink(const com::Variant& listing) {
  return (com::Get(listing, "Attributes").ToInt32() & kReparsePoint) != 0;
}

// A link of a local source copied as the link itself.
void CopyLink(const com::Variant& item, const std::string& targetPath, bool overwrite) {
  auto* local = dynamic_cast<FolderItem*>(item.RawDispatch());
  if (!local) RaiseApiError(50, "MFileSystemLib");
  const std::string source = local->PlatformPath();
  std::vector<char> target(4096);
  const ssize_t n = ::readlink(source.c_str(), target.data(), target.size() - 1);
  if (n < 0) RaiseErrno("MFileSystemLib");
  target[static_cast<std::size_t>(n)] = 0;
  if (::symlink(target.data(), targetPath.c_str()) != 0) {
    if (errno == EEXIST && overwrite && ::unlink(targetPath.c_str()) == 0 && ::symlink(target.data(), targetPath.c_str()) == 0)
      return;
    if (errno == EEXIST && !overwrite) return;
    RaiseErrno("MFileSystemLib", win::ErrnoContext::CreateFile);
  }
}

}  // namespace

void CascadeDelete(com::IDispatch* folder, com::IDispatch* listingObject, const std::string& filter, bool ignoreErrors,
                       bool contentsOnly, bool includeSubFolders, bool recurse) {
  const com::Variant listing{com::ComPtr<com::IDispatch>(listingObject)};
  auto step = [&](auto&& f) {
    try {
      f();
    } catch (const com::ComError&) {
      if (!ignoreErrors) throw;
    }
  };
  do {
    step([&] {
      // A link answers IsFolder False (it is read without following it), so it is deleted
      // as itself.
      if (!com::Get(listing, "IsFolder").ToBool() || IsLink(listing)) {
        com::Call(com::Call(listing, "GetFolderItem"), "Delete");
      } else if (includeSubFolders) {
        step([&] {
          com::Call(com::Call(listing, "GetFolderItem"), "CascadeDelete", filter, ignoreErrors, true, includeSubFolders,
                    recurse);
        });
        step([&] { com::Call(com::Call(listing, "GetFolderItem"), "Delete"); });
      }
    });
  } while (com::Call(listing, "GetNextItem").ToBool());
  if (!contentsOnly) step([&] { com::Call(com::Variant(com::ComPtr<com::IDispatch>(folder)), "Delete"); });
}

namespace {

// Copies one tree; the first failure of an entry is kept in `failure` and the walk goes on, so
// that a copy which left a file behind is never reported as complete.
void CopyTree(const com::Variant& source, const com::Variant& destination, bool overwrite,
              std::optional<com::ComError>& failure, std::vector<std::uint8_t>& buffer) {
  if (!com::Get(destination, "Exists").ToBool()) com::Call(destination, "CreateFolder");
  const com::Variant listing = com::Call(source, "EnumFolder", std::string());
  // The entries of a local destination are local items below its platform path; a folder on a
  // server makes its own, on its connection, so that the files arrive on the server.
  const bool local = dynamic_cast<FolderItem*>(destination.RawDispatch()) != nullptr;
  const com::Variant destinationPath = com::Get(destination, "Path");
  auto basePath = Path::New(com::Call(destinationPath, "GetPlatformPath").ToString());
  while (com::Get(listing, "IsOpen").ToBool()) {
    try {
      const com::Variant item = com::Call(listing, "GetFolderItem");
      const std::string name = com::Get(item, "Name").ToString();
      const std::string targetPath = local ? basePath->Concat(true, {name}) : com::Call(destinationPath, "ConcatPath", name).ToString();
      const com::Variant target = local ? com::Variant(com::ComPtr<com::IDispatch>(NewFolderItem(targetPath)))
                                        : com::Call(destination, "GetFolderItem", targetPath);
      if (IsLink(listing)) {
        if (!local) RaiseApiError(50, "MFileSystemLib");  // a server keeps no links
        CopyLink(item, targetPath, overwrite);
      } else if (com::Get(item, "IsFolder").ToBool()) {
        CopyTree(item, target, overwrite, failure, buffer);
      } else {
        const com::Variant reader = com::Call(item, "OpenStreamReader");
        bool copy = true;
        if (com::Get(target, "Exists").ToBool()) {
          if (!overwrite) copy = false;
          else if (com::Call(target, "IsSupported", ifiAttributesLet).ToBool()) com::Put(target, "Attributes", kNormal);
        }
        if (copy) {
          const com::Variant writer = com::Call(target, "OpenStreamWriter");
          // The target is sized to the source before it is written where its stream can be; a
          // server's file cannot (its stream neither seeks nor sets a length) and is written
          // whole from its start, so its length is what was written.
          const bool sized = com::Get(writer, "CanSeek").ToBool();
          if (sized) {
            com::Call(writer, "SetLength", com::Get(reader, "Length"));
            com::Call(writer, "SeekPosition", 0, 0);
          }
          com::Variant chunk(com::SafeArray::FromBytes(buffer));
          std::int64_t total = 0;
          for (;;) {
            const std::int32_t n = com::Call(reader, "ReadStream", com::Ref(chunk), -1, -1).ToInt32();
            if (n <= 0) break;
            com::Call(writer, "WriteStream", com::Ref(chunk), -1, n);
            com::Call(writer, "AsyncWaitOnIo", 0, 255);
            total += n;
          }
          if (sized) com::Call(writer, "SetLength", MakeDecimal(static_cast<std::uint64_t>(total)));
          const com::Variant writerFile = com::Get(writer, "OpenFile");
          if (com::Call(writerFile, "IsSupported", iofSetLastWriteTime).ToBool()) {
            const com::Variant readerFile = com::Get(reader, "OpenFile");
            com::Call(writerFile, "SetLastWriteTime", com::Get(readerFile, "PreciseLastWriteTime"));
            com::Call(writerFile, "SetLastAccessTime", com::Get(readerFile, "PreciseLastAccessTime"));
          }
          com::Call(writer, "CloseStream");
        }
        com::Call(reader, "CloseStream");
      }
    } catch (const com::ComError& e) {
      if (!failure) failure = e;
    }
    com::Call(listing, "GetNextItem");
  }
}

}  // namespace

void CopyFolder(com::IDispatch* source, com::IDispatch* destination, bool overwriteFiles) {
  std::optional<com::ComError> failure;
  std::vector<std::uint8_t> buffer(65536);
  CopyTree(com::Variant(com::ComPtr<com::IDispatch>(source)), com::Variant(com::ComPtr<com::IDispatch>(destination)),
           overwriteFiles, failure, buffer);
  if (failure) throw *failure;
}

}  // namespace qvfsl
