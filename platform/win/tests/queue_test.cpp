// The message queue: retrieval order, filters, quit, sending across threads, timers on the
// virtual clock inside nested loops, pumping waits, translation and simulated input.
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "fixture.h"
#include "win/input.h"

namespace win::test {
namespace {

using QueueTest = DesktopTest;

// Removes and dispatches messages until the queue has nothing due now.
void Drain() {
  MSG m;
  // PeekMessage does not wait, so the loop ends even while a periodic timer is running. WM_QUIT is
  // removed like the rest and does not stop it, so a test that wants to see a quit must read it
  // before draining.
  while (PeekMessage(m, NullWindow, 0, 0, PM_REMOVE)) {
    TranslateMessage(m);
    DispatchMessage(m);
  }
}

TEST_F(QueueTest, PostedMessagesComeFirstThenQuitThenPaintThenTimers) {
  HWND h = Create(WS_POPUP | WS_VISIBLE);
  // Takes away what creating and showing the window queued, first paint included, so the order
  // below holds only what this test causes.
  Drain();
  // The four are made ready in the reverse of the order they are expected in, so the result shows
  // their rank and not the time they were queued.
  SetTimer(h, 1, 10);
  Clock().Advance(10);
  InvalidateRect(h, nullptr, true);
  PostQuitMessage(3);
  PostMessage(h, WM_USER + 1, 0, 0);
  MSG m;
  std::vector<UINT> order;
  while (PeekMessage(m, NullWindow, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    if (m.message == WM_QUIT) {
      EXPECT_EQ(m.wParam, 3u);
    }
    DispatchMessage(m);  // WM_PAINT validates through the default handling
    // A window that stayed invalid would be sent WM_PAINT without end; the limit turns that into a
    // failed comparison.
    if (order.size() > 5) break;
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(QueueTest, GetMessageAnswersZeroForQuitAndPeekCanLeaveMessagesQueued) {
  HWND h = Create();
  PostMessage(h, WM_USER + 2, 7, 8);
  MSG m;
  // Both looks find the same message because neither removes it; GetMessage then takes it, and the
  // next peek finds nothing.
  ASSERT_TRUE(PeekMessage(m, NullWindow, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(m, NullWindow, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(GetMessage(m), 1);
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessage(m, NullWindow, 0, 0, PM_REMOVE));
  PostQuitMessage(0);
  EXPECT_EQ(GetMessage(m), 0);
}

TEST_F(QueueTest, FiltersSelectByWindowAndRange) {
  HWND a = Create();
  HWND b = Create();
  HWND child = Create(WS_CHILD, a);
  PostMessage(b, WM_USER + 1, 0, 0);
  PostMessage(child, WM_USER + 2, 0, 0);
  PostMessage(a, WM_USER + 3, 0, 0);
  MSG m;
  // The message for b is the oldest but is passed over and stays queued. The child's comes before
  // a's own because it was posted earlier.
  ASSERT_TRUE(PeekMessage(m, a, 0, 0, PM_REMOVE));  // a's own and its children's
  EXPECT_EQ(m.message, WM_USER + 2);
  // Equal bounds select one message number, while 0 and 0 mean no range at all.
  ASSERT_TRUE(PeekMessage(m, NullWindow, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  ASSERT_TRUE(PeekMessage(m, NullWindow, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
}

TEST_F(QueueTest, PostingToADestroyedWindowFails) {
  HWND h = Create();
  DestroyWindow(h);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  // A send to a window that is gone gives 0, which by itself looks the same as a procedure
  // answering 0.
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
}

// The host's timer schedule: 997 fires once after 2 s and starts 998 (60 s), 999 (1 s) and
// 996 (10 ms), all inside whatever loop runs.
TEST_F(QueueTest, AOneShotTimerStartsThePeriodicOnesAndEachKeepsItsPeriod) {
  HWND shell = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::map<WPARAM, std::vector<std::uint64_t>> ticks;
  std::uint64_t start = GetTickCount64();
  handlers[WM_TIMER] = [&](HWND h, WPARAM id, LPARAM) -> LRESULT {
    ticks[id].push_back(GetTickCount64() - start);
    if (id == 997) {
      // Timers repeat until killed; without this, 997 would fire every 2 s and set the other three
      // again.
      KillTimer(h, 997);
      SetTimer(h, 998, 60000);
      SetTimer(h, 999, 1000);
      SetTimer(h, 996, 10);
    }
    if (id == 998) PostQuitMessage(0);
    return 0;
  };
  SetTimer(shell, 997, 2000);
  // Nobody advances the clock here: when nothing is due, GetMessage moves the virtual time on to
  // the next timer, so the 62 seconds pass without real waiting.
  MSG m;
  while (GetMessage(m) > 0) DispatchMessage(m);
  EXPECT_EQ(ticks[997], std::vector<std::uint64_t>{2000});
  ASSERT_EQ(ticks[998].size(), 1u);
  // 998 is set at 2000 ms and fires 60000 ms later. The other two are due at that moment as well,
  // but 998 is served before them and its quit ranks ahead of timers.
  EXPECT_EQ(ticks[998][0], 62000u);
  ASSERT_EQ(ticks[999].size(), 59u);  // 3 s to 61 s; the 62 s tick comes after the quit
  EXPECT_EQ(ticks[999].front(), 3000u);
  EXPECT_EQ(ticks[999].back(), 61000u);
  // From 2010 to 61990 in steps of 10: (61990 - 2010) / 10 + 1 = 5999.
  ASSERT_EQ(ticks[996].size(), 5999u);
  EXPECT_EQ(ticks[996].front(), 2010u);
  EXPECT_EQ(ticks[996].back(), 61990u);
}

// A modal loop serves every message, timers included; a quit posted inside it that it leaves
// unread reaches the outer loop.
TEST_F(QueueTest, TimersFireInsideANestedLoopWhichServesEveryMessage) {
  HWND h = Create(WS_POPUP | WS_VISIBLE);
  std::vector<std::string> events;
  bool inner = false;
  handlers[WM_USER + 1] = [&](HWND w, WPARAM, LPARAM) -> LRESULT {
    events.push_back("enter");
    inner = true;
    SetTimer(w, 5, 100);
    // The inner loop ends on WM_USER + 5 without dispatching it. Posted messages rank ahead of a
    // quit, so the quit is still unread when the loop is left.
    MSG m;
    while (GetMessage(m) > 0 && m.message != WM_USER + 5) DispatchMessage(m);
    inner = false;
    events.push_back("leave");
    return 0;
  };
  // This message is queued before the inner loop starts, so the inner loop is the one that serves
  // it.
  handlers[WM_USER + 9] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
    events.push_back(inner ? "later message inside" : "later message outside");
    return 0;
  };
  int innerTicks = 0;
  handlers[WM_TIMER] = [&](HWND w, WPARAM id, LPARAM) -> LRESULT {
    // Ticks come at 100, 200 and 300 ms, and the third ends the inner loop.
    if (id == 5 && inner && ++innerTicks == 3) {
      KillTimer(w, 5);
      PostMessage(w, WM_USER + 5, 0, 0);
      PostQuitMessage(1);
    }
    return 0;
  };
  std::uint64_t start = GetTickCount64();
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 9, 0, 0);
  MSG m;
  // The outer code takes a single message; the whole inner loop runs inside the DispatchMessage
  // that follows.
  ASSERT_EQ(GetMessage(m), 1);
  DispatchMessage(m);
  EXPECT_EQ(innerTicks, 3);
  EXPECT_EQ(GetTickCount64() - start, 300u);
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "later message inside", "leave"}));
  // The quit left over from the inner loop arrives here with its exit code 1.
  EXPECT_EQ(GetMessage(m), 0);
  EXPECT_EQ(m.wParam, 1u);
}

TEST_F(QueueTest, ThreadTimersCallTheirProcedureAndKillStopsThem) {
  int calls = 0;
  // Without a window the given id 0 names no timer; the call picks a new id and returns it, and
  // that one is needed to kill the timer.
  std::uintptr_t id = SetTimer(NullWindow, 0, 50, [&](HWND, UINT, std::uintptr_t, DWORD) { ++calls; });
  ASSERT_NE(id, 0u);
  std::uintptr_t other = SetTimer(NullWindow, 0, 50);
  EXPECT_NE(other, id);
  // Drained after each period, since four periods passed in one step would be merged into one
  // call.
  for (int i = 0; i < 4; ++i) {
    Clock().Advance(50);
    Drain();
  }
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(KillTimer(NullWindow, id));
  EXPECT_FALSE(KillTimer(NullWindow, id));
  // The timer without a procedure is still running and may bring messages, but they call nothing,
  // so the count stays at 4.
  Clock().Advance(100);
  Drain();
  EXPECT_EQ(calls, 4);
}

TEST_F(QueueTest, MissedPeriodsCoalesceIntoOneTimerMessage) {
  HWND h = Create();
  SetTimer(h, 1, 10);
  // A hundred periods go by before anyone looks at the queue, yet one message comes out.
  Clock().Advance(1000);
  Drain();
  EXPECT_EQ(Trace({WM_TIMER}).size(), 1u);
}

TEST(QueueThreads, AWorkerPostsToTheUiThreadWhoseGetMessageWakesUp) {
  Desktop desktop;  // real clock
  WNDCLASS wc;
  wc.lpszClassName = "Shell";
  RegisterClass(wc);
  HWND shell = CreateWindowEx(0, "Shell", "", WS_POPUP, 0, 0, 10, 10, NullWindow);
  // Posts from one thread keep their order, so the closing WM_USER + 3 arrives after the hundred
  // numbered messages, and the loop can stop on it.
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) PostMessage(shell, WM_USER + 2, WPARAM(i), 0);
    PostMessage(shell, WM_USER + 3, 0, 0);
  });
  std::vector<WPARAM> got;
  MSG m;
  while (GetMessage(m) > 0 && m.message != WM_USER + 3) got.push_back(m.wParam);
  worker.join();
  ASSERT_EQ(got.size(), 100u);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i);
}

TEST(QueueThreads, SendMessageFromAWorkerRunsOnTheWindowsThreadAndReturnsItsAnswer) {
  Desktop desktop;
  DWORD uiThread = GetCurrentThreadId();
  DWORD ranOn = 0;
  WNDCLASS wc;
  wc.lpszClassName = "Target";
  wc.lpfnWndProc = [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_USER + 1) {
      ranOn = GetCurrentThreadId();
      return LRESULT(w * 2);
    }
    return DefWindowProc(h, msg, w, l);
  };
  RegisterClass(wc);
  HWND target = CreateWindowEx(0, "Target", "", WS_POPUP, 0, 0, 10, 10, NullWindow);
  LRESULT answer = 0;
  // SendMessage blocks the worker until the window's thread has run the procedure, so that thread
  // must be in its message loop; joining the worker before the loop would leave both waiting.
  // WM_USER + 9 is posted once the answer is back and ends the loop.
  std::thread worker([&] {
    answer = SendMessage(target, WM_USER + 1, 21, 0);
    PostMessage(target, WM_USER + 9, 0, 0);
  });
  MSG m;
  while (GetMessage(m) > 0 && m.message != WM_USER + 9) DispatchMessage(m);
  // The worker writes answer, so it must have finished before answer is read.
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(ranOn, uiThread);
}

TEST(QueueThreads, AWaitReturnsForTheEventOrForInputAndTimesOut) {
  Desktop desktop;
  Event event;
  Event* events[] = {&event};
  EXPECT_EQ(MsgWaitForMultipleObjects(events, false, 20, QS_ALLINPUT), WAIT_TIMEOUT);
  std::thread setter([&] { event.Set(); });
  EXPECT_EQ(MsgWaitForMultipleObjects(events, false, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  setter.join();
  // The wait that succeeded reset the event, so the next wait can end only because of the posted
  // message. Input is reported as one past the last object, here index 1.
  EXPECT_FALSE(event.IsSet());  // automatic reset
  PostMessage(NullWindow, WM_USER, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(events, false, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
}

// Each batch of input restarts a pumping wait, so it can last longer than its time-out.
TEST_F(QueueTest, APumpingWaitRestartedByEveryBatchCanOutlastItsTimeout) {
  HWND h = Create();
  SetTimer(h, 1, 1000);
  int ticks = 0;
  handlers[WM_TIMER] = [&](HWND w, WPARAM, LPARAM) -> LRESULT {
    if (++ticks == 7) KillTimer(w, 1);
    return 0;
  };
  Event event;
  Event* events[] = {&event};
  std::uint64_t start = GetTickCount64();
  DWORD result;
  // Each pass asks for the full 5000 ms again. The first seven waits are cut short by a tick every
  // 1000 ms; the seventh tick kills the timer, and the eighth wait runs out at 7000 + 5000 = 12000
  // ms.
  while ((result = MsgWaitForMultipleObjects(events, false, 5000, QS_ALLINPUT)) == WAIT_OBJECT_0 + 1)
    Drain();
  EXPECT_EQ(result, WAIT_TIMEOUT);
  EXPECT_EQ(ticks, 7);
  EXPECT_EQ(GetTickCount64() - start, 12000u);  // 7 s of ticks, then a full 5 s wait
}

TEST_F(QueueTest, TranslateTurnsKeyDownIntoCharactersWithShiftAndControl) {
  HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  struct Case {
    unsigned vk;
    std::initializer_list<unsigned> modifiers;
    WPARAM ch;
  };
  // With Control held a letter gives its place in the alphabet, so C becomes 3.
  const Case cases[] = {{'A', {}, 'a'}, {'A', {VK_SHIFT}, 'A'}, {'C', {VK_CONTROL}, 3},
                        {VK_RETURN, {}, 13}, {'7', {}, '7'}};
  for (const auto& c : cases) {
    log.clear();
    // The modifiers stay down until Drain has translated the key, and are let go only then, so
    // that the next case starts without them.
    for (unsigned mod : c.modifiers) input::KeyDown(mod);
    input::Press(c.vk);
    Drain();
    for (unsigned mod : c.modifiers) input::KeyUp(mod);
    std::vector<WPARAM> chars;
    for (const auto& r : log)
      if (r.msg == WM_CHAR && r.hwnd == h) chars.push_back(r.wParam);
    EXPECT_EQ(chars, std::vector<WPARAM>{c.ch}) << c.vk;
  }
}

TEST_F(QueueTest, AClickOnAnInactiveWindowActivatesItAsAClickAndPostsClientCoordinates) {
  HWND back = Create(WS_POPUP | WS_VISIBLE, NullWindow, {0, 0, 300, 300});
  HWND front = Create(WS_POPUP | WS_VISIBLE, NullWindow, {400, 0, 600, 200});
  // The window made last is the active one, so back is inactive when it is clicked.
  ASSERT_EQ(GetActiveWindow(), front);
  log.clear();
  // The point lies in back alone, as front starts at x = 400. Back is a popup at the screen's
  // origin, so its client coordinates are the same 50 and 60.
  input::Click({50, 60});
  Drain();
  EXPECT_EQ(GetActiveWindow(), back);
  bool clickActivated = false, buttonDown = false;
  for (const auto& r : log) {
    // The low word holds the kind of activation. A later WM_ACTIVATE overwrites the flag, so the
    // last one to reach back decides.
    if (r.hwnd == back && r.msg == WM_ACTIVATE) clickActivated = LOWORD(r.wParam) == WA_CLICKACTIVE;
    if (r.hwnd == back && r.msg == WM_LBUTTONDOWN)
      buttonDown = GET_X_LPARAM(r.lParam) == 50 && GET_Y_LPARAM(r.lParam) == 60;
  }
  EXPECT_TRUE(clickActivated);
  EXPECT_TRUE(buttonDown);
}

TEST_F(QueueTest, AClickOnTheCaptionArrivesAsANonClientMessageWithItsHitCode) {
  HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, NullWindow, {0, 0, 400, 300});
  log.clear();
  // Ten pixels below the window's top edge is inside its title bar, outside the client area.
  input::ButtonDown({200, 10});
  Drain();
  auto it = std::find_if(log.begin(), log.end(), [](const Received& r) { return r.msg == WM_NCLBUTTONDOWN; });
  ASSERT_NE(it, log.end());
  EXPECT_EQ(it->hwnd, h);
  // For non-client mouse messages wParam is the hit code, not the state of keys and buttons.
  EXPECT_EQ(LRESULT(it->wParam), HTCAPTION);
}

TEST_F(QueueTest, KeysGoToTheFocusWindow) {
  HWND shell = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND pane = Create(WS_CHILD | WS_VISIBLE, shell, {0, 0, 50, 50});
  SetFocus(pane);
  input::Press(VK_F5, {VK_SHIFT});
  MSG m;
  // The range passes over other queued messages, such as paints from showing the windows. The key
  // belongs to the child holding the focus, not to the active top-level window.
  ASSERT_TRUE(PeekMessage(m, NullWindow, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(m.hwnd, pane);
  EXPECT_EQ(m.wParam, VK_F5);
}

}  // namespace
}  // namespace win::test

namespace win::test {
namespace {

// A back end's loop stands in for the layer's own sleeping, and is woken by posts.
struct CountingLoop final : EventLoop {
  // Atomic because the UI thread runs Wait while the posting thread calls Wake.
  std::atomic<int> waits{0}, wakes{0};
  void Wait(std::optional<std::uint64_t>) override {
    ++waits;
    // Returns after a millisecond whether woken or not, so GetMessage has to look at its queue
    // again and call Wait anew until a message is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Wake() override { ++wakes; }
};

TEST(QueueThreads, AnIdleUiThreadRunsTheBackEndsLoopUntilAPostArrives) {
  Desktop desktop;
  CountingLoop loop;
  desktop.SetEventLoop(&loop);
  // Taken here because the same call inside the worker would give the worker's own id.
  DWORD ui = GetCurrentThreadId();
  std::thread worker([&] {
    // The delay lets GetMessage find its queue empty and enter the loop first, which the count of
    // waits below relies on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostThreadMessage(ui, WM_USER + 4, 0, 0);
  });
  MSG m;
  ASSERT_EQ(GetMessage(m), 1);
  worker.join();
  // The desktop holds a plain pointer and outlives loop, which is declared after it, so the
  // pointer is cleared before loop goes.
  desktop.SetEventLoop(nullptr);
  EXPECT_EQ(m.message, WM_USER + 4);
  EXPECT_GT(loop.waits.load(), 0);
  EXPECT_GT(loop.wakes.load(), 0);
}

// A long step of the UI thread lets the back end's loop handle what it has ready: one turn
// that does not wait, taking no window message from the queue; another thread runs no loop of
// the UI thread's.
TEST(QueueThreads, RunningTheDesktopsEventsTurnsTheBackEndsLoopOnceAndLeavesTheQueue) {
  Desktop desktop;
  std::vector<std::optional<std::uint64_t>> deadlines;
  struct RecordingLoop final : EventLoop {
    // A local struct cannot use the variables of the function around it, so it is handed a pointer
    // to the list.
    std::vector<std::optional<std::uint64_t>>* deadlines;
    void Wait(std::optional<std::uint64_t> deadline) override { deadlines->push_back(deadline); }
    void Wake() override {}
  } loop;
  loop.deadlines = &deadlines;
  MSG m;
  PeekMessage(m, NullWindow, 0, 0, PM_NOREMOVE);  // the thread's queue, as its first look makes it
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 7, 0, 0));
  desktop.SetEventLoop(&loop);
  const std::uint64_t before = desktop.GetClock().NowMs();
  RunDesktopEvents();
  // Joined at once, so a turn made by this thread would already be in the list when its size is
  // compared with 1.
  std::thread([] { RunDesktopEvents(); }).join();
  const std::uint64_t after = desktop.GetClock().NowMs();
  const bool queued = PeekMessage(m, NullWindow, 0, 0, PM_REMOVE);
  desktop.SetEventLoop(nullptr);
  ASSERT_EQ(deadlines.size(), 1u);
  ASSERT_TRUE(deadlines[0].has_value());
  // The deadline lies between the two clock readings, so it had come by the time the call
  // returned: the loop was asked to do what is ready and not to wait. No deadline at all would
  // have meant waiting without limit.
  EXPECT_GE(*deadlines[0], before);
  EXPECT_LE(*deadlines[0], after);
  ASSERT_TRUE(queued);
  EXPECT_EQ(m.message, WM_USER + 7u);
}

}  // namespace
}  // namespace win::test
