// The table of request kinds.
#include "Kinds.h"

namespace qbxmlrp {

void Kinds::Add(const std::string& rqName, const std::string& line, Handler handler, Set set, Undo undo) {
  descriptions_.Define(rqName, line);
  kinds_[rqName] = Kind{std::move(handler), set, undo};
}

void Kinds::AddFlat(const std::string& rqName, FlatHandler handler) { kinds_.at(rqName).flat = std::move(handler); }

const Kinds::Kind* Kinds::Find(std::string_view rqName) const {
  auto it = kinds_.find(rqName);
  return it == kinds_.end() ? nullptr : &it->second;
}

const Kinds& Kinds::All() {
  static const Kinds* all = [] {
    auto* k = new Kinds;
    k->descriptions().Define("Ref", "ListID:id FullName");
    k->descriptions().Define("NameFilter", "MatchCriterion!:enum(StartsWith,Contains,EndsWith) Name!");
    k->descriptions().Define("NameRangeFilter", "FromName ToName");
    AddCompanyKinds(*k);
    AddListKinds(*k);
    AddTransactionKinds(*k);
    AddTimeTrackingKinds(*k);
    AddBankingKinds(*k);
    AddItemKinds(*k);
    AddSalesKinds(*k);
    AddPaymentKinds(*k);
    AddInventoryKinds(*k);
    AddBillPaymentKinds(*k);
    AddDataExtKinds(*k);
    AddSubscriptionKinds(*k);
    AddDeletedKinds(*k);
    AddReportKinds(*k);
    return k;
  }();
  return *all;
}

}  // namespace qbxmlrp
