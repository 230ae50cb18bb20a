// A count of a view whose left joins each give a row at most one partner is taken from its first
// table (under the view's WHERE when that reads only the table's row); every other view is
// counted as its rows are. The fixture's tables hold, for donors 0 to
// 3, keys that look unique to the text but are not to the engine (a text key matching 1 twice, a
// partial index, a case-blind comparison against a binary index, a view over a key that repeats).
#include <atomic>

#include "ado/register.h"
#include "fixture.h"

namespace ado::testing {
namespace {

std::atomic<int> g_probed{0};

class ViewCountTest : public DatabaseTest {
 protected:
  void SetUp() override {
    // Every file opened from here on has it; a keyed view's WHERE calls it once per row read.
    AddJetFunction("bv_test_probe", 1, [](std::span<const com::Variant> a) {
      ++g_probed;
      return a[0];
    });
    DatabaseTest::SetUp();
    for (const char* sql : {
             "CREATE TABLE d (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE)",
             "INSERT INTO d VALUES (0, 'a'), (1, 'b'), (2, 'c'), (3, 'd')",
             "CREATE TABLE a (donor INTEGER NOT NULL, v TEXT)",
             "CREATE UNIQUE INDEX a_donor ON a (donor)",
             "INSERT INTO a VALUES (1, 'x'), (2, 'y')",
             "CREATE TABLE m (donor INTEGER, v TEXT)",
             "INSERT INTO m VALUES (1, 'x'), (1, 'y'), (2, 'z')",
             "CREATE TABLE t (donor TEXT)",
             "CREATE UNIQUE INDEX t_donor ON t (donor)",
             "INSERT INTO t VALUES ('1'), ('01')",
             "CREATE TABLE p (donor INTEGER)",
             "CREATE UNIQUE INDEX p_donor ON p (donor) WHERE donor > 0",
             "INSERT INTO p VALUES (0), (0)",
             "CREATE TABLE k (code INTEGER)",
             "CREATE UNIQUE INDEX k_code ON k (code)",
             "INSERT INTO k VALUES ('a'), ('A')",
             "CREATE VIEW s AS SELECT d.id AS donor, (SELECT count(*) FROM m WHERE m.donor = d.id) AS gifts FROM d "
             "WHERE bv_test_probe(d.id) > 0",
             "CREATE VIEW sm AS SELECT m.donor AS donor FROM m",
             "CREATE TABLE mk (rid INTEGER PRIMARY KEY, donor INTEGER, v TEXT)",
             "INSERT INTO mk VALUES (1, 1, 'x'), (2, 1, 'y'), (3, 2, 'z')",
         })
      Native(sql);
  }
  std::int64_t Count(const std::string& view) {
    return Scalar("SELECT COUNT(*) FROM " + view).ToInt64();
  }
};

// Each view's count is its rows' count; `fromTable` views are counted without reading a joined
// source (the keyed view's probe is not called).
TEST_F(ViewCountTest, CountsTheFirstTableOnlyWhereTheJoinsKeepItsRows) {
  struct Case {
    const char* name;
    const char* query;
    std::int64_t count;
    bool fromTable;
  };
  const Case cases[] = {
      {"list", "SELECT d.*, s.gifts, a.* FROM d LEFT JOIN s ON d.id = s.donor LEFT JOIN a ON d.id = a.donor", 4, true},
      {"nested", "SELECT x.name, s.gifts, y.v FROM (d AS x LEFT JOIN s ON s.donor = x.id) LEFT OUTER JOIN a AS y ON "
                 "y.donor = x.id ORDER BY x.name", 4, true},
      {"filtered", "SELECT d.id FROM d LEFT JOIN s ON d.id = s.donor WHERE s.gifts > 0", 2, false},
      {"aggregate", "SELECT max(d.id) AS top FROM d LEFT JOIN s ON d.id = s.donor", 1, false},
      {"limited", "SELECT d.id FROM d LEFT JOIN s ON d.id = s.donor LIMIT 3", 3, false},
      {"inner", "SELECT d.id FROM d INNER JOIN a ON d.id = a.donor", 2, false},
      {"repeated key", "SELECT d.id FROM d LEFT JOIN m ON d.id = m.donor", 5, false},
      {"text key", "SELECT d.id FROM d LEFT JOIN t ON d.id = t.donor", 5, false},
      {"partial index", "SELECT d.id FROM d LEFT JOIN p ON d.id = p.donor", 5, false},
      {"case-blind comparison", "SELECT d.id FROM d LEFT JOIN k ON d.name = k.code", 5, false},
      {"view of a repeated key", "SELECT d.id FROM d LEFT JOIN sm ON d.id = sm.donor", 5, false},
      {"distinct", "SELECT DISTINCT d.name FROM d LEFT JOIN a ON d.id = a.donor", 4, false},
      {"two conditions", "SELECT d.id FROM d LEFT JOIN a ON d.id = a.donor AND a.v = 'x'", 4, false},
      // A WHERE that reads the first table's row alone is the table's count under it.
      {"first table's where", "SELECT d.id, s.gifts FROM d LEFT JOIN s ON d.id = s.donor WHERE d.id > 1 ORDER BY d.id",
       2, true},
      {"where of its own sources", "SELECT d.id, s.gifts FROM d LEFT JOIN s ON d.id = s.donor LEFT JOIN a ON d.id = "
                                   "a.donor WHERE EXISTS (SELECT 1 FROM m AS a WHERE a.donor = d.id)", 2, true},
      {"where of a joined column", "SELECT d.id FROM d LEFT JOIN a ON d.id = a.donor WHERE v = 'x'", 1, false},
      {"where of a select alias", "SELECT d.id, a.v AS w FROM d LEFT JOIN a ON d.id = a.donor WHERE w = 'y'", 1, false},
      // A row id compared with an operand of the first table's row: one partner at most.
      {"row id of a subquery", "SELECT d.id, x.v, e.name, s.gifts FROM ((d LEFT JOIN mk AS x ON x.rid = (SELECT "
                               "max(mk.rid) FROM mk WHERE mk.donor = d.id)) LEFT JOIN d AS e ON x.donor = e.id) LEFT "
                               "JOIN s ON s.donor = e.id", 4, true},
      {"row id and a where", "SELECT d.id, x.v, s.gifts FROM d LEFT JOIN mk AS x ON x.rid = (SELECT max(mk.rid) FROM "
                             "mk WHERE mk.donor = d.id) LEFT JOIN s ON d.id = s.donor WHERE EXISTS (SELECT 1 FROM mk "
                             "WHERE mk.donor = d.id)", 2, true},
      {"repeated key of a subquery", "SELECT d.id FROM d LEFT JOIN m ON m.donor = (SELECT 1)", 8, false},
      {"operand of the joined row", "SELECT d.id FROM d LEFT JOIN mk ON mk.rid = (SELECT mk.rid)", 12, false},
      {"operand of a joined column", "SELECT d.id FROM d LEFT JOIN mk ON mk.rid = (SELECT rid + 0)", 12, false},
      {"operand or more", "SELECT d.id FROM d LEFT JOIN mk ON mk.rid = (1) OR 1", 12, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string view = "v" + std::to_string(n++);
    Native("CREATE VIEW " + view + " AS " + c.query);
    g_probed = 0;
    EXPECT_EQ(Count(view), c.count) << c.name;
    if (c.fromTable) EXPECT_EQ(g_probed.load(), 0) << c.name;
    // The rows themselves, read through the view.
    auto rs = Open("SELECT * FROM " + view, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(rs->RecordCount(), c.count) << c.name;
  }
  // The count's column keeps the name and alias the statement gives it.
  com::Variant affected;
  auto rs = conn_->Execute("SELECT COUNT(*) AS n FROM v0", affected, com::Missing());
  EXPECT_EQ(rs->GetFields()->Item(com::Variant(0))->Name(), "n");
  EXPECT_EQ(rs->Value(0).ToInt64(), 4);
}

// The judgement follows the schema: a key's unique index dropped (and the key repeated), or made
// over two columns, and the view is counted as its rows again.
TEST_F(ViewCountTest, JudgesAgainAfterTheSchemaChanges) {
  Native("CREATE VIEW v AS SELECT d.id, a.v FROM d LEFT JOIN a ON d.id = a.donor");
  EXPECT_EQ(Count("v"), 4);
  Native("DROP INDEX a_donor");
  Native("INSERT INTO a VALUES (1, 'again')");
  EXPECT_EQ(Count("v"), 5);
  Native("CREATE UNIQUE INDEX a_donor ON a (donor, v)");
  EXPECT_EQ(Count("v"), 5);
}

}  // namespace
}  // namespace ado::testing
