// The task menu's automation objects: QuorvaneTaskmenu (App.Shell.Taskmenu), the channel
// between the UI library's task menu page, the modules and the host — the menu definition as
// XML text, the pane's fixed bottom HTML and the item being invoked — and QuorvaneMenuItem,
// that item, which modules may inspect and cancel.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace quorvane {

using com::IsAutomationTrue;  // the task menu's `Visible` and its item's `Canceled`

class MenuItem final : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneMenuItem"; }
  std::string Title() const { return title_; }
  std::string Id() const { return id_; }
  std::string Command() const { return command_; }
  bool Canceled() const { return canceled_; }
  void SetTitle(const std::string& v) { title_ = v; }
  void SetId(const std::string& v) { id_ = v; }
  void SetCommand(const std::string& v) { command_ = v; }
  // True only for automation True (IsAutomationTrue); any other value stores False.
  void SetCanceled(const com::Variant& v);

 private:
  std::string title_, id_, command_;
  bool canceled_ = false;
};

class TaskMenu final : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneTaskmenu"; }

  com::WithStatus<com::ComPtr<com::IDispatch>> Menu() const;
  // Calls the task menu page's function of that name (no text is evaluated); the outcome is
  // not looked at.
  void Load(const std::string& function);
  bool Visible() const;
  // Shows the pane for automation True (IsAutomationTrue), hides it for any other value.
  void SetVisible(const com::Variant& show);
  std::string StaticContent() const { return staticContent_; }
  void SetStaticContent(const std::string& html);
  com::Status Focus();
  void Clear() { Load("CLEAR_TASKMENU"); }
  std::string Xml() const { return xml_; }
  void SetXml(const std::string& xml) { xml_ = xml; }
  com::ComPtr<MenuItem> CurrentItem();

 private:
  std::string staticContent_, xml_;
  com::ComPtr<MenuItem> currentItem_;
};

// The process's task menu, made on first use; ResetTaskMenu drops it.
com::ComPtr<TaskMenu> TheTaskMenu();
void ResetTaskMenu();

}  // namespace quorvane
