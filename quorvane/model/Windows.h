// QuorvaneWindows, App.Windows: the program's general top-level windows, found by position
// or by Id, and the process-wide list of closed windows kept (hidden) until shutdown.
// Window objects implement HostWindowItem; the window classes themselves join with the shell.
#pragma once

#include <mutex>
#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

// What the collection needs of a window object.
class HostWindowItem {
 public:
  virtual ~HostWindowItem() = default;
  virtual std::string WindowId() const = 0;
  virtual void CloseWindow() = 0;
  // Destroys the system window (closed windows, at shutdown).
  virtual void DestroySystemWindow() = 0;
};

// Makes a new general window object; none until the window classes exist (NewWindow then
// answers E_OUTOFMEMORY, as for a window that cannot be made).
using WindowFactory = com::ComPtr<com::IDispatch> (*)();
void SetWindowFactory(WindowFactory factory);

class Windows : public com::Object {
 public:
  ~Windows() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Windows"; }

  std::int32_t Count() const { return items_.Count(); }
  com::Status Add(com::IDispatch* item) { return items_.AddAs<HostWindowItem>(item); }
  com::Status Remove(std::int32_t index) { return items_.RemoveAt(index); }
  com::WithStatus<com::ComPtr<com::IDispatch>> Item(const com::Variant& key) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }
  com::WithStatus<com::ComPtr<com::IDispatch>> NewWindow();

 private:
  HostItems items_;
};

// Closed windows wait here, hidden, until the windows collection goes.
class ClosedWindows {
 public:
  static com::HRESULT Add(com::IDispatch* window);
  static void DestroyAll();
  static std::size_t Size();
};

}  // namespace quorvane
