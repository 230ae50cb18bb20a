// The T-SQL corpus as entries: each statement with the PostgreSQL text, the hook or the error
// phrase recorded beside it. Read by the text test and by the test that runs the corpus.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace sql::testing {

struct TsqlEntry {
  std::size_t line = 0;
  std::string tsql;
  std::string expected;  // PostgreSQL text, "name | arg | …" of a hook, or the error's phrase
  enum class Kind { Sql, Hook, Error } kind = Kind::Sql;
};

inline std::vector<std::string> TsqlDataLines(const std::string& name) {
  std::ifstream in(std::string(SQL_TEST_DATA) + "/" + name);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline std::vector<TsqlEntry> TsqlCorpus() {
  std::vector<TsqlEntry> entries;
  std::vector<std::string> lines = TsqlDataLines("tsql_corpus.txt");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    auto value = [&](std::size_t prefix) { return l.size() > prefix ? l.substr(prefix) : std::string(); };
    if (l.rfind("tsql: ", 0) == 0) {
      entries.push_back(TsqlEntry{i + 1, value(6), {}, TsqlEntry::Kind::Sql});
    } else if (!entries.empty() && l.rfind("pg: ", 0) == 0) {
      entries.back().expected = value(4);
    } else if (!entries.empty() && l.rfind("hook: ", 0) == 0) {
      entries.back().expected = value(6);
      entries.back().kind = TsqlEntry::Kind::Hook;
    } else if (!entries.empty() && l.rfind("error: ", 0) == 0) {
      entries.back().expected = value(7);
      entries.back().kind = TsqlEntry::Kind::Error;
    }
  }
  return entries;
}

}  // namespace sql::testing
