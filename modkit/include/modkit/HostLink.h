// How a module's classes reach the host: through the module-wide references its UserModule
// stores (benivo::modQuorvane), with the few host calls every module makes — the shell, the
// SDK, the current event, rights, query items and the texts of values that may be empty.
// A module's own host header names these with using-declarations and adds what is its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/late.h"
#include "com/variant.h"

namespace modkit {

// Where the module context looks a file up (GetUIFile, LoadPanel, ...).
inline constexpr std::int32_t kUiModule = 1, kUiCache = 2, kUiUrl = 3, kUiTheme = 4;

com::Variant App();  // the application object; error 91 before Initialize
// The module context; before Initialize error 91 from `source`, "The <caption> has no context
// yet." (caption: "donors module").
com::Variant Context(std::string_view source, std::string_view caption);
com::Variant Shell();
com::Variant Modules();    // App.Modules
com::Variant Sdk();        // App.Modules.Benivo
com::Variant EventData();  // App.Modules.Loader.CurrentEvent.Data
std::string EventKey();    // App.Modules.Loader.CurrentEvent.Key in lower case
bool IsAllowed(const std::string& operation);
// The refusal box of a missing right: "Not Authorized To <action>".
void NotAuthorized(const std::string& action);
// The text of a query string's item ("" when absent).
std::string QueryValue(const com::Variant& queryString, const std::string& name);
// The text of a value; Missing, Empty and Null read as "".
std::string Text(const com::Variant& v);
// True for a preference or setting that holds a true value; Missing, Empty, Null and a text that
// is no Boolean count as false.
bool IsTrue(const com::Variant& v);
// The page a hosted frame shows (its window, whose functions the module calls), or the element
// itself when it answers them.
com::Variant HostedPage(const com::Variant& element);
// A start-page widget's or a smart list preview tab's content: the scriptlet object element that
// names the page, which the start page and the preview pane show as a frame of the same id and
// page (pages here cannot host scriptlet objects); both attribute-escaped.
std::string WidgetObject(const std::string& id, const std::string& page);

}  // namespace modkit
