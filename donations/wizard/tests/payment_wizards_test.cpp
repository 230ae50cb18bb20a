// The payment, acknowledgement and option wizards: what each puts on the clipboard, its page
// and title, the right it needs, its result; the payment put back as it was when the user
// cancels and kept when the user finishes; the payment found by id; and the option cookies of
// DialogChildComplete as a table.
#include "com/convert.h"
#include "wizard_fixture.h"

namespace donations::testing {
namespace {

using com::Variant;

// A child dialog of an option page, with the properties the cookies read.
class Child : public com::Object {
 public:
  // Each id has a different value, so a cookie that read the wrong property would put a visibly
  // wrong number on the clipboard.
  std::int32_t donorIdValue = 70, grant = 71, membership = 72, event = 73, reservation = 74, recurring = 75;
  std::string donorName = "Acme Foundation", donationType = "event";
  std::int32_t DonorId() const { return donorIdValue; }
  std::string DonorName() const { return donorName; }
  std::int32_t GrantId() const { return grant; }
  std::int32_t MembershipId() const { return membership; }
  std::int32_t EventId() const { return event; }
  std::int32_t EventReservationId() const { return reservation; }
  std::string DonationType() const { return donationType; }
  std::int32_t RecurringId() const { return recurring; }
  const com::DispatchTable& Table() const override {
    // Built once on first use and shared by all children. The wizard gets the child as a dispatch
    // object and finds a property by the name given here, so a member that is not listed cannot be
    // read.
    static const auto t = com::DispatchTable::Build<Child>("DialogTemplate")
                              .Get("DonorId", &Child::DonorId)
                              .Get("DonorName", &Child::DonorName)
                              .Get("GrantId", &Child::GrantId)
                              .Get("MembershipId", &Child::MembershipId)
                              .Get("EventId", &Child::EventId)
                              .Get("EventReservationId", &Child::EventReservationId)
                              .Get("DonationType", &Child::DonationType)
                              .Get("RecurringId", &Child::RecurringId)
                              .Done();
    return t;
  }
};

// Gives each test a schedule of three payments with nothing received yet: 501 expects 100, 502
// expects 50 and 503 expects 25. They are at positions 1, 2 and 3, which matters because some
// wizards take a position and others an id.
class PaymentWizardsTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    first = payments->Add(501, 100, 0);
    second = payments->Add(502, 50, 0);
    third = payments->Add(503, 25, 0);
    // Refers to the same object as `payments`, so a change the wizard makes through the list shows
    // in `first`, `second` and `third`, and the other way round.
    list = Variant(static_cast<com::IDispatch*>(payments.get()));
  }
  // The user, on the page the wizard opened: `edit` changes things, then the page closes.
  void User(std::function<void()> edit, Variant answer) {
    // Only stores the callback; it runs later, when the wizard opens its page. It therefore has to
    // be set before the wizard is called, and it keeps its own copies of `edit` and `answer`.
    context->pages = [this, edit, answer] {
      // The clipboard is copied before the edit and the close, since several wizards empty it when
      // they end and the test could no longer see what the page was given.
      seen = dialog()->clipboard->values;
      if (edit) edit();
      dialog()->ClosePage(answer);
    };
  }
  // A missing key gives an empty value, the same as a key that holds one. Using find keeps the
  // lookup from adding entries to the copy.
  Variant Seen(const std::string& key) {
    auto it = seen.find(key);
    return it == seen.end() ? Variant() : it->second;
  }
  com::ComPtr<wizard_test::Payments> payments = com::MakeObject<wizard_test::Payments>();
  com::ComPtr<wizard_test::Payment> first, second, third;
  Variant list;
  std::map<std::string, Variant, com::NoCaseLess> seen;
};

TEST_F(PaymentWizardsTest, AChosenExpectedPaymentStartsReceivedInFullAndIsPutBackOnCancel) {
  // Differs from both 0 and the expected 50, so the checks can tell putting back the old amount
  // from clearing it or leaving the full amount.
  second->actual = Variant(7.5).ToCurrency();
  second->description = "before";
  Variant received;
  User([&] {
    // Has to be read while the page is open; after the cancel the payment has its old amount
    // again.
    received = com::Get(Seen("nextPayment"), "actualAmount");
    second->description = "typed";
  }, Variant(false));
  // The position counts from 1, so 2 is `second`. The last argument says whether to save and
  // reaches the clipboard inverted: false here becomes a true "dont-save".
  Variant result = wizard->ApplySpecificPaymentWizard(list, Variant(2), Variant(false));
  EXPECT_EQ(received.ToCurrency(), Variant(50.0).ToCurrency());  // received = expected on the page
  // Compares the object itself, not its values: the page works on the caller's payment, which is
  // why a cancel has to undo its edits.
  EXPECT_EQ(Seen("nextPayment").RawDispatch(), static_cast<com::IDispatch*>(second.get()));
  EXPECT_EQ(Seen("submittype").ToString(), "applypayment");
  EXPECT_EQ(Seen("wizard-type").ToString(), "payment");
  EXPECT_TRUE(Seen("dont-save").ToBool());
  EXPECT_EQ(context->loads.back().file, "dialog-apply-specific-payment.htm");
  EXPECT_EQ(context->loads.back().title, "Apply a Payment");
  EXPECT_TRUE(dialog()->clipboard->values.empty());
  EXPECT_EQ(second->actual, Variant(7.5).ToCurrency());
  EXPECT_EQ(second->description, "before");
  EXPECT_FALSE(result.ToBool());
  EXPECT_EQ(saves, 0);

  // Finished: the amount page, the matching and acknowledgement pages, then the summary saves.
  context->pages = [this] {
    second->description = "typed";
    for (const char* next : {"dialog-payment-matching.htm", "dialog-payment-acknowledgement.htm", "dialog-payment-summary.htm"}) {
      EXPECT_TRUE(dialog()->ClosePage(Variant(true)).handled);
      EXPECT_EQ(dialog()->page, next);
    }
    // The fourth answer comes from the summary. It is no boolean and still counts as finishing,
    // and it is the one close that the wizard lets through.
    EXPECT_FALSE(dialog()->ClosePage(Variant("done")).handled);
  };
  result = wizard->ApplySpecificPaymentWizard(list, Variant(2), Variant(true));
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(savedDontSave.ToBool());
  // Nothing in the callback set this amount: it is the full expected 50 that the wizard filled in
  // at the start and kept.
  EXPECT_EQ(second->actual, Variant(50.0).ToCurrency());
  EXPECT_EQ(second->description, "typed");
  EXPECT_TRUE(dialog()->clipboard->values.empty());
}

// Applying a payment to a stored pledge holds its donor's lock while the dialog is open and lets
// it go when the dialog closes, cancelled or finished; a donor another user holds is refused
// with the lock message before anything opens, the payment and the schedule untouched.
TEST_F(PaymentWizardsTest, ApplyingAPaymentHoldsThePledgeDonorsLock) {
  // Ties the schedule to a stored pledge, which leads the wizard to the donor whose lock it needs.
  payments->pledgeId = AddPledge(donorId);
  for (const bool finish : {false, true}) {
    SCOPED_TRACE(finish);
    bool lockedOnThePage = false;
    context->pages = [&, finish] {
      // Noted inside the callback, the only moment at which the dialog is open.
      lockedOnThePage = DonorLocked();
      if (finish)
        for (int page = 0; page < 3; ++page) dialog()->ClosePage(Variant(true));
      dialog()->ClosePage(finish ? Variant("done") : Variant(false));
    };
    wizard->ApplySpecificPaymentWizard(list, Variant(2), Variant(true));
    EXPECT_TRUE(lockedOnThePage);
    EXPECT_FALSE(DonorLocked());
  }
  // One save for both runs together, so the cancelled one added none.
  EXPECT_EQ(saves, 1);

  // Has to stay in scope: the variable keeps the other user's lock alive for the checks below.
  com::Variant held = DonorLockedByBob();
  context->loads.clear();
  app->shell->errors.clear();
  // The finished run above left 50 here. A new value makes it visible whether the refused call
  // touches the payment.
  second->actual = Variant(7.5).ToCurrency();
  // A refusal returns an empty value, which the caller can tell from the false of a cancelled
  // dialog.
  EXPECT_TRUE(wizard->ApplySpecificPaymentWizard(list, Variant(2), Variant(true)).IsEmpty());
  EXPECT_TRUE(context->loads.empty());
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0],
            "Bob is currently editing this donor.<br><br>Please wait until this user is done to add a donation");
  EXPECT_EQ(second->actual, Variant(7.5).ToCurrency());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Count("donor_gifts_payments WHERE actualAmount <> 0"), 0);
  EXPECT_EQ(Count("INTERNAL_locks"), 1) << "only the other user's lock";
}

// Every wizard whose dialog stores holds the donor's lock while the dialog is open and lets it
// go when it closes; with the donor held by another user it is refused with the lock message,
// nothing opened or changed. Acknowledging a gift without saving, and acknowledging a payment
// (its page changes the caller's payment in memory only), store nothing and take no lock.
TEST_F(PaymentWizardsTest, TheWizardsThatStoreHoldTheDonorsLock) {
  const std::int32_t pledge = AddPledge(donorId);
  payments->pledgeId = pledge;
  struct Case {
    const char* name;
    // A function and not a result, because each wizard is run twice, first with the donor free and
    // then with the donor held.
    std::function<Variant()> run;
    bool locks;
  };
  // The two gift rows that differ only in the last argument show that saving, not the kind of
  // wizard, decides about the lock.
  const Case cases[] = {
      {"apply a payment", [&] { return wizard->ApplySpecificPaymentWizard(list, Variant(2), Variant(true)); }, true},
      {"acknowledge a gift", [&] { return wizard->AcknowledgeDonationWizard(Variant(pledge), Variant("gift"), Variant(true)); },
       true},
      {"acknowledge a pledge",
       [&] { return wizard->AcknowledgeDonationWizard(Variant(pledge), Variant("pledge"), Variant(true)); }, true},
      {"acknowledge a gift, the caller saves",
       [&] { return wizard->AcknowledgeDonationWizard(Variant(pledge), Variant("gift"), Variant(false)); }, false},
      {"acknowledge a payment",
       [&] { return wizard->AcknowledgeSpecificPaymentWizard(list, Variant(502), Variant(true)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool lockedOnThePage = false;
    context->pages = [&] {
      lockedOnThePage = DonorLocked();
      // Each dialog is cancelled, so what the loop checks is the lock alone and no save may be
      // counted at the end.
      dialog()->ClosePage(Variant(false));
    };
    c.run();
    EXPECT_EQ(lockedOnThePage, c.locks);
    EXPECT_FALSE(DonorLocked());

    // Declared inside the loop, so the other user's lock ends with each round and the next wizard
    // starts with a free donor.
    com::Variant held = DonorLockedByBob();
    context->loads.clear();
    app->shell->errors.clear();
    const Variant result = c.run();
    if (c.locks) {
      EXPECT_TRUE(result.IsEmpty());
      EXPECT_TRUE(context->loads.empty());
      ASSERT_EQ(app->shell->errors.size(), 1u);
      EXPECT_EQ(app->shell->errors[0],
                "Bob is currently editing this donor.<br><br>Please wait until this user is done to add a donation");
    } else {
      // A wizard that takes no lock opens its page although another user holds the donor.
      EXPECT_EQ(context->loads.size(), 1u);
      EXPECT_TRUE(app->shell->errors.empty());
    }
    EXPECT_EQ(Count("INTERNAL_locks"), 1) << "only the other user's lock";
  }
  EXPECT_EQ(saves, 0);
  // The first wizard filled in the full 50 before its page opened; back at zero means the cancel
  // undid it and the refused run did not set it.
  EXPECT_EQ(second->actual, com::Currency{});

  // A failure before the dialog opens (a position outside the schedule) lets the lock go too.
  context->loads.clear();
  // The schedule has three payments, so position 9 fails after the lock was taken. The donor has
  // to be free at this point, or the call would be refused instead of throwing.
  EXPECT_THROW(wizard->ApplySpecificPaymentWizard(list, Variant(9), Variant(true)), com::ComError);
  EXPECT_TRUE(context->loads.empty());
  EXPECT_FALSE(DonorLocked());
}

TEST_F(PaymentWizardsTest, EditingAGiftsPaymentKeepsTheEditsOnlyWhenTheUserFinishes) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    // Set again in each round, since an edit that was kept would otherwise be the starting value
    // of the next one.
    first->description = "before";
    dialog()->clipboard->values.clear();
    User([this] { first->description = "typed"; }, Variant(!cancel));
    wizard->EditGiftPaymentWizard(list, Variant(1), Variant("gift"), Variant(donorId));
    EXPECT_EQ(Seen("action").ToString(), "editgift");
    EXPECT_EQ(Seen("gift-type").ToString(), "gift");
    EXPECT_EQ(Seen("donorId").ToInt32(), donorId);
    EXPECT_EQ(context->loads.back().file, "dialog-add-gift1.htm");
    EXPECT_EQ(context->loads.back().title, "Modify a Gift");
    EXPECT_FALSE(dialog()->open);
    EXPECT_EQ(first->description, cancel ? "before" : "typed");
    // The wizard also remembers how its dialog ended, for a caller that needs to know whether the
    // edits count.
    EXPECT_EQ(wizard->Accepted(), !cancel);
  }
  // Even the finished edit changes only the payment object in memory; no row is written for it.
  EXPECT_EQ(Count("donor_gifts_payments"), 0);
}

TEST_F(PaymentWizardsTest, EditingAScheduledPaymentHandsThePaymentAndAnswersThePage) {
  // The wizard neither copies nor puts back: what the page did to the payment stays, whatever
  // it answered (the page itself changes the payment only on OK).
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    // The edit of the first round stays in the payment, so the amount is put back to 25 by the
    // test itself.
    third->expected = Variant(25.0).ToCurrency();
    User([this] { third->expected = Variant(99.0).ToCurrency(); }, Variant(ok));
    Variant result = wizard->EditPledgePaymentWizard(list, Variant(3));
    EXPECT_EQ(context->loads.back().title, "Edit a Payment");
    EXPECT_EQ(context->loads.back().file, "dialog-add-pledge-payment.htm");
    EXPECT_EQ(Seen("nextPayment").RawDispatch(), static_cast<com::IDispatch*>(third.get()));
    EXPECT_EQ(Seen("wizard-type").ToString(), "payment");
    EXPECT_EQ(third->expected, Variant(99.0).ToCurrency());
    EXPECT_EQ(result.ToBool(), ok);
  }
}

TEST_F(PaymentWizardsTest, ANewScheduledPaymentStartsWithNoPayment) {
  // A leftover is planted on purpose. On an empty clipboard the check below would pass even if the
  // wizard did not remove an earlier payment, and the page would then edit that one instead of
  // adding a new one.
  SetClip("nextPayment", list);
  User(nullptr, Variant(true));
  wizard->NewPledgePaymentWizard(list);
  EXPECT_TRUE(Seen("nextPayment").IsEmpty());
  EXPECT_EQ(Seen("allPayments").RawDispatch(), static_cast<com::IDispatch*>(payments.get()));
  EXPECT_EQ(context->loads.back().title, "Add a Payment");
  EXPECT_EQ(context->loads.back().width, 550);
  EXPECT_EQ(context->loads.back().height, 468);
}

TEST_F(PaymentWizardsTest, AcknowledgingAPaymentFindsItById) {
  // The answer is a number so that the check can tell the page's own answer, passed through as 6,
  // from a plain true.
  User(nullptr, Variant(6));
  // 503 is an id here, not a position, and finds the third payment. The last argument true means
  // the wizard saves, so "dont-save" is false.
  Variant result = wizard->AcknowledgeSpecificPaymentWizard(list, Variant(503), Variant(true));
  EXPECT_EQ(Seen("nextPayment").RawDispatch(), static_cast<com::IDispatch*>(third.get()));
  EXPECT_EQ(Seen("ack").ToString(), "True");
  EXPECT_FALSE(Seen("dont-save").ToBool());
  EXPECT_EQ(context->loads.back().file, "dialog-payment-acknowledgement.htm");
  EXPECT_EQ(context->loads.back().title, "Acknowledge a Payment");
  EXPECT_EQ(result.ToInt32(), 6);
  EXPECT_TRUE(dialog()->clipboard->values.empty());

  // An id that no payment of the list has: the read one past the end of the list fails with
  // the list's own error, after "ack" and "allPayments" and before the page opens.
  context->loads.clear();
  try {
    wizard->AcknowledgeSpecificPaymentWizard(list, Variant(999), Variant(true));
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
  EXPECT_TRUE(context->loads.empty());
  // The run before had emptied the clipboard, so what is found here comes from the failed call. A
  // failure at this point does not clean up after itself.
  const auto& left = dialog()->clipboard->values;
  EXPECT_EQ(left.count("ack"), 1u);
  EXPECT_EQ(left.count("allPayments"), 1u);
  EXPECT_EQ(left.count("nextPayment"), 0u);
}

TEST_F(PaymentWizardsTest, AcknowledgingAGiftOrPledgeIsTitledByTheExactType) {
  struct Ack {
    const char* type;
    const char* title;
  };
  // "Pledge" with a capital gets the gift title because the comparison is exact, while the type
  // goes to the page spelled as it was given.
  for (const Ack& a : {Ack{"pledge", "Acknowledge a Pledge"}, Ack{"Pledge", "Acknowledge a Gift"}, Ack{"gift", "Acknowledge a Gift"}}) {
    SCOPED_TRACE(a.type);
    User(nullptr, Variant(true));
    // With false the caller does the saving, so this call takes no lock and the id 44 needs no
    // stored gift.
    wizard->AcknowledgeDonationWizard(Variant(44), Variant(a.type), Variant(false));
    EXPECT_EQ(context->loads.back().title, a.title);
    EXPECT_EQ(context->loads.back().file, "dialog-donation-acknowledgement.htm");
    EXPECT_EQ(Seen("standalone").ToString(), "True");
    EXPECT_EQ(Seen("giftId").ToInt32(), 44);
    EXPECT_EQ(Seen("wizard-type").ToString(), a.type);
    EXPECT_TRUE(Seen("dont-save").ToBool());
  }
}

TEST_F(PaymentWizardsTest, ThePaymentWizardsNeedTheEditRight) {
  // Takes away the rights for the whole test, including the second half, where the wizards are
  // expected to open all the same.
  app->security->allowAll = false;
  struct Refusal {
    std::function<Variant()> run;
    const char* what;
    const char* title;
  };
  const Refusal cases[] = {
      {[this] { return wizard->ApplySpecificPaymentWizard(list, Variant(1), Variant(true)); }, "apply a payment",
       "Not Authorized To Apply Payment"},
      {[this] { return wizard->AcknowledgeSpecificPaymentWizard(list, Variant(501), Variant(true)); },
       "acknowledge a payment", "Not Authorized To Acknowledge Payment"},
      {[this] { return wizard->AcknowledgeDonationWizard(Variant(1), Variant("gift"), Variant(true)); },
       "acknowledge a donation", "Not Authorized To Acknowledge Donation"},
  };
  for (const Refusal& r : cases) {
    app->shell->boxes.clear();
    // The same empty result as for a donor who is locked; the message box, not the result, tells
    // the user the reason.
    EXPECT_TRUE(r.run().IsEmpty());
    ASSERT_EQ(app->shell->boxes.size(), 1u);
    EXPECT_EQ(app->shell->boxes[0].message, std::string("Based on your current security settings, you are not authorized to ") +
                                                r.what + ".  Contact your database administrator");
    EXPECT_EQ(app->shell->boxes[0].title, r.title);
  }
  EXPECT_TRUE(context->loads.empty());
  EXPECT_TRUE(dialog()->clipboard->values.empty());
  // Had the right been checked after filling in the full amount, the first payment would now show
  // 100 received.
  EXPECT_EQ(first->actual, com::Currency{});
  // Adding or editing a scheduled payment and editing a gift's payment ask for no right.
  const std::function<void()> open[] = {
      [this] { wizard->EditPledgePaymentWizard(list, Variant(1)); },
      [this] { wizard->NewPledgePaymentWizard(list); },
      [this] { wizard->EditGiftPaymentWizard(list, Variant(1), Variant("gift"), Variant(donorId)); },
  };
  app->shell->boxes.clear();
  for (const auto& run : open) {
    User(nullptr, Variant(false));
    run();
  }
  // One page for each of the three calls. The list of loads was still empty before them, because
  // the refused wizards opened nothing.
  EXPECT_EQ(context->loads.size(), 3u);
  EXPECT_TRUE(app->shell->boxes.empty());
}

TEST_F(PaymentWizardsTest, AChildDialogsChoiceIsTakenOnlyWhenConfirmedAndTheOptionPageComesBack) {
  struct Option {
    const char* cookie;
    const char* type;  // the child's DonationType
    // What a confirmed choice puts on the clipboard. An empty value means that the key has to end
    // up cleared: an event and a reservation exclude each other, so choosing one removes the
    // other.
    std::vector<std::pair<const char*, Variant>> written;
    const char* page;
  };
  // The cookie is matched with its exact spelling. "DonationGrant" is treated like "unknown":
  // nothing is written and the page to go to is empty.
  const Option cases[] = {
      {"matchedorg", "", {{"donation-option-matched-donorid", Variant(70)}, {"donation-option-matched-donorname", Variant("Acme Foundation")}},
       "dialog-donation-options.htm"},
      {"paymentmatchedorg", "", {{"donation-option-matched-donorid", Variant(70)}}, "dialog-payment-matching.htm"},
      {"donationgrant", "", {{"donation-option-grantid", Variant(71)}}, "dialog-donation-options.htm"},
      {"pledgegrant", "", {{"donation-option-grantid", Variant(71)}}, "dialog-pledge-options.htm"},
      {"donationmembership", "", {{"donation-option-membershipid", Variant(72)}}, "dialog-donation-options.htm"},
      {"pledgemembership", "", {{"donation-option-membershipid", Variant(72)}}, "dialog-pledge-options.htm"},
      {"donationevent", "event", {{"donation-option-eventid", Variant(73)}, {"donation-option-reservationid", Variant()}},
       "dialog-donation-options.htm"},
      {"pledgeevent", "eventreservation", {{"donation-option-reservationid", Variant(74)}, {"donation-option-eventid", Variant()}},
       "dialog-pledge-options.htm"},
      {"donationrecurring", "", {{"donation-option-recurringid", Variant(75)}}, "dialog-donation-options.htm"},
      {"paymentrecurring", "", {{"donation-option-recurringid", Variant(75)}}, "dialog-payment-matching.htm"},
      {"DonationGrant", "", {}, ""},
      {"unknown", "", {}, ""},
  };
  for (const Option& o : cases) {
    // The number 1 is among the answers because only a boolean true confirms the choice.
    for (const Variant& answer : {Variant(true), Variant(false), Variant(1)}) {
      SCOPED_TRACE(std::string(o.cookie) + " " + answer.ToString());
      dialog()->clipboard->values.clear();
      dialog()->wentTo.clear();
      // Planted so that both directions show: with "pledgeevent" and true the 5 must disappear,
      // and with an answer that does not confirm it must remain.
      SetClip("donation-option-eventid", Variant(5));
      dialog()->returnValue = answer;
      auto child = com::MakeObject<Child>();
      child->donationType = o.type;
      // `allow` starts as true, so finding false afterwards proves that the wizard set it.
      Variant c(static_cast<com::IDispatch*>(child.get())), allow(true);
      wizard->DialogChildComplete(c, Variant(o.cookie), allow);
      EXPECT_FALSE(allow.ToBool());
      // The dialog is sent on exactly once whatever the answer was, since the child has replaced
      // the option page and that page has to come back after a cancel too. For an unknown cookie
      // this one step goes to an empty page name.
      ASSERT_EQ(dialog()->wentTo.size(), 1u);
      EXPECT_EQ(dialog()->wentTo[0], o.page);
      const bool taken = answer.IsBool() && answer.ToBool();
      for (const auto& [key, value] : o.written) {
        if (taken) {
          // Also covers the keys that must be cleared, as two empty values compare as equal.
          EXPECT_EQ(com::VarCompare(Clip(key), value), com::VARCMP_EQ) << key;
        } else {
          // Without a confirmation the clipboard holds just the planted event id, so that key is
          // filled and the others are empty.
          EXPECT_EQ(Clip(key).IsEmpty(), std::string(key) != "donation-option-eventid") << key;
        }
      }
    }
  }
}

}  // namespace
}  // namespace donations::testing
