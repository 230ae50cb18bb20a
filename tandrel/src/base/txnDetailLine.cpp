/*
 * Models the credits set against one applied payment: a line pairs a credit's transaction id with
 * an amount, and the list keeps the lines under that id. AddCredit fills a line and appends it,
 * lookups and removal go through the keyed container, and Total and XMLInsert walk the stored
 * lines. Neither adding nor removing checks an object state here.
 */
#include "tandrel/base/txnDetailLine.h"

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "KeyedLinesImpl.h"
#include "tandrel/Conversions.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// Compiles the container's members for this line type in this unit, so code that sees only their
// declarations can link against them.
template class KeyedLines<txnDetailLine>;

com::ComPtr<qcErrors> txnDetailLine::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Writes one aggregate per credit. The amount is written even when it is zero.
void txnDetailLine::XMLInsert(xmlBldr& b) const {
  b.OpenAggregateOnly("SetCredit");
  b.CreateElement("CreditTxnID", creditTxnID_);
  b.CreateElement("AppliedAmount", AmountToXml(amount_));
  b.EndAggregate("SetCredit");
}

// Has no rule of its own: it empties the error list and passes. txnAppliedTo::Validate still calls
// it for each credit and files an error if it ever returns false.
bool txnDetailLine::Validate() {
  Errors()->Clear();
  return true;
}

const com::DispatchTable& txnDetailLine::Table() const {
  using L = txnDetailLine;
  static const auto table = com::DispatchTable::Build<L>("txnDetailLine")
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Get("Errors", &L::Errors)
                                .Property("CreditTxnID", &L::CreditTxnID, &L::SetCreditTxnID)
                                .Property("Amount", &L::Amount, &L::SetAmount)
                                .Property("AsCredit", &L::AsCredit, &L::SetAsCredit)
                                .Done();
  return table;
}

com::ComPtr<qcErrors> txnDetailLines::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Fills the line before appending it and uses the credit id as its key, so the key is fixed from
// the argument at this point. The result of Validate is not needed, as it is true for every line.
com::ComPtr<txnDetailLine> txnDetailLines::AddCredit(const std::string& CreditTxnID, com::Currency AppliedAmount) {
  Errors()->Clear();
  auto line = com::MakeObject<txnDetailLine>();
  line->SetAsCredit(true);
  line->SetCreditTxnID(CreditTxnID);
  line->SetAmount(AppliedAmount);
  line->Validate();
  lines_.Append(line, CreditTxnID);
  return line;
}

// Lookups hand the variant key straight to the container, which alone decides how a key matches a
// line.
bool txnDetailLines::ItemExists(const com::Variant& vntIndexKey) const { return lines_.Exists(vntIndexKey); }
com::ComPtr<txnDetailLine> txnDetailLines::Item(const com::Variant& vntIndexKey) const { return lines_.At(vntIndexKey); }
com::ComPtr<com::IEnumVARIANT> txnDetailLines::NewEnum() const { return lines_.Enum(); }
void txnDetailLines::Clear() { lines_.Clear(); }
void txnDetailLines::Remove(const com::Variant& vntIndexKey) { lines_.Remove(vntIndexKey); }

// Writes the credits one after another with no enclosing element, so they land directly inside
// whatever aggregate the caller has open. An empty list writes nothing.
void txnDetailLines::XMLInsert(xmlBldr& b) const {
  for (const auto& line : lines_.Lines()) line->XMLInsert(b);
}

com::Currency txnDetailLines::Total() const {
  return SumOfLines(lines_.Lines(), [](txnDetailLine& line) { return line.Amount(); }, "txnDetailLines");
}

// DISPID_VALUE makes Item the default member, so a late-bound caller can index the list without
// naming it. DISPID_NEWENUM serves For Each loops.
const com::DispatchTable& txnDetailLines::Table() const {
  using L = txnDetailLines;
  static const auto table = com::DispatchTable::Build<L>("txnDetailLines")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Method("AddCredit", &L::AddCreditMember)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item, com::DISPID_VALUE)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Method("Clear", &L::Clear)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

}  // namespace tandrel
