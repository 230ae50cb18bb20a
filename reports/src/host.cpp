// The reports module's ways into the host (see host.h).
#include "host.h"

#include "com/error.h"

namespace reports::host {

com::Variant Context() { return modkit::Context("BenivoReports.Module", "reports module"); }
// Asked of the application on each call and not kept here, so callers get the document that is
// current at that moment.
com::Variant Document() { return com::Get(App(), "Document"); }
com::Variant Services() { return com::Get(Modules(), "Reports"); }

bool SqlServer() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32() == 1; }

bool IsModuleLoaded(const std::string& name) {
  try {
    // The conversion to a boolean is inside the try as well, so an answer that is no boolean also
    // counts as absent.
    return com::Call(Modules(), "IsModuleLoaded", name).ToBool();
  } catch (const com::ComError&) {  // a registry that cannot say counts the module as absent
    return false;
  }
}

std::int32_t CurrentUserId() {
  com::Variant user = com::Get(com::Get(App(), "Security"), "CurrentUser");
  // Tested before Id is read, so that a missing user gives this message and not whatever error a
  // call on an empty object would raise.
  if (!user.IsObject() || user.IsNothing()) com::Raise(91, "ReportManage", "No user is signed in.");
  return com::Get(user, "Id").ToInt32();
}

std::filesystem::path AppDir() { return std::filesystem::path(com::Get(App(), "AppDir").ToString()); }
// Only puts the path together; it neither checks for the directory nor creates it.
std::filesystem::path PagesDir() { return AppDir() / "Cache" / "1033" / "reports"; }

void ForceUpdate() { com::Call(Document(), "ForceUpdate"); }

void ReportUnexpected(const std::string& message, bool withCode) {
  if (withCode) com::Call(Shell(), "ErrorUnexpected", message, std::int32_t{1717});
  else com::Call(Shell(), "ErrorUnexpected", message);
}

void MsgBox(const std::string& message) { com::Call(Shell(), "MsgBox", message); }

// Callers count on this throwing: ReportEngine::Settings uses `defaults` straight after the test
// that calls Fail when it is null.
void Fail(std::string_view source, const std::string& message) { com::Raise(1000, std::string(source), message); }

// Returns quietly when the right is held and raises error 70 otherwise, so it has to be called
// before the work it guards. `action` completes the message, as in "Not Authorized To Delete".
void RequireRight(const std::string& operation, std::string_view source, std::string_view action) {
  if (!IsAllowed(operation)) com::Raise(70, std::string(source), "Not Authorized To " + std::string(action));
}

void Execute(const std::string& sql) {
  com::Variant rs = com::Call(Document(), "Execute", sql);
  // For statements whose result nobody reads: a record set that comes back is closed at once. Only
  // errors from closing are swallowed; those of the statement itself reach the caller.
  if (rs.IsObject() && !rs.IsNothing() && com::HasMember(rs, "Close")) {
    try {
      com::Call(rs, "Close");
    } catch (const com::ComError&) {  // a statement without rows has nothing to close
    }
  }
}

// The text is passed on as it stands, which is why ReadValueLists puts a column's source through
// IsReadOnlyQuery first.
com::Variant DataSet(const std::string& sql) { return com::Call(Document(), "GetDataSet", sql); }

com::Variant OpenForUpdate(const std::string& sql) {
  // Named variables, because they are passed by reference and must live until the call returns.
  com::Variant cursor(std::int32_t{1}), lock(std::int32_t{3});
  return com::Call(Document(), "GetDataSet", sql, com::Ref(cursor), com::Ref(lock));
}

com::Variant NewRecord(const std::string& table) { return com::Call(Document(), "GetNewRecord", table); }

// Goes through Fields, Item and Value by late binding, so a name the record set does not have
// shows up only when the call is made.
com::Variant Field(const com::Variant& rs, std::string_view name) {
  return com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::string(name)), "Value");
}

void SetField(const com::Variant& rs, std::string_view name, com::Variant value) {
  com::Put(com::Call(com::Get(rs, "Fields"), "Item", std::string(name)), "Value", std::move(value));
}

// ReportEngine::Settings takes a blank answer as no saved copy, and ResetSettings relies on that
// when it stores an empty string to go back to the defaults.
std::string PreferencesBlob(const std::string& category, const std::string& name) {
  return Text(com::Get(Document(), "PreferencesBlob", category, name));
}

void SetPreferencesBlob(const std::string& category, const std::string& name, const std::string& value) {
  com::Put(Document(), "PreferencesBlob", category, name, value);
}

// Reads the document's Preferences, a different member from PreferencesBlob, so a value stored
// through one pair of functions is to be read through the same pair.
std::string Preference(const std::string& category, const std::string& name) {
  return Text(com::Get(Document(), "Preferences", category, name));
}

void SetPreference(const std::string& category, const std::string& name, const std::string& value) {
  com::Put(Document(), "Preferences", category, name, value);
}

com::Variant Dialog() { return com::Get(Shell(), "Dialog"); }

void SetClip(const std::string& name, const com::Variant& value) {
  const com::Variant clipboard = com::Get(Dialog(), "ClipBoard");
  // An object is assigned by reference so that the clipboard gets the object itself; with a plain
  // put, COM lets the receiver take the object's default value instead.
  if (value.IsObject()) com::PutRef(clipboard, "Value", name, value);
  else com::Put(clipboard, "Value", name, value);
}

com::Variant Clip(const std::string& name) { return com::Get(com::Get(Dialog(), "ClipBoard"), "Value", name); }

}  // namespace reports::host
