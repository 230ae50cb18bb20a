// `itemGroupLine`, one member of a group, sales-tax group or assembly (an item by full name
// and a quantity), and `itemGroupLines`, the members in order. A member's item and quantity
// are fixed once it is no longer New.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

class itemGroupLine : public com::Object {
 public:
  itemGroupLine();

  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  float Quantity() const { return quantity_; }
  void SetQuantity(float value);
  com::ComPtr<qcListObjectRef> ItemRef() const { return item_; }
  std::string Item() const { return item_->FullName(); }
  void SetItem(const std::string& name);

  // ---- library-internal ----
  void SetObjectState(std::int32_t state) { state_ = state; }
  void SetErrors(const com::ComPtr<qcErrors>& errors) { errors_ = errors; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "itemGroupLine"; }

 private:
  void Guard() const;
  float quantity_ = 0;
  com::ComPtr<qcListObjectRef> item_;
  com::ComPtr<qcErrors> errors_;
  com::Variant userData_;
  std::int32_t state_;
};

class itemGroupLines : public com::Object {
 public:
  com::ComPtr<itemGroupLine> Add(float Quantity, const std::string& ItemRef);
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<itemGroupLine> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  // Empties the line's errors: a member has no rule of its own.
  bool Validate(itemGroupLine& line);
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  // `ItemGroupLine` with `ItemRef`, or for an assembly (type 11) `ItemInventoryAssemblyLine`
  // with `ItemInventoryRef`; the quantity when it is not 0.
  static void WriteLine(const itemGroupLine& line, xmlBldr& b, std::int32_t itemType);
  // A new member from a reply's line element (not appended).
  static com::ComPtr<itemGroupLine> ReadLine(const xml::Node& element);
  std::int32_t Append(const com::ComPtr<itemGroupLine>& line);
  void Clear() { lines_.clear(); }
  const std::vector<com::ComPtr<itemGroupLine>>& Lines() const { return lines_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "itemGroupLines"; }

 private:
  bool ValidateMember(const com::Variant& line);
  std::vector<com::ComPtr<itemGroupLine>> lines_;
};

}  // namespace tandrel
