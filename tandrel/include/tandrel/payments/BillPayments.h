// Bill payments, by check or by card: the payee, the payables account, the paying account, the
// date, number, memo and applied-to lines; and the collection that hides the two kinds, every
// query asking for checks and then card payments and each payment carrying its kind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/PublicConstants.h"
#include "tandrel/base/txnAppliedTo.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

class BillPayment : public qcTxnObject {
 public:
  BillPayment();
  const TxnTraits& Traits() const override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BillPayment"; }

  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& v);  // New only
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& v);  // New only
  // Any name of the company's entities (0x800407DA); an empty name changes nothing.
  std::string Payee() const { return payee_->FullName(); }
  void SetPayee(const std::string& name);
  // Accounts the company holds (0x800407E3); an empty name changes nothing.
  std::string APAccount() const { return apAccount_->FullName(); }
  void SetAPAccount(const std::string& name);
  std::string BankAccount() const { return bankAccount_->FullName(); }
  std::string BankAccountListID() const { return bankAccount_->ListID(); }
  void SetBankAccount(const std::string& name);
  std::string CreditCardAccount() const { return cardAccount_->FullName(); }
  void SetCreditCardAccount(const std::string& name);
  // 1 check, 2 card (0x80040A8C otherwise), in any state; 0 until set, which is sent as a card.
  std::int32_t PaymentMethod() const { return method_; }
  void SetPaymentMethod(std::int32_t method);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency v) { amount_ = v; }
  bool IsToBePrinted() const { return toBePrinted_; }
  void SetIsToBePrinted(bool v) { toBePrinted_ = v; }
  com::ComPtr<txnAppliedTos> AppliedToTxns() const { return lines_; }
  std::int32_t TxnState() const { return 0; }
  // Empties its own errors; a payment has no checks of its own.
  bool Validate() override;
  // Never modified: a changed payment fails its commit alone.
  bool CanWriteModify() const override { return false; }
  std::string CollectionKey() const override { return StoredKey(); }
  // A payment a list query reads is held without a key (only GetByTxnID keys one, by its id).
  std::string LoadedKey() const override { return {}; }
  // A payment's application fields carry no owner: the collection never saves them.
  bool ApplicationFieldsNameTheOwner() const override { return false; }

  std::string RequestStem() const override;
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;

 protected:
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  // Resolves `name` in `list`: found, it replaces the held reference; an unknown name raises.
  void SetRef(com::ComPtr<qcListObjectRef>& held, std::int32_t list, const std::string& name, std::int32_t error,
              const char* text);
  // A new, empty collection of applied-to lines, wired to the payment's relay.
  void NewLines();

  std::string refNumber_, memo_;
  std::int32_t method_ = 0;
  com::Currency amount_{};
  bool toBePrinted_ = false;
  com::ComPtr<qcListObjectRef> payee_, apAccount_, bankAccount_, cardAccount_;
  com::ComPtr<txnAppliedTos> lines_;
  com::ComPtr<qcEventSink> sink_;
};

class BillPayments : public TxnCollection<BillPayment> {
 public:
  // The single-name queries answer 0; `Count` tells how many they read.
  bool SingleNameQueriesAnswerZero() const override { return true; }
  // A changed payment ends the commit before anything is sent: the package has no modify
  // request for either kind.
  const char* ModifyRefusal() const override { return "Modify not supported"; }
  // With the error mode on, a commit that sends nothing raises the status the collection's
  // last reply left in its builder.
  bool CommitRaisesRecordedStatus() const override { return true; }
  // A commit whose message cannot be sent raises that failure whatever the error mode; the
  // members stay as they were, with nothing recorded against them.
  bool CommitTransportRaises() const override { return true; }
  BillPayments();
  // A new payment on the master: the setters in order, the date and method only when given.
  com::ComPtr<BillPayment> Add(const std::string& Payee = {}, com::Currency Amount = {}, com::Date TxnDate = {},
                               const std::string& APAccount = {}, const std::string& BankAccount = {},
                               const std::string& CreditCardAccount = {}, bool IsToBePrinted = false,
                               const std::string& Memo = {}, std::int32_t PaymentMethod = 0,
                               const std::string& RefNumber = {});
  // Each query asks for checks, then card payments; the count of both. Given `sMDBPath`, the
  // answers go to that export database instead and the collection is left as it was.
  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate = false,
                             bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                             const std::string& sMDBPath = {});
  // An empty list raises 0x800403FB, more than one name with children 0x80040640; nothing is sent.
  std::int32_t GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren = false,
                           bool IncludeLineItems = true, std::int32_t PaidStatus = 1, const std::string& sMDBPath = {});
  std::int32_t GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren = false,
                            bool IncludeLineItems = true, std::int32_t PaidStatus = 1, const std::string& sMDBPath = {});
  std::int32_t GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                              bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                              const std::string& sMDBPath = {});
  std::int32_t GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType, bool IncludeLineItems = true,
                                   std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                                   const std::string& sMDBPath = {});
  std::int32_t GetAll(bool IncludeLineItems = true, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  // One name, with its children or not; both answer 0 (`Count` tells how many were read).
  std::int32_t GetBySingleEntity(const std::string& Entity, bool WithChildren, bool IncludeLineItems = true,
                                 const std::string& sMDBPath = {});
  std::int32_t GetBySingleAccount(const std::string& Account, bool WithChildren, bool IncludeLineItems = true,
                                  const std::string& sMDBPath = {});
  // A held payment without a query; else a check of that id, else a card payment; null when
  // neither (refusals recorded). Given `sMDBPath`, both kinds are asked and exported: null.
  com::ComPtr<BillPayment> GetByTxnID(const std::string& TxnId, bool IncludeLineItems = true,
                                      const std::string& sMDBPath = {});
  // Of the payment's own kind, found first as `GetByTxnID` finds it.
  std::int32_t Delete(const std::string& TxnId, bool bRemove = true);
  // Appends the payment under its collection key, or without one when that is empty; a key
  // already held raises 457 and adds nothing. The new count.
  std::int32_t AddObject(const com::ComPtr<BillPayment>& payment) { return AddHeld(payment, payment->CollectionKey()); }

  const com::DispatchTable& Table() const override;

 private:
  using Writer = std::function<void(xmlBldr&)>;
  // One query per kind, checks first, the check pass replacing the store and the card pass
  // adding to it; `linesFirst` writes `IncludeLineItems` before the paid status is checked.
  std::int32_t BothKinds(const Writer& write, bool lines, std::int32_t paid, const std::string& path,
                         bool linesFirst = false);
  void LoadKind(const xml::Node& response, std::int32_t kind);
  std::int32_t NameListQuery(const char* filter, const char* field, const std::vector<std::string>& names,
                             bool withChildren, bool lines, std::int32_t paid, const std::string& path);
  // Dispatch forms.
  using OptBool = std::optional<bool>;
  using OptInt = std::optional<std::int32_t>;
  std::int32_t GetByDateMacroMember(std::int32_t macro, OptBool lines, OptInt max, std::optional<std::string> path) {
    return GetByDateMacro(macro, lines.value_or(true), max.value_or(0), path.value_or(""));
  }
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, OptBool modified, OptBool lines, OptInt max,
                                   OptInt paid, std::optional<std::string> path) {
    return GetByDateSpan(from, to, modified.value_or(false), lines.value_or(true), max.value_or(0), paid.value_or(1),
                         path.value_or(""));
  }
  std::int32_t GetByEntityMember(const com::Variant& list, bool children, OptBool lines, OptInt, OptInt paid,
                                 std::optional<std::string>);
  std::int32_t GetByAccountMember(const com::Variant& list, bool children, OptBool lines, OptInt, OptInt paid,
                                  std::optional<std::string>);
  std::int32_t GetByRefNumberMember(const std::string& from, const std::string& to, OptBool lines, OptInt max,
                                    OptInt paid, std::optional<std::string> path) {
    return GetByRefNumber(from, to, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
  }
  std::int32_t GetByRefNumberMatchMember(const std::string& match, std::int32_t type, OptBool lines, OptInt max,
                                         OptInt paid, std::optional<std::string> path) {
    return GetByRefNumberMatch(match, type, lines.value_or(true), max.value_or(0), paid.value_or(1),
                               path.value_or(""));
  }
  std::int32_t GetAllMember(OptBool lines, OptInt max, std::optional<std::string> path) {
    return GetAll(lines.value_or(true), max.value_or(0), path.value_or(""));
  }
  std::int32_t GetBySingleEntityMember(const std::string& entity, bool children, OptBool lines,
                                       std::optional<std::string> path) {
    return GetBySingleEntity(entity, children, lines.value_or(true), path.value_or(""));
  }
  std::int32_t GetBySingleAccountMember(const std::string& account, bool children, OptBool lines,
                                        std::optional<std::string> path) {
    return GetBySingleAccount(account, children, lines.value_or(true), path.value_or(""));
  }
  com::ComPtr<BillPayment> GetByTxnIDMember(const std::string& id, OptBool lines, std::optional<std::string> path) {
    return GetByTxnID(id, lines.value_or(true), path.value_or(""));
  }
  std::int32_t DeleteMember(const std::string& id, OptBool remove) { return Delete(id, remove.value_or(true)); }
  com::ComPtr<BillPayment> AddMember(std::optional<std::string> payee, std::optional<com::Currency> amount,
                                     std::optional<com::Date> date, std::optional<std::string> ap,
                                     std::optional<std::string> bank, std::optional<std::string> card,
                                     std::optional<bool> print, std::optional<std::string> memo,
                                     std::optional<std::int32_t> method, std::optional<std::string> ref);
};

}  // namespace tandrel
