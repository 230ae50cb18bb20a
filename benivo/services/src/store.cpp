// The services' calls on the host and the open document (see store.h).
#include "store.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"

namespace benivo::services {

using com::Variant;

namespace {
Variant Shell() { return com::Get(App(), "Shell"); }
Variant Security() { return com::Get(App(), "Security"); }
// A negative number becomes a missing argument, so the document uses its own default; 0 is passed
// on as a real value.
Variant Given(std::int32_t v) { return v < 0 ? com::Missing() : Variant(v); }
}  // namespace

com::ComPtr<com::IDispatch> App() { return RequireApplication(); }

Variant Document() {
  if (auto doc = modProvider::GetDocumentProvider()) return Variant(doc);
  return com::Get(App(), "Document");
}

com::ComPtr<ado::Recordset> OpenRows(const std::string& sql, std::int32_t cursorType, std::int32_t lockType) {
  Variant rs = com::Call(Document(), "GetDataSet", sql, Given(cursorType), Given(lockType));
  // The late-bound call can answer anything. A value that is no object and an object of another
  // class both end as null here and raise the same error, with the statement in its text.
  auto* typed = rs.IsObject() ? dynamic_cast<ado::Recordset*>(rs.RawDispatch()) : nullptr;
  if (!typed) com::Raise(3704, "Benivo.Services", "The document answered no record set for: " + sql);
  return com::ComPtr<ado::Recordset>(typed);
}

void Execute(const std::string& sql) { com::Call(Document(), "Execute", sql); }

std::size_t ColumnIndex(const ado::Recordset& rs, std::string_view name) {
  auto fields = rs.GetFields();
  // Positions count from 0, letter case is ignored, and the first match wins when two columns
  // share a name.
  for (std::int32_t i = 0; i < fields->Count(); ++i)
    if (com::EqualsNoCase(fields->Item(Variant(i))->Name(), name)) return static_cast<std::size_t>(i);
  com::Raise(3265, "Benivo.Services", "The record set has no column '" + std::string(name) + "'.");
}

Transaction::Transaction() : benivo::DocumentTransaction(Document()) {}

// Being noexcept, it can be called while another error is handled without replacing that error.
void Transaction::Rollback() noexcept {
  try {
    benivo::DocumentTransaction::Rollback();
  } catch (...) {
    // The connection is gone; the store has ended the transaction itself.
  }
}

void ErrorUnexpected(const std::string& message, std::int32_t code) {
  com::Call(Shell(), "ErrorUnexpected", message, code);
}

void ErrorUser(const std::string& message, std::int32_t code, bool stop) {
  com::Call(Shell(), "ErrorUser", message, code, stop);
}

void Trace(const std::string& message) { com::Call(Shell(), "Trace", "BENIVO", message, com::Missing()); }

bool IsAllowed(const std::string& key) { return com::Call(Security(), "IsAllowed", key).ToBool(); }

bool IsModuleLoaded(const std::string& name) {
  return com::Call(com::Get(App(), "Modules"), "IsModuleLoaded", name).ToBool();
}

std::int32_t CurrentUserId() { return com::Get(com::Get(Security(), "CurrentUser"), "id").ToInt32(); }

bool MoveInOrder(const std::string& table, const std::string& where, std::int32_t id, std::int32_t offset) {
  auto rs = OpenRows("SELECT [Id], [Order] FROM " + table + (where.empty() ? "" : " WHERE " + where) +
                     " ORDER BY [Order], [Id]");
  // A null order is held as 0. New numbers start at 1, so such a row always differs and gets
  // written.
  std::vector<std::pair<std::int32_t, std::int32_t>> rows;  // id, stored order
  for (; !rs->EOF_(); rs->MoveNext())
    rows.emplace_back(rs->Value(0).ToInt32(), rs->Value(1).IsNull() ? 0 : rs->Value(1).ToInt32());
  rs->Close();
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == id; });
  // Leaves before any transaction is begun.
  if (at == rows.end()) return false;
  const auto from = static_cast<std::ptrdiff_t>(at - rows.begin());
  // A move past either end stops there: among 4 rows, from 2 with offset 5 gives 3, and with
  // offset -9 gives 0.
  const auto to = std::clamp<std::ptrdiff_t>(from + offset, 0, static_cast<std::ptrdiff_t>(rows.size()) - 1);
  // Copied first, because erase invalidates the iterator. The target is the index in the finished
  // list: moving A by 2 in A B C D erases to B C D and inserts at 2, giving B C A D.
  const auto moved = *at;
  rows.erase(at);
  rows.insert(rows.begin() + to, moved);
  Transaction txn;
  // Stored orders 1, 2, 4 cause one update, 4 to 3. Gaps are closed this way even when the row
  // itself does not move.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].second != static_cast<std::int32_t>(i + 1))
      Execute("UPDATE " + table + " SET [Order] = " + std::to_string(i + 1) + " WHERE [Id] = " +
              std::to_string(rows[i].first));
  txn.Commit();
  return true;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of blanks alone ends here; substr would throw on a start of npos.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool IsPlainName(std::string_view name) {
  // The cast matters because isalpha is undefined for negative char values, which bytes above 127
  // can be. "gifts_2" passes, while "2_gifts" fails on its first character.
  if (name.empty() || name.size() > 128 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace benivo::services
