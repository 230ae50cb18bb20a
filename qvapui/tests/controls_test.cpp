// The list view, report view and widget panel as page controls: items while bound, the
// stock properties, the placeholder, and the widget page's height and window.external.
#include <gtest/gtest.h>

#include "Listview.h"
#include "WidgetPanel.h"
#include "com/late.h"
#include "fixture.h"
#include "web/fake_control_site.h"
#include "web/headless.h"
#include "web/headless_dom.h"

namespace qvapui::test {
namespace {

using com::Variant;

TEST_F(ControlTest, ListViewInsertsByPositionWhileOnItsPage) {
  auto lv = com::ClassRegistry::Instance().CreateObject("Quorvane.Listview");
  auto& list = *static_cast<Listview*>(lv.get());
  EXPECT_EQ(com::Call(lv, "InsertItem", 0, "early").ToInt32(), -1);  // no element yet
  EXPECT_EQ(com::Get(lv, "Window").ToInt32(), 0);
  web::FakeControlSite site;
  site.Load(list, "LV1");
  EXPECT_EQ(com::Get(lv, "Window").ToInt32(), static_cast<std::int32_t>(win::HandleValue(page)));
  struct Case {
    int position;
    Variant text;
    int index;
  };
  const Case cases[] = {{0, "b", 0}, {0, "a", 0}, {9, "z", 2}, {1, Variant::Missing(), 1}, {-1, "neg", -1}};
  for (const Case& c : cases) {
    Variant args[2] = {c.position, c.text};
    EXPECT_EQ(com::InvokeByName(lv.get(), "InsertItem", com::DISPATCH_METHOD, args).ToInt32(), c.index);
  }
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "", "b", "z"}));
  EXPECT_EQ(site.patches.back(), R"({"insert":1,"text":""})");
  site.Unload();
  EXPECT_TRUE(list.Items().empty());
}

TEST_F(ControlTest, StockPropertiesReadBackAndMarkTheControlDirty) {
  auto rv = com::ClassRegistry::Instance().CreateObject("qvapui.reportview");
  auto& report = *static_cast<Reportview*>(rv.get());
  web::FakeControlSite site;
  site.Load(report, "RV1");
  ASSERT_EQ(site.patches.size(), 1u);
  EXPECT_EQ(site.patches[0], R"({"placeholder":"ATL 3.0 : Reportview"})");
  struct Case {
    const char* name;
    Variant value;
    Variant back;
  };
  const Case cases[] = {
      {"BackColor", 0x00FF8000, std::uint32_t{0x00FF8000}}, {"Caption", "Totals", "Totals"},
      {"Enabled", 1, true}, {"Appearance", 1, std::int16_t{1}}, {"BorderWidth", 3, 3},
      {"Text", Variant::Null(), ""},
  };
  for (const Case& c : cases) {
    report.ClearDirty();
    com::Put(rv, c.name, c.value);
    EXPECT_TRUE(report.IsDirty()) << c.name;
    Variant got = com::Get(rv, c.name);
    EXPECT_EQ(got.vt(), c.back.vt()) << c.name;
    EXPECT_EQ(got.ToString(), c.back.ToString()) << c.name;
  }
  // Every change redraws the same placeholder.
  EXPECT_EQ(site.patches.size(), 1 + std::size(cases));
  EXPECT_EQ(site.patches.back(), site.patches.front());
  EXPECT_THROW(com::Put(rv, "Window", 5), com::ComError);
}

TEST_F(ControlTest, TheStreamFormKeepsEveryPropertyButTheWindow) {
  auto lv = com::ClassRegistry::Instance().CreateObject("QUORVANE.Listview.1");
  auto& list = *static_cast<Listview*>(lv.get());
  com::Put(lv, "BackColor", 0x00ABCDEF);
  com::Put(lv, "Caption", "Grüße");
  com::Put(lv, "Valid", true);
  com::Put(lv, "Appearance", 2);
  com::Put(lv, "MousePointer", 11);
  const std::string stream = list.Save(true);
  EXPECT_FALSE(list.IsDirty());
  // Version, extent, then the first entry (Appearance, a short) as the platform writes them.
  EXPECT_EQ(stream.substr(0, 16), std::string("\x00\x03\x00\x00\xD8\x13\x00\x00\xD8\x13\x00\x00\x02\x00\x02\x00", 16));

  auto copy = com::ClassRegistry::Instance().CreateObject("QUORVANE.Listview.1");
  auto& other = *static_cast<Listview*>(copy.get());
  com::Put(copy, "Text", "dirty");
  EXPECT_EQ(other.Load(stream), com::S_OK);
  EXPECT_FALSE(other.IsDirty());
  for (const char* name : {"BackColor", "Caption", "Valid", "Appearance", "MousePointer", "Text", "Enabled"})
    EXPECT_EQ(com::Get(copy, name).ToString(), com::Get(lv, name).ToString()) << name;

  std::string newer = stream;
  newer[1] = 0x04;  // version 0x0400
  EXPECT_EQ(other.Load(newer), com::E_FAIL);
  EXPECT_EQ(other.Load(stream.substr(0, stream.size() - 1)), com::E_FAIL);
}

class WidgetPanelTest : public ControlTest {
 protected:
  static com::ComPtr<com::IDispatch> ScriptOf(web::HeadlessBrowser& browser) {
    com::ComPtr<com::IDispatch> script;
    browser.Page()->GetScript(script);
    return script;
  }
  web::HeadlessEngine engine;
};

// window.external for the widget page.
class Handler final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Handler>("WidgetHandler").Method("Hello", &Handler::Hello).Done();
    return table;
  }
  std::string Hello() { return "hi"; }
};

TEST_F(WidgetPanelTest, TheWidgetPageReportsItsHeightAndSeesTheHandler) {
  std::string seenExternal;
  engine.RegisterPage("res://widgets.dll/clock", {
      .functions = {{"GetWidgetHeight", [](web::PageCall& c) { c.SetRef(0, 120); return Variant(); }},
                    {"AskHost", [&](web::PageCall& c) {
                       seenExternal = c.HasExternal() ? com::Call(c.External(), "Hello").ToString() : "none";
                       return Variant();
                     }}}});
  engine.RegisterPage("res://widgets.dll/plain", {});
  auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  EXPECT_EQ(com::Get(wp, "Content").ToString(), "");
  EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), 50);
  com::ComPtr<Handler> handler = com::MakeObject<Handler>();
  com::PutRef(wp, "ExternalHandler", handler);

  web::FakeControlSite site;
  site.rect = {120, 140, 420, 240};
  site.Load(panel, "W1");
  com::Put(wp, "Content", "res://widgets.dll/clock");
  engine.Turn(2);
  ASSERT_TRUE(panel.Browser());
  win::RECT r;
  win::GetWindowRect(panel.PanelWindow(), r);
  EXPECT_EQ(r.Width(), 300);
  EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), 120);

  // A second assignment reads back but the page stays.
  com::Put(wp, "Content", "res://widgets.dll/plain");
  engine.Turn(2);
  EXPECT_EQ(com::Get(wp, "Content").ToString(), "res://widgets.dll/plain");
  EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), 120);

  auto* browser = static_cast<web::HeadlessBrowser*>(panel.Browser().get());
  EXPECT_EQ(browser->HostFlags(), 0x8Du);
  com::Call(ScriptOf(*browser), "AskHost");
  EXPECT_EQ(seenExternal, "hi");
  site.Unload();
  EXPECT_FALSE(panel.Browser());
  EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), 50);
}

TEST_F(WidgetPanelTest, AHandlerItsOwnerLetGoIsNoLongerTheWidgetsExternal) {
  std::string seenExternal;
  engine.RegisterPage("res://widgets.dll/ask", {
      .functions = {{"AskHost", [&](web::PageCall& c) {
        seenExternal = c.HasExternal() ? com::Call(c.External(), "Hello").ToString() : "none";
        return Variant();
      }}}});
  auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  com::ComPtr<Handler> handler = com::MakeObject<Handler>();
  com::PutRef(wp, "ExternalHandler", handler);
  EXPECT_EQ(handler->RefCount(), 1u);  // the panel does not own it
  handler = nullptr;
  EXPECT_FALSE(panel.ExternalHandler());
  web::FakeControlSite site;
  site.rect = {120, 140, 420, 240};
  site.Load(panel, "W1");
  com::Put(wp, "Content", "res://widgets.dll/ask");
  engine.Turn(2);
  ASSERT_TRUE(panel.Browser());
  com::Call(ScriptOf(*static_cast<web::HeadlessBrowser*>(panel.Browser().get())), "AskHost");
  EXPECT_EQ(seenExternal, "none");
  site.Unload();
}

TEST_F(WidgetPanelTest, MshtmlContentIsADocumentOfItsOwn) {
  auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  web::FakeControlSite site;
  site.rect = {120, 140, 420, 240};
  site.Load(panel, "W1");
  com::Put(wp, "Content", "MSHTML:<b>Total gifts: 12</b>");
  ASSERT_TRUE(panel.Browser());
  com::ComPtr<com::IDispatch> doc;
  panel.Browser()->GetDocument(doc);
  auto html = doc.As<web::IHTMLDocument2>();
  ASSERT_TRUE(html);
  com::ComPtr<com::IDispatch> body;
  html->GetBody(body);
  EXPECT_EQ(com::Get(body, "innerHTML").ToString(), "<b>Total gifts: 12</b>");
  EXPECT_EQ(com::Get(wp, "Content").ToString(), "MSHTML:<b>Total gifts: 12</b>");
  site.Unload();
}

TEST_F(WidgetPanelTest, ContentBeforeThePanelIsPlacedShowsNothing) {
  engine.RegisterPage("res://widgets.dll/clock", {
      .functions = {{"GetWidgetHeight", [](web::PageCall& c) { c.SetRef(0, 120); return Variant(); }}}});
  auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  com::Put(wp, "Content", "res://widgets.dll/clock");
  web::FakeControlSite site;
  site.rect = {120, 140, 420, 240};
  site.Load(panel, "W1");
  engine.Turn(2);
  EXPECT_FALSE(panel.Browser());
  EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), 50);
  site.Unload();
}

}  // namespace
}  // namespace qvapui::test
