// The FTP side against a local server the test starts (pyftpdlib on a free loopback port):
// replies as error numbers, items, listings, streams, renames and deletes, reconnection and
// keep-alives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <fstream>
#include <set>
#include <sstream>

#include "Common.h"
#include "FtpConnection.h"
#include "FtpFileStream.h"
#include "FtpFolderEnumerator.h"
#include "FtpFolderItem.h"
#include "FtpOpenFile.h"
#include "MFileSystemLib.h"
#include "OpenFile.h"
#include "ProxySettings.h"
#include "TextStream.h"
#include "com/safearray.h"
#include "WinInet.h"
#include "fixture.h"
#include "ftp_server.h"
#include "win/desktop.h"
#include "win/queue.h"

namespace qvfsl::testing {
namespace {

class FtpTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    std::filesystem::create_directories(At("home"));
    server_ = std::make_unique<FtpServer>(At("home"), At("commands.log"));
    port_ = server_->Port();
    if (!port_) GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/install-deps)";
  }
  void TearDown() override {
    server_.reset();
    LibraryTest::TearDown();
  }

  com::Variant Connect(bool keepAlives = false) {
    return com::Call(fs_, "FtpConnect", "ftp://127.0.0.1", "ada", "secret", false, false, 0, port_,
                     com::Variant::Missing(), true, keepAlives);
  }
  void Put(const std::string& relative, const std::string& bytes) const { Write("home/" + relative, bytes); }
  std::string Get(const std::string& relative) const { return Read("home/" + relative); }
  std::string Log() const { return Read("commands.log"); }
  // How many commands of the log start with `command`.
  std::size_t Sent(const std::string& command) const {
    std::istringstream log(Log());
    std::size_t n = 0;
    for (std::string line; std::getline(log, line);) n += line.starts_with(command);
    return n;
  }

  template <class F>
  static com::ComError Raised(F&& f) {
    try {
      f();
    } catch (const com::ComError& e) {
      return e;
    }
    ADD_FAILURE() << "no error was raised";
    return com::ComError(com::S_OK);
  }

  std::unique_ptr<FtpServer> server_;
  int port_ = 0;
};

// An FTP gateway of the "USER user@host:port" kind on a free loopback port: it takes every
// login and records the commands it was sent.
class Gateway {
 public:
  Gateway() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Gateway() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int Port() const { return port_; }
  std::vector<std::string> Commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

 private:
  void Serve() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    auto say = [&](const std::string& line) { ::send(fd, line.data(), line.size(), MSG_NOSIGNAL); };
    say("220 Gateway ready.\r\n");
    std::string in;
    char buffer[512];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      in.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t eol; (eol = in.find("\r\n")) != std::string::npos; in.erase(0, eol + 2)) {
        const std::string line = in.substr(0, eol);
        {
          std::lock_guard lock(mutex_);
          commands_.push_back(line);
        }
        if (line.starts_with("USER")) say("331 Password required.\r\n");
        else if (line.starts_with("PASS")) say("230 Logged in.\r\n");
        else if (line.starts_with("QUIT")) say("221 Bye.\r\n");
        else say("200 OK.\r\n");
      }
    }
    ::close(fd);
  }

  int listener_ = -1, port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> commands_;
};

TEST(FtpGateway, TheProxySettingsReachTheConnection) {
  Gateway gateway;
  auto settings = com::MakeObject<ProxySettings>();
  settings->SetProxyAddress("127.0.0.1:" + std::to_string(gateway.Port()));
  settings->SetUserID("gate");
  settings->SetPassword("gatepw");
  // The delimiters are stored for clients only: the gateway login keeps "@" and ":".
  settings->SetUserIdDelimeter("#");
  settings->SetPortDelimeter("/");
  auto fs = com::MakeObject<FileSystemLib>();
  auto connection = fs->FtpConnect("ftp.target.example", com::Variant("ada"), com::Variant("secret"),
                                   com::Variant(false), com::Variant(false), com::Variant(3), com::Variant(2121),
                                   com::Variant(settings), com::Variant(true), com::Variant(false));
  // Each command was answered before the connection was made, so all are recorded by now.
  const std::vector<std::string> expected = {"USER gate", "PASS gatepw", "USER ada@ftp.target.example:2121",
                                             "PASS secret", "TYPE I"};
  EXPECT_EQ(gateway.Commands(), expected);
  com::Call(connection, "Disconnect");
}

// An anonymous login ignores the user and password it was given, and AsyncIo still opens a
// session whose calls return when the server has answered.
TEST(FtpGateway, AnAnonymousLoginSendsNeitherTheUserNorThePassword) {
  Gateway server;
  auto fs = com::MakeObject<FileSystemLib>();
  auto connection = fs->FtpConnect("ftp://127.0.0.1", com::Variant("ada"), com::Variant("secret"), com::Variant(true),
                                   com::Variant(true), com::Variant(1), com::Variant(server.Port()),
                                   com::Variant::Missing(), com::Variant(true), com::Variant(false));
  const std::vector<std::string> expected = {"USER anonymous", "PASS ", "TYPE I"};
  EXPECT_EQ(server.Commands(), expected);
  EXPECT_FALSE(com::Get(connection, "IsAsync").ToBool());
  com::Call(connection, "Disconnect");
}

TEST(FtpReplies, TranslateToSystemErrors) {
  const struct {
    const char* reply;
    std::uint32_t error;
  } cases[] = {
      {"550 Permission denied.", 5},
      {"550 Access is denied.", 5},
      {"550 No such file or directory.", 2},
      {"550 The system cannot find the file specified.", 2},
      {"550 Path not found.", 3},
      {"550 Directory not found.", 3},
      {"421 Service not available, closing control connection.", 12031},
      {"426 Connection closed; transfer aborted.", 12031},
      {"500 Command not understood.", 12032},
      {"530 Login incorrect.", 12003},
      {"550 Not enough privileges.", 12003},
  };
  for (const auto& c : cases) EXPECT_EQ(FtpResponseToError(c.reply), c.error) << c.reply;
}

TEST(FtpListing, FactLinesBecomeFindRecords) {
  const struct {
    const char* line;
    const char* name;
    std::int32_t attributes;
    std::uint64_t size;
  } cases[] = {
      {"type=file;size=300;modify=20240102030405; report.txt", "report.txt", kNormal, 300},
      {"type=dir;modify=20240102030405; sub folder", "sub folder", kDirectory, 0},
      {"type=cdir; /box", ".", kDirectory, 0},
      {"type=pdir; /", "..", kDirectory, 0},
      {"Type=File;Size=5000000000; huge.bin", "huge.bin", kNormal, 5000000000ull},
      {"type=file;size=1; .profile", ".profile", kNormal | kHidden, 1},
  };
  for (const auto& c : cases) {
    FindRecord record;
    ASSERT_TRUE(ParseFactLine(c.line, record)) << c.line;
    EXPECT_EQ(record.name, c.name) << c.line;
    EXPECT_EQ(record.attributes, c.attributes) << c.line;
    EXPECT_EQ(record.size, c.size) << c.line;
  }
  FindRecord record;
  ASSERT_TRUE(ParseFactLine("type=file;modify=20240102030405; a", record));
  EXPECT_EQ(FileTimeToDate(record.lastWriteTime), FileTimeToDate(DateToFileTime(com::Variant("2024-01-02 03:04:05").ToDate())));
  EXPECT_FALSE(ParseFactLine("nofacts", record));
}

TEST(FtpReplies, LastLineAndCode) {
  EXPECT_EQ(LastLineOf("226 Transfer complete.\r\n\r\n"), "226 Transfer complete.");
  EXPECT_EQ(CodeOfLine("226 Transfer complete."), 226);
  EXPECT_EQ(LastLineOf("250-Listing x\r\n type=file; x\r\n250 End.\r\n"), "250 End.");
  EXPECT_EQ(CodeOfLine("Transfer complete."), 0);
  EXPECT_EQ(CodeOfLine(""), 0);
}

TEST(FtpReplies, HandlesAndCanonicalNames) {
  for (const std::int64_t handle : {0, -1}) EXPECT_TRUE(IsInvalidHandle(handle)) << handle;
  for (const std::int64_t handle : {-2, 1, 4711}) EXPECT_FALSE(IsInvalidHandle(handle)) << handle;
  // A name goes to the server as written, spaces and all; dot segments are resolved.
  const struct {
    const char* url;
    const char* canonical;
  } cases[] = {{"", ""}, {"my report.txt", "my report.txt"}, {"/pub/a b/c.txt", "/pub/a b/c.txt"},
               {"/pub/../a.txt", "/a.txt"}, {"/pub/./a.txt", "/pub/a.txt"}};
  for (const auto& c : cases) EXPECT_EQ(CanonicalizeUrl(c.url), c.canonical) << c.url;
}

TEST(FtpReplies, ExtendedErrorTextIsTheServersReply) {
  TranslateFtpReply({530, "530 Login incorrect.\r\n"});
  EXPECT_EQ(win::GetLastError(), 12003u);
  EXPECT_EQ(GetErrorMessage(12003), "530 Login incorrect.");
}

TEST_F(FtpTest, ConnectsAndRefusesBadSettings) {
  auto connection = Connect();
  EXPECT_TRUE(com::Get(connection, "IsConnected").ToBool());
  EXPECT_NE(com::Get(connection, "Handle").ToInt32(), 0);
  EXPECT_FALSE(com::Get(connection, "IsAsync").ToBool());
  EXPECT_EQ(com::Call(connection, "GetWorkingFolder").ToString(), "/");
  // The password reaches the server but never the command log of the test server.
  EXPECT_EQ(Log().find("secret"), std::string::npos);

  auto badMethod = Raised([&] {
    com::Call(fs_, "FtpConnect", "127.0.0.1", "ada", "secret", false, false, 2, port_);
  });
  EXPECT_EQ(badMethod.number(), 5);
  EXPECT_EQ(badMethod.source(), "FtpConnection");
  auto refused = Raised([&] { com::Call(fs_, "FtpConnect", "127.0.0.1", "ada", "wrong", false, false, 0, port_); });
  EXPECT_EQ(refused.hr(), Win32(12003));
  EXPECT_NE(refused.description().find("Could not connect to FTP server 127.0.0.1."), std::string::npos);

  com::Call(connection, "Disconnect");
  EXPECT_FALSE(com::Get(connection, "IsConnected").ToBool());
  EXPECT_EQ(com::Get(connection, "Handle").ToInt32(), 0);
}

TEST_F(FtpTest, ItemsAnswerFromTheServer) {
  Put("docs/report.txt", std::string(300, 'r'));
  auto connection = Connect();
  auto file = com::Call(connection, "GetFolderItem", "/docs/report.txt");
  EXPECT_TRUE(com::Get(file, "Exists").ToBool());
  EXPECT_EQ(com::Get(file, "Size").ToInt64(), 300);
  EXPECT_FALSE(com::Get(file, "IsFolder").ToBool());
  EXPECT_EQ(com::Get(file, "Name").ToString(), "report.txt");
  EXPECT_TRUE(com::Get(com::Call(connection, "GetFolderItem", "/docs"), "IsFolder").ToBool());

  auto missing = com::Call(connection, "GetFolderItem", "/docs/none.txt");
  EXPECT_FALSE(com::Get(missing, "Exists").ToBool());
  EXPECT_EQ(Raised([&] { com::Get(missing, "Size"); }).number(), 5);
  // A delete asks the server, which refuses an item that is not there.
  const auto notThere = Raised([&] { com::Call(missing, "Delete"); });
  EXPECT_EQ(notThere.hr(), Win32(2));
  EXPECT_EQ(notThere.source(), "FtpFolderItem");

  auto root = com::Call(connection, "GetFolderItem", "/");
  EXPECT_TRUE(com::Get(root, "Exists").ToBool());
  EXPECT_TRUE(com::Get(root, "PathIsRoot").ToBool());
  EXPECT_EQ(Raised([&] { com::Get(root, "Parent"); }).number(), 5);
  EXPECT_FALSE(com::Call(file, "IsSupported", static_cast<std::int32_t>(ifiAttributesLet)).ToBool());
  EXPECT_TRUE(com::Call(file, "IsSupported", static_cast<std::int32_t>(ifiSize)).ToBool());
}

TEST_F(FtpTest, FtpObjectsAnswerEveryMemberOfTheirInterface) {
  Put("box/file.txt", "text");
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/box/file.txt");
  auto listing = com::Call(connection, "EnumFolder", "/box");
  auto stream = com::Call(item, "OpenStreamReader");
  // The control connection takes no command while the transfer is open.
  EXPECT_EQ(Raised([&] { com::Call(connection, "GetWorkingFolder"); }).hr(), Win32(12110));
  ExpectAnswersEveryMember({
      {"IFolderItem", item},
      {"IFolderEnumerator", listing},
      {"IOpenFile", com::Get(stream, "OpenFile")},
      {"IFileStream", stream},
      {"IPath", com::Get(item, "Path")},
  });
  com::Call(stream, "CloseStream");
}

// A remote open file refuses what only a local one can do, says so in advance, and once closed
// answers no size, name or time but still its item's attributes.
TEST_F(FtpTest, RemoteOpenFileMembers) {
  Put("box/file.txt", "text");
  auto connection = Connect();
  auto stream = com::Call(com::Call(connection, "GetFolderItem", "/box/file.txt"), "OpenStreamReader");
  auto file = com::Get(stream, "OpenFile");
  const struct {
    std::int32_t member;
    bool supported;
  } members[] = {{iofAttributesLet, false}, {iofSetLastWriteTime, false}, {iofSetLastAccessTime, false},
                 {iofSetCreationTime, false}, {iofSize, true}, {iofOpenFlags, true}, {999, true}};
  for (const auto& m : members)
    EXPECT_EQ(com::Call(file, "IsSupported", m.member).ToBool(), m.supported) << m.member;
  for (const char* setter : {"SetLastWriteTime", "SetLastAccessTime", "SetCreationTime"}) {
    const auto refused = Raised([&] { com::Call(file, setter, 0.0); });
    EXPECT_EQ(refused.hr(), com::E_NOTIMPL) << setter;
    EXPECT_EQ(refused.source(), "OpenFile") << setter;
  }
  EXPECT_EQ(Raised([&] { com::Put(file, "Attributes", 0); }).hr(), com::E_NOTIMPL);
  EXPECT_EQ(com::Get(file, "Object").RawDispatch(), file.RawDispatch());
  EXPECT_EQ(com::Get(file, "Size").ToInt32(), 4);
  const std::int32_t attributes = com::Get(file, "Attributes").ToInt32();

  com::Call(file, "CloseFile");
  com::Call(file, "CloseFile");  // closed already: nothing more happens
  for (const char* member : {"Size", "Name", "LastWriteTime", "PreciseCreationTime"})
    EXPECT_EQ(Raised([&] { com::Get(file, member); }).number(), 5) << member;
  EXPECT_EQ(com::Get(file, "Attributes").ToInt32(), attributes);
  EXPECT_EQ(com::Get(file, "Handle").ToInt32(), 0);
  com::Call(stream, "CloseStream");
}

// A remote file's size is a signed 32-bit number below 4 GiB (negative from 2 GiB on) and a
// Decimal from 4 GiB up. The files are sparse; only their size is read, never their bytes.
TEST_F(FtpTest, ARemoteOpenFilesSizeIsALongBelowFourGiBAndADecimalFromThere) {
  const struct {
    std::uint64_t size;
    com::VARTYPE vt;
  } cases[] = {{3ull << 30, com::VT_I4}, {4ull << 30, com::VT_DECIMAL}, {(4ull << 30) + 5, com::VT_DECIMAL}};
  auto connection = Connect();
  for (const auto& c : cases) {
    Put("box/big.bin", "");
    std::filesystem::resize_file(At("home/box/big.bin"), c.size);
    auto stream = com::Call(com::Call(connection, "GetFolderItem", "/box/big.bin"), "OpenStreamReader");
    const com::Variant size = com::Get(com::Get(stream, "OpenFile"), "Size");
    EXPECT_EQ(size.Deref().vt(), c.vt) << c.size;
    if (c.vt == com::VT_I4) EXPECT_EQ(size.ToInt32(), static_cast<std::int32_t>(static_cast<std::uint32_t>(c.size)));
    else EXPECT_EQ(size.ToDouble(), static_cast<double>(c.size));
    com::Call(stream, "CloseStream");
  }
}

TEST_F(FtpTest, ListingsFilterAndSkipDotEntries) {
  Put("box/a.txt", "a");
  Put("box/b.log", "bb");
  Put("box/.hidden", "h");
  Put("box/with space.txt", "s");
  Put("box/with+space.txt", "p");
  std::filesystem::create_directories(At("home/box/sub"));
  auto connection = Connect();
  auto names = [&](const char* filter) {
    std::set<std::string> out;
    auto listing = com::Call(connection, "EnumFolder", "/box", filter);
    if (!com::Get(listing, "IsOpen").ToBool()) return out;
    std::string last;
    do out.insert(last = com::Get(listing, "Name").ToString());
    while (com::Call(listing, "GetNextItem").ToBool());
    EXPECT_FALSE(com::Get(listing, "IsOpen").ToBool());
    // The closed listing still answers from its last entry, but makes no item of it.
    EXPECT_EQ(com::Get(listing, "Name").ToString(), last);
    EXPECT_EQ(Raised([&] { com::Call(listing, "GetFolderItem"); }).number(), 425);
    EXPECT_EQ(com::Get(listing, "Handle").ToInt32(), -1);
    const com::ComError closed = Raised([&] { com::Call(listing, "GetNextItem"); });
    EXPECT_EQ(closed.hr(), Win32(6));
    EXPECT_EQ(closed.source(), "FtpFolderEnumerator");
    return out;
  };
  EXPECT_EQ(names(""), (std::set<std::string>{".hidden", "a.txt", "b.log", "sub", "with space.txt", "with+space.txt"}));
  EXPECT_EQ(names("*.txt"), (std::set<std::string>{"a.txt", "with space.txt", "with+space.txt"}));
  // A blank in the filter matches any one character.
  EXPECT_EQ(names("with space.txt"), (std::set<std::string>{"with space.txt", "with+space.txt"}));
  EXPECT_EQ(names("\\B.LOG"), (std::set<std::string>{"b.log"}));
  EXPECT_TRUE(names("*.none").empty());

  auto listing = com::Call(connection, "EnumFolder", "/box", "sub");
  EXPECT_TRUE(com::Get(listing, "IsFolder").ToBool());
  EXPECT_TRUE(com::Get(com::Call(listing, "GetFolderItem"), "IsFolder").ToBool());
  EXPECT_TRUE(com::Call(listing, "CloneFolderItem").IsNothing());
  auto empty = com::Call(connection, "EnumFolder", "/box", "*.none");
  EXPECT_EQ(Raised([&] { com::Call(empty, "GetFolderItem"); }).number(), 425);
  EXPECT_EQ(com::Get(empty, "Handle").ToInt32(), 0);  // no entry, so no handle was ever given
  com::Call(empty, "CloseEnumerator");
  EXPECT_EQ(com::Get(empty, "Handle").ToInt32(), 0);
  // The listing ran on a connection of its own; the item's connection is still there.
  EXPECT_TRUE(com::Get(connection, "IsConnected").ToBool());
  // A folder that is not there, or a file, is error 5, through the connection and the item alike.
  Put("box/file.txt", "text");
  for (const auto& list : std::vector<std::function<void()>>{
           [&] { com::Call(connection, "EnumFolder", "/nowhere"); },
           [&] { com::Call(com::Call(connection, "GetFolderItem", "/nowhere"), "EnumFolder"); },
           [&] { com::Call(connection, "EnumFolder", "/box/file.txt"); }})
    EXPECT_EQ(Raised(list).number(), 5);
}

// A server that lists "." and "..": a listing starts at the first other entry and passes over
// ".." met later; a folder holding nothing else is empty, its listing closed at once (the find
// had an entry, so it had a handle) and its own connection let go.
TEST_F(FtpTest, DotEntriesArePassedOverWhereverTheListingHasThem) {
  Put("box/a.txt", "a");
  Put("box/b.txt", "b");
  Put("box/c.txt", "c");
  std::filesystem::create_directories(At("home/empty"));
  Write("commands.log.dots", "");
  auto connection = Connect();
  auto listing = com::Call(connection, "EnumFolder", "/box");
  std::multiset<std::string> names;
  ASSERT_TRUE(com::Get(listing, "IsOpen").ToBool());
  do names.insert(com::Get(listing, "Name").ToString());
  while (com::Call(listing, "GetNextItem").ToBool());
  EXPECT_EQ(names, (std::multiset<std::string>{"a.txt", "b.txt", "c.txt"}));

  const com::ComPtr<FtpConnection> item(dynamic_cast<FtpConnection*>(connection.RawDispatch()));
  ASSERT_TRUE(item);
  const com::ComPtr<FtpConnection> own = item->CloneConnection(false);
  const auto empty = com::MakeObject<FtpFolderEnumerator>();
  bool hasEntry = true;
  empty->OpenEnumerator(item, own, "/empty", "", hasEntry);
  EXPECT_FALSE(hasEntry);
  EXPECT_FALSE(empty->IsOpen());
  EXPECT_EQ(empty->Handle(), -1);
  EXPECT_FALSE(own->IsConnected());
  EXPECT_TRUE(item->IsConnected());
  EXPECT_EQ(Raised([&] { empty->GetFolderItem(); }).number(), 425);
  empty->CloseEnumerator();
  EXPECT_EQ(empty->Handle(), -1);
}

// A listing needs both its connections connected: either one not connected refuses it with
// error 5 under the listing's name, and the listing stays closed.
TEST_F(FtpTest, AListingOnAConnectionThatIsNotConnectedIsRefused) {
  auto connection = Connect();
  const com::ComPtr<FtpConnection> connected(dynamic_cast<FtpConnection*>(connection.RawDispatch()));
  ASSERT_TRUE(connected);
  const com::ComPtr<FtpConnection> notConnected = com::MakeObject<FtpConnection>();
  const struct {
    const char* what;
    com::ComPtr<FtpConnection> item, listing;
  } cases[] = {{"listing connection", connected, notConnected}, {"item connection", notConnected, connected}};
  for (const auto& c : cases) {
    const auto listing = com::MakeObject<FtpFolderEnumerator>();
    bool hasEntry = true;
    try {
      listing->OpenEnumerator(c.item, c.listing, "/", "", hasEntry);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5) << c.what;
      EXPECT_EQ(e.source(), "FtpFolderEnumerator") << c.what;
    }
    EXPECT_FALSE(hasEntry) << c.what;
    EXPECT_FALSE(listing->IsOpen()) << c.what;
  }
  EXPECT_TRUE(connected->IsConnected());
}

// The scheme goes from the server name in any case of letters. Folders that exist are kept;
// the missing ones are made in order, each inside the one before.
TEST_F(FtpTest, CreateFolderMakesOnlyTheMissingFolders) {
  std::filesystem::create_directories(At("home/made"));
  auto connection = com::Call(fs_, "FtpConnect", "FtP://127.0.0.1", "ada", "secret", false, false, 0, port_);
  EXPECT_EQ(com::Get(com::Call(connection, "GetPathObject", "a"), "FullPath").ToString(), "ftp://127.0.0.1/a");
  com::Call(connection, "CreateFolder", "/made/deeper/still");
  EXPECT_TRUE(std::filesystem::is_directory(At("home/made/deeper/still")));
  EXPECT_EQ(Sent("MKD"), 2u);
  com::Call(connection, "CreateFolder", "/made/deeper/still");
  EXPECT_EQ(Sent("MKD"), 2u);
}

TEST_F(FtpTest, RenamesByTheLastSegmentAndDeletesFoldersToo) {
  Put("in/old.txt", "x");
  std::filesystem::create_directories(At("home/elsewhere"));
  auto connection = Connect();
  com::Call(connection, "RenameFolderItem", "/in/old.txt", "/elsewhere/new.txt");
  EXPECT_TRUE(std::filesystem::exists(At("home/in/new.txt")));
  EXPECT_FALSE(std::filesystem::exists(At("home/elsewhere/new.txt")));

  auto item = com::Call(connection, "GetFolderItem", "/in/new.txt");
  com::Put(item, "Name", "third.txt");
  EXPECT_EQ(com::Get(item, "Name").ToString(), "new.txt");  // the item keeps its path
  EXPECT_TRUE(std::filesystem::exists(At("home/in/third.txt")));

  com::Call(connection, "CreateFolder", "/made/deeper/still");
  EXPECT_TRUE(std::filesystem::is_directory(At("home/made/deeper/still")));
  com::Call(com::Call(connection, "GetFolderItem", "/made/deeper/still"), "Delete");
  EXPECT_FALSE(std::filesystem::exists(At("home/made/deeper/still")));

  Put("tree/one.txt", "1");
  Put("tree/sub/two.txt", "2");
  com::Call(com::Call(connection, "GetFolderItem", "/tree"), "CascadeDelete");
  EXPECT_FALSE(std::filesystem::exists(At("home/tree")));
  // A file goes by itself; an empty folder goes too unless only its contents were asked for.
  Put("lone.txt", "1");
  std::filesystem::create_directories(At("home/hollow"));
  com::Call(com::Call(connection, "GetFolderItem", "/lone.txt"), "CascadeDelete");
  EXPECT_FALSE(std::filesystem::exists(At("home/lone.txt")));
  com::Call(com::Call(connection, "GetFolderItem", "/hollow"), "CascadeDelete", "", false, true);
  EXPECT_TRUE(std::filesystem::is_directory(At("home/hollow")));
  com::Call(com::Call(connection, "GetFolderItem", "/hollow"), "CascadeDelete");
  EXPECT_FALSE(std::filesystem::exists(At("home/hollow")));

  auto gone = Raised([&] { com::Call(connection, "DeleteFolderItem", "/in/none.txt"); });
  EXPECT_EQ(gone.hr(), Win32(2));
  EXPECT_EQ(gone.source(), "FtpConnection");
  // A folder the server will not change to is named in the error; a rename there fails alike.
  const std::string missing = com::Get(com::Call(connection, "GetPathObject", "/no/such"), "FullPath").ToString();
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { com::Call(connection, "DeleteFolderItem", "/no/such/file.txt"); },
           [&] { com::Call(connection, "RenameFolderItem", "/no/such/file.txt", "/no/such/other.txt"); }}) {
    const auto refused = Raised(call);
    EXPECT_EQ(refused.description().rfind("Could not set current directory to " + missing + ".\r\n", 0), 0u)
        << refused.description();
    EXPECT_EQ(refused.source(), "FtpConnection");
  }
  EXPECT_EQ(Raised([&] { com::Call(connection, "GetPathObject", "ftp://other.example/x"); }).number(), 5);
  EXPECT_EQ(com::Get(com::Call(connection, "GetPathObject", "FTP://127.0.0.1/a"), "FullPath").ToString(),
            "FTP://127.0.0.1/a");
  // Only an "ftp://" address names a server; any other text is a path under this one.
  for (const char* other : {"http://other.example/x", "other.example/x"}) {
    const std::string resolved = com::Get(com::Call(connection, "GetPathObject", other), "FullPath").ToString();
    EXPECT_EQ(resolved.rfind("ftp://127.0.0.1/", 0), 0u) << other << " -> " << resolved;
  }
}

// The status notices reach the connection by name: a keep-alive tick sends "NOOP", a closed
// session logs in again unless AutoReconnect is off or the caller disconnected; any other status
// does nothing.
TEST_F(FtpTest, StatusNoticesReachTheConnectionByName) {
  auto connection = Connect();
  com::Call(connection, "Callback", -1, 0, 0);
  EXPECT_EQ(Sent("NOOP"), 1u);
  com::Call(connection, "Callback", 50, 0, 0);
  EXPECT_EQ(Sent("USER ada"), 1u);
  com::Call(connection, "Callback", 51, 0, 0);
  EXPECT_EQ(Sent("USER ada"), 2u);
  EXPECT_TRUE(com::Get(connection, "IsConnected").ToBool());
  com::Put(connection, "AutoReconnect", false);
  com::Call(connection, "Callback", 51, 0, 0);
  com::Put(connection, "AutoReconnect", true);
  com::Call(connection, "Disconnect");
  com::Call(connection, "Callback", 51, 0, 0);
  EXPECT_EQ(Sent("USER ada"), 2u);
  EXPECT_FALSE(com::Get(connection, "IsConnected").ToBool());
  com::Call(connection, "Callback", -1, 0, 0);  // nothing to send on, and nothing raised
  EXPECT_EQ(Sent("NOOP"), 1u);
}

// What the remote classes refuse without a source of their own carries the library's, as the
// local classes' refusals do; a failed server call still names its class.
TEST_F(FtpTest, RemoteRefusalsWithoutASourceOfTheirOwnCarryTheLibrarys) {
  Put("data.bin", std::string(30, 'd'));
  Write("local.bin", "local");
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/data.bin");
  auto reader = com::Call(item, "OpenStream");
  const com::Variant unattached(com::MakeObject<FtpFileStream>());
  const com::Variant noHandle(com::MakeObject<FtpOpenFile>());
  const com::Variant overLocal(com::MakeObject<FtpFileStream>());
  com::Call(overLocal, "Attach", com::Get(com::Call(fs_, "OpenStream", At("local.bin")), "OpenFile"));
  const struct {
    const char* what;
    com::HRESULT hr;
    const char* source;
    std::function<void()> call;
  } cases[] = {
      {"Flush", com::E_NOTIMPL, "QVFSL", [&] { com::Call(reader, "Flush"); }},
      {"SetLength", com::E_NOTIMPL, "QVFSL", [&] { com::Call(reader, "SetLength", 0); }},
      {"LockStream", com::E_NOTIMPL, "QVFSL", [&] { com::Call(reader, "LockStream", 0, 1); }},
      {"UnlockStream", com::E_NOTIMPL, "QVFSL", [&] { com::Call(reader, "UnlockStream", 0, 1); }},
      {"a seek from no origin", com::ComError::FromNumber(380).hr(), "QVFSL",
       [&] { com::Call(reader, "SeekPosition", 0, 3); }},
      {"an open file without a handle to attach", com::ComError::FromNumber(-1).hr(), "QVFSL",
       [&] { com::Call(unattached, "Attach", noHandle); }},
      {"the remote file of a stream over a local one", com::ComError::FromNumber(13).hr(), "QVFSL",
       [&] { com::Get(overLocal, "OpenFile"); }},
      {"an item's attributes written", com::E_NOTIMPL, "QVFSL", [&] { com::Put(item, "Attributes", 0); }},
      {"a seek the transfer cannot make", static_cast<com::HRESULT>(0x80070000u + kInternetInvalidOperation), "FtpFileStream",
       [&] { com::Call(reader, "SeekPosition", 10); }},
  };
  for (const auto& c : cases) {
    const auto e = Raised(c.call);
    EXPECT_EQ(e.hr(), c.hr) << c.what;
    EXPECT_EQ(e.source(), c.source) << c.what;
  }
  com::Call(reader, "CloseStream");
}

// An item no lookup has bound refuses with error 5 before anything else; only its text stream
// names the item. The members that work unbound still answer.
TEST_F(FtpTest, AnUnboundItemRefusesWithoutASourceOfItsOwn) {
  const com::Variant unbound(com::MakeObject<FtpFolderItem>());
  const struct {
    const char* what;
    const char* source;
    std::function<void()> call;
  } cases[] = {
      {"Path", "QVFSL", [&] { com::Get(unbound, "Path"); }},
      {"Size", "QVFSL", [&] { com::Get(unbound, "Size"); }},
      {"EnumFolder", "QVFSL", [&] { com::Call(unbound, "EnumFolder"); }},
      {"CascadeDelete ignoring errors", "QVFSL", [&] { com::Call(unbound, "CascadeDelete", "", true); }},
      {"OpenStream", "QVFSL", [&] { com::Call(unbound, "OpenStream"); }},
      {"OpenBackupStreamReader", "QVFSL", [&] { com::Call(unbound, "OpenBackupStreamReader"); }},
      {"OpenBackupStreamWriter", "QVFSL", [&] { com::Call(unbound, "OpenBackupStreamWriter"); }},
      {"OpenTextStream", "FtpFolderItem", [&] { com::Call(unbound, "OpenTextStream"); }},
  };
  for (const auto& c : cases) {
    const auto e = Raised(c.call);
    EXPECT_EQ(e.number(), 5) << c.what;
    EXPECT_EQ(e.source(), c.source) << c.what;
  }
  EXPECT_TRUE(com::Get(unbound, "Cached").ToBool());
  EXPECT_TRUE(com::Call(unbound, "IsSupported", static_cast<std::int32_t>(ifiSize)).ToBool());
}

// A folder the connection cannot make is its refusal, raised as the connection raised it.
TEST_F(FtpTest, AnItemsFolderTheConnectionCannotMakeIsTheConnectionsError) {
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/made");
  EXPECT_FALSE(com::Get(item, "Exists").ToBool());
  Write("commands.log.refuse", "1 550");
  const auto refused = Raised([&] { com::Call(item, "CreateFolder"); });
  EXPECT_NE(refused.number(), 0);
  EXPECT_EQ(refused.source(), "FtpConnection");
  EXPECT_FALSE(std::filesystem::exists(At("home/made")));
}

TEST_F(FtpTest, BinaryStreamsReadAndReplace) {
  Put("data.bin", std::string(300, 'd'));
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/data.bin");
  auto reader = com::Call(item, "OpenStream");
  EXPECT_FALSE(com::Get(reader, "CanSeek").ToBool());
  com::Variant buffer(com::SafeArray::FromBytes(std::vector<std::uint8_t>(1000)));
  EXPECT_EQ(com::Call(reader, "ReadStream", com::Ref(buffer)).ToInt32(), 300);
  EXPECT_EQ(com::Call(reader, "ReadStream", com::Ref(buffer)).ToInt32(), 0);
  for (const char* member : {"Flush", "LockStream", "UnlockStream", "SetLength"})
    EXPECT_EQ(Raised([&] { com::Call(reader, member, 0, 1); }).hr(), com::E_NOTIMPL) << member;
  com::Call(reader, "AsyncCancelIo");
  com::Call(reader, "CloseStream");

  // Handed out as IFileStream, the stream refuses a cancel as it refuses a flush; its own
  // member, reached through Object, still does nothing.
  auto asInterface = com::Call(item, "OpenStreamReader");
  for (const char* member : {"Flush", "LockStream", "UnlockStream", "SetLength", "AsyncCancelIo"})
    EXPECT_EQ(Raised([&] { com::Call(asInterface, member, 0, 1); }).hr(), com::E_NOTIMPL) << member;
  const com::ComError cancel = Raised([&] { com::Call(asInterface, "AsyncCancelIo"); });
  EXPECT_EQ(cancel.hr(), com::E_NOTIMPL);
  EXPECT_EQ(cancel.source(), "QVFSL");  // no source of its own, as the flush's refusal
  com::Call(com::Get(asInterface, "Object"), "AsyncCancelIo");
  EXPECT_FALSE(com::Get(asInterface, "CanSeek").ToBool());
  EXPECT_EQ(com::Call(asInterface, "ReadStream", com::Ref(buffer)).ToInt32(), 300);
  // The class's own Attach is no member of the interface.
  com::DISPID id = 0;
  EXPECT_EQ(asInterface.RawDispatch()->GetIDsOfNames("Attach", id), com::DISP_E_UNKNOWNNAME);
  com::Call(asInterface, "CloseStream");

  auto writer = com::Call(item, "OpenStream", static_cast<std::int32_t>(AccessWrite));
  com::Variant text(std::string("new"));
  EXPECT_EQ(com::Call(writer, "WriteStream", com::Ref(text)).ToInt32(), 3);
  com::Call(writer, "CloseStream");
  EXPECT_EQ(Get("data.bin"), "new");

  auto async = com::Call(item, "OpenStream", 0, false, true);
  com::Variant small(com::SafeArray::FromBytes(std::vector<std::uint8_t>(10)));
  EXPECT_EQ(com::Call(async, "ReadStream", com::Ref(small)).ToInt32(), 0);
  EXPECT_FALSE(com::Get(async, "AsyncIoPending").ToBool());
  EXPECT_TRUE(com::Call(async, "AsyncWaitOnIo", 2000).ToBool());
  EXPECT_EQ(com::Get(async, "AsyncErrorNumber").ToInt32(), 0);
  EXPECT_EQ(com::Get(async, "AsyncBytesToTransfer").ToInt32(), 10);
  EXPECT_EQ(com::Get(async, "AsyncBytesTransfered").ToInt32(), 3);
  // The buffer keeps the size asked for; the bytes read are at its start.
  const com::Variant got = com::Get(async, "GetAsyncIoBuffer");
  EXPECT_EQ(std::string(got.RawArray()->bytes().begin(), got.RawArray()->bytes().end()), std::string("new") + std::string(7, '\0'));
}

// A closed stream's file has no data connection: a transfer started on it, synchronous or not,
// is refused at once and raises, with nothing recorded as an error of a transfer.
TEST_F(FtpTest, ATransferOnAClosedStreamRaises) {
  Put("data.bin", "abc");
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/data.bin");
  const struct {
    const char* what;
    const char* member;
    std::uint32_t access;
    bool async;
  } cases[] = {{"read", "ReadStream", AccessRead, false},
               {"asynchronous read", "ReadStream", AccessRead, true},
               {"write", "WriteStream", AccessWrite, false},
               {"asynchronous write", "WriteStream", AccessWrite, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto stream = com::Call(item, "OpenStream", static_cast<std::int32_t>(c.access), false, c.async);
    com::Call(stream, "CloseStream");
    com::Variant buffer(com::SafeArray::FromBytes(std::vector<std::uint8_t>(4, 'x')));
    const com::ComError refused = Raised([&] { com::Call(stream, c.member, com::Ref(buffer)); });
    EXPECT_EQ(static_cast<std::uint32_t>(refused.hr()), 0x80070006u);
    EXPECT_EQ(refused.source(), "FtpFileStream");
    EXPECT_EQ(com::Get(stream, "AsyncErrorNumber").ToInt32(), 0);
    EXPECT_FALSE(com::Get(stream, "AsyncIoPending").ToBool());
  }
}

// The server refuses the first RETRs with a reply: 150, 425, 426 and 500 are tried again, up
// to four tries in all; any other reply is final.
TEST_F(FtpTest, OpenStreamTriesAgainWhileTheDataConnectionCannotBeOpened) {
  Put("data.bin", "abc");
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/data.bin");
  const struct {
    const char* refusals;
    std::size_t tries;
    bool opens;
  } cases[] = {{"3 425", 4, true}, {"2 426", 3, true}, {"4 425", 4, false}, {"1 550", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusals);
    std::ofstream(At("commands.log.refuse")) << c.refusals;
    const std::size_t before = Sent("RETR");
    if (c.opens) {
      auto reader = com::Call(item, "OpenStream");
      com::Variant buffer(com::SafeArray::FromBytes(std::vector<std::uint8_t>(10)));
      EXPECT_EQ(com::Call(reader, "ReadStream", com::Ref(buffer)).ToInt32(), 3);
      com::Call(reader, "CloseStream");
    } else {
      EXPECT_EQ(Raised([&] { com::Call(item, "OpenStream"); }).source(), "FtpFolderItem");
    }
    EXPECT_EQ(Sent("RETR") - before, c.tries);
    EXPECT_FALSE(std::filesystem::exists(At("commands.log.refuse")));
  }
}

// Only Refresh changes what a cached item knows: an open that fails leaves Exists as it was.
// The root answers from an empty record: no folder, size 0, and it lists.
TEST_F(FtpTest, OnlyRefreshChangesWhatACachedItemKnows) {
  Put("gone.txt", "x");
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/gone.txt");
  EXPECT_TRUE(com::Get(item, "Exists").ToBool());
  std::filesystem::remove(At("home/gone.txt"));
  EXPECT_EQ(Raised([&] { com::Call(item, "OpenStream"); }).source(), "FtpFolderItem");
  EXPECT_TRUE(com::Get(item, "Exists").ToBool());
  com::Call(item, "Refresh");
  EXPECT_FALSE(com::Get(item, "Exists").ToBool());
  // A delete leaves what the item knows as it was, too.
  Put("deleted.txt", "d");
  auto deleted = com::Call(connection, "GetFolderItem", "/deleted.txt");
  com::Call(deleted, "Delete");
  EXPECT_FALSE(std::filesystem::exists(At("home/deleted.txt")));
  EXPECT_TRUE(com::Get(deleted, "Exists").ToBool());

  Put("kept.txt", "k");
  auto root = com::Call(connection, "GetFolderItem", "/");
  EXPECT_FALSE(com::Get(root, "IsFolder").ToBool());
  EXPECT_EQ(com::Get(root, "Size").ToInt64(), 0);
  EXPECT_EQ(com::Get(root, "Attributes").ToInt32(), 0);
  EXPECT_EQ(com::Get(root, "Name").ToString(), "");
  EXPECT_TRUE(com::Get(com::Call(root, "EnumFolder"), "IsOpen").ToBool());
}

// A remote file's backup streams are plain: one data stream, copied either way with the usual
// loop; a local file's other streams do not reach the server.
TEST_F(FtpTest, BackupStreamsOfARemoteFileArePlain) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>('a' + i % 26);
  Put("b.bin", bytes);
  Write("local.bin", "local data");
  auto copy = [](const com::Variant& reader, const com::Variant& writer) {
    do {
      com::Call(writer, "WriteStream", reader);
      while (com::Call(reader, "ReadStream").ToInt32() > 0) com::Call(writer, "WriteStream", reader);
    } while (com::Call(reader, "GetNextStream").ToBool());
    com::Call(writer, "CloseStream");
    com::Call(reader, "CloseStream");
  };
  auto connection = Connect();
  auto reader = com::Call(com::Call(connection, "GetFolderItem", "/b.bin"), "OpenBackupStreamReader", false, false, 65536);
  EXPECT_FALSE(com::Get(reader, "SupportsMultiStreams").ToBool());
  EXPECT_EQ(com::Get(reader, "StreamType").ToInt32(), 1);  // the data
  EXPECT_EQ(com::Get(reader, "StreamSize").ToInt64(), 300000);
  EXPECT_TRUE(com::Get(reader, "OpenFile").IsObject());
  // No header: the first data buffer is there as soon as the reader is open.
  EXPECT_FALSE(com::Get(reader, "BufferedHeader").ToBool());
  EXPECT_EQ(com::Get(reader, "BufferContentLength").ToInt32(), 65536);
  copy(reader, com::Call(fs_, "OpenBackupStreamWriter", At("copy.bin")));
  EXPECT_EQ(Read("copy.bin"), bytes);

  auto writer = com::Call(com::Call(connection, "GetFolderItem", "/up.bin"), "OpenBackupStreamWriter");
  EXPECT_FALSE(com::Get(writer, "SupportsMultiStreams").ToBool());
  auto local = com::Call(fs_, "OpenBackupStreamReader", At("local.bin"), 0, 0, 0, 0, true);
  ASSERT_TRUE(com::Get(local, "BufferedHeader").ToBool());
  EXPECT_EQ(com::Call(writer, "WriteStream", local).ToInt32(), 0);  // headers are not sent
  EXPECT_EQ(com::Get(writer, "StreamBytesWritten").ToInt64(), 0);
  copy(local, writer);
  EXPECT_EQ(Get("up.bin"), "local data");
}

// A server that closes the data connection after 1 MiB of a 20 MiB file, saying so (426),
// saying the transfer is complete, or saying nothing and hanging up: the download's reads raise
// the transfer's error before the
// file's end, and so does its close; an upload cut the same way raises too. A download the
// caller stops early closes without an error.
TEST_F(FtpTest, TransfersTheServerCutsShortRaiseTheirError) {
  constexpr std::size_t kWhole = 20u << 20;
  Put("big.bin", std::string(kWhole, 'b'));
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/big.bin");
  // Reads (or writes) the whole file in 64 KiB pieces; the error raised on the way or by the
  // close, and the bytes that came (or went) before it.
  auto transfer = [&](bool upload, std::size_t& moved) {
    moved = 0;
    com::Variant stream = com::Call(item, "OpenStream", static_cast<std::int32_t>(upload ? AccessWrite : 0));
    com::Variant buffer(com::SafeArray::FromBytes(std::vector<std::uint8_t>(65536, 'u')));
    try {
      for (std::int32_t n = 1; n > 0 && moved < kWhole; moved += static_cast<std::size_t>(n))
        n = com::Call(stream, upload ? "WriteStream" : "ReadStream", com::Ref(buffer)).ToInt32();
    } catch (const com::ComError& e) {
      EXPECT_EQ(Raised([&] { com::Call(stream, "CloseStream"); }).hr(), e.hr()) << "the close reports it too";
      return e;
    }
    return Raised([&] { com::Call(stream, "CloseStream"); });
  };
  for (const char* reply : {"426 Connection closed; transfer aborted.", "226 Transfer complete.", ""}) {
    SCOPED_TRACE(reply);
    std::ofstream(At("commands.log.cut")) << reply;
    std::size_t moved = 0;
    const com::ComError download = transfer(false, moved);
    EXPECT_EQ(download.hr(), Win32(12031)) << download.description();
    EXPECT_EQ(moved, 1u << 20);
    if (reply[0] == '2')
      EXPECT_NE(download.description().find("The server ended the download after 1048576 of 20971520 bytes."),
                std::string::npos)
          << download.description();
    if (!*reply) {
      // The control connection went with the data: nothing runs on it until the notice that
      // it closed logs in again.
      EXPECT_EQ(Raised([&] { com::Call(item, "OpenStream", static_cast<std::int32_t>(AccessWrite)); }).hr(),
                Win32(12031));
      com::Call(connection, "Callback", 51, 0, 0);
    }
    const com::ComError upload = transfer(true, moved);
    EXPECT_NE(upload.hr(), com::S_OK);
    EXPECT_LT(moved, kWhole);
    if (!*reply) com::Call(connection, "Callback", 51, 0, 0);  // the upload's cut closed it again
    std::filesystem::remove(At("commands.log.cut"));
    Put("big.bin", std::string(kWhole, 'b'));
  }
  // Stopped early: the server's 426 for the rest is expected, and the connection goes on.
  com::Variant early = com::Call(item, "OpenStream");
  com::Variant small(com::SafeArray::FromBytes(std::vector<std::uint8_t>(4096)));
  EXPECT_EQ(com::Call(early, "ReadStream", com::Ref(small)).ToInt32(), 4096);
  com::Call(early, "CloseStream");
  EXPECT_TRUE(com::Get(com::Call(connection, "GetFolderItem", "/big.bin"), "Exists").ToBool());
}

TEST_F(FtpTest, TextStreamsAppendOrReplace) {
  Put("notes.txt", "first\r\n");
  auto connection = Connect();
  auto item = com::Call(connection, "GetFolderItem", "/notes.txt");
  auto appending = com::Call(item, "OpenTextStream", static_cast<std::int32_t>(ForAppending));
  com::Call(appending, "WriteLine", "second");
  com::Call(appending, "CloseStream");
  // Text goes as ASCII: the server keeps its own line ends.
  EXPECT_EQ(Get("notes.txt"), "first\r\nsecond\n");

  auto reading = com::Call(item, "OpenTextStream");
  EXPECT_EQ(com::Get(com::Get(reading, "OpenFile"), "OpenFlags").ToInt32() & OverlappedIO, 0);
  // The local copy's open file names the server's item as its owner; that is no local item,
  // so the open file's own `FolderItem` refuses it as a type mismatch.
  const com::Variant copy = com::Get(reading, "OpenFile");
  EXPECT_EQ(ErrorOf([&] { com::Get(copy, "FolderItem"); }), com::ComError::FromNumber(13).hr());
  const com::Variant owner(dynamic_cast<OpenFile*>(copy.RawDispatch())->Owner());
  EXPECT_EQ(com::Get(owner, "Name").ToString(), "notes.txt");
  EXPECT_TRUE(com::Call(owner, "IsSupported", static_cast<std::int32_t>(ifiSize)).ToBool());
  EXPECT_EQ(com::Call(reading, "ReadLine").ToString(), "first");
  EXPECT_EQ(com::Call(reading, "ReadToEnd").ToString(), "second\r\n");
  com::Call(reading, "CloseStream");
  auto async = com::Call(item, "OpenTextStream", static_cast<std::int32_t>(ForReading), true);
  EXPECT_NE(com::Get(com::Get(async, "OpenFile"), "OpenFlags").ToInt32() & OverlappedIO, 0);
  EXPECT_EQ(com::Call(async, "ReadLine").ToString(), "first");
  com::Call(async, "CloseStream");

  auto writing = com::Call(item, "OpenTextStream", static_cast<std::int32_t>(ForWriting));
  EXPECT_TRUE(com::Get(writing, "CanWrite").ToBool());
  EXPECT_FALSE(com::Get(writing, "CanRead").ToBool());
  com::Call(writing, "WriteLine", "only");
  // A server's file has no file handle to flush.
  const com::ComError flush = Raised([&] { com::Call(writing, "Flush"); });
  EXPECT_EQ(flush.hr(), Win32(6));
  EXPECT_EQ(flush.source(), "ITextStream");
  com::Call(writing, "CloseStream");
  EXPECT_EQ(Get("notes.txt"), "only\n");
  // The remote file is opened as the stream is: a refusal is the open's error, tried once.
  std::ofstream(At("commands.log.refuse")) << "1 425";
  const std::size_t stores = Sent("STOR");
  EXPECT_EQ(Raised([&] { com::Call(item, "OpenTextStream", static_cast<std::int32_t>(ForWriting)); }).source(),
            "FtpFolderItem");
  EXPECT_EQ(Sent("STOR") - stores, 1u);
  EXPECT_EQ(Get("notes.txt"), "only\n");
  // Reading downloads the file in one try as well: a refused download is not tried again.
  std::ofstream(At("commands.log.refuse")) << "1 425";
  const std::size_t downloads = Sent("RETR");
  EXPECT_EQ(Raised([&] { com::Call(item, "OpenTextStream"); }).source(), "FtpFolderItem");
  EXPECT_EQ(Sent("RETR") - downloads, 1u);
  // No local copy stays behind.
  for (const auto& entry : std::filesystem::directory_iterator(GetTempFolderPath()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("FTP~")) << entry.path();
}

// A command the server answers by dropping the session fails with 12031 and is sent once (the
// server may have carried it out); every command fails so until the ConnectionClosed notice
// logs in again with the kept settings, after which commands run as before.
TEST_F(FtpTest, ADroppedSessionFailsItsCommandOnceUntilTheNoticeLogsInAgain) {
  Put("gone.txt", "g");
  auto connection = Connect();
  auto dropNext = [&] { std::ofstream(At("commands.log.drop")) << ""; };
  dropNext();
  EXPECT_EQ(Raised([&] { com::Call(connection, "DeleteFolderItem", "/gone.txt"); }).hr(), Win32(12031));
  EXPECT_EQ(Sent("CWD"), 1u) << "the dropped command is not sent again";
  EXPECT_EQ(Sent("DELE"), 0u);
  EXPECT_EQ(Raised([&] { com::Call(connection, "GetWorkingFolder"); }).hr(), Win32(12031));
  EXPECT_EQ(Sent("PWD"), 0u) << "nothing reaches a closed session";
  EXPECT_EQ(Sent("USER ada"), 1u);
  EXPECT_TRUE(com::Get(connection, "IsConnected").ToBool()) << "the handle stays until Disconnect";

  com::Call(connection, "Callback", 51, 0, 0);
  EXPECT_EQ(Sent("USER ada"), 2u);
  EXPECT_EQ(com::Call(connection, "GetWorkingFolder").ToString(), "/");
  com::Call(connection, "DeleteFolderItem", "/gone.txt");
  EXPECT_FALSE(std::filesystem::exists(At("home/gone.txt")));
}

TEST_F(FtpTest, KeepAliveSendsNoopOnTheTimer) {
  win::Desktop desktop({.virtualClock = true});
  auto connection = Connect(true);
  auto clone = com::Call(connection, "Clone");
  EXPECT_EQ(KeepAliveCount(), 2u);
  auto noops = [&] { return Sent("NOOP"); };
  desktop.Virtual()->Advance(89000);
  win::PumpMessages();
  EXPECT_EQ(noops(), 0u);
  desktop.Virtual()->Advance(1000);
  win::PumpMessages();
  EXPECT_EQ(noops(), 2u);
  com::Call(clone, "Disconnect");
  EXPECT_EQ(KeepAliveCount(), 1u);
  desktop.Virtual()->Advance(90000);
  win::PumpMessages();
  EXPECT_EQ(noops(), 3u);
  com::Call(connection, "Disconnect");
  EXPECT_EQ(KeepAliveCount(), 0u);
}

// Every connection ticks every 90000 ms from its own opening: a clone made later starts its timer
// then, and a connection that logs in again after a ConnectionClosed notice starts over.
TEST_F(FtpTest, KeepAlivesTickFromEachConnectionsOwnOpening) {
  win::Desktop desktop({.virtualClock = true});
  auto connection = Connect(true);
  const auto at = [&](std::uint32_t advance) {
    desktop.Virtual()->Advance(advance);
    win::PumpMessages();
    return Sent("NOOP");
  };
  EXPECT_EQ(at(60000), 0u);
  auto clone = com::Call(connection, "Clone");
  EXPECT_EQ(at(30000), 1u) << "90000: the first connection's tick only";
  EXPECT_EQ(at(59000), 1u);
  EXPECT_EQ(at(1000), 2u) << "150000: the clone's first tick";
  com::Call(connection, "Callback", 51, 0, 0);
  EXPECT_EQ(at(30000), 2u) << "180000: the timer of the dropped session is gone";
  EXPECT_EQ(at(60000), 4u) << "240000: the new session's first tick and the clone's second";
  EXPECT_EQ(KeepAliveCount(), 2u);
}

// A folder copies between this machine and the server either way: the files arrive where the
// destination is, whole, with their subfolders; with OverwriteFiles a file held there is
// replaced (a longer one too), without it kept.
TEST_F(FtpTest, FolderCopiesReachTheServerAndComeBackFromIt) {
  auto connection = Connect();
  const std::string big(200000, 'b');  // more than one copy buffer
  Write("local/a.txt", "alpha");
  Write("local/sub/b.bin", big);
  struct Case {
    const char* what;
    std::function<com::Variant()> source, destination;
    std::function<std::string(const std::string&)> arrived;  // a copied file's bytes, by its relative name
    std::function<void(const std::string&, const std::string&)> hold;  // puts a file where the copy goes
  };
  const std::vector<Case> cases = {
      {"to the server", [&] { return com::Call(fs_, "GetFolderItem", At("local")); },
       [&] { return com::Call(connection, "GetFolderItem", "/qvfsl-copy-up"); },
       [&](const std::string& name) { return Get("qvfsl-copy-up/" + name); },
       [&](const std::string& name, const std::string& bytes) { Put("qvfsl-copy-up/" + name, bytes); }},
      {"from the server", [&] { return com::Call(connection, "GetFolderItem", "/qvfsl-copy-up"); },
       [&] { return com::Call(fs_, "GetFolderItem", At("back")); },
       [&](const std::string& name) { return Read("back/" + name); },
       [&](const std::string& name, const std::string& bytes) { Write("back/" + name, bytes); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.hold("a.txt", std::string(5000, 'o'));
    CopyFolder(c.source().RawDispatch(), c.destination().RawDispatch(), false);
    EXPECT_EQ(c.arrived("a.txt"), std::string(5000, 'o'));
    EXPECT_TRUE(c.arrived("sub/b.bin") == big) << c.arrived("sub/b.bin").size() << " bytes";
    CopyFolder(c.source().RawDispatch(), c.destination().RawDispatch(), true);
    EXPECT_EQ(c.arrived("a.txt"), "alpha");
    EXPECT_TRUE(c.arrived("sub/b.bin") == big) << c.arrived("sub/b.bin").size() << " bytes";
  }
  EXPECT_FALSE(std::filesystem::exists("/qvfsl-copy-up"));  // nothing landed on this machine
}

}  // namespace
}  // namespace qvfsl::testing
