// Sign-in and sign-out on a Jet file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "datastore/RecordLock.h"
#include "security/modSecurityHelper.h"
#include "signin_cases.h"

namespace benivo::sectest {
namespace {

class JetSignin : public SecurityTest {};
BV_SIGNIN_TESTS(JetSignin)

}  // namespace
}  // namespace benivo::sectest

namespace benivo::sectest {
namespace {

TEST_F(JetSignin, TheFirstUserOfANewDatabase) {
  security->SigninToNewDatabase(path);
  ASSERT_TRUE(security->GetSignedIn());
  EXPECT_EQ(security->GetCurrentUser()->id(), 1);
  EXPECT_EQ(security->GetCurrentUser()->Name(), "Ada");
  EXPECT_TRUE(document->IsOpenedAsNew());
  EXPECT_EQ(security->GetSecurityModel(), 1);  // a new file starts under protection
  EXPECT_TRUE(security->GetIsAllowed("settings/security"));
  EXPECT_THROW(security->SigninToNewDatabase(path), com::ComError);
  EXPECT_EQ(app->shell->reports.back().message, "You are already signed in.");
  // no announcement either way for a database being created, and the shell is left alone
  int shellResets = 0;
  SetPreSigninShellReset([&] { ++shellResets; });
  security->SignOut();
  SetPreSigninShellReset(nullptr);
  EXPECT_TRUE(loader->fired.empty());
  EXPECT_EQ(shellResets, 0);
  EXPECT_FALSE(security->GetSignedIn());
}

TEST_F(JetSignin, SignOutWaitsForThePageToBeReady) {
  // The caption is told once the user is gone, not while the user stays.
  int captionUpdates = 0;
  SetSignedInUserChangedListener([&] { ++captionUpdates; });
  ASSERT_TRUE(SignInAs("Ada"));
  app->shell->page->initialized = false;
  security->SignOut();
  EXPECT_EQ(app->shell->beeps, 1);
  EXPECT_TRUE(security->GetSignedIn());
  EXPECT_EQ(loader->fired.back(), "application-signout");
  EXPECT_EQ(captionUpdates, 0);
  app->shell->page->initialized = true;
  security->SignOut();
  EXPECT_FALSE(security->GetSignedIn());
  EXPECT_EQ(captionUpdates, 1);
  SetSignedInUserChangedListener(nullptr);
}

// The provider module's shell before sign-in is reset by a sign-out that goes ahead, after the
// history is cleared and before the signed-out page is opened; a page still loading leaves the
// user signed in and the shell as it was.
TEST_F(JetSignin, SignOutResetsTheShellBeforeSignIn) {
  struct Case {
    const char* what;
    bool pageReady, reset;
  } cases[] = {{"signed out", true, true}, {"page still loading", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int resets = 0, clearsBefore = -1;
    std::size_t navigationsBefore = 99;
    SetPreSigninShellReset([&] {
      ++resets;
      clearsBefore = app->shell->history->clears;
      navigationsBefore = app->shell->navigations.size();
    });
    ASSERT_TRUE(SignInAs("Ada"));
    app->shell->page->initialized = c.pageReady;
    app->shell->history->clears = 0;
    app->shell->navigations.clear();
    security->SignOut();
    EXPECT_EQ(resets, c.reset ? 1 : 0);
    if (c.reset) {
      EXPECT_EQ(clearsBefore, 1);
      EXPECT_EQ(navigationsBefore, 0u);
      EXPECT_EQ(app->shell->navigations, std::vector<std::string>{"quorvane://provider/signout"});
    }
    app->shell->page->initialized = true;
    if (security->GetSignedIn()) security->SignOut();
  }
  SetPreSigninShellReset(nullptr);
}

TEST_F(JetSignin, SigningInTwiceIsMisuse) {
  ASSERT_TRUE(SignInAs("Ada"));
  EXPECT_THROW(security->SignIn(com::Missing()), com::ComError);
  EXPECT_EQ(app->shell->reports.back().message, "You are already signed in.");
  EXPECT_EQ(app->shell->reports.back().code, 1717);
  EXPECT_TRUE(security->GetSignedIn());  // the session stays
  EXPECT_TRUE(security->GetIsAllowed("donors/edit"));
}

// Runs `chattr <flag> <path>`; whether it succeeded. The tests run as root, whom plain file
// modes do not stop, so a file the program may not write is made with the immutable flag.
bool Chattr(const char* flag, const std::string& path) {
  std::string tool = "chattr", f = flag, p = path;
  char* argv[] = {tool.data(), f.data(), p.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "chattr", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The immutable flag on a file for one scope; taken off again however the scope ends.
class Immutable {
 public:
  explicit Immutable(std::string path) : path_(std::move(path)), on_(Chattr("+i", path_)) {}
  ~Immutable() {
    if (on_) Chattr("-i", path_);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool on() const { return on_; }

 private:
  std::string path_;
  bool on_;
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(JetSignin, AFileThatCannotBeWrittenIsRefusedWithThePermissionsText) {
  const std::string before = FileBytes(path);
  {
    Immutable guard(path);
    if (!guard.on()) GTEST_SKIP() << "chattr +i is not available here (no chattr, no right, or the file system lacks the flag)";
    app->shell->boxes.clear();
    EXPECT_FALSE(SignInAs("Ada"));
    for (const auto& r : app->shell->reports) ADD_FAILURE() << "also reported (" << r.kind << "): " << r.message;
    ASSERT_EQ(app->shell->boxes.size(), 1u);
    EXPECT_EQ(app->shell->boxes[0].first,
              "Benivo is unable to sign you into the database you have selected.  You may not have proper permissions to "
              "access this database (Benivo does not have write permissions to this database).");
    EXPECT_EQ(app->shell->boxes[0].second, "Cannot Sign In");
    EXPECT_FALSE(security->GetSignedIn());
    EXPECT_FALSE(document->DataStore());
  }
  EXPECT_EQ(FileBytes(path), before) << "the refused file was written";
  // Writable again, the same file signs in.
  EXPECT_TRUE(SignInAs("Ada"));
}

}  // namespace
}  // namespace benivo::sectest
