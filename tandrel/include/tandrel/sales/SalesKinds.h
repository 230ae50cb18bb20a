// The five sales kinds and their collections. Each kind is a row of `SalesKindRows()` (its
// descriptor and rules, `src/sales/SalesKinds.cpp`) and a class that names its members; each
// collection is a `SalesTxns<E>` with the kind's `Add`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/base/DescribedTxnList.h"
#include "tandrel/sales/SalesTxn.h"

namespace tandrel {

enum class SalesKindId : std::uint8_t { Invoice, SalesReceipt, CreditMemo, Estimate, SalesOrder };
const SalesKind& SalesKindOf(SalesKindId id);

using SalesListRules = TxnListRules;
const SalesListRules& SalesListRulesOf(SalesKindId id);

class Invoice : public SalesTxn {
 public:
  Invoice();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Invoice"; }
  // The invoice, its terms and the company as a vendor, as query replies, in one file.
  std::int32_t SaveAsqBill(const std::string& FilePath);
};
class SalesReceipt : public SalesTxn {
 public:
  SalesReceipt();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SalesReceipt"; }
};
class CreditMemo : public SalesTxn {
 public:
  CreditMemo();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "CreditMemo"; }
};
class Estimate : public SalesTxn {
 public:
  Estimate();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Estimate"; }
};
class SalesOrder : public SalesTxn {
 public:
  SalesOrder();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SalesOrder"; }
};

// The values `Add` takes; each kind uses those its table names.
struct SalesAddArgs {
  std::string Customer, CheckNumber, RefNumber, DepositToAccount, PaymentMethod, ARAccount;
  com::Date TxnDate{};
  AddressLines BillAddress{}, ShipAddress{};
  std::string Class, CustomerMessage, FOB, Memo, PONumber, SalesRep, ShipMethod;
  com::Date DueDate{}, ShipDate{};
  std::optional<bool> IsPending, IsToBePrinted;  // written only when given
};

class SalesTxnList : public DescribedTxnList {
 public:
  SalesTxnList(SalesKindId id);

  // Reads the transaction again, with its lines, into the object itself; a failed exchange
  // reaches the caller.
  void GetMe(SalesTxn& txn);
  // The lazy reload: a transaction holding no change is read again as `GetMe` reads it; one
  // holding changes not sent yet takes only the package's lines (and the links asked for),
  // keeping its header and the lines and links the caller added, so that nothing is lost.
  void ReloadLines(qcTxnObject& element) override;
  virtual com::ComPtr<qcTxnObject> AddWith(const SalesAddArgs& args) = 0;
  SalesKindId KindId() const { return id_; }

 protected:
  // A new element of `Add`: on the master, its preferred shipping first where the kind takes
  // it, then the arguments in the kind's order.
  void FillAdded(SalesTxn& txn, const SalesAddArgs& a);
  static const com::DispatchTable& Members();
  // Kind `K`'s members: `Add` with the kind's own parameters and the queries in the forms its
  // rules give, before the shared ones.
  template <SalesKindId K>
  static com::DispatchTable KindMembers();
  // Invoices save the fields of the transactions without errors, the other kinds of every one.
  SavedAfterCommit ExtensionsSavedAfterCommit() const override {
    return id_ == SalesKindId::Invoice ? SavedAfterCommit::WithoutErrors : SavedAfterCommit::Every;
  }
  // A numbered sales order the package refused still saves its data extensions, as any lone
  // member of a kind that saves every transaction's does; an invoice's errors keep its own.
  void NumberedAddRefused(qcTxnObject& member) override;
  // A changed sales receipt ends the commit with its writer's refusal, before anything is sent.
  bool UnmodifiableFailsAlone() const override { return false; }
  // A message that could not be sent raises its failure; every transaction keeps its state.
  bool CommitTransportRaises() const override { return true; }
  // In the error mode a commit that sends nothing still raises what its builder's last send left.
  bool CommitRaisesRecordedStatus() const override { return true; }
  bool ForeignMemberValidatedFirst() const override { return true; }
  // Receipts and estimates name a refusal by the transaction's key, the others by the request's id.
  bool RefusalsUnderRequestId() const override {
    return id_ != SalesKindId::SalesReceipt && id_ != SalesKindId::Estimate;
  }
  // A sales order's void, refused unsent as a void the package refuses, saying why.
  [[noreturn]] void RefuseVoid() const override;

 private:
  com::Variant GetMeMember(const com::Variant& txn);
  // The name queries through dispatch, where `WithChildren` is required: a call without it is
  // refused as missing an argument.
  std::int32_t GetByEntityForm(const com::Variant& list, bool children, std::optional<bool> lines,
                               std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                               std::optional<std::string> path);
  std::int32_t GetByAccountForm(const com::Variant& list, bool children, std::optional<bool> lines,
                                std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                std::optional<std::string> path);
  std::int32_t GetBySingleEntityForm(const std::string& entity, bool children, std::optional<bool> lines,
                                     std::optional<std::string> path);
  std::int32_t GetBySingleAccountForm(const std::string& account, bool children, std::optional<bool> lines,
                                      std::optional<std::string> path);
  // `Add` through dispatch: the kind's parameters by position, each as given.
  com::ComPtr<qcTxnObject> AddFromDispatch(std::span<com::Variant* const> args) override;

  SalesKindId id_;
};

template <class E>
class SalesTxns : public SalesTxnList {
 public:
  explicit SalesTxns(SalesKindId id) : SalesTxnList(id) {}
  com::ComPtr<E> Item(const com::Variant& vntIndexKey) const {
    return com::ComPtr<E>(static_cast<E*>(qcTxnList::Item(vntIndexKey).get()));
  }
  com::ComPtr<E> GetByTxnID(const std::string& TxnId, bool IncludeLineItems = true, const std::string& sMDBPath = {}) {
    return com::ComPtr<E>(static_cast<E*>(qcTxnList::GetByTxnID(TxnId, IncludeLineItems, sMDBPath).get()));
  }
  // A new element on the master, filled from the arguments the kind takes.
  com::ComPtr<E> Add(const SalesAddArgs& args = {});
  com::ComPtr<qcTxnObject> AddWith(const SalesAddArgs& args) override { return Add(args); }

 protected:
  com::ComPtr<qcTxnObject> NewElement() const override { return com::MakeObject<E>(); }
};

class Invoices : public SalesTxns<Invoice> {
 public:
  Invoices() : SalesTxns<Invoice>(SalesKindId::Invoice) {}
  const com::DispatchTable& Table() const override;
};
class SalesReceipts : public SalesTxns<SalesReceipt> {
 public:
  SalesReceipts() : SalesTxns<SalesReceipt>(SalesKindId::SalesReceipt) {}
  const com::DispatchTable& Table() const override;
};
class CreditMemos : public SalesTxns<CreditMemo> {
 public:
  CreditMemos() : SalesTxns<CreditMemo>(SalesKindId::CreditMemo) {}
  const com::DispatchTable& Table() const override;
};
class Estimates : public SalesTxns<Estimate> {
 public:
  Estimates() : SalesTxns<Estimate>(SalesKindId::Estimate) {}
  const com::DispatchTable& Table() const override;
};
class SalesOrders : public SalesTxns<SalesOrder> {
 public:
  SalesOrders() : SalesTxns<SalesOrder>(SalesKindId::SalesOrder) {}
  const com::DispatchTable& Table() const override;
};

}  // namespace tandrel
