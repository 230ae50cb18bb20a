// The ship-method and payment-method lists: flat simple lists (no parent, no level), whose
// answer form writes the active flag as a digit.
#pragma once

#include "tandrel/simplelists/SimpleList.h"
#include "tandrel/simplelists/SimpleListElement.h"

namespace tandrel {

inline constexpr ListTraits kShipMethodTraits{"ShipMethod", 9, 19, false, false};
inline constexpr ListTraits kPaymentMethodTraits{"PaymentMethod", 11, 15, false, false};
// The name and active flag are set only while an element is New (by `Add`). Neither kind is
// ever modified: the object face refuses "Modify not allowed", the list-element face "Modify not
// supported".
constexpr SimpleListKind MethodKind(const ListTraits& traits) {
  return {.traits = traits,
          .activeAsDigit = true,
          .addOnlySetters = true,
          .flat = true,
          .modifyRefusal = "Modify not allowed",
          .listModifyRefusal = "Modify not supported"};
}
inline constexpr SimpleListKind kShipMethodKind = MethodKind(kShipMethodTraits);
inline constexpr SimpleListKind kPaymentMethodKind = MethodKind(kPaymentMethodTraits);

class ShipMethod : public SimpleListElement {
 public:
  ShipMethod() : SimpleListElement(kShipMethodKind) {}
  const com::DispatchTable& Table() const override;

 private:
  std::string CollectionKeyMember() const { return CollectionKey(); }
};

class PaymentMethod : public SimpleListElement {
 public:
  PaymentMethod() : SimpleListElement(kPaymentMethodKind) {}
};

class ShipMethods : public FlatSimpleList<ShipMethod> {
 public:
  ShipMethods() : FlatSimpleList<ShipMethod>(kShipMethodTraits) {}
  // library-internal: a reply's responses as methods to add (the payment methods have none)
  void LoadAsNew(const xml::NodeList& responses) { this->LoadResponsesAsNew(responses); }
  const com::DispatchTable& Table() const override {
    static const auto table = MakeFlatTable<ShipMethods>("ShipMethods");
    return table;
  }
};

class PaymentMethods : public FlatSimpleList<PaymentMethod> {
 public:
  PaymentMethods() : FlatSimpleList<PaymentMethod>(kPaymentMethodTraits) {}
  const com::DispatchTable& Table() const override {
    static const auto table = MakeFlatTable<PaymentMethods>("PaymentMethods");
    return table;
  }
};

}  // namespace tandrel
