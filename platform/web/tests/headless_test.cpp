// The headless engine as the host uses it: navigation and its headers, loads over loop turns
// and per frame, the three outcomes of a page call, by-reference results, nested calls
// between page and host, window.external by origin, the DOM, and the UI handler's part.
#include "fixture.h"

#include "win/queue.h"

namespace web::test {
namespace {

using com::Variant;

// Runs the headless engine through the interfaces a host uses and checks the results and the event
// log. Tests register page definitions whose functions are C++ lambdas, create or navigate a
// control, and run loop turns to finish the loads. They then call page functions by name or read
// the document late-bound. The last test builds its own desktop, because it needs a moment with no
// engine at all.
PageFunction Returns(Variant v) {
  return [v](PageCall&) { return v; };
}

TEST_F(HeadlessTest, NavigationCarriesItsRequestAndRefusesWhatItCannotLoad) {
  engine.RegisterPage("res://qvapui.dll/main", {.title = "Main"});
  auto b = Create();
  // Drops what creating the control logged, so the exact comparison at the end covers just the
  // navigations made here.
  sink->log.clear();

  ASSERT_EQ(Navigate(b, "res://qvapui.dll/main", "", "User-Agent: Quorvane/1.12"), com::S_OK);
  ASSERT_EQ(Headless(b).navigations.size(), 1u);
  // A reference into the vector, so it is read before further navigations, which could add entries
  // and move this one.
  const auto& nav = Headless(b).navigations[0];
  EXPECT_EQ(nav.url, "res://qvapui.dll/main");
  EXPECT_EQ(nav.flags, 0);
  EXPECT_EQ(nav.targetFrame, "");
  EXPECT_EQ(nav.postData, "");
  EXPECT_EQ(nav.headers, "User-Agent: Quorvane/1.12");

  struct Case {
    const char* url;
    const char* target;
    HRESULT hr;
  };
  // Three separate reasons for refusal: a scheme the control does not load, a target frame that
  // does not exist, and an empty URL.
  const Case refused[] = {
      {"quorvane://donors/view?id=5", "", INET_E_UNKNOWN_PROTOCOL},  // the host's, never loaded
      {"res://qvapui.dll/main", "nosuchframe", com::E_INVALIDARG},
      {"", "", com::E_INVALIDARG},
  };
  // Calls Navigate2 directly because the fixture's Navigate always passes a number for the flags.
  EXPECT_EQ(b->Navigate2(Variant("res://qvapui.dll/main"), Variant("not a number"), Variant(),
                         Variant(), Variant()),
            com::DISP_E_TYPEMISMATCH);
  for (const Case& c : refused) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Navigate(b, c.url, c.target), c.hr);
  }
  // One turn would finish the accepted load. The extra ones give a refused navigation time to show
  // up in the log if it were loaded after all.
  engine.Turn(3);
  // Only the first navigation loaded; the scheme the control refuses still showed the host
  // its BeforeNavigate2.
  EXPECT_EQ(sink->log, (std::vector<std::string>{
                           "BeforeNavigate2 res://qvapui.dll/main",
                           "BeforeNavigate2 quorvane://donors/view?id=5",
                           "NavigateComplete2 res://qvapui.dll/main",
                           "DocumentComplete res://qvapui.dll/main",
                       }));
  std::string location;
  b->GetLocationURL(location);
  EXPECT_EQ(location, "res://qvapui.dll/main");
}

TEST_F(HeadlessTest, LoadsCompleteAfterTheirTurnsOrNever) {
  struct Case {
    int loadTurns;
    int turnsBefore;  // turns that leave the load pending
  };
  // Both 0 and 1 complete in the first turn. With 3, two turns still report Loading and the third
  // completes. The load that never ends comes last, so no later case has to replace a pending one.
  const Case cases[] = {{0, 0}, {1, 0}, {3, 2}, {kLoadNever, 50}};
  auto b = Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loadTurns);
    // Each case gets its own page, such as p3.htm for three turns, so the final DocumentComplete
    // cannot be mistaken for an earlier case's.
    std::string url = "file:///opt/benivo/ui/p" + std::to_string(c.loadTurns) + ".htm";
    engine.RegisterPage(url, {.loadTurns = c.loadTurns});
    ASSERT_EQ(Navigate(b, url), com::S_OK);
    ReadyState state;
    for (int i = 0; i < c.turnsBefore; ++i) {
      engine.Turn();
      b->GetReadyState(state);
      // Checked after every turn, so a load that finishes too early fails at the turn where it
      // happened.
      ASSERT_EQ(state, ReadyState::Loading) << "turn " << i + 1;
    }
    if (c.loadTurns == kLoadNever) {
      // Busy is read by name through IDispatch, the way a late-bound host would read it.
      EXPECT_EQ(com::Get(Variant(ComPtr<IDispatch>(b.As<IDispatch>())), "Busy").ToBool(), true);
      continue;
    }
    engine.Turn();
    b->GetReadyState(state);
    EXPECT_EQ(state, ReadyState::Complete);
    EXPECT_EQ(sink->log.back(), "DocumentComplete " + url);
  }
}

TEST_F(HeadlessTest, APageCallHasThreeOutcomes) {
  // Add returns normally and Fails raises with the default code. Propagates chooses its own code,
  // and HostFails lets an error from the host escape, which must end up as the page's own script
  // error.
  engine.RegisterPage(
      "res://qvapui.dll/main",
      {.functions = {
           {"Add", [](PageCall& c) { return Variant(c.Arg(0).ToInt32() + c.Arg(1).ToInt32()); }},
           {"Fails", [](PageCall& c) -> Variant { c.Raise("broken"); }},
           {"Propagates", [](PageCall& c) -> Variant { c.Raise("thrown on", com::SCRIPT_E_REPORTED); }},
           {"HostFails", [](PageCall& c) { return com::Call(c.External(), "NoSuchMember"); }},
       }});
  auto b = Create("res://qvapui.dll/main");

  struct Case {
    const char* name;
    HRESULT hr;
    const char* recorded;  // the script error the page saw, if any
  };
  // The first name is not registered at all, so the call ends at the lookup and the page records
  // nothing. The last one finds Add in spite of its small letter.
  const Case cases[] = {
      {"OnPageInit", com::DISP_E_UNKNOWNNAME, nullptr},
      {"Fails", com::SCRIPT_E_RECORDED, "broken"},
      {"Propagates", com::SCRIPT_E_REPORTED, "thrown on"},
      {"HostFails", com::SCRIPT_E_RECORDED, "Object doesn't support this property or method"},
      {"add", com::S_OK, nullptr},  // names without regard to case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Errors gather on the page from call to call, so they are cleared for the count of one below
    // to belong to this case.
    Headless(b).Page()->scriptErrors.clear();
    // Every function is handed 2 and 3, but only Add uses them, which is why a successful case
    // must return 5.
    Variant args[] = {Variant(std::int32_t(2)), Variant(std::int32_t(3))};
    Variant result;
    EXPECT_EQ(CallPage(b, c.name, args, &result), c.hr);
    if (c.recorded) {
      ASSERT_EQ(Headless(b).Page()->scriptErrors.size(), 1u);
      // Looks for the text anywhere in the entry, so the recorded error may carry more than the
      // message.
      EXPECT_NE(Headless(b).Page()->scriptErrors[0].find(c.recorded), std::string::npos);
    } else {
      EXPECT_TRUE(Headless(b).Page()->scriptErrors.empty());
    }
    if (c.hr == com::S_OK) {
      EXPECT_EQ(result.ToInt32(), 5);
    }
  }
}

TEST_F(HeadlessTest, ByReferenceArgumentsAreWrittenBack) {
  engine.RegisterPage("res://qvapui.dll/main",
                      {.functions = {
                           {"OnPageNavigateAway", [](PageCall& c) {
                              // Argument 0 is the target and argument 1 the caller's variable:
                              // "next.htm" writes true into it and "stay.htm" writes false.
                              c.SetRef(1, Variant(c.Arg(0).ToString() != "stay.htm"));
                              return Variant();
                            }},
                           {"Untouched", Returns(Variant())},
                           {"NotByRef", [](PageCall& c) { c.SetRef(0, Variant(1)); return Variant(); }},
                       }});
  auto b = Create("res://qvapui.dll/main");

  struct Case {
    const char* function;
    const char* url;
    HRESULT hr;
    bool empty;
    bool allowed;
  };
  // The last row shows that a function which never writes leaves the variable empty, which a host
  // can tell apart from false. Its allowed value is not read.
  const Case cases[] = {
      {"OnPageNavigateAway", "next.htm", com::S_OK, false, true},
      {"OnPageNavigateAway", "stay.htm", com::S_OK, false, false},
      {"Untouched", "next.htm", com::S_OK, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.url);
    // Made anew for each case, so an earlier answer cannot pass for this one. The argument refers
    // to it, so it must outlive the call.
    Variant allow;
    Variant args[] = {Variant(c.url), Variant::ByRef(allow)};
    ASSERT_EQ(CallPage(b, c.function, args), c.hr);
    EXPECT_EQ(allow.IsEmpty(), c.empty);
    if (!c.empty) {
      EXPECT_EQ(allow.ToBool(), c.allowed);
    }
  }
  // Writing through an argument passed by value is the page's own error.
  Variant byValue[] = {Variant(std::int32_t(0))};
  EXPECT_EQ(CallPage(b, "NotByRef", byValue), com::SCRIPT_E_RECORDED);
  // The failed write must also leave the caller's value at 0, not at the 1 the page tried to
  // store.
  EXPECT_EQ(byValue[0].ToInt32(), 0);
}

TEST_F(HeadlessTest, APageCallingTheHostIsCalledBackInsideThatCall) {
  std::vector<std::string> log;
  // Above zero only while Outer is running, so Inner can record whether it was called inside that
  // call or after it.
  int depth = 0;
  engine.RegisterPage("res://qvapui.dll/main",
                      {.functions = {
                           {"Outer", [&](PageCall& c) {
                              ++depth;
                              log.push_back("outer begins");
                              // Goes to the host object's Ping and from there to onPing, which
                              // calls Inner. Outer stays on the stack until that answer comes
                              // back.
                              Variant answer = com::Call(c.External(), "Ping", "outer");
                              log.push_back("outer ends with " + answer.ToString());
                              --depth;
                              return answer;
                            }},
                           {"Inner", [&](PageCall& c) {
                              log.push_back("inner at depth " + std::to_string(depth));
                              // Changes the document from the innermost call. The title and its
                              // event are checked once everything has returned.
                              com::Put(c.Document(), "title", "set inside");
                              return Variant("inner's answer");
                            }},
                       }});
  auto b = Create("res://qvapui.dll/main");
  // Set after Create, which works because Ping looks at onPing when it is called.
  handler->host->onPing = [&](const Variant&) {
    log.push_back("host calls back");
    return com::Call(Script(b), "Inner");
  };

  Variant result;
  ASSERT_EQ(CallPage(b, "Outer", {}, &result), com::S_OK);
  EXPECT_EQ(result.ToString(), "inner's answer");
  // The order proves the nesting: Inner runs at depth 1 between the two entries of Outer, and its
  // answer passes through the host back to Outer's caller.
  EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "host calls back", "inner at depth 1",
                                           "outer ends with inner's answer"}));
  EXPECT_EQ(Headless(b).Page()->Title(), "set inside");
  EXPECT_EQ(sink->log.back(), "TitleChange set inside");
}

TEST_F(HeadlessTest, FramesLoadWithTheirPageAndNavigateByName) {
  engine.RegisterPage("file:///opt/benivo/ui/main.htm",
                      {.frames = {{"left", "left.htm"}, {"right", "res://qvapui.dll/blank"}}});
  engine.RegisterPage("file:///opt/benivo/ui/left.htm",
                      {.functions = {{"Where", Returns(Variant("left"))}}});
  engine.RegisterPage("file:///opt/benivo/ui/other.htm", {});
  auto b = Create();
  sink->log.clear();

  ASSERT_EQ(Navigate(b, "file:///opt/benivo/ui/main.htm"), com::S_OK);
  engine.Turn();
  // The page's NavigateComplete2 comes before those of its frames, but its DocumentComplete comes
  // after theirs. A host that waits for the top document can therefore rely on the frames being
  // complete.
  EXPECT_EQ(sink->log, (std::vector<std::string>{
                           "BeforeNavigate2 file:///opt/benivo/ui/main.htm",
                           "NavigateComplete2 file:///opt/benivo/ui/main.htm",
                           "NavigateComplete2 [left] file:///opt/benivo/ui/left.htm",
                           "NavigateComplete2 [right] res://qvapui.dll/blank",
                           "DocumentComplete [left] file:///opt/benivo/ui/left.htm",
                           "DocumentComplete [right] res://qvapui.dll/blank",
                           "DocumentComplete file:///opt/benivo/ui/main.htm",
                       }));
  // Found although the page spells the name in small letters, so frame names ignore case.
  HeadlessBrowser* left = Headless(b).Frame("LEFT");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(com::Call(Variant(ComPtr<IDispatch>(static_cast<com::IDispatch*>(left->Page()))), "Script").IsObject(), true);

  sink->log.clear();
  // Names the frame as target. The sink is connected to the top browser, yet it receives the
  // frame's events.
  ASSERT_EQ(Navigate(b, "file:///opt/benivo/ui/other.htm", "left"), com::S_OK);
  engine.Turn();
  EXPECT_EQ(sink->log.back(), "DocumentComplete [left] file:///opt/benivo/ui/other.htm");
  std::string top;
  b->GetLocationURL(top);
  // Navigating a frame leaves the top browser's own address unchanged.
  EXPECT_EQ(top, "file:///opt/benivo/ui/main.htm");
}

TEST_F(HeadlessTest, OnlyTheProgramsOwnPagesGetWindowExternal) {
  struct Case {
    const char* url;
    bool external;
  };
  // The third URL is a plain path without a scheme. The fourth begins with the install folder, but
  // its ".." folds it to /opt/home/user/evil.htm, which lies outside.
  const Case cases[] = {
      {"res://qvapui.dll/main", true},
      {"file:///opt/benivo/Cache/UI/list.htm", true},
      {"/opt/benivo/ui/plain.htm", true},
      {"file:///opt/benivo/../home/user/evil.htm", false},
      {"http://example.org/news.htm", false},
      {"https://example.org/news.htm", false},
  };
  auto b = Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    bool sawExternal = false;
    HRESULT pinged = com::E_FAIL;
    // The lambda refers to variables of this loop round. The second registration below replaces it
    // under the same key before they go out of scope.
    engine.RegisterPage(c.url, {.onLoad = [&](PageCall& call) {
                                  sawExternal = call.HasExternal();
                                  return Variant();
                                }});
    ASSERT_EQ(Navigate(b, c.url), com::S_OK);
    engine.Turn();
    // What the page saw while it was loading; the check of parentWindow below asks the same
    // question once the load is over.
    EXPECT_EQ(sawExternal, c.external);
    Variant window = com::Get(Variant(ComPtr<IDispatch>(static_cast<com::IDispatch*>(Headless(b).Page()))), "parentWindow");
    EXPECT_EQ(com::Get(window, "external").IsNothing(), !c.external);
    // A remote page reaching for the host fails as a script error of its own.
    engine.RegisterPage(c.url, {.functions = {{"Reach", [](PageCall& call) {
                                                 return com::Call(call.External(), "Ping", "x");
                                               }}}});
    // Navigates again so that the control loads the new definition with its Reach function.
    Navigate(b, c.url);
    engine.Turn();
    pinged = CallPage(b, "Reach");
    // The program's own page gets through to Ping. For the others the call on a missing external
    // object fails inside the page.
    EXPECT_EQ(pinged, c.external ? com::S_OK : com::SCRIPT_E_RECORDED);
  }
}

TEST_F(HeadlessTest, TheDocumentOffersElementsStyleTitleAndSizes) {
  int inits = 0;
  // The final location differs from the requested one only in letter case, which is enough to tell
  // which of the two the control reports.
  engine.RegisterPage(
      "res://qvapui.dll/main",
      {.title = "Donors",
       .elements = {{.id = "ListPreview",
                     .properties = {{"value", Variant("a")}},
                     .methods = {{"Init", [&](PageCall& c) { inits += c.Arg(0).ToInt32(); return Variant(); }}}}},
       .bodyOverflow = "hidden",
       .finalLocation = "res://qvapui.dll/MAIN"});
  auto b = Create("res://qvapui.dll/main");
  ComPtr<IDispatch> doc;
  b->GetDocument(doc);
  // The same document must answer for both interfaces, since hosts ask for either.
  ASSERT_TRUE(doc.As<IHTMLDocument>() && doc.As<IHTMLDocument2>());
  Variant d(doc);

  std::string href;
  doc.As<IHTMLDocument2>()->GetLocationHref(href);
  EXPECT_EQ(href, "res://qvapui.dll/MAIN");  // where the load ended
  EXPECT_EQ(sink->log.back(), "DocumentComplete res://qvapui.dll/MAIN");
  EXPECT_EQ(com::Get(d, "title").ToString(), "Donors");

  Variant element = com::Call(d, "getElementById", "ListPreview");
  com::Call(element, "Init", std::int32_t(4));
  // Init added its argument once, so 4 shows both that the method ran and that the number arrived.
  EXPECT_EQ(inits, 4);
  EXPECT_EQ(com::Get(element, "value").ToString(), "a");
  com::Put(element, "value", "b");
  EXPECT_EQ(com::Get(element, "value").ToString(), "b");
  // An unknown id gives Null, not an empty value or an error, so callers must test the result
  // before using it.
  EXPECT_TRUE(com::Call(d, "getElementById", "Missing").IsNull());

  Variant style = com::Get(com::Get(d, "body"), "style");
  EXPECT_EQ(com::Get(style, "overflow").ToString(), "hidden");
  com::Put(style, "overflow", "auto");
  // The style is read back through the same object, so the write must have changed the live value.
  EXPECT_EQ(com::Get(style, "overflow").ToString(), "auto");
  EXPECT_EQ(com::Get(style, "display").ToString(), "");  // unset style properties read empty

  win::MoveWindow(container, 0, 0, 300, 200, false);
  win::RECT r;
  win::GetClientRect(container, r);
  Variant body = com::Get(d, "body");
  // Compared with the container's client area, not with 300 by 200, because the window's frame
  // takes part of that size.
  EXPECT_EQ(com::Get(body, "clientWidth").ToInt32(), r.Width());
  EXPECT_EQ(com::Get(body, "clientHeight").ToInt32(), r.Height());

  // The window's name belongs to the browser and outlives the page.
  com::Put(com::Get(d, "parentWindow"), "name", "quorvane-error-window");
  Navigate(b, "res://qvapui.dll/blank");
  engine.Turn();
  ComPtr<IDispatch> next;
  b->GetDocument(next);
  // Asks the new document's window, so the name must have survived the change of page.
  EXPECT_EQ(com::Get(com::Get(Variant(next), "parentWindow"), "name").ToString(), "quorvane-error-window");
}

TEST_F(HeadlessTest, TheUiHandlerAnswersMenusKeysUrlsAndHostFlags) {
  engine.RegisterPage("res://qvapui.dll/main", {.elements = {{.id = "Grid"}}});
  engine.RegisterPage("res://qvapui.dll/other", {});
  // Differs from the fixture's default, so the check below cannot pass without the handler having
  // been asked.
  handler->hostFlags = 0x8C;
  auto b = Create("res://qvapui.dll/main");
  EXPECT_EQ(Headless(b).HostFlags(), 0x8Cu);

  Headless(b).RightClick("Grid", 5, 7);
  handler->handleMenus = false;
  // With handleMenus off the handler still records the click but declines it, which is why there
  // are two menus and one browser menu.
  Headless(b).RightClick("", 1, 2);
  ASSERT_EQ(handler->menus.size(), 2u);
  EXPECT_EQ(handler->menus[0].x, 5);
  EXPECT_EQ(com::Get(Variant(handler->menus[0].element), "id").ToString(), "Grid");
  EXPECT_EQ(Headless(b).browserMenus, 1);  // only the one the handler left to the browser

  // Keys reach the control through the container's WM_FORWARDMSG.
  handler->consumedKey = win::VK_F5;
  win::MSG tab, f5;
  tab.hwnd = f5.hwnd = container;
  tab.message = f5.message = win::WM_KEYDOWN;
  tab.wParam = win::VK_TAB;
  f5.wParam = win::VK_F5;
  // The container receives a pointer to the key message, which must stay valid during the send. An
  // answer of 0 means the host did not consume the key.
  EXPECT_EQ(win::SendMessage(container, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&tab)), 0);
  EXPECT_EQ(win::SendMessage(container, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&f5)), 1);
  ASSERT_EQ(Headless(b).forwardedKeys.size(), 1u);
  // Tab went on to the browser. F5 was consumed by the handler and must not appear here.
  EXPECT_EQ(Headless(b).forwardedKeys[0].wParam, win::VK_TAB);

  // The window that takes the keys is the in-place window's grandchild; a click focuses it.
  win::HWND view = win::NullWindow;
  ASSERT_EQ(b->GetInPlaceWindow(view), com::S_OK);
  // Two steps down from the in-place window. Hosts that look for this window by its class name
  // depend on the same nesting.
  win::HWND keys = win::GetWindow(win::GetWindow(view, win::GW_CHILD), win::GW_CHILD);
  EXPECT_EQ(win::GetClassName(keys), "Internet Explorer_Server");
  EXPECT_EQ(win::SendMessage(keys, win::WM_MOUSEACTIVATE, 0, 0), 1);
  win::SendMessage(keys, win::WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(win::GetFocus(), keys);

  // A URL the handler translates loads in its place.
  handler->redirectFrom = "http://example.org/";
  handler->redirectTo = "res://qvapui.dll/other";
  Navigate(b, "http://example.org/");
  engine.Turn();
  std::string location;
  b->GetLocationURL(location);
  // The address reported is the replacement, so the host does not see the original URL as the
  // current location.
  EXPECT_EQ(location, "res://qvapui.dll/other");
}

TEST_F(HeadlessTest, CommandsAndWindowClosingReachTheHost) {
  engine.RegisterPage("res://qvapui.dll/main",
                      {.functions = {{"CloseMe", [](PageCall& c) { c.CloseWindow(); return Variant(); }}}});
  auto b = Create("res://qvapui.dll/main");

  Variant in("res://qvapui.dll/printpreview");
  auto target = b.As<IOleCommandTarget>();
  // The command interface is optional on the control, so it is checked before use.
  ASSERT_TRUE(target);
  // Commands of the MSHTML group go through Exec with the group's id, while ExecWB below takes the
  // standard ones. Both kinds end up in the same record.
  EXPECT_EQ(target->Exec(&CGID_MSHTML, IDM_PRINTPREVIEW, OLECMDEXECOPT_PROMPTUSER, &in, nullptr), com::S_OK);
  Variant header(" ");
  EXPECT_EQ(b->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, &header, nullptr), com::S_OK);
  EXPECT_EQ(b->ExecWB(9999, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
  EXPECT_EQ(target->Exec(&CGID_MSHTML, 1, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
  const auto& cmds = Headless(b).commands;
  // Two of the four commands were refused as unsupported, and those leave no entry behind.
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_TRUE(cmds[0].mshtml);
  EXPECT_EQ(cmds[0].in.ToString(), "res://qvapui.dll/printpreview");
  EXPECT_EQ(cmds[1].id, OLECMDID_PRINT);

  // The sink's answer decides the outcome. The first close still raises WindowClosing but is
  // cancelled, and the second goes through.
  sink->cancelClose = true;
  ASSERT_EQ(CallPage(b, "CloseMe"), com::S_OK);
  EXPECT_EQ(sink->log.back(), "WindowClosing");
  EXPECT_FALSE(Headless(b).ClosedByPage());
  sink->cancelClose = false;
  CallPage(b, "CloseMe");
  EXPECT_TRUE(Headless(b).ClosedByPage());
}

}  // namespace
}  // namespace web::test

namespace web::test {
namespace {

TEST_F(HeadlessTest, AControlEndsWithItsContainer) {
  // Takes two turns, so the load is still pending when the container is destroyed below.
  engine.RegisterPage("res://qvapui.dll/slow", {.loadTurns = 2});
  auto b = Create();
  sink->log.clear();
  ASSERT_EQ(Navigate(b, "res://qvapui.dll/slow"), com::S_OK);
  win::DestroyWindow(container);
  // More turns than the load needed. A pending load that survived the window would have logged its
  // completion by now.
  engine.Turn(4);
  EXPECT_EQ(sink->log, (std::vector<std::string>{"BeforeNavigate2 res://qvapui.dll/slow"}));
  win::HWND view = win::NullWindow;
  // The test still holds a reference, so the object outlives its window and must answer with an
  // error instead of a dead handle.
  EXPECT_EQ(b->GetInPlaceWindow(view), com::E_FAIL);
}

// Uses plain TEST because the fixture would already have made an engine current before the first
// check.
TEST(BrowserEngine, CreatingAControlNeedsAWindowAndAnEngine) {
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  win::WNDCLASS wc;
  wc.lpszClassName = "WebEngineContainer";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  win::HWND window = win::CreateWindowEx(0, "WebEngineContainer", "", 0, 0, 0, 10, 10, win::NullWindow);
  ComPtr<IWebBrowser2> b;
  EXPECT_EQ(CreateBrowserControl(window, "about:blank", b), com::E_FAIL);  // no engine
  HeadlessEngine engine("/opt/benivo");
  // A number no window was created with, which must be refused even though an engine now exists.
  EXPECT_EQ(CreateBrowserControl(win::HWND{0x7777}, "about:blank", b), com::E_INVALIDARG);
  EXPECT_EQ(CreateBrowserControl(window, "about:blank", b), com::S_OK);
  EXPECT_EQ(engine.BrowserIn(window).get(), static_cast<HeadlessBrowser*>(b.get()));

  // Released while its window lives, it leaves the window as it found it.
  b.reset();
  // The test held the last reference. The engine keeps weak ones, so the browser is gone from the
  // list at once.
  EXPECT_TRUE(engine.Browsers().empty());
  win::MSG key;
  key.message = win::WM_KEYDOWN;
  // The container must be back to its own handling: the forwarded key gets 0, and below no child
  // window is left.
  EXPECT_EQ(win::SendMessage(window, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&key)), 0);
  EXPECT_FALSE(win::IsWindow(win::GetWindow(window, win::GW_CHILD)));
}

}  // namespace
}  // namespace web::test
