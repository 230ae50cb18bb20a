// The donor list cache over the host session's four entries.
#include "donorsmodule/DonorListCache.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "donorsmodule/modCommon.h"
#include "host.h"

namespace donors::module {

using namespace host;

namespace {

constexpr const char* kId = "QXDSVC-donor-list-id";
constexpr const char* kClass = "QXDSVC-donor-list-class";
constexpr const char* kItemList = "QXDSVC-donor-list-itemlist";
constexpr const char* kRecordset = "QXDSVC-donor-list-recordset";

com::Variant Session() { return com::Get(App(), "Session"); }
com::Variant Entry(const char* key) { return com::Get(Session(), "Value", std::string(key)); }
void SetEntry(const char* key, const com::Variant& value) { com::Put(Session(), "Value", std::string(key), value); }

com::Variant CurrentField(const char* name) {
  return com::Get(com::Get(com::Get(Entry(kRecordset), "Fields"), "Item", std::string(name)), "Value");
}

}  // namespace

com::Variant DonorListCache::Create(const com::Variant& listId) {
  const com::Variant cached = Entry(kId);
  if (!(cached.IsEmpty() || cached.IsNull()) && state_ == 3 && cached.ToInt32() == listId.ToInt32())
    return Entry(kRecordset);
  // The old record set may still be read by a page that got it earlier: the session lets go of
  // it instead of closing it, and its last holder's release ends it.
  SetEntry(kRecordset, com::Variant::Nothing());
  com::Call(Shell(), "DoEvents");
  const com::Variant list = com::Call(com::Get(com::Get(Modules(), "Sievra"), "ListManager"), "createList");
  com::Call(list, "Load", listId);
  com::Variant items = com::Get(list, "ItemList");
  if (items.IsEmpty() || items.IsNothing()) {
    com::Call(Shell(), "ErrorUser",
              std::string("The requested list could not be created. The list may have been \r\ndeleted or is incorrect. "
                          "The All Donor list was returned instead."),
              kErrorCode, false);
    com::Call(list, "Load", std::int32_t{1});
    items = com::Get(list, "ItemList");
  }
  com::Put(items, "CursorType", std::int32_t{3});
  com::Put(items, "LockType", std::int32_t{1});
  SetEntry(kId, listId);
  SetEntry(kClass, list);
  SetEntry(kId, com::Get(list, "id"));
  SetEntry(kItemList, items);
  SetEntry(kRecordset, com::Get(items, "Recordset"));
  modModule::UpdateDonorListCount(com::Get(list, "id").ToInt32(), com::Get(Entry(kRecordset), "RecordCount").ToInt32());
  state_ = 3;
  return Entry(kRecordset);
}

void DonorListCache::Reset(const com::Variant& restore) {
  state_ = !restore.IsMissing() && !restore.ToBool() ? 1 : 2;
}

bool DonorListCache::CheckCache() {
  try {
    const com::Variant id = Entry(kId);
    if (id.IsEmpty() || id.IsNull()) com::Raise(94, "DonorListCache", "empty");
    (void)id.ToInt32();
    return true;
  } catch (const com::ComError&) {
    ErrorUnexpected("The cached donor list is either not set or invalid.");
    return false;
  }
}

bool DonorListCache::IsDonorList() {
  return com::EqualsNoCase(Text(com::Get(Entry(kClass), "ContentType")), "donors");
}

void DonorListCache::BrowseDonor(const com::Variant& position) {
  if (!CheckCache() || !IsDonorList()) return;
  const com::Variant params = com::Get(com::Get(App(), "Utils"), "NewParamList");
  com::Call(params, "Add", std::string("browse"), true);
  com::Call(params, "Add", std::string("donorlist-id"), ListId());
  com::Call(params, "Add", std::string("donorlist-pos"), position);
  com::Call(Shell(), "Navigate", "quorvane://donor/details-donor?" + Text(com::Get(params, "Text")));
}

void DonorListCache::EditDonor(const com::Variant&) {
  if (!CheckCache() || !IsDonorList()) return;
  com::Call(Shell(), "Navigate", "quorvane://donor/fulledit-donor?id=" + Text(CurrentField("donorId")));
}

void DonorListCache::DeleteDonor(const com::Variant&) {
  if (!CheckCache() || !IsDonorList()) return;
  const com::Variant manage = com::Get(Services(), "DonorManage");
  const com::Variant donor = com::Call(manage, "GetSmallDonor", CurrentField("donorId").ToInt32());
  com::Call(manage, "DeleteDonor", donor, std::int32_t{0}, true);
}

// The list verbs open the smart list's own pages for the cached list.
void DonorListCache::Browse() {
  if (CheckCache()) com::Call(Shell(), "Navigate", "quorvane://sievra/list-browse?id=" + Text(ListId()));
}
void DonorListCache::Edit() {
  if (CheckCache()) com::Call(Shell(), "Navigate", "quorvane://sievra/list-edit?id=" + Text(ListId()));
}
void DonorListCache::Report() {
  if (CheckCache()) com::Call(Shell(), "Navigate", "quorvane://sievra/list-report?id=" + Text(ListId()));
}

com::Variant DonorListCache::Name() {
  if (!CheckCache()) return com::Variant(std::string());
  return com::Variant(Text(com::Get(Entry(kClass), "Name")));
}
com::Variant DonorListCache::ItemList() { return CheckCache() ? Entry(kItemList) : com::Variant(); }
com::Variant DonorListCache::ListType() { return CheckCache() ? com::Get(Entry(kClass), "ContentType") : com::Variant(); }
com::Variant DonorListCache::ListId() {
  return CheckCache() ? com::Variant(Entry(kId).ToInt32()) : com::Variant();
}
com::Variant DonorListCache::ListClass() { return CheckCache() ? Entry(kClass) : com::Variant(); }

const com::DispatchTable& DonorListCache::Table() const {
  static const auto table = com::DispatchTable::Build<DonorListCache>("_DonorListCache")
                                .Method("Create", &DonorListCache::Create)
                                .Method("BrowseDonor", &DonorListCache::BrowseDonor)
                                .Method("EditDonor", &DonorListCache::EditDonor)
                                .Method("DeleteDonor", &DonorListCache::DeleteDonor)
                                .Method("Reset", &DonorListCache::Reset)
                                .Method("Browse", &DonorListCache::Browse)
                                .Method("Edit", &DonorListCache::Edit)
                                .Method("Report", &DonorListCache::Report)
                                .Method("Name", &DonorListCache::Name)
                                .Method("ItemList", &DonorListCache::ItemList)
                                .Get("ListType", &DonorListCache::ListType)
                                .Get("ListId", &DonorListCache::ListId)
                                .Get("ListClass", &DonorListCache::ListClass)
                                .Done();
  return table;
}

}  // namespace donors::module
