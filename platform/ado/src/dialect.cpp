// Translation seam between the Jet dialect and the engine (see dialect.h).
#include "dialect.h"

#ifdef BV_ADO_HAVE_TRANSLATOR
#include "sql/translator.h"
#endif

#include "ado/constants.h"
#include "com/error.h"
#include "com/strings.h"

namespace ado::detail {

std::string ToEngineSql(std::string_view jetSql) {
#ifdef BV_ADO_HAVE_TRANSLATOR
  return sql::Translate(jetSql, sql::Dialect::Jet, sql::Target::SQLite);
#else
  // Only @@IDENTITY outside quotes; everything else is taken as engine text already.
  std::string out;
  out.reserve(jetSql.size());
  char quote = 0;
  for (std::size_t i = 0; i < jetSql.size(); ++i) {
    char c = jetSql[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '[') {
      quote = c == '[' ? ']' : c;
    } else if (c == '@' && com::EqualsNoCase(jetSql.substr(i, 10), "@@identity")) {
      out += "last_insert_rowid()";
      i += 9;
      continue;
    }
    out += c;
  }
  return out;
#endif
}

#ifdef BV_ADO_HAVE_TRANSLATOR
namespace {

DataTypeEnum FieldType(sql::ValueType t) {
  switch (t) {
    case sql::ValueType::Boolean: return adBoolean;
    case sql::ValueType::Byte: return adUnsignedTinyInt;
    case sql::ValueType::Integer: return adSmallInt;
    case sql::ValueType::Long: return adInteger;
    case sql::ValueType::Currency: return adCurrency;
    case sql::ValueType::Single: return adSingle;
    case sql::ValueType::Double: return adDouble;
    case sql::ValueType::Date: return adDate;
    case sql::ValueType::Text: return adVarWChar;
    case sql::ValueType::Binary: return adLongVarBinary;
    default: return adEmpty;
  }
}

sql::ValueType ValueTypeOf(DataTypeEnum t) {
  switch (t) {
    case adBoolean: return sql::ValueType::Boolean;
    case adUnsignedTinyInt: return sql::ValueType::Byte;
    case adSmallInt: return sql::ValueType::Integer;
    case adInteger: case adBigInt: return sql::ValueType::Long;
    case adCurrency: return sql::ValueType::Currency;
    case adSingle: return sql::ValueType::Single;
    case adDouble: case adNumeric: return sql::ValueType::Double;
    case adDate: return sql::ValueType::Date;
    case adVarWChar: case adLongVarWChar: return sql::ValueType::Text;
    case adLongVarBinary: case adVarBinary: return sql::ValueType::Binary;
    default: return sql::ValueType::Unknown;
  }
}

struct Lookup {
  ColumnTypeLookup fn;
  void* context;
};

sql::ValueType Declared(void* context, const std::string& table, const std::string& column) {
  auto* l = static_cast<Lookup*>(context);
  return ValueTypeOf(l->fn(l->context, table, column));
}

}  // namespace
#endif

EngineText ToEngineText(std::string_view jetSql, [[maybe_unused]] ColumnTypeLookup lookup,
                        [[maybe_unused]] void* context) {
  EngineText out;
#ifdef BV_ADO_HAVE_TRANSLATOR
  std::vector<sql::Step> steps = sql::TranslateSteps(jetSql, sql::Dialect::Jet, sql::Target::SQLite);
  const sql::Step* last = nullptr;
  for (const sql::Step& s : steps) {
    if (s.IsHook()) {
      if (steps.size() != 1)
        throw com::ComError(DB_E_ERRORSINCOMMAND, "Jet database engine",
                            "A stored query is created, dropped or run by a statement of its own.");
      out.hook = s.hook;
      out.arguments = s.arguments;
    }
    for (sql::ValueType t : s.parameters) out.parameters.push_back(FieldType(t));
    if (!out.sql.empty()) out.sql += "; ";
    out.sql += s.sql;
    if (!s.columns.empty()) last = &s;
  }
  if (steps.size() == 1 && !steps[0].into.empty()) {
    out.into = steps[0].into;
    out.query = steps[0].query;
  }
  if (last) {
    Lookup l{lookup, context};
    out.columns.reserve(last->columns.size());
    for (const sql::ColumnType& c : last->columns) {
      if (c.rule == sql::ColumnType::Rule::Star) out.columns.push_back(adVariant);
      else out.columns.push_back(FieldType(sql::ResolveType(c, lookup ? Declared : nullptr, &l)));
    }
  }
#else
  out.sql = ToEngineSql(jetSql);
#endif
  return out;
}

int DatedByEncodedType([[maybe_unused]] std::string_view encoded, [[maybe_unused]] ColumnTypeLookup lookup,
                       [[maybe_unused]] void* context) {
#ifdef BV_ADO_HAVE_TRANSLATOR
  Lookup l{lookup, context};
  sql::ValueType t = sql::ResolveType(sql::DecodeColumnType(encoded), Declared, &l);
  if (t == sql::ValueType::Unknown) return -1;
  return t == sql::ValueType::Date ? 1 : 0;
#else
  return -1;
#endif
}

std::string_view EncodedTypeMarker() {
#ifdef BV_ADO_HAVE_TRANSLATOR
  return sql::kEncodedTypeMarker;
#else
  return {};
#endif
}

void RequireStorableText(std::string_view text, const char* source) {
  if (text.find('\0') != std::string_view::npos)
    throw com::ComError(DB_E_CANTCONVERTVALUE, source,
                        "A text value holds a NUL character, which a database text cannot hold.");
  if (!com::IsValidUtf8(text))
    throw com::ComError(DB_E_CANTCONVERTVALUE, source, "A text value is not valid UTF-8 text.");
}

}  // namespace ado::detail
