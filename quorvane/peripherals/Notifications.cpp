// Notifications: the record, presenting, keeping, dismissing and the tray's count.
#include "peripherals/Notifications.h"

#include <cstdio>

#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "base/KeyedItems.h"
#include "shell/ShellObject.h"
#include "peripherals/StoredRecords.h"
#include "base/TraceLogger.h"
#include "peripherals/TrayIcon.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"

namespace quorvane {
namespace {

constexpr const char* kCategory = "Quorvane";
constexpr const char* kName = "Notifications";
constexpr std::size_t kTitleAt = 0, kReferenceAt = 512, kIdAt = 4610, kMessageAt = 4712, kContextAt = 6762,
                      kDateAt = 7280;

TrayIcon* Tray() { return dynamic_cast<TrayIcon*>(Host().trayIcon.get()); }

}  // namespace

// Empty texts and a new Id; the caller sets the time.
Notification::Notification() : id_(com::FormatGuid(com::NewGuid())) {}

const com::DispatchTable& Notification::Table() const {
  static const auto table = com::DispatchTable::Build<Notification>("QuorvaneNotification")
      .Property("Title", &Notification::Title, &Notification::SetTitle, 1)
      .Property("Reference", &Notification::Reference, &Notification::SetReference, 2)
      .Property("DateTime", &Notification::DateTime, &Notification::SetDateTime, 3)
      .Get("Id", &Notification::Id, 6)
      .Property("Message", &Notification::Message, &Notification::SetMessage, 7)
      .Property("Context", &Notification::Context, &Notification::SetContext, 8)
      .Done();
  return table;
}

com::Status Notification::SetText(const com::Variant& value, std::size_t units, const char* field, std::string& target) {
  const com::Variant& v = value.Deref();
  if (v.IsMissing() || v.IsNull()) return com::E_INVALIDARG;
  std::string text;
  try {
    text = v.ToString();
  } catch (const com::ComError& e) {
    return e.hr();
  }
  if (com::Utf16Length(text) >= units)
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()), std::string(field) + " length is too long.");
  target = std::move(text);
  return com::S_OK;
}

std::string Notification::WriteRecord() const {
  std::string record(kRecordBytes, '\0');
  records::PutText(record, kTitleAt, title_, kTitleUnits);
  records::PutText(record, kReferenceAt, reference_, kReferenceUnits);
  records::PutText(record, kIdAt, id_, kIdUnits);
  records::PutText(record, kMessageAt, message_, kMessageUnits);
  records::PutText(record, kContextAt, context_, kContextUnits);
  records::PutDouble(record, kDateAt, dateTime_);
  return record;
}

void Notification::ReadRecord(std::string_view record) {
  title_ = records::GetText(record, kTitleAt, kTitleUnits);
  reference_ = records::GetText(record, kReferenceAt, kReferenceUnits);
  id_ = records::GetText(record, kIdAt, kIdUnits);
  message_ = records::GetText(record, kMessageAt, kMessageUnits);
  context_ = records::GetText(record, kContextAt, kContextUnits);
  dateTime_ = records::GetDouble(record, kDateAt);
}

Notifications::Notifications() { Load(); }

const com::DispatchTable& Notifications::Table() const {
  static const auto table = com::DispatchTable::Build<Notifications>("QuorvaneNotifications")
      .Get("Count", &Notifications::Count, 1)
      .Method("Add", &Notifications::Add, 2)
      .Method("Dismiss", &Notifications::Dismiss, 3)
      .Get("Item", &Notifications::Item, com::DISPID_VALUE)
      .NewEnum(&Notifications::NewEnum)
      .Method("NewNotification", &Notifications::NewNotification, 4)
      .Method("DismissAll", &Notifications::DismissAll, 5)
      .Property("Enabled", &Notifications::Enabled, &Notifications::SetEnabled, 6)
      .Done();
  return table;
}

com::Status Notifications::Add(const com::Variant& item) {
  if (!enabled_) return com::S_OK;
  const com::Variant& v = item.Deref();
  com::ComPtr<Notification> notification(v.IsObject() ? dynamic_cast<Notification*>(v.RawDispatch()) : nullptr);
  if (!notification) return com::E_UNEXPECTED;
  // The pop-up component, in-process; a missing one ends Add with the lookup's own answer.
  com::ClassRegistry& classes = com::ClassRegistry::Instance();
  com::CLSID clsid;
  if (com::HRESULT hr = classes.CLSIDFromProgID("QUORVANE.Notification.2", clsid); com::Failed(hr)) return hr;
  com::ComPtr<com::IUnknown> object;
  if (com::HRESULT hr = classes.CreateInstance(com::FormatGuid(clsid), object); com::Failed(hr)) return hr;
  com::ComPtr<com::IDispatch> popup = object.As<com::IDispatch>();
  if (!popup) return com::E_NOINTERFACE;
  com::DISPID show = 0;
  if (com::HRESULT hr = popup->GetIDsOfNames("Show", show); com::Failed(hr)) return hr;
  // The pop-up answers whether the user clicked it.
  com::Variant args[2] = {com::Variant(notification->Message()), com::Variant(!notification->Title().empty())};
  com::Variant answer;
  com::ExcepInfo excep;
  if (com::HRESULT hr = popup->Invoke(show, com::DISPATCH_METHOD, args, &answer, &excep); com::Failed(hr)) return hr;
  bool clicked = false;
  try {
    clicked = answer.ToBool();
  } catch (const com::ComError& e) {
    return e.hr();
  }
  com::HRESULT hr = com::S_OK;
  if (clicked) {
    if (!Host().application) return com::E_UNEXPECTED;
    const std::string reference = notification->Reference();
    if (!reference.empty()) {
      try {
        com::Call(Host().application, "Execute", reference);
      } catch (const com::ComError& e) {
        hr = e.hr();
      }
    }
  } else {
    items_.Append(com::ComPtr<com::IDispatch>(notification.get()));
  }
  if (com::Failed(hr)) return hr;
  return Save();
}

com::Status Notifications::Dismiss(const std::string& id) {
  for (const auto& item : items_.items()) {
    auto* n = dynamic_cast<Notification*>(item.get());
    if (n && com::EqualsNoCase(n->Id(), id)) {
      items_.RemoveItem(item.get());
      return Save();
    }
  }
  return com::E_INVALIDARG;
}

com::WithStatus<com::ComPtr<Notification>> Notifications::Item(const com::Variant& key) const {
  com::ComPtr<Notification> out;
  com::HRESULT hr = ItemByKey(items_, key, [](const Notification& n) { return n.Id(); }, out);
  return {hr, out};
}

com::Status Notifications::DismissAll() {
  items_.Clear();
  return Save();
}

com::Status Notifications::SetEnabled(const com::Variant& enabled) {
  const bool on = com::IsAutomationTrue(enabled);
  if (on == enabled_) return com::S_OK;
  enabled_ = on;
  if (on) {
    if (!loaded_) Load();
    std::lock_guard guard(lock_);
    return RefreshTray();
  }
  TrayIcon* tray = Tray();
  return tray ? tray->VisibleMember(false) : com::Status(com::S_OK);
}

com::HRESULT Notifications::Load() {
  std::optional<std::string> blob;
  if (com::HRESULT hr = records::ReadBlob(kCategory, kName, blob); com::Failed(hr)) return hr;
  if (!blob || blob->empty()) return com::S_OK;  // nothing stored: read again when switched on
  const std::string& bytes = *blob;
  const std::int32_t count = bytes.size() >= 4 ? records::GetInt32(bytes, 0) : 0;
  const std::size_t present = bytes.size() >= 4 ? (bytes.size() - 4) / Notification::kRecordBytes : 0;
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  for (std::size_t k = 0; k < wanted && k < present; ++k) {
    auto notification = com::MakeObject<Notification>();
    notification->ReadRecord(std::string_view(bytes).substr(4 + k * Notification::kRecordBytes, Notification::kRecordBytes));
    items_.Append(notification);
  }
  if (wanted > present) {
    // Only as far as the blob goes; what it held is kept.
    ReportError("The stored notifications are cut short; the complete ones were kept.", com::E_UNEXPECTED);
  }
  loaded_ = true;
  return com::S_OK;
}

com::HRESULT Notifications::Save() {
  std::string blob(4, '\0');
  records::PutInt32(blob, 0, Count());
  blob.reserve(4 + items_.items().size() * Notification::kRecordBytes);
  for (const auto& item : items_.items()) {
    auto* n = dynamic_cast<Notification*>(item.get());
    if (!n) return com::E_UNEXPECTED;
    blob += n->WriteRecord();
  }
  if (com::HRESULT hr = records::WriteBlob(kCategory, kName, blob); com::Failed(hr)) return hr;
  // The store holds the list now: switching on again must not read it in a second time.
  loaded_ = true;
  return RefreshTray();
}

com::HRESULT Notifications::RefreshTray() {
  TrayIcon* tray = Tray();
  if (!tray) return com::S_OK;
  const std::int32_t count = Count();
  if (count == 0) return tray->VisibleMember(false).hr;
  std::string caption = TheShell() ? TheShell()->Caption() : Host().appName;
  char text[4096];
  std::snprintf(text, sizeof text, "%s - %d notification(s)", caption.c_str(), count);
  com::HRESULT hr = tray->SetTextMember(com::Variant(std::string(text))).hr;
  if (com::Succeeded(hr)) hr = tray->Animate(true, 1000).hr;
  if (com::Succeeded(hr)) hr = tray->VisibleMember(true).hr;
  return hr;
}

}  // namespace quorvane
