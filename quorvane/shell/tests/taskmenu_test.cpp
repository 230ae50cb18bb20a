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

TEST_F(TaskMenuTest, CanceledIsTrueOnlyForAutomationTrue) {
  struct Case {
    const char* what;
    Variant value;
    bool expected;
  };
  const Case cases[] = {
      {"True", Variant(true), true},  {"-1", Variant(std::int32_t{-1}), true},
      {"1", Variant(std::int32_t{1}), false}, {"False", Variant(false), false},
      {"a text", Variant("-1"), false},
  };
  auto item = TheTaskMenu()->CurrentItem();
  for (const Case& c : cases) {
    item->SetCanceled(Variant(true));
    item->SetCanceled(c.value);
    EXPECT_EQ(item->Canceled(), c.expected) << c.what;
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
