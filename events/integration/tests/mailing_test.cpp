// The mailing handler on a real database of this build's back end: "mailing-data" registers 8
// joins, 25 field mappings and 7 table lookups once each (however often it runs), in the
// dialect of the open database, with the fiscal years as date literals; every join runs as the
// merge query wraps it and gives the recipients' event names and money; the lookups run with a
// donor's id and list only what they promise; "mailing-fields" adds the merge-field schema when
// the file is there and nothing when it is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bvsdk/Mailings.h"
#include "com/collection.h"
#include "com/enum.h"
#include "com/strings.h"
#include "dated_events.h"
#include "integration/Handler.h"
#include "integration/MailingHandler.h"
#include "procedures/common.h"

namespace events::testing {
namespace {

using com::Variant;
using namespace events::integration;
using R = std::vector<std::vector<std::string>>;

class Mailing : public DatedEvents {
 protected:
  void SetUp() override {
    DatedEvents::SetUp();
    app->Child("Modules")->Child("Benivo")->Set("Mailings", Variant(mailings.get()));
    app->Child("Modules")->Child("Events")->Set("Path", Variant(folder.string() + "/"));
    auto defaults = app->Child("Modules")->Child("Provider")->Child("DefaultValues");
    defaults->On("GetDefaultValueByKey", [this](std::span<Variant> a) {
      auto value = com::MakeObject<Fake>("DefaultValue");
      value->Set("DefaultValue", Variant(a[1].Deref().ToString() == "fiscalmonth" ? "7" : "1"));
      held.push_back(value);
      return Variant(value.get());
    });
    app->On("CreateObject", [](std::span<Variant>) {
      auto files = com::MakeObject<Fake>("FileSystemLib");
      files->On("FileExists", [](std::span<Variant> a) { return Variant(std::filesystem::exists(a[0].Deref().ToString())); });
      return Variant(files.get());
    });
    std::filesystem::create_directories(folder / "cache/lists");
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    DatedEvents::TearDown();
  }
  void Fire(const std::string& key) {
    auto ev = com::MakeObject<Fake>("Event");
    ev->Set("Key", Variant(key));
    Variant ref(ev.get());
    handler->EventHandler(ref);
  }
  Variant Info() { return com::Call(Variant(mailings.get()), "Info"); }
  // The registered queries and fields by id: (select, join) and (data field, format).
  std::map<std::string, std::pair<std::string, std::string>> Queries() {
    std::map<std::string, std::pair<std::string, std::string>> out;
    com::ForEach(Info(), [&](const Variant& q) {
      out[com::Get(q, "Id").ToString()] = {com::Get(q, "SelectString").ToString(), com::Get(q, "Join").ToString()};
    });
    return out;
  }
  std::vector<Variant> Fields() {
    std::vector<Variant> out;
    com::ForEach(com::Get(Info(), "FieldMappings"), [&](const Variant& f) { out.push_back(f); });
    return out;
  }
  // The merge query's shape: the recipients as T1 (donorId, Giftid) wrapped in one join.
  R Merge(const std::string& select, const std::string& join, const std::string& where) {
    return Rows("SELECT " + select + " FROM (SELECT d.id AS donorId, g.Id AS Giftid FROM donor_donors d LEFT JOIN "
                "donor_gifts g ON g.DonorId = d.id) T1" + join + " WHERE " + where);
  }

  com::ComPtr<bvsdk::Mailings> mailings = com::MakeObject<bvsdk::Mailings>();
  com::ComPtr<Handler> handler = com::MakeObject<Handler>();
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bv-events-mailing-" + std::to_string(::getpid()));
  std::vector<com::ComPtr<Fake>> held;
};

TEST_F(Mailing, TheDataIsRegisteredOnceInTheOpenDatabasesDialect) {
  Fire("mailing-data");
  Fire("mailing-data");
  EXPECT_EQ(com::Get(Info(), "QueryCount").ToInt32(), 8);
  const auto fields = Fields();
  ASSERT_EQ(fields.size(), 32u);
  int mappings = 0, lookups = 0;
  for (const Variant& f : fields) (com::Get(f, "FieldType").ToInt32() == 1 ? mappings : lookups)++;
  EXPECT_EQ(mappings, 25);
  EXPECT_EQ(lookups, 7);
  // Only the gift's event names mailing types (the rest take the default, every kind); only the
  // four money sums are formatted here.
  for (const Variant& f : fields) {
    const std::string id = com::Get(f, "Id").ToString();
    EXPECT_EQ(com::Get(f, "MailingTypes").ToString(), id == "donation-event" ? "2,4,5" : "-1") << id;  // -1: every kind
    const bool currency = id == "events-donation-amount" || id == "events-total-amount" || id == "events-pledged-amount" ||
                          id == "events-pledged-amount-due";
    if (com::Get(f, "FieldType").ToInt32() == 1) EXPECT_EQ(com::Get(f, "FormatCurrency").ToBool(), currency) << id;
  }
  const auto queries = Queries();
  // The fiscal-year joins: lower case, the macros gone, the dates of the fiscal year from 1 July.
  for (const char* id : {"events-summary-lastfiscalyear", "events-summary-currfiscalyear",
                         "events-sponsorship-summary-lastfiscalyear", "events-sponsorship-summary-currfiscalyear"}) {
    const std::string& join = queries.at(id).second;
    EXPECT_EQ(join.find('{'), std::string::npos) << id;
    EXPECT_EQ(join, com::ToLower(join)) << id;
  }
  // Each text holds only its own dialect's forms.
  const std::vector<std::string> foreign = SqlServer() ? std::vector<std::string>{"iif(", "now()", "&"}
                                                       : std::vector<std::string>{"case when", "getdate()", "cast("};
  for (const auto& [id, q] : queries)
    for (const std::string& form : foreign) EXPECT_EQ(com::ToLower(q.second).find(form), std::string::npos) << id << " " << form;
  EXPECT_EQ(queries.at("events-summary").second, MailingEntries(!SqlServer())[2].second) << "the same in both dialects";
  EXPECT_NE(queries.at("events-attended-summary").second.find(SqlServer() ? "(SELECT TOP 1" : "MIN(SELECT TOP 1"),
            std::string::npos);
}

TEST_F(Mailing, TheJoinsRunInTheMergeQueryAndGiveEachRecipientsEventData) {
  const std::int32_t ann = InsertDonor("Ann"), bob = InsertDonor("Bob");
  const std::string a = std::to_string(ann);
  const std::string gala = Event("Gala", Date(2020, 5, 1)), fair = Event("Fair", Date(2020, 5, 1));
  for (const std::string& e : {gala, fair})
    Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) VALUES (" + e + ", " + a + ", 2, " +
        True() + ")");
  Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, AmountPaid) VALUES (" + gala + ", " +
      a + ", " + Date(2009, 3, 5) + ", 0)");
  const std::string r = Text("SELECT MAX(Id) FROM events_event_reservations");
  Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId) VALUES (" + a + ", 0, " + r + ")");
  const std::string gift = Text("SELECT MAX(Id) FROM donor_gifts");
  Fire("mailing-data");
  const auto q = Queries();
  for (const auto& [id, entry] : q) EXPECT_NO_THROW(Merge("T1.donorId, " + entry.first, entry.second, "1 = 1")) << id;
  // Two attended events at the same moment: the earliest is the smaller participant row.
  EXPECT_EQ(Merge("eventsearliestattendedname, eventslatestattendedname", q.at("events-attended-summary").second,
                  "T1.donorId = " + a),
            (R{{"Gala", "Fair"}}));
  EXPECT_EQ(Merge("donationeventname", q.at("donation-event").second, "T1.Giftid = " + gift), (R{{"Gala (2009-3-5)"}}));
  // Without event money last fiscal year: 0 on SQL Server, no value on Jet.
  EXPECT_EQ(Merge("eventsamountlastfiscalyear", q.at("events-summary-lastfiscalyear").second,
                  "T1.donorId = " + std::to_string(bob)),
            (R{{SqlServer() ? "0" : "NULL"}}));
}

TEST_F(Mailing, TheLookupsRunForADonorAndListWhatTheyPromise) {
  const std::int32_t ann = InsertDonor("Ann");
  const std::string a = std::to_string(ann);
  const std::string past = Event("Past", Date(2001, 1, 1)), next = Event("Next", Date(2090, 1, 1));
  Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status) VALUES (" + past + ", " + a + ", 3)");
  Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status) VALUES (" + next + ", " + a + ", 1)");
  Sql("INSERT INTO events_event_activities (FKEventId, Name) VALUES (" + next + ", 'Seat')");
  const std::string seat = Text("SELECT MAX(Id) FROM events_event_activities");
  // One reservation owing 30, one fully paid.
  for (const char* paid : {"20", "50"}) {
    Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, AmountPaid) VALUES (" + (std::string(paid) == "20" ? next : past) +
        ", " + a + ", " + paid + ")");
    Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES ("
        "(SELECT MAX(Id) FROM events_event_reservations), " + seat + ", 1, 50)");
  }
  Fire("mailing-data");
  std::map<std::string, std::string> lookups;
  for (const Variant& f : Fields())
    if (com::Get(f, "FieldType").ToInt32() == 2) lookups[com::Get(f, "Id").ToString()] = com::Get(f, "DataField").ToString();
  ASSERT_EQ(lookups.size(), 7u);
  auto run = [&](const std::string& id) {
    std::string sql = lookups.at(id);
    if (const std::size_t at = sql.find("<<donorId>>"); at != std::string::npos) sql.replace(at, 11, a);
    return Rows(sql);
  };
  for (const auto& [id, sql] : lookups) EXPECT_NO_THROW(run(id)) << id << ": " << sql;
  auto column = [](const R& rows, std::size_t c) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.at(c));
    return out;
  };
  EXPECT_EQ(column(run("events-invitedto-table"), 3), (std::vector<std::string>{"Invited", "Declined"}));
  EXPECT_EQ(column(run("events-invitations-table"), 0), (std::vector<std::string>{"Next"}));
  EXPECT_EQ(column(run("events-upcoming-table"), 0), (std::vector<std::string>{"Next"}));
  const R due = run("events-payments-due-table");
  ASSERT_EQ(due.size(), 1u) << "the fully paid event is left out";
  EXPECT_EQ(due[0][0], "Next");
  EXPECT_EQ(std::stod(due[0][4]), 30.0);
}

TEST_F(Mailing, TheMergeFieldSchemaIsAddedOnlyWhenItsFileIsThere) {
  Fire("mailing-fields");
  const Variant doms = com::Get(com::Get(Variant(mailings.get()), "FieldSchema"), "Doms");
  EXPECT_EQ(com::Get(doms, "Count").ToInt32(), 0);
  std::filesystem::copy_file(std::string(BV_EVENTS_DIR) + "/integration/lists/template-fields.xml",
                             folder / "cache/lists/template-fields.xml");
  Fire("mailing-fields");
  ASSERT_EQ(com::Get(doms, "Count").ToInt32(), 1);
  const Variant document = com::Get(doms, "Item", "events-center-mailing-fields");
  // Every field the file offers is one the data registers.
  Fire("mailing-data");
  std::set<std::string> registered;
  for (const Variant& f : Fields()) registered.insert(com::Get(f, "Id").ToString());
  const Variant nodes = com::Call(document, "selectNodes", "//field");
  ASSERT_EQ(com::Get(nodes, "length").ToInt32(), 32);
  com::ForEach(nodes, [&](const Variant& n) {
    EXPECT_TRUE(registered.count(com::Call(n, "getAttribute", "id").ToString())) << com::Call(n, "getAttribute", "id").ToString();
  });
}

}  // namespace
}  // namespace events::testing
