// Fund splits and the two forwarding lists (see DonationFunds.h).
#include "records/DonationFunds.h"

#include "com/error.h"

namespace donations {

// ChangeType brings the caller's value to currency, which is held as a 64-bit integer with four
// decimals, so 12.5 is kept as 125000. The flag is set after the conversion, and even when the
// amount is unchanged, which is why the loaders call SetIsDirty(false) after filling a split.
void DonationFund::SetFundAmount(const com::Variant& v) {
  amount_ = v.Deref().ChangeType(com::VT_CY).RawCurrency();
  isDirty_ = true;
}

const com::DispatchTable& DonationFund::Table() const {
  // Built on the first call and shared by all splits. The names are what late-bound callers use; a
  // member registered with Get alone can be read by name but is set only from C++.
  static const auto table = com::DispatchTable::Build<DonationFund>("DonationFund")
                                .Get("id", &DonationFund::Id)
                                .Get("FKFund", &DonationFund::FKFund)
                                .Property("FundAmount", &DonationFund::FundAmount, &DonationFund::SetFundAmount)
                                .Get("TransactionId", &DonationFund::TransactionId)
                                .Get("FKDebitAccount", &DonationFund::FKDebitAccount)
                                .Get("FKCreditAccount", &DonationFund::FKCreditAccount)
                                .Get("FKClass", &DonationFund::FKClass)
                                .Property("IsDirty", &DonationFund::IsDirty, &DonationFund::SetIsDirty)
                                .Get("IsNew", &DonationFund::IsNew)
                                .Done();
  return table;
}

TemplateList::TemplateList() : template_(com::MakeObject<benivo::CollectionTemplate>()) { template_->Initialize(); }

// The body runs before the members are destroyed, so template_ is still held when Terminate is
// called.
TemplateList::~TemplateList() { template_->Terminate(); }

// sKey is a modifiable reference, so a key written by the template reaches the caller.
void TemplateList::Add(const com::Variant& oObject, com::Variant& sKey) { template_->Add(oObject, sKey); }

void TemplateList::AddKeyed(const com::Variant& oObject, std::int32_t key) {
  // A named variable rather than a temporary, so that it can be passed as a modifiable key.
  // Whatever is written to it ends here, and the caller's key stays as it was.
  com::Variant k(key);
  template_->Add(oObject, k);
}

// An omitted addToDeleted counts as true, while a given false is passed on. The choice matters for
// gifts: DonationManage::UpdateDonations deletes what it finds in a collection's DeletedItems.
void TemplateList::RemoveByKey(const com::Variant& vntKey, const com::Variant& addToDeleted) {
  template_->RemoveByKey(vntKey, addToDeleted.IsMissing() ? com::Variant(true) : addToDeleted);
}

const com::DispatchTable& TemplateList::ListTable() {
  // The derived lists take these entries over through Inherit, so a method added here appears on
  // both. DISPID_NEWENUM is the id by which automation clients find the enumerator for a For Each
  // loop.
  static const auto table = com::DispatchTable::Build<TemplateList>("TemplateList")
                                .Method("Add", &TemplateList::Add)
                                .Get("Item", &TemplateList::Item)
                                .Get("ItemByKey", &TemplateList::ItemByKey)
                                .Get("SortedItems", &TemplateList::SortedItems)
                                .Get("Count", &TemplateList::Count)
                                .Method("Remove", &TemplateList::Remove)
                                .Method("RemoveByKey", &TemplateList::RemoveByKey)
                                .Method("RemoveAll", &TemplateList::RemoveAll)
                                .Get("NewEnum", &TemplateList::NewEnum, com::DISPID_NEWENUM)
                                .Get("DeletedItems", &TemplateList::DeletedItems)
                                .Get("Items", &TemplateList::Items)
                                .Method("Move", &TemplateList::Move)
                                .Method("MoveByKey", &TemplateList::MoveByKey)
                                .Method("Sort", &TemplateList::Sort)
                                .Method("ToString", &TemplateList::ToString)
                                .Done();
  return table;
}

com::Variant DonationFunds::Fund(const com::Variant& vntKey) const {
  try {
    return ItemByKey(vntKey);
  } catch (const com::ComError&) {
    return {};  // a key that is no fund id finds nothing
  }
}

// Returns a snapshot of the list but not of its splits: changing a split through the result
// changes the listed one, while a split added later needs a new call. Items that are not
// DonationFund objects are left out.
std::vector<com::ComPtr<DonationFund>> DonationFunds::Splits() const {
  std::vector<com::ComPtr<DonationFund>> out;
  for (const auto& item : Items()->Items())
    if (auto* f = dynamic_cast<DonationFund*>(item.RawDispatch())) out.emplace_back(f);
  return out;
}

const com::DispatchTable& DonationFunds::Table() const {
  static const auto table = com::DispatchTable::Build<DonationFunds>("DonationFunds")
                                .Inherit(ListTable())
                                .Get("Fund", &DonationFunds::Fund)
                                .Done();
  return table;
}

const com::DispatchTable& Donations::Table() const {
  // Adds no members of its own; only the type name differs from the shared list table.
  static const auto table = com::DispatchTable::Build<Donations>("Donations").Inherit(ListTable()).Done();
  return table;
}

}  // namespace donations
