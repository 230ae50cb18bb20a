// Statement helpers of the gift manager (see Sql.h).
#include "Sql.h"

#include "Host.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"

namespace donations::sql {

// Turns values into SQL literal text and sends statements to the open document by late-bound
// calls, so a query, an insert and the identity read after it go through the same document. The
// identity must be read straight after its insert, before another insert replaces it.
std::string Lit(const com::Variant& value, std::int32_t kind) { return benivo::modCommon::VToSQL(value, kind); }
std::string Number(std::int64_t value) { return std::to_string(value); }
std::string Money(com::Currency value) { return Lit(com::Variant(value), benivo::icNUMBER); }

com::Variant Query(const std::string& statement) { return com::Call(host::Document(), "GetDataSet", statement); }
com::Variant Execute(const std::string& statement) { return com::Call(host::Document(), "Execute", statement); }

std::int32_t Identity(std::int32_t fallback, bool optimistic) {
  const std::string statement = "SELECT @@IDENTITY";
  com::Variant rs = optimistic ? com::Call(host::Document(), "GetDataSet", statement, std::int32_t{3}, std::int32_t{3})
                               : com::Call(host::Document(), "GetDataSet", statement, std::int32_t{3});
  ado::RowReader rows(rs);
  // No row and a Null identity, which SQL Server gives when the connection has made no identity
  // insert, both end in the fallback.
  if (rows.AtEnd()) return fallback;
  com::Variant v = rows.Value(std::size_t{0});
  return v.IsNull() ? fallback : v.ToInt32();
}

}  // namespace donations::sql
