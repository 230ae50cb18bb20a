// The value lists of the list view's columns (see reports/ReportEngine.h): a column shown as a
// drop list or drop edit whose source is a query shows the query's second field for the first;
// any other source is a list of "value=text" items (or plain texts numbered from 0) split at
// ";". A query runs only when it is one SELECT that reads and nothing else; a query the
// database rejects, or an item's value that is no number, fails the render.
#include <cctype>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/text.h"
#include "reports/ReportEngine.h"

namespace reports {

namespace {

// The words outside literals and bracketed names, in upper case; false when the text holds a
// comment, a statement separator other than one at its end, or an unterminated literal.
bool Words(std::string_view sql, std::vector<std::string>& words) {
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
      const char close = c == '[' ? ']' : c;
      std::size_t j = i + 1;
      for (;; ++j) {
        if (j >= n) return false;
        if (sql[j] == close) {
          if (close != ']' && j + 1 < n && sql[j + 1] == close) {
            ++j;  // a doubled quote inside the literal
            continue;
          }
          break;
        }
      }
      i = j + 1;
    } else if ((c == '-' && i + 1 < n && sql[i + 1] == '-') || (c == '/' && i + 1 < n && sql[i + 1] == '*') ||
               c == '#' || c == '\\') {
      return false;
    } else if (c == ';') {
      for (std::size_t j = i + 1; j < n; ++j)
        if (!std::isspace(static_cast<unsigned char>(sql[j]))) return false;
      return true;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' || sql[j] == '$')) ++j;
      words.push_back(com::ToUpper(std::string(sql.substr(i, j - i))));
      i = j;
    } else {
      ++i;
    }
  }
  return true;
}

}  // namespace

bool IsReadOnlyQuery(std::string_view sql) {
  std::vector<std::string> words;
  if (!Words(sql, words) || words.empty() || words.front() != "SELECT") return false;
  static const char* const kRefused[] = {"INTO",    "INSERT", "UPDATE",  "DELETE", "MERGE",    "DROP",  "CREATE",
                                         "ALTER",   "TRUNCATE", "GRANT", "REVOKE", "EXEC",     "EXECUTE", "CALL",
                                         "DO",      "COPY",   "VACUUM",  "SET",    "DECLARE",  "PRAGMA", "ATTACH",
                                         "DETACH",  "LOCK",   "SHUTDOWN", "BACKUP", "RESTORE", "OPENROWSET",
                                         "OPENQUERY", "OPENDATASOURCE", "PG_SLEEP", "NEXTVAL", "SETVAL",
                                         "WAITFOR", "LO_IMPORT", "LO_EXPORT", "DBLINK", "PG_READ_FILE"};
  for (const auto& w : words)
    for (const char* r : kRefused)
      if (w == r) return false;
  return true;
}

void ReportEngine::FillValueLists(const com::Variant& grid, const std::vector<const Column*>& shown) {
  ReadValueLists(shown, [&](const std::string& field, const com::Variant& key, const com::Variant& display) {
    com::Call(grid, "AddValueItem", field, key, display);
  });
}

void ReportEngine::ReadValueLists(const std::vector<const Column*>& shown, const ValueItemSink& add) {
  for (const Column* c : shown) {
    if (c->Source.empty() || (c->Control != ctDropEdit && c->Control != ctDropList)) continue;
    // A query is a source whose first seven characters are "SELECT " in any case (one that
    // starts with a blank, or has a tab or line break after the word, is a list of items).
    const std::string& source = c->Source;
    if (source.size() >= 7 && com::ToUpper(source.substr(0, 7)) == "SELECT ") {
      if (!IsReadOnlyQuery(source)) {
        host::ReportUnexpected("The value list of the column \"" + c->Caption +
                               "\" is not one query that only reads; the column shows the stored values.");
        continue;
      }
      ado::RowReader rows(host::DataSet(source));
      for (; !rows.AtEnd(); rows.MoveNext()) add(c->Field, rows.Value(std::size_t{0}), rows.Value(std::size_t{1}));
      continue;
    }
    std::int32_t number = 0;
    std::size_t start = 0;
    while (start <= c->Source.size()) {
      const std::size_t end = std::min(c->Source.find(';', start), c->Source.size());
      const std::string item = c->Source.substr(start, end - start);
      if (!benivo::TrimBlanks(item).empty()) {
        // "value=text" stores its value (which must be a number); any other item, one with two
        // equals signs too, is stored under its number with the whole item as its text.
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos && item.find('=', eq + 1) == std::string::npos)
          add(c->Field, com::Variant(com::Variant(item.substr(0, eq)).ToInt32()), com::Variant(item.substr(eq + 1)));
        else
          add(c->Field, com::Variant(number), com::Variant(item));
      }
      ++number;
      start = end + 1;
    }
  }
}

}  // namespace reports
