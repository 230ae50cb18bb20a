#include "tarvex/TypeNames.h"

#include <cctype>
#include <unordered_map>

#include "com/convert.h"
#include "com/error.h"
#include "com/strings.h"
#include "tarvex/Errors.h"
#include "tarvex/ImportModes.h"

namespace tarvex {

namespace {

// An optional sign, digits with at most one decimal point, an optional exponent.
bool IsPlainNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

std::string FormatValue(std::string_view value, std::int16_t dataType, std::string_view dateQuote) {
  if (IsTextType(dataType)) return QuoteText(value, "'");
  if (IsDateType(dataType)) {
    if (value.find(dateQuote) != std::string_view::npos) return QuoteText(value, "'");
    return std::string(dateQuote) + std::string(value) + std::string(dateQuote);
  }
  if (IsPlainNumber(value) || com::EqualsNoCase(value, "True") || com::EqualsNoCase(value, "False"))
    return std::string(value);
  return QuoteText(value, "'");
}

// The language's text of numbers and dates on a United States system: how literals are written
// and a map file reads.
const com::RegionalSettings& UnitedStates() {
  static const com::RegionalSettings settings{};
  return settings;
}

// A value of the integer or decimal kinds. A text whose thousands marks stand elsewhere than
// between groups of three digits ("2,5", "1,2345") is refused as no number, as any other text
// that is none: the language's conversion would drop the mark and import "2,5" as 25.
com::Variant Number(const com::Variant& v, std::int16_t dataType) {
  if (v.IsString() && !com::ThousandsMarksInPlace(v.RawString())) com::RaiseTypeMismatch("TARVEX_1_1_59.xField");
  return IsIntegerType(dataType) ? com::Variant(v.ToInt32()) : com::Variant(v.ToDouble());
}

}  // namespace

TextFormScope::TextFormScope(TextForm form) {
  if (form == TextForm::map) scope_.emplace(UnitedStates());
}

std::int16_t ParseTypeName(std::string_view text) {
  static const std::unordered_map<std::string, std::int16_t> names = {
      {"EMPTY", -1}, {"TINYINT", 16}, {"SMALLINT", 2}, {"INTEGER", 3}, {"BIGINT", 20},
      {"UNSIGNEDTINYINT", 17}, {"UNSIGNEDSMALLINT", 18}, {"UNSIGNEDINT", 19}, {"UNSIGNEDBIGINT", 21},
      {"SIGNLE", 4}, {"DOUBLE", 5}, {"CURRENCY", 6}, {"DECIMAL", 14}, {"NUMERIC", 131},
      {"BOOLEAN", 11}, {"BOOL", 11}, {"ERROR", 10}, {"USERDEFINED", 132}, {"VARIANT", 12},
      {"IDISPATCH", 9}, {"IUNKNOWN", 13}, {"GUID", 72}, {"DATE", 7}, {"DBDATE", 133},
      {"DBTIME", 134}, {"DBTIMESTAMP", 135}, {"BSTR", 8}, {"CHAR", 129}, {"VARCHAR", 200},
      {"STRING", 200}, {"LONGVARCHAR", 201}, {"TEXT", 201}, {"MEMO", 201}, {"WCHAR", 130},
      {"VARWCHAR", 202}, {"LONGVARWCHAR", 203}, {"BINARY", 128}, {"VARBINARY", 204},
      {"LONGVARBINARY", 205},
  };
  auto it = names.find(com::ToUpper(text));
  return it == names.end() ? 0 : it->second;
}

com::Variant ParseDatabaseType(std::string_view text) {
  auto word = com::ToUpper(text);
  if (word == "ACCESS") return com::Variant(std::int16_t{dbJet});
  if (word == "MSSQL") return com::Variant(std::int16_t{dbSqlServer});
  if (word == "EXCEL") return com::Variant(std::int16_t{dbExcel});
  if (word == "OUTLOOK") return com::Variant(std::int16_t{dbOutlook});
  return {};
}

std::int16_t ParseConditionAction(std::string_view text) {
  auto word = com::ToUpper(text);
  return word == "ADD" ? 1 : word == "UPDATE" ? 2 : 0;
}

std::int16_t ParseFieldAction(std::string_view text) {
  auto word = com::ToUpper(text);
  return word == "PERSIST" ? 1 : word == "OVERWRITE" ? 2 : 0;
}

std::int16_t ParseParserType(std::string_view text) {
  auto word = com::ToUpper(text);
  if (word == "ADDRESS") return 1;
  if (word == "FULLNAME") return 3;
  RaiseError("Parser: " + std::string(text) + " not implemented.");
}

bool IsTextType(std::int16_t t) { return t == 129 || t == 8 || t == 200 || t == 201 || t == 130 || t == 202 || t == 203; }
bool IsDateType(std::int16_t t) { return t == 133 || t == 7 || t == 134 || t == 135; }
bool IsDecimalType(std::int16_t t) { return t == 5 || t == 4 || t == 6 || t == 14 || t == 131; }
bool IsIntegerType(std::int16_t t) { return (t >= 16 && t <= 21) || t == 2 || t == 3; }

std::string QuoteText(std::string_view value, std::string_view quote) {
  std::string out(quote);
  if (quote.empty()) return out + std::string(value);
  for (std::size_t at = 0;;) {
    auto next = value.find(quote, at);
    out.append(value.substr(at, next - at));
    if (next == std::string_view::npos) break;
    out.append(quote).append(quote);
    at = next + quote.size();
  }
  return out.append(quote);
}

std::string FormatJetValue(std::string_view value, std::int16_t dataType) { return FormatValue(value, dataType, "#"); }
std::string FormatSqlServerValue(std::string_view value, std::int16_t dataType) {
  // The server has no True or False literal: a yes/no value compares as the bit it is stored as.
  if (dataType == 11 && (com::EqualsNoCase(value, "True") || com::EqualsNoCase(value, "False")))
    return com::EqualsNoCase(value, "True") ? "1" : "0";
  return FormatValue(value, dataType, "'");
}

std::string FormatSqlValue(std::string_view value, std::int16_t dataType, std::int16_t dbType) {
  if (dbType == dbJet || dbType == dbExcel) return FormatJetValue(value, dataType);
  if (dbType == dbSqlServer) return FormatSqlServerValue(value, dataType);
  return {};
}

std::string LiteralText(const com::Variant& value) {
  const auto& v = value.Deref();
  if (v.IsEmpty() || v.IsNull()) return {};
  // The language's text of the value on a United States system, whatever the regional settings:
  // a date as "2/23/2012" or "2/23/2012 2:05:09 PM" (a day-first date would be read
  // month-first), a number with a decimal point ("1.5": under a decimal comma "1,5" is no number
  // to the statement and becomes text). Texts are as they are.
  TextFormScope us(TextForm::map);
  return v.ToString();
}

com::Variant NullToEmpty(const com::Variant& value) { return value.IsNull() ? com::Variant(std::string()) : value; }

com::Variant ConvertValue(const com::Variant& value, std::int16_t dataType, TextForm form) {
  TextFormScope scope(form);
  const auto& v = value.Deref();
  bool blank = v.IsEmpty() || v.IsNull() || (v.vt() == com::VT_BSTR && v.ToString().empty());
  if (blank) {
    if (IsIntegerType(dataType) || IsDecimalType(dataType)) return com::Variant(std::int16_t{0});
    if (dataType == 11) return com::Variant(false);
    if (dataType == 7) return com::Variant::Null();
    return com::Variant(std::string());
  }
  if (IsIntegerType(dataType) || IsDecimalType(dataType)) return Number(v, dataType);
  if (dataType == 11) {
    auto word = com::ToUpper(v.ToString());
    return com::Variant(word == "TRUE" || word == "YES");
  }
  // A date stays as the source wrote it (the database reads it), but one that names no day of
  // the calendar ("2027-02-30") is refused here, with the record, rather than by the database.
  if (dataType == 7 && !com::IsDate(v)) com::RaiseTypeMismatch("TARVEX_1_1_59.xField");
  return v;
}

com::Variant ConvertTestValue(com::Variant& value, std::int16_t dataType, TextForm form) {
  TextFormScope scope(form);
  if (value.IsEmpty()) value = com::Variant(std::string());
  bool blank = value.IsNull() || (value.Deref().vt() == com::VT_BSTR && value.ToString().empty());
  if (blank) {
    if (IsIntegerType(dataType) || IsDecimalType(dataType)) return com::Variant(std::int16_t{0});
    if (dataType == 11) return com::Variant(false);
    return com::Variant::Null();
  }
  if (IsIntegerType(dataType) || IsDecimalType(dataType)) return Number(value.Deref(), dataType);
  if (dataType == 11) {
    auto word = com::ToUpper(value.ToString());
    return com::Variant(word == "TRUE" || word == "YES");
  }
  return value;
}

}  // namespace tarvex
