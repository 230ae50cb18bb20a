// The gift wizard's page flow as a table: for every page group and condition, the page the
// dialog goes to next, or that it closes and where it navigates; the amount check's clipboard
// results; the save of a payment on a pledge; a cancel on every page (clipboard emptied, donor
// lock let go, nothing stored); the donor chosen inside the dialog; the undefined wizard type.
#include <optional>

#include "wizard_fixture.h"

namespace donations::testing {
namespace {

using com::Variant;
using Values = std::vector<std::pair<const char*, Variant>>;

// Close hands this address in with the answer, so a row that expects it back shows that the
// handler left the url alone, while a row that expects "" shows that the handler emptied it.
constexpr const char* kPageUrl = "page-url";  // the address the closing page gives

// One row of the flow table. Rows are filled by position, so a new field belongs at the end, with
// a default, or the existing rows shift. A row that leaves out everything after `clip` expects the
// dialog to stay open on the same page with nothing saved.
struct Case {
  const char* why;
  const char* page;
  Values clip;
  const char* next = nullptr;  // the page the dialog goes to; null: none
  bool closes = false;
  const char* url = "";  // where a closed dialog goes
  // The order is received first, expected second, so {150, 100} is an overpayment and {50, 100} an
  // underpayment. Without a value both count as 0, which makes the payment an exact one.
  std::optional<std::pair<double, double>> amounts = std::nullopt;  // next payment: received, expected
  bool customFields = false;
  bool final = false;
  int saves = 0;
  // Applied after `customFields` and therefore wins over it. An empty string is not null, so it
  // does replace the definition.
  const char* fields = nullptr;  // the subtype's custom field definition, when not one of the two above
};

// Runs single pages of the wizard without walking there: Close builds the clipboard and the
// payment that a page would find, answers the page with OK and reports where the dialog went.
class FlowTest : public WizardFixture {
 protected:
  // What one answer led to. `next` is empty when the dialog went to no page, and `closed` is false
  // when it stayed open.
  struct Result {
    std::string next;
    bool closed;
    std::string url;
  };
  // Answers the case's page with OK. Only the inputs of the case are read here (page, clip,
  // amounts, customFields, final, fields); comparing the outcome with `next`, `closes`, `url` and
  // `saves` is left to the caller, so other tests can pass a case without expectations.
  Result Close(const Case& c) {
    // The dialog is shared by all rows of a test. Emptying the clipboard and the list of visited
    // pages first keeps a value or a page of the previous row from deciding this one.
    dialog()->clipboard->values.clear();
    dialog()->wentTo.clear();
    for (const auto& [k, v] : c.clip) SetClip(k, v);
    // A new schedule for each call, kept in a member so that it outlives the call.
    payments = com::MakeObject<wizard_test::Payments>();
    // The pages that ask for custom fields read the subtype of the payment being entered, which
    // the wizard puts on the clipboard before the first page; its amounts count only where given.
    const auto amounts = c.amounts.value_or(std::pair{0.0, 0.0});
    // Add takes the id, then the expected and then the received amount, the reverse of the pair in
    // the case: {150, 100} becomes Add(11, 100, 150).
    next = payments->Add(11, amounts.second, amounts.first);
    // Must be the same number as the typeFields key set below, or the custom field definition
    // would belong to another subtype and the row would test nothing.
    next->typeId = 4;
    // Both payment values are set after the case's own clipboard values and replace any of the
    // same name.
    SetClip("nextPayment", Variant(static_cast<com::IDispatch*>(next.get())));
    SetClip("allPayments", Variant(static_cast<com::IDispatch*>(payments.get())));
    // Three spaces stand for a subtype without custom fields: blanks alone do not count as a
    // definition. The definition of the other branch has blanks around it and still counts.
    if (c.customFields) donation->donations->payments->typeFields[4] = " <field name=\"bank\"/> ";
    else donation->donations->payments->typeFields[4] = "   ";
    if (c.fields) donation->donations->payments->typeFields[4] = c.fields;
    // Assigned for each case, false included, so that a last payment in one row does not carry
    // over to the next.
    finalPayment = c.final;
    // The handler and the page have to be in place before ClosePage, which passes the answer to
    // the wizard for the page that is named here.
    dialog()->handler = com::ComPtr<com::IDispatch>(wizard.get());
    dialog()->page = c.page;
    auto closed = dialog()->ClosePage(Variant(true), kPageUrl);
    // A close that the wizard handled keeps the dialog open, hence the negation. Of the pages
    // visited, the last one is reported.
    return {dialog()->wentTo.empty() ? std::string() : dialog()->wentTo.back(), !closed.handled, closed.url};
  }
  com::ComPtr<wizard_test::Payments> payments;
  com::ComPtr<wizard_test::Payment> next;
};

const Variant kTrue(true);
Variant S(const char* s) { return Variant(s); }

// Several rows are there for the order of the conditions. "gift, custom fields" also has the
// receipted amount set and shows that custom fields are asked for first; "overpaid last payment"
// and "overpaid" have the same 150 received on 100 expected, and only the last-payment flag turns
// the higher page into the notice page; the editgift rows show that the receipted amount page
// still comes before closing.
TEST_F(FlowTest, EveryPageGoesWhereItsConditionsSay) {
  // Held as strings for the whole test because the rows keep only the pointers from c_str().
  const std::string editPledge = kWizardEditPledgeUrl, editGift = kWizardEditGiftUrl;
  // A row's position has no meaning, since each one starts from a cleared clipboard. In the
  // payment rows the pair decides first: 150 on 100 asks about the surplus, 50 on 100 about the
  // shortfall, and 100 on 100 goes on to custom fields, the receipted amount or the page of the
  // wizard type.
  const Case cases[] = {
      // the pledge search
      {"no pledge chosen", "dialog-search-open-pledges1.htm", {}, "dialog-add-gift1.htm"},
      {"pledge 0", "dialog-search-open-pledges1.htm", {{"giftId", Variant(0)}}, "dialog-add-gift1.htm"},
      {"a pledge", "dialog-search-open-pledges1.htm", {{"giftId", Variant(5)}}, "dialog-add-payment1.htm"},
      // the gift pages
      {"gift", "dialog-add-gift1.htm", {}, "dialog-donation-options.htm"},
      {"gift with capitals", "Dialog-Add-Gift1.HTM", {}, "dialog-donation-options.htm"},
      {"duplicates", "dialog-new-dupes-donations.htm", {}, "dialog-donation-options.htm"},
      {"zero amount", "dialog-confirm-zero-dollar-donation.htm", {}, "dialog-donation-options.htm"},
      {"gift receipted", "dialog-add-gift1.htm", {{"donation-option-receiptedamount", kTrue}},
       "dialog-donation-receipted-amount.htm"},
      {"gift, custom fields", "dialog-add-gift1.htm", {{"donation-option-receiptedamount", kTrue}},
       "dialog-payment-custompayment.htm", false, "", std::pair{10.0, 10.0}, true},
      {"editgift", "dialog-add-gift1.htm", {{"action", S("editgift")}}, nullptr, true, ""},
      {"editgift receipted", "dialog-add-gift1.htm", {{"action", S("editgift")}, {"donation-option-receiptedamount", kTrue}},
       "dialog-donation-receipted-amount.htm"},
      // the receipted amount
      {"receipted, editgift", "dialog-donation-receipted-amount.htm", {{"action", S("editgift")}}, nullptr, true, ""},
      {"receipted, payment", "dialog-donation-receipted-amount.htm", {{"wizard-type", S("payment")}},
       "dialog-payment-matching.htm"},
      {"receipted, gift", "dialog-donation-receipted-amount.htm", {{"wizard-type", S("gift")}}, "dialog-donation-options.htm"},
      {"receipted, pledge", "dialog-donation-receipted-amount.htm", {{"wizard-type", S("pledge")}},
       "dialog-donation-options.htm"},
      // the options
      {"options, gift", "dialog-donation-options.htm", {{"wizard-type", S("gift")}}, "dialog-donation-acknowledgement.htm"},
      {"options, gift editgift", "dialog-donation-options.htm", {{"wizard-type", S("gift")}, {"action", S("editgift")}},
       nullptr, true, ""},
      {"options, pledge", "dialog-donation-options.htm", {{"wizard-type", S("pledge")}},
       "dialog-donation-acknowledgement.htm"},
      {"options, payment", "dialog-donation-options.htm", {{"wizard-type", S("payment")}},
       "dialog-payment-acknowledgement.htm"},
      {"options, no type stays", "dialog-donation-options.htm", {}, nullptr},
      // the amount check
      {"overpaid last payment", "dialog-add-payment1.htm", {{"adjust", S("more1")}}, "dialog-add-payment2-notice.htm", false,
       "", std::pair{150.0, 100.0}, false, true},
      {"overpaid", "dialog-add-payment1.htm", {{"adjust", S("more1")}}, "dialog-add-payment2-higher.htm", false, "",
       std::pair{150.0, 100.0}},
      {"underpaid", "dialog-add-payment1.htm", {{"adjust", S("less1")}}, "dialog-add-payment2-lower.htm", false, "",
       std::pair{50.0, 100.0}},
      {"exact, custom fields", "dialog-add-payment1.htm", {{"wizard-type", S("payment")}},
       "dialog-payment-custompayment.htm", false, "", std::pair{100.0, 100.0}, true},
      {"exact, pledge", "dialog-add-payment1.htm", {{"wizard-type", S("pledge")}}, nullptr, true, editPledge.c_str(),
       std::pair{100.0, 100.0}},
      {"exact, payment receipted", "dialog-add-payment1.htm",
       {{"wizard-type", S("payment")}, {"donation-option-receiptedamount", kTrue}}, "dialog-donation-receipted-amount.htm",
       false, "", std::pair{100.0, 100.0}},
      {"exact, payment", "dialog-add-payment1.htm", {{"wizard-type", S("payment")}}, "dialog-payment-matching.htm", false, "",
       std::pair{100.0, 100.0}},
      {"exact, gift", "dialog-add-payment1.htm", {{"wizard-type", S("gift")}}, "dialog-payment-summary.htm", false, "",
       std::pair{100.0, 100.0}},
      {"chosen payment, exact", "dialog-apply-specific-payment.htm", {{"wizard-type", S("payment")}},
       "dialog-payment-matching.htm", false, "", std::pair{100.0, 100.0}},
      // over- and underpayment pages
      {"higher, spread", "dialog-add-payment2-higher.htm", {{"adjust", S("more2")}}, "dialog-add-payment-multiple.htm"},
      {"higher, merge", "dialog-add-payment2-higher.htm", {{"adjust", S("more3")}}, "dialog-add-payment-multiple.htm"},
      {"higher, payment", "dialog-add-payment2-higher.htm", {{"adjust", S("more1")}, {"wizard-type", S("payment")}},
       "dialog-payment-matching.htm", false, "", std::pair{150.0, 100.0}},
      {"lower, payment receipted", "dialog-add-payment2-lower.htm",
       {{"wizard-type", S("payment")}, {"donation-option-receiptedamount", kTrue}}, "dialog-donation-receipted-amount.htm",
       false, "", std::pair{50.0, 100.0}},
      {"multiple, gift", "dialog-add-payment-multiple.htm", {{"wizard-type", S("gift")}}, "dialog-payment-summary.htm", false,
       "", std::pair{150.0, 100.0}},
      {"notice, custom fields", "dialog-add-payment2-notice.htm", {{"wizard-type", S("payment")}},
       "dialog-payment-custompayment.htm", false, "", std::pair{150.0, 100.0}, true},
      {"lower, pledge stores nothing", "dialog-add-payment2-lower.htm", {{"wizard-type", S("pledge")}}, nullptr, true,
       editPledge.c_str(), std::pair{50.0, 100.0}, false, false, 1},
      // the pledge pages
      {"pledge 1", "dialog-add-pledge1.htm", {}, "dialog-add-pledge2.htm"},
      {"pledge 2", "dialog-add-pledge2.htm", {}, "dialog-pledge-options.htm"},
      {"pledge options", "dialog-pledge-options.htm", {}, "dialog-donation-acknowledgement.htm"},
      // the payment summary saves and closes with its own Url, a pledge's or not
      {"summary", "dialog-payment-summary.htm", {{"wizard-type", S("payment")}}, nullptr, true, kPageUrl, std::nullopt,
       false, false, 1},
      {"summary of a pledge's payment", "dialog-payment-summary.htm", {{"wizard-type", S("payment")}, {"giftId", com::Variant(7)}},
       nullptr, true, kPageUrl, std::nullopt, false, false, 1},
      // the type choice
      {"choose pledge", "dialog-choose-donation-type.htm", {{"wizard-type", S("pledge")}}, "dialog-add-pledge1.htm"},
      {"choose payment", "dialog-choose-donation-type.htm", {{"wizard-type", S("payment")}}, "dialog-show-open-pledges1.htm"},
      {"choose gift", "dialog-choose-donation-type.htm", {{"wizard-type", S("gift")}}, "dialog-add-gift1.htm"},
      {"choose nothing stays", "dialog-choose-donation-type.htm", {}, nullptr},
      // the acknowledgements
      {"payment ack, apply", "dialog-payment-acknowledgement.htm", {{"submittype", S("applypayment")}},
       "dialog-payment-summary.htm"},
      {"payment ack", "dialog-payment-acknowledgement.htm", {}, nullptr, true, kPageUrl},
      {"donation ack, apply", "dialog-donation-acknowledgement.htm", {{"ack", S("True")}, {"submittype", S("applypayment")}},
       "dialog-donation-summary.htm"},
      {"donation ack, in a dialog", "dialog-donation-acknowledgement.htm", {{"location", S("dialog")}}, nullptr, true, ""},
      {"donation ack, pledge", "dialog-donation-acknowledgement.htm", {{"wizard-type", S("pledge")}}, nullptr, true,
       editPledge.c_str()},
      {"donation ack, gift", "dialog-donation-acknowledgement.htm", {{"wizard-type", S("gift")}}, nullptr, true,
       editGift.c_str()},
      {"donation ack, back to the caller", "dialog-donation-acknowledgement.htm",
       {{"wizard-type", S("gift")}, {"donation-return-to-caller", S("TRUE")}}, nullptr, true,
       "quorvane://donation/fulledit-donation?action=new&returntocaller=true"},
      {"donation ack, not back", "dialog-donation-acknowledgement.htm",
       {{"wizard-type", S("gift")}, {"donation-return-to-caller", S("yes")}}, nullptr, true, editGift.c_str()},
      // the summaries and the pledge list
      {"donation summary, pledge", "dialog-donation-summary.htm", {{"wizard-type", S("pledge")}, {"giftId", Variant(9)}},
       nullptr, true, "quorvane://donation/details-pledge?id=9"},
      {"donation summary, gift", "dialog-donation-summary.htm", {{"wizard-type", S("gift")}, {"giftId", Variant(9)}}, nullptr,
       true, "quorvane://donation/details-donation?id=9"},
      {"open pledges", "dialog-show-open-pledges1.htm", {}, "dialog-add-payment1.htm"},
      // donor found, with a page to go back to
      {"found, matching page", "dialog-find2.htm", {{"matching-pledge-page", S("dialog-payment-matching.htm")}},
       "dialog-payment-matching.htm"},
      // the matching page
      {"matching, editgift", "dialog-payment-matching.htm", {{"wizard-type", S("payment")}, {"action", S("editgift")}},
       nullptr, true, ""},
      {"matching", "dialog-payment-matching.htm", {{"wizard-type", S("payment")}}, "dialog-payment-acknowledgement.htm"},
      {"matching, gift stays", "dialog-payment-matching.htm", {{"wizard-type", S("gift")}}, nullptr},
      // the other payment pages
      {"online confirmation", "dialog-payment-custompayment.htm", {{"online-creditform-process", S("true")}},
       "dialog-payment-online-confirmation.htm"},
      {"custom, payment receipted", "dialog-payment-custompayment.htm",
       {{"wizard-type", S("payment")}, {"donation-option-receiptedamount", kTrue}}, "dialog-donation-receipted-amount.htm"},
      {"custom, payment editgift", "dialog-payment-custompayment.htm", {{"wizard-type", S("payment")}, {"action", S("editgift")}},
       nullptr, true, ""},
      {"custom, payment", "dialog-payment-online-confirmation.htm", {{"wizard-type", S("payment")}},
       "dialog-payment-matching.htm"},
      {"custom, gift", "dialog-payment-custompayment.htm", {{"wizard-type", S("gift")}}, "dialog-donation-options.htm"},
      {"custom, gift editgift", "dialog-payment-custompayment.htm", {{"wizard-type", S("gift")}, {"action", S("editgift")}},
       nullptr, true, ""},
      {"custom, pledge", "dialog-payment-custompayment.htm", {{"wizard-type", S("pledge")}}, nullptr, true,
       editPledge.c_str(), std::nullopt, false, false, 1},
      // a page of no group
      {"schedule page", "dialog-add-pledge-payment.htm", {}, nullptr, true, kPageUrl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both counters add up over the life of the fixture and Close does not reset them, so they are
    // set to zero here to make the checks below count this row alone.
    saves = 0;
    hostDocument->updates = 0;
    Result r = Close(c);
    // A row without a next page is compared as an empty string, which is what Close reports when
    // the dialog went nowhere.
    EXPECT_EQ(r.next, c.next ? c.next : "");
    EXPECT_EQ(r.closed, c.closes);
    // The url has a meaning only once the dialog is closed; for a dialog that stays open the row
    // makes no statement about it.
    if (c.closes) {
      EXPECT_EQ(r.url, c.url);
    }
    EXPECT_EQ(saves, c.saves);
    // A counted save can still carry the dont-save flag. The two pledge rows that close from a
    // payment page expect one save with the flag true, so the save is called but told not to
    // store; the payment summary rows expect it false.
    if (c.saves) {
      EXPECT_EQ(savedDontSave.ToBool(), std::string(c.page) != "dialog-payment-summary.htm");
    }
    // The row is recognised by its text, so rewording "donation ack, in a dialog" in the table
    // means changing it here as well. That row is the one where the page behind the dialog is
    // updated instead of being left by a navigation.
    EXPECT_EQ(hostDocument->updates, std::string(c.why) == "donation ack, in a dialog" ? 1 : 0);
  }
}

// A choice is asked when the amounts differ and the payment is not the last one. In the other
// cases an `adjust` left from an earlier visit to the page must go, or later steps would follow an
// answer that no longer fits the amounts.
TEST_F(FlowTest, TheAmountCheckRecordsTheLastPaymentAndClearsAnEarlierChoiceUnlessAChoiceIsAsked) {
  struct Amounts {
    double received, expected;
    bool final, exceeds;
    // True where the user is asked what to do with the difference, so the two choice values have
    // to survive the check.
    bool keepsChoice;
  };
  // The two 150 on 100 rows differ in the last-payment flag: with it the choice is cleared,
  // without it the choice stays. 40 on 100 keeps it as well, and 100 on 100 clears it.
  const Amounts cases[] = {
      {100, 100, false, false, false}, {150, 100, true, true, false}, {150, 100, false, false, true}, {40, 100, false, false, true}};
  for (const Amounts& a : cases) {
    SCOPED_TRACE(a.received);
    // Set by hand before the call, because Close passes on the last-payment flag but not this one.
    exceedsFinal = a.exceeds;
    // Both choices are filled in beforehand with values that can be recognised afterwards; an
    // empty start could not show whether they were cleared or just not set.
    Case c{"", "dialog-add-payment1.htm", {{"wizard-type", S("payment")}, {"adjust", S("less2")}, {"adjustmore", S("more4")}}};
    c.amounts = std::pair{a.received, a.expected};
    c.final = a.final;
    Close(c);
    // The clipboard can be read after Close because Close empties it only at its start.
    EXPECT_EQ(Clip("finalpayment").ToBool(), a.final);
    EXPECT_EQ(Clip("overpaymentexceedsfinal").ToBool(), a.exceeds);
    EXPECT_EQ(Clip("adjust").ToString(), a.keepsChoice ? "less2" : "");
    EXPECT_EQ(Clip("adjustmore").ToString(), a.keepsChoice ? "more4" : "");
  }
}

TEST_F(FlowTest, ChoosingAGiftOrPledgeCreditsTheDonorAndAFoundDonorBecomesTheDonor) {
  for (const char* type : {"gift", "pledge", "payment"}) {
    Close({"", "dialog-choose-donation-type.htm", {{"wizard-type", S(type)}, {"donorId", Variant(42)}}});
    // A payment gets no soft credit, so the value has to be missing for that type and present for
    // the other two.
    EXPECT_EQ(Clip("donation-softid").IsEmpty(), std::string(type) == "payment") << type;
  }
  // The page to go back to is what makes this a donor picked for the running wizard. Without it
  // the same page starts the wizard anew for the found donor, as the next test shows.
  Close({"", "dialog-find2.htm",
         {{"findId", Variant(donorId)}, {"findName", S("Doe, Jane")}, {"findType", Variant(0)},
          {"matching-pledge-page", S("dialog-payment-matching.htm")}}});
  EXPECT_EQ(Clip("donorId").ToInt32(), donorId);
  EXPECT_EQ(Clip("donorName").ToString(), "Doe, Jane");
  EXPECT_EQ(Clip("donorType").ToInt32(), 0);
}

TEST_F(FlowTest, ADonorChosenInTheDialogRestartsTheWizardForThatDonorInTheOpenDialog) {
  // A real second donor is needed, since the restart gets nothing but the id and has to find the
  // name itself.
  const std::int32_t other = AddDonor("Roe, Rick", 0);
  struct Restart {
    const char* type;
    const char* first;
  };
  // Gift and payment both begin with the search for open pledges, a pledge goes straight to its
  // first page, and an empty type begins at the gift page.
  const Restart cases[] = {{"pledge", "dialog-add-pledge1.htm"},
                           {"payment", "dialog-search-open-pledges1.htm"},
                           {"gift", "dialog-search-open-pledges1.htm"},
                           {"", "dialog-add-gift1.htm"}};
  for (const Restart& r : cases) {
    SCOPED_TRACE(r.type);
    Result res = Close({"", "dialog-find2.htm", {{"wizard-type", S(r.type)}, {"findId", Variant(other)}}});
    EXPECT_EQ(res.next, r.first);
    EXPECT_FALSE(res.closed);
    // The first page is reached by moving the open dialog, which `next` shows; a load would mean
    // that a second dialog was opened.
    EXPECT_TRUE(context->loads.empty());
    // The case supplied only findId, so this name can only have come from looking the donor up.
    EXPECT_EQ(Clip("display").ToString(), "Roe, Rick");
    // The restart also has to take a lock for the donor it switched to, and the lock object
    // travels on the clipboard.
    EXPECT_TRUE(Clip("AddDonationLock").IsObject());
  }
}

// A subtype's field definition counts as none when nothing but blanks (spaces) is left of it;
// a tab or a line end is not a blank.
TEST_F(FlowTest, ASubtypeWhoseDefinitionHoldsOnlyBlanksHasNoCustomFields) {
  // Traced through: four spaces leave nothing, so the gift page goes on to the options; " \r\n "
  // loses its outer spaces but keeps the line end, so the custom field page is shown.
  const struct {
    const char* fields;
    const char* next;
  } cases[] = {{"", "dialog-donation-options.htm"},
               {"    ", "dialog-donation-options.htm"},
               {"\t", "dialog-payment-custompayment.htm"},
               {" \r\n ", "dialog-payment-custompayment.htm"},
               {"  <field name=\"bank\"/>  ", "dialog-payment-custompayment.htm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    Case close{"", "dialog-add-gift1.htm", {}};
    // Set through `fields`, which Close applies last and also when it is an empty string, so the
    // first row really tests an empty definition.
    close.fields = c.fields;
    Result res = Close(close);
    EXPECT_EQ(res.next, c.next);
    EXPECT_FALSE(res.closed);
  }
}

// No wizard-type is put on the clipboard. On the option and type choice pages a missing type just
// leaves the dialog where it is; on this payment page it is an error.
TEST_F(FlowTest, AnUndefinedWizardTypeOnAPaymentPageIsAnErrorThatClosesWithoutNavigating) {
  dialog()->handler = com::ComPtr<com::IDispatch>(wizard.get());
  dialog()->page = "dialog-payment-custompayment.htm";
  // OnDialogClose is called directly here, so the answer that ClosePage would otherwise pass in
  // has to be set on the dialog first.
  dialog()->returnValue = Variant(true);
  // Both arguments are changed in place and start with the opposite of what is expected at the
  // end. That way the checks after the throw prove that the handler had reset them before it
  // failed.
  Variant url(kPageUrl), handled(true);
  try {
    wizard->OnDialogClose(url, handled);
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Undefined wizard-type");
    EXPECT_EQ(e.source(), "DonationWizard.OnDialogClose");
  }
  EXPECT_EQ(url.ToString(), "");
  EXPECT_FALSE(handled.ToBool());
}

TEST_F(FlowTest, APageThatAsksForCustomFieldsWithoutAPaymentBeingEnteredIsAnError) {
  // The subtype is read from the clipboard's payment: with none the read fails, the host closes
  // the dialog, and no page follows.
  for (const char* page : {"dialog-add-gift1.htm", "dialog-add-payment2-lower.htm"}) {
    SCOPED_TRACE(page);
    // Emptied for each page, as the case depends on there being no nextPayment.
    dialog()->clipboard->values.clear();
    dialog()->wentTo.clear();
    dialog()->handler = com::ComPtr<com::IDispatch>(wizard.get());
    dialog()->page = page;
    dialog()->returnValue = Variant(true);
    Variant url(kPageUrl), handled(true);
    try {
      wizard->OnDialogClose(url, handled);
      // Unlike FAIL, this does not leave the test, so the second page is still tried when the
      // first one raises no error.
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 424) << e.description();
    }
    // The failure has to come before any navigation, or the user would land on a page whose
    // payment does not exist.
    EXPECT_TRUE(dialog()->wentTo.empty());
  }
}

TEST_F(FlowTest, CancellingOnAnyPageEmptiesTheClipboardLetsTheLockGoAndStoresNothing) {
  const char* pages[] = {"dialog-search-open-pledges1.htm", "dialog-show-open-pledges1.htm", "dialog-choose-donation-type.htm",
                         "dialog-add-gift1.htm", "dialog-new-dupes-donations.htm", "dialog-confirm-zero-dollar-donation.htm",
                         "dialog-donation-receipted-amount.htm", "dialog-donation-options.htm",
                         "dialog-donation-acknowledgement.htm", "dialog-donation-summary.htm", "dialog-add-pledge1.htm",
                         "dialog-add-pledge2.htm", "dialog-pledge-options.htm", "dialog-new4.htm", "dialog-find2.htm",
                         "dialog-add-payment1.htm", "dialog-add-payment2-higher.htm", "dialog-payment-summary.htm",
                         "dialog-payment-custompayment.htm"};
  // Taken before the loop, so the comparison at the end holds whatever rows the fixture has
  // already put in.
  const std::int32_t gifts = Count("donor_gifts"), stored = Count("donor_gifts_payments");
  for (const char* page : pages) {
    // An empty answer and 0 count as a cancel just like false. With 19 pages that makes 57
    // cancels.
    for (const Variant& answer : {Variant(false), Variant(), Variant(0)}) {
      SCOPED_TRACE(page);
      app->shell->dialog->clipboard->values.clear();
      SetClip("donorId", Variant(donorId));
      SetClip("wizard-type", S("pledge"));
      com::Variant lock = com::Call(app->document, "GetLock", std::string("donor"), donorId, Variant(std::string("busy")));
      // Without a lock that was really obtained, finding the donor unlocked after the cancel would
      // prove nothing.
      ASSERT_TRUE(com::Get(lock, "Locked").ToBool());
      SetClip("AddDonationLock", lock);
      // Gives up the test's own reference. The clipboard then holds the last one, and emptying it
      // is what lets the lock go; with this copy alive the donor would stay locked.
      lock = Variant();
      // The cancel cuts this down to the part before the "&", so the "id=4" is gone and the tab
      // name remains.
      app->shell->history->task->userdata = "events_reservationsTab&id=4";
      dialog()->handler = com::ComPtr<com::IDispatch>(wizard.get());
      dialog()->page = page;
      dialog()->wentTo.clear();
      auto closed = dialog()->ClosePage(answer, kPageUrl);
      // A cancel is not handled by the wizard, so the dialog closes, and the url it was given
      // comes back unchanged.
      EXPECT_FALSE(closed.handled);
      EXPECT_EQ(closed.url, kPageUrl);
      EXPECT_TRUE(dialog()->clipboard->values.empty());
      EXPECT_TRUE(dialog()->wentTo.empty());
      EXPECT_FALSE(wizard->Accepted());
      EXPECT_FALSE(DonorLocked());
      EXPECT_EQ(app->shell->history->task->userdata, "events_reservationsTab");
    }
  }
  // These counts are checked once for all the cancels together; `saves` is not reset inside the
  // loop.
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(Count("donor_gifts"), gifts);
  EXPECT_EQ(Count("donor_gifts_payments"), stored);
}

// The counterpart of the history check above: a value for another tab, without an appended id, has
// to come through the cancel unchanged.
TEST_F(FlowTest, OtherHistoryDataSurvivesACancel) {
  app->shell->history->task->userdata = "donors_giftsTab";
  dialog()->handler = com::ComPtr<com::IDispatch>(wizard.get());
  dialog()->page = "dialog-add-gift1.htm";
  dialog()->ClosePage(Variant(false));
  EXPECT_EQ(app->shell->history->task->userdata, "donors_giftsTab");
}

// Finishing differs from cancelling in what happens to the clipboard. Here it must not be emptied,
// because the page that opens next reads the donor and the type from it, so the lock has to be let
// go separately.
TEST_F(FlowTest, ARunThatEndsLetsTheDonorLockGoAndKeepsTheOtherValuesForTheEditPage) {
  com::Variant lock = com::Call(app->document, "GetLock", std::string("donor"), donorId, Variant(std::string("busy")));
  SetClip("AddDonationLock", lock);
  // As in the cancel test, the local reference must be dropped, or the donor would still be locked
  // at the check below whatever the wizard does.
  lock = Variant();
  SetClip("wizard-type", S("gift"));
  SetClip("donorId", Variant(donorId));
  dialog()->handler = com::ComPtr<com::IDispatch>(wizard.get());
  dialog()->page = "dialog-donation-acknowledgement.htm";
  auto closed = dialog()->ClosePage(Variant(true));
  EXPECT_EQ(closed.url, kWizardEditGiftUrl);
  EXPECT_FALSE(DonorLocked());
  EXPECT_EQ(Clip("donorId").ToInt32(), donorId);
  EXPECT_EQ(Clip("wizard-type").ToString(), "gift");
}

}  // namespace
}  // namespace donations::testing
