// The shared pieces of the donor manager's writing members (see Writes.h).
#include "Writes.h"

#include "Host.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "donors/Donor.h"
#include "procedures/common.h"

namespace donors::writes {

// Sends the donor manager's writes as late-bound COM calls to the host's open document, and to the
// security, shell and module services of the application object. Execute and DataSet go through
// the document; Scalar and HasTable build on DataSet. Transaction opens its level on that same
// document, so a member that groups statements keeps one in scope around its calls. Nothing is
// kept between calls: the host is asked again for its document or application each time.
std::string Lit(const com::Variant& value, std::int32_t type) { return benivo::modCommon::VToSQL(value, type); }
std::string Num(std::int64_t value) { return std::to_string(value); }

com::Variant Execute(const std::string& sql) { return com::Call(host::Document(), "Execute", sql); }

com::Variant DataSet(const std::string& sql, std::int32_t cursorType) {
  return com::Call(host::Document(), "GetDataSet", sql, cursorType);
}

com::Variant Scalar(const std::string& sql) {
  ado::RowReader rows(DataSet(sql));
  if (rows.AtEnd()) return {};
  com::Variant v = rows.Value(std::size_t{0});
  rows.Close();
  return v;
}

bool SqlServer() { return host::DocumentType() == 1; }

// The name goes into the statement as it stands, so it must already be valid as a table name in
// SQL. A COM error from the probe counts as the table being absent.
bool HasTable(const std::string& table) {
  // The probe goes to the document's connection itself: through the document a missing table
  // would be reported to the user as a failure. It runs on a transaction level of its own, since
  // PostgreSQL gives up an open transaction at a failing statement unless a savepoint is undone.
  com::Variant known = DataSet("SELECT id FROM donor_donors WHERE 0 = 1");
  // The recordset has no rows and is opened only to hand over its connection. When that gives no
  // object, the answer is false without a probe.
  com::Variant connection = com::Get(known, "ActiveConnection");
  com::Call(known, "Close");
  if (!connection.IsObject() || connection.IsNothing()) return false;
  // Never committed, so the level is also undone when the probe succeeds; a SELECT leaves nothing
  // to keep.
  Transaction probe;
  try {
    com::Variant affected;
    // ADO's Connection.Execute has an output argument for the affected row count, hence the
    // reference; the count is not used.
    com::Variant rows = com::Call(connection, "Execute", "SELECT * FROM " + table + " WHERE 0 = 1", com::Ref(affected));
    if (rows.IsObject() && !rows.IsNothing()) com::Call(rows, "Close");
  } catch (const com::ComError&) {
    return false;  // the probe's level is undone as it goes
  }
  return true;
}

bool Allowed(std::string_view operation) {
  return com::Call(com::Get(host::App(), "Security"), "IsAllowed", std::string(operation)).ToBool();
}

std::int32_t CurrentUserId() {
  return com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id").ToInt32();
}

void MsgBox(const std::string& text, const std::string& title) {
  com::Call(com::Get(host::App(), "Shell"), "MsgBox", text, title);
}

std::int32_t MsgPrompt(const std::string& text, std::int32_t flags, const std::string& title) {
  return com::Call(com::Get(host::App(), "Shell"), "MsgPrompt", text, flags, title).ToInt32();
}

void Refuse(const std::string& text) {
  com::Call(com::Get(host::App(), "Shell"), "ErrorUser", text, kCode, false);
}

void ForceUpdate() { com::Call(host::Document(), "ForceUpdate"); }

com::Variant DonorModule() { return com::Get(com::Get(host::App(), "Modules"), "donor"); }
com::Variant DonorService(std::string_view member) { return com::Get(DonorModule(), member); }
com::Variant History() { return com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "History"); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void WriteHistory(const com::Variant& templateEntry, const HistoryDefaults& d,
                  const std::vector<HistoryEntity>& entities) {
  com::Variant history = History();
  com::Variant entry = com::Call(history, "GetNewHistoryEntry");
  auto field = [&](const char* name, const com::Variant& fallback) {
    com::Variant preset;
    if (templateEntry.IsObject() && !templateEntry.IsNothing()) preset = com::Get(templateEntry, name);
    // Only Empty, Null and empty text give way to the default. A template number 0 displays as
    // "0", so it counts as given and replaces a default of 1.
    bool given = !preset.IsEmpty() && !preset.IsNull() && !preset.ToDisplayString().empty();
    com::Put(entry, name, given ? preset : fallback);
  };
  field("Source", com::Variant(d.source));
  field("Group", com::Variant(d.group));
  field("Action", com::Variant(d.action));
  field("Target", com::Variant(d.target));
  field("Description", com::Variant(d.description));
  for (const auto& e : entities) com::Call(entry, "AddEntity", e.id, e.category);
  // Stored last, once its fields and entities are complete.
  com::Call(history, "InsertHistoryEntry", entry);
}

Transaction::Transaction() : benivo::DocumentTransaction(host::Document()) {}

// Another class's object also gives null, through the cast. The pointer is borrowed: the variant
// must keep the donor alive while it is used.
Donor* AsDonor(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (!d.IsObject() || d.IsNothing()) return nullptr;
  return dynamic_cast<Donor*>(d.RawDispatch());
}

}  // namespace donors::writes
