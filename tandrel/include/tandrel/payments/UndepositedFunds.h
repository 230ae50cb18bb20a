// `UndepositedFund` and `UndepositedFunds`: the payments the package holds as received and not
// yet deposited, read in one query without filters and, on request, completed with the payment
// method and number of the payment or sales receipt behind each. Read only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/variant.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

inline constexpr TxnTraits kUndepositedFundTraits{.kind = "ReceivePaymentToDeposit",
                                                  .guardSource = "UndepositedFund",
                                                  .objectType = 43,
                                                  .voidType = nullptr,
                                                  .keyed = true,
                                                  .lineQueries = false,
                                                  .notMemberField = "UndepositedFund"};

class UndepositedFund : public qcTxnObject {
 public:
  UndepositedFund();
  const TxnTraits& Traits() const override { return kUndepositedFundTraits; }
  std::string TxnLineId() const { return txnLineId_; }
  std::int32_t TxnType() const { return txnType_; }
  std::string RefNumber() const { return refNumber_; }
  std::string Customer() const { return customer_->FullName(); }
  com::Currency Amount() const { return amount_; }
  std::string PaymentMethod() const { return paymentMethod_; }
  // Checks nothing: true while nothing was put in `Errors`.
  bool Validate() override { return Errors()->Count() == 0; }

  // ---- library-internal ----
  void SetRefNumber(const std::string& value) { refNumber_ = value; }
  void SetPaymentMethod(const std::string& value) { paymentMethod_ = value; }
  std::int32_t XMLInsert(xmlBldr&) override { return 0; }
  std::int32_t XMLModify(xmlBldr&) override;
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "UndepositedFund"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  std::string txnLineId_, refNumber_, paymentMethod_;
  std::int32_t txnType_ = 0;
  com::Currency amount_{};
  com::ComPtr<qcListObjectRef> customer_;
};

class UndepositedFunds : public TxnCollection<UndepositedFund> {
 public:
  UndepositedFunds() : TxnCollection<UndepositedFund>(kUndepositedFundTraits) {}
  // Every entry (into the database at `sMDBPath`, the list then kept); with `IncludeTxns` the
  // entries held completed from the payments, sales receipts and invoices behind them (one query
  // per kind), an entry of a kind none of these nor skipped raising 0x800403F1.
  std::int32_t GetAll(bool IncludeTxns, const std::string& sMDBPath = {});
  const com::DispatchTable& Table() const override;

 private:
  void FillPaymentDetails();
  std::int32_t GetAllMember(bool includeTxns, std::optional<std::string> path) {
    return GetAll(includeTxns, path.value_or(""));
  }
};

}  // namespace tandrel
