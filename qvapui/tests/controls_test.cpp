// The list view, report view and widget panel as page controls: items while bound, the
// stock properties, the placeholder, and the widget page's height and window.external.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "Flatmenu.h"
#include "Listview.h"
#include "Pages.h"
#include "StockObjects.h"
#include "WidgetPanel.h"
#include "web/resources.h"
#include "com/late.h"
#include "fixture.h"
#include "web/fake_control_site.h"
#include "web/headless.h"
#include "web/headless_dom.h"

namespace qvapui::test {
namespace {

using com::Variant;

// The library serves six classes, each by its versioned and its version-independent ProgID
// and by CLSID; the two buttons its type library declares cannot be made. Nothing registers
// them, so activation answers as it does for any class without keys.
TEST(LibraryClasses, TheSixClassesAreServedAndTheDeclaredButtonsAreNot) {
  RegisterLibraryOnce();
  com::ClassRegistry& r = com::ClassRegistry::Instance();
  const char* served[] = {"QUORVANE.Flatmenu.1", "QUORVANE.Flatmenu", "QUORVANE.Listview.1", "QUORVANE.Listview",
                          "Qvapui.Reportview.1", "Qvapui.Reportview", "QUORVANE.WidgetPanel.1", "QUORVANE.WidgetPanel",
                          "QUORVANE.ClassExtender.1", "QUORVANE.ClassExtender", "Qvapui.Wrapper.1", "Qvapui.Wrapper",
                          "{74039047-D111-4ABD-9A86-982A6C78821B}", "{1C809067-2D08-4B9D-9772-612404BE049F}"};
  for (const char* name : served) {
    com::ComPtr<com::IUnknown> made;
    EXPECT_EQ(r.CreateInstance(name, made), com::S_OK) << name;
  }
  const char* declaredOnly[] = {"{A2D98C24-7279-4DB7-846F-5C6D566FE4EC}", "{77B2BFDC-524E-4E68-A650-8C99F673FFD5}",
                                "QUORVANE.Button.1", "QUORVANE.Flatbutton"};
  for (const char* name : declaredOnly) {
    com::ComPtr<com::IUnknown> made;
    EXPECT_EQ(r.CreateInstance(name, made), com::REGDB_E_CLASSNOTREG) << name;
    EXPECT_FALSE(made) << name;
    EXPECT_FALSE(r.IsRegistered(name)) << name;
  }
}

// Each class of the class table answers by its CLSID under its versioned ProgID, and its
// version-independent ProgID leads to the same CLSID; registering the library a second time
// leaves the same single set.
TEST(LibraryClasses, EachClsidKeepsItsProgIdsThroughASecondRegistration) {
  const struct {
    const char* clsid;
    const char* progId;
    const char* independent;
  } table[] = {
      {"{74039047-D111-4ABD-9A86-982A6C78821B}", "QUORVANE.Flatmenu.1", "QUORVANE.Flatmenu"},
      {"{0BB61E47-CD52-47D4-AEC3-C79F6C017748}", "QUORVANE.Listview.1", "QUORVANE.Listview"},
      {"{A690BF33-1CDE-40D5-B677-FE4475494B85}", "Qvapui.Reportview.1", "Qvapui.Reportview"},
      {"{B3717845-492B-4EDA-9E19-1B7990C97EA1}", "QUORVANE.WidgetPanel.1", "QUORVANE.WidgetPanel"},
      {"{63475EAD-CBAA-4D65-A649-44757D34B668}", "QUORVANE.ClassExtender.1", "QUORVANE.ClassExtender"},
      {"{1C809067-2D08-4B9D-9772-612404BE049F}", "Qvapui.Wrapper.1", "Qvapui.Wrapper"},
  };
  com::ClassRegistry registry;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "registered again" : "registered once");
    RegisterQvapuiClasses(registry);
    for (const auto& c : table) {
      com::CLSID clsid{};
      ASSERT_EQ(registry.CLSIDFromString(c.clsid, clsid), com::S_OK) << c.clsid;
      EXPECT_EQ(registry.ProgIDFromCLSID(clsid), std::optional<std::string>(c.progId)) << c.clsid;
      com::CLSID byName{};
      EXPECT_EQ(registry.CLSIDFromProgID(c.independent, byName), com::S_OK) << c.independent;
      EXPECT_EQ(byName, clsid) << c.independent;
      com::ComPtr<com::IUnknown> made;
      EXPECT_EQ(registry.CreateInstance(c.clsid, made), com::S_OK) << c.clsid;
    }
  }
}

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

// The members of the two stock controls: the 24 stock properties in their slot order, then
// the control's own (InsertItem for the list view, none for the report view). Beside them
// stand only the two members that bind a control to its page element.
TEST(StockControlMembers, TheStockPropertiesComeFirstAndOnlyTheListViewAddsAMember) {
  RegisterLibraryOnce();
  std::vector<std::string> stock;
  for (const auto& p : StockControl::Properties()) stock.emplace_back(p.name);
  const struct {
    const char* progId;
    std::vector<std::string> own;
  } cases[] = {{"Quorvane.Listview", {"InsertItem"}}, {"Qvapui.Reportview", {}}};
  for (const auto& c : cases) {
    auto control = com::ClassRegistry::Instance().CreateObject(c.progId);
    ASSERT_TRUE(control) << c.progId;
    std::vector<std::string> names;
    for (const com::Member& m : static_cast<com::Object*>(control.get())->Table().members())
      if (m.name != "AttachPageElement" && m.name != "DetachPageElement") names.push_back(m.name);
    std::vector<std::string> expected = stock;
    expected.insert(expected.end(), c.own.begin(), c.own.end());
    EXPECT_EQ(names, expected) << c.progId;
  }
}

// The report view offers no scripting-safety interface: asking for it fails.
TEST(ReportViewInterfaces, ObjectSafetyIsNotOffered) {
  RegisterLibraryOnce();
  auto rv = com::ClassRegistry::Instance().CreateObject("Qvapui.Reportview.1");
  ASSERT_TRUE(rv);
  constexpr com::IID kObjectSafety = com::MakeGuid("CB5BDC81-93C1-11CF-8F20-00805F2CD064");
  void* safety = nullptr;
  EXPECT_EQ(rv->QueryInterface(kObjectSafety, &safety), com::E_NOINTERFACE);
  EXPECT_EQ(safety, nullptr);
}

// Each control's errors carry their information for its own interface alone.
TEST(StockControlInterfaces, ErrorInformationIsForTheControlsOwnInterfaceAlone) {
  RegisterLibraryOnce();
  const struct {
    const char* progId;
    com::IID own, other;
  } cases[] = {{"QUORVANE.Listview.1", Listview::kInterface, Reportview::kInterface},
               {"Qvapui.Reportview.1", Reportview::kInterface, Listview::kInterface},
               {"QUORVANE.WidgetPanel.1", WidgetPanel::kInterface, WidgetPanel::kUIInterface},
               {"QUORVANE.Flatmenu.1", Flatmenu::kInterface, Listview::kInterface}};
  for (const auto& c : cases) {
    auto control = com::ClassRegistry::Instance().CreateObject(c.progId);
    ASSERT_TRUE(control) << c.progId;
    void* asked = nullptr;
    ASSERT_EQ(control->QueryInterface(com::IID_ISupportErrorInfo, &asked), com::S_OK) << c.progId;
    auto* support = static_cast<com::ISupportErrorInfo*>(asked);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.own), com::S_OK) << c.progId;
    for (const com::IID& iid : {c.other, com::IID_IDispatch, IObjectSafety::iid})
      EXPECT_EQ(support->InterfaceSupportsErrorInfo(iid), com::S_FALSE) << c.progId;
    support->Release();
  }
}

// The list view, the widget panel and the flat menu are safe for untrusted callers and for
// nothing else; asked for the options of an interface they lack, they have none.
TEST(ControlInterfaces, ListViewWidgetPanelAndFlatMenuAreSafeForUntrustedCallersOnly) {
  RegisterLibraryOnce();
  for (const char* progId : {"QUORVANE.Listview.1", "QUORVANE.WidgetPanel.1", "QUORVANE.Flatmenu.1"}) {
    SCOPED_TRACE(progId);
    auto control = com::ClassRegistry::Instance().CreateObject(progId);
    ASSERT_TRUE(control);
    void* asked = nullptr;
    ASSERT_EQ(control->QueryInterface(IObjectSafety::iid, &asked), com::S_OK);
    auto* safety = static_cast<IObjectSafety*>(asked);
    std::uint32_t supported = 7, enabled = 7;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(com::IID_IDispatch, &supported, &enabled), com::S_OK);
    EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    EXPECT_EQ(enabled, 0u);
    struct Case {
      std::uint32_t mask, enabled;
      com::HRESULT answer;
      std::uint32_t after;
    } cases[] = {{INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER, com::S_OK, 1},
                 {INTERFACESAFE_FOR_UNTRUSTED_DATA, INTERFACESAFE_FOR_UNTRUSTED_DATA, com::E_FAIL, 1},
                 {3, 3, com::E_FAIL, 1},
                 {INTERFACESAFE_FOR_UNTRUSTED_CALLER, 0, com::S_OK, 0}};
    for (const Case& c : cases) {
      EXPECT_EQ(safety->SetInterfaceSafetyOptions(com::IID_IDispatch, c.mask, c.enabled), c.answer) << c.mask;
      ASSERT_EQ(safety->GetInterfaceSafetyOptions(com::IID_IDispatch, &supported, &enabled), com::S_OK);
      EXPECT_EQ(enabled, c.after) << c.mask;
    }
    constexpr com::IID kLacking = com::MakeGuid("00000112-0000-0000-C000-000000000046");  // IOleObject
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(kLacking, &supported, &enabled), com::E_NOINTERFACE);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(kLacking, 1, 1), com::E_NOINTERFACE);
    safety->Release();
  }
}

// No control here fires events: each one's container of connection points finds none, for its
// own source interface or any other, and lists none.
TEST(ControlInterfaces, TheirContainersHaveNoConnectionPoints) {
  RegisterLibraryOnce();
  const struct {
    const char* progId;
    com::IID events;
  } cases[] = {{"QUORVANE.Listview.1", com::MakeGuid("D67C444C-99C3-4E77-B70E-8597F18D68C7")},
               {"Qvapui.Reportview.1", com::MakeGuid("212B8E5A-9F2A-47EC-AA07-646CAC54B8BF")},
               {"QUORVANE.WidgetPanel.1", com::MakeGuid("B08F66A1-A767-4B97-B1BD-436D7AD1D120")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    auto control = com::ClassRegistry::Instance().CreateObject(c.progId);
    ASSERT_TRUE(control);
    void* asked = nullptr;
    ASSERT_EQ(control->QueryInterface(IConnectionPointContainer::iid, &asked), com::S_OK);
    auto* container = static_cast<IConnectionPointContainer*>(asked);
    for (const com::IID& source : {c.events, com::IID_IDispatch}) {
      IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(container);
      EXPECT_EQ(container->FindConnectionPoint(source, &point), com::CONNECT_E_NOCONNECTION);
      EXPECT_EQ(point, nullptr);
    }
    IEnumConnectionPoints* points = nullptr;
    ASSERT_EQ(container->EnumConnectionPoints(&points), com::S_OK);
    ASSERT_NE(points, nullptr);
    IConnectionPoint* next = nullptr;
    std::uint32_t fetched = 9;
    EXPECT_EQ(points->Next(1, &next, &fetched), com::S_FALSE);
    EXPECT_EQ(fetched, 0u);
    points->Release();
    container->Release();
  }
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

  // A stream cut short in its last entry (Valid): every entry before it is assigned as it is
  // read, the last keeps the control's own value, and the control needs saving.
  auto cut = com::ClassRegistry::Instance().CreateObject("QUORVANE.Listview.1");
  auto& partial = *static_cast<Listview*>(cut.get());
  partial.ClearDirty();
  EXPECT_EQ(partial.Load(stream.substr(0, stream.size() - 1)), com::E_FAIL);
  EXPECT_EQ(com::Get(cut, "Caption").ToString(), "Grüße");
  EXPECT_EQ(com::Get(cut, "MousePointer").ToInt32(), 11);
  EXPECT_FALSE(com::Get(cut, "Valid").ToBool());
  EXPECT_TRUE(partial.IsDirty());
}

// A font object of another kind: only the font members a caller reads.
class OtherFont final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<OtherFont>("OtherFont")
        .Get("Name", &OtherFont::Name).Get("Size", &OtherFont::Size).Get("Weight", &OtherFont::Weight).Done();
    return table;
  }
  std::string Name() { return "Verdana"; }
  double Size() { return 12.5; }
  std::int16_t Weight() { return 700; }
};

TEST_F(ControlTest, FontsAndPicturesAreClonedOnLetSharedOnSetAndKeptInTheStream) {
  auto lv = com::ClassRegistry::Instance().CreateObject("QUORVANE.Listview.1");
  auto& list = *static_cast<Listview*>(lv.get());
  auto font = com::ClassRegistry::Instance().CreateObject("StdFont");
  ASSERT_TRUE(font);
  com::Put(font, "Name", "Tahoma");
  com::Put(font, "Size", 9.75);
  com::Put(font, "Bold", true);
  com::Put(font, "Italic", true);
  com::Put(lv, "Font", font);
  com::Put(font, "Name", "Arial");  // the control keeps its own clone
  EXPECT_EQ(com::Get(com::Get(lv, "Font").ToDispatch(), "Name").ToString(), "Tahoma");
  EXPECT_NE(com::Get(lv, "Font").ToDispatch().get(), font.get());
  auto rv = com::ClassRegistry::Instance().CreateObject("Qvapui.Reportview.1");
  com::PutRef(rv, "Font", font);  // set shares the object
  EXPECT_EQ(com::Get(rv, "Font").ToDispatch().get(), font.get());
  EXPECT_THROW(com::Put(font, "Size", 0), com::ComError);

  // A picture: let stores a copy made through its stream form, set the object itself.
  web::ResourceRegistry pages;
  RegisterPages(pages);
  auto picture = StockPicture::FromBytes(pages.FindUrl("res://qvapui.dll/GIF/BACKBUTTON")->content);
  ASSERT_TRUE(picture);
  com::ComPtr<com::IDispatch> pictureDisp(picture.get());
  com::Put(lv, "Picture", pictureDisp);
  com::PutRef(lv, "MouseIcon", pictureDisp);
  auto stored = com::Get(lv, "Picture").ToDispatch();
  EXPECT_NE(stored.get(), pictureDisp.get());
  EXPECT_EQ(com::Get(stored, "Width").ToInt32(), 635);  // 24 pixels in HIMETRIC
  EXPECT_EQ(com::Get(stored, "Height").ToInt32(), 582);
  EXPECT_EQ(com::Get(stored, "Type").ToInt32(), 1);
  EXPECT_EQ(com::Get(lv, "MouseIcon").ToDispatch().get(), pictureDisp.get());

  // The stream keeps the font and both pictures; a second control reads them back.
  const std::string stream = list.Save(false);
  auto copy = com::ClassRegistry::Instance().CreateObject("QUORVANE.Listview.1");
  auto& other = *static_cast<Listview*>(copy.get());
  ASSERT_EQ(other.Load(stream), com::S_OK);
  auto loadedFont = com::Get(copy, "Font").ToDispatch();
  ASSERT_TRUE(loadedFont);
  EXPECT_EQ(com::Get(loadedFont, "Name").ToString(), "Tahoma");
  EXPECT_EQ(com::Get(loadedFont, "Size").ToDouble(), 9.75);
  EXPECT_TRUE(com::Get(loadedFont, "Bold").ToBool());
  EXPECT_TRUE(com::Get(loadedFont, "Italic").ToBool());
  EXPECT_FALSE(com::Get(loadedFont, "Underline").ToBool());
  for (const char* name : {"Picture", "MouseIcon"}) {
    auto loaded = com::Get(copy, name).ToDispatch();
    ASSERT_TRUE(loaded) << name;
    EXPECT_EQ(com::Get(loaded, "Width").ToInt32(), 635) << name;
    EXPECT_EQ(static_cast<StockPicture*>(loaded.get())->Bytes(), picture->Bytes()) << name;
  }
  EXPECT_EQ(other.Save(false), stream);  // what was read saves the same

  // Another kind of font object is cloned member by member.
  com::Put(copy, "Font", com::ComPtr<com::IDispatch>(com::MakeObject<OtherFont>().get()));
  auto cloned = com::Get(copy, "Font").ToDispatch();
  EXPECT_EQ(com::Get(cloned, "Name").ToString(), "Verdana");
  EXPECT_EQ(com::Get(cloned, "Size").ToDouble(), 12.5);
  EXPECT_TRUE(com::Get(cloned, "Bold").ToBool());

  // Nothing clears them; a damaged object entry or one of another class fails the load.
  com::PutRef(copy, "Font", Variant::Nothing());
  EXPECT_TRUE(com::Get(copy, "Font").IsNothing());
  const std::size_t fontAt = stream.find(std::string("\x03\x52\xE3\x0B", 4));
  ASSERT_NE(fontAt, std::string::npos);
  std::string foreign = stream;
  foreign[fontAt] = 0x04;
  EXPECT_EQ(other.Load(foreign), com::E_FAIL);
  EXPECT_EQ(other.Load(stream.substr(0, fontAt + 20)), com::E_FAIL);
}

class WidgetPanelTest : public ControlTest {
 protected:
  static com::ComPtr<com::IDispatch> ScriptOf(web::HeadlessBrowser& browser) {
    com::ComPtr<com::IDispatch> script;
    browser.Page()->GetScript(script);
    return script;
  }
  // A new panel placed on the page, over (120, 140)-(420, 240).
  com::ComPtr<com::IDispatch> PlacedPanel() {
    auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
    placed.rect = {120, 140, 420, 240};
    placed.Load(*static_cast<WidgetPanel*>(wp.get()), "W1");
    return wp;
  }
  web::HeadlessEngine engine;
  web::FakeControlSite placed;  // the site of PlacedPanel's panel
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

// The browser's host questions: no menu, an inset's flags, keys to the browser, the handler
// as window.external, and the host's default for everything else (the code passed in stays).
TEST_F(WidgetPanelTest, TheBrowsersHostQuestionsGetTheInsetsAnswers) {
  engine.RegisterPage("res://widgets.dll/plain", {});
  auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  web::FakeControlSite site;
  site.rect = {120, 140, 420, 240};
  site.Load(panel, "W1");
  EXPECT_FALSE(panel.UIHandler());
  com::Put(wp, "Content", "res://widgets.dll/plain");
  engine.Turn(2);
  web::IDocHostUIHandlerDispatch* ui = panel.UIHandler();
  ASSERT_TRUE(ui);
  constexpr com::HRESULT kPassed = 0x12345;  // what the browser put in a returned code
  struct Case {
    const char* member;
    std::function<com::HRESULT(com::HRESULT&)> ask;
    com::HRESULT answer, code;
  };
  std::string text;
  com::ComPtr<com::IUnknown> unknown;
  const Case cases[] = {
      {"ShowContextMenu", [&](com::HRESULT& c) { return ui->ShowContextMenu(0, 5, 5, nullptr, nullptr, c); },
       com::S_OK, com::S_OK},
      {"ShowUI", [&](com::HRESULT& c) { return ui->ShowUI(0, nullptr, nullptr, nullptr, nullptr, c); },
       com::E_NOTIMPL, kPassed},
      {"TranslateAccelerator", [&](com::HRESULT& c) { return ui->TranslateAccelerator(win::MSG{}, "", 0, c); },
       com::S_OK, com::S_FALSE},
      {"HideUI", [&](com::HRESULT&) { return ui->HideUI(); }, com::E_NOTIMPL, kPassed},
      {"UpdateUI", [&](com::HRESULT&) { return ui->UpdateUI(); }, com::E_NOTIMPL, kPassed},
      {"EnableModeless", [&](com::HRESULT&) { return ui->EnableModeless(true); }, com::E_NOTIMPL, kPassed},
      {"OnDocWindowActivate", [&](com::HRESULT&) { return ui->OnDocWindowActivate(true); }, com::E_NOTIMPL, kPassed},
      {"OnFrameWindowActivate", [&](com::HRESULT&) { return ui->OnFrameWindowActivate(true); }, com::E_NOTIMPL,
       kPassed},
      {"ResizeBorder", [&](com::HRESULT&) { return ui->ResizeBorder(win::RECT{}, nullptr, false); }, com::E_NOTIMPL,
       kPassed},
      {"GetOptionKeyPath", [&](com::HRESULT&) { return ui->GetOptionKeyPath(text, 0); }, com::E_NOTIMPL, kPassed},
      {"GetDropTarget", [&](com::HRESULT&) { return ui->GetDropTarget(nullptr, unknown); }, com::E_NOTIMPL, kPassed},
      {"TranslateUrl", [&](com::HRESULT&) { return ui->TranslateUrl(0, "res://widgets.dll/plain", text); },
       com::E_NOTIMPL, kPassed},
      {"FilterDataObject", [&](com::HRESULT&) { return ui->FilterDataObject(nullptr, unknown); }, com::E_NOTIMPL,
       kPassed},
  };
  for (const Case& c : cases) {
    com::HRESULT code = kPassed;
    EXPECT_EQ(c.ask(code), c.answer) << c.member;
    EXPECT_EQ(code, c.code) << c.member;
  }
  std::uint32_t flags = 0, doubleClick = 7;
  EXPECT_EQ(ui->GetHostInfo(flags, doubleClick), com::S_OK);
  EXPECT_EQ(flags, 0x8Du);
  EXPECT_EQ(doubleClick, 7u);  // left as passed in
  com::ComPtr<com::IDispatch> external;
  EXPECT_EQ(ui->GetExternal(external), com::E_NOTIMPL);
  EXPECT_FALSE(external);
  com::ComPtr<Handler> handler = com::MakeObject<Handler>();
  com::PutRef(wp, "ExternalHandler", handler);
  EXPECT_EQ(ui->GetExternal(external), com::S_OK);
  EXPECT_EQ(external.get(), static_cast<com::IDispatch*>(handler.get()));

  // Scripts reach the same answers by name on the panel.
  Variant hostFlags(std::uint32_t{0}), hostDoubleClick(std::uint32_t{7});
  Variant hostInfo[2] = {com::Ref(hostFlags), com::Ref(hostDoubleClick)};
  com::InvokeByName(wp.get(), "GetHostInfo", com::DISPATCH_METHOD, hostInfo);
  EXPECT_EQ(hostFlags.ToInt64(), 0x8D);
  EXPECT_EQ(hostDoubleClick.ToInt64(), 7);
  EXPECT_EQ(com::Call(wp, "ShowContextMenu", 2, 5, 5, Variant::Nothing(), Variant::Nothing()).ToInt32(), com::S_OK);
  EXPECT_EQ(com::Call(wp, "TranslateAccelerator", 0, 0x100, 13, 0, std::string(), 0).ToInt32(), com::S_FALSE);
  Variant byName;
  Variant externalArg[1] = {com::Ref(byName)};
  com::InvokeByName(wp.get(), "GetExternal", com::DISPATCH_METHOD, externalArg);
  EXPECT_EQ(byName.RawDispatch(), static_cast<com::IDispatch*>(handler.get()));
  for (const char* name : {"HideUI", "UpdateUI"}) {
    com::DISPID id = 0;
    ASSERT_EQ(wp->GetIDsOfNames(name, id), com::S_OK) << name;
    EXPECT_EQ(wp->Invoke(id, com::DISPATCH_METHOD, {}, nullptr, nullptr), com::E_NOTIMPL) << name;
  }
  site.Unload();
}

// The panel's members: the document host UI handler's fifteen in their order, then its own three
// under DISPIDs 1 to 3. Its second interface, IWidgetPanelUI, is the panel seen through an
// IDispatch of no members.
TEST(WidgetPanelMembers, TheHostHandlersFifteenThenItsOwnAndASecondInterfaceOfNone) {
  RegisterLibraryOnce();
  auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
  ASSERT_TRUE(wp);
  std::vector<std::string> names;
  for (const com::Member& m : static_cast<com::Object*>(wp.get())->Table().members())
    if (m.name != "AttachPageElement" && m.name != "DetachPageElement") names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ShowContextMenu", "GetHostInfo", "ShowUI", "HideUI", "UpdateUI", "EnableModeless",
                       "OnDocWindowActivate", "OnFrameWindowActivate", "ResizeBorder", "TranslateAccelerator",
                       "GetOptionKeyPath", "GetDropTarget", "GetExternal", "TranslateUrl", "FilterDataObject",
                       "Content", "ExternalHandler", "ContentHeight"}));
  const std::pair<const char*, com::DISPID> own[] = {{"Content", 1}, {"ExternalHandler", 2}, {"ContentHeight", 3}};
  for (const auto& [name, expected] : own) {
    com::DISPID id = 0;
    EXPECT_EQ(wp->GetIDsOfNames(name, id), com::S_OK) << name;
    EXPECT_EQ(id, expected) << name;
  }
  void* asked = nullptr;
  ASSERT_EQ(wp->QueryInterface(WidgetPanel::kUIInterface, &asked), com::S_OK);
  auto* ui = static_cast<com::IDispatch*>(asked);
  com::DISPID id = 0;
  EXPECT_EQ(ui->GetIDsOfNames("Content", id), com::DISP_E_UNKNOWNNAME);
  void* same = nullptr;
  ASSERT_EQ(ui->QueryInterface(com::IID_IDispatch, &same), com::S_OK);
  EXPECT_EQ(same, static_cast<void*>(wp.get()));
  static_cast<com::IDispatch*>(same)->Release();
  ui->Release();
}

// The stream holds the version and the extent alone.
TEST(WidgetPanelMembers, TheStreamHoldsTheExtentAlone) {
  RegisterLibraryOnce();
  auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  com::Put(wp, "Content", "res://widgets.dll/clock");
  const std::string stream = panel.Save();
  EXPECT_EQ(stream, std::string("\x00\x03\x00\x00\xD8\x13\x00\x00\xD8\x13\x00\x00", 12));
  std::string wider = stream;
  wider[4] = 0x10;  // 4880 wide
  EXPECT_EQ(panel.Load(wider), com::S_OK);
  EXPECT_EQ(panel.Extent().cx, 4880u);
  std::string newer = stream;
  newer[1] = 0x04;
  EXPECT_EQ(panel.Load(newer), com::E_FAIL);
  EXPECT_EQ(panel.Load(stream.substr(0, 8)), com::E_FAIL);
  EXPECT_EQ(panel.Extent().cx, 4880u);  // a failed load changes nothing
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
  // A second assignment, made before the inset page has loaded, does not change the body.
  com::Put(wp, "Content", "MSHTML:<i>Other</i>");
  engine.Turn(2);
  html->GetBody(body);
  EXPECT_EQ(com::Get(body, "innerHTML").ToString(), "<b>Total gifts: 12</b>");
  EXPECT_EQ(com::Get(wp, "Content").ToString(), "MSHTML:<i>Other</i>");
  site.Unload();
}

// The height is what the page's GetWidgetHeight leaves in its one argument, an unsigned 32-bit
// slot read back as a signed height; 50 when the page has no such function, when the function
// fails before it stores one, or when it stores what the slot cannot hold.
TEST_F(WidgetPanelTest, TheHeightIsWhatThePageLeavesInItsArgument) {
  struct Case {
    const char* page;
    std::function<Variant(web::PageCall&)> function;  // null: the page has none
    std::int32_t height;
  };
  const Case cases[] = {
      {"res://widgets.dll/sets-120", [](web::PageCall& c) { c.SetRef(0, 120); return Variant(); }, 120},
      {"res://widgets.dll/answers-80", [](web::PageCall&) { return Variant(80); }, 50},
      {"res://widgets.dll/none", nullptr, 50},
      {"res://widgets.dll/raises", [](web::PageCall& c) -> Variant { c.Raise("no height yet"); }, 50},
      {"res://widgets.dll/negative", [](web::PageCall& c) { c.SetRef(0, -5); return Variant(); }, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    web::PageDefinition spec;
    if (c.function) spec.functions = {{"GetWidgetHeight", c.function}};
    engine.RegisterPage(c.page, spec);
    auto wp = PlacedPanel();
    com::Put(wp, "Content", c.page);
    engine.Turn(2);
    ASSERT_TRUE(static_cast<WidgetPanel*>(wp.get())->Browser());
    EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), c.height);
    placed.Unload();
  }
}

// Content reads back in the system code page, while the page is loaded from the full text.
TEST_F(WidgetPanelTest, ContentReadsBackInTheSystemCodePage) {
  engine.RegisterPage("res://widgets.dll/\u03A9mega-\u20AC", {
      .functions = {{"GetWidgetHeight", [](web::PageCall& c) { c.SetRef(0, 77); return Variant(); }}}});
  auto wp = PlacedPanel();
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  com::Put(wp, "Content", "res://widgets.dll/\u03A9mega-\u20AC");
  engine.Turn(2);
  ASSERT_TRUE(panel.Browser());
  EXPECT_EQ(com::Get(wp, "Content").ToString(), "res://widgets.dll/?mega-\u20AC");
  EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), 77);
  placed.Unload();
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

// An empty assignment on a placed panel names a blank page: that browser stays, so a later
// address only reads back.
TEST_F(WidgetPanelTest, AnEmptyContentMakesTheBrowserThatStays) {
  engine.RegisterPage("res://widgets.dll/clock", {
      .functions = {{"GetWidgetHeight", [](web::PageCall& c) { c.SetRef(0, 120); return Variant(); }}}});
  auto wp = PlacedPanel();
  auto& panel = *static_cast<WidgetPanel*>(wp.get());
  com::Put(wp, "Content", "");
  engine.Turn(2);
  ASSERT_TRUE(panel.Browser());
  com::Put(wp, "Content", "res://widgets.dll/clock");
  engine.Turn(2);
  EXPECT_EQ(com::Get(wp, "Content").ToString(), "res://widgets.dll/clock");
  EXPECT_EQ(com::Get(wp, "ContentHeight").ToInt32(), 50);
  placed.Unload();
}

TEST_F(WidgetPanelTest, ContentNamingAClassShowsThatPageHostedControl) {
  // The inset's page binds whatever its external hands it for the element's ProgID.
  std::string tag, refused;
  com::ComPtr<com::IDispatch> bound;
  engine.RegisterPage(WidgetPanel::kControlPage, {
      .functions = {{"Bind", [&](web::PageCall& c) {
        tag = com::Get(c.External(), "ElementTag").ToString();
        bound = com::Call(c.External(), "CreateObject", std::string(c.Arg(0).ToString())).ToDispatch();
        try {
          com::Call(c.External(), "CreateObject", std::string("QUORVANE.ClassExtender.1"));
        } catch (const com::ComError& e) {
          refused = e.description();
        }
        return Variant();
      }}}});
  struct Case {
    const char* content;
    const char* progId;  // what the element asks for
    const char* tag;     // "" when nothing shows
  };
  const Case cases[] = {
      {"QUORVANE.Listview.1", "QUORVANE.Listview.1", "bv-listview"},
      {"quorvane.listview.1", "QUORVANE.Listview.1", "bv-listview"},
      {"{0BB61E47-CD52-47D4-AEC3-C79F6C017748}", "QUORVANE.Listview.1", "bv-listview"},
      {"{a690bf33-1cde-40d5-b677-fe4475494b85}", "Qvapui.Reportview.1", "bv-reportview"},
      {"QUORVANE.ClassExtender.1", "", ""},  // a class, but no control of a page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    tag.clear();
    refused.clear();
    bound = nullptr;
    auto wp = com::ClassRegistry::Instance().CreateObject("QUORVANE.WidgetPanel.1");
    auto& panel = *static_cast<WidgetPanel*>(wp.get());
    web::FakeControlSite site;
    site.rect = {120, 140, 420, 240};
    site.Load(panel, "W1");
    com::Put(wp, "Content", c.content);
    engine.Turn(2);
    EXPECT_EQ(com::Get(wp, "Content").ToString(), c.content);
    if (!*c.tag) {
      EXPECT_FALSE(panel.Browser());
      EXPECT_FALSE(panel.Control());
      site.Unload();
      continue;
    }
    ASSERT_TRUE(panel.Browser());
    ASSERT_TRUE(panel.Control());
    auto* browser = static_cast<web::HeadlessBrowser*>(panel.Browser().get());
    EXPECT_EQ(browser->HostFlags(), 0x8Du);
    com::Call(ScriptOf(*browser), "Bind", std::string(c.progId));
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(bound.get(), static_cast<com::IDispatch*>(panel.Control().get()));
    EXPECT_EQ(refused, "The widget's page may create only its own control.");
    // The control is the one the class names, with its own members.
    EXPECT_EQ(com::Get(bound, "Enabled").vt(), com::VT_BOOL);
    site.Unload();
    EXPECT_FALSE(panel.Control());
  }
}

}  // namespace
}  // namespace qvapui::test
