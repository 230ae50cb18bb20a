// The corpus of T-SQL statement shapes: each translates to the PostgreSQL text, the provider hook
// or the error recorded beside it (running the texts is the business of the server tests).
#include <gtest/gtest.h>

#include "com/error.h"
#include "sql/translator.h"
#include "tsql_corpus.h"

namespace sql {
namespace {

std::string HookText(const Step& s) {
  std::string out = s.hook;
  for (const std::string& a : s.arguments) out += " | " + a;
  return out;
}

TEST(TsqlCorpus, TranslatesToTheRecordedText) {
  std::vector<testing::TsqlEntry> corpus = testing::TsqlCorpus();
  ASSERT_GT(corpus.size(), 70u);
  for (const testing::TsqlEntry& e : corpus) {
    SCOPED_TRACE("tsql_corpus.txt line " + std::to_string(e.line) + ": " + e.tsql);
    try {
      std::vector<Step> steps = TranslateStepsUncached(e.tsql, Dialect::TSql, Target::PostgreSQL);
      ASSERT_EQ(steps.size(), 1u);
      switch (e.kind) {
        case testing::TsqlEntry::Kind::Sql:
          EXPECT_FALSE(steps[0].IsHook()) << HookText(steps[0]);
          EXPECT_EQ(steps[0].sql, e.expected);
          break;
        case testing::TsqlEntry::Kind::Hook: EXPECT_EQ(HookText(steps[0]), e.expected); break;
        case testing::TsqlEntry::Kind::Error: ADD_FAILURE() << "translated to " << steps[0].sql; break;
      }
    } catch (const com::ComError& err) {
      ASSERT_EQ(e.kind, testing::TsqlEntry::Kind::Error) << err.description();
      EXPECT_EQ(err.hr(), DB_E_ERRORSINCOMMAND);
      EXPECT_EQ(err.source(), "Microsoft OLE DB Provider for SQL Server");
      EXPECT_NE(err.description().find(e.expected), std::string::npos) << err.description();
    }
  }
}

}  // namespace
}  // namespace sql
