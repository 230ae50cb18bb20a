#include "tandrel/payments/UndepositedFunds.h"

#include <vector>

#include "com/dispatch.h"
#include "MemberSubset.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/base/txnItemLine.h"
#include "tandrel/items/ItemPayment.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/sales/SalesKinds.h"

namespace tandrel {

// An entry is made only to be read: it has no state (0) until its record has been read.
UndepositedFund::UndepositedFund() : customer_(com::MakeObject<qcListObjectRef>()) {
  customer_->SetList(5);
  state_ = 0;
}

std::int32_t UndepositedFund::XMLModify(xmlBldr&) { RaiseLibraryError("UndepositedFund", "ModRq not supported"); }

bool UndepositedFund::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "TxnLineID") {
    txnLineId_ = text;
  } else if (name == "TxnType") {
    txnType_ = XmlToEnum(text, qoeTxnType);  // a kind this library does not know ends the read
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

namespace {
constexpr std::string_view kUndepositedFundOrder[] = {
    "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId", "TxnDate", "RefNumber",
    "Customer", "Amount", "TxnType", "PaymentMethod", "TxnLineId", "Validate"};
}  // namespace

const com::DispatchTable& UndepositedFund::Table() const {
  using T = UndepositedFund;
  static const auto table = MembersOnlyInOrder(
      "UndepositedFund",
      com::DispatchTable::Build<T>("UndepositedFund")
          // The date as read: an entry's members other than the caller's own value are read only.
          .Get("TxnDate", &T::TxnDate)
          .Get("TxnLineId", &T::TxnLineId)
          .Get("TxnType", &T::TxnType)
          .Get("RefNumber", &T::RefNumber)
          .Get("Customer", &T::Customer)
          .Get("Amount", &T::Amount)
          .Get("PaymentMethod", &T::PaymentMethod)
          .Method("Validate", &T::Validate)
          .Inherit(Members())
          .Done(),
      kUndepositedFundOrder);
  return table;
}

std::int32_t UndepositedFunds::GetAll(bool IncludeTxns, const std::string& sMDBPath) {
  qcTxnList::GetAll(false, 0, sMDBPath);
  if (IncludeTxns) FillPaymentDetails();  // in export mode too, on what the list holds
  return Count();
}

namespace {
constexpr std::int32_t kTxnCreditMemo = 9, kTxnInvoice = 13, kTxnJournalEntry = 15, kTxnLiabilityAdjustment = 16,
                       kTxnReceivePayment = 18, kTxnSalesReceipt = 20;
constexpr std::int32_t kErrUnknownTxnType = static_cast<std::int32_t>(0x800403F1u);
}  // namespace

void UndepositedFunds::FillPaymentDetails() {
  // The entries by the kind behind them: payments, sales receipts and invoices are asked for
  // their details, one query each; credit memos, journal entries and liability adjustments keep
  // the reply's number.
  std::vector<std::string> payments, receipts, invoices;
  for (const auto& element : Elements()) {
    switch (static_cast<UndepositedFund&>(*element).TxnType()) {
      case kTxnReceivePayment: payments.push_back(element->TxnId()); break;
      case kTxnSalesReceipt: receipts.push_back(element->TxnId()); break;
      case kTxnInvoice: invoices.push_back(element->TxnId()); break;
      case kTxnCreditMemo:
      case kTxnJournalEntry:
      case kTxnLiabilityAdjustment: break;
      default: com::Raise(kErrUnknownTxnType, "Tandrel", "Internal error.  Unknown transaction type.");
    }
  }
  const auto fund = [this](const std::string& txnId) -> UndepositedFund* {
    const std::size_t at = FindTxnId(txnId);
    return at == kNotHeld ? nullptr : static_cast<UndepositedFund*>(Elements()[at].get());
  };
  // By the collections' TxnID index: the completion grows with the entries, not their square.
  ReceivePayments paid;
  paid.GetMultiple(payments, false);
  for (const auto& element : paid.Elements()) {
    const auto& p = static_cast<const ReceivePayment&>(*element);
    if (UndepositedFund* f = fund(p.TxnId())) {
      f->SetPaymentMethod(p.PaymentMethod());
      f->SetRefNumber(p.RefNumber());
    }
  }
  SalesReceipts sold;
  sold.GetMultiple(receipts, false);
  for (const auto& element : sold.Elements()) {
    const auto& r = static_cast<const SalesReceipt&>(*element);
    if (UndepositedFund* f = fund(r.TxnId())) {
      f->SetPaymentMethod(r.RefName<TxnField::PaymentMethod>());
      f->SetRefNumber(r.Text<TxnField::RefNumber>());
    }
  }
  // An invoice paid at once: the payment method is that of the payment item on the entry's line.
  Invoices billed;
  billed.GetMultiple(invoices, true);
  for (const auto& element : billed.Elements()) {
    auto& invoice = static_cast<Invoice&>(*element);
    UndepositedFund* f = fund(invoice.TxnId());
    if (!f) continue;
    f->SetRefNumber(invoice.Text<TxnField::RefNumber>());
    const txnItemLines& lines = invoice.HeldItemLines();
    for (std::int32_t i = 1; i <= lines.Count(); ++i) {
      auto line = lines.Item(com::Variant(i));
      if (line->TxnLineId() != f->TxnLineId()) continue;
      // The line that holds the payment is a payment item's; any other item cannot say how it
      // was paid, and the completion stops there with what it has set.
      auto item = line->ItemObject();
      if (!item) com::Raise(91, "UndepositedFunds", "Object variable or With block variable not set");
      auto* payment = dynamic_cast<ItemPayment*>(item.get());
      if (!payment) com::RaiseTypeMismatch("UndepositedFunds");
      f->SetPaymentMethod(payment->PaymentMethod());
      break;
    }
  }
}

namespace {
constexpr std::string_view kUndepositedFundsOrder[] = {
    "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "GetAll"};
}  // namespace

const com::DispatchTable& UndepositedFunds::Table() const {
  using L = UndepositedFunds;
  static const auto table = MembersOnlyInOrder(
      "UndepositedFunds",
      com::DispatchTable::Build<L>("UndepositedFunds").Method("GetAll", &L::GetAllMember).Inherit(Members()).Done(),
      kUndepositedFundsOrder);
  return table;
}

}  // namespace tandrel
