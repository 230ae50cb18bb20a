// The task menu object and its current item: shared state read as empty before it is set,
// one current item for the object's life, Canceled true only for automation True, and the
// pane's visibility.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "shell/ShellFrame.h"
#include "shell/TaskMenu.h"
#include "com/late.h"

namespace quorvane {
namespace {

using com::Variant;

class TaskMenuTest : public testing::HostFixture {};

TEST_F(TaskMenuTest, StateStartsEmptyAndIsKept) {
  auto menu = TheTaskMenu();
  EXPECT_EQ(menu->Xml(), "");
  EXPECT_EQ(menu->StaticContent(), "");
  menu->SetXml("<taskmenu offset=\"0\"/>");
  menu->SetStaticContent("<b>Ready</b>");  // no page yet: the page call is skipped
  EXPECT_EQ(TheTaskMenu()->Xml(), "<taskmenu offset=\"0\"/>");
  EXPECT_EQ(TheTaskMenu()->StaticContent(), "<b>Ready</b>");
}

TEST_F(TaskMenuTest, CurrentItemIsOneObjectSeenByEveryScript) {
  com::ComPtr<com::IDispatch> menu(TheTaskMenu().get());
  Variant first = com::Get(menu, "CurrentItem");
  com::Put(first.ToDispatch(), "Title", "Add donor");
  com::Put(first.ToDispatch(), "Command", "App.Shell.Navigate('quorvane://donors/new')");
  Variant again = com::Get(menu, "CurrentItem");
  EXPECT_EQ(first.ToDispatch().get(), again.ToDispatch().get());
  EXPECT_EQ(com::Get(again.ToDispatch(), "Title").ToString(), "Add donor");
}

// A script's flag switches on only as the automation True (-1), whatever type carries it: 1, a
// text, even "True", and Null are False, and none of them is refused.
TEST_F(TaskMenuTest, CanceledAndVisibleAreTrueOnlyForAutomationTrue) {
  struct Case {
    const char* what;
    Variant value;
    bool expected;
  };
  const Case cases[] = {
      {"True", Variant(true), true},
      {"-1", Variant(std::int32_t{-1}), true},
      {"a short -1", Variant(std::int16_t{-1}), true},
      {"-1.0", Variant(-1.0), true},
      {"1", Variant(std::int32_t{1}), false},
      {"-0.6", Variant(-0.6), false},
      {"False", Variant(false), false},
      {"the text -1", Variant("-1"), false},
      {"the text True", Variant("True"), false},
      {"Null", Variant::Null(), false},
  };
  com::ComPtr<com::IDispatch> menu(TheTaskMenu().get());
  const Variant item = com::Get(menu, "CurrentItem");
  for (const Case& c : cases) {
    com::Put(item.ToDispatch(), "Canceled", true);
    com::Put(item.ToDispatch(), "Canceled", c.value);
    EXPECT_EQ(com::Get(item.ToDispatch(), "Canceled").ToBool(), c.expected) << "Canceled = " << c.what;
    com::Put(menu, "Visible", !c.expected);
    com::Put(menu, "Visible", c.value);
    EXPECT_EQ(Frame().IsTaskmenuVisible(), c.expected) << "Visible = " << c.what;
  }
}

TEST_F(TaskMenuTest, VisibleShowsAndHidesThePane) {
  auto menu = TheTaskMenu();
  menu->SetVisible(Variant(false));
  EXPECT_FALSE(menu->Visible());
  EXPECT_FALSE(Frame().IsTaskmenuVisible());
  menu->SetVisible(Variant(true));
  EXPECT_TRUE(menu->Visible());
}

TEST_F(TaskMenuTest, PageCallsWithoutAPageChangeNothing) {
  auto menu = TheTaskMenu();
  menu->Load("CLEAR_TASKMENU");
  menu->Clear();
  EXPECT_EQ(menu->Menu().hr, com::E_UNEXPECTED);
  EXPECT_EQ(menu->Focus().hr, com::E_UNEXPECTED);
}

}  // namespace
}  // namespace quorvane
