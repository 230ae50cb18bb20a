// The UI dispatcher over the window layer: a worker's calls run on the UI thread inside its
// message loop, in posting order.
#include <thread>

#include "com/marshal.h"
#include "fixture.h"
#include "win/uidispatcher.h"

namespace win::test {
namespace {

TEST(WindowDispatcher, AWorkersCallRunsOnTheUiThreadWhileItPumps) {
  Desktop desktop;
  WindowDispatcher ui;
  DWORD uiThread = GetCurrentThreadId();
  std::vector<int> order;
  DWORD ranOn = 0;
  std::thread worker([&] {
    EXPECT_FALSE(ui.OnUiThread());
    for (int i = 0; i < 3; ++i) ui.Post([&order, i] { order.push_back(i); });
    com::RunOnUi(ui, [&] { ranOn = GetCurrentThreadId(); });
    PostThreadMessage(uiThread, WM_USER + 9, 0, 0);
  });
  MSG m;
  while (GetMessage(m) > 0 && m.message != WM_USER + 9) DispatchMessage(m);
  worker.join();
  EXPECT_EQ(ranOn, uiThread);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(ui.OnUiThread());
}

TEST(WindowDispatcher, OnTheUiThreadRunOnUiCallsDirectly) {
  Desktop desktop;
  WindowDispatcher ui;
  bool ran = false;
  com::RunOnUi(ui, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace win::test
