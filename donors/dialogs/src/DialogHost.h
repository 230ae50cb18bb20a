// How the donor dialogs reach the host: the application object the module stored, its shell,
// the one host dialog with its clipboard, the security object, the module context that opens
// pages, and the actions module. Every call is late-bound by member name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "com/object.h"
#include "com/variant.h"

namespace donors::dialoghost {

com::Variant App();
com::Variant Shell();
com::Variant Dialog();    // App.Shell.Dialog
com::Variant Clipboard(); // App.Shell.Dialog.ClipBoard
com::Variant Actions();   // App.Modules.Actions

// App.Security.IsAllowed(operation).
bool IsAllowed(const std::string& operation);
// App.Security.CurrentUser.Id.
com::Variant CurrentUserId();
void MsgBox(const std::string& text, const std::string& title);

// The clipboard: a plain value, or an object by reference (a value that is no object is
// stored as it is, so a caller's empty argument never fails the store).
void Store(const std::string& name, const com::Variant& value);
void StoreRef(const std::string& name, const com::Variant& value);
com::Variant Read(const std::string& name);
void ClearClipboard();
com::Variant ReturnValue();

// Opens one of this module's pages through the module context's LoadDialog, modal; without a
// size the host chooses it.
void OpenPage(const std::string& page, const std::string& title,
              std::optional<std::pair<com::Variant, com::Variant>> size = std::nullopt);

// An empty or null value counts as False; any other value converts by the automation rules
// (a value with no Boolean reading fails with the conversion's error).
bool AsBoolean(const com::Variant& value);

}  // namespace donors::dialoghost
