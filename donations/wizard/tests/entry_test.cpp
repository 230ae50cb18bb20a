// The gift wizard's entry points: the rights refusals; the donor from the clipboard, the query
// string or the donor dialog; the affiliate conversion; the caller's ids surviving the donor
// dialogs; the first page, its size and title; the donor lock; the open-pledge search on the
// Jet database; and the main road of a one-time gift from the start to its edit page.
#include "com/registry.h"
#include "records/DonationManage.h"
#include "wizard/Register.h"
#include "wizard_fixture.h"

namespace donations::testing {
namespace {

using com::Variant;

// Drives the wizard's start members against a fake host and a test database, then checks what they
// left behind: the page loaded, the clipboard, message boxes, errors and lock rows. A test puts
// its inputs on the clipboard or query string, calls a start, and reads the single recorded load;
// one test goes on to close the pages and follow the wizard to its end. The host, clipboard and
// tables are shared by all rows of a table-driven test, so each loop resets what its checks count
// before the next start.
class EntryTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    // The donor dialogs empty the clipboard when they close, as the host's dialogs do.
    for (const char* key : {"getdonor", "convertentitytype"}) donor->dialogs->NewDialog(key)->dialog = app->shell->dialog;
    // Tests that expect no donor dialog check that this list is empty, so whatever the setup
    // recorded is dropped.
    donor->dialogs->asked.clear();
  }
  // Works only for the two keys prepared in SetUp, since the stored pointer is dereferenced at
  // once.
  wizard_test::DonorDialog& DonorDialog(const char* key) { return *donor->dialogs->made[key]; }
  // The count is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value. The reference points into the list of loads, so it must be read before the list is
  // cleared or another dialog is opened.
  const wizard_test::Context::Load& OnlyLoad() {
    EXPECT_EQ(context->loads.size(), 1u);
    return context->loads.back();
  }
};

TEST_F(EntryTest, EachStartNeedsTheEditRight) {
  app->security->allowAll = false;
  struct Refusal {
    // A member pointer lets one loop run the same checks on every start in the table.
    void (DonationWizard::*start)();
    const char* message;
    const char* title;
  };
  const Refusal cases[] = {
      {&DonationWizard::StartDonationWizard,
       "Based on your current security settings, you are not authorized to add a donation.  Contact your database "
       "administrator",
       "Not Authorized To Add Donation"},
      {&DonationWizard::StartGiftWizard,
       "Based on your current security settings, you are not authorized to add a donation.  Contact your database "
       "administrator",
       "Not Authorized To Add Donation"},
      {&DonationWizard::StartPaymentWizard,
       "Based on your current security settings, you are not authorized to apply a payment.  Contact your database "
       "administrator",
       "Not Authorized To Apply Payment"},
      {&DonationWizard::StartPledgeWizard,
       "Based on your current security settings, you are not authorized to add a pledge.  Contact your database "
       "administrator",
       "Not Authorized To Add Pledge"},
  };
  // With a donor already given, a missing donor cannot be what stops the start; only the refused
  // right can.
  SetClip("donorId", Variant(donorId));
  for (const Refusal& r : cases) {
    // Each row must count its own message box, not those of the rows before it.
    app->shell->boxes.clear();
    (wizard.get()->*r.start)();
    ASSERT_EQ(app->shell->boxes.size(), 1u);
    EXPECT_EQ(app->shell->boxes[0].message, r.message);
    EXPECT_EQ(app->shell->boxes[0].title, r.title);
  }
  EXPECT_TRUE(context->loads.empty());
  // The one value is the donorId set above, so a refused start has added nothing to the clipboard.
  EXPECT_EQ(dialog()->clipboard->values.size(), 1u);
  EXPECT_FALSE(DonorLocked());
}

TEST_F(EntryTest, TheDonationWizardForADonorWithoutOpenPledgesWalksToTheNewGiftsEditPage) {
  SetClip("donorId", Variant(donorId));
  // Entity type 0 is the kind that starts without a question about conversion.
  SetClip("donor-entitytype", Variant(0));
  wizard->StartDonationWizard();
  const auto& load = OnlyLoad();
  // This is the module number that LoadDialog passes for the module's own pages.
  EXPECT_EQ(load.from, 1);
  EXPECT_EQ(load.file, "dialog-add-gift1.htm");
  EXPECT_EQ(load.title, "Add a Donation");
  EXPECT_EQ(load.width, 550);
  EXPECT_EQ(load.height, 468);
  EXPECT_FALSE(dialog()->waitForClose);
  // The wizard has made itself the dialog's handler, which is how each ClosePage below reaches
  // OnDialogClose.
  EXPECT_EQ(dialog()->handler.get(), static_cast<com::IDispatch*>(wizard.get()));
  EXPECT_EQ(Clip("wizard-type").ToString(), "gift");
  EXPECT_EQ(Clip("donation-softid").ToInt32(), donorId);
  EXPECT_EQ(Clip("display").ToString(), "Doe, Jane");
  EXPECT_TRUE(DonorLocked());
  // The gift page fills a new schedule's first payment.
  EXPECT_TRUE(Clip("allPayments").IsObject());
  // The wizard prepares both objects before the page shows, because a page cannot put an object on
  // the clipboard by reference.
  EXPECT_TRUE(Clip("nextPayment").IsObject());

  // The user enters the gift, keeps the options and the acknowledgement.
  for (const char* next : {"dialog-donation-options.htm", "dialog-donation-acknowledgement.htm"}) {
    // The first close leaves dialog-add-gift1.htm: no custom fields, no receipted amount and no
    // editgift action, so the options page follows. The second leaves the options page with type
    // gift, so the acknowledgement follows. Both moves keep the dialog open, hence Handled stays
    // True.
    auto step = dialog()->ClosePage(Variant(true));
    EXPECT_TRUE(step.handled);
    EXPECT_EQ(dialog()->page, next);
  }
  // The third close leaves the acknowledgement page with no applypayment, no dialog location and a
  // type other than pledge, so it falls through to the gift edit address. No return to the caller
  // was asked for, so nothing is appended to that address.
  auto end = dialog()->ClosePage(Variant(true));
  EXPECT_FALSE(end.handled);
  EXPECT_EQ(end.url, "quorvane://donation/fulledit-donation?action=new");
  EXPECT_FALSE(DonorLocked());
  // Walking the pages stores no gift. The entered values stay on the clipboard for the edit page,
  // which is why donorId must still be there after the lock has gone.
  EXPECT_EQ(Count("donor_gifts"), 0);
  EXPECT_EQ(Clip("donorId").ToInt32(), donorId);
}

TEST_F(EntryTest, EachStartOpensItsFirstPageWithItsTitleAndSize) {
  struct Start {
    void (DonationWizard::*start)();
    std::int32_t giftId;
    const char* page;
    const char* title;
    const char* type;
    std::int32_t width, height;
  };
  // The payment start appears twice because giftId picks its first page: 0 searches the open
  // pledges, while 31 names a pledge and goes straight to its payment page. The search row expects
  // 0 by 0, the pair for which LoadDialog passes no size.
  const Start cases[] = {
      {&DonationWizard::StartGiftWizard, 0, "dialog-search-open-pledges1.htm", "Add a Gift", "gift", 550, 468},
      {&DonationWizard::StartPaymentWizard, 0, "dialog-search-open-pledges1.htm", "Apply a Payment", "payment", 0, 0},
      {&DonationWizard::StartPaymentWizard, 31, "dialog-add-payment1.htm", "Apply a Payment", "payment", 550, 468},
      {&DonationWizard::StartPledgeWizard, 0, "dialog-add-pledge1.htm", "Add Pledge", "pledge", 550, 468},
  };
  for (const Start& s : cases) {
    SCOPED_TRACE(s.page);
    // A lock, type or schedule left by the previous row would otherwise satisfy the checks of this
    // one.
    dialog()->clipboard->values.clear();
    context->loads.clear();
    SetClip("donorId", Variant(donorId));
    if (s.giftId) SetClip("giftId", Variant(s.giftId));
    (wizard.get()->*s.start)();
    const auto& load = OnlyLoad();
    EXPECT_EQ(load.file, s.page);
    EXPECT_EQ(load.title, s.title);
    EXPECT_EQ(load.width, s.width);
    EXPECT_EQ(load.height, s.height);
    EXPECT_EQ(Clip("wizard-type").ToString(), s.type);
    EXPECT_TRUE(Clip("AddDonationLock").IsObject());  // every run that may store holds the donor
    // The payment page of a given pledge works on that pledge's schedule.
    EXPECT_EQ(Clip("allPayments").IsObject(), s.giftId != 0 || std::string(s.page) == "dialog-add-pledge1.htm");
    if (s.giftId) {
      // The schedule must be loaded for the pledge handed in, here 31, and not created new.
      EXPECT_EQ(donation->donations->payments->loaded, s.giftId);
      EXPECT_TRUE(Clip("nextPayment").IsObject());
    }
  }
}

TEST_F(EntryTest, WithoutADonorTheUserChoosesOneAndCancellingWritesNothing) {
  // Nothing handed in, and a donor id that names no donor.
  const Variant givens[] = {Variant(), Variant(0), Variant("")};
  for (const Variant& given : givens) {
    SCOPED_TRACE(given.ToDisplayString());
    dialog()->clipboard->values.clear();
    // Skipping the write for Empty keeps the key truly absent in the first round, rather than
    // present with an Empty value.
    if (!given.IsEmpty()) SetClip("donorId", given);
    auto& chooser = DonorDialog("getdonor");
    chooser.answer = false;
    // The same chooser object serves all rounds, so its counter starts again at zero.
    chooser.creates = 0;
    wizard->StartGiftWizard();
    EXPECT_EQ(chooser.creates, 1);
    EXPECT_EQ(chooser.title, "Add a Gift");
    EXPECT_EQ(chooser.heading, "Select the Donor First");
    EXPECT_TRUE(chooser.allowNew);
    EXPECT_TRUE(chooser.allowAdvanced);
    EXPECT_TRUE(context->loads.empty());
    // The chooser empties the clipboard as it closes, which also removes the 0 or empty text
    // given. After a cancel the wizard must not write its saved values back.
    EXPECT_TRUE(dialog()->clipboard->values.empty());
    EXPECT_FALSE(DonorLocked());
  }
}

TEST_F(EntryTest, TheCallersIdsTitleAndTypeSurviveTheDonorDialog) {
  auto& chooser = DonorDialog("getdonor");
  chooser.answer = true;
  chooser.donorId = donorId;
  // These are set before the start because the chooser wipes the clipboard on closing. They
  // survive only if the wizard reads them first and writes them back afterwards.
  SetClip("donation-grantId", Variant(4));
  SetClip("donation-eventId", Variant("12"));
  SetClip("donation-return-to-caller", Variant("true"));
  wizard->StartGiftWizard();
  EXPECT_EQ(chooser.creates, 1);
  EXPECT_EQ(OnlyLoad().title, "Add a Gift");
  EXPECT_EQ(Clip("donorId").ToInt32(), donorId);
  EXPECT_EQ(Clip("donation-grantId").ToInt32(), 4);
  // The event id was handed in as the text "12" and must still read as the number 12.
  EXPECT_EQ(Clip("donation-eventId").ToInt32(), 12);
  // An id that was never handed in reads as 0, the same as no membership.
  EXPECT_EQ(Clip("donation-membershipId").ToInt32(), 0);
  EXPECT_EQ(Clip("donation-return-to-caller").ToString(), "true");
  EXPECT_EQ(Clip("wizard-type").ToString(), "gift");
  EXPECT_EQ(Clip("title").ToString(), "Add a Gift");
}

TEST_F(EntryTest, TheEntityTypeDecidesWhetherTheWizardStarts) {
  struct Entity {
    std::int32_t type;
    bool inClipboard;
    bool converts;
    bool starts;
    bool asksToConvert;
  };
  // Type 0 starts at once, type 1 asks and starts only if the user converts, and type 2 is refused
  // without a question even though the dialog would have agreed. Rows with inClipboard false leave
  // the type off the clipboard, so it has to be found from the donor's record.
  const Entity cases[] = {{0, true, false, true, false},  {0, false, false, true, false}, {1, true, false, false, true},
                          {1, true, true, true, true},    {1, false, true, true, true},   {2, true, true, false, false}};
  for (const Entity& e : cases) {
    SCOPED_TRACE(e.type);
    dialog()->clipboard->values.clear();
    context->loads.clear();
    donor->dialogs->asked.clear();
    // A new donor per row keeps a conversion or lock from an earlier row away from this one.
    const std::int32_t id = AddDonor("Affiliate", e.type);
    SetClip("donorId", Variant(id));
    if (e.inClipboard) SetClip("donor-entitytype", Variant(e.type));
    DonorDialog("convertentitytype").answer = e.converts;
    wizard->StartPledgeWizard();
    EXPECT_EQ(context->loads.size(), e.starts ? 1u : 0u);
    EXPECT_EQ(!donor->dialogs->asked.empty(), e.asksToConvert);
    if (e.asksToConvert) {
      // The question must be about this row's donor, not the fixture's.
      EXPECT_EQ(DonorDialog("convertentitytype").donorId, id);
    }
  }
}

TEST_F(EntryTest, TheDonorMayComeFromTheQueryString) {
  // Query-string values arrive as text, so the id is given as text and must come out as a number
  // on the clipboard below.
  app->shell->query->values["donorId"] = Variant(std::to_string(donorId));
  app->shell->query->values["donor-entitytype"] = Variant("0");
  wizard->StartPledgeWizard();
  EXPECT_EQ(OnlyLoad().file, "dialog-add-pledge1.htm");
  EXPECT_EQ(Clip("donorId").ToInt32(), donorId);
  // Type 0 in the query string is enough: neither the chooser nor the conversion question may
  // appear.
  EXPECT_TRUE(donor->dialogs->asked.empty());
}

TEST_F(EntryTest, AnOpenPledgeOfTheDonorLetsTheUserChooseTheKindOfGift) {
  struct Search {
    const char* why;
    std::int32_t pledgeGrant;
    bool paid, closed;
    std::int32_t callerGrant, reservation;
    const char* page;
    // Left at -1, the row names no received amount and the paid flag alone describes the payment.
    int received = -1;
  };
  // The two rows with amounts show that money outweighs the paid flag: 60 received leaves a pledge
  // open although it is marked paid, and 100 received covers one that is not marked paid.
  const Search cases[] = {
      {"open pledge", 0, false, false, 0, 0, "dialog-choose-donation-type.htm"},
      {"paid pledge", 0, true, false, 0, 0, "dialog-add-gift1.htm"},
      {"received, but less than expected", 0, true, false, 0, 0, "dialog-choose-donation-type.htm", 60},
      {"not yet received, but already covered", 0, false, false, 0, 0, "dialog-add-gift1.htm", 100},
      {"closed pledge", 0, false, true, 0, 0, "dialog-add-gift1.htm"},
      {"pledge of the grant", 3, false, false, 3, 0, "dialog-choose-donation-type.htm"},
      {"pledge of another grant", 3, false, false, 4, 0, "dialog-add-gift1.htm"},
      {"a reservation skips the search", 0, false, false, 0, 8, "dialog-add-gift1.htm"},
  };
  for (const Search& s : cases) {
    SCOPED_TRACE(s.why);
    // Empty tables make the pledge added below the donor's only one, so the page opened depends on
    // this row alone.
    Sql("DELETE FROM donor_gifts_payments");
    Sql("DELETE FROM donor_gifts");
    AddPledge(donorId, s.pledgeGrant, s.paid, s.closed, s.received);
    AddPledge(AddDonor("Other, Olga", 0));  // another donor's open pledge never counts
    dialog()->clipboard->values.clear();
    context->loads.clear();
    SetClip("donorId", Variant(donorId));
    SetClip("donation-grantId", Variant(s.callerGrant));
    // A reservation of 0 counts as none. With 8 the search is skipped, so the gift page opens
    // although the donor has an open pledge.
    SetClip("donation-reservationId", Variant(s.reservation));
    auto& lists = donation->donations->lists;
    lists.clear();
    wizard->StartDonationWizard();
    EXPECT_EQ(OnlyLoad().file, s.page);
    // On the choice page the type is still blank, because the user picks it there. Going straight
    // to the gift page settles it as gift.
    EXPECT_EQ(Clip("wizard-type").ToString(), std::string(s.page) == "dialog-add-gift1.htm" ? "gift" : "");
    // The search reads the donor's undeleted, unclosed gifts of the gift list by end date.
    ASSERT_EQ(lists.size(), s.reservation ? 0u : 1u);
    if (lists.empty()) continue;
    // This filter is the same for every row, with or without a grant, so the grant and the
    // payments are weighed outside it.
    EXPECT_EQ(lists[0]->Stored("baseFilter").ToString(),
              "(donorId=" + std::to_string(donorId) + " And [deleted]=0 And [closed]=0)");
    EXPECT_EQ(lists[0]->Stored("BaseSort").ToString(), "endDate ASC");
    EXPECT_EQ(lists[0]->Stored("CursorType").ToInt32(), 3);
  }
}

// The membership and event handed in narrow the search as the grant does, each on its own
// column, and all of them must hold for the same pledge.
TEST_F(EntryTest, TheMembershipAndEventHandedInNarrowTheOpenPledgeSearch) {
  struct Search {
    const char* why;
    std::int32_t membership, event;  // handed in by the caller
    const char* page;
  };
  // Two open pledges exist in each row, one with membership 5 and event 6, the other with 7 and 8.
  // Membership 5 with event 9 finds nothing, because the matching membership alone is not enough.
  const Search cases[] = {
      {"nothing handed in", 0, 0, "dialog-choose-donation-type.htm"},
      {"the pledge's membership", 5, 0, "dialog-choose-donation-type.htm"},
      {"another membership", 9, 0, "dialog-add-gift1.htm"},
      {"the pledge's event", 0, 6, "dialog-choose-donation-type.htm"},
      {"another event", 0, 9, "dialog-add-gift1.htm"},
      {"its membership with another event", 5, 9, "dialog-add-gift1.htm"},
      {"its membership and its event", 5, 6, "dialog-choose-donation-type.htm"},
  };
  for (const Search& s : cases) {
    SCOPED_TRACE(s.why);
    Sql("DELETE FROM donor_gifts_payments");
    Sql("DELETE FROM donor_gifts");
    const std::int32_t pledge = AddPledge(donorId);
    // The membership and event are written straight to the row after the pledge is added, each
    // with its own number so that a mix-up of the two columns would show.
    Sql("UPDATE donor_gifts SET FKMembershipId = 5, FKEventId = 6 WHERE Id = " + std::to_string(pledge));
    // An open pledge of neither: it matches only where nothing is handed in.
    const std::int32_t loose = AddPledge(donorId);
    Sql("UPDATE donor_gifts SET FKMembershipId = 7, FKEventId = 8 WHERE Id = " + std::to_string(loose));
    dialog()->clipboard->values.clear();
    context->loads.clear();
    SetClip("donorId", Variant(donorId));
    // A 0 here means the caller gave no membership, and likewise for the event, so that column
    // does not narrow the search.
    SetClip("donation-membershipId", Variant(s.membership));
    SetClip("donation-eventId", Variant(s.event));
    wizard->StartDonationWizard();
    EXPECT_EQ(OnlyLoad().file, s.page);
  }
}

TEST_F(EntryTest, ADonorLockedByAnotherUserStopsTheWizardWithTheLockMessage) {
  // The variable is not read again, but it holds the other user's lock for the length of the test.
  com::Variant held = DonorLockedByBob();
  SetClip("donorId", Variant(donorId));
  wizard->StartDonationWizard();
  EXPECT_TRUE(context->loads.empty());
  // Asserted, not just expected, because the next check reads the last error.
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_NE(app->shell->errors.back().find("Bob is currently editing this donor."), std::string::npos)
      << app->shell->errors.back();
  // A lock that was refused must not leave a lock object behind; the key may be unwritten or hold
  // Nothing.
  EXPECT_FALSE(Clip("AddDonationLock").IsObject() && !Clip("AddDonationLock").IsNothing());
}

TEST_F(EntryTest, TheLockOfTheUsersOwnEarlierRunIsLetGoByTheNextRun) {
  SetClip("donorId", Variant(donorId));
  wizard->StartPledgeWizard();
  // Without a lock from the first run, the second start would prove nothing.
  ASSERT_TRUE(DonorLocked());
  context->loads.clear();
  wizard->StartPledgeWizard();
  EXPECT_EQ(OnlyLoad().file, "dialog-add-pledge1.htm");
  EXPECT_TRUE(app->shell->errors.empty());
  // One row means the first run's lock was replaced by the second's, neither kept beside it nor
  // lost.
  EXPECT_EQ(Count("INTERNAL_locks"), 1);
}

TEST_F(EntryTest, TheGiftManagerHandsOutOneWizardByItsProgId) {
  // A static local registers the classes once per process, even if the test is repeated; the comma
  // expression turns the void call into a value to store.
  static const bool registered = (RegisterWizardClasses(com::ClassRegistry::Instance()), true);
  ASSERT_TRUE(registered);
  auto manage = com::MakeObject<DonationManage>();
  Variant first = com::Get(Variant(static_cast<com::IDispatch*>(manage.get())), "Wizards");
  Variant again = com::Get(Variant(static_cast<com::IDispatch*>(manage.get())), "Wizards");
  // The cast shows that the ProgID led to the real wizard class, not merely to some object.
  ASSERT_NE(dynamic_cast<DonationWizard*>(first.RawDispatch()), nullptr);
  // The same pointer twice means that the manager keeps one wizard and hands it out again.
  EXPECT_EQ(first.RawDispatch(), again.RawDispatch());
  // Late-bound, as the host creates it and as the pages and other modules start it. OnInitialize
  // needs nothing; the host's CreateObject hands it the application, which it leaves alone.
  com::Call(first, "OnInitialize");
  com::Call(first, "OnInitialize", Variant(static_cast<com::IDispatch*>(app.get())));
  SetClip("donorId", Variant(donorId));
  com::Call(first, "StartPledgeWizard");
  EXPECT_EQ(OnlyLoad().file, "dialog-add-pledge1.htm");
  // A begin member called without its argument opens a new dialog.
  context->loads.clear();
  com::Call(first, "BeginNewPledge");
  EXPECT_EQ(OnlyLoad().file, "dialog-add-pledge1.htm");
}

}  // namespace
}  // namespace donations::testing
