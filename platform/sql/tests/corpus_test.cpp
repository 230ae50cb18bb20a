// The corpus of Jet statement shapes: each translates to the SQLite text recorded beside it,
// and the translations run, in order, against the fixture schema (itself written in Jet DDL).
#include <gtest/gtest.h>

#include "com/error.h"
#include "sql/translator.h"
#include "sqlite_db.h"

namespace sql {
namespace {

struct Entry {
  std::size_t line = 0;
  std::string jet;
  std::string expected;  // SQLite text, or the phrase of the error
  bool error = false;
};

std::vector<Entry> Corpus() {
  std::vector<Entry> entries;
  std::vector<std::string> lines = testing::DataLines("jet_corpus.txt");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("jet: ", 0) == 0) {
      entries.push_back(Entry{i + 1, l.substr(5), {}, false});
    } else if (l.rfind("sqlite:", 0) == 0 || l.rfind("error: ", 0) == 0) {
      EXPECT_FALSE(entries.empty()) << "line " << i + 1 << " has no jet: line before it";
      if (entries.empty()) continue;
      entries.back().error = l[0] == 'e';
      entries.back().expected = l.size() > 7 ? l.substr(l[0] == 'e' ? 7 : 8) : "";
    }
  }
  return entries;
}

TEST(JetCorpus, TranslatesToTheRecordedText) {
  std::vector<Entry> corpus = Corpus();
  ASSERT_GT(corpus.size(), 60u);
  for (const Entry& e : corpus) {
    SCOPED_TRACE("jet_corpus.txt line " + std::to_string(e.line) + ": " + e.jet);
    if (e.error) {
      try {
        std::string got = TranslateUncached(e.jet, Dialect::Jet, Target::SQLite);
        ADD_FAILURE() << "translated to " << got;
      } catch (const com::ComError& err) {
        EXPECT_EQ(err.hr(), DB_E_ERRORSINCOMMAND);
        EXPECT_NE(err.description().find(e.expected), std::string::npos) << err.description();
      }
    } else {
      EXPECT_EQ(TranslateUncached(e.jet, Dialect::Jet, Target::SQLite), e.expected);
    }
  }
}

TEST(JetCorpus, TranslationsRunOnTheFixtureSchema) {
  testing::SqliteDb db;
  for (const std::string& line : testing::DataLines("jet_fixture.sql")) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    ASSERT_EQ(db.ExecJet(line), "") << line;
  }
  for (const Entry& e : Corpus()) {
    if (e.error) continue;
    EXPECT_EQ(db.Exec(e.expected), "") << "jet_corpus.txt line " << e.line << ": " << e.expected;
  }
}

}  // namespace
}  // namespace sql
