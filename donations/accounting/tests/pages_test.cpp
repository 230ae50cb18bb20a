// The account mapping dialog's page, headless on the script host against a stand-in page
// document and host (the dialog's clipboard with the accounts not linked and linked, the export
// whose mapping gives a linked account its QuickBooks name): the accounts are shown by their
// names, never by QuickBooks' list ids, and a link that renames an account is asked about first;
// refused, nothing is linked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace donations::accounting::testing {
namespace {

std::string ScriptsOf(const std::string& page) {
  return testing_support::PageScripts(
      std::filesystem::path(BV_ACCOUNTING_PAGES) / page,
      {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"},
       {"donation.js", std::filesystem::path(BV_DONATION_PAGES_DIR) / "donation.js"}});
}

// Elements by id made on first use or when given an id, keeping their children (a select's options, a table's rows);
// the export's mapping links every unlinked account given an id, naming it as QuickBooks does
// (`__qbNames`), and counts its calls in `__maps`; the question asked is kept in `__asked` and
// answered with `__answer` (6 yes, 7 no).
const char* kHarness = R"JS(
var window = this;
var __els = {}, __asked = [], __answer = 6, __maps = 0;
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.children = []; this.style = {}; }
Object.defineProperty(El.prototype, 'id', { get: function () { return this.id_; },
                                           set: function (v) { this.id_ = v; if (v) __els[v] = this; } });
Object.defineProperty(El.prototype, 'innerHTML', { get: function () { return this.html || ''; },
                                                  set: function (v) { this.html = v; this.children = []; } });
Object.defineProperty(El.prototype, 'options', { get: function () { return this.children; } });
Object.defineProperty(El.prototype, 'selectedIndex', { get: function () {
  for (var i = 0; i < this.children.length; i++) if (String(this.children[i].value) === String(this.value)) return i;
  return -1; } });
El.prototype.appendChild = function (c) { this.children.push(c); if (this.children.length === 1) this.value = c.value; return c; };
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); } };
function Ref(v) { this.value = v; }
function List(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; }, items: items }; }
var __qbNames = { '80000008-1798723719': 'Contributions', '80000009-1798723719': 'Contributions:Individual Gifts' };
var __clip = {
  unmappedaccounts: List([{ Name: 'General Donations', AccountType: 'Income', AccountingId: '' },
                          { Name: 'Contributions', AccountType: 'Income', AccountingId: '' }]),
  mappedaccounts: List([{ Name: 'Checking', Number: '1000', AccountType: 'Asset', AccountingId: '80000001-1798723719' }]) };
window.external = {
  Modules: { donation: { QBManage: {
    GetQBAccounts: function () {
      return List(Object.keys(__qbNames).map(function (id) { return { Name: __qbNames[id], AccountingId: id }; }));
    },
    MapAccountsToQB: function (list, connect, mapped, unmapped) {
      ++__maps;
      var linked = __clip.mappedaccounts.items.slice(), open = [];
      list.items.forEach(function (a) {
        if (a.AccountingId) { a.Name = __qbNames[a.AccountingId]; linked.push(a); } else open.push(a);
      });
      mapped.value = List(linked); unmapped.value = List(open);
      return true;
    } } } },
  Shell: { MsgPrompt: function (q) { __asked.push(q); return __answer; },
           Dialog: { ClipBoard: { 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
                     Close: function () {} } } };
// Every text of a table body's cells, joined.
function __cells(id) {
  return byId(id).children.map(function (tr) { return tr.children.map(function (td) { return td.textContent; }).join('|'); }).join(' / ');
}
)JS";

class MappingPage : public testing_support::PageScriptTest {};

TEST_F(MappingPage, AccountsAreShownByTheirNamesNeverByTheirListIds) {
  auto page = Run(kHarness, ScriptsOf("dialog-map-accountsto-QB.htm"));
  page->Eval("init()");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  EXPECT_EQ(Js(*page, "__cells('linked')"), "Checking|1000|Asset");
  EXPECT_EQ(Js(*page, "byId('pick-0').options.map(function (o) { return o.textContent; }).join('|')"),
            "(not linked)|Contributions|Contributions:Individual Gifts");
  // After a link the account is listed under its QuickBooks name, still without its id.
  page->Eval("byId('pick-1').value = '80000008-1798723719'; linkChosen()");
  EXPECT_EQ(Js(*page, "__cells('linked')"), "Checking|1000|Asset / Contributions||Income");
  EXPECT_EQ(Js(*page, "__cells('open')").find("1798723719"), std::string::npos);
  // Nothing to link: said as what it is, whether every account is linked or there is none.
  page->Eval("__clip.unmappedaccounts = List([]); showMapping('accounts')");
  EXPECT_EQ(Js(*page, "byId('open').html"), "<tr><td colspan=\"2\">Every account is linked.</td></tr>");
  page->Eval("__clip.mappedaccounts = List([]); showMapping('accounts')");
  EXPECT_EQ(Js(*page, "byId('open').html"), "<tr><td colspan=\"2\">Benivo has no accounts yet.</td></tr>");
}

TEST_F(MappingPage, ALinkThatRenamesAnAccountIsAskedAboutFirst) {
  struct Case {
    const char* picks;     // the QuickBooks account chosen for each unlinked account
    int answer;            // to the question, when one is asked
    const char* question;  // empty: none asked
    const char* linked;    // the linked table afterwards
  };
  const char* rename =
      "Linking gives this account its name in QuickBooks:\r\n\r\n\"General Donations\" becomes "
      "\"Contributions:Individual Gifts\"\r\n\r\nLink and rename it?";
  const Case cases[] = {
      // The same name: linked without a question.
      {"['', '80000008-1798723719']", 6, "", "Checking|1000|Asset / Contributions||Income"},
      // Another name: asked; yes links and renames, no links nothing.
      {"['80000009-1798723719', '']", 6, rename, "Checking|1000|Asset / Contributions:Individual Gifts||Income"},
      {"['80000009-1798723719', '']", 7, rename, "Checking|1000|Asset"},
      // Both at once: the one question names only the account that changes.
      {"['80000009-1798723719', '80000008-1798723719']", 7, rename, "Checking|1000|Asset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picks + std::string(" answered ") + std::to_string(c.answer));
    auto page = Run(kHarness, ScriptsOf("dialog-map-accountsto-QB.htm"));
    page->Eval(std::string("init(); __answer = ") + std::to_string(c.answer) + "; " + c.picks +
               ".forEach(function (v, i) { byId('pick-' + i).value = v; }); linkChosen()");
    EXPECT_EQ(Js(*page, "__asked.length ? __asked[0] : ''"), c.question);
    EXPECT_EQ(Js(*page, "__cells('linked')"), c.linked);
    const bool refused = *c.question && c.answer != 6;
    EXPECT_EQ(Js(*page, "__maps"), refused ? "0" : "1");
    if (refused) EXPECT_EQ(Js(*page, "__clip.unmappedaccounts.items.map(function (a) { return a.Name + '=' + a.AccountingId; }).join(' ')"),
                           "General Donations= Contributions=");
  }
}

}  // namespace
}  // namespace donations::accounting::testing
