// Windows: creation and destruction sequences, visibility and activation, z-order, geometry
// and placement, lookup.
#include "fixture.h"

namespace win::test {
namespace {

using WindowTest = DesktopTest;

TEST_F(WindowTest, RegisteringAClassTwiceFailsWhateverTheCase) {
  WNDCLASS wc;
  // The windows made by Create have the class "TestWindow", so this spelling differs from a
  // registered name in case alone and has to collide with it.
  wc.lpszClassName = "testWINDOW";
  EXPECT_EQ(RegisterClass(wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  // With no class name given, registration still succeeds and writes a generated name back into
  // the structure, which is why the name is read after the call.
  WNDCLASS automatic;
  EXPECT_NE(RegisterClass(automatic), 0);
  EXPECT_FALSE(automatic.lpszClassName.empty());
}

TEST_F(WindowTest, CreationSendsTheMessagesInOrderAndAVisibleWindowIsActivated) {
  HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(IsWindow(h));
  // The list passed to Messages picks the messages to compare and the second list gives their
  // order, so other messages in the log do not fail the test.
  EXPECT_EQ(Messages(h, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE,
                         WM_SETFOCUS}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                               WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
}

TEST_F(WindowTest, ACreateHandlerAnsweringMinusOneFailsTheCreation) {
  // The answer -1 to WM_CREATE makes the creation return a null handle. The half-made window is
  // still taken down with WM_DESTROY and WM_NCDESTROY, so a procedure that frees its state there
  // gets the chance.
  handlers[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
  HWND h = Create();
  EXPECT_TRUE(IsNull(h));
  EXPECT_EQ(Trace({WM_DESTROY, WM_NCDESTROY}).size(), 2u);
}

TEST_F(WindowTest, DestroyGoesOwnedFirstThenParentBeforeChildrenAndNcDestroyChildrenFirst) {
  HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Create(WS_CHILD | WS_VISIBLE, owner, {0, 0, 50, 50});
  HWND grandchild = Create(WS_CHILD | WS_VISIBLE, child, {0, 0, 10, 10});
  HWND owned = Create(WS_POPUP | WS_VISIBLE, owner);
  log.clear();
  ASSERT_TRUE(DestroyWindow(owner));
  // An owned window goes completely, both messages, before its owner starts. Within the owner's
  // own tree WM_DESTROY runs from the top down, while the children still exist, and WM_NCDESTROY
  // comes back from the bottom up, so a parent's last message arrives after those of its children.
  EXPECT_EQ(Trace({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::pair<HWND, UINT>>{{owned, WM_DESTROY},
                                                {owned, WM_NCDESTROY},
                                                {owner, WM_DESTROY},
                                                {child, WM_DESTROY},
                                                {grandchild, WM_DESTROY},
                                                {grandchild, WM_NCDESTROY},
                                                {child, WM_NCDESTROY},
                                                {owner, WM_NCDESTROY}}));
  for (HWND h : {owner, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(IsNull(GetActiveWindow()));
}

TEST_F(WindowTest, CloseBoxGoesThroughCloseToDestroyUnlessTheWindowRefuses) {
  HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  bool refuse = true;
  handlers[WM_CLOSE] = [&](HWND w, WPARAM, LPARAM) -> LRESULT {
    if (!refuse) DestroyWindow(w);
    return 0;
  };
  // No handler is set for WM_SYSCOMMAND, so it is the default processing that turns SC_CLOSE into
  // WM_CLOSE. The handler above then decides: without its DestroyWindow call the window stays.
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(h));
  refuse = false;
  SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, DestroyingTheActiveOwnedWindowActivatesItsEnabledOwner) {
  HWND shell = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Created after the shell, this window lies above it in the z-order. Activating simply the next
  // window down would pick this one, so the test tells the owner rule apart from the z-order rule.
  HWND other = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EnableWindow(shell, false);
  HWND dialog = Create(WS_CAPTION | WS_SYSMENU | WS_VISIBLE, shell);
  EXPECT_EQ(GetActiveWindow(), dialog);
  // The owner must be enabled again before the dialog goes, because a disabled window cannot take
  // the activation. A modal dialog has to keep the same order when it ends.
  EnableWindow(shell, true);
  log.clear();
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), shell);
  EXPECT_EQ(Messages(shell, {WM_ACTIVATE}), std::vector<UINT>{WM_ACTIVATE});
  EXPECT_NE(GetActiveWindow(), other);
}

TEST_F(WindowTest, ActivationTellsTheOldWindowBeforeTheNewOne) {
  HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  log.clear();
  // The later window b is active at this point, so the call produces a pair of messages: b loses
  // the activation, then a gains it.
  SetActiveWindow(a);
  ASSERT_EQ(Trace({WM_ACTIVATE}).size(), 2u);
  std::vector<Received> activations;
  for (const auto& r : log)
    if (r.msg == WM_ACTIVATE) activations.push_back(r);
  EXPECT_EQ(activations[0].hwnd, b);
  EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
  EXPECT_EQ(activations[1].hwnd, a);
  EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
  // The lParam of WM_ACTIVATE names the other window of the pair, here the one that lost the
  // activation. It is narrowed to 32 bits because a handle is built from a value of that size.
  EXPECT_EQ(HWND(std::uint32_t(activations[1].lParam)), b);
}

TEST_F(WindowTest, DisabledWindowsCannotBeActivatedOrFocused) {
  HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_FALSE(EnableWindow(a, false));  // was enabled
  EXPECT_TRUE(EnableWindow(a, false));   // was already disabled
  SetActiveWindow(a);
  EXPECT_EQ(GetActiveWindow(), b);
  // On success SetFocus gives the window that had the focus before, which here would be b, so null
  // means that the call was refused.
  EXPECT_TRUE(IsNull(SetFocus(a)));
  // Two calls disabled the window but one message arrived: a call that leaves the state as it was
  // sends no WM_ENABLE.
  EXPECT_EQ(Messages(a, {WM_ENABLE}), std::vector<UINT>{WM_ENABLE});
}

TEST_F(WindowTest, TopmostWindowsStayAheadOfOthersInTheZOrder) {
  HWND normal1 = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND top = Create(WS_POPUP | WS_VISIBLE, NullWindow, {0, 0, 10, 10}, WS_EX_TOPMOST);
  HWND normal2 = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::vector<HWND> order;
  // Enumeration runs from the top of the z-order down, and returning true keeps it going. The
  // window normal2 was created last, yet it lands below the topmost one.
  EnumWindows([&](HWND h) { order.push_back(h); return true; });
  EXPECT_EQ(order, (std::vector<HWND>{top, normal2, normal1}));

  // The flags hold back position, size and activation, so the two calls change nothing but the
  // z-order. The window normal1 rises from the bottom to the topmost group; top then drops to the
  // front of the ordinary group, still ahead of normal2.
  SetWindowPos(normal1, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  order.clear();
  EnumWindows([&](HWND h) { order.push_back(h); return true; });
  EXPECT_EQ(order, (std::vector<HWND>{normal1, top, normal2}));
  EXPECT_TRUE(GetWindowLong(normal1, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowTest, ClientAreaLeavesOutTheFrameTheStylesAsk) {
  // The frame comes off both sides and the caption off the top once. For the overlapped window
  // that is 400 - 2 * 4 = 392 wide and 300 - 2 * 4 - 19 = 273 high; for the dialog frame 400 - 2 *
  // 3 = 394 and 300 - 2 * 3 - 19 = 275.
  struct Case {
    DWORD style, exStyle;
    RECT client;
  };
  // 400 x 300 windows; frame 4, dialog frame 3, border 1, caption 19, client edge 2.
  const Case cases[] = {
      {WS_POPUP, 0, {0, 0, 400, 300}},
      {WS_POPUP | WS_BORDER, 0, {0, 0, 398, 298}},
      {WS_OVERLAPPEDWINDOW, 0, {0, 0, 392, 273}},
      {WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {0, 0, 394, 275}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {0, 0, 396, 296}},
  };
  for (const auto& c : cases) {
    HWND h = Create(c.style, NullWindow, {0, 0, 400, 300}, c.exStyle);
    RECT r;
    GetClientRect(h, r);
    EXPECT_EQ(r, c.client) << std::hex << c.style;
    // The way back: growing the client rectangle by the same styles must give the window size
    // again. Sizes are compared, not corners, since a client rectangle starting at 0,0 grows to
    // negative coordinates.
    RECT adjusted = r;
    AdjustWindowRectEx(adjusted, c.style, false, c.exStyle);
    EXPECT_EQ(adjusted.Width(), 400);
    EXPECT_EQ(adjusted.Height(), 300);
  }
}

TEST_F(WindowTest, MaximiseFillsTheWorkAreaAndRestoreGoesBackToTheNormalRectangle) {
  HWND h = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, NullWindow, {100, 100, 600, 500});
  log.clear();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  RECT r;
  GetWindowRect(h, r);
  EXPECT_EQ(r, (RECT{0, 0, 1024, 738}));
  EXPECT_TRUE(IsZoomed(h));
  // The start value matches no SIZE_ code, so the check below fails if no WM_SIZE arrives. The
  // loop keeps the last one, which describes the final state.
  WPARAM lastSize = 99;
  for (const auto& m : log)
    if (m.msg == WM_SIZE) lastSize = m.wParam;
  EXPECT_EQ(lastSize, SIZE_MAXIMIZED);
  WINDOWPLACEMENT wp;
  GetWindowPlacement(h, wp);
  EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
  // While the window is maximised, the placement still holds the rectangle it had before;
  // SW_SHOWNORMAL below takes the window back to it.
  EXPECT_EQ(wp.rcNormalPosition, (RECT{100, 100, 600, 500}));

  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  ShowWindow(h, SW_RESTORE);  // back to maximised, as it was before minimising
  EXPECT_TRUE(IsZoomed(h));
  ShowWindow(h, SW_SHOWNORMAL);
  GetWindowRect(h, r);
  EXPECT_EQ(r, (RECT{100, 100, 600, 500}));
}

TEST_F(WindowTest, SetWindowPlacementMovesTheNormalRectangleAndAppliesTheShowCommand) {
  // Created without WS_VISIBLE, so the visibility check at the end shows that the show command was
  // applied as well as the rectangle.
  HWND h = Create(WS_OVERLAPPEDWINDOW, NullWindow, {0, 0, 100, 100});
  WINDOWPLACEMENT wp;
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = RECT{50, 60, 550, 460};
  SetWindowPlacement(h, wp);
  RECT r;
  GetWindowRect(h, r);
  EXPECT_EQ(r, wp.rcNormalPosition);
  EXPECT_TRUE(IsWindowVisible(h));
}

TEST_F(WindowTest, ChildCoordinatesAreRelativeToTheParentClientArea) {
  HWND parent = Create(WS_POPUP | WS_VISIBLE, NullWindow, {100, 200, 500, 600});
  HWND child = Create(WS_CHILD | WS_VISIBLE, parent, {10, 20, 110, 70});
  RECT r;
  GetWindowRect(child, r);
  // A popup without a frame has its client origin at its window corner, 100,200. The child's
  // 10,20,110,70 therefore becomes 110,220,210,270 on the screen.
  EXPECT_EQ(r, (RECT{110, 220, 210, 270}));
  POINT p{0, 0};
  ClientToScreen(child, p);
  EXPECT_EQ(p, (POINT{110, 220}));
  EXPECT_EQ(WindowFromPoint({150, 230}), child);
  EXPECT_EQ(WindowFromPoint({300, 400}), parent);
  EXPECT_TRUE(IsNull(WindowFromPoint({50, 50})));
  // A hidden window is passed over in the hit search, so the point that found the child now finds
  // the parent behind it.
  ShowWindow(child, SW_HIDE);
  EXPECT_EQ(WindowFromPoint({150, 230}), parent);
}

TEST_F(WindowTest, RelationsAndLookup) {
  HWND shell = Create(WS_OVERLAPPEDWINDOW, NullWindow, {0, 0, 100, 100}, 0, "Main");
  HWND pane1 = Create(WS_CHILD, shell);
  HWND pane2 = Create(WS_CHILD, shell);
  HWND inner = Create(WS_CHILD, pane1);
  HWND popup = Create(WS_POPUP, inner);  // owned by the top-level window, not the child
  EXPECT_EQ(GetParent(inner), pane1);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), shell);
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), shell);
  EXPECT_TRUE(IsChild(shell, inner));
  EXPECT_FALSE(IsChild(shell, popup));
  std::vector<HWND> children;
  // The walk covers descendants at any depth, with a child's own children before its next sibling.
  // Siblings come in creation order here, unlike top-level windows, where the newest comes first.
  // The popup is missing because it is owned, not a child.
  EnumChildWindows(shell, [&](HWND h) { children.push_back(h); return true; });
  EXPECT_EQ(children, (std::vector<HWND>{pane1, inner, pane2}));
  // Both the class and the title match without regard to case; nullopt as the title, below, leaves
  // the title out of the search.
  EXPECT_EQ(FindWindow("TESTWINDOW", "main"), shell);
  EXPECT_TRUE(IsNull(FindWindow("NoSuchClass", std::nullopt)));
  EXPECT_EQ(GetClassName(inner), "TestWindow");
}

TEST_F(WindowTest, TextIsStoredThroughSetTextAndReadWithTheBufferLimit) {
  HWND h = Create();
  SetWindowText(h, "Dialog title");
  EXPECT_EQ(GetWindowText(h), "Dialog title");
  // The limit counts the terminating null, as a Win32 buffer size does: 7 leaves room for the six
  // characters of "Dialog".
  EXPECT_EQ(GetWindowText(h, 7), "Dialog");
  EXPECT_EQ(GetWindowTextLength(h), 12);
  EXPECT_EQ(Messages(h, {WM_SETTEXT}), std::vector<UINT>{WM_SETTEXT});
}

TEST_F(WindowTest, SubclassingChainsToThePreviousProcedure) {
  HWND h = Create();
  std::vector<UINT> seen;
  // Declared ahead of the assignment because the new procedure captures it by reference: its value
  // is known only when SetWindowProc returns, after the lambda has been built.
  WNDPROC previous;
  previous = SetWindowProc(h, [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    seen.push_back(m);
    if (m == WM_USER + 7) return 42;
    return CallWindowProc(previous, w, m, wp, lp);
  });
  EXPECT_EQ(SendMessage(h, WM_USER + 7, 0, 0), 42);
  log.clear();
  SendMessage(h, WM_USER + 8, 0, 0);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 7, WM_USER + 8}));
  EXPECT_EQ(Trace({WM_USER + 8}).size(), 1u);  // reached the class procedure too
}

}  // namespace
}  // namespace win::test

namespace win::test {
namespace {

struct ChangeLog final : WindowObserver {
  std::vector<std::pair<HWND, WindowChange>> changes;
  void OnWindowChange(HWND h, WindowChange c) override { changes.emplace_back(h, c); }
};

TEST_F(WindowTest, TheBackEndObserverHearsEveryChangeInOrder) {
  ChangeLog observer;
  // The observer is a local that the fixture's desktop outlives, so it is detached again before
  // the test ends.
  desktop.SetWindowObserver(&observer);
  HWND h = Create(WS_OVERLAPPEDWINDOW);
  ShowWindow(h, SW_SHOW);
  MoveWindow(h, 5, 5, 200, 100);
  SetWindowText(h, "Benivo");
  EnableWindow(h, false);
  DestroyWindow(h);
  desktop.SetWindowObserver(nullptr);
  using C = WindowChange;
  // One ShowWindow call gives three entries, and one MoveWindow call with a new position and size
  // gives a single Moved. On destruction the activation passes to no window before Destroyed is
  // reported, and the lost focus has no entry of its own.
  EXPECT_EQ(observer.changes,
            (std::vector<std::pair<HWND, WindowChange>>{{h, C::Created}, {h, C::Shown}, {h, C::Activated},
                                                       {h, C::Focused}, {h, C::Moved}, {h, C::Text}, {h, C::Enabled},
                                                       {NullWindow, C::Activated},
                                                       {h, C::Destroyed}}));
}

TEST_F(WindowTest, ASizingFrameAnswersItsEdgesAndCornersOtherFramesOnlyBorder) {
  // Frame 4, caption 19: a 400 x 300 window at the origin.
  HWND sizing = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, NullWindow, {0, 0, 400, 300});
  HWND maximized = Create(WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE, NullWindow, {0, 0, 400, 300});
  HWND dialog = Create(WS_POPUP | WS_DLGFRAME | WS_VISIBLE, NullWindow, {0, 0, 400, 300});
  // Corners reach further along the edge than the frame is thick: at 10,1 the point is past the 4
  // wide left frame but still answers HTTOPLEFT, while 200,1 is plain HTTOP. At 200,10 the point
  // is below the top frame and inside the caption, which spans y 4 to 22.
  struct Case {
    HWND hwnd;
    int x, y;
    LRESULT hit;
  } cases[] = {
      {sizing, 200, 1, HTTOP},           {sizing, 1, 150, HTLEFT},
      {sizing, 398, 150, HTRIGHT},       {sizing, 200, 298, HTBOTTOM},
      {sizing, 1, 1, HTTOPLEFT},         {sizing, 10, 1, HTTOPLEFT},
      {sizing, 398, 10, HTTOPRIGHT},     {sizing, 1, 290, HTBOTTOMLEFT},
      {sizing, 398, 298, HTBOTTOMRIGHT}, {sizing, 200, 10, HTCAPTION},
      {sizing, 200, 150, HTCLIENT},      {sizing, 500, 150, HTNOWHERE},
      {maximized, 1, 150, HTBORDER},     {dialog, 1, 150, HTBORDER},
  };
  // The three windows overlap, but the message goes straight to the handle in the case, so their
  // z-order does not affect the answers.
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(c.hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

}  // namespace
}  // namespace win::test
