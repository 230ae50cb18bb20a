// The SQL Server data store on the test run's own server: creation with the installed schema,
// validation and its messages, open and close, transactions rolled back at each nesting level,
// and the lock protocol between this program and a second one (another computer, or another
// program of this computer) that holds a lock and then dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/RecordLockSQL.h"
#include "host/ListItems.h"
#include "donor_lists_cases.h"
#include "lock_holder.h"
#include "sql_fixture.h"
#include "user_race.h"
#include "zipfile/archive.h"

namespace benivo::testds {
namespace {

using com::Variant;

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    return e.description();
  }
  return {};
}

// Records the progress reports of a database creation.
class ProgressPage : public com::Object {
 public:
  std::vector<double> reports;
  void ChangeProgressBar(double percent) { reports.push_back(percent); }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<ProgressPage>("ProgressPage").Method("ChangeProgressBar", &ProgressPage::ChangeProgressBar).Done();
    return table;
  }
};

// The server keeps 63 bytes of a name: a new database whose longer name starts with another's is
// refused by the server, and the failed creation's clean-up leaves that other database alone.
TEST_F(SqlStoreTest, ALongNameThatStartsWithAnotherDatabasesLeavesThatDatabase) {
  const std::string kept = "org-" + std::string(59, 'k');  // 63 bytes, its own fixed form
  {
    auto first = com::MakeObject<DatastoreSQL>();
    first->CreateDatabase(kept, host, "Ada", kLogin, kPassword, false, false, com::Missing());
    first->Disconnect();
  }
  auto second = com::MakeObject<DatastoreSQL>();
  EXPECT_FALSE(ErrorOf([&] { second->CreateDatabase(kept + "-longer", host, "Ada", kLogin, kPassword, false, false,
                                                    com::Missing()); }).empty());
  auto store = com::MakeObject<DatastoreSQL>();
  store->Attach(host, kept, kLogin, kPassword);
  EXPECT_TRUE(store->IsValid()) << "the database whose name the longer one starts with is gone";
  EXPECT_EQ(store->Name(), kept);
  store->Disconnect();
}

// The storage folder sits in the document path's parent, joined by the file layer: a database
// name without a folder gives the bare folder name (not one under the root), and a path written
// with "\\" keeps that separator.
TEST_F(SqlStoreTest, FileStorageFolderIsBesideTheDocumentsPath) {
  struct Case { const char* path; const char* folder; };
  const Case cases[] = {
      {"/data/org/BV-TR.bds", "/data/org/benivo-file-storage-G1"},
      {"C:\\Data\\BV-TR.bds", "C:\\Data\\benivo-file-storage-G1"},
      {"bv-org", "benivo-file-storage-G1"},
      {"/BV-TR.bds", "/benivo-file-storage-G1"},
  };
  auto store = com::MakeObject<DatastoreSQL>();
  for (const auto& c : cases) {
    app->document->path = c.path;
    EXPECT_EQ(store->FileStorageFolder("G1"), c.folder) << c.path;
  }
}

TEST_F(SqlStoreTest, CreatedDatabaseOpensWithItsNameAndFirstUser) {
  auto store = OpenStore();
  ASSERT_TRUE(store->IsValid());
  EXPECT_EQ(store->Name(), displayName);
  auto names = store->Usernames();
  ASSERT_EQ(names->Count(), 1);
  EXPECT_EQ(names->Items()[0].ToString(), "Ada");
  // Like a new file: no accounts with passwords yet, so its first user can sign in; user accounts
  // come with the security settings, which give that user a password.
  EXPECT_EQ(store->SecurityModel(), 1);
  EXPECT_FALSE(store->id().empty());
  std::string id = store->id();
  store->Disconnect();
  EXPECT_FALSE(store->IsConnected());
  store->Connect();
  EXPECT_EQ(store->id(), id);  // the identity stays across opens
  EXPECT_EQ(store->Size(), 0);

  // A second creation: the name is taken, blank texts are refused; progress runs to 100.
  auto maker = com::MakeObject<DatastoreSQL>();
  EXPECT_EQ(ErrorOf([&] { maker->CreateDatabase(displayName, host, "Ada", kLogin, kPassword, false, false, com::Missing()); }),
            "A database with that name already exists, please pick another name.");
  EXPECT_EQ(ErrorOf([&] { maker->CreateDatabase("  ", host, "Ada", kLogin, kPassword, false, false, com::Missing()); }),
            "You must specify a name for the database.");
  EXPECT_EQ(ErrorOf([&] { maker->CreateDatabase("x", " ", "Ada", kLogin, kPassword, false, false, com::Missing()); }),
            "You must specify a server name/address for the database.");
  auto page = com::MakeObject<ProgressPage>();
  auto other = com::MakeObject<DatastoreSQL>();
  other->CreateDatabase(displayName + " two", host, "Bea", kLogin, kPassword, false, true, Variant(page));
  // The database, 36 tables (7 of the core, 8 of its services, 14 of the donors, 7 of their
  // contact records and relationships), 1 function, 1 view, 5 procedures, 26 indexes, the data
  // script and the aggregates: 72 steps (the SmartEntry designs, the lists the schema steps share
  // and the online fundraising tables come with the tables, in no step of their own); the donations' payments and ledger
  // add 13 table statements and 16 indexes (29, the payments' figure index and the index of those
  // waiting for a receipt among them); the gift records 2 tables and 4 more indexes
  // (6, the gifts by creation and the payments by the day received among them; the gift list and the single payment come with the shared row sources); the smart lists 3 tables and 3 indexes (6); campaigns and gift sources
  // (2); the import's batch refresh of donor aggregates (1); the list tables of the custom fields
  // that hold entries (90); the mailings' letter templates and the merge fields' definitions with
  // 1 index (3; the letter categories come with the shared installers); the actions' 2 tables and
  // 6 indexes (8); the indexes the mailings' merge data reads by (payments by gift and date, list
  // members by list) (2); the saved reports' table and its 2 indexes (3; the grants' and
  // memberships' tables, lists, views and the gifts' indexes of their keys come with the shared
  // installers); the aggregate refresh's four work-table procedures, its per-range rows and its
  // per-range received money of the gifts (6); the giving figures following each change of gifts,
  // payments and soft credits: the table of a transaction's noted donors, the row function's copy
  // for a few donors, seven functions, three triggers a table and the deferred one that rewrites the
  // noted donors at the commit, and the room on the gifts' and the figures' pages (20; the online fundraising
  // names' view, the donor and grant summaries, the editable gift list, the histories and the
  // donor lists come with the shared row sources and list views).
  constexpr std::size_t kSteps = 72 + 29 + 6 + 6 + 2 + 1 + 90 + 3 + 8 + 2 + 3 + 6 + 20;
  ASSERT_EQ(page->reports.size(), kSteps + 1);
  EXPECT_DOUBLE_EQ(page->reports.front(), 100.0 / kSteps);
  EXPECT_DOUBLE_EQ(page->reports[kSteps - 1], 100.0);
  EXPECT_DOUBLE_EQ(page->reports.back(), 100.0);
  EXPECT_EQ(other->Name(), displayName + " two");
}

// The sign-in's mend installs the figures' functions again where one is of an earlier form: the
// one-donor update recomputing the giving figures the triggers keep, the row function planning
// its fiscal year's look-ups for every use of the year's bounds or taking its caller's plan setting
// (a function keeping one plan would have it planned for no bounds), or a statement trigger's function
// planning its statements at every call or reading a bulk statement's rows through the arrays and
// plans it keeps for a few (replaced in place: its triggers hold it). The current
// ones are left alone.
TEST_F(SqlStoreTest, TheSigninReinstallsFiguresFunctionsOfAnEarlierForm) {
  const struct {
    const char* form;
    const char* function;  // its signature
    const char* earlier;   // a stand-in of the earlier form
    bool inPlace;          // a trigger's function, replaced where its triggers hold it
  } cases[] = {
      {"an update that recomputes what the triggers keep", "sp_update_donor_aggregates(integer, text, text, text)",
       "RETURNS integer LANGUAGE sql SET jit = off AS 'SELECT 0'", false},
      {"a row function that plans its fiscal year's look-ups for every use",
       "sp_donor_aggregate_rows(bigint, bigint, timestamp, timestamp, boolean)",
       "RETURNS integer LANGUAGE sql SET jit = off AS 'SELECT 0 FROM (SELECT 1 d) t'", false},
      {"a row function that takes its caller's plan setting", "sp_donor_aggregate_rows(bigint, bigint, timestamp, timestamp, boolean)",
       "RETURNS integer LANGUAGE sql SET jit = off AS 'SELECT 0 FROM (SELECT 1 d OFFSET 0) t'", false},
      {"a statement trigger's function that plans its statements at every call", "bv_payment_figures_follow()",
       "RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NULL; END'", true},
      {"a statement trigger's function that reads a bulk statement's rows through arrays of every id", "bv_gift_figures_follow()",
       "RETURNS trigger LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS 'BEGIN RETURN NULL; END'", true},
  };
  auto store = OpenStore();
  int installs = 0;
  SetFiguresFunctionsInstaller([&] { ++installs; });
  EXPECT_FALSE(store->MendFiguresFunctions()) << "a new database";
  testing_support::PgClient client(com::ToLower(database));
  client.Exec("SET search_path = dbo, public, tsql");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string current = client.Value(std::string("SELECT pg_get_functiondef('") + c.function + "'::regprocedure)");
    const std::string drop = c.inPlace ? std::string() : std::string("DROP FUNCTION ") + c.function;
    if (!c.inPlace) {
      ASSERT_EQ(client.Exec(drop), "");
    }
    ASSERT_EQ(client.Exec(std::string(c.inPlace ? "CREATE OR REPLACE FUNCTION " : "CREATE FUNCTION ") + c.function + " " +
                          c.earlier),
              "");
    installs = 0;
    EXPECT_TRUE(store->MendFiguresFunctions()) << "the earlier form";
    EXPECT_EQ(installs, 1);
    if (!c.inPlace) {
      ASSERT_EQ(client.Exec(drop), "");
    }
    ASSERT_EQ(client.Exec(current), "");
    EXPECT_FALSE(store->MendFiguresFunctions()) << "the current form again";
  }
  // A database whose gifts or figures keep no room on their pages, or whose gifts' donor index
  // holds the received money, each with the statement that gives it the current form back.
  const std::string donorIndex = client.Value("SELECT pg_get_indexdef('\"donor_gifts.idx_donor_gifts_donor\"'::regclass)");
  const std::pair<const char*, std::string> layouts[][2] = {
      {{"gifts without room", "ALTER TABLE donor_gifts RESET (fillfactor)"}, {"", "ALTER TABLE donor_gifts SET (fillfactor = 90)"}},
      {{"figures without room", "ALTER TABLE donor_ext_aggregates SET (fillfactor = 100)"},
       {"", "ALTER TABLE donor_ext_aggregates SET (fillfactor = 90)"}},
      {{"a donor index holding the amount", "DROP INDEX \"donor_gifts.idx_donor_gifts_donor\"; CREATE INDEX "
        "\"donor_gifts.idx_donor_gifts_donor\" ON donor_gifts (donorid, giftdate, id, deleted, pledge, amount, acknowledged)"},
       {"", "DROP INDEX \"donor_gifts.idx_donor_gifts_donor\"; " + donorIndex}},
  };
  for (const auto& [earlier, current] : layouts) {
    SCOPED_TRACE(earlier.first);
    ASSERT_EQ(client.Exec(earlier.second), "");
    installs = 0;
    EXPECT_TRUE(store->MendFiguresFunctions()) << "the earlier form";
    EXPECT_EQ(installs, 1);
    ASSERT_EQ(client.Exec(current.second), "");
    EXPECT_FALSE(store->MendFiguresFunctions()) << "the current form again";
  }
  SetFiguresFunctionsInstaller(nullptr);
}

// A new database offers the United States' states, the District of Columbia and the territories
// by postal code, with their names, after the hidden "no state" item (id 1).
TEST_F(SqlStoreTest, ANewDatabaseOffersTheStatesByPostalCode) {
  auto store = OpenStore();
  auto rs = store->Query("SELECT id, [value], [description], [order], [visible] FROM donor_list_states ORDER BY id");
  std::vector<std::string> rows;
  for (; !rs->EOF_(); rs->MoveNext())
    rows.push_back(rs->Value(0).ToDisplayString() + "|" + rs->Value(1).ToDisplayString() + "|" +
                   rs->Value(2).ToDisplayString() + "|" + rs->Value(3).ToDisplayString() + "|" +
                   (rs->Value(4).ToBool() ? "shown" : "hidden"));
  rs->Close();
  ASSERT_EQ(rows.size(), 57u);
  for (const std::string row : {"1|||0|hidden", "2|AK|Alaska|1|shown", "10|DC|District of Columbia|9|shown",
                                "18|IL|Illinois|17|shown", "44|PR|Puerto Rico|43|shown",
                                "52|VI|U.S. Virgin Islands|51|shown", "57|WY|Wyoming|56|shown"})
    EXPECT_EQ(rows[std::stoul(row.substr(0, row.find('|'))) - 1], row);
}

// Row 1 of the campaigns and of the appeals is "none", what a new gift names when nothing
// decides its campaign or appeal.
TEST_F(SqlStoreTest, ANewDatabasesCampaignsAndAppealsStartWithTheirNoneRow) {
  auto store = OpenStore();
  for (const char* list : {"donor_campaigns", "donor_list_gifts_sources"}) {
    SCOPED_TRACE(list);
    auto rs = store->Query(std::string("SELECT id, [value] FROM ") + list + " ORDER BY id");
    std::vector<std::string> rows;
    for (; !rs->EOF_(); rs->MoveNext()) rows.push_back(rs->Value(0).ToDisplayString() + "|" + rs->Value(1).ToDisplayString());
    rs->Close();
    EXPECT_EQ(rows, std::vector<std::string>{"1|(none)"});
  }
}

// The keys the new database gave its rows leave the next entry a user adds after them.
TEST_F(SqlStoreTest, ANewDatabaseHoldsTheEntriesANewDonorsCodesName) {
  auto store = OpenStore();
  ExpectNewDonorListsHoldTheirFirstEntries(*store);
  ExpectNewDonorsReceiptTheirGifts(*store);
  store->Execute("INSERT INTO donor_list_status ([value], [order], [default], [visible]) VALUES ('Lapsed', 4, 0, 1)");
  auto rs = store->Query("SELECT id FROM donor_list_status WHERE [value] = 'Lapsed'");
  EXPECT_EQ(rs->Value(0).ToInt32(), 11);
  rs->Close();
}

TEST_F(SqlStoreTest, DatabaseListLeavesOutTheServersOwn) {
  auto utils = com::MakeObject<hostdouble::ProviderUtils>();
  app->providerHandler->utils = utils;
  auto store = com::MakeObject<DatastoreSQL>();
  auto list = store->GetDatabaseList("", host, kLogin, kPassword);
  auto* items = dynamic_cast<hostdouble::ListItems*>(list.get());
  ASSERT_TRUE(items);
  std::vector<std::string> names;
  for (const auto& item : items->items) names.push_back(item->display);
  EXPECT_NE(std::find(names.begin(), names.end(), database), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "master"), names.end());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_FALSE(store->AdminMode());
  EXPECT_FALSE(store->Manager()->IsAdminMode());
}

// The name a user gives a new database is only its name, whatever words of the language it holds:
// each is made with its schema, opens with its name and first user, and is dropped from master.
TEST_F(SqlStoreTest, ANameWithKeywordsQuotesOrBracketsMakesAndOpensItsDatabase) {
  for (std::string name : {"Benivo Test PrimaryAddress", "Primary", "x ON PRIMARY y", "Kab's Primary",
                           "Key On Select Go Use", "Unique Index Fund", "Gifts [Main] ]Fund[", "Say \"hi\""}) {
    SCOPED_TRACE(name);
    const std::string database = ConnectionManagerSQL::GetFixedName(name);
    auto maker = com::MakeObject<DatastoreSQL>();
    ASSERT_EQ(ErrorOf([&] { maker->CreateDatabase(name, host, "Ada", kLogin, kPassword, false, false, com::Missing()); }), "");
    EXPECT_EQ(maker->Name(), name);
    auto store = com::MakeObject<DatastoreSQL>();
    store->Attach(host, database, kLogin, kPassword);
    ASSERT_TRUE(store->IsValid());
    EXPECT_EQ(store->Name(), name);
    ASSERT_EQ(store->Usernames()->Count(), 1);
    EXPECT_EQ(store->Usernames()->Items()[0].ToString(), "Ada");
    store->Disconnect();
    maker->Disconnect();
    std::string bracketed = "[";
    for (char c : database) bracketed += c == ']' ? std::string("]]") : std::string(1, c);
    auto master = com::MakeObject<ConnectionManagerSQL>()->CreateOpenConnection(host, "master", kLogin, kPassword);
    Variant affected;
    master->Execute("DROP DATABASE " + bracketed + "]", affected, com::Missing());
    std::string literal = "'";
    for (char c : database) literal += c == '\'' ? std::string("''") : std::string(1, c);
    EXPECT_EQ(master->Execute("SELECT count(*) FROM master.dbo.sysdatabases WHERE [name] = " + literal + "'", affected,
                              com::Missing())->Value(0).ToInt32(), 0);
  }
}

// A statement of the schema that fails drops the new database again and reports why.
TEST_F(SqlStoreTest, FailedInstallationDropsTheNewDatabase) {
  auto schema = dir / "app" / "Data" / "data-schema-sql.xml";
  std::ifstream in(schema);
  std::string text(std::istreambuf_iterator<char>(in), {});
  in.close();
  const std::string index = "CREATE UNIQUE INDEX uq_INTERNAL_users_fullName ON INTERNAL_users (fullName)";
  ASSERT_NE(text.find(index), std::string::npos);
  text.replace(text.find(index), index.size(), "CREATE INDEX idx_broken ON no_such_table (x)");
  std::ofstream(schema) << text;
  auto store = com::MakeObject<DatastoreSQL>();
  std::string failure =
      ErrorOf([&] { store->CreateDatabase("Broken Org", host, "Ada", kLogin, kPassword, false, false, com::Missing()); });
  EXPECT_NE(failure.find("no_such_table"), std::string::npos) << failure;
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  testing_support::PgClient admin("postgres");
  EXPECT_EQ(admin.Value("SELECT count(*) FROM pg_database WHERE datname = 'broken-org'"), "0");
  EXPECT_FALSE(store->AdminMode());
}

// A schema that lacks a container, or a view the server refuses, fails the installation after
// the database was made, and the new database is dropped again.
TEST_F(SqlStoreTest, AnIncompleteSchemaDropsTheNewDatabase) {
  const auto schema = dir / "app" / "Data" / "data-schema-sql.xml";
  std::ifstream in(schema);
  const std::string original(std::istreambuf_iterator<char>(in), {});
  in.close();
  const struct {
    const char* name;
    std::string from, to;  // `from` through `to` (inclusive) is cut, or replaced by `to` when `from` is
    const char* failure;
  } cases[] = {
      {"no functions", "<functions>", "</functions>", "The schema file has no 'functions' part."},
      {"refused view", "SELECT userId, fullName, roleId FROM INTERNAL_users", "SELECT x FROM no_such_view_source",
       "no_such_view_source"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = original;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    if (c.to.starts_with("</")) text.erase(at, text.find(c.to, at) + c.to.size() - at);
    else text.replace(at, c.from.size(), c.to);
    std::ofstream(schema) << text;
    auto store = com::MakeObject<DatastoreSQL>();
    const std::string failure =
        ErrorOf([&] { store->CreateDatabase("Broken Org", host, "Ada", kLogin, kPassword, false, false, com::Missing()); });
    EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    EXPECT_EQ(failure.rfind("Error", 0), std::string::npos) << failure;  // the error's own words
    testing_support::PgClient admin("postgres");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM pg_database WHERE datname = 'broken-org'"), "0");
    EXPECT_FALSE(store->AdminMode());
  }
  std::ofstream(schema) << original;
}

// The sample script is refreshed from its archive before anything else is checked.
TEST_F(SqlStoreTest, SampleScriptIsRefreshedEvenWhenTheNameIsRefused) {
  auto data = dir / "app" / "Data";
  std::filesystem::create_directories(dir / "zip");
  std::ofstream(dir / "zip" / "sample-data.inc") << "-- the new sample";
  zipfile::Pack((dir / "zip" / "sample-data.inc").string(), (data / "sample-data.zip").string());
  std::ofstream(data / "sample-data.inc") << "-- the old sample";
  auto store = com::MakeObject<DatastoreSQL>();
  EXPECT_EQ(ErrorOf([&] { store->CreateDatabase(" ", host, "Ada", kLogin, kPassword, true, false, com::Missing()); }),
            "You must specify a name for the database.");
  std::ifstream in(data / "sample-data.inc");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "-- the new sample");
  for (const auto& entry : std::filesystem::directory_iterator(data))
    EXPECT_EQ(entry.path().filename().string().rfind("Temp_Sample_", 0), std::string::npos);
}

// Each way a server can refuse a database has its own message: no server there, a login or
// password it will not take, no such database, a database of another program.
TEST_F(SqlStoreTest, ValidationNamesWhatIsWrong) {
  testing_support::PgServer::Shared().CreateDatabase("bv_not_ours");
  // A server of its own that checks passwords for one login, "clerk", whose password is "right".
  testing_support::PgServer guarded;
  {
    testing_support::PgClient admin("postgres", guarded);
    ASSERT_EQ(admin.Exec("CREATE ROLE clerk LOGIN SUPERUSER PASSWORD 'right'"), "");
    const std::string hba = (guarded.SocketDir() / "data" / "pg_hba.conf").string();
    ASSERT_EQ(admin.Exec("COPY (SELECT unnest(ARRAY['local all clerk scram-sha-256', 'local all all trust'])) TO '" +
                         hba + "'"),
              "");
    ASSERT_EQ(admin.Exec("SELECT pg_reload_conf()"), "");
  }
  const std::string guardedHost = guarded.SocketDir().string() + "," + std::to_string(guarded.Port());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server reads its rules again
  {
    auto maker = com::MakeObject<DatastoreSQL>();
    maker->CreateDatabase("Guarded Org", guardedHost, "Ada", "clerk", "right", false, false, com::Missing());
  }
  struct Case {
    const char* name;
    std::string host, database, login, password;
    std::string message;  // the whole message, or "" when the database is valid
  };
  const Case cases[] = {
      {"valid", host, database, kLogin, kPassword, ""},
      {"right password", guardedHost, "Guarded-Org", "clerk", "right", ""},
      {"wrong password", guardedHost, "Guarded-Org", "clerk", "wrong",
       "The database server \"" + guardedHost + "\" refused the login \"clerk\" for the Benivo database "
       "\"Guarded-Org\".\r\n\r\nGive the server login and its password again to open the database."},
      {"no server", "/nonexistent-bv-server", database, kLogin, kPassword,
       "The database server \"/nonexistent-bv-server\" could not be reached, so the Benivo database \"" + database +
           "\" could not be opened.\r\n\r\nCheck the server's name and port, that the server is running and that "
           "this computer can reach it, then open the database again."},
      {"no database", host, "bv_no_such_database", kLogin, kPassword,
       "The database server \"" + host + "\" has no database \"bv_no_such_database\", so the Benivo database "
       "\"bv_no_such_database\" could not be opened.\r\n\r\nOpen the database where it is now, or create a new one."},
      {"another program's", host, "bv_not_ours", kLogin, kPassword,
       "The database \"bv_not_ours\" on the server \"" + host + "\" is not a Benivo database: it has none of "
       "Benivo's tables, so another program keeps its data there. Make sure you select the correct database."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = com::MakeObject<DatastoreSQL>();
    store->Attach(c.host, c.database, c.login, c.password);
    std::string message;
    EXPECT_EQ(store->IsValid(&message), c.message.empty());
    EXPECT_EQ(message, c.message);
    if (!c.message.empty()) {
      EXPECT_EQ(ErrorOf([&] { store->Query("SELECT 1"); }), c.message);  // before touching any connection
      EXPECT_EQ(ErrorOf([&] { store->Validate(); }), c.message);
    }
  }
  // Creating a database names the same two refusals apart, with the server's own words after.
  const std::string wrongPort = guarded.SocketDir().string() + "," + std::to_string(guarded.Port() + 1);
  const struct {
    const char* name;
    std::string host, password, message;
  } refusals[] = {
      {"wrong password", guardedHost, "wrong",
       "The database server \"" + guardedHost + "\" refused the login \"clerk\". Give a server login that may create "
       "databases, and its password.\r\n\r\nThe server said: "},
      {"wrong port", wrongPort, "right",
       "The database server \"" + wrongPort + "\" could not be reached. Check the server's name and port, that the "
       "server is running and that this computer can reach it.\r\n\r\nThe server said: "},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    auto maker = com::MakeObject<DatastoreSQL>();
    const std::string error =
        ErrorOf([&] { maker->CreateDatabase("Refused Org", c.host, "Ada", "clerk", c.password, false, false, com::Missing()); });
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
  }
}

// By name, a server query always runs client side and says so in the caller's variable; a
// disconnected query keeps the location it is given.
TEST_F(SqlStoreTest, QueriesByNameRunClientSide) {
  auto store = OpenStore();
  for (const char* member : {"IsValid", "Connect", "Query", "QueryDisconnected", "Execute", "Host", "Username"})
    EXPECT_TRUE(com::HasMember(store.get(), member)) << member;
  EXPECT_FALSE(com::HasMember(store.get(), "Attach"));
  Variant location(2);
  auto rs = com::Call(store, "Query", "SELECT settingValue FROM INTERNAL_settings WHERE settingName='dbname'",
                      com::Missing(), com::Missing(), com::Ref(location));
  EXPECT_EQ(location.ToInt32(), 3);
  EXPECT_EQ(com::Get(rs, "CursorLocation").ToInt32(), 3);
  com::Call(rs, "Close");
  Variant serverSide(2);
  auto cut = com::Call(store, "QueryDisconnected", "SELECT settingName FROM INTERNAL_settings", com::Missing(),
                       com::Missing(), com::Ref(serverSide));
  EXPECT_EQ(serverSide.ToInt32(), 2);
  EXPECT_TRUE(com::Get(cut, "ActiveConnection").IsNothing() || com::Get(cut, "ActiveConnection").IsEmpty());
}

// Callers that hold only the registered manager reach it by name, as they do the Jet one.
TEST_F(SqlStoreTest, TheManagerAnswersByNameAsCallersOfEitherBackEndCallIt) {
  auto m = com::MakeObject<ConnectionManagerSQL>();
  const com::Variant manager(static_cast<com::IDispatch*>(m.get()));
  EXPECT_EQ(com::Call(manager, "GetFixedName", "My Org: 2009").ToString(), ConnectionManagerSQL::GetFixedName("My Org: 2009"));
  const com::Variant copy = com::Call(manager, "CreateOpenConnection", host, database, kLogin, kPassword);
  EXPECT_EQ(com::Get(copy, "State").ToInt32(), ado::adStateOpen);
  com::Call(copy, "Close");
  EXPECT_FALSE(m->IsConnected());
  com::Call(manager, "OpenConnection", host, database, kLogin, kPassword);
  EXPECT_TRUE(com::Call(manager, "IsConnected").ToBool());
  EXPECT_FALSE(com::Call(manager, "GetDatabaseId").ToString().empty());
  com::Call(manager, "CloseConnection");
}

// The server is written "server,port" to the provider; "server:port", as people write it, is
// taken the same way, and an IPv6 address is left as it is.
TEST_F(SqlStoreTest, APortWrittenAfterAColonIsTheServersPort) {
  const auto& server = testing_support::PgServer::Shared();
  const std::string colon = server.SocketDir().string() + ":" + std::to_string(server.Port());
  auto store = com::MakeObject<DatastoreSQL>();
  store->Attach(colon, database, kLogin, kPassword);
  std::string message;
  EXPECT_TRUE(store->IsValid(&message)) << message;
  const std::pair<const char*, const char*> addresses[] = {
      {"db.example.org:1433", "db.example.org,1433"}, {"db.example.org,1433", "db.example.org,1433"},
      {"db.example.org", "db.example.org"},           {"db.example.org:", "db.example.org:"},
      {"fe80::1", "fe80::1"},                          {"db:x1", "db:x1"}};
  for (const auto& [given, taken] : addresses) EXPECT_EQ(ConnectionManagerSQL::ServerAddress(given), taken) << given;
}

// A donor added without naming its flags holds their default (0), so every list shows it at
// once; a database made before its schema gave them a default has its NULLs mended when it is
// opened, and from then on takes new rows with the default too.
TEST_F(SqlStoreTest, DonorFlagsHoldTheirDefaultAndOlderDatabasesAreMended) {
  auto store = OpenStore();
  store->Execute("INSERT INTO donor_donors ([display]) VALUES ('New Donor')");
  testing_support::PgClient client(com::ToLower(database));
  EXPECT_EQ(client.Value("SELECT deleted::text || anonymous::text || acceptsmatch::text || receiptgifts::text || "
                         "grantfunder::text FROM dbo.donor_donors WHERE display = 'New Donor'"),
            "00000");
  // An older database: the columns without a default, and rows holding NULL there.
  ASSERT_EQ(client.Exec("ALTER TABLE dbo.donor_donors ALTER COLUMN deleted DROP NOT NULL, ALTER COLUMN deleted DROP "
                        "DEFAULT, ALTER COLUMN anonymous DROP NOT NULL, ALTER COLUMN anonymous DROP DEFAULT"),
            "");
  ASSERT_EQ(client.Exec("INSERT INTO dbo.donor_donors (display, deleted, anonymous) VALUES ('Old Donor', NULL, NULL), "
                        "('Kept Donor', 1, 1)"),
            "");
  EXPECT_EQ(store->MendColumnDefaults(), 1);
  store->Execute("INSERT INTO donor_donors ([display]) VALUES ('Later Donor')");
  EXPECT_EQ(client.Value("SELECT string_agg(display || '=' || deleted::text || anonymous::text, ', ' ORDER BY id) "
                         "FROM dbo.donor_donors"),
            "New Donor=00, Old Donor=00, Kept Donor=11, Later Donor=00");
  EXPECT_EQ(store->MendColumnDefaults(), 0) << "nothing left to mend";
}

// An older database's flag columns are nullable and a view reads one of them. The mend makes
// them NOT NULL as a new database declares them, keeping the view; the row remembering the mend
// is written with it. When the change cannot be made (a materialized view holds the column),
// nothing of the mend stays: the NULL rows are NULL again, the columns nullable, no row written,
// and the next sign-in tries again.
TEST_F(SqlStoreTest, TheMendMakesAnOlderDatabasesFlagsNotNullKeepingTheirViewsOrChangesNothing) {
  auto store = OpenStore();
  testing_support::PgClient client(com::ToLower(database));
  const std::string flags = "'deleted', 'anonymous', 'acceptsmatch', 'receiptgifts', 'grantfunder'";
  auto nullable = [&] {
    return client.Value("SELECT string_agg(column_name || '=' || is_nullable, ',' ORDER BY column_name) FROM "
                        "information_schema.columns WHERE table_name = 'donor_donors' AND column_name IN (" + flags + ")");
  };
  auto older = [&] {
    std::string alter;
    for (const char* c : {"deleted", "anonymous", "acceptsmatch", "receiptgifts", "grantfunder"})
      alter += std::string(alter.empty() ? "" : ", ") + "ALTER COLUMN " + c + " DROP NOT NULL, ALTER COLUMN " + c +
               " DROP DEFAULT";
    ASSERT_EQ(client.Exec("ALTER TABLE dbo.donor_donors " + alter), "");
    ASSERT_EQ(client.Exec("DELETE FROM dbo.internal_settings WHERE settingname = 'db_mended_donor_flags'"), "");
    ASSERT_EQ(client.Exec("DELETE FROM dbo.donor_donors"), "");
    ASSERT_EQ(client.Exec("INSERT INTO dbo.donor_donors (display, deleted) VALUES ('Old Donor', NULL)"), "");
  };
  const std::string allNullable =
      "acceptsmatch=YES,anonymous=YES,deleted=YES,grantfunder=YES,receiptgifts=YES";
  const std::string noneNullable = "acceptsmatch=NO,anonymous=NO,deleted=NO,grantfunder=NO,receiptgifts=NO";
  const std::string remembered =
      "SELECT count(*) FROM dbo.internal_settings WHERE settingname = 'db_mended_donor_flags'";

  ASSERT_NO_FATAL_FAILURE(older());
  ASSERT_EQ(client.Value("SELECT count(*) FROM information_schema.view_column_usage WHERE view_name = "
                         "'vw_donor_summary' AND column_name = 'deleted'"),
            "1")
      << "the schema's view reads the flag";
  ASSERT_EQ(nullable(), allNullable);
  // A materialized view over the flag: PostgreSQL cannot change the column under it.
  ASSERT_EQ(client.Exec("CREATE MATERIALIZED VIEW dbo.held_flags AS SELECT id, deleted FROM dbo.donor_donors"), "");
  store->MendDatabase();
  EXPECT_EQ(nullable(), allNullable);
  EXPECT_EQ(client.Value("SELECT coalesce(deleted::text, 'null') FROM dbo.donor_donors WHERE display = 'Old Donor'"),
            "null");
  EXPECT_EQ(client.Value(remembered), "0");
  EXPECT_EQ(client.Value("SELECT count(*) FROM information_schema.columns WHERE table_name = 'donor_donors' AND "
                         "column_default IS NOT NULL AND column_name IN (" + flags + ")"),
            "0")
      << "the defaults were undone with the rest";

  // Once the materialized view has gone, the next sign-in's mend completes.
  ASSERT_EQ(client.Exec("DROP MATERIALIZED VIEW dbo.held_flags"), "");
  store->MendDatabase();
  EXPECT_EQ(nullable(), noneNullable);
  EXPECT_EQ(client.Value(remembered), "1");
  EXPECT_EQ(client.Value("SELECT display || '=' || deleted::text FROM dbo.vw_donor_summary"), "Old Donor=0")
      << "the view over the flag is there and reads it";
  store->Execute("INSERT INTO donor_donors ([display]) VALUES ('Later Donor')");
  EXPECT_EQ(client.Value("SELECT deleted::text || anonymous::text FROM dbo.donor_donors WHERE display = 'Later Donor'"),
            "00");
  EXPECT_NE(ErrorOf([&] { store->Execute("INSERT INTO donor_donors ([display], deleted) VALUES ('Null Donor', NULL)"); }),
            "")
      << "a NULL flag is refused now";
}

// On a server each program's check inside its transaction can miss the other's uncommitted
// row; the unique index on the name then refuses the second insert, and that program is told
// the name is taken, as if its check had found it.
TEST_F(SqlStoreTest, ProgramsAddingOneNameAtOnceMakeOneUser) {
  const std::string name = "Hal O'Hara ";
  EXPECT_EQ(AddOneNameAtOnce(4, name, [&] { return OpenStore(); }), OneAddedOthersRefused(4));
  testing_support::PgClient client(com::ToLower(database));
  EXPECT_EQ(client.Value("SELECT string_agg('[' || fullname || ']', ',') FROM dbo.internal_users WHERE fullname "
                         "LIKE 'Hal%'"),
            "[" + name + "]");
  EXPECT_EQ(client.Value("SELECT count(*) FROM dbo.donor_list_assignedto WHERE value LIKE 'Hal%'"), "1");
}

// The server does not nest: each row names how many callers begin (each inserting its own row)
// and how the first one ends. Only the first BeginTrans begins (1); the others answer 0 and join
// it, and its one commit or rollback ends everything the callers did.
TEST_F(SqlStoreTest, InnerBeginTransJoinsTheOpenTransactionAndOneEndEndsAll) {
  auto store = OpenStore();
  store->Execute("CREATE TABLE probe (id int PRIMARY KEY, note nvarchar(50))");
  auto& m = *store->Manager();
  struct Case { int callers; bool commit; int rowsLeft; };
  const Case cases[] = {{1, true, 1}, {3, true, 3}, {1, false, 0}, {3, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.callers) + " callers, " + (c.commit ? "commit" : "rollback"));
    store->Execute("DELETE FROM probe");
    for (int caller = 1; caller <= c.callers; ++caller) {
      EXPECT_EQ(m.BeginTrans(), caller == 1 ? 1 : 0);
      store->Execute("INSERT INTO probe (id, note) VALUES (" + std::to_string(caller) + ", 'x')");
    }
    EXPECT_EQ(m.TransactionLevel(), 1);
    if (c.commit) m.CommitTrans();
    else m.RollbackTrans();
    EXPECT_EQ(m.TransactionLevel(), 0);
    auto rs = store->Query("SELECT COUNT(*) FROM probe");
    EXPECT_EQ(rs->Value(0).ToInt32(), c.rowsLeft);
    rs->Close();
    EXPECT_THROW(m.CommitTrans(), com::ComError);  // nothing open: the connection's own error
  }
}

TEST_F(SqlStoreTest, FailedQueryInsideTransactionIsNotRetriedAndKeepsIt) {
  auto store = OpenStore();
  store->Execute("CREATE TABLE probe (id int PRIMARY KEY)");
  auto& m = *store->Manager();
  m.BeginTrans();
  store->Execute("INSERT INTO probe (id) VALUES (1)");
  EXPECT_THROW(store->Query("SELECT nothing FROM no_such_table"), com::ComError);
  EXPECT_EQ(app->shell->errors.back().message.rfind("Database connection error: ", 0), 0u);
  store->Execute("INSERT INTO probe (id) VALUES (2)");
  m.CommitTrans();
  auto rs = store->Query("SELECT COUNT(*) FROM probe");
  EXPECT_EQ(rs->Value(0).ToInt32(), 2);
  rs->Close();
}

// The server ends the document's session: outside a transaction the next query reopens the
// connection and runs without a message; inside one it fails, and so does every statement
// until the caller has ended the transaction's levels, since a new session would have run the
// rest of it outside any transaction.
TEST_F(SqlStoreTest, LostSessionIsReopenedOnlyOutsideATransaction) {
  auto store = OpenStore();
  store->Connect();
  testing_support::PgClient admin("postgres");
  auto dropSessions = [&] {
    admin.Rows("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
               "' AND pid <> pg_backend_pid()");
  };
  auto before = store->Manager()->GetConnection();
  dropSessions();
  auto rs = store->Query("SELECT COUNT(*) FROM INTERNAL_settings");
  EXPECT_GT(rs->Value(0).ToInt32(), 0);
  rs->Close();
  EXPECT_TRUE(app->shell->errors.empty());
  EXPECT_NE(store->Manager()->GetConnection(), before);  // a new session

  EXPECT_EQ(store->Manager()->BeginTrans(), 1);
  EXPECT_EQ(store->Manager()->BeginTrans(), 0);  // joins the open one
  dropSessions();
  EXPECT_THROW(store->Query("SELECT COUNT(*) FROM INTERNAL_settings"), com::ComError);
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().message.rfind("Database connection error: ", 0), 0u);
  EXPECT_EQ(store->Manager()->GetConnection()->State(), ado::adStateClosed);  // the provider noticed
  // No new session while the transaction is open: its remaining statements never commit alone.
  EXPECT_THROW(store->Query("SELECT COUNT(*) FROM INTERNAL_settings"), com::ComError);
  EXPECT_EQ(app->shell->errors.back().message,
            "The connection to the database was lost during a transaction: the transaction was rolled back.");
  EXPECT_THROW(store->Manager()->BeginTrans(), com::ComError);  // not even joined
  // The one commit fails (nothing of it was kept) and ends the transaction.
  EXPECT_THROW(store->Manager()->CommitTrans(), com::ComError);
  EXPECT_EQ(store->Manager()->TransactionLevel(), 0);
  rs = store->Query("SELECT COUNT(*) FROM INTERNAL_settings");  // reopened now
  EXPECT_GT(rs->Value(0).ToInt32(), 0);
  rs->Close();
}

// The server ends the document's session: the statement without rows that meets it fails with
// the provider's message and is not run again (it may have changed data), the connection reads
// closed, and the next statement of any kind, or a transaction, runs on a new session without a
// message.
TEST_F(SqlStoreTest, LostSessionFailsTheStatementThatMetItAndTheNextReopens) {
  auto store = OpenStore();
  store->Execute("CREATE TABLE probe (id int PRIMARY KEY)");
  testing_support::PgClient admin("postgres");
  struct Next {
    const char* name;
    std::function<void()> run;
  };
  int inserted = 0;
  const Next nexts[] = {
      {"Execute", [&] { store->Execute("INSERT INTO probe (id) VALUES (" + std::to_string(++inserted) + ")"); }},
      {"Query", [&] { store->Query("SELECT COUNT(*) FROM probe")->Close(); }},
      {"BeginTrans",
       [&] {
         store->Manager()->BeginTrans();
         store->Execute("INSERT INTO probe (id) VALUES (" + std::to_string(++inserted) + ")");
         store->Manager()->CommitTrans();
       }},
  };
  for (const Next& next : nexts) {
    SCOPED_TRACE(next.name);
    auto before = store->Manager()->GetConnection();
    admin.Rows("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
               "' AND pid <> pg_backend_pid()");
    std::string error = ErrorOf([&] { store->Execute("INSERT INTO probe (id) VALUES (100)"); });
    EXPECT_NE(error.find("terminating connection due to administrator command"), std::string::npos) << error;
    EXPECT_EQ(store->Manager()->GetConnection()->State(), ado::adStateClosed);
    EXPECT_TRUE(store->IsConnected());  // the store still holds its document connection
    app->shell->errors.clear();
    next.run();
    EXPECT_TRUE(app->shell->errors.empty());
    EXPECT_NE(store->Manager()->GetConnection(), before);
    EXPECT_EQ(store->Manager()->GetConnection()->State(), ado::adStateOpen);
  }
  auto rs = store->Query("SELECT COUNT(*), MAX(id) FROM probe");
  EXPECT_EQ(rs->Value(0).ToInt32(), inserted);  // never the statement that failed
  EXPECT_EQ(rs->Value(1).ToInt32(), inserted);
  rs->Close();
}

// Values enter the connection string quoted: a database name carrying its own keys stays one
// name and opens nothing else.
TEST_F(SqlStoreTest, ConnectionStringValuesCannotAddKeys) {
  const std::string hostile = "bv_missing;Initial Catalog=" + database;
  std::string text = ConnectionManagerSQL::ConnectionString(host, hostile, kLogin, "pw\";x=y");
  EXPECT_NE(text.find("Initial Catalog=\"" + hostile + "\";"), std::string::npos) << text;
  EXPECT_NE(text.find("Password=\"pw\"\";x=y\";"), std::string::npos) << text;
  EXPECT_NE(text.find(";Application Name=benivo;"), std::string::npos) << text;
  auto store = com::MakeObject<DatastoreSQL>();
  store->Attach(host, hostile, kLogin, kPassword);
  std::string message;
  EXPECT_FALSE(store->IsValid(&message));
  EXPECT_NE(message.find("has no database \"" + hostile + "\""), std::string::npos) << message;
}

TEST_F(SqlStoreTest, LockHeldWhileHolderLivesTakenOverAfterItDies) {
  app->security->users->users.push_back(com::MakeObject<hostdouble::User>());
  app->security->users->users.back()->userId = 9;
  app->security->users->users.back()->name = "Bea";
  auto store = OpenStore();
  store->Connect();
  for (const char* computer : {"PC-OTHER", ""}) {
    SCOPED_TRACE(*computer ? computer : "this computer");
    ChildLockHolder holder(computer, *app, [&](const auto& hold) {
      auto other = OpenStore();
      auto lock = other->GetNewRecordLock();
      lock->GetLock("donor", 7);
      hold(lock->Locked());
    });
    ASSERT_TRUE(holder.Locked());

    std::string message;
    auto refused = store->GetLock("donor", 7, &message, false);
    EXPECT_FALSE(refused->Locked());
    EXPECT_EQ(refused->LockInfo()->UserId(), 9);
    EXPECT_EQ(refused->LockInfo()->ComputerName(), *computer ? computer : RecordLock::OwnComputerName());
    EXPECT_EQ(message.rfind("This record is currently locked by user 'Bea'.<br>It was locked ", 0), 0u) << message;

    // Another computer, or a second program of this one, connected: the whole-database lock
    // is refused and names its computer.
    {
      std::string dbMessage = "Connected: <<LOCKDBUSERS>>";
      auto db = store->GetDatabaseLock(&dbMessage, false);
      EXPECT_FALSE(db->Locked());
      std::string named = *computer ? std::string(computer) : RecordLock::OwnComputerName();
      EXPECT_EQ(dbMessage, "Connected: " + named + "<br>");
    }

    holder.Kill();
    // The server lets a dead session go a moment after its program; wait for it, with a limit.
    com::ComPtr<RecordLockSQL> taken;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);;) {
      taken = store->GetLock("donor", 7, nullptr, false);
      if (taken->Locked() || std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(taken->Locked());
    EXPECT_TRUE(taken->OwnsRow());
    auto rs = store->Query("SELECT [user], computername FROM INTERNAL_locks WHERE [key]='donor' AND [record]=7");
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->Value(0).ToInt32(), 1);
    EXPECT_EQ(rs->Value(1).ToString(), RecordLock::OwnComputerName());
    rs->Close();
    taken = nullptr;  // releasing the lock removes its row
    auto left = store->Query("SELECT COUNT(*) FROM INTERNAL_locks");
    EXPECT_EQ(left->Value(0).ToInt32(), 0);
    left->Close();
  }
  // Alone again (once the server has let the last dead session go): the database lock is
  // taken and released with its object.
  auto db = store->GetDatabaseLock(nullptr, false);
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !db->Locked() && std::chrono::steady_clock::now() < end; db = store->GetDatabaseLock(nullptr, false))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(db->Locked());
  EXPECT_FALSE(store->Locked());  // the row is this program's own
}

// The same contention on the server: one holder at a time, only a lost race's duplicate key.
TEST_F(SqlStoreTest, ContendedLocksAreHeldByOneTakerAtATime) {
  auto store = OpenStore();
  store->Execute("CREATE TABLE tally (id int PRIMARY KEY, n int)");
  store->Execute("INSERT INTO tally (id, n) VALUES (1, 0)");
  store = nullptr;
  ContendForOneLock(*app, 4, 60, [&] { return OpenStore(); });
}

TEST_F(SqlStoreTest, LockInsertFailingForAnotherReasonLeavesUnlockedSilently) {
  auto store = OpenStore();
  store->Execute("DROP TABLE INTERNAL_locks");
  auto lock = store->GetNewRecordLock();
  EXPECT_NO_THROW(lock->GetLock("donor", 1));
  EXPECT_FALSE(lock->Locked());
}

TEST_F(SqlStoreTest, UsersAreAddedWithTheirEntryAndDeletedInOneTransaction) {
  auto store = OpenStore();
  std::int32_t id = store->AddUser("O'Brien");
  EXPECT_GT(id, 1);
  EXPECT_EQ(ErrorOf([&] { store->AddUser("O'Brien"); }), "Could not add user. A user with the same name already exists.");
  auto rs = store->Query("SELECT [FKuserid], [default] FROM donor_list_assignedto WHERE [value]='O''Brien'");
  ASSERT_FALSE(rs->EOF_());
  EXPECT_EQ(rs->Value(0).ToInt32(), id);
  EXPECT_TRUE(rs->Value(1).ToBool());
  rs->Close();
  auto user = com::MakeObject<hostdouble::User>();
  user->userId = id;
  app->security->users->users.push_back(user);
  store->DeleteUser(id);
  auto entry = store->Query("SELECT [FKuserid] FROM donor_list_assignedto WHERE [value]='O''Brien'");
  EXPECT_EQ(entry->Value(0).ToInt32(), 0);
  entry->Close();
  EXPECT_EQ(ErrorOf([&] { store->DeleteUser(id); }), "Could not delete user. The user does not exist.");
}

}  // namespace
}  // namespace benivo::testds
