// The donation list cache over the host session's four entries (procedures/list_cache.h).
//
// A stored list is loaded through the smart list module's catalogue; a donor's list is a new,
// unsaved donations list whose one include set holds the criterion "donor-id" with the donor
// (or, for a household, the household and its members) as data. The list's sort goes into its
// parameter document, where the smart list engine reads a list's order.
#include "lists/DonationListCache.h"

#include "ListHost.h"
#include "com/error.h"
#include "com/late.h"
#include "lists/Households.h"
#include "procedures/list_cache.h"
#include "procedures/saved_lists.h"

namespace donations {

using namespace listhost;

namespace {

constexpr const char* kDonorPrefix = "donor-";
constexpr std::int32_t kAllDonationsList = 3;
constexpr const char* kFallbackMessage =
    "The requested list could not be created. The list may have been \r\ndeleted or is incorrect. The All Donation "
    "list was returned instead.";

// The record set's columns are named by the builder schema's field keys: the gift id and the
// pledge flag are default columns of every donations list, the donor's name a column of a
// donor's list.
constexpr const char* kGiftIdField = "donation_id";
constexpr const char* kPledgeField = "donation_pledge";
constexpr const char* kDonorDisplayField = "donor_display";

constexpr const char* kDonorSelectXml =
    "<select><field key=\"payment_queryid\" /><field key=\"donation_created\" /><field key=\"donor_display\" /></select>";
struct SortKey {
  const char* key;
  const char* order;
  const char* direction;
};
constexpr SortKey kDonorOrder[] = {{"donation_created", "1", "DESC"}, {"payment_queryid", "2", "DESC"}};

bool IsDonorKey(const std::string& id) { return id.compare(0, 6, kDonorPrefix) == 0; }

// Whether the cached id is set and names list `id`; a cached id that is no whole number names
// no list.
bool SameId(const com::Variant& cached, std::int32_t id) {
  if (Text(cached).empty()) return false;
  try {
    return cached.ChangeType(com::VT_I4).ToInt32() == id;
  } catch (const com::ComError&) {
    return false;
  }
}

com::Variant ListManager() { return com::Get(host::Module("Sievra"), "ListManager"); }

// Gives the list's parameter document the order
// <orderby><field key=… order=… direction=…/>…</orderby>, replacing any order it had.
void SetDonorOrder(const com::Variant& list) {
  const com::Variant doc = com::Get(com::Get(list, "Params"), "Root");
  com::Variant root = com::Get(doc, "documentElement");
  com::Variant old = com::Call(doc, "selectSingleNode", std::string("//orderby"));
  if (HoldsObject(old)) com::Call(com::Get(old, "parentNode"), "removeChild", old);
  com::Variant orderby = com::Call(doc, "createElement", std::string("orderby"));
  for (const SortKey& k : kDonorOrder) {
    com::Variant field = com::Call(doc, "createElement", std::string("field"));
    com::Call(field, "setAttribute", std::string("key"), std::string(k.key));
    com::Call(field, "setAttribute", std::string("order"), std::string(k.order));
    com::Call(field, "setAttribute", std::string("direction"), std::string(k.direction));
    com::Call(orderby, "appendChild", field);
  }
  com::Call(root, "appendChild", orderby);
}

// Closes the record set of the list cached before, if the session holds one. A stored list's
// build goes on whatever the close answers; a donor's list build stops at a failing close.
void CloseCachedRecordset(const com::Variant& rs, bool ignoreFailure) {
  if (!HoldsObject(rs)) return;
  try {
    com::Call(rs, "Close");
  } catch (const com::ComError&) {
    if (!ignoreFailure) throw;
  }
}

}  // namespace

com::Variant DonationListCache::ItemsOrAllDonations(com::Variant& list) {
  com::Variant items = com::Get(list, "ItemList");
  if (HoldsObject(items)) return items;
  com::Call(Shell(), "ErrorUser", std::string(kFallbackMessage), kErrorCode, false);
  list = com::Call(ListManager(), "GetList", kAllDonationsList);
  return com::Get(list, "ItemList");
}

com::Variant DonationListCache::Create(const com::Variant& listId) {
  const std::string requested = Text(listId);
  if (IsDonorKey(requested)) return CreateForDonor(com::Variant(requested.substr(6)), com::Missing());
  com::Variant cached = cache_.Id();
  if (IsDonorKey(Text(cached))) cached = com::Variant(std::int32_t{0});
  // A text that is no whole number fails here and reaches the caller.
  const std::int32_t id = listId.Deref().ChangeType(com::VT_I4).ToInt32();
  if (cache_.Built() && SameId(cached, id)) return cache_.Recordset();
  CloseCachedRecordset(cache_.Recordset(), true);
  cache_.Begin();
  com::Call(Shell(), "DoEvents");
  com::Variant list = com::Call(ListManager(), "GetList", id);
  com::Variant items = ItemsOrAllDonations(list);
  const com::Variant shownId = com::Get(list, "id");
  const com::Variant rs = cache_.Keep(list, items, shownId);
  // The count belongs to the list that is shown, which after a fallback is not the one asked for.
  benivo::modModule::UpdateDonorListCount(shownId.ToInt32(), com::Get(rs, "RecordCount").ToInt32());
  cache_.Finish();
  return cache_.Recordset();
}

com::Variant DonationListCache::CreateForDonor(const com::Variant& donorId, const com::Variant& donorType) {
  // A donor id that is no whole number fails here, before anything changes.
  const std::int32_t donor = donorId.Deref().ChangeType(com::VT_I4).ToInt32();
  const std::string key = kDonorPrefix + std::to_string(donor);
  if (Text(cache_.Id()) == key && cache_.Built()) return cache_.Recordset();
  CloseCachedRecordset(cache_.Recordset(), false);
  cache_.Begin();
  com::Variant list = com::Call(ListManager(), "CreateList");
  com::Put(list, "ContentType", std::string("donations"));
  com::Put(list, "SelectXML", std::string(kDonorSelectXml));
  SetDonorOrder(list);
  const com::Variant set = com::Call(com::Get(list, "FilterSets"), "Add", true);
  const bool household = !donorType.Deref().IsMissing() && !Text(donorType).empty() &&
                         donorType.Deref().ChangeType(com::VT_I4).ToInt32() == 3;
  const std::string data = household ? JoinIds(HouseholdMembers(donor)) : std::to_string(donor);
  com::Call(com::Get(set, "Filters"), "Add", std::string("donor-id"), data);
  com::Variant items = ItemsOrAllDonations(list);
  const com::Variant rs = cache_.Keep(list, items, com::Variant(key));
  // The name comes from the first row; a donor without donations is named from the record.
  std::string display;
  if (!com::Get(rs, "EOF").ToBool()) display = Text(cache_.CurrentField(kDonorDisplayField));
  else
    display = Text(com::Get(com::Call(com::Get(host::Module("Donor"), "DonorManage"), "GetSmallDonor", donor), "Display"));
  com::Put(list, "Name", "Donations for " + display);
  cache_.Finish();
  return cache_.Recordset();
}

// Tells the user when no list is cached or its id names none; the member then goes on with
// whatever the session holds, so one that needs the record set or the smart list fails there
// and that failure reaches its caller.
bool DonationListCache::CheckCache() {
  bool valid = false;
  try {
    const com::Variant id = cache_.Id();
    const std::string text = Text(id);
    if (!text.empty()) {
      if (IsDonorKey(text)) valid = true;
      else {
        (void)id.ChangeType(com::VT_I4);
        valid = true;
      }
    }
  } catch (const com::ComError&) {
    valid = false;  // a cached id that is no whole number: reported below
  }
  if (!valid) host::ErrorUnexpected("The cached donation list is either not set or invalid.");
  return true;
}

void DonationListCache::BrowseIndividual(const com::Variant& position, const com::Variant&, const com::Variant&) {
  CheckCache();
  const com::Variant params = com::Get(com::Get(host::App(), "Utils"), "NewParamList");
  com::Call(params, "Add", std::string("browse"), true);
  com::Call(params, "Add", std::string("donationlist-id"), cache_.Id());
  com::Call(params, "Add", std::string("donationlist-pos"), position.Deref().IsMissing() ? com::Variant() : position.Deref());
  const std::string page = cache_.CurrentField(kPledgeField).ToBool() ? "details-pledge" : "details-donation";
  Navigate("quorvane://donation/" + page + "?" + Text(com::Get(params, "Text")));
}

void DonationListCache::EditIndividual(const com::Variant&) {
  CheckCache();
  Navigate("quorvane://donation/fulledit-donation?id=" + std::to_string(cache_.CurrentField(kGiftIdField).ChangeType(com::VT_I4).ToInt32()));
}

void DonationListCache::DeleteIndividual(const com::Variant&) {
  CheckCache();
  com::Call(Donations(), "Delete", cache_.CurrentField(kGiftIdField).ChangeType(com::VT_I4).ToInt32(), false);
}

void DonationListCache::OpenList(std::string_view verb) {
  const char* member = verb == "browse" ? "Browse" : verb == "edit" ? "Edit" : "Report";
  com::Call(com::Get(Donations(), "Lists"), member, cache_.Id());
}

com::Variant DonationListCache::ListId() {
  CheckCache();
  return cache_.Id();
}

const com::DispatchTable& DonationListCache::Table() const {
  static const auto table = com::DispatchTable::Build<DonationListCache>("DonationListCache")
                                .Method("OnInitialize", &DonationListCache::OnInitialize)
                                .Method("Create", &DonationListCache::Create)
                                .Method("CreateForDonor", &DonationListCache::CreateForDonor)
                                .Method("BrowseIndividual", &DonationListCache::BrowseIndividual)
                                .Method("EditIndividual", &DonationListCache::EditIndividual)
                                .Method("DeleteIndividual", &DonationListCache::DeleteIndividual)
                                .Method("Reset", &DonationListCache::Reset)
                                .Method("Browse", &DonationListCache::Browse)
                                .Method("Edit", &DonationListCache::Edit)
                                .Method("Report", &DonationListCache::Report)
                                .Method("Name", &DonationListCache::Name)
                                .Method("ItemList", &DonationListCache::ItemList)
                                .Get("ListId", &DonationListCache::ListId)
                                .Get("ListClass", &DonationListCache::ListClass)
                                .Done();
  return table;
}

}  // namespace donations
