// The donations module's own dialog controllers on the fake host dialog: the receipt dialogs'
// inputs and results, the receipts lock (taken, held by another program, let pass on an error,
// not needed to reissue, held for the controller's life), the transfer's inputs and its donor step,
// and the two controllers that hand the caller's own object to their page.
#include <gtest/gtest.h>

#include <chrono>

#include "com/error.h"
#include "com/late.h"
#include "datastore/DataStoreJet.h"
#include "dialog_harness.h"
#include "dialogs/DonationDialogs.h"
#include "lock_holder.h"
#include "recurring/RecurringDialogs.h"

namespace donations {
namespace {

// Runs the controllers against a fake host whose context->page callback stands in for the open
// page: it runs inside Create, looks at the clipboard, sets results and the return value, and then
// Create goes on. Checks on inputs therefore sit in the callback or in values it saved, and checks
// on results follow Create. Tests that need record locks or donors call OpenJet first; one leaves
// it out on purpose to make the lock call fail.
double Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  // Automation dates count days from 30 December 1899, and 25569 is the distance from there to 1
  // January 1970. For 1 March 2024 that is 19783 + 25569 = 45352.
  return static_cast<double>(sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count() + 25569);
}

class ControllersTest : public testing::DialogHarness {
 protected:
  // Counts the lock rows in the database itself, not what a controller believes it holds. Key and
  // record are written out here, so a change to the shared constants shows up as a failing test.
  std::int32_t LockRows() {
    com::Variant rs = db->GetDataSet("SELECT COUNT(*) FROM INTERNAL_locks WHERE [key] = 'mailing' AND [record] = 3");
    const std::int32_t n = com::Get(com::Call(com::Get(rs, "Fields"), "Item", 0), "Value").ToInt32();
    com::Call(rs, "Close");
    return n;
  }
};

TEST_F(ControllersTest, ReceiptDialogsHandTheirKeysAndReadTheirResults) {
  OpenJet();
  auto clear = com::MakeObject<DialogClearReceipt>();
  com::Variant c(clear);
  com::Put(c, "PaymentId", 31);
  // Set as text on a whole-number property; the page must see the number 1007.
  com::Put(c, "receiptNumber", std::string("1007"));
  std::map<std::string, com::Variant> seen;
  context->page = [&] {
    for (const char* k : {"Reissue", "DonorId", "PaymentId", "receiptnumber"}) seen[k] = Clip(k);
    // The page leaves a number, but the property is text, so the controller must give back "31" as
    // a string.
    dialog->clipboard->values["receiptpaymentscleared"] = com::Variant(31);
    dialog->returnValue = com::Variant(true);
  };
  EXPECT_TRUE(clear->Create().ToBool()) << ::testing::PrintToString(Boxes());
  EXPECT_FALSE(seen["Reissue"].ToBool());
  // The type is checked as well as the value, since an unset Reissue must reach the page as a real
  // False and not as Empty.
  EXPECT_EQ(seen["Reissue"].vt(), com::VT_BOOL);
  EXPECT_EQ(seen["DonorId"].ToInt32(), 0);
  EXPECT_EQ(seen["PaymentId"].ToInt32(), 31);
  EXPECT_EQ(seen["receiptnumber"].ToInt32(), 1007);
  EXPECT_EQ(com::Get(c, "ReceiptPaymentsCleared").ToString(), "31");
  EXPECT_EQ(com::Get(c, "ReceiptPaymentsCleared").vt(), com::VT_BSTR);
  EXPECT_EQ(context->loads.back().file, "dialog-clear-receipt.htm");

  auto change = com::MakeObject<DialogChangeReceipt>();
  // A leap day given as text must arrive as a date value.
  com::Put(com::Variant(change), "receiptDate", std::string("2/29/2024"));
  context->page = [&] {
    EXPECT_EQ(Clip("ReceiptDate").vt(), com::VT_DATE);
    EXPECT_EQ(Clip("ReceiptNumber").ToInt32(), 0);
    dialog->returnValue = com::Variant(true);
  };
  change->Create();
  EXPECT_EQ(context->loads.back().file, "dialog-change-receipt.htm");

  auto gifts = com::MakeObject<DialogDonorGiftsMailing>();
  com::Variant g(gifts);
  com::Put(g, "MailingSourceType", 2);
  // The page leaves dates but answers False, so the controller must not take them over: FromDate
  // stays at day 0, though still typed as a date.
  Page({{"fromdate", com::Variant("3/1/2024")}, {"todate", com::Variant("3/31/2024")}}, com::Variant(false));
  gifts->Create();
  EXPECT_EQ(com::Get(g, "FromDate").ToDate().days, 0);
  EXPECT_EQ(com::Get(g, "ToDate").vt(), com::VT_DATE);
  // The same dates with a true answer are read, and the texts become date values.
  Page({{"fromdate", com::Variant("3/1/2024")}, {"todate", com::Variant("3/31/2024")}}, com::Variant(true));
  gifts->Create();
  EXPECT_EQ(com::Get(g, "FromDate").ToDate().days, Day(2024, 3, 1));
  EXPECT_EQ(com::Get(g, "ToDate").ToDate().days, Day(2024, 3, 31));
  // The two dates are results only, so a caller's attempt to set one raises.
  EXPECT_THROW(com::Put(g, "FromDate", com::Date{1}), com::ComError);

  // The mailing manager reads back the very object the page chose.
  auto mailing = com::MakeObject<DialogReceiptMailing>();
  com::Variant m(mailing);
  com::Put(m, "Title", "Donation Receipts Mailing");
  com::Put(m, "Heading", "Select Donations To Include");
  auto chosen = com::MakeObject<testing::StepDialog>();
  Page({{"DonationsRecordSet", com::Variant(chosen)}}, com::Variant(true));
  mailing->Create();
  // Compares the interface pointers: an equal copy of the record set would not pass.
  EXPECT_EQ(com::Get(m, "DonationsRecordSet").RawDispatch(), static_cast<com::IDispatch*>(chosen.get()));
  EXPECT_EQ(context->loads.back().file, "dialog-receipt-mailing.htm");
}

TEST_F(ControllersTest, TheReceiptsLockIsHeldUntilTheControllerIsReleased) {
  OpenJet();
  // Both dialogs take the same lock, so each must leave no row behind before the next one starts.
  for (bool change : {false, true}) {
    com::ComPtr<DialogController> dlg;
    if (change) dlg = com::MakeObject<DialogChangeReceipt>();
    else dlg = com::MakeObject<DialogClearReceipt>();
    // Starts at -1, so a page that never ran cannot be mistaken for one that found no lock.
    int rowsWhileOpen = -1;
    context->page = [&] {
      rowsWhileOpen = LockRows();
      // Even a cancelled dialog keeps the lock while its controller lives.
      dialog->returnValue = com::Variant(false);
    };
    dlg->Create();
    EXPECT_EQ(rowsWhileOpen, 1) << change;
    EXPECT_EQ(LockRows(), 1) << change;  // the page has closed; the controller still holds the lock
    // Dropping the last reference destroys the controller and the lock object it holds, and that
    // removes the row.
    dlg = nullptr;
    EXPECT_EQ(LockRows(), 0) << change;
  }
  EXPECT_TRUE(app->shell->messageBoxes.empty());
}

TEST_F(ControllersTest, AnotherProgramManagingReceiptsKeepsThePagesClosed) {
  OpenJet();
  auto holderUser = com::MakeObject<hostdouble::User>();
  holderUser->userId = 9;
  holderUser->name = "Bea Holder";
  // The refusal must name the holder, so the fake host's user list needs an entry for that user.
  app->security->users->users.push_back(holderUser);
  // The lock is taken through a data store and connection of its own, since a lock held by the
  // program under test would not show the conflict.
  benivo::testds::ChildLockHolder holder("PC-OTHER", *app, [this](const auto& hold) {
    auto store = com::MakeObject<benivo::DataStoreJet>();
    store->Attach(path);
    store->Connect();
    auto lock = store->GetNewRecordLock();
    lock->GetLock(kReceiptsLockKey, kReceiptsLockRecord);
    hold(lock->Locked());
  });
  // Stops the test here if the lock was not obtained, as every refusal below would then fail for
  // the wrong reason.
  ASSERT_TRUE(holder.Locked());
  // The expected box text is the title, a colon and the message, with <<LOCKUSER>> replaced by the
  // name. The title is "Clear Receipts" for the change dialog too, because both share
  // TakeReceiptsLock.
  const std::string refusal =
      "Clear Receipts: Receipts may only be managed by one user at a time.  Bea Holder is currently managing receipts.";

  auto change = com::MakeObject<DialogChangeReceipt>();
  // A refused dialog answers Empty, not False, so a caller can tell it from a cancelled one.
  EXPECT_TRUE(change->Create().IsEmpty());
  EXPECT_TRUE(context->loads.empty());
  EXPECT_EQ(Boxes(), std::vector<std::string>{refusal});

  auto clear = com::MakeObject<DialogClearReceipt>();
  EXPECT_FALSE(clear->Load(com::Variant("clear")).ToBool());  // nor as a step
  EXPECT_TRUE(dialog->wentTo.empty());
  // One box for each refused attempt: the first from the change dialog, the second from loading
  // the clear dialog as a step.
  EXPECT_EQ(Boxes().size(), 2u);

  // Reissuing needs no lock: its page opens, and nobody is told anything.
  com::Put(com::Variant(clear), "Reissue", true);
  clear->Create();
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-clear-receipt.htm");
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(app->shell->lastErrorCode, 0) << "the lock's report is set back once shown";
}

TEST_F(ControllersTest, AnErrorOfTheLockIsLetPassAndThePageOpens) {
  // The document here has no record locks at all: GetLock raises.
  app->shell->lastErrorCode = 5;  // an earlier error's code is set back before asking
  auto change = com::MakeObject<DialogChangeReceipt>();
  change->Create();
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-change-receipt.htm");
  EXPECT_TRUE(app->shell->messageBoxes.empty());
}

TEST_F(ControllersTest, TransferHandsTheDonationOnlyWhenGiven) {
  struct Case {
    com::Variant donation;
    bool handed;
  };
  // The 0 in the middle is the case that matters: it must be handed over, so a test for zero in
  // place of Empty would fail here.
  const Case cases[] = {{com::Variant(), false}, {com::Variant(0), true}, {com::Variant(44), true}};
  for (const Case& c : cases) {
    // Entries left by the case before would otherwise look like inputs of this one.
    dialog->clipboard->values.clear();
    auto transfer = com::MakeObject<DialogTransferDonation>();
    com::Variant t(transfer);
    com::Put(t, "DonorId", 5);
    com::Put(t, "DonorName", "Lee, Ann");
    com::Put(t, "DonationId", c.donation);
    std::map<std::string, com::Variant> seen;
    context->page = [&] {
      for (const char* k : {"donorid", "donorname", "donationid", "fromscreen"}) seen[k] = Clip(k);
    };
    transfer->Create();
    EXPECT_EQ(context->loads.back().file, "dialog-transfer-donations.htm");
    EXPECT_EQ(seen["donorid"].ToInt32(), 5);
    EXPECT_EQ(seen["donorname"].ToString(), "Lee, Ann");
    // "fromscreen" and "donationid" appear together or not at all.
    EXPECT_EQ(seen["fromscreen"].IsEmpty(), !c.handed);
    EXPECT_EQ(seen["donationid"].IsEmpty(), !c.handed);
    if (c.handed) {
      EXPECT_EQ(seen["fromscreen"].ToString(), "LOCK");
      EXPECT_EQ(seen["donationid"].ToInt32(), c.donation.ToInt32());
    }
  }
}

TEST_F(ControllersTest, TheDonorStepBringsThePickedDonorBack) {
  OpenJet();
  Sql("INSERT INTO donor_donors (display) VALUES ('Ode, Bo')");
  // The database gives the new donor its id, so it is read back here; in the cases below "picked"
  // stands for this number.
  com::Variant rs = db->GetDataSet("SELECT MAX(id) FROM donor_donors");
  const std::int32_t picked = com::Get(com::Call(com::Get(rs, "Fields"), "Item", 0), "Value").ToInt32();
  com::Call(rs, "Close");
  struct Case {
    const char* what;
    com::Variant stepAnswer;
    std::int32_t donor;
    bool added;
    const char* id;    // TransDonorId afterwards ("" none)
    const char* name;  // TransDonorName afterwards
  };
  // The cancelled step has a valid donor, which shows that the answer decides and not the donor.
  // The unknown id 9999 is passed on while the name stays "earlier". The last case answers -1, the
  // automation form of True.
  const Case cases[] = {
      {"picked", com::Variant(true), picked, false, "picked", "Ode, Bo"},
      {"cancelled", com::Variant(false), picked, false, "", ""},
      {"no such donor", com::Variant(true), 9999, false, "9999", "earlier"},
      {"added in the step", com::Variant(-1), picked, true, "picked", "Ode, Bo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog->wentTo.clear();
    dialog->nextPages.clear();
    int eventsBefore = 0;
    auto transfer = com::MakeObject<DialogTransferDonation>();
    com::Variant t(transfer);
    com::Put(t, "Title", "Transfer Donations");
    com::Put(t, "Heading", "Choose the donor");
    com::Variant seenId, seenName;
    context->page = [&] {
      // Puts a name there before the step, so the test can see that a failed lookup leaves it
      // alone.
      if (std::string(c.name) == "earlier") dialog->clipboard->values["TransDonorName"] = com::Variant("earlier");
      // Plays the step overwriting the shared title, which the controller must put back.
      dialog->clipboard->values["title"] = com::Variant("Find a donor");
      if (c.added) dialog->clipboard->values["donor-added"] = com::Variant(true);
      auto step = com::MakeObject<DialogSelectRecurring>();  // any step whose controller has a DonorId
      com::Put(com::Variant(step), "DonorId", c.donor);
      // The cookie given here is what the transfer controller recognises when the step closes.
      step->Load(com::Variant("attachdonor"));
      dialog->returnValue = c.stepAnswer;
      EXPECT_TRUE(dialog->CloseByUser());  // the step closes; the transfer dialog stays open
      EXPECT_EQ(Clip("title").ToString(), "Transfer Donations");
      EXPECT_EQ(Clip("heading").ToString(), "Choose the donor");
      seenId = Clip("TransDonorId");
      seenName = Clip("TransDonorName");
      // From here on the answer is the transfer page's own and no longer the step's, so Create
      // returns true.
      dialog->returnValue = com::Variant(true);
      // Taken at the end of the page, so the one call expected afterwards can only come from
      // finishing the transfer.
      eventsBefore = app->shell->doEventsCalls;
    };
    EXPECT_TRUE(transfer->Create().ToBool());
    const std::string id = std::string(c.id) == "picked" ? std::to_string(picked) : c.id;
    EXPECT_EQ(seenId.ToDisplayString(), id);
    EXPECT_EQ(seenName.ToDisplayString(), c.name);
    EXPECT_EQ(app->shell->doEventsCalls, eventsBefore + 1);
    // A donor added in the step makes the transfer page the next page; otherwise the dialog goes
    // to it at once. Each way must leave the other unused.
    if (c.added) {
      EXPECT_EQ(dialog->nextPages, std::vector<std::string>{"dialog-transfer-donations.htm"});
    } else {
      EXPECT_TRUE(dialog->nextPages.empty());
      EXPECT_EQ(dialog->wentTo.back(), "dialog-transfer-donations.htm");
    }
  }
}

// The step's "donor-added" is read as a Boolean: missing or Null is False and the transfer page
// shows at once; a value with no Boolean reading fails the step's completion after the title
// and heading are back, and no page is shown.
TEST_F(ControllersTest, TheDonorAddedFlagIsReadAsABoolean) {
  const struct {
    const char* what;
    com::Variant added;
    bool fails;
  } cases[] = {{"missing", com::Variant(), false}, {"null", com::Variant::Null(), false},
               {"a text that is True", com::Variant("True"), false}, {"no Boolean", com::Variant("perhaps"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialog->clipboard->values.clear();
    dialog->wentTo.clear();
    dialog->nextPages.clear();
    auto transfer = com::MakeObject<DialogTransferDonation>();
    com::Put(com::Variant(transfer), "Title", "Transfer Donations");
    bool failed = false, shown = false;
    com::Variant title;
    context->page = [&] {
      // An Empty case leaves the key out altogether, which is how "missing" differs from the
      // stored Null.
      if (!c.added.IsEmpty()) dialog->clipboard->values["donor-added"] = c.added;
      auto step = com::MakeObject<DialogSelectRecurring>();
      step->Load(com::Variant("attachdonor"));
      dialog->returnValue = com::Variant(false);  // the step cancelled: no donor is read
      // Counted after the step has loaded, because loading it may itself be recorded as a page
      // change; only what closing the step adds counts as shown.
      const std::size_t went = dialog->wentTo.size(), next = dialog->nextPages.size();
      // Caught inside the page, so the error is noted and Create can still run to its end, leaving
      // the title to be checked after a failure as well.
      try {
        dialog->CloseByUser();
      } catch (const com::ComError&) {
        failed = true;
      }
      title = Clip("title");
      shown = dialog->wentTo.size() > went || dialog->nextPages.size() > next;
    };
    transfer->Create();
    EXPECT_EQ(failed, c.fails);
    // Holds in the failing case too, which fixes the order in the controller: the texts are
    // restored before the flag is read.
    EXPECT_EQ(title.ToDisplayString(), "Transfer Donations");
    EXPECT_EQ(shown, !c.fails);
  }
}

TEST_F(ControllersTest, OnlineTransactionAndDetailsHandTheCallersOwnObject) {
  struct Case {
    com::ComPtr<DialogController> controller;
    const char* objectName;
    const char* key;
    const char* page;
    std::int32_t width, height;
  };
  // The two sizes come about differently. The transaction's table gives 0, 0 and gets the
  // controller's default of 550 by 468, while the details table gives its own 440 by 375.
  const Case cases[] = {
      {com::MakeObject<DialogFGEditTransaction>(), "Transaction", "transaction", "dialog-frontstream-edit-transaction.htm", 550,
       468},
      {com::MakeObject<DialogCustDonationDtl>(), "Settings", "settings", "dialog-customize-donation-details.htm", 440, 375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    com::Variant v(c.controller);
    context->page = [&] { EXPECT_TRUE(Clip(c.key).IsNothing()); };  // never set: an empty object
    // The same controller is run twice, first without an object and then with one, so the first
    // run must leave nothing that disturbs the second.
    c.controller->Create();
    auto object = com::MakeObject<testing::StepDialog>();
    com::PutRef(v, c.objectName, com::Variant(object));
    context->page = [&] {
      EXPECT_EQ(Clip(c.key).RawDispatch(), static_cast<com::IDispatch*>(object.get()));
      // Calls a method through the clipboard entry; its effect is looked for on the caller's
      // object after the dialog has closed.
      com::Call(Clip(c.key), "GoNext", std::string("edited"));
      dialog->returnValue = com::Variant(true);
    };
    EXPECT_TRUE(c.controller->Create().ToBool());
    EXPECT_EQ(object->page, "edited");  // the caller's own object, changed by the page
    EXPECT_EQ(context->loads.back().file, c.page);
    EXPECT_EQ(context->loads.back().width.ToInt32(), c.width);
    EXPECT_EQ(context->loads.back().height.ToInt32(), c.height);
  }
  auto details = com::MakeObject<DialogCustDonationDtl>();
  // A settings key that was never set must still reach the page as a string and not as Empty.
  context->page = [this] { EXPECT_EQ(Clip("settingskey").vt(), com::VT_BSTR); };
  details->Create();
}

}  // namespace
}  // namespace donations
