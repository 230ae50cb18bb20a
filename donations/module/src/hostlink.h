// What the module entry needs of the host beyond the donations' common host calls
// (ledger/Host.h): the module context, the SDK root, the current event's data, and texts of
// values that may be empty.
#pragma once

#include <cstdint>
#include <string>

#include "com/late.h"
#include "com/variant.h"
#include "ledger/Host.h"

namespace donations::module::hostlink {

inline constexpr std::int32_t kUiModule = 1, kUiUrl = 3, kUiTheme = 4;

com::Variant App();
com::Variant Context();  // the module context; error 91 before Initialize
com::Variant Shell();
com::Variant Sdk();        // App.Modules.Benivo
com::Variant EventData();  // App.Modules.Loader.CurrentEvent.Data
std::string Text(const com::Variant& v);
// True for a preference or setting that holds a true value; Empty and Null count as false.
bool IsTrue(const com::Variant& v);
// The page a hosted frame shows (its window, whose functions the module calls), or the element
// itself when it answers them.
com::Variant HostedPage(const com::Variant& element);

}  // namespace donations::module::hostlink
