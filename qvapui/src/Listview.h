// The list view control ("QUORVANE.Listview.1"): a scriptable box of plain text items
// inserted by position, on the stock-property base. Items live as long as the control is
// bound to its page element (the window of the original): before that, and after the page
// unloads, `InsertItem` inserts nothing and answers -1. It is safe for untrusted callers, its
// container of connection points has none (it fires no events), and its errors carry their
// information for its own interface, IListview, and no other.
#pragma once

#include <string>
#include <vector>

#include "ControlInterfaces.h"
#include "StockControl.h"

namespace qvapui {

class Listview final : public StockControl,
                       public UntrustedCallerSafe,
                       public NoConnectionPointsContainer,
                       public OwnInterfaceErrorInfo {
 public:
  static constexpr const char* kProgId = "QUORVANE.Listview.1";
  static constexpr com::IID kInterface = com::MakeGuid("FAF61A71-4CBA-43C4-9CFB-4B2727DCABF9");  // IListview
  Listview() : OwnInterfaceErrorInfo(kInterface) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  com::HRESULT QueryInterface(const com::IID& riid, void** out) override { return StockControl::QueryInterface(riid, out); }
  std::uint32_t AddRef() override { return StockControl::AddRef(); }
  std::uint32_t Release() override { return StockControl::Release(); }

  std::int32_t InsertItem(std::int32_t item, const com::Variant& text);
  const std::vector<std::string>& Items() const { return items_; }

 protected:
  std::string RenderPatch() const override;
  void OnDetach() override;
  com::HRESULT QueryExtra(const com::IID& riid, void** out) override;

 private:
  std::vector<std::string> items_;
};

// The report view control ("Qvapui.Reportview.1"): the stock properties and a fixed picture.
// Like the list view, its container of connection points has none (it fires no events); unlike
// it, it has no safety interface. Its errors carry their information for its own interface,
// IReportview, and no other.
class Reportview final : public StockControl, public NoConnectionPointsContainer, public OwnInterfaceErrorInfo {
 public:
  static constexpr const char* kProgId = "Qvapui.Reportview.1";
  static constexpr const char* kPlaceholder = "ATL 3.0 : Reportview";
  static constexpr com::IID kInterface = com::MakeGuid("E642DA23-4E29-41B5-AF4D-E525BC0268B1");  // IReportview
  Reportview() : OwnInterfaceErrorInfo(kInterface) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  com::HRESULT QueryInterface(const com::IID& riid, void** out) override { return StockControl::QueryInterface(riid, out); }
  std::uint32_t AddRef() override { return StockControl::AddRef(); }
  std::uint32_t Release() override { return StockControl::Release(); }

 protected:
  std::string RenderPatch() const override;
  com::HRESULT QueryExtra(const com::IID& riid, void** out) override;
};

}  // namespace qvapui
