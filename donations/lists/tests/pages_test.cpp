// The pages the module and the smart list view call into: each is installed where the module
// context "donation" finds it and defines the functions called on it (Init on every page, and
// HandleOptions on the widgets), with the shared scripts it loads installed beside it; the
// previews' "Show details", headless, opens the gift of the row shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DonationListPages, AreInstalledWithTheFunctionsTheModuleCalls) {
  struct Page {
    const char* name;
    const char* init;  // the page's Init with its arguments
    bool widget;
  };
  const Page pages[] = {
      {"donation-list-edit.htm", "function Init()", false},
      {"widget-donors-donations.htm", "function Init(key, locationKey)", true},
      {"widget-donors-donationhistory.htm", "function Init(key, locationKey)", true},
      {"widget-donors-expectedpayments.htm", "function Init(key, locationKey)", true},
      {"widget-campaign-dollars.htm", "function Init(key, locationKey)", true},
      {"widget-campaign-analysis.htm", "function Init(key, locationKey)", true},
      {"widget-campaign-thermometer.htm", "function Init(key, locationKey, number)", true},
      {"widget-donations-preview-summary.htm", "function Init(paymentId)", false},
      {"widget-pledges-preview-summary.htm", "function Init(giftId)", false},
  };
  const std::filesystem::path installed = std::filesystem::path(BV_APP_DIR) / "Cache" / "1033" / "donation";
  for (const Page& p : pages) {
    ASSERT_TRUE(std::filesystem::exists(installed / p.name)) << p.name;
    const std::string text = Read(installed / p.name);
    EXPECT_NE(text.find(p.init), std::string::npos) << p.name;
    EXPECT_EQ(text.find("function HandleOptions(isAction, data)") != std::string::npos, p.widget) << p.name;
    for (const char* script : {"lists.js", "campaigns.js", "gifts.js"}) {
      if (text.find(std::string("src=\"") + script + "\"") != std::string::npos) {
        EXPECT_TRUE(std::filesystem::exists(installed / script)) << p.name << " loads " << script;
      }
    }
  }
}

// Elements by id made on first use, keeping their children; the gift manager's payments 31 (of
// gift 5), 32 and 33 (of pledge 9, received and still expected), gifts numbered apart from them;
// the manager reads gifts only (a pledge's id gives an empty gift, as the program's does), the
// pledge's row comes from the donors module's record set, its schedule from the payments object;
// the shell's navigations in `__went`.
const char* kPreviewHarness = R"JS(
var window = this, __els = {}, __went = [];
function El(id) { this.id = id; this.textContent = ''; this.children = []; this.style = {}; }
Object.defineProperty(El.prototype, 'innerHTML', { get: function () { return ''; }, set: function () { this.children = []; } });
El.prototype.appendChild = function (c) { this.children.push(c); return c; };
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); }, addEventListener: function () {} };
var __payments = { 31: { id: 31, GiftId: 5, Pledge: false, ActualDate: '2026-03-02', ActualAmount: 250, receiptNumber: 12 },
                   32: { id: 32, GiftId: 9, Pledge: true, ActualDate: '2026-02-01', ActualAmount: 100, receiptNumber: '' },
                   33: { id: 33, GiftId: 9, Pledge: true, ActualDate: '', ActualAmount: 0, receiptNumber: '' } };
var __gifts = { 5: { GiftId: 5, DonorId: 3, DonationDate: '2026-03-02', DonationAmount: 250 } };
var __pledges = { 9: { id: 9, donorid: 4, pledge: -1, deleted: 0, created: '2026-01-15' } };
var __schedules = { 9: [{ ExpectedAmount: 100 }, { ExpectedAmount: 200.5 }] };
var __donors = { 3: 'Lee, Ann', 4: 'Ó Briain, Siobhán' };
function Ref(v) { this.value = v; }
function __recordset(row) {
  var names = Object.keys(row), at = 0;
  return { get EOF() { return at > 0; }, MoveNext: function () { at++; }, Close: function () {},
           Fields: { Count: names.length, Item: function (i) { return { Name: names[i], Value: row[names[i]] }; } } };
}
var __schedule = { shown: [], 'call:Load': function (id) { this.shown = __schedules[id] || []; },
                   get List() { var l = this.shown; return { Count: l.length, Item: function (i) { return l[i - 1]; } }; } };
window.external = {
  Shell: { Navigate: function (url) { __went.push(url); }, QueryString: { Item: function () { return ''; } } },
  Modules: {
    donor: { DonorManage: { GetSmallDonor: function (id) { return { Display: __donors[id] || '' }; } } },
    Donor: { 'call:GetEditableRecordset': function (kind, ref, id) {
      ref.value = kind === 'gifts' && __pledges[id] ? __recordset(__pledges[id]) : null; return true; } },
    donation: { Donations: { GetPayment: function (id) { return __payments[id] || null; },
                             GetDonation: function (id) { return __gifts[id] || {}; }, Payments: __schedule } } } };
)JS";

class PreviewPage : public testing_support::PageScriptTest {
 protected:
  static std::string Scripts(const char* page) {
    return testing_support::PageScripts(
        std::filesystem::path(BV_SOURCE_DIR) / "donations/lists/pages" / page,
        {{"../provider/provider.js", std::filesystem::path(BV_SOURCE_DIR) / "benivo/core/pages/provider.js"},
         {"../donor/donor.js", std::filesystem::path(BV_SOURCE_DIR) / "donors/module/pages/donor.js"},
         {"donation.js", std::filesystem::path(BV_SOURCE_DIR) / "donations/ledger/pages/donation.js"},
         {"../provider/rows.js", std::filesystem::path(BV_SOURCE_DIR) / "benivo/core/pages/rows.js"},
         {"gifts.js", std::filesystem::path(BV_SOURCE_DIR) / "donations/module/pages/gifts.js"}});
  }
  // What the page's "Show details" opened after its Init with `id`.
  static std::string ShowDetails(const char* page, std::int32_t id) {
    auto control = Run(kPreviewHarness, Scripts(page));
    control->Eval("Init(" + std::to_string(id) + ")");
    EXPECT_EQ(Js(*control, "byId('message').textContent"), "") << page << " " << id;
    control->Eval("var shown = byId('fields').children, link = shown[shown.length - 1];"
                  "if (link.textContent === 'Show details') link.onclick()");
    return Js(*control, "__went.join(' ')");
  }
};

TEST_F(PreviewPage, ShowDetailsOpensTheGiftOfTheRowShown) {
  const struct {
    const char* page;
    std::int32_t id;  // the preview's Init: a payment of a donations row, a pledge of a pledges row
    const char* opened;
  } cases[] = {
      {"widget-donations-preview-summary.htm", 31, "quorvane://donation/details-donation?id=5"},
      {"widget-donations-preview-summary.htm", 32, "quorvane://donation/details-pledge?id=9"},
      {"widget-donations-preview-summary.htm", 33, "quorvane://donation/details-pledge?id=9"},
      {"widget-pledges-preview-summary.htm", 9, "quorvane://donation/details-pledge?id=9"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowDetails(c.page, c.id), c.opened) << c.page << " " << c.id;
}

// What a preview shows of its row: a gift's payment its gift's donor, a pledge's payment (which
// the gift manager does not read) and a pledge their pledge's donor, the pledge its promise,
// the sum of its payments' expected amounts.
TEST_F(PreviewPage, ShowsTheDonorAndAmountOfTheRow) {
  const struct {
    const char* page;
    std::int32_t id;
    const char* shown;
  } cases[] = {
      {"widget-donations-preview-summary.htm", 31, "Donor Lee, Ann|Date 3/2/2026|Amount $250.00|Receipt 12"},
      {"widget-donations-preview-summary.htm", 32, "Donor Ó Briain, Siobhán|Date 2/1/2026|Amount $100.00|Receipt none"},
      {"widget-pledges-preview-summary.htm", 9, "Donor Ó Briain, Siobhán|Pledged 1/15/2026|Amount $300.50"},
  };
  for (const auto& c : cases) {
    auto control = Run(kPreviewHarness, Scripts(c.page));
    control->Eval("Init(" + std::to_string(c.id) + ")");
    EXPECT_EQ(Js(*control, "byId('message').textContent"), "") << c.page << " " << c.id;
    // The definition list's terms and values, a pair a line; the link after them left out.
    EXPECT_EQ(Js(*control, "var f = byId('fields').children, out = [];"
                           "for (var i = 0; i + 1 < f.length; i += 2) out.push(f[i].textContent + ' ' + f[i + 1].textContent);"
                           "out.join('|')"),
              c.shown)
        << c.page << " " << c.id;
  }
}

// A payment gone meanwhile: the preview says so and shows no link.
TEST_F(PreviewPage, APaymentGoneIsSaidSo) {
  auto control = Run(kPreviewHarness, Scripts("widget-donations-preview-summary.htm"));
  control->Eval("Init(77)");
  EXPECT_EQ(Js(*control, "byId('message').textContent"), "This donation could not be found.");
  EXPECT_EQ(Js(*control, "byId('message').className"), "") << "a failure is told in the error colour";
  EXPECT_EQ(Js(*control, "byId('fields').children.length"), "0");
}

// A widget with nothing to show says so quietly (not in the error colour): the expected payments
// on the start page, where no donor is open, and on a donor's page with none expected; an error
// read afterwards is told in the error colour again.
TEST_F(PreviewPage, AWidgetsEmptyListIsAQuietNoteAndAnErrorIsNot) {
  auto control = Run(kPreviewHarness, Scripts("widget-donors-expectedpayments.htm"));
  control->Eval("var __id = ''; window.external.Shell.QueryString.Item = function () {"
                "  return { 'get:Item': function () { return __id; } }; };"
                "window.external.Modules.donation.Donations.GetExpectedPledgePaymentsForDonor = function () { return null; }");
  const struct {
    const char* id;
    const char* text;
  } cases[] = {{"", "Open a donor to see the payments expected from that donor."},
               {"3", "No payments are expected from this donor."}};
  for (const auto& c : cases) {
    control->Eval(std::string("__id = '") + c.id + "'; Init('', '')");
    EXPECT_EQ(Js(*control, "byId('message').textContent"), c.text) << c.id;
    EXPECT_EQ(Js(*control, "byId('message').className"), "quiet") << c.id;
  }
  control->Eval("note('message', 'The donation list could not be read.')");
  EXPECT_EQ(Js(*control, "byId('message').className"), "");
}

}  // namespace
