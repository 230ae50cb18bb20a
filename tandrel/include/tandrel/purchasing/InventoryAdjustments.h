// Inventory adjustments: the element (an account, date, number, customer, class and memo, a
// row of the transaction engine that is added and never modified), its lines (one stock item
// each, sent as a quantity or a value adjustment) and the collection.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/base/DescribedTxnList.h"
#include "tandrel/base/TxnDescriptor.h"
#include "tandrel/qcErrors.h"

namespace tandrel {

// An item's stock as its line took it: its quantity on hand and average cost.
struct StockFigures {
  double quantityOnHand = 0;
  float averageCost = 0;
};

class invAdjLine : public com::Object {
 public:
  invAdjLine();
  ~invAdjLine() override;

  com::ComPtr<qcErrors> Errors();
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  std::string TxnLineId() const { return txnLineId_; }
  std::string Item() const { return item_->FullName(); }
  // An inventory part or assembly of that name, asked of the package on every call (0x800407D1,
  // 0x800407D2); New lines only. The line keeps the item's stock figures as they are now.
  void SetItem(const std::string& name);
  float QuantityDifference() const { return quantityDifference_; }
  void SetQuantityDifference(float v) { quantityDifference_ = v; }
  com::Currency ValueDifference() const { return valueDifference_; }
  void SetValueDifference(com::Currency v) { valueDifference_ = v; }
  std::int32_t ObjectState() const { return state_; }

  // ---- library-internal ----
  std::string LineKey() const { return lineKey_; }
  void SetLineKey(const std::string& key) { lineKey_ = key; }
  void FromDom(const xml::Node& node);
  // A quantity adjustment unless the value changes by other than the quantity at the average
  // cost, on the figures the line took with its item.
  void XMLInsert(xmlBldr& b) const;
  bool Validate();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "InventoryAdjustmentLine"; }

 private:
  com::Variant FromDomMember(const com::Variant& node);

  std::string txnLineId_, lineKey_;
  com::ComPtr<qcListObjectRef> item_;
  float quantityDifference_ = 0;
  com::Currency valueDifference_{};
  StockFigures stock_;
  std::int32_t state_ = qoObjectStateNew;
  com::Variant userData_;
  com::ComPtr<qcErrors> errors_;
};

class invAdjLines : public com::Object {
 public:
  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  // New collections only (0x800403EA).
  com::ComPtr<invAdjLine> Add(const std::string& Item = {}, float QuantityDifference = 0,
                              com::Currency ValueDifference = {});
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<invAdjLine> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Clear() { lines_.clear(); }
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void AddFromDom(const xml::Node& node);
  const std::vector<com::ComPtr<invAdjLine>>& Lines() const { return lines_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "invAdjLines"; }

 private:
  void Guard() const;
  std::size_t Position(const com::Variant& key) const;
  com::ComPtr<invAdjLine> AddMember(std::optional<std::string> item, std::optional<float> quantity,
                                    std::optional<com::Currency> value) {
    return Add(item.value_or(""), quantity.value_or(0), value.value_or(com::Currency{}));
  }

  std::vector<com::ComPtr<invAdjLine>> lines_;
  std::int32_t state_ = qoObjectStateNew;
  com::ComPtr<qcErrors> errors_;
};

class InventoryAdjustment : public DescribedTxn {
 public:
  InventoryAdjustment();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "InventoryAdjustment"; }

  com::ComPtr<invAdjLines> Lines() const { return lines_; }
  // Any account the company holds (0x800407E3, the empty name too); New only.
  void SetAccount(const std::string& name);
  // A customer the company holds (0x800407E2); an empty name changes nothing.
  void SetCustomer(const std::string& name);
  // A class the company holds (0x800407DD); an empty name clears it.
  void SetClass(const std::string& name);
  void SetTxnNumberValue(std::int32_t n) { SetTxnNumber(n); }
  // Empties its own errors first; an adjustment needs a line.
  bool Validate() override;

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

 protected:
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  com::ComPtr<invAdjLines> lines_;
};

class InventoryAdjustments : public DescribedTxnList {
 public:
  // The single-name queries answer 0; `Count` tells how many they read.
  bool SingleNameQueriesAnswerZero() const override { return true; }
  // One read by its TxnID is held under that id; the other queries hold theirs without keys.
  bool KeysTxnIdLookups() const override { return true; }
  InventoryAdjustments();
  // Master only; the setters in order (the account first, so an empty one raises 0x800407E3).
  com::ComPtr<InventoryAdjustment> Add(const std::string& Account = {}, const std::string& Class = {},
                                       const std::string& Customer = {}, const std::string& Memo = {},
                                       const std::string& RefNumber = {}, com::Date TxnDate = {},
                                       std::optional<std::int32_t> TxnNumber = std::nullopt);
  com::ComPtr<InventoryAdjustment> Item(const com::Variant& vntIndexKey) const {
    return com::ComPtr<InventoryAdjustment>(static_cast<InventoryAdjustment*>(qcTxnList::Item(vntIndexKey).get()));
  }
  // The items of every New adjustment's lines are read in one message first, so each line is
  // sent on its item's figures as they stand.

  const com::DispatchTable& Table() const override;

 protected:
  com::ComPtr<qcTxnObject> NewElement() const override { return com::MakeObject<InventoryAdjustment>(); }
  // A member committed alone that fails its check is named "0".
  bool MemberFailureNamedZero() const override { return true; }
  // The commit leaves the adjustments' data extensions to the caller.
  SavedAfterCommit ExtensionsSavedAfterCommit() const override { return SavedAfterCommit::Never; }
  // In the error mode a commit that sends nothing still raises the status of the collection's
  // last reply.
  bool CommitRaisesRecordedStatus() const override { return true; }

 private:
  com::ComPtr<InventoryAdjustment> AddMember(std::optional<std::string> account, std::optional<std::string> klass,
                                             std::optional<std::string> customer, std::optional<std::string> memo,
                                             std::optional<std::string> ref, std::optional<com::Date> date,
                                             const com::Variant& number);
  // By name the adjustments' queries take `MaxReturned` before `IncludeLineItems`.
  std::int32_t GetByDateMacroInOrder(std::int32_t macro, std::optional<std::int32_t> max, std::optional<bool> lines,
                                     std::optional<std::string> path);
  std::int32_t GetByDateSpanInOrder(com::Date from, com::Date to, std::optional<bool> modified,
                                    std::optional<std::int32_t> max, std::optional<bool> lines,
                                    std::optional<std::string> path);
  std::int32_t GetByEntityInOrder(const com::Variant& list, std::optional<bool> children, std::optional<std::int32_t> max,
                                  std::optional<bool> lines, std::optional<std::string> path);
  std::int32_t GetByAccountInOrder(const com::Variant& list, std::optional<bool> children,
                                   std::optional<std::int32_t> max, std::optional<bool> lines,
                                   std::optional<std::string> path);
  std::int32_t GetAllInOrder(std::optional<std::int32_t> max, std::optional<bool> lines, std::optional<std::string> path);
};

}  // namespace tandrel
