// The Jet function family as SQLite user functions, and the case-blind NOCASE collation.
// Values cross with the storage mapping: Booleans come back as -1/0, dates as OLE day
// numbers, money as REAL; conversions follow the automation rules of com/convert.h.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "com/convert.h"
#include "com/fold.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "dialect.h"
#include "engine.h"
#include "jet_format.h"
#include "ado/register.h"

namespace ado::detail {
namespace {

using com::Variant;
using Args = std::span<const Variant>;

Variant FromValue(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      auto i = sqlite3_value_int64(v);
      if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<std::int32_t>(i));
      return Variant(static_cast<long long>(i));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return Variant(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 static_cast<std::size_t>(sqlite3_value_bytes(v))));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      return Variant(com::SafeArray::FromBytes(std::span(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))));
    }
    default: return Variant::Null();
  }
}

void SetResult(sqlite3_context* ctx, const Variant& r) {
  switch (r.vt()) {
    case com::VT_EMPTY: case com::VT_NULL: sqlite3_result_null(ctx); return;
    case com::VT_BOOL: sqlite3_result_int(ctx, r.RawBool() ? -1 : 0); return;
    case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8: case com::VT_INT:
    case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_UINT:
      sqlite3_result_int64(ctx, r.RawInt()); return;
    case com::VT_R4: case com::VT_R8: case com::VT_DATE: sqlite3_result_double(ctx, r.RawDouble()); return;
    case com::VT_CY: sqlite3_result_double(ctx, static_cast<double>(r.RawCurrency().scaled) / 10000.0); return;
    case com::VT_BSTR:
      sqlite3_result_text(ctx, r.RawString().data(), static_cast<int>(r.RawString().size()), SQLITE_TRANSIENT);
      return;
    default:
      if (r.IsArray() && r.RawArray()->elementType() == com::VT_UI1) {
        const auto& b = r.RawArray()->bytes();
        sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
      }
      sqlite3_result_double(ctx, r.ToDouble());
  }
}

// Dates reach functions as day numbers or as text.
double DateArg(const Variant& v) {
  if (v.IsString()) {
    double d;
    if (TextToDate(v.RawString(), d)) return d;
  }
  return v.ToDate().days;
}

double DateOnly(double d) { return d >= 0 ? std::floor(d) : std::ceil(d); }

Variant Text(std::string s) { return Variant(std::move(s)); }
std::int32_t Count(const Variant& v) {
  std::int32_t n = v.ToInt32();
  if (n < 0) com::Raise(5, "Jet database engine", "Invalid procedure call or argument");
  return n;
}

Variant Val(const std::string& in) {
  std::string s;
  for (char c : in) if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h'))
    return Variant(static_cast<double>(std::strtoll(s.c_str() + 2, nullptr, 16)));
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'O' || s[1] == 'o'))
    return Variant(static_cast<double>(std::strtoll(s.c_str() + 2, nullptr, 8)));
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '.') { ++i; while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i; }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      s[i] = 'e';
      i = j;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
  }
  return Variant(std::strtod(s.substr(0, i).c_str(), nullptr));
}

Variant InStr(Args a) {
  std::size_t k = 0;
  std::int32_t start = 1;
  if (a.size() >= 3) {
    if (a[0].IsNull()) com::RaiseInvalidUseOfNull("Jet database engine");
    start = a[0].ToInt32();
    k = 1;
    if (start < 1) com::Raise(5, "Jet database engine", "Invalid procedure call or argument");
  }
  if (a[k].IsNull() || a[k + 1].IsNull()) return Variant::Null();
  bool binary = a.size() == 4 && a[3].ToInt32() == 0;
  std::string hay = a[k].ToString(), needle = a[k + 1].ToString();
  std::u16string h = com::Utf8ToUtf16(binary ? hay : com::ToLower(hay));
  std::u16string n = com::Utf8ToUtf16(binary ? needle : com::ToLower(needle));
  if (static_cast<std::size_t>(start) > h.size()) return Variant(std::int32_t{0});
  if (n.empty()) return Variant(start);
  auto pos = h.find(n, static_cast<std::size_t>(start - 1));
  return Variant(pos == std::u16string::npos ? 0 : static_cast<std::int32_t>(pos + 1));
}

std::string TrimSpaces(const std::string& s, bool left, bool right) {
  std::size_t b = 0, e = s.size();
  if (left) while (b < e && s[b] == ' ') ++b;
  if (right) while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// IsDate of a value: `dated` 1 when it comes from a date column or expression, 0 when from
// anything else, -1 when that is not known.
bool IsDateOf(const Variant& v, int dated) {
  if (v.IsNull()) return false;
  if (v.vt() == com::VT_R8 || v.vt() == com::VT_I4 || v.vt() == com::VT_I8) return dated != 0;
  return com::IsDate(v);
}

struct Fn {
  const char* name;
  int arity;  // -1: any
  bool deterministic;
  bool nullIn;  // Null in the first argument gives Null
  Variant (*fn)(Args);
};

const Fn kFunctions[] = {
    {"Nz", 1, true, false, [](Args a) { return a[0].IsNull() ? Variant("") : a[0]; }},
    {"Nz", 2, true, false, [](Args a) { return a[0].IsNull() ? a[1] : a[0]; }},
    {"IsNull", 1, true, false, [](Args a) { return Variant(a[0].IsNull()); }},
    {"IsNull", 2, true, false, [](Args a) { return a[0].IsNull() ? a[1] : a[0]; }},
    // Dates are stored as day numbers, so whether a number is a date depends on where it came
    // from: the translator adds 1 (a date) or 0 (not) when the statement shows it, the column and
    // its tables when the column's declaration decides (IsDateDeclared below), nothing when it
    // cannot tell (a number is then taken for a stored date).
    {"IsDate", 1, true, false, [](Args a) { return Variant(IsDateOf(a[0], -1)); }},
    {"IsDate", 2, true, false, [](Args a) { return Variant(IsDateOf(a[0], a[1].ToInt32() != 0 ? 1 : 0)); }},
    // The text side of a comparison with a column: a date written as text compares with a stored
    // date (a number) as the date it reads as; anything else compares as written.
    {"bv_date_text", 2, true, false, [](Args a) {
       if (!a[1].IsString() || !(a[0].vt() == com::VT_R8 || a[0].vt() == com::VT_I4 || a[0].vt() == com::VT_I8)) return a[1];
       double d;
       return TextToDate(a[1].RawString(), d) ? Variant(d) : a[1];
     }},
    {"IsNumeric", 1, true, false, [](Args a) { return Variant(com::IsNumeric(a[0])); }},
    {"Len", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(com::Utf16Length(a[0].ToString()))); }},
    {"Left", 2, true, true, [](Args a) { return Text(com::Utf16Left(a[0].ToString(), static_cast<std::size_t>(Count(a[1])))); }},
    {"Right", 2, true, true, [](Args a) {
       std::string s = a[0].ToString();
       std::size_t len = com::Utf16Length(s), n = static_cast<std::size_t>(Count(a[1]));
       return Text(com::Utf16Mid(s, n >= len ? 0 : len - n));
     }},
    {"Mid", 2, true, true, [](Args a) {
       std::int32_t start = a[1].ToInt32();
       if (start < 1) com::Raise(5, "Jet database engine", "Invalid procedure call or argument");
       return Text(com::Utf16Mid(a[0].ToString(), static_cast<std::size_t>(start - 1)));
     }},
    {"Mid", 3, true, true, [](Args a) {
       std::int32_t start = a[1].ToInt32();
       if (start < 1) com::Raise(5, "Jet database engine", "Invalid procedure call or argument");
       return Text(com::Utf16Mid(a[0].ToString(), static_cast<std::size_t>(start - 1), static_cast<std::size_t>(Count(a[2]))));
     }},
    {"InStr", 2, true, false, InStr},
    {"InStr", 3, true, false, InStr},
    {"InStr", 4, true, false, InStr},
    {"LCase", 1, true, true, [](Args a) { return Text(com::ToLower(a[0].ToString())); }},
    {"UCase", 1, true, true, [](Args a) { return Text(com::ToUpper(a[0].ToString())); }},
    {"Trim", 1, true, true, [](Args a) { return Text(TrimSpaces(a[0].ToString(), true, true)); }},
    {"LTrim", 1, true, true, [](Args a) { return Text(TrimSpaces(a[0].ToString(), true, false)); }},
    {"RTrim", 1, true, true, [](Args a) { return Text(TrimSpaces(a[0].ToString(), false, true)); }},
    {"Chr", 1, true, true, [](Args a) {
       const std::int32_t code = a[0].ToInt32();
       if (code < 0 || code > 255) com::Raise(5, "Jet database engine", "Invalid procedure call or argument");
       return Text(com::Cp1252ToUtf8(std::string(1, static_cast<char>(code))));
     }},
    {"Space", 1, true, true, [](Args a) { return Text(std::string(static_cast<std::size_t>(Count(a[0])), ' ')); }},
    {"Format", 1, true, false, [](Args a) { return Text(JetFormat(a[0], "")); }},
    {"Format", 2, true, false, [](Args a) { return Text(JetFormat(a[0], a[1].IsNull() ? "" : a[1].ToString())); }},
    {"DateValue", 1, true, true, [](Args a) { return Variant::FromDate(DateOnly(DateArg(a[0]))); }},
    {"TimeValue", 1, true, true, [](Args a) { double d = DateArg(a[0]); return Variant::FromDate(std::fabs(d - DateOnly(d))); }},
    {"DateSerial", 3, true, false, [](Args a) {
       com::DateParts p{a[0].ToInt32(), 1, 1};
       double d;
       if (!com::DateFromParts(p, d)) com::Raise(5, "Jet database engine", "Invalid procedure call or argument");
       d = JetDateAdd("m", a[1].ToInt32() - 1, d);
       return Variant::FromDate(JetDateAdd("d", a[2].ToInt32() - 1, d));
     }},
    {"DateAdd", 3, true, false, [](Args a) {
       if (a[2].IsNull()) return Variant::Null();
       return Variant::FromDate(JetDateAdd(a[0].ToString(), a[1].ToDouble(), DateArg(a[2])));
     }},
    {"DateDiff", 3, true, false, [](Args a) {
       if (a[1].IsNull() || a[2].IsNull()) return Variant::Null();
       return Variant(static_cast<long long>(JetDateDiff(a[0].ToString(), DateArg(a[1]), DateArg(a[2]), 1)));
     }},
    {"DateDiff", 4, true, false, [](Args a) {
       if (a[1].IsNull() || a[2].IsNull()) return Variant::Null();
       return Variant(static_cast<long long>(JetDateDiff(a[0].ToString(), DateArg(a[1]), DateArg(a[2]), a[3].ToInt32())));
     }},
    {"DatePart", 2, true, false, [](Args a) {
       if (a[1].IsNull()) return Variant::Null();
       return Variant(static_cast<std::int32_t>(JetDatePart(a[0].ToString(), DateArg(a[1]), 1)));
     }},
    {"DatePart", 3, true, false, [](Args a) {
       if (a[1].IsNull()) return Variant::Null();
       return Variant(static_cast<std::int32_t>(JetDatePart(a[0].ToString(), DateArg(a[1]), a[2].ToInt32())));
     }},
    {"Weekday", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(JetWeekday(DateArg(a[0]), 1))); }},
    {"Weekday", 2, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(JetWeekday(DateArg(a[0]), a[1].ToInt32()))); }},
    {"Year", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(com::PartsFromDate(DateArg(a[0])).year)); }},
    {"Month", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(com::PartsFromDate(DateArg(a[0])).month)); }},
    {"Day", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(com::PartsFromDate(DateArg(a[0])).day)); }},
    {"Hour", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(com::PartsFromDate(DateArg(a[0])).hour)); }},
    {"Minute", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(com::PartsFromDate(DateArg(a[0])).minute)); }},
    {"Second", 1, true, true, [](Args a) { return Variant(static_cast<std::int32_t>(com::PartsFromDate(DateArg(a[0])).second)); }},
    {"Now", 0, false, false, [](Args) { return Variant::FromDate(com::Now()); }},
    {"Date", 0, false, false, [](Args) { return Variant::FromDate(DateOnly(com::Now())); }},
    {"Time", 0, false, false, [](Args) { double d = com::Now(); return Variant::FromDate(d - DateOnly(d)); }},
    {"CStr", 1, true, false, [](Args a) { return Text(a[0].ToString()); }},
    {"CLng", 1, true, false, [](Args a) { return Variant(a[0].ToInt32()); }},
    {"CInt", 1, true, false, [](Args a) { return Variant(a[0].ToInt16()); }},
    {"CByte", 1, true, false, [](Args a) { return Variant(a[0].ToByte()); }},
    {"CDbl", 1, true, false, [](Args a) { return Variant(a[0].ToDouble()); }},
    {"CSng", 1, true, false, [](Args a) { return Variant(static_cast<double>(a[0].ToSingle())); }},
    {"CCur", 1, true, false, [](Args a) { return Variant(a[0].ToCurrency()); }},
    {"CDate", 1, true, false, [](Args a) {
       if (a[0].IsNull()) com::RaiseInvalidUseOfNull("Jet database engine");
       return Variant::FromDate(DateArg(a[0]));
     }},
    {"CBool", 1, true, false, [](Args a) { return Variant(a[0].ToBool()); }},
    {"Val", 1, true, false, [](Args a) { return a[0].IsNull() ? Variant(0.0) : Val(a[0].ToString()); }},
    {"Str", 1, true, true, [](Args a) {
       std::string s = a[0].ToDisplayString();
       return Text(a[0].ToDouble() >= 0 ? " " + s : s);
     }},
    {"Abs", 1, true, true, [](Args a) { return com::VarAbs(a[0]); }},
    {"Int", 1, true, true, [](Args a) { return com::VarInt(a[0]); }},
    {"Fix", 1, true, true, [](Args a) { return com::VarFix(a[0]); }},
    {"Sgn", 1, true, true, [](Args a) { double d = a[0].ToDouble(); return Variant(static_cast<std::int32_t>((d > 0) - (d < 0))); }},
    {"Round", 1, true, true, [](Args a) { return com::VarRound(a[0], 0); }},
    {"Round", 2, true, true, [](Args a) { return com::VarRound(a[0], a[1].ToInt32()); }},
};

struct Binding {
  SqliteEngine* engine;
  const Fn* fn;
};

void Call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* b = static_cast<Binding*>(sqlite3_user_data(ctx));
  Variant stack[4];
  std::vector<Variant> heap;
  Variant* args = stack;
  if (argc > 4) { heap.resize(static_cast<std::size_t>(argc)); args = heap.data(); }
  for (int i = 0; i < argc; ++i) args[i] = FromValue(argv[i]);
  if (b->fn->nullIn && argc > 0 && args[0].IsNull()) { sqlite3_result_null(ctx); return; }
  try {
    SetResult(ctx, b->fn->fn(Args(args, static_cast<std::size_t>(argc))));
  } catch (const com::ComError& e) {
    b->engine->NoteFunctionError(e);
    sqlite3_result_error(ctx, e.description().c_str(), -1);
  }
}

// IsDate(x, 'column', 'table', …): x is that column of the first of the tables that has it; its
// declaration, looked up once per statement, says whether its numbers are dates. The same for
// IsDate(x, '[type]', '<typing>') with the translator's typing of an expression over columns.
std::string TextOf(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

void IsDateDeclared(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc < 3) {
    sqlite3_result_error(ctx, "IsDate: wrong number of arguments", -1);
    return;
  }
  if (auto* known = static_cast<int*>(sqlite3_get_auxdata(ctx, 1))) {
    sqlite3_result_int(ctx, IsDateOf(FromValue(argv[0]), *known) ? -1 : 0);
    return;
  }
  auto* b = static_cast<Binding*>(sqlite3_user_data(ctx));
  std::string column = TextOf(argv[1]);
  int dated = -1;
  if (argc == 3 && !EncodedTypeMarker().empty() && column == EncodedTypeMarker()) {
    // IsDate(x, '[type]', '<typing>'): an expression over columns, typed with their declarations.
    sqlite3* db = b->engine->db();
    dated = DatedByEncodedType(
        TextOf(argv[2]),
        [](void* c, const std::string& table, const std::string& col) {
          return DeclaredColumnType(static_cast<sqlite3*>(c), table, col);
        },
        db);
    argc = 0;  // no column list to search
  }
  for (int i = 2; i < argc && dated < 0; ++i) {
    DataTypeEnum t = DeclaredColumnType(b->engine->db(), TextOf(argv[i]), column);
    if (t != adEmpty) dated = t == adDate ? 1 : 0;
  }
  sqlite3_result_int(ctx, IsDateOf(FromValue(argv[0]), dated) ? -1 : 0);
  sqlite3_set_auxdata(ctx, 1, new int(dated), [](void* p) { delete static_cast<int*>(p); });
}

// Jet's First and Last aggregates: the value of the group's first or last row as read.
template <bool kLast>
void StepFirstLast(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto** slot = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_value*)));
  if (!slot) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (*slot && !kLast) return;
  sqlite3_value_free(*slot);
  *slot = sqlite3_value_dup(argv[0]);
}

void FinalFirstLast(sqlite3_context* ctx) {
  auto** slot = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, 0));
  if (!slot || !*slot) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_value(ctx, *slot);
  sqlite3_value_free(*slot);
  *slot = nullptr;
}

// bv_first_by(value, key, …) and bv_last_by(value, key, …): the value of the group's row whose
// keys sort first (or last) in the engine's own order — Null first, then numbers, texts by their
// bytes, blobs — whatever order the rows are read in; of rows with equal keys the one read first
// counts. One pass gives what an ordered subquery per group would (ORDER BY key, … LIMIT 1).
struct Cell {
  int type = SQLITE_NULL;
  sqlite3_int64 i = 0;
  double d = 0;
  std::string bytes;
  void Set(sqlite3_value* v) {
    type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER) i = sqlite3_value_int64(v);
    if (type == SQLITE_FLOAT) d = sqlite3_value_double(v);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
      const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
      bytes.assign(static_cast<const char*>(p) ? static_cast<const char*>(p) : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
  }
  void Result(sqlite3_context* ctx) const {
    switch (type) {
      case SQLITE_INTEGER: return sqlite3_result_int64(ctx, i);
      case SQLITE_FLOAT: return sqlite3_result_double(ctx, d);
      case SQLITE_TEXT: return sqlite3_result_text64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      case SQLITE_BLOB: return sqlite3_result_blob64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
      default: return sqlite3_result_null(ctx);
    }
  }
};

int Rank(int type) {
  switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
  }
}

// <0, 0, >0 as `v` sorts before, with or after `c`.
int CompareToCell(sqlite3_value* v, const Cell& c) {
  const int type = sqlite3_value_type(v), rank = Rank(type), other = Rank(c.type);
  if (rank != other) return rank < other ? -1 : 1;
  if (rank == 0) return 0;
  if (rank == 1) {
    if (type == SQLITE_INTEGER && c.type == SQLITE_INTEGER) {
      const sqlite3_int64 a = sqlite3_value_int64(v);
      return a < c.i ? -1 : a > c.i ? 1 : 0;
    }
    // Whole numbers and doubles compare exactly as long doubles (64 bits of mantissa).
    const long double a = type == SQLITE_INTEGER ? static_cast<long double>(sqlite3_value_int64(v)) : sqlite3_value_double(v);
    const long double b = c.type == SQLITE_INTEGER ? static_cast<long double>(c.i) : c.d;
    return a < b ? -1 : a > b ? 1 : 0;
  }
  const auto* p = static_cast<const unsigned char*>(type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v))
                                                                        : sqlite3_value_blob(v));
  const std::size_t n = static_cast<std::size_t>(sqlite3_value_bytes(v)), m = c.bytes.size();
  const int r = n && m ? std::memcmp(p, c.bytes.data(), std::min(n, m)) : 0;
  if (r != 0) return r;
  return n < m ? -1 : n > m ? 1 : 0;
}

// The value of the best row so far and its keys; the first two keys live in place (a group of
// the usual one or two keys allocates nothing for them).
struct ByKey {
  bool any = false;
  Cell value;
  Cell near[2];
  std::vector<Cell> far;  // keys after the second
  Cell& Key(int k) { return k < 2 ? near[k] : far[static_cast<std::size_t>(k - 2)]; }
};

// bv_first_by / bv_last_by's step over (value, keys…).
template <bool kLast>
void StepKeys(ByKey& s, sqlite3_value* value, sqlite3_value** keys, int count) {
  if (s.any) {
    int order = 0;
    for (int k = 0; k < count && order == 0; ++k) order = CompareToCell(keys[k], s.Key(k));
    if (kLast ? order <= 0 : order >= 0) return;
  }
  s.any = true;
  s.value.Set(value);
  if (count > 2) s.far.resize(static_cast<std::size_t>(count - 2));
  for (int k = 0; k < count; ++k) s.Key(k).Set(keys[k]);
}

template <bool kLast>
void StepByKey(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto** slot = static_cast<ByKey**>(sqlite3_aggregate_context(ctx, sizeof(ByKey*)));
  if (!slot) return sqlite3_result_error_nomem(ctx);
  if (!*slot) *slot = new ByKey;
  StepKeys<kLast>(**slot, argv[0], argv + 1, argc - 1);
}

void FinalByKey(sqlite3_context* ctx) {
  auto** slot = static_cast<ByKey**>(sqlite3_aggregate_context(ctx, 0));
  if (!slot || !*slot) return sqlite3_result_null(ctx);
  (*slot)->value.Result(ctx);
  delete *slot;
  *slot = nullptr;
}

// The ten-thousandths of `d` when it is the double nearest a whole number of them.
std::optional<std::int64_t> TenThousandths(double d) {
  const double ten = std::nearbyint(d * 10000.0);
  if (!(std::fabs(ten) < 9e18 && ten / 10000.0 == d)) return std::nullopt;
  return static_cast<std::int64_t>(ten);
}

// Exact sums and averages. Money is stored as the double nearest its ten-thousandths, so a
// binary sum of amounts drifts from the decimal sum (12.34 + 23.39 is not the double of 35.73).
// While every value of a group is such a double (or a whole number) the sum is kept in whole
// ten-thousandths and answered as the double nearest it; a value with more decimals makes it a
// compensated binary sum, as for any other double. Whole numbers alone stay whole, as SQLite's.
struct ExactSum {
  std::int64_t count = 0, fractional = 0, inexact = 0;
  std::int64_t whole = 0;            // the sum of the whole numbers
  bool overflow = false;
  // The sum in ten-thousandths; a value with more decimals, or a sum beyond its range, makes
  // it inexact. (The engine's aggregate memory is aligned for 8 bytes only: no wider types.)
  std::int64_t scaled = 0;
  double binary = 0, compensation = 0;  // the compensated binary sum of every value
};

// Neumaier's compensated sum.
void AddBinary(ExactSum& s, double x) {
  const double t = s.binary + x;
  s.compensation += std::fabs(s.binary) >= std::fabs(x) ? (s.binary - t) + x : (x - t) + s.binary;
  s.binary = t;
}

void AddWhole(ExactSum& s, std::int64_t i, int sign) {
  s.count += sign;
  if (__builtin_add_overflow(s.whole, sign > 0 ? i : -i, &s.whole)) s.overflow = true;
  std::int64_t ten;
  if (__builtin_mul_overflow(i, std::int64_t{10000} * sign, &ten) || __builtin_add_overflow(s.scaled, ten, &s.scaled))
    s.inexact += sign;
  AddBinary(s, sign * static_cast<double>(i));
}

void AddToSum(ExactSum& s, sqlite3_value* v, int sign) {
  const int type = sqlite3_value_numeric_type(v);
  if (type == SQLITE_NULL) return;
  if (type == SQLITE_INTEGER) return AddWhole(s, sqlite3_value_int64(v), sign);
  s.count += sign;
  const double d = sqlite3_value_double(v);
  s.fractional += sign;
  const auto ten = TenThousandths(d);
  if (!ten || __builtin_add_overflow(s.scaled, *ten * sign, &s.scaled)) s.inexact += sign;
  AddBinary(s, sign * d);
}

template <int kSign>
void StepSum(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
  if (!s) return sqlite3_result_error_nomem(ctx);
  AddToSum(*s, argv[0], kSign);
}

double SumAsDouble(const ExactSum& s) {
  if (s.inexact == 0) return static_cast<double>(s.scaled) / 10000.0;
  return s.binary + s.compensation;
}

enum class SumKind { kSum, kTotal, kAvg };

// The sum, total or average of `s` as a value; false when a sum of whole numbers overflows.
bool SumValue(const ExactSum& s, SumKind kind, Cell& out) {
  out = Cell{};
  if (s.count == 0) {
    if (kind == SumKind::kTotal) out.type = SQLITE_FLOAT;
    return true;
  }
  out.type = SQLITE_FLOAT;
  if (kind == SumKind::kAvg) {
    out.d = s.inexact == 0 ? static_cast<double>(s.scaled) / (10000.0 * static_cast<double>(s.count))
                           : SumAsDouble(s) / static_cast<double>(s.count);
    return true;
  }
  if (kind == SumKind::kSum && s.fractional == 0) {
    out.type = SQLITE_INTEGER;
    out.i = s.whole;
    return !s.overflow;
  }
  out.d = SumAsDouble(s);
  return true;
}

template <SumKind kKind>
void ValueSum(sqlite3_context* ctx) {
  auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, 0));
  ExactSum none;
  Cell out;
  if (!SumValue(s ? *s : none, kKind, out)) return sqlite3_result_error(ctx, "integer overflow", -1);
  out.Result(ctx);
}

// bv_dated_totals(amount, date, id, flag, yearStart, priorStart): the figures of a group's dated
// amounts in one pass, packed into one value that bv_item(packed, k[, default]) reads, each
// exactly as its own expression over the group gives it:
//   0 Sum(amount)   1 Count(*)   2 Round(Avg(amount), 4)   3 Max(amount)   4 Min(date)   5 Max(date)
//   6 Sum(IIf(date >= yearStart, amount, 0))   7 Count(IIf(date >= yearStart, 1, Null))
//   8 Sum(IIf(date >= priorStart AND date < yearStart, amount, 0))   9 the Count of the same
//   10 Count(IIf(flag = 0, 1, Null))   11 bv_first_by(amount, date, id)   12 bv_last_by(amount, date, id)
// One call per row does the work of thirteen aggregates. A row whose id is Null is no row (the
// missing side of a left join): a group of such rows alone gives no figures.
struct DatedTotals {
  std::int64_t rows = 0, current = 0, prior = 0, zeroFlags = 0;
  ExactSum total, currentTotal, priorTotal;
  Cell largest, firstDate, lastDate, yearStart, priorStart;
  ByKey first, last;
};

// The engine's `v >= c` (sign 1) or `v < c` (sign -1) for a constant number c: unknown, so not
// true, when v is Null; a text or blob sorts after every number.
bool Holds(sqlite3_value* v, const Cell& c, int sign) {
  if (sqlite3_value_type(v) == SQLITE_NULL || c.type == SQLITE_NULL) return false;
  const int order = CompareToCell(v, c);
  return sign > 0 ? order >= 0 : order < 0;
}

// Keeps `v` in `best` when it sorts after (kMax) or before it; Null is passed over, and of equal
// values the first read stays, as the engine's own min and max.
template <bool kMax>
void KeepExtreme(Cell& best, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return;
  if (best.type != SQLITE_NULL) {
    const int order = CompareToCell(v, best);
    if (kMax ? order <= 0 : order >= 0) return;
  }
  best.Set(v);
}

// A group's DatedTotals lives in the engine's aggregate memory (zeroed on the group's first row;
// built then, destroyed by the final call): a million groups make no million allocations.
struct DatedSlot {
  std::uint64_t built;
  alignas(8) unsigned char storage[sizeof(DatedTotals)];
  DatedTotals& totals() { return *std::launder(reinterpret_cast<DatedTotals*>(storage)); }
};
static_assert(alignof(DatedTotals) <= 8, "the engine's aggregate memory is aligned for 8 bytes");

void StepDatedTotals(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 6) return sqlite3_result_error(ctx, "bv_dated_totals takes six arguments", -1);
  auto* slot = static_cast<DatedSlot*>(sqlite3_aggregate_context(ctx, sizeof(DatedSlot)));
  if (!slot) return sqlite3_result_error_nomem(ctx);
  if (!slot->built) {
    new (slot->storage) DatedTotals;
    slot->built = 1;
    slot->totals().yearStart.Set(argv[4]);
    slot->totals().priorStart.Set(argv[5]);
  }
  DatedTotals& t = slot->totals();
  if (sqlite3_value_type(argv[2]) == SQLITE_NULL) return;  // no row: the missing side of a left join
  sqlite3_value* amount = argv[0];
  sqlite3_value* date = argv[1];
  ++t.rows;
  AddToSum(t.total, amount, 1);
  KeepExtreme<true>(t.largest, amount);
  KeepExtreme<false>(t.firstDate, date);
  KeepExtreme<true>(t.lastDate, date);
  const bool current = Holds(date, t.yearStart, 1);
  const bool prior = !current && Holds(date, t.priorStart, 1) && Holds(date, t.yearStart, -1);
  if (current) {
    ++t.current;
    AddToSum(t.currentTotal, amount, 1);
  } else {
    AddWhole(t.currentTotal, 0, 1);
  }
  if (prior) {
    ++t.prior;
    AddToSum(t.priorTotal, amount, 1);
  } else {
    AddWhole(t.priorTotal, 0, 1);
  }
  const int flagType = sqlite3_value_type(argv[3]);
  if ((flagType == SQLITE_INTEGER && sqlite3_value_int64(argv[3]) == 0) ||
      (flagType == SQLITE_FLOAT && sqlite3_value_double(argv[3]) == 0))
    ++t.zeroFlags;
  StepKeys<false>(t.first, amount, argv + 1, 2);
  StepKeys<true>(t.last, amount, argv + 1, 2);
}

void PackCell(std::string& out, const Cell& c) {
  out.push_back(static_cast<char>(c.type));
  auto raw = [&](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
  switch (c.type) {
    case SQLITE_INTEGER: raw(&c.i, sizeof c.i); break;
    case SQLITE_FLOAT: raw(&c.d, sizeof c.d); break;
    case SQLITE_TEXT: case SQLITE_BLOB: {
      const auto n = static_cast<std::uint32_t>(c.bytes.size());
      raw(&n, sizeof n);
      out.append(c.bytes);
      break;
    }
    default: break;
  }
}

void FinalDatedTotals(sqlite3_context* ctx) {
  auto* slot = static_cast<DatedSlot*>(sqlite3_aggregate_context(ctx, 0));
  if (!slot || !slot->built) return sqlite3_result_null(ctx);
  struct Destroy {
    DatedSlot* slot;
    ~Destroy() {
      slot->totals().~DatedTotals();
      slot->built = 0;
    }
  } destroy{slot};
  DatedTotals* t = &slot->totals();
  if (t->rows == 0) return sqlite3_result_null(ctx);
  Cell cells[13];
  auto whole = [](std::int64_t n) {
    Cell c;
    c.type = SQLITE_INTEGER;
    c.i = n;
    return c;
  };
  if (!SumValue(t->total, SumKind::kSum, cells[0]) || !SumValue(t->currentTotal, SumKind::kSum, cells[6]) ||
      !SumValue(t->priorTotal, SumKind::kSum, cells[8]))
    return sqlite3_result_error(ctx, "integer overflow", -1);
  cells[1] = whole(t->rows);
  SumValue(t->total, SumKind::kAvg, cells[2]);
  if (cells[2].type == SQLITE_FLOAT) cells[2].d = com::RoundHalfEven(cells[2].d, 4);  // as Round(…, 4) gives a double
  cells[3] = t->largest;
  cells[4] = t->firstDate;
  cells[5] = t->lastDate;
  cells[7] = whole(t->current);
  cells[9] = whole(t->prior);
  cells[10] = whole(t->zeroFlags);
  if (t->first.any) cells[11] = t->first.value;
  if (t->last.any) cells[12] = t->last.value;
  std::string packed;
  packed.reserve(13 * 9);  // numbers only: one allocation, for the result's copy alone
  for (const Cell& c : cells) PackCell(packed, c);
  sqlite3_result_blob64(ctx, packed.data(), packed.size(), SQLITE_TRANSIENT);
}

// bv_item(packed, k[, default]): item k of a bv_dated_totals value, or `default` (else Null)
// when the item is Null or there is no packed value.
void PackedItem(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto fallback = [&] { return argc > 2 ? sqlite3_result_value(ctx, argv[2]) : sqlite3_result_null(ctx); };
  if (sqlite3_value_type(argv[0]) != SQLITE_BLOB) return fallback();
  const auto* p = static_cast<const char*>(sqlite3_value_blob(argv[0]));
  const char* end = p + sqlite3_value_bytes(argv[0]);
  for (sqlite3_int64 k = sqlite3_value_int64(argv[1]); p < end; --k) {
    const int type = static_cast<unsigned char>(*p++);
    std::uint32_t n = 0;
    std::size_t size = type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 8 : 0;
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
      if (end - p < 4) break;
      std::memcpy(&n, p, 4);
      p += 4;
      size = n;
    }
    if (static_cast<std::size_t>(end - p) < size) break;
    if (k == 0) {
      switch (type) {
        case SQLITE_INTEGER: { sqlite3_int64 i; std::memcpy(&i, p, 8); return sqlite3_result_int64(ctx, i); }
        case SQLITE_FLOAT: { double d; std::memcpy(&d, p, 8); return sqlite3_result_double(ctx, d); }
        case SQLITE_TEXT: return sqlite3_result_text64(ctx, p, n, SQLITE_TRANSIENT, SQLITE_UTF8);
        case SQLITE_BLOB: return sqlite3_result_blob64(ctx, p, n, SQLITE_TRANSIENT);
        default: return fallback();
      }
    }
    p += size;
  }
  fallback();
}

// bv_pack(v, …): the values packed into one, each kept with its own storage class, for
// bv_item(packed, k) to read back (item 0 the first).
void Pack(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string packed;
  packed.reserve(static_cast<std::size_t>(argc) * 9);
  Cell c;
  for (int i = 0; i < argc; ++i) {
    c.Set(argv[i]);
    PackCell(packed, c);
  }
  sqlite3_result_blob64(ctx, packed.data(), packed.size(), SQLITE_TRANSIENT);
}

// bv_hold(name, key, value) keeps `value` for `key` under `name` and gives it back;
// bv_held(name, key) gives what is kept for `key` under `name`, or Null. So several columns of a
// row share one sub-select's result: Coalesce(bv_held(n, k), bv_hold(n, k, (SELECT …))) reads
// the sub-select once per key. Only the last key of each name is kept, and nothing outlives the
// statement that kept it: the start of every statement of the connection (and the end of any
// write) forgets all, so a value never answers for rows that changed since it was read.
struct Held {
  struct Entry {
    std::string name;
    Cell key, value;
    std::uint64_t generation = 0;
    sqlite3_int64 changes = 0;
  };
  std::uint64_t generation = 1;
  std::vector<Entry> entries;  // one per name; a statement names a few
};

constexpr std::size_t kHeldNames = 16;

bool SameKey(sqlite3_value* v, const Cell& key) {
  return Rank(sqlite3_value_type(v)) == Rank(key.type) && CompareToCell(v, key) == 0;
}

Held::Entry* HeldEntry(Held& held, sqlite3_value* name) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(name));
  const std::string_view n(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(name)));
  for (Held::Entry& e : held.entries)
    if (e.name == n) return &e;
  if (held.entries.size() >= kHeldNames) held.entries.erase(held.entries.begin());
  held.entries.push_back({std::string(n), {}, {}, 0, 0});
  return &held.entries.back();
}

void HeldValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto& held = *static_cast<Held*>(sqlite3_user_data(ctx));
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const Held::Entry* e = HeldEntry(held, argv[0]);
  if (e->generation != held.generation || e->changes != sqlite3_total_changes64(sqlite3_context_db_handle(ctx)) ||
      !SameKey(argv[1], e->key))
    return sqlite3_result_null(ctx);
  e->value.Result(ctx);
}

void HoldValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto& held = *static_cast<Held*>(sqlite3_user_data(ctx));
  if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
    Held::Entry* e = HeldEntry(held, argv[0]);
    e->key.Set(argv[1]);
    e->value.Set(argv[2]);
    e->generation = held.generation;
    e->changes = sqlite3_total_changes64(sqlite3_context_db_handle(ctx));
  }
  sqlite3_result_value(ctx, argv[2]);
}

int ForgetHeld(unsigned, void* held, void*, void*) {
  ++static_cast<Held*>(held)->generation;
  return 0;
}

// A value as SQLite's own + reads it: a number, or the number a text begins with.
struct Operand {
  bool integer = false;
  std::int64_t i = 0;
  double d = 0;
};

Operand ReadOperand(sqlite3_value* v, int type) {
  Operand o;
  if (type == SQLITE_INTEGER) {
    o.integer = true;
    o.i = sqlite3_value_int64(v);
    o.d = static_cast<double>(o.i);
    return o;
  }
  o.d = sqlite3_value_double(v);
  if (type != SQLITE_FLOAT && std::trunc(o.d) == o.d && std::fabs(o.d) < 9e18) {
    o.integer = true;  // text that is no number reads as its leading digits, or 0
    o.i = static_cast<std::int64_t>(o.d);
  }
  return o;
}

// Jet's a + b and a - b (the translator's bv_add and bv_sub). Money is stored as the double
// nearest its ten-thousandths: while both operands are such doubles (or whole numbers) they
// are added in whole ten-thousandths and the answer is the double nearest the exact result, so
// 12.34 + 23.39 equals the stored 35.73; whole numbers add as whole numbers (a double once they
// overflow, as SQLite's); any other value adds as a binary double. Null gives Null.
template <int kSign>
void AddExact(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int ta = sqlite3_value_numeric_type(argv[0]), tb = sqlite3_value_numeric_type(argv[1]);
  if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
  const Operand a = ReadOperand(argv[0], ta), b = ReadOperand(argv[1], tb);
  if (a.integer && b.integer) {
    std::int64_t r;
    if (!(kSign > 0 ? __builtin_add_overflow(a.i, b.i, &r) : __builtin_sub_overflow(a.i, b.i, &r)))
      return sqlite3_result_int64(ctx, r);
    return sqlite3_result_double(ctx, a.d + kSign * b.d);
  }
  const auto sa = TenThousandths(a.d), sb = TenThousandths(b.d);
  std::int64_t r;
  if (sa && sb && !(kSign > 0 ? __builtin_add_overflow(*sa, *sb, &r) : __builtin_sub_overflow(*sa, *sb, &r)))
    return sqlite3_result_double(ctx, static_cast<double>(r) / 10000.0);
  sqlite3_result_double(ctx, a.d + kSign * b.d);
}

// Jet's a & b & …: the parts joined as text, Null read as empty, but Null when every part is.
void Concat(sqlite3_context* ctx, int n, sqlite3_value** argv) {
  std::string out;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    any = true;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    if (!text) return sqlite3_result_error_nomem(ctx);
    out.append(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
  }
  if (!any) return sqlite3_result_null(ctx);
  sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// bv_single_row(count, message): true for a group of one row; the statement fails with
// `message` for more (the translator's guard on an UPDATE over a join that accumulates in Jet).
void SingleRow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[0]) <= 1) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  const unsigned char* message = sqlite3_value_text(argv[1]);
  sqlite3_result_error(ctx, message ? reinterpret_cast<const char*>(message) : "Several joined rows for one row.", -1);
}

// The functions a program adds (AddJetFunction), kept for the life of the process so that every
// file opened after the call offers them.
struct AddedFunction {
  std::string name;
  int arity;
  ado::JetFunction fn;
};
std::mutex& AddedLock() {
  static std::mutex lock;
  return lock;
}
std::deque<AddedFunction>& Added() {
  static std::deque<AddedFunction> added;
  return added;
}
struct AddedBinding {
  SqliteEngine* engine;
  const AddedFunction* fn;
};

void CallAdded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* b = static_cast<AddedBinding*>(sqlite3_user_data(ctx));
  std::vector<Variant> args(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args[static_cast<std::size_t>(i)] = FromValue(argv[i]);
  try {
    SetResult(ctx, b->fn->fn(Args(args.data(), args.size())));
  } catch (const com::ComError& e) {
    b->engine->NoteFunctionError(e);
    sqlite3_result_error(ctx, e.description().c_str(), -1);
  }
}

// bv_fold(text, …): the texts that are not Null, "|" between them, folded for searching
// (com::FoldForSearch: every letter lowered as bv_lower lowers it, the Latin letters of
// Latin-1 and Latin Extended-A without their marks); "" when every one is
// Null. PostgreSQL has the same function in its support schema. One call folds all the columns
// a search looks in; texts of ASCII alone are only lower-cased.
void FoldText(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  thread_local std::string joined;
  joined.clear();
  bool first = true, ascii = true;
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(argv[i]));
    if (!first) joined += '|';
    first = false;
    for (std::size_t k = 0; k < size; ++k) {
      const char c = text[k];
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      joined += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (ascii) {
    sqlite3_result_text(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
    return;
  }
  const std::string folded = com::FoldForSearch(joined);
  sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// bv_lower(text): every letter in lower case as the program folds a text's case (com::FoldCase:
// Unicode's simple lower case, beyond ToLower's blocks too), accents kept; Null stays Null.
// PostgreSQL has the same function in its support schema, where a LIKE is case-sensitive: a
// match without regard to case written for both engines compares the two sides lowered by this.
void LowerText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string lowered = com::FoldCase(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
  sqlite3_result_text(ctx, lowered.data(), static_cast<int>(lowered.size()), SQLITE_TRANSIENT);
}

// The NOCASE orders, one per text-order version of a file (kTextOrderVersion).
template <int (*Compare)(std::string_view, std::string_view) noexcept>
int CompareAs(void*, int n1, const void* p1, int n2, const void* p2) {
  return Compare(std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1)),
                 std::string_view(static_cast<const char*>(p2), static_cast<std::size_t>(n2)));
}

// A LIKE pattern read once per statement: runs of literal text (lowered) and the two wildcards.
struct LikePattern {
  enum class Kind { Text, One, Any };
  struct Token {
    Kind kind;
    std::string text;
  };
  std::string escapeText;
  std::vector<Token> tokens;
};

std::size_t CodePointLength(std::string_view s, std::size_t i) {
  std::size_t k = i + 1;
  while (k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) ++k;
  return k - i;
}

LikePattern ReadLikePattern(std::string_view pattern, std::string_view escape) {
  LikePattern out;
  out.escapeText = escape;
  const auto literal = [&](std::string_view bytes) {
    if (out.tokens.empty() || out.tokens.back().kind != LikePattern::Kind::Text)
      out.tokens.push_back({LikePattern::Kind::Text, {}});
    out.tokens.back().text += com::FoldCase(bytes);
  };
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t n = CodePointLength(pattern, i);
    const std::string_view c = pattern.substr(i, n);
    i += n;
    if (!escape.empty() && c == escape) {
      if (i < pattern.size()) {
        const std::size_t m = CodePointLength(pattern, i);
        literal(pattern.substr(i, m));
        i += m;
      }
    } else if (c == "%") {
      if (out.tokens.empty() || out.tokens.back().kind != LikePattern::Kind::Any) out.tokens.push_back({LikePattern::Kind::Any, {}});
    } else if (c == "_") {
      out.tokens.push_back({LikePattern::Kind::One, {}});
    } else {
      literal(c);
    }
  }
  return out;
}

inline char AsciiLowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether `text` (lowered) stands in `v` at `at`, the value's ASCII capitals read as small
// letters when `fold` (a value of ASCII alone is never copied to be lowered).
template <bool fold>
bool TextAt(std::string_view v, std::size_t at, const std::string& text) {
  if (v.size() - at < text.size()) return false;
  if constexpr (!fold) return v.compare(at, text.size(), text) == 0;
  for (std::size_t k = 0; k < text.size(); ++k)
    if (AsciiLowerByte(v[at + k]) != text[k]) return false;
  return true;
}

// The value against the pattern: each run of text at the earliest place after the last "%",
// going back to that "%" when a later token fails, which finds a match where one exists.
template <bool fold>
bool MatchesLike(const LikePattern& p, std::string_view v) {
  const auto& tokens = p.tokens;
  std::size_t at = 0, token = 0, star = std::string::npos, starAt = 0;
  while (at < v.size()) {
    if (token < tokens.size() && tokens[token].kind == LikePattern::Kind::One) {
      at += CodePointLength(v, at);
      ++token;
    } else if (token < tokens.size() && tokens[token].kind == LikePattern::Kind::Text && TextAt<fold>(v, at, tokens[token].text)) {
      at += tokens[token].text.size();
      ++token;
    } else if (token < tokens.size() && tokens[token].kind == LikePattern::Kind::Any) {
      star = token++;
      starAt = at;
      // A run of text after the "%": on to the next place its first letter stands.
      if (token < tokens.size() && tokens[token].kind == LikePattern::Kind::Text) {
        const char first = tokens[token].text[0];
        while (starAt < v.size() && AsciiLowerByte(v[starAt]) != first) ++starAt;
        if (starAt == v.size()) return false;
        at = starAt;
      }
    } else if (star != std::string::npos) {
      starAt += CodePointLength(v, starAt);
      if (token = star + 1; token < tokens.size() && tokens[token].kind == LikePattern::Kind::Text) {
        const char first = tokens[token].text[0];
        while (starAt < v.size() && AsciiLowerByte(v[starAt]) != first) ++starAt;
        if (starAt == v.size()) return false;
      }
      at = starAt;
    } else {
      return false;
    }
  }
  while (token < tokens.size() && tokens[token].kind == LikePattern::Kind::Any) ++token;
  return token == tokens.size();
}

// Eight bytes at a time: a text of ASCII alone has no byte with its high bit set.
bool IsAscii(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

std::string_view TextView(sqlite3_value* v) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// like(pattern, value[, escape]): the engine's LIKE replaced by a match that ignores the case
// of every letter (com::FoldCase: Unicode's simple lower case, "Ș" is "ș" as "É" is "é"), as
// Jet's does and the server's case-blind collation; marks still count ("o" is not "ó"). Null on
// either side gives Null.
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
      (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL))
    return sqlite3_result_null(ctx);
  const std::string_view escape = argc == 3 ? TextView(argv[2]) : std::string_view();
  if (argc == 3 && (escape.empty() || CodePointLength(escape, 0) != escape.size()))
    return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
  const std::string_view pattern = TextView(argv[0]);
  // The engine keeps a pattern read for the statement only while the argument stays constant.
  auto* cached = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
  if (!cached || cached->escapeText != escape) {
    cached = new LikePattern(ReadLikePattern(pattern, escape));
    sqlite3_set_auxdata(ctx, 0, cached, [](void* p) { delete static_cast<LikePattern*>(p); });
    cached = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!cached) {  // not kept (out of memory, or a pattern that changes row by row)
      const LikePattern once = ReadLikePattern(pattern, escape);
      return sqlite3_result_int(ctx, MatchesLike<false>(once, com::FoldCase(TextView(argv[1]))) ? 1 : 0);
    }
  }
  const std::string_view value = TextView(argv[1]);
  sqlite3_result_int(ctx, (IsAscii(value) ? MatchesLike<true>(*cached, value) : MatchesLike<false>(*cached, com::FoldCase(value))) ? 1 : 0);
}

}  // namespace

void UseTextOrder(SqliteEngine& engine, int version) {
  auto* compare = version >= kTextOrderVersion ? CompareAs<com::CompareTextOrder>
                  : version == 1               ? CompareAs<com::CompareEarlierTextOrder>
                                               : CompareAs<com::CompareNoCase>;
  sqlite3_create_collation_v2(engine.db(), "NOCASE", SQLITE_UTF8, nullptr, compare, nullptr);
}

void RegisterJetFunctions(SqliteEngine& engine) {
  sqlite3* db = engine.db();
  for (const Fn& f : kFunctions) {
    int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, f.name, f.arity, flags, new Binding{&engine, &f}, Call, nullptr, nullptr,
                               [](void* p) { delete static_cast<Binding*>(p); });
  }
  static const Fn declared{"IsDate", -1, true, false, nullptr};
  sqlite3_create_function_v2(db, "IsDate", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new Binding{&engine, &declared},
                             IsDateDeclared, nullptr, nullptr, [](void* p) { delete static_cast<Binding*>(p); });
  sqlite3_create_function_v2(db, "First", 1, SQLITE_UTF8, nullptr, nullptr, StepFirstLast<false>, FinalFirstLast, nullptr);
  sqlite3_create_function_v2(db, "Last", 1, SQLITE_UTF8, nullptr, nullptr, StepFirstLast<true>, FinalFirstLast, nullptr);
  sqlite3_create_function_v2(db, "bv_first_by", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, StepByKey<false>,
                             FinalByKey, nullptr);
  sqlite3_create_function_v2(db, "bv_last_by", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, StepByKey<true>,
                             FinalByKey, nullptr);
  sqlite3_create_function_v2(db, "bv_dated_totals", 6, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                             StepDatedTotals, FinalDatedTotals, nullptr);
  sqlite3_create_function_v2(db, "bv_item", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, PackedItem,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "bv_pack", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, Pack,
                             nullptr, nullptr, nullptr);
  // The held values live as long as the connection: bv_held owns them (the engine drops its
  // functions when the connection closes); bv_hold and the statement hook share them.
  auto* held = new Held;
  sqlite3_create_function_v2(db, "bv_held", 2, SQLITE_UTF8, held, HeldValue, nullptr, nullptr,
                             [](void* p) { delete static_cast<Held*>(p); });
  sqlite3_create_function_v2(db, "bv_hold", 3, SQLITE_UTF8, held, HoldValue, nullptr, nullptr, nullptr);
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, ForgetHeld, held);
  sqlite3_create_function_v2(db, "bv_concat", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Concat, nullptr,
                             nullptr, nullptr);
  constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_function_v2(db, "bv_add", 2, kPure, nullptr, AddExact<1>, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "bv_single_row", 2, kPure, nullptr, SingleRow, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "bv_sub", 2, kPure, nullptr, AddExact<-1>, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "bv_fold", -1, kPure, nullptr, FoldText, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "bv_lower", 1, kPure, nullptr, LowerText, nullptr, nullptr, nullptr);
  // These replace the engine's own sum, total and avg, window uses included.
  sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, StepSum<1>,
                                 ValueSum<SumKind::kSum>, ValueSum<SumKind::kSum>, StepSum<-1>, nullptr);
  sqlite3_create_window_function(db, "total", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, StepSum<1>,
                                 ValueSum<SumKind::kTotal>, ValueSum<SumKind::kTotal>, StepSum<-1>, nullptr);
  sqlite3_create_window_function(db, "avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, StepSum<1>,
                                 ValueSum<SumKind::kAvg>, ValueSum<SumKind::kAvg>, StepSum<-1>, nullptr);
  UseTextOrder(engine, kTextOrderVersion);
  sqlite3_create_function_v2(db, "like", 2, kPure, nullptr, Like, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "like", 3, kPure, nullptr, Like, nullptr, nullptr, nullptr);
  std::lock_guard<std::mutex> guard(AddedLock());
  for (const AddedFunction& f : Added())
    sqlite3_create_function_v2(db, f.name.c_str(), f.arity, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               new AddedBinding{&engine, &f}, CallAdded, nullptr, nullptr,
                               [](void* p) { delete static_cast<AddedBinding*>(p); });
}

}  // namespace ado::detail

namespace ado {

void AddJetFunction(const std::string& name, int arity, JetFunction fn) {
  std::lock_guard<std::mutex> guard(detail::AddedLock());
  for (auto& f : detail::Added())
    if (com::CompareNoCase(f.name, name) == 0 && f.arity == arity) return;  // the first stays
  detail::Added().push_back({name, arity, std::move(fn)});
}

}  // namespace ado
