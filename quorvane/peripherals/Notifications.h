// App.Notifications: short alerts modules raise for the user. Each one is shown at once in
// the pop-up component ("QUORVANE.Notification.2"); one the user clicks runs its Reference
// through App.Execute, one the user missed is kept (stored through the preferences object),
// counted in the tray icon's tip and blinked there until it is dismissed. The notification's
// fixed 7,288-byte record is its stored form; it is copied in and out only inside the host.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

class Notification : public com::Object {
 public:
  static constexpr std::size_t kRecordBytes = 7288;
  static constexpr std::size_t kTitleUnits = 256, kReferenceUnits = 2049, kIdUnits = 51, kMessageUnits = 1025,
                               kContextUnits = 256;

  Notification();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Notification"; }

  std::string Title() const { return title_; }
  com::Status SetTitle(const com::Variant& v) { return SetText(v, kTitleUnits, "Title", title_); }
  std::string Reference() const { return reference_; }
  com::Status SetReference(const com::Variant& v) { return SetText(v, kReferenceUnits, "Reference", reference_); }
  com::Date DateTime() const { return com::Date{dateTime_}; }
  void SetDateTime(com::Date d) { dateTime_ = d.days; }
  std::string Id() const { return id_; }
  std::string Message() const { return message_; }
  com::Status SetMessage(const com::Variant& v) { return SetText(v, kMessageUnits, "Message", message_); }
  std::string Context() const { return context_; }
  com::Status SetContext(const com::Variant& v) { return SetText(v, kContextUnits, "Context", context_); }

  // The stored record and back (Id and DateTime included); never reachable from scripts.
  std::string WriteRecord() const;
  void ReadRecord(std::string_view record);

 private:
  com::Status SetText(const com::Variant& value, std::size_t units, const char* field, std::string& target);

  std::string title_, reference_, id_, message_, context_;
  double dateTime_ = 0;
};

class Notifications : public com::Object {
 public:
  Notifications();  // reads the stored notifications
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Notifications"; }

  std::int32_t Count() const { return items_.Count(); }
  com::Status Add(const com::Variant& item);
  com::Status Dismiss(const std::string& id);
  com::WithStatus<com::ComPtr<Notification>> Item(const com::Variant& key) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }
  com::ComPtr<Notification> NewNotification() const { return com::MakeObject<Notification>(); }
  com::Status DismissAll();
  bool Enabled() const { return enabled_; }
  com::Status SetEnabled(const com::Variant& enabled);

  com::HRESULT Load();
  com::HRESULT Save();
  com::HRESULT RefreshTray();
  bool Loaded() const { return loaded_; }

 private:
  HostItems items_;
  bool loaded_ = false, enabled_ = false;
  std::mutex lock_;  // held while the list is counted for the tray after switching on
};

}  // namespace quorvane
