// The registries: secure collections with ItemByKey, types and links, widgets, reports,
// mailings, details pages and the donor registry's members, and the records' defaults.
#include <gtest/gtest.h>

#include <functional>
#include <vector>


#include "bvsdk/DetailsPages.h"
#include "bvsdk/Mailings.h"
#include "bvsdk/Reports.h"
#include "bvsdk/SecureCollection.h"
#include "bvsdk/Sievra.h"
#include "bvsdk/Widgets.h"
#include "com/collection.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "sdk_fixture.h"
#include "testing/slot_order.h"

namespace {

using sdk_test::SdkTest;

// Turns an expected failure into a number that can be compared: 0 when the call raises nothing,
// otherwise the number of the ComError. An exception of another type is not caught and fails the
// test.
std::int32_t NumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const com::ComError& e) {
    return e.number();
  }
  return 0;
}

// Follows one collection through adding, lookup, refusal and clearing. The types variant is
// fetched once and kept, so the later counts also show that the registry goes on using the same
// collection.
TEST_F(SdkTest, TypesAreFoundWithoutRegardToCaseAndDuplicatesRefused) {
  auto sievra = com::MakeObject<bvsdk::Sievra>();
  const com::Variant types = com::Get(sievra, "Types");
  EXPECT_EQ(types.RawDispatch(), com::Get(sievra, "Types").RawDispatch());
  for (const char* key : {"donors", "donations"}) {
    const com::Variant type = com::Call(sievra, "GetNewSmartListType");
    com::Put(type, "Key", key);
    // The user of the fixture holds this right, so both types pass the filter. Without the right
    // the count below would be 0 and no error would say why.
    com::Put(type, "Operation", "smartlist/view");
    com::Call(types, "Add", type, com::Get(type, "Key"));
  }
  EXPECT_EQ(com::Get(types, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Get(types, "Item", "DONORS"), "Key").ToString(), "donors");
  // An argument given to the Types property is passed on to the collection's item lookup, so this
  // reads the same entry as Item does.
  EXPECT_EQ(com::Get(com::Get(sievra, "Types", "Donors"), "Key").ToString(), "donors");  // Types("Donors")
  EXPECT_EQ(com::Get(com::Call(types, "ItemByKey", "Donations"), "Key").ToString(), "donations");
  EXPECT_TRUE(com::Call(types, "ItemByKey", "grants").IsEmpty());
  // The two lookups differ on a missing key: Item raises error 5, while ItemByKey above returns
  // Empty. Code that only wants to know whether a type exists should use ItemByKey.
  EXPECT_EQ(NumberOf([&] { com::Get(types, "Item", "grants"); }), 5);
  // "Donors" collides with the "donors" already there and raises 457. The new type names no
  // operation, so the rights filter does not drop it before the duplicate is noticed.
  EXPECT_EQ(NumberOf([&] { com::Call(types, "Add", com::Call(sievra, "GetNewSmartListType"), "Donors"); }), 457);
  // A type whose operation the user may not perform is left out without an error.
  const com::Variant hidden = com::Call(sievra, "GetNewSmartListType");
  com::Put(hidden, "Operation", "smartlist/secret");
  // The 0 means that nothing was raised although nothing was added. A caller can't learn of the
  // refusal from Add itself, only from the count or a lookup.
  EXPECT_EQ(NumberOf([&] { com::Call(types, "Add", hidden, "secret"); }), 0);
  EXPECT_EQ(com::Get(types, "Count").ToInt32(), 2);
  // Sign-out empties the registry; on an empty one it does nothing.
  sievra->ClearTypes();
  // Read through the reference taken before the clearing: the collection is emptied in place and
  // not replaced, so callers that hold it see the change.
  EXPECT_EQ(com::Get(types, "Count").ToInt32(), 0);
  sievra->ClearTypes();
  EXPECT_EQ(com::Get(types, "Count").ToInt32(), 0);
}

// The order matters to listeners: types are added on the first event, so a listener of the second
// finds them there to modify.
TEST_F(SdkTest, LoadTypesFiresTheTwoEventsInOrder) {
  auto sievra = com::MakeObject<bvsdk::Sievra>();
  sievra->LoadTypes();
  EXPECT_EQ(loader->fired, (std::vector<std::string>{"smartlist-loadtypes", "smartlist-modifytypes"}));
}

TEST_F(SdkTest, RecordsStartWithTheirDefaults) {
  auto sievra = com::MakeObject<bvsdk::Sievra>();
  auto widgets = com::MakeObject<bvsdk::Widgets>();
  auto update = com::MakeObject<bvsdk::SmartListUpdate>();
  auto reports = com::MakeObject<bvsdk::Reports>();
  // The record is held by value, since the rows below create their objects on the spot and nothing
  // else keeps them alive.
  struct Case {
    com::Variant record;
    const char* member;
    com::Variant expected;
  } cases[] = {
      {com::Call(sievra, "GetNewLink"), "Language", com::Variant("vbscript")},
      {com::Call(sievra, "GetNewLink"), "Script", com::Variant("")},
      {com::Call(sievra, "GetNewColumn"), "Width", com::Variant(100)},
      {com::Call(sievra, "GetNewColumn"), "Visible", com::Variant(true)},
      {com::Call(sievra, "GetNewColumn"), "DataType", com::Variant(0)},
      {com::Call(sievra, "GetNewColumn"), "Reserved", com::Variant()},
      {com::Call(sievra, "GetNewTab"), "DeferredContent", com::Variant(false)},
      {com::Call(sievra, "GetNewSmartListType"), "HasSchema", com::Variant(false)},
      {com::Call(widgets, "GetNewWidget", "w"), "Style", com::Variant(7)},
      {com::Call(widgets, "GetNewWidget", "w"), "ColumnSpan", com::Variant(std::int16_t{0})},
      {com::Call(widgets, "GetNewWidget", ""), "Key", com::Variant("")},
      {com::Call(com::MakeObject<bvsdk::HomePage>(), "GetNewReminder"), "Language", com::Variant("vbscript")},
      {com::Call(com::MakeObject<bvsdk::Settings>(), "GetNewCategory"), "Language", com::Variant("vbscript")},
      {com::Call(update, "GetNewSmartListUpdateOption"), "Language", com::Variant("vbscript")},
      {com::Call(reports, "GetNewReport"), "Language", com::Variant("vbscript")},
      {com::Call(reports, "GetNewReport"), "Path", com::Variant("")},
  };
  for (auto& c : cases) {
    const com::Variant got = com::Get(c.record, c.member);
    // The type is compared first because the text can't show it: ColumnSpan is a 16-bit 0, whereas
    // DataType is a 32-bit 0.
    EXPECT_EQ(got.vt(), c.expected.vt()) << c.member;
    EXPECT_EQ(got.ToDisplayString(), c.expected.ToDisplayString()) << c.member;
  }
  // Two links are two objects.
  EXPECT_NE(com::Call(sievra, "GetNewLink").RawDispatch(), com::Call(sievra, "GetNewLink").RawDispatch());
}

// A put converts the value to the property's own type or raises an error, so a reader can rely on
// the type it finds whatever a module assigned.
TEST_F(SdkTest, RecordPropertiesConvertWhatTheyAreGiven) {
  auto sievra = com::MakeObject<bvsdk::Sievra>();
  const com::Variant type = com::Call(sievra, "GetNewSmartListType");
  com::Put(type, "Name", 5);
  EXPECT_EQ(com::Get(type, "Name").vt(), com::VT_BSTR);
  EXPECT_EQ(com::Get(type, "Name").ToString(), "5");
  // Null has no text to convert to, so the put raises 94, invalid use of Null. A caller copying
  // from a database column has to deal with Null first.
  EXPECT_EQ(NumberOf([&] { com::Put(type, "Name", com::Variant::Null()); }), 94);
  EXPECT_THROW(com::Put(type, "Types", 1), com::ComError);  // no such member
  const com::Variant column = com::Call(sievra, "GetNewColumn");
  // Text that is not a number can't become a width, hence 13, type mismatch.
  EXPECT_EQ(NumberOf([&] { com::Put(column, "Width", "wide"); }), 13);
  // A read-only collection cannot be replaced.
  EXPECT_THROW(com::PutRef(type, "PreviewTabs", com::Call(sievra, "GetNewTab")), com::ComError);
}

// The right is looked up on each IsAllowed call and not stored in the column: the same object
// answers false, then true once the right has been granted.
TEST_F(SdkTest, ColumnRights) {
  auto sievra = com::MakeObject<bvsdk::Sievra>();
  app->security->allowed.clear();  // a user with no rights
  const com::Variant column = com::Call(sievra, "GetNewColumn");
  // No operation has been set yet, and a column without one is allowed even to a user who has no
  // rights at all.
  EXPECT_TRUE(com::Call(column, "IsAllowed").ToBool());
  com::Put(column, "Operation", "smartlist/view");
  EXPECT_FALSE(com::Call(column, "IsAllowed").ToBool());
  app->security->allowed.insert("smartlist/view");
  EXPECT_TRUE(com::Call(column, "IsAllowed").ToBool());
}

TEST_F(SdkTest, WidgetsAfterSignInAndSignOut) {
  auto widgets = com::MakeObject<bvsdk::Widgets>();
  // The listener plays a module that registers its widget while widgets-load is being fired. It
  // hears other events as well, so it returns on those.
  loader->listener = [&](const std::string& key) {
    if (key != "widgets-load") return;
    const com::Variant mine = com::Call(widgets, "GetNewWidget", "gifts-recent");
    com::Call(com::Get(widgets, "Widgets"), "Add", mine, "gifts-recent");
  };
  // The second round shows that sign-in works again after a sign-out. Both keys are reused, which
  // would fail as duplicates if ClearWidgets had left anything behind.
  for (int round = 0; round < 2; ++round) {
    widgets->LoadDefaultWidgets();
    const com::Variant list = com::Get(widgets, "Widgets");
    ASSERT_EQ(com::Get(list, "Count").ToInt32(), 2);
    // The SDK's own widget is added before the event is fired, so it takes position 1 and what the
    // listeners add follows from position 2.
    const com::Variant first = com::Get(list, "Item", 1);
    EXPECT_EQ(com::Get(first, "Key").ToString(), "benivo-reminders");
    EXPECT_EQ(com::Get(first, "Title").ToString(), "Reminders");
    EXPECT_EQ(com::Get(first, "ColumnSpan").ToInt32(), 1);
    EXPECT_EQ(com::Get(first, "Style").ToInt32(), 7);
    EXPECT_FALSE(com::Get(first, "DeferredContent").ToBool());
    EXPECT_EQ(com::Get(com::Get(list, "Item", 2), "Key").ToString(), "gifts-recent");
    widgets->ClearWidgets();
    // The list was fetched before the clearing, so a count of 0 means that the collection was
    // emptied and not exchanged for a new one.
    EXPECT_EQ(com::Get(list, "Count").ToInt32(), 0);
  }
  // A registration that fails ends the step before the event.
  loader->fired.clear();
  // This call succeeds and fires widgets-load once. The next finds the reminders widget still
  // registered, throws at that point and never reaches the event, so the number of fired events
  // stays at 1.
  widgets->LoadDefaultWidgets();
  EXPECT_THROW(widgets->LoadDefaultWidgets(), com::ComError);
  EXPECT_EQ(loader->fired.size(), 1u);
}

// An empty string passed as key is a real key and not the same as leaving the key out: it is taken
// once, and a second add under it is refused like any other duplicate.
TEST_F(SdkTest, AWidgetWithAnEmptyKeyIsAddedOnce) {
  auto widgets = com::MakeObject<bvsdk::Widgets>();
  const com::Variant widget = com::Call(widgets, "GetNewWidget", "");
  EXPECT_EQ(com::Get(widget, "Key").ToString(), "");
  const com::Variant list = com::Get(widgets, "Widgets");
  com::Call(list, "Add", widget, "");
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 1);
  try {
    com::Call(list, "Add", com::Call(widgets, "GetNewWidget", ""), "");
    // Reached only when the add raises nothing. Without this line the test would pass even if the
    // duplicate were accepted.
    ADD_FAILURE() << "a second widget under the empty key was added";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 457);
  }
  // The refused add must leave the collection as it was, with the first widget still in it.
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 1);
}

// The arguments stand for report name, path, source value, source type, source page, key, shared
// view, caption and second caption, in that order. The name is written even when empty, while the
// others appear only if they have text: with 7 in sixth place and the rest blank, the address ends
// in "report-name=&key=7".
TEST_F(SdkTest, ReportAddresses) {
  auto reports = com::MakeObject<bvsdk::Reports>();
  // The rows differ in length, as trailing arguments may be left out. A blank before a later
  // argument has to be spelled out to hold its place.
  struct Case {
    std::vector<com::Variant> args;
    const char* url;
  } cases[] = {
      {{com::Variant("donor-list")}, "quorvane://reports/report-show?report-name=donor-list"},
      {{com::Variant("")}, "quorvane://reports/report-show?report-name="},
      // A Null (a record's empty column) has no text: no parameter, and no error.
      {{com::Variant::Null(), com::Variant::Null(), com::Variant(""), com::Variant(""), com::Variant(""), com::Variant(7),
        com::Variant(""), com::Variant::Null()},
       "quorvane://reports/report-show?report-name=&key=7"},
      {{com::Variant("r"), com::Variant(""), com::Variant(""), com::Variant(""), com::Variant(""), com::Variant(12),
        com::Variant(""), com::Variant("Top donors")},
       "quorvane://reports/report-show?report-name=r&key=12&caption=Top%20donors"},
      // A value cannot add or end a parameter; text beyond ASCII is left as it is.
      {{com::Variant("a&b"), com::Variant(""), com::Variant("1=1"), com::Variant(""), com::Variant(""),
        com::Variant(""), com::Variant(""), com::Variant("Q&A #1 100% + Café")},
       "quorvane://reports/report-show?report-name=a%26b&sourcevalue=1%3D1&caption=Q%26A%20%231%20100%25%20%2B%20Café"},
      {{com::Variant("r"), com::Variant("p.rpt"), com::Variant(3), com::Variant("donor"), com::Variant("list"),
        com::Variant(""), com::Variant(true), com::Variant("a"), com::Variant("b")},
       "quorvane://reports/report-show?report-name=r&report-path=p.rpt&sourcevalue=3&sourcetype=donor"
       "&sourcepage=list&sharedview=True&caption=a&caption2=b"},
  };
  for (auto& c : cases) {
    // The call takes a span of variants it could write to, so it gets a copy and the table stays
    // as written.
    std::vector<com::Variant> argv = c.args;
    // Invoked by name with a span because the number of arguments changes from row to row and is
    // known only at run time.
    const com::Variant url = com::InvokeByName(reports.get(), "GetReportTaskString",
                                               com::DISPATCH_METHOD, std::span<com::Variant>(argv));
    // The escaping row traced: in "Q&A #1 100% + Café" the & becomes %26, a space %20, # %23, %
    // %25 and + %2B, while é passes through unchanged.
    EXPECT_EQ(url.ToString(), c.url);
  }
}

TEST_F(SdkTest, ReportListFiles) {
  auto reports = com::MakeObject<bvsdk::Reports>();
  const std::string file = sdk_test::Fixture("reports.xml");
  // The same file is loaded three times in all, with both values of the flag. The counts below are
  // still those of a single load, so loading again must not repeat categories or reports.
  for (int i = 0; i < 2; ++i) reports->LoadReportsFromXml(file, true);
  reports->LoadReportsFromXml(file, false);
  const com::Variant categories = com::Call(reports, "Categories");
  ASSERT_EQ(com::Get(categories, "Count").ToInt32(), 2);
  const com::Variant donors = com::Get(categories, "Item", "donors");
  EXPECT_EQ(com::Get(donors, "Name").ToString(), "Donors");
  EXPECT_EQ(com::Get(donors, "Description").ToString(), "Donor reports");
  // A category without a description reads as an empty string, so callers need no test for a
  // missing value.
  EXPECT_EQ(com::Get(com::Get(categories, "Item", "gifts"), "Description").ToString(), "");
  // The empty category, the unknown one and the secret report are left out; the rest load.
  const com::Variant donorReports = com::Get(donors, "Reports");
  ASSERT_EQ(com::Get(donorReports, "Count").ToInt32(), 1);
  const com::Variant list = com::Get(donorReports, "Item", 1);
  EXPECT_EQ(com::Get(list, "Key").ToString(), "donor-list");
  // The [module] prefix is still in the stored path: loading does not turn it into a folder, so
  // whoever opens the report has to.
  EXPECT_EQ(com::Get(list, "Path").ToString(), "[module]/donor-list.rpt");
  EXPECT_EQ(com::Get(list, "Script").ToString(), "");
  const com::Variant giftReports = com::Get(com::Get(categories, "Item", "gifts"), "Reports");
  ASSERT_EQ(com::Get(giftReports, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Get(giftReports, "Item", "gift-list"), "IconImage").ToString(), "gift.png");
  // Entries that are left out are passed over silently. Nothing reaches the shell's error list,
  // which is kept for files that can't be loaded.
  EXPECT_TRUE(app->shell->errors.empty());
}

// A category that cannot take reports (a module registered an object without Reports) costs
// only its own reports: the load raises nothing and the other categories get theirs.
TEST_F(SdkTest, AReportWhoseCategoryCannotTakeItIsSkippedAndTheRestLoad) {
  auto reports = com::MakeObject<bvsdk::Reports>();
  const com::Variant categories = com::Call(reports, "Categories");
  // A bare collection stands under the key "donors" and has no Reports member, so adding the donor
  // reports to it fails. The failure must stay within that one entry.
  com::Call(categories, "Add", com::Variant(com::MakeObject<com::Collection>()), "donors");
  const com::Variant gifts = com::Call(reports, "GetNewCategory");
  com::Put(gifts, "Key", "gifts");
  // The category is registered before the load and its own reference is read afterwards, which
  // shows that the loader fills the category already present under a key and does not put a new
  // one in its place.
  com::Call(categories, "Add", gifts, "gifts");
  EXPECT_NO_THROW(reports->LoadReportsFromXml(sdk_test::Fixture("reports.xml"), false));
  const com::Variant giftReports = com::Get(gifts, "Reports");
  ASSERT_EQ(com::Get(giftReports, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Get(giftReports, "Item", 1), "Key").ToString(), "gift-list");
  EXPECT_TRUE(app->shell->errors.empty());
}

// A file that does not parse raises nothing to the caller. It leads to one message in the shell,
// and the registry stays without categories.
TEST_F(SdkTest, AReportListThatDoesNotParseIsReportedOnce) {
  auto reports = com::MakeObject<bvsdk::Reports>();
  app->shell->pageHandlesStop = true;
  const std::string file = sdk_test::Fixture("broken.xml");
  reports->LoadReportsFromXml(file, true);
  ASSERT_EQ(app->shell->errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // parser's own reason follows the prefix and is left unchecked, as its wording is not the SDK's
  // to fix.
  EXPECT_EQ(app->shell->errors[0].message.rfind("Could not load reports from file '" + file + "', ", 0), 0u);
  EXPECT_EQ(app->shell->errors[0].message.back(), '.');
  EXPECT_EQ(com::Get(com::Call(reports, "Categories"), "Count").ToInt32(), 0);
}

// Covers the mailing registrations: entries are keyed by id without regard to case, and adding one
// again updates it. That is how a module changes its own entries, since the removal calls take
// nothing away.
TEST_F(SdkTest, MailingRegistrations) {
  auto mailings = com::MakeObject<bvsdk::Mailings>();
  const com::Variant info = com::Call(mailings, "Info");
  EXPECT_EQ(info.RawDispatch(), com::Call(mailings, "Info").RawDispatch());
  com::Call(info, "AddQuery", "gifts", "g.total", "LEFT JOIN g");
  // Same id as the call above, so the entry is overwritten and the count stays at 1. The last two
  // arguments are optional, and the line above leaves them out.
  com::Call(info, "AddQuery", "gifts", "g.total, g.last", "LEFT JOIN g", "Gifts", 3);
  EXPECT_EQ(com::Get(info, "QueryCount").ToInt32(), 1);
  // Items gathers what the enumeration yields, so index 0 is the first query even though the
  // object offers its entries through enumeration.
  const com::Variant query = com::Get(com::Items(info).at(0), "SelectString");
  EXPECT_EQ(query.ToString(), "g.total, g.last");
  const com::Variant types = com::Get(com::Items(info).at(0), "MailingTypes");
  EXPECT_TRUE(types.IsString()) << "the number 3 is kept as its text";
  EXPECT_EQ(types.ToString(), "3");
  // The same id in other letters replaces the entry and takes the id as now given.
  com::Call(info, "AddQuery", "GIFTS", "g.total", "LEFT JOIN g");
  EXPECT_EQ(com::Get(info, "QueryCount").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Items(info).at(0), "Id").ToString(), "GIFTS");
  // The queries are enumerated through the member NewEnum alone.
  EXPECT_EQ(com::DispIdOf(info.RawDispatch(), "NewEnum"), com::DISPID_NEWENUM);
  EXPECT_THROW(com::DispIdOf(info.RawDispatch(), "_NewEnum"), com::ComError);

  // Leaves out the mailing types, which then read as "-1" below. The field type 1 marks an entry
  // made by a mapping, as against the 2 that a lookup sets.
  com::Call(info, "AddFieldMapping", "total", "g.total", true);
  const com::Variant fields = com::Get(info, "FieldMappings");
  const com::Variant total = com::Get(fields, "Item", "total");
  EXPECT_EQ(com::Get(total, "FormatCurrency").ToString(), "True");
  EXPECT_EQ(com::Get(total, "FieldType").ToInt32(), 1);
  EXPECT_EQ(com::Get(total, "MailingTypes").ToString(), "-1");
  // "Total" finds the entry made as "total" and changes that very object, so the reference taken
  // earlier shows the new id and type. FormatCurrency is still "True" because a lookup does not
  // touch what it has no argument for.
  com::Call(info, "AddFieldLookup", "Total", "gifts", "<format/>");
  EXPECT_EQ(com::Get(fields, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(total, "Id").ToString(), "Total");
  EXPECT_EQ(com::Get(total, "FieldType").ToInt32(), 2);
  EXPECT_EQ(com::Get(total, "FormatCurrency").ToString(), "True");
  // FormatCurrency is read as text but not every text may be put into it: "maybe" has no Boolean
  // meaning and raises 13.
  EXPECT_EQ(NumberOf([&] { com::Put(total, "FormatCurrency", "maybe"); }), 13);

  // An entry a caller put into the fields has the members it knows set by name; the others
  // are passed over.
  const com::Variant foreign = com::Variant(com::MakeObject<bvsdk::MailingQuery>());
  com::Put(foreign, "Id", "gift");
  com::Call(fields, "Add", foreign, "gift");
  // "Gift" matches the foreign entry under "gift", so no new field is made. The object takes the
  // id and the mailing types, 3 becoming "3", and the count remains 2.
  com::Call(info, "AddFieldMapping", "Gift", "g.amount", true, 3);
  EXPECT_EQ(com::Get(foreign, "Id").ToString(), "Gift");
  EXPECT_EQ(com::Get(foreign, "MailingTypes").ToString(), "3");
  EXPECT_EQ(com::Get(fields, "Count").ToInt32(), 2);
  // Remove on the field collection itself does remove, unlike Remove on the info object below.
  // This leaves the one field that the later counts expect.
  com::Call(fields, "Remove", "gift");

  // The removals leave every entry in place: a module replaces its own entries by id.
  com::Call(info, "AddQuery", "grants", "x", "y");
  // Each removal runs as its own closure and is followed by the same two checks: two queries,
  // "GIFTS" and "grants", and one field, "Total". A call that started to remove something would
  // fail in its own round.
  for (const auto& call : std::vector<std::function<void()>>{[&] { com::Call(info, "Remove", "gifts"); },
                                                             [&] { com::Call(info, "Remove", "total"); },
                                                             [&] { com::Call(info, "RemoveAll"); },
                                                             [&] { com::Call(info, "Reset"); }}) {
    call();
    EXPECT_EQ(com::Get(info, "QueryCount").ToInt32(), 2);
    EXPECT_EQ(com::Get(fields, "Count").ToInt32(), 1);
  }

  const com::Variant schema = com::Call(mailings, "FieldSchema");
  com::Call(schema, "Init");
  com::Call(com::Get(schema, "Doms"), "Add", com::Variant(com::MakeObject<xml::Document>()));
  // Calling Init again empties Doms, here of the one document just added, so a schema can be
  // prepared afresh without making a new object.
  com::Call(schema, "Init");
  EXPECT_EQ(com::Get(com::Get(schema, "Doms"), "Count").ToInt32(), 0);
}

// Builds a donor page from tabs, sections and rows and then resets it with Init. A page is one
// lasting object per registry member, so what modules add stays on it until Init runs.
TEST_F(SdkTest, DetailsPages) {
  auto donors = com::MakeObject<bvsdk::Donors>();
  const com::Variant page = com::Call(donors, "DetailsPage");
  EXPECT_EQ(page.RawDispatch(), com::Call(donors, "DetailsPage").RawDispatch());
  EXPECT_NE(page.RawDispatch(), com::Call(donors, "DetailsDonationPage").RawDispatch());
  // Before Init the page has no record, and Donor reads as Nothing. Code that runs this early has
  // to test for that.
  EXPECT_TRUE(com::Get(page, "Donor").IsNothing());
  for (const char* key : {"summary", "detail", "relationship"}) {
    const com::Variant tab = com::Call(page, "GetNewTab");
    com::Put(tab, "Key", key);
    com::Call(com::Get(page, "Tabs"), "Add", tab, key);
  }
  const com::Variant tab = com::Get(com::Get(page, "Tabs"), "Item", "detail");
  const com::Variant sections = com::Get(tab, "Sections");
  EXPECT_EQ(com::Get(sections, "Count").ToInt32(), 0);
  const com::Variant section = com::Call(page, "GetNewSection");
  for (const char* name : {"First", "Second", "Third"}) {
    const com::Variant row = com::Call(page, "GetNewSectionRow");
    com::Put(row, "Name", name);
    // Rows are added without a key, so their order of adding is all that places them. The
    // enumeration below must yield them in that order.
    com::Call(com::Get(section, "Rows"), "Add", row);
  }
  com::Call(sections, "Add", section);
  std::string order;
  com::ForEach(com::Get(section, "Rows"), [&](const com::Variant& row) { order += com::Get(row, "Name").ToString(); });
  EXPECT_EQ(order, "FirstSecondThird");
  // A tab's sections may be replaced by reference; a non-object is refused.
  const com::Variant replacement = com::Get(com::Call(page, "GetNewSection"), "Rows");
  // Any object can be stored here: the replacement is really the rows collection of another
  // section, and it is kept by reference, as the pointer check shows.
  com::PutRef(tab, "Sections", replacement);
  EXPECT_EQ(com::Get(tab, "Sections").RawDispatch(), replacement.RawDispatch());
  // The number 3 is no object, so the put by reference raises 424, object required.
  EXPECT_EQ(NumberOf([&] { com::PutRef(tab, "Sections", 3); }), 424);

  com::Variant record(com::MakeObject<bvsdk::ClassExtension>());
  // The record is handed over by reference, as a script caller would pass its variable. Init
  // empties the tabs added so far and makes DetailObject and Donor two names for the same record,
  // so tabs have to be added after it.
  com::Call(page, "Init", com::Ref(record));
  EXPECT_EQ(com::Get(com::Get(page, "Tabs"), "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(page, "DetailObject").RawDispatch(), record.RawDispatch());
  EXPECT_EQ(com::Get(page, "Donor").RawDispatch(), record.RawDispatch());
  // A tab the user may not open is left out without a word; a second tab under a key fails.
  const com::Variant tabs = com::Get(page, "Tabs");
  const com::Variant secret = com::Call(page, "GetNewTab");
  com::Put(secret, "Operation", "donor/secret");
  EXPECT_EQ(NumberOf([&] { com::Call(tabs, "Add", secret, "secret"); }), 0);
  EXPECT_EQ(com::Get(tabs, "Count").ToInt32(), 0);
  // This tab names no operation, so it passes the rights filter. That matters for the next line,
  // where 457 can then only come from the key being taken.
  com::Call(tabs, "Add", com::Call(page, "GetNewTab"), "summary");
  EXPECT_EQ(NumberOf([&] { com::Call(tabs, "Add", com::Call(page, "GetNewTab"), "summary"); }), 457);
  EXPECT_EQ(com::Get(tabs, "Count").ToInt32(), 1);

  auto donations = com::MakeObject<bvsdk::Donations>();
  // The two pages of the donations registry are separate objects, so tabs added to one do not show
  // up on the other. Links, on the next line, is one object however often it is asked for.
  EXPECT_NE(com::Call(donations, "DetailsPage").RawDispatch(), com::Call(donations, "PledgeDetailsPage").RawDispatch());
  EXPECT_EQ(com::Call(donations, "Links").RawDispatch(), com::Call(donations, "Links").RawDispatch());
}

// The donor registry has the seven members of its interface and no others: the summary
// operations some callers ask for (AddDonorSection, SetDonorSection, ResetSummary) are not
// among them, so such a call fails as an unknown name.
TEST_F(SdkTest, TheDonorRegistryHasOnlyItsSevenMembers) {
  auto donors = com::MakeObject<bvsdk::Donors>();
  // The list has to name the members of the donor registry exactly. Whoever adds or renames one
  // must change it here as well.
  testing_support::ExpectOnlyMembers(
      donors->Table(),
      "DetailsPage GetNewLink Links GetNewExtension DonorExtensions GetNewDonorDeleteEventData DetailsDonationPage");
  for (const char* name : {"AddDonorSection", "SetDonorSection", "ResetSummary"}) {
    // Names the operation in any failure message, as the two checks below would otherwise not say
    // which of the three names they were on.
    SCOPED_TRACE(name);
    // A caller can ask beforehand whether a member exists and get false without an error. Calling
    // the name outright raises a ComError, so callers that want these operations must test first
    // or catch it.
    EXPECT_FALSE(com::HasMember(com::Variant(donors), name));
    EXPECT_THROW(com::Call(donors, name), com::ComError);
  }
}

}  // namespace
