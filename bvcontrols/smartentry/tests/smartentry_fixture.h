// The smart entry control's test fixture: the control on a fake page site, started with the
// theme's layout file and an application double (the list controls' `Host`) whose modules
// answer the value lists, the find-donor dialog and the donor lookup; a small field
// dictionary covering every kind of input, and a design to lay out.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bvcontrols/SmartEntry.h"
#include "com/safearray.h"
#include "fakes.h"
#include "testing/temp_dir.h"
#include "web/fake_control_site.h"
#include "xml/document.h"

namespace bvcontrols::test {

// Parses `text` and wraps the document as an object variant, the form in which a script would pass
// it. Text that does not parse is reported as a test failure with the parser's reason, but the
// test goes on.
inline Variant Doc(const std::string& text) {
  auto doc = com::MakeObject<xml::Document>();
  EXPECT_TRUE(doc->LoadXml(text)) << doc->LastError().reason;
  return Variant(com::ComPtr<com::IDispatch>(doc));
}

// Packs the fakes into an array of object variants, the shape in which the modules' list methods
// answer.
inline Variant List(std::vector<com::ComPtr<Fake>> items) {
  std::vector<Variant> v;
  for (auto& i : items) v.emplace_back(i);
  return Variant(com::SafeArray::FromVector(std::move(v)));
}

// Makes a record-like fake from name and value pairs, for instance a fund with Id, Name and
// Visible.
inline com::ComPtr<Fake> Item(std::vector<std::pair<std::string, Variant>> members) {
  auto f = MakeFake();
  for (auto& [k, v] : members) f->Set(k, v);
  return f;
}

// Every kind of field the designs use; ids as the database's designs name them.
constexpr const char* kDictionary = R"(<dictionary><fields>
  <field id="firstname" control="text" maxcharacters="50" group="donor">First Name</field>
  <field id="lastname" control="text" maxcharacters="50" group="donor">Last Name</field>
  <field id="amount" control="currency">Amount</field>
  <field id="giftdate" control="date">Date</field>
  <field id="quantity" control="number">Quantity</field>
  <field id="rate" control="double" maxcharacters="">Rate</field>
  <field id="fund" control="listdropdown" data="special" values="funds">Fund</field>
  <field id="paytype" control="listdropdown" data="special" values="paymenttypes">Payment Type</field>
  <field id="campaign" control="listdropdown" data="lookup" values="campaigns">Campaign</field>
  <field id="source" control="textdropdown" data="lookup" values="sources" maxcharacters="40">Source</field>
  <field id="size" control="listdropdown" data="list" values="1=Small;2=Large;">Size</field>
  <field id="receipt" control="checkbox">Receipt</field>
  <field id="fkreceiptgroup" control="listdropdown" data="special" values="groups">Receipt Group</field>
  <field id="groups" control="multiselect" valuesnode="groupsvalue" group="donor">Groups</field>
  <field id="note" control="text" maxcharacters="200">Note</field>
  <field id="remark" control="Text" maxcharacters="">Remark</field>
</fields></dictionary>)";

// Each test gets a new fixture with the control already started and given `kDictionary`, but with
// no layout yet. A test may still replace a fake's answers before it calls Layout, which is when
// the value lists are read.
class SmartEntryControlTest : public ::testing::Test {
 protected:
  // Initialize reads the theme and the application, so the layout file, CacheDir and modules are
  // put in place before the control is started.
  void SetUp() override {
    const auto themes = cache.path() / "UI/Themes/default";
    std::filesystem::create_directories(themes);
    // copy_file throws if the source file is not there, so a wrong BV_SMARTENTRY_THEMES path fails
    // here and not later inside the control.
    std::filesystem::copy_file(std::string(BV_SMARTENTRY_THEMES) + "/smartentry.sgl", themes / "smartentry.sgl");
    host.app->Set("CacheDir", Variant(cache.path().string()));
    donorModule = MakeFake();
    donations = MakeFake();
    dialogs = MakeFake();
    donorManage = MakeFake();
    dialog = MakeFake();
    host.modules->Set("donor", Variant(donorModule)).Set("Donation", Variant(donations));
    auto groupManage = MakeFake(), listManage = MakeFake(), accounting = MakeFake();
    donorModule->Set("Dialogs", Variant(dialogs)).Set("DonorManage", Variant(donorManage));
    donorModule->Set("GroupManage", Variant(groupManage)).Set("ListManage", Variant(listManage));
    donations->Set("Accounting", Variant(accounting));
    // Group 5 is hidden on purpose: a list built from these must read 0, 3, 7.
    groupManage->On("GetGroups", [](std::span<Variant>) {
      return List({Item({{"Id", Variant(3)}, {"Name", Variant("Board")}, {"Visible", Variant(true)}}),
                   Item({{"Id", Variant(5)}, {"Name", Variant("Old")}, {"Visible", Variant(false)}}),
                   Item({{"Id", Variant(7)}, {"Name", Variant("Volunteers")}, {"Visible", Variant(true)}})});
    });
    listManage->On("GetMailingLists", [](std::span<Variant>) {
      return List({Item({{"Id", Variant(4)}, {"NameWithEmailService", Variant("News (mail)")}})});
    });
    // Two of the four funds must not reach the list: 2 because it is hidden, and 1000 although it
    // is visible. What remains is 1 and 9.
    accounting->On("GetFunds", [](std::span<Variant>) {
      return List({Item({{"Id", Variant(1000)}, {"Name", Variant("Split")}, {"Visible", Variant(true)}}),
                   Item({{"Id", Variant(1)}, {"Name", Variant("General")}, {"Visible", Variant(true)}}),
                   Item({{"Id", Variant(2)}, {"Name", Variant("Hidden")}, {"Visible", Variant(false)}}),
                   Item({{"Id", Variant(9)}, {"Name", Variant("Building")}, {"Visible", Variant(true)}})});
    });
    // Answers by list key, and an unknown key throws. The text of that exception is what the 1717
    // test expects to find at the end of the layout error.
    host.provderModule->On("Codes", [](std::span<Variant> a) {
      const std::string key = a[0].ToString();
      if (key == "campaigns" || key == "honorarium")
        return List({Item({{"Id", Variant(11)}, {"value", Variant("Spring")}}), Item({{"Id", Variant(12)}, {"value", Variant("Fall")}})});
      if (key == "sources") return List({Item({{"Id", Variant(1)}, {"value", Variant("Web")}})});
      throw com::ComError(com::HResultFromErrorNumber(9), "GetList", "List key '" + key + "' was not found.");
    });
    // Gives the same three rows whatever the query, so a test that cares about the query has to
    // check the recorded call.
    host.document->On("GetDataSet", [](std::span<Variant>) {
      return Rows({"id", "value", "visible"},
                  {{Variant(1), Variant("Cash"), Variant(true)}, {Variant(2), Variant("Old"), Variant(false)}, {Variant(3), Variant("Check"), Variant(true)}});
    });
    dialogs->On("NewDialog", [this](std::span<Variant>) { return Variant(dialog); });
    // `pickDonor` is read when the dialog is opened, not here, so a test can set it to false after
    // SetUp to play a user who cancels.
    dialog->On("Create", [this](std::span<Variant>) { return Variant(pickDonor); });
    dialog->Set("DonorId", Variant(42)).Set("DonorName", Variant("Ada Lovelace"));
    // A non-empty `donorError` makes the lookup fail with that text. Otherwise the donor wants
    // receipts and has receipt group 3, which is "Board" in GetGroups.
    donorManage->On("GetDonor", [this](std::span<Variant>) {
      if (!donorError.empty()) throw com::ComError(com::E_FAIL, "GetDonor", donorError);
      return Variant(Item({{"ReceiptGifts", Variant(true)}, {"FKdefaultReceiptGroup", Variant(3)}}));
    });
    control = com::MakeObject<SmartEntry>();
    site = std::make_shared<web::FakeControlSite>();
    // The site is attached before Initialize and records the events the control raises, which
    // Events reads back.
    site->Load(*control, "SE1");
    control->Initialize(host.App());
    control->SetFieldDictionary(Doc(kDictionary));
  }

  // Lays out a design of `fields` ("<field id=... />" texts).
  void Layout(const std::string& fields, bool lastColumn = false) {
    // Both steps are needed: SetDefinition hands over the design, and LoadDefinition builds the
    // columns from it.
    control->SetDefinition(Doc("<smartentry><fields>" + fields + "</fields></smartentry>"));
    control->LoadDefinition(Variant(lastColumn));
  }
  // Hidden columns are included, so "donorid" is the first key of any finished layout.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < control->GridModel().ColumnCount(); ++i) keys.push_back(control->GridModel().ColumnAt(i).key);
    return keys;
  }
  // The key must belong to a column that exists, because the result of FindColumn is dereferenced
  // directly. The reference points into the grid's own model.
  grid::Column& Column(const std::string& key) { return *control->GridModel().FindColumn(key); }
  // Joins value and display with "=", so the blank choice, value 0 with no text, reads "0=".
  std::vector<std::string> Items(const std::string& key) {
    std::vector<std::string> out;
    for (const auto& i : Column(key).values.Items()) out.push_back(i.value.ToDisplayString() + "=" + i.display.ToDisplayString());
    return out;
  }
  // Picks the events called `name` from the site's record, in the order they were recorded, each
  // as one text of its arguments.
  std::vector<std::string> Events(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : site->events)
      if (e.name == name) out.push_back(ArgsText(e.args));
    return out;
  }
  std::string Text(std::int32_t row, const std::string& column) { return control->Cell(row, column).ToDisplayString(); }

  // Declared first and so destroyed last: the folder with the theme file outlasts the host and the
  // control that use it.
  testing_support::TempDir cache;
  Host host;
  com::ComPtr<Fake> donorModule, donations, dialogs, donorManage, dialog;
  // Together with `donorError` this steers the donor fakes. As set here, the dialog ends with a
  // choice and the lookup succeeds.
  bool pickDonor = true;
  std::string donorError;
  com::ComPtr<SmartEntry> control;
  std::shared_ptr<web::FakeControlSite> site;
};

}  // namespace bvcontrols::test
