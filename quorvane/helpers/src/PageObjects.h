// The page side of the helper library: the control collection a panel or dialog keeps of
// its page's focusable controls (in tab order after Sort), the page context the developers'
// key shows, and the notification pop-up over the desktop's pop-up service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"

namespace helpers {

class ControlCollection : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.ControlCollection"; }

  void Init(const com::Variant& parent);
  void RemoveAll() { controls_.clear(); }
  void Add(com::IDispatch* element);
  std::int32_t Count() const { return static_cast<std::int32_t>(controls_.size()); }
  com::ComPtr<com::IDispatch> Item(std::int32_t index) const;
  // Stable order by each control's tabIndex, controls without one (0 or unreadable) last.
  void Sort();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

 private:
  std::vector<com::ComPtr<com::IDispatch>> controls_;
};

class PageContext : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.PageContext"; }
  // A message box with the main page's address and the program's folders.
  void ShowContext(com::IDispatch* app);
};

// QUORVANE.Notification.2: the message in the desktop's pop-up; Show answers whether it was
// clicked (never where the desktop shows no pop-ups, so the host keeps the notification). The
// flag that the notification has a title changes nothing here.
class NotificationPopup : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE.Notification"; }
  bool Show(const std::string& message, const com::Variant& titled);
};

}  // namespace helpers
