#include "tandrel/names/CreditCard.h"

#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Gates.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

void CreditCard::MarkDirty() {
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
}

void CreditCard::SetCardNumber(const std::string& value) {
  MarkDirty();
  cardNumber_ = value;
}

void CreditCard::SetExpirationMonth(std::int16_t value) {
  MarkDirty();
  month_ = value;
}

void CreditCard::SetExpirationYear(std::int16_t value) {
  MarkDirty();
  year_ = value;
}

void CreditCard::SetNameOnCard(const std::string& value) {
  MarkDirty();
  nameOnCard_ = value;
}

void CreditCard::SetAddress(const std::string& value) {
  MarkDirty();
  address_ = value;
}

void CreditCard::SetPostalCode(const std::string& value) {
  MarkDirty();
  postalCode_ = value;
}

bool CreditCard::IsEmpty() const {
  return cardNumber_.empty() && nameOnCard_.empty() && address_.empty() && postalCode_.empty() && month_ == 0 &&
         year_ == 0;
}

std::int32_t CreditCard::FromDom(const xml::Node& obj) {
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "CreditCardNumber") cardNumber_ = c->text();
    else if (name == "ExpirationMonth") month_ = XmlToInt16(c->text());
    else if (name == "ExpirationYear") year_ = XmlToInt16(c->text());
    else if (name == "NameOnCard") nameOnCard_ = c->text();
    else if (name == "CreditCardAddress") address_ = c->text();
    else if (name == "CreditCardPostalCode") postalCode_ = c->text();
    else TraceUnknownField("Address", "Unknown Field: " + name);
  }
  state_ = qoObjectStateClean;
  return 0;
}

std::int32_t CreditCard::XMLInsert(xmlBldr& b) const {
  b.CreateElement("CreditCardNumber", cardNumber_);
  if (month_ != 0) b.CreateElement("ExpirationMonth", std::to_string(month_));
  if (year_ != 0) b.CreateElement("ExpirationYear", std::to_string(year_));
  b.CreateElement("NameOnCard", nameOnCard_);
  b.CreateElement("CreditCardAddress", address_);
  b.CreateElement("CreditCardPostalCode", postalCode_);
  return 0;
}

void CreditCard::CopyFrom(const CreditCard& from) {
  SetAddress(from.address_);
  SetCardNumber(from.cardNumber_);
  SetExpirationMonth(from.month_);
  SetExpirationYear(from.year_);
  SetNameOnCard(from.nameOnCard_);
  SetPostalCode(from.postalCode_);
}

const com::DispatchTable& CreditCard::Table() const {
  using C = CreditCard;
  static const auto table = com::DispatchTable::Build<C>("CreditCard")
                                .Property("AuthCode", &C::AuthCode, &C::SetAuthCode)
                                .Get("ObjectState", &C::ObjectState)
                                .Property("CardNumber", &C::CardNumber, &C::SetCardNumber)
                                .Property("ExpirationMonth", &C::ExpirationMonth, &C::SetExpirationMonth)
                                .Property("ExpirationYear", &C::ExpirationYear, &C::SetExpirationYear)
                                .Property("NameOnCard", &C::NameOnCard, &C::SetNameOnCard)
                                .Property("Address", &C::Address, &C::SetAddress)
                                .Property("PostalCode", &C::PostalCode, &C::SetPostalCode)
                                .Method("IsEmpty", &C::IsEmpty)
                                .Done();
  return table;
}

}  // namespace tandrel
