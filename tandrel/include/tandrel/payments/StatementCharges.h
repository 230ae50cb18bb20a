// `StatementCharge` and `StatementCharges`: one item charged to a customer's account. Its
// amount follows its rate and quantity (an amount set gives the rate back); a saved charge takes
// a change from qbXML 2.1 and goes back as a modify.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

inline constexpr TxnTraits kChargeTraits{.kind = "Charge",
                                         .guardSource = "Charge",
                                         .objectType = 48,
                                         .voidType = nullptr,
                                         .keyed = false,
                                         .lineQueries = true,
                                         .cutStatusMessage = false,
                                         .notMemberField = "Charge",
                                         .positionsAsKeys = true,
                                         .entityFilter = "EntityFilter",
                                         .masterCheckFirst = true};

class StatementCharge : public qcTxnObject {
 public:
  StatementCharge();
  const TxnTraits& Traits() const override { return kChargeTraits; }

  std::string CollectionKey() const override { return StoredKey(); }
  com::Date TimeCreated() const { return TimeCreatedValue(); }
  com::Date TimeModified() const { return TimeModifiedValue(); }
  bool IsPaid() const { return isPaid_; }
  void SetIsPaid(bool v);
  std::string Customer() const { return customer_->FullName(); }
  void SetCustomer(const std::string& name);
  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& v);
  // An item of the service, inventory, non-inventory or other-charge kinds (0x800407D1,
  // 0x800407D2): its price and description come with it.
  std::string Item() const { return item_->FullName(); }
  void SetItem(const std::string& name);
  com::Currency Quantity() const { return quantity_; }
  void SetQuantity(com::Currency v);
  com::Currency Rate() const { return rate_; }
  void SetRate(com::Currency v);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency v);
  com::Currency BalanceRemaining() const { return balance_; }
  void SetBalanceRemaining(com::Currency v) { balance_ = v; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; }
  std::string ARAccount() const { return arAccount_->FullName(); }
  void SetARAccount(const std::string& name);
  std::string Class() const { return class_->FullName(); }
  void SetClass(const std::string& name);
  com::Date BilledDate() const { return billedDate_; }
  void SetBilledDate(com::Date d) { billedDate_ = d; }
  com::Date DueDate() const { return dueDate_; }
  void SetDueDate(com::Date d) { dueDate_ = d; }
  std::string OverrideItemAccount() const { return override_->FullName(); }
  void SetOverrideItemAccount(const std::string& name);
  bool Validate() override;
  void SetTxnDateGuarded(com::Date d);
  // A charge's application fields name no owner.
  bool ApplicationFieldsNameTheOwner() const override { return false; }
  // A saved charge's date takes a change like its other guarded fields (`Guard`).
  bool DateIsNewOnly() const override { return false; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Charge"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  void Guard();
  void ComputeAmount();
  void WriteBody(xmlBldr& b) const;

  std::string refNumber_, description_;
  bool refNumberGiven_ = false, isPaid_ = false;
  com::Currency quantity_{}, rate_{}, amount_{}, balance_{};
  com::Date billedDate_{}, dueDate_{};
  com::ComPtr<qcListObjectRef> customer_, item_, arAccount_, class_, override_;
};

class StatementCharges : public TxnCollection<StatementCharge> {
 public:
  // With the error mode on, a commit that sends nothing raises the status the collection's
  // last reply left in its builder.
  bool CommitRaisesRecordedStatus() const override { return true; }
  // A commit whose message cannot be sent raises that failure whatever the error mode; the
  // members stay as they were, with nothing recorded against them.
  bool CommitTransportRaises() const override { return true; }
  StatementCharges() : TxnCollection<StatementCharge>(kChargeTraits) {}
  // A new charge on the master, each argument written when given.
  com::ComPtr<StatementCharge> Add(const std::string& ARAccount = {}, const std::string& Customer = {},
                                   const std::string& RefNumber = {}, const std::string& Item = {},
                                   const std::string& Description = {}, com::Currency Rate = {},
                                   com::Currency Amount = {}, double Quantity = 0, com::Date TxnDate = {},
                                   com::Date BilledDate = {}, com::Date DueDate = {},
                                   com::Currency BalanceRemaining = {}, const std::string& Class = {});
  bool IncludeLinkedTxns() const { return includeLinkedTxns_; }
  // From qbXML 3.0 (0x800403ED below it, the flag kept).
  void SetIncludeLinkedTxns(bool value);
  // The queries that ask for linked transactions when the flag is on; the date and list
  // queries never do. A charge has no lines, so none takes `IncludeLineItems`.
  std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  void GetMultiple(const std::vector<std::string>& TxnIds, const std::string& sMDBPath = {});
  com::ComPtr<StatementCharge> GetByTxnID(const std::string& TxnId, const std::string& sMDBPath = {});
  // Both return 0; `Count` tells how many were read.
  std::int32_t GetBySingleEntity(const std::string& Entity, bool WithChildren, const std::string& sMDBPath = {});
  std::int32_t GetBySingleAccount(const std::string& Account, bool WithChildren, const std::string& sMDBPath = {});
  const com::DispatchTable& Table() const override;

 protected:
  void WriteQueryOptions(xmlBldr& b) override;
  // A charge's commit saves no data extensions.
  SavedAfterCommit ExtensionsSavedAfterCommit() const override { return SavedAfterCommit::Never; }
  // A charge fetched by its TxnID is held under it; the other queries hold theirs by position.
  bool KeysTxnIdLookups() const override { return true; }

 private:
  // Marks the query being written as one that takes the linked option.
  class LinkedQuery;
  // The queries by automation, with the charges' own parameters.
  std::int32_t GetByDateMacroOfCharges(std::int32_t macro, std::optional<std::int32_t> max,
                                       std::optional<std::string> path);
  std::int32_t GetByDateSpanOfCharges(com::Date from, com::Date to, std::optional<bool> modified,
                                      std::optional<std::int32_t> max, std::optional<std::string> path);
  std::int32_t GetByEntityOfCharges(const com::Variant& list, bool children, std::optional<std::int32_t> max,
                                    std::optional<std::string> path);
  std::int32_t GetByAccountOfCharges(const com::Variant& list, bool children, std::optional<std::int32_t> max,
                                     std::optional<std::string> path);
  std::int32_t GetAllOfCharges(std::optional<std::int32_t> max, std::optional<std::string> path);
  com::Variant GetMultipleOfCharges(const com::Variant& ids, std::optional<std::string> path);
  com::ComPtr<StatementCharge> GetByTxnIDOfCharges(const std::string& id, std::optional<std::string> path);
  std::int32_t GetBySingleEntityOfCharges(const std::string& entity, bool children, std::optional<std::string> path);
  std::int32_t GetBySingleAccountOfCharges(const std::string& account, bool children,
                                           std::optional<std::string> path);

  com::ComPtr<StatementCharge> AddMember(std::optional<std::string> account, std::optional<std::string> customer,
                                         std::optional<std::string> ref, std::optional<std::string> item,
                                         std::optional<std::string> description, std::optional<com::Currency> rate,
                                         std::optional<com::Currency> amount, std::optional<double> quantity,
                                         std::optional<com::Date> date, std::optional<com::Date> billed,
                                         std::optional<com::Date> due, std::optional<com::Currency> balance,
                                         std::optional<std::string> klass);

  bool includeLinkedTxns_ = false;
  bool linkedQuery_ = false;
};

}  // namespace tandrel
