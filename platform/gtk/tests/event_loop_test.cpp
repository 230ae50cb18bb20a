// The GLib loop inside the window layer's waits: GLib sources run while GetMessage waits and
// when PeekMessage finds the queue empty, a message from another thread wakes the wait, and the
// layer's own timers still fire at their deadline. A GLib watchdog posts a failure message so a broken wake cannot hang the test.
#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "gtk/event_loop.h"
#include "win/desktop.h"
#include "win/queue.h"

namespace gtk {
namespace {

constexpr win::UINT kFromGlib = win::WM_APP + 1, kFromThread = win::WM_APP + 2,
                    kWatchdog = win::WM_APP + 99;

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_.SetEventLoop(&loop_);
    thread_ = win::GetCurrentThreadId();
    watchdog_ = g_timeout_add(3000, [](gpointer t) {
      win::PostThreadMessage(*static_cast<win::DWORD*>(t), kWatchdog, 0, 0);
      return G_SOURCE_REMOVE;
    }, &thread_);
  }
  void TearDown() override {
    g_source_remove(watchdog_);
    desktop_.SetEventLoop(nullptr);
  }

  // The next message GetMessage returns, and how long it took.
  std::pair<win::UINT, long> Next() {
    auto start = std::chrono::steady_clock::now();
    win::MSG msg;
    win::GetMessage(msg);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start).count();
    return {msg.message, static_cast<long>(ms)};
  }

  win::Desktop desktop_;
  GlibEventLoop loop_;
  win::DWORD thread_ = 0;
  guint watchdog_ = 0;
};

TEST_F(EventLoopTest, GlibSourcesRunWhileTheLayerWaits) {
  g_timeout_add(30, [](gpointer t) {
    win::PostThreadMessage(*static_cast<win::DWORD*>(t), kFromGlib, 0, 0);
    return G_SOURCE_REMOVE;
  }, &thread_);
  EXPECT_EQ(Next().first, kFromGlib);
}

TEST_F(EventLoopTest, GlibSourcesRunInAWaitThatPeeksAndSleeps) {
  // A wait that never blocks in the layer (it drains the queue and sleeps in between, as a host
  // waiting for a window's page does) still lets the GLib sources that are due run, and what
  // they post comes out of the same peek.
  const guint source = g_timeout_add(30, [](gpointer t) {
    win::PostThreadMessage(*static_cast<win::DWORD*>(t), kFromGlib, 0, 0);
    return G_SOURCE_REMOVE;
  }, &thread_);
  const auto start = std::chrono::steady_clock::now();
  win::UINT got = 0;
  while (got == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
    win::MSG msg;
    while (got == 0 && win::PeekMessage(msg, win::NullWindow, 0, 0, win::PM_REMOVE)) got = msg.message;
    win::Sleep(5);
  }
  if (got == 0) g_source_remove(source);  // it never ran: the tests after this one do not see it
  EXPECT_EQ(got, kFromGlib);
}

TEST_F(EventLoopTest, AMessageFromAnotherThreadWakesTheWait) {
  std::thread poster([t = thread_] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    win::PostThreadMessage(t, kFromThread, 0, 0);
  });
  auto [message, ms] = Next();
  poster.join();
  EXPECT_EQ(message, kFromThread);
  EXPECT_LT(ms, 1000);
}

TEST_F(EventLoopTest, TheLayersTimersFireAtTheirDeadline) {
  std::uintptr_t id = win::SetTimer(win::NullWindow, 0, 40);
  auto [message, ms] = Next();
  win::KillTimer(win::NullWindow, id);
  EXPECT_EQ(message, win::WM_TIMER);
  EXPECT_GE(ms, 30);
  EXPECT_LT(ms, 1000);
}

}  // namespace
}  // namespace gtk
