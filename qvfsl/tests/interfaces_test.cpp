// The shared interfaces: each local object the library hands out answers every member of its
// interface by name, and tells through IsSupported what it can carry out.
#include <map>

#include <thread>

#include "FindData.h"
#include "FtpFileStream.h"
#include "FtpFolderEnumerator.h"
#include "Impersonator.h"
#include "ProxySettings.h"
#include "TextStream.h"
#include "Interfaces.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "fixture.h"
#include "qvfsl/qvfsl.h"

namespace qvfsl::testing {
namespace {

using InterfacesTest = LibraryTest;

// An object's members by name, in their slot order.
std::vector<std::string_view> MemberNames(const com::Object& object) {
  std::vector<std::string_view> names;
  for (const auto& member : object.Table().members()) names.push_back(member.name);
  return names;
}

TEST_F(InterfacesTest, LocalObjectsAnswerEveryMemberOfTheirInterface) {
  Write("folder/file.txt", "text");
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("folder/file.txt"));
  const com::Variant stream = com::Call(item, "OpenStreamReader");
  const com::Variant listing = com::Call(fs_, "EnumFolder", At("folder"));
  ExpectAnswersEveryMember({
      {"IFolderItem", item},
      {"IFolderEnumerator", listing},
      {"IOpenFile", com::Get(stream, "OpenFile")},
      {"IFileStream", stream},
      {"IPath", com::Get(item, "Path")},
  });
  com::Call(stream, "CloseStream");
}

// A local item's own members come in their slot order; the shared interface's members it
// answers besides follow them.
TEST_F(InterfacesTest, ALocalItemsMembersComeInTheirSlotOrder) {
  Write("file.txt", "text");
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("file.txt"));
  const auto names = MemberNames(dynamic_cast<com::Object&>(*item.RawDispatch()));
  const std::vector<std::string_view> expected = {
      "Path", "Name", "Exists", "CreateFolder", "Delete", "CascadeDelete", "Size", "Attributes", "CreationTime",
      "LastWriteTime", "LastAccessTime", "PreciseCreationTime", "PreciseLastWriteTime", "PreciseLastAccessTime",
      "IsFolder", "PathIsRoot", "Parent", "Cached", "OpenBackupStreamReader", "OpenBackupStreamWriter",
      "OpenStream", "OpenTextStream", "EnumFolder", "Refresh", "GetFolderItem", "OpenStreamReader",
      "OpenStreamWriter", "IsSupported"};
  EXPECT_EQ(names, expected);
}

// The entry object, open files, listings, text streams, the impersonator, the proxy settings and
// the find records carry their own members in their slot order, the shared interfaces' members
// they answer besides after them, and nothing else.
TEST_F(InterfacesTest, EachClassesMembersComeInTheirSlotOrder) {
  Write("folder/file.txt", "text");
  const com::Variant stream = com::Call(fs_, "OpenStream", At("folder/file.txt"));
  const com::Variant text = com::Call(fs_, "OpenTextStream", At("folder/file.txt"));
  const com::Variant listing = com::Call(fs_, "EnumFolder", At("folder"));
  const auto of = [](const com::Variant& v) -> const com::Object& { return dynamic_cast<com::Object&>(*v.RawDispatch()); };
  const com::ComPtr<com::Object> impersonator = com::MakeObject<Impersonator>();
  const com::ComPtr<com::Object> findData = com::MakeObject<Win32FindData>();
  const com::ComPtr<com::Object> fileTime = com::MakeObject<Win32FileTime>();
  const com::ComPtr<com::Object> ftpListing = com::MakeObject<FtpFolderEnumerator>();
  const com::ComPtr<com::Object> proxy = com::MakeObject<ProxySettings>();
  const struct {
    const char* what;
    const com::Object& object;
    std::vector<std::string_view> members;
  } cases[] = {
      {"FileSystemLib", of(fs_),
       {"WideCallSupport", "GetFolderItem", "DefaultProxy", "GetPathObject", "GetTempFolderPath", "NormalizePath",
        "GetUniqueTempName", "CopyFolder", "FolderExists", "FileExists", "NameFromPath", "ParentFromPath",
        "RenameFolderItem", "CopyFolderItem", "MoveFolderItem", "DeleteFolderItem", "GetPlatformPath", "SetErrorMode",
        "TokenPrivileges", "Volumes", "Impersonator", "FtpConnect", "OpenBackupStreamReader", "OpenBackupStreamWriter",
        "OpenStream", "OpenTextStream", "EnumFolder", "BrowseToFolder", "FormatByteDisplay"}},
      {"OpenFile", of(com::Get(stream, "OpenFile")),
       {"FolderItem", "Handle", "Attributes", "LastWriteTime", "LastAccessTime", "CreationTime",
        "PreciseLastWriteTime", "PreciseLastAccessTime", "PreciseCreationTime", "SetLastWriteTime",
        "SetLastAccessTime", "SetCreationTime", "Size", "Name", "Access", "OpenFlags", "Sharing", "Mode", "CloseFile",
        "GetIoBufferSizeHint", "Object", "IsSupported"}},
      {"FolderEnumerator", of(listing),
       {"ItemPath", "Path", "Handle", "GetFolderItem", "IsOpen", "GetNextItem", "CloneFolderItem", "CloseEnumerator",
        "Attributes", "CreationTime", "IsFolder", "LastAccessTime", "LastWriteTime", "Name", "PreciseCreationTime",
        "PreciseLastAccessTime", "PreciseLastWriteTime", "Size", "Folder"}},
      {"FtpFolderEnumerator", *ftpListing,
       {"ItemPath", "Path", "Handle", "GetFolderItem", "IsOpen", "GetNextItem", "CloseEnumerator", "Attributes",
        "CreationTime", "IsFolder", "LastAccessTime", "LastWriteTime", "Name", "PreciseCreationTime",
        "PreciseLastAccessTime", "PreciseLastWriteTime", "Size", "CloneFolderItem", "Folder", "Callback"}},
      {"TextStream", of(text),
       {"OpenFile", "CanRead", "CanWrite", "NewLine", "Length", "AtEndOfLine", "AtEndOfStream", "Column",
        "SeekColumn", "ReadLine", "ReadStream", "WriteLine", "WriteStream", "ReadToEnd", "WriteBlankLines", "Flush",
        "CloseStream"}},
      {"Impersonator", *impersonator, {"ImpersonateUser", "UserID", "RevertToSelf"}},
      {"ProxySettings", *proxy,
       {"ProxyAddress", "ProxyBypass", "LocalPort", "UserIdDelimeter", "PortDelimeter", "UserID", "Password"}},
      {"Win32FindData", *findData,
       {"FileSize", "LastWriteTime", "LastAccessTime", "CreationTime", "PreciseLastWriteTime",
        "PreciseLastAccessTime", "PreciseCreationTime", "FileAttributes", "FileName", "AltFileName", "Version"}},
      {"Win32FileTime", *fileTime,
       {"PreciseValue", "Value", "dwLowDateTime", "dwHighDateTime", "ConvertToLocal", "ConvertToUtc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MemberNames(c.object), c.members) << c.what;
  com::Call(text, "CloseStream");
  com::Call(stream, "CloseStream");
}

// The local file stream's members come in their slot order, `Object` of the stream interface
// after them; `Attach` by name binds the stream to another open file, and refuses Nothing.
TEST_F(InterfacesTest, ALocalFileStreamsMembersComeInTheirSlotOrder) {
  Write("a.txt", "first");
  Write("b.txt", "second");
  const com::Variant stream = com::Call(fs_, "OpenStream", At("a.txt"));
  const auto names = MemberNames(dynamic_cast<com::Object&>(*stream.RawDispatch()));
  const std::vector<std::string_view> expected = {
      "Attach", "CanRead", "CanWrite", "CanSeek", "IsAsync", "Length", "Position", "Name", "Flush",
      "CloseStream", "Handle", "OpenFile", "SeekPosition", "SetLength", "LockStream", "UnlockStream",
      "ReadStream", "WriteStream", "AsyncWaitOnIo", "AsyncBytesTransfered", "AsyncBytesToTransfer",
      "AsyncErrorNumber", "AsyncErrorDescription", "AsyncIoPending", "AsyncCancelIo", "GetAsyncIoBuffer",
      "AsyncErrorRaise", "Object"};
  EXPECT_EQ(names, expected);
  const com::Variant otherStream = com::Call(fs_, "OpenStream", At("b.txt"));
  const com::Variant other = com::Get(otherStream, "OpenFile");
  com::Call(stream, "Attach", other);
  EXPECT_EQ(com::Get(stream, "Length").ToInt32(), 6);
  com::Variant bytes(com::SafeArray::FromBytes(std::vector<std::uint8_t>(6)));
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(bytes)).ToInt32(), 6);
  EXPECT_EQ(std::string(bytes.RawArray()->bytes().begin(), bytes.RawArray()->bytes().end()), "second");
  EXPECT_EQ(ErrorOf([&] { com::Call(stream, "Attach", com::Variant(com::ComPtr<com::IDispatch>())); }),
            com::ComError::FromNumber(5).hr());
  com::Call(stream, "CloseStream");
}

// The remote file stream's own members come in their slot order, then the stream interface's
// members it does not carry out and the status notices' `Callback`. One never attached closes
// nothing, and refuses Nothing to attach.
TEST_F(InterfacesTest, ARemoteFileStreamsMembersComeInTheirSlotOrder) {
  const auto stream = com::MakeObject<FtpFileStream>();
  const auto names = MemberNames(*stream);
  const std::vector<std::string_view> expected = {
      "Attach", "CanRead", "CanWrite", "CanSeek", "IsAsync", "Length", "Position", "Name", "CloseStream",
      "Handle", "OpenFile", "SeekPosition", "ReadStream", "WriteStream", "AsyncWaitOnIo",
      "AsyncBytesTransfered", "AsyncBytesToTransfer", "AsyncErrorNumber", "AsyncErrorDescription",
      "AsyncIoPending", "AsyncCancelIo", "GetAsyncIoBuffer", "AsyncErrorRaise", "Object", "Flush", "SetLength",
      "LockStream", "UnlockStream", "Callback"};
  EXPECT_EQ(names, expected);
  const com::Variant late(com::ComPtr<com::IDispatch>(stream.get()));
  EXPECT_NO_THROW(com::Call(late, "CloseStream"));
  EXPECT_EQ(ErrorOf([&] { com::Call(late, "Attach", com::Variant(com::ComPtr<com::IDispatch>())); }),
            com::ComError::FromNumber(5).hr());
}

TEST_F(InterfacesTest, IsSupportedNamesWhatTheLocalObjectsCarryOut) {
  Write("file.txt", "text");
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("file.txt"));
  for (std::int32_t member = ifiPath; member <= ifiEnumFolder; ++member)
    EXPECT_TRUE(com::Call(item, "IsSupported", member).ToBool()) << "item member " << member;
  const com::Variant stream = com::Call(item, "OpenStreamReader");
  const com::Variant file = com::Get(stream, "OpenFile");
  for (std::int32_t member = iofHandle; member <= iofObject; ++member)
    EXPECT_EQ(com::Call(file, "IsSupported", member).ToBool(), member != iofSetCreationTime) << "open-file member " << member;
  com::Call(stream, "CloseStream");
}

// The classes that only define an interface: made by their names, each answers exactly its
// interface's members in slot order, and every member gives an empty value and changes nothing.
TEST(InterfaceClassesTest, EachAnswersItsInterfacesMembersWithEmptyValues) {
  com::ClassRegistry registry;
  RegisterFileSystemClasses(registry);
  std::map<std::string_view, com::Variant> classes;
  for (const auto& shared : SharedInterfaces()) {
    if (shared.name == "IPath") continue;  // a path is always a real one
    com::ComPtr<com::IUnknown> made;
    ASSERT_EQ(registry.CreateInstance("QVFSL." + std::string(shared.name), made), com::S_OK) << shared.name;
    const com::Variant object(made.As<com::IDispatch>().get());
    const com::DispatchTable& table = dynamic_cast<com::Object&>(*object.RawDispatch()).Table();
    EXPECT_EQ(table.ClassName(), shared.name);
    std::vector<std::string_view> names;
    for (const auto& member : table.members()) names.push_back(member.name);
    EXPECT_EQ(names, std::vector<std::string_view>(shared.members.begin(), shared.members.end())) << shared.name;
    EXPECT_EQ(shared.dispatchInterface, "_" + std::string(shared.name));
    classes.emplace(shared.name, object);
  }
  const struct {
    const char *interfaceName, *member;
    com::Variant expected;
  } cases[] = {
      {"IFolderItem", "Name", com::Variant(std::string())},   {"IFolderItem", "Exists", com::Variant(false)},
      {"IFolderItem", "Attributes", com::Variant(std::int32_t{0})}, {"IFolderItem", "Path", com::Variant::Nothing()},
      {"IFolderItem", "Size", com::Variant()},                {"IFolderItem", "CreationTime", com::Variant(com::Date{})},
      {"IFolderEnumerator", "IsOpen", com::Variant(false)},   {"IFolderEnumerator", "Handle", com::Variant(std::int32_t{0})},
      {"IFolderEnumerator", "GetNextItem", com::Variant(false)},
      {"IOpenFile", "FolderItem", com::Variant::Nothing()},   {"IOpenFile", "Access", com::Variant(std::int32_t{0})},
      {"IFileStream", "CanRead", com::Variant(false)},        {"IFileStream", "AsyncErrorDescription", com::Variant(std::string())},
      {"IFileStream", "Length", com::Variant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interfaceName) + "." + c.member);
    const com::Variant got = com::Get(classes.at(c.interfaceName), c.member);
    EXPECT_EQ(got.vt(), c.expected.vt());
    if (c.expected.IsObject()) EXPECT_TRUE(got.IsNothing());
    else if (got.vt() == com::VT_DATE) EXPECT_EQ(got.ToDate(), c.expected.ToDate());
    else EXPECT_EQ(got.ToDisplayString(), c.expected.ToDisplayString());
  }
  // Arguments are taken and nothing changes: a name or attributes put, a read into a buffer.
  com::Put(classes.at("IFolderItem"), "Name", "renamed.txt");
  EXPECT_EQ(com::Get(classes.at("IFolderItem"), "Name").ToString(), "");
  com::Variant buffer("abc");
  EXPECT_EQ(com::Call(classes.at("IFileStream"), "ReadStream", buffer, 0, 3).ToInt32(), 0);
  EXPECT_EQ(buffer.ToString(), "abc");
  EXPECT_FALSE(com::Call(classes.at("IFolderItem"), "IsSupported", std::int32_t{ifiName}).ToBool());
}

// The impersonator answers its own interface by its id, a text stream both the text-stream
// interface and its class's own; neither answers the other's.
TEST(InterfaceClassesTest, ObjectsAnswerTheirOwnInterfacesById) {
  const com::ComPtr<com::Object> impersonator = com::MakeObject<Impersonator>();
  const com::ComPtr<com::Object> text = com::MakeObject<TextStream>();
  const struct {
    const char* what;
    com::Object* object;
    com::IID iid;
    bool answers;
  } cases[] = {
      {"impersonator", impersonator.get(), IID__Impersonator, true},
      {"text stream as _ITextStream", text.get(), IID__ITextStream, true},
      {"text stream as _TextStream", text.get(), IID__TextStream, true},
      {"text stream as _Impersonator", text.get(), IID__Impersonator, false},
      {"impersonator as _ITextStream", impersonator.get(), IID__ITextStream, false},
  };
  for (const auto& c : cases) {
    void* out = nullptr;
    ASSERT_EQ(c.object->QueryInterface(c.iid, &out), c.answers ? com::S_OK : com::E_NOINTERFACE) << c.what;
    if (!c.answers) continue;
    EXPECT_EQ(out, static_cast<com::IDispatch*>(c.object)) << c.what;
    static_cast<com::IDispatch*>(out)->Release();
  }
}

// Proxy settings start at their defaults, keep what is put (an empty text too), and no thread
// has a default proxy.
TEST_F(InterfacesTest, ProxySettingsKeepWhatIsPutAndNoThreadHasADefault) {
  const com::Variant settings(com::MakeObject<ProxySettings>().get());
  const struct {
    const char* name;
    const char* initially;
  } properties[] = {{"ProxyAddress", "127.0.0.1"}, {"ProxyBypass", ""}, {"UserIdDelimeter", "@"},
                    {"PortDelimeter", ":"},        {"UserID", ""},      {"Password", ""}};
  for (const auto& p : properties) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(com::Get(settings, p.name).ToString(), p.initially);
    com::Put(settings, p.name, " x ");
    EXPECT_EQ(com::Get(settings, p.name).ToString(), " x ");
    com::Put(settings, p.name, "");
    EXPECT_EQ(com::Get(settings, p.name).ToString(), "");
  }
  EXPECT_EQ(com::Get(settings, "LocalPort").ToInt32(), 0);
  std::thread([&] { EXPECT_TRUE(com::Get(fs_, "DefaultProxy").IsNothing()); }).join();
  EXPECT_TRUE(com::Get(fs_, "DefaultProxy").IsNothing());
}

}  // namespace
}  // namespace qvfsl::testing
