// Transfers against a loopback server the test starts: complete, cut short, refused,
// silent, through a proxy; as a whole request, a stream read in pieces, and a download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "loopback_server.h"
#include "net/transfer.h"

namespace {

using testsupport::LoopbackServer;
using testsupport::ScriptedResponse;

// Letters repeat by position, so byte 26 is 'a' again and a lost or shifted stretch shows up in a
// comparison. A shorter body is always the beginning of a longer one: Body(1500) equals the first
// 1500 bytes of Body(5000), which the cut-transfer test relies on.
std::string Body(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Reads until Read answers 0, the end of the body. When Read throws instead, `out` is lost with
// the call, so `got` is the caller's only way to see the bytes that came before the failure.
std::string ReadAll(net::Stream& s, std::string* got = nullptr) {
  std::string out;
  char buf[1048];
  while (std::size_t n = s.Read(buf)) {
    out.append(buf, n);
    // Renewed after every piece, not once after the loop, because a throw from Read would skip
    // anything placed there.
    if (got) *got = out;
  }
  return out;
}

// Binary mode keeps the bytes as they are on disk. A missing file yields an empty string, so
// comparing with a non-empty body also proves that the file exists.
std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// GoogleTest builds a new fixture for each test, so routes added and options changed in one test
// do not reach the next.
class Transfers : public testing::Test {
 protected:
  void SetUp() override {
    server_.On("/big", {200, "OK", Body(100000), {{"Content-Type", "text/plain"}}});
    // The last number ends the answer after 1500 of the 5000 bytes, so the client sees the
    // connection close too early.
    server_.On("/cut", {200, "OK", Body(5000), {}, 1500});
    server_.On("/gone", {404, "Not Found", "no such page", {}});
    // The delay of 2500 ms must stay well above the 1000 ms receive time-out used in
    // FailuresThrowWithTheReason, or that case would get its answer. The -1 fills the place where
    // /cut gives its length, so the body is sent whole.
    server_.On("/slow", {200, "OK", "late", {}, -1, std::chrono::milliseconds(2500)});
    server_.On("/moved", {302, "Found", "", {{"Location", "/big"}}});
    // The process id and the server's port keep test programs running side by side out of each
    // other's folder, which TearDown removes with all its contents.
    dir_ = std::filesystem::temp_directory_path() /
           ("net-test-" + std::to_string(::getpid()) + "-" + std::to_string(server_.port()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  LoopbackServer server_;
  std::filesystem::path dir_;
  net::TransferOptions options_;
};

TEST_F(Transfers, FetchAnswersStatusHeadersAndBody) {
  net::Response r = net::Fetch({"GET", server_.Url("/big"), {}, {}}, options_);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.statusText, "OK");
  EXPECT_EQ(r.Header("content-type"), "text/plain");
  EXPECT_EQ(r.body, Body(100000));
}

TEST_F(Transfers, AnErrorStatusIsAnAnswer) {
  net::Response r = net::Fetch({"GET", server_.Url("/gone"), {}, {}}, options_);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.statusText, "Not Found");
  EXPECT_EQ(r.body, "no such page");
}

TEST_F(Transfers, RedirectsAreFollowed) {
  net::Response r = net::Fetch({"GET", server_.Url("/moved"), {}, {}}, options_);
  EXPECT_EQ(r.status, 200);
  // The 302 answer has an empty body, so this size can only come from the second request, to /big.
  EXPECT_EQ(r.body.size(), 100000u);
}

TEST_F(Transfers, PostSendsBodyAgentAndHeaders) {
  server_.On("/post", {201, "Created", "done", {}});
  options_.agent = "BENIVO";
  net::Response r = net::Fetch(
      {"POST", server_.Url("/post"), {{"Content-Type", "text/xml"}}, std::string("<a>'\"</a>")},
      options_);
  EXPECT_EQ(r.status, 201);
  auto requests = server_.Requests();
  // An ASSERT, because the lines below index requests[0]. Exactly one entry also shows that the
  // POST was not sent twice.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "<a>'\"</a>");
  EXPECT_NE(requests[0].head.find("User-Agent: BENIVO"), std::string::npos);
  EXPECT_NE(requests[0].head.find("Content-Type: text/xml"), std::string::npos);
}

TEST_F(Transfers, FailuresThrowWithTheReason) {
  const int closed = LoopbackServer::ClosedPort();
  struct Case {
    const char* name;
    std::string url;
    long receiveMs;
    bool timedOut;
  } cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(closed) + "/", 0, false},
      {"ftp refused", "ftp://127.0.0.1:" + std::to_string(closed) + "/pub/a.txt", 0, false},
      {"truncated", server_.Url("/cut"), 0, false},
      {"silent server", server_.Url("/slow"), 1000, true},
  };
  for (const auto& c : cases) {
    // The rows share `options_`, so each sets its own time-out; a row added after the silent
    // server would otherwise inherit 1000 ms.
    options_.receiveTimeout = std::chrono::milliseconds(c.receiveMs);
    try {
      net::Fetch({"GET", c.url, {}, {}}, options_);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const net::NetError& e) {
      EXPECT_EQ(e.TimedOut(), c.timedOut) << c.name << ": " << e.what();
      EXPECT_STRNE(e.what(), "") << c.name;
    }
  }
}

TEST_F(Transfers, StreamReadsTheBodyInPieces) {
  auto s = net::Stream::Open(server_.Url("/big"), options_);
  EXPECT_EQ(s->Status(), 200);
  EXPECT_EQ(s->Header("Content-Type"), "text/plain");
  EXPECT_EQ(ReadAll(*s), Body(100000));
  char buf[16];
  EXPECT_EQ(s->Read(buf), 0u);  // stays at the end
}

TEST_F(Transfers, StreamHandsOutWhatArrivedBeforeTheBreak) {
  auto s = net::Stream::Open(server_.Url("/cut"), options_);
  EXPECT_EQ(s->Status(), 200);
  std::string got;
  // Bytes already received must be handed out before the error is raised: `got` has to hold
  // exactly the 1500 that /cut sends, neither fewer nor none.
  EXPECT_THROW(ReadAll(*s, &got), net::NetError);
  EXPECT_EQ(got, Body(1500));
}

TEST_F(Transfers, StreamOpenFailsWhenRefused) {
  std::string url = "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/";
  EXPECT_THROW(net::Stream::Open(url, options_), net::NetError);
}

TEST_F(Transfers, StreamReportsAnErrorStatus) {
  auto s = net::Stream::Open(server_.Url("/gone"), options_);
  EXPECT_EQ(s->Status(), 404);
  EXPECT_EQ(s->StatusText(), "Not Found");
}

TEST_F(Transfers, DownloadWritesOnlyAWholeGoodBody) {
  const auto file = dir_ / "out.bin";
  // This good download is the earlier file that the two failing ones below must leave untouched.
  EXPECT_EQ(net::DownloadToFile(server_.Url("/big"), file, options_), 200);
  EXPECT_EQ(FileText(file), Body(100000));

  // An error page or a cut transfer leaves the earlier file as it was, and no partial file.
  EXPECT_EQ(net::DownloadToFile(server_.Url("/gone"), file, options_), 404);
  EXPECT_THROW(net::DownloadToFile(server_.Url("/cut"), file, options_), net::NetError);
  EXPECT_EQ(FileText(file), Body(100000));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.bin.part"));
}

TEST_F(Transfers, ANamedProxyCarriesTheRequest) {
  // A client sends a proxy the whole URL in its request line, so the route is registered under the
  // full address, not under a path. Names ending in .invalid never resolve, so the answer can only
  // have come through the proxy.
  server_.On("http://unreachable.invalid/page", {200, "OK", "via proxy", {}});
  options_.access = net::AccessType::Proxy;
  options_.proxy = "http=http://127.0.0.1:" + std::to_string(server_.port());
  net::Response r = net::Fetch({"GET", "http://unreachable.invalid/page", {}, {}}, options_);
  EXPECT_EQ(r.body, "via proxy");

  // The proxy setting is still in place here, so the failure also shows that a bypass match wins
  // over it.
  options_.bypass = "*.invalid";  // bypassed: goes direct and cannot resolve
  EXPECT_THROW(net::Fetch({"GET", "http://unreachable.invalid/page", {}, {}}, options_),
               net::NetError);
}

TEST_F(Transfers, CancelEndsARunningTransfer) {
  // The flag is already set when Fetch starts, so no second thread or timing is needed, and /slow
  // holds its answer back long enough that the transfer cannot finish first.
  std::atomic<bool> cancel{true};
  options_.cancel = &cancel;
  try {
    net::Fetch({"GET", server_.Url("/slow"), {}, {}}, options_);
    ADD_FAILURE() << "not cancelled";
  } catch (const net::NetError& e) {
    EXPECT_STREQ(e.what(), "The transfer was canceled");
  }
}

TEST_F(Transfers, TheThreadsCancelFlagEndsTransfersWithoutOneOfTheirOwn) {
  std::atomic<bool> cancel{true};
  {
    // `options_.cancel` stays unset here, so the flag can reach the transfer only through this
    // scope.
    net::ThreadCancelScope scope(&cancel);
    try {
      net::Fetch({"GET", server_.Url("/slow"), {}, {}}, options_);
      ADD_FAILURE() << "not cancelled";
    } catch (const net::NetError& e) {
      EXPECT_STREQ(e.what(), "The transfer was canceled");
    }
    // Another thread is not affected.
    std::thread([&] { EXPECT_EQ(net::Fetch({"GET", server_.Url("/big"), {}, {}}, options_).status, 200); }).join();
  }
  // `cancel` is still true at this point, so success shows that the end of the scope detached the
  // flag from the thread.
  EXPECT_EQ(net::Fetch({"GET", server_.Url("/big"), {}, {}}, options_).status, 200);
}

TEST_F(Transfers, LocalFileUrlsAreRefused) {
  // net::CrackUrl does split file: addresses, so turning them down is a rule of the transfer, not
  // of URL parsing.
  EXPECT_THROW(net::Fetch({"GET", "file:///etc/hostname", {}, {}}, options_), net::NetError);
}

}  // namespace
