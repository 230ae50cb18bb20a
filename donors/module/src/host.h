// How the module's classes reach the host: the module-wide application object and module
// context, and the few host calls every part of the module makes (errors, rights, the current
// event's data, the document type).
#pragma once

#include <cstdint>
#include <string>

#include "com/late.h"
#include "com/variant.h"

namespace donors::module::host {

inline constexpr std::int32_t kUiModule = 1, kUiCache = 2, kUiUrl = 3, kUiTheme = 4;
inline constexpr std::int32_t kErrorCode = 1717;

com::Variant App();
com::Variant Context();  // the module context; error 91 before Initialize
com::Variant Shell();
com::Variant Modules();
com::Variant Sdk();       // App.Modules.Benivo
com::Variant Services();  // App.Modules.donor
com::Variant EventData();  // App.Modules.Loader.CurrentEvent.Data
bool IsAllowed(const std::string& operation);
bool IsSqlServer();  // App.Provider.GetDocumentType = 1
void ErrorUnexpected(const std::string& message);
void ErrorUser(const std::string& message);
// The refusal box of a missing right: "Not Authorized To <action>".
void NotAuthorized(const std::string& action);
// The text of a query string's item ("" when absent).
std::string QueryValue(const com::Variant& queryString, const std::string& name);
std::string Text(const com::Variant& v);
// The page a hosted frame shows (its window, whose functions the module calls), or the element
// itself when it answers them.
com::Variant HostedPage(const com::Variant& element);

}  // namespace donors::module::host
