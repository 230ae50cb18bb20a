// The payment pages in a real WebKit window of the gift wizard's size (550 x 468) under a private
// Xvfb: a page whose message pushes its choices down keeps every choice reachable above its
// buttons, which stay inside the window. The pages are served as laid out when installed, with
// a stand-in for the dialog and its clipboard. The picture is kept in the artefacts folder:
// schedule-pages-multiple.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gtk/web_panel.h"
#include "testing/page_window.h"
#include "web/resources.h"

namespace donations {
namespace {

namespace fs = std::filesystem;

// After the core's page helpers: the dialog with its clipboard, a pledge of three payments of
// 100.00 of which 150.00 is received (so the rest of the second is asked about), and what the
// test reads of the page.
const char* kDialog = R"JS(
var __clip = { heading: 'Apply a Payment', display: 'Ada Lovelace', adjust: 'more2', sFund: 1 };
(function () {
  var items = [1, 2, 3].map(function (i) {
    return { id: i, ExpectedAmount: 100, ExpectedDate: new Date(2027, i, 10), Deleted: false, actualAmount: 0,
             receiptedAmount: 0, workingAmount: 0, TypeId: 1, FKFund: 1 };
  });
  items[0].actualAmount = 150;
  __clip.allPayments = { List: { Count: 3, Item: function (i) { return items[i - 1]; } } };
  __clip.nextPayment = items[0];
})();
function hostDialog() {
  return { ClipBoard: { 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
           CanGoBack: true, GoBack: function () {}, Close: function () {} };
}
function __said() { return document.readyState + ' ' + (document.getElementById('message') || {}).textContent; }
// Set once every load handler of the page has run (the wizard step's among them).
window.addEventListener('load', function () { setTimeout(function () { window.__done = true; }, 0); });
function __loaded() { return !!window.__done; }
// Next with a day no calendar has: the page says so under its heading.
function __refuse(choice, field, typed) {
  document.getElementById(choice).checked = true;
  document.getElementById(field).value = typed;
  ok();
  return document.getElementById('message').textContent;
}
// A message of many lines said, then the page's last control scrolled into view: where it
// ends and where the buttons begin and end.
function __crowd() {
  say(new Array(13).join('The amount cannot be applied as typed.\n'));
  var controls = document.querySelectorAll('input, select, textarea, a, button');
  var last = null;
  for (var i = 0; i < controls.length; i++) if (!controls[i].closest('.buttons') && controls[i].offsetParent) last = controls[i];
  if (!last) last = document.getElementById('message');
  last.scrollIntoView(false);
  var at = last.getBoundingClientRect(), buttons = document.querySelector('.buttons').getBoundingClientRect();
  return [Math.round(at.bottom), Math.round(buttons.top), Math.round(buttons.bottom), window.innerHeight, last.id || last.tagName].join(' ');
}
// The choice `id` scrolled into view: where its line ends and where the buttons begin and end.
function __reach(id) {
  var line = document.getElementById(id).parentNode;
  line.scrollIntoView(false);
  var choice = line.getBoundingClientRect(), buttons = document.querySelector('.buttons').getBoundingClientRect();
  return [Math.round(choice.bottom), Math.round(buttons.top), Math.round(buttons.bottom), window.innerHeight].join(' ');
}
)JS";

// Where a line ends, where the buttons begin and end, and the window's height, as __reach and
// __crowd answer them.
struct Reach {
  int bottom = 0, top = 0, end = 0, height = 0;
  std::string what;
};
Reach ReachOf(const com::Variant& answer) {
  Reach r;
  std::istringstream at(answer.ToString());
  at >> r.bottom >> r.top >> r.end >> r.height >> r.what;
  return r;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PaymentPagesDesktop : public ::testing::Test {
 protected:
  // The installed layout as the program's own resources: provider/ with the core's look and
  // helpers (the dialog after them), donation/ with the payment pages, their script and look and
  // the ledger's donation.js.
  static void SetUpTestSuite() {
    auto put = [](const std::string& name, std::string content) {
      const std::string type = fs::path(name).extension().string().substr(1);
      web::ResourceRegistry::Global().Register(kLibrary, name, std::move(content), type);
    };
    put("provider/provider.css", Read(fs::path(BV_CORE_PAGES_DIR) / "provider.css"));
    put("provider/provider.js", Read(fs::path(BV_CORE_PAGES_DIR) / "provider.js") + kDialog);
    put("donation/donation.js", Read(fs::path(BV_LEDGER_PAGES_DIR) / "donation.js"));
    for (const auto& entry : fs::directory_iterator(BV_SCHEDULE_PAGES_DIR))
      put("donation/" + entry.path().filename().string(), Read(entry.path()));
  }
  static void TearDownTestSuite() { web::ResourceRegistry::Global().RemoveLibrary(kLibrary); }
  void Open(const std::string& page) {
    window_.Open("PaymentPagesDesktop", "Apply a Payment", 550, 468, std::string("res://") + kLibrary + "/donation/" + page,
                 [&] {
                   const com::Variant loaded = window_.Call("__loaded");
                   return loaded.IsBool() && loaded.RawBool();
                 },
                 [&] { return "the page says: " + window_.Call("__said").ToString(); });
  }
  void TearDown() override { window_.Close(); }

  static constexpr const char* kLibrary = "schedulepages";
  testing_support::PageWindow window_;
};

// The multiple-payments page refusing the day of the new payment: its message stands under the
// heading, and the last choice ("Add it to the last expected payment") still comes into view
// whole above the buttons, which end inside the window.
TEST_F(PaymentPagesDesktop, AMessageNeverPutsAChoiceUnderTheButtons) {
  ASSERT_NO_FATAL_FAILURE(Open("dialog-add-payment-multiple.htm"));
  EXPECT_EQ(window_.Call("__refuse", std::string("more-less2"), std::string("due"), std::string("8/32/2027")).ToString(),
            "8/32/2027 is not a day of the calendar: check the month and the day.");
  testing_support::PumpFor(500);
  for (const char* choice : {"more-less1", "more-less2", "more-less3"}) {
    SCOPED_TRACE(choice);
    const Reach r = ReachOf(window_.Call("__reach", std::string(choice)));
    ASSERT_GT(r.height, 0);
    EXPECT_LE(r.bottom, r.top) << "the choice ends under the buttons";
    EXPECT_LE(r.end, r.height) << "the buttons end outside the window";
  }
  testing_support::PumpFor(300);
  gtk::SaveWindowPng(window_.window(), std::string(BV_SCHEDULE_ARTEFACTS) + "/schedule-pages-multiple.png");
}

// Every payment page shares the layout: with a message of many lines, its last control still
// comes into view above the buttons, and the buttons stay inside the window.
TEST_F(PaymentPagesDesktop, EveryPagesLastControlComesIntoViewAboveTheButtons) {
  for (const auto& entry : fs::directory_iterator(BV_SCHEDULE_PAGES_DIR)) {
    if (entry.path().extension() != ".htm") continue;
    const std::string page = entry.path().filename().string();
    SCOPED_TRACE(page);
    ASSERT_NO_FATAL_FAILURE(Open(page));
    testing_support::PumpFor(300);
    const Reach r = ReachOf(window_.Call("__crowd"));
    ASSERT_GT(r.height, 0);
    EXPECT_LE(r.bottom, r.top) << r.what << " ends under the buttons";
    EXPECT_LE(r.end, r.height) << "the buttons end outside the window";
    window_.Close();
  }
}

}  // namespace
}  // namespace donations
