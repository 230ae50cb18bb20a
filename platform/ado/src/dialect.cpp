// Translation seam between the Jet dialect and the engine (see dialect.h).
#include "dialect.h"

#ifdef BV_ADO_HAVE_TRANSLATOR
#include "sql/translator.h"
#endif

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

}  // namespace ado::detail
