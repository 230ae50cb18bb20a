// The drop-down button and menu caption through a fake page site and a scripted menu: where a
// press goes, the default item, the menu-shown flag and its re-arm timer, hover highlights and
// the tracking that ends them, Enabled, and the page-element coordinate walk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bvcontrols/ButtonDropdown.h"
#include "bvcontrols/MenuDropdown.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "web/fake_control_site.h"
#include "win/clock.h"
#include "win/desktop.h"
#include "win/queue.h"

namespace bvcontrols {
namespace {

using com::Variant;

// The flat menu as the controls use it: Track answers the scripted choice (0: dismissed).
struct MenuLog {
  std::vector<std::pair<std::int32_t, std::int32_t>> tracks;
  std::int32_t answer = 0;
};
MenuLog& Log() {
  static MenuLog log;
  return log;
}

class FakeMenu : public com::Object {
 public:
  Variant Track(std::int32_t x, std::int32_t y) {
    Log().tracks.emplace_back(x, y);
    return Variant(Log().answer);
  }
  void SetColor(const Variant&) {}
  Variant Color() const { return {}; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeMenu>("FakeMenu")
        .Method("Track", &FakeMenu::Track)
        .Property("BackColor", &FakeMenu::Color, &FakeMenu::SetColor)
        .Property("BorderColor", &FakeMenu::Color, &FakeMenu::SetColor)
        .Property("FillColor", &FakeMenu::Color, &FakeMenu::SetColor)
        .Property("ForeColor", &FakeMenu::Color, &FakeMenu::SetColor)
        .Done();
    return t;
  }
};

// A page element for the offset walk: its offsets, client size and offset parent (page null
// beyond the body).
class FakeElement : public com::Object {
 public:
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  Variant parent = Variant::Null();
  std::int32_t OffsetLeft() const { return left; }
  std::int32_t OffsetTop() const { return top; }
  std::int32_t ClientWidth() const { return width; }
  std::int32_t ClientHeight() const { return height; }
  Variant OffsetParent() const { return parent; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeElement>("FakeElement")
        .Get("offsetLeft", &FakeElement::OffsetLeft)
        .Get("offsetTop", &FakeElement::OffsetTop)
        .Get("clientWidth", &FakeElement::ClientWidth)
        .Get("clientHeight", &FakeElement::ClientHeight)
        .Get("offsetParent", &FakeElement::OffsetParent)
        .Done();
    return t;
  }
};

class DropdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      com::ClassRegistry::Instance().RegisterClass<FakeMenu>(DropdownControl::kFlatmenuProgId,
                                                             com::MakeGuid("5C1E7A20-7B3D-4F59-9E2A-0B6D3C8F1AFF"));
      return true;
    }();
    (void)registered;
    Log() = MenuLog{};
    site->rect = {100, 200, 180, 220};  // the element on the screen
  }
  template <class C>
  com::ComPtr<C> Load(web::PageControlParams params = {}) {
    auto control = com::MakeObject<C>();
    site->Load(*control, "DD1", std::move(params));
    return control;
  }
  std::vector<std::int32_t> Clicks() const {
    std::vector<std::int32_t> ids;
    for (const auto& e : site->events)
      if (e.name == "Click") ids.push_back(e.args.at(0).ToInt32());
    return ids;
  }
  void Elapse(std::uint64_t ms) {
    desktop.Virtual()->Advance(ms);
    win::PumpMessages();
  }

  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  std::shared_ptr<web::FakeControlSite> site = std::make_shared<web::FakeControlSite>();
};

TEST_F(DropdownTest, WhereAPressGoes) {
  struct Case {
    const char* defaultId;  // "" for none
    std::int32_t x;         // from the left edge of an 80-pixel face
    bool opens;
    std::vector<std::int32_t> clicks;
  } cases[] = {
      {"", 10, true, {}},        // no default item: anywhere opens the menu
      {"", 75, true, {}},
      {"5", 10, false, {5}},     // the caption part fires the default item at once
      {"5", 75, true, {}},       // the arrow part opens the menu
      {"5", 60, true, {}},       // 20 pixels from the right edge: the arrow part begins
      {"0", 10, false, {}},      // a default id 0 fires nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.defaultId) + "@" + std::to_string(c.x));
    site->events.clear();
    Log().tracks.clear();
    auto button = Load<ButtonDropdown>(c.defaultId[0] ? web::PageControlParams{{"DefaultMenuId", c.defaultId}}
                                                       : web::PageControlParams{});
    button->FaceMouseDown(c.x, 80);
    EXPECT_EQ(!Log().tracks.empty(), c.opens);
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(button->RearmTimer().Interval(), 500u);  // also after firing the default item
  }
  // The menu opens on the element's last pixel row, at its left edge.
  Load<ButtonDropdown>()->FaceMouseDown(10, 80);
  ASSERT_FALSE(Log().tracks.empty());
  EXPECT_EQ(Log().tracks.back(), std::make_pair(100, 219));
}

TEST_F(DropdownTest, TheFacesHiddenHitAreaOpensTheMenuAndLightsTheBackground) {
  // A face of 250 by 250 pixels; the hit area lies at 162..197, 189..218.
  struct Case {
    std::int32_t x, y;
    bool opens;
    std::vector<std::int32_t> clicks;
  } cases[] = {
      {170, 200, true, {}},   // on the hit area: the menu, not the default item
      {162, 189, true, {}},   // its top left corner
      {198, 200, false, {5}}, // just right of it: the caption part
      {170, 219, false, {5}}, // just below it
      {170, 10, false, {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    site->events.clear();
    Log().tracks.clear();
    auto button = Load<ButtonDropdown>({{"DefaultMenuId", "5"}});
    button->FaceMouseDown(c.x, 250, Variant(c.y));
    EXPECT_EQ(!Log().tracks.empty(), c.opens);
    EXPECT_EQ(Clicks(), c.clicks);
  }
  auto button = Load<ButtonDropdown>({{"DefaultMenuId", "5"}, {"ActiveColor", "255"}, {"BackColor", "65280"}});
  button->FaceMouseMove(170, 250, Variant(200));
  EXPECT_EQ(button->GetBackColor().ToInt32(), 255);  // the control's own background
  EXPECT_EQ(button->ButtonFill(), 65280);
  EXPECT_EQ(button->TrackingTimer().Interval(), 20u);
  // Disabled, the hit area does nothing either.
  auto off = Load<ButtonDropdown>({{"ActiveColor", "255"}});
  Variant no(false);
  off->SetEnabled(no);
  Log().tracks.clear();
  off->FaceMouseDown(170, 250, Variant(200));
  off->FaceMouseMove(170, 250, Variant(200));
  EXPECT_TRUE(Log().tracks.empty());
  EXPECT_NE(off->GetBackColor().ToInt32(), 255);
}

TEST_F(DropdownTest, TheMenuShownFlagSwallowsThePressThatClosedTheMenu) {
  auto button = Load<ButtonDropdown>();
  Elapse(500);  // the re-arm timer of the control's creation has run out
  Log().answer = 7;
  button->FaceMouseDown(10, 80);
  EXPECT_EQ(Clicks(), std::vector<std::int32_t>{7});
  EXPECT_TRUE(button->MenuShown());
  // Within 500 ms the next press only clears the flag.
  button->FaceMouseDown(10, 80);
  EXPECT_EQ(Log().tracks.size(), 1u);
  EXPECT_FALSE(button->MenuShown());
  button->FaceMouseDown(10, 80);
  EXPECT_EQ(Log().tracks.size(), 2u);
  // Dismissed: no Click, and the flag is cleared 500 ms later.
  site->events.clear();
  Log().answer = 0;
  Elapse(500);
  button->FaceMouseDown(10, 80);
  EXPECT_TRUE(Clicks().empty());
  EXPECT_TRUE(button->MenuShown());
  Elapse(500);
  EXPECT_FALSE(button->MenuShown());
  EXPECT_EQ(button->RearmTimer().Interval(), 0u);
}

TEST_F(DropdownTest, AnAssignedMenuIsTrackedByNameAndRaisesNoClick) {
  auto button = Load<ButtonDropdown>();
  auto assigned = com::MakeObject<FakeMenu>();
  com::PutRef(com::ComPtr<com::IDispatch>(button.get()), "Menu", Variant(com::ComPtr<com::IDispatch>(assigned)));
  EXPECT_EQ(button->GetMenu().get(), static_cast<com::IDispatch*>(assigned.get()));
  Log().answer = 3;
  button->FaceMouseDown(10, 80);
  button->FaceMouseDown(10, 80);  // the flag does not apply to an assigned menu
  EXPECT_EQ(Log().tracks.size(), 2u);
  EXPECT_TRUE(Clicks().empty());
  // Nothing returns to the built-in menu; a value that is no object is refused.
  button->SetMenu(Variant(com::ComPtr<com::IDispatch>()));
  EXPECT_EQ(button->GetMenu(), button->BuiltInMenu());
  EXPECT_THROW(button->SetMenu(Variant(3)), com::ComError);
}

TEST_F(DropdownTest, HoverHighlightsThePartUnderThePointerUntilItLeaves) {
  auto button = Load<ButtonDropdown>({{"DefaultMenuId", "2"}, {"ActiveColor", "255"}, {"BackColor", "65280"}});
  button->FaceMouseMove(70, 80);
  EXPECT_EQ(button->DropFill(), 255);
  EXPECT_EQ(button->ButtonFill(), 65280);
  button->FaceMouseMove(10, 80);
  EXPECT_EQ(button->ButtonFill(), 255);
  EXPECT_EQ(button->DropFill(), 65280);
  EXPECT_EQ(button->TrackingTimer().Interval(), 20u);
  site->pointer = {180, 220};  // on the bounds: still inside
  button->OnTrackingTick();
  EXPECT_EQ(button->TrackingTimer().Interval(), 20u);
  site->pointer = {181, 220};
  button->OnTrackingTick();
  EXPECT_EQ(button->ButtonFill(), 65280);
  EXPECT_EQ(button->TrackingTimer().Interval(), 0u);
  // A page that cannot place its element ends the tracking and leaves the highlight.
  button->FaceMouseMove(10, 80);
  site->rect = {};
  site->pointer = {500, 500};
  button->OnTrackingTick();
  EXPECT_EQ(button->ButtonFill(), 255);
  EXPECT_EQ(button->TrackingTimer().Interval(), 0u);
  // Without a default item the whole face lights up.
  auto plain = Load<ButtonDropdown>({{"ActiveColor", "255"}});
  plain->FaceMouseMove(70, 80);
  EXPECT_EQ(plain->ButtonFill(), 255);
  EXPECT_NE(site->patches.back().find("\"split\":false"), std::string::npos);
}

TEST_F(DropdownTest, EnabledGreysOnlyWhenWrittenAndOnlyTrueRestores) {
  auto loadedOff = Load<ButtonDropdown>({{"Enabled", "False"}, {"ForeColor", "255"}});
  loadedOff->FaceMouseDown(10, 80);
  loadedOff->FaceMouseMove(10, 80);
  EXPECT_TRUE(Log().tracks.empty());
  EXPECT_EQ(loadedOff->TrackingTimer().Interval(), 0u);
  EXPECT_EQ(loadedOff->GetForeColor().ToInt32(), 255);  // normal colours when loaded disabled
  EXPECT_EQ(loadedOff->ArrowColor(), SystemColor(8));

  auto button = Load<ButtonDropdown>({{"ForeColor", "255"}});
  button->SetEnabled(Variant(false));
  EXPECT_FALSE(button->GetEnabled());
  EXPECT_EQ(button->GetForeColor().ToInt32(), SystemColor(17));
  button->SetEnabled(Variant(1));  // enabled, but not True: still grey
  EXPECT_TRUE(button->GetEnabled());
  EXPECT_EQ(button->ArrowColor(), SystemColor(17));
  button->SetEnabled(Variant(true));
  EXPECT_EQ(button->GetForeColor().ToInt32(), 255);
  EXPECT_EQ(button->ArrowColor(), 0);
  EXPECT_THROW(button->SetDefaultMenuId(Variant(40000)), com::ComError);
  EXPECT_TRUE(button->GetDefaultButton().IsEmpty());
}

TEST_F(DropdownTest, MenuCaptionOpensOnReleaseOrTheDownKey) {
  auto caption = Load<MenuDropdown>({{"Caption", "Mixed Case"}});
  EXPECT_EQ(caption->GetCaption(), "Mixed Case");
  EXPECT_NE(site->patches.back().find("\"writes\":0"), std::string::npos) << site->patches.back();
  caption->SetCaption(Variant("Mixed Case"));
  EXPECT_EQ(caption->GetCaption(), "MIXED CASE");
  // The face hears of each write by script, which sizes the caption at once.
  EXPECT_NE(site->patches.back().find("\"writes\":1"), std::string::npos) << site->patches.back();
  Elapse(500);
  Log().answer = -5;
  caption->KeyDown(38);  // Up does nothing
  EXPECT_TRUE(Log().tracks.empty());
  caption->KeyDown(40);
  ASSERT_EQ(Log().tracks.size(), 1u);
  EXPECT_EQ(Log().tracks[0], std::make_pair(102, 218));
  EXPECT_EQ(Clicks(), std::vector<std::int32_t>{-5});  // any id but 0 is a choice
  // Losing the focus clears the flag at once: the next request opens the menu.
  caption->FocusChange(true);
  EXPECT_TRUE(caption->Focused());
  caption->FocusChange(false);
  caption->MouseUp();
  EXPECT_EQ(Log().tracks.size(), 2u);
  // The highlight follows the pointer.
  caption->SetActiveColor(Variant(255));
  caption->MouseMove();
  EXPECT_EQ(caption->GetForeColor().ToInt32(), 255);
  site->pointer = {0, 0};
  caption->OnTrackingTick();
  EXPECT_EQ(caption->GetForeColor().ToInt32(), 0);
  // Unlike the button's, the caption's tracking stays on once the pointer has left.
  EXPECT_EQ(caption->TrackingTimer().Interval(), 20u);
  caption->OnTrackingTick();
  EXPECT_EQ(caption->TrackingTimer().Interval(), 20u);
}

// The caption raises Click for any chosen id but 0 (an item -1 too); a dismissal, which the
// flat menu answers as 0, raises nothing.
// A request within 500 ms of the menu closing opens nothing and clears the flag, so the one
// after it opens the menu.
TEST_F(DropdownTest, MenuCaptionRaisesClickForEveryIdButZeroAndSwallowsTheClosingClick) {
  const struct {
    std::int32_t answer;  // the flat menu's: 0 dismissed
    std::vector<std::int32_t> clicks;
  } cases[] = {{-5, {-5}}, {12, {12}}, {0, {}}, {-1, {-1}}};
  auto caption = Load<MenuDropdown>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Elapse(500);
    site->events.clear();
    Log() = MenuLog{};
    Log().answer = c.answer;
    caption->MouseUp();
    ASSERT_EQ(Log().tracks.size(), 1u);
    EXPECT_EQ(Clicks(), c.clicks);
    caption->MouseUp();  // the release that closed the menu
    EXPECT_EQ(Log().tracks.size(), 1u);
    EXPECT_FALSE(caption->MenuShown());
    caption->MouseUp();
    EXPECT_EQ(Log().tracks.size(), 2u);
  }
}

TEST_F(DropdownTest, ElementCoordinatesSumTheOffsetChain) {
  auto body = com::MakeObject<FakeElement>();
  auto outer = com::MakeObject<FakeElement>();
  auto inner = com::MakeObject<FakeElement>();
  outer->left = 5;
  outer->top = 7;
  outer->parent = Variant(com::ComPtr<com::IDispatch>(body));
  inner->left = 10;
  inner->top = 20;
  inner->width = 80;
  inner->height = 30;
  inner->parent = Variant(com::ComPtr<com::IDispatch>(outer));
  auto button = Load<ButtonDropdown>();
  const Variant element{com::ComPtr<com::IDispatch>(inner)};
  EXPECT_EQ(button->ElementLeft(element), 15);
  EXPECT_EQ(button->ElementTop(element), 27);
  EXPECT_EQ(button->ElementRight(element), 95);
  EXPECT_EQ(button->ElementBottom(element), 57);
  EXPECT_EQ(button->ElementLeft(Variant("not an element")), 0);
  outer->parent = Variant(12);  // an offset parent that is no object at all
  EXPECT_EQ(button->ElementLeft(element), 0);
}

}  // namespace
}  // namespace bvcontrols
