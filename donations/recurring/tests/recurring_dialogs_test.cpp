// The recurring profile dialog controllers on the fake host dialog: the page and size each
// opens, what it hands the page (required inputs, the caller's own settings object, the action
// as given), the choice read back only on OK, and the choice page kept open after a step.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "dialog_harness.h"
#include "recurring/RecurringDialogs.h"
#include "recurring/RecurringProfile.h"

namespace donations {
namespace {

class RecurringDialogsTest : public testing::DialogHarness {};

TEST_F(RecurringDialogsTest, EachOpensItsPageAtItsSizeWithItsInputs) {
  struct Case {
    com::ComPtr<DialogController> controller;
    const char* page;
    std::int32_t width, height;
    std::vector<std::pair<const char*, com::Variant>> clipboard;  // what the page finds
  };
  const Case cases[] = {
      {com::MakeObject<DialogEditRecurring>(), "dialog-edit-donation-recurring-profile.htm", 550, 468,
       {{"action", com::Variant()}, {"recurringid", com::Variant(0)}, {"recurringdonorid", com::Variant(0)}}},
      {com::MakeObject<DialogSelectRecurring>(), "dialog-select-donation-recurring-profile.htm", 550, 468,
       {{"donorid", com::Variant(0)}, {"description", com::Variant()}}},
      {com::MakeObject<DialogDeleteRecurring>(), "dialog-delete-donation-recurring-profile.htm", 550, 468,
       {{"recurringid", com::Variant(0)}}},
      {com::MakeObject<DialogCustRecurringDtl>(), "dialog-customize-recurringprofile-details.htm", 440, 375,
       {{"settings", com::Variant::Nothing()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    context->loads.clear();
    com::Put(com::Variant(c.controller), "Title", "Recurring");
    std::map<std::string, com::Variant> seen;
    context->page = [&] {
      for (const auto& [key, value] : c.clipboard) seen[key] = Clip(key);
      seen["title"] = Clip("title");
    };
    c.controller->Create();
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, c.page);
    EXPECT_EQ(context->loads[0].width.ToInt32(), c.width);
    EXPECT_EQ(context->loads[0].height.ToInt32(), c.height);
    EXPECT_EQ(seen["title"].ToString(), "Recurring");
    for (const auto& [key, value] : c.clipboard) {
      EXPECT_EQ(seen[key].vt(), value.vt()) << key;
      if (value.vt() == com::VT_I4) {
        EXPECT_EQ(seen[key].ToInt32(), value.ToInt32()) << key;
      }
    }
    EXPECT_TRUE(app->shell->errors.empty());  // a whole number is never missing
  }
}

TEST_F(RecurringDialogsTest, EditPassesTheActionAsGiven) {
  auto edit = com::MakeObject<DialogEditRecurring>();
  com::Variant e(edit);
  com::Put(e, "Action", 3);
  com::Put(e, "RecurringId", std::string("17"));
  com::Put(e, "RecurringDonorId", 4);
  context->page = [this] {
    EXPECT_EQ(Clip("action").vt(), com::VT_I4);
    EXPECT_EQ(Clip("recurringid").ToInt32(), 17);
    EXPECT_EQ(Clip("recurringdonorid").ToInt32(), 4);
  };
  edit->Create();
  EXPECT_THROW(com::Put(e, "RecurringId", "many"), com::ComError);
  EXPECT_EQ(com::Get(e, "RecurringId").ToInt32(), 17);
}

TEST_F(RecurringDialogsTest, SelectReadsTheChoiceOnlyOnOk) {
  auto choose = com::MakeObject<DialogSelectRecurring>();
  com::Variant s(choose);
  com::Put(s, "DonorId", 9);
  Page({{"recurringid", com::Variant("12")}, {"recurringname", com::Variant("Monthly")}}, com::Variant(false));
  choose->Create();
  EXPECT_EQ(com::Get(s, "RecurringId").ToInt32(), 0);
  EXPECT_EQ(com::Get(s, "RecurringName").ToString(), "");
  Page({{"recurringid", com::Variant("12")}, {"recurringname", com::Variant("Monthly")}}, com::Variant(true));
  EXPECT_TRUE(choose->Create().ToBool());
  EXPECT_EQ(com::Get(s, "RecurringId").ToInt32(), 12);
  EXPECT_EQ(com::Get(s, "RecurringId").vt(), com::VT_I4);
  EXPECT_EQ(com::Get(s, "RecurringName").ToString(), "Monthly");
  EXPECT_THROW(com::Put(s, "RecurringId", 3), com::ComError);  // the choice is the page's
  Page({{"recurringid", com::Variant("x")}}, com::Variant(true));
  EXPECT_THROW(choose->Create(), com::ComError);
  EXPECT_EQ(com::Get(s, "RecurringId").ToInt32(), 12);
}

// The choice offers its inputs and its answer and nothing else: the amount a new profile starts
// with is the wizard's page's to put on the dialog's clipboard.
TEST_F(RecurringDialogsTest, SelectHasOnlyItsInputsAndItsChoice) {
  auto choose = com::MakeObject<DialogSelectRecurring>();
  com::DISPID id = 0;
  for (const char* member : {"Title", "Heading", "Description", "DonorId", "Create", "Load", "RecurringId", "RecurringName"})
    EXPECT_EQ(choose->GetIDsOfNames(member, id), com::S_OK) << member;
  EXPECT_EQ(choose->GetIDsOfNames("Amount", id), com::DISP_E_UNKNOWNNAME);
  EXPECT_THROW(com::Put(com::Variant(choose), "Amount", std::string("20.00")), com::ComError);
}

TEST_F(RecurringDialogsTest, SelectAsAStepKeepsItsPageOpenAfterItsOwnStep) {
  // The wizard's page opens the choice as a step; the choice page opens a step of its own.
  auto choose = com::MakeObject<DialogSelectRecurring>();
  dialog->page = "dialog-donation-options.htm";
  EXPECT_TRUE(choose->Load(com::Variant("paymentrecurring")).ToBool());
  EXPECT_EQ(dialog->page, "dialog-select-donation-recurring-profile.htm");
  auto inner = com::MakeObject<DialogEditRecurring>();
  inner->Load(com::Variant("newprofile"));
  dialog->returnValue = com::Variant(true);
  EXPECT_TRUE(dialog->CloseByUser());  // the edit page closes: back to the choice, still open
  EXPECT_EQ(dialog->page, "dialog-select-donation-recurring-profile.htm");
}

TEST_F(RecurringDialogsTest, CustomiseHandsTheCallersOwnSettings) {
  auto settings = com::MakeObject<RecurringCriteria>();  // any object the page edits in place
  auto cust = com::MakeObject<DialogCustRecurringDtl>();
  com::Variant c(cust);
  com::PutRef(c, "Settings", com::Variant(settings));
  context->page = [this] { com::Put(Clip("settings"), "CustomOrderBy", "Amount"); };
  cust->Create();
  EXPECT_EQ(com::Get(com::Variant(settings), "CustomOrderBy").ToString(), "Amount");
  EXPECT_THROW(com::Put(c, "Settings", 5), com::ComError);
}

}  // namespace
}  // namespace donations
