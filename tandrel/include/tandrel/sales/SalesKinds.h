// The five sales kinds and their collections. Each kind is a row of `SalesKindRows()` (its
// descriptor and rules, `src/sales/SalesKinds.cpp`) and a class that names its members; each
// collection is a `SalesTxns<E>` with the kind's `Add`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/qcTxnList.h"
#include "tandrel/sales/SalesTxn.h"

namespace tandrel {

enum class SalesKindId : std::uint8_t { Invoice, SalesReceipt, CreditMemo, Estimate, SalesOrder };
const SalesKind& SalesKindOf(SalesKindId id);

// What the collections of the kinds differ in.
struct SalesListRules {
  bool dateQueriesTakeEntity = true;  // `GetByDateMacro`/`GetByDateSpan` take `Entity`, `WithChildren`
  bool linkedOption = true;           // `IncludeLinkedTxns`
  std::int64_t linkedFrom = 0;        // the version from which it is sent
  // `GetMe` asks for linked transactions: 0 never, 1 always, 2 when the option is on.
  int getMeLinks = 0;
  bool refNumberLinesFirst = false;   // `GetByRefNumber` writes `IncludeLineItems` before `PaidStatus`
  bool multipleSendsOptions = false;  // `GetMultiple` writes the linked and data-extension elements
  const char* autoNumbers = nullptr;  // the option that numbers a single commit through the second connection
};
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
  std::array<std::string, 7> BillAddress{}, ShipAddress{};  // Line1-3, City, State, PostalCode, Country
  std::string Class, CustomerMessage, FOB, Memo, PONumber, SalesRep, ShipMethod;
  com::Date DueDate{}, ShipDate{};
  std::optional<bool> IsPending, IsToBePrinted;  // written only when given
};

class SalesTxnList : public qcTxnList {
 public:
  SalesTxnList(SalesKindId id);

  bool IncludeLinkedTxns() const { return includeLinkedTxns_; }
  void SetIncludeLinkedTxns(bool value) { includeLinkedTxns_ = value; }
  // `PaidStatus` 1 all (nothing sent), 2 paid only, 3 not paid only; `Entity` filters the date
  // queries of the kinds that take one.
  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              std::int32_t PaidStatus = 1, const std::string& sMDBPath = {},
                              const std::string& Entity = {}, bool WithChildren = false);
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate = false,
                             bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                             const std::string& sMDBPath = {}, const std::string& Entity = {},
                             bool WithChildren = false);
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
  std::int32_t GetAll(bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                      const std::string& sMDBPath = {});
  // One query for every id; an empty list sends nothing. A refused reply keeps the store.
  void GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems = true,
                   const std::string& sMDBPath = {});
  // Numbering by the package: from qbXML 2.1 a write of true opens the library's second
  // connection on the session's company file (once); a single member's commit then adds it
  // through that connection at qbXML 2.1 and, when the add was taken, modifies it through the
  // session. A failure to open leaves the option off.
  bool AutoNumbers() const { return autoNumbers_; }
  void SetAutoNumbers(bool value);
  std::int32_t Commit(const com::ComPtr<qcTxnObject>& member = nullptr) override;
  // Reads the transaction again, with its lines, into the object itself.
  void GetMe(SalesTxn& txn);
  void ReloadLines(qcTxnObject& element) override;

  const SalesListRules& ListRules() const { return listRules_; }
  virtual com::ComPtr<qcTxnObject> AddWith(const SalesAddArgs& args) = 0;
  SalesKindId KindId() const { return id_; }

 protected:
  void WriteQueryOptions(xmlBldr& b) override;
  // A new element of `Add`: on the master, its preferred shipping first where the kind takes
  // it, then the arguments in the kind's order.
  void FillAdded(SalesTxn& txn, const SalesAddArgs& a);
  static const com::DispatchTable& Members();

 private:
  std::int32_t DateQuery(bool macro, std::int32_t DateMacro, com::Date from, com::Date to, bool modified, bool lines,
                         std::int32_t max, std::int32_t paid, const std::string& path, const std::string& entity,
                         bool withChildren);
  // Dispatch forms.
  std::int32_t GetByDateMacroMember(std::int32_t macro, std::optional<bool> lines, std::optional<std::int32_t> max,
                                    std::optional<std::int32_t> paid, std::optional<std::string> path,
                                    std::optional<std::string> entity, std::optional<bool> children);
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                   std::optional<bool> lines, std::optional<std::int32_t> max,
                                   std::optional<std::int32_t> paid, std::optional<std::string> path,
                                   std::optional<std::string> entity, std::optional<bool> children);
  std::int32_t GetByEntityMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                 std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                 std::optional<std::string> path);
  std::int32_t GetByAccountMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                  std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                  std::optional<std::string> path);
  std::int32_t GetByRefNumberMember(const std::string& from, const std::string& to, std::optional<bool> lines,
                                    std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                    std::optional<std::string> path);
  std::int32_t GetByRefNumberMatchMember(const std::string& match, std::int32_t type, std::optional<bool> lines,
                                         std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                         std::optional<std::string> path);
  std::int32_t GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max,
                            std::optional<std::int32_t> paid, std::optional<std::string> path);
  com::Variant GetMultipleMember(const com::Variant& ids, std::optional<bool> lines, std::optional<std::string> path);
  com::Variant GetMeMember(const com::Variant& txn);
  using V = const com::Variant&;
  com::ComPtr<qcTxnObject> AddV(V a1, V a2, V a3, V a4, V a5, V a6, V a7, V a8, V a9, V a10, V a11, V a12, V a13,
                                V a14, V a15, V a16, V a17, V a18, V a19, V a20, V a21, V a22, V a23, V a24, V a25,
                                V a26, V a27, V a28, V a29);
  com::ComPtr<qcTxnObject> AddMember(const std::array<const com::Variant*, 29>& v);

  SalesKindId id_;
  const SalesListRules& listRules_;
  bool includeLinkedTxns_ = false;
  bool autoNumbers_ = false;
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
