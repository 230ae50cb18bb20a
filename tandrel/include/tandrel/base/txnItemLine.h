// `txnItemLine`, one item line of a sales or purchase transaction, and `txnItemLines`, the
// lines of one transaction (or the member lines of a group line). The owner's object type,
// handed down by the collection, decides which properties a line takes, what an item copies
// into it and which qbXML form it writes. Quantities, cost and markup are singles; the line's
// arithmetic forms its products in double from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/object.h"
#include "com/variant.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/PublicConstants.h"
#include "tandrel/base/Prefetch.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class qcItem;
class txnItemLines;

// Whether the session's company names a default item sales tax in its preferences.
bool DefaultItemSalesTaxSet();
class xmlBldr;
struct SessionState;
// The tags of an owner's line form and the session, which every line of one request shares.
struct ItemLineForm;

// The object types of the transactions that own item lines.
enum qoTxnOwnerType : std::int32_t {
  qoOwnerBill = 23,
  qoOwnerCheck = 27,
  qoOwnerPurchaseOrder = 29,
  qoOwnerVendorCredit = 32,
  qoOwnerCreditCardCharge = 33,
  qoOwnerCreditCardCredit = 34,
  qoOwnerInvoice = 36,
  qoOwnerSalesReceipt = 38,
  qoOwnerCreditMemo = 39,
  qoOwnerEstimate = 40,
  qoOwnerSalesOrder = 52,
  qoOwnerItemReceipt = 59,
};

// True for the purchase-side owners; 0x800403EB for a type that owns no item lines.
bool IsPurchaseOwner(std::int32_t ownerType, const char* source);

class txnItemLine : public com::Object {
 public:
  txnItemLine();
  ~txnItemLine() override;

  std::string TaxCode() const { return taxCode_.FullName(); }
  void SetTaxCode(const std::string& name);
  com::ComPtr<DataExtensions> CustomFields();
  const std::string& LinkedTxnId() const { return linkedTxnId_; }
  void SetLinkedTxnId(const std::string& value);
  std::string LinkedTxnLineId() const { return linkedTxnLineId_; }
  void SetLinkedTxnLineId(const std::string& value);
  std::string Other1() const { return other1_; }
  void SetOther1(const std::string& value);
  std::string Other2() const { return other2_; }
  void SetOther2(const std::string& value);
  std::int32_t BillableStatus() const;
  void SetBillableStatus(std::int32_t value);
  std::string TxnLineId() const { return txnLineId_; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  std::int32_t ObjectState() const { return state_; }
  // The item the line names, or null when it names none the lists or the package know.
  com::ComPtr<qcItem> ItemObject() const;
  com::ComPtr<qcErrors> Errors();
  bool IsGroup() const { return isGroup_; }
  bool CostIsPercent() const { return costIsPercent_; }
  void SetCostIsPercent(bool value);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency value);
  std::string Description() const { return description_; }
  void SetDescription(const std::string& value);
  float Quantity() const { return quantity_; }
  void SetQuantity(float value);
  float Cost() const { return cost_; }
  void SetCost(float value);
  std::string Class() const { return class_ ? class_->FullName() : std::string(); }
  void SetClass(const std::string& name);
  std::string Customer() const { return customer_ ? customer_->FullName() : std::string(); }
  void SetCustomer(const std::string& name);
  const std::string& Item() const { return item_.FullName(); }
  // Looks the item up, copies its side's price and description, expands a group.
  void SetItem(const std::string& name);
  com::Date ServiceDate() const { return serviceDate_; }
  void SetServiceDate(com::Date value);
  float ReceivedQuantity() const { return receivedQuantity_; }
  std::string SalesTaxCode() const { return salesTaxCode_->FullName(); }
  void SetSalesTaxCode(const std::string& name);
  bool MarkupIsPercent() const { return markupIsPercent_; }
  void SetMarkupIsPercent(bool value);
  float Markup() const { return markup_; }
  void SetMarkup(float value);
  bool PrintItemsInGroup() const { return printItemsInGroup_; }
  com::ComPtr<txnItemLines> GroupLines() const {
    Members();
    return groupLines_;
  }
  bool IsTaxable() const { return isTaxable_; }
  com::Currency Invoiced() const { return invoiced_; }
  void SetInvoiced(com::Currency value);
  // Typed as currency in the interface: -1 when closed, else 0.
  com::Currency IsManuallyClosed() const;
  void SetIsManuallyClosed(com::Currency value);
  // False for a group line itself; true for a member of a group.
  bool IsGroupMemberLine() const;
  bool FieldCanBeUpdated(std::int32_t iFld) const;
  std::string FieldDisplayString(std::int32_t iFld) const;
  // `sData` loses its trailing "%" for the cost field. False when the text is what is shown.
  bool FieldUpdate(std::int32_t iFld, std::string& sData);
  // A line has no query of its own; the owner reads its lines again.
  void Refresh() {}
  std::string OverrideAccount() const { return overrideAccount_ ? overrideAccount_->FullName() : std::string(); }
  void SetOverrideAccount(const std::string& name);
  // `InsuficientQuantity(InventoryItem)` goes to the sinks advised here.
  com::ConnectionPoint& Events() { return events_; }

  // ---- library-internal ----
  // Asks for the memory validation and the writers read, ahead of the walk reaching the line.
  void Prefetch() const { PrefetchBytes(this, kHotBytes); }
  std::int32_t OwnerType() const { return ownerType_; }
  void SetOwnerType(std::int32_t type);
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  // The custom fields as held (null until first used), and taking another reading's.
  com::ComPtr<DataExtensions> HeldCustomFields() const { return customFields_; }
  void AdoptCustomFields(const com::ComPtr<DataExtensions>& fields) { customFields_ = fields; }
  void SetIsGroup(bool value);
  // The amount alone: no guard, no recomputation, no event.
  void StoreAmount(com::Currency value) { amount_ = value; }
  void ScaleQuantity(float groupQuantity) {
    quantity_ = static_cast<float>(static_cast<double>(baseQuantity_) * groupQuantity);
  }
  float BaseQuantity() const { return baseQuantity_; }
  void SetBaseQuantity(float value) { baseQuantity_ = value; }
  void SetExpandingGroup(bool value) { expandingGroup_ = value; }
  bool QuantityIsSet() const { return quantityIsSet_; }
  // The owner's customer sales tax code (shared, so a later change of its name is seen).
  void SetCustomer(const com::ComPtr<qcListObjectRef>& ref);
  void FromDom(const xml::Node& node);
  void XMLInsert(xmlBldr& b, bool isRet, bool isMod);
  // The same with the form looked up once for all the lines of a request (`form` of this
  // line's owner type).
  void XMLInsert(xmlBldr& b, bool isRet, bool isMod, const ItemLineForm& form);
  // Empties `Errors`; an amount needs an item or an override account.
  bool Validate();
  bool IsPurchase() const { return IsPurchaseOwner(ownerType_, "txnItemLine"); }
  void ComputeAmount();
  // The sales tax code the item and the customer's code choose (US editions).
  void DeriveSalesTaxCode();
  // Asks the owner whether a tax item may go on a line; true without a relay.
  bool ConfirmTaxItem(const std::string& name);
  // On a sales line, too little stock of an inventory item raises both stock events.
  void CheckInventory();
  // The item's type, or 99 with none.
  std::int32_t ItemTypeOrNone() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnItemLine"; }

 private:
  class Mute;
  bool FieldUpdateMember(std::int32_t iFld, com::Variant& sData) {
    std::string text = sData.ToString();
    const bool changed = FieldUpdate(iFld, text);
    sData = com::Variant(text);
    return changed;
  }
  void MarkModified(bool strict);
  // The line's sales tax code reference, never the owner's shared one.
  qcListObjectRef& OwnSalesTaxCode();
  // The group's member lines, made on first use.
  txnItemLines& Members() const;
  void RequireOwnerType(std::initializer_list<std::int32_t> owners) const;
  [[noreturn]] void Fail(std::int32_t number, const std::string& description) const;
  void RaiseAmountChange();
  void CopyFromItem(qcItem& item, const qcListObjectRef& ref);
  void ExpandGroup(qcItem& group, const qcListObjectRef& ref);
  // A group line's modify names the group and its quantity only (no description or date).
  void WriteItemForm(xmlBldr& b, bool isRet, bool isMod, bool group, std::int32_t type);
  void WritePurchaseOrderForm(xmlBldr& b, bool isRet, bool isMod, bool group, const SessionState& session);
  void WriteSalesForm(xmlBldr& b, bool isRet, bool group, std::int32_t type);
  void WriteEstimateForm(xmlBldr& b, bool isRet, bool group, std::int32_t type);
  void WriteLink(xmlBldr& b) const;
  std::string FormatQuantity() const;

  // What validation and the writers read for every line comes first and together, the item
  // reference held in place: a commit reads ten thousand lines, and a line spread over several
  // allocations costs a cache miss for each of them. The reference comes last, so that what a
  // line's writer reads of it (the full name, and the ListID only without one) ends the span
  // and its user data and resolved item lie beyond it.
  com::Currency amount_{};
  com::ComPtr<qcErrors> errors_;
  com::ComPtr<qcListObjectRef> overrideAccount_;
  float quantity_ = 1, cost_ = 0;
  std::int32_t ownerType_ = 0, state_;
  bool quantityIsSet_ = false, costIsPercent_ = false, markupIsPercent_ = false, isTaxable_ = false;
  bool printItemsInGroup_ = false, isManuallyClosed_ = false, isGroup_ = false, expandingGroup_ = false;
  std::string description_, other1_, other2_;
  // Made when first given a name: most lines have neither, and writing a line would otherwise
  // visit two empty references.
  com::ComPtr<qcListObjectRef> class_, customer_;
  com::Date serviceDate_{};
  qcListObjectRef item_;  // held by value and never handed out
  // The bytes from the object's start through the item's full name, what `Prefetch` asks for.
  static constexpr std::size_t kHotBytes = 256;
  std::string linkedTxnId_, linkedTxnLineId_, txnLineId_;
  float markup_ = 0, receivedQuantity_ = 0, baseQuantity_ = 0;
  com::Currency invoiced_{};
  std::int32_t billableStatus_ = 0;
  qcListObjectRef taxCode_;  // held by value and never handed out
  com::ComPtr<qcListObjectRef> salesTaxCode_, customerTaxCode_;
  // A group's members, made when first needed: most lines are no group.
  mutable com::ComPtr<txnItemLines> groupLines_;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<DataExtensions> customFields_;
  com::Variant userData_;
  com::ConnectionPoint events_;
};

class txnItemLines : public com::Object {
 public:
  txnItemLines();
  ~txnItemLines() override;

  // The collection's own state, or while it is Clean, Dirty when a line is not Clean.
  std::int32_t ObjectState() const;
  com::ComPtr<qcErrors> Errors();
  // Rewrites the computed amounts (percentages, subtotals, groups, discounts, tax) on the way.
  com::Currency Total();
  com::Currency TaxableTotal() const { return lastTaxableTotal_; }
  com::ComPtr<txnItemLine> Add(const std::string& Item = {}, float Quantity = 0, const std::string& Description = {},
                               const std::string& Class = {}, const std::string& Customer = {},
                               com::Date ServiceDate = {}, std::int32_t BeforeIndex = 0);
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<txnItemLine> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Clear();
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void SetObjectState(std::int32_t) {}
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  std::int32_t OwnerType() const { return ownerType_; }
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  void SetIsGroupLines(bool value) { isGroupLines_ = value; }
  void SetExpandingGroup(bool value) { expandingGroup_ = value; }
  void SetCustomer(const com::ComPtr<qcListObjectRef>& ref);
  void AddFromDom(const xml::Node& node, bool isGroup);
  void XMLInsert(xmlBldr& b, bool isRet, bool isMod);
  // Every line's `Validate`; true when all pass.
  bool Validate();
  bool IsPurchase() const { return IsPurchaseOwner(ownerType_, "txnItemLines"); }
  const std::vector<com::ComPtr<txnItemLine>>& Lines() const { return lines_; }
  // The members' amounts (cost times quantity, a subtotal the sum above it) and their sum; the
  // taxable part is added to `taxable` and the last member's taxable amount left in `taxBase`.
  std::int64_t GroupAmounts(std::int64_t& taxable, std::int64_t& taxBase);
  // Empties the collection as a reply is read again (no guard).
  void Reset() { lines_.clear(); }
  // Takes a line another reading of the same transaction made (no guard, no event).
  void AdoptLine(const com::ComPtr<txnItemLine>& line) { lines_.push_back(line); }
  // Drops lines from the end until `count` remain, as `Remove` of each would: a saved
  // collection turns Dirty, so a modify sends the lines without them. Where the session cannot
  // modify lines (qbXML 2.0 and below) the collection keeps its state instead of raising as
  // `Remove` does: a saved transaction ending in blank lines must still pass its validation.
  // No amount event: the lines dropped are the unused ones, which carry no amount. Answers
  // whether any went.
  bool DropFromEnd(std::size_t count);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnItemLines"; }

 private:
  void MarkModified(bool strict);
  void RequireEditable() const;
  void RaiseAmountChange();
  com::ComPtr<txnItemLine> AddMember(std::optional<std::string> item, std::optional<float> quantity,
                                     std::optional<std::string> description, std::optional<std::string> klass,
                                     std::optional<std::string> customer, std::optional<com::Date> serviceDate,
                                     std::optional<std::int16_t> before) {
    return Add(item.value_or(""), quantity.value_or(0), description.value_or(""), klass.value_or(""),
               customer.value_or(""), serviceDate.value_or(com::Date{}), before.value_or(0));
  }

  std::vector<com::ComPtr<txnItemLine>> lines_;
  std::int32_t state_;
  std::int32_t ownerType_ = 0;
  bool isGroupLines_ = false, expandingGroup_ = false;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<qcListObjectRef> customerTaxCode_;
  com::ComPtr<qcErrors> errors_;
  com::Currency lastTotal_{}, lastTaxableTotal_{};
};

}  // namespace tandrel
