// Page-hosted controls: a control's life through the fake site and through the element's
// site object as the page library lends it.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "fixture.h"
#include "web/fake_control_site.h"
#include "web/headless_control.h"
#include "win/window.h"
#include "win/desktop.h"

namespace web {
namespace {

// A control as later ones are written: its members, a parameter, an event with a
// by-reference argument.
class AskControl final : public PageControl {
 public:
  // The table is a function-local static, built on the first call and then shared by the instances
  // of this class. Inherit brings in the members that PageControl declares, which is how tests can
  // call AttachPageElement and DetachPageElement by name on an AskControl.
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<AskControl>("AskControl")
        .Method("Ask", &AskControl::Ask, 1)
        .Get("Caption", &AskControl::Caption, 2)
        .Inherit(PageControl::Members())
        .Done();
    return table;
  }
  // Fires Question(text, answer) and answers what the page left in `answer`.
  Variant Ask(const std::string& text) {
    // "none" is what the caller gets back when neither the page nor a sink writes an answer.
    // com::Ref hands out this local by reference, so what a handler stores in it is what the
    // return statement reads.
    Variant answer = "none";
    Fire("Question", text, com::Ref(answer));
    return answer;
  }
  std::string Caption() { return Param("caption", "(no caption)"); }
  int attaches = 0, detaches = 0;

 protected:
  void OnAttach() override {
    ++attaches;
    // One patch goes out per attach, so the tests expect exactly one in the site afterwards.
    // JsonString supplies the quotes and the escapes: the caption Say "hi" is sent as {"text":"Say
    // \"hi\""}.
    SendPatch("{\"text\":" + JsonString(Caption()) + "}");
  }
  void OnDetach() override { ++detaches; }
};

TEST(PageControlTest, LifeCycleThroughTheFakeSite) {
  com::ClassRegistry registry;
  registry.RegisterClass<AskControl>("Test.AskControl.1", com::MakeGuid("5C1B0E7A-1111-4D22-9C33-0A0B0C0D0E01"));
  com::ComPtr<com::IUnknown> unk;
  // ProgIDs are found without regard to case.
  ASSERT_EQ(registry.CreateInstance("test.askcontrol.1", unk), com::S_OK);
  // Registered as Test.AskControl.1, the class is asked for here without its version suffix and in
  // capitals. The cast below relies on this name leading to an AskControl. The raw pointer owns
  // nothing, so disp has to stay alive while it is used.
  com::ComPtr<com::IDispatch> disp = registry.CreateObject("TEST.ASKCONTROL");
  auto* control = static_cast<AskControl*>(disp.get());

  FakeControlSite site;
  // args[0] is the text, and args[1] refers to the answer variable inside Ask. Writing through
  // Deref() reaches that variable, so asking "tea" returns "yes to tea".
  site.On("Question", [](std::span<Variant> args) {
    args[1].Deref() = "yes to " + args[0].ToString();
    return true;
  });
  site.Load(*control, "Ask1", {{"Caption", "Say \"hi\""}});
  EXPECT_EQ(control->attaches, 1);
  ASSERT_EQ(site.patches.size(), 1u);
  EXPECT_EQ(site.patches[0], R"({"text":"Say \"hi\""})");
  // Members by name, parameters without regard to case.
  EXPECT_EQ(com::Get(disp, "caption").ToString(), "Say \"hi\"");
  EXPECT_EQ(com::Call(disp, "ASK", "tea").ToString(), "yes to tea");
  ASSERT_EQ(site.events.size(), 1u);
  EXPECT_EQ(site.events[0].name, "Question");
  // The recorded event shows the answer after the handler ran, not the "none" that Ask passed in.
  EXPECT_EQ(site.events[0].args[1].ToString(), "yes to tea");

  // The page unloads: events reach nobody, the argument keeps the control's value.
  site.Unload();
  EXPECT_EQ(control->detaches, 1);
  EXPECT_FALSE(control->Attached());
  EXPECT_EQ(com::Call(disp, "Ask", "coffee").ToString(), "none");
  EXPECT_EQ(site.events.size(), 1u);
  control->Detach();  // a second detach changes nothing
  EXPECT_EQ(control->detaches, 1);
}

TEST(PageControlTest, AnEventNobodyHandlesAnswersFalse) {
  com::ComPtr<AskControl> control = com::MakeObject<AskControl>();
  FakeControlSite site;
  site.Load(*control, "Ask1");
  // This site has no handler for Question, so the initial "none" comes back. Load was given no
  // parameters either, so Caption falls back to its default text.
  EXPECT_EQ(com::Call(control, "Ask", "x").ToString(), "none");
  EXPECT_EQ(com::Get(control, "Caption").ToString(), "(no caption)");
  site.Unload();
}

// A listener in the program's own code: it hears Question after the page, with the page's answer.
class QuestionSink final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<QuestionSink>("QuestionSink")
        .Method("Question", &QuestionSink::Question)
        .Done();
    return table;
  }
  // Taking the answer as Variant& lets the sink write into the argument that Ask passed by
  // reference.
  void Question(const std::string& text, Variant& answer) {
    // The answer is noted before it is overruled, so heard shows what the sink was given: for "b"
    // it holds "b/page" although Ask returns "sink says no".
    heard.push_back(text + "/" + answer.ToString());
    if (overrule) answer = "sink says no";
  }
  std::vector<std::string> heard;
  bool overrule = false;
};

TEST(PageControlTest, AdvisedSinksHearEveryEventAfterThePageAttachedOrNot) {
  com::ComPtr<AskControl> control = com::MakeObject<AskControl>();
  auto sink = com::MakeObject<QuestionSink>();
  // Advise fills in the cookie, and Unadvise below needs the same value to end this connection.
  std::uint32_t cookie = 0;
  ASSERT_EQ(control->EventSinks().Advise(sink.get(), cookie), com::S_OK);

  // Detached: only the sink hears it.
  EXPECT_EQ(com::Call(control, "Ask", "a").ToString(), "none");
  // Attached: the page answers first, the sink sees that answer and may change it.
  FakeControlSite site;
  site.On("Question", [](std::span<Variant> args) { args[1].Deref() = "page"; return true; });
  site.Load(*control, "Ask1");
  // Switched on after the detached call, so that call still returns "none" while the next one is
  // changed by the sink.
  sink->overrule = true;
  EXPECT_EQ(com::Call(control, "Ask", "b").ToString(), "sink says no");
  EXPECT_EQ(sink->heard, (std::vector<std::string>{"a/none", "b/page"}));

  ASSERT_EQ(control->EventSinks().Unadvise(cookie), com::S_OK);
  sink->overrule = false;
  EXPECT_EQ(com::Call(control, "Ask", "c").ToString(), "page");
  // The count stays at the two entries from "a" and "b", which shows that the third question no
  // longer reached the sink.
  EXPECT_EQ(sink->heard.size(), 2u);
  site.Unload();
}

// The element's site object as the page library lends it: patch, fire, rect, pointer.
class ElementSite final : public com::Object {
 public:
  // Callers reach these methods by the names given here, not by the C++ names: FireIt answers to
  // "fire".
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ElementSite>("ElementSite")
        .Method("patch", &ElementSite::Patch)
        .Method("fire", &ElementSite::FireIt)
        .Method("rect", &ElementSite::Rect)
        .Method("pointer", &ElementSite::Pointer)
        .Done();
    return table;
  }
  void Patch(const std::string& json) {
    if (gone) throw com::ComError(com::E_FAIL, {}, "The page object was released");
    patches.push_back(json);
  }
  // fire(name, text, answer): the page's Ask1_Question(text, answer) sets answer.value.
  bool FireIt(const std::string& name, const Variant& text, Variant& answer) {
    // The throw comes before anything is recorded or written, so a call on a released page leaves
    // fired and answer as they were.
    if (gone) throw com::ComError(com::E_FAIL, {}, "The page object was released");
    fired.push_back(name + ":" + text.ToString());
    // Declining comes after the recording but before the answer is written, so the attempt shows
    // in fired while the caller's "none" survives.
    if (!handles) return false;
    answer = "page says " + text.ToString();
    return true;
  }
  // Edges in the order left, top, right, bottom, so this rectangle is 100 wide and 25 high.
  Variant Rect() { return Variant(com::SafeArray::FromVector({10, 20, 110, 45})); }
  Variant Pointer() { return Variant(com::SafeArray::FromVector({33, 44})); }
  std::vector<std::string> patches, fired;
  bool handles = true, gone = false;
};

TEST(PageControlTest, BindingThroughTheElementsSiteObject) {
  com::ComPtr<AskControl> control = com::MakeObject<AskControl>();
  com::ComPtr<ElementSite> element = com::MakeObject<ElementSite>();
  // A flat list in which a name is followed by its value. The third entry has no partner;
  // attaching still succeeds, and Caption reads "Question time" from the first pair.
  com::SafeArray params = com::SafeArray::FromVector({"caption", "Question time", "ignored-odd"});
  com::Call(control, "AttachPageElement", element, "Ask1", Variant(std::move(params)));
  ASSERT_TRUE(control->Attached());
  EXPECT_EQ(control->ElementId(), "Ask1");
  EXPECT_EQ(com::Get(control, "Caption").ToString(), "Question time");
  ASSERT_EQ(element->patches.size(), 1u);
  EXPECT_EQ(com::Call(control, "Ask", "why").ToString(), "page says why");
  EXPECT_EQ(element->fired, std::vector<std::string>{"Question:why"});
  element->handles = false;
  EXPECT_EQ(com::Call(control, "Ask", "how").ToString(), "none");

  // The page went away without telling: the control keeps working and raises nothing.
  element->gone = true;
  // FireIt throws E_FAIL here. The control has to absorb that, so Ask ends with its initial
  // "none".
  EXPECT_EQ(com::Call(control, "Ask", "when").ToString(), "none");
  com::Call(control, "DetachPageElement");
  // One detach in total, whether the failed event or the explicit call ended the binding; OnDetach
  // must not run for both.
  EXPECT_EQ(control->detaches, 1);
}

TEST(PageControlTest, TheElementsRectangleIsPlacedThroughThePagesWindow) {
  // The desktop comes before the window class and the window that depend on it, and as the first
  // local it is destroyed last.
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  win::WNDCLASS wc;
  wc.lpszClassName = "PageWindowTest";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  // A WS_POPUP window without border or caption styles has its client area starting at its own
  // corner, here (300, 200).
  const win::HWND page = win::CreateWindowEx(0, "PageWindowTest", "", win::WS_POPUP | win::WS_VISIBLE, 300, 200, 400,
                                             300, win::NullWindow);
  com::ComPtr<ElementSite> element = com::MakeObject<ElementSite>();
  DispatchControlSite site(element);
  // Without a resolver the page's coordinates stand; with one, the page's window places them.
  EXPECT_EQ(site.ElementRect(), (win::RECT{10, 20, 110, 45}));
  com::IDispatch* asked = nullptr;
  // The resolver outlives this statement and holds asked and page by reference, so it must be
  // replaced or cleared before those locals go out of scope.
  SetPageWindowResolver([&](com::IDispatch* s) {
    asked = s;
    return page;
  });
  // The window's corner is added to both corners of the rectangle: 10 + 300 = 310, 20 + 200 = 220,
  // 110 + 300 = 410 and 45 + 200 = 245.
  EXPECT_EQ(site.ElementRect(), (win::RECT{310, 220, 410, 245}));
  EXPECT_EQ(asked, static_cast<com::IDispatch*>(element.get()));
  SetPageWindowResolver([](com::IDispatch*) { return win::NullWindow; });  // a page of no known window
  EXPECT_EQ(site.ElementRect(), (win::RECT{10, 20, 110, 45}));
  SetPageWindowResolver(nullptr);
}

TEST(PageControlTest, AttachRefusesBadArguments) {
  com::ComPtr<AskControl> control = com::MakeObject<AskControl>();
  EXPECT_THROW(com::Call(control, "AttachPageElement", Variant::Nothing(), "x", Variant()), com::ComError);
  com::ComPtr<ElementSite> element = com::MakeObject<ElementSite>();
  // The element is a good one this time, so the refusal is due to the 5 standing where the
  // parameter array belongs.
  EXPECT_THROW(com::Call(control, "AttachPageElement", element, "x", 5), com::ComError);
  // The same control took both refused calls, so this one check shows that neither left it bound.
  EXPECT_FALSE(control->Attached());
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the fixture-based test cannot be
// part of PageControlTest.
class HeadlessControlTest : public test::HeadlessTest {};

TEST_F(HeadlessControlTest, AControlOnAHeadlessPageReachesItsFunctionsUntilThePageGoes) {
  std::vector<std::string> asked;
  // The function's name joins the element id and the event name with an underscore: Ask1 and
  // Question. SetRef(1, ...) writes the second argument, the answer; the function's own return
  // value stays empty and is not what Ask reports.
  engine.RegisterPage("res://test.dll/ask", {
      .functions = {{"Ask1_Question", [&](PageCall& c) {
        asked.push_back(c.Arg(0).ToString());
        c.SetRef(1, "the page says yes to " + c.Arg(0).ToString());
        return Variant();
      }}},
      .elements = {{.id = "Ask1", .properties = {{"left", 10}, {"top", 20}, {"width", 100}, {"height", 30}}}}});
  engine.RegisterPage("res://test.dll/other", {});
  ComPtr<IWebBrowser2> b = Create("res://test.dll/ask");
  HeadlessBrowser& browser = Headless(b);
  ASSERT_NE(browser.Page(), nullptr);
  com::ComPtr<AskControl> control = com::MakeObject<AskControl>();
  auto site = HeadlessControlSite::Bind(*browser.Page(), *control, "Ask1", {{"caption", "Tea?"}});
  ASSERT_EQ(site->patches.size(), 1u);
  // Besides being recorded by the site, the patch reaches the page as the element's bvPatch value.
  EXPECT_EQ(browser.Page()->ElementById("Ask1")->Value("bvPatch").ToString(), R"({"text":"Tea?"})");
  // The page describes the element by position and size, the site by edges: 10 + 100 = 110 on the
  // right and 20 + 30 = 50 at the bottom.
  EXPECT_EQ(site->ElementRect(), (win::RECT{10, 20, 110, 50}));
  EXPECT_EQ(com::Call(control, "Ask", "tea").ToString(), "the page says yes to tea");
  EXPECT_EQ(asked, std::vector<std::string>{"tea"});

  // The page goes: the next event detaches the control and reaches nothing.
  ASSERT_EQ(Navigate(b, "res://test.dll/other"), com::S_OK);
  engine.Turn(2);
  EXPECT_TRUE(site->PageGone() || browser.Page()->Location() != "res://test.dll/ask");
  EXPECT_EQ(com::Call(control, "Ask", "coffee").ToString(), "none");
  EXPECT_FALSE(control->Attached());
  EXPECT_EQ(asked.size(), 1u);
}

TEST(PageControlTest, JsonStringsEscapeWhatJsonNeeds) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", R"("plain")"}, {"a\"b", R"("a\"b")"}, {"back\\slash", R"("back\\slash")"},
      {"line\nnext\ttab", R"("line\nnext\ttab")"}, {std::string("\x01", 1), R"("\u0001")"},
      {"Grüße", "\"Grüße\""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(JsonString(in), out) << in;
}

}  // namespace
}  // namespace web
