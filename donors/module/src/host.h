// How the module's classes reach the host: modkit's host link (the module-wide application
// object and module context, the shell, the SDK, the current event, rights, query items, texts)
// and the calls of the donors module's own (its services object, errors, the document type).
#pragma once

#include <cstdint>
#include <string>

#include "com/late.h"
#include "com/variant.h"
#include "modkit/HostLink.h"

namespace donors::module::host {

using modkit::kUiCache;
using modkit::kUiModule;
using modkit::kUiTheme;
using modkit::kUiUrl;
inline constexpr std::int32_t kErrorCode = 1717;

using modkit::App;
using modkit::EventData;
using modkit::HostedPage;
using modkit::IsAllowed;
using modkit::Modules;
using modkit::NotAuthorized;
using modkit::QueryValue;
using modkit::WidgetObject;
using modkit::Sdk;
using modkit::Shell;
using modkit::Text;

com::Variant Context();   // the module context; error 91 before Initialize
com::Variant Services();  // App.Modules.donor
bool IsSqlServer();       // App.Provider.GetDocumentType = 1
void ErrorUnexpected(const std::string& message);
void ErrorUser(const std::string& message);

}  // namespace donors::module::host
