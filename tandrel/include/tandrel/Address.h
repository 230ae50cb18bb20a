// `Address`: a postal address held by a list element, a transaction or the company. Setting a
// field of a loaded address marks it Dirty; `Validate` tests the lengths the package accepts;
// the owner writes the enclosing aggregate around what `XMLInsert` writes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/qcErrors.h"
#include "xml/node.h"

namespace tandrel {

inline constexpr std::int32_t kErrAddressLength = static_cast<std::int32_t>(0x800404B2u);

class Address : public com::Object {
 public:
  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  // No content: lines, city, state, postal code and country all empty (the note does not count).
  bool IsEmpty() const;

  std::string Line1() const { return line1_; }
  std::string Line2() const { return line2_; }
  std::string Line3() const { return line3_; }
  std::string Line4() const;  // from qbXML 2.0
  std::string Line5() const;  // from qbXML 6.0
  std::string Note() const;   // from qbXML 6.0
  std::string City() const { return city_; }
  std::string State() const { return state_text_; }
  std::string PostalCode() const { return postalCode_; }
  std::string Country() const { return country_; }
  void SetLine1(const std::string& v) { Set(line1_, v, 0); }
  void SetLine2(const std::string& v) { Set(line2_, v, 0); }
  void SetLine3(const std::string& v) { Set(line3_, v, 0); }
  void SetLine4(const std::string& v) { Set(line4_, v, 20000); }
  void SetLine5(const std::string& v) { Set(line5_, v, 60000); }
  void SetNote(const std::string& v) { Set(note_, v, 60000); }
  void SetCity(const std::string& v) { Set(city_, v, 0); }
  void SetState(const std::string& v) { Set(state_text_, v, 0); }
  void SetPostalCode(const std::string& v) { Set(postalCode_, v, 0); }
  void SetCountry(const std::string& v) { Set(country_, v, 0); }

  bool Validate();
  // Copies the fields through `to`'s setters, the version-gated lines only where the session allows.
  void CopyAddress(Address& to) const;
  // Lines 1 to 3, city, state, postal code and country from a collection's `Add` arguments
  // (a missing one leaves an empty text).
  void Fill(const com::Variant* seven);

  // ---- library-internal ----
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  void SetObjectState(std::int32_t state) { state_ = state; }
  void FromDom(const xml::Node& node);
  // The address's elements, each written also when empty; an employee's has no third to fifth
  // line and no country; the region is named by the edition.
  void XMLInsert(class xmlBldr& builder, bool includeLine5) const;
  // Validates and copies the errors into `target`, each description after `label` and a blank.
  bool ValidateInto(const std::string& label, qcErrors& target);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.Address"; }

 private:
  void Set(std::string& field, const std::string& value, std::int64_t minimumVersion);
  void CopyAddressMember(com::Variant& to) const;
  std::string line1_, line2_, line3_, line4_, line5_, note_, city_, state_text_, postalCode_, country_;
  std::int32_t state_ = qoObjectStateNew;
  std::int32_t ownerType_ = 0;
  com::Variant userData_;
  com::ComPtr<qcErrors> errors_;
};

// An address as the collections' `Add` takes it: Line1-3, City, State, PostalCode, Country.
using AddressLines = std::array<std::string, 7>;
bool AnyLineGiven(const AddressLines& lines);
void FillAddress(Address& address, const AddressLines& lines);
// Puts `text` into the part of `lines` that the parameter `name` names (`prefix` followed by
// "1", "2", "3", "City", "State", "Postal" or "Country"); false when it names none.
bool TakeAddressPart(const std::string& name, const std::string& prefix, const std::string& text, AddressLines& lines);

// The blank-separated words of a text.
std::vector<std::string> Words(const char* text);

}  // namespace tandrel
