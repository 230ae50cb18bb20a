// The wizard's task menu (see WizardTaskmenu.h): one shell per process, so one flag.
#include "core/WizardTaskmenu.h"

#include <string>

#include "com/late.h"
#include "procedures/accessors.h"

namespace benivo {

namespace {

bool wizardTaskmenu = false;

}  // namespace

void NoteWizardTaskmenu(bool shown) { wizardTaskmenu = shown; }
bool WizardTaskmenuShown() { return wizardTaskmenu; }

bool KeepsWizardTaskmenu(std::string_view url) {
  for (std::string_view kept : {"quorvane://provider/import-", "quorvane://provider/new-database-wizard-"})
    if (url.substr(0, kept.size()) == kept) return true;
  return false;
}

void LoadProgramTaskmenu(const com::Variant& context) {
  constexpr std::int32_t kUiUrl = 3;
  com::Call(context, "LoadTaskmenu", kUiUrl, std::string(kProgramTaskmenu));
  NoteWizardTaskmenu(false);
}

void LeaveWizardTaskmenu(std::string_view url) {
  if (!wizardTaskmenu || KeepsWizardTaskmenu(url)) return;
  auto app = modQuorvane::GetApplication();
  if (!app || !com::Get(com::Get(com::Variant(app), "Security"), "SignedIn").ToBool()) return;
  auto context = modQuorvane::GetModuleContext();
  if (!context) return;
  LoadProgramTaskmenu(com::Variant(context));
}

}  // namespace benivo
