// The new-database wizard's task menu beside the pages that show it. The wizard's steps and the
// first step of an import of new donors load it; it stays while the user is on those pages, and
// the task menu shown before it comes back as soon as the user, signed in, goes anywhere else
// (another module's page included), so that no page keeps the wizard's menu after an import.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace benivo {

// The program's own task menu of a signed-in user, from a full address.
inline constexpr std::string_view kProgramTaskmenu = "res://qvapui.dll/taskmenu";
inline constexpr std::int32_t kTaskmenuFromUrl = 3;    // the host's uiURL
inline constexpr std::int32_t kTaskmenuFromModule = 1;  // the module's own pages (uiModule)

// Each task menu the core loads through its module context: the wizard's (`wizard` true), or
// another, which is the one the wizard's gives way to again.
void NoteTaskmenu(std::int32_t from, std::string_view file, bool wizard);
bool WizardTaskmenuShown();

// Loads the program's own task menu through the core's module context `context`, and notes it.
void LoadProgramTaskmenu(const com::Variant& context);

// Whether `url` (a full address) is one of the pages that keep the wizard's task menu.
bool KeepsWizardTaskmenu(std::string_view url);

// Before the shell opens `url`: the task menu shown before the wizard's back in its place when
// the user is signed in (`App.Security.SignedIn`) and `url` is not one of the wizard's or the
// import's pages.
void LeaveWizardTaskmenu(std::string_view url);

}  // namespace benivo
