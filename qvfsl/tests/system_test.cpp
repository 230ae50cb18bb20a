// Backup streams with extended attributes and ACLs, privileges, impersonation, volumes, and
// sharing and byte-range locks between two processes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/capability.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "BackupStreams.h"
#include "com/enum.h"
#include "com/strings.h"
#include "Impersonator.h"
#include "OpenFile.h"
#include "Volumes.h"
#include "fixture.h"
#include "win/system.h"

namespace qvfsl::testing {
namespace {

using SystemTest = LibraryTest;

// A POSIX ACL as the kernel keeps it: owner rw, the user 65534 r, group r, mask r, others none.
std::string AclWithNamedUser() {
  std::string acl;
  auto put16 = [&](std::uint16_t v) { acl += static_cast<char>(v & 0xFF); acl += static_cast<char>(v >> 8); };
  auto put32 = [&](std::uint32_t v) { put16(static_cast<std::uint16_t>(v)); put16(static_cast<std::uint16_t>(v >> 16)); };
  put32(2);
  const struct { std::uint16_t tag, perm; std::uint32_t id; } entries[] = {
      {1, 6, 0xFFFFFFFFu}, {2, 4, 65534}, {4, 4, 0xFFFFFFFFu}, {0x10, 4, 0xFFFFFFFFu}, {0x20, 0, 0xFFFFFFFFu}};
  for (const auto& e : entries) {
    put16(e.tag);
    put16(e.perm);
    put32(e.id);
  }
  return acl;
}

std::string Xattr(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

TEST_F(SystemTest, BackupStreamRoundTripKeepsAttributesAndAcl) {
  const std::string data(300000, 'd');
  Write("src.bin", data);
  const std::string acl = AclWithNamedUser();
  if (::setxattr(At("src.bin").c_str(), "user.note", "kept", 4, 0) != 0 ||
      ::setxattr(At("src.bin").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no extended attributes or ACLs";

  const com::Variant reader = com::Call(fs_, "OpenBackupStreamReader", At("src.bin"), 0, 0, 0, 65536, true);
  const com::Variant writer = com::Call(fs_, "OpenBackupStreamWriter", At("dst.bin"));
  EXPECT_TRUE(com::Get(reader, "SupportsMultiStreams").ToBool());
  std::vector<int> types;
  bool more = com::Call(reader, "GetFirstStream").ToBool();
  while (more) {
    types.push_back(com::Get(reader, "StreamType").ToInt32());
    EXPECT_TRUE(com::Get(reader, "BufferedHeader").ToBool());
    com::Call(writer, "WriteStream", reader);
    while (com::Call(reader, "ReadStream").ToInt32() > 0) com::Call(writer, "WriteStream", reader);
    more = com::Call(reader, "GetNextStream").ToBool();
  }
  com::Call(writer, "CloseStream");
  com::Call(reader, "CloseStream");
  EXPECT_EQ(types, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Read("dst.bin"), data);
  EXPECT_EQ(Xattr(At("dst.bin"), "user.note"), "kept");
  EXPECT_EQ(Xattr(At("dst.bin"), "system.posix_acl_access"), acl);
}

// A header counts among the bytes the writer wrote for its stream; closing the writer closes
// the target file.
TEST_F(SystemTest, BackupWriterCountsTheHeaderAndClosesItsFile) {
  Write("src.bin", "twelve bytes");
  const com::Variant reader = com::Call(fs_, "OpenBackupStreamReader", At("src.bin"));
  const com::Variant writer = com::Call(fs_, "OpenBackupStreamWriter", At("dst.bin"));
  ASSERT_TRUE(com::Get(reader, "BufferedHeader").ToBool());
  EXPECT_EQ(com::Call(writer, "WriteStream", reader).ToInt32(), 20);
  EXPECT_EQ(com::Get(writer, "StreamBytesWritten").ToInt64(), 20);
  EXPECT_EQ(com::Call(reader, "ReadStream").ToInt32(), 12);
  EXPECT_EQ(com::Call(writer, "WriteStream", reader).ToInt32(), 12);
  EXPECT_EQ(com::Get(writer, "StreamBytesWritten").ToInt64(), 32);
  const com::Variant target = com::Get(writer, "OpenFile");
  EXPECT_GT(com::Get(target, "Handle").ToInt64(), 0);
  com::Call(writer, "CloseStream");
  EXPECT_EQ(com::Get(target, "Handle").ToInt64(), 0);
  EXPECT_EQ(Read("dst.bin"), "twelve bytes");

  // A writer let go without its close closes the target all the same.
  com::Variant dropped = com::Call(fs_, "OpenBackupStreamWriter", At("other.bin"));
  const com::Variant other = com::Get(dropped, "OpenFile");
  ASSERT_GT(com::Get(other, "Handle").ToInt64(), 0);
  dropped = com::Variant();
  EXPECT_EQ(com::Get(other, "Handle").ToInt64(), 0);
}

// A file read without its security: the data stream comes first, unnamed; an empty stream reads
// nothing and the next one follows; past the last stream there is none. A buffer size of 0 or
// below is the default one, and a size past 2 GB comes back exact as a Decimal.
TEST_F(SystemTest, BackupReaderWalksTheStreamsOfAFile) {
  Write("data.bin", std::string(100, 'x'));
  Write("empty.bin", "");
  Write("large.bin", "");
  std::filesystem::resize_file(At("large.bin"), 3221225472ull);
  struct Case {
    const char* file;
    std::int32_t bufferSize, expectedBuffer, firstRead;
  };
  for (const Case c : {Case{"data.bin", 4096, 4096, 100}, Case{"empty.bin", 0, 131072, 0},
                       Case{"data.bin", -5, 131072, 100}}) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.bufferSize));
    const com::Variant reader = com::Call(fs_, "OpenBackupStreamReader", At(c.file), 0, 0, 0, c.bufferSize, false);
    EXPECT_EQ(com::Get(reader, "BufferSize").ToInt32(), c.expectedBuffer);
    EXPECT_EQ(com::Get(reader, "StreamType").ToInt32(), StreamData);
    EXPECT_EQ(com::Get(reader, "StreamName").ToString(), "");
    EXPECT_FALSE(com::Get(reader, "ContainsSecurity").ToBool());
    const com::Variant size = com::Get(reader, "StreamSize");
    EXPECT_EQ(size.vt(), com::VT_I4);
    EXPECT_EQ(size.ToInt32(), c.firstRead);
    EXPECT_EQ(com::Call(reader, "ReadStream").ToInt32(), c.firstRead);
    EXPECT_EQ(com::Get(reader, "BufferContentLength").ToInt32(), c.firstRead);
    EXPECT_FALSE(com::Get(reader, "BufferedHeader").ToBool());
    EXPECT_EQ(com::Call(reader, "ReadStream").ToInt32(), 0);
    while (com::Call(reader, "GetNextStream").ToBool()) EXPECT_NE(com::Get(reader, "StreamType").ToInt32(), StreamData);
    EXPECT_EQ(com::Get(reader, "StreamType").ToInt32(), StreamInvalid);
    EXPECT_EQ(com::Call(reader, "ReadStream").ToInt32(), 0);  // past the last stream: nothing
    // Closed, the reader reads no more, but starts again from the file's first stream.
    com::Call(reader, "CloseStream");
    EXPECT_EQ(ErrorOf([&] { com::Call(reader, "ReadStream"); }), com::ComError::FromNumber(5).hr());
    EXPECT_TRUE(com::Call(reader, "GetFirstStream").ToBool());
    EXPECT_TRUE(com::Get(reader, "BufferedHeader").ToBool());
    EXPECT_EQ(com::Call(reader, "ReadStream").ToInt32(), c.firstRead);
    com::Call(reader, "CloseStream");
  }
  const com::Variant large = com::Call(fs_, "OpenBackupStreamReader", At("large.bin"));
  const com::Variant size = com::Get(large, "StreamSize");
  EXPECT_EQ(size.vt(), com::VT_DECIMAL);
  EXPECT_EQ(size.ToString(), "3221225472");
  com::Call(large, "CloseStream");
}

// The ACL stream's header says it contains security, in the buffer and in its attributes.
TEST_F(SystemTest, TheAclStreamContainsSecurity) {
  Write("src.bin", "data");
  const std::string acl = AclWithNamedUser();
  if (::setxattr(At("src.bin").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no ACLs";
  const com::Variant reader = com::Call(fs_, "OpenBackupStreamReader", At("src.bin"), 0, 0, 0, 0, true);
  auto* typed = dynamic_cast<BackupStreamReader*>(reader.RawDispatch());
  ASSERT_TRUE(typed);
  bool found = false;
  for (bool more = true; more; more = com::Call(reader, "GetNextStream").ToBool()) {
    const bool security = com::Get(reader, "StreamType").ToInt32() == StreamSecurityData;
    found = found || security;
    EXPECT_EQ(com::Get(reader, "ContainsSecurity").ToBool(), security);
    EXPECT_EQ(com::Get(reader, "StreamAttributes").ToInt32(), security ? StreamContainsSecurity : 0);
    EXPECT_EQ(typed->Data()[4], security ? StreamContainsSecurity : 0);
  }
  EXPECT_TRUE(found);
  com::Call(reader, "CloseStream");
}

// An open file without a handle (never opened, or none at all) is refused with error -1 and
// the stream's own name as the source.
TEST_F(SystemTest, BackupStreamsRefuseAnOpenFileWithoutAHandle) {
  struct Case {
    const char* source;
    com::ComPtr<OpenFile> file;
    std::function<void(com::ComPtr<OpenFile>)> open;
  };
  const Case cases[] = {
      {"BackupStreamReader", nullptr, [](auto f) { com::MakeObject<BackupStreamReader>()->Open(f, 0, false, nullptr); }},
      {"BackupStreamReader", com::MakeObject<OpenFile>(), [](auto f) { com::MakeObject<BackupStreamReader>()->Open(f, 0, false, nullptr); }},
      {"BackupStreamWriter", nullptr, [](auto f) { com::MakeObject<BackupStreamWriter>()->Open(f, nullptr); }},
      {"BackupStreamWriter", com::MakeObject<OpenFile>(), [](auto f) { com::MakeObject<BackupStreamWriter>()->Open(f, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + (c.file ? " of an unopened file" : " of none"));
    try {
      c.open(c.file);
      ADD_FAILURE() << "no error was raised";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), -1);
      EXPECT_EQ(e.source(), c.source);
    }
  }
}

TEST_F(SystemTest, VolumesStartWithTheRootAndFindTheMountOfAPath) {
  const com::Variant volumes = com::Get(fs_, "Volumes");
  // Listed afresh: a root bound since (a folder item's refresh binds one) went to the end.
  com::Call(volumes, "Refresh");
  ASSERT_GE(com::Get(volumes, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Call(volumes, "Item", 1), "VolumeName").ToString(), "/");
  // A numeric text is looked up as a key, and no volume is keyed by one.
  EXPECT_TRUE(com::Call(volumes, "Item", "1").IsNothing());
  for (const com::Variant& v : com::Items(volumes)) {
    const std::string name = com::Get(v, "VolumeName").ToString();
    EXPECT_FALSE(name.starts_with("/proc") || name.starts_with("/sys")) << name;
  }
  const com::Variant volume = com::Call(volumes, "BindToVolume", root_);
  EXPECT_FALSE(com::Get(volume, "FileSystemName").ToString().empty());
  EXPECT_EQ(com::Get(volume, "MaxComponentLength").ToInt32(), 255);
  EXPECT_TRUE(com::Get(volume, "IsMounted").ToBool());
  EXPECT_EQ(com::Get(fs_, "Volumes").RawDispatch(), volumes.RawDispatch());

  // A URL root has its protocol for a file system and nothing to read; it is kept apart from
  // the mounts, where only FindVolume looks.
  const com::Variant ftp = com::Call(volumes, "BindToVolume", "ftp://host/pub");
  EXPECT_EQ(com::Get(ftp, "VolumeName").ToString(), "ftp://host");
  EXPECT_EQ(com::Get(ftp, "FileSystemName").ToString(), "ftp");
  EXPECT_EQ(com::Get(ftp, "VolumeLabel").ToString(), "");
  EXPECT_EQ(com::Get(ftp, "SerialNumber").ToInt32(), 0);
  for (const char* member : {"VolumeType", "IsMounted"})
    EXPECT_EQ(ErrorOf([&] { com::Get(ftp, member); }), com::ComError::FromNumber(5).hr()) << member;
  EXPECT_TRUE(com::Call(volumes, "Item", "ftp://host").IsNothing());
  EXPECT_EQ(com::Call(volumes, "FindVolume", "FTP://HOST").RawDispatch(), ftp.RawDispatch());
}

// Binding a mount the list already holds drops its entry and adds the new volume at the end;
// the count stays and the mount is listed once.
TEST_F(SystemTest, BindingAListedMountReplacesItsEntryAtTheEnd) {
  const com::Variant volumes(com::MakeObject<Volumes>());
  const std::int32_t count = com::Get(volumes, "Count").ToInt32();
  const com::Variant first = com::Call(volumes, "Item", 1);
  ASSERT_EQ(com::Get(first, "VolumeName").ToString(), "/");
  const com::Variant bound = com::Call(volumes, "BindToVolume", "/");
  EXPECT_NE(bound.RawDispatch(), first.RawDispatch());
  EXPECT_EQ(com::Get(volumes, "Count").ToInt32(), count);
  EXPECT_EQ(com::Call(volumes, "Item", count).RawDispatch(), bound.RawDispatch());
  int roots = 0;
  for (const com::Variant& v : com::Items(volumes)) roots += com::Get(v, "VolumeName").ToString() == "/";
  EXPECT_EQ(roots, 1);
  EXPECT_EQ(com::Call(volumes, "Item", "/").RawDispatch(), bound.RawDispatch());
}

// The lists' enumerator answers by the name NewEnum and serves for-each.
TEST_F(SystemTest, TheVolumesAndPrivilegesEnumeratorIsNewEnum) {
  for (const char* list : {"Volumes", "TokenPrivileges"}) {
    const com::Variant object = com::Get(fs_, list);
    const auto& table = dynamic_cast<com::Object&>(*object.RawDispatch()).Table();
    com::DISPID each = 0;
    ASSERT_EQ(table.IdOfName("NewEnum", each), com::S_OK) << list;
    EXPECT_EQ(each, com::DISPID_NEWENUM) << list;
    EXPECT_EQ(table.IdOfName("_NewEnum", each), com::DISP_E_UNKNOWNNAME) << list;
    EXPECT_EQ(com::Items(object).size(), static_cast<std::size_t>(com::Get(object, "Count").ToInt32())) << list;
  }
}

// A volume a client makes has no root until the library binds it: its name is empty and the
// members that read it fail with 91; bound deferred, it names its mount and keeps the path.
TEST_F(SystemTest, AVolumeMadeByAClientHasNoRootUntilBound) {
  const com::Variant volume(com::MakeObject<Volume>());
  EXPECT_EQ(com::Get(volume, "VolumeName").ToString(), "");
  for (const char* member : {"VolumeLabel", "SerialNumber", "FileSystemName", "IsMounted", "BoundPath"})
    EXPECT_EQ(ErrorOf([&] { com::Get(volume, member); }), com::ComError::FromNumber(91).hr()) << member;
  com::Call(volume, "InitVolume", root_, true);
  EXPECT_FALSE(com::Get(volume, "VolumeName").ToString().empty());
  EXPECT_EQ(com::Get(com::Get(volume, "BoundPath"), "FullPath").ToString(), root_);
  EXPECT_EQ(com::Get(volume, "MaxComponentLength").ToInt32(), 255);
}

bool IsRoot() { return ::geteuid() == 0; }

TEST_F(SystemTest, PrivilegesFollowTheThreadsCapabilities) {
  const com::Variant privileges = com::Get(fs_, "TokenPrivileges");
  EXPECT_EQ(com::Call(privileges, "IndexToPrivilegeName", 17).ToString(), "SeBackupPrivilege");
  EXPECT_EQ(com::Call(privileges, "IndexToPrivilegeName", 29).ToString(), "");
  const com::Variant backup = com::Call(privileges, "GetNamedPrivilege", 17);
  EXPECT_EQ(com::Get(backup, "Name").ToString(), "SeBackupPrivilege");
  std::string computer;
  ASSERT_TRUE(win::GetComputerName(computer));
  EXPECT_EQ(com::Get(backup, "SystemName").ToString(), computer);
  EXPECT_EQ(com::Get(com::Call(privileges, "GetNamedPrivilege", "SeBackupPrivilege"), "Name").ToString(),
            "SeBackupPrivilege");
  // A privilege the thread does not hold: Enable answers True and it stays disabled.
  std::thread([&] {
    cap_t caps = cap_get_proc();
    const cap_value_t drop[] = {CAP_DAC_READ_SEARCH};
    cap_set_flag(caps, CAP_EFFECTIVE, 1, drop, CAP_CLEAR);
    cap_set_flag(caps, CAP_PERMITTED, 1, drop, CAP_CLEAR);
    cap_set_proc(caps);
    cap_free(caps);
    EXPECT_TRUE(com::Call(backup, "Enable").ToBool());
    EXPECT_FALSE(com::Get(backup, "IsEnabled").ToBool());
    com::Call(privileges, "Refresh");
    for (const com::Variant& name : com::Items(privileges)) EXPECT_NE(name.ToString(), "SeBackupPrivilege");
  }).join();
  if (!IsRoot()) GTEST_SKIP() << "needs root";
  std::thread([&] {
    EXPECT_TRUE(com::Get(backup, "IsEnabled").ToBool());
    com::Call(backup, "Disable");
    EXPECT_FALSE(com::Get(backup, "IsEnabled").ToBool());
    com::Call(backup, "Enable");
    EXPECT_TRUE(com::Get(backup, "IsEnabled").ToBool());
    // Item by number is a position in the thread's list, not a privilege number.
    std::vector<std::string> listed;
    for (const com::Variant& name : com::Items(privileges)) listed.push_back(name.ToString());
    ASSERT_EQ(static_cast<std::int32_t>(listed.size()), com::Get(privileges, "Count").ToInt32());
    for (std::int32_t i : {1, static_cast<std::int32_t>(listed.size())})
      EXPECT_EQ(com::Get(com::Call(privileges, "Item", i), "Name").ToString(), listed[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(ErrorOf([&] { com::Call(privileges, "Item", static_cast<std::int32_t>(listed.size()) + 1); }),
              com::ComError::FromNumber(5).hr());
    // By name the key's letter case does not matter; the privilege is named as the list holds it.
    EXPECT_EQ(com::Get(com::Call(privileges, "Item", com::ToLower(listed.front())), "Name").ToString(), listed.front());
  }).join();
}

TEST_F(SystemTest, ImpersonationChecksThePasswordThroughPam) {
  const com::Variant impersonator = com::Get(fs_, "Impersonator");
  std::thread([&] {
    cap_t caps = cap_get_proc();
    const cap_value_t drop[] = {CAP_SETUID};
    cap_set_flag(caps, CAP_EFFECTIVE, 1, drop, CAP_CLEAR);
    cap_set_proc(caps);
    cap_free(caps);
    EXPECT_EQ(ErrorOf([&] { com::Call(impersonator, "ImpersonateUser", "", "nobody", "s3cret"); }), Win32(1314));
  }).join();
  if (!IsRoot()) GTEST_SKIP() << "needs root";

  // A private PAM configuration: the password is checked by a script.
  Write("pam/qvfsl-test", "auth required pam_exec.so expose_authtok quiet " + At("check.sh") +
                              "\naccount required pam_permit.so\n");
  Write("check.sh", "#!/bin/sh\npw=$(tr -d '\\000')\n[ \"$pw\" = \"s3cret\" ]\n");
  ::chmod(At("check.sh").c_str(), 0755);
  Impersonator::SetPamService("qvfsl-test", At("pam"));
  std::filesystem::create_directories(At("shared"));
  ::chmod(At("shared").c_str(), 0777);
  ::chmod(root_.c_str(), 0755);

  EXPECT_EQ(ErrorOf([&] { com::Call(impersonator, "ImpersonateUser", "", "nobody", "wrong"); }), Win32(1326));
  com::Call(impersonator, "ImpersonateUser", "", "nobody", "s3cret");
  EXPECT_EQ(com::Get(impersonator, "UserID").ToString(), "nobody");
  com::Call(com::Call(fs_, "OpenStream", At("shared/made.txt"), 1, static_cast<std::int32_t>(0xC0000000u)), "CloseStream");
  com::Call(impersonator, "RevertToSelf");
  EXPECT_EQ(com::Get(impersonator, "UserID").ToString(), "root");
  struct stat st {};
  ASSERT_EQ(::stat(At("shared/made.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  // A second call ends the first identity before its own logon, also when that logon fails (a
  // kind of logon there is none of); each named kind and 0 (interactive) log on.
  com::Call(impersonator, "ImpersonateUser", "", "nobody", "s3cret", std::int32_t{NetworkLogon});
  EXPECT_EQ(ErrorOf([&] { com::Call(impersonator, "ImpersonateUser", "", "nobody", "s3cret", std::int32_t{9}); }),
            Win32(87));
  EXPECT_EQ(com::Get(impersonator, "UserID").ToString(), "root");
  for (std::int32_t kind : {0, int{InteractiveLogon}, int{BatchLogon}, int{ServiceLogon}}) {
    com::Call(impersonator, "ImpersonateUser", "", "nobody", "s3cret", kind);
    EXPECT_EQ(com::Get(impersonator, "UserID").ToString(), "nobody") << kind;
  }
  // A revert ends the thread's impersonation, whichever impersonator started it, and so does the
  // release of one.
  com::Call(com::Variant(com::MakeObject<Impersonator>()), "RevertToSelf");
  EXPECT_EQ(com::Get(impersonator, "UserID").ToString(), "root");
  com::Call(impersonator, "ImpersonateUser", "", "nobody", "s3cret");
  com::MakeObject<Impersonator>();
  EXPECT_EQ(com::Get(impersonator, "UserID").ToString(), "root");
  com::Call(impersonator, "RevertToSelf");
  Impersonator::SetPamService("qvfsl", "");
}

// The child opens the file as `hold` says and signals; the parent then tries.
template <class Hold>
void InAnotherProcess(Hold&& hold, const std::function<void()>& attempt) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    try {
      hold();
    } catch (...) {
      status = 1;
    }
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) status = 2;
    if (::read(done[0], &c, 1) != 1) status = 3;
    ::_exit(status);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  attempt();
  ASSERT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST_F(SystemTest, ShareNoneAndByteRangeLocksHoldAgainstAnotherProcess) {
  Write("shared.txt", "0123456789");
  com::Variant held;
  InAnotherProcess(
      [&] { held = com::Call(fs_, "OpenTextStream", At("shared.txt"), 8, 0); },
      [&] {
        EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "OpenStream", At("shared.txt")); }), Win32(32));
      });
  const com::Variant reader = com::Call(fs_, "OpenStream", At("shared.txt"));
  com::Call(reader, "CloseStream");

  InAnotherProcess(
      [&] {
        held = com::Call(fs_, "OpenStream", At("shared.txt"), 3, static_cast<std::int32_t>(0xC0000000u), 3, 0);
        com::Call(held, "LockStream", 2, 4);
      },
      [&] {
        const com::Variant mine = com::Call(fs_, "OpenStream", At("shared.txt"), 3, static_cast<std::int32_t>(0xC0000000u), 3, 0);
        EXPECT_EQ(ErrorOf([&] { com::Call(mine, "LockStream", 4, 2); }), Win32(33));
        com::Call(mine, "LockStream", 6, 4);
        com::Call(mine, "UnlockStream", 6, 4);
      });
}

TEST_F(SystemTest, FtpConnectToNoServerFailsWithAClearError) {
  // A loopback port that nothing listens on: bound, then closed.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  try {
    com::Call(fs_, "FtpConnect", "ftp://127.0.0.1", "", "", true, false, 0, static_cast<std::int32_t>(ntohs(address.sin_port)));
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), Win32(12029));
    EXPECT_EQ(e.source(), "FtpConnection");
    EXPECT_NE(e.description().find("Could not connect to FTP server 127.0.0.1."), std::string::npos);
  }
}

}  // namespace
}  // namespace qvfsl::testing
