// The module's SmartEntry pages in a real browser on the desktop back end under a private Xvfb,
// with the smart entry control and an application double: the entry page lays its grid out
// from a design, refuses to save a row without a donor, keeps the work for later through the
// save dialog, takes a donor from the row's find button and saves the row as a gift (an entry kept
// for later goes with the save of its gifts); the wizard's last step stores the design it was
// given; the standard designs open with every field known, and a row of a new donor and a gift
// saves both. Pictures: artefacts/smartentry-*.png.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "bvcontrols/ListControls.h"
#include "bvcontrols/SmartEntryControls.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "bvcontrols/lists/tests/fakes.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/web_panel.h"
#include "page_browser.h"
#include "schema/StandardData.h"
#include "web/browser.h"
#include "web/engine.h"
#include "web/resources.h"
#include "web/ui_handler_defaults.h"
#include "win/desktop.h"
#include "win/window.h"
#include "xml/classes.h"

namespace donors::module::testsmartentry {
namespace {

using bvcontrols::test::Fake;
using bvcontrols::test::MakeFake;
using com::Variant;
namespace fs = std::filesystem;

constexpr const char* kDesign =
    "<smartentry><fields>"
    "<field id=\"amount\" visible=\"true\" width=\"80\"><default></default></field>"
    "<field id=\"giftdate\" visible=\"true\" width=\"90\"><default>today</default></field>"
    "<field id=\"fund\" visible=\"true\" width=\"90\"><default>9</default></field>"
    "<field id=\"checknumber\" visible=\"true\" width=\"90\"><default></default></field>"
    "</fields></smartentry>";

using testpages::Handler;
using testpages::PageCall;
using testpages::WithArgs;

class SmartEntryPagesDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk::InstallDesktopBackEnd());
    auto& registry = com::ClassRegistry::Instance();
    bvcontrols::RegisterListControls(registry);  // the page library's script
    bvcontrols::RegisterSmartEntryControls(registry);
    xml::RegisterXmlClasses(registry);
    testpages::ServePages("donortest", {BV_DONOR_PAGES, BV_DONORS_LIB_PAGES, BV_DONOR_DIALOG_PAGES});
    // The page library, where the entry page finds it beside the module's folder.
    std::ifstream provider(std::string(BV_PROVIDER_PAGES) + "/provider.js");
    std::stringstream library;
    library << provider.rdbuf();
    web::ResourceRegistry::Global().Register("donortest", "provider/provider.js", library.str(), "js");
    fs::create_directories(BV_SMARTENTRY_PAGES_ARTEFACTS);
    const fs::path themes = fs::path(BV_SMARTENTRY_PAGES_ARTEFACTS) / "cache/UI/Themes/default";
    fs::create_directories(themes);
    fs::copy_file(std::string(BV_SMARTENTRY_THEMES) + "/smartentry.sgl", themes / "smartentry.sgl",
                  fs::copy_options::overwrite_existing);
    host.app->Set("CacheDir", Variant((fs::path(BV_SMARTENTRY_PAGES_ARTEFACTS) / "cache").string()));
    host.app->On("CreateObject", WithArgs([](std::span<Variant> a) {
      return Variant(com::ClassRegistry::Instance().CreateObject(a[0].ToString()));
    }));
    auto queryString = MakeFake();
    host.shell->Set("QueryString", Variant(queryString));
    queryString->On("Item", WithArgs([this](std::span<Variant> a) {
      auto item = MakeFake();
      item->Set("Item", Variant(query[a[0].ToString()]));
      return Variant(item);
    }));
    host.shell->On("Navigate", WithArgs([this](std::span<Variant> a) {
      navigated.push_back(a[0].ToString());
      return Variant();
    }));

    // The donors module: a design, the saved entries, the dialogs.
    host.modules->Set("donor", Variant(donor));
    donor->Set("DonorManage", Variant(designs)).Set("SmartEntrySaveManage", Variant(saves)).Set("Dialogs", Variant(dialogs));
    auto design = MakeFake();
    design->Set("id", Variant(7));
    design->On("Info", WithArgs([this](std::span<Variant> a) {
      const std::string key = a[0].ToString();
      return Variant(key == "Name" ? designName : key == "Description" ? "The gifts of the week" : designXml);
    }));
    designs->On("GetSmartEntryDefinition", WithArgs([design](std::span<Variant> a) {
      return a[0].ToInt32() == 7 ? Variant(design) : Variant::Nothing();
    }));
    designs->On("GetDonor", [](std::span<Variant>) {
      auto d = MakeFake();
      d->Set("ReceiptGifts", Variant(true));
      return Variant(d);
    });
    dialogs->On("NewDialog", WithArgs([this](std::span<Variant> a) {
      dialogKeys.push_back(a[0].ToString());
      const std::string key = a[0].ToString();
      return Variant(key == "savesmartentry" ? saveDialog : key == "leavesmartentry" ? leaveDialog : findDialog);
    }));
    findDialog->On("Create", [](std::span<Variant>) { return Variant(true); });
    findDialog->Set("DonorId", Variant(42)).Set("DonorName", Variant("Ada Lovelace"));
    saveDialog->On("Create", PageCall([](std::span<Variant>) { return Variant(true); }));
    saveDialog->Set("EntrySaveName", Variant("Friday, first half")).Set("SaveAction", Variant(1));
    saves->On("DeleteSmartEntrySave", WithArgs([this](std::span<Variant> a) {
      deletedSaves.push_back(a[0].ToInt32());
      return Variant(true);
    }));
    saves->On("GetNewSmartEntrySave", PageCall([this](std::span<Variant>) { return Variant(savedEntry); }));
    // The stored entry takes its key, as the manager's insert gives it one.
    saves->On("InsertSmartEntrySave", WithArgs([this](std::span<Variant>) {
      savedEntry->Set("Id", Variant(11));
      return Variant(true);
    }));

    // The value lists of the standard designs' donor and gift fields, a new donor and its save.
    auto groupManage = MakeFake(), listManage = MakeFake(), mailing = MakeFake();
    donor->Set("GroupManage", Variant(groupManage)).Set("ListManage", Variant(listManage)).Set("MailingManage", Variant(mailing));
    auto item = [](std::vector<std::pair<std::string, Variant>> members) {
      auto f = MakeFake();
      for (auto& [k, v] : members) f->Set(k, v);
      return Variant(f);
    };
    groupManage->On("GetGroups", [item](std::span<Variant>) {
      return Variant(com::SafeArray::FromVector(std::vector<Variant>{
          item({{"Id", Variant(3)}, {"Name", Variant("Board")}, {"Visible", Variant(true)}})}));
    });
    listManage->On("GetMailingLists", [item](std::span<Variant>) {
      return Variant(com::SafeArray::FromVector(std::vector<Variant>{
          item({{"Id", Variant(4)}, {"NameWithEmailService", Variant("Newsletter")}})}));
    });
    host.provderModule->On("Codes", [item](std::span<Variant> a) {
      const std::string key = a[0].ToString();
      std::vector<Variant> codes;
      if (key == "state") codes = {item({{"Id", Variant(1)}, {"value", Variant("AL")}}), item({{"Id", Variant(5)}, {"value", Variant("CA")}})};
      else if (key == "country") codes = {item({{"Id", Variant(2)}, {"value", Variant("United States")}})};
      else if (key == "campaign") codes = {item({{"Id", Variant(1)}, {"value", Variant("General")}})};
      else throw com::ComError(com::HResultFromErrorNumber(9), "GetList", "List key '" + key + "' was not found.");
      return Variant(com::SafeArray::FromVector(std::move(codes)));
    });
    host.document->On("GetDataSet", [](std::span<Variant>) {
      return bvcontrols::test::Rows({"id", "value", "visible"}, {{Variant(3), Variant("Check"), Variant(true)}});
    });
    auto contacts = MakeFake();
    donor->Set("ContactManage", Variant(contacts));
    contacts->On("GetNewContact", WithArgs([this](std::span<Variant> a) {
      auto record = MakeFake();
      contactsMade[a[0].ToString()] = record;
      if (a[0].ToString() == "address") address = record;
      return Variant(record);
    }));
    designs->On("GetNewDonor", PageCall([this](std::span<Variant>) {
      newDonor = MakeFake();
      // The donor's contact records as its collections keep them: an added record takes the
      // temporary key -1 as its id, and the key goes back through the reference.
      for (const auto& [collection, kind] : {std::pair<const char*, const char*>{"Addresses", "address"},
                                             {"Phones", "phone"}, {"EmailAddresses", "email"}}) {
        auto items = MakeFake();
        Fake* list = items.get();
        const std::string of = kind;
        items->Set("Count", Variant(0));
        items->On("Add", WithArgs([this, list, of](std::span<Variant> a) {
          ++contactsAdded[of];
          contactsMade[of]->Set("id", Variant(-1));
          if (a[1].IsByRef()) a[1].Deref() = Variant(-1);
          list->Set("Count", Variant(1));
          return Variant();
        }));
        items->On("Item", WithArgs([this, of](std::span<Variant>) { return Variant(contactsMade[of]); }));
        newDonor->Set(collection, Variant(items));
      }
      newDonor->On("AddToGroup", WithArgs([this](std::span<Variant> a) {
        donorGroups.push_back(a[0].ToInt32());
        return Variant();
      }));
      return Variant(newDonor);
    }));
    // The display name as the donor manager names one: "Last, First", an organization (format 1)
    // or a donor without a person's name by its company name, nothing without a name.
    designs->On("GetDisplayName", WithArgs([](std::span<Variant> a) {
      const std::string first = a[3].ToString(), last = a[5].ToString(), company = a[7].ToString();
      if (a[0].ToInt32() == 1 || (last.empty() && first.empty())) return company.empty() ? Variant() : Variant(company);
      return Variant(first.empty() ? last : last + ", " + first);
    }));
    // The salutations and addressees: by title and last name, by first name, and the whole name
    // (arguments: format, display, title, first, middle, last, …).
    designs->On("GetFormalSalutation", WithArgs([](std::span<Variant> a) {
      return Variant(a[2].ToString() + " " + a[5].ToString());
    }));
    designs->On("GetInformalSalutation", WithArgs([](std::span<Variant> a) { return Variant(a[3].ToString()); }));
    designs->On("GetFormalAddressee", WithArgs([](std::span<Variant> a) {
      return Variant(a[2].ToString() + " " + a[3].ToString() + " " + a[4].ToString() + " " + a[5].ToString());
    }));
    designs->On("GetInformalAddressee", WithArgs([](std::span<Variant> a) {
      return Variant(a[3].ToString() + " " + a[5].ToString());
    }));
    designs->On("UpdateDonor", WithArgs([this](std::span<Variant>) {
      newDonor->Set("id", Variant(501));
      ++storedDonors;
      return Variant(true);
    }));
    mailing->On("AddToMailingList", WithArgs([this](std::span<Variant> a) {
      mailingLists.push_back(std::to_string(a[0].ToInt32()) + ":" + std::to_string(a[1].ToInt32()));
      return Variant(true);
    }));

    // The donations module: funds for the fund column, new gifts and their save.
    auto donation = MakeFake(), accounting = MakeFake();
    host.modules->Set("Donation", Variant(donation));
    donation->Set("Accounting", Variant(accounting)).Set("Donations", Variant(gifts));
    accounting->On("GetFunds", [](std::span<Variant>) {
      auto fund = [](int id, const char* name) {
        auto f = MakeFake();
        f->Set("Id", Variant(id)).Set("Name", Variant(name)).Set("Visible", Variant(true));
        return Variant(f);
      };
      return Variant(com::SafeArray::FromVector(std::vector<Variant>{fund(1, "General"), fund(9, "Building")}));
    });
    gifts->On("GetNewDonation", WithArgs([this](std::span<Variant> a) {
      auto gift = MakeFake();
      gift->Set("DonorId", a[0]);
      newGifts.push_back(gift);
      return Variant(gift);
    }));
    gifts->On("UpdateDonation", WithArgs([this](std::span<Variant> a) { return StoreGift(a[0]); }));
    // The document's transactions: each remembers how much the store held when it began, and a
    // rollback takes back what was written since, as the database does.
    host.document->On("BeginTrans", PageCall([this](std::span<Variant>) { return Variant(BeginTransaction()); }));
    host.document->On("CommitTrans", PageCall([this](std::span<Variant>) {
      if (!transactions.empty()) transactions.pop_back();
      return Variant();
    }));
    host.document->On("RollbackTrans", PageCall([this](std::span<Variant>) {
      if (transactions.empty()) return Variant();
      storedGifts.resize(transactions.back().first);
      storedDonors = transactions.back().second;
      transactions.pop_back();
      return Variant();
    }));

    ASSERT_TRUE(testpages::OpenBrowserWindow("SmartEntryPagesDesktop", host.App(), top, browser, handler));
  }
  void TearDown() override {
    browser = nullptr;
    if (!win::IsNull(top)) win::DestroyWindow(top);
    gtk::UninstallDesktopBackEnd();
  }

  // A gift stored as "<donor id>:<amount>"; answers true, as a save that succeeded does.
  bool StoreGift(const Variant& gift) {
    const auto* g = dynamic_cast<Fake*>(gift.Deref().RawDispatch());
    storedGifts.push_back(std::to_string(g->values.at("DonorId").ToInt32()) + ":" +
                          g->values.at("DonationAmount").ToDisplayString());
    return true;
  }

  // A transaction of the document begun: answers its level.
  std::int32_t BeginTransaction() {
    transactions.emplace_back(storedGifts.size(), storedDonors);
    return static_cast<std::int32_t>(transactions.size());
  }

  void Open(const std::string& page) {
    ASSERT_EQ(browser->Navigate2(Variant("res://donortest/" + page), Variant::Missing(), Variant::Missing(),
                                 Variant::Missing(), Variant::Missing()),
              com::S_OK);
  }
  // Runs `code` in the page (a script text evaluated by the page's own `eval`).
  std::string Run(const std::string& code) { return testpages::RunInPage(browser.get(), code); }
  bool WaitFor(const std::string& code, const std::string& want, int ms = 15000) {
    return gtk::RunUntil([&] { return Run(code) == want; }, ms);
  }
  void Keep(const char* name) {
    gtk::RunUntil([] { return false; }, 500);  // let the page paint
    EXPECT_TRUE(gtk::SaveWindowPng(GTK_WIDGET(gtk::DesktopWindowOf(top)),
                                   std::string(BV_SMARTENTRY_PAGES_ARTEFACTS) + "/" + name));
  }

  bvcontrols::test::Host host;
  com::ComPtr<Fake> donor = MakeFake(), designs = MakeFake(), saves = MakeFake(), dialogs = MakeFake(),
                    findDialog = MakeFake(), saveDialog = MakeFake(), leaveDialog = MakeFake(), savedEntry = MakeFake(), gifts = MakeFake();
  std::string designName = "Friday gifts", designXml = kDesign;
  com::ComPtr<Fake> newDonor, address;
  std::map<std::string, com::ComPtr<Fake>> contactsMade;  // the last new contact record of each kind
  std::map<std::string, int> contactsAdded;
  std::vector<std::int32_t> donorGroups;
  std::vector<std::string> mailingLists;
  std::map<std::string, std::string> query;
  std::vector<std::string> navigated, dialogKeys;
  std::vector<std::int32_t> deletedSaves;  // the saved entries removed, by id
  std::vector<com::ComPtr<Fake>> newGifts;
  // What the store holds: the gifts ("<donor id>:<amount>") and the number of donors, and the
  // document's open transactions, each with the store's size when it began.
  std::vector<std::string> storedGifts;
  int storedDonors = 0;
  std::vector<std::pair<std::size_t, int>> transactions;
  win::Desktop desktop;
  win::HWND top{};
  com::ComPtr<web::IWebBrowser2> browser;
  com::ComPtr<Handler> handler;
};

// The page's helpers the test drives the grid with, as the user would: a cell by row and column
// key, typing into it, and the donor column's find button.
constexpr const char* kGridHelpers = R"(
window.tCell = function (row, key) {
  var el = document.getElementById('SE1'), tds = el.querySelectorAll('td');
  for (var i = 0; i < tds.length; i++)
    if (Number(tds[i].dataset.pos) === row && el.cols[Number(tds[i].dataset.col)].key === key) return tds[i];
  return null;
};
window.tText = function (row, key) { var c = tCell(row, key); return c ? c.textContent : '(none)'; };
window.tType = function (row, key, value) {
  var c = tCell(row, key);
  if (!c) return 'no cell';
  c.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  var ed = c.querySelector('.bv-se-editor');
  if (!ed) return 'no editor';
  ed.value = value;
  ed.dispatchEvent(new KeyboardEvent('keydown', { keyCode: 13, bubbles: true }));
  return 'ok';
};
// From the cell clicked, each value typed into the open editor and Tab (Shift+Tab with `back`)
// pressed: answers the keys of the cells typed into, or where no editor was open, then the cell
// whose editor is open, or "out" when the last Tab was left to the browser (it leaves the grid).
window.tTabThrough = function (row, key, values, back) {
  var el = document.getElementById('SE1'), c = tCell(row, key), trail = [], kept = true;
  if (!c) return 'no cell';
  c.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  for (var i = 0; i < values.length; i++) {
    var ed = document.activeElement;
    if (!ed || !ed.classList.contains('bv-se-editor')) return trail.concat('no editor').join(',');
    trail.push(el.cols[Number(ed.parentNode.dataset.col)].key);
    if (values[i] !== null) ed.value = values[i];
    kept = ed.dispatchEvent(new KeyboardEvent('keydown', { keyCode: 9, shiftKey: !!back, bubbles: true, cancelable: true }));
  }
  if (kept) return trail.concat('out').join(',');
  return trail.concat(el.cols[Number(document.activeElement.parentNode.dataset.col)].key).join(',');
};
window.tFind = function (row) {
  var c = tCell(row, 'donorname'), b = c && c.querySelector('.bv-se-button');
  if (!b) return 'no button';
  b.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  return 'ok';
};
'ready')";

// The entry page of the test's design, and the gifts typed into it row by row.
class SmartEntryGifts : public SmartEntryPagesDesktop {
 protected:
  void OpenEntry() {
    query["id"] = "7";
    Run("ready = false");  // a page open before answers Ready() no more: the wait is for the new one
    Open("manage-smartentry-entry.htm");
    ASSERT_TRUE(WaitFor("Ready()", "yes")) << Run("byId('message').textContent");
    ASSERT_EQ(Run(kGridHelpers), "ready");
  }
  // Row `row` (added when it is not there yet) given the find button's donor and `amount`.
  void EnterGift(int row, const std::string& amount) {
    const std::string r = std::to_string(row);
    if (Run("String(tCell(" + r + ", 'amount') !== null)") != "true") Run("addRow()");
    ASSERT_TRUE(WaitFor("String(tCell(" + r + ", 'amount') !== null)", "true")) << row;
    ASSERT_EQ(Run("tFind(" + r + ")"), "ok");
    ASSERT_TRUE(WaitFor("tText(" + r + ", 'donorname').indexOf('Ada') >= 0 ? 'yes' : 'no'", "yes")) << row;
    ASSERT_EQ(Run("tType(" + r + ", 'amount', '" + amount + "')"), "ok");
    ASSERT_TRUE(WaitFor("tText(" + r + ", 'amount')", amount)) << row;
  }
  // The saved entries as the manager keeps them, in `kept` by id: an insert stores the entry
  // under `newId`, a read of an id not there answers a blank entry.
  void KeepEntriesIn(std::map<std::int32_t, Variant>& kept, std::int32_t newId) {
    saves->On("InsertSmartEntrySave", WithArgs([&kept, newId](std::span<Variant> a) {
      dynamic_cast<Fake*>(a[0].Deref().RawDispatch())->Set("id", Variant(newId));
      kept[newId] = a[0].Deref();
      return Variant(true);
    }));
    saves->On("GetSmartEntrySave", WithArgs([&kept](std::span<Variant> a) {
      auto found = kept.find(a[0].ToInt32());
      return found != kept.end() ? found->second : Variant(MakeFake());
    }));
  }
};

TEST_F(SmartEntryPagesDesktop, AUserEntersARowOfGiftsKeepsItForLaterAndSavesItAsAGift) {
  query["id"] = "7";
  Open("manage-smartentry-entry.htm");
  ASSERT_TRUE(WaitFor("Ready()", "yes")) << Run("byId('message').textContent");
  ASSERT_EQ(Run(kGridHelpers), "ready");
  ASSERT_TRUE(WaitFor("String(document.querySelectorAll('#SE1 td').length > 0)", "true"));
  EXPECT_EQ(Run("byId('heading').textContent"), "SmartEntry - Friday gifts");
  EXPECT_EQ(Run("tText(1, 'fund')"), "Building");  // the design's default

  // Nothing entered yet (the defaults alone are no gift): checking and saving both say so.
  for (const char* action : {"validateEntry()", "saveGifts()"}) {
    SCOPED_TRACE(action);
    Run("byId('summary').textContent = ''");
    Run(action);
    EXPECT_EQ(Run("byId('summary').textContent"),
              "No gift has been entered yet. Enter at least one gift in the grid to check or save it.");
    EXPECT_EQ(Run("tText(1, 'rowstatus')"), "");
  }
  EXPECT_TRUE(newGifts.empty());

  // An amount without a donor is refused, with the row's status saying why.
  EXPECT_EQ(Run("tType(1, 'amount', '125')"), "ok");
  ASSERT_TRUE(WaitFor("tText(1, 'amount')", "125")) << Run("tText(1, 'amount')");
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('summary').textContent"), "1 row needs attention before saving. Nothing was saved.");
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Error", 5000)) << Run("tText(1, 'rowstatus')");
  EXPECT_TRUE(newGifts.empty());

  // The donor from the row's find button; the work kept for later through the save dialog.
  EXPECT_EQ(Run("tFind(1)"), "ok");
  ASSERT_TRUE(WaitFor("tText(1, 'donorname').indexOf('Ada Lovelace') >= 0 ? 'yes' : 'no'", "yes"))
      << Run("tText(1, 'donorname')");
  // The row's status is its own once the donor is there, not the error of the earlier check.
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Ready", 5000)) << Run("tText(1, 'rowstatus')");
  EXPECT_EQ(Run("byId('summary').textContent"), "1 gift is ready to save.");
  EXPECT_EQ(Run("tType(1, 'checknumber', '1042')"), "ok");
  ASSERT_TRUE(WaitFor("tText(1, 'checknumber')", "1042"));
  Run("saveEntry()");
  EXPECT_EQ(Run("byId('summary').textContent"), "The entry was saved as \"Friday, first half\".");
  EXPECT_EQ(savedEntry->values["SmartEntryId"].ToInt32(), 7);
  EXPECT_EQ(savedEntry->values["Name"].ToString(), "Friday, first half");
  EXPECT_NE(savedEntry->values["EntryData"].ToString().find("1042"), std::string::npos);
  EXPECT_EQ(saves->CallsOf("InsertSmartEntrySave").size(), 1u);
  Keep("smartentry-entry.png");
  // Kept again from the same page: the entry just stored is updated, not added a second time.
  saves->On("GetSmartEntrySave", WithArgs([this](std::span<Variant> a) {
    return a[0].ToInt32() == 11 ? Variant(savedEntry) : Variant::Nothing();
  }));
  saves->On("UpdateSmartEntrySave", WithArgs([](std::span<Variant>) { return Variant(true); }));
  Run("saveEntry()");
  EXPECT_EQ(saveDialog->values["EntrySaveId"].ToInt32(), 11);
  EXPECT_EQ(saves->CallsOf("InsertSmartEntrySave").size(), 1u);
  EXPECT_EQ(saves->CallsOf("UpdateSmartEntrySave").size(), 1u);

  // Saved as a gift of the donor, then on to the finish page.
  Run("saveGifts()");
  ASSERT_EQ(newGifts.size(), 1u) << Run("byId('message').textContent");
  auto& gift = *newGifts[0];
  EXPECT_EQ(gift.values["DonorId"].ToInt32(), 42);
  EXPECT_DOUBLE_EQ(gift.values["DonationAmount"].ToDouble(), 125.0);
  EXPECT_EQ(gift.values["FKFund"].ToInt32(), 9);
  EXPECT_EQ(gift.values["checkNumber"].ToString(), "1042");
  ASSERT_EQ(gift.values["DonationDate"].vt(), com::VT_DATE) << gift.values["DonationDate"].ToDisplayString();
  EXPECT_GT(gift.values["DonationDate"].ToDate().days, 45000.0);  // the design's "today", not the zero date
  EXPECT_EQ(gifts->CallsOf("UpdateDonation").size(), 1u);
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Saved", 5000)) << Run("byId('message').textContent");
  Keep("smartentry-saved.png");
  ASSERT_FALSE(navigated.empty());
  // The entry kept for later went with the save, and the finish page names it.
  EXPECT_EQ(deletedSaves, std::vector<std::int32_t>{11});
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=1&donors=0&kept=Friday%2C%20first%20half");
  EXPECT_EQ(dialogKeys, (std::vector<std::string>{"getdonor", "savesmartentry", "savesmartentry"}));
}

TEST_F(SmartEntryGifts, AnUnknownDesignAFailingGiftSaveAndAMissingDonationsModuleSaySo) {
  query["id"] = "99";
  Open("manage-smartentry-entry.htm");
  ASSERT_TRUE(WaitFor("byId('message').textContent",
                      "This SmartEntry page does not exist. Choose one from the list of SmartEntry pages."));

  gifts->On("UpdateDonation", WithArgs([](std::span<Variant>) { return Variant(false); }));
  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  ASSERT_NO_FATAL_FAILURE(EnterGift(1, "40"));
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('message').textContent"), "The gift was not saved.");
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Not saved", 5000)) << Run("tText(1, 'rowstatus')");
  EXPECT_EQ(Run("tText(1, 'amount')"), "40");  // the row stays to be saved again
  EXPECT_TRUE(navigated.empty());

  // Without the donations module the fund list cannot be filled, and the page says why.
  host.modules->values.erase("Donation");
  Open("manage-smartentry-entry.htm");
  EXPECT_TRUE(WaitFor("byId('message').textContent",
                      "This SmartEntry page needs the donations module for its lists, which is not installed in this program."))
      << Run("byId('message').textContent");
}

// A save that fails at its second row writes nothing: the first row's gift is undone with it,
// every row stays as typed, and saving again stores each gift once. While the document is in a
// transaction the page did not begin, nothing is written at all.
TEST_F(SmartEntryGifts, ASaveThatFailsAtItsSecondRowWritesNothingAndTheRetryStoresEachGiftOnce) {
  const char* amounts[] = {"10", "20"};  // each row's, of the donor its find button gives
  bool secondFails = true;
  gifts->On("UpdateDonation", WithArgs([&](std::span<Variant> a) {
    const auto* gift = dynamic_cast<Fake*>(a[0].Deref().RawDispatch());
    return !(secondFails && gift->values.at("DonationAmount").ToDouble() == 20.0) && StoreGift(a[0]);
  }));
  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  for (int row = 1; row <= 2; ++row) ASSERT_NO_FATAL_FAILURE(EnterGift(row, amounts[row - 1]));

  // Another piece of work's transaction open: the save is refused before any row is written.
  host.document->On("BeginTrans", PageCall([](std::span<Variant>) { return Variant(0); }));
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('message').textContent"),
            "The gifts were not saved: the database is in the middle of other work. Save again once it is done; every "
            "row stays in the grid.");
  EXPECT_TRUE(gifts->CallsOf("UpdateDonation").empty());
  EXPECT_TRUE(host.document->CallsOf("RollbackTrans").empty());
  host.document->On("BeginTrans", PageCall([this](std::span<Variant>) { return Variant(BeginTransaction()); }));

  Run("saveGifts()");
  EXPECT_EQ(Run("byId('message').textContent"), "The gift was not saved.");
  EXPECT_EQ(Run("byId('summary').textContent"),
            "Nothing was saved: the error below stopped the save, and every row stays in the grid to be saved again.");
  EXPECT_EQ(gifts->CallsOf("UpdateDonation").size(), 2u);
  EXPECT_TRUE(storedGifts.empty());  // the first row's gift went with the rollback
  EXPECT_TRUE(transactions.empty());
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus') + ',' + tText(2, 'rowstatus')", "Ready,Not saved", 5000))
      << Run("tText(1, 'rowstatus') + ',' + tText(2, 'rowstatus')");
  EXPECT_EQ(Run("tText(1, 'amount') + ',' + tText(2, 'amount')"), "10,20");
  EXPECT_TRUE(navigated.empty());

  secondFails = false;
  Run("saveGifts()");
  EXPECT_EQ(storedGifts, (std::vector<std::string>{"42:10", "42:20"})) << Run("byId('message').textContent");
  EXPECT_TRUE(transactions.empty());
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=2&donors=0");
}

// A row the page saved is passed over by every later save of the page (here the page stays, as
// it does when the way to the finish page is refused): saving again writes nothing, a change to
// the saved row is kept in the grid and said not to be saved, and a row added since is saved alone.
TEST_F(SmartEntryGifts, ARowThePageSavedIsNeverWrittenAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  ASSERT_NO_FATAL_FAILURE(EnterGift(1, "10"));
  Run("saveGifts()");
  ASSERT_EQ(storedGifts, std::vector<std::string>{"42:10"}) << Run("byId('message').textContent");
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Saved", 5000));
  EXPECT_EQ(Run("byId('summary').textContent"), "1 gift was saved.");

  Run("saveGifts()");
  EXPECT_EQ(Run("byId('summary').textContent"), "Nothing new to save: the rows marked \"Saved\" are saved already.");
  EXPECT_EQ(storedGifts.size(), 1u);

  ASSERT_EQ(Run("tType(1, 'amount', '15')"), "ok");
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Saved, changed", 5000)) << Run("tText(1, 'rowstatus')");
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('summary').textContent"),
            "Nothing new to save: the rows marked \"Saved\" are saved already. 1 row was changed after it was saved; "
            "the change is not saved.");
  EXPECT_EQ(Run("tText(1, 'amount')"), "15");  // what the user typed stays
  EXPECT_EQ(storedGifts.size(), 1u);

  ASSERT_NO_FATAL_FAILURE(EnterGift(2, "30"));
  Run("saveGifts()");
  EXPECT_EQ(storedGifts, (std::vector<std::string>{"42:10", "42:30"})) << Run("byId('message').textContent");
  EXPECT_EQ(Run("byId('summary').textContent"), "1 gift was saved.");  // this save's, the row added since
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=1&donors=0");
  Keep("smartentry-saved-row-changed.png");
}

// An entry kept for later, opened again and saved, goes with the save's transaction: opened a
// second time (as from the history) it is no longer there, and nothing can be saved twice. When
// it cannot be removed, the gifts are not saved either and the entry stays.
TEST_F(SmartEntryGifts, AKeptEntryWhoseGiftsAreSavedCannotSaveThemAgain) {
  std::map<std::int32_t, Variant> kept;
  KeepEntriesIn(kept, 11);
  bool removable = false;
  saves->On("DeleteSmartEntrySave", WithArgs([&](std::span<Variant> a) {
    if (removable) kept.erase(a[0].ToInt32());
    return Variant(removable);
  }));

  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  ASSERT_NO_FATAL_FAILURE(EnterGift(1, "25"));
  Run("saveEntry()");
  ASSERT_EQ(kept.count(11), 1u) << Run("byId('message').textContent");

  query["saved"] = "11";
  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  ASSERT_TRUE(WaitFor("tText(1, 'amount')", "25"));
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('message').textContent"),
            "The gifts were not saved: the entry saved for later that holds them could not be removed, and saving it "
            "again later would store them twice. Save again; every row stays in the grid.");
  EXPECT_TRUE(storedGifts.empty());  // undone with the transaction
  EXPECT_EQ(kept.count(11), 1u);
  EXPECT_TRUE(navigated.empty());

  removable = true;
  Run("saveGifts()");
  EXPECT_EQ(storedGifts, std::vector<std::string>{"42:25"}) << Run("byId('message').textContent");
  EXPECT_EQ(kept.count(11), 0u);
  EXPECT_TRUE(transactions.empty());
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=1&donors=0&kept=Friday%2C%20first%20half");

  // Opened again: the page says the entry is gone and starts afresh; saving writes no second gift.
  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  EXPECT_EQ(Run("byId('summary').textContent"),
            "This entry saved for later is no longer there: its rows were saved, or it was deleted. Enter new rows in "
            "the grid.");
  EXPECT_TRUE(WaitFor("tText(1, 'amount')", ""));  // the fresh row, once the grid has drawn it
  Run("saveGifts()");
  EXPECT_EQ(storedGifts.size(), 1u);
  EXPECT_EQ(gifts->CallsOf("UpdateDonation").size(), 2u);  // the refused save's and the committed one's
}

// Kept again after its entry was removed meanwhile (its rows saved by another program, or the
// entry deleted), the rows become a new entry: updating the gone one would store nothing while
// the page said it was saved.
TEST_F(SmartEntryGifts, KeepingAnEntryThatIsGoneKeepsItAsANewOne) {
  std::map<std::int32_t, Variant> kept;
  KeepEntriesIn(kept, 12);
  saves->On("UpdateSmartEntrySave", WithArgs([](std::span<Variant>) { return Variant(true); }));

  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  ASSERT_NO_FATAL_FAILURE(EnterGift(1, "25"));
  Run("saveEntry()");
  ASSERT_EQ(kept.count(12), 1u) << Run("byId('message').textContent");
  kept.erase(12);  // another program saved its rows, or the entry was deleted
  ASSERT_NO_FATAL_FAILURE(EnterGift(2, "30"));
  Run("saveEntry()");
  EXPECT_EQ(kept.count(12), 1u) << Run("byId('message').textContent");
  EXPECT_EQ(saves->CallsOf("InsertSmartEntrySave").size(), 2u);
  EXPECT_TRUE(saves->CallsOf("UpdateSmartEntrySave").empty());
}

// Kept for later after some rows were saved (the page stays, as when the way to the finish page
// is refused), the entry holds only the rows not saved yet, and opened again it saves only those.
TEST_F(SmartEntryGifts, AnEntryKeptAfterASaveHoldsOnlyTheRowsNotSaved) {
  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  ASSERT_NO_FATAL_FAILURE(EnterGift(1, "10"));
  Run("saveGifts()");
  ASSERT_EQ(storedGifts, std::vector<std::string>{"42:10"}) << Run("byId('message').textContent");
  ASSERT_NO_FATAL_FAILURE(EnterGift(2, "30"));
  Run("saveEntry()");
  const std::string data = savedEntry->values["EntryData"].ToString();
  EXPECT_NE(data.find(">30<"), std::string::npos) << data;
  EXPECT_EQ(data.find(">10<"), std::string::npos) << data;

  saves->On("GetSmartEntrySave", WithArgs([this](std::span<Variant> a) {
    return a[0].ToInt32() == 11 ? Variant(savedEntry) : Variant(MakeFake());
  }));
  savedEntry->Set("id", Variant(11));
  query["saved"] = "11";
  ASSERT_NO_FATAL_FAILURE(OpenEntry());
  ASSERT_TRUE(WaitFor("tText(1, 'amount') + ',' + tText(2, 'amount')", "30,(none)"))
      << Run("tText(1, 'amount') + ',' + tText(2, 'amount')");
  Run("saveGifts()");
  EXPECT_EQ(storedGifts, (std::vector<std::string>{"42:10", "42:30"})) << Run("byId('message').textContent");
  EXPECT_EQ(deletedSaves, std::vector<std::int32_t>{11});
}

// An entry saved for later opens again with its rows; leaving it unchanged asks nothing, leaving
// it changed asks through the leave dialog and keeps the rows over the saved entry.
TEST_F(SmartEntryPagesDesktop, ASavedEntryOpensAgainAndLeavingItChangedKeepsItFirst) {
  auto stored = MakeFake();
  stored->Set("id", Variant(5)).Set("Name", Variant("Monday")).Set("UserId", Variant(3)).Set("SharedFlag", Variant(false));
  stored->Set("EntryData", Variant("<smartentry version=\"1\"><row><cell key=\"amount\" type=\"8\">77</cell></row></smartentry>"));
  saves->On("GetSmartEntrySave", WithArgs([stored](std::span<Variant> a) {
    return a[0].ToInt32() == 5 ? Variant(stored) : Variant::Nothing();
  }));
  saves->On("UpdateSmartEntrySave", WithArgs([](std::span<Variant>) { return Variant(true); }));
  leaveDialog->On("Create", PageCall([](std::span<Variant>) { return Variant(true); }));
  leaveDialog->Set("EntrySaveName", Variant("Monday")).Set("SaveAction", Variant(1));
  query["id"] = "7";
  query["saved"] = "5";
  Open("manage-smartentry-entry.htm");
  ASSERT_TRUE(WaitFor("Ready()", "yes")) << Run("byId('message').textContent");
  ASSERT_EQ(Run(kGridHelpers), "ready");
  ASSERT_TRUE(WaitFor("tText(1, 'amount')", "77"));

  Run("leaveEntry()");
  ASSERT_EQ(navigated.size(), 1u);
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-pages");
  EXPECT_TRUE(dialogKeys.empty());

  EXPECT_EQ(Run("tType(1, 'amount', '80')"), "ok");
  ASSERT_TRUE(WaitFor("tText(1, 'amount')", "80"));
  Run("leaveEntry()");
  EXPECT_EQ(dialogKeys, std::vector<std::string>{"leavesmartentry"});
  EXPECT_EQ(leaveDialog->values["EntrySaveId"].ToInt32(), 5);
  ASSERT_EQ(saves->CallsOf("UpdateSmartEntrySave").size(), 1u);
  EXPECT_TRUE(saves->CallsOf("InsertSmartEntrySave").empty());
  EXPECT_NE(stored->values["EntryData"].ToString().find(">80<"), std::string::npos) << stored->values["EntryData"].ToString();
  EXPECT_EQ(navigated.size(), 2u);
}

// Every row that cannot be saved says why in its status tip, and while one is wrong no row is saved.
TEST_F(SmartEntryPagesDesktop, EachWrongRowSaysWhatIsWrongAndNothingIsSaved) {
  struct Case {
    bool donor;
    const char* amount;
    const char* date;  // nullptr: the design's default
    const char* problem;
  };
  const Case cases[] = {
      {false, "10", nullptr, "Choose a donor for this row"},
      {true, "abc", nullptr, "Enter an amount greater than zero"},
      {true, "-5", nullptr, "Enter an amount greater than zero"},
      {true, "5", "2/30/2026", "Enter the date of the gift as month/day/year"},
      {true, "1,250.50", "2026-02-03", ""},
  };
  query["id"] = "7";
  Open("manage-smartentry-entry.htm");
  ASSERT_TRUE(WaitFor("Ready()", "yes")) << Run("byId('message').textContent");
  ASSERT_EQ(Run(kGridHelpers), "ready");
  for (std::size_t i = 1; i < std::size(cases); ++i) Run("addRow()");
  ASSERT_TRUE(WaitFor("String(document.querySelectorAll('#SE1 td').length > 0 && tCell(5, 'amount') !== null)", "true"));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string row = std::to_string(i + 1);
    if (cases[i].donor) {
      EXPECT_EQ(Run("tFind(" + row + ")"), "ok");
      ASSERT_TRUE(WaitFor("tText(" + row + ", 'donorname').indexOf('Ada') >= 0 ? 'yes' : 'no'", "yes")) << row;
    }
    EXPECT_EQ(Run("tType(" + row + ", 'amount', '" + cases[i].amount + "')"), "ok");
    if (cases[i].date) EXPECT_EQ(Run("tType(" + row + ", 'giftdate', '" + cases[i].date + "')"), "ok");
  }
  gtk::RunUntil([] { return false; }, 300);
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('summary').textContent"), "4 rows need attention before saving. Nothing was saved.");
  EXPECT_TRUE(WaitFor("tText(5, 'rowstatus')", "Ready", 5000));  // the statuses are drawn after the save's answer
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string row = std::to_string(i + 1);
    EXPECT_EQ(Run("tText(" + row + ", 'rowstatus')"), cases[i].problem[0] ? "Error" : "Ready") << row;
    EXPECT_EQ(Run("(function () { var r = entryRows(SE1.GridData)[" + std::to_string(i) + "]; return rowProblem(r); })()"),
              cases[i].problem)
        << row;
  }
  EXPECT_TRUE(newGifts.empty());
  Keep("smartentry-wrong-rows.png");
}

TEST_F(SmartEntryPagesDesktop, TheWizardsLastStepStoresTheDesignAndOpensIt) {
  Variant stored;
  std::string name, description, layout;
  designs->On("InsertSmartEntryDefinition", WithArgs([&](std::span<Variant> a) {
    name = com::Get(a[0], "Info", "Name").ToString();
    description = com::Get(a[0], "Info", "Description").ToString();
    layout = com::Get(a[0], "Info", "DefinitionXML").ToString();
    return Variant(12);
  }));
  query["design"] = R"({"name":"Gala <night>","description":"Tickets","fields":[)"
                    R"({"id":"amount","default":"","width":70},{"id":"giftdate","default":"today","width":900}]})";
  Open("manage-smartentry-wizard-finish.htm");
  ASSERT_TRUE(WaitFor("String(document.querySelectorAll('#columns tr').length)", "3"))
      << Run("document.body.innerText");
  Keep("smartentry-wizard-finish.png");
  Run("create()");
  EXPECT_EQ(name, "Gala <night>");
  EXPECT_EQ(description, "Tickets");
  EXPECT_EQ(layout,
            "<smartentry><fields><field id=\"amount\" visible=\"true\" width=\"70\"><default></default></field>"
            "<field id=\"giftdate\" visible=\"true\" width=\"600\"><default>today</default></field></fields></smartentry>");
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-entry?id=12");
}


// The ids of a design's fields, in order.
std::vector<std::string> FieldIds(const std::string& definition) {
  std::vector<std::string> ids;
  for (std::size_t at = definition.find("id=\""); at != std::string::npos; at = definition.find("id=\"", at + 1)) {
    const std::size_t from = at + 4;
    ids.push_back(definition.substr(from, definition.find('"', from) - from));
  }
  return ids;
}

// Every standard design a new database carries opens: the grid has a column with a caption for
// each of its fields, in the design's order, after the leading columns.
TEST_F(SmartEntryPagesDesktop, EveryStandardDesignOpensWithEachOfItsFields) {
  const auto standard = benivo::schema::SmartEntryDesigns();
  ASSERT_EQ(standard.size(), 3u);
  query["id"] = "7";
  for (const auto& d : standard) {
    SCOPED_TRACE(d.name);
    designName = d.name;
    designXml = d.definitionXml;
    Open("manage-smartentry-entry.htm");
    ASSERT_TRUE(WaitFor("byId('heading').textContent + Ready()", "SmartEntry - " + d.name + "yes"))
        << Run("byId('message').textContent");
    EXPECT_EQ(Run("byId('message').textContent"), "");
    ASSERT_TRUE(WaitFor("String(!!byId('SE1').cols)", "true"));
    std::string want = "donorid,rowstatus,donorname";
    for (const auto& id : FieldIds(d.definitionXml)) want += "," + id;
    EXPECT_EQ(Run("byId('SE1').cols.map(function (c) { return c.key; }).join(',')"), want + ",end");
    EXPECT_EQ(Run("byId('SE1').cols.filter(function (c, i) { return i > 2 && c.key !== 'end' && !c.caption; }).length"), "0");
  }
}

class SmartEntryStandardDesign : public SmartEntryPagesDesktop {
 protected:
  void OpenDonorsAndDonations() { OpenDesign("Simple Donors and Donations"); }
  void OpenDesign(const std::string& name) {
    for (const auto& d : benivo::schema::SmartEntryDesigns())
      if (d.name == name) designXml = d.definitionXml;
    designName = name;
    query["id"] = "7";
    Open("manage-smartentry-entry.htm");
    ASSERT_TRUE(WaitFor("Ready()", "yes")) << Run("byId('message').textContent");
    ASSERT_EQ(Run(kGridHelpers), "ready");
    ASSERT_TRUE(WaitFor("String(tCell(1, 'fname') !== null)", "true"));
  }
  void Type(int row, const std::string& key, const std::string& value) {
    const std::string r = std::to_string(row);
    ASSERT_EQ(Run("tType(" + r + ", '" + key + "', '" + value + "')"), "ok") << key;
    ASSERT_TRUE(WaitFor("tText(" + r + ", '" + key + "') !== '' ? 'yes' : 'no'", "yes")) << key;
  }
};

// A row of a new donor with an address, a group and a mailing list, and a gift: the donor is saved
// through the donor manager with each field, then the gift of that donor with each gift field.
TEST_F(SmartEntryStandardDesign, ARowOfANewDonorAndAGiftSavesTheDonorThenTheGift) {
  OpenDonorsAndDonations();
  const std::pair<const char*, const char*> typed[] = {
      {"title", "Dr."},          {"fname", "Grace"},          {"mname", "B."},           {"lname", "Hopper"},
      {"companyname", "Navy"},   {"phone", "555-0100"},       {"email", "g@example.org"}, {"address1", "1 Main St"},
      {"address2", "Suite 2"},   {"city", "Arlington"},       {"fkstate", "5"},          {"zip", "22201"},
      {"donationdate", "1/6/2026"}, {"amount", "250"},        {"receiptedamount", "200"}, {"checkDate", "1/5/2026"},
      {"checkNumber", "1042"}};
  for (const auto& [key, value] : typed) Type(1, key, value);
  Keep("smartentry-new-donor.png");
  Run("saveGifts()");
  ASSERT_TRUE(newDonor) << Run("byId('message').textContent");
  const std::pair<const char*, const char*> donorWants[] = {
      {"Title", "Dr."},      {"FName", "Grace"},         {"MName", "B."},          {"LName", "Hopper"},
      {"CompanyName", "Navy"}, {"Phone", "555-0100"},    {"Email", "g@example.org"}, {"Address1", "1 Main St"},
      {"Address2", "Suite 2"}, {"City", "Arlington"},    {"State", "CA"},          {"Zip", "22201"},
      {"Country", "United States"},  // the design's default country
      {"Display", "Hopper, Grace"},    // what the gift lists show the donor by
      {"SalutationFormal", "Dr. Hopper"}, {"SalutationInformal", "Grace"},  // what its letters greet it by
      {"AddresseeFormal", "Dr. Grace B. Hopper"}, {"AddresseeInformal", "Grace Hopper"}};
  for (const auto& [member, want] : donorWants) EXPECT_EQ(newDonor->values[member].ToDisplayString(), want) << member;
  EXPECT_EQ(newDonor->values["Profile"].ToInt32(), 0);
  // The address as the donor's address record, with the state's and country's code ids.
  ASSERT_TRUE(address);
  EXPECT_EQ(contactsAdded["address"], 1);
  EXPECT_EQ(address->values["Street1"].ToString(), "1 Main St");
  EXPECT_EQ(address->values["Street2"].ToString(), "Suite 2");
  EXPECT_EQ(address->values["City"].ToString(), "Arlington");
  EXPECT_EQ(address->values["Zip"].ToString(), "22201");
  EXPECT_EQ(address->values["State"].ToInt32(), 5);
  EXPECT_EQ(address->values["Country"].ToInt32(), 2);
  // It is the donor's primary address, named by its key until the save stores it; the phone
  // number and the e-mail address are the donor's records too, since the save writes the donor's
  // contact columns from its primary records.
  EXPECT_EQ(newDonor->values["FKprimary"].ToInt32(), -1);
  ASSERT_TRUE(contactsMade["phone"] && contactsMade["email"]);
  EXPECT_EQ(contactsMade["phone"]->values["Number"].ToString(), "555-0100");
  EXPECT_EQ(contactsMade["email"]->values["Address"].ToString(), "g@example.org");
  EXPECT_EQ(contactsMade["email"]->values["DisplayName"].ToString(), "Home");
  EXPECT_EQ(newDonor->values["FKphone"].ToInt32(), -1);
  EXPECT_EQ(newDonor->values["FKemail"].ToInt32(), -1);
  EXPECT_EQ(designs->CallsOf("UpdateDonor").size(), 1u);

  ASSERT_EQ(newGifts.size(), 1u) << Run("byId('message').textContent");
  auto& gift = *newGifts[0];
  EXPECT_EQ(gift.values["DonorId"].ToInt32(), 501);
  EXPECT_DOUBLE_EQ(gift.values["DonationAmount"].ToDouble(), 250.0);
  EXPECT_DOUBLE_EQ(gift.values["receiptedAmount"].ToDouble(), 200.0);
  EXPECT_EQ(gift.values["FKFund"].ToInt32(), 1);
  EXPECT_EQ(gift.values["PaymentType"].ToInt32(), 3);
  EXPECT_EQ(gift.values["FKCampaign"].ToInt32(), 1);
  EXPECT_EQ(gift.values["checkNumber"].ToString(), "1042");
  ASSERT_EQ(gift.values["DonationDate"].vt(), com::VT_DATE);
  ASSERT_EQ(gift.values["checkDate"].vt(), com::VT_DATE);
  EXPECT_DOUBLE_EQ(gift.values["checkDate"].ToDate().days + 1, gift.values["DonationDate"].ToDate().days);
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=1&donors=1");
}

// A gift that fails after its new donor was saved undoes the donor with it: saving again enters
// the donor and its gift, each once.
TEST_F(SmartEntryStandardDesign, ARetriedRowEntersItsDonorOnce) {
  OpenDonorsAndDonations();
  bool giftSaves = false;
  gifts->On("UpdateDonation", WithArgs([&](std::span<Variant> a) { return giftSaves && StoreGift(a[0]); }));
  Type(1, "lname", "Hopper");
  Type(1, "amount", "40");
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('message').textContent"), "The gift was not saved.");
  EXPECT_EQ(Run("byId('summary').textContent"),
            "Nothing was saved: the error below stopped the save, and every row stays in the grid to be saved again.");
  EXPECT_EQ(storedDonors, 0);
  giftSaves = true;
  Run("saveGifts()");
  EXPECT_EQ(designs->CallsOf("GetNewDonor").size(), 2u);
  EXPECT_EQ(storedDonors, 1);
  EXPECT_EQ(storedGifts, std::vector<std::string>{"501:40"});
  // Without a receipted amount of its own the gift is receipted in full.
  EXPECT_DOUBLE_EQ(newGifts[1]->values["receiptedAmount"].ToDouble(), 40.0);
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=1&donors=1");
}

// The donors-only design saves a new donor with its gender, marital status, group and mailing
// list, and no gift.
TEST_F(SmartEntryStandardDesign, TheDonorsDesignSavesTheDonorWithItsGroupAndListAndNoGift) {
  OpenDesign("Simple Donors");
  Type(1, "lname", "Hopper");
  Type(1, "gender", "Female");
  Type(1, "maritalstatus", "Single");
  Type(1, "groups", "3");
  Type(1, "mailinglists", "4");
  Run("saveGifts()");
  ASSERT_TRUE(newDonor) << Run("byId('message').textContent");
  EXPECT_EQ(newDonor->values["LName"].ToString(), "Hopper");
  EXPECT_EQ(newDonor->values["Gender"].ToString(), "Female");
  EXPECT_EQ(newDonor->values["MaritalStatus"].ToString(), "Single");
  EXPECT_EQ(donorGroups, std::vector<std::int32_t>{3});
  EXPECT_EQ(mailingLists, std::vector<std::string>{"501:4"});
  EXPECT_TRUE(newGifts.empty());
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=0&donors=1");
}

// A whole row typed with Tab alone, each cell's editor opened by the Tab before it: every value
// is the row's and the donor is saved with each. A number typed into the Group list is none of its
// groups and is not taken. Shift+Tab goes back one cell.
TEST_F(SmartEntryStandardDesign, ARowTypedThroughTabKeepsEveryValue) {
  OpenDesign("Simple Donors");
  const std::pair<const char*, const char*> typed[] = {
      {"fname", "Grace"},     {"mname", "B."},          {"lname", "Hopper"},        {"companyname", "Navy"},
      {"gender", "Female"},   {"maritalstatus", "Single"}, {"phone", "555-0100"},   {"email", "g@example.org"},
      {"address1", "1 Main St"}, {"address2", "Suite 2"}, {"city", "Arlington"},     {"fkstate", "5"},
      {"zip", "22201"},       {"fkcountry", "2"},       {"groups", "99"},           {"mailinglists", "4"}};
  std::string values, keys;
  for (const auto& [key, value] : typed) {
    values += std::string(values.empty() ? "" : ", ") + "'" + value + "'";
    keys += std::string(keys.empty() ? "" : ",") + key;
  }
  // The last Tab is left to the browser, which takes the focus on out of the grid; the editor
  // commits as it loses it.
  EXPECT_EQ(Run("tTabThrough(1, 'fname', [" + values + "])"), keys + ",out");
  Run("document.activeElement.blur()");
  ASSERT_TRUE(WaitFor("tText(1, 'mailinglists') !== '' ? 'yes' : 'no'", "yes"));
  for (const auto& [key, value] : typed) {
    const std::string want = std::string(key) == "groups" ? "" : value;
    EXPECT_EQ(Run("String(entryRows(SE1.GridData)[0].cells['" + std::string(key) + "'] || '')"), want) << key;
  }
  EXPECT_EQ(Run("tText(1, 'fkstate')"), "CA");
  // Shift+Tab from Zip opens State; what it held stays.
  EXPECT_EQ(Run("tTabThrough(1, 'zip', [null], true)"), "zip,fkstate");
  EXPECT_EQ(Run("document.activeElement.value"), "5");
  Run("document.activeElement.blur()");
  Keep("smartentry-typed-through-tab.png");
  Run("saveGifts()");
  ASSERT_TRUE(newDonor) << Run("byId('message').textContent");
  const std::pair<const char*, const char*> donorWants[] = {
      {"FName", "Grace"},    {"MName", "B."},        {"LName", "Hopper"},      {"CompanyName", "Navy"},
      {"Gender", "Female"},  {"MaritalStatus", "Single"}, {"Phone", "555-0100"}, {"Email", "g@example.org"},
      {"Address1", "1 Main St"}, {"Address2", "Suite 2"}, {"City", "Arlington"}, {"State", "CA"},
      {"Zip", "22201"},      {"Country", "United States"}};
  for (const auto& [member, want] : donorWants) EXPECT_EQ(newDonor->values[member].ToDisplayString(), want) << member;
  ASSERT_TRUE(address);
  EXPECT_EQ(address->values["Zip"].ToString(), "22201");
  EXPECT_TRUE(donorGroups.empty());
  EXPECT_EQ(mailingLists, std::vector<std::string>{"501:4"});
}

// A donor is named for the lists whatever it was entered with: by its names, an organization by
// its company name, and a company given alone by that name.
TEST_F(SmartEntryStandardDesign, EachNewDonorGetsTheDisplayNameTheListsShow) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> typed;
    const char* display;
  };
  const Case cases[] = {
      {{{"fname", "Grace"}, {"lname", "Hopper"}}, "Hopper, Grace"},
      {{{"lname", "Hopper"}}, "Hopper"},
      {{{"profile", "1"}, {"companyname", "Navy Yard"}, {"lname", "Hopper"}}, "Navy Yard"},
      {{{"companyname", "Navy Yard"}}, "Navy Yard"},
  };
  std::vector<std::string> displays;
  designs->On("UpdateDonor", WithArgs([&](std::span<Variant>) {
    displays.push_back(newDonor->values["Display"].ToDisplayString());
    newDonor->Set("id", Variant(501));
    return Variant(true);
  }));
  OpenDesign("Simple Donors");
  for (std::size_t i = 1; i < std::size(cases); ++i) Run("addRow()");
  ASSERT_TRUE(WaitFor("String(tCell(" + std::to_string(std::size(cases)) + ", 'lname') !== null)", "true"));
  std::vector<std::string> want;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (const auto& [key, value] : cases[i].typed) Type(static_cast<int>(i + 1), key, value);
    want.push_back(cases[i].display);
  }
  Run("saveGifts()");
  EXPECT_EQ(displays, want) << Run("byId('message').textContent");
}

// A picked donor's fields are locked, so on the donors-only design its row holds nothing to save:
// the row and the summary say so, nothing is written and the page stays; a new donor in another
// row is saved, and the finish page counts donors.
TEST_F(SmartEntryStandardDesign, APickedDonorOnTheDonorsDesignHasNothingToSave) {
  OpenDesign("Simple Donors");
  ASSERT_EQ(Run("tFind(1)"), "ok");
  ASSERT_TRUE(WaitFor("tText(1, 'donorname').indexOf('Ada') >= 0 ? 'yes' : 'no'", "yes"));
  for (const char* action : {"validateEntry()", "saveGifts()"}) {
    SCOPED_TRACE(action);
    Run("byId('summary').textContent = ''");
    Run(action);
    EXPECT_EQ(Run("byId('summary').textContent"),
              "Nothing to save: the donors picked in the grid are already saved, and this SmartEntry page has no gift "
              "fields. Enter a new donor in a row without a picked donor.");
    EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Nothing to save", 5000)) << Run("tText(1, 'rowstatus')");
  }
  EXPECT_EQ(Run("rowHasNothingToSave(entryRows(SE1.GridData)[0]) ? 'yes' : 'no'"), "yes");
  Keep("smartentry-picked-donor-nothing-to-save.png");
  EXPECT_FALSE(newDonor);
  EXPECT_TRUE(designs->CallsOf("UpdateDonor").empty());
  EXPECT_TRUE(navigated.empty());

  Run("addRow()");
  ASSERT_TRUE(WaitFor("String(tCell(2, 'lname') !== null)", "true"));
  Type(2, "lname", "Hopper");
  Run("validateEntry()");
  EXPECT_EQ(Run("byId('summary').textContent"), "1 donor is ready to save.");
  Run("saveGifts()");
  ASSERT_TRUE(newDonor) << Run("byId('message').textContent");
  EXPECT_EQ(designs->CallsOf("UpdateDonor").size(), 1u);
  EXPECT_TRUE(newGifts.empty());
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=0&donors=1");
}

// Wrong rows of the standard design say what is wrong, and nothing is saved while one is.
TEST_F(SmartEntryStandardDesign, WrongRowsSayWhatIsWrongAndNothingIsSaved) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> typed;
    const char* problem;
  };
  const Case cases[] = {
      {{{"city", "Arlington"}, {"amount", "5"}}, "Enter the new donor's first name, last name or company name"},
      {{{"lname", "Hopper"}, {"amount", "abc"}}, "Enter an amount greater than zero"},
      // A thousands mark out of place makes no amount ("2,5" is not 25).
      {{{"lname", "Hopper"}, {"amount", "2,5"}}, "Enter an amount greater than zero"},
      {{{"lname", "Hopper"}, {"amount", "1,250.50"}}, ""},
      {{{"lname", "Hopper"}, {"amount", "5"}, {"receiptedamount", "9"}}, "Enter a receipted amount from zero up to the amount"},
      {{{"lname", "Hopper"}, {"amount", "5"}, {"checkDate", "2/30/2026"}}, "Enter the check date as month/day/year"},
      {{{"companyname", "Navy"}, {"amount", "5"}}, ""},
      // Without an amount the row saves only its donor, but a date that is no day is still refused.
      {{{"lname", "Hopper"}, {"donationdate", "2/29/2026"}}, "Enter the date of the gift as month/day/year"},
      {{{"lname", "Hopper"}, {"donationdate", "2/28/2026"}}, ""},
  };
  OpenDonorsAndDonations();
  for (std::size_t i = 1; i < std::size(cases); ++i) Run("addRow()");
  ASSERT_TRUE(WaitFor("String(tCell(" + std::to_string(std::size(cases)) + ", 'amount') !== null)", "true"));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    for (const auto& [key, value] : cases[i].typed)
      ASSERT_EQ(Run("tType(" + std::to_string(i + 1) + ", '" + key + "', '" + value + "')"), "ok");
  gtk::RunUntil([] { return false; }, 300);
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('summary').textContent"), "6 rows need attention before saving. Nothing was saved.");
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Run("rowProblem(entryRows(SE1.GridData)[" + std::to_string(i) + "])"), cases[i].problem) << i;
  // A list field's editor takes typed text too: a value none of its list's values is refused;
  // and the contact fields.
  const std::pair<const char*, const char*> typedCells[] = {
      {"fkstate: '22201'", "Choose a state from the list"},
      {"fkcountry: 'Canada'", "Choose a country from the list"},
      {"profile: '7'", "Choose a profile from the list"},
      {"fkcampaign: '9'", "Choose a campaign from the list"},
      {"fkstate: '5', fkcountry: '2', profile: '1', fkcampaign: '1'", ""},
      // A new donor's phone number, e-mail address and ZIP Code meet the rules of the donor's own
      // dialogs; outside the United States a postal code is any text.
      {"phone: '555-0100 x12', email: 'g@example.org', zip: '22201-1234', fkcountry: '2'", ""},
      {"phone: 'call me'", "The phone number may contain only digits, spaces and + ( ) - . /, with an extension after \"x\" or \"ext.\"."},
      {"email: 'g@@example.org'", "Enter an e-mail address such as name@example.org"},
      {"email: 'g@example'", "Enter an e-mail address such as name@example.org"},
      {"zip: '2220', fkcountry: '2'", "A ZIP Code in the United States has five digits (12345) or nine as ZIP+4 (12345-6789)."},
      {"zip: 'SW1A 1AA'", ""}};
  for (const auto& [cells, problem] : typedCells)
    EXPECT_EQ(Run(std::string("rowProblem({ key: 9, types: {}, cells: { lname: 'Hopper', amount: '5', donationdate: "
                              "'1/6/2026', fkfund: '1', fkpaymenttype: '3', ") + cells + " } })"),
              problem)
        << cells;
  EXPECT_FALSE(newDonor);
  EXPECT_TRUE(newGifts.empty());
  Keep("smartentry-new-donor-wrong-rows.png");
}

// A picked donor empties and locks the row's donor fields.
TEST_F(SmartEntryStandardDesign, APickedDonorEmptiesTheDonorFields) {
  OpenDonorsAndDonations();
  Type(1, "fname", "Grace");
  ASSERT_EQ(Run("tFind(1)"), "ok");
  ASSERT_TRUE(WaitFor("tText(1, 'donorname').indexOf('Ada') >= 0 ? 'yes' : 'no'", "yes"));
  EXPECT_EQ(Run("tText(1, 'fname')"), "");
  Type(1, "amount", "12");
  Run("saveGifts()");
  EXPECT_FALSE(newDonor);
  ASSERT_EQ(newGifts.size(), 1u) << Run("byId('message').textContent");
  EXPECT_EQ(newGifts[0]->values["DonorId"].ToInt32(), 42);
}

// A row of a new donor with a gift date but no amount saves the donor and no gift, and the page
// says so: its check and its finish page count gifts and donors apart. With a date that is no day
// the same row is refused and nothing is written.
TEST_F(SmartEntryStandardDesign, ARowWithoutAnAmountSavesItsDonorAndIsCountedAsADonor) {
  OpenDonorsAndDonations();
  Type(1, "fname", "Grace");
  Type(1, "lname", "Hopper");
  Type(1, "donationdate", "2/29/2026");
  Run("saveGifts()");
  EXPECT_EQ(Run("byId('summary').textContent"), "1 row needs attention before saving. Nothing was saved.");
  EXPECT_TRUE(WaitFor("tText(1, 'rowstatus')", "Error", 5000)) << Run("tText(1, 'rowstatus')");
  EXPECT_EQ(Run("rowProblem(entryRows(SE1.GridData)[0])"), "Enter the date of the gift as month/day/year");
  Keep("smartentry-no-amount-wrong-date.png");
  EXPECT_FALSE(newDonor);
  EXPECT_TRUE(navigated.empty());

  Type(1, "donationdate", "2/28/2026");
  Run("addRow()");
  ASSERT_TRUE(WaitFor("String(tCell(2, 'lname') !== null)", "true"));
  Type(2, "lname", "Lovelace");
  Type(2, "amount", "5");
  Run("validateEntry()");
  EXPECT_EQ(Run("byId('summary').textContent"), "1 gift and 2 donors are ready to save.");
  EXPECT_EQ(Run("tText(1, 'rowstatus') + ',' + tText(2, 'rowstatus')"), "Ready,Ready");
  Run("saveGifts()");
  EXPECT_EQ(designs->CallsOf("UpdateDonor").size(), 2u) << Run("byId('message').textContent");
  ASSERT_EQ(newGifts.size(), 1u);
  EXPECT_DOUBLE_EQ(newGifts[0]->values["DonationAmount"].ToDouble(), 5.0);
  ASSERT_FALSE(navigated.empty());
  EXPECT_EQ(navigated.back(), "quorvane://donor/manage-smartentry-finish?id=7&gifts=1&donors=2");
}

// The finish page says what was saved, gifts and donors counted apart.
TEST_F(SmartEntryPagesDesktop, TheFinishPageCountsGiftsAndDonorsApart) {
  const std::tuple<const char*, const char*, const char*, const char*, const char*> cases[] = {
      {"1", "0", "", "1 gift was saved.", ""},
      {"3", "0", "", "3 gifts were saved.", ""},
      {"0", "1", "", "1 donor was saved.", ""},
      {"1", "1", "", "1 gift and 1 donor were saved.", ""},
      {"2", "1", "Friday, first half", "2 gifts and 1 donor were saved.",
       "The entry saved for later as \"Friday, first half\" was removed with this save, so its rows cannot be saved "
       "a second time."},
  };
  for (const auto& [giftCount, donorCount, keptName, want, wantKept] : cases) {
    query["id"] = "7";
    query["gifts"] = giftCount;
    query["donors"] = donorCount;
    query["kept"] = keptName;
    Open("manage-smartentry-finish.htm");
    EXPECT_TRUE(WaitFor("byId('summary').textContent", want)) << Run("byId('summary').textContent");
    EXPECT_TRUE(WaitFor("byId('kept').textContent", wantKept, 3000)) << Run("byId('kept').textContent");
  }
}

}  // namespace
}  // namespace donors::module::testsmartentry
