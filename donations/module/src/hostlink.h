// What the module entry needs of the host beyond the donations' common host calls
// (ledger/Host.h): modkit's host link (the module context, the shell, the SDK root, the current
// event's data, texts of values that may be empty) under the module's own error source.
#pragma once

#include <cstdint>
#include <string>

#include "com/late.h"
#include "com/variant.h"
#include "ledger/Host.h"
#include "modkit/HostLink.h"

namespace donations::module::hostlink {

using modkit::kUiModule;
using modkit::kUiTheme;
using modkit::kUiUrl;

using modkit::App;
using modkit::EventData;
using modkit::HostedPage;
using modkit::IsTrue;
using modkit::WidgetObject;
using modkit::Sdk;
using modkit::Shell;
using modkit::Text;

com::Variant Context();  // the module context; error 91 before Initialize

}  // namespace donations::module::hostlink
