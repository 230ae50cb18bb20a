// The T-SQL corpus run: the fixture schema (T-SQL DDL, translated) and every translated statement
// of the corpus, in order, on a PostgreSQL database with the support schema.
#include <gtest/gtest.h>

#include "pg_db.h"
#include "sql/translator.h"
#include "tsql_corpus.h"

namespace sql {
namespace {

TEST(TsqlCorpusOnPostgres, TranslationsRunOnTheFixtureSchema) {
  std::string error;
  auto db = testing::TsqlDatabase("tsql_corpus", error);
  ASSERT_EQ(error, "");
  for (const std::string& line : testing::TsqlDataLines("tsql_fixture.sql")) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    std::string sql = line.rfind("native: ", 0) == 0 ? line.substr(8) : Translate(line, Dialect::TSql, Target::PostgreSQL);
    ASSERT_EQ(db->Exec(sql), "") << line << "\n→ " << sql;
  }
  std::size_t ran = 0;
  for (const testing::TsqlEntry& e : testing::TsqlCorpus()) {
    if (e.kind != testing::TsqlEntry::Kind::Sql) continue;
    EXPECT_EQ(db->Exec(e.expected), "") << "tsql_corpus.txt line " << e.line << ": " << e.expected;
    ++ran;
  }
  EXPECT_GT(ran, 55u);
}

}  // namespace
}  // namespace sql
