// The donations dialog facade: every key of NewDialog and the class it makes, key matching,
// the keys whose dialogs are not part of this program, and each direct member's clipboard
// entries, page, title, size and answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "dialog_harness.h"
#include "dialogs/Dialogs.h"
#include "ledger/DialogController.h"

namespace donations {
namespace {

// Shared fixture. Tests reach controllers through New, which wraps the key in a Variant and goes
// through NewDialog, so key matching, creation and error reporting are all exercised together.
// Pages are played by a callback in context->page, which runs while a dialog is open; what the
// facade asked for is then read back from context->loads.
class FactoryTest : public testing::DialogHarness {
 protected:
  com::ComPtr<Dialogs> dialogs = com::MakeObject<Dialogs>();
  com::Variant New(const std::string& key) {
    com::Variant k(key);
    return dialogs->NewDialog(k);
  }
  // Names the class by what the controller's own plan says, not by the key that was asked for, so
  // a key wired to the wrong class shows up. An object that is not a DialogController gives "?",
  // which makes a comparison with a real class name fail instead of crashing.
  static std::string ClassOf(const com::Variant& v) {
    auto* c = dynamic_cast<DialogController*>(v.RawDispatch());
    return c ? c->plan().className : std::string("?");
  }
};

TEST_F(FactoryTest, EveryKeyMakesANewControllerOfItsClass) {
  // The order matters as well as the content: entry i is compared with row i of the facade's
  // table, so a key added to the table has to be added here at the same position. Two keys,
  // customizedonationdetails and customizepledgedetails, share one class on purpose of the lookup,
  // so class names need not be unique.
  const std::pair<const char*, const char*> expected[] = {
      {"selecthonorariumlist", "DialogSelectHonorList"}, {"transferdonations", "DialogTransferDonation"},
      {"addfund", "DialogAddFund"}, {"editfund", "DialogEditFund"}, {"addaccount", "DialogAddAccount"},
      {"editaccount", "DialogEditAccount"}, {"editpaymentfunds", "DialogEditPaymentFunds"},
      {"edithonorarium", "DialogEditHonorarium"}, {"editpaymenttype", "DialogEditPaymentType"},
      {"editcampaign", "DialogEditCampaign"}, {"editmatch", "DialogEditMatch"}, {"deletematch", "DialogDeleteMatch"},
      {"mapaccountstoqb", "DialogMapAccountsToQB"}, {"addqbaccounts", "DialogAddQBAccounts"},
      {"mapclassestoqb", "DialogMapClassesToQB"}, {"addqbclasses", "DialogAddQBClasses"},
      {"receiptmailing", "DialogReceiptMailing"}, {"clearreceipt", "DialogClearReceipt"},
      {"changereceipt", "DialogChangeReceipt"}, {"editpaymentcredit", "DialogEditPaymentCredit"},
      {"confirmpaymentcredit", "DialogConfirmPayCredit"}, {"donorgiftsmailing", "DialogDonorGiftsMailing"},
      {"editrecurringprofile", "DialogEditRecurring"}, {"frontstreamedittransaction", "DialogFGEditTransaction"},
      {"selectrecurringprofile", "DialogSelectRecurring"}, {"deleterecurringprofile", "DialogDeleteRecurring"},
      {"customizerecurringprofiledetails", "DialogCustRecurringDtl"},
      {"customizedonationdetails", "DialogCustDonationDtl"}, {"customizepledgedetails", "DialogCustDonationDtl"},
  };
  std::size_t count = 0;
  const DialogKeyRow* rows = DialogKeyTable(count);
  // Stops the test on a mismatch, because the loop below indexes expected by the table's count and
  // would read past its end if the table had grown.
  ASSERT_EQ(count, std::size(expected));
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_STREQ(rows[i].key, expected[i].first);
    EXPECT_STREQ(rows[i].className, expected[i].second);
    // A row without a make function has a known key but no dialog to build. Asking for it must
    // raise error 1717 with a text built from the row: for addqbclasses that is: The dialog
    // "addqbclasses" (DialogAddQBClasses) is not available in this version.
    if (!rows[i].make) {
      try {
        New(expected[i].first);
        ADD_FAILURE() << "no error";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 1717);
        EXPECT_EQ(e.description(), std::string("The dialog \"") + expected[i].first + "\" (" + expected[i].second +
                                       ") is not available in this version.");
      }
      continue;
    }
    // Both controllers are kept alive together, so differing addresses prove two separate objects;
    // had the first been released, the second could have been given the same address.
    com::Variant a = New(expected[i].first), b = New(expected[i].first);
    EXPECT_EQ(ClassOf(a), expected[i].second);
    EXPECT_NE(a.RawDispatch(), b.RawDispatch());
  }
  // Unavailable dialogs are reported by the exception alone. The shell's error list is kept for
  // keys that are not in the table, as the next test shows.
  EXPECT_TRUE(app->shell->errors.empty());
}

TEST_F(FactoryTest, KeysAreMatchedWholeIgnoringCaseAndOuterBlanks) {
  EXPECT_EQ(ClassOf(New("  EditFund  ")), "DialogEditFund");
  // Compares the two answers with each other, since both keys lead to DialogCustDonationDtl; the
  // mixed case of the first also checks that case is ignored.
  EXPECT_EQ(ClassOf(New("CustomizePledgeDetails")), ClassOf(New("customizedonationdetails")));
  // A blank inside the key, an empty key and a key with one letter too many all fail to match:
  // only outer blanks are dropped, and a known key that is merely the start of the text is not
  // enough. An unknown key returns Nothing and records one shell error with code 0 instead of
  // throwing.
  for (const char* wrong : {"edit fund", "", "editfunds"}) {
    // Emptied on each pass so that the size of 1 below counts the error of this key alone.
    app->shell->errors.clear();
    EXPECT_TRUE(New(wrong).IsNothing()) << wrong;
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message, "A valid dialog key must be provided.");
    EXPECT_EQ(app->shell->errors[0].code, 0);
  }
}

// A bare automation object with no members. It does not derive from DialogController, so ClassOf
// would answer "?" for it and the test has to recognise it by its C++ type.
class ExportMaps : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ExportMaps>("DialogMapAccountsToQB").Done();
    return t;
  }
};

TEST_F(FactoryTest, AnExportDialogComesOnceItsPartRegistersIt) {
  // The registered name is the class name from the key table between "Donations." and ".1". Once a
  // class is registered under it, the key that raised an error before yields that class's object.
  com::ClassRegistry::Instance().RegisterClass<ExportMaps>("Donations.DialogMapAccountsToQB.1",
                                                          com::MakeGuid("3A0F6C1E-52B7-4D09-9E8B-7F4A61C2D5E3"));
  EXPECT_NE(dynamic_cast<ExportMaps*>(New("mapaccountstoqb").RawDispatch()), nullptr);
  // Registration counts for one class at a time: another export key still throws while its own
  // class is not registered.
  EXPECT_THROW(New("addqbclasses"), com::ComError);
}

TEST_F(FactoryTest, PromptForChanges) {
  std::map<std::string, com::Variant> seen;
  // The entries are copied while the page is open, because the facade empties them once the dialog
  // closes, as the check on "message" further down confirms.
  context->page = [&] {
    seen["message"] = Clip("message");
    seen["title"] = Clip("title");
  };
  // With all three arguments omitted, the default message, title and height apply, and a page that
  // sets no answer gives 3.
  EXPECT_EQ(dialogs->PromptForChanges(com::Missing(), com::Missing(), com::Missing()).ToInt32(), 3);
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-prompt-for-changes.htm");
  EXPECT_EQ(context->loads[0].title, "Save Changes");
  EXPECT_EQ(context->loads[0].width.ToInt32(), 330);
  EXPECT_EQ(context->loads[0].height.ToInt32(), 120);
  EXPECT_EQ(context->loads[0].from, 1);
  EXPECT_EQ(seen["message"].ToString(), "Do you want to save your changes?");
  EXPECT_EQ(seen["title"].ToString(), "Save Changes");
  EXPECT_TRUE(Clip("message").IsEmpty());
  dialog->clipboard->values["keep"] = com::Variant(1);
  context->page = [this] { dialog->returnValue = com::Variant(6); };
  // The answer 6 set by the page comes back as it is. The height arrives as the text "160" and
  // still loads as the number 160, and the title given replaces the default one.
  EXPECT_EQ(dialogs->PromptForChanges(com::Variant("Save the gift?"), com::Variant("Gift"), com::Variant("160")).ToInt32(), 6);
  EXPECT_EQ(context->loads[1].title, "Gift");
  EXPECT_EQ(context->loads[1].height.ToInt32(), 160);
  EXPECT_EQ(Clip("keep").ToInt32(), 1);  // only its own two entries are emptied
}

TEST_F(FactoryTest, LedgerExportAndPosting) {
  auto list = com::MakeObject<testing::StepDialog>();  // any object
  context->page = [&] {
    EXPECT_EQ(Clip("LedgerList").RawDispatch(), static_cast<com::IDispatch*>(list.get()));
    EXPECT_EQ(Clip("title").ToString(), "Export");
    dialog->returnValue = com::Variant(true);
  };
  EXPECT_TRUE(dialogs->ExportLedger(com::Variant(list), com::Variant("Export")));
  EXPECT_EQ(context->loads.back().file, "dialog-ledger-export1.htm");
  EXPECT_TRUE(context->loads.back().width.IsMissing());  // the host's size
  EXPECT_TRUE(dialog->clipboard->values.empty());

  struct Case {
    com::Variant batch;
    const char* page;
  };
  // Whether a batch was passed decides the page, not its value: an omitted batch opens the options
  // page and leaves no BatchId entry, while 0 counts as a batch and opens the same page as 12.
  const Case cases[] = {{com::Missing(), "dialog-post-transactions-options.htm"},
                        {com::Variant(0), "dialog-post-transactions2.htm"},
                        {com::Variant(12), "dialog-post-transactions2.htm"}};
  for (const Case& c : cases) {
    context->page = [&] {
      EXPECT_EQ(Clip("title").ToString(), "Posting");
      EXPECT_EQ(Clip("DateFrom").ToString(), "1/1/2024");
      EXPECT_EQ(Clip("BatchId").IsEmpty(), c.batch.IsMissing());
      // An Empty answer must come out as False. It is set on every pass, since the steps before
      // left True as the return value.
      dialog->returnValue = com::Variant();
    };
    EXPECT_FALSE(dialogs->PostTransactions(com::Variant("1/1/2024"), com::Variant("1/31/2024"), com::Variant("Posting"), c.batch));
    EXPECT_EQ(context->loads.back().file, c.page);
    // The caller's "Posting" goes only to the clipboard for the page to read; the window title
    // stays fixed.
    EXPECT_EQ(context->loads.back().title, "Post Transactions");
    EXPECT_EQ(context->loads.back().width.ToInt32(), 550);
    EXPECT_EQ(context->loads.back().height.ToInt32(), 500);
  }
}

TEST_F(FactoryTest, CustomizeSettingsOpensOnlyPagesOfTheModule) {
  auto settings = com::MakeObject<testing::StepDialog>();
  com::Variant s(settings);
  context->page = [&] {
    EXPECT_EQ(Clip("settings").RawDispatch(), static_cast<com::IDispatch*>(settings.get()));
    EXPECT_TRUE(Clip("page-hint").IsMissing());  // the omitted argument, unchanged
    dialog->returnValue = com::Variant(2);
  };
  EXPECT_EQ(dialogs->CustomizeSettings(s, com::Missing(), com::Missing(), com::Missing()).ToInt32(), 2);
  EXPECT_EQ(context->loads.back().file, "dialog-settings-customize.htm");
  EXPECT_EQ(context->loads.back().title, "Customize Settings");
  EXPECT_EQ(context->loads.back().width.ToInt32(), 550);
  EXPECT_EQ(context->loads.back().height.ToInt32(), 350);
  context->page = [&] { EXPECT_EQ(Clip("page-hint").ToString(), "gifts"); };
  dialogs->CustomizeSettings(s, com::Variant("Columns"), com::Variant("gifts"), com::Variant("dialog-gift-columns.htm"));
  EXPECT_EQ(context->loads.back().file, "dialog-gift-columns.htm");
  // Taken before the refused calls, so the equal count afterwards proves that the exception comes
  // before anything is loaded. The page names tried are a path through a parent folder, a full web
  // address, a name with a query and a path from the root; a plain file name such as
  // dialog-gift-columns.htm is accepted.
  const std::size_t opened = context->loads.size();
  for (const char* page : {"../donor/dialog-settings-customize.htm", "http://example.com/x.htm", "x.htm?a=1", "/etc/x.htm"})
    EXPECT_THROW(dialogs->CustomizeSettings(s, com::Missing(), com::Missing(), com::Variant(page)), com::ComError) << page;
  EXPECT_EQ(context->loads.size(), opened);
}

TEST_F(FactoryTest, CampaignFields) {
  auto list = com::MakeObject<testing::StepDialog>();
  com::Variant l(list), name("Spring"), goal(100), budgeted(10), actual(5), visible(true);
  // The page changes name and goal but answers False, so the caller's variables must keep "Spring"
  // and 100: edits are copied back only on a True answer.
  Page({{"name", com::Variant("Autumn")}, {"goal", com::Variant(200)}}, com::Variant(false));
  EXPECT_FALSE(dialogs->AddCampaignField(name, goal, budgeted, actual, visible, com::Variant("Campaign"),
                                         com::Variant("donor_campaigns"), l, com::Variant(3)));
  EXPECT_EQ(name.ToString(), "Spring");
  EXPECT_EQ(goal.ToInt32(), 100);
  EXPECT_EQ(context->loads.back().title, "Add Campaign");
  EXPECT_EQ(context->loads.back().width.ToInt32(), 600);
  EXPECT_EQ(context->loads.back().height.ToInt32(), 275);

  context->page = [&] {
    EXPECT_EQ(Clip("fieldname").ToString(), "Campaign");
    EXPECT_EQ(Clip("fieldtable").ToString(), "donor_campaigns");
    EXPECT_EQ(Clip("list").RawDispatch(), static_cast<com::IDispatch*>(list.get()));
    // Adding has no existing item to point at, so the index is -1 and the last argument travels as
    // the position, 3. Editing passes both, the index 4 first and then the position.
    EXPECT_EQ(Clip("index").ToInt32(), -1);
    EXPECT_EQ(Clip("position").ToInt32(), 3);
    EXPECT_EQ(Clip("action").ToString(), "add");
    for (const auto& [k, v] : std::map<std::string, com::Variant>{{"name", com::Variant("Autumn")},
                                                                 {"goal", com::Variant(200)},
                                                                 {"budgetedexpenses", com::Variant(20)},
                                                                 {"actualexpenses", com::Variant(2)},
                                                                 {"visible", com::Variant(false)}})
      dialog->clipboard->values[k] = v;
    dialog->returnValue = com::Variant(true);
  };
  EXPECT_TRUE(dialogs->AddCampaignField(name, goal, budgeted, actual, visible, com::Variant("Campaign"),
                                        com::Variant("donor_campaigns"), l, com::Variant(3)));
  // All five values are in-out arguments: after a True answer they hold what the page left on the
  // clipboard, and the facade then removes its entries.
  EXPECT_EQ(name.ToString(), "Autumn");
  EXPECT_EQ(goal.ToInt32(), 200);
  EXPECT_EQ(budgeted.ToInt32(), 20);
  EXPECT_EQ(actual.ToInt32(), 2);
  EXPECT_FALSE(visible.ToBool());
  EXPECT_TRUE(dialog->clipboard->values.empty());

  context->page = [&] {
    EXPECT_EQ(Clip("action").ToString(), "edit");
    EXPECT_EQ(Clip("index").ToInt32(), 4);
    EXPECT_EQ(Clip("name").ToString(), "Autumn");
    EXPECT_EQ(Clip("goal").ToInt32(), 200);
    // Written with a capital although the entry was read as "goal". The 250 that reaches the
    // caller shows that clipboard names ignore case, so this replaces the 200 instead of adding a
    // second entry.
    dialog->clipboard->values["Goal"] = com::Variant(250);
    dialog->returnValue = com::Variant(true);
  };
  EXPECT_TRUE(dialogs->EditCampaignField(name, goal, budgeted, actual, visible, com::Variant("Campaign"),
                                         com::Variant("donor_campaigns"), l, com::Variant(4), com::Variant(3)));
  EXPECT_EQ(goal.ToInt32(), 250);
  EXPECT_EQ(context->loads.back().title, "Edit Campaign");
}

// Every page a controller of the facade or one of its direct members opens is installed in the
// module's page folder.
TEST_F(FactoryTest, EveryPageItOpensIsInstalled) {
  std::vector<std::string> pages = {"dialog-prompt-for-changes.htm", "dialog-ledger-export1.htm",
                                    "dialog-post-transactions-options.htm", "dialog-post-transactions2.htm",
                                    "dialog-settings-customize.htm", "dialog-edit-campaign.htm",
                                    "details-donation-recurring-profile.htm", "donation.js"};
  std::size_t count = 0;
  const DialogKeyRow* rows = DialogKeyTable(count);
  // Asks each controller that can be built for the page in its plan, so a new dialog is covered
  // without touching the list above. Rows without a make function have no controller to ask and
  // are passed over.
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i].make) pages.push_back(dynamic_cast<DialogController*>(rows[i].make().get())->plan().page);
  for (const auto& page : pages)
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BV_DONATION_PAGES) / page)) << page;
}

TEST_F(FactoryTest, ReachedByNameAsPagesDo) {
  com::Variant d(dialogs);
  com::Variant c = com::Call(d, "NewDialog", std::string("selectrecurringprofile"));
  EXPECT_EQ(ClassOf(c), "DialogSelectRecurring");
  com::Variant name("x"), goal, budgeted, actual, visible, list(com::MakeObject<testing::StepDialog>());
  Page({{"name", com::Variant("By name")}}, com::Variant(true));
  // The five values are wrapped in Ref so that the late-bound call can write into the caller's
  // variables; the check on name below depends on it. The field name, table and position are plain
  // values, as nothing comes back through them.
  EXPECT_TRUE(com::Call(d, "AddCampaignField", com::Ref(name), com::Ref(goal), com::Ref(budgeted), com::Ref(actual),
                        com::Ref(visible), std::string("Campaign"), std::string("donor_campaigns"), com::Ref(list), 1)
                  .ToBool());
  EXPECT_EQ(name.ToString(), "By name");
}

// Each controller numbers its members in its interface's order: its public variables, then
// Create and Load, then its properties.
TEST_F(FactoryTest, ControllersNumberTheirMembersInTheInterfaceOrder) {
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"editrecurringprofile", {"Title", "Heading", "Action", "Create", "Load", "RecurringId", "RecurringDonorId"}},
      {"selectrecurringprofile",
       {"Title", "Heading", "Description", "Create", "Load", "DonorId", "RecurringId", "RecurringName"}},
      {"deleterecurringprofile", {"Title", "Heading", "Description", "RecurringId", "Create", "Load"}},
      {"customizerecurringprofiledetails", {"Title", "Heading", "Create", "Load", "Settings"}},
      {"receiptmailing", {"Title", "Heading", "DonationsRecordSet", "Create", "Load"}},
      {"clearreceipt",
       {"Title", "Heading", "Create", "Load", "Reissue", "DonorId", "PaymentId", "receiptNumber", "ReceiptPaymentsCleared"}},
      {"donorgiftsmailing", {"Title", "Heading", "Create", "Load", "DonorId", "MailingSourceType", "FromDate", "ToDate"}},
      {"changereceipt", {"Title", "Heading", "Create", "Load", "PaymentId", "receiptNumber", "receiptDate", "DonorId"}},
      {"transferdonations", {"Title", "Heading", "DonorId", "DonorName", "DonationId", "Create", "Load"}},
      {"frontstreamedittransaction", {"Title", "Heading", "Description", "Create", "Load", "Transaction"}},
      {"customizedonationdetails", {"Title", "Heading", "Create", "Load", "SettingsKey", "Settings"}},
  };
  for (const auto& [key, order] : cases) {
    SCOPED_TRACE(key);
    const com::Variant c = New(key);
    // Starting at -1 lets the first member have number 0. Each number must then be strictly
    // greater than the one before, so a shared number fails while gaps are allowed.
    com::DISPID last = -1;
    for (const char* name : order) {
      const com::DISPID id = com::DispIdOf(c.RawDispatch(), name);
      EXPECT_GT(id, last) << name;
      last = id;
    }
  }
  // Calls by name still reach the member on either side of Create and Load.
  const com::Variant change = New("changereceipt");
  com::Put(change, "Heading", std::string("Change"));
  com::Put(change, "DonorId", 41);
  EXPECT_EQ(com::Get(change, "Heading").ToString(), "Change");
  EXPECT_EQ(com::Get(change, "DonorId").ToInt32(), 41);
}

}  // namespace
}  // namespace donations
