// The wire: frames both ways, the deadline, and the private folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "qbxmlrp/channel.h"
#include "testing/temp_dir.h"

namespace {

TEST(ResponderChannel, FramesCarryTheirFieldsWhole) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const qbxmlrp::Fields sent{"REQUEST", "", std::string(200'000, 'x') + "\xC3\xA9", std::string("a\0b", 3)};
  std::thread writer([&] { EXPECT_EQ(qbxmlrp::WriteFrame(fds[0], sent, 5000), qbxmlrp::IoResult::Ok); });
  qbxmlrp::Fields got;
  EXPECT_EQ(qbxmlrp::ReadFrame(fds[1], got, 5000), qbxmlrp::IoResult::Ok);
  writer.join();
  EXPECT_EQ(got, sent);
  // Nothing more comes: the deadline ends the wait; a closed peer reads as Closed.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(qbxmlrp::ReadFrame(fds[1], got, 100), qbxmlrp::IoResult::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ::close(fds[0]);
  EXPECT_EQ(qbxmlrp::ReadFrame(fds[1], got, 100), qbxmlrp::IoResult::Closed);
  ::close(fds[1]);
}

TEST(ResponderChannel, EachFrameReadIntoTheLastOnesFieldsIsExactlyItself) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Longer, shorter, fewer, more and empty fields after one another, read into one Fields.
  const std::vector<qbxmlrp::Fields> frames{{"REQUEST", "t", std::string(300'000, 'a')},
                                            {"OK", std::string(10, 'b')},
                                            {"ERR"},
                                            {"OK", "", std::string(5, 'c'), std::string(400'000, 'd')},
                                            {}};
  std::thread writer([&] {
    for (const auto& f : frames) EXPECT_EQ(qbxmlrp::WriteFrame(fds[0], f, 5000), qbxmlrp::IoResult::Ok);
  });
  qbxmlrp::Fields got;
  for (const auto& f : frames) {
    ASSERT_EQ(qbxmlrp::ReadFrame(fds[1], got, 5000), qbxmlrp::IoResult::Ok);
    EXPECT_EQ(got, f);
  }
  writer.join();
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(ResponderChannel, AFrameOfViewsIsTheFrameOfItsTexts) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::string request = std::string(300'000, 'r') + "<end/>";
  const std::string_view views[] = {"REQUEST", "T-1", "", request};
  std::thread writer([&] {
    EXPECT_EQ(qbxmlrp::WriteFrame(fds[0], std::span<const std::string_view>(views), 5000), qbxmlrp::IoResult::Ok);
  });
  qbxmlrp::Fields got;
  EXPECT_EQ(qbxmlrp::ReadFrame(fds[1], got, 5000), qbxmlrp::IoResult::Ok);
  writer.join();
  EXPECT_EQ(got, (qbxmlrp::Fields{"REQUEST", "T-1", "", request}));
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(ResponderChannel, OnlyAPrivateFolderIsListenedInOrReached) {
  testing_support::TempDir dir;
  const std::string open = (dir / "open").string(), mine = (dir / "mine").string();
  ::mkdir(open.c_str(), 0755);
  EXPECT_FALSE(qbxmlrp::MakePrivateFolder(open));
  EXPECT_EQ(qbxmlrp::ListenAt(open + "/r.sock"), -1);
  ASSERT_TRUE(qbxmlrp::MakePrivateFolder(mine));
  int fd = qbxmlrp::ListenAt(mine + "/r.sock");
  ASSERT_GE(fd, 0);
  int client = qbxmlrp::ConnectTo(mine + "/r.sock");
  EXPECT_GE(client, 0);
  EXPECT_TRUE(qbxmlrp::PeerIsSameUser(client));
  ::close(client);
  // Opened to others later, the folder is no longer trusted.
  ::chmod(mine.c_str(), 0755);
  EXPECT_EQ(qbxmlrp::ConnectTo(mine + "/r.sock"), -1);
  ::close(fd);
}

}  // namespace
