// The request kinds the responder answers: each request element's name with its handler,
// the message set it belongs to (ordinary or subscription) and, through the descriptions,
// the elements it may hold. Each family of kinds adds itself in its own file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Descriptions.h"
#include "Request.h"

namespace qbxmlrp {

class Kinds {
 public:
  enum class Set { Ordinary, Subscription, Both };
  // How a failed request's changes are undone: by a savepoint around its handler, or by the
  // handler itself, which changes the file only after its last check and takes back what it
  // wrote when a later write fails (a savepoint per request costs more than the request's
  // own rows in a large message).
  enum class Undo { Savepoint, ByHandler };
  struct Kind {
    Handler handler;
    Set set = Set::Ordinary;
    Undo undo = Undo::Savepoint;
    // The same request read flat; empty for the kinds answered from a document only.
    FlatHandler flat{};
  };

  // `line` describes the request element itself (see Descriptions).
  void Add(const std::string& rqName, const std::string& line, Handler handler, Set set = Set::Ordinary,
           Undo undo = Undo::Savepoint);
  // Gives the kind `rqName`, added before, its handler of a request read flat.
  void AddFlat(const std::string& rqName, FlatHandler handler);
  const Kind* Find(std::string_view rqName) const;
  Descriptions& descriptions() { return descriptions_; }
  const Descriptions& descriptions() const { return descriptions_; }

  // Every kind built so far.
  static const Kinds& All();

 private:
  std::map<std::string, Kind, std::less<>> kinds_;
  Descriptions descriptions_;
};

// The longest full name a reference element takes, by its name ("VendorRef" 41); a
// reference not named has no limit.
const std::unordered_map<std::string, std::size_t>& ReferenceNameLimits();

void AddCompanyKinds(Kinds& kinds);
void AddListKinds(Kinds& kinds);
void AddTransactionKinds(Kinds& kinds);
void AddTimeTrackingKinds(Kinds& kinds);
void AddBankingKinds(Kinds& kinds);
// A check or card transaction of that type and id (with its voided flag); removing one and
// voiding one (its postings are the caller's).
bool IsBankingTxn(CompanyFile& company, const std::string& type, const std::string& txnId, bool& voided);
void RemoveBankingTxn(CompanyFile& company, const std::string& txnId);
void VoidBankingTxn(CompanyFile& company, const std::string& txnId, const std::string& now);
void AddItemKinds(Kinds& kinds);
// An item's stock: its quantity on hand and the value of it; setting it replaces both.
struct ItemStock {
  std::string listId, fullName, itemType;
  double quantity = 0, value = 0;
};
std::optional<ItemStock> StockOf(CompanyFile& company, const std::string& fullName);
void SetStock(CompanyFile& company, const ItemStock& stock);
// An assembly's components by full name with the quantity one assembly takes.
std::vector<std::pair<std::string, double>> ComponentsOf(CompanyFile& company, const std::string& listId);
void AddInventoryKinds(Kinds& kinds);
void AddBillPaymentKinds(Kinds& kinds);
bool IsBillPayment(CompanyFile& company, const std::string& type, const std::string& txnId);
// Removes a bill payment and gives its bills and credits back what it applied.
void RemoveBillPayment(CompanyFile& company, const std::string& txnId);
bool IsInventoryTxn(CompanyFile& company, const std::string& type, const std::string& txnId);
// Removes an adjustment or build and undoes what it did to the stock.
void RemoveInventoryTxn(CompanyFile& company, const std::string& txnId);
void AddSalesKinds(Kinds& kinds);
// A sales transaction of that type and id (with its voided flag); removing and voiding one.
bool IsSalesTxn(CompanyFile& company, const std::string& type, const std::string& txnId, bool& voided);
void RemoveSalesTxn(CompanyFile& company, const std::string& txnId);
void VoidSalesTxn(CompanyFile& company, const std::string& txnId, const std::string& now);
// What payments need of the sales transactions: an open one's figures, applying to it (a
// negative amount takes an application back), and a customer's open invoices, oldest first.
struct SalesBalance {
  std::string kind, date, refNumber;
  std::int64_t total = 0, applied = 0;
  std::string customerId;
};
std::optional<SalesBalance> FindSalesBalance(CompanyFile& company, const std::string& txnId);
void AddApplied(CompanyFile& company, const std::string& txnId, std::int64_t cents);
std::vector<std::string> OpenInvoicesOf(CompanyFile& company, const std::string& customerId);
void AddPaymentKinds(Kinds& kinds);
// A payment's applied-to lines: each names an open `paidKind` of the entity and pays part of
// it, its discount and the credits of `creditKind` set against it never more than is open.
// The lines in order, each followed by its credits; `used` gains what the lines pay.
struct AppliedLine {
  std::string txnId;
  std::int64_t cents = 0, discount = 0;
  std::optional<std::string> creditId;
};
std::optional<Status> ReadAppliedLines(CompanyFile& company, const xml::Node& body, const std::string& entityId,
                                       const char* paidKind, const char* creditKind, std::vector<AppliedLine>& lines,
                                       std::int64_t& used);
// Stores them in `table` and applies them; gives back what a stored payment applied.
void StoreAppliedLines(CompanyFile& company, const char* table, const std::string& txnId,
                       const std::vector<AppliedLine>& lines);
void ReleaseAppliedLines(CompanyFile& company, const char* table, const std::string& txnId);
// The `AppliedToTxnRet` lines of the payments `selected` (a sub-select over `params`), by payment.
std::map<std::string, std::string> AppliedRets(CompanyFile& company, const char* table, const std::string& selected,
                                               const std::vector<std::string>& params);
bool IsPaymentTxn(CompanyFile& company, const std::string& type, const std::string& txnId);
void RemovePaymentTxn(CompanyFile& company, const std::string& txnId);
// A voided deposit deposits nothing: its amounts are 0 and what it named waits again.
void VoidDeposit(CompanyFile& company, const std::string& txnId, const std::string& now);
// Whether the responder keeps items of that `ListDelType`; deletes one of them: the refusal,
// or nothing once the item is gone.
bool IsKeptItemKind(const std::string& type);
std::optional<Status> DeleteItem(RequestContext& ctx, const std::string& type, const std::string& id);
// Deletes the time record of that id; false when there is none.
bool DeleteTimeTracking(CompanyFile& company, const std::string& txnId);
void AddDataExtKinds(Kinds& kinds);
void AddSubscriptionKinds(Kinds& kinds);
void AddDeletedKinds(Kinds& kinds);
void AddReportKinds(Kinds& kinds);

}  // namespace qbxmlrp
