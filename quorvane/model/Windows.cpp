// The windows collection and the closed-window list.
#include "model/Windows.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "com/error.h"
#include "com/strings.h"

namespace quorvane {
namespace {

WindowFactory gFactory = nullptr;
std::mutex gClosedMutex;
// A function-local static is built at first use, so it does not depend on the order in which
// globals are initialized. Callers hold gClosedMutex while they touch the list.
std::vector<com::ComPtr<com::IDispatch>>& Closed() {
  static std::vector<com::ComPtr<com::IDispatch>> closed;
  return closed;
}

}  // namespace

void SetWindowFactory(WindowFactory factory) { gFactory = factory; }

Windows::~Windows() {
  // A copy, because closing a window may take it out of items_ while the loop runs. The copied
  // pointers also keep each window alive through its own CloseWindow.
  std::vector<com::ComPtr<com::IDispatch>> open = items_.items();
  for (const auto& window : open) {
    if (auto* w = dynamic_cast<HostWindowItem*>(window.get())) w->CloseWindow();
  }
  // Comes after the loop, so windows that join the closed list while being closed are destroyed
  // too.
  ClosedWindows::DestroyAll();
}

const com::DispatchTable& Windows::Table() const {
  static const auto table = com::DispatchTable::Build<Windows>("QuorvaneWindows")
      .Get("Count", &Windows::Count, 1)
      .Method("Add", &Windows::Add, 2)
      .Method("Remove", &Windows::Remove, 3)
      .Get("Item", &Windows::Item, com::DISPID_VALUE)
      .NewEnum(&Windows::NewEnum)
      .Method("NewWindow", &Windows::NewWindow, 4)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Windows::Item(const com::Variant& key) const {
  // With no windows the key is not even converted, so an unusable key gets the same answer as a
  // missing window.
  if (items_.Count() == 0) return {com::E_INVALIDARG, {}};
  const com::Variant& k = key.Deref();
  // A key that converts to an unsigned 32-bit number is a position; any other is an Id.
  std::optional<std::int64_t> position;
  // A failed conversion or a number out of range leaves position empty, and the Id search follows.
  // For example, -1 is no position and is looked up as the Id "-1".
  try {
    std::int64_t n = k.ToInt64();
    if (n >= 0 && n <= std::numeric_limits<std::uint32_t>::max()) position = n;
  } catch (const com::ComError&) {
  }
  if (position) {
    // Capped before the cast: 4294967295 becomes 2147483647, where a plain cast would give -1. The
    // range check then judges the capped value.
    auto index = static_cast<std::int32_t>(std::min<std::int64_t>(*position, std::numeric_limits<std::int32_t>::max()));
    if (!items_.InRange(index)) return {com::E_INVALIDARG, {}};
    com::ComPtr<com::IDispatch> out(items_.At(index));
    if (!dynamic_cast<HostWindowItem*>(out.get())) return {com::E_UNEXPECTED, {}};
    return {com::S_OK, out};
  }
  std::string id;
  try {
    id = k.ToString();
  } catch (const com::ComError& e) {
    return {e.hr(), {}};
  }
  // The first window with a matching Id wins, and entries that are not HostWindowItem are passed
  // over.
  for (const auto& window : items_.items()) {
    auto* w = dynamic_cast<HostWindowItem*>(window.get());
    if (w && com::EqualsNoCase(w->WindowId(), id)) return {com::S_OK, window};
  }
  return {com::E_INVALIDARG, {}};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Windows::NewWindow() {
  // No window classes (before the shell's parts exist or after they end): it cannot be made.
  com::ComPtr<com::IDispatch> window = gFactory ? gFactory() : com::ComPtr<com::IDispatch>();
  if (!window) return {com::E_OUTOFMEMORY, {}};
  return {com::S_OK, window};
}

com::HRESULT ClosedWindows::Add(com::IDispatch* window) {
  if (!window) return com::E_POINTER;
  if (!dynamic_cast<HostWindowItem*>(window)) return com::E_UNEXPECTED;
  std::lock_guard lock(gClosedMutex);
  Closed().emplace_back(window);
  return com::S_OK;
}

void ClosedWindows::DestroyAll() {
  std::vector<com::ComPtr<com::IDispatch>> windows;
  {
    std::lock_guard lock(gClosedMutex);
    // The list is emptied under the lock, but the windows are destroyed after it is released. The
    // mutex is not recursive, so a window that called Add or Size while being destroyed would
    // otherwise deadlock. One added meanwhile waits for the next DestroyAll.
    windows.swap(Closed());
  }
  for (const auto& window : windows) {
    if (auto* w = dynamic_cast<HostWindowItem*>(window.get())) w->DestroySystemWindow();
  }
}

std::size_t ClosedWindows::Size() {
  std::lock_guard lock(gClosedMutex);
  return Closed().size();
}

}  // namespace quorvane
