// The interfaces that local and FTP objects of the library share: items (`IFolderItem`),
// listings (`IFolderEnumerator`), open files (`IOpenFile`), streams (`IFileStream`) and paths
// (`IPath`). Callers reach every object late-bound, by member name, so an interface here is its
// list of member names in slot order: every implementation answers each of them (the folder
// copy, the backup streams and the modules call nothing else), and `IsSupported` tells which
// members a kind of object can carry out. The library only ever hands out implementations.
//
// `IFolderItem`, `IFolderEnumerator`, `IOpenFile` and `IFileStream` are also classes of their
// own, registered as `QVFSL.<name>`, which only define their interface (`_IFolderItem`, …): each
// answers every member of the interface and does nothing, answering an empty value (0, an empty
// text, False, Nothing, day 0 or Empty for a Variant).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/registry.h"

namespace qvfsl {

// The member codes `IFolderItem.IsSupported` takes.
enum IFolderItemMembers : std::int32_t {
  ifiPath = 0, ifiName = 1, ifiExists = 2, ifiCreateFolder = 3, ifiDelete = 4, ifiSize = 5, ifiAttributes = 6,
  ifiAttributesLet = 7, ifiCreationTime = 8, ifiLastWriteTime = 9, ifiLastAccessTime = 10,
  ifiPreciseCreationTime = 11, ifiPreciseLastWriteTime = 12, ifiPreciseLastAccessTime = 13, ifiIsFolder = 14,
  ifiPathIsRoot = 15, ifiParent = 16, ifiOpenStreamReader = 17, ifiOpenStreamWriter = 18, ifiOpenTextStream = 19,
  ifiCached = 20, ifiRefresh = 21, ifiEnumFolder = 22,
};

// The member codes `IOpenFile.IsSupported` takes.
enum IOpenFileMembers : std::int32_t {
  iofHandle = 0, iofAttributes = 1, iofAttributesLet = 2, iofFolderItem = 3, iofLastWriteTime = 4,
  iofLastAccessTime = 5, iofCreationTime = 6, iofPreciseLastWriteTime = 7, iofPreciseLastAccessTime = 8,
  iofPreciseCreationTime = 9, iofName = 10, iofAccess = 11, iofOpenFlags = 12, iofSharing = 13, iofMode = 14,
  iofCloseFile = 15, iofSetLastWriteTime = 16, iofSetLastAccessTime = 17, iofSetCreationTime = 18, iofSize = 19,
  iofObject = 20,
};

// The wake mask of `IFileStream.AsyncWaitOnIo` (the message-queue status bits).
enum QueueStatus : std::int32_t {
  QsKey = 1, QsMouseMove = 2, QsMouseButton = 4, QsPostMessage = 8, QsTimer = 16, QsPaint = 32,
  QsSendMessage = 64, QsHotKey = 128, QsAllPostMessage = 256, QsMouse = 6, QsInput = 7, QsAllEvents = 191,
  QsAllInput = 255,
};

struct InterfaceMembers {
  std::string_view name;
  std::span<const std::string_view> members;  // slot order; a property's get and let share one name
  std::string_view dispatchInterface;         // the interface's own name: "_IFolderItem", …
};

// `IFolderItem`, `IFolderEnumerator`, `IOpenFile`, `IFileStream` and `IPath`.
std::span<const InterfaceMembers> SharedInterfaces();

// The members every class that only defines an interface answers with.
class InterfaceClass : public com::Object {
 public:
  using Arg = const com::Variant&;  // any value; an omitted one arrives as Missing
  std::int32_t Zero(Arg, Arg, Arg, Arg, Arg) { return 0; }
  std::string NoText(Arg, Arg, Arg, Arg, Arg) { return {}; }
  bool False(Arg, Arg, Arg, Arg, Arg) { return false; }
  com::Variant NoObject(Arg, Arg, Arg, Arg, Arg) { return com::Variant::Nothing(); }
  com::Date NoDay(Arg, Arg, Arg, Arg, Arg) { return {}; }
  com::Variant NoValue(Arg, Arg, Arg, Arg, Arg) { return {}; }
  void DoNothing(Arg, Arg, Arg, Arg, Arg) {}
};

class IFolderItemClass final : public InterfaceClass {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "IFolderItem"; }
};
class IFolderEnumeratorClass final : public InterfaceClass {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "IFolderEnumerator"; }
};
class IOpenFileClass final : public InterfaceClass {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "IOpenFile"; }
};
class IFileStreamClass final : public InterfaceClass {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "IFileStream"; }
};

void RegisterInterfaceClasses(com::ClassRegistry& registry);

}  // namespace qvfsl
