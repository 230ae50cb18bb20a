// The window.external bridge end to end: real WebKit pages on a private Xvfb, host objects
// from host_objects.h. Values of every kind both ways, the page-side conventions, the host's
// calls into pages with their three outcomes, nesting in both directions, pages that must not
// get the bridge, and the demonstration program, whose screenshot is kept as a test artefact.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "com/hresult.h"
#include "com/late.h"
#include "gtk/bridge_host.h"
#include "gtk/event_loop.h"
#include "gtk/loop.h"
#include "gtk/web_panel.h"
#include "web/resources.h"
#include "win/desktop.h"
#include "win/queue.h"
#include "host_objects.h"
#include "pdf_check.h"
#include "testing/web_processes.h"
#include "tiny_server.h"
#include "wire.h"

namespace gtk::testing {
namespace {

using com::Variant;

constexpr int kLoadMs = 15000;

const char kPage[] = R"HTML(<!doctype html><html><head><title>own</title><script>
function describe(v) {
  if (v === undefined) return 'undefined';
  if (v === null) return 'null';
  if (v instanceof Date)
    return 'date:' + v.getFullYear() + '-' + (v.getMonth() + 1) + '-' + v.getDate() + ' ' +
           v.getHours() + ':' + v.getMinutes();
  if (Array.isArray(v)) return 'array:' + v.map(describe).join(',');
  if (typeof v === 'function') return 'object:' + v.Name;
  return typeof v + ':' + String(v);
}
function probe(kind) { var v = external.Shell.Value(kind); external.Shell.Echo(v); return describe(v); }
function scenario(name) {
  var shell = external.Shell;
  try {
    switch (name) {
      case 'read': return String(shell.X);
      case 'put': shell.X = 'set'; return String(shell.X);
      case 'parameterised': shell['put:Item']('k', 9); return String(shell.Item('k'));
      case 'module': return String(external.Modules.Donors.Foo(4));
      case 'put-object':
        shell.Held = external.Modules.Donors; var a = shell.Held.Name; shell['put:Held'](external.Modules.Donors);
        var b = shell.Held.Name; shell.Held = 5; return a + b + shell.Held;
      case 'property-value':
        return shell.Donor(7) + '/' + shell.Donor.Name + '/' + shell.Donor.Foo(2) + '/' + typeof shell.Donor.call;
      case 'byref': var r = new Ref(1); shell.Fill(r); return r.value;
      case 'explicit': return String(shell['get:X']()) + '/' + shell['call:Echo']('e');
      case 'error': shell.Fail('Donor not found'); return 'no error';
      case 'stop': shell.Stop(); return 'continued';
      case 'unknown': return String(shell.Nope);
      case 'bad-arg': shell.Echo(Symbol('x')); return 'sent';
    }
  } catch (e) {
    return 'error:' + e.name + ':' + e.message + ':' + (e.number >>> 0).toString(16);
  }
  return 'unknown scenario';
}
// A text handed over whole both ways: its length as the page sees it, and one more NUL sent back.
function whole(s) { external.Shell.Echo(s + '\u0000!'); return s.length + ':' + s; }
function noisy() { throw new Error('bad thing'); }
function addTo(a, r) { r.value = r.value + a; return 'ok'; }
var reached = false;
function stopped() { external.Shell.Stop(); reached = true; }
function wasReached() { return reached; }
function outer(x) { return external.Shell.Ask(x) * 100; }
function inner(x) { return external.Modules.Donors.Foo(x) + 1; }
function busy(ms) { var end = Date.now() + ms; while (Date.now() < end) {} return 'late'; }
function lendObjects() {
  var counter = { label: 'box', total: 0, add: function (a, b) { this.total += a + b; return this.total; } };
  external.Shell.Keep(counter);
  external.Shell.Keep(function (x) { return x * 3; });
  external.Shell.Keep(counter);
  return 'lent';
}
function same(o) { return o === external.Shell.Kept(0); }
// A page hands the program its own window.external (App = window.external), and a null.
function handBack() { external.Shell.Keep(window.external); external.Shell.Keep(null); return 'handed'; }
// Objects the page holds in its own variables (a page keeping a job between its clicks).
var kept = [];
function keepDonors(n) { for (var i = 0; i < n; ++i) kept.push(external.Shell['get:Donor']()); return kept.length; }
function later(x) { setTimeout(function () { document.title = 'got ' + external.Shell.Ask(x); }, 0); }
// The same through an object the page holds already: the timer's call is one message.
// One script's run with a wait between two calls of the program.
function twoCalls() { setTimeout(function () { external.Shell.Ask(1); busy(400); external.Shell.Ask(2); }, 0); }
function soon(x) { var shell = external.Shell; setTimeout(function () { document.title = 'got ' + shell['call:Ask'](x); }, 0); }
</script></head><body style="background:#2a6f97;color:white;font:24px sans-serif">
<h1 id="h">Quorvane bridge</h1><p id="p"></p>
<script>document.getElementById('p').textContent = 'Donors: ' + external.Modules.Donors.Name;</script>
</body></html>)HTML";

const char kProbePage[] = R"HTML(<!doctype html><html><head><script>
try { document.title = (window.external && window.external.Shell) ? 'bridge' : 'none'; }
catch (e) { document.title = 'threw: ' + e; }
function hello() { return 'hi'; }
</script></head><body>remote</body></html>)HTML";

std::string MakeFolder() {
  char pattern[] = "/tmp/gtk-bridge-test-XXXXXX";
  return mkdtemp(pattern) ? pattern : "";
}

void WriteFile(const std::string& path, const char* text) { std::ofstream(path) << text; }

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeFolder();
    ASSERT_FALSE(folder_.empty());
    WriteFile(folder_ + "/page.html", kPage);
    host_ = std::make_unique<BridgeHost>(BridgeHost::Options{BV_GTK_EXTENSION_DIR, folder_, 10000});
    panel_ = std::make_unique<WebPanel>(*host_, nullptr, 640, 400);
    external_ = com::MakeObject<External>();
    Open(*panel_, "file://" + folder_ + "/page.html");
  }
  void TearDown() override {
    panel_.reset();
    host_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  void Open(WebPanel& panel, const std::string& url) {
    // The page reads window.external while it loads: the host object must be there first.
    ASSERT_NE(panel.PageId(), 0u);
    panel.SetExternal(external_.get());
    panel.Navigate(url);
    ASSERT_TRUE(panel.WaitLoaded(kLoadMs)) << panel.LoadError();
  }

  // Calls a page function that takes and returns text.
  std::string CallText(const std::string& fn, const std::string& arg) {
    Variant args[] = {Variant(arg)};
    Variant result;
    com::ExcepInfo ex;
    com::HRESULT hr = panel_->CallFunction(fn, args, &result, &ex);
    EXPECT_EQ(hr, com::S_OK) << fn << "(" << arg << "): " << ex.description;
    return result.ToDisplayString();
  }

  Shell& shell() { return external_->shell(); }

  std::string folder_;
  std::unique_ptr<BridgeHost> host_;
  std::unique_ptr<WebPanel> panel_;
  com::ComPtr<External> external_;
};

TEST_F(BridgeTest, ValuesOfEveryKindReachThePageAndComeBack) {
  struct Case {
    const char* kind;
    const char* page;        // what the page saw
    com::VARTYPE back;       // the kind the host gets when the page sends it back
  };
  const Case cases[] = {
      {"empty", "undefined", com::VT_EMPTY},
      {"null", "null", com::VT_NULL},
      {"bool", "boolean:true", com::VT_BOOL},
      {"i2", "number:-7", com::VT_I4},
      {"i4", "number:123456", com::VT_I4},
      {"i8", "number:1099511627776", com::VT_R8},
      {"ui1", "number:200", com::VT_I4},
      {"r4", "number:0.5", com::VT_R8},
      {"r8", "number:3.25", com::VT_R8},
      {"cy", "number:12.3456", com::VT_R8},
      {"date", "date:2024-2-29 13:30", com::VT_DATE},
      {"string", "string:Grüße ✓", com::VT_BSTR},
      {"array", "array:number:1,string:a,boolean:true", com::VT_ARRAY | com::VT_VARIANT},
      {"object", "object:Donors", com::VT_DISPATCH},
      {"nothing", "null", com::VT_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    shell().last = Variant("untouched");
    EXPECT_EQ(CallText("probe", c.kind), c.page);
    EXPECT_EQ(shell().last.vt(), c.back);
    Variant sent = shell().Value(c.kind);
    if (c.back == com::VT_DATE) {
      EXPECT_NEAR(shell().last.RawDate().days, sent.RawDate().days, 1e-7);
    } else if (c.back == com::VT_DISPATCH) {
      // A host object comes back as itself, not as a copy.
      ASSERT_NE(shell().last.RawDispatch(), nullptr);
      EXPECT_EQ(com::Get(shell().last, "Name").ToString(), "Donors");
    } else if (c.back != com::VT_EMPTY && c.back != com::VT_NULL &&
               !(c.back & com::VT_ARRAY)) {
      EXPECT_EQ(shell().last.ToDisplayString(), sent.ToDisplayString());
    }
  }
}

// A NUL inside a text never cuts it short on the way, in either direction: a criterion "a\0b"
// must reach the program as itself (and be refused there), not as "a".
TEST_F(BridgeTest, TextsHoldingNulCharactersCrossWhole) {
  const std::string texts[] = {std::string("a\0b", 3), std::string("\0", 1), std::string("Gr\xC3\xBC\0\xC3\x9F", 7)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    const std::string chars = std::to_string(text == texts[2] ? 5 : text.size());
    EXPECT_EQ(CallText("whole", text), chars + ":" + text);
    EXPECT_EQ(shell().last.ToString(), text + std::string("\0!", 2));
  }
}

TEST_F(BridgeTest, PageScriptsFollowTheBridgeConventions) {
  shell().SetX(Variant(41));
  struct Case {
    const char* scenario;
    const char* expected;
  };
  const Case cases[] = {
      {"read", "41"},
      {"put", "set"},
      {"parameterised", "9"},
      {"module", "40"},
      {"property-value", "donor 7/Donors/20/function"},
      {"put-object", "DonorsDonors5"},
      {"byref", "filled"},
      {"explicit", "set/e"},
      {"error", "error:Error:Donor not found:800a03e8"},
      {"stop", "error:QuorvaneStop:__quorvane_stop:800a03e8"},
      {"unknown", "error:Error:Object doesn't support this property or method: Nope:80020006"},
      {"bad-arg", "error:TypeError:Symbols and big integers cannot be passed to the host:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(CallText("scenario", c.scenario), c.expected) << c.scenario;
}

TEST_F(BridgeTest, HostCallsIntoPagesHaveThreeOutcomes) {
  Variant box(5);
  struct Case {
    const char* function;
    com::HRESULT hr;
    const char* resultOrError;
  };
  const Case cases[] = {
      {"noSuchFunction", com::DISP_E_UNKNOWNNAME, "no such function: noSuchFunction"},
      {"noisy", com::SCRIPT_E_RECORDED, "bad thing"},
      {"addTo", com::S_OK, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    box = Variant(5);
    Variant args[] = {Variant(3), Variant::ByRef(box)};
    Variant result;
    com::ExcepInfo ex;
    EXPECT_EQ(panel_->CallFunction(c.function, args, &result, &ex), c.hr);
    EXPECT_EQ(c.hr == com::S_OK ? result.ToDisplayString() : ex.description, c.resultOrError);
    EXPECT_EQ(box.ToInt32(), c.hr == com::S_OK ? 8 : 5) << "by-reference result read back";
  }
}

TEST_F(BridgeTest, StopUnwindsThePageScriptAndFailsTheCall) {
  Variant result;
  com::ExcepInfo ex;
  EXPECT_EQ(panel_->CallFunction("stopped", {}, &result, &ex), com::SCRIPT_E_RECORDED);
  EXPECT_EQ(ex.description, "__quorvane_stop");
  EXPECT_EQ(panel_->CallFunction("wasReached", {}, &result, &ex), com::S_OK);
  EXPECT_FALSE(result.ToBool()) << "the statement after the host call must not run";
}

TEST_F(BridgeTest, HostCallsIntoAPageBlockedInAHostCall) {
  // outer → Shell.Ask (host) → inner (page, while outer waits) → Donors.Foo (host again).
  int depth = 0;
  shell().onAsk = [&](const Variant& x) {
    ++depth;
    Variant args[] = {x};
    Variant inner;
    com::ExcepInfo ex;
    EXPECT_EQ(panel_->CallFunction("inner", args, &inner, &ex), com::S_OK) << ex.description;
    return Variant(inner.ToInt32() + 1);
  };
  EXPECT_EQ(CallText("outer", "3"), "3200");
  EXPECT_EQ(depth, 1);
  // The bridge is still in step afterwards.
  EXPECT_EQ(CallText("scenario", "module"), "40");
}

TEST_F(BridgeTest, APageCallingOnItsOwnIsCalledBackOnTheSameStack) {
  // The page starts the exchange from a timer of its own, while the host is idle in its loop.
  shell().onAsk = [&](const Variant& x) {
    Variant args[] = {x};
    Variant inner;
    EXPECT_EQ(panel_->CallFunction("inner", args, &inner, nullptr), com::S_OK);
    return Variant(inner.ToInt32() + 1);
  };
  CallText("later", "2");
  EXPECT_TRUE(RunUntil([&] { return panel_->Title() == "got 22"; }, 5000)) << panel_->Title();
}

TEST_F(BridgeTest, AScriptBetweenTwoCallsIsStillRunningUntilItReturns) {
  const std::uint64_t page = panel_->PageId();
  int asked = 0;
  shell().onAsk = [&](const Variant& x) {
    ++asked;
    return x;
  };
  // The page's load called the program; that run has ended.
  EXPECT_TRUE(RunUntil([&] { return !host_->ScriptTurnOpen(page); }, 5000));
  CallText("twoCalls", "");
  ASSERT_TRUE(RunUntil([&] { return asked == 1; }, 5000));
  // The program's loop turns while the script waits between its calls: the script still runs.
  RunUntil([] { return false; }, 150);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(host_->ScriptTurnOpen(page));
  ASSERT_TRUE(RunUntil([&] { return asked == 2; }, 5000));
  EXPECT_TRUE(RunUntil([&] { return !host_->ScriptTurnOpen(page); }, 5000)) << "the script's run never ended";
}

TEST_F(BridgeTest, AHostCallCrossingThePagesOwnCallLeavesBothAnswered) {
  // The page's timer calls the host while the host is busy elsewhere; the host then calls the
  // page before it has read that call. The host answers the page's call while the page serves
  // the host's, whose own host call comes back after that answer.
  shell().onAsk = [](const Variant& x) { return Variant(x.ToInt32() * 10); };
  CallText("later", "2");
  g_usleep(1000 * 1000);  // busy: the page's call waits on the socket meanwhile
  Variant args[] = {Variant(5)};
  Variant result;
  com::ExcepInfo ex;
  ASSERT_EQ(panel_->CallFunction("inner", args, &result, &ex), com::S_OK) << ex.description;
  EXPECT_EQ(result.ToInt32(), 51);
  ASSERT_TRUE(RunUntil([&] { return panel_->Title() == "got 20"; }, 5000))
      << "the page's own call never got its answer: " << panel_->Title();
  EXPECT_EQ(CallText("scenario", "module"), "40");
}

TEST_F(BridgeTest, AModalLoopInsideAPageCallKeepsPagesAlive) {
  // A host member called by one page runs a nested loop, as a dialog does; a timer meanwhile
  // calls the other page and the waiting page itself.
  WebPanel other(*host_, nullptr, 320, 200);
  Open(other, "file://" + folder_ + "/page.html");
  std::vector<std::string> seen;
  shell().onAsk = [&](const Variant& x) {
    struct Tick {
      std::vector<std::string>* seen;
      WebPanel* panels[2];
      int round = 0;
    } tick{&seen, {&other, panel_.get()}};
    guint timer = g_timeout_add(20, [](gpointer d) {
      auto* t = static_cast<Tick*>(d);
      Variant args[] = {Variant(t->round + 1)};
      Variant r;
      com::ExcepInfo ex;
      com::HRESULT hr = t->panels[t->round % 2]->CallFunction("inner", args, &r, &ex);
      t->seen->push_back(hr == com::S_OK ? r.ToDisplayString() : ex.description);
      return ++t->round < 4 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }, &tick);
    bool ended = RunUntil([&] { return seen.size() == 4; }, 5000);
    if (!ended) g_source_remove(timer);
    return x;
  };
  EXPECT_EQ(CallText("outer", "7"), "700");
  EXPECT_EQ(seen, (std::vector<std::string>{"11", "21", "31", "41"}));
}

TEST_F(BridgeTest, PagesWhoseCallsArriveTogetherBothKeepTheirBridge) {
  // Two pages call the host from timers of their own while the host is busy, so both calls
  // wait on their sockets for the same turn of the loop. The first call served calls into the
  // other page, and so reads that page's call ahead of the watch that was told of it: that
  // watch then finds nothing to read, which is no reason to drop the page's connection.
  WebPanel other(*host_, nullptr, 320, 200);
  Open(other, "file://" + folder_ + "/page.html");
  WebPanel* panels[] = {panel_.get(), &other};
  int asked = 0;
  shell().onAsk = [&](const Variant& x) {
    if (asked++ == 0) {
      Variant args[] = {Variant(5)};
      Variant r;
      com::ExcepInfo ex;
      EXPECT_EQ(panels[x.ToInt32() == 1 ? 1 : 0]->CallFunction("inner", args, &r, &ex), com::S_OK) << ex.description;
      EXPECT_EQ(r.ToInt32(), 51);
    }
    return Variant(x.ToInt32() * 10);
  };
  for (int i = 0; i < 2; ++i) {
    Variant args[] = {Variant(i + 1)};
    Variant r;
    ASSERT_EQ(panels[i]->CallFunction("soon", args, &r, nullptr), com::S_OK);
  }
  g_usleep(1000 * 1000);
  ASSERT_TRUE(RunUntil([&] { return panel_->Title() == "got 10" && other.Title() == "got 20"; }, 5000))
      << panel_->Title() << " / " << other.Title();
  EXPECT_EQ(asked, 2);
  RunUntil([] { return false; }, 200);
  // Both pages still answer the host, at once.
  for (WebPanel* panel : panels) {
    const auto start = std::chrono::steady_clock::now();
    Variant args[] = {Variant(2)};
    Variant r;
    com::ExcepInfo ex;
    EXPECT_EQ(panel->CallFunction("inner", args, &r, &ex), com::S_OK) << ex.description;
    EXPECT_EQ(r.ToInt32(), 21);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

// A web process as the host sees it, played by the test: it says what the extension says of a
// page and answers every call into its pages with its own name.
class StandInProcess {
 public:
  StandInProcess(const std::string& socket, std::string name) : name_(std::move(name)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << socket;
    reader_ = std::thread([this] {
      wire::Message m;
      while (wire::ReadMessage(fd_, m, -1)) {
        if (m.op != wire::Op::PageCall) continue;
        wire::Message r;
        r.op = wire::Op::PageReturn;
        r.nest = m.nest;
        r.frame = m.frame;
        r.value = wire::Value::Text(name_);
        Send(r);
      }
    });
  }
  ~StandInProcess() { End(); }

  void Say(wire::Op op, std::uint64_t page, std::uint64_t frame = 0, const std::string& uri = {}) {
    wire::Message m;
    m.op = op;
    m.page = page;
    m.frame = frame;
    m.flags = 1;  // the main frame
    m.text = uri;
    Send(m);
  }
  // The process ends.
  void End() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    reader_.join();
    ::close(fd_);
    fd_ = -1;
  }

 private:
  void Send(const wire::Message& m) {
    std::lock_guard<std::mutex> lock(writing_);
    wire::WriteMessage(fd_, m);
  }
  std::string name_;
  int fd_ = -1;
  std::mutex writing_;
  std::thread reader_;
};

TEST_F(BridgeTest, APageIsServedByTheProcessItCameIntoLastNotByOneItLeft) {
  // The page is created in one process, then again in another (as when its first process
  // ended and the view loaded it anew), while the process it left still has news of it.
  const std::uint64_t page = 990001;  // no view of this test has it
  const std::string own = "file://" + folder_ + "/page.html";
  StandInProcess first(host_->SocketPath(), "first"), second(host_->SocketPath(), "second");
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string answer;  // empty: the call fails at once
  };
  const Step steps[] = {
      {"created in the first", [&] { first.Say(wire::Op::Hello, page); first.Say(wire::Op::FrameReady, page, 71, own); }, "first"},
      {"created again in the second", [&] { second.Say(wire::Op::Hello, page); second.Say(wire::Op::FrameReady, page, 72, own); }, "second"},
      {"late news of a document from the first", [&] { first.Say(wire::Op::FrameReady, page, 73, own); }, "second"},
      {"late news of a frame from the first", [&] { first.Say(wire::Op::FrameLoaded, page, 74, own); }, "second"},
      {"the first ends", [&] { first.End(); }, "second"},
      {"the second ends", [&] { second.End(); }, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    RunUntil([] { return false; }, 300);
    const auto start = std::chrono::steady_clock::now();
    Variant result;
    com::ExcepInfo ex;
    const com::HRESULT hr = host_->CallPage(page, "whichProcess", {}, &result, &ex);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    if (s.answer.empty()) {
      EXPECT_EQ(hr, com::E_FAIL);
      EXPECT_EQ(ex.description, "The page's process has gone");
    } else {
      EXPECT_EQ(hr, com::S_OK) << ex.description;
      EXPECT_EQ(result.ToDisplayString(), s.answer);
    }
  }
}

TEST_F(BridgeTest, ACallThatFindsTheProcessEndedEndsThePageAtOnce) {
  // The process ends while the loop has not yet run, so neither the socket's watch nor the
  // view has told the host: the call is the first to learn it.
  const std::uint64_t page = 990002;  // no view of this test has it
  StandInProcess process(host_->SocketPath(), "only");
  process.Say(wire::Op::Hello, page);
  process.Say(wire::Op::FrameReady, page, 81, "file://" + folder_ + "/page.html");
  ASSERT_TRUE(host_->HasExternal(page, kLoadMs));
  process.End();

  Variant result;
  com::ExcepInfo ex;
  EXPECT_EQ(host_->CallPage(page, "whichProcess", {}, &result, &ex), com::E_FAIL);
  EXPECT_EQ(ex.description, "The page's process has gone");
  // Until the page introduces itself from a new process it has no bridge, and a wait for it
  // waits for that rather than answering from the process that ended.
  EXPECT_FALSE(host_->HasExternal(page, 0));
  ex = {};
  EXPECT_EQ(host_->CallPage(page, "whichProcess", {}, &result, &ex), com::E_FAIL);
  EXPECT_EQ(ex.description, "The page's process has gone");
}

TEST_F(BridgeTest, AWindowOpenedInsideAPageCallLoadsAndAnswersAtOnce) {
  // A long host member called by the page opens a progress window and reports into it while
  // the calling page still waits for its answer. The host waits for the window the way the
  // program's hosts do, peeking at its message queue and sleeping in between, never in the
  // main loop itself: the window's page must load and answer all the same, and soon.
  win::Desktop desktop;
  GlibEventLoop loop;
  desktop.SetEventLoop(&loop);
  std::vector<std::string> seen;
  shell().onAsk = [&](const Variant& x) {
    const auto start = std::chrono::steady_clock::now();
    WebPanel window(*host_, nullptr, 320, 200);
    window.SetExternal(external_.get());
    window.Navigate("file://" + folder_ + "/page.html");
    while (window.Title() != "own" && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      win::MSG msg;
      while (win::PeekMessage(msg, win::NullWindow, 0, 0, win::PM_REMOVE)) win::DispatchMessage(msg);
      win::Sleep(10);
    }
    seen.push_back(window.Title());
    Variant args[] = {Variant(4)};
    Variant r;
    com::ExcepInfo ex;
    const com::HRESULT hr = window.CallFunction("inner", args, &r, &ex);
    seen.push_back(hr == com::S_OK ? r.ToDisplayString() : ex.description);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    return x;
  };
  EXPECT_EQ(CallText("outer", "7"), "700");
  desktop.SetEventLoop(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"own", "41"}));
  // The calling page is still in step with the host afterwards.
  EXPECT_EQ(CallText("scenario", "module"), "40");
}

TEST_F(BridgeTest, ThePanelFollowsItsNavigationsInAndOutOfTheProgram) {
  TinyServer server(kProbePage);
  struct Step {
    std::string url;
    bool own;
  };
  const Step steps[] = {
      {server.Url(), false},
      {"file://" + folder_ + "/page.html", true},
      {server.Url(), false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.url);
    Open(*panel_, s.url);
    EXPECT_EQ(panel_->HasExternal(s.own ? kLoadMs : 200), s.own);
    Variant args[] = {Variant(2)};
    Variant result;
    com::ExcepInfo ex;
    EXPECT_EQ(panel_->CallFunction("inner", args, &result, &ex),
              s.own ? com::S_OK : com::DISP_E_UNKNOWNNAME) << ex.description;
    if (s.own) {
      EXPECT_EQ(result.ToInt32(), 21);
    }
  }
}

// The objects a page's scripts hold go when its document is replaced — by another page of the
// program or one from elsewhere — or its panel closes, not at the script engine's leisure; while
// the document stays they stay.
TEST_F(BridgeTest, APagesObjectsAreLetGoWhenItsDocumentGoes) {
  TinyServer server(kProbePage);
  const std::string own = "file://" + folder_ + "/page.html";
  const struct {
    const char* what;
    std::string next;  // empty: the panel closes
  } cases[] = {{"another page of the program", own}, {"a page from elsewhere", server.Url()}, {"the panel closes", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto panel = std::make_unique<WebPanel>(*host_, nullptr, 640, 400);
    Open(*panel, own);
    const int before = Donors::live;
    Variant args[] = {Variant(3)};
    Variant result;
    com::ExcepInfo ex;
    ASSERT_EQ(panel->CallFunction("keepDonors", args, &result, &ex), com::S_OK) << ex.description;
    EXPECT_EQ(Donors::live, before + 3);
    RunUntil([] { return false; }, 300);
    EXPECT_EQ(Donors::live, before + 3) << "the page's objects went while it still shows";
    if (c.next.empty()) panel.reset();
    else Open(*panel, c.next);
    RunUntil([&] { return Donors::live == before; }, 2000);
    EXPECT_EQ(Donors::live, before) << "the objects of the page before are still held";
  }
}

TEST_F(BridgeTest, APageThatAnswersTooLateFailsTheCallAndTheNextCallStillWorks) {
  BridgeHost impatient(BridgeHost::Options{BV_GTK_EXTENSION_DIR, folder_, 300});
  WebPanel panel(impatient, nullptr, 320, 200);
  ASSERT_NE(panel.PageId(), 0u);
  panel.SetExternal(external_.get());
  panel.Navigate("file://" + folder_ + "/page.html");
  ASSERT_TRUE(panel.WaitLoaded(kLoadMs)) << panel.LoadError();

  Variant args[] = {Variant(1000)};
  Variant result;
  com::ExcepInfo ex;
  EXPECT_EQ(panel.CallFunction("busy", args, &result, &ex), com::E_ABORT);
  EXPECT_EQ(ex.description, "The page did not answer in time");
  // The late answer to the abandoned call must not be taken for this one's.
  Variant two[] = {Variant(2)};
  ex = {};
  EXPECT_EQ(panel.CallFunction("inner", two, &result, &ex), com::E_ABORT)
      << "still busy with the first call";
  RunUntil([] { return false; }, 900);  // the page is free again
  EXPECT_EQ(panel.CallFunction("inner", two, &result, &ex), com::S_OK) << ex.description;
  EXPECT_EQ(result.ToInt32(), 21);
}

TEST_F(BridgeTest, APageWhoseProcessEndedIsLoadedAgainAndCallsMeanwhileFailAtOnce) {
  EXPECT_EQ(CallText("whole", "x"), "1:x");
  const std::vector<pid_t> processes = testing_support::WebProcessesOf(getpid());
  ASSERT_FALSE(processes.empty());
  for (pid_t pid : processes) ::kill(pid, SIGKILL);

  // A call now fails at once (or, should the page be back already, succeeds); it never waits
  // out the host's time-out for an answer.
  const auto start = std::chrono::steady_clock::now();
  Variant args[] = {Variant("y")};
  Variant result;
  com::ExcepInfo ex;
  const com::HRESULT hr = panel_->CallFunction("whole", args, &result, &ex);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  if (hr != com::S_OK) EXPECT_EQ(ex.description, "The page's process has gone");

  // The page comes back by itself, in a new process, with its external.
  ASSERT_TRUE(RunUntil([&] { return panel_->HasExternal(0); }, kLoadMs)) << "the page was not loaded again";
  ASSERT_TRUE(panel_->WaitLoaded(kLoadMs)) << panel_->LoadError();
  EXPECT_EQ(CallText("whole", "z"), "1:z");
  for (pid_t pid : processes) ::waitpid(pid, nullptr, WNOHANG);
  EXPECT_TRUE(RunUntil([&] { return panel_->Title() == "own"; }, kLoadMs)) << panel_->Title();
  EXPECT_EQ(CallText("scenario", "module"), "40");
}

TEST_F(BridgeTest, ResAddressesServeRegisteredResourcesWithTheBridge) {
  web::ResourceRegistry::Global().Register("gtktest", "page.html", kPage);
  Open(*panel_, "res://gtktest/PAGE.HTML");  // names match without regard to case
  EXPECT_TRUE(panel_->HasExternal(kLoadMs));
  EXPECT_EQ(CallText("scenario", "module"), "40");

  panel_->Navigate("res://gtktest/missing.html");
  EXPECT_FALSE(panel_->WaitLoaded(kLoadMs));
  EXPECT_NE(panel_->LoadError().find("No resource at res://gtktest/missing.html"),
            std::string::npos) << panel_->LoadError();
  web::ResourceRegistry::Global().RemoveLibrary("gtktest");
}

TEST_F(BridgeTest, OwnFramesOfAPageGetTheBridgeAndRemoteFramesDoNot) {
  const char kTries[] =
      "<script>try { window.external.Shell.Echo(FRAME); } catch (e) {}</script>";
  auto page = [&](const char* frame) {
    std::string s = kTries;
    s.replace(s.find("FRAME"), 5, std::string("'") + frame + "'");
    return s;
  };
  TinyServer remote(page("remote frame"));
  WriteFile(folder_ + "/child.html", page("own frame").c_str());
  WriteFile(folder_ + "/frames.html",
            ("<iframe src=\"child.html\"></iframe><iframe src=\"" + remote.Url() + "\"></iframe>" +
             page("top frame")).c_str());
  shell().echoes.clear();
  Open(*panel_, "file://" + folder_ + "/frames.html");
  std::sort(shell().echoes.begin(), shell().echoes.end());
  EXPECT_EQ(shell().echoes, (std::vector<std::string>{"own frame", "top frame"}));
  EXPECT_GE(remote.hits(), 1) << "the remote frame was never loaded";
}

TEST_F(BridgeTest, PageObjectsReachTheHostAsObjects) {
  ASSERT_EQ(CallText("lendObjects", ""), "lent");
  ASSERT_EQ(shell().kept.size(), 3u);
  const Variant& counter = shell().kept[0];
  const Variant& triple = shell().kept[1];
  EXPECT_EQ(com::Get(counter, "label").ToString(), "box");
  EXPECT_EQ(com::Call(counter, "add", 2, 3).ToInt32(), 5);
  EXPECT_EQ(com::Call(counter, "ADD", 1, 1).ToInt32(), 7) << "names as the page spells them";
  com::Put(counter, "label", "changed");
  EXPECT_EQ(com::Get(shell().kept[2], "label").ToString(), "changed") << "one object, twice lent";
  Variant four[] = {Variant(4)};
  EXPECT_EQ(com::InvokeChecked(triple.RawDispatch(), com::DISPID_VALUE, com::DISPATCH_METHOD, four)
                .ToInt32(),
            12);
  // Back in the page it is the page's own object again.
  Variant args[] = {counter};
  Variant result;
  EXPECT_EQ(panel_->CallFunction("same", args, &result, nullptr), com::S_OK);
  EXPECT_TRUE(result.ToBool());
  // Errors: a member the object lacks, and calling what is not a function.
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { com::Call(counter, "nope"); }, "Object doesn't support this property or method"},
      {[&] { com::InvokeChecked(counter.RawDispatch(), com::DISPID_VALUE, com::DISPATCH_METHOD, {}); },
       "The page object is not a function"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.description()).find(c.message), std::string::npos) << e.description();
    }
  }
  shell().kept.clear();  // released: the page forgets them
  EXPECT_EQ(CallText("scenario", "module"), "40") << "the bridge is in step after the releases";
}

TEST_F(BridgeTest, APageHandsBackItsExternalAsTheProgramsObject) {
  ASSERT_EQ(CallText("handBack", ""), "handed");
  ASSERT_EQ(shell().kept.size(), 2u);
  EXPECT_EQ(shell().kept[0].RawDispatch(), static_cast<com::IDispatch*>(external_.get()));
  EXPECT_TRUE(shell().kept[1].IsNull());
  shell().kept.clear();
}

TEST_F(BridgeTest, OnlyTheProgramsOwnPagesGetTheBridge) {
  TinyServer server(kProbePage);
  std::string elsewhere = MakeFolder();
  const std::string evil = folder_ + "-evil";  // a sibling whose name starts like ours
  ASSERT_EQ(mkdir(evil.c_str(), 0700), 0);
  for (const std::string& dir : {folder_, elsewhere, evil}) WriteFile(dir + "/probe.html", kProbePage);
  struct Case {
    std::string url;
    bool own;
  };
  const Case cases[] = {
      {"file://" + folder_ + "/probe.html", true},
      {server.Url(), false},
      {"file://" + elsewhere + "/probe.html", false},
      {"file://" + evil + "/probe.html", false},
      {"file://" + folder_ + "/../" + elsewhere.substr(5) + "/probe.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WebPanel panel(*host_, nullptr, 320, 200);
    Open(panel, c.url);
    // The title reaches the host after the load has finished.
    RunUntil([&] { return !panel.Title().empty(); }, 2000);
    EXPECT_EQ(panel.Title(), c.own ? "bridge" : "none");
    EXPECT_EQ(panel.HasExternal(c.own ? kLoadMs : 200), c.own);
    Variant result;
    com::ExcepInfo ex;
    // The host cannot call into a page that has no bridge either.
    EXPECT_EQ(panel.CallFunction("hello", {}, &result, &ex),
              c.own ? com::S_OK : com::DISP_E_UNKNOWNNAME);
  }
  std::filesystem::remove_all(elsewhere);
  std::filesystem::remove_all(evil);
}

// A drop-down list narrower than its longest entry keeps the text in its box: the page gains no
// sideways scrolling (a dialog with such a list opened scrolled off its left edge).
TEST_F(BridgeTest, ANarrowListsLongEntryDoesNotWidenThePage) {
  WriteFile(folder_ + "/narrow.html", R"HTML(<!doctype html><html><head><script>
function widths() { return document.documentElement.scrollWidth + '/' + document.documentElement.clientWidth; }
</script></head><body style="margin:0"><div style="display:grid;grid-template-columns:6em minmax(0,1fr)">
<label>Level</label><select style="width:100%;box-sizing:border-box"><option>(the program has no levels, none at all, not one)</option></select>
</div></body></html>)HTML");
  WebPanel panel(*host_, nullptr, 200, 120);
  Open(panel, "file://" + folder_ + "/narrow.html");
  Variant result;
  com::ExcepInfo ex;
  ASSERT_EQ(panel.CallFunction("widths", {}, &result, &ex), com::S_OK) << ex.description;
  const std::string text = result.ToDisplayString();
  const auto slash = text.find('/');
  ASSERT_NE(slash, std::string::npos) << text;
  EXPECT_EQ(text.substr(0, slash), text.substr(slash + 1)) << "scroll width / client width";
}

// The demonstration program runs every action of its left page (one of them a modal dialog
// while the right page ticks) and its own (keys, Ctrl+P printing, a context menu) and saves
// its window; the picture and the printed PDF are kept as artefacts.
TEST(DemoTest, RunsEveryActionAndLeavesAScreenshot) {
  const std::string path = std::string(BV_GTK_ARTEFACTS) + "/bridge-demo.png";
  std::remove(path.c_str());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(BV_GTK_DEMO, BV_GTK_DEMO, "--screenshot", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  guint watch = g_child_watch_add(pid, [](GPid, gint st, gpointer d) { *static_cast<int*>(d) = st; },
                                  &status);
  bool ended = RunUntil([&] { return status != -1; }, 30000);
  if (!ended) {
    g_source_remove(watch);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the demo did not finish within 30 s";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "demo actions failed (or the demo could not start)";

  GdkPixbuf* shot = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(shot, nullptr) << path;
  EXPECT_EQ(gdk_pixbuf_get_width(shot), 960);
  // Both pages painted: the left page's paper colour and the right page's blue.
  const guchar* px = gdk_pixbuf_get_pixels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot), n = gdk_pixbuf_get_n_channels(shot);
  auto at = [&](int x, int y) { return px + y * stride + x * n; };
  const struct { int x, y; guchar r, g, b; } spots[] = {
      {300, 480, 0xf4, 0xf1, 0xea},
      {800, 480, 0x2a, 0x6f, 0x97},
  };
  for (const auto& s : spots) {
    const guchar* p = at(s.x, s.y);
    EXPECT_NEAR(p[0], s.r, 8) << s.x;
    EXPECT_NEAR(p[1], s.g, 8) << s.x;
    EXPECT_NEAR(p[2], s.b, 8) << s.x;
  }
  g_object_unref(shot);
  std::printf("screenshot: %s\n", path.c_str());
  const std::string pdf = std::string(BV_GTK_ARTEFACTS) + "/bridge-demo.pdf";
  EXPECT_TRUE(IsPdf(pdf)) << pdf;
}

}  // namespace
}  // namespace gtk::testing
