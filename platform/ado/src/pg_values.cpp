// Values between the automation types and PostgreSQL's text forms: parameters written in the C
// locale (dates "yyyy-mm-dd hh:mm:ss.fff", Booleans 1/0 as bit columns store them), and result
// cells read back by column type, smallint bit columns as Booleans and numeric(19,4) as Currency.
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialect.h"
#include "com/convert.h"
#include "com/safearray.h"
#include "pg_engine.h"
#include "text_cells.h"

namespace ado::detail {

using com::Variant;

namespace {

// Type oids of the built-in types (fixed by PostgreSQL).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184,
              kNumeric = 1700, kUuid = 2950;

// Reads bytea's hex form: "\x0aff" gives the bytes 10 and 255. Text without the "\x" prefix gives
// an empty array, and an odd last digit is ignored.
Variant BytesOf(const char* s, int len) {
  std::vector<std::uint8_t> bytes;
  if (len >= 2 && s[0] == '\\' && s[1] == 'x') {
    bytes.reserve(static_cast<std::size_t>(len - 2) / 2);
    for (int i = 2; i + 1 < len; i += 2) {
      unsigned v = 0;
      std::from_chars(s + i, s + i + 2, v, 16);
      bytes.push_back(static_cast<std::uint8_t>(v));
    }
  }
  return Variant(com::SafeArray::FromBytes(bytes));
}

// Describe calls this with no declaration, so an int2 column first counts as adSmallInt; Finish
// calls it again with the declaration, which may turn it into Boolean or tinyint.
DataTypeEnum TypeOf(Oid oid, int mod, const DeclaredColumn* decl) {
  switch (oid) {
    case kBool: return adBoolean;
    case kInt2:
      if (decl && decl->type == "BIT") return adBoolean;
      if (decl && decl->type == "TINYINT") return adUnsignedTinyInt;
      return adSmallInt;
    case kInt4: case kOid: return adInteger;
    case kInt8: return adBigInt;
    case kFloat4: return adSingle;
    case kFloat8: return adDouble;
    case kNumeric:
      // numeric(19,4) is money; typmod is ((precision << 16) | scale) + 4.
      if (mod == ((19 << 16) | 4) + 4 || mod < 0) return adCurrency;
      // A negative modifier means numeric without a precision, which is read as Currency as well.
      // So numeric(10,2) arrives here, while numeric(19,4) and plain numeric do not.
      return adNumeric;
    case kDate: case kTime: case kTimestamp: case kTimestampTz: return adDBTimeStamp;
    case kBytea: return adLongVarBinary;
    case kUuid: return adGUID;
    default: return adVarWChar;
  }
}

Variant CellOf(DataTypeEnum type, int scale, const char* s, int len) {
  switch (type) {
    case adLongVarBinary: return BytesOf(s, len);
    case adGUID: {
      std::string g = "{";
      for (int i = 0; i < len; ++i) g += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
      return Variant(g + "}");
    }
    default: return CellFromText(type, scale, s, len);
  }
}

}  // namespace

namespace {

// `v` in exactly `width` digits, zeros in front, at `at` (`v` below 10^width): a statement's dates
// are written row after row, without printf's cost.
char* PutDigits(char* at, unsigned v, int width) {
  // Filled from the right, so leading places become zeros: 42 in width 4 gives "0042". A value too
  // large for the width would lose its high digits, hence the bound check in the date case.
  for (int i = width; i-- > 0; v /= 10) at[i] = static_cast<char>('0' + v % 10);
  return at + width;
}

}  // namespace

// Appends to what `out` already holds. False means SQL NULL and leaves `out` untouched; an empty
// string returns true with nothing added, so callers must look at the result and not at the text.
bool AppendPgParamText(const Variant& in, std::string& out) {
  const Variant& v = in.Deref();
  switch (v.vt()) {
    case com::VT_EMPTY: case com::VT_NULL: return false;
    case com::VT_BOOL: out += v.RawBool() ? '1' : '0'; return true;
    case com::VT_R4: case com::VT_R8: {
      char buf[64];
      // to_chars ignores the locale and writes the shortest text that reads back as the same
      // value. It adds no terminator, so r.ptr marks the end.
      auto r = std::to_chars(buf, buf + sizeof buf, v.RawDouble());
      out.append(buf, r.ptr);
      return true;
    }
    case com::VT_CY: {
      std::int64_t c = v.RawCurrency().scaled;
      // Negating as unsigned keeps the smallest 64-bit value from overflowing.
      std::uint64_t a = c < 0 ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
      char buf[32];
      char* at = buf;
      // The sign is written apart because the whole part may be zero: a scaled -5 becomes
      // "-0.0005", and -12345 becomes "-1.2345".
      if (c < 0) *at++ = '-';
      at = std::to_chars(at, buf + sizeof buf, a / 10000).ptr;
      *at++ = '.';
      at = PutDigits(at, static_cast<unsigned>(a % 10000), 4);
      out.append(buf, at);
      return true;
    }
    case com::VT_DATE: {
      auto p = com::PartsFromDate(v.RawDate().days);
      // Each field with its width and the character before it.
      const struct { int value, width, bound; char before; } fields[] = {
          {p.year, 4, 10000, 0}, {p.month, 2, 100, '-'},  {p.day, 2, 100, '-'},          {p.hour, 2, 100, ' '},
          {p.minute, 2, 100, ':'}, {p.second, 2, 100, ':'}, {p.millisecond, 3, 1000, '.'}};
      char buf[64];
      char* at = buf;
      for (const auto& field : fields) {
        // Digits gathered so far are only in buf, which snprintf overwrites from the start, so
        // `out` never receives half a date.
        if (field.value < 0 || field.value >= field.bound) {
          // Outside the widths (no date the types make): as printf writes it.
          std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                        p.second, p.millisecond);
          out += buf;
          return true;
        }
        if (field.before) *at++ = field.before;
        at = PutDigits(at, static_cast<unsigned>(field.value), field.width);
      }
      out.append(buf, at);
      return true;
    }
    case com::VT_BSTR:
      RequireStorableText(v.RawString(), "Microsoft OLE DB Provider for SQL Server");
      out += v.RawString();
      return true;
    default: break;
  }
  // Byte arrays take the hex form that BytesOf reads back: the bytes 10 and 255 become "\x0aff".
  if (v.IsArray() && v.RawArray()->elementType() == com::VT_UI1) {
    static const char* hex = "0123456789abcdef";
    out += "\\x";
    for (std::uint8_t b : v.RawArray()->bytes()) { out += hex[b >> 4]; out += hex[b & 15]; }
    return true;
  }
  out += v.ToString();
  return true;
}

// Keeps NULL (nullopt) apart from an empty string (an engaged, empty text).
std::optional<std::string> PgParamText(const Variant& v) {
  std::string text;
  if (!AppendPgParamText(v, text)) return std::nullopt;
  return text;
}

void PgRowStream::Describe(PGresult* res) {
  described_ = true;
  int nf = PQnfields(res);
  out_.columns.clear();
  out_.cells.clear();
  out_.rows = 0;
  // On a hit the columns come already finished, and origins_, typeOids_ and mods_ stay unfilled.
  // Finish must therefore take its kept_ branch and not look at them.
  if (nf > PgEngine::kDescribedWidth && (kept_ = engine_.Described(res, bits_))) {
    out_.columns = kept_->finished;
    types_ = kept_->readTypes;
    scales_ = kept_->scales;
    return;
  }
  scales_.assign(static_cast<std::size_t>(nf), 0);
  for (int i = 0; i < nf; ++i) {
    ColumnInfo c;
    c.name = PQfname(res, i);
    int mod = PQfmod(res, i);
    c.type = TypeOf(PQftype(res, i), mod, nullptr);
    // The caller's hints apply only to int2 columns, and only when there is one per column;
    // adEmpty means no hint. A hinted column has its cells read in that type from the start, so
    // Finish need not convert them when the declaration agrees.
    if (c.type == adSmallInt && bits_ && bits_->size() == static_cast<std::size_t>(nf) &&
        (*bits_)[static_cast<std::size_t>(i)] != adEmpty) {
      c.type = (*bits_)[static_cast<std::size_t>(i)];
    }
    // For numeric(10,2) the modifier is ((10 << 16) | 2) + 4 = 655366; less 4, its low 16 bits
    // give scale 2.
    if (PQftype(res, i) == kNumeric && mod >= 4) scales_[static_cast<std::size_t>(i)] = (mod - 4) & 0xffff;
    c.typed = true;
    origins_.emplace_back(PQftable(res, i), PQftablecol(res, i));
    typeOids_.push_back(PQftype(res, i));
    mods_.push_back(mod);
    types_.push_back(c.type);
    out_.columns.push_back(std::move(c));
  }
}

void PgRowStream::Add(PGresult* res) {
  // Only the first result is described. Later ones are read with the same types_ and scales_, so
  // they must have the same columns.
  if (!described_) Describe(res);
  int nf = PQnfields(res), nr = PQntuples(res);
  for (int r = 0; r < nr; ++r) {
    for (int i = 0; i < nf; ++i) {
      // libpq returns an empty string for a NULL value too, so the null flag has to be asked
      // first.
      if (PQgetisnull(res, r, i)) {
        out_.cells.push_null();
        continue;
      }
      DataTypeEnum t = types_[static_cast<std::size_t>(i)];
      const char* s = PQgetvalue(res, r, i);
      int len = PQgetlength(res, r, i);
      // Text goes into the cells straight from libpq's buffer, without a Variant in between.
      if (t == adVarWChar || t == adLongVarWChar) out_.cells.push_text(std::string_view(s, static_cast<std::size_t>(len)));
      else out_.cells.push_back(CellOf(t, scales_[static_cast<std::size_t>(i)], s, len));
    }
    ++out_.rows;
  }
}

namespace {

// Cells lie row after row: with width 3, column 1 of row 2 is cell 7. Nulls are skipped and stay
// null.
void Convert(Cells& cells, std::size_t rows, std::size_t width, std::size_t column, com::VARTYPE vt) {
  for (std::size_t r = 0; r < rows; ++r)
    if (!cells.IsNull(r * width + column)) cells.Set(r * width + column, cells.Get(r * width + column).ChangeType(vt));
}

}  // namespace

// Call once, after the last Add: it changes the cells already read in place, and rows added later
// would keep the type they were read in.
void PgRowStream::Finish() {
  if (!described_) return;
  const std::size_t width = out_.columns.size();
  if (kept_) {
    // The kept columns already show the final types, but cells are still read by readTypes, so the
    // same conversions are repeated for these rows.
    for (const auto& [column, vt] : kept_->conversions) Convert(out_.cells, out_.rows, width, column, vt);
    return;
  }
  std::vector<std::pair<std::size_t, com::VARTYPE>> conversions;
  for (std::size_t i = 0; i < width; ++i) {
    ColumnInfo& c = out_.columns[i];
    auto [table, col] = origins_[i];
    // A computed column has no table or column number, so it gets no origin and keeps the type
    // Describe gave it.
    const OriginColumn* origin = table != InvalidOid && col > 0 ? engine_.Origin(table, col) : nullptr;
    const DeclaredColumn* decl = origin && origin->declared ? &*origin->declared : nullptr;
    if (origin) {
      c.table = origin->table;
      c.origin = origin->column;
      c.autoIncrement = origin->identity;
      c.nullable = origin->nullable;
    }
    if (decl) {
      DataTypeEnum declared = TypeOf(typeOids_[i], mods_[i], decl);
      if (declared != c.type) {
        // A smallint column the T-SQL declared bit or tinyint: its cells were read as numbers.
        com::VARTYPE vt = declared == adBoolean ? com::VT_BOOL : declared == adUnsignedTinyInt ? com::VT_UI1 : com::VT_I2;
        Convert(out_.cells, out_.rows, width, i, vt);
        conversions.emplace_back(i, vt);
        c.type = declared;
      }
      // A positive declared length becomes the defined size, a negative one makes the column long
      // text, and zero changes nothing.
      if (c.type == adVarWChar && decl->length > 0) c.definedSize = decl->length;
      else if (c.type == adVarWChar && decl->length < 0) c.type = adLongVarWChar;
    }
  }
  // Narrow results are worked out afresh each time; Describe looks for a kept description only
  // above this same width.
  if (width <= static_cast<std::size_t>(PgEngine::kDescribedWidth)) return;
  auto kept = std::make_shared<PgDescribed>();
  for (std::size_t i = 0; i < width; ++i) {
    kept->tables.push_back(origins_[i].first);
    kept->columns.push_back(origins_[i].second);
    kept->names.push_back(out_.columns[i].name);
  }
  kept->typeOids = typeOids_;
  kept->mods = mods_;
  if (bits_) kept->bits = *bits_;
  kept->finished = out_.columns;
  // types_ still holds the types the cells were read in, not the declared ones set above; the kept
  // conversions start from these.
  kept->readTypes = types_;
  kept->scales = scales_;
  kept->conversions = std::move(conversions);
  engine_.KeepDescribed(std::move(kept));
}

void ReadPgRows(PgEngine& engine, PGresult* res, ResultSet& out, const std::vector<DataTypeEnum>* bits) {
  PgRowStream stream(engine, out, bits);
  stream.Add(res);
  stream.Finish();
}

// The server does not fold quoted names, so ASCII capitals are lowered here; other bytes pass
// unchanged. A quote inside is doubled, so My"Tab becomes "my""tab".
std::string PgQuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out + "\"";
}

// With `first` 3, "a = ? AND b = '?'" becomes "a = $3 AND b = '?'" and 1 is returned.
int NumberMarks(std::string& sql, int first) {
  std::string out;
  out.reserve(sql.size() + 8);
  char quote = 0;
  int n = 0;
  for (char c : sql) {
    if (quote) {
      // A doubled quote closes the literal and the next character opens it again, so marks after
      // it still count as quoted.
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?') {
      out += '$' + std::to_string(first + n++);
      continue;
    }
    out += c;
  }
  if (n) sql = std::move(out);
  return n;
}

}  // namespace ado::detail
