// Statement shapes in the translation cache: statements that differ only in their literals,
// translated through the cache (where a shape's translation serves them) and without it, must
// give the very same steps — for a table of the literals the translator reads (LIKE patterns,
// date texts, dateparts, TOP … PERCENT, a crosstab's values, number and text kinds) and for
// every statement of both corpora with its values changed. Errors stay errors.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "com/error.h"
#include "sql/translator.h"
#include "sqlite_db.h"
#include "tsql_corpus.h"

namespace sql {
namespace {

// The cached steps equal the uncached ones, or both fail with the same description.
void ExpectSameAsUncached(const std::string& text, Dialect dialect) {
  const Target target = dialect == Dialect::Jet ? Target::SQLite : Target::PostgreSQL;
  std::vector<Step> plain;
  std::string plainError;
  try {
    plain = TranslateStepsUncached(text, dialect, target);
  } catch (const com::ComError& e) {
    plainError = e.description();
  }
  try {
    std::vector<Step> cached = TranslateSteps(text, dialect, target);
    EXPECT_TRUE(plainError.empty()) << text << " translated through the cache, alone it fails: " << plainError;
    EXPECT_EQ(cached, plain) << text << "\n  cached: " << (cached.empty() ? "" : cached[0].sql)
                             << "\n  alone:  " << (plain.empty() ? "" : plain[0].sql);
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), plainError) << text;
  }
}

// `pattern` with {0}, {1}, … replaced by the literals of one row.
std::string Fill(std::string pattern, const std::vector<std::string>& literals) {
  for (std::size_t k = 0; k < literals.size(); ++k) {
    const std::string mark = "{" + std::to_string(k) + "}";
    for (std::size_t at; (at = pattern.find(mark)) != std::string::npos;) pattern.replace(at, mark.size(), literals[k]);
  }
  return pattern;
}

struct ShapeCase {
  Dialect dialect;
  const char* pattern;
  std::vector<std::vector<std::string>> literals;  // the rows, in the order they are translated
  bool shaped;  // whether a shape serves some of the rows
};

TEST(StatementShapes, LiteralsTheTranslatorReadsNeverShareATranslation) {
  const ShapeCase cases[] = {
      {Dialect::Jet, "SELECT * FROM donor_donors WHERE id = {0}", {{"17"}, {"18"}, {"19"}, {"1.5"}, {"2e3"}, {"20"}}, true},
      {Dialect::Jet, "SELECT * FROM t WHERE name = {0}",
       {{"'Smith'"}, {"'Jones'"}, {"'1/2/2024'"}, {"'3/4/2025'"}, {"'2024-01-05'"}, {"'2024-01-06'"}, {"'a/b'"},
        {"'c/d'"}, {"'O''Brien'"}, {"''"}, {"\"dq\"\"x\""}, {"'x'"}},
       true},
      {Dialect::Jet, "SELECT * FROM t WHERE name LIKE {0}",
       {{"'Kab%'"}, {"'Kac%'"}, {"'[%]x%'"}, {"'[_]y'"}, {"'a\\b'"}, {"'%x%'"}, {"'%y%'"}},
       true},
      {Dialect::Jet, "SELECT * FROM t WHERE d > {0} & Year(Date())", {{"'1/1/'"}, {"'2/2/'"}, {"'abc'"}, {"'def'"}}, true},
      {Dialect::Jet, "UPDATE t SET a = {0}, b = {1} WHERE id = {2}",
       {{"'x'", "5", "1"}, {"'y'", "6", "2"}, {"'1/5/2024'", "7", "3"}, {"'z'", "8.25", "4"}, {"'w'", "9", "5"}},
       true},
      {Dialect::Jet, "INSERT INTO t (a, b, c) VALUES ({0}, {1}, #1/5/2024#)",
       {{"'x'", "5"}, {"'it''s'", "1e3"}, {"\"y\"", "2.5"}, {"'[x]'", "3"}, {"'q'", "4"}},
       true},
      {Dialect::Jet, "SELECT TOP {0} * FROM t ORDER BY a", {{"5"}, {"10"}, {"15"}}, true},
      {Dialect::Jet, "SELECT TOP {0} PERCENT * FROM t ORDER BY a", {{"5"}, {"10"}, {"50"}, {"100"}}, false},
      {Dialect::Jet, "SELECT a & {0} & b AS v FROM t", {{"'x'"}, {"'y'"}, {"'1/'"}}, true},
      {Dialect::Jet, "SELECT IIf(a > {0}, {1}, {2}) AS v FROM t",
       {{"1", "'x'", "'y'"}, {"2", "'p'", "'q'"}, {"1.5", "2", "3"}, {"2.5", "4", "5"}},
       true},
      {Dialect::Jet, "TRANSFORM Sum(a) AS s SELECT b FROM t GROUP BY b PIVOT c IN ({0}, {1})",
       {{"'x'", "'y'"}, {"'p'", "'q'"}, {"1", "2"}},
       false},
      {Dialect::Jet, "SELECT * FROM t WHERE a = {0} -- note 'x'", {{"1"}, {"2"}, {"3"}}, true},
      {Dialect::Jet, "SELECT [t 1].x1, t2.[a.b] FROM [t 1], t2 WHERE [t 1].x1 = {0}", {{"1"}, {"2"}, {"3"}}, true},
      {Dialect::TSql, "SELECT * FROM donor_donors WHERE id = {0}", {{"17"}, {"18"}, {"19"}, {"20.5"}}, true},
      {Dialect::TSql, "SELECT * FROM t WHERE name LIKE {0}",
       {{"N'Kab%'"}, {"'Kac%'"}, {"'a[_]b'"}, {"'x\\y'"}, {"N'z%'"}, {"'[a-c]%'"}},
       true},
      {Dialect::TSql, "SELECT DATEADD({0}, {1}, d) FROM t", {{"'d'", "1"}, {"'m'", "2"}, {"'yy'", "3"}}, false},
      {Dialect::TSql, "SELECT DATEADD(d, {0}, d) FROM t", {{"1"}, {"30"}, {"-2"}}, true},
      {Dialect::TSql, "SELECT 'a' + {0} + name FROM t", {{"'x'"}, {"'y'"}, {"5"}, {"6"}}, true},
      {Dialect::TSql, "UPDATE t SET a = {0} WHERE id = {1}", {{"N'x'", "1"}, {"'y'", "2"}, {"'it''s'", "3"}}, true},
      {Dialect::TSql, "SELECT TOP {0} * FROM t ORDER BY a", {{"5"}, {"10"}, {"20"}}, true},
      {Dialect::TSql, "SELECT CONVERT(varchar, d, {0}) FROM t", {{"101"}, {"112"}, {"120"}}, true},
      {Dialect::TSql, "SELECT name FROM master..sysdatabases WHERE name NOT IN ({0})", {{"'master'"}, {"'tempdb'"}, {"'x'"}},
       false},
      {Dialect::TSql, "IF EXISTS (SELECT 1 FROM t WHERE a = {0}) UPDATE t SET b = 1", {{"1"}, {"2"}, {"3"}}, false},
      {Dialect::TSql, "SELECT [a]]b], \"c\" FROM t WHERE x = {0} /* 'y' */", {{"1"}, {"2"}, {"3"}}, true},
      {Dialect::TSql, "SELECT * FROM t WHERE a = {0}", {{"'x"}, {"'y"}}, false},  // an open string: an error each time
      // A NUL or bytes that are no UTF-8 in a literal: refused each time, however well the shape is known.
      {Dialect::TSql, "UPDATE t SET a = {0} WHERE id = {1}",
       {{"N'x'", "1"}, {"'y'", "2"}, {std::string("'a\0b'", 5), "3"}, {"'a\xff'", "4"}, {"'z'", "5"}},
       true},
      {Dialect::Jet, "UPDATE t SET a = {0} WHERE id = {1}",
       {{"'x'", "1"}, {"'y'", "2"}, {std::string("'a\0b'", 5), "3"}, {"'a\xff'", "4"}, {"'z'", "5"}},
       true},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    ClearTranslationCache();
    for (int round = 0; round < 2; ++round)
      for (const auto& row : c.literals) ExpectSameAsUncached(Fill(c.pattern, row), c.dialect);
    EXPECT_EQ(CachedShapes() > 0, c.shaped);
  }
}

// `text` with its values changed by `number` and `text` (a scan of its own, simpler than the
// translator's: whatever it makes, the cache and the translator must agree on it).
std::string Changed(const std::string& in, bool tsql, const std::function<std::string(const std::string&)>& number,
                    const std::function<std::string(const std::string&)>& text) {
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const char c = in[i];
    auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '@' || ch == '#'; };
    if (c == '[') {
      std::size_t end = in.find(']', i);
      end = end == std::string::npos ? in.size() : end + 1;
      out += in.substr(i, end - i);
      i = end;
    } else if (c == '\'' || (c == '"' && !tsql)) {
      std::size_t end = i + 1;
      for (; end < in.size(); ++end)
        if (in[end] == c) {
          if (end + 1 < in.size() && in[end + 1] == c) {
            ++end;
            continue;
          }
          break;
        }
      out += c + text(in.substr(i + 1, end - i - 1)) + c;
      i = end + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !word(in[i - 1]))) {
      std::size_t end = i;
      while (end < in.size() && (std::isdigit(static_cast<unsigned char>(in[end])) || in[end] == '.')) ++end;
      if (end < in.size() && word(in[end])) {
        out += in.substr(i, end - i);
      } else {
        out += number(in.substr(i, end - i));
      }
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Every statement of both corpora, run with its own values and with others (texts gaining a
// letter, a "/", a LIKE escape; numbers changed, made fractions): the cache's steps are the
// translator's own each time, and shapes serve many of them.
TEST(StatementShapes, EveryCorpusStatementWithOtherValuesTranslatesAsAlone) {
  std::vector<std::pair<std::string, Dialect>> statements;
  for (const std::string& l : testing::DataLines("jet_corpus.txt"))
    if (l.rfind("jet: ", 0) == 0) statements.emplace_back(l.substr(5), Dialect::Jet);
  for (const testing::TsqlEntry& e : testing::TsqlCorpus()) statements.emplace_back(e.tsql, Dialect::TSql);
  ASSERT_GT(statements.size(), 150u);
  using Change = std::function<std::string(const std::string&)>;
  const Change same = [](const std::string& v) { return v; };
  const std::vector<std::pair<Change, Change>> variants = {
      {same, same},
      {[](const std::string& n) { return n + "1"; }, [](const std::string& t) { return t + "q"; }},
      {[](const std::string& n) { return n + "2"; }, [](const std::string& t) { return "r" + t; }},
      {[](const std::string& n) { return n + ".5"; }, [](const std::string& t) { return "1/2/" + t; }},
      {[](const std::string& n) { return n + "3"; }, [](const std::string& t) { return t + "/x"; }},
      {[](const std::string& n) { return n + "4"; }, [](const std::string& t) { return t + "[%]"; }},
      {[](const std::string& n) { return n + "5"; }, [](const std::string& t) { return t.empty() ? t : "d"; }},
      {[](const std::string& n) { return n + "6"; }, [](const std::string& t) { return t + "s"; }},
  };
  ClearTranslationCache();
  for (const auto& [text, dialect] : statements) {
    for (const auto& [number, value] : variants) {
      const std::string changed = Changed(text, dialect == Dialect::TSql, number, value);
      SCOPED_TRACE(changed);
      ExpectSameAsUncached(changed, dialect);
    }
  }
  EXPECT_GT(CachedShapes(), 40u);
}

}  // namespace
}  // namespace sql
