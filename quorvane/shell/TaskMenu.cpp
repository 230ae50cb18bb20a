// The task menu object and its current menu item.
#include "shell/TaskMenu.h"

#include "shell/PaneCalls.h"

namespace quorvane {
namespace {

// Serves the task menu to automation callers through one shared object, made on first request.
// Calls arrive by the names in the two dispatch tables; text such as the XML stays in the object,
// while visibility and focus go on to the frame and panes. Page functions are reached through
// Load, which passes a name and no data.
com::ComPtr<TaskMenu>& Instance() {
  static com::ComPtr<TaskMenu> menu;
  return menu;
}

}  // namespace

const com::DispatchTable& MenuItem::Table() const {
  static const auto table = com::DispatchTable::Build<MenuItem>("QuorvaneMenuItem")
      .Property("Title", &MenuItem::Title, &MenuItem::SetTitle, 0)
      .Property("Id", &MenuItem::Id, &MenuItem::SetId, 1)
      .Property("Command", &MenuItem::Command, &MenuItem::SetCommand, 2)
      .Property("Canceled", &MenuItem::Canceled, &MenuItem::SetCanceled, 3)
      .Done();
  return table;
}

void MenuItem::SetCanceled(const com::Variant& v) { canceled_ = IsAutomationTrue(v); }

const com::DispatchTable& TaskMenu::Table() const {
  static const auto table = com::DispatchTable::Build<TaskMenu>("QuorvaneTaskmenu")
      .Get("Menu", &TaskMenu::Menu, 0)
      .Method("Load", &TaskMenu::Load, 1)
      .Property("Visible", &TaskMenu::Visible, &TaskMenu::SetVisible, 3)
      .Property("StaticContent", &TaskMenu::StaticContent, &TaskMenu::SetStaticContent, 4)
      .Method("Focus", &TaskMenu::Focus, 5)
      .Method("Clear", &TaskMenu::Clear, 6)
      .Property("Xml", &TaskMenu::Xml, &TaskMenu::SetXml, 7)
      .Get("CurrentItem", &TaskMenu::CurrentItem, 8)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> TaskMenu::Menu() const {
  return PaneScript(Pane::TaskMenu);
}

void TaskMenu::Load(const std::string& function) {
  // Without a panel, before the panes exist or after DestroyShell, the call is silently dropped.
  if (WebPanel* panel = ShellPanel(Pane::TaskMenu)) panel->CallScript(function);
}

bool TaskMenu::Visible() const { return Frame().IsTaskmenuVisible(); }

void TaskMenu::SetVisible(const com::Variant& show) { Frame().SetTaskmenuVisible(IsAutomationTrue(show)); }

void TaskMenu::SetStaticContent(const std::string& html) {
  // Stored before the call, since the call carries no HTML: a page reading StaticContent back must
  // find the new text.
  staticContent_ = html;
  Load("UpdateStaticContent");
}

com::Status TaskMenu::Focus() {
  return FocusPane(Pane::TaskMenu, Pane::Toolbar, Pane::MainPage);
}

com::ComPtr<MenuItem> TaskMenu::CurrentItem() {
  // Made once and then kept, so a Canceled set by one holder is seen by the others.
  if (!currentItem_) currentItem_ = com::MakeObject<MenuItem>();
  return currentItem_;
}

com::ComPtr<TaskMenu> TheTaskMenu() {
  if (!Instance()) Instance() = com::MakeObject<TaskMenu>();
  return Instance();
}

// Holders of a reference keep the old object; the next TheTaskMenu call makes an empty one.
void ResetTaskMenu() { Instance() = nullptr; }

}  // namespace quorvane
