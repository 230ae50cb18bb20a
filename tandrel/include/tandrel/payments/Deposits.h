// `Deposit`, `DepositLine`, `DepositLines` and `Deposits`: money put into an account, made of
// lines that each deposit an earlier payment (by its TxnID) or new money (its account,
// entity and amount), with an optional cash-back amount. A deposit is only added; its total
// follows the lines' amounts. New deposits are held under a pending key of the library's
// counter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

inline constexpr TxnTraits kDepositTraits{.kind = "Deposit",
                                          .guardSource = "Deposit",
                                          .objectType = 44,
                                          .voidType = "Deposit",
                                          .keyed = true,
                                          .lineQueries = true,
                                          .cutStatusMessage = false,
                                          .notMemberField = "Deposit",
                                          .positionsAsKeys = false,
                                          .entityFilter = "EntityFilter",
                                          .masterCheckFirst = true};

class DepositLine : public com::Object {
 public:
  DepositLine();
  com::ComPtr<qcErrors> Errors();
  std::string TxnId() const { return txnId_; }
  void SetTxnId(const std::string& v) { txnId_ = v; }
  std::string TxnLineId() const { return txnLineId_; }
  void SetTxnLineId(const std::string& v) { txnLineId_ = v; }
  // References: the guard first, then the name looked up (an empty one clears).
  std::string Entity() const { return entity_->FullName(); }
  void SetEntity(const std::string& name);
  std::string Account() const { return account_->FullName(); }
  void SetAccount(const std::string& name);
  std::string PaymentMethod() const { return method_->FullName(); }
  void SetPaymentMethod(const std::string& name);
  std::string Class() const { return class_->FullName(); }
  void SetClass(const std::string& name);
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& v);
  std::string CheckNumber() const { return checkNumber_; }
  void SetCheckNumber(const std::string& v);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency v);
  // The amount as display text ("#,##0.00"), empty for 0; set from any numeric text (empty is
  // 0), with no guard and no amount-change event. Other text raises 0x80040404.
  std::string AmountAsString() const;
  void SetAmountAsString(const std::string& value);
  // The type of the deposited transaction as the reply gives it; never written.
  std::int32_t TxnType() const { return txnType_; }
  void SetTxnType(std::int32_t v) { txnType_ = v; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  // Reads a `DepositLineRet` element; the line is Clean afterwards.
  void FromDom(const xml::Node& node);

  // ---- library-internal ----
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  void WriteAdd(xmlBldr& b) const;
  bool Validate();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DepositLine"; }

 private:
  void Guard() const;
  void SetRef(com::ComPtr<qcListObjectRef>& held, const std::string& name, std::int32_t error, const char* text);
  com::Variant FromDomMember(com::Variant& obj);
  std::string txnId_, txnLineId_, memo_, checkNumber_;
  std::int32_t txnType_ = 0;
  com::Variant userData_;
  com::ComPtr<qcListObjectRef> entity_, account_, method_, class_;
  com::Currency amount_{};
  std::int32_t state_ = qoObjectStateNew;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<qcErrors> errors_;
};

class DepositLines : public com::Object {
 public:
  std::int32_t ObjectState() const { return state_; }
  // A payment line (`TxnId`) or a new one; the setters' checks apply.
  com::ComPtr<DepositLine> Add(const std::string& TxnId = {}, const std::string& TxnLineId = {},
                               const std::string& Account = {}, com::Currency Amount = {},
                               const std::string& CheckNumber = {}, const std::string& Class = {},
                               const std::string& Entity = {}, const std::string& Memo = {},
                               const std::string& PaymentMethod = {}, std::int16_t Before = 0);
  com::ComPtr<DepositLine> Item(const com::Variant& vntIndexKey) const;
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  // The collection's own errors: no operation adds to them.
  com::ComPtr<qcErrors> Errors();
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  void Clear() { lines_.clear(); }
  void Remove(const com::Variant& vntIndexKey);
  com::Currency Total() const;

  // ---- library-internal ----
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  void AddFromDom(const xml::Node& node);
  void XMLInsert(xmlBldr& b) const;
  const std::vector<com::ComPtr<DepositLine>>& Lines() const { return lines_; }
  // Drops lines from the end until `count` remain, as `Remove` of each would: a collection
  // read from a reply refuses (0x800403EA). No amount event; answers whether any went.
  bool DropFromEnd(std::size_t count);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DepositLines"; }

 private:
  com::ComPtr<DepositLine> AddMember(std::optional<std::string> id, std::optional<std::string> line,
                                     std::optional<std::string> account, std::optional<com::Currency> amount,
                                     std::optional<std::string> check, std::optional<std::string> klass,
                                     std::optional<std::string> entity, std::optional<std::string> memo,
                                     std::optional<std::string> method, std::optional<std::int16_t> before);
  // `Add` and `Remove` change only a collection that is still New.
  void RequireNew() const;
  std::vector<com::ComPtr<DepositLine>> lines_;
  com::ComPtr<qcErrors> errors_;
  std::int32_t state_ = qoObjectStateNew;
  com::ComPtr<qcEventSink> sink_;
};

class Deposit : public qcTxnObject {
 public:
  Deposit();
  ~Deposit() override;
  const TxnTraits& Traits() const override { return kDepositTraits; }

  com::Date TimeCreated() const { return TimeCreatedValue(); }
  com::Date TimeModified() const { return TimeModifiedValue(); }
  std::int32_t TxnState() const { return 0; }
  std::string CollectionKey() const override { return TxnId(); }
  std::string DepositToAccount() const { return depositTo_->FullName(); }
  void SetDepositToAccount(const std::string& name);
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& v);
  com::Currency Total() const { return total_; }
  std::string CashBackAccount() const { return cashBackAccount_->FullName(); }
  void SetCashBackAccount(const std::string& name);
  std::string CashBackMemo() const { return cashBackMemo_; }
  void SetCashBackMemo(const std::string& v);
  com::Currency CashBackTotal() const { return cashBackTotal_; }
  void SetCashBackTotal(com::Currency v) { cashBackTotal_ = v; }
  com::ComPtr<tandrel::DepositLines> DepositLines() const { return lines_; }
  bool Validate() override;

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  bool CanWriteModify() const override { return false; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Deposit"; }

 protected:
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  class Relay;
  void SetAccountRef(qcListObjectRef& held, const std::string& name);
  std::string memo_, cashBackMemo_;
  com::Currency total_{}, cashBackTotal_{};
  com::ComPtr<qcListObjectRef> depositTo_, cashBackAccount_;
  com::ComPtr<tandrel::DepositLines> lines_;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<Relay> relay_;
  std::uint32_t cookie_ = 0;
};

class Deposits : public TxnCollection<Deposit> {
 public:
  // The single-name queries answer 0; `Count` tells how many they read.
  bool SingleNameQueriesAnswerZero() const override { return true; }
  // With the error mode on, a commit that sends nothing raises the status the collection's
  // last reply left in its builder.
  bool CommitRaisesRecordedStatus() const override { return true; }
  // A commit whose message cannot be sent raises that failure whatever the error mode; the
  // members stay as they were, with nothing recorded against them.
  bool CommitTransportRaises() const override { return true; }
  Deposits() : TxnCollection<Deposit>(kDepositTraits) {}
  // A new deposit on the master, under a pending key; into the company's default bank account
  // when none is named.
  com::ComPtr<Deposit> Add(const std::string& DepositToAccount = {}, const std::string& Memo = {},
                           com::Date TxnDate = {}, const std::string& CashBackAccount = {},
                           const std::string& CashBackMemo = {}, com::Currency CashBackTotal = {});
  // The deposits of those TxnIDs in one query; `GetMultiple` by automation returns Empty.
  void GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems = true, const std::string& sMDBPath = {});
  const com::DispatchTable& Table() const override;

 protected:
  // A look-up by TxnID that finds no deposit raises; it adds nothing.
  bool TxnIdLookupNeedsARecord() const override { return true; }

 private:
  com::Variant GetMultipleMember(const com::Variant& ids, std::optional<bool> lines, std::optional<std::string> path);
  com::ComPtr<Deposit> AddMember(std::optional<std::string> account, std::optional<std::string> memo,
                                 std::optional<com::Date> date, std::optional<std::string> cashAccount,
                                 std::optional<std::string> cashMemo, std::optional<com::Currency> cashTotal);
};

}  // namespace tandrel
