// Values between the automation types and MySQL's (see mysql_values.h).
#include "mysql_values.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "com/convert.h"
#include "com/safearray.h"
#include "dialect.h"
#include "text_cells.h"

namespace ado::detail {

using com::Variant;

namespace {

// Turns the server's field descriptions into ADO column types, its bytes or integers into cells,
// and automation values into bind structures. DescribeMySqlField fills a MySqlColumn, and the cell
// functions then choose their conversion from its ADO type, its binary flag and, for BIT, the
// server type. Parameters go the other way: MySqlParams copies each value into storage of its own
// and points a bind at the copy.
constexpr unsigned int kBinaryCharset = 63;
constexpr const char* kSource = "Microsoft OLE DB Provider for ODBC Drivers";

// TEXT columns are reported with the BLOB codes too, so true means only "long"; the caller tells
// bytes from characters by the character set.
bool IsLongKind(enum_field_types t) {
  return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB || t == MYSQL_TYPE_LONG_BLOB ||
         t == MYSQL_TYPE_BLOB || t == MYSQL_TYPE_JSON || t == MYSQL_TYPE_GEOMETRY;
}

}  // namespace

MySqlColumn DescribeMySqlField(const MYSQL_FIELD& f, bool unicode) {
  MySqlColumn c;
  c.type = f.type;
  ColumnInfo& info = c.info;
  info.name = f.name ? f.name : "";
  // An expression such as COUNT(*) has no table or column behind it, so table and origin then keep
  // their defaults.
  if (f.org_table && *f.org_table) info.table = f.org_table;
  if (f.org_name && *f.org_name) info.origin = f.org_name;
  info.autoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
  info.nullable = (f.flags & NOT_NULL_FLAG) == 0;
  info.typed = true;
  const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
  switch (f.type) {
    case MYSQL_TYPE_TINY:
      // TINYINT(1) is the server's BOOLEAN.
      info.type = f.length == 1 ? adBoolean : isUnsigned ? adUnsignedTinyInt : adSmallInt;
      break;
    // Unsigned kinds move up one size: 65535 does not fit 16 bits, nor 4294967295 the 32 bits of
    // adInteger in the LONG case below.
    case MYSQL_TYPE_SHORT: info.type = isUnsigned ? adInteger : adSmallInt; break;
    case MYSQL_TYPE_YEAR: info.type = adSmallInt; break;
    case MYSQL_TYPE_INT24: info.type = adInteger; break;
    case MYSQL_TYPE_LONG: info.type = isUnsigned ? adBigInt : adInteger; break;
    case MYSQL_TYPE_LONGLONG: info.type = adBigInt; break;
    case MYSQL_TYPE_FLOAT: info.type = adSingle; break;
    case MYSQL_TYPE_DOUBLE: info.type = adDouble; break;
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
      // DECIMAL(19,4) is money, as numeric(19,4) is on the SQL Server provider.
      c.scale = static_cast<int>(f.decimals);
      // The length counts characters: 19 digits, a sign and a point make 21. DECIMAL(18,4) gives
      // 20 and stays adNumeric.
      info.type = f.decimals == 4 && f.length == 21 ? adCurrency : adNumeric;
      break;
    case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE: case MYSQL_TYPE_TIME: case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: case MYSQL_TYPE_TIME2: case MYSQL_TYPE_DATETIME2: case MYSQL_TYPE_TIMESTAMP2:
      info.type = adDBTimeStamp;
      break;
    // The length of a BIT field is in bits, so BIT(1) becomes a Boolean and BIT(8) a number.
    case MYSQL_TYPE_BIT: info.type = f.length == 1 ? adBoolean : adBigInt; break;
    default: {
      // Tested only in this branch, because numbers and dates carry the binary character set as
      // well and would otherwise be read as raw bytes.
      c.binary = f.charsetnr == kBinaryCharset;
      const bool isLong = IsLongKind(f.type);
      if (c.binary) {
        info.type = isLong ? adLongVarBinary : f.type == MYSQL_TYPE_STRING ? adBinary : adVarBinary;
        // Capped because a LONGBLOB's length of 4294967295 would turn negative in 32 signed bits.
        info.definedSize = static_cast<std::int32_t>(std::min<unsigned long>(f.length, INT_MAX));
        break;
      }
      info.type = isLong ? (unicode ? adLongVarWChar : adLongVarChar) : (unicode ? adVarWChar : adVarChar);
      // The length is in bytes of the result's character set: the column's characters times its
      // widest character.
      unsigned int widest = 1;
      // A VARCHAR(50) whose characters take up to 4 bytes reports 200, and 200 / 4 gives 50 again.
      // With an unknown character set the divisor stays 1 and the size is in bytes.
      if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(f.charsetnr); cs && cs->char_maxlen > 0)
        widest = cs->char_maxlen;
      info.definedSize = static_cast<std::int32_t>(std::min<unsigned long>(f.length / widest, INT_MAX));
      break;
    }
  }
  return c;
}

Variant MySqlCell(const MySqlColumn& c, const char* s, unsigned long len) {
  const int n = static_cast<int>(std::min<unsigned long>(len, INT_MAX));
  if (c.binary) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(s);
    return Variant(com::SafeArray::FromBytes(std::span<const std::uint8_t>(b, len)));
  }
  switch (c.info.type) {
    case adBoolean:
      // BIT arrives as raw bytes, not digits, so the last byte is compared with 0 itself; a
      // TINYINT(1) arrives as text and is parsed.
      if (c.type == MYSQL_TYPE_BIT) return Variant(n > 0 && s[n - 1] != 0);
      return CellFromText(adBoolean, 0, s, n);
    case adBigInt:
      if (c.type == MYSQL_TYPE_BIT) {  // BIT(n): the bytes of a whole number, high first
        std::uint64_t v = 0;
        // The bytes 01 02 give 1, then 1 * 256 + 2 = 258. The unsigned cast keeps a byte of 0x80
        // or more from being sign-extended over the bits already gathered.
        for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[i]);
        return IntegerCell(static_cast<std::int64_t>(v));
      }
      return CellFromText(adBigInt, 0, s, n);
    // Only the date part is compared, so "0000-00-00 00:00:00" becomes Null too.
    case adDBTimeStamp:
      // The server's "zero" dates are no dates.
      if (n >= 10 && std::memcmp(s, "0000-00-00", 10) == 0) return Variant::Null();
      return CellFromText(adDBTimeStamp, 0, s, n);
    default: return CellFromText(c.info.type, c.scale, s, n);
  }
}

void AppendMySqlCell(Cells& cells, const MySqlColumn& c, const char* s, unsigned long len) {
  const DataTypeEnum t = c.info.type;
  // Text takes the full length and skips the Variant that MySqlCell would build.
  if (t == adVarWChar || t == adVarChar || t == adLongVarWChar || t == adLongVarChar) {
    cells.push_text(std::string_view(s, len));
    return;
  }
  cells.push_back(MySqlCell(c, s, len));
}

void AppendMySqlInteger(Cells& cells, const MySqlColumn& c, long long v) {
  switch (c.info.type) {
    case adBoolean: cells.push_back(Variant(v != 0)); break;
    // The cast loses nothing for the columns described as adSmallInt: signed TINYINT, SMALLINT and
    // YEAR all fit 16 bits.
    case adSmallInt: cells.push_back(Variant(static_cast<std::int16_t>(v))); break;
    case adUnsignedTinyInt: cells.push_back(Variant(static_cast<std::uint8_t>(v))); break;
    default: cells.push_back(IntegerCell(v)); break;
  }
}

MySqlParams::MySqlParams(std::span<const Variant> values) {
  binds_.resize(values.size());
  // Members not set below must be zero, since the client library would follow a stray length or
  // null-indicator pointer.
  std::memset(binds_.data(), 0, sizeof(MYSQL_BIND) * binds_.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Variant& v = values[i].Deref();
    MYSQL_BIND& b = binds_[i];
    auto text = [&](std::string s, enum_field_types type) {
      // Stored first, addressed afterwards: the bind must point at the kept copy. A deque leaves
      // earlier elements in place as it grows, whereas a growing vector would move short strings
      // and leave earlier binds dangling.
      texts_.push_back(std::move(s));
      b.buffer_type = type;
      b.buffer = texts_.back().data();
      b.buffer_length = texts_.back().size();
    };
    switch (v.vt()) {
      case com::VT_EMPTY: case com::VT_NULL: b.buffer_type = MYSQL_TYPE_NULL; continue;
      case com::VT_BOOL:
      case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8: case com::VT_INT:
      case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_UINT:
        // Booleans are sent as 1 or 0 explicitly, without going through ToInt64.
        integers_.push_back(v.vt() == com::VT_BOOL ? (v.RawBool() ? 1 : 0) : v.ToInt64());
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &integers_.back();
        continue;
      case com::VT_R4: case com::VT_R8:
        numbers_.push_back(v.RawDouble());
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &numbers_.back();
        continue;
      case com::VT_CY: {
        // Exact, as the DECIMAL columns keep money.
        std::int64_t cy = v.RawCurrency().scaled;
        // Negated as unsigned, because the lowest 64-bit value has no positive counterpart. A
        // scaled -5 gives a = 5 and the text "-0.0005": the sign is written separately since the
        // whole part is 0, and %04 keeps the leading zeros.
        std::uint64_t a = cy < 0 ? 0 - static_cast<std::uint64_t>(cy) : static_cast<std::uint64_t>(cy);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s%llu.%04llu", cy < 0 ? "-" : "", static_cast<unsigned long long>(a / 10000),
                      static_cast<unsigned long long>(a % 10000));
        text(buf, MYSQL_TYPE_NEWDECIMAL);
        continue;
      }
      case com::VT_DATE: {
        auto p = com::PartsFromDate(v.RawDate().days);
        MYSQL_TIME t{};
        t.year = static_cast<unsigned>(p.year);
        t.month = static_cast<unsigned>(p.month);
        t.day = static_cast<unsigned>(p.day);
        t.hour = static_cast<unsigned>(p.hour);
        t.minute = static_cast<unsigned>(p.minute);
        t.second = static_cast<unsigned>(p.second);
        // The client library counts microseconds here, so 250 ms becomes 250000.
        t.second_part = static_cast<unsigned long>(p.millisecond) * 1000;
        t.time_type = MYSQL_TIMESTAMP_DATETIME;
        times_.push_back(t);
        b.buffer_type = MYSQL_TYPE_DATETIME;
        b.buffer = &times_.back();
        continue;
      }
      case com::VT_BSTR:
        // Checked before binding; a refused text throws out of the constructor, so no half-filled
        // object reaches a statement.
        RequireStorableText(v.RawString(), kSource);
        text(v.RawString(), MYSQL_TYPE_STRING);
        continue;
      default: break;
    }
    // Byte arrays are bound as they are, without the text check, so NUL bytes are allowed in them.
    if (v.IsArray() && v.RawArray()->elementType() == com::VT_UI1) {
      bytes_.push_back(v.RawArray()->bytes());
      b.buffer_type = MYSQL_TYPE_BLOB;
      b.buffer = bytes_.back().data();
      b.buffer_length = bytes_.back().size();
      continue;
    }
    // Whatever has no case above goes as its text, under the same check as a string.
    std::string s = v.ToString();
    RequireStorableText(s, kSource);
    text(std::move(s), MYSQL_TYPE_STRING);
  }
}

}  // namespace ado::detail
