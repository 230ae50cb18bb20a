// `ReceivePayment` and `ReceivePayments`: payments received from customers and applied to their
// invoices (applied-to lines with credits and discounts, or the package's own application).
// A payment is only added: every field is fixed once saved. Its unused payment and credit
// follow its lines; a line change that would apply more than the total stands and raises,
// the unused amounts keeping their values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/base/txnAppliedTo.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

inline constexpr TxnTraits kReceivePaymentTraits{.kind = "ReceivePayment",
                                                 .guardSource = "ReceivePayment",
                                                 .objectType = 41,
                                                 .voidType = nullptr,
                                                 .keyed = false,
                                                 .lineQueries = true,
                                                 .cutStatusMessage = false,
                                                 .notMemberField = "ReceivePayment",
                                                 .positionsAsKeys = true,
                                                 .entityFilter = "EntityFilter",
                                                 .masterCheckFirst = true,
                                                 .validationNamesPositions = true};

class ReceivePayment : public qcTxnObject {
 public:
  ReceivePayment();
  ~ReceivePayment() override;
  const TxnTraits& Traits() const override { return kReceivePaymentTraits; }

  com::Date TimeCreated() const { return TimeCreatedValue(); }
  com::Date TimeModified() const { return TimeModifiedValue(); }
  std::int32_t TxnState() const { return 0; }
  std::string CollectionKey() const override { return StoredKey(); }
  // The references: a name that resolves to nothing raises (0x800407E3, 0x800407EC,
  // 0x800407E2) before the guard; an empty name changes nothing; every one is fixed once saved.
  std::string ARAccount() const { return arAccount_->FullName(); }
  void SetARAccount(const std::string& name);
  std::string DepositToAccount() const { return depositTo_->FullName(); }
  void SetDepositToAccount(const std::string& name);
  std::string PaymentMethod() const { return paymentMethod_->FullName(); }
  void SetPaymentMethod(const std::string& name);
  std::string Customer() const { return customer_->FullName(); }
  void SetCustomer(const std::string& name);
  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& value);
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& value);
  com::Currency Total() const { return total_; }
  void SetTotal(com::Currency value) { total_ = value; }
  com::Currency UnusedPayment() const { return unusedPayment_; }
  com::Currency UnusedCredit() const { return unusedCredit_; }
  bool IsAutoApply() const { return isAutoApply_; }
  void SetIsAutoApply(bool value) { isAutoApply_ = value; }
  com::ComPtr<txnAppliedTos> AppliedToTxns() const { return lines_; }
  bool Validate() override;

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  bool CanWriteModify() const override { return false; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ReceivePayment"; }

 protected:
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  class Relay;
  void SetReference(const com::ComPtr<qcListObjectRef>& held, const std::string& name, std::int32_t error,
                    const char* text, bool replace);
  void Recalculate();
  void WriteHeader(xmlBldr& b) const;

  std::string refNumber_, memo_;
  com::Currency total_{}, unusedPayment_{}, unusedCredit_{};
  bool isAutoApply_ = false;
  com::ComPtr<qcListObjectRef> customer_, paymentMethod_, depositTo_, arAccount_;
  com::ComPtr<txnAppliedTos> lines_;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<Relay> relay_;
  std::uint32_t cookie_ = 0;
};

class ReceivePayments : public TxnCollection<ReceivePayment> {
 public:
  // The single-name queries answer 0; `Count` tells how many they read.
  bool SingleNameQueriesAnswerZero() const override { return true; }
  // With the error mode on, a commit that sends nothing raises the status the collection's
  // last reply left in its builder.
  bool CommitRaisesRecordedStatus() const override { return true; }
  // A commit whose message cannot be sent raises that failure whatever the error mode; the
  // payments stay as they were, with nothing recorded against them.
  bool CommitTransportRaises() const override { return true; }
  ReceivePayments() : TxnCollection<ReceivePayment>(kReceivePaymentTraits) {}

  // When set, the queries ask for fifteen fixed reply fields only (from qbXML 4.0), leaving the
  // credit-card details out.
  bool ExcludeCCRetFields() const { return excludeCCRetFields_; }
  void SetExcludeCCRetFields(bool value) { excludeCCRetFields_ = value; }
  // A new payment on the master: the customer when named, the rest as given.
  com::ComPtr<ReceivePayment> Add(const std::string& Customer = {}, const std::string& RefNumber = {},
                                  com::Date TxnDate = {}, const std::string& DepositToAccount = {},
                                  const std::string& PaymentMethod = {}, const std::string& Memo = {},
                                  com::Currency Total = {}, bool IsAutoApply = false);
  // `PaidStatus` 1 all (nothing sent), 2 paid only, 3 not paid only.
  std::int32_t GetAll(bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                      const std::string& sMDBPath = {});
  std::int32_t GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                              bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                              const std::string& sMDBPath = {});
  // One query for every id; an empty list sends nothing.
  void GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems = true,
                   const std::string& sMDBPath = {});

  const com::DispatchTable& Table() const override;

 protected:
  void WriteQueryOptions(xmlBldr& b) override;
  // `GetByTxnID`: a reply that holds no payment raises 0x80040407 (the package's "no match"
  // arrives as success); a refusal is recorded and gives null, as does the database path.
  bool TxnIdLookupNeedsARecord() const override { return true; }
  // The payment `GetByTxnID` reads is held under its key (its TxnID), unlike what the other
  // queries read.
  bool KeysTxnIdLookups() const override { return true; }

 private:
  bool excludeCCRetFields_ = false;
  com::ComPtr<ReceivePayment> AddMember(std::optional<std::string> customer, std::optional<std::string> ref,
                                        std::optional<com::Date> date, std::optional<std::string> deposit,
                                        std::optional<std::string> method, std::optional<std::string> memo,
                                        std::optional<com::Currency> total, std::optional<bool> autoApply);
  com::Variant GetMultipleMember(const com::Variant& ids, std::optional<bool> lines, std::optional<std::string> path);
  std::int32_t GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max,
                            std::optional<std::int32_t> paid, std::optional<std::string> path) {
    return GetAll(lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
  }
  com::ComPtr<ReceivePayment> GetByTxnIDMember(const std::string& id, std::optional<bool> lines,
                                               std::optional<std::string> path) {
    return GetByTxnID(id, lines.value_or(true), path.value_or(""));
  }
  // The late-bound reference queries take a paid status before the database path too (the
  // date and name-list ones are the shared paid forms); the package's payment query has no such
  // filter, so only a value outside the set shows (it raises before sending).
  std::int32_t GetByRefNumberMember(const std::string& from, const std::string& to, OptBool lines, OptInt max,
                                    OptInt paid, OptText path) {
    return GetByRefNumber(from, to, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
  }
  std::int32_t GetByRefNumberMatchMember(const std::string& match, std::int32_t type, OptBool lines, OptInt max,
                                         OptInt paid, OptText path);
};

}  // namespace tandrel
