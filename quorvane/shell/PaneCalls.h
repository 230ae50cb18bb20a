// What the toolbar and task menu objects ask of their panes: the page's script object, and
// moving the keyboard focus to one pane away from two others.
#pragma once

#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "shell/WebPanel.h"
#include "com/dispatch.h"

namespace quorvane {

// The script of the page in the pane; E_UNEXPECTED while the pane does not exist.
inline com::WithStatus<com::ComPtr<com::IDispatch>> PaneScript(Pane pane) {
  com::ComPtr<com::IDispatch> out;
  WebPanel* panel = ShellPanel(pane);
  if (!panel) return {com::E_UNEXPECTED, out};
  com::HRESULT hr = panel->GetScript(out);
  return {hr, out};
}

// Blurs the two panes in that order, then focuses the first; its result.
inline com::Status FocusPane(Pane pane, Pane blurFirst, Pane blurSecond) {
  for (Pane other : {blurFirst, blurSecond})
    if (WebPanel* panel = ShellPanel(other)) panel->Blur();
  WebPanel* panel = ShellPanel(pane);
  return panel ? panel->Focus() : com::E_UNEXPECTED;
}

}  // namespace quorvane
