// The payment pages, headless: every page's scripts compile with the scripts it includes and
// define what the dialog calls; the pages that compute figures run against a stand-in schedule
// and clipboard: the working amounts of the covered payments add up to the money received, the
// unpaid balance is what the last covered payment lacks, and a new payment's date moves a
// month on, clamped to the month's end.
#include <gtest/gtest.h>

#include <filesystem>

#include "com/late.h"
#include "script/ScriptControl.h"
#include "testing/page_test.h"
#include "testing/page_scripts.h"

namespace donations {
namespace {

// The folder comes from the build as a macro, so the tests read the page sources in place, not an
// installed copy.
const std::filesystem::path kPages = BV_SCHEDULE_PAGES_DIR;

// The page's own scripts and the ones it includes, in page order.
std::string ScriptsOf(const std::string& page) {
  // The keys are the include paths as the pages write them, relative to the installed donation/
  // folder. In the sources those two scripts live in the core's and the ledger's own folders, so
  // each key is mapped to the file there.
  return testing_support::PageScripts(
      kPages / page, {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"},
                      {"donation.js", std::filesystem::path(BV_LEDGER_PAGES_DIR) / "donation.js"}});
}

// A stand-in for the page's document and the host: elements by id, radio groups by name, a
// clipboard, the answer the page closed with, and a pledge's schedule built by Pledge(): plain
// objects with the payment members the pages use, in a list the pages walk as a collection.
const char* kHarness = R"JS(
var __clip = {}, __answer = 'open', __els = {}, __names = {};
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.checked = false; this.disabled = false;
  this.style = {}; this.options = []; this.children = []; this.rows = []; this.tBodies = [this]; }
El.prototype.appendChild = function (c) { this.children.push(c); if (c.tag === 'option') this.options.push(c); return c; };
El.prototype.insertRow = function () { var r = new El(); this.rows.push(r); return r; };
El.prototype.insertCell = function () { var c = new El(); this.children.push(c); return c; };
El.prototype.focus = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
  createElement: function (t) { var e = new El(); e.tag = t; return e; },
  getElementsByName: function (n) { return (__names[n] || []).map(function (id) { return document.getElementById(id); }); } };
function byIdValue(id, v) { document.getElementById(id).value = v; }
function __list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
function __date(m, d, y) { return new Date(y, m - 1, d); }
// Expected payments of the amounts on the dates ([m, d, y]); the first is the next payment.
function Pledge(amounts, dates) {
  var items = amounts.map(function (a, i) {
    return { id: i + 1, ExpectedAmount: a, ExpectedDate: __date(dates[i][0], dates[i][1], dates[i][2]), ActualDate: undefined,
             Deleted: false, actualAmount: 0, receiptedAmount: 0, workingAmount: 0, TypeId: 1, FKFund: 1 };
  });
  var all = { List: __list(items), items: items,
              NextPayment: function () { return items.filter(function (p) { return !p.ActualDate; })[0]; } };
  __clip.allPayments = all; __clip.nextPayment = items[0];
  return all;
}
function Working() { return __clip.allPayments.items.map(function (p) { return Number(p.workingAmount).toFixed(2); }).join(' '); }
var window = { addEventListener: function () {}, external: {
  Shell: { Dialog: { ClipBoard: { Value: function (n) { return __clip[n]; }, 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
                     set ReturnValue(v) { __answer = v; }, Close: function () {} } },
  Modules: { donation: {
    Accounting: { GetFunds: function () { return __list([{ id: 1, Name: 'General Fund' }, { id: 2, Name: 'Building' }]); } },
    AttributeManage: { GetPaymentTypes: function () { return __list([{ id: 1, DisplayName: 'Cash' }, { id: 3, DisplayName: 'Check' }]); } },
    Donations: { Payments: { GetTypeFields: function (t) { return t === 3 ? '5' : ''; } } } } } } };
)JS";

// Runs one page's scripts in a script engine with no browser. The harness's addEventListener does
// nothing, so no load handler ever fires: a test sets up the clipboard and the elements, then
// calls init() and ok() itself in the order the dialog would.
class PaymentPagesTest : public testing_support::PageScriptTest {
 protected:
  // The harness goes first because the page's scripts may touch document and window as soon as
  // they run. The tests call this again for each case, so that clipboard, elements and answer
  // start afresh.
  static com::ComPtr<script::ScriptControl> Load(const std::string& page) { return Run(kHarness, ScriptsOf(page)); }
};

// The table gives, for each page, the functions it must define and the clipboard names it must
// use. The two pages listed without ok, the summary and the online confirmation, are held to init
// alone.
TEST_F(PaymentPagesTest, EveryPageCompilesAndNamesItsClipboardValues) {
  const testing_support::PageCase cases[] = {
      {"dialog-add-payment1.htm", {"init", "ok"}, {"allPayments", "nextPayment", "giftId", "sFund"}},
      {"dialog-apply-chosen-payment.htm", {"init", "ok"}, {"sFund"}},
      {"dialog-add-payment2-higher.htm", {"init", "ok"}, {"adjust", "adjustmore", "overpaymentexceedsfinal"}},
      {"dialog-add-payment2-lower.htm", {"init", "ok"}, {"adjust", "unpaidbalance", "createpaymentdate", "finalpayment"}},
      {"dialog-add-payment-multiple.htm", {"init", "ok"}, {"adjust", "adjustmore", "unpaidbalance", "createpaymentdate"}},
      {"dialog-add-payment2-notice.htm", {"init", "ok"}, {"adjust"}},
      {"dialog-add-pledge-payment.htm", {"init", "ok"}, {"nextPayment"}},
      {"dialog-payment-matching.htm", {"init", "ok", "pick"},
       {"donation-option-matched-donorid", "donation-option-matched-amount"}},
      {"dialog-payment-acknowledgement.htm", {"init", "ok"}, {"ackOption", "chkThankyou", "submittype"}},
      {"dialog-payment-summary.htm", {"init"}, {"adjust", "adjustmore", "unpaidbalance"}},
      {"dialog-payment-custompayment.htm", {"init", "ok"}, {}},
      {"dialog-payment-online-confirmation.htm", {"init"}, {}},
  };
  ExpectEveryPage(kPages, cases, '"', Load, ScriptsOf);
}

// Checks how init() spreads one sum over the schedule and what ok() then puts on the clipboard for
// the part left unpaid.
TEST_F(PaymentPagesTest, TheCoveredPaymentsShareExactlyTheMoneyReceived) {
  struct Case {
    // A script call that builds the schedule. The received sum is then put on its first payment,
    // working is the text of Working() in schedule order, and unpaid is the clipboard's text with
    // two decimals.
    const char* pledge;
    double received;
    const char* working;
    const char* unpaid;
  };
  // With 250 received on four payments of 100, the first two take 100 each and the third the
  // remaining 50, so it lacks 50.00. With 130.01, the second payment gets 30.01 of its 75.50 and
  // lacks 45.49. 66.66 covers two payments of 33.33 exactly, so nothing is unpaid and the third
  // stays untouched.
  const Case cases[] = {
      {"Pledge([100, 100, 100, 100], [[1,31,2024],[2,29,2024],[3,31,2024],[4,30,2024]])", 250,
       "100.00 100.00 50.00 0.00", "50.00"},
      // Beyond every open payment the last one keeps the excess.
      {"Pledge([100, 100, 100, 100], [[1,31,2024],[2,29,2024],[3,31,2024],[4,30,2024]])", 450,
       "100.00 100.00 100.00 150.00", "0.00"},
      {"Pledge([100, 75.5, 75.5], [[1,31,2023],[2,28,2023],[3,31,2023]])", 130.01, "100.00 30.01 0.00", "45.49"},
      {"Pledge([33.33, 33.33, 33.34], [[1,15,2024],[2,15,2024],[3,15,2024]])", 66.66, "33.33 33.33 0.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    auto page = Load("dialog-add-payment-multiple.htm");
    // The radio group and the values of its buttons must be in place before init(), since harness
    // elements start with an empty value and belong to no group. The date on the first payment
    // marks it received.
    page->ExecuteStatement(std::string(c.pledge) + "; __clip.nextPayment.actualAmount = " + std::to_string(c.received) +
                           "; __clip.nextPayment.ActualDate = __date(1, 31, 2024); __clip.adjust = 'more2';"
                           "__names.adjustmore = ['more-less1', 'more-less2', 'more-less3'];"
                           "byIdValue('more-less1', 'less1'); byIdValue('more-less2', 'less2'); byIdValue('more-less3', 'less3');"
                           "init();");
    // Read before ok(), so the split is already made when the page opens.
    EXPECT_EQ(Js(*page, "Working()"), c.working);
    page->ExecuteStatement("ok();");
    EXPECT_EQ(Js(*page, "__clip.unpaidbalance"), c.unpaid);
    // No button was checked by the test, so less1 is the choice init() makes on its own, even when
    // nothing is unpaid.
    EXPECT_EQ(Js(*page, "__clip.adjustmore"), "less1");
    EXPECT_EQ(Js(*page, "__answer"), "True");
  }
  // The rest expected as a new payment a month after the schedule's last date.
  auto page = Load("dialog-add-payment-multiple.htm");
  // The harness's radio buttons do not exclude one another as a browser's do, so less1 has to be
  // unchecked by hand when less2 is checked.
  page->ExecuteStatement("Pledge([100, 100, 100], [[11,30,2024],[12,31,2024],[1,31,2025]]);"
                         "__clip.nextPayment.actualAmount = 150; __clip.adjust = 'more3';"
                         "__names.adjustmore = ['more-less1', 'more-less2', 'more-less3'];"
                         "byIdValue('more-less2', 'less2'); init();"
                         "document.getElementById('more-less1').checked = false; document.getElementById('more-less2').checked = true; ok();");
  // 150 covers the first payment and half of the second, which leaves 50.00. A month after the
  // last date, 1/31/2025, would be February 31, so the day is clamped to 2025-02-28.
  EXPECT_EQ(Js(*page, "__clip.adjustmore + ' ' + __clip.unpaidbalance + ' ' + __clip.createpaymentdate"), "less2 50.00 2025-02-28");
  // Adding the rest to the last payment needs an open payment left uncovered.
  EXPECT_EQ(Js(*page, "document.getElementById('more-less3').disabled"), "False");
  // Emptying __els drops the elements of the first init(), so the disabled state read next is set
  // by this one. 250 reaches into the third and last payment, so no uncovered payment is left to
  // add the rest to; with 150 the third was still open.
  page->ExecuteStatement("__els = {}; __clip.nextPayment.actualAmount = 250; init();");
  EXPECT_EQ(Js(*page, "document.getElementById('more-less3').disabled"), "True");
}

// The clipboard holds the date as 2027-08-31, and the summary must show it as 8/31/2027, both
// after an overpayment that ends short and after a plain shortfall.
TEST_F(PaymentPagesTest, TheSummaryGivesTheNewPaymentsDateAsTheProgramShowsDates) {
  struct Case {
    const char* adjust;
    const char* adjustmore;
    const char* ends;
  };
  // The figures agree with the schedule below: 400 less two payments of 171.42 leaves 57.16 for
  // the third, which lacks 114.26. The second case has no adjustmore, because less2 is there the
  // first choice itself.
  const Case cases[] = {
      {"more2", "less2", "expected as a new payment on 8/31/2027."},
      {"less2", "", "($114.26 on 8/31/2027)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adjust);
    auto page = Load("dialog-payment-summary.htm");
    // The unpaid balance and the new date are set by hand, as the page before the summary would
    // have left them.
    page->ExecuteStatement(std::string("Pledge([171.42, 171.42, 171.42], [[1,31,2027],[2,28,2027],[3,31,2027]]);"
                                       "__clip.nextPayment.actualAmount = 400; __clip.nextPayment.ActualDate = __date(1, 3, 2027);"
                                       "__clip.unpaidbalance = '114.26'; __clip.createpaymentdate = '2027-08-31';"
                                       "__clip.adjust = '") + c.adjust + "'; __clip.adjustmore = '" + c.adjustmore + "'; init();");
    const std::string text = Js(*page, "document.getElementById('choice').textContent");
    // Only a fragment is looked for, so the wording around it may change; the whole text is
    // printed on failure.
    EXPECT_NE(text.find(c.ends), std::string::npos) << text;
  }
}

// Receives 80 on a payment of 100 and asks for the missing 20 as a new payment, dated from the
// schedule's last payment and not from the one being paid.
TEST_F(PaymentPagesTest, TheLowerPageSchedulesTheShortfallAMonthOnClampedToTheMonthsEnd) {
  struct Case {
    const char* pledge;
    const char* due;
  };
  // January 31 gives February 29 in the leap year 2024 and February 28 in 2023. December 31 rolls
  // into the next year. February 29 gives March 29, not March 31: the day is kept where the month
  // has it, not moved to the month's end.
  const Case cases[] = {
      {"Pledge([100, 100], [[12,31,2023],[1,31,2024]])", "2024-02-29"},
      {"Pledge([100, 100], [[12,31,2022],[1,31,2023]])", "2023-02-28"},
      {"Pledge([100, 100], [[11,30,2024],[12,31,2024]])", "2025-01-31"},
      {"Pledge([100, 100], [[1,29,2024],[2,29,2024]])", "2024-03-29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due);
    auto page = Load("dialog-add-payment2-lower.htm");
    // No date is typed, so the one stored by ok() is the page's own proposal.
    page->ExecuteStatement(std::string(c.pledge) + "; __clip.nextPayment.actualAmount = 80; __names.adjust = ['less1', 'less2', 'less3'];"
                           "byIdValue('less1', 'less1'); byIdValue('less2', 'less2'); byIdValue('less3', 'less3'); init();"
                           "document.getElementById('less1').checked = false; document.getElementById('less2').checked = true; ok();");
    EXPECT_EQ(Js(*page, "__clip.adjust + ' ' + __clip.unpaidbalance + ' ' + __clip.createpaymentdate"),
              std::string("less2 20.00 ") + c.due);
    // The short payment keeps all the money received as its working amount.
    EXPECT_EQ(Js(*page, "Number(__clip.nextPayment.workingAmount).toFixed(2)"), "80.00");
  }
  // A date that is no date keeps the page open.
  auto page = Load("dialog-add-payment2-lower.htm");
  // The date is typed after init(), which would otherwise put its own proposal over it.
  // JavaScript's Date turns February 30, 2024 into March 1 without complaint, so the page has to
  // check the day itself.
  page->ExecuteStatement("Pledge([100, 100], [[1,31,2024],[2,29,2024]]); __clip.nextPayment.actualAmount = 80;"
                         "__names.adjust = ['less2']; byIdValue('less2', 'less2'); init();"
                         "document.getElementById('less2').checked = true; byIdValue('due', '2/30/2024'); ok();");
  // __answer still holds its starting value, which shows that ok() did not return an answer to the
  // dialog.
  EXPECT_EQ(Js(*page, "__answer"), "open");
  EXPECT_NE(Js(*page, "document.getElementById('message').textContent"), "");
}

// The clipboard arrives with more4 already chosen. When the excess is too large for the final
// payment, init() must both disable that choice and leave it unchecked; otherwise it stays enabled
// and chosen.
TEST_F(PaymentPagesTest, TheHigherPageOffersTheLastPaymentOnlyWhenItCanTakeTheExcess) {
  for (const char* exceeds : {"true", "false"}) {
    auto page = Load("dialog-add-payment2-higher.htm");
    // The flag is pasted in as a bare true or false. As a quoted string, 'false' would count as
    // true in a script condition.
    page->ExecuteStatement(std::string("Pledge([100, 100], [[1,31,2024],[2,29,2024]]); __clip.nextPayment.actualAmount = 150;"
                                       "__clip.overpaymentexceedsfinal = ") + exceeds + "; __clip.adjust = 'more4'; init();");
    EXPECT_EQ(Js(*page, "document.getElementById('more4').disabled"), std::string(exceeds) == "true" ? "True" : "False");
    EXPECT_EQ(Js(*page, "document.getElementById('more4').checked"), std::string(exceeds) == "true" ? "False" : "True");
  }
}

// An amount that is no number is refused first, and the same open page then accepts a corrected
// entry.
TEST_F(PaymentPagesTest, TheFirstPageRecordsTheMoneyOnTheChosenPayment) {
  auto page = Load("dialog-add-payment1.htm");
  page->ExecuteStatement("Pledge([100, 100], [[1,31,2024],[2,29,2024]]); init();");
  page->ExecuteStatement("byIdValue('amount', 'lots'); ok();");
  EXPECT_EQ(Js(*page, "__answer"), "open");
  // The amount is typed with a dollar sign and a thousands comma, which the page must strip.
  // Payment 2 is chosen although payment 1 was the next one on the clipboard.
  page->ExecuteStatement("byIdValue('expected', '2'); byIdValue('amount', '$1,080.50'); byIdValue('date', '2/29/2024');"
                         "byIdValue('type', '3'); byIdValue('fund', '2'); ok();");
  EXPECT_EQ(Js(*page, "__answer"), "True");
  // The clipboard's next payment is now the chosen one. The amount is kept as text with two
  // decimals, since a script number would print as 1080.5, and the date as year-month-day.
  EXPECT_EQ(Js(*page, "__clip.nextPayment.id + ' ' + __clip.nextPayment.actualAmount + ' ' + __clip.nextPayment.ActualDate"),
            "2 1080.50 2024-02-29");
  // All the money stays on the chosen payment even though only 100 was expected; this page spreads
  // nothing over the others.
  EXPECT_EQ(Js(*page, "__clip.sFund + ' ' + __clip.nextPayment.TypeId + ' ' + Working()"), "2 3 0.00 1080.50");
}

}  // namespace
}  // namespace donations
