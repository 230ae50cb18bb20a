// The SQLite connection under a Jet connection: opening, statements, the storage mapping of
// values in both directions, transactions and the provider's error codes.
#include "engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "com/convert.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "crypto/password_hash.h"
#include "dialect.h"
#include "presence.h"

namespace ado::detail {

using com::Variant;

namespace {

constexpr const char* kSource = "Jet database engine";
constexpr const char* kDuplicateText =
    "The changes you requested to the table were not successful because they would create "
    "duplicate values in the index, primary key, or relationship. Change the data in the field or "
    "fields that contain duplicate data, remove the index, or redefine the index to permit "
    "duplicate entries and try again.";
constexpr const char* kSettingsTable = "_engine_settings";
// The stored queries SQLite has no object for (with parameters, or changing data), by name,
// each as its Jet text.
constexpr const char* kQueriesTable = "_engine_queries";

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && com::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The field type and defined size a declared column type stands for.
DataTypeEnum MapDeclaredType(std::string_view decl, std::int32_t& size) {
  std::string base;
  std::int32_t n = -1;
  auto paren = decl.find('(');
  base = com::AsciiLower(decl.substr(0, paren));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (paren != std::string_view::npos) n = std::atoi(std::string(decl.substr(paren + 1)).c_str());
  struct Entry { const char* name; DataTypeEnum type; std::int32_t size; };
  static const Entry kTypes[] = {
      {"integer", adInteger, 4}, {"int", adInteger, 4}, {"long", adInteger, 4},
      {"counter", adInteger, 4}, {"autoincrement", adInteger, 4}, {"smallint", adSmallInt, 2},
      {"short", adSmallInt, 2}, {"byte", adUnsignedTinyInt, 1}, {"tinyint", adUnsignedTinyInt, 1},
      {"bigint", adBigInt, 8}, {"real", adDouble, 8}, {"double", adDouble, 8},
      {"float", adDouble, 8}, {"number", adDouble, 8}, {"single", adSingle, 4},
      {"currency", adCurrency, 8}, {"money", adCurrency, 8}, {"datetime", adDate, 8},
      {"date", adDate, 8}, {"time", adDate, 8}, {"timestamp", adDate, 8},
      {"yesno", adBoolean, 2}, {"bit", adBoolean, 2}, {"boolean", adBoolean, 2},
      {"logical", adBoolean, 2}, {"guid", adGUID, 16}, {"uniqueidentifier", adGUID, 16},
      {"decimal", adNumeric, 19}, {"numeric", adNumeric, 19}, {"memo", adLongVarWChar, 536870910},
      {"longtext", adLongVarWChar, 536870910}, {"ntext", adLongVarWChar, 536870910},
      {"blob", adLongVarBinary, 1073741823}, {"longbinary", adLongVarBinary, 1073741823},
      {"oleobject", adLongVarBinary, 1073741823}, {"image", adLongVarBinary, 1073741823},
      {"binary", adVarBinary, 510}, {"varbinary", adVarBinary, 510},
  };
  for (const auto& e : kTypes) {
    if (base == e.name) {
      size = (e.type == adVarBinary && n > 0) ? n : e.size;
      return e.type;
    }
  }
  // TEXT(n), VARCHAR(n), CHAR(n) and everything else: text of at most n (255 by default).
  size = n > 0 ? n : 255;
  return adVarWChar;
}

// The identifier a statement's text starts with ("[a b]", "\"a\"", `a` or a bare word).
std::string FirstName(std::string_view s) {
  std::size_t i = s.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return {};
  char open = s[i];
  if (open == '[' || open == '"' || open == '`') {
    char close = open == '[' ? ']' : open;
    std::size_t end = s.find(close, i + 1);
    return std::string(s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
  }
  std::size_t end = s.find_first_of(" \t\r\n(;", i);
  return std::string(s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
}

bool IsTextType(DataTypeEnum t) {
  return t == adVarWChar || t == adLongVarWChar || t == adWChar || t == adVarChar ||
         t == adLongVarChar || t == adChar || t == adBSTR;
}

Variant IntegerVariant(std::int64_t v) {
  if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
    return Variant(static_cast<std::int32_t>(v));
  return Variant(static_cast<long long>(v));
}

// A money cell beyond what Currency holds (about ±9.2e14) comes back as the Double it is
// stored as, as the server providers' cells do, rather than wrapping round.
constexpr double kCurrencyScaledLimit = 9223372036854775807.0;
constexpr std::int64_t kCurrencyWholeLimit = 922337203685477;

Variant CurrencyOf(double d) {
  const double scaled = d * 10000.0;
  if (!(scaled > -kCurrencyScaledLimit && scaled < kCurrencyScaledLimit)) return Variant(d);
  return Variant::FromCurrencyScaled(static_cast<std::int64_t>(std::llround(scaled)));
}

Variant CurrencyOf(std::int64_t whole) {
  if (whole > kCurrencyWholeLimit || whole < -kCurrencyWholeLimit) return Variant(static_cast<double>(whole));
  return Variant::FromCurrencyScaled(whole * 10000);
}

// A cell of the current row whose storage class (sqlite3_column_type) the caller has read.
Variant ReadCell(sqlite3_stmt* stmt, int i, DataTypeEnum type, int storage) {
  switch (storage) {
    case SQLITE_NULL:
      return Variant::Null();
    case SQLITE_INTEGER: {
      std::int64_t v = sqlite3_column_int64(stmt, i);
      switch (type) {
        case adBoolean: return Variant(v != 0);
        case adDate: return Variant::FromDate(static_cast<double>(v));
        case adCurrency: return CurrencyOf(v);
        case adDouble: case adNumeric: return Variant(static_cast<double>(v));
        case adSingle: return Variant(static_cast<float>(v));
        case adBigInt: return Variant(static_cast<long long>(v));
        default: return IntegerVariant(v);
      }
    }
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(stmt, i);
      switch (type) {
        case adCurrency: return CurrencyOf(d);
        case adDate: return Variant::FromDate(d);
        case adBoolean: return Variant(d != 0);
        case adSingle: return Variant(static_cast<float>(d));
        case adInteger: case adSmallInt: case adUnsignedTinyInt: case adBigInt:
          if (d == std::floor(d) && std::fabs(d) < 9e15) return IntegerVariant(static_cast<std::int64_t>(d));
          return Variant(d);
        default: return Variant(d);
      }
    }
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      std::string s(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
      if (type == adDate) {
        double days;
        if (TextToDate(s, days)) return Variant::FromDate(days);
      }
      return Variant(std::move(s));
    }
    default: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
      auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      return Variant(com::SafeArray::FromBytes(std::span<const std::uint8_t>(p, n)));
    }
  }
}

// A column known only from its values: typed from the first one that is not Null.
}  // namespace

bool TextToDate(const std::string& s, double& days) {
  com::DateParts p;
  int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &p.year, &p.month, &p.day, &p.hour,
                      &p.minute, &p.second);
  if (n >= 3 && s.size() >= 10 && s[4] == '-') return com::DateFromParts(p, days);
  return com::ParseDate(s, days);
}

void RaiseProvider(com::HRESULT hr, std::string description) {
  throw com::ComError(hr, kSource, std::move(description));
}

void RaiseNotFound(std::string_view name, const char* source) {
  throw com::ComError(DB_E_NOTABLE, source ? source : kSource,
                      "The database engine cannot find the input table or query '" + std::string(name) +
                          "'. Make sure it exists and that its name is spelled correctly.");
}

bool IsDropText(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
  if (StartsWithNoCase(text, "DROP ")) return true;
  if (!StartsWithNoCase(text, "ALTER ")) return false;
  const std::string lower = com::AsciiLower(text.substr(0, std::min<std::size_t>(text.size(), 400)));
  return lower.find(" drop ") != std::string::npos;
}

std::string NormalisePath(std::string p) {
  if (p.find('/') == std::string::npos) std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "[";
  for (char ch : name) {
    out += ch;
    if (ch == ']') out += ']';
  }
  out += ']';
  return out;
}

// ---- Statement ----

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (s_) sqlite3_finalize(s_);
    s_ = o.s_;
    o.s_ = nullptr;
  }
  return *this;
}
Statement::~Statement() { if (s_) sqlite3_finalize(s_); }

// ---- values ----

void BindValue(sqlite3_stmt* stmt, int index, const Variant& in) {
  const Variant& v = in.Deref();
  switch (v.vt()) {
    case com::VT_EMPTY: case com::VT_NULL: case com::VT_ERROR:
      sqlite3_bind_null(stmt, index);
      return;
    case com::VT_BOOL:
      sqlite3_bind_int(stmt, index, v.RawBool() ? -1 : 0);
      return;
    case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8: case com::VT_INT:
    case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_UINT:
      sqlite3_bind_int64(stmt, index, v.RawInt());
      return;
    case com::VT_UI8:
      sqlite3_bind_double(stmt, index, static_cast<double>(v.RawUInt()));
      return;
    case com::VT_R4: case com::VT_R8: case com::VT_DATE:
      sqlite3_bind_double(stmt, index, v.RawDouble());
      return;
    case com::VT_CY:
      sqlite3_bind_double(stmt, index, static_cast<double>(v.RawCurrency().scaled) / 10000.0);
      return;
    case com::VT_BSTR:
      RequireStorableText(v.RawString(), kSource);
      sqlite3_bind_text(stmt, index, v.RawString().data(), static_cast<int>(v.RawString().size()),
                        SQLITE_TRANSIENT);
      return;
    case com::VT_DECIMAL:
      sqlite3_bind_double(stmt, index, v.ToDouble());
      return;
    default:
      break;
  }
  if (v.IsArray() && v.RawArray()->elementType() == com::VT_UI1) {
    const auto& bytes = v.RawArray()->bytes();
    sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return;
  }
  if (v.IsObject() && !v.IsNothing()) {  // a field or parameter: its value
    Variant value = com::InvokeChecked(v.RawDispatch(), com::DISPID_VALUE, com::DISPATCH_PROPERTYGET, {});
    BindValue(stmt, index, value);
    return;
  }
  if (v.IsNothing()) { sqlite3_bind_null(stmt, index); return; }
  com::RaiseTypeMismatch(kSource);
}

Variant CoerceToType(const Variant& in, DataTypeEnum type) {
  const Variant& v = in.Deref();
  if (v.IsNull() || v.IsEmpty()) return Variant::Null();
  switch (type) {
    case adBoolean: return Variant(v.ToBool());
    case adDate: case adDBTimeStamp: return Variant(v.ToDate());
    case adCurrency: return Variant(v.ToCurrency());
    case adInteger: return Variant(v.ToInt32());
    case adSmallInt: return Variant(v.ToInt16());
    case adUnsignedTinyInt: return Variant(v.ToByte());
    case adBigInt: return Variant(static_cast<long long>(v.ToInt64()));
    case adSingle: return Variant(v.ToSingle());
    case adDouble: case adNumeric: case adDecimal: return Variant(v.ToDouble());
    default:
      if (IsTextType(type) || type == adGUID) return Variant(v.ToString());
      return v;
  }
}

namespace {

// What the engine reports of a statement's columns, one text: each item marked present (1) or
// absent (2) and ended by a zero.
std::string ColumnSignature(sqlite3_stmt* stmt, int n) {
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * 48);
  auto add = [&](const char* text) {
    out += text ? '\1' : '\2';
    if (text) out += text;
    out += '\0';
  };
  for (int i = 0; i < n; ++i) {
    add(sqlite3_column_name(stmt, i));
    add(sqlite3_column_decltype(stmt, i));
    add(sqlite3_column_database_name(stmt, i));
    add(sqlite3_column_table_name(stmt, i));
    add(sqlite3_column_origin_name(stmt, i));
  }
  return out;
}

}  // namespace

std::vector<ColumnInfo> DescribeColumns(SqliteEngine& engine, sqlite3_stmt* stmt) {
  int n = sqlite3_column_count(stmt);
  // A few columns are looked up directly; a wide row reads the kept flags, checked once against
  // the schema version (a read that costs about as much as eight look-ups).
  constexpr int kFewColumns = 8;
  constexpr std::size_t kDescribed = 8;
  engine.originFlagsChecked_ = false;
  engine.originFlagsWanted_ = n > kFewColumns;
  std::string signature;
  bool keep = false;
  if (engine.originFlagsWanted_) {
    // A wide result described before at this schema version, whose columns report the same, is
    // described alike. Columns of temporary or attached tables change without that version.
    engine.originFlagsChecked_ = true;
    const auto version = engine.SchemaVersion();
    if (!version || version != engine.originFlagsVersion_) {
      engine.originFlags_.clear();
      engine.described_.clear();
    }
    engine.originFlagsVersion_ = version;
    keep = version.has_value();
    for (int i = 0; keep && i < n; ++i)
      if (const char* db = sqlite3_column_database_name(stmt, i); db && std::string_view(db) != "main") keep = false;
    if (keep) {
      signature = ColumnSignature(stmt, n);
      auto& described = engine.described_;
      for (std::size_t k = 0; k < described.size(); ++k) {
        if (described[k].signature != signature) continue;
        std::rotate(described.begin(), described.begin() + static_cast<std::ptrdiff_t>(k),
                    described.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        return described.front().columns;
      }
    }
  }
  std::vector<ColumnInfo> cols(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ColumnInfo& c = cols[static_cast<std::size_t>(i)];
    c.name = sqlite3_column_name(stmt, i);
    if (const char* decl = sqlite3_column_decltype(stmt, i)) {
      c.type = MapDeclaredType(decl, c.definedSize);
      c.typed = true;
    }
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* origin = sqlite3_column_origin_name(stmt, i);
    if (table && origin) {
      c.table = table;
      c.origin = origin;
      const auto flags = engine.OriginFlags(sqlite3_column_database_name(stmt, i), table, origin);
      if (flags.found) {
        c.nullable = flags.nullable;
        c.autoIncrement = flags.autoIncrement;
      }
    }
  }
  if (keep) {
    auto& described = engine.described_;
    if (described.size() >= kDescribed) described.pop_back();
    described.insert(described.begin(), SqliteEngine::DescribedResult{std::move(signature), cols});
  }
  return cols;
}

std::optional<std::int64_t> SqliteEngine::SchemaVersion() {
  if (!schemaVersion_) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) == SQLITE_OK)
      schemaVersion_ = Statement(raw);
  }
  if (!schemaVersion_) return std::nullopt;
  std::optional<std::int64_t> version;
  if (sqlite3_step(schemaVersion_.get()) == SQLITE_ROW) version = sqlite3_column_int64(schemaVersion_.get(), 0);
  sqlite3_reset(schemaVersion_.get());
  return version;
}

SqliteEngine::ColumnFlags SqliteEngine::OriginFlags(const char* database, const char* table, const char* column) {
  auto lookUp = [&] {
    ColumnFlags flags;
    const char* decl = nullptr;
    int notNull = 0, pk = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(db_, database, table, column, &decl, nullptr, &notNull, &pk, &autoinc) == SQLITE_OK) {
      flags.found = true;
      flags.nullable = !notNull;
      flags.autoIncrement = autoinc || (pk && decl && com::EqualsNoCase(decl, "integer"));
    }
    return flags;
  };
  // Temporary and attached tables change without the main schema's version: looked up each time,
  // as are the columns of a narrow statement.
  if (!originFlagsWanted_ || !database || std::string_view(database) != "main") return lookUp();
  if (!originFlagsChecked_) {
    originFlagsChecked_ = true;
    const auto version = SchemaVersion();
    if (!version || version != originFlagsVersion_) originFlags_.clear();
    originFlagsVersion_ = version;
    if (!version) return lookUp();
  } else if (!originFlagsVersion_) {
    return lookUp();
  }
  std::string key = com::AsciiLower(std::string(table) + "." + column);
  if (auto it = originFlags_.find(key); it != originFlags_.end()) return it->second;
  const ColumnFlags flags = lookUp();
  originFlags_.emplace(std::move(key), flags);
  return flags;
}

void ApplyTypeHints(std::vector<ColumnInfo>& cols, const std::vector<DataTypeEnum>& hints) {
  // Items map to columns one to one; around one `*` the items before it are the first
  // columns and those after it the last.
  std::size_t star = hints.size(), stars = 0;
  for (std::size_t i = 0; i < hints.size(); ++i) {
    if (hints[i] != adVariant) continue;
    if (stars++ == 0) star = i;
  }
  if (stars == 0 && hints.size() != cols.size()) return;
  if (stars > 0 && cols.size() + 1 < hints.size()) return;
  auto apply = [](ColumnInfo& c, DataTypeEnum t) {
    if (c.typed || t == adEmpty || t == adVariant || t == adVarWChar) return;
    c.type = t;
    switch (t) {
      case adUnsignedTinyInt: c.definedSize = 1; break;
      case adBoolean: case adSmallInt: c.definedSize = 2; break;
      case adInteger: case adSingle: c.definedSize = 4; break;
      case adLongVarBinary: c.definedSize = 1073741823; break;
      default: c.definedSize = 8; break;
    }
    c.typed = true;
  };
  for (std::size_t i = 0; i < star && i < cols.size(); ++i) apply(cols[i], hints[i]);
  if (stars == 1) {
    std::size_t after = hints.size() - star - 1;
    for (std::size_t k = 0; k < after; ++k) apply(cols[cols.size() - after + k], hints[star + 1 + k]);
  }
}

DataTypeEnum DeclaredColumnType(sqlite3* db, const std::string& table, const std::string& column) {
  const char* decl = nullptr;
  if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), &decl, nullptr, nullptr, nullptr,
                                    nullptr) != SQLITE_OK) {
    return adEmpty;
  }
  std::int32_t size = 0;
  return decl && *decl ? MapDeclaredType(decl, size) : adEmpty;
}

bool InferColumnType(ResultSet& out, std::size_t col) {
  ColumnInfo& c = out.columns[col];
  std::size_t width = out.columns.size();
  c.type = adVarWChar;
  c.definedSize = 255;
  for (std::size_t r = 0; r < out.rows; ++r) {
    switch (out.cells.Kind(r * width + col)) {
      case com::VT_NULL: continue;
      case com::VT_I4: c.type = adInteger; c.definedSize = 4; break;
      case com::VT_I8: c.type = adBigInt; c.definedSize = 8; break;
      case com::VT_R8: c.type = adDouble; c.definedSize = 8; break;
      case com::VT_BSTR: c.type = adVarWChar; c.definedSize = 255; break;
      default: c.type = adLongVarBinary; c.definedSize = 1073741823; break;
    }
    return true;
  }
  return false;
}

bool StepRows(SqliteEngine& engine, sqlite3_stmt* stmt, ResultSet& out, FailContext ctx, std::size_t max) {
  const int n = static_cast<int>(out.columns.size());
  // Declared columns are read as their type (text of a date column as a date); the others as stored.
  std::vector<DataTypeEnum> types(out.columns.size());
  for (std::size_t i = 0; i < types.size(); ++i) types[i] = out.columns[i].typed ? out.columns[i].type : adVariant;
  for (std::size_t read = 0; read < max; ++read) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) engine.Fail(rc, ctx);
    for (int i = 0; i < n; ++i) {
      const auto col = static_cast<std::size_t>(i);
      const int storage = sqlite3_column_type(stmt, i);
      switch (storage) {
        case SQLITE_NULL: out.cells.push_null(); break;
        case SQLITE_INTEGER:
          // A whole number of a column without a type of its own, or a whole-number column, as
          // ReadCell makes it, without the Variant in between.
          if (types[col] == adVariant || types[col] == adInteger || types[col] == adSmallInt ||
              types[col] == adUnsignedTinyInt) {
            out.cells.push_integer(sqlite3_column_int64(stmt, i));
            break;
          }
          out.cells.push_back(ReadCell(stmt, i, types[col], storage));
          break;
        case SQLITE_TEXT:
          // Text goes straight into the cells' arena, unless it is a date stored as text.
          if (types[col] != adDate) {
            out.cells.push_text(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
            break;
          }
          [[fallthrough]];
        default:
          out.cells.push_back(ReadCell(stmt, i, types[col], storage));
      }
    }
    ++out.rows;
  }
  return true;
}

void ReadRows(SqliteEngine& engine, sqlite3_stmt* stmt, ResultSet& out, FailContext ctx,
              const std::vector<DataTypeEnum>* hints) {
  out.columns = DescribeColumns(engine, stmt);
  if (hints) ApplyTypeHints(out.columns, *hints);
  out.cells.clear();
  out.rows = 0;
  StepRows(engine, stmt, out, ctx, static_cast<std::size_t>(-1));
  for (std::size_t i = 0; i < out.columns.size(); ++i)
    if (!out.columns[i].typed) InferColumnType(out, i);
}

// ---- Engine ----

Engine::~Engine() = default;

std::string Engine::TableQuery(std::string_view table) const { return "SELECT * FROM " + QuoteIdentifier(table); }

void Engine::ChangePassword(const std::string&, const std::string&) {
  RaiseProvider(DB_E_ERRORSINCOMMAND, "A database password is not supported by this provider.");
}

SqliteEngine& AsSqlite(Engine& engine) {
  if (auto* s = dynamic_cast<SqliteEngine*>(&engine)) return *s;
  RaiseProvider(adErrFeatureNotAvailable, "The operation is not supported by this provider.");
}

void Engine::RunUntranslated(std::string_view) {
  RaiseProvider(DB_E_ERRORSINCOMMAND, "Schema text is run untranslated only by the SQL Server provider.");
}

std::string Engine::QuoteName(std::string_view name) const { return QuoteIdentifier(name); }

std::vector<std::string> SqliteEngine::KeyColumns(const std::string& table) {
  ResultSet info;
  Run("PRAGMA table_info(" + QuoteIdentifier(table) + ")", {}, &info);
  std::vector<std::pair<std::int32_t, std::string>> pk;
  for (std::size_t r = 0; r < info.rows; ++r) {
    std::int32_t order = info.cells[r * info.columns.size() + 5].ToInt32();
    if (order > 0) pk.emplace_back(order, info.cells[r * info.columns.size() + 1].ToString());
  }
  std::sort(pk.begin(), pk.end());
  std::vector<std::string> out;
  for (auto& [order, name] : pk) out.push_back(std::move(name));
  if (out.empty()) {
    // A key of several columns is a unique index marked as the key (see the translator).
    ResultSet key;
    Variant args[] = {Variant(table)};
    Run("SELECT ii.name FROM sqlite_master m, pragma_index_info(m.name) ii WHERE m.type = 'index' AND m.tbl_name = ? "
        "COLLATE NOCASE AND m.sql LIKE '%" + std::string(kPrimaryKeyIndexMark) + "' ORDER BY ii.seqno",
        args, &key);
    for (std::size_t r = 0; r < key.rows; ++r) out.push_back(key.cells[r].ToString());
  }
  return out;
}

std::string SqliteEngine::SameAs(std::string_view quotedColumn) const { return std::string(quotedColumn) + " IS ?"; }

std::string SqliteEngine::OneRowOf(const std::string& table, const std::string& where) const {
  return " WHERE rowid IN (SELECT rowid FROM " + QuoteIdentifier(table) + " WHERE " + where + " LIMIT 1)";
}

void SqliteEngine::InsertReadBack(const std::string& insert, std::span<const Variant> params, const std::string& table,
                                  const std::string& select, ResultSet& back) {
  Run(insert, params, nullptr, FailContext::RecordsetUpdate);
  Variant rowid[] = {Variant(static_cast<long long>(LastInsertRowId()))};
  Run("SELECT " + select + " FROM " + QuoteIdentifier(table) + " WHERE rowid = ?", rowid, &back);
}

void SqliteEngine::BeginUnit() { BeginSavepoint("bv_recordset"); }

void SqliteEngine::EndUnit(bool commit) { EndSavepoint("bv_recordset", commit); }

void SqliteEngine::BeginSavepoint(const std::string& name) {
  const bool begins = units_.empty() && !options_.readOnly && sqlite3_get_autocommit(db_);
  if (begins) Exec("BEGIN IMMEDIATE");
  const int rc = sqlite3_exec(db_, ("SAVEPOINT " + name).c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    try {
      Fail(rc, FailContext::Statement);
    } catch (...) {
      if (begins) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
  if (units_.empty()) unitsBegan_ = begins;
  units_.push_back(name);
}

void SqliteEngine::EndSavepoint(const std::string& name, bool keep) {
  // A unit already ended (its commit failed and rolled it back) is not ended twice.
  if (units_.empty() || units_.back() != name) return;
  const bool owner = units_.size() == 1 && unitsBegan_;
  if (keep) {
    int rc = sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc, FailContext::Statement);  // still open: the caller undoes it
    units_.pop_back();
    if (!owner) return;
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    // The transaction the unit began is not left open behind the failure.
    try {
      Fail(rc, FailContext::Statement);
    } catch (...) {
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
  units_.pop_back();
  if (!sqlite3_get_autocommit(db_)) {
    sqlite3_exec(db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
    if (owner) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

EngineText SqliteEngine::Translate(std::string_view text) {
  return ToEngineText(
      text, [](void* db, const std::string& table, const std::string& column) {
        return DeclaredColumnType(static_cast<sqlite3*>(db), table, column);
      }, db_);
}

namespace {
bool IsChange(std::string_view sql) { return FirstWordIs(sql, {"INSERT", "UPDATE", "DELETE"}, false); }
}  // namespace

std::int64_t SqliteEngine::RunText(std::string_view text, std::span<const Variant> params, ResultSet* rows,
                                   FailContext ctx) {
  if (lastTranslated_ && text == lastText_) {
    // Taken out while it runs: a statement run inside this one may translate another text.
    std::unique_ptr<EngineText> t = std::move(lastTranslated_);
    struct PutBack {
      SqliteEngine& e;
      std::unique_ptr<EngineText>& t;
      std::uint64_t generation;
      ~PutBack() {
        if (!e.lastTranslated_ && e.lastTextGeneration_ == generation) e.lastTranslated_ = std::move(t);
      }
    } back{*this, t, lastTextGeneration_};
    return RunTranslated(*t, params, rows, ctx);
  }
  struct Looked {
    sqlite3* db;
    bool any = false;
  } looked{db_};
  auto t = std::make_unique<EngineText>(ToEngineText(
      text, [](void* context, const std::string& table, const std::string& column) {
        auto* l = static_cast<Looked*>(context);
        l->any = true;
        return DeclaredColumnType(l->db, table, column);
      }, &looked));
  if (looked.any || !t->hook.empty() || !t->into.empty() || !IsChange(t->sql)) return RunTranslated(*t, params, rows, ctx);
  lastTranslated_.reset();
  lastText_.assign(text);
  const std::uint64_t generation = ++lastTextGeneration_;
  const std::int64_t changed = RunTranslated(*t, params, rows, ctx);
  if (!lastTranslated_ && lastTextGeneration_ == generation) lastTranslated_ = std::move(t);
  return changed;
}

std::int64_t SqliteEngine::RunTranslated(const EngineText& t, std::span<const Variant> params, ResultSet* rows,
                                         FailContext ctx) {
  if (!t.hook.empty()) return RunQueryHook(t, params, rows, ctx);
  // Values of declared parameters in their declared types, as Jet converts them.
  std::vector<Variant> converted;
  if (!t.parameters.empty()) {
    if (params.size() < t.parameters.size())
      RaiseProvider(DB_E_PARAMNOTOPTIONAL, "No value given for one or more required parameters.");
    converted.assign(params.begin(), params.end());
    for (std::size_t i = 0; i < t.parameters.size(); ++i)
      if (t.parameters[i] != adEmpty) converted[i] = CoerceToType(converted[i], t.parameters[i]);
    params = converted;
  }
  if (!t.into.empty()) return RunInto(t, params, ctx);
  const std::optional<std::string> counted = rows ? CountAsTable(t.sql) : std::nullopt;
  hints_ = t.columns.empty() ? nullptr : &t.columns;
  struct Reset { const std::vector<DataTypeEnum>*& h; ~Reset() { h = nullptr; } } reset{hints_};
  return Run(counted ? *counted : t.sql, params, rows, ctx);
}

std::optional<std::string> SqliteEngine::KeptQuery(const std::string& name) {
  sqlite3_stmt* raw = nullptr;
  const std::string q = std::string("SELECT definition FROM ") + kQueriesTable + " WHERE name = ?";
  if (sqlite3_prepare_v2(db_, q.c_str(), -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;  // none kept yet
  Statement st(raw);
  sqlite3_bind_text(raw, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
  if (rc != SQLITE_DONE) Fail(rc, FailContext::Statement);
  return std::nullopt;
}

std::int64_t SqliteEngine::RunQueryHook(const EngineText& t, std::span<const Variant> params, ResultSet* rows,
                                        FailContext ctx) {
  const std::string& name = t.arguments.at(0);
  if (t.hook == "create_procedure") {
    ResultSet taken;
    Variant args[] = {Variant(name)};
    Run("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN ('table', 'view')", args, &taken);
    if (taken.rows > 0 || KeptQuery(name)) RaiseProvider(com::E_FAIL, "Object '" + name + "' already exists.");
    // Checked now, as Jet checks a query it saves: its syntax, tables and columns.
    const EngineText query = Translate(t.arguments.at(1));
    if (!query.hook.empty() || query.sql.empty())
      RaiseProvider(DB_E_ERRORSINCOMMAND, "A stored query holds one query: '" + name + "' holds none.");
    Prepare(query.into.empty() ? query.sql : query.query);
    Exec((std::string("CREATE TABLE IF NOT EXISTS ") + kQueriesTable +
          " (name TEXT PRIMARY KEY COLLATE NOCASE, definition TEXT NOT NULL)").c_str());
    Variant row[] = {Variant(name), Variant(t.arguments.at(1))};
    Run(std::string("INSERT INTO ") + kQueriesTable + " (name, definition) VALUES (?, ?)", row, nullptr, ctx);
    return 0;
  }
  if (t.hook == "drop_procedure") {
    if (KeptQuery(name)) {
      Variant args[] = {Variant(name)};
      Run(std::string("DELETE FROM ") + kQueriesTable + " WHERE name = ?", args, nullptr, ctx);
      return 0;
    }
    if (ForgetPendingView(name)) return 0;  // a view waiting for what it reads
    return Run(t.sql, {}, nullptr, ctx);
  }
  if (t.hook == "set_default") {
    SetColumnDefault(name, t.arguments.at(1), t.arguments.at(2));
    return 0;
  }
  if (t.hook == "set_text_size") {
    SetColumnTextSize(name, t.arguments.at(1), t.arguments.at(2));
    return 0;
  }
  if (t.hook == "execute_procedure") {
    std::vector<Variant> values;
    if (!t.sql.empty()) {
      ResultSet given;
      Run(t.sql, params, &given, ctx);
      for (std::size_t i = 0; i < given.columns.size(); ++i) values.push_back(given.cells[i]);
    }
    const std::optional<std::string> definition = KeptQuery(name);
    if (!definition) {
      // A stored select query without parameters is a view.
      if (!values.empty())
        RaiseProvider(DB_E_NOTABLE, "The database engine cannot find the query '" + name +
                                        "' with parameters. Make sure it exists and that its name is spelled correctly.");
      return Run("SELECT * FROM " + QuoteIdentifier(name), {}, rows, ctx);
    }
    const EngineText query = Translate(*definition);
    if (values.size() > query.parameters.size())
      RaiseProvider(DB_E_ERRORSINCOMMAND, "The query '" + name + "' takes " + std::to_string(query.parameters.size()) +
                                              " parameters; " + std::to_string(values.size()) + " were given.");
    return RunTranslated(query, values, rows, ctx);
  }
  RaiseProvider(DB_E_ERRORSINCOMMAND, "The statement is not supported by this provider.");
}

namespace {

// The declaration a new column of field type `t` gets; empty when the type is not known.
std::string DeclarationFor(DataTypeEnum t) {
  switch (t) {
    case adBoolean: return "BOOLEAN";
    case adUnsignedTinyInt: return "TINYINT";
    case adSmallInt: return "SMALLINT";
    case adInteger: return "INTEGER";
    case adBigInt: return "BIGINT";
    case adCurrency: return "CURRENCY";
    case adSingle: return "SINGLE";
    case adDouble: return "DOUBLE";
    case adDate: return "DATETIME";
    case adVarWChar: return "TEXT(255) COLLATE NOCASE";
    case adLongVarBinary: return "LONGBINARY";
    default: return "";
  }
}

}  // namespace

std::int64_t SqliteEngine::RunInto(const EngineText& t, std::span<const Variant> params, FailContext ctx) {
  std::string columns;
  {
    Statement q = Prepare(t.query);
    int n = sqlite3_column_count(q.get());
    std::vector<ColumnInfo> info = DescribeColumns(*this, q.get());
    // Text expressions are declared as text here (the read side leaves them to their values).
    std::vector<DataTypeEnum> hinted(info.size(), adEmpty);
    if (t.columns.size() == info.size()) hinted = t.columns;
    ApplyTypeHints(info, t.columns);
    for (int i = 0; i < n; ++i) {
      std::string decl;
      const char* declared = sqlite3_column_decltype(q.get(), i);
      const char* table = sqlite3_column_table_name(q.get(), i);
      const char* origin = sqlite3_column_origin_name(q.get(), i);
      if (declared) {
        decl = declared;
        const char* collation = nullptr;
        if (table && origin &&
            sqlite3_table_column_metadata(db_, sqlite3_column_database_name(q.get(), i), table, origin, nullptr,
                                          &collation, nullptr, nullptr, nullptr) == SQLITE_OK &&
            collation && !com::EqualsNoCase(collation, "BINARY")) {
          decl += " COLLATE " + std::string(collation);
        }
      } else {
        auto k = static_cast<std::size_t>(i);
        decl = DeclarationFor(info[k].typed ? info[k].type : hinted[k]);
      }
      if (!columns.empty()) columns += ", ";
      columns += QuoteIdentifier(sqlite3_column_name(q.get(), i));
      if (!decl.empty()) columns += " " + decl;
    }
  }
  BeginSavepoint("bv_into");
  try {
    Run("CREATE TABLE " + t.into + " (" + columns + ")", {}, nullptr, ctx);
    std::int64_t n = Run("INSERT INTO " + t.into + " " + t.query, params, nullptr, ctx);
    EndSavepoint("bv_into", true);
    return n;
  } catch (...) {
    EndSavepoint("bv_into", false);
    throw;
  }
}

namespace {

// A path as the path part of a file: URI: everything but unreserved characters and '/'
// percent-encoded, so '?', '#' and '%' in a folder name stay part of the path.
std::string EncodeUriPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : path) {
    if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

}  // namespace

// SQLite counts every allocation under one process-wide lock unless told otherwise before it
// starts: connections working side by side on other threads (the donor refresh's ranges) then
// wait on each other's allocations, and nothing in the program reads the counts. The setting
// must precede the library's first use, so it is made as the program starts.
[[maybe_unused]] const int kNoMemoryCounts = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

SqliteEngine::SqliteEngine(const OpenOptions& options) : options_(options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(options_.path, ec))
    RaiseProvider(com::E_FAIL, "Could not find file '" + options_.path + "'.");
  // The roster is joined before the file is opened (an exclusive holder must be seen first);
  // when the file turns out not to be a database, a roster this open made is removed again, so
  // nothing is left beside a file that was refused.
  const std::string roster = Presence::PathFor(options_.path);
  const bool rosterExisted = std::filesystem::exists(roster, ec);
  try {
    presence_ = std::make_unique<Presence>(options_.path, options_.computerName, options_.exclusive);
  } catch (const com::ComError& e) {
    // A read-only folder: read without a roster. A file another program holds for itself is
    // refused to readers too.
    if (!options_.readOnly || e.description().ends_with("; file already in use.")) throw;
    presence_.reset();
  }
  OpenFile(false);
  int probe = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (probe != SQLITE_OK && options_.readOnly && ((probe & 0xff) == SQLITE_CANTOPEN || (probe & 0xff) == SQLITE_READONLY) &&
      std::filesystem::file_size(options_.path + "-wal", ec) == static_cast<std::uintmax_t>(-1)) {
    // A file left in write-ahead mode, with no log, in a folder where the log's companions
    // cannot be made: nobody can be writing there, so the file as it stands is all there is.
    sqlite3_close(db_);
    db_ = nullptr;
    OpenFile(true);
    probe = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  if (probe != SQLITE_OK) {
    bool notDb = (probe & 0xff) == SQLITE_NOTADB;
    std::string text = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    presence_.reset();
    if (!rosterExisted) Presence::RemoveIfIdle(options_.path);
    if ((probe & 0xff) == SQLITE_BUSY || (probe & 0xff) == SQLITE_LOCKED)  // another program's lock outlasted the wait
      RaiseProvider(com::E_FAIL, "Could not use '" + options_.path + "'; file already in use.");
    RaiseProvider(com::E_FAIL, notDb ? "Unrecognized database format '" + options_.path + "'."
                                     : "Could not open '" + options_.path + "': " + text);
  }
  if (!options_.readOnly) {
    // A Jet file is shared by programs on several computers, often from a network folder:
    // the rollback journal needs nothing but the file locks every such folder offers, where
    // write-ahead mode needs memory shared on one computer. Every commit is synced before it
    // is acknowledged, so a commit reported done survives a power cut. A file an older
    // version left in write-ahead mode goes back to the journal once nobody else has it.
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    Exec("PRAGMA synchronous=FULL");
    // What a write removes is overwritten where that costs no extra writes: a deleted row (a
    // donor's, or the reserved value the program scans the file's bytes for) does not stay
    // readable in the page it left.
    Exec("PRAGMA secure_delete=FAST");
  }
  Exec("PRAGMA foreign_keys=ON");
  RegisterJetFunctions(*this);
  try {
    CheckPassword();
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
  AdoptTextOrder();
  UpgradeMoneyRounding();
}

int SqliteEngine::StoredTextOrder() {
  ResultSet version;
  Run("PRAGMA user_version", {}, &version);
  return version.rows == 0 ? 0 : version.cells[0].ToInt32();
}

void SqliteEngine::AdoptTextOrder() {
  // The file's header counts the text order its NOCASE indexes are in (kTextOrderVersion for
  // the current one). A file made before it has them in an older order, which every connection
  // keeps until one that has the file alone rebuilds them: an index read in another order than
  // it was written in loses rows.
  const int stored = StoredTextOrder();
  if (stored >= kTextOrderVersion) return;
  UseTextOrder(*this, stored);
  if (options_.readOnly) return;
  // Asked again under the write lock: a connection rebuilding meanwhile has committed by then,
  // and a connection that joins after the question finds the new version.
  try {
    Exec("BEGIN IMMEDIATE");
  } catch (const com::ComError&) {
    return;  // another program held the file past the wait: the older order, as it has
  }
  int now = stored;
  try {
    now = StoredTextOrder();
    if (now >= kTextOrderVersion) {
      Exec("COMMIT");
      UseTextOrder(*this, now);
      return;
    }
    if (!options_.exclusive && presence_ && !presence_->Others().empty()) {
      Exec("COMMIT");
      UseTextOrder(*this, now);
      return;
    }
    UseTextOrder(*this, kTextOrderVersion);
    Exec("REINDEX NOCASE");
    Exec(("PRAGMA user_version=" + std::to_string(kTextOrderVersion)).c_str());
    Exec("COMMIT");
  } catch (const com::ComError&) {
    // Texts a unique index holds apart in the older order may be one text in the current one
    // ("ȘTEFAN" and "ștefan"): the file stays as it was, read in its own order.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    UseTextOrder(*this, now);
  }
}

SqliteEngine::~SqliteEngine() {
  if (!db_) return;
  try {
    FlushDeferredDrops();
  } catch (const com::ComError&) {
    // checked when they were asked for; an engine failure now cannot reach the caller
  }
  // The last connection out folds the log back into the file and leaves it in rollback mode,
  // so a closed database is one self-contained file: safe to copy, rename or open from a
  // read-only folder. Never waits: if anyone else still has it, they finish the job.
  if (!options_.readOnly && presence_ && presence_->Others().empty()) {
    sqlite3_busy_timeout(db_, 0);
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db_);
}

void SqliteEngine::OpenFile(bool immutable) {
  int flags = (options_.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  std::string name = options_.path;
  if (immutable) {
    flags |= SQLITE_OPEN_URI;
    name = "file:" + EncodeUriPath(options_.path) + "?immutable=1";
  }
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    RaiseProvider(com::E_FAIL, "Could not open '" + options_.path + "': " + text);
  }
  sqlite3_extended_result_codes(db_, 1);
  // A double-quoted name that matches nothing is an error, never a text (SQLite's leniency
  // would turn an unknown [name] into its own spelling).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  SetBusyTimeout(options_.busyTimeoutMs);
  // SQLite's own page cache is 2 MB a connection: a donor database outgrows it long before its
  // indexes stop fitting in memory, and every page read past it is a system call, so a keyed
  // look-up grew with the file. 64 MB (taken only as pages are read) keeps look-ups flat; a
  // connection that reads and writes each row once (an import) asks for less.
  sqlite3_exec(db_, ("PRAGMA cache_size=-" + std::to_string(options_.cacheKb)).c_str(), nullptr, nullptr, nullptr);
}

void SqliteEngine::Checkpoint() {
  FlushDeferredDrops();
  if (!options_.readOnly) Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void SqliteEngine::SetBusyTimeout(int ms) {
  // No limit (0) waits as long as a signed int allows.
  sqlite3_busy_timeout(db_, ms <= 0 ? std::numeric_limits<int>::max() : ms);
}

void SqliteEngine::Exec(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc, FailContext::Statement);
}

std::optional<std::string> SqliteEngine::StoredPasswordHash() {
  Statement st;
  sqlite3_stmt* raw = nullptr;
  std::string q = std::string("SELECT value FROM ") + kSettingsTable + " WHERE name='password'";
  if (sqlite3_prepare_v2(db_, q.c_str(), -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;  // no table
  st = Statement(raw);
  if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_type(raw, 0) == SQLITE_NULL) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
}

void SqliteEngine::CheckPassword() {
  auto hash = StoredPasswordHash();
  if (hash && !crypto::VerifyPassword(options_.password, *hash))
    RaiseProvider(DB_SEC_E_AUTH_FAILED, "Not a valid password.");
}

void SqliteEngine::ChangePassword(const std::string& newPassword, const std::string& oldPassword) {
  if (!options_.exclusive)
    RaiseProvider(com::E_FAIL, "You can't change the database password while the database is open shared.");
  if (!PasswordMatches(oldPassword)) RaiseProvider(DB_SEC_E_AUTH_FAILED, "Not a valid password.");
  StorePassword(newPassword);
}

bool SqliteEngine::PasswordMatches(std::string_view password) {
  auto hash = StoredPasswordHash();
  return hash ? crypto::VerifyPassword(password, *hash) : password.empty();
}

void SqliteEngine::InitialisePassword(const std::string& password) {
  if (StoredPasswordHash()) RaiseProvider(com::E_FAIL, "The database already has a password.");
  StorePassword(password);
}

void SqliteEngine::StorePassword(const std::string& newPassword) {
  Exec((std::string("CREATE TABLE IF NOT EXISTS ") + kSettingsTable +
        " (name TEXT PRIMARY KEY, value TEXT)").c_str());
  std::string del = std::string("DELETE FROM ") + kSettingsTable + " WHERE name='password'";
  Exec(del.c_str());
  if (!newPassword.empty()) {
    Variant args[] = {Variant(crypto::HashPassword(newPassword))};
    Run(std::string("INSERT INTO ") + kSettingsTable + " (name, value) VALUES ('password', ?)", args, nullptr);
  }
  options_.password = newPassword;
}

bool SqliteEngine::IsInternalTable(std::string_view name) {
  return com::EqualsNoCase(name, kSettingsTable) || com::EqualsNoCase(name, kQueriesTable) ||
         com::EqualsNoCase(name, "_engine_pending_views") || StartsWithNoCase(name, "sqlite_");
}

Statement SqliteEngine::Prepare(std::string_view sql) {
  FlushDeferredDrops();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), 0, &raw, nullptr);
  if (rc != SQLITE_OK) Fail(rc, FailContext::Statement);
  return Statement(raw);
}

std::int64_t SqliteEngine::RunPrepared(sqlite3_stmt* stmt, FailContext ctx) {
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail(rc, ctx);
  }
  return sqlite3_changes64(db_);
}

std::int64_t SqliteEngine::Run(std::string_view sql, std::span<const Variant> params, ResultSet* rows,
                         FailContext ctx) {
  const std::vector<DataTypeEnum>* hints = std::exchange(hints_, nullptr);  // this statement's, not the provider's own
  // "ALTER TABLE t DROP COLUMN a, b, …", in one text or statement after statement: one rewrite
  // of the table, not one per column.
  if (!inSchemaHook_ && !flushing_) {
    if (IsDropText(sql))
      if (std::optional<ColumnDrops> drops = ReadColumnDrops(sql, 1); drops && DeferDrops(*drops)) return 0;
    FlushDeferredDrops();
  }
  const char* p = sql.data();
  const char* end = sql.data() + sql.size();
  std::int64_t changed = 0;
  bool bound = params.empty();
  bool batch = false;
  bool schemaChanged = false;
  std::optional<KeyedRead> byCounter;
  if (params.empty() && rows && IsPlainDml(sql)) byCounter = ReadByCounter(sql);
  try {
    while (p < end) {
      sqlite3_stmt* raw = nullptr;
      const char* tail = nullptr;
      Statement st;
      // A whole text that is one statement the connection ran before is taken prepared.
      if (p == sql.data() && (raw = Kept(sql)) != nullptr) {
        tail = end;
      } else if (p == sql.data() && byCounter) {
        // The read of one row by its counter: prepared once with the key as its parameter.
        if ((raw = Kept(byCounter->text)) == nullptr) {
          const char* keyedTail = nullptr;
          if (sqlite3_prepare_v3(db_, byCounter->text.c_str(), static_cast<int>(byCounter->text.size()),
                                 SQLITE_PREPARE_PERSISTENT, &raw, &keyedTail) == SQLITE_OK &&
              raw && sqlite3_bind_parameter_count(raw) == 1 && keyedTail && *keyedTail == 0) {
            Keep(byCounter->text, Statement(raw));
          } else {
            // Not that form after all: the text runs as written (and fails as written).
            Statement discard(raw);
            raw = nullptr;
            byCounter.reset();
            continue;
          }
        }
        tail = end;
      } else {
        dropping_ = IsDropText(std::string_view(p, static_cast<std::size_t>(end - p)));
        struct Clear { bool& f; ~Clear() { f = false; } } clear{dropping_};
        bool keep = p == sql.data() && IsPlainDml(sql);
        int rc = sqlite3_prepare_v3(db_, p, static_cast<int>(end - p), keep ? SQLITE_PREPARE_PERSISTENT : 0, &raw, &tail);
        if (rc != SQLITE_OK) Fail(rc, ctx);
        bool single = !tail || std::string_view(tail, static_cast<std::size_t>(end - tail)).find_first_not_of(" \t\r\n;") ==
                                   std::string_view::npos;
        if (keep && single && raw) Keep(sql, Statement(raw));
        else st = Statement(raw);
      }
      // A kept statement is reset however the run ends; its values are replaced or cleared when it
      // next runs.
      struct Rewind {
        sqlite3_stmt* s;
        ~Rewind() {
          if (s) sqlite3_reset(s);
        }
      } rewind{st ? nullptr : raw};
      if (!batch && tail && p == sql.data()) {
        // More statements follow: run them as one unit.
        std::string_view rest(tail, static_cast<std::size_t>(end - tail));
        if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
          BeginSavepoint("bv_batch");
          batch = true;
        }
      }
      p = tail ? tail : end;
      if (!raw) continue;  // blank or comment
      int count = sqlite3_bind_parameter_count(raw);
      if (count > 0) {
        // Markers without a value read Null: a kept statement may still hold an earlier run's.
        if (bound || static_cast<int>(params.size()) < count) sqlite3_clear_bindings(raw);
        if (!bound) {
          for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i)
            BindValue(raw, i + 1, params[static_cast<std::size_t>(i)]);
          bound = true;
        }
        if (byCounter && p == end) sqlite3_bind_int64(raw, 1, byCounter->key);
      }
      // A kept statement is plain data: no definition to look for in its text.
      const bool kept = !st;
      std::string_view text = kept ? std::string_view() : sqlite3_sql(raw);
      text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n("), text.size()));
      bool alters = !kept && StartsWithNoCase(text, "ALTER TABLE");
      if (alters) DropMoneyRounding(FirstName(text.substr(11)));
      try {
        if (rows && sqlite3_column_count(raw) > 0) ReadRows(*this, raw, *rows, ctx, hints);
        else if (kept) RunPrepared(raw, ctx);
        else RunDefinition(raw, text, ctx);
      } catch (...) {
        if (alters) {
          try { EnsureMoneyRounding(); } catch (const com::ComError&) {}
        }
        throw;
      }
      if (!sqlite3_stmt_readonly(raw)) {
        changed += sqlite3_changes64(db_);
        if (alters || (!kept && StartsWithNoCase(text, "CREATE TABLE"))) schemaChanged = true;
      }
    }
    if (schemaChanged) EnsureMoneyRounding();
    if (batch) EndSavepoint("bv_batch", true);
  } catch (...) {
    if (batch) {
      EndSavepoint("bv_batch", false);
      // An earlier statement of the text may have made the table of waiting views.
      pendingTableKnown_ = false;
    }
    throw;
  }
  return changed;
}

namespace {
constexpr std::size_t kKeptStatements = 64;
}  // namespace

bool FirstWordIs(std::string_view sql, std::initializer_list<std::string_view> words, bool brackets) {
  const std::size_t b = sql.find_first_not_of(brackets ? " \t\r\n(" : " \t\r\n");
  if (b == std::string_view::npos) return false;
  const std::string_view rest = sql.substr(b);
  for (std::string_view w : words)
    if (StartsWithNoCase(rest, w) && (rest.size() == w.size() || !std::isalnum(static_cast<unsigned char>(rest[w.size()]))))
      return true;
  return false;
}

bool IsPlainDml(std::string_view sql) { return FirstWordIs(sql, {"SELECT", "INSERT", "UPDATE", "DELETE"}); }

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The word that ends just before `end` in `text` (letters, digits, `_`), and where it starts.
std::string_view WordBefore(std::string_view text, std::size_t& end) {
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && IsWordChar(text[start - 1])) --start;
  std::string_view word = text.substr(start, end - start);
  end = start;
  return word;
}

bool HasWord(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if ((at > 0 && IsWordChar(text[at - 1])) || !com::EqualsNoCase(text.substr(at, word.size()), word)) continue;
    if (at + word.size() == text.size() || !IsWordChar(text[at + word.size()])) return true;
  }
  return false;
}

}  // namespace

std::optional<SqliteEngine::KeyedRead> SqliteEngine::ReadByCounter(std::string_view sql) {
  // Only the plainest form: "SELECT <list> FROM <table> WHERE [<table>.]<column> = <digits>",
  // one query with no other FROM, SELECT or compound, the column its table's counter. Such a
  // query reads at most one row by the row id whether the key is written or bound.
  std::size_t end = sql.size();
  while (end > 0 && (sql[end - 1] == ' ' || sql[end - 1] == ';')) --end;
  std::size_t digits = end;
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(sql[digits - 1]))) --digits;
  if (digits == end || end - digits > 18 || (digits > 0 && IsWordChar(sql[digits - 1]))) return std::nullopt;
  std::size_t at = digits;
  while (at > 0 && sql[at - 1] == ' ') --at;
  if (at == 0 || sql[at - 1] != '=') return std::nullopt;
  --at;
  if (at > 0 && std::string_view("<>!=").find(sql[at - 1]) != std::string_view::npos) return std::nullopt;
  const std::string_view column = WordBefore(sql, at);
  if (column.empty() || std::isdigit(static_cast<unsigned char>(column[0]))) return std::nullopt;
  std::string_view qualifier;
  if (at > 0 && sql[at - 1] == '.') {
    --at;
    qualifier = WordBefore(sql, at);
    if (qualifier.empty()) return std::nullopt;
  }
  if (at == 0 || sql[at - 1] != ' ') return std::nullopt;
  if (!com::EqualsNoCase(WordBefore(sql, at), "WHERE")) return std::nullopt;
  if (at == 0 || sql[at - 1] != ' ') return std::nullopt;
  const std::string_view table = WordBefore(sql, at);
  if (table.empty() || (!qualifier.empty() && !com::EqualsNoCase(qualifier, table))) return std::nullopt;
  if (at == 0 || sql[at - 1] != ' ') return std::nullopt;
  if (!com::EqualsNoCase(WordBefore(sql, at), "FROM")) return std::nullopt;
  const std::string_view head = sql.substr(0, at);
  if (!FirstWordIs(head, {"SELECT"}, false) || HasWord(head.substr(6), "SELECT") || HasWord(head, "FROM") ||
      head.find_first_of("?:@$;'\"[`") != std::string_view::npos)
    return std::nullopt;
  int autoinc = 0;
  const std::string tableName(table), columnName(column);
  if (sqlite3_table_column_metadata(db_, nullptr, tableName.c_str(), columnName.c_str(), nullptr, nullptr, nullptr, nullptr,
                                    &autoinc) != SQLITE_OK ||
      !autoinc)
    return std::nullopt;
  KeyedRead read;
  read.text.reserve(digits + 1);
  read.text.append(sql.substr(0, digits)).append("?");
  for (std::size_t i = digits; i < end; ++i) read.key = read.key * 10 + (sql[i] - '0');
  return read;
}

sqlite3_stmt* SqliteEngine::Kept(std::string_view sql) {
  auto it = keptIndex_.find(sql);
  if (it == keptIndex_.end()) return nullptr;
  kept_.splice(kept_.begin(), kept_, it->second);
  return it->second->statement.get();
}

void SqliteEngine::Keep(std::string_view sql, Statement statement) {
  kept_.push_front(KeptStatement{std::string(sql), std::move(statement)});
  keptIndex_.emplace(kept_.front().sql, kept_.begin());
  if (kept_.size() > kKeptStatements) {
    keptIndex_.erase(kept_.back().sql);
    kept_.pop_back();
  }
}

// One trigger per table and kind of write, not one per column: a row of a table with many
// money columns (the gifts have thirteen) runs one trigger, which fires when any of them
// differs from Round(value, 4) and rounds exactly those. A whole number never differs, and
// comparing with its integer is far cheaper than Round, so that test comes first: a million
// rows of whole amounts are written in a third of the time. Triggers of another form (an older
// file's, one per column or without that test) are replaced; the names end in ".money_insert"
// and ".money_update".
void SqliteEngine::EnsureMoneyRounding() {
  if (inSchemaHook_) return;
  inSchemaHook_ = true;
  struct Reset { bool& flag; ~Reset() { flag = false; } } reset{inSchemaHook_};
  ResultSet tables, triggers;
  Run("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'", {}, &tables);
  Run("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND (name LIKE '%.money!_insert' ESCAPE '!' "
      "OR name LIKE '%.money!_update' ESCAPE '!')", {}, &triggers);
  std::unordered_map<std::string, std::string> existing;  // name → its statement
  std::unordered_map<std::string, std::vector<std::string>, com::NoCaseHash, com::NoCaseEqual> ofTable;
  for (std::size_t i = 0; i < triggers.rows; ++i) {
    existing.emplace(triggers.cells[i * 3].ToString(), triggers.cells[i * 3 + 2].ToString());
    ofTable[triggers.cells[i * 3 + 1].ToString()].push_back(triggers.cells[i * 3].ToString());
  }
  bool opened = false;
  auto open = [&] {
    if (!opened) BeginSavepoint("bv_money");
    opened = true;
  };
  try {
    for (std::size_t t = 0; t < tables.rows; ++t) {
      const std::string table = tables.cells[t].ToString();
      ResultSet info;
      Run("PRAGMA table_info(" + QuoteIdentifier(table) + ")", {}, &info);  // cid, name, type, …
      std::vector<std::string> columns;
      for (std::size_t r = 0; r < info.rows; ++r) {
        std::int32_t size;
        if (MapDeclaredType(info.cells[r * info.columns.size() + 2].ToDisplayString(), size) == adCurrency)
          columns.push_back(QuoteIdentifier(info.cells[r * info.columns.size() + 1].ToString()));
      }
      std::vector<std::pair<std::string, std::string>> wanted;  // name, statement
      if (!columns.empty()) {
        std::string when, sets, list;
        for (const std::string& c : columns) {
          when += (when.empty() ? "" : " OR ") +
                  ("(NEW." + c + " <> CAST(NEW." + c + " AS INTEGER) AND NEW." + c + " <> \"Round\"(NEW." + c + ", 4))");
          sets += (sets.empty() ? "" : ", ") + c + " = CASE WHEN " + c + " <> \"Round\"(" + c + ", 4) THEN \"Round\"(" + c +
                  ", 4) ELSE " + c + " END";
          list += (list.empty() ? "" : ", ") + c;
        }
        const std::string fix = " ON " + QuoteIdentifier(table) + " WHEN " + when + " BEGIN UPDATE " + QuoteIdentifier(table) +
                                " SET " + sets + " WHERE rowid = NEW.rowid; END";
        // SQLite keeps a trigger's statement as "CREATE TRIGGER " and the text from its name on.
        wanted.emplace_back(table + ".money_insert",
                            "CREATE TRIGGER " + QuoteIdentifier(table + ".money_insert") + " AFTER INSERT" + fix);
        wanted.emplace_back(table + ".money_update",
                            "CREATE TRIGGER " + QuoteIdentifier(table + ".money_update") + " AFTER UPDATE OF " + list + fix);
      }
      bool current = true;
      for (const auto& [name, statement] : wanted) {
        auto it = existing.find(name);
        current = current && it != existing.end() && it->second == statement;
      }
      auto found = ofTable.find(table);
      const std::size_t have = found == ofTable.end() ? 0 : found->second.size();
      if (current && have == wanted.size()) continue;
      open();
      if (found != ofTable.end())
        for (const std::string& name : found->second) Exec(("DROP TRIGGER IF EXISTS " + QuoteIdentifier(name)).c_str());
      for (const auto& [name, statement] : wanted) Exec(statement.c_str());
    }
  } catch (...) {
    if (opened) EndSavepoint("bv_money", false);
    throw;
  }
  if (opened) EndSavepoint("bv_money", true);
}

void SqliteEngine::UpgradeMoneyRounding() {
  if (options_.readOnly) return;
  // A file whose money triggers are of an older form: one per column, or one per table that
  // calls Round for every money column of every row written.
  ResultSet older;
  Run("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND (name LIKE '%.money!_insert' ESCAPE '!' OR name LIKE "
      "'%.money!_update' ESCAPE '!') AND (name NOT IN (tbl_name || '.money_insert', tbl_name || '.money_update') OR "
      "sql NOT LIKE '% AS INTEGER) AND NEW.%') LIMIT 1",
      {}, &older);
  if (older.rows == 0) return;
  sqlite3_busy_timeout(db_, 0);  // never waits for another writer
  try {
    EnsureMoneyRounding();
  } catch (const com::ComError&) {
    // another program is writing the file: its triggers round as before, the next opening replaces them
  }
  SetBusyTimeout(options_.busyTimeoutMs);
}

void SqliteEngine::DropMoneyRounding(const std::string& table) {
  ResultSet triggers;
  Variant args[] = {Variant(table)};
  Run("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE", args, &triggers);
  for (std::size_t i = 0; i < triggers.rows; ++i) {
    std::string name = triggers.cells[i].ToString();
    if (name.ends_with(".money_insert") || name.ends_with(".money_update"))
      Exec(("DROP TRIGGER IF EXISTS " + QuoteIdentifier(name)).c_str());
  }
}

std::int64_t SqliteEngine::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

std::int32_t SqliteEngine::Begin() {
  FlushDeferredDrops();
  if (level_ == 0) Exec("BEGIN IMMEDIATE");
  else Exec(("SAVEPOINT bv_level_" + std::to_string(level_ + 1)).c_str());
  return ++level_;
}

void SqliteEngine::Commit() {
  if (level_ == 1 && doomed_) deferredDrops_.reset();  // the commit rolls back
  if (level_ > 0) FlushDeferredDrops();
  if (level_ == 0)
    RaiseProvider(XACT_E_NOTRANSACTION,
                  "You tried to commit or rollback a transaction without first beginning a transaction.");
  if (level_ > 1) {
    Exec(("RELEASE bv_level_" + std::to_string(level_)).c_str());
    --level_;
    return;
  }
  if (doomed_) {
    std::string reason = *doomed_;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    level_ = 0;
    doomed_.reset();
    RaiseProvider(com::E_FAIL, "The transaction was rolled back because an earlier step failed: " + reason);
  }
  Exec("COMMIT");
  level_ = 0;
}

void SqliteEngine::Rollback() {
  deferredDrops_.reset();  // they belong to the work rolled back
  if (level_ == 0)
    RaiseProvider(XACT_E_NOTRANSACTION,
                  "You tried to commit or rollback a transaction without first beginning a transaction.");
  if (level_ > 1) {
    std::string name = "bv_level_" + std::to_string(level_);
    Exec(("ROLLBACK TO " + name).c_str());
    Exec(("RELEASE " + name).c_str());
    --level_;
    return;
  }
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  level_ = 0;
  doomed_.reset();
}

void SqliteEngine::Fail(int rc, FailContext ctx) {
  // The engine may have rolled the whole transaction back (a full disk, an interrupt).
  if (level_ > 0 && sqlite3_get_autocommit(db_)) {
    level_ = 0;
    doomed_.reset();
  }
  if (functionError_) {
    com::ComError e = *functionError_;
    functionError_.reset();
    throw com::ComError(DB_E_CANTCONVERTVALUE, kSource, e.description());
  }
  std::string text = sqlite3_errmsg(db_);
  int ext = sqlite3_extended_errcode(db_);
  switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
      if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
        RaiseProvider(ctx == FailContext::RecordsetUpdate ? DB_E_ERRORSOCCURRED : com::E_FAIL, kDuplicateText);
      if (ext == SQLITE_CONSTRAINT_NOTNULL) {
        auto colon = text.rfind(": ");
        std::string field = colon == std::string::npos ? text : text.substr(colon + 2);
        RaiseProvider(ctx == FailContext::RecordsetUpdate ? DB_E_ERRORSOCCURRED : com::E_FAIL,
                      "The field '" + field + "' cannot contain a Null value because the Required "
                      "property for this field is set to True. Enter a value in this field.");
      }
      RaiseProvider(ctx == FailContext::RecordsetUpdate ? DB_E_ERRORSOCCURRED : com::E_FAIL, text);
    case SQLITE_READONLY:
      RaiseProvider(com::E_FAIL, "Cannot update. Database or object is read-only.");
    case SQLITE_BUSY: case SQLITE_LOCKED:
      RaiseProvider(com::E_FAIL, "Could not update; currently locked by another session. (" + text + ")");
    case SQLITE_NOTADB:
      RaiseProvider(com::E_FAIL, "Unrecognized database format '" + options_.path + "'.");
    case SQLITE_MISMATCH:
      RaiseProvider(DB_E_CANTCONVERTVALUE, "Data type mismatch in criteria expression.");
    case SQLITE_ERROR:
      if (StartsWithNoCase(text, "no such table: ")) {
        // A view waiting for what it reads answers why it cannot run.
        if (std::optional<std::string> pending = PendingViewError(text.substr(15)))
          RaiseProvider(DB_E_ERRORSINCOMMAND, "The query '" + text.substr(15) + "' cannot run: " + *pending);
        RaiseNotFound(text.substr(15));
      }
      if (StartsWithNoCase(text, "no such view: ")) RaiseNotFound(text.substr(14));
      if (StartsWithNoCase(text, "no such index: ")) RaiseNotFound(text.substr(15));
      if (dropping_ && StartsWithNoCase(text, "no such column: ")) {
        std::string name = text.substr(16);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        RaiseNotFound(name);
      }
      if (StartsWithNoCase(text, "no such column: "))
        RaiseProvider(DB_E_PARAMNOTOPTIONAL, "No value given for one or more required parameters. (" + text + ")");
      RaiseProvider(DB_E_ERRORSINCOMMAND, text);
    default:
      RaiseProvider(com::E_FAIL, text);
  }
}

}  // namespace ado::detail
