// The pages' handles on the shell's panes: QuorvanePanel (Shell.Page and Shell.Panel) works
// on the main page and its title and navigation bars, tracks the page's modified state and
// redraw suppression, prints and copies, and holds the page's sub-pages and control list;
// QuorvaneUserPanel tells and sets the user panel pane's visibility and size. One of each per
// process; the page load cycle resets the sub-pages and the redraw counter.
#pragma once

#include <cstdint>
#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

class WebPanel;

class SubPanel : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.SubPanel"; }
  com::ComPtr<com::IDispatch> Document() const { return document_; }
  void SetDocument(com::IDispatch* document) { document_ = com::ComPtr<com::IDispatch>(document); }

 private:
  com::ComPtr<com::IDispatch> document_;
};

class SubPanels : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.SubPanels"; }
  std::int32_t Count() const { return items_.Count(); }
  com::Status Add(com::IDispatch* item) { return items_.AddAs<SubPanel>(item); }
  com::WithStatus<com::ComPtr<com::IDispatch>> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }
  void Clear() { items_.Clear(); }

 private:
  HostItems items_;
};

class Panel : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Panel"; }

  com::WithStatus<com::ComPtr<com::IDispatch>> Script() const;
  // S_FALSE when the main page was still loading; the modified state is cleared either way.
  com::Status Load(const std::string& url);
  com::Status SetTitle(const std::string& title);
  std::string Title() const { return title_; }
  com::WithStatus<com::ComPtr<com::IDispatch>> NavBar() const;
  bool HasNavigationCompleted() const;
  com::Status Focus();
  com::Status ShowTitleBar(bool show);
  com::Status ShowNavBar(bool show);
  com::Status SetModified(const com::Variant& modified);
  bool Modified() const { return modified_; }
  com::WithStatus<std::int32_t> Width() const;
  com::WithStatus<std::int32_t> Height() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> TitleBar() const;
  com::WithStatus<bool> AllowScrolling() const;
  com::Status SetAllowScrolling(bool allow);
  // DISP_E_EXCEPTION ("__quorvane_stop") when the page's stop handler raised, which ends
  // the calling script too.
  com::Status Stop();
  com::WithStatus<com::ComPtr<com::IDispatch>> Document() const;
  bool IsInitialized() const { return HasNavigationCompleted(); }
  // True when the wait ran out while the page was still loading.
  com::WithStatus<bool> WaitUntilInitialized(const com::Variant& timeout);
  bool AllowRedrawing() const;
  com::Status SetAllowRedrawing(bool allow);
  com::Status CopyText();
  bool IgnoreModifiedCalls() const { return ignoreModified_; }
  void SetIgnoreModifiedCalls(bool ignore) { ignoreModified_ = ignore; }
  bool AllowUpdates() const { return allowUpdates_; }
  void SetAllowUpdates(bool allow) { allowUpdates_ = allow; }
  com::Status Print(const com::Variant& preview, const com::Variant& header, const com::Variant& footer,
                    const com::Variant& content);
  com::ComPtr<com::IDispatch> SubPagesMember();
  com::WithStatus<com::ComPtr<com::IDispatch>> Controls();

  // The load cycle's side.
  SubPanels& SubPages();
  void AddRedrawSuppression() { ++redrawSuppression_; }
  void ResetRedrawSuppression() { redrawSuppression_ = 0; }
  std::int32_t RedrawSuppression() const { return redrawSuppression_; }

 private:
  std::string title_;
  bool modified_ = false, ignoreModified_ = false, allowUpdates_ = true;
  std::int32_t redrawSuppression_ = 0;
  com::ComPtr<SubPanels> subPages_;
  com::ComPtr<com::IDispatch> controls_;
};

class UserPanel : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.UserPanel"; }
  bool Visible() const;
  void SetVisible(bool visible);
  // The client height (at least 300) less the status bar and the toolbar.
  std::int32_t Height() const;
  std::int32_t Width() const;
};

// The process's panel object; null before the global objects and after their release.
Panel* MainPanel();

}  // namespace quorvane
