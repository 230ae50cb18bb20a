// The donor list cache over the host session's four entries (procedures/list_cache.h).
#include "donorsmodule/DonorListCache.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "donorsmodule/modCommon.h"
#include "host.h"

namespace donors::module {

using namespace host;

com::Variant DonorListCache::Create(const com::Variant& listId) {
  const com::Variant cached = cache_.Id();
  if (!(cached.IsEmpty() || cached.IsNull()) && cache_.Built() && cached.ToInt32() == listId.ToInt32())
    return cache_.Recordset();
  // The old record set is closed before the new list loads; a failing close is of no concern.
  const com::Variant old = cache_.Recordset();
  if (old.Deref().IsObject() && !old.Deref().IsNothing()) {
    try {
      com::Call(old, "Close");
    } catch (const com::ComError&) {
    }
  }
  // Until this build succeeds the object holds no list: a build that fails part way is built
  // again on the next request instead of handing out what it left behind.
  cache_.Begin();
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
  const com::Variant rs = cache_.Keep(list, items, com::Get(list, "id"), listId);
  modModule::UpdateDonorListCount(com::Get(list, "id").ToInt32(), com::Get(rs, "RecordCount").ToInt32());
  cache_.Finish();
  return cache_.Recordset();
}

bool DonorListCache::CheckCache() {
  try {
    const com::Variant id = cache_.Id();
    if (id.IsEmpty() || id.IsNull()) com::Raise(94, "DonorListCache", "empty");
    (void)id.ToInt32();
    return true;
  } catch (const com::ComError&) {
    ErrorUnexpected("The cached donor list is either not set or invalid.");
    return false;
  }
}

// The cached list's kind: 0 individuals, 1 organizations, -1 any other content type.
int DonorListCache::DonorKind() {
  const com::Variant type = com::Get(cache_.ListClass(), "ContentType").Deref();
  if (!type.IsNumber()) return -1;
  const double kind = type.ToDouble();
  return kind == 0 || kind == 1 ? static_cast<int>(kind) : -1;
}

void DonorListCache::BrowseDonor(const com::Variant& position) {
  if (!CheckCache() || DonorKind() < 0) return;
  const com::Variant params = com::Get(com::Get(App(), "Utils"), "NewParamList");
  com::Call(params, "Add", std::string("browse"), true);
  com::Call(params, "Add", std::string("donorlist-id"), ListId());
  com::Call(params, "Add", std::string("donorlist-pos"), position);
  com::Call(Shell(), "Navigate", "quorvane://donor/details-donor?" + Text(com::Get(params, "Text")));
}

// An individual is edited at "fulledit-individual" by its donorId, an organization at
// "fulledit-organization" by its orgId. Neither is in the route table: the route of a page's own
// name opens them, and both pages are the module's one donor edit page installed under those names.
void DonorListCache::EditDonor(const com::Variant&) {
  if (!CheckCache()) return;
  const int kind = DonorKind();
  if (kind < 0) return;
  com::Call(Shell(), "Navigate",
            std::string(kind == 0 ? "quorvane://donor/fulledit-individual?id=" : "quorvane://donor/fulledit-organization?id=") +
                Text(cache_.CurrentField(kind == 0 ? "donorId" : "orgId")));
}

// An individual is deleted by its donorId, an organization by its orgId, through the donor
// manager's delete of that kind (a delete, not a restore; the lists refreshed afterwards).
void DonorListCache::DeleteDonor(const com::Variant&) {
  if (!CheckCache()) return;
  const int kind = DonorKind();
  if (kind < 0) return;
  com::Call(com::Get(Services(), "DonorManage"), kind == 0 ? "DeleteIndividual" : "DeleteOrganization",
            cache_.CurrentField(kind == 0 ? "donorId" : "orgId"), std::int32_t{0}, true);
}

// The list verbs go to the services' DonorLists with the cached list's id.
void DonorListCache::OpenList(std::string_view verb) {
  const char* member = verb == "browse" ? "Browse" : verb == "edit" ? "Edit" : "Report";
  com::Call(com::Get(Services(), "DonorLists"), member, ListId());
}

com::Variant DonorListCache::ListType() { return CheckCache() ? com::Get(cache_.ListClass(), "ContentType") : com::Variant(); }
com::Variant DonorListCache::ListId() {
  return CheckCache() ? com::Variant(cache_.Id().ToInt32()) : com::Variant();
}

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
