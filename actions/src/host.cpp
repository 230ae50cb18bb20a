// The module's ways into the host (see host.h).
#include "host.h"

#include "com/error.h"
#include "procedures/clock.h"
#include "procedures/text.h"

namespace actions::host {

// Wraps late-bound COM calls on the host's objects in small typed functions, so callers need no
// member names. Statements and row sets go through the open document, fetched anew on each call,
// so they act on whichever document the host has open then. Row sets come back as variants that
// the caller walks with Eof and MoveNext and then closes. Errors from the calls reach the caller,
// except when closing a set and in the GetItem readers, which turn a ComError into a default
// value.
com::Variant Context() { return modkit::Context("Actions.Module", "actions module"); }
com::Variant Document() { return com::Get(App(), "Document"); }
com::Variant Services() { return com::Get(Modules(), "Actions"); }

bool SqlServer() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32() == 1; }

bool IsModuleLoaded(const std::string& name) { return com::Call(Modules(), "IsModuleLoaded", name).ToBool(); }

std::int32_t CurrentUserId() {
  com::Variant user = com::Get(com::Get(App(), "Security"), "CurrentUser");
  // Checked before Id is read, so that a missing user gives this message and not a failed member
  // call.
  if (!user.IsObject() || user.IsNothing()) com::Raise(91, "Actions", "No user is signed in.");
  return com::Get(user, "Id").ToInt32();
}

double Now() { return benivo::clock::Now(); }

void ForceUpdate() { com::Call(Document(), "ForceUpdate"); }

void ReportUnexpected(const std::string& message) {
  com::Call(Shell(), "ErrorUnexpected", message, std::int32_t{1717});
}

void Fail(std::string_view source, const std::string& message) { com::Raise(1000, std::string(source), message); }

void Execute(const std::string& sql) {
  com::Variant rs = com::Call(Document(), "Execute", sql);
  // The result may be no object, Nothing or an object without Close; just a closable one is
  // closed.
  if (rs.IsObject() && !rs.IsNothing() && com::HasMember(rs, "Close")) {
    try {
      com::Call(rs, "Close");
    } catch (const com::ComError&) {  // a statement without rows has nothing to close
    }
  }
}

com::Variant DataSet(const std::string& sql) { return com::Call(Document(), "GetDataSet", sql); }

com::Variant OpenForUpdate(const std::string& sql, std::int32_t lockType) {
  // Named variables, because both are passed by reference and must outlive the call.
  com::Variant cursor(std::int32_t{1}), lock(lockType);
  return com::Call(Document(), "GetDataSet", sql, com::Ref(cursor), com::Ref(lock));
}

com::Variant NewRecord(const std::string& table) { return com::Call(Document(), "GetNewRecord", table); }

com::Variant Field(const com::Variant& rs, std::string_view name) {
  return com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::string(name)), "Value");
}

void SetField(const com::Variant& rs, std::string_view name, com::Variant value) {
  com::Put(com::Call(com::Get(rs, "Fields"), "Item", std::string(name)), "Value", std::move(value));
}

bool Eof(const com::Variant& rs) { return com::Get(rs, "EOF").ToBool(); }
void MoveNext(const com::Variant& rs) { com::Call(rs, "MoveNext"); }
// A ComError from closing is dropped, so cleanup can't replace the result or error the caller
// already has.
void Close(const com::Variant& rs) {
  try {
    com::Call(rs, "Close");
  } catch (const com::ComError&) {
  }
}

// Counts from the current row to the end, so call it before any MoveNext: standing on row 3 of 5
// it returns 3. Afterwards the set is back on its first row; an empty set returns 0 without being
// moved.
std::int32_t RowCount(const com::Variant& rs) {
  std::int32_t n = 0;
  if (Eof(rs)) return 0;
  while (!Eof(rs)) {
    ++n;
    MoveNext(rs);
  }
  com::Call(rs, "MoveFirst");
  return n;
}

namespace {

// A failed read becomes Empty, so the readers below treat a missing column like a Null one. Text
// of blanks alone becomes an empty string, which is not Empty.
com::Variant ReadValue(const com::Variant& rs, std::string_view name) {
  try {
    com::Variant v = Field(rs, name);
    if (v.IsString()) return com::Variant(benivo::TrimBlanks(v.RawString()));
    return v;
  } catch (const com::ComError&) {
    return com::Variant();
  }
}

}  // namespace

std::int32_t GetItemLong(const com::Variant& rs, std::string_view name) {
  com::Variant v = ReadValue(rs, name);
  if (v.IsNull() || v.IsEmpty()) return 0;
  try {
    return v.ToInt32();
  } catch (const com::ComError&) {
    // Text that is no number ends here, so callers can't tell it from a stored 0.
    return 0;
  }
}

bool GetItemBool(const com::Variant& rs, std::string_view name) {
  com::Variant v = ReadValue(rs, name);
  if (v.IsNull() || v.IsEmpty()) return false;
  try {
    return v.ToBool();
  } catch (const com::ComError&) {
    return false;
  }
}

com::Variant GetItemDate(const com::Variant& rs, std::string_view name) {
  com::Variant v = ReadValue(rs, name);
  // A column holding "  " arrives trimmed to "" and counts as no date, without a conversion being
  // tried.
  if (v.IsNull() || v.IsEmpty() || (v.IsString() && v.RawString().empty())) return com::Variant();
  try {
    return com::Variant(v.ToDate());
  } catch (const com::ComError&) {
    return com::Variant();
  }
}

std::string GetItemText(const com::Variant& rs, std::string_view name) {
  std::string out;
  com::Variant v = ReadValue(rs, name);
  if (v.IsNull() || v.IsEmpty()) return out;
  try {
    return v.ToString();
  } catch (const com::ComError&) {
    return out;
  }
}

}  // namespace actions::host
