// The vendor-side kinds and their collections: bills, purchase orders, vendor credits and
// item receipts. Each kind is a row of `PurchaseKindOf` (its descriptor, rules and list
// rules, `src/purchasing/PurchaseKinds.cpp`) and a class that names its members; each
// collection is a `PurchaseTxns<E>` with the kind's `Add`.
#pragma once

#include <optional>

#include <array>
#include <cstdint>
#include <string>

#include "com/connection.h"
#include "tandrel/purchasing/PurchaseTxn.h"

namespace tandrel {

enum class PurchaseKindId : std::uint8_t { Bill, PurchaseOrder, VendorCredit, ItemReceipt };
const PurchaseKind& PurchaseKindOf(PurchaseKindId id);

// The source of a kind's `Warning(Code, Message)` event. Clients may connect to it; the element
// fires nothing into it (its lines' warnings stop at the element).
class WarningEvents {
 public:
  com::ConnectionPoint& Events() { return events_; }

 private:
  com::ConnectionPoint events_;
};

class Bill : public PurchaseTxn, public WarningEvents {
 public:
  Bill();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Bill"; }
};
class PurchaseOrder : public PurchaseTxn, public WarningEvents {
 public:
  PurchaseOrder();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PurchaseOrder"; }
};
class VendorCredit : public PurchaseTxn {
 public:
  VendorCredit();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "VendorCredit"; }
  // A credit read from the package goes again only when its own state changed, never for its lines.
  bool LinesChanged() const override { return false; }
};
class ItemReceipt : public PurchaseTxn {
 public:
  ItemReceipt();
  // An item receipt writes no answer form.
  std::int32_t XMLQueryRs(xmlBldr& b) override {
    (void)b;
    return 0;
  }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemReceipt"; }
};

// The values `Add` takes; each kind uses those its order names. A date of 0 is the present
// where the kind says so, and the caller's value is given back filled.
struct PurchaseAddArgs {
  std::string Vendor, Class, RefNumber, ShipToEntity, ShipMethod, VendorMessage, Memo, Terms, FOB;
  com::Date TxnDate{}, DueDate{}, ExpectedDate{};
  bool IsToBePrinted = false;
  AddressLines VendorAddress{}, ShippingAddress{};
};

class PurchaseTxnList : public DescribedTxnList {
 public:
  // The single-name queries answer 0; `Count` tells how many they read.
  bool SingleNameQueriesAnswerZero() const override { return true; }
  explicit PurchaseTxnList(PurchaseKindId id);
  PurchaseKindId KindId() const { return id_; }
  virtual com::ComPtr<qcTxnObject> AddWith(PurchaseAddArgs& args) = 0;
  // The lazy reload: an element holding nothing unsent is read again whole, as the package holds
  // it now; one holding changes not sent yet takes only the lines (and the links asked for), so
  // that the changes are not lost.
  void ReloadLines(qcTxnObject& element) override;

 protected:
  // A message that could not be sent ends the commit with the exchange's own error.
  bool CommitTransportRaises() const override { return true; }
  bool MemberFailureNamedZero() const override { return true; }
  // In the error mode a commit that sends nothing still raises what its builder's last send left.
  bool CommitRaisesRecordedStatus() const override { return true; }
  // The kind's `Add` on a new element: master only, then the setters in the kind's order.
  void FillAdded(PurchaseTxn& txn, PurchaseAddArgs& a);
  static const com::DispatchTable& Members();
  // Kind `K`'s members: `Add` with the kind's own parameters and the queries in the forms its
  // rules give, before the shared ones.
  template <PurchaseKindId K>
  static com::DispatchTable KindMembers();

 private:
  // `Add` through dispatch: the kind's parameters by position, each by reference, so a date of
  // 0 comes back to the caller holding the date the kind put in.
  com::ComPtr<qcTxnObject> AddFromDispatch(std::span<com::Variant* const> args) override;

  PurchaseKindId id_;
};

template <class E>
class PurchaseTxns : public PurchaseTxnList {
 public:
  explicit PurchaseTxns(PurchaseKindId id) : PurchaseTxnList(id) {}
  com::ComPtr<E> Item(const com::Variant& vntIndexKey) const {
    return com::ComPtr<E>(static_cast<E*>(qcTxnList::Item(vntIndexKey).get()));
  }
  com::ComPtr<E> GetByTxnID(const std::string& TxnId, bool IncludeLineItems = true, const std::string& sMDBPath = {}) {
    return com::ComPtr<E>(static_cast<E*>(qcTxnList::GetByTxnID(TxnId, IncludeLineItems, sMDBPath).get()));
  }
  com::ComPtr<E> Add(PurchaseAddArgs& args);
  com::ComPtr<E> Add() {
    PurchaseAddArgs none;
    return Add(none);
  }
  com::ComPtr<qcTxnObject> AddWith(PurchaseAddArgs& args) override { return Add(args); }

 protected:
  com::ComPtr<qcTxnObject> NewElement() const override { return com::MakeObject<E>(); }
};

class Bills : public PurchaseTxns<Bill> {
 public:
  Bills() : PurchaseTxns<Bill>(PurchaseKindId::Bill) {}
  const com::DispatchTable& Table() const override;
};
class PurchaseOrders : public PurchaseTxns<PurchaseOrder> {
 public:
  PurchaseOrders() : PurchaseTxns<PurchaseOrder>(PurchaseKindId::PurchaseOrder) {}
  const com::DispatchTable& Table() const override;

 protected:
  // `Commit(Member)` takes any object: one of another class is checked by name and, passing,
  // is not a member.
  bool ForeignMemberNotHeld() const override { return true; }
};
class VendorCredits : public PurchaseTxns<VendorCredit> {
 public:
  VendorCredits() : PurchaseTxns<VendorCredit>(PurchaseKindId::VendorCredit) {}
  const com::DispatchTable& Table() const override;

 protected:
  // Each credit keeps its own reasons; the list records none.
  bool ValidateRecordsFailures() const override { return false; }
  // A changed credit ends the commit with its writer's refusal, before anything is sent.
  bool UnmodifiableFailsAlone() const override { return false; }
};
class ItemReceipts : public PurchaseTxns<ItemReceipt> {
 public:
  ItemReceipts() : PurchaseTxns<ItemReceipt>(PurchaseKindId::ItemReceipt) {}
  const com::DispatchTable& Table() const override;
};

}  // namespace tandrel
