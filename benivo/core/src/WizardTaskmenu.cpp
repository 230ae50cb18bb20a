// The wizard's task menu (see WizardTaskmenu.h): one shell per process, so one state.
#include "core/WizardTaskmenu.h"

#include "com/late.h"
#include "procedures/accessors.h"

namespace benivo {

namespace {

struct Shown {
  bool wizard = false;
  // The task menu before the wizard's; a core that noted none gives the program's own.
  std::int32_t from = kTaskmenuFromUrl;
  std::string file{kProgramTaskmenu};
};

Shown& State() {
  static Shown shown;
  return shown;
}

}  // namespace

void NoteTaskmenu(std::int32_t from, std::string_view file, bool wizard) {
  auto& s = State();
  s.wizard = wizard;
  if (wizard) return;
  s.from = from;
  s.file = std::string(file);
}

bool WizardTaskmenuShown() { return State().wizard; }

void LoadProgramTaskmenu(const com::Variant& context) {
  com::Call(context, "LoadTaskmenu", kTaskmenuFromUrl, std::string(kProgramTaskmenu));
  NoteTaskmenu(kTaskmenuFromUrl, kProgramTaskmenu, false);
}

bool KeepsWizardTaskmenu(std::string_view url) {
  for (std::string_view kept : {"quorvane://provider/import-", "quorvane://provider/new-database-wizard-"})
    if (url.substr(0, kept.size()) == kept) return true;
  return false;
}

void LeaveWizardTaskmenu(std::string_view url) {
  auto& s = State();
  if (!s.wizard || KeepsWizardTaskmenu(url)) return;
  auto app = modQuorvane::GetApplication();
  if (!app || !com::Get(com::Get(com::Variant(app), "Security"), "SignedIn").ToBool()) return;
  auto context = modQuorvane::GetModuleContext();
  if (!context) return;
  com::Call(com::Variant(context), "LoadTaskmenu", s.from, s.file);
  s.wizard = false;
}

}  // namespace benivo
