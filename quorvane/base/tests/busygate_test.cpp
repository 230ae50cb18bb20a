// The busy gate's rules for operations and navigations, its wait that keeps dispatching, and
// the pumping wait on the worker's event, on a hand-driven clock.
#include <thread>

#include "base/BusyGate.h"
#include "HostTestSupport.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

class BusyGateTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    desktop_.reset();
    desktop_ = std::make_unique<win::Desktop>(win::DesktopOptions{.virtualClock = true});
    win::WNDCLASS wc;
    wc.lpszClassName = "BusyGateTestWindow";
    wc.lpfnWndProc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
      if (m == win::WM_TIMER && onTimer) onTimer();
      if (m == kPing) {
        ++pings;
        if (onPing) onPing();
        return 0;
      }
      return win::DefWindowProc(h, m, w, l);
    };
    win::RegisterClass(wc);
    window = win::CreateWindowEx(0, "BusyGateTestWindow", "", 0, 0, 0, 10, 10, win::NullWindow);
  }

  static constexpr win::UINT kPing = win::WM_USER + 50;
  win::HWND window = win::NullWindow;
  int pings = 0;
  std::function<void()> onPing, onTimer;
  BusyGate gate;
};

TEST_F(BusyGateTest, NavigationsFollowTheGatesRules) {
  EXPECT_FALSE(gate.BeginNavigation());  // before the shell window is being made

  gate.Enter(true);  // start-up: navigations allowed inside it
  EXPECT_TRUE(gate.BeginNavigation());
  EXPECT_FALSE(gate.BeginNavigation());  // a navigation from inside a navigation
  gate.EndNavigation();
  EXPECT_TRUE(gate.Held());  // the joined navigation did not leave the start-up's gate
  gate.Leave();

  EXPECT_TRUE(gate.BeginNavigation());  // on its own: it takes the gate
  EXPECT_TRUE(gate.Held());
  EXPECT_FALSE(gate.TryEnter(false));
  gate.EndNavigation();
  EXPECT_FALSE(gate.Held());

  EXPECT_TRUE(gate.TryEnter(false));  // the page-update step refuses navigations
  EXPECT_FALSE(gate.BeginNavigation());
  gate.Leave();
  EXPECT_TRUE(gate.NavigationAllowed());
}

TEST_F(BusyGateTest, TryEnterOnAHeldGateDispatchesNothing) {
  gate.Enter(false);
  win::PostMessage(window, kPing, 0, 0);
  EXPECT_FALSE(gate.TryEnter(true));
  EXPECT_EQ(pings, 0);
}

TEST_F(BusyGateTest, EnterWaitsDispatchingUntilTheHolderLeaves) {
  gate.Enter(false);
  // The holder finishes on a timer a second later; meanwhile queued messages keep flowing.
  onTimer = [&] {
    win::KillTimer(window, 9);
    gate.Leave();
  };
  win::SetTimer(window, 9, 1000);
  win::PostMessage(window, kPing, 0, 0);
  std::uint64_t start = win::GetTickCount64();
  gate.Enter(true);
  EXPECT_EQ(pings, 1);
  EXPECT_GE(win::GetTickCount64() - start, 1000u);
  EXPECT_LE(win::GetTickCount64() - start, 1100u);  // polled every 100 ms
  EXPECT_TRUE(gate.Held());
  EXPECT_TRUE(gate.NavigationAllowed());
}

TEST_F(BusyGateTest, PumpingWaitEndsOnTheEventAndRestartsOnMessages) {
  WaitEvent event;
  EXPECT_FALSE(event.WaitPumping(100));  // without an event
  event.Create();

  // Messages every second restart a 5-second wait; the event then ends it.
  int rounds = 0;
  win::SetTimer(window, 7, 1000);
  auto timerWindow = window;
  win::SetWindowProc(window, [&, timerWindow](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    if (m == win::WM_TIMER && ++rounds == 8) {
      win::KillTimer(timerWindow, 7);
      event.Set();
    }
    return win::DefWindowProc(h, m, w, l);
  });
  std::uint64_t start = win::GetTickCount64();
  EXPECT_TRUE(event.WaitPumping(5000));
  EXPECT_EQ(rounds, 8);
  EXPECT_GE(win::GetTickCount64() - start, 8000u);

  EXPECT_FALSE(event.WaitPumping(5000));  // auto-reset: the signal was used up; time-out
  std::thread worker([&] { event.Set(); });
  worker.join();
  EXPECT_TRUE(event.WaitPumping(5000));
  event.Close();
  EXPECT_FALSE(event.WaitPumping(10));
}

TEST_F(BusyGateTest, TheQuitMessageEndsThePumpingWaitAndSurvivesIt) {
  WaitEvent event;
  event.Create();
  win::PostQuitMessage(4);
  EXPECT_FALSE(event.WaitPumping(5000));
  win::MSG msg;
  ASSERT_TRUE(win::PeekMessage(msg, win::NullWindow, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(msg.message, win::WM_QUIT);
  EXPECT_EQ(msg.wParam, 4u);
}

}  // namespace
}  // namespace quorvane::testing
