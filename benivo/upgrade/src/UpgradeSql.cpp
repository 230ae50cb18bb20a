// The schema steps' statements and reads through the core's document provider, and this
// module's literal helper (text kinds keep their blanks).
#include "upgrade/UpgradeSql.h"

#include <cmath>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "upgrade/LookupLists.h"

namespace benivo::modUpgrade {

using com::Variant;

// Writes the two text kinds itself and hands every other type to modCommon. An empty string
// becomes an empty text literal as icSTRING but NULL as icNON_EMPTY_STRING.
std::string VToSQL(const Variant& value, std::int32_t type) {
  const Variant& v = value.Deref();
  if (type == icSTRING) return modCommon::ExactTextLiteral(v.ToString());
  if (type == icNON_EMPTY_STRING) {
    // A text of blanks alone is not empty here and stays a literal.
    if (v.IsEmpty() || (v.IsString() && v.RawString().empty())) return "NULL";
    return modCommon::ExactTextLiteral(v.ToString());
  }
  return modCommon::VToSQL(v, type);
}

// Asks for the provider on every call instead of keeping it, so each statement goes to the
// document open at that moment.
Variant Document() {
  auto document = modProvider::GetDocumentProvider();
  if (!document) com::Raise(91, "Upgrade", "No document is open.");
  return Variant(document);
}

void Execute(const std::string& sql) { ExecuteRows(sql); }
Variant ExecuteRows(const std::string& sql) { return com::Call(Document(), "Execute", sql); }

schema::Target DocumentTarget() {
  return schema::Target{modCommon::IsSqlServerDocument(), schema::Catalogue::Upgraded,
                        [](const std::string& sql) { Execute(sql); }, schema::Tolerated::AnyFailure};
}

std::vector<std::string> InstallLookupListStatements(const LookupList& list) {
  return schema::InstallLookupListStatements(list, DocumentTarget());
}
std::vector<std::string> RegisterLookupListStatements(const ListRegistration& registration) {
  return schema::RegisterLookupListStatements(registration, DocumentTarget());
}
void InstallLookupList(const LookupList& list) { schema::InstallLookupList(list, DocumentTarget()); }
void RegisterLookupList(const ListRegistration& registration) {
  schema::RegisterLookupList(registration, DocumentTarget());
}

// The dialect plays no part in running one statement.
void ExecuteIgnoringErrors(const std::string& sql) {
  // Target's own default decides which failures are tolerated here, whereas DocumentTarget names
  // AnyFailure.
  schema::Target{false, schema::Catalogue::Upgraded, [](const std::string& s) { Execute(s); }}.ExecuteIgnoringErrors(sql);
}

Variant GetDataSet(const std::string& sql) { return GetDataSet(sql, -1, -1); }

Variant GetDataSet(const std::string& sql, std::int32_t cursorType, std::int32_t lockType) {
  Variant cursor(cursorType), lock(lockType);
  return com::Call(Document(), "GetDataSet", sql, cursor, lock);
}

// Gives Empty when there is no record set or no row, while a Null in the column comes back as
// Null. The value is read before the record set is closed.
Variant GetFirstValue(const std::string& sql) {
  Variant rs = GetDataSet(sql);
  if (!rs.IsObject() || rs.IsNothing() || com::Get(rs, "EOF").ToBool()) return Variant();
  Variant value = com::Get(com::Call(rs, "Fields", std::int32_t{0}), "Value");
  com::Call(rs, "Close");
  return value;
}

// @@IDENTITY is the last key made on the connection in any table, so call this straight after the
// insert, before another statement can make a key.
std::int32_t LastIdentity() {
  Variant id = GetFirstValue("SELECT @@IDENTITY");
  if (id.IsEmpty() || id.IsNull()) com::Raise(1717, "Upgrade", "The database gave no key for the new row.");
  return id.ToInt32();
}

// Only Empty or an empty text is due; a stored 0 or False counts as done.
bool SettingIsDue(const Variant& value) {
  const Variant& v = value.Deref();
  return v.IsEmpty() || (v.IsString() && v.RawString().empty());
}

// The date is stored only after the work returns. If the work throws, the setting stays due and
// the next call starts it from the beginning, so the work must cope with its own half-finished
// results.
void RunOnce(const std::string& key, const std::function<void()>& work) {
  if (!SettingIsDue(com::Get(Document(), "Setting", key))) return;
  work();
  com::Put(Document(), "Setting", key, Variant::FromDate(com::Now()));
}

Variant DonorModule(const char* manager) {
  return com::Get(com::Get(com::Get(modQuorvane::GetApplication(), "Modules"), "Donor"), manager);
}

// Accepts only whole numbers from low to high, both included: with prefix "custom" and limits 1 to
// 10, 3 gives "custom3", while 2.5 and 11 raise the error.
std::string NumberedName(const std::string& prefix, const Variant& number, std::int32_t low, std::int32_t high) {
  double n = 0;
  try {
    n = number.Deref().ToDouble();
  } catch (const com::ComError&) {
    // NaN equals nothing, itself included, so the negated test below rejects it and an unreadable
    // number ends in the same error as one out of range.
    n = std::nan("");
  }
  if (!(n == std::floor(n)) || n < low || n > high)
    com::Raise(1717, "Upgrade",
               "The number " + number.Deref().ToDisplayString() + " does not name a " + prefix + " table or column.");
  return prefix + std::to_string(static_cast<std::int32_t>(n));
}

}  // namespace benivo::modUpgrade
