// The updater against a local HTTP responder (manifest found, none, malformed, errors, a
// time-out, no service configured, through the proxy settings), the online worker and its
// messages to the shell window, the blocking check's limit, the stop while the worker is
// busy, and the message exchange's consent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "startup/Application.h"
#include "PeripheralsTestSupport.h"
#include "peripherals/Proxy.h"
#include "shell/ShellFrame.h"
#include "peripherals/Updates.h"
#include "model/ModuleRegistry.h"
#include "loopback_server.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;
using testsupport::ScriptedResponse;

// The update element carries both version and href. A bare update element without them is refused
// as malformed in the table below, so keep the attributes when changing this text.
constexpr const char* kFound = "<manifest><update version=\"2.0\" href=\"\"/></manifest>";

// Each test gets its own local responder and registry settings, and the host's application and
// proxy objects, which the updater works with. Tests that need the worker start it themselves,
// after setting up the answers and the window it will use.
class UpdatesTest : public PeripheralsFixture {
 protected:
  void SetUp() override {
    PeripheralsFixture::SetUp();
    Host().application = com::ComPtr<com::IDispatch>(com::MakeObject<Application>());
    Host().proxy = com::ComPtr<com::IDispatch>(com::MakeObject<Proxy>());
    Configure(server_.Url("/manifest"), 5);
  }
  void TearDown() override {
    // The worker is stopped before the host objects and the responder go away, since it may still
    // be using them. The cast gives null when a test never stored an Updates object in the host,
    // and then there is nothing to stop.
    if (auto* updates = dynamic_cast<Updates*>(Host().updates.get())) updates->Stop();
    Host().updates.reset();
    PeripheralsFixture::TearDown();
  }
  // Every call writes all three values, so leaving out messagesUrl clears an address set earlier.
  // A failed assertion here returns from this helper only; the calling test goes on.
  static void Configure(const std::string& manifestUrl, win::DWORD timeoutSeconds, const std::string& messagesUrl = "") {
    win::ScopedKey key;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, helpers::kUpdatesKey, win::KEY_WRITE, key.Out()),
              win::ERROR_SUCCESS);
    win::RegSetString(key.Get(), "ManifestUrl", manifestUrl);
    win::RegSetString(key.Get(), "MessagesUrl", messagesUrl);
    win::RegSetDword(key.Get(), "TimeoutSeconds", timeoutSeconds);
  }
  // The updater's CheckForUpdates on this thread: the manifest, or the error's description.
  static std::string Check(bool* available = nullptr) {
    com::Variant manifest(std::string{}), found(false);
    // The updater writes its two results through the by-reference arguments, so manifest and found
    // must outlive the call.
    com::Variant args[3] = {com::Variant(Host().application), com::Variant::ByRef(manifest), com::Variant::ByRef(found)};
    com::HRESULT hr = CallUpdater("CheckForUpdates", args);
    if (com::Failed(hr)) {
      // The description is preferred and the name of the result code is the fallback. The "error:
      // " prefix lets callers tell a failure from a manifest in the same string.
      auto info = com::TakeErrorInfo();
      return "error: " + (info ? info->description : com::HResultName(hr));
    }
    // On failure this is not reached, so the caller's flag keeps whatever it held before.
    if (available) *available = found.RawBool();
    return manifest.RawString();
  }
  // Dispatches this thread's messages until `done` or the deadline.
  static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds returns true without
    // dispatching a single message.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // The worker's window messages are handled only when this thread dispatches them; a plain
      // sleep would leave the counters at zero.
      win::PumpMessages();
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  Updates& StartUpdates(bool connected, std::chrono::milliseconds period = 50ms) {
    Updates::Options options;
    // The flag is captured by value because the worker keeps calling this function after
    // StartUpdates has returned.
    options.connectedState = [connected] { return net::ConnectedState{connected, connected ? net::kConnectionLan : 0u}; };
    options.period = period;
    auto updates = com::MakeObject<Updates>(options);
    // The host's pointer keeps the object alive behind the returned reference. Starting another
    // updater replaces that pointer, so an earlier reference must not be used afterwards.
    Host().updates = com::ComPtr<com::IDispatch>(updates);
    return *updates;
  }
  // A window standing in for the shell window, counting the worker's messages.
  void MakeShellWindow() {
    win::WNDCLASS wc;
    // The procedure runs on the thread that dispatches the messages, which is also the one that
    // reads the counters, so they need no lock.
    wc.lpfnWndProc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
      if (m == ShellFrame::kOnlineStatus) ++onlineMessages_;
      if (m == ShellFrame::kUpdateCheckDone) ++checkDoneMessages_;
      return win::DefWindowProc(h, m, w, l);
    };
    win::RegisterClass(wc);
    // Tests that count messages create this window before they start the worker, so its first pass
    // already has a window to tell.
    Host().shellWindow = win::CreateWindowEx(0, wc.lpszClassName, "shell", 0, 0, 0, 10, 10, win::NullWindow);
  }

  testsupport::LoopbackServer server_;
  int onlineMessages_ = 0, checkDoneMessages_ = 0;
};

TEST_F(UpdatesTest, ManifestAnswersAsATable) {
  struct Case {
    ScriptedResponse answer;
    std::string expected;
    bool available;
  };
  // No content and an empty manifest both mean that there is no update, which is not an error.
  // Three kinds of text are malformed: a foreign document such as a sign-in page, one that is cut
  // off, and an update without its attributes.
  const Case cases[] = {
      {{200, "OK", kFound, {}}, kFound, true},
      {{204, "No Content", "", {}}, "", false},
      {{200, "OK", "<manifest/>", {}}, "", false},
      // The update module's own form is handed on unchanged.
      {{200, "OK", "<manifest><updates><patch/></updates></manifest>", {}},
       "<manifest><updates><patch/></updates></manifest>", true},
      {{200, "OK", "<html><body>Sign in</body></html>", {}}, "error: The update manifest is malformed.", false},
      {{200, "OK", "<manifest><update/>", {}}, "error: The update manifest is malformed.", false},
      {{200, "OK", "<manifest><update/></manifest>", {}}, "error: The update manifest is malformed.", false},
      {{500, "Internal Server Error", "", {}}, "error: The update service answered 500 Internal Server Error.", false},
  };
  for (const Case& c : cases) {
    server_.On("/manifest", c.answer);
    // The flag starts as the opposite of the expected answer, so a check that forgot to set it
    // would be noticed.
    bool available = !c.available;
    EXPECT_EQ(Check(&available), c.expected) << c.answer.body;
    // Searching backwards from position 0 tests for the prefix only. Error rows are skipped
    // because Check leaves the flag alone when it fails.
    if (c.expected.rfind("error: ", 0) != 0) {
      EXPECT_EQ(available, c.available) << c.answer.body;
    }
  }
}

TEST_F(UpdatesTest, ASilentServiceTimesOutAndNoServiceIsSaidPlainly) {
  Configure(server_.Url("/slow"), 1);
  // The answer comes after three seconds while the limit is one, so the time-out has to end the
  // transfer first.
  server_.On("/slow", {200, "OK", kFound, {}, -1, 3000ms});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Check().rfind("error: The update service did not answer in time", 0), 0u);
  // Staying below 2,900 ms shows that the check did not simply wait for the late answer at 3,000
  // ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2900ms);
  Configure("", 1);
  EXPECT_EQ(Check(), "error: No update service is configured.");
  com::Variant online(true);
  com::Variant args[2] = {com::Variant(Host().application), com::Variant::ByRef(online)};
  // Without a service IsOnline raises an error; it does not quietly answer false.
  EXPECT_EQ(CallUpdater("IsOnline", args), com::DISP_E_EXCEPTION);
}

TEST_F(UpdatesTest, TransfersFollowTheProxySettings) {
  // The .invalid domain is reserved and never resolves, so a direct transfer must fail, and a
  // later success can only have come through the proxy.
  Configure("http://updates.invalid/manifest", 5);
  EXPECT_EQ(Check().rfind("error: The update service cannot be reached", 0), 0u);
  auto& proxy = *dynamic_cast<Proxy*>(Host().proxy.get());
  ASSERT_EQ(proxy.SetServer("127.0.0.1").hr, com::S_OK);
  ASSERT_EQ(proxy.SetPort(std::to_string(server_.port())).hr, com::S_OK);
  ASSERT_EQ(proxy.SetUseProxySettings(true).hr, com::S_OK);
  // A client sends a proxy the whole address in the request line, so the responder is keyed by the
  // full URL here and not by a path.
  server_.On("http://updates.invalid/manifest", {200, "OK", kFound, {}});
  EXPECT_EQ(Check(), kFound);
  ASSERT_FALSE(server_.Requests().empty());
  EXPECT_EQ(server_.Requests().back().path, "http://updates.invalid/manifest");
  // A bypassed host goes direct again.
  ASSERT_EQ(proxy.SetBypass("*.invalid").hr, com::S_OK);
  // The failure is back on the very next check, so changed proxy settings take effect without
  // making a new updater.
  EXPECT_EQ(Check().rfind("error: The update service cannot be reached", 0), 0u);
}

TEST_F(UpdatesTest, TheWorkerChecksOnceWhenConnectedAndTellsTheShell) {
  MakeShellWindow();
  server_.On("/manifest", {200, "OK", kFound, {}});
  Updates& updates = StartUpdates(true);
  // Both counts are awaited together, so the test does not depend on which message arrives first.
  ASSERT_TRUE(PumpUntil([&] { return checkDoneMessages_ == 1 && onlineMessages_ == 1; }));
  // With False the stored result is returned and no check is started; the count of checks is still
  // 1 further down.
  EXPECT_TRUE(updates.Check(com::Variant(false)).value);
  EXPECT_TRUE(updates.IsConnected(com::Variant::Missing()).value);
  EXPECT_EQ(updates.DownloadManifest().value, kFound);
  // Later passes test the connection again but check only on request, and tell nothing new.
  std::this_thread::sleep_for(200ms);
  // Waiting messages are dispatched before the counters are read; otherwise a surplus one would go
  // unseen.
  win::PumpMessages();
  EXPECT_EQ(updates.ChecksDone(), 1);
  EXPECT_EQ(checkDoneMessages_, 1);
  EXPECT_EQ(onlineMessages_, 1);
  // A blocking check asks for one more.
  server_.On("/manifest", {204, "No Content", "", {}});
  // The service now answers that there is nothing, so False shows that the stored True was
  // replaced by a new check.
  EXPECT_FALSE(updates.Check(com::Variant(true)).value);
  EXPECT_EQ(updates.ChecksDone(), 2);
  EXPECT_EQ(checkDoneMessages_, 1);
}

// A page's blocking check is run by the worker's next pass: the request does not cut its wait short.
TEST_F(UpdatesTest, ABlockingCheckWaitsForTheWorkersNextPass) {
  MakeShellWindow();
  server_.On("/manifest", {200, "OK", kFound, {}});
  std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> passes;  // when each pass tested the connection
  // The worker appends to the list while this thread reads its size, so both sides take the mutex.
  auto passCount = [&] {
    std::lock_guard guard(mutex);
    return passes.size();
  };
  Updates::Options options;
  options.connectedState = [&] {
    std::lock_guard guard(mutex);
    passes.push_back(std::chrono::steady_clock::now());
    return net::ConnectedState{true, net::kConnectionLan};
  };
  // The long period makes a full wait easy to tell from an early wake-up.
  options.period = 800ms;
  auto updates = com::MakeObject<Updates>(options);
  Host().updates = com::ComPtr<com::IDispatch>(updates);
  ASSERT_TRUE(PumpUntil([&] { return checkDoneMessages_ == 1; }));
  // This is taken just before the request, so it is also the index of the pass that will serve it.
  const std::size_t before = passCount();
  EXPECT_TRUE(updates->Check(com::Variant(true)).value);
  ASSERT_EQ(passCount(), before + 1) << "one pass ran the requested check";
  EXPECT_EQ(updates->ChecksDone(), 2);
  // The worker has to be stopped before the list is read below, because that read takes no lock.
  updates->Stop();
  // This measures from the last pass before the request to the one that served it. 700 ms leaves
  // 100 ms of slack under the 800 ms period, while an early wake-up would give a much shorter gap.
  EXPECT_GE(passes[before] - passes[before - 1], 700ms) << "the request woke the worker early";
}

TEST_F(UpdatesTest, OfflineNoCheckRunsAndABlockingCheckReturns) {
  MakeShellWindow();
  Updates& updates = StartUpdates(false);
  EXPECT_FALSE(updates.Check(com::Variant(true)).value);  // the offline pass wakes it
  win::PumpMessages();
  EXPECT_EQ(updates.ChecksDone(), 0);
  EXPECT_EQ(checkDoneMessages_, 0);
  // Being offline from the start is no change of state, so there is nothing to tell the shell.
  EXPECT_EQ(onlineMessages_, 0);
  EXPECT_FALSE(updates.IsConnected(com::Variant(true)).value);
  EXPECT_TRUE(server_.Requests().empty());
}

// Offline at start nothing is checked or told until the first pass that finds the computer
// connected. IsConnected() answers what was stored; IsConnected(True) tests at once and tells
// the shell of the change, so the worker's next pass finds nothing new to tell.
TEST_F(UpdatesTest, TheFirstCheckWaitsForTheFirstConnectedPass) {
  MakeShellWindow();
  server_.On("/manifest", {200, "OK", kFound, {}});
  std::atomic<bool> connected{false};
  std::atomic<int> tests{0};
  Updates::Options options;
  options.connectedState = [&] {
    ++tests;
    // The flag is read once, so both fields of the answer agree even if the test changes it in
    // between.
    const bool now = connected;
    return net::ConnectedState{now, now ? net::kConnectionLan : 0u};
  };
  // The steps after the first pass must all finish before the second one, or the worker would find
  // the connection itself and the counts below would differ.
  options.period = 2000ms;
  auto updates = com::MakeObject<Updates>(options);
  Host().updates = com::ComPtr<com::IDispatch>(updates);
  ASSERT_TRUE(PumpUntil([&] { return tests >= 1; }));
  // The counter goes up at the start of the connection test, before its result is stored, so
  // seeing it at 1 is not enough.
  std::this_thread::sleep_for(100ms);  // the offline pass has stored its state
  win::PumpMessages();
  EXPECT_EQ(updates->ChecksDone(), 0);
  EXPECT_TRUE(server_.Requests().empty());
  connected = true;
  // The connection is already up, but without an argument only the stored state is returned, and
  // that is still offline.
  EXPECT_FALSE(updates->IsConnected(com::Variant::Missing()).value);
  EXPECT_EQ(tests, 1) << "no argument: no test";
  EXPECT_TRUE(updates->IsConnected(com::Variant(true)).value);
  EXPECT_EQ(tests, 2);
  EXPECT_TRUE(updates->IsConnected(com::Variant::Missing()).value);
  win::PumpMessages();
  // This one message comes from the explicit test. The count is still 1 at the end, so the next
  // pass did not repeat it.
  EXPECT_EQ(onlineMessages_, 1);
  EXPECT_EQ(checkDoneMessages_, 0);
  // Testing the connection does not start a check; that is left to the worker's next pass.
  EXPECT_EQ(updates->ChecksDone(), 0);
  ASSERT_TRUE(PumpUntil([&] { return checkDoneMessages_ == 1; }));
  EXPECT_EQ(updates->ChecksDone(), 1);
  EXPECT_TRUE(updates->Check(com::Variant(false)).value);
  EXPECT_EQ(onlineMessages_, 1);
}

TEST_F(UpdatesTest, ABlockingCheckWithoutAWorkerEndsOnlyWhenCancelled) {
  Updates::Options options;
  // With no worker nothing can serve the request, so only a cancel ends the wait.
  options.startWorker = false;
  MakeShellWindow();
  auto updates = com::MakeObject<Updates>(options);
  // A page's CancelCheck, run while the check dispatches, ends it; until then it waits.
  int ticks = 0;
  // The timer callback runs only if messages are dispatched on this thread, so it also proves that
  // the blocking check keeps the page responsive. Eight ticks of 100 ms put the cancel at about
  // 800 ms.
  win::SetTimer(Host().shellWindow, 78, 100, [&](win::HWND, win::UINT, std::uintptr_t, win::DWORD) {
    if (++ticks == 8) updates->CancelCheck();
  });
  const auto start = std::chrono::steady_clock::now();
  const auto checked = updates->Check(com::Variant::Missing());
  // A cancelled check is not an error: it succeeds and answers False.
  EXPECT_EQ(checked.hr, com::S_OK);
  EXPECT_FALSE(checked.value);
  EXPECT_GE(ticks, 8) << "the check waited for the cancel";
  // The bound is below the nominal 800 ms to leave room for timer inaccuracy.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 700ms);
}

TEST_F(UpdatesTest, StoppingWhileTheWorkerIsBusyFinishesWithinItsLimit) {
  server_.On("/manifest", {200, "OK", kFound, {}, -1, 3000ms});
  // The time-out is far longer than the answer's delay, so it cannot be what ends the transfer.
  Configure(server_.Url("/manifest"), 30);
  Updates& updates = StartUpdates(true);
  // The worker is inside its first transfer once the responder has its request.
  ASSERT_TRUE(PumpUntil([&] { return !server_.Requests().empty(); }));
  ASSERT_TRUE(updates.WorkerRunning());
  const auto start = std::chrono::steady_clock::now();
  const bool ended = updates.Stop();
  // The transfer's cancel ends it well before the stop's limit of three seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
  // Stop returns whether the worker really ended, not merely that it was asked to.
  EXPECT_TRUE(ended);
  EXPECT_FALSE(updates.WorkerRunning());
}

TEST_F(UpdatesTest, MessagesAreExchangedOnlyOnline) {
  Configure(server_.Url("/manifest"), 5, server_.Url("/messages"));
  server_.On("/manifest", {204, "No Content", "", {}});
  server_.On("/messages", {200, "OK", "<messages><message category=\"News\"><subject>Hello</subject><body>B</body></message></messages>", {}});
  // The body holds a character that XML reserves, so the posted text shows whether it was escaped.
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(NewMessage("report", "x < y")))).hr, com::S_OK);
  // The worker's manifest requests reach the same responder, so only the POST requests count as
  // message exchanges.
  auto posts = [&] {
    int n = 0;
    for (const auto& r : server_.Requests()) n += r.method == "POST";
    return n;
  };
  Updates& offline = StartUpdates(false);
  // S_FALSE is a success code: offline, the exchange is skipped and not reported as a failure.
  EXPECT_EQ(TheMessages().SendReceive().hr, com::S_FALSE);
  // This worker is stopped before the next updater takes its place in the host, after which the
  // reference should not be used.
  offline.Stop();
  Updates& online = StartUpdates(true);
  // The stored state turns true only after the worker's first connected pass, and an exchange
  // before that would be skipped as offline.
  ASSERT_TRUE(PumpUntil([&] { return online.IsConnected(com::Variant::Missing()).value; }));
  EXPECT_EQ(posts(), 0) << "nothing is sent offline";
  EXPECT_EQ(TheMessages().SendReceive().hr, com::S_OK);
  ASSERT_EQ(posts(), 1);
  for (const auto& r : server_.Requests())
    if (r.method == "POST") {
      EXPECT_NE(r.body.find("<body>x &lt; y</body>"), std::string::npos) << r.body;
    }
  // The delivered message has left the outbound queue, and the same exchange brought in the reply.
  EXPECT_EQ(OutBound().Count(), 0);
  EXPECT_EQ(Subjects(InBound()), (std::vector<std::string>{"Hello"}));
}

TEST_F(UpdatesTest, TheAutomaticUpdateStepRunsTheUpdateModuleOncePerProcess) {
  hostdoubles::RegisterTestModule(com::ClassRegistry::Instance(), "QuorvaneTest.UpdatesModule",
                                  com::MakeGuid("7B1D2E30-4C5F-4A6B-8D9E-0F1A2B3C4D02"), "updates");
  Host().modules = com::MakeObject<ModuleRegistry>();
  com::ComPtr<com::IDispatch> module;
  // The module is loaded before Initialize, so that it is among the modules started there.
  ASSERT_EQ(Host().modules->LoadModule("QuorvaneTest.UpdatesModule", module), com::S_OK);
  ASSERT_EQ(Host().modules->Initialize().hr, com::S_OK);
  EXPECT_EQ(RunUpdateAutoCheck(), com::S_OK);
  // The second call also succeeds but must not reach the module; the log is what tells the two
  // apart.
  EXPECT_EQ(RunUpdateAutoCheck(), com::S_OK);
  int checks = 0;
  for (const auto& line : hostdoubles::Log()) checks += line == "services updates: AutoCheck";
  EXPECT_EQ(checks, 1);
}

// An updater whose IsOnline waits until the UI thread is stopping the worker, then calls the
// application object through the worker's proxy, as an updater asking App.Proxy would.
struct SlowUpdaterLog {
  // The flags are atomic because IsOnline runs on the worker's thread while the test sets and
  // reads them on its own.
  std::atomic<bool> entered{false}, stopping{false};
  std::atomic<com::HRESULT> callResult{com::S_OK};
};
// The updater is made by name through the class registry, so the test never holds the instance and
// shares this log with it instead.
SlowUpdaterLog& SlowLog() {
  static SlowUpdaterLog log;
  return log;
}

class SlowUpdater : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<SlowUpdater>("SlowUpdater").Method("IsOnline", &SlowUpdater::IsOnline).Done();
    return table;
  }
  void IsOnline(com::IDispatch* app, bool& online) {
    SlowLog().entered = true;
    while (!SlowLog().stopping) std::this_thread::sleep_for(1ms);
    // The flag is raised just before Stop is called, so this short pause gives the test's thread
    // time to get into Stop.
    std::this_thread::sleep_for(20ms);
    try {
      // The application object belongs to the UI thread, which is now waiting in Stop and cannot
      // answer an ordinary call.
      com::Get(app, "AppDir");
      SlowLog().callResult = com::S_OK;
    } catch (const com::ComError& e) {
      SlowLog().callResult = e.hr();
    }
    online = false;
  }
};

TEST_F(UpdatesTest, AWorkerCallingTheUiWhileStoppedFailsFastInsteadOfWaiting) {
  // Registering under the updater's class name makes the worker create this class when it asks for
  // an updater.
  com::ClassRegistry::Instance().RegisterClass<SlowUpdater>("QUORVANE_1_12.Updater",
                                                            com::MakeGuid("7B1D2E30-4C5F-4A6B-8D9E-0F1A2B3C4D03"));
  // The log lasts as long as the process, so flags left from an earlier run would let the updater
  // through too soon.
  SlowLog().entered = false;
  SlowLog().stopping = false;
  Updates& updates = StartUpdates(true);
  ASSERT_TRUE(PumpUntil([] { return SlowLog().entered.load(); }));
  // This has to come before Stop, which holds this thread; set afterwards, the updater would still
  // be looping while Stop waited for it.
  SlowLog().stopping = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(updates.Stop());
  // The bound is well under the stop's three-second limit, so the worker's call must have failed
  // at once and not waited for that limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(SlowLog().callResult.load(), com::RPC_E_DISCONNECTED);
}

// An updater whose DownloadUpdateManifest fails as a broken service would.
class RefusingUpdater : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<RefusingUpdater>("RefusingUpdater")
        .Method("DownloadUpdateManifest", &RefusingUpdater::DownloadUpdateManifest)
        .Done();
    return table;
  }
  com::Status DownloadUpdateManifest(com::IDispatch*, const std::string&, std::string& out) {
    // Text is written before the failure so that the test can see whether a half-filled result
    // gets through to the caller.
    out = "partial";
    return com::E_ACCESSDENIED;
  }
};

// Only a failure of the updater's own member reaches the caller; an updater that cannot be
// made, or has no such member, leaves the manifest empty and is no failure.
TEST_F(UpdatesTest, DownloadManifestFailsOnlyWhenTheUpdaterMemberDoes) {
  Updates::Options options;
  options.startWorker = false;
  auto updates = com::MakeObject<Updates>(options);
  const auto clsid = com::MakeGuid("7B1D2E30-4C5F-4A6B-8D9E-0F1A2B3C4D04");
  auto& registry = com::ClassRegistry::Instance();
  struct Case {
    const char* what;
    // Each row registers its class under the same name and so takes the place of the row before
    // it.
    std::function<void()> install;
    com::HRESULT hr;
  } cases[] = {
      {"a factory that fails",
       [&] { registry.Register("QUORVANE_1_12.Updater", clsid, []() -> com::ComPtr<com::IUnknown> {
               // The failure happens while the updater is being made, so its member is never
               // reached and the answer is still S_OK with an empty manifest.
               throw com::ComError(com::E_ACCESSDENIED);
             }); },
       com::S_OK},
      {"no such member", [&] { registry.RegisterClass<SlowUpdater>("QUORVANE_1_12.Updater", clsid); }, com::S_OK},
      {"the member fails", [&] { registry.RegisterClass<RefusingUpdater>("QUORVANE_1_12.Updater", clsid); },
       com::E_ACCESSDENIED},
  };
  for (const auto& c : cases) {
    c.install();
    // One Updates object serves all the rows, so the last one can fail as expected only if the
    // updater is made anew for each call.
    const auto answer = updates->DownloadManifest();
    EXPECT_EQ(answer.hr, c.hr) << c.what;
    // In the last row the updater had already written "partial", so empty text here means the
    // output of a failed call is dropped.
    EXPECT_EQ(answer.value, "") << c.what;
  }
}

}  // namespace
}  // namespace quorvane::testing
