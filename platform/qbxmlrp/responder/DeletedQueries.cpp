// The deleted-object queries: ListDeletedQueryRq and TxnDeletedQueryRq answer the company's
// deleted records of the kinds asked, optionally within a span of deletion dates, each with
// when it was made and when it was deleted.
#include <set>

#include "CompanyFile.h"
#include "Kinds.h"
#include "Request.h"
#include "Sql.h"
#include "xml/node.h"

namespace qbxmlrp {
namespace {

const char* const kListTypes =
    "Account,Customer,Employee,OtherName,Vendor,StandardTerms,DateDrivenTerms,Class,SalesRep,CustomerType,"
    "VendorType,JobType,CustomerMsg,PaymentMethod,ShipMethod,SalesTaxCode,ToDo,ItemService,ItemNonInventory,"
    "ItemOtherCharge,ItemInventory,ItemInventoryAssembly,ItemSubtotal,ItemDiscount,ItemPayment,ItemSalesTax,"
    "ItemSalesTaxGroup,ItemGroup,ItemFixedAsset,PriceLevel,Template,Currency";
const char* const kTxnTypes =
    "ARRefundCreditCard,Bill,BillPaymentCheck,BillPaymentCreditCard,BuildAssembly,Charge,Check,CreditCardCharge,"
    "CreditCardCredit,CreditMemo,Deposit,Estimate,InventoryAdjustment,Invoice,ItemReceipt,JournalEntry,"
    "PurchaseOrder,ReceivePayment,SalesOrder,SalesReceipt,SalesTaxPaymentCheck,TimeTracking,VendorCredit";

// The records of the kinds asked, deleted within the span, in the order of deletion.
Status DeletedQuery(RequestContext& ctx, const char* typeTag, const char* idTag, const char* nameTag,
                    const char* ret) {
  std::set<std::string> kinds;
  for (const auto& t : ChildTexts(ctx.rq, typeTag)) kinds.insert(t);
  std::string from, to;
  if (auto range = Child(ctx.rq, "DeletedDateRangeFilter")) {
    from = ChildText(*range, "FromDeletedDate").value_or("");
    to = ChildText(*range, "ToDeletedDate").value_or("");
  }
  auto& s = ctx.company.db().Prepare(
      "SELECT object_type, id, full_name, time_deleted, time_created FROM deleted "
      "WHERE (?1 = '' OR substr(time_deleted, 1, length(?1)) >= ?1) "
      "AND (?2 = '' OR substr(time_deleted, 1, length(?2)) <= ?2) ORDER BY rowid");
  s.Bind(1, std::string_view(from)).Bind(2, std::string_view(to));
  bool any = false;
  while (s.Step()) {
    const std::string type = s.Text(0);
    if (!kinds.count(type)) continue;
    any = true;
    ctx.out.Open(ret);
    ctx.out.Leaf(typeTag, type);
    ctx.out.Leaf(idTag, s.Text(1));
    if (!s.IsNull(4)) ctx.out.Leaf("TimeCreated", s.Text(4));  // records deleted before it was kept have none
    ctx.out.Leaf("TimeDeleted", s.Text(3));
    if (const std::string name = s.Text(2); !name.empty()) ctx.out.Leaf(nameTag, name);
    ctx.out.Close(ret);
  }
  s.Reset();
  return any ? Ok() : NothingFound();
}

}  // namespace

void AddDeletedKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("DeletedDateRangeFilter", "FromDeletedDate:datetime ToDeletedDate:datetime");
  k.Add("ListDeletedQueryRq",
        std::string("ListDelType!*:enum(") + kListTypes + ") DeletedDateRangeFilter:DeletedDateRangeFilter",
        [](RequestContext& ctx) { return DeletedQuery(ctx, "ListDelType", "ListID", "FullName", "ListDeletedRet"); });
  k.Add("TxnDeletedQueryRq",
        std::string("TxnDelType!*:enum(") + kTxnTypes + ") DeletedDateRangeFilter:DeletedDateRangeFilter",
        [](RequestContext& ctx) { return DeletedQuery(ctx, "TxnDelType", "TxnID", "RefNumber", "TxnDeletedRet"); });
}

}  // namespace qbxmlrp
