// The shared interfaces' member lists (see Interfaces.h).
#include "Interfaces.h"

#include <array>

namespace qvfsl {
namespace {

using namespace std::string_view_literals;

constexpr std::array kFolderItem = {
    "Path"sv, "Name"sv, "Exists"sv, "CreateFolder"sv, "Delete"sv, "CascadeDelete"sv, "Size"sv, "Attributes"sv,
    "CreationTime"sv, "LastWriteTime"sv, "LastAccessTime"sv, "PreciseCreationTime"sv, "PreciseLastWriteTime"sv,
    "PreciseLastAccessTime"sv, "IsFolder"sv, "PathIsRoot"sv, "Parent"sv, "OpenStreamReader"sv, "OpenStreamWriter"sv,
    "OpenTextStream"sv, "OpenBackupStreamReader"sv, "OpenBackupStreamWriter"sv, "Cached"sv, "Refresh"sv,
    "EnumFolder"sv, "IsSupported"sv, "GetFolderItem"sv};

constexpr std::array kFolderEnumerator = {
    "Handle"sv, "Folder"sv, "IsOpen"sv, "Name"sv, "Size"sv, "Attributes"sv, "CreationTime"sv, "LastWriteTime"sv,
    "LastAccessTime"sv, "PreciseCreationTime"sv, "PreciseLastWriteTime"sv, "PreciseLastAccessTime"sv, "IsFolder"sv,
    "GetFolderItem"sv, "GetNextItem"sv, "CloneFolderItem"sv, "CloseEnumerator"sv};

constexpr std::array kOpenFile = {
    "Handle"sv, "Attributes"sv, "FolderItem"sv, "LastWriteTime"sv, "LastAccessTime"sv, "CreationTime"sv,
    "PreciseLastWriteTime"sv, "PreciseLastAccessTime"sv, "PreciseCreationTime"sv, "Name"sv, "Access"sv,
    "CloseFile"sv, "SetLastWriteTime"sv, "SetLastAccessTime"sv, "SetCreationTime"sv, "Size"sv, "Object"sv,
    "IsSupported"sv};

constexpr std::array kFileStream = {
    "AsyncWaitOnIo"sv, "AsyncBytesTransfered"sv, "AsyncBytesToTransfer"sv, "AsyncErrorNumber"sv,
    "AsyncErrorDescription"sv, "AsyncIoPending"sv, "GetAsyncIoBuffer"sv, "AsyncErrorRaise"sv, "Object"sv,
    "OpenFile"sv, "CanRead"sv, "CanWrite"sv, "CanSeek"sv, "IsAsync"sv, "Length"sv, "Name"sv, "Position"sv,
    "CloseStream"sv, "Handle"sv, "Flush"sv, "SeekPosition"sv, "SetLength"sv, "LockStream"sv, "UnlockStream"sv,
    "ReadStream"sv, "WriteStream"sv, "AsyncCancelIo"sv};

constexpr std::array kPath = {
    "FullPath"sv, "GetPlatformPath"sv, "Name"sv, "Extension"sv, "DirectorySeparator"sv, "AltDirectorySeparator"sv,
    "InvalidPathChars"sv, "VolumeSeparator"sv, "SegmentCount"sv, "Segments"sv, "PathIsRoot"sv, "Object"sv,
    "RootPath"sv, "RootPathObject"sv, "Parent"sv, "RelativePath"sv, "ConcatPath"sv, "ConcatPlatformPath"sv,
    "ConcatPathObject"sv, "ConcatPlatformPathObject"sv};

constexpr std::array kInterfaces = {
    InterfaceMembers{"IFolderItem", kFolderItem},     InterfaceMembers{"IFolderEnumerator", kFolderEnumerator},
    InterfaceMembers{"IOpenFile", kOpenFile},         InterfaceMembers{"IFileStream", kFileStream},
    InterfaceMembers{"IPath", kPath},
};

}  // namespace

std::span<const InterfaceMembers> SharedInterfaces() { return kInterfaces; }

}  // namespace qvfsl
