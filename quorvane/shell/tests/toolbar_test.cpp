// The toolbar object, its button collection and buttons: defaults, UTF-8 texts cut at their
// limits on a character boundary, null texts, Remove by title, positions, and the shell-open
// rule of Load and Update.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "shell/Toolbar.h"
#include "com/late.h"
#include "testing/member_names.h"

namespace quorvane {
namespace {

using com::Variant;

class ToolbarTest : public testing::HostFixture {};

TEST_F(ToolbarTest, NewButtonsHaveTheDefaultsAndStayOutOfTheCollection) {
  auto toolbar = TheToolbar();
  auto made = toolbar->NewButton(Variant("Find"));
  ASSERT_EQ(made.hr, com::S_OK);
  EXPECT_EQ(made.value->Title(), "Find");
  EXPECT_EQ(made.value->Order(), -1);
  EXPECT_EQ(made.value->ImageUp(), "");
  EXPECT_EQ(made.value->Action(), "");
  EXPECT_EQ(toolbar->Buttons()->Count(), 0);
  EXPECT_EQ(toolbar->NewButton(Variant::Null()).hr, com::E_POINTER);
  EXPECT_EQ(toolbar->NewButton(Variant::Missing()).hr, com::E_POINTER);
  EXPECT_EQ(TheToolbar()->Buttons(), toolbar->Buttons());  // one collection per process
  // Another toolbar object (as its class makes one) keeps no buttons of its own: it serves the same ones.
  com::Variant another(com::ComPtr<com::IDispatch>(com::MakeObject<Toolbar>()));
  EXPECT_EQ(com::Get(another, "Buttons").RawDispatch(), static_cast<com::IDispatch*>(toolbar->Buttons().get()));
}

TEST_F(ToolbarTest, TextsAreCutAtTheirLimitsOnACharacterBoundary) {
  struct Case {
    const char* what;
    std::string value;
    bool title;
    std::size_t expectedBytes;
  };
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";  // 300 bytes of three-byte characters
  const Case cases[] = {
      {"a 300-letter title keeps 255 bytes", std::string(300, 'a'), true, 255},
      {"an image keeps 260 bytes", std::string(300, 'b'), false, 260},
      {"a short title is kept whole", "Donors", true, 6},
      {"a title of euro signs keeps whole characters", euros, true, 255},
      {"an image of euro signs keeps whole characters", euros, false, 258},
  };
  for (const Case& c : cases) {
    auto button = com::MakeObject<ToolbarButton>();
    if (c.title) button->SetTitle(Variant(c.value)); else button->SetImageUp(Variant(c.value));
    const std::string stored = c.title ? button->Title() : button->ImageUp();
    EXPECT_EQ(stored.size(), c.expectedBytes) << c.what;
    EXPECT_EQ(stored, c.value.substr(0, c.expectedBytes)) << c.what;
  }
}

TEST_F(ToolbarTest, ANullTextLeavesTheOldValue) {
  auto button = com::MakeObject<ToolbarButton>();
  button->SetAction(Variant("quorvane://donors/list"));
  EXPECT_EQ(button->SetAction(Variant::Null()).hr, com::S_OK);
  EXPECT_EQ(button->Action(), "quorvane://donors/list");
}

TEST_F(ToolbarTest, TheCollectionAddsRemovesAndFindsByPosition) {
  auto buttons = TheToolbar()->Buttons();
  auto first = TheToolbar()->NewButton(Variant("Find")).value;
  auto second = TheToolbar()->NewButton(Variant("find")).value;
  auto other = TheToolbar()->NewButton(Variant("Donors")).value;
  ASSERT_EQ(buttons->Add(first.get()).hr, com::S_OK);
  ASSERT_EQ(buttons->Add(other.get()).hr, com::S_OK);
  ASSERT_EQ(buttons->Add(second.get()).hr, com::S_OK);
  EXPECT_EQ(buttons->Add(com::MakeObject<Toolbar>().get()).hr, com::E_UNEXPECTED);  // not a button
  EXPECT_EQ(buttons->Count(), 3);
  EXPECT_EQ(buttons->Item(0).hr, com::E_INVALIDARG);
  EXPECT_EQ(buttons->Item(4).hr, com::E_INVALIDARG);
  EXPECT_EQ(buttons->Remove("FIND").hr, com::S_OK);  // only the first goes
  EXPECT_EQ(buttons->Count(), 2);
  EXPECT_EQ(buttons->Item(1).value, other);
  EXPECT_EQ(buttons->Item(2).value, second);
  EXPECT_EQ(buttons->Remove("Reports").hr, com::E_INVALIDARG);
}

// The three interfaces answer their members in slot order.
TEST_F(ToolbarTest, TheInterfacesListTheirMembersInSlotOrder) {
  using Names = std::vector<std::string>;
  auto names = [](const com::Object& o) { return testing_support::MemberNames(o); };
  EXPECT_EQ(names(*TheToolbar()), (Names{"Script", "Load", "Buttons", "NewButton", "Update", "Focus"}));
  EXPECT_EQ(names(*TheToolbar()->Buttons()), (Names{"Count", "Add", "Remove", "Item", "_NewEnum"}));
  EXPECT_EQ(names(*TheToolbar()->NewButton(Variant("Find")).value),
            (Names{"ImageUp", "ImageDown", "ImageOver", "ImageDisabled", "Title", "Action", "Order"}));
}

TEST_F(ToolbarTest, ScriptsReachTheButtonsByName) {
  com::ComPtr<com::IDispatch> toolbar(TheToolbar().get());
  Variant button = com::Call(toolbar, "NewButton", "Grants");
  com::Put(button.ToDispatch(), "Order", 5);
  com::Call(com::Get(toolbar, "Buttons").ToDispatch(), "Add", button);
  Variant item = com::Get(com::Get(toolbar, "Buttons").ToDispatch(), "Item", 1);
  EXPECT_EQ(com::Get(item.ToDispatch(), "Title").ToString(), "Grants");
  EXPECT_EQ(com::Get(item.ToDispatch(), "Order").ToInt32(), 5);
}

TEST_F(ToolbarTest, LoadAndUpdateDoNothingWhileTheShellIsClosed) {
  EXPECT_EQ(TheToolbar()->Load(Variant("anything")).hr, com::S_OK);
  EXPECT_EQ(TheToolbar()->Update().hr, com::S_OK);
  EXPECT_EQ(TheToolbar()->Focus().hr, com::E_UNEXPECTED);  // no toolbar panel yet
}

}  // namespace
}  // namespace quorvane
