// Statement helpers of the gift manager (see Sql.h).
#include "Sql.h"

#include "Host.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"

namespace donations::sql {

std::string Lit(const com::Variant& value, std::int32_t kind) { return benivo::modCommon::VToSQL(value, kind); }
std::string Number(std::int64_t value) { return std::to_string(value); }
std::string Money(com::Currency value) { return Lit(com::Variant(value), benivo::icNUMBER); }

com::Variant Query(const std::string& statement) { return com::Call(host::Document(), "GetDataSet", statement); }
com::Variant Execute(const std::string& statement) { return com::Call(host::Document(), "Execute", statement); }

std::int32_t Identity(std::int32_t fallback) {
  com::Variant rs = com::Call(host::Document(), "GetDataSet", std::string("SELECT @@IDENTITY"), std::int32_t{3});
  Rows rows(rs);
  if (rows.AtEnd()) return fallback;
  com::Variant v = rows.Val(std::size_t{0});
  return v.IsNull() ? fallback : v.ToInt32();
}

Rows::Rows(const com::Variant& rs) : keep_(rs) {
  if (keep_.IsObject() && !keep_.IsNothing()) {
    rs_ = dynamic_cast<ado::Recordset*>(keep_.RawDispatch());
    if (!rs_) com::Raise(13, "DonationManage", "The document answered a record set of an unknown kind.");
  }
}

Rows::~Rows() {
  try {
    Close();
  } catch (const com::ComError&) {
    // a record set that cannot be closed is released all the same
  }
}

bool Rows::AtEnd() const { return !rs_ || closed_ || rs_->EOF_(); }
void Rows::Next() { rs_->MoveNext(); }

std::size_t Rows::Col(std::string_view name) const {
  if (rs_)
    if (auto index = rs_->FieldIndex(name)) return *index;
  com::Raise(3265, "ADODB.Fields", "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

com::Variant Rows::Val(std::size_t column) const { return rs_->Value(column); }

void Rows::Close() {
  if (closed_ || !rs_) return;
  closed_ = true;
  rs_->Close();
}

Transaction::Transaction() { began_ = com::Call(host::Document(), "BeginTrans").ToBool(); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      Rollback();
    } catch (const com::ComError&) {
      // the failure that brought us here is the one reported; a failed rollback is the
      // document's to clean up (it dooms the transaction)
    }
  }
}

void Transaction::Commit() {
  done_ = true;
  if (began_) com::Call(host::Document(), "CommitTrans");
}

void Transaction::Rollback() {
  done_ = true;
  if (began_) com::Call(host::Document(), "RollbackTrans");
}

}  // namespace donations::sql
