// The donation list's scripts, headless: the days the user types read in the short-date form
// and as year-month-day, an impossible day told from a text in the wrong form, days shown in
// the user's own form; and the list's rows of gifts, payments received on a pledge and pledge
// payments still expected; the settings lists' deletes of a fund or a campaign, told to the
// other modules.
#include <gtest/gtest.h>

#include <filesystem>

#include "page_scripts.h"
#include "script/ScriptControl.h"

namespace donations::module {
namespace {

// The page's document and host as far as the scripts reach them; `__form` is the program's
// text of 22 November 2033, from which the pages learn the user's short-date form.
const char* kHarness = R"JS(
var __form = '11/22/2033', __money = '', __els = {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = { id: id, value: '', textContent: '', style: {} }); } };
var window = { external: { Provider: { Utils: { FormatDate: function (v, picture) { return picture === 'Currency' ? __money : __form; } } } } };
function read(text) { var r = readDate(text, 'the date of the gift'); return r.date ? isoDate(r.date) : r.error; }
)JS";

class DonationPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page->SetLanguage("JavaScript");
    page->AddCode(kHarness);
    page->AddCode(ScriptsOf("donation-view.htm"));
  }
  std::string Js(const std::string& expression) { return page->Eval(expression).ToDisplayString(); }
  com::ComPtr<script::ScriptControl> page = com::MakeObject<script::ScriptControl>();
};

TEST_F(DonationPagesTest, DaysAreReadInTheUsersShortDateFormOrAsYearMonthDay) {
  struct Case {
    const char* form;  // the program's text of 22 November 2033
    const char* typed;
    const char* read;  // the day as yyyy-mm-dd, or the message
  };
  const std::string wrongUs = "Type the date of the gift as m/d/yyyy, for example 1/15/2027.";
  const std::string wrongDe = "Type the date of the gift as dd.mm.yyyy, for example 15.01.2027.";
  const Case cases[] = {
      {"11/22/2033", "1/15/2027", "2027-01-15"},
      {"11/22/2033", " 01/05/2027 ", "2027-01-05"},
      {"11/22/2033", "2/29/2028", "2028-02-29"},
      {"11/22/2033", "1/5/27", "2027-01-05"},
      {"11/22/2033", "1/5/45", "1945-01-05"},
      {"11/22/2033", "2027-01-15", "2027-01-15"},
      {"11/22/2033", "2027-1-5", "2027-01-05"},
      // A day no calendar has, in either form.
      {"11/22/2033", "2/30/2027", "2/30/2027 is not a day of the calendar: check the month and the day."},
      {"11/22/2033", "2/29/2027", "2/29/2027 is not a day of the calendar: check the month and the day."},
      {"11/22/2033", "13/1/2027", "13/1/2027 is not a day of the calendar: check the month and the day."},
      {"11/22/2033", "2027-04-31", "2027-04-31 is not a day of the calendar: check the month and the day."},
      // Texts in neither form.
      {"11/22/2033", "", wrongUs.c_str()},
      {"11/22/2033", "tomorrow", wrongUs.c_str()},
      {"11/22/2033", "15.1.2027", wrongUs.c_str()},
      {"11/22/2033", "2027/01/15", wrongUs.c_str()},
      {"11/22/2033", "1/15/202", wrongUs.c_str()},
      {"11/22/2033", "1/15", wrongUs.c_str()},
      // Under a day-month-year form the same texts read the other way.
      {"22.11.2033", "15.1.2027", "2027-01-15"},
      {"22.11.2033", "2027-01-15", "2027-01-15"},
      {"22.11.2033", "31.4.2027", "31.4.2027 is not a day of the calendar: check the month and the day."},
      {"22.11.2033", "1/15/2027", wrongDe.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.typed);
    page->ExecuteStatement(std::string("__form = '") + c.form + "'; dayForm_ = null;");
    EXPECT_EQ(Js(std::string("read('") + c.typed + "')"), c.read);
  }
}

// A wizard started from the donation pages hands the wizard the donor and nothing a run before
// left in the dialog's values: no grant, membership, event or reservation, no return to a caller,
// and no entity type of another donor (the wizard then reads the donor's own).
TEST_F(DonationPagesTest, AWizardStartedFromTheListCarriesNoCallerOfAnEarlierRun) {
  page->ExecuteStatement(
      "var __clip = { 'donation-grantId': 4, 'donation-membershipId': 2, 'donation-eventId': 9, 'donation-reservationId': 3,"
      "  'donation-return-to-caller': 'true', 'donor-entitytype': 2 }, __called = [];"
      "window.external.Shell = { Dialog: { ClipBoard: { 'put:Value': function (n, v) { __clip[n] = v; } } } };"
      "window.external.Modules = { donation: { Donations: { Wizards: { 'call:StartGiftWizard': function () {"
      "  __called.push('gift'); } } } } };"
      "startWizard('StartGiftWizard', 7);");
  EXPECT_EQ(Js("__called.join()"), "gift");
  EXPECT_EQ(Js("[__clip.donorId, __clip['donation-grantId'], __clip['donation-membershipId'], __clip['donation-eventId'],"
               " __clip['donation-reservationId'], '[' + __clip['donation-return-to-caller'] + ']',"
               " '[' + __clip['donor-entitytype'] + ']'].join(' ')"),
            "7 0 0 0 0 [] []");
}

TEST_F(DonationPagesTest, DaysAreShownInTheUsersShortDateForm) {
  struct Case {
    const char* form;
    const char* value;  // a program date (a JavaScript Date) or a text the pages keep
    const char* shown;
  };
  const Case cases[] = {
      {"11/22/2033", "new Date(2027, 0, 5)", "1/5/2027"},
      {"11/22/2033", "'2027-01-05'", "1/5/2027"},
      {"22.11.2033", "new Date(2027, 0, 5)", "05.01.2027"},
      {"2033-11-22", "new Date(2027, 0, 5)", "2027-01-05"},
      // A day number (a file database's first and last days of a gift's payments), with its time.
      {"11/22/2033", "45352", "3/1/2024"},
      {"11/22/2033", "45352.75", "3/1/2024"},
      // The program's empty date and no date show nothing.
      {"11/22/2033", "new Date(1899, 11, 30)", ""},
      {"11/22/2033", "0", ""},
      {"11/22/2033", "null", ""},
      // A program that cannot be asked leaves the United States form.
      {"no date", "new Date(2027, 0, 5)", "1/5/2027"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.value);
    page->ExecuteStatement(std::string("__form = '") + c.form + "'; dayForm_ = null;");
    EXPECT_EQ(Js(std::string("shortDate(") + c.value + ")"), c.shown);
  }
}

TEST_F(DonationPagesTest, TheListShowsAGiftAsReceivedAndAPledgeWithWhatWasReceivedOfIt) {
  struct Case {
    const char* row;  // a row of the gift manager's list
    const char* shown;
  };
  const Case cases[] = {
      {"{ giftid: 4, pledge: 0, gifttype: 'Gift', startdate: new Date(2027, 0, 5), actualamount: 25.5, expectedamount: 25.5 }",
       "1/5/2027|Gift|$25.50|quorvane://donation/details-donation?id=4"},
      // A pledge with a payment received is dated by its first one, and opens the pledge.
      {"{ giftid: 7, pledge: -1, gifttype: 'Unfulfilled Pledge', startdate: new Date(2027, 1, 1), actualamount: 90, "
       "expectedamount: 200, nextpaymentdue: new Date(2027, 2, 27) }",
       "2/1/2027|Unfulfilled Pledge|$90.00 of $200.00|quorvane://donation/details-pledge?id=7"},
      // One with nothing received yet is dated by the payment due next.
      {"{ giftid: 8, pledge: true, gifttype: 'Unfulfilled Pledge', startdate: '', actualamount: 0, expectedamount: 100, "
       "nextpaymentdue: new Date(2027, 2, 27) }",
       "3/27/2027|Unfulfilled Pledge|$0.00 of $100.00|quorvane://donation/details-pledge?id=8"},
      {"{ giftid: 9, pledge: 1, gifttype: 'Fulfilled Pledge', startdate: 46389, actualamount: 100, "
       "expectedamount: 100, nextpaymentdue: null }",
       "1/2/2027|Fulfilled Pledge|$100.00 of $100.00|quorvane://donation/details-pledge?id=9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(Js(std::string("giftRow(") + c.row + ").join('|')"), c.shown);
  }
}

// Pages show amounts as money and put them in money fields as plain numbers to edit.
TEST_F(DonationPagesTest, AmountsAreShownAsMoneyAndEditedAsPlainNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"moneyText(1234.5)", "$1,234.50"},   {"moneyText(1234567.891)", "$1,234,567.89"},
      {"moneyText(-12)", "-$12.00"},        {"moneyText(null)", "$0.00"},
      {"moneyText('n/a')", "n/a"},          {"amountValue(2500)", "2500.00"},
      {"amountValue(1234.5)", "1234.50"},
  };
  for (const auto& [expression, shown] : cases) EXPECT_EQ(Js(expression), shown) << expression;
}

// Under other regional settings the same amounts take the program's form of money (learnt from
// its text of 1234567.89), and what the user types in that form reads as the amount.
TEST_F(DonationPagesTest, AmountsFollowTheProgramsMoneyForm) {
  struct Case {
    const char* money;  // the program's text of 1234567.89
    const char* shown;  // moneyText(-1234.5), amountValue(12.5)
    const char* typed;  // read by cents()
    const char* cents;
  };
  const Case cases[] = {
      {"\u00A31,234,567.89", "-\u00A31,234.50|12.50", "\u00A312.50", "1250"},
      {"\u00A31,234,567.89", "-\u00A31,234.50|12.50", "1,012.5", "101250"},
      {"1.234.567,89 \u20AC", "-1.234,50 \u20AC|12,50", "1.012,50 \u20AC", "101250"},
      {"1.234.567,89 \u20AC", "-1.234,50 \u20AC|12,50", "12,5", "1250"},
      {"1.234.567,89 \u20AC", "-1.234,50 \u20AC|12,50", "12,505", "NaN"},
      {"$1,234,567.89", "-$1,234.50|12.50", "$12.50", "1250"},
      {"$1,234,567.89", "-$1,234.50|12.50", "twelve", "NaN"},
      // A program that cannot be asked leaves the dollar form.
      {"", "-$1,234.50|12.50", "$ 12.50", "1250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.money) + " " + c.typed);
    page->ExecuteStatement(std::string("__money = '") + c.money + "'; moneyForm_ = null;");
    EXPECT_EQ(Js("moneyText(-1234.5) + '|' + amountValue(12.5)"), c.shown);
    EXPECT_EQ(Js(std::string("String(cents('") + c.typed + "'))"), c.cents);
  }
}

// Every amount field of the donations pages reads through cents(): a thousands mark stands only
// between groups of three digits of the whole part, so a mark elsewhere makes the text no
// amount instead of a number the user did not mean ("2,5" is not 25.00).
TEST_F(DonationPagesTest, AThousandsMarkStandsOnlyBetweenGroupsOfThreeDigits) {
  struct Case {
    const char* money;  // the program's text of 1234567.89
    const char* typed;
    const char* cents;
  };
  const char* dollars = "$1,234,567.89";
  const char* euros = "1.234.567,89 \u20AC";
  const char* blanks = "1\u00A0234\u00A0567,89 \u20AC";
  const Case cases[] = {
      {dollars, "2,500", "250000"},         {dollars, "1,234,567.89", "123456789"},
      {dollars, "$2,500.00", "250000"},     {dollars, "-1,234.50", "-123450"},
      {dollars, "2500", "250000"},          {dollars, "2.5", "250"},
      {dollars, "2,5", "NaN"},              {dollars, "2,50", "NaN"},
      {dollars, "1,2345", "NaN"},           {dollars, ",500", "NaN"},
      {dollars, "2,500,0", "NaN"},          {dollars, "12,34.50", "NaN"},
      {dollars, "1,000,", "NaN"},           {dollars, "2,500.5.0", "NaN"},
      {euros, "2.500", "250000"},           {euros, "1.234.567,89", "123456789"},
      {euros, "2,5", "250"},                {euros, "2.5", "NaN"},
      {euros, "12.34,50", "NaN"},           {blanks, "1 234,50", "123450"},
      {blanks, "1\u00A0234\u00A0567,89", "123456789"}, {blanks, "12 34", "NaN"},
      {blanks, "- 25,00", "-2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.money) + " " + c.typed);
    page->ExecuteStatement(std::string("__money = '") + c.money + "'; moneyForm_ = null;");
    EXPECT_EQ(Js(std::string("String(cents('") + c.typed + "'))"), c.cents);
  }
}

// The online transaction's amount goes to the caller's object as the parser read it; one that is
// no amount is refused with its message and the object keeps what it had.
TEST_F(DonationPagesTest, AnOnlineTransactionsAmountIsHandedOverAsRead) {
  page->AddCode(ScriptsOf("../../dialogs/pages/dialog-frontstream-edit-transaction.htm"));
  page->ExecuteStatement(
      "var __t = null, __closed = null, __said = '';"
      "transaction = function () { return __t; }; closeDialog = function (a) { __closed = a; };"
      "say = function (t) { __said = t; };");
  const std::pair<const char*, const char*> cases[] = {
      {"1,234.50", "1234.50|true|"},
      {"$25", "25.00|true|"},
      {"2,5", "10.00|null|Please enter the amount of the transaction as money, for example 25.00."},
  };
  for (const auto& [typed, outcome] : cases) {
    page->ExecuteStatement(std::string("__t = { Amount: '10.00', DonorName: 'Ada' }; __closed = null; __said = '';"
                                       "byId('f-Amount').value = '") +
                           typed + "'; byId('f-DonorName').value = 'Ada Lovelace'; ok();");
    EXPECT_EQ(Js("__t.Amount + '|' + __closed + '|' + __said"), outcome) << typed;
  }
}

// A gift's campaign and appeal choices: "none" is row 1 where the database has it, a choice of
// its own where it does not; a hidden item shows only on the gift that names it.
TEST_F(DonationPagesTest, AGiftsCampaignChoicesKeepTheHiddenOneItNames) {
  page->AddCode(ScriptsOf("fulledit-donation.htm"));
  const std::string withRowOne =
      "[{ id: 1, name: '(none)', visible: true }, { id: 2, name: 'Spring', visible: true }, "
      "{ id: 3, name: 'Retired', visible: false }]";
  const std::string withoutRowOne = "[{ id: 2, name: 'Spring', visible: true }, { id: 3, name: 'Retired', visible: false }]";
  struct Case {
    std::string list;
    const char* chosen;
    const char* choices;  // id:name, in order
  };
  const Case cases[] = {
      {withRowOne, "2", "1:(none)|2:Spring"},
      {withRowOne, "3", "1:(none)|2:Spring|3:Retired"},
      {withoutRowOne, "0", "0:(none)|2:Spring"},
      {withoutRowOne, "3", "0:(none)|2:Spring|3:Retired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + " " + c.chosen);
    EXPECT_EQ(Js("codeChoices(" + c.list + ", " + c.chosen + ", '0').map(function (x) { return x.id + ':' + x.name; }).join('|')"),
              c.choices);
  }
  EXPECT_EQ(Js("codeName(" + withRowOne + ", 3)"), "Retired");
  EXPECT_EQ(Js("codeName(" + withRowOne + ", 9)"), "");
}

// Typing after a refusal makes the gift page's message line blank but keeps its room until the
// next save, so the fields below do not move up under the pointer; that save's refusal shows
// in it again. A check box is no typing.
TEST(GiftPage, ARefusalGoesAtTheNextKeyAndKeepsItsRoomUntilTheSave) {
  auto page = com::MakeObject<script::ScriptControl>();
  page->SetLanguage("JavaScript");
  page->AddCode(kHarness);
  page->AddCode(R"JS(
    var __input = [];
    document.addEventListener = function (kind, f) { if (kind === 'input') __input.push(f); };
    function type(id, value, kind) {
      var el = byId(id);
      el.value = value; el.tagName = 'INPUT'; el.type = kind || 'text';
      __input.forEach(function (f) { f({ target: el }); });
    }
    function state() { var b = byId('message'); return b.style.display + '|' + (b.style.visibility || '') + '|' + b.textContent; }
  )JS");
  page->AddCode(ScriptsOf("fulledit-donation.htm"));
  page->ExecuteStatement("gift = {};");
  const std::string amount = "Type the amount of the gift, for example 25.00.";
  const std::string fund = "Choose the fund the gift goes to.";
  struct Step {
    const char* run;
    std::string state;  // display | visibility | text
  };
  const Step steps[] = {
      {"type('amount', '12x'); saveGift();", "block||" + amount},
      {"type('anonymous', 'on', 'checkbox');", "block||" + amount},
      {"type('amount', '12');", "block|hidden|" + amount},
      {"type('amount', '125');", "block|hidden|" + amount},
      {"type('date', '1/15/2027'); saveGift();", "block||" + fund},
  };
  for (const Step& s : steps) {
    page->ExecuteStatement(s.run);
    EXPECT_EQ(page->Eval("state()").ToDisplayString(), s.state) << s.run;
  }
}

// The receipted (deductible) amount a saved gift keeps: what the wizard asked for, the whole
// amount of a new gift or of one receipted whole, a part receipted on purpose left alone.
TEST_F(DonationPagesTest, AGiftKeepsTheReceiptedAmountTheWizardAskedFor) {
  page->AddCode(ScriptsOf("fulledit-donation.htm"));
  const std::pair<const char*, const char*> cases[] = {
      {"true, 16000, 0, 0, 25000", "16000"},     // the wizard's 160 of 250
      {"true, NaN, 0, 0, 25000", "25000"},       // a new gift without the question: all of it
      {"false, NaN, 250, 250, 30000", "30000"},  // receipted whole, the amount changed
      {"false, NaN, 250, 160, 30000", "null"},   // a part receipted on purpose
      {"false, 0, 250, 250, 25000", "0"},        // nothing deductible, as asked
  };
  for (const auto& [args, receipted] : cases)
    EXPECT_EQ(Js("String(receiptedCents(" + std::string(args) + "))"), receipted) << args;
}

// A received payment edited on its page: receipted whole, its receipted amount follows the new
// amount (up or down); a part receipted on purpose, or nothing, is kept.
TEST_F(DonationPagesTest, AnEditedPaymentReceiptedWholeStaysReceiptedWhole) {
  page->AddCode(ScriptsOf("fulledit-payment.htm"));
  page->ExecuteStatement("window.external.Shell = { Navigate: function () {} };");
  struct Case {
    const char *actual, *receipted, *typed;
    const char* saved;  // amount, receipted amount, saves
  };
  const Case cases[] = {
      {"100", "100", "120.00", "120 120 1"},
      {"100", "100", "80.00", "80 80 1"},
      {"100", "60", "120.00", "120 60 1"},
      {"100", "0", "120.00", "120 0 1"},
  };
  for (const Case& c : cases) {
    page->ExecuteStatement(std::string("__saves = 0; giftId = 5; payment = { actualAmount: ") + c.actual +
                           ", receiptedAmount: " + c.receipted +
                           ", Transactions: { Count: 0 }, Save: function () { __saves++; } };"
                           "byId('amount').value = '" + c.typed + "'; byId('date').value = '1/15/2027';"
                           "byId('paymenttype').value = '1'; savePayment();");
    EXPECT_EQ(Js("payment.actualAmount + ' ' + payment.receiptedAmount + ' ' + __saves"), c.saved)
        << c.actual << " receipted " << c.receipted << ", typed " << c.typed;
  }
}

// A recurring profile made while a gift is entered starts with the gift's amount; a stored
// profile, or one whose defaults give an amount, keeps its own.
TEST_F(DonationPagesTest, ANewRecurringProfileStartsWithTheAmountOfTheGiftBeingEntered) {
  page->AddCode(ScriptsOf("../../recurring/pages/dialog-edit-donation-recurring-profile.htm"));
  const std::pair<const char*, const char*> cases[] = {
      {"0, 1, '20.00'", "20.00"},    {"null, 1, 20", "20.00"},       {"0, 1, '$1,250.00'", "1250.00"},
      {"0, 1, ''", "0.00"},          {"0, 1, undefined", "0.00"},    {"0, 1, 'abc'", "0.00"},
      {"0, 1, '-5.00'", "0.00"},     {"12.5, 1, '20.00'", "12.50"},  {"35, 2, '20.00'", "35.00"},
      {"0, 2, '20.00'", "0.00"},
  };
  for (const auto& [args, shown] : cases) EXPECT_EQ(Js(std::string("money(startingCents(") + args + "))"), shown) << args;
}

// A receipt is addressed as a letter is: the donor's formal addressee, the sorted name only when
// the donor has none, then the address lines that hold something.
TEST_F(DonationPagesTest, AReceiptIsAddressedToTheDonorsFormalAddressee) {
  page->AddCode(ScriptsOf("receipt-preview.htm"));
  const std::pair<const char*, const char*> cases[] = {
      {"{ AddresseeFormal: 'Ada Lovelace', Display: 'Lovelace, Ada', Address1: '12 St James Sq', City: 'London', Zip: 'SW1Y' }",
       "Ada Lovelace|12 St James Sq|London SW1Y"},
      {"{ AddresseeFormal: '  ', Display: 'Lovelace, Ada' }", "Lovelace, Ada"},
      {"{ AddresseeFormal: null, Display: 'Hope Shelter', Address2: 'Unit 4', State: 'IL' }", "Hope Shelter|Unit 4|IL"},
  };
  for (const auto& [donor, shown] : cases)
    EXPECT_EQ(Js("donorLines(" + std::string(donor) + ").split('\\n').join('|')"), shown) << donor;
}

// A gift shows, and its receipt states, the part of it receipted beside the amount given: the
// stored receipted amount when it is only part of the gift, the whole amount when none is stored.
TEST_F(DonationPagesTest, AGiftAndItsReceiptShowTheReceiptedAmountBesideTheAmount) {
  page->AddCode(ScriptsOf("receipt-preview.htm"));
  const std::pair<const char*, const char*> cases[] = {
      {"{ DonationAmount: 250, receiptedAmount: 175.5 }", "Amount $250.00|Receipted amount $175.50"},
      {"{ DonationAmount: 250, receiptedAmount: 250 }", "Amount $250.00|Receipted amount $250.00"},
      {"{ DonationAmount: 80.25, receiptedAmount: 0 }", "Amount $80.25|Receipted amount $0.00"},
      {"{ DonationAmount: 80.25, receiptedAmount: null }", "Amount $80.25|Receipted amount $80.25"},
      {"{ DonationAmount: 80.25 }", "Amount $80.25|Receipted amount $80.25"},
  };
  for (const auto& [gift, shown] : cases)
    EXPECT_EQ(Js("amountFields(" + std::string(gift) + ").map(function (f) { return f.join(' '); }).join('|')"), shown)
        << gift;
}

// A gift's pages show its receipt (issued once a mailing numbered or dated it, else to be issued
// or not wanted), name the recurring profile it was given under and show the further details
// the gift holds.
TEST_F(DonationPagesTest, AGiftShowsItsReceiptItsProfileAndTheDetailsItHolds) {
  page->AddCode(ScriptsOf("details-donation.htm"));
  page->ExecuteStatement(
      "window.external.Modules = { donation: { Donations: { GetRecurringProfile: function (id) {"
      " return id === 12 ? { id: 12, Name: 'Monthly gift' } : null; } },"
      " AttributeManage: { GetHonorarium: function (id) { return id === 3 ? { DisplayName: 'Ada Lovelace' } : null; } } } };");
  const std::pair<const char*, const char*> receipts[] = {
      {"{ receiptNumber: 1042, receiptDate: '2024-03-01', receipt: true }", "Issued|1042|3/1/2024"},
      {"{ receiptNumber: 7, receiptDate: new Date(1899, 11, 30), receipt: 0 }", "Issued|7|"},
      {"{ receiptNumber: 0, receiptDate: 45352, receipt: false }", "Issued||3/1/2024"},
      {"{ receiptNumber: 0, receiptDate: null, receipt: -1 }", "To be issued||"},
      {"{ receiptNumber: 0, receiptDate: 0, receipt: false }", "Not receipted||"},
  };
  for (const auto& [gift, shown] : receipts) {
    EXPECT_EQ(Js("receiptFields(" + std::string(gift) + ").map(function (f) { return f[1]; }).join('|')"), shown) << gift;
    EXPECT_EQ(Js("receiptFields(" + std::string(gift) + ").map(function (f) { return f[0]; }).join('|')"),
              "Receipt|Receipt number|Receipt date");
  }
  const std::pair<const char*, const char*> profiles[] = {
      {"{ FKRecurringProfileId: 12 }", "12 Monthly gift"},
      // One that is gone (deleted while a payment still named it): no profile, and no link to a
      // page that would fail.
      {"{ FKRecurringProfileId: 13 }", "none"},
      {"{ FKRecurringProfileId: 0 }", "none"},
      {"{ FKRecurringProfileId: -3 }", "none"},
  };
  auto named = [&](const std::string& gift) {
    return Js("(function (p) { return p ? p.id + ' ' + p.name : 'none'; })(giftProfile(" + gift + "))");
  };
  for (const auto& [gift, shown] : profiles) EXPECT_EQ(named(gift), shown) << gift;
  // One that cannot be read is named by its number.
  page->ExecuteStatement(
      "var __read = window.external.Modules.donation.Donations.GetRecurringProfile;"
      "window.external.Modules.donation.Donations.GetRecurringProfile = function () { throw new Error('offline'); };");
  EXPECT_EQ(named("{ FKRecurringProfileId: 13 }"), "13 Recurring profile 13");
  page->ExecuteStatement("window.external.Modules.donation.Donations.GetRecurringProfile = __read;");
  // The further details: only those the gift holds, in their order.
  const std::pair<const char*, const char*> details[] = {
      {"{ Solicitor: 'Grace', Directed: true, DirectedPurpose: 'Roof', FKHonorarium: 3, checkNumber: '1017',"
       " checkDate: '2024-03-01', securityShares: 0 }",
       "Solicitor: Grace|Directed to: Roof|In honor of: Ada Lovelace|Check number: 1017|Check date: 3/1/2024"},
      {"{ Directed: false, DirectedPurpose: 'Roof', securityCompany: 'Acme', securityShares: 40,"
       " CreditAccountNumber: '************1111', creditNameOnCard: 'A Lovelace', equipmentModel: 'X2' }",
       "Equipment: X2|Card: ************1111, A Lovelace|Securities: Acme, 40 shares"},
      {"{ Directed: -1, FKHonorarium: 0, securityShares: 5, checkDate: 0 }", "Directed to: Yes|Securities: 5 shares"},
      // A card number read whole (the user may edit gifts) shows its last four digits only.
      {"{ CreditAccountNumber: '4111 1111 1111 1234' }", "Card: ************1234"},
      {"{ Solicitor: '  ', FKHonorarium: 9 }", ""},
  };
  for (const auto& [gift, shown] : details)
    EXPECT_EQ(Js("detailFields(" + std::string(gift) + ").map(function (f) { return f.join(': '); }).join('|')"), shown)
        << gift;
}

// The gift page shows the gift its address names: ?id=, or ?giftid= where a list names its row by
// the payment's id beside it (payments and gifts numbered apart).
TEST_F(DonationPagesTest, TheGiftPageReadsTheGiftItsAddressNames) {
  page->AddCode(ScriptsOf("details-donation.htm"));
  page->ExecuteStatement(
      "var __query = {}, __asked = [];"
      "window.external.Shell = { QueryString: { Item: function (name) { return __query[name]; } } };"
      "window.external.Modules = { donation: { Donations: { GetDonation: function (id) { __asked.push(id); return null; } } } };");
  const std::pair<const char*, const char*> cases[] = {
      {"{ id: '5' }", "5"}, {"{ id: '31', giftid: '5' }", "5"}, {"{ id: '31', giftid: '' }", "31"}, {"{}", ""}};
  for (const auto& [query, asked] : cases) {
    page->ExecuteStatement(std::string("__els = {}; __asked = []; __query = ") + query + "; init();");
    EXPECT_EQ(Js("__asked.join(' ')"), asked) << query;
    EXPECT_EQ(Js("byId('message').textContent"), "The gift could not be found. It may have been deleted.") << query;
  }
}

// A gift's delete asks as the program's lists do: what it voids and, for a receipted gift, the
// receipt it may void.
TEST_F(DonationPagesTest, AGiftsDeleteTellsWhatItVoidsAndAReceiptItMayVoid) {
  page->AddCode(ScriptsOf("details-donation.htm"));
  EXPECT_EQ(Js("deleteQuestion(false)"),
            "Deleting this donation will void all transactions associated with it.\r\n\r\n"
            "Are you sure you want to delete this donation?");
  EXPECT_EQ(Js("deleteQuestion(true)"),
            "Deleting this donation will void all transactions associated with it.\r\n\r\n"
            "Note:  This donation already has a receipt number or date. \r\n"
            "You may be voiding a previously issued receipt by deleting this donation.\r\n\r\n"
            "Are you sure you want to delete this donation?");
}

// A gift whose receipt was issued offers to mail that receipt again: the donors module's mailing
// of one receipt number (a letter per donor of its payments); a gift without a receipt number,
// or a program without the donors module's mailings, offers nothing.
TEST_F(DonationPagesTest, AnIssuedReceiptCanBeMailedAgainFromItsGift) {
  page->AddCode(ScriptsOf("details-donation.htm"));
  page->ExecuteStatement(
      "var __started = [];"
      "document.createElement = function (tag) { return { tagName: tag, style: {} }; };"
      "var __mailings = { MailingManage: { StartMailingProcess: function (f, s, id) {"
      " __started.push([f, s, id].join(' ')); return null; } } };");
  const struct {
    const char* modules;
    int number;
    const char *link, *started;
  } cases[] = {
      {"{ donor: __mailings }", 1042, "Send a letter for receipt 1042", "1 8 1042"},
      {"{ donor: __mailings }", 0, "", ""},
      {"{ donation: {} }", 1042, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.modules) + " " + std::to_string(c.number));
    page->ExecuteStatement(std::string("__started = []; window.external.Modules = ") + c.modules +
                           "; __els.receiptmailing = { children: [], appendChild: function (e) { this.children.push(e); } };"
                           "addReceiptMailing(" + std::to_string(c.number) + ");"
                           "__els.receiptmailing.children.forEach(function (e) { e.onclick(); });");
    EXPECT_EQ(Js("__els.receiptmailing.children.map(function (e) { return e.textContent; }).join('|')"), c.link);
    EXPECT_EQ(Js("__started.join('|')"), c.started);
  }
}

// Resetting receipt numbers: the days typed in the user's form, refused in words when either is
// no day or they run the wrong way; a good range asked about, then handed to the gift manager as
// year-month-day with the choice to receipt them again, and what it did said; what the manager
// refuses (the receipts another user manages) is shown as it says it.
TEST_F(DonationPagesTest, ResettingReceiptNumbersTakesARangeOfDaysTypedInTheUsersForm) {
  page->AddCode(ScriptsOf("manage-accounting-reset-receipts.htm"));
  page->AddCode(R"JS(
    var __calls = [], __refuse = '';
    window.external.Shell = { MsgPrompt: function () { return 6; } };
    window.external.Modules = { donation: { Donations: { ResetReceipts: function (from, to, again) {
      if (__refuse) throw new Error(__refuse);
      __calls.push(from + '..' + to + (again ? ' again' : '')); return 2; } } } };
    function run(from, to, again) {
      __els = {}; __calls = [];
      byId('from').value = from; byId('to').value = to; byId('again').checked = again;
      reset();
      return [byId('message').textContent, byId('done').textContent, __calls.join(';')].join('|');
    }
  )JS");
  const std::string lock = "Receipts may only be managed by one user at a time.  Bo Admin is currently managing receipts.";
  const struct {
    const char *from, *to;
    bool again;
    const char* refusal;  // what the manager raises, if anything
    std::string seen;     // message | done | the manager's calls
  } cases[] = {
      {"3/1/2023", "3/31/2023", true, "",
       "|2 payments were reset and will be receipted with the next receipt mailing.|2023-03-01..2023-03-31 again"},
      {"2023-04-01", "4/1/2023", false, "", "|2 payments were reset.|2023-04-01..2023-04-01"},
      {"2/30/2023", "3/31/2023", true, "", "2/30/2023 is not a day of the calendar: check the month and the day.||"},
      {"march", "3/31/2023", true, "", "Type the first day as m/d/yyyy, for example 1/15/2027.||"},
      {"3/1/2023", "", true, "", "Type the last day as m/d/yyyy, for example 1/15/2027.||"},
      {"3/31/2023", "3/1/2023", true, "", "Please choose a date range.||"},
      {"3/1/2023", "3/31/2023", true, "lock", lock + "||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    Js("__refuse = '" + std::string(*c.refusal ? lock : "") + "'");
    EXPECT_EQ(Js("run('" + std::string(c.from) + "', '" + c.to + "', " + (c.again ? "true" : "false") + ")"), c.seen);
  }
}

// Deleting a fund or a campaign on its settings page: after a delete that succeeded the other
// modules hear "attribute-delete" with the code's table and id, inside the transaction of the
// delete; a delete the user does not confirm, the store refuses or the table raises against tells
// no one, and what was begun is rolled back. Inside a transaction already open the page begins
// none and ends none.
TEST_F(DonationPagesTest, ADeletedFundOrCampaignIsAnnouncedToTheOtherModulesOnlyOnceItIsDeleted) {
  const char* kHost = R"JS(
    var __log = [], __answer = 6, __began = true, __stored = true, __refuse = '';
    window.external.Shell = { MsgPrompt: function (q, buttons, title) { __log.push('ask ' + title); return __answer; } };
    window.external.Document = {
      BeginTrans: function () { __log.push('begin'); return __began; },
      CommitTrans: function () { __log.push('commit'); }, RollbackTrans: function () { __log.push('rollback'); } };
    window.external.Modules = {
      Benivo: { Donors: { GetNewDonorDeleteEventData: function () { return { EntityId: 0, EntityType: '' }; } } },
      Loader: { FireEvent: function (key, data) { __log.push(key + ' ' + data.EntityType + ' ' + data.EntityId); return true; } },
      donation: { Accounting: { UpdateFunds: function (list) { __log.push('store without ' + list.removed); return __stored; } } } };
    window.external.CreateObject = function () { return { Delete: function (id) {
      if (__refuse) throw new Error(__refuse); __log.push('delete ' + id); } }; };
    init = function () { __log.push('init'); };
    showError = function (e) { __log.push('error ' + e.message); };
    funds_ = { removed: 0, 'call:Remove': function (position) { this.removed = position; } };
    listItems_ = [{ id: 7, Name: 'General', name: 'General' }, { id: 12, Name: 'Building', name: 'Building' }];
    chosenRow_ = 1;
  )JS";
  const std::string refused = "The campaign is used by gifts or recurring profiles and cannot be removed; hide it instead.";
  const struct {
    const char* page;
    std::string host;  // how the host answers (the user, the document, the store)
    std::string log;   // what the page did, in order
  } cases[] = {
      {"manage-data-field-fund.htm", "",
       "ask Delete Fund|begin|store without 2|init|attribute-delete donor_funds 12|commit"},
      {"manage-data-field-fund.htm", "__answer = 7", "ask Delete Fund"},
      {"manage-data-field-fund.htm", "__stored = false", "ask Delete Fund|begin|store without 2|init|rollback|init"},
      {"manage-data-field-fund.htm", "__began = false", "ask Delete Fund|begin|store without 2|init|attribute-delete donor_funds 12"},
      {"manage-data-field-campaign.htm", "",
       "ask Delete Campaign|begin|delete 12|attribute-delete donor_campaigns 12|commit|init"},
      {"manage-data-field-campaign.htm", "__answer = 7", "ask Delete Campaign"},
      {"manage-data-field-campaign.htm", "__refuse = '" + refused + "'", "ask Delete Campaign|begin|rollback|error " + refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.host);
    auto list = com::MakeObject<script::ScriptControl>();
    list->SetLanguage("JavaScript");
    list->AddCode(kHarness);
    list->AddCode(ScriptsOf(c.page));
    list->AddCode(kHost);
    list->AddCode(c.host);
    list->ExecuteStatement("deleteChosen()");
    EXPECT_EQ(list->Eval("__log.join('|')").ToDisplayString(), c.log);
  }
}

// The payment types' and the honorariums' settings pages list the hidden ones too, marked so:
// they are the only place such a record is shown again, or deleted, once it is hidden.
TEST_F(DonationPagesTest, TheAttributePagesListHiddenRecordsToo) {
  const struct {
    const char *page, *reader, *rows;
  } cases[] = {
      {"manage-data-field-honorarium.htm", "GetHonorariums", "Rose,In memory,shown|Ivy,In honor,hidden"},
      {"manage-data-field-paymenttype.htm", "GetPaymentTypes", "Rose,Money,shown|Ivy,Securities,hidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto list = com::MakeObject<script::ScriptControl>();
    list->SetLanguage("JavaScript");
    list->AddCode(kHarness);
    list->AddCode(ScriptsOf(c.page));
    list->AddCode("var __reader = '" + std::string(c.reader) + "';");
    list->AddCode(R"JS(
      var __all = [{ DisplayName: 'Rose', Title: 'In memory', TypeId: 1, Visible: true },
                   { DisplayName: 'Ivy', Title: 'In honor', TypeId: 3, Visible: false }];
      var __manager = {};
      __manager[__reader] = function (withHidden) {
        var shown = withHidden ? __all : __all.filter(function (h) { return h.Visible; });
        return { Count: shown.length, Item: function (i) { return shown[i - 1]; } };
      };
      window.external.Modules = { donation: { AttributeManage: __manager } };
      document.createElement = function (tag) {
        return { tag: tag, textContent: '', cells: [], appendChild: function (c) { this.cells.push(c.textContent); } };
      };
      byId('rows').rows = [];
      byId('rows').appendChild = function (tr) { this.rows.push(tr); };
      init();
    )JS");
    EXPECT_EQ(list->Eval("byId('rows').rows.map(function (r) { return r.cells.join(','); }).join('|')").ToDisplayString(),
              c.rows);
  }
}

// The honorarium dialog's "Add donor...": the typed fields wait on the clipboard while the donor
// picker runs as a step of the dialog ("attachdonor"), the pending notify list is there for the
// controller to add the picked donor to, and the page shown again keeps what was typed and lists
// the donor; OK writes the typed fields into the honorarium.
TEST_F(DonationPagesTest, AnHonorariumsDonorPickKeepsWhatWasTypedAndListsTheDonor) {
  page->AddCode(ScriptsOf("../../payments/pages/dialog-edit-honorarium.htm"));
  page->AddCode(R"JS(
    function list() {
      var items = [];
      return { items: items, Count: 0, Item: function (i) { return items[i - 1]; },
               Add: function (item) { items.push(item); this.Count = items.length; } };
    }
    var __clip = {}, __opened = [], __closed = null;
    var honorarium = { id: 3, DisplayName: 'Ann Lee', Title: 'In memory', Description: '', Visible: true,
                       NotifyList: list() };
    window.external.Shell = { Dialog: {
      ClipBoard: { 'get:Value': function (k) { return __clip[k.toLowerCase()]; },
                   'put:Value': function (k, v) { __clip[k.toLowerCase()] = v; } },
      Close: function () { __closed = this.ReturnValue; } } };
    window.external.Modules = { Donor: { Dialogs: { NewDialog: function (key) {
      var d = { Load: function (cookie) { __opened.push(key + ':' + cookie + ':' + d.Title); } };
      return d; } } } };
    document.createElement = function (tag) {
      return { tag: tag, textContent: '', children: [], appendChild: function (c) { this.children.push(c); } };
    };
    function freshPage() {
      __els = {};
      byId('notify').appendChild = function (c) { (this.items = this.items || []).push(c.textContent); };
      init();
    }
    __clip = { honorarium: honorarium, heading: 'Edit honorarium' };
    freshPage();
    byId('name').value = 'Ann B. Lee'; byId('description').value = 'Typed, not saved yet';
    addDonor();
    // The controller's step: the picked donor joins the pending list, the page comes back.
    __clip.tempnotifylist.Add({ Display: 'Bo Cole', FKEntityId: 9 });
    freshPage();
  )JS");
  EXPECT_EQ(Js("__opened.join()"), "getdonor:attachdonor:Notify");
  EXPECT_EQ(Js("__clip.tempnotifylist === honorarium.NotifyList"), "True") << "the honorarium's own list is the pending one";
  EXPECT_EQ(Js("[byId('name').value, byId('title').value, byId('description').value, byId('visible').checked].join('|')"),
            "Ann B. Lee|In memory|Typed, not saved yet|true");
  EXPECT_EQ(Js("byId('notify').items.join()"), "Bo Cole ");
  EXPECT_EQ(Js("honorarium.DisplayName"), "Ann Lee") << "nothing is written before OK";
  Js("ok()");
  EXPECT_EQ(Js("[honorarium.DisplayName, honorarium.Description, __closed].join('|')"),
            "Ann B. Lee|Typed, not saved yet|true");
}

// The soft credit dialog's OK: the credit, with the payment's other credits, may not add up to
// more than the payment. The bridge hands the page a proxy of its own at every read of a program
// object (modelled here by a Proxy per read), so the credit being edited is found in the list by
// the dialog's action, not by identity: an edited credit counts once and stays one item, a
// credit being added joins the list.
TEST_F(DonationPagesTest, ACreditStaysWithinThePaymentAndOnlyANewOneJoinsTheCredits) {
  page->AddCode(ScriptsOf("../../payments/pages/dialog-edit-paymentcredit.htm"));
  page->AddCode(R"JS(
    var __clip = {}, __closed = null, __list = [];
    function proxied(v) { return v && typeof v === 'object' ? new Proxy(v, {}) : v; }
    window.external.Shell = { Dialog: {
      ClipBoard: { 'get:Value': function (k) { return proxied(__clip[k.toLowerCase()]); } },
      Close: function () { __closed = this.ReturnValue; } } };
    function run(amounts, edited, payment, typed) {
      __list = amounts.map(function (a) { return { CreditAmount: a, CreditDonorName: 'Ann Lee', HowAcknowledged: '' }; });
      var credit = edited < 0 ? { CreditAmount: 0, CreditDonorName: 'Bo Cole', HowAcknowledged: '' } : __list[edited];
      __clip = { action: edited < 0 ? 'add' : 'edit', paymentamount: payment, paymentcredit: credit, paymentcredits: {
        get Count() { return __list.length; }, Item: function (i) { return proxied(__list[i - 1]); },
        Add: function (c, key) { key.value = -1; __list.push(c); } } };
      __els = {}; __closed = null;
      init();
      byId('amount').value = typed;
      ok();
      return [String(__closed), byId('message').textContent || '', __list.length, credit.CreditAmount].join('|');
    }
  )JS");
  struct Case {
    const char* run;  // the credits' amounts, the one edited (-1: a new one), the payment, the amount typed
    std::string outcome;  // closed | message | credits | the credit's amount
  };
  const std::string over = "The credits may not add up to more than the payment (25.00).";
  const Case cases[] = {
      {"run([10], -1, 25, '10')", "true||2|10.00"},
      {"run([10], -1, 25, '20')", "null|" + over + "|1|0"},
      {"run([], -1, 25, '30')", "null|" + over + "|0|0"},
      {"run([10, 5], 0, 25, '15')", "true||2|15.00"},
      {"run([10, 5], 0, 25, '21')", "null|" + over + "|2|10"},
      {"run([10], 0, 25, '25')", "true||1|25.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Js(c.run), c.outcome) << c.run;
}

// The soft credit dialog marks the credit for the soft-credit thank-you letters: a credit being
// added starts marked, one being edited shows its own mark; OK writes what the box says.
TEST_F(DonationPagesTest, ACreditIsMarkedForTheThankYouLettersAsItsBoxSays) {
  page->AddCode(ScriptsOf("../../payments/pages/dialog-edit-paymentcredit.htm"));
  page->AddCode(R"JS(
    var __clip = {}, __closed = null;
    window.external.Shell = { Dialog: {
      ClipBoard: { 'get:Value': function (k) { return __clip[k.toLowerCase()]; } },
      Close: function () { __closed = this.ReturnValue; } } };
    function run(action, marked, untick) {
      var credit = { CreditAmount: 10, CreditDonorName: 'Zoë Ærø', HowAcknowledged: '', AcknowledgedMailingList: marked };
      __clip = { action: action, paymentamount: 25, paymentcredit: credit,
                 paymentcredits: { Count: 0, Item: function () {}, Add: function () {} } };
      __els = {}; __closed = null;
      init();
      var shown = byId('letter').checked;
      if (untick) byId('letter').checked = !shown;
      ok();
      return [String(shown), String(__closed), String(credit.AcknowledgedMailingList)].join('|');
    }
  )JS");
  const struct {
    const char* run;      // the dialog's action, the credit's mark as given, the box changed before OK
    const char* outcome;  // box shown | closed | the credit's mark after OK
  } cases[] = {
      {"run('add', false, false)", "true|true|true"},
      {"run('add', false, true)", "true|true|false"},
      {"run('edit', false, false)", "false|true|false"},
      {"run('edit', true, false)", "true|true|true"},
      {"run('edit', true, true)", "true|true|false"},
  };
  for (const auto& c : cases) EXPECT_EQ(Js(c.run), c.outcome) << c.run;
}

// A received pledge payment's page gives its soft credits: "Add a soft credit…" finds the donor,
// refuses the pledge's own, and opens the credit dialog over a new credit of the payment with the
// amount typed; the list shows each credit; Save asks, through the confirmation dialog, before it
// stores credits that add up to more than the payment, and stores nothing on No; Remove takes a
// credit out.
TEST_F(DonationPagesTest, APaymentsPageAddsConfirmsAndRemovesItsSoftCredits) {
  page->AddCode(ScriptsOf("fulledit-payment.htm"));
  page->AddCode(R"JS(
    function node(tag) {
      var own = '', n = { tag: tag, children: [], style: {}, appendChild: function (c) { this.children.push(c); return c; } };
      Object.defineProperty(n, 'textContent', {
        get: function () { return this.children.length ? this.children.map(function (c) { return c.textContent; }).join('') : own; },
        set: function (v) { own = v; this.children = []; } });
      return n;
    }
    document.createElement = node;
    document.createTextNode = function (t) { return { textContent: t }; };
    __els.credits = node('ul');
    var __items = [], __opened = [], __dialogs = {}, __answer = true, __saved = 0, __pick = 9;
    var __credits = { get Count() { return __items.length; }, Item: function (i) { return __items[i - 1]; },
                      Add: function (c) { __items.push(c); }, Remove: function (i) { __items.splice(i - 1, 1); } };
    giftId = 7; paymentId = 44; pledgeDonor = 5;
    payment = { PaymentCredits: __credits, actualAmount: 25, receiptedAmount: 0, Transactions: { Count: 0 },
                Save: function () { __saved++; } };
    function dialogs(make) { return { NewDialog: function (key) { var d = { Create: function () {
      __opened.push(key); __dialogs[key] = d; return make(key, d); } }; return d; } }; }
    window.external.Shell = { Navigate: function () { } };
    window.external.Modules = {
      Donor: { Dialogs: dialogs(function (key, d) { d.DonorId = __pick; return true; }),
               DonorManage: { GetDonor: function (id) { return { Display: id === 9 ? 'Cole, Bo' : 'Lee, Ann' }; } } },
      donation: {
        // The credit page writes the credit and, for a new one, adds it to the payment's credits.
        Dialogs: dialogs(function (key, d) {
          if (key === 'editpaymentcredit' && d.Action === 'add') { d.PaymentCredit.CreditAmount = 10; d.PaymentCredits.Add(d.PaymentCredit); }
          return __answer; }),
        Donations: { GetNewPaymentCredit: function (p) { return { PaymentId: p, CreditAmount: 0 }; } } } };
    byId('date').value = '1/15/2027'; byId('paymenttype').value = '1';
    function shownCredits() { return __els.credits.children.map(function (li) { return li.textContent; }).join('|'); }
    function step(amount, run) {
      __opened = []; byId('message').textContent = ''; byId('amount').value = amount; run();
      return [__opened.join(), byId('message').textContent || '', shownCredits(), __saved].join(';');
    }
  )JS");
  struct Step {
    const char* run;
    std::string outcome;  // dialogs opened ; message ; credits shown ; saves
  };
  const Step steps[] = {
      {"showCredits(); step('25', function () { })", ";;No soft credits.;0"},
      {"step('', addCredit)", ";Type the amount received before crediting it, for example 25.00.;No soft credits.;0"},
      {"__pick = 5; step('25', addCredit)",
       "getdonor;The payment is already its donor's own: choose another donor to credit.;No soft credits.;0"},
      {"__pick = 9; step('25.00', addCredit)", "getdonor,editpaymentcredit;;Cole, Bo: $10.00 Edit…Remove;0"},
      {"__answer = false; step('8', savePayment)", "confirmpaymentcredit;;Cole, Bo: $10.00 Edit…Remove;0"},
      {"__answer = true; step('8', savePayment)", "confirmpaymentcredit;;Cole, Bo: $10.00 Edit…Remove;1"},
      {"step('10', savePayment)", ";;Cole, Bo: $10.00 Edit…Remove;2"},
      {"step('10', function () { removeCredit(1); })", ";;No soft credits.;2"},
  };
  for (const Step& s : steps) EXPECT_EQ(Js(s.run), s.outcome) << s.run;
  // What the credit dialog was handed for the new credit, and what Save asked.
  EXPECT_EQ(Js("var d = __dialogs.editpaymentcredit; [d.Action, d.PaymentAmount, d.PaymentDonorId, d.IsPledgePayment,"
               " d.PaymentCredit.PaymentId, d.PaymentCredit.CreditDonorId, d.PaymentCredit.CreditDonorName,"
               " d.PaymentCredits === __credits].join('|')"),
            "add|25|5|true|44|9|Cole, Bo|true");
  EXPECT_EQ(Js("var c = __dialogs.confirmpaymentcredit; [c.ConfirmationMessage, c.IsFromPaymentSave, c.IsPledgePayment].join('|')"),
            "The soft credits add up to $10.00, more than the payment of $8.00. Save the payment with them?|true|true");
}

// A gift's edit page stores the gift and its soft credits in one transaction: a new gift's new
// credits take the payment its save gave it; a credit naming the gift's donor (a donor changed
// after the credit was given) is refused before anything is stored; credits above the gift are
// asked about first; a failed credit write rolls the gift back too.
TEST_F(DonationPagesTest, AGiftsSoftCreditsAreStoredWithItInOneTransaction) {
  page->AddCode(ScriptsOf("fulledit-donation.htm"));
  page->AddCode(R"JS(
    var __log = [], __answer = true, __failCredits = false, __lastError = { Code: 0, Message: '' };
    var __items = [];
    function credit(donor, amount, isNew) { return { CreditDonorId: donor, CreditAmount: amount, IsNew: isNew, PaymentId: 0 }; }
    window.external.Document = { BeginTrans: function () { __log.push('begin'); return true; },
                                 CommitTrans: function () { __log.push('commit'); },
                                 RollbackTrans: function () { __log.push('rollback'); } };
    window.external.Shell = { LastError: __lastError, Navigate: function () { } };
    function list(items, removed) {
      return { get Count() { return items.length; }, Item: function (i) { return items[i - 1]; },
               Add: function (c) { items.push(c); }, Remove: function (i) { removed.push(items.splice(i - 1, 1)[0]); },
               DeletedItems: { get Count() { return removed.length; }, Item: function (i) { return removed[i - 1]; } } };
    }
    window.external.CreateObject = function () { return list([], []); };
    window.external.Modules = { donation: {
      Dialogs: { NewDialog: function (key) { return { Create: function () { __log.push(key); return __answer; } }; } },
      Donations: {
        GetNewDonation: function (d) { return { DonorId: d, GiftId: 0, PaymentId: 0, made: 'again' }; },
        GetNewPaymentCredit: function (p) { return { PaymentId: p, IsNew: true }; },
        UpdateDonation: function (g) { __log.push('gift'); g.GiftId = 3; g.PaymentId = 30; return true; },
        UpdatePaymentCredits: function (c) {
          __log.push('credits:' + each(c).map(function (x) { return x.CreditDonorId + '@' + x.PaymentId; }).join());
          if (__failCredits) { __lastError.Code = 5; __lastError.Message = 'Locked.'; } } } } };
    function run(setup) {
      __log = []; __lastError.Code = 0; byId('message').textContent = '';
      isNew = true; chosenDonor = 0;
      gift = { DonorId: 5, GiftId: 0, PaymentId: 0, DonationAmount: 0, receiptedAmount: 0, AddFund: function () { } };
      __items = [credit(9, 10, true)];
      giftCredits = list(__items, []);
      byId('amount').value = '25'; byId('date').value = '1/15/2027'; byId('fund').value = '1';
      setup();
      saveGift();
      return [__log.join(), byId('message').textContent || ''].join(';');
    }
  )JS");
  struct Case {
    const char* setup;
    std::string outcome;  // calls in order ; message
  };
  const Case cases[] = {
      {"function () { }", "begin,gift,credits:9@30,commit;"},
      {"function () { __items.push(credit(7, 4, false)); __items[1].PaymentId = 12; }",
       "begin,gift,credits:9@30,7@12,commit;"},
      {"function () { chosenDonor = 9; }",
       ";A soft credit names the gift's donor: remove it, or choose another donor for the gift."},
      {"function () { __items[0].CreditAmount = 30; __answer = false; }", "confirmpaymentcredit;"},
      {"function () { __items[0].CreditAmount = 30; __answer = true; }", "confirmpaymentcredit,begin,gift,credits:9@30,commit;"},
      {"function () { __failCredits = true; }",
       "begin,gift,credits:9@30,rollback;The gift was not saved: its soft credits could not be stored. Locked."},
  };
  for (const Case& c : cases) EXPECT_EQ(Js("run(" + std::string(c.setup) + ")"), c.outcome) << c.setup;
  // After that rollback the page holds the gift and its credits as before the save: the new gift
  // and its new credit are made again, the stored credit is marked changed, so Save may be tried again.
  EXPECT_EQ(Js("[gift.made, gift.GiftId, each(giftCredits).map(function (c) {"
               " return [c.CreditDonorId, c.CreditAmount, c.IsNew, c.PaymentId, c.IsDirty].join('/'); }).join()].join('|')"),
            "again|0|9/10/true/0/");
  EXPECT_EQ(Js("run(function () { __failCredits = true; __items.push(credit(7, 4, false)); __items[1].PaymentId = 12; }); "
               "each(giftCredits).map(function (c) { return [c.CreditDonorId, c.IsNew, c.PaymentId, c.IsDirty].join('/'); }).join()"),
            "9/true/0/,7/false/12/true");
  // A stored gift's credit removed before a rolled-back save is still to be removed.
  EXPECT_EQ(Js("run(function () { isNew = false; gift.GiftId = 3; gift.PaymentId = 30; __failCredits = true;"
               " __items = [credit(7, 4, false)]; giftCredits = list(__items, [credit(8, 2, false)]); });"
               " [giftCredits.Count, prop(giftCredits, 'DeletedItems').Count, prop(giftCredits, 'DeletedItems').Item(1).CreditDonorId].join()"),
            "1,1,8");
}

}  // namespace
}  // namespace donations::module
