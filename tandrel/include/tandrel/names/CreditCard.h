// `CreditCard`: the card the package keeps with a customer. Its setters mark a card read from
// the package Dirty (the customer then reports Dirty and sends it); it has no request and no
// checks of its own. The customer opens and closes `CreditCardInfo` around `XMLInsert`.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

class CreditCard : public com::Object {
 public:
  std::string AuthCode() const { return authCode_; }
  void SetAuthCode(const std::string& value) { authCode_ = value; }
  std::int32_t ObjectState() const { return state_; }
  std::string CardNumber() const { return cardNumber_; }
  void SetCardNumber(const std::string& value);
  std::int16_t ExpirationMonth() const { return month_; }
  void SetExpirationMonth(std::int16_t value);
  std::int16_t ExpirationYear() const { return year_; }
  void SetExpirationYear(std::int16_t value);
  std::string NameOnCard() const { return nameOnCard_; }
  void SetNameOnCard(const std::string& value);
  std::string Address() const { return address_; }
  void SetAddress(const std::string& value);
  std::string PostalCode() const { return postalCode_; }
  void SetPostalCode(const std::string& value);
  // No number, name, address line or postal code, and neither month nor year.
  bool IsEmpty() const;

  // ---- library-internal ----
  void SetObjectState(std::int32_t state) { state_ = state; }
  // Reads a `CreditCardInfo` element and answers 0; Clean afterwards (a number that fails leaves
  // the state).
  std::int32_t FromDom(const xml::Node& obj);
  // The children of `CreditCardInfo`.
  std::int32_t XMLInsert(xmlBldr& b) const;
  // The six fields of another card, through the setters.
  void CopyFrom(const CreditCard& from);

  const com::DispatchTable& Table() const override;

 private:
  void MarkDirty();

  std::string authCode_, cardNumber_, nameOnCard_, address_, postalCode_;
  std::int16_t month_ = 0, year_ = 0;
  std::int32_t state_ = 1;  // New
};

}  // namespace tandrel
