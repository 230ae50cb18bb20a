// The list view control ("QUORVANE.Listview.1"): a scriptable box of plain text items
// inserted by position, on the stock-property base. Items live as long as the control is
// bound to its page element (the window of the original): before that, and after the page
// unloads, `InsertItem` inserts nothing and answers -1.
#pragma once

#include <string>
#include <vector>

#include "StockControl.h"

namespace qvapui {

class Listview final : public StockControl {
 public:
  static constexpr const char* kProgId = "QUORVANE.Listview.1";
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  std::int32_t InsertItem(std::int32_t item, const com::Variant& text);
  const std::vector<std::string>& Items() const { return items_; }

 protected:
  std::string RenderPatch() const override;
  void OnDetach() override;

 private:
  std::vector<std::string> items_;
};

// The report view control ("Qvapui.Reportview.1"): the stock properties and a fixed picture.
class Reportview final : public StockControl {
 public:
  static constexpr const char* kProgId = "Qvapui.Reportview.1";
  static constexpr const char* kPlaceholder = "ATL 3.0 : Reportview";
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

 protected:
  std::string RenderPatch() const override;
};

}  // namespace qvapui
