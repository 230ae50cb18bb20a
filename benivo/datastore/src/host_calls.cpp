// The data store's calls on the host (see host_calls.h).
#include "host_calls.h"

#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"

namespace benivo::datastore {

namespace {
// Reaches the host by late binding: its shell for messages and traces, its security object for the
// user and rights, its preferences for provider values. The objects are fetched anew at each call,
// so no state is held here. Fail and FailUser report first and then raise, so they do not return
// to their caller.
com::Variant Shell() { return com::Get(RequireApplication(), "Shell"); }
com::Variant Security() { return com::Get(RequireApplication(), "Security"); }
}  // namespace

void TraceStore(const std::string& message) { com::Call(Shell(), "Trace", "DataStore", message, com::Missing()); }

void DoEvents() { com::Call(Shell(), "DoEvents"); }

void ErrorUnexpected(const std::string& message, const com::Variant& code) {
  com::Call(Shell(), "ErrorUnexpected", message, code);
}

void ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop) {
  com::Call(Shell(), "ErrorUser", message, code, stop);
}

std::int32_t MsgPrompt(const std::string& message, std::int32_t flags, const std::string& title) {
  return com::Call(Shell(), "MsgPrompt", message, flags, title).ToInt32();
}

void MsgBox(const std::string& message, const com::Variant& title) { com::Call(Shell(), "MsgBox", message, title); }

std::int32_t CurrentUserId() { return com::Get(com::Get(Security(), "CurrentUser"), "id").ToInt32(); }

std::int32_t CurrentUserIdOr(std::int32_t fallback) {
  try {
    return CurrentUserId();
  } catch (const com::ComError&) {
    // Any COM error on the way gives the fallback, not only a missing user.
    return fallback;
  }
}

bool SignedIn() { return com::Get(Security(), "SignedIn").ToBool(); }

bool HasSession() {
  // A registered provider answers alone: when it says false, the host's object is not asked.
  if (auto provider = modProvider::GetSecurityProvider()) return com::Get(provider, "HasSession").ToBool();
  return com::Get(Security(), "HasSession").ToBool();
}

bool IsAdministrator() {
  try {
    // The role is read at each call, so a change of user or role counts at once.
    return com::Get(com::Get(Security(), "CurrentUser"), "Role").ToInt32() == 4;
  } catch (const com::ComError&) {
    return false;  // nobody signed in
  }
}

bool IsAllowed(const std::string& right) {
  return com::Call(Security(), "IsAllowed", right).ToBool();
}

void Fail(const std::string& message) {
  ErrorUnexpected(message, com::Variant(1717));
  com::Raise(1717, "Benivo.DocumentProvider", message);
}

void FailUser(const std::string& message, const com::Variant& code) {
  ErrorUser(message, code);
  // Without a code 1717 is raised, while the report above gets the missing code as it is; a code
  // of 1000 is reported and raised as 1000.
  com::Raise(code.IsMissing() ? 1717 : code.ToInt32(), "Benivo.DataStore", message);
}

std::string ProviderPreference(const std::string& name) {
  return com::Get(com::Get(RequireApplication(), "Preferences"), "Value", "provider", name, com::Missing()).ToDisplayString();
}

void SetProviderPreference(const std::string& name, const std::string& value) {
  // The category and name select the entry; the last argument is the value put.
  com::Put(com::Get(RequireApplication(), "Preferences"), "Value", "provider", name, value);
}

}  // namespace benivo::datastore
