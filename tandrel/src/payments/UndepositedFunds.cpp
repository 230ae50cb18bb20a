#include "tandrel/payments/UndepositedFunds.h"

#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/sales/SalesKinds.h"

namespace tandrel {

UndepositedFund::UndepositedFund() : customer_(com::MakeObject<qcListObjectRef>()) { customer_->SetList(5); }

std::int32_t UndepositedFund::XMLModify(xmlBldr&) { RaiseLibraryError("UndepositedFund", "ModRq not supported"); }

bool UndepositedFund::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "TxnLineID") {
    txnLineId_ = text;
  } else if (name == "TxnType") {
    try {
      txnType_ = XmlToEnum(text, qoeTxnType);
    } catch (const com::ComError&) {
      unknownType_ = true;  // a kind this library does not know: the entry is left out
    }
  } else if (name == "CustomerRef") {
    customer_->FromDom(field);
  } else if (name == "RefNumber") {
    refNumber_ = text;
  } else if (name == "Amount") {
    amount_ = XmlToCurrency(text);
  } else {
    return false;
  }
  return true;
}

const com::DispatchTable& UndepositedFund::Table() const {
  using T = UndepositedFund;
  static const auto table = com::DispatchTable::Build<T>("UndepositedFund")
                                .Get("TxnLineId", &T::TxnLineId)
                                .Get("TxnType", &T::TxnType)
                                .Get("RefNumber", &T::RefNumber)
                                .Get("Customer", &T::Customer)
                                .Get("Amount", &T::Amount)
                                .Get("PaymentMethod", &T::PaymentMethod)
                                .Method("Validate", &T::Validate)
                                .Inherit(Members())
                                .Done();
  return table;
}

std::int32_t UndepositedFunds::GetAll(bool IncludeTxns, const std::string& sMDBPath) {
  qcTxnList::GetAll(false, 0, sMDBPath);
  for (std::int32_t i = Count(); i >= 1; --i)
    if (Item(com::Variant(i))->UnknownType()) Remove(com::Variant(i));
  if (!IncludeTxns || !sMDBPath.empty()) return Count();
  // The payments and sales receipts behind the entries, one query for each kind.
  std::vector<std::string> payments, receipts;
  for (const auto& element : Elements()) {
    const std::string type = EnumToXml(static_cast<UndepositedFund&>(*element).TxnType(), qoeTxnType);
    (type == "SalesReceipt" ? receipts : payments).push_back(element->TxnId());
  }
  ReceivePayments paid;
  paid.GetMultiple(payments, false);
  SalesReceipts sold;
  sold.GetMultiple(receipts, false);
  for (const auto& element : Elements()) {
    auto& fund = static_cast<UndepositedFund&>(*element);
    // By the collections' TxnID index: the completion grows with the entries, not their square.
    if (const std::size_t at = paid.FindTxnId(fund.TxnId()); at != qcTxnList::kNotHeld) {
      const auto& p = static_cast<const ReceivePayment&>(*paid.Elements()[at]);
      fund.SetDetails(p.RefNumber(), p.PaymentMethod());
    }
    if (const std::size_t at = sold.FindTxnId(fund.TxnId()); at != qcTxnList::kNotHeld) {
      const auto& r = static_cast<const SalesReceipt&>(*sold.Elements()[at]);
      fund.SetDetails(r.Text<TxnField::RefNumber>(), r.RefName<TxnField::PaymentMethod>());
    }
  }
  return Count();
}

const com::DispatchTable& UndepositedFunds::Table() const {
  using L = UndepositedFunds;
  static const auto table =
      com::DispatchTable::Build<L>("UndepositedFunds").Method("GetAll", &L::GetAllMember).Inherit(Members()).Done();
  return table;
}

}  // namespace tandrel
