// The new-database wizard's task menu beside the pages that show it. The wizard's steps and the
// first step of an import of new donors load it; it stays while the user is on those pages, and
// the program's own task menu comes back as soon as the user, signed in, goes anywhere else
// (another module's page included), so that no page keeps the wizard's menu after an import.
#pragma once

#include <string_view>

#include "com/variant.h"

namespace benivo {

// The program's own task menu of a signed-in user.
inline constexpr std::string_view kProgramTaskmenu = "res://qvapui.dll/taskmenu";

// Which task menu the provider module loaded last: the wizard's or another.
void NoteWizardTaskmenu(bool shown);
bool WizardTaskmenuShown();

// Whether `url` (a full address) is one of the pages that keep the wizard's task menu.
bool KeepsWizardTaskmenu(std::string_view url);

// Loads the program's task menu through the core's module context `context`.
void LoadProgramTaskmenu(const com::Variant& context);

// Before the shell opens `url`: the program's task menu back in place of the wizard's when the
// user is signed in (`App.Security.SignedIn`) and `url` is not one of the wizard's or the
// import's pages.
void LeaveWizardTaskmenu(std::string_view url);

}  // namespace benivo
