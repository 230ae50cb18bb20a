// The test database: sqlite3 in memory with stand-ins for IIf, IsNull, IsDate, DateValue,
// Nz, Year, Month, Day and First (enough for the corpus to run, not the provider's real functions).
#include "sqlite_db.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "sql/translator.h"

namespace sql::testing {

namespace {

// Null counts as false, as does text with no leading number, which SQLite reads as 0; Jet's True
// (-1) and a plain 1 both pass.
bool Truthy(sqlite3_value* v) {
  return sqlite3_value_type(v) != SQLITE_NULL && sqlite3_value_double(v) != 0;
}

void IIf(sqlite3_context* c, int, sqlite3_value** a) { sqlite3_result_value(c, Truthy(a[0]) ? a[1] : a[2]); }

// With one argument it answers as a Jet Yes/No, -1 for Null and 0 otherwise; with two it returns
// the first unless that is Null, then the second.
void IsNull(sqlite3_context* c, int n, sqlite3_value** a) {
  bool null = sqlite3_value_type(a[0]) == SQLITE_NULL;
  if (n == 2) {
    sqlite3_result_value(c, null ? a[1] : a[0]);
  } else {
    sqlite3_result_int(c, null ? -1 : 0);
  }
}

void Nz(sqlite3_context* c, int n, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) != SQLITE_NULL) {
    sqlite3_result_value(c, a[0]);
  } else if (n == 2) {
    sqlite3_result_value(c, a[1]);
  } else {
    // One-argument form: Null becomes the number 0, not an empty text.
    sqlite3_result_int(c, 0);
  }
}

// Judges by storage type alone, since dates are stored as day numbers: 45296 gives -1, while the
// text '1/5/2024' and Null give 0.
void IsDate(sqlite3_context* c, int, sqlite3_value** a) {
  int t = sqlite3_value_type(a[0]);
  sqlite3_result_int(c, t == SQLITE_INTEGER || t == SQLITE_FLOAT ? -1 : 0);
}

// IsDate(x, dated) and IsDate(x, column, table, …) as the translator marks them: a number is a
// date when the mark says so (the stand-in takes a column's numbers for dates).
void IsDateMarked(sqlite3_context* c, int n, sqlite3_value** a) {
  int t = sqlite3_value_type(a[0]);
  bool number = t == SQLITE_INTEGER || t == SQLITE_FLOAT;
  // With three or more arguments a column is named, so its numbers pass; with two the mark
  // decides: IsDate(45296, 1) gives -1, IsDate(5, 0) gives 0.
  sqlite3_result_int(c, number && (n >= 3 || sqlite3_value_int(a[1]) != 0) ? -1 : 0);
}

// The engine's bv_concat: the parts joined as text, Null when every part is Null.
void Concat(sqlite3_context* c, int n, sqlite3_value** a) {
  std::string out;
  // Tells an empty result from a Null one: '' & Null is '', Null & Null stays Null.
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (sqlite3_value_type(a[i]) == SQLITE_NULL) continue;
    any = true;
    out.append(reinterpret_cast<const char*>(sqlite3_value_text(a[i])), static_cast<std::size_t>(sqlite3_value_bytes(a[i])));
  }
  if (!any) return sqlite3_result_null(c);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must because `out` dies on return.
  sqlite3_result_text(c, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// The engine's bv_add and bv_sub, as SQLite's own + and - (the engine's exactness is the data
// layer's to test).
template <int kSign>
void Add(sqlite3_context* c, int, sqlite3_value** a) {
  // The numeric type also reads number-like text, so '5' + 1 takes the integer path and gives 6.
  const int ta = sqlite3_value_numeric_type(a[0]), tb = sqlite3_value_numeric_type(a[1]);
  if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(c);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
    return sqlite3_result_int64(c, sqlite3_value_int64(a[0]) + kSign * sqlite3_value_int64(a[1]));
  sqlite3_result_double(c, sqlite3_value_double(a[0]) + kSign * sqlite3_value_double(a[1]));
}

// Drops the time of day: 45296.38 becomes 45296. Year, Month and Day are registered with it too,
// so they return that same day number.
void DayPart(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  sqlite3_result_double(c, std::floor(sqlite3_value_double(a[0])));
}

// Jet's First aggregate: the group's first value (kept as text, enough for the corpus).
void FirstStep(sqlite3_context* c, int, sqlite3_value** a) {
  // SQLite zeroes this slot on a group's first call, so a null pointer means nothing is kept yet.
  // The value is duplicated because a[0] lives only for this call; a Null first value is kept as
  // well, and later rows don't replace it.
  auto** kept = static_cast<sqlite3_value**>(sqlite3_aggregate_context(c, sizeof(sqlite3_value*)));
  if (kept && !*kept) *kept = sqlite3_value_dup(a[0]);
}
void FirstFinal(sqlite3_context* c) {
  // Size 0 allocates nothing, so a group without rows yields a null pointer and the result is
  // Null.
  auto** kept = static_cast<sqlite3_value**>(sqlite3_aggregate_context(c, 0));
  if (!kept || !*kept) return sqlite3_result_null(c);
  sqlite3_result_value(c, *kept);
  sqlite3_value_free(*kept);
}

}  // namespace

SqliteDb::SqliteDb() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("cannot open sqlite");
  struct Fn {
    const char* name;
    int args;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
  };
  // SQLite prefers an exact argument count to -1, so IsDate(x) reaches IsDate, and IsDateMarked,
  // which reads a[1], gets the longer calls.
  const Fn fns[] = {{"IIf", 3, IIf},         {"IsNull", 1, IsNull},  {"IsNull", 2, IsNull},
                    {"Nz", 1, Nz},           {"Nz", 2, Nz},          {"IsDate", 1, IsDate},
                    {"IsDate", 2, IsDateMarked}, {"IsDate", -1, IsDateMarked},
                    {"DateValue", 1, DayPart}, {"Year", 1, DayPart}, {"Month", 1, DayPart},
                    {"Day", 1, DayPart}, {"bv_concat", -1, Concat},
                    {"bv_add", 2, Add<1>}, {"bv_sub", 2, Add<-1>}};
  for (const Fn& f : fns) {
    // SQLite accepts only deterministic functions in index expressions and partial index
    // conditions.
    sqlite3_create_function(db_, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.f, nullptr, nullptr);
  }
  sqlite3_create_function(db_, "First", 1, SQLITE_UTF8, nullptr, nullptr, FirstStep, FirstFinal);
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

std::string SqliteDb::Exec(std::string_view batch) {
  std::string text(batch);
  char* error = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
  // The message is copied before its buffer is freed; the fallback text keeps a failure from
  // looking like the empty string of success.
  std::string message = error ? error : "error";
  sqlite3_free(error);
  return message;
}

// A translation error is thrown as com::ComError; only SQLite's own errors come back as text.
std::string SqliteDb::ExecJet(std::string_view jet) { return Exec(Translate(jet, Dialect::Jet, Target::SQLite)); }

std::vector<std::vector<std::string>> SqliteDb::Rows(std::string_view jet) {
  std::string text = Translate(jet, Dialect::Jet, Target::SQLite);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + text);
  }
  std::vector<std::vector<std::string>> rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const unsigned char* v = sqlite3_column_text(stmt, i);
      // SQLite returns a null pointer for Null, which must not reach std::string.
      row.push_back(v ? reinterpret_cast<const char*>(v) : "NULL");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return rows;
}

std::string SqliteDb::Value(std::string_view jet) {
  auto rows = Rows(jet);
  // No row at all throws too, so a test can't mistake an empty result for a value.
  if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + std::string(jet));
  return rows[0][0];
}

std::vector<std::string> DataLines(const std::string& name) {
  std::ifstream in(std::string(SQL_TEST_DATA) + "/" + name);
  if (!in) throw std::runtime_error("missing test data " + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace sql::testing
