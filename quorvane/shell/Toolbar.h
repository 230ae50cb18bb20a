// The toolbar's automation objects: QuorvaneToolbar (App.Shell.Toolbar), the process's one
// button collection QuorvaneToolbarButtons, and QuorvaneToolbarButton. Modules make buttons
// with NewButton, fill them in and add them to Buttons; the toolbar page of the UI library
// reads the collection each time it draws. Texts are UTF-8 throughout, cut at their byte
// limits on a character boundary.
#pragma once

#include <cstdint>
#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

class ToolbarButton final : public com::Object {
 public:
  static constexpr std::size_t kImageLimit = 260, kTitleLimit = 255;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneToolbarButton"; }

  std::string ImageUp() const { return imageUp_; }
  std::string ImageDown() const { return imageDown_; }
  std::string ImageOver() const { return imageOver_; }
  std::string ImageDisabled() const { return imageDisabled_; }
  std::string Title() const { return title_; }
  std::string Action() const { return action_; }
  std::int32_t Order() const { return order_; }
  // A null value leaves the text as it is; a longer one is cut.
  com::Status SetImageUp(const com::Variant& v) { return Store(imageUp_, v, kImageLimit); }
  com::Status SetImageDown(const com::Variant& v) { return Store(imageDown_, v, kImageLimit); }
  com::Status SetImageOver(const com::Variant& v) { return Store(imageOver_, v, kImageLimit); }
  com::Status SetImageDisabled(const com::Variant& v) { return Store(imageDisabled_, v, kImageLimit); }
  com::Status SetTitle(const com::Variant& v) { return Store(title_, v, kTitleLimit); }
  com::Status SetAction(const com::Variant& v) { return Store(action_, v, kImageLimit); }
  void SetOrder(std::int32_t order) { order_ = order; }

 private:
  static com::Status Store(std::string& field, const com::Variant& value, std::size_t limit);
  std::string imageUp_, imageDown_, imageOver_, imageDisabled_, title_, action_;
  std::int32_t order_ = -1;
};

class ToolbarButtons final : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneToolbarButtons"; }
  std::int32_t Count() const { return items_.Count(); }
  com::Status Add(com::IDispatch* item) { return items_.AddAs<ToolbarButton>(item); }
  // The first button whose title equals `id` without regard to case.
  com::Status Remove(const std::string& id);
  com::WithStatus<com::ComPtr<ToolbarButton>> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }

 private:
  HostItems items_;
};

class Toolbar final : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneToolbar"; }

  com::WithStatus<com::ComPtr<com::IDispatch>> Script() const;
  // With the shell open: the navigation buttons from the history, then pending messages.
  com::Status Load(const com::Variant& url);
  // The process's one button collection, whichever toolbar object is asked.
  com::ComPtr<ToolbarButtons> Buttons() const;
  com::WithStatus<com::ComPtr<ToolbarButton>> NewButton(const com::Variant& title);
  // With the shell open: the toolbar page again.
  com::Status Update();
  com::Status Focus();
};

// The process's toolbar, made on first use; ResetToolbar drops it and the button collection.
com::ComPtr<Toolbar> TheToolbar();
// Drops the toolbar; its buttons stay until ResetToolbarButtons.
void ResetToolbar();
// The process's one button collection, made on first use.
com::ComPtr<ToolbarButtons> TheToolbarButtons();
void ResetToolbarButtons();

}  // namespace quorvane
