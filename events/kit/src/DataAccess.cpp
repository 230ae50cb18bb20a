// The managers' shared data-access procedures (see kit/DataAccess.h).
#include "kit/DataAccess.h"

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/clock.h"
#include "procedures/text.h"

namespace events::kit {

com::Variant Document() { return com::Get(RequireApplication(), "Document"); }

void RefreshPages() {
  try {
    com::Call(Document(), "ForceUpdate");
  } catch (const com::ComError& e) {
    if (e.number() != 438) throw;
  }
}

std::int32_t CurrentUserId() {
  return com::Get(com::Get(com::Get(RequireApplication(), "Security"), "CurrentUser"), "Id").ToInt32();
}

com::Date Now() { return com::Date{benivo::clock::Now()}; }

std::vector<com::ComPtr<FieldRecord>> LoadRecords(const std::string& sql, std::span<const ColumnField> columns,
                                                  const std::function<com::ComPtr<FieldRecord>()>& make,
                                                  const MoreOfRow& more) {
  return LoadRecordsOf(com::Call(Document(), "GetDataSet", sql), columns, make, more);
}

std::vector<com::ComPtr<FieldRecord>> LoadRecordsOf(com::Variant recordset, std::span<const ColumnField> columns,
                                                    const std::function<com::ComPtr<FieldRecord>()>& make,
                                                    const MoreOfRow& more) {
  std::vector<com::ComPtr<FieldRecord>> out;
  ado::RowReader rows(std::move(recordset));
  if (!rows.HasRecordset()) return out;
  std::vector<std::size_t> at;
  for (const ColumnField& c : columns) at.push_back(rows.Column(c.column));
  const RowValue value = [&rows](const char* column) { return rows.Value(column); };
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto r = make();
    for (std::size_t i = 0; i < at.size(); ++i) {
      com::Variant v = rows.Value(at[i]);
      if (!v.IsNull()) r->Store(columns[i].field, v);
    }
    if (more) more(*r, value);
    r->SetIsNew(com::Variant(false));
    r->SetIsDirty(com::Variant(false));
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<com::ComPtr<FieldRecord>> LoadRecords(const std::string& sql, std::span<const char* const> columns,
                                                  const std::function<com::ComPtr<FieldRecord>()>& make,
                                                  const MoreOfRow& more) {
  std::vector<ColumnField> same;
  for (const char* c : columns) same.push_back({c, c});
  return LoadRecords(sql, std::span<const ColumnField>(same), make, more);
}

com::Variant ReadIdentity(const com::Variant& document) {
  ado::RowReader k(com::Call(document, "GetDataSet", std::string("SELECT @@IDENTITY"), std::int32_t{3}));
  if (k.AtEnd()) return {};
  return k.Value(std::size_t{0});
}

bool RequestStillValid(const com::Variant& manage, const char* check, std::int32_t id, std::int32_t action,
                       bool quietWhenBlank) {
  com::Variant message{std::string()}, none = com::Missing();
  if (com::Call(manage, check, id, action, com::Ref(message), none).ToBool()) return true;
  const std::string reason = message.IsEmpty() ? std::string() : message.ToDisplayString();
  if (quietWhenBlank && benivo::TrimBlanks(reason).empty()) return false;
  std::string text = reason;
  for (std::size_t at; (at = text.find("</br>")) != std::string::npos;) text.replace(at, 5, "\r\n");
  com::Call(modkit::Shell(), "MsgBox", text + "\r\nClick OK to continue.", "Request Is Not Valid");
  RefreshPages();
  return false;
}

com::Variant GetLock(const std::string& entity, std::int32_t id) {
  return com::Call(Document(), "GetLock", entity, id);
}

bool Locked(const com::Variant& lock) {
  return lock.IsObject() && !lock.IsNothing() && com::Get(lock, "Locked").ToBool();
}

com::Variant HeldLock(const std::string& entity, std::int32_t id, const char* source, const std::string& lockedText) {
  com::Variant lock = GetLock(entity, id);
  if (!Locked(lock)) com::Raise(1000, source, lockedText);
  return lock;
}

std::string LikeWords(const std::string& words) {
  std::string p = "%";
  for (char c : words) {
    if (c == ' ') p += '%';
    else if (c == '%' || c == '_' || c == '[') p += std::string("[") + c + "]";
    else p += c;
  }
  return p + "%";
}

}  // namespace events::kit
