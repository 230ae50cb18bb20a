// The flat menu: items and their flags, pop-ups, Track's answers (a scripted choice of the
// in-process desktop), Click only for a choice, window menus from templates, and the font.
#include <gtest/gtest.h>

#include "Flatmenu.h"
#include "com/error.h"
#include "com/late.h"
#include "fixture.h"
#include "web/fake_control_site.h"
#include "win/menu.h"
#include "win/ui.h"

namespace qvapui::test {
namespace {

using com::Variant;

class FlatmenuTest : public ControlTest {
 protected:
  com::ComPtr<com::IDispatch> NewMenu() { return com::ClassRegistry::Instance().CreateObject("quorvane.flatmenu"); }
  Flatmenu& Of(const com::ComPtr<com::IDispatch>& d) { return *static_cast<Flatmenu*>(d.get()); }
};

TEST_F(FlatmenuTest, ItemsAndTheirFlags) {
  struct Case {
    std::int32_t flags;
    const char* text;
    std::int32_t id;
    win::UINT stored;  // the flags the item keeps
    bool separator;    // 5 pixels high; otherwise the text's height and 4
    bool widens;
  };
  const Case cases[] = {
      {0, "Open", 10, 0, false, true},
      {2048, "ignored text", 0, 2048, true, false},  // separator by flag
      {0, "", 0, 2048, true, false},                 // separator by empty text
      {8192, "Bold one", 11, 8192, false, true},
      {520, "Radio", 12, 520, false, false},         // checked + radio mark
      {1, "Grayed", 13, 1, false, false},
  };
  auto menu = NewMenu();
  const MenuStyle& style = Of(menu).Engine().Style();
  int height = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int widthBefore = com::Get(menu, "width").ToInt32();
    com::Call(menu, "AppendItem", c.flags, c.text, c.id);
    height += c.separator ? 5 : MeasureMenuText(style, c.text, (c.flags & kMenuBold) != 0).height + 4;
    EXPECT_EQ(com::Get(menu, "Height").ToInt32(), height) << i;
    EXPECT_EQ(com::Get(menu, "ItemCount").ToInt32(), static_cast<int>(i + 1)) << i;
    if (c.widens) EXPECT_GT(com::Get(menu, "WIDTH").ToInt32(), widthBefore) << i;
    else EXPECT_EQ(com::Get(menu, "width").ToInt32(), widthBefore) << i;
    const MenuItemRecord& r = Of(menu).Engine().Items()[i];
    EXPECT_EQ(r.flags, c.stored) << i;
    auto item = win::GetMenuItem(Of(menu).Engine().Menu(), static_cast<win::UINT>(i), true);
    ASSERT_TRUE(item) << i;
    EXPECT_EQ(item->flags & 0xFFFF & ~win::MF_BYPOSITION, c.stored) << i;
  }
  // A bold text is measured in the bold font: wider than the same text in the normal one.
  EXPECT_GT(MeasureMenuText(Of(menu).Engine().Style(), "Bold one", true).width,
            MeasureMenuText(Of(menu).Engine().Style(), "Bold one", false).width);
  // Text beyond 255 bytes is stored cut but measured whole.
  const std::string longText(300, 'x');
  const int before = com::Get(menu, "width").ToInt32();
  com::Call(menu, "AppendItem", 0, longText, 99);
  EXPECT_EQ(Of(menu).Engine().Items().back().text.size(), 255u);
  EXPECT_EQ(com::Get(menu, "width").ToInt32(), std::max(before, MeasureMenuText(Of(menu).Engine().Style(), longText, false).width));

  EXPECT_THROW(com::Call(menu, "SetItemText", 10, "x", false), com::ComError);  // E_NOTIMPL
  com::Call(menu, "Reset");
  EXPECT_EQ(com::Get(menu, "ItemCount").ToInt32(), 0);
  EXPECT_EQ(com::Get(menu, "width").ToInt32(), 0);
  EXPECT_EQ(com::Get(menu, "Height").ToInt32(), 0);
}

// The colour properties start as the desktop's system colours (OLE colours 0x800000nn).
TEST_F(FlatmenuTest, TheColoursStartAsTheDesktopsColours) {
  const std::pair<const char*, std::uint32_t> defaults[] = {
      {"BackColor", 0x80000000u | win::COLOR_MENU}, {"BorderColor", 0x80000000u | win::COLOR_BTNSHADOW},
      {"FillColor", 0x80000000u | 29}, {"ForeColor", 0x80000000u | win::COLOR_BTNTEXT}};
  auto menu = NewMenu();
  for (const auto& [name, color] : defaults)
    EXPECT_EQ(static_cast<std::uint32_t>(com::Get(menu, name).ToInt64()), color) << name;
}

// The menu has no font until it is given one; a let keeps a clone of the font, a set the font
// object itself.
TEST_F(FlatmenuTest, AFontIsClonedOnLetAndSharedOnSet) {
  auto menu = NewMenu();
  EXPECT_TRUE(com::Get(menu, "Font").IsNothing());
  auto font = com::ClassRegistry::Instance().CreateObject("StdFont");
  com::Put(font, "Name", std::string("Verdana"));
  com::Put(menu, "Font", font);
  const com::ComPtr<com::IDispatch> kept = com::Get(menu, "Font").ToDispatch();
  ASSERT_TRUE(kept);
  EXPECT_NE(kept.get(), font.get());
  EXPECT_EQ(com::Get(kept, "Name").ToString(), "Verdana");
  com::Put(font, "Name", std::string("Arial"));
  EXPECT_EQ(com::Get(com::Get(menu, "Font").ToDispatch(), "Name").ToString(), "Verdana");
  com::PutRef(menu, "Font", font);
  EXPECT_EQ(com::Get(menu, "Font").ToDispatch().get(), font.get());
}

// The stream holds the extent and the seven stock properties in their order; a second menu
// reads them back, and a stream cut short keeps the entries read before the cut.
TEST_F(FlatmenuTest, TheStockPropertiesGoToTheStreamAndBack) {
  auto menu = NewMenu();
  EXPECT_FALSE(Of(menu).IsDirty());
  auto font = com::ClassRegistry::Instance().CreateObject("StdFont");
  com::Put(font, "Name", std::string("Verdana"));
  com::Put(menu, "Font", font);
  com::Put(menu, "BackColor", 0x00112233);
  com::Put(menu, "BorderWidth", 3);
  EXPECT_TRUE(Of(menu).IsDirty());
  const std::string stream = Of(menu).Save(true);
  EXPECT_FALSE(Of(menu).IsDirty());
  // Version 0x0300, the extent, then BackColor as an unsigned 32-bit entry.
  EXPECT_EQ(stream.substr(0, 18), std::string("\x00\x03\x00\x00\xD8\x13\x00\x00\xD8\x13\x00\x00\x13\x00\x33\x22\x11\x00", 18));

  auto other = NewMenu();
  com::Put(other, "ForeColor", 0x00445566);
  ASSERT_EQ(Of(other).Load(stream), com::S_OK);
  EXPECT_FALSE(Of(other).IsDirty());
  for (const char* name : {"BackColor", "BackStyle", "BorderColor", "BorderWidth", "FillColor", "ForeColor"})
    EXPECT_EQ(com::Get(other, name).ToInt64(), com::Get(menu, name).ToInt64()) << name;
  EXPECT_EQ(com::Get(com::Get(other, "Font").ToDispatch(), "Name").ToString(), "Verdana");
  EXPECT_EQ(Of(other).Save(false), stream);

  auto partial = NewMenu();
  EXPECT_EQ(Of(partial).Load(stream.substr(0, stream.size() - 1)), com::E_FAIL);  // ForeColor cut
  EXPECT_EQ(com::Get(partial, "BorderWidth").ToInt32(), 3);
  EXPECT_EQ(com::Get(com::Get(partial, "Font").ToDispatch(), "Name").ToString(), "Verdana");
  std::string newer = stream;
  newer[1] = '\x04';
  EXPECT_EQ(Of(partial).Load(newer), com::E_FAIL);
}

TEST_F(FlatmenuTest, TrackAnswersTheChoiceOrZeroAndClicksEitherWay) {
  struct Case {
    win::UINT choose;  // what the user picks; 0 dismisses
    Variant x, y, flags;
    std::int32_t answer;
    win::POINT at;
    win::UINT trackFlags;
  };
  const Case cases[] = {
      {21, 30, 40, Variant::Missing(), 21, {30, 40}, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON},
      {0, 30, 40, Variant::Missing(), 0, {30, 40}, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON},  // dismissed
      {22, 70000, 5, 8, 22, {4464, 5}, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON | 8},
      {22, Variant::Missing(), Variant::Missing(), Variant::Missing(), 22, {311, 222},
       win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON},  // at the pointer
      {21, -5, -40, Variant::Missing(), 21, {-5, -40}, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON},  // another screen
  };
  auto menu = NewMenu();
  web::FakeControlSite site;
  site.pointer = {311, 222};
  site.Load(Of(menu), "Menu1");
  com::Call(menu, "AppendItem", 0, "First", 21);
  com::Call(menu, "AppendItem", 8192, "Second", 22);
  com::Put(menu, "BackColor", 0x00112233);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    site.events.clear();
    Ui().menuAnswer = [&](const win::MenuTrackRequest&) { return c.choose; };
    Variant args[3] = {c.x, c.y, c.flags};
    EXPECT_EQ(com::InvokeByName(menu.get(), "Track", com::DISPATCH_METHOD, args).ToInt32(), c.answer) << i;
    const win::MenuTrackRequest& r = Ui().menus.back();
    EXPECT_EQ(r.pt, c.at) << i;
    EXPECT_EQ(r.flags, c.trackFlags) << i;
    EXPECT_EQ(r.owner, page) << i;
    ASSERT_TRUE(r.look) << i;
    EXPECT_EQ(r.look->colors[kSlotBackground], 0x00112233u) << i;
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[1].flags & win::MF_BOLD_TEXT, win::MF_BOLD_TEXT);
    // Click fires for a dismissed menu as well, with the same 0.
    ASSERT_EQ(site.events.size(), 1u) << i;
    EXPECT_EQ(site.events[0].name, "Click");
    EXPECT_EQ(site.events[0].args[0].ToInt32(), c.answer);
  }
  // A point is read only whole: X without Y, or a value that is no 32-bit number, fails on
  // the conversion before any menu is shown or Click fired.
  struct BadPoint {
    Variant x, y, flags;
    com::HRESULT hr;
  };
  const BadPoint bad[] = {
      {30, Variant::Missing(), Variant::Missing(), com::DISP_E_TYPEMISMATCH},
      {5'000'000'000.0, 40, Variant::Missing(), com::DISP_E_OVERFLOW},
      {30, 40, "x", com::DISP_E_TYPEMISMATCH},
  };
  for (const BadPoint& b : bad) {
    site.events.clear();
    const std::size_t shown = Ui().menus.size();
    Variant args[3] = {b.x, b.y, b.flags};
    try {
      com::InvokeByName(menu.get(), "Track", com::DISPATCH_METHOD, args);
      ADD_FAILURE() << "Track took a point it cannot convert";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), b.hr);
    }
    EXPECT_EQ(Ui().menus.size(), shown);
    EXPECT_TRUE(site.events.empty());
  }
  // No active window: nothing to hang the menu from, so nothing is chosen.
  win::SetActiveWindow(win::NullWindow);
  const std::size_t asked = Ui().menus.size();
  EXPECT_EQ(com::Call(menu, "Track", 1, 1).ToInt32(), 0);
  EXPECT_EQ(Ui().menus.size(), asked);
}

TEST_F(FlatmenuTest, PopupsMustBeFlatMenusAndShareTheStyle) {
  auto menu = NewMenu(), sub = NewMenu();
  com::Call(sub, "AppendItem", 0, "Inner", 31);
  com::Call(menu, "AppendItem", 0, "Outer", 30);
  com::Call(menu, "AppendPopup", 0, "More", sub);
  EXPECT_EQ(com::Get(menu, "ItemCount").ToInt32(), 2);
  EXPECT_EQ(Of(sub).Engine().SharedStyle(), Of(menu).Engine().SharedStyle());
  // A submenu is known by the private interface, which gives the address of its engine.
  void* asked = nullptr;
  ASSERT_EQ(sub->QueryInterface(IFlatmenuInternal::iid, &asked), com::S_OK);
  auto internal = com::ComPtr<IFlatmenuInternal>::Adopt(static_cast<IFlatmenuInternal*>(asked));
  MenuEngine* engine = nullptr;
  ASSERT_EQ(internal->GetMenu(&engine), com::S_OK);
  EXPECT_EQ(engine, &Of(sub).Engine());
  com::ComPtr<com::IDispatch> notAMenu = com::ClassRegistry::Instance().CreateObject("QUORVANE.Listview.1");
  asked = nullptr;
  EXPECT_EQ(notAMenu->QueryInterface(IFlatmenuInternal::iid, &asked), com::E_NOINTERFACE);
  const std::pair<Variant, com::HRESULT> refused[] = {
      {Variant(notAMenu), com::E_INVALIDARG},          // not a flat menu of this library
      {Variant(menu), com::E_INVALIDARG},              // a menu is not its own submenu
      {Variant::Nothing(), com::E_POINTER},
  };
  for (const auto& [popup, hr] : refused) {
    try {
      com::Call(menu, "AppendPopup", 0, "Bad", popup);
      ADD_FAILURE() << "appended a submenu that is refused";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), hr);
    }
    EXPECT_EQ(com::Get(menu, "ItemCount").ToInt32(), 2);
  }

  Ui().menuAnswer = [](const win::MenuTrackRequest& r) {
    // The pop-up item opens the submenu; the user picks its item.
    EXPECT_EQ(r.items[1].flags & win::MF_POPUP, win::MF_POPUP);
    return win::GetMenuItemID(r.items[1].submenu, 0);
  };
  EXPECT_EQ(com::Call(menu, "Track", 0, 0).ToInt32(), 31);
  sub = nullptr;  // the item keeps its submenu control alive
  EXPECT_EQ(com::Call(menu, "Track", 0, 0).ToInt32(), 31);
}

TEST_F(FlatmenuTest, WindowMenusComeFromTheModulesTemplateByLowWord) {
  win::RegisterMenuResource("donors.dll", 140,
                            {{"&File", 0, win::MF_POPUP, {{"&New", 101, win::MF_STRING, {}}, {"", 0, win::MF_SEPARATOR, {}},
                                                         {"E&xit", 102, win::MF_STRING, {}}}},
                             {"&Help", 0, win::MF_POPUP, {{"&About", 201, win::MF_STRING, {}}}}});
  auto menu = NewMenu();
  const std::int32_t hwnd = static_cast<std::int32_t>(win::HandleValue(page));
  try {
    com::Call(menu, "SetWindowMenu", hwnd, "donors.dll", 999);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Could not load menu resource.");
    EXPECT_EQ(e.source(), "QUORVANE.Flatmenu.1");
  }
  try {
    com::Call(menu, "SetWindowMenu", 0, "donors.dll", 140);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Could not set window's menu.");
  }
  auto menu2 = NewMenu();
  com::Call(menu2, "SetWindowMenu", hwnd, "donors.dll", 0x0001008C);  // resource 140 in the low word
  win::HMENU bar = win::GetMenu(page);
  ASSERT_EQ(bar, Of(menu2).Engine().Menu());
  ASSERT_EQ(win::GetMenuItemCount(bar), 2);
  win::HMENU file = win::GetSubMenu(bar, 0);
  ASSERT_EQ(win::GetMenuItemCount(file), 3);
  EXPECT_EQ(win::GetMenuItemID(file, 2), 102u);
  EXPECT_EQ(Of(menu2).Engine().Items()[0].submenu->SharedStyle(), Of(menu2).Engine().SharedStyle());
  // A control whose menu is on a window already refuses a second one and keeps its bar.
  for (const auto& [resource, message] : {std::pair{140, "Could not set window's menu."},
                                          std::pair{999, "Could not load menu resource."}}) {
    try {
      com::Call(menu2, "SetWindowMenu", hwnd, "donors.dll", resource);
      ADD_FAILURE() << resource;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), message);
    }
    EXPECT_EQ(win::GetMenu(page), bar);
    EXPECT_EQ(Of(menu2).Engine().Menu(), bar);
    EXPECT_EQ(com::Get(menu2, "ItemCount").ToInt32(), 2);
  }
  // A reset takes the bar off the window, which stays the control's: it takes no other menu.
  com::Call(menu2, "Reset");
  EXPECT_TRUE(win::IsNull(win::GetMenu(page)));
  EXPECT_EQ(com::Get(menu2, "ItemCount").ToInt32(), 0);
  try {
    com::Call(menu2, "SetWindowMenu", hwnd, "donors.dll", 140);
    ADD_FAILURE() << "a reset control took a second window menu";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Could not set window's menu.");
  }
  // A window given a menu goes with the control (a reset does not change that); one the
  // control merely tracked on stays.
  com::Call(menu, "Track", 0, 0);
  menu = nullptr;
  EXPECT_TRUE(win::IsWindow(page));
  menu2 = nullptr;
  EXPECT_FALSE(win::IsWindow(page));
}

}  // namespace
}  // namespace qvapui::test
