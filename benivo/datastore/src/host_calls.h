// The few calls the data store makes on the host's shell and security (App.Shell, App.Security),
// late-bound through the module's application object. Kept in one place so that every class
// of the store reports and traces the same way.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace benivo::datastore {

// Shell.Trace under the filter "DataStore".
void TraceStore(const std::string& message);
// Shell.DoEvents: waiting window messages run before a statement.
void DoEvents();
// Shell.ErrorUnexpected; the host fails the call with `message` unless the page handles it.
void ErrorUnexpected(const std::string& message, const com::Variant& code = com::Missing());
// Shell.ErrorUser; a missing stop flag means the host's default (stop).
void ErrorUser(const std::string& message, const com::Variant& code = com::Missing(),
               const com::Variant& stop = com::Missing());
// Shell.MsgPrompt: the button the user chose (6 Yes, 7 No).
std::int32_t MsgPrompt(const std::string& message, std::int32_t flags, const std::string& title);
// Shell.MsgBox.
void MsgBox(const std::string& message, const com::Variant& title = com::Missing());
// App.Security.CurrentUser.id; raises when there is no user whose id can be read.
std::int32_t CurrentUserId();
// The same, or `fallback` when nobody can be read (no user signed in).
std::int32_t CurrentUserIdOr(std::int32_t fallback);
bool SignedIn();
// Whether a user is signed in or a sign-in is under way: the core's security provider when one
// is registered, else the host's security object.
bool HasSession();
// Whether the current user has the administrator role (4).
bool IsAdministrator();
// App.Security.IsAllowed(right): yes for anybody signed in under the protection model, by the
// user's role under users and roles.
bool IsAllowed(const std::string& right);
// Reports `message` through Shell.ErrorUnexpected with code 1717 and fails the call with it,
// also when the host lets the report return.
[[noreturn]] void Fail(const std::string& message);
// The same through Shell.ErrorUser with the default stop (the user's own mistake).
[[noreturn]] void FailUser(const std::string& message, const com::Variant& code = com::Missing());
// The value of the identity preference `name` of category "provider", as text ("" when unset).
std::string ProviderPreference(const std::string& name);
void SetProviderPreference(const std::string& name, const std::string& value);

}  // namespace benivo::datastore
