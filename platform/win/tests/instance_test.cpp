// The single-instance handshake between two real processes, stale sockets, the folder rules
// and the running object table.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "fixture.h"
#include "win/instance.h"

namespace win::test {
namespace {

// Starts a helper program as a second process and checks what this process sees of it: its window,
// its running object and the messages posted to it. Helper passes the folder and both names as
// arguments, and reading its first line blocks until the child has published them. InstanceTest
// points the runtime folder at a new directory, which is where the two processes meet. The
// remaining tests use that folder for a killed child, for a folder open to others, and for windows
// and objects of this process alone.
class Objectish final : public com::Object {};

// The helper program, started with a pipe on its standard output.
class Helper {
 public:
  Helper(const std::string& folder, const std::string& cls, const std::string& object) {
    int out[2];
    // Without a pipe nothing is started: out_ stays null, so Line answers an empty string, and
    // pid_ stays -1, so the destructor kills nothing.
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    // When exec fails, _exit ends the child without running exit handlers or flushing buffers
    // copied from the test process. The parent then reads end of file, and Line answers an empty
    // string.
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execl(WIN_INSTANCE_HELPER, WIN_INSTANCE_HELPER, folder.c_str(), cls.c_str(), object.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent's copy of the write end is closed by now; were it open, a read would block after
    // the child's end instead of reporting end of file.
    out_ = ::fdopen(out[0], "r");
  }
  ~Helper() {
    // Once the child has been waited for, its process id may belong to another process, so waited_
    // keeps the kill from reaching a stranger.
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }
  std::string Line() {
    char buf[256];
    if (!out_ || !std::fgets(buf, sizeof buf, out_)) return {};
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    // A child ended by a signal has no exit code and gives -1, which is the answer after Kill.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  bool waited_ = false;
};

class InstanceTest : public DesktopTest {
 protected:
  TempFolder runtime;
  void SetUp() override {
    DesktopTest::SetUp();
    ::chmod(runtime.Path().c_str(), 0700);
    SetRuntimeFolder(runtime.Path());
  }
  void TearDown() override { SetRuntimeFolder(""); }
};

TEST_F(InstanceTest, ASecondStartFindsTheRunningShellAndPostsItOpenShell) {
  Helper first(runtime.Path(), "benivoQUORVANESHELL", "Benivo.Application");
  ASSERT_EQ(first.Line(), "ready");

  HWND shell = FindWindow("BENIVOquorvaneshell", std::nullopt);  // class names ignore case
  ASSERT_FALSE(IsNull(shell));
  // The handle is marked as belonging to another process; posting to it below has to cross over to
  // the helper.
  EXPECT_TRUE(HandleValue(shell) & kRemoteBit);
  EXPECT_TRUE(IsRunning("Benivo.Application"));
  std::uint32_t cookie = 0;
  auto session = com::MakeObject<Objectish>();
  // The name is held by the other process and differs in case, and is still reported as taken.
  // This is a success code, not an error, so the cookie is revoked afterwards.
  EXPECT_EQ(RegisterRunningObject("benivo.application", session.get(), cookie),
            MK_S_MONIKERALREADYREGISTERED);
  RevokeRunningObject(cookie);

  ASSERT_TRUE(PostMessage(shell, WM_USER + 1, 0xFFFFFFFF, 0));
  // 0x401 is WM_USER + 1, and the wParam arrives as 32 set bits without being sign-extended.
  EXPECT_EQ(first.Line(), "got 0x401 ffffffff 0");
  // The helper revokes its object and destroys its window on the way out, so its end must be
  // awaited before their absence is checked.
  EXPECT_EQ(first.Wait(), 0);

  // The first instance has gone: no window, no object, and its sockets are gone.
  EXPECT_TRUE(IsNull(FindWindow("benivoQUORVANESHELL", std::nullopt)));
  EXPECT_FALSE(IsRunning("Benivo.Application"));
  EXPECT_FALSE(PostMessage(shell, WM_USER + 1, 0, 0));
}

TEST_F(InstanceTest, ASocketLeftByAKilledProcessIsStaleAndRemoved) {
  Helper crashed(runtime.Path(), "StaleSHELL", "Stale.Application");
  ASSERT_EQ(crashed.Line(), "ready");
  crashed.Kill();
  // The socket is named after the class, behind the session's key.
  auto socketLeft = [&] {
    // The file name carries the class name in lower case: StaleSHELL ends in ".staleshell".
    for (const auto& entry : std::filesystem::directory_iterator(runtime.Path()))
      if (entry.path().filename().string().ends_with(".staleshell")) return true;
    return false;
  };
  ASSERT_TRUE(socketLeft());
  // The lookup itself clears the stale socket away: it was there just before and is gone just
  // after.
  EXPECT_TRUE(IsNull(FindWindow("StaleSHELL", std::nullopt)));
  EXPECT_FALSE(socketLeft());
  EXPECT_TRUE(PublishWindowClass("StaleSHELL"));  // the name is free again
  UnpublishWindowClass("StaleSHELL");
}

TEST_F(InstanceTest, AFolderOthersCanReachIsRefused) {
  ::chmod(runtime.Path().c_str(), 0755);
  // The mode is looked at on each call, not just when the folder is set: 0755 turns it away, and
  // 0700 brings it back without setting it again.
  EXPECT_EQ(GetRuntimeFolder(), "");
  EXPECT_FALSE(PublishWindowClass("OpenSHELL"));
  ::chmod(runtime.Path().c_str(), 0700);
  EXPECT_EQ(GetRuntimeFolder(), runtime.Path());
}

TEST_F(InstanceTest, ALocalWindowIsFoundBeforeAnyOtherProcessIsAsked) {
  WNDCLASS wc;
  wc.lpszClassName = "localQUORVANESHELL";
  RegisterClass(wc);
  HWND local = CreateWindowEx(0, "localQUORVANESHELL", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, NullWindow);
  EXPECT_EQ(FindWindow("localquorvaneshell", std::nullopt), local);
}

TEST_F(InstanceTest, TheRunningObjectTableHandsOutAndRevokes) {
  auto session = com::MakeObject<Objectish>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(RegisterRunningObject("Local.Application", session.get(), cookie), com::S_OK);
  // One reference is the test's own, the other is held by the table.
  EXPECT_EQ(session->RefCount(), 2u);
  com::ComPtr<com::IUnknown> found;
  EXPECT_EQ(GetRunningObject("local.application", found), com::S_OK);
  EXPECT_EQ(found.get(), static_cast<com::IUnknown*>(session.get()));
  // Released first, or the count after the revocation would be 2 instead of 1.
  found.reset();
  EXPECT_EQ(RevokeRunningObject(cookie), com::S_OK);
  EXPECT_EQ(session->RefCount(), 1u);
  EXPECT_EQ(GetRunningObject("Local.Application", found), MK_E_UNAVAILABLE);
  EXPECT_EQ(RevokeRunningObject(cookie), com::E_INVALIDARG);
  EXPECT_FALSE(IsRunning("Local.Application"));
}

}  // namespace
}  // namespace win::test
