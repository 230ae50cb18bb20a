// The shared interfaces' member lists (see Interfaces.h).
#include "Interfaces.h"

#include <array>

namespace qvfsl {
namespace {

using namespace std::string_view_literals;

constexpr std::array kFolderItem = {"Path"sv,
                                    "Name"sv,
                                    "Exists"sv,
                                    "CreateFolder"sv,
                                    "Delete"sv,
                                    "CascadeDelete"sv,
                                    "Size"sv,
                                    "Attributes"sv,
                                    "CreationTime"sv,
                                    "LastWriteTime"sv,
                                    "LastAccessTime"sv,
                                    "PreciseCreationTime"sv,
                                    "PreciseLastWriteTime"sv,
                                    "PreciseLastAccessTime"sv,
                                    "IsFolder"sv,
                                    "PathIsRoot"sv,
                                    "Parent"sv,
                                    "OpenStreamReader"sv,
                                    "OpenStreamWriter"sv,
                                    "OpenTextStream"sv,
                                    "OpenBackupStreamReader"sv,
                                    "OpenBackupStreamWriter"sv,
                                    "Cached"sv,
                                    "Refresh"sv,
                                    "EnumFolder"sv,
                                    "IsSupported"sv,
                                    "GetFolderItem"sv};

constexpr std::array kFolderEnumerator = {"Handle"sv,
                                          "Folder"sv,
                                          "IsOpen"sv,
                                          "Name"sv,
                                          "Size"sv,
                                          "Attributes"sv,
                                          "CreationTime"sv,
                                          "LastWriteTime"sv,
                                          "LastAccessTime"sv,
                                          "PreciseCreationTime"sv,
                                          "PreciseLastWriteTime"sv,
                                          "PreciseLastAccessTime"sv,
                                          "IsFolder"sv,
                                          "GetFolderItem"sv,
                                          "GetNextItem"sv,
                                          "CloneFolderItem"sv,
                                          "CloseEnumerator"sv};

constexpr std::array kOpenFile = {"Handle"sv,
                                  "Attributes"sv,
                                  "FolderItem"sv,
                                  "LastWriteTime"sv,
                                  "LastAccessTime"sv,
                                  "CreationTime"sv,
                                  "PreciseLastWriteTime"sv,
                                  "PreciseLastAccessTime"sv,
                                  "PreciseCreationTime"sv,
                                  "Name"sv,
                                  "Access"sv,
                                  "CloseFile"sv,
                                  "SetLastWriteTime"sv,
                                  "SetLastAccessTime"sv,
                                  "SetCreationTime"sv,
                                  "Size"sv,
                                  "Object"sv,
                                  "IsSupported"sv};

constexpr std::array kFileStream = {"AsyncWaitOnIo"sv,
                                    "AsyncBytesTransfered"sv,
                                    "AsyncBytesToTransfer"sv,
                                    "AsyncErrorNumber"sv,
                                    "AsyncErrorDescription"sv,
                                    "AsyncIoPending"sv,
                                    "GetAsyncIoBuffer"sv,
                                    "AsyncErrorRaise"sv,
                                    "Object"sv,
                                    "OpenFile"sv,
                                    "CanRead"sv,
                                    "CanWrite"sv,
                                    "CanSeek"sv,
                                    "IsAsync"sv,
                                    "Length"sv,
                                    "Name"sv,
                                    "Position"sv,
                                    "CloseStream"sv,
                                    "Handle"sv,
                                    "Flush"sv,
                                    "SeekPosition"sv,
                                    "SetLength"sv,
                                    "LockStream"sv,
                                    "UnlockStream"sv,
                                    "ReadStream"sv,
                                    "WriteStream"sv,
                                    "AsyncCancelIo"sv};

constexpr std::array kPath = {"FullPath"sv,
                              "GetPlatformPath"sv,
                              "Name"sv,
                              "Extension"sv,
                              "DirectorySeparator"sv,
                              "AltDirectorySeparator"sv,
                              "InvalidPathChars"sv,
                              "VolumeSeparator"sv,
                              "SegmentCount"sv,
                              "Segments"sv,
                              "PathIsRoot"sv,
                              "Object"sv,
                              "RootPath"sv,
                              "RootPathObject"sv,
                              "Parent"sv,
                              "RelativePath"sv,
                              "ConcatPath"sv,
                              "ConcatPlatformPath"sv,
                              "ConcatPathObject"sv,
                              "ConcatPlatformPathObject"sv};

constexpr std::array kInterfaces = {
    InterfaceMembers{"IFolderItem", kFolderItem, "_IFolderItem"},
    InterfaceMembers{"IFolderEnumerator", kFolderEnumerator,
                     "_IFolderEnumerator"},
    InterfaceMembers{"IOpenFile", kOpenFile, "_IOpenFile"},
    InterfaceMembers{"IFileStream", kFileStream, "_IFileStream"},
    InterfaceMembers{"IPath", kPath, "_IPath"},
};

using I = InterfaceClass;

// The six times of an item and of a listing's entry, in their slot order.
template <class Builder> Builder &Times(Builder &b) {
  return b.Get("CreationTime", &I::NoDay)
      .Get("LastWriteTime", &I::NoDay)
      .Get("LastAccessTime", &I::NoDay)
      .Get("PreciseCreationTime", &I::NoValue)
      .Get("PreciseLastWriteTime", &I::NoValue)
      .Get("PreciseLastAccessTime", &I::NoValue);
}

} // namespace

std::span<const InterfaceMembers> SharedInterfaces() { return kInterfaces; }

const com::DispatchTable &IFolderItemClass::Table() const {
  static const auto table = [] {
    auto builder = com::DispatchTable::Build<IFolderItemClass>("IFolderItem");
    builder.Get("Path", &I::NoObject)
        .Get("Name", &I::NoText, com::DISPID_VALUE)
        .Put("Name", &I::DoNothing, com::DISPID_VALUE)
        .Get("Exists", &I::False)
        .Method("CreateFolder", &I::DoNothing)
        .Method("Delete", &I::DoNothing)
        .Method("CascadeDelete", &I::DoNothing)
        .Get("Size", &I::NoValue)
        .Property("Attributes", &I::Zero, &I::DoNothing);
    return Times(builder)
        .Get("IsFolder", &I::False)
        .Get("PathIsRoot", &I::False)
        .Get("Parent", &I::NoObject)
        .Method("OpenStreamReader", &I::NoObject)
        .Method("OpenStreamWriter", &I::NoObject)
        .Method("OpenTextStream", &I::NoObject)
        .Method("OpenBackupStreamReader", &I::NoObject)
        .Method("OpenBackupStreamWriter", &I::NoObject)
        .Property("Cached", &I::False, &I::DoNothing)
        .Method("Refresh", &I::DoNothing)
        .Method("EnumFolder", &I::NoObject)
        .Method("IsSupported", &I::False)
        .Method("GetFolderItem", &I::NoObject)
        .Done();
  }();
  return table;
}

const com::DispatchTable &IFolderEnumeratorClass::Table() const {
  static const auto table = [] {
    auto builder =
        com::DispatchTable::Build<IFolderEnumeratorClass>("IFolderEnumerator");
    builder.Get("Handle", &I::Zero)
        .Get("Folder", &I::NoObject)
        .Get("IsOpen", &I::False)
        .Get("Name", &I::NoText)
        .Get("Size", &I::NoValue)
        .Get("Attributes", &I::Zero);
    return Times(builder)
        .Get("IsFolder", &I::False)
        .Method("GetFolderItem", &I::NoObject)
        .Method("GetNextItem", &I::False)
        .Method("CloneFolderItem", &I::NoObject)
        .Method("CloseEnumerator", &I::DoNothing)
        .Done();
  }();
  return table;
}

const com::DispatchTable &IOpenFileClass::Table() const {
  static const auto table =
      com::DispatchTable::Build<IOpenFileClass>("IOpenFile")
          .Get("Handle", &I::Zero)
          .Property("Attributes", &I::Zero, &I::DoNothing)
          .Get("FolderItem", &I::NoObject)
          .Get("LastWriteTime", &I::NoDay)
          .Get("LastAccessTime", &I::NoDay)
          .Get("CreationTime", &I::NoDay)
          .Get("PreciseLastWriteTime", &I::NoValue)
          .Get("PreciseLastAccessTime", &I::NoValue)
          .Get("PreciseCreationTime", &I::NoValue)
          .Get("Name", &I::NoText)
          .Get("Access", &I::Zero)
          .Method("CloseFile", &I::DoNothing)
          .Method("SetLastWriteTime", &I::DoNothing)
          .Method("SetLastAccessTime", &I::DoNothing)
          .Method("SetCreationTime", &I::DoNothing)
          .Get("Size", &I::NoValue)
          .Get("Object", &I::NoObject)
          .Method("IsSupported", &I::False)
          .Done();
  return table;
}

const com::DispatchTable &IFileStreamClass::Table() const {
  static const auto table =
      com::DispatchTable::Build<IFileStreamClass>("IFileStream")
          .Method("AsyncWaitOnIo", &I::False)
          .Get("AsyncBytesTransfered", &I::Zero)
          .Get("AsyncBytesToTransfer", &I::Zero)
          .Get("AsyncErrorNumber", &I::Zero)
          .Get("AsyncErrorDescription", &I::NoText)
          .Get("AsyncIoPending", &I::False)
          .Get("GetAsyncIoBuffer", &I::NoValue)
          .Method("AsyncErrorRaise", &I::DoNothing)
          .Get("Object", &I::NoObject)
          .Get("OpenFile", &I::NoObject)
          .Get("CanRead", &I::False)
          .Get("CanWrite", &I::False)
          .Get("CanSeek", &I::False)
          .Get("IsAsync", &I::False)
          .Get("Length", &I::NoValue)
          .Get("Name", &I::NoText)
          .Get("Position", &I::NoValue)
          .Method("CloseStream", &I::DoNothing)
          .Get("Handle", &I::Zero)
          .Method("Flush", &I::DoNothing)
          .Method("SeekPosition", &I::DoNothing)
          .Method("SetLength", &I::DoNothing)
          .Method("LockStream", &I::DoNothing)
          .Method("UnlockStream", &I::DoNothing)
          .Method("ReadStream", &I::Zero)
          .Method("WriteStream", &I::Zero)
          .Method("AsyncCancelIo", &I::DoNothing)
          .Done();
  return table;
}

void RegisterInterfaceClasses(com::ClassRegistry &registry) {
  registry.RegisterClass<IFolderItemClass>(
      "QVFSL.IFolderItem",
      com::MakeGuid("DC892E21-DAED-4B81-B501-4E749A6EFD4C"));
  registry.RegisterClass<IFolderEnumeratorClass>(
      "QVFSL.IFolderEnumerator",
      com::MakeGuid("8DA7EEAD-AEE6-4FE7-AAE7-A8C9752616D7"));
  registry.RegisterClass<IOpenFileClass>(
      "QVFSL.IOpenFile", com::MakeGuid("765AA99B-78C9-45F5-AEE3-21E3DAA0A7A5"));
  registry.RegisterClass<IFileStreamClass>(
      "QVFSL.IFileStream",
      com::MakeGuid("CC78753A-4635-48B1-89BC-97EE06881BDC"));
}

} // namespace qvfsl
