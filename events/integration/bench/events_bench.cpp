// An event's participants on the donors benchmark's generated database (1,000,000 donors and
// 3,000,000 gifts unless BV_EVENTS_BENCH_DONORS and BV_EVENTS_BENCH_GIFTS say otherwise) with the
// events added: 10,000 events, 500,000 participants (20,000 of them in the first event, each in
// one or two invitation groups) and 200,000 reservations. On this build's engine (the Jet file;
// PostgreSQL in the pg build):
// - the first event's participants loaded (GetEventParticipants), against the same statement's
//   rows read by hand on the engine in the same run (goal: at least 50,000 participants a second);
// - 2,000 donors added to a new event (AddEventParticipants, each with its note), against the
//   same rows and notes inserted by hand in transactions of the same size (goal: at least 200
//   donors a second);
// - an event of 5,000 participants and 2,000 reservations on its details page: the event with
//   its figures and a tab's first window of 100 rows, as the page's script asks for them, against
//   the manager's load of that tab's list alone (goal: at most 1.5 times), for the participants'
//   and the reservations' tab;
// - 1,000 donors added through the add-participants dialog's OK, call for call (goal: at least
//   200 donors a second);
// - the events section of a donor's page against reading the donors' summary view for that
//   donor alone (goal: at most 1.5 times; the donor's filter must reach into the view's plan);
// - the sign-in clean-up of deleted donors with nothing to do against reading the donor
//   references of the participations, reservations and coordinators alone (goal: at most 2
//   times; on the Jet file the donors are looked up by their key, never scanned).
// The donors module's GetDonor is the records' test host's (one query); the actions module's
// note writes an action and an assignment row through the document.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../../donors/bench/generator.h"
#include "com/collection.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "datastore/ConnectionManagerSQL.h"
#include "fixture.h"
#include "integration/DeletedDonors.h"
#include "integration/DonorHandler.h"
#include "ado/row_reader.h"
#include "records/ListManage.h"
#include "records/SubRecords.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_timing.h"
#include "testing/recordset_rows.h"
#ifdef BV_HAS_PG
#include "testing/pg_server.h"
#endif

namespace events {
namespace {

using com::Variant;
using testing_support::Fake;
using testing_support::Median;

constexpr std::int64_t kEvents = 10000, kParticipants = 500000, kFirstEvent = 20000, kReservations = 200000;
constexpr std::int32_t kAdded = 2000;
// The details page's event, its window of rows, and the donors added through the dialog.
constexpr std::int32_t kDetailsParticipants = 5000, kDetailsReservations = 2000, kPageWindow = 100, kDialogAdded = 1000;
// The donors whose page's events section is drawn.
constexpr std::int32_t kSectionDonors = 200;

#ifdef BV_HAS_PG
constexpr const char* kEngine = "pg";
#else
constexpr const char* kEngine = "jet";
#endif

// The statements by hand on the engine under the document, in the engine's own SQL.
class Engine {
 public:
#ifdef BV_HAS_PG
  explicit Engine(const std::string& database) : client_(database) {
    client_.Exec("SET search_path = dbo, public, tsql");
  }
  void Exec(const std::string& sql) {
    if (const std::string failed = client_.Exec(sql); !failed.empty())
      throw std::runtime_error(failed + " in " + sql.substr(0, 120));
  }
  std::size_t Read(const std::string& tsql) {
    return client_.Rows(sql::Translate(tsql, sql::Dialect::TSql, sql::Target::PostgreSQL)).size();
  }
  // The engine's plan of the statement, its lines joined.
  std::string Plan(const std::string& tsql) {
    std::string plan;
    for (const auto& row : client_.Rows("EXPLAIN " + sql::Translate(tsql, sql::Dialect::TSql, sql::Target::PostgreSQL)))
      plan += (row.empty() ? std::string() : row[0]) + "\n";
    return plan;
  }
  static constexpr const char* kBegin = "BEGIN";

 private:
  testing_support::PgClient client_;
#else
  explicit Engine(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    sqlite3_busy_timeout(db_, 10000);
  }
  ~Engine() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string text = error ? error : "unknown error";
      sqlite3_free(error);
      throw std::runtime_error(text + " in " + sql.substr(0, 120));
    }
  }
  // Every column of every row of the Jet statement, as the program's record set takes them.
  std::size_t Read(const std::string& jet) {
    const std::string sql = sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    std::size_t rows = 0;
    for (; sqlite3_step(st) == SQLITE_ROW; ++rows)
      for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
          benchmark_sink_ += sqlite3_column_bytes(st, c);
        else
          benchmark_sink_ += static_cast<std::size_t>(sqlite3_column_double(st, c));
    sqlite3_finalize(st);
    return rows;
  }
  // The engine's plan of the statement, its lines joined. The program's own functions (IsNull,
  // Year…) are the document's: here each is a stand-in, enough for planning.
  std::string Plan(const std::string& jet) {
    const std::string sql = "EXPLAIN QUERY PLAN " + sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
    sqlite3_stmt* st = nullptr;
    for (int tries = 0; sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK; ++tries) {
      const std::string error = sqlite3_errmsg(db_), missing = "no such function: ";
      if (tries > 20 || error.rfind(missing, 0) != 0) throw std::runtime_error(error);
      sqlite3_create_function(db_, error.substr(missing.size()).c_str(), -1, SQLITE_UTF8, nullptr,
                              [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr, nullptr);
    }
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
      plan += reinterpret_cast<const char*>(sqlite3_column_text(st, sqlite3_column_count(st) - 1)) + std::string("\n");
    sqlite3_finalize(st);
    return plan;
  }
  static constexpr const char* kBegin = "BEGIN";

 private:
  sqlite3* db_ = nullptr;
  std::size_t benchmark_sink_ = 0;
#endif
};

class ParticipantsBench : public testing::EventsDb {
 protected:
  void SetUp() override {
    databaseName = "Events Participants Bench " + std::to_string(::getpid());
    EventsDb::SetUp();
    app->Child("Modules")->Child("Events")->On("Objects",
                                               [this](std::span<Variant>) { return Variant(services.get()); });
    services->Set("EventsManage", Variant(manage.get()));
    Sql(SqlServer()
            ? "CREATE TABLE bench_actions (Id int IDENTITY(1,1) PRIMARY KEY, Title nvarchar(255), Body nvarchar(max), "
              "Reference nvarchar(50))"
            : "CREATE TABLE bench_actions (Id COUNTER PRIMARY KEY, Title TEXT(255), Body MEMO, Reference TEXT(50))");
    Sql(SqlServer() ? "CREATE TABLE bench_assignments (Id int IDENTITY(1,1) PRIMARY KEY, ActionId int, EntityId int)"
                    : "CREATE TABLE bench_assignments (Id COUNTER PRIMARY KEY, ActionId LONG, EntityId LONG)");
    auto actions = app->Child("Modules")->Child("Actions");
    actions->On("NewNote", [this](std::span<Variant>) {
      auto note = com::MakeObject<Fake>("Note");
      auto assignees = com::MakeObject<Fake>("Assignees");
      note->Set("Assignees", Variant(assignees.get()));
      assignees->On("Add", [assignees](std::span<Variant> a) {
        assignees->Set("Entity", com::Get(a[0], "EntityId"));
        return Variant();
      });
      note->On("Save", [this, note, assignees](std::span<Variant>) {
        const Variant document = com::Get(Variant(app.get()), "Document");
        com::Call(document, "Execute",
                  "INSERT INTO bench_actions (Title, Body, Reference) VALUES ('" +
                      note->Stored("Title").ToDisplayString() + "', '" + note->Stored("Body").ToDisplayString() +
                      "', '" + note->Stored("Reference").ToDisplayString() + "')");
        com::Call(document, "Execute",
                  "INSERT INTO bench_assignments (ActionId, EntityId) VALUES (0, " +
                      std::to_string(assignees->Stored("Entity").ToInt32()) + ")");
        return Variant();
      });
      return Variant(note.get());
    });
    // The clean-up asks for the removed donors' event notes: none here.
    actions->On("GetAssignments", [](std::span<Variant>) { return Variant(com::MakeObject<com::Collection>().get()); });
    actions->On("NewAssignee", [](std::span<Variant> a) {
      auto assignee = com::MakeObject<Fake>("Assignee");
      assignee->Set("EntityId", a[0].Deref());
      return Variant(assignee.get());
    });
  }

  // The donors, then the events' rows straight into the engine (set-based, one transaction).
  void Generate(Engine& engine, std::int64_t donors) {
    const std::string d = std::to_string(donors);
    const bool pg = SqlServer();
    const auto rows = [&](std::int64_t n) {
      return pg ? std::string()
                : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
                      ") ";
    };
    const auto from = [&](std::int64_t n) {
      return pg ? " FROM generate_series(1::bigint, " + std::to_string(n) + ") i" : std::string(" FROM n");
    };
    const std::string day = pg ? "timestamp '2009-07-06' + (i % 3000) * interval '1 day'" : "40000 + i % 3000";
    const std::string ignore = pg ? "INSERT INTO" : "INSERT OR IGNORE INTO",
                      conflict = pg ? " ON CONFLICT DO NOTHING" : "";
    engine.Exec(Engine::kBegin);
    engine.Exec(rows(kEvents) +
                "INSERT INTO events_event_info (Name, StartDateTime, FKCampaignId, FKAppealId) SELECT 'Event ' || i, " +
                day + ", 1, 1" + from(kEvents));
    engine.Exec(rows(10) +
                (pg ? "INSERT INTO events_list_eventinvitationgroups (Name, \"order\") SELECT 'Group ' || i, 11 - i"
                    : "INSERT INTO events_list_eventinvitationgroups (Name, \"Order\") SELECT 'Group ' || i, 11 - i") +
                from(10));
    // The first event's donors are 37 apart (unique for any number of donors prime to 37).
    engine.Exec(
        rows(kFirstEvent) +
        "INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Notes, CreateUser, CreateDate) SELECT 1, "
        "1 + (i * 37) % " +
        d + ", 1 + i % 3, 'note ' || i, 1, " + day + from(kFirstEvent) + conflict);
    engine.Exec(rows(kParticipants - kFirstEvent) + ignore +
                " events_event_participants (FKEventId, FKDonorId, Status, CreateUser, CreateDate) SELECT 2 + i % " +
                std::to_string(kEvents - 1) + ", 1 + (i * 7919) % " + d + ", 1 + i % 3, 1, " + day +
                from(kParticipants - kFirstEvent) + conflict);
    engine.Exec(
        "INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) SELECT FKEventId, "
        "FKDonorId, 1 + Id % 10 FROM events_event_participants WHERE FKEventId = 1 OR Id % 5 = 0");
    engine.Exec(
        "INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) SELECT FKEventId, "
        "FKDonorId, 1 + (Id + 3) % 10 FROM events_event_participants WHERE FKEventId = 1 AND Id % 3 = 0");
    engine.Exec(
        rows(kReservations) +
        "INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, CreateUser) SELECT 1 + i % " +
        std::to_string(kEvents) + ", 1 + (i * 104729) % " + d + ", " + day + ", 1" + from(kReservations));
    // One gift in a hundred pays a reservation of its event, as reservations' payments do; the
    // engine's statistics then know the gifts' reservation column for what it is (with every
    // gift at 0 they would take its index for useless and scan the gifts for each reservation).
    engine.Exec("UPDATE donor_gifts SET FKReservationId = 1 + Id % " + std::to_string(kReservations) + " WHERE Id % 100 = 0");
    engine.Exec("UPDATE donor_gifts SET FKEventId = (SELECT r.FKEventId FROM events_event_reservations r WHERE r.Id = "
                "donor_gifts.FKReservationId) WHERE FKReservationId <> 0");
    engine.Exec("COMMIT");
    engine.Exec("ANALYZE");
  }

  void TearDown() override {
    EventsDb::TearDown();
#ifdef BV_HAS_PG
    testing_support::PgClient("postgres")
        .Exec("DROP DATABASE IF EXISTS \"" + benivo::ConnectionManagerSQL::GetFixedName(pgName) + "\"");
#endif
  }

  com::ComPtr<Fake> services = com::MakeObject<Fake>("Events");
  com::ComPtr<EventsManage> manage = com::MakeObject<EventsManage>();
  com::ComPtr<ListManage> lists = com::MakeObject<ListManage>();
};

TEST_F(ParticipantsBench, LoadAndAdd) {
  donors::bench::Size size;
  size.donors = testing_support::EnvCount("BV_EVENTS_BENCH_DONORS", size.donors);
  size.gifts = testing_support::EnvCount("BV_EVENTS_BENCH_GIFTS", size.gifts);
  ASSERT_GE(size.donors, 100000) << "the events need 100,000 donors at least";
  auto start = std::chrono::steady_clock::now();
  doc->CloseDataStore();  // the generator writes alone; the program's document comes back after
#ifdef BV_HAS_PG
  const std::string database = benivo::ConnectionManagerSQL::GetFixedName(pgName);
  donors::bench::GeneratePg(database, size);
  Engine engine(database);
#else
  donors::bench::GenerateJet(jetPath, size);
  Engine engine(jetPath);
#endif
  Generate(engine, size.donors);
  doc = Connect();
  std::printf("%-4s generated %lld donors, %lld gifts, %lld events, %s participants, %lld reservations in %.1f s\n",
              kEngine, static_cast<long long>(size.donors), static_cast<long long>(size.gifts),
              static_cast<long long>(kEvents), Text("SELECT COUNT(*) FROM events_event_participants").c_str(),
              static_cast<long long>(kReservations),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  // ---- the first event's participants ----
  const std::string first = Text("SELECT COUNT(*) FROM events_event_participants WHERE FKEventId = 1");
  std::int32_t loaded = 0;
  const double ms = Median(5, [&] {
    const Variant list = manage->GetEventParticipants(Variant(std::int32_t{1}), com::Missing());
    loaded = dynamic_cast<cEventParticipants*>(list.RawDispatch())->Count();
  });
  ASSERT_EQ(std::to_string(loaded), first) << ::testing::PrintToString(unexpected);
  const std::string statement = EventsManage::ParticipantsSql(Variant(std::int32_t{1}), com::Missing());
  std::size_t joined = 0;
  const double hand = Median(5, [&] { joined = engine.Read(statement); });
  const double rate = loaded / (ms / 1000);
  std::printf(
      "%-4s participants of one event: %d (%zu joined rows) in %.1f ms = %.0f participants/s; by hand %.1f ms, "
      "ratio %.2f; goal 50000/s %s\n",
      kEngine, loaded, joined, ms, rate, hand, ms / hand, rate >= 50000 ? "met" : "MISSED");
  testing_support::GoalAtLeast(std::string(kEngine) + " participants of one event", rate, 50000, " participants/s");

  // ---- adding donors to a new event ----
  Sql("INSERT INTO events_event_info (Name, FKCampaignId, FKAppealId) VALUES ('Added', 1, 1)");
  Sql("INSERT INTO events_event_info (Name, FKCampaignId, FKAppealId) VALUES ('By hand', 1, 1)");
  const std::string added = Text("SELECT MAX(Id) - 1 FROM events_event_info"),
                    byHand = Text("SELECT MAX(Id) FROM events_event_info");
  auto list = com::MakeObject<cEventParticipants>();
  const auto donorOf = [&](std::int32_t i) { return 1 + (static_cast<std::int64_t>(i) * 13) % size.donors; };
  for (std::int32_t i = 0; i < kAdded; ++i)
    list->Append(
        manage->GetNewEventParticipant(Variant(std::stoi(added)), Variant(static_cast<std::int32_t>(donorOf(i)))));
  bool ok = false;
  const double addMs = testing_support::Millis(
      [&] { ok = manage->AddEventParticipants(Variant(std::stoi(added)), Variant(list.get())); });
  ASSERT_TRUE(ok) << ::testing::PrintToString(unexpected);
  ASSERT_EQ(Text("SELECT COUNT(*) FROM events_event_participants WHERE FKEventId = " + added), std::to_string(kAdded));
  const double handMs = testing_support::Millis([&] {
    constexpr auto kBatch = static_cast<std::int32_t>(EventsManage::kParticipantBatch);
    for (std::int32_t from = 0; from < kAdded; from += kBatch) {
      engine.Exec(Engine::kBegin);
      for (std::int32_t i = from; i < std::min(kAdded, from + kBatch); ++i) {
        const std::string donor = std::to_string(donorOf(i));
        engine.Exec("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Notes, CreateUser) VALUES (" +
                    byHand + ", " + donor + ", 1, '', 7)");
        engine.Exec(
            "INSERT INTO bench_actions (Title, Body, Reference) VALUES ('Added To Participant List: By hand', "
            "'Event Date: 12/30/1899 <br>Added By: Ada', '" +
            byHand + "')");
        engine.Exec("INSERT INTO bench_assignments (ActionId, EntityId) VALUES (0, " + donor + ")");
      }
      engine.Exec("COMMIT");
    }
  });
  const double perSecond = kAdded / (addMs / 1000);
  std::printf(
      "%-4s AddEventParticipants: %d donors in %.1f ms = %.0f donors/s; rows and notes by hand %.1f ms, ratio %.2f; "
      "goal 200/s %s\n",
      kEngine, kAdded, addMs, perSecond, handMs, addMs / handMs, perSecond >= 200 ? "met" : "MISSED");
  std::fflush(stdout);
  testing_support::GoalAtLeast(std::string(kEngine) + " AddEventParticipants", perSecond, 200, " donors/s");

  // ---- an event's details page: its first window of rows ----
  // An event of 5,000 participants (a third in an invitation group) and 2,000 reservations, each
  // booking its one activity.
  Sql("INSERT INTO events_event_info (Name, FKCampaignId, FKAppealId) VALUES ('Details', 1, 1)");
  const std::string details = Text("SELECT MAX(Id) FROM events_event_info");
  Sql("INSERT INTO events_event_activities (FKEventId, Name) VALUES (" + details + ", 'Dinner')");
  const std::string dinner = Text("SELECT MAX(Id) FROM events_event_activities");
  {
    const bool pg = SqlServer();
    const auto rows = [&](std::int64_t n) {
      return pg ? std::string()
                : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) + ") ";
    };
    const auto from = [&](std::int64_t n) {
      return pg ? " FROM generate_series(1::bigint, " + std::to_string(n) + ") i" : std::string(" FROM n");
    };
    const std::string d = std::to_string(size.donors);
    engine.Exec(Engine::kBegin);
    engine.Exec(rows(kDetailsParticipants) +
                "INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, CreateUser) SELECT " + details +
                ", 1 + (i * 53) % " + d + ", 1 + i % 3, 1" + from(kDetailsParticipants));
    engine.Exec("INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) SELECT FKEventId, "
                "FKDonorId, 1 + Id % 10 FROM events_event_participants WHERE FKEventId = " + details + " AND Id % 3 = 0");
    engine.Exec(rows(kDetailsReservations) +
                "INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, CreateUser) SELECT " +
                details + ", 1 + (i * 53) % " + d + ", " + (pg ? "timestamp '2009-07-06' + i * interval '1 hour'" : "40000 + i / 24.0") +
                ", 1" + from(kDetailsReservations));
    engine.Exec("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) SELECT Id, " +
                dinner + ", 2, 75 FROM events_event_reservations WHERE FKEventId = " + details);
    engine.Exec("COMMIT");
    engine.Exec("ANALYZE");
  }
  doc->CloseDataStore();
  doc = Connect();
  // The page's own calls, late-bound as its script makes them: the event with its names and its
  // eighteen figures, then a tab's first window (the participants' first 100 with the four texts
  // each row shows; the reservations' record set walked until 100 reservations are met).
  const Variant events(manage.get()), lookups(lists.get()), id(std::stoi(details));
  services->Set("ListManage", lookups);
  const auto headOfPage = [&] {
    const Variant ev = com::Call(events, "GetEvent", id);
    std::size_t texts = com::Get(ev, "Name").ToDisplayString().size() + com::Get(ev, "Description").ToDisplayString().size();
    com::Call(lookups, "GetEventLocations", true);
    com::Call(lookups, "GetEventStatuses", true);
    for (const char* f : {"RevenueGoal", "PotentialRevenue", "ExpectedRevenue", "ReservationsRevenue", "OutstandingRevenue",
                          "DonationsRevenue", "CurrentRevenue", "TotalExpenses", "NetRevenue", "AttendanceGoal",
                          "NumberParticipants", "NumberInvited", "NumberAccepted", "NumberDeclined", "NumberAttended",
                          "NumberReservations", "NumberActivities", "NumberSponsorshipsReserved"})
      texts += com::Get(ev, f).ToDisplayString().size();
    return texts;
  };
  std::size_t shown = 0;
  const double participantsPage = Median(5, [&] {
    shown = headOfPage();
    const Variant list = com::Call(events, "GetEventParticipants", id, com::Missing());
    const std::int32_t n = com::Get(list, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n && i <= kPageWindow; ++i) {
      const Variant p = com::Call(list, "Item", i);
      for (const char* f : {"ParticipantName", "StatusText", "Attended", "InvitationGroupsString"})
        shown += com::Get(p, f).ToDisplayString().size();
    }
  });
  std::int32_t listed = 0;
  const double participantsLoad = Median(5, [&] {
    listed = com::Get(com::Call(events, "GetEventParticipants", id, com::Missing()), "Count").ToInt32();
  });
  std::printf("%-4s details page, participants' first %d of %d: %.1f ms; the manager's load alone %.1f ms; ratio %.2f; "
              "goal 1.5 %s\n",
              kEngine, kPageWindow, listed, participantsPage, participantsLoad, participantsPage / participantsLoad,
              participantsPage / participantsLoad <= 1.5 ? "met" : "MISSED");
  std::fflush(stdout);
  EXPECT_EQ(listed, kDetailsParticipants);
  EXPECT_GT(shown, 0u);
  testing_support::GoalAtMost(std::string(kEngine) + " details page's participants against the manager's load", participantsPage / participantsLoad, 1.5, "x");
  const std::string order = "eer.ReservationDate DESC, eer.Id DESC";
  std::int32_t reservations = 0;
  const double reservationsPage = Median(5, [&] {
    shown = headOfPage();
    const Variant rs = com::Call(events, "GetEventReservationAndActivitiesRecordSet", id, order, com::Missing());
    std::int32_t last = -1;
    reservations = 0;
    for (ado::RowReader r(rs, false); !r.AtEnd(); r.MoveNext()) {
      const std::int32_t reservation = r.Value("ReservationId").ToInt32();
      if (reservation != last && reservations == kPageWindow) break;
      if (reservation != last) ++reservations, last = reservation;
      shown += r.Value("DonorName").ToDisplayString().size() + r.Value("ActivityName").ToDisplayString().size();
    }
    com::Call(rs, "Close");
  });
  const double reservationsLoad = Median(5, [&] {
    const Variant rs = com::Call(events, "GetEventReservationAndActivitiesRecordSet", id, order, com::Missing());
    com::Call(rs, "Close");
  });
  std::printf("%-4s details page, reservations' first %d of %d: %.1f ms; the manager's load alone %.1f ms; ratio %.2f; "
              "goal 1.5 %s\n",
              kEngine, reservations, kDetailsReservations, reservationsPage, reservationsLoad,
              reservationsPage / reservationsLoad, reservationsPage / reservationsLoad <= 1.5 ? "met" : "MISSED");
  std::fflush(stdout);
  EXPECT_EQ(reservations, kPageWindow);
  testing_support::GoalAtMost(std::string(kEngine) + " details page's reservations against the manager's load", reservationsPage / reservationsLoad, 1.5, "x");

  // ---- 1,000 donors added through the dialog ----
  // The dialog's OK, call for call: a new list, a new participant of each ticked donor added
  // under the donor's id, then the manager's save of the list.
  Sql("INSERT INTO events_event_info (Name, FKCampaignId, FKAppealId) VALUES ('Through the dialog', 1, 1)");
  const Variant dialogEvent(std::stoi(Text("SELECT MAX(Id) FROM events_event_info")));
  bool saved = false;
  const double dialogMs = testing_support::Millis([&] {
    const Variant fresh = com::Call(events, "GetNewEventParticipants");
    for (std::int32_t i = 0; i < kDialogAdded; ++i) {
      const Variant donor(static_cast<std::int32_t>(donorOf(kAdded + i)));
      Variant key(donor.ToDisplayString());
      com::Call(fresh, "Add", com::Call(events, "GetNewEventParticipant", dialogEvent, donor), Variant::ByRef(key));
    }
    saved = com::Call(events, "AddEventParticipants", dialogEvent, fresh).ToBool();
  });
  ASSERT_TRUE(saved) << ::testing::PrintToString(unexpected);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_participants WHERE FKEventId = " + dialogEvent.ToDisplayString()),
            std::to_string(kDialogAdded));
  const double dialogRate = kDialogAdded / (dialogMs / 1000);
  std::printf("%-4s the add-participants dialog's OK: %d donors in %.1f ms = %.0f donors/s; goal 200/s %s\n", kEngine,
              kDialogAdded, dialogMs, dialogRate, dialogRate >= 200 ? "met" : "MISSED");
  std::fflush(stdout);
  testing_support::GoalAtLeast(std::string(kEngine) + " the add-participants dialog's OK", dialogRate, 200, " donors/s");

  // ---- a donor's page: the events section ----
  // The section's four rows for 200 of the details event's donors (each a participant with a
  // reservation), against reading the donors' summary view alone for each.
  const bool sqlServer = SqlServer();
  const auto donorAt = [&](std::int32_t i) { return 1 + (static_cast<std::int64_t>(i + 1) * 53) % size.donors; };
  const std::string summary = "SELECT * FROM vw_events_donor_summary WHERE donorid = ";
  std::size_t cells = 0;
  const double section = Median(3, [&] {
    for (std::int32_t i = 0; i < kSectionDonors; ++i) {
      const auto rows = integration::BuildEventsInfoRows(Variant(doc.get()), static_cast<std::int32_t>(donorAt(i)),
                                                         sqlServer, true, true);
      cells += rows.totalSpent.size() + rows.invitations.size() + rows.attended.size() + rows.reservations.size();
    }
  });
  const double view = Median(3, [&] {
    for (std::int32_t i = 0; i < kSectionDonors; ++i)
      testing_support::RecordsetRows(com::Call(Variant(doc.get()), "GetDataSet", summary + std::to_string(donorAt(i))));
  });
  const std::string plan = engine.Plan(summary + std::to_string(donorAt(0)));
  const bool pushed = plan.find("SCAN dd") == std::string::npos && plan.find("SCAN donor_donors") == std::string::npos &&
                      plan.find("Seq Scan on donor_donors") == std::string::npos;
  std::printf("%-4s donor page's events section for %d donors: %.1f ms; the summary view alone %.1f ms; ratio %.2f; "
              "goal 1.5 %s; the donor's filter %s into the view\n",
              kEngine, kSectionDonors, section, view, section / view, section / view <= 1.5 ? "met" : "MISSED",
              pushed ? "pushed" : "NOT pushed");
  std::fflush(stdout);
  EXPECT_GT(cells, 0u);
  testing_support::GoalAtMost(std::string(kEngine) + " donor page's events section against the summary view", section / view, 1.5, "x");
  EXPECT_TRUE(pushed) << plan;

  // ---- the sign-in clean-up ----
  // The first one finds the generated deleted donors' participations and removes them; the next
  // ones find nothing, against the union of the three tables' donor references read alone: the
  // donors' side of the query must cost no more than its events side.
  const double firstCleanUp = testing_support::Millis([] { integration::RemoveDeletedDonors(false); });
  const double idle = Median(5, [] { integration::RemoveDeletedDonors(false); });
  const std::string references =
      "SELECT FKDonorId FROM events_event_participants UNION SELECT FKDonorId FROM events_event_reservations UNION "
      "SELECT FKDonorId FROM events_list_eventcoordinators";
  const double alone = Median(5, [&] { engine.Read(references); });
  const std::string cleanUpPlan = engine.Plan(integration::DeletedDonorsQuery());
  const bool looked = cleanUpPlan.find("SCAN donor_donors") == std::string::npos &&
                      cleanUpPlan.find("Seq Scan on donor_donors") == std::string::npos;
  std::printf("%-4s sign-in clean-up: the first (deleted donors to remove) %.1f ms; with nothing to do %.1f ms; the "
              "donor references alone %.1f ms; ratio %.2f; goal 2 %s; the donors %s\n",
              kEngine, firstCleanUp, idle, alone, idle / alone, idle / alone <= 2 ? "met" : "MISSED",
              looked ? "looked up by key" : "hashed (read whole)");
  std::fflush(stdout);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_participants p INNER JOIN donor_donors d ON d.id = p.FKDonorId WHERE "
                 "d.deleted <> 0"), "0");
  testing_support::GoalAtMost(std::string(kEngine) + " sign-in clean-up with nothing to do against the donor references", idle / alone, 2, "x");
#ifndef BV_HAS_PG
  // PostgreSQL's planner hashes the donors' keys instead where the events rows come to half the
  // donors (the participations and reservations here), its cheaper way; for few rows (the
  // coordinators) it looks them up by key. The time goal holds either way.
  EXPECT_TRUE(looked) << cleanUpPlan;
#endif
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
}

}  // namespace
}  // namespace events

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
