// Moving a database file to the test run's server: every table's rows arrive with their keys
// and values (texts with quotes and accents, yes/no, dates, money, pictures, NULLs), more rows
// than one statement carries, counted against the file; the server's identities go on after
// the copied keys, the new database keeps its own identity and name, and the file is left as
// it was and open again. Refusals leave no server database behind and the file unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "ado/catalog.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatabaseUpsize.h"
#include "schema/EventsSchema.h"
#include "sql_fixture.h"
#include "testing/stored_figures.h"
#include "xml/document.h"
#include "xml/node.h"

namespace benivo::testds {
namespace {

class UpsizeTest : public SqlStoreTest {
 protected:
  void SetUp() override {
    SqlStoreTest::SetUp();
    app->cacheDir = (dir / "cache").string();
    app->providerHandler->documentType = 0;
    file = com::MakeObject<DataStoreJet>();
    file->CreateDatabase("Friends", (dir / "").string(), "Ada");
    file->Connect();
  }
  void TearDown() override {
    if (file && file->IsConnected()) file->Disconnect();
    file = nullptr;
    SqlStoreTest::TearDown();
  }

  std::string FileValue(const std::string& sql) {
    auto rs = file->Query(sql);
    std::string v = rs->EOF_() ? "" : rs->Value(0).ToDisplayString();
    rs->Close();
    return v;
  }
  // Every table's rows, as the file counts them: "table=n" lines.
  std::string FileCounts() {
    std::string out;
    for (const char* table : {"donor_donors", "INTERNAL_users", "INTERNAL_settings", "history", "donor_gifts"})
      out += std::string(table) + "=" + FileValue(std::string("SELECT COUNT(*) FROM ") + table) + "\n";
    return out;
  }
  bool ServerHas(const std::string& name) {
    testing_support::PgClient master("postgres");
    return master.Value("SELECT count(*) FROM pg_database WHERE datname = '" + name + "'") == "1";
  }
  std::string Refusal(const UpsizeTarget& target) {
    try {
      UpsizeDatabase(*file, target, com::Missing());
    } catch (const com::ComError& e) {
      return e.description();
    }
    return {};
  }
  UpsizeTarget Target(const std::string& name) { return {name, host, kLogin, kPassword, "Ada", Addins()}; }
  std::string Addins() { return (dir / "app" / "Modules").string(); }

  // Installs an add-in into the file as it installs itself at sign-in (its newest version's
  // install: tables, indexes, and views as stored queries), and puts its server schema where
  // the program keeps the add-in.
  void InstallAddin(const std::string& folder, const std::string& addin) {
    const auto data = dir / "app" / "Modules" / addin / "data";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(std::filesystem::path(folder) / "data-schema-sql.xml", data / "data-schema-sql.xml");
    auto document = com::MakeObject<xml::Document>();
    document->SetProperty("SelectionLanguage", com::Variant("XPath"));
    document->put_async(false);
    ASSERT_TRUE(document->Load(folder + "/data-schema.xml"));
    com::ComPtr<xml::Node> install;
    for (auto schema = document->documentElement()->firstChild(); schema; schema = schema->nextSibling())
      if (schema->nodeName() == "schema" && schema->SelectSingleNode("install/tables/table"))
        install = schema->SelectSingleNode("install");
    ASSERT_TRUE(install);
    for (const char* list : {"tables", "indexes", "views"})
      if (auto node = install->SelectSingleNode(list))
        for (auto item = node->firstChild(); item; item = item->nextSibling()) {
          if (item->nodeType() != 1) continue;
          const std::string name = item->Attribute("name").value_or("");
          if (std::string(list) != "views") file->Execute(item->text());
          else if (item->Attribute("shared")) file->Execute(schema::EventsViewStatement(name, false));
          else file->Execute("CREATE PROCEDURE " + name + " AS " + item->text());
        }
  }
  // A row in every table of the file whose name is one of `prefixes`, each column given a value
  // of its type (keys far above any list's first rows).
  void RowInEachTable(const std::vector<std::string>& prefixes) {
    auto catalog = com::MakeObject<ado::Catalog>();
    catalog->SetActiveConnection(com::Variant(file->Manager()->GetConnection()));
    com::ForEach(com::Variant(catalog->Tables()), [&](const com::Variant& table) {
      const std::string name = com::Get(table, "Name").ToDisplayString();
      if (com::Get(table, "Type").ToDisplayString() != "TABLE") return;
      bool added = false;
      for (const std::string& p : prefixes) added = added || com::ToLower(name).find(p) != std::string::npos;
      if (!added) return;
      std::string columns, values;
      com::ForEach(com::Get(table, "Columns"), [&](const com::Variant& c) {
        std::string v;
        switch (com::Get(c, "Type").ToInt32()) {
          case 7: v = "#1/2/2026 10:30:00#"; break;
          case 11: v = "-1"; break;
          case 6: case 5: case 4: case 131: v = "12.5"; break;
          case 2: case 3: case 16: case 17: case 20: v = "9001"; break;
          case 72: v = "'{3F2504E0-4F89-11D3-9A0C-0305E82C3301}'"; break;
          case 128: case 204: case 205: v = "NULL"; break;
          default: v = "'x'";
        }
        columns += (columns.empty() ? "[" : ", [") + com::Get(c, "Name").ToDisplayString() + "]";
        values += (values.empty() ? "" : ", ") + v;
      });
      file->Execute("INSERT INTO [" + name + "] (" + columns + ") VALUES (" + values + ")");
      ++addinTables;
    });
  }
  std::string FileCount(const std::string& table) { return FileValue("SELECT COUNT(*) FROM [" + table + "]"); }
  int addinTables = 0;

  com::ComPtr<DataStoreJet> file;
};

TEST_F(UpsizeTest, EveryRowArrivesWithItsKeyAndValueAndTheFileStaysAsItWas) {
  file->Execute("INSERT INTO donor_donors (id, [display], fname, lname, deleted, anonymous, receiptgifts) VALUES "
                "(7, 'O''Brien, Zoë', 'Zoë', 'O''Brien', 0, -1, -1)");
  file->Execute("INSERT INTO donor_donors (id, [display], fname, lname, deleted, dateLastAction) VALUES "
                "(9, 'Later, Al', 'Al', NULL, -1, #3/14/2021 10:30:00#)");
  file->Execute("INSERT INTO donor_gifts (DonorId, Amount) VALUES (7, 1234.5678)");
  file->Execute("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('org_motto', 'Trees & \"parks\"')");
  // More rows than one statement carries.
  auto& manager = *file->Manager();
  manager.BeginTrans();
  for (int i = 0; i < 1500; ++i)
    file->Execute("INSERT INTO history ([Description], UserId) VALUES ('Entry " + std::to_string(i) + "', 1)");
  manager.CommitTrans();
  const std::string counts = FileCounts();
  const std::string fileGuid = FileValue("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'db_guid'");

  const UpsizeResult moved = UpsizeDatabase(*file, Target("Friends Moved"), com::Missing());
  EXPECT_EQ(moved.database, ConnectionManagerSQL::GetFixedName("Friends Moved"));
  testing_support::PgClient server(com::ToLower(moved.database));
  for (const UpsizeTable& t : moved.tables) {
    if (com::ToLower(t.name) == "internal_settings") continue;  // the new database keeps rows of its own
    if (com::ToLower(t.name) == "donor_ext_aggregates") continue;  // the server's refresh makes a row per donor
    EXPECT_EQ(server.Value("SELECT count(*) FROM dbo." + com::ToLower(t.name)), std::to_string(t.rows)) << t.name;
  }
  EXPECT_EQ(server.Value("SELECT count(*) FROM dbo.history"), "1500");
  EXPECT_EQ(server.Value("SELECT string_agg(id || ':' || display || ':' || coalesce(lname, 'null') || ':' || "
                         "deleted || anonymous || receiptgifts, ' | ' ORDER BY id) FROM dbo.donor_donors"),
            "7:O'Brien, Zoë:O'Brien:011 | 9:Later, Al:null:100");
  EXPECT_EQ(server.Value("SELECT to_char(datelastaction, 'YYYY-MM-DD HH24:MI') FROM dbo.donor_donors WHERE id = 9"),
            "2021-03-14 10:30");
  EXPECT_EQ(server.Value("SELECT amount::text FROM dbo.donor_gifts"), "1234.5678");
  EXPECT_EQ(server.Value("SELECT settingvalue FROM dbo.internal_settings WHERE settingname = 'org_motto'"),
            "Trees & \"parks\"");
  EXPECT_EQ(server.Value("SELECT settingvalue FROM dbo.internal_settings WHERE settingname = 'dbname'"), "Friends Moved");
  EXPECT_EQ(server.Value("SELECT count(*) FROM dbo.internal_settings WHERE settingvalue = '" + fileGuid + "'"), "0")
      << "the file's identity stays the file's";
  EXPECT_EQ(server.Value("SELECT fullname FROM dbo.internal_users ORDER BY userid"), "Ada");

  // The server's database opens as a Benivo database and goes on numbering after the copied keys.
  auto store = com::MakeObject<DatastoreSQL>();
  store->Attach(host, moved.database, kLogin, kPassword);
  std::string why;
  EXPECT_TRUE(store->IsValid(&why)) << why;
  store->Execute("INSERT INTO donor_donors ([display]) VALUES ('New, On Server')");
  EXPECT_EQ(server.Value("SELECT id FROM dbo.donor_donors WHERE display = 'New, On Server'"), "10");
  store->Disconnect();

  // The file: the same rows, and open again for everybody.
  EXPECT_EQ(FileCounts(), counts);
  EXPECT_TRUE(file->IsConnected());
  file->Execute("UPDATE donor_donors SET fname = 'Zoe' WHERE id = 7");
}

// The moved database keeps its donors' giving figures as a server does: made by the server's own
// refresh once every row is in (the file's stored figures, here stale, are not kept), and from
// then on followed by the triggers a new server database has, in each change's own statement.
TEST_F(UpsizeTest, TheMovedDatabasesFiguresAreTheServersAndFollowEachChange) {
  file->Execute("INSERT INTO donor_donors (id, [display]) VALUES (7, 'Lane, Ada')");
  file->Execute("INSERT INTO donor_donors (id, [display]) VALUES (8, 'Reed, Bo')");
  file->Execute("INSERT INTO donor_gifts (id, DonorId, Amount, GiftDate, pledge, deleted, acknowledged) VALUES "
                "(1, 7, 100, #2/1/2025#, 0, 0, -1)");
  file->Execute("INSERT INTO donor_gifts_payments (id, giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES "
                "(1, 1, 100, 100, #2/1/2025#, #2/1/2025#)");
  file->Execute("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, "
                "ExcludeFromDonationDonorOverallGiving) VALUES (1, 8, 40, 0)");
  file->Execute("DELETE FROM donor_ext_aggregates");
  file->Execute("INSERT INTO donor_ext_aggregates (FKDonorId, TotalDonations, NumberDonations) VALUES (7, 999, 9)");

  const UpsizeResult moved = UpsizeDatabase(*file, Target("Friends Figures"), com::Missing());
  testing_support::PgClient server(com::ToLower(moved.database));
  server.Exec("SET search_path = dbo, public, tsql");
  EXPECT_EQ(server.Value("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal AND tgname LIKE 'bv\\_%\\_figures\\_%'"),
            "9");
  const auto asRefreshed = [&](const std::string& what) {
    const auto figures = testing_support::StoredFiguresAndRefreshed(com::ToLower(moved.database));
    EXPECT_EQ(figures.stored, figures.refreshed) << what;
  };
  EXPECT_EQ(server.Value("SELECT totaldonations::text || ' ' || numberdonations || ' ' || totalsoftcredits::text FROM "
                         "donor_ext_aggregates WHERE fkdonorid = 7"),
            "100.0000 1 0.0000");
  EXPECT_EQ(server.Value("SELECT totalsoftcredits::text FROM donor_ext_aggregates WHERE fkdonorid = 8"), "40.0000");
  asRefreshed("as moved");
  ASSERT_EQ(server.Exec("INSERT INTO donor_gifts_payments (giftid, expectedamount, actualamount, expecteddate, actualdate) "
                        "VALUES (1, 50, 50, '2025-03-01', '2025-03-01')"),
            "");
  EXPECT_EQ(server.Value("SELECT totaldonations::text FROM donor_ext_aggregates WHERE fkdonorid = 7"), "150.0000");
  asRefreshed("after a payment on the server");
}

// A file with every add-in installed and a row in each of their tables: the move makes every
// table, view and stored query on the server, each table counted equal to the file's, and the
// summary the user is shown names the counts.
TEST_F(UpsizeTest, EveryAddinsTablesViewsAndStoredQueriesGoToTheServer) {
  InstallAddin(BV_EVENTS_SCHEMA_DIR, "BVEvents");
  InstallAddin(BV_VOLUNTEERS_SCHEMA_DIR, "BVVolunteers");
  // The donor the add-ins' rows point at.
  file->Execute("INSERT INTO donor_donors (id, [display], deleted) VALUES (9001, 'Helper, Hana', 0)");
  RowInEachTable({"events_", "volunteer_", "membership", "grant"});
  EXPECT_GT(addinTables, 30) << "events, volunteers, memberships and grants each have tables";

  const UpsizeResult moved = UpsizeDatabase(*file, Target("Every Addin"), com::Missing());
  testing_support::PgClient server(com::ToLower(moved.database));
  std::set<std::string> copied;
  for (const UpsizeTable& t : moved.tables) copied.insert(com::ToLower(t.name));
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(com::Variant(file->Manager()->GetConnection()));
  int tables = 0;
  com::ForEach(com::Variant(catalog->Tables()), [&](const com::Variant& table) {
    const std::string name = com::Get(table, "Name").ToDisplayString();
    const std::string lower = com::ToLower(name);
    if (com::Get(table, "Type").ToDisplayString() != "TABLE" || lower[0] == '_' || lower.rfind("sqlite_", 0) == 0 ||
        lower == "internal_locks")
      return;
    ++tables;
    EXPECT_TRUE(copied.count(lower)) << name;
    // The new database keeps settings of its own; the server's refresh makes a figures row per donor.
    if (lower != "internal_settings" && lower != "donor_ext_aggregates")
      EXPECT_EQ(server.Value("SELECT count(*) FROM dbo." + lower), FileCount(name)) << name;
  });
  EXPECT_EQ(static_cast<int>(moved.tables.size()), tables);
  const std::vector<std::string>& views = moved.views;
  for (const char* view : {"vw_events_events", "vw_events_donor_summary", "vw_volunteer_profiles", "vw_volunteer_jobs"})
    EXPECT_NE(std::find(views.begin(), views.end(), view), views.end()) << view;
  for (const std::string& query : moved.queries)  // the file's action queries are the server's procedures
    EXPECT_EQ(server.Value("SELECT count(*) FROM pg_proc WHERE proname = '" + com::ToLower(query) + "'"), "1") << query;
  for (const std::string& view : views) {
    EXPECT_EQ(server.Value("SELECT count(*) FROM pg_views WHERE schemaname = 'dbo' AND viewname = '" +
                           com::ToLower(view) + "'"),
              "1")
        << view;
    EXPECT_NO_THROW(server.Value("SELECT count(*) FROM dbo." + com::ToLower(view))) << view;
  }
  EXPECT_EQ(server.Value("SELECT count(*) FROM dbo.vw_volunteer_profiles WHERE fkdonorid = 9001"), "1");
  EXPECT_EQ(server.Value("SELECT name FROM dbo.events_event_info WHERE id = 9001"), "x");
  const std::string summary = moved.Summary();
  for (const std::string& figure :
       {std::to_string(tables) + " tables with " + std::to_string(moved.Rows()) + " rows",
        std::to_string(moved.views.size()) + " views", "\"" + moved.database + "\""})
    EXPECT_NE(summary.find(figure), std::string::npos) << summary;
}

// Each refusal names what is wrong, says the file is as it was, and leaves no database behind.
TEST_F(UpsizeTest, ARefusedMoveLeavesNoServerDatabaseAndTheFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> before;
    UpsizeTarget target;
    const char* message;
    const char* database;  // the name that must not be on the server afterwards
  };
  const std::string unreachable = (dir / "no-server").string() + ",5999";
  const Case cases[] = {
      {"no server at that address", [] {}, {"Gone", unreachable, kLogin, kPassword, "Ada", {}},
       "could not be reached. Check the server's name and port", "gone"},
      {"a blank name", [] {}, {"  ", host, kLogin, kPassword, "Ada", {}},
       "Give the name the database is to have on the server.", ""},
      {"a password without its login", [] {}, {"Pw", host, "", "pw", "Ada", {}},
       "Give the server login the password belongs to.", ""},
      {"the name is taken", [] {}, {displayName, host, kLogin, kPassword, "Ada", {}},
       "A database with that name already exists", ""},
      {"a row the server refuses half-way", [&] {
         file->Execute("INSERT INTO INTERNAL_users (fullName) VALUES (NULL)");
       },
       {"Half", host, kLogin, kPassword, "Ada", {}}, "The database could not be moved to the server: ", "half"},
      {"a column the server has no place for", [&] {
         file->Execute("ALTER TABLE donor_donors ADD COLUMN extraNote TEXT(20)");
         file->Execute("INSERT INTO donor_donors ([display], extraNote) VALUES ('Kept', 'only here')");
       },
       {"Extra", host, kLogin, kPassword, "Ada", {}}, "has no place for these data of the file: donor_donors.extraNote",
       "extra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    const std::string before = FileCounts();
    const std::string message = Refusal(c.target);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    if (std::string(c.database) != "") {
      EXPECT_NE(message.find("Your database file has not been changed."), std::string::npos) << message;
      EXPECT_FALSE(ServerHas(c.database));
    }
    EXPECT_EQ(FileCounts(), before);
    EXPECT_TRUE(file->IsConnected());
  }
  EXPECT_TRUE(ServerHas(database)) << "the database already there stays";
}

}  // namespace
}  // namespace benivo::testds
