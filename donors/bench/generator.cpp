// The data generator (see generator.h): one set-based statement per table on each engine, with
// the engine's own row source (a recursive common table expression on SQLite,
// generate_series on PostgreSQL), in one transaction, then the planner's statistics (and on
// PostgreSQL the visibility maps, as autovacuum sets them).
#include "generator.h"

#include <sqlite3.h>

#include <stdexcept>

#include "testing/pg_server.h"

namespace donors::bench {

namespace {

void Run(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("generator: " + text + " in " + sql.substr(0, 120));
  }
}

std::string Rows(std::int64_t n) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) + ") ";
}

}  // namespace

void GenerateJet(const std::string& path, Size size) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("generator: cannot open " + path);
  try {
    Run(db, "PRAGMA synchronous = OFF");
    Run(db, "BEGIN");
    Run(db, "INSERT INTO donor_list_status (\"value\", visible) VALUES ('Active', -1)");
    for (int g = 1; g <= 10; ++g) Run(db, "INSERT INTO donor_list_group (\"value\") VALUES ('Group " + std::to_string(g) + "')");
    const std::string n = std::to_string(size.donors);
    Run(db, Rows(size.donors) +
                "INSERT INTO donor_donors (entitytype, profile, display, fName, lName, city, state, zip, FKstatus, deleted, "
                "dateEntered, FKsource, FKdonortype, Custom1, Custom150, CompanyName) "
                "SELECT 0, i % 2 * 0, l || ', ' || f, f, l, 'City ' || (i % 500), 'ST', printf('%05d', i % 99999), 1, "
                "CASE WHEN i % 50 = 0 THEN -1 ELSE 0 END, 40000 + i % 5000, 1, 1, 'note ' || i, i * 0.5, "
                "CASE WHEN i % 10 = 0 THEN 'Company ' || i ELSE NULL END FROM (SELECT i, char(65 + i % 26) || "
                "char(97 + (i / 26) % 26) || char(97 + (i / 676) % 26) || 'son' AS l, 'First' || (i % 997) AS f FROM n)");
    Run(db, Rows(size.gifts) +
                "INSERT INTO donor_gifts (DonorId, Amount, GiftDate, created, Acknowledged) SELECT 1 + (i * 7919) % " + n +
                ", 10 + i % 200, 42000 + i % 3000, 42000 + i % 3000, CASE WHEN i % 10 = 0 THEN 0 ELSE -1 END FROM n");
    // One payment of the whole amount on each gift's date, as the gift save writes it.
    Run(db, "INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount) "
            "SELECT Id, 2, GiftDate, GiftDate, Amount, Amount FROM donor_gifts ORDER BY Id");
    Run(db, Rows(size.donors / 3) + "INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) SELECT i * 3, 1 + i % 10 FROM n");
    Run(db, "COMMIT");
    Run(db, "ANALYZE");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

void GeneratePg(const std::string& database, Size size) {
  testing_support::PgClient pg(database);
  struct {  // every statement checked: a failed one would roll the whole database back unseen
    testing_support::PgClient& pg;
    void Exec(const std::string& sql) {
      if (std::string error = pg.Exec(sql); !error.empty()) throw std::runtime_error("generator: " + error + " in " + sql.substr(0, 120));
    }
  } client{pg};
  client.Exec("SET search_path = dbo, public, tsql");  // where the provider keeps the tables
  // A load of this size leaves the donors' figures to the refresh, as the move of a file does.
  SetFiguresAside(pg, true);
  const std::string n = std::to_string(size.donors);
  client.Exec("BEGIN");
  client.Exec("INSERT INTO donor_list_status (value, visible) VALUES ('Active', 1)");
  client.Exec("INSERT INTO donor_list_group (value) SELECT 'Group ' || g FROM generate_series(1, 10) g");
  client.Exec(
      "INSERT INTO donor_donors (entitytype, profile, display, fname, lname, city, state, zip, fkstatus, deleted, "
      "dateentered, fksource, fkdonortype, custom1, custom150, companyname) "
      "SELECT 0, 0, l || ', ' || f, f, l, 'City ' || (i % 500), 'ST', lpad((i % 99999)::text, 5, '0'), 1, "
      "CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, timestamp '2009-07-06' + (i % 5000) * interval '1 day', 1, 1, "
      "'note ' || i, i * 0.5, CASE WHEN i % 10 = 0 THEN 'Company ' || i END FROM (SELECT i, chr(65 + (i % 26)::int) || "
      "chr(97 + ((i / 26) % 26)::int) || chr(97 + ((i / 676) % 26)::int) || 'son' AS l, 'First' || (i % 997) AS f "
      "FROM generate_series(1::bigint, " + n + ") i) s");
  // Every third gift a pledge; the dates run back from today, so this and last year hold gifts.
  client.Exec("INSERT INTO donor_gifts (donorid, pledge, amount, giftdate, created, acknowledged) SELECT 1 + (i * 7919) % " + n +
              ", (i % 3 = 0)::int, CASE WHEN i % 3 = 0 THEN 20 ELSE 10 + i % 200 END, d, d, CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END "
              "FROM (SELECT i, date_trunc('day', localtimestamp) - (i % 3000) * interval '1 day' AS d "
              "FROM generate_series(1::bigint, " + std::to_string(size.gifts) + ") i) s");
  // The payments: a pledge's three instalments of 10 a month apart from its date (the first two
  // received, the third still expected), one payment of the whole amount on the date of every
  // other gift; each gift's amount and date are already those of the money received.
  client.Exec("INSERT INTO donor_gifts_payments (giftid, paymenttype, expecteddate, actualdate, expectedamount, actualamount) "
              "SELECT g.id, 2, g.giftdate + k.k * interval '1 month', CASE WHEN k.k < 2 THEN g.giftdate + k.k * interval "
              "'1 month' END, 10, CASE WHEN k.k < 2 THEN 10 ELSE 0 END FROM donor_gifts g, generate_series(0, 2) k(k) "
              "WHERE g.pledge <> 0 UNION ALL SELECT g.id, 2, g.giftdate, g.giftdate, g.amount, g.amount FROM donor_gifts g "
              "WHERE g.pledge = 0 ORDER BY 1, 3");
  // Soft credits: one gift in five that is no pledge credits 5 to the donor of the next gift,
  // every other one of them left out of the giver's overall giving.
  client.Exec("INSERT INTO donor_gifts_payments_credits (fkpayment, creditdonorid, creditamount, "
              "excludefromdonationdonoroverallgiving) SELECT p.id, 1 + ((g.id + 1::bigint) * 7919) % " + n +
              ", 5, (g.id % 10 = 1)::int FROM donor_gifts g JOIN donor_gifts_payments p ON p.giftid = g.id "
              "WHERE g.pledge = 0 AND g.id % 5 = 1");
  client.Exec("INSERT INTO donor_donorgroups (fkdonorid, fkgroupid) SELECT i * 3, 1 + i % 10 FROM generate_series(1, " +
              std::to_string(size.donors / 3) + ") i");
  client.Exec("COMMIT");
  // The state autovacuum leaves a database in (the test server runs without it): fresh
  // statistics and the tables' visibility maps set, so an index holding every column a
  // statement reads answers it without visiting the table.
  client.Exec("VACUUM (ANALYZE)");
}

void SetFiguresAside(testing_support::PgClient& client, bool aside) {
  const std::string sql = std::string("SELECT set_config('bv.figures_deferred', '") + (aside ? "on" : "off") + "', false)";
  if (std::string error = client.Exec(sql); !error.empty()) throw std::runtime_error("generator: " + error);
}

}  // namespace donors::bench
