// The column declarations of T-SQL table definitions, read so that the provider can keep what
// PostgreSQL's storage does not show: bit and tinyint (both smallint there) and text lengths
// (citext has none). Only the shape of CREATE TABLE and ALTER TABLE … ADD / ALTER COLUMN
// matters here; the translator has already checked the statement.
#include <algorithm>
#include <cctype>

#include "com/strings.h"
#include "pg_engine.h"

namespace ado::detail {

namespace {

// Readers test punct before trusting text: a quoted "(" is a word with punct 0, while a real
// parenthesis carries its character in both fields.
struct Token {
  std::string text;  // names without their brackets or quotes
  char punct = 0;    // '(', ')', ',', ';' or 0 for a word
};

// Splits the text into words and punctuation, dropping blanks and "--" comments. A qualified name
// comes out as one word however it was quoted, which lets the readers below find a table's name at
// a fixed place after TABLE.
std::vector<Token> Tokens(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '[' || c == '"' || c == '\'') {
      char close = c == '[' ? ']' : c;
      std::string t;
      for (++i; i < s.size(); ++i) {
        if (s[i] == close) {
          // A doubled closing character stands for itself, so "[a]]b]" reads as "a]b".
          if (i + 1 < s.size() && s[i + 1] == close) { t += close; ++i; continue; }
          break;
        }
        t += s[i];
      }
      // Steps past the closing character. When the text ended without one, i is already at the end
      // and the outer loop stops.
      ++i;
      // A bracketed part joins a qualified name it belongs to ("dbo.[t]").
      if (!out.empty() && !out.back().punct && !out.back().text.empty() && out.back().text.back() == '.')
        out.back().text += t;
      else out.push_back({t, 0});
      continue;
    }
    if (c == '(' || c == ')' || c == ',' || c == ';') {
      out.push_back({std::string(1, c), c});
      ++i;
      continue;
    }
    std::string t;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) &&
           std::string_view("()[],;\"'").find(s[i]) == std::string_view::npos) {
      t += s[i++];
    }
    // A stray "]" ends a word before it starts; without this step the loop would never move on.
    if (t.empty()) { ++i; continue; }
    // Joins the parts of a name on either side of a dot: "[dbo].[t]" arrives as "dbo", then "."
    // makes it "dbo.", and the bracket branch above adds "t".
    if (!out.empty() && !out.back().punct && (t.front() == '.' || (!out.back().text.empty() && out.back().text.back() == '.')))
      out.back().text += t;
    else out.push_back({t, 0});
  }
  return out;
}

bool Is(const Token& t, std::string_view word) { return !t.punct && com::EqualsNoCase(t.text, word); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The table's own name: the last part of "db.dbo.name", lower case.
std::string TableName(const std::string& qualified) {
  auto dot = qualified.rfind('.');
  return Lower(dot == std::string::npos ? qualified : qualified.substr(dot + 1));
}

// Tells a table constraint from a column in the same comma-separated list; "PRIMARY KEY (id)"
// would otherwise be read as a column "primary" of type KEY.
bool IsConstraintWord(const Token& t) {
  return Is(t, "CONSTRAINT") || Is(t, "PRIMARY") || Is(t, "UNIQUE") || Is(t, "FOREIGN") || Is(t, "CHECK") ||
         Is(t, "INDEX");
}

// One column definition starting at `i`: name, type, optional "(n)" or "(max)".
void ReadColumn(const std::vector<Token>& t, std::size_t i, std::size_t end, const std::string& table,
                std::vector<DeclaredEntry>& out) {
  // The bound is tested first because end may be the token count. An empty range, as a trailing
  // comma leaves, declares nothing.
  if (i + 1 >= end || t[i].punct || t[i + 1].punct || IsConstraintWord(t[i])) return;
  DeclaredEntry e;
  e.table = table;
  e.column = Lower(t[i].text);
  e.decl.type = t[i + 1].text;
  for (char& c : e.decl.type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto dot = e.decl.type.rfind('.'); dot != std::string::npos) e.decl.type = e.decl.type.substr(dot + 1);
  // The first number in parentheses is the length: "nvarchar(50)" gives 50, "nvarchar(max)" gives
  // -1 and "decimal(10,2)" gives 10.
  if (i + 3 < end && t[i + 2].punct == '(' && !t[i + 3].punct) {
    e.decl.length = Is(t[i + 3], "MAX") ? -1 : std::atoi(t[i + 3].text.c_str());
  }
  // These types take no length in T-SQL and are recorded like "(max)".
  if (e.decl.type == "TEXT" || e.decl.type == "NTEXT") e.decl.length = -1;
  out.push_back(std::move(e));
}

// Column definitions separated by top-level commas in [from, end).
void ReadColumns(const std::vector<Token>& t, std::size_t from, std::size_t end, const std::string& table,
                 std::vector<DeclaredEntry>& out) {
  // Counting parentheses keeps the comma of "decimal(10,2)" from ending a column.
  int depth = 0;
  std::size_t start = from;
  for (std::size_t i = from; i <= end; ++i) {
    // The loop runs one step past the last token to hand over the final column, which no comma
    // follows. Testing i == end first keeps t[end] from being read.
    if (i == end || (depth == 0 && (t[i].punct == ',' || t[i].punct == ';'))) {
      ReadColumn(t, start, i, table, out);
      if (i < end && t[i].punct == ';') return;
      start = i + 1;
      continue;
    }
    if (t[i].punct == '(') ++depth;
    if (t[i].punct == ')') --depth;
  }
}

}  // namespace

// Gives each table once, in order of first appearance, so RunText refreshes the bit values of a
// table created and then altered in one text a single time.
std::vector<std::string> TablesDefinedBy(std::string_view tsql) {
  std::vector<std::string> out;
  auto t = Tokens(tsql);
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if ((Is(t[i], "CREATE") || Is(t[i], "ALTER")) && Is(t[i + 1], "TABLE") && !t[i + 2].punct) {
      std::string table = TableName(t[i + 2].text);
      if (std::find(out.begin(), out.end(), table) == out.end()) out.push_back(std::move(table));
    }
  }
  return out;
}

// RunText pairs a true answer with the absence of BIT columns to skip refreshing a table's bit
// values, so anything unrecognised must answer false. Text without a statement does too.
bool OnlyAddsToTables(std::string_view tsql) {
  auto t = Tokens(tsql);
  bool any = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].punct == ';') continue;
    if (i + 3 >= t.size() || !Is(t[i], "ALTER") || !Is(t[i + 1], "TABLE") || t[i + 2].punct || !Is(t[i + 3], "ADD"))
      return false;
    // The loop below stops on the semicolon, so in "ALTER TABLE t ADD a int; DROP TABLE u" the
    // next statement tested starts at DROP and the answer is false.
    any = true;
    while (i < t.size() && t[i].punct != ';') ++i;
  }
  return any;
}

std::vector<DeclaredEntry> DeclarationsOf(std::string_view tsql) {
  std::vector<DeclaredEntry> out;
  auto t = Tokens(tsql);
  for (std::size_t i = 0; i + 3 < t.size(); ++i) {
    if (!Is(t[i], "CREATE") && !Is(t[i], "ALTER")) continue;
    // This also passes over the second ALTER of "ALTER TABLE t ALTER COLUMN c int", which the scan
    // meets again because i stays near the statement's start.
    if (!Is(t[i + 1], "TABLE")) continue;
    std::string table = TableName(t[i + 2].text);
    std::size_t k = i + 3;
    if (Is(t[i], "CREATE")) {
      if (t[k].punct != '(') continue;
      int depth = 0;
      std::size_t close = k;
      // Finds the parenthesis that closes the column list, past those of types and defaults. If
      // none does, close ends at the token count and the columns are read to the end.
      for (; close < t.size(); ++close) {
        if (t[close].punct == '(') ++depth;
        if (t[close].punct == ')' && --depth == 0) break;
      }
      ReadColumns(t, k + 1, close, table, out);
      i = close;
    } else if (Is(t[k], "ADD")) {
      if (k + 1 < t.size() && Is(t[k + 1], "COLUMN")) ++k;
      // T-SQL needs no semicolon between statements, so a following CREATE or ALTER ends the added
      // columns as well.
      std::size_t end = k + 1;
      while (end < t.size() && t[end].punct != ';' && !Is(t[end], "CREATE") && !Is(t[end], "ALTER")) ++end;
      ReadColumns(t, k + 1, end, table, out);
    } else if (Is(t[k], "ALTER") && k + 1 < t.size() && Is(t[k + 1], "COLUMN")) {
      std::size_t end = k + 2;
      while (end < t.size() && t[end].punct != ';') ++end;
      // Only the name, type and length are taken; what follows them, such as NOT NULL, is ignored.
      ReadColumn(t, k + 2, end, table, out);
    }
  }
  return out;
}

}  // namespace ado::detail
