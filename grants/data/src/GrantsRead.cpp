// The reading side of the grants' data access (see grantsdata/GrantsManage.h).
#include <algorithm>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "grantsdata/GrantsManage.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace grants {

using com::Variant;

namespace {

// The columns a loaded grant takes from its row (StatusType comes from the joined status row).
constexpr const char* kLoadedColumns[] = {
    "Id",           "FKDonorId",      "Name",          "Description",   "FKGrantType",     "FKGrantStatus",
    "dueDate",      "submittedDate",  "expectedResponseDate", "responseDate", "responseReason", "FKGrantManager",
    "FKGrantWriter", "FKGrantRating", "FKGrantTarget", "requestedAmount", "awardedAmount",  "FKFund",
    "FKCampaign",   "FKAppeal",       "CreateUser",    "CreateDate",    "LastUpdateUser",  "LastUpdateDate"};

void AddWhereConnector(bool& started, std::string& where) {
  where += started ? " AND " : " WHERE ";
  started = true;
}

bool Blank(const Variant& v) { return v.IsEmpty() || v.IsMissing() || v.IsNull(); }

// An id converted as the language converts it: Empty (or omitted) is 0, Null fails (error 94).
std::int32_t IdOf(const Variant& v) { return v.IsEmpty() || v.IsMissing() ? 0 : v.ToInt32(); }

Variant Actions() { return com::Get(modkit::Modules(), "Actions"); }

}  // namespace

bool GrantsManage::IsValidGrantAction(const Variant& GrantId, const Variant& Action, Variant& errormessage,
                                      Variant& GrantObject) {
  const std::int32_t action = Blank(Action.Deref()) ? 0 : Action.Deref().ToInt32();
  static constexpr const char* kWords[] = {"", "Create", "Edit", "View", "Delete"};
  const bool known = action >= Create && action <= Delete;
  // An unknown action is reported; the check then goes on without a word, as for an edit.
  if (!known) com::Call(modkit::Shell(), "ErrorUnexpected", "A valid grant action must be provided.");
  const std::string base =
      std::string("The request to ") + (known ? kWords[action] : "") + " the grant is no longer valid.";
  const std::int32_t id = Blank(GrantId.Deref()) ? 0 : GrantId.Deref().ToInt32();
  Variant grant = Variant::Nothing();
  if (id != 0) grant = GetGrant(Variant(id));
  const bool found = grant.IsObject() && !grant.IsNothing();
  std::string message;
  if (action != Create && !found) message = "The grant no longer exists.</br></br>" + base;
  if (action == Create && found) message = "The grant already exists.</br></br>" + base;
  if (!message.empty()) {
    if (!errormessage.IsMissing()) errormessage.Deref() = Variant(message);
    return false;
  }
  if (!GrantObject.IsMissing()) GrantObject.Deref() = action == Create ? GetNewGrant(Variant(std::int32_t{0})) : grant;
  return true;
}

Variant GrantsManage::GetNewGrantsCriteria() {
  auto c = com::MakeObject<cGrantsCriteria>();
  c->Field("SearchString") = Variant("");
  c->Field("CustomWhere") = Variant("");
  c->Field("CustomOrderBy") = Variant("");
  c->Field("MaxRows") = Variant(std::int16_t{0});
  return Variant(c.get());
}

Variant GrantsManage::GetNewGrant(const Variant& DonorId) {
  auto g = com::MakeObject<cGrant>();
  const Variant donor = Blank(DonorId.Deref()) ? Variant(std::int32_t{0}) : DonorId.Deref();
  g->Put("FKDonorId", donor);
  g->Put("FKGrantType", Variant(std::int32_t{1}));
  g->Put("FKGrantStatus", Variant(std::int32_t{1}));
  g->Put("FKGrantTarget", Variant(std::int32_t{1}));
  g->Put("FKGrantRating", Variant(std::int32_t{1}));
  g->Put("FKFund", Variant(std::int32_t{0}));
  g->Put("FKCampaign", Variant(std::int32_t{1}));
  g->Put("FKAppeal", Variant(std::int32_t{1}));
  // The funder's own defaults of rating, manager and writer.
  const Variant d = com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetDonor", donor);
  if (d.IsObject() && !d.IsNothing()) {
    for (const char* f : {"FKGrantRating", "FKGrantManager", "FKGrantWriter"}) g->Put(f, com::Get(d, f));
  }
  g->SetIsNew(Variant(true));
  g->SetIsDirty(Variant(false));
  return Variant(g.get());
}

Variant GrantsManage::GetGrant(const Variant& GrantId) {
  try {
    const std::int32_t id = IdOf(GrantId.Deref());
    if (id < 1)
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "Could not retrieve grant because grant id is not valid (grantid=" + GrantId.Deref().ToDisplayString() + ")");
    auto c = com::MakeObject<cGrantsCriteria>();
    c->Field("GrantId") = Variant(id);
    // A failed search answers Empty, which fails here in turn and is reported as this call's.
    const Variant grants = GetGrantsBySearch(Variant(c.get()));
    if (com::Get(grants, "Count").ToInt32() >= 1) return com::Call(grants, "Item", std::int32_t{1});
    return Variant::Nothing();
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "GetGrant could not be executed (grantid=" + GrantId.Deref().ToDisplayString() + ", err=" + e.description() + ")",
              std::int32_t{1717});
    return {};  // nothing was assigned yet: Empty, as for the other reads
  }
}

Variant GrantsManage::GetGrants(const Variant& DonorId) {
  try {
    // An omitted funder means all grants, as 0 does.
    const std::int32_t id = IdOf(DonorId.Deref());
    auto c = com::MakeObject<cGrantsCriteria>();
    if (id != 0) c->Field("FKDonorId") = Variant(id);
    return GetGrantsBySearch(Variant(c.get()));
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "GetGrants could not be executed err=" + e.description() + ")",
              std::int32_t{1717});
    return {};
  }
}

std::string GrantsManage::SearchSql(const cGrantsCriteria& c) {
  const Variant& max = c.Field("MaxRows");
  const std::int32_t maxRows = Blank(max) ? 0 : max.ToInt32();
  std::string sql = "SELECT " + (maxRows > 0 ? "TOP " + std::to_string(maxRows) : std::string()) +
                    " donor_grants.*, donor_list_grant_statuses.StatusType FROM donor_grants LEFT JOIN "
                    "donor_list_grant_statuses ON donor_grants.FKGrantStatus = donor_list_grant_statuses.Id";
  std::string where;
  bool started = false;
  // An id set to Null is a condition too (it matches no row); only an unset one is none.
  if (!c.Field("GrantId").IsEmpty()) {
    AddWhereConnector(started, where);
    where += "donor_grants.Id = " + kit::VToSQL(c.Field("GrantId"), benivo::icFOREIGN_KEY);
  }
  if (!c.Field("FKDonorId").IsEmpty()) {
    AddWhereConnector(started, where);
    where += "FKDonorId = " + kit::VToSQL(c.Field("FKDonorId"), benivo::icFOREIGN_KEY);
  }
  const Variant& search = c.Field("SearchString");
  if (!Blank(search) && !search.ToDisplayString().empty()) {
    AddWhereConnector(started, where);
    // Each blank is a wildcard, and the words are wrapped in wildcards: "arts council" looks for
    // %arts%council%. The words go in as typed, wildcards of their own included.
    std::string pattern = search.ToDisplayString();
    std::replace(pattern.begin(), pattern.end(), ' ', '%');
    where += "Name LIKE " + kit::VToSQL(Variant("%" + pattern + "%"), benivo::icSTRING);
  }
  // The callers' own SQL (the donors module's sort, a page's fixed condition), never user input.
  const Variant& custom = c.Field("CustomWhere");
  if (!Blank(custom) && !custom.ToDisplayString().empty()) {
    AddWhereConnector(started, where);
    where += custom.ToDisplayString();
  }
  const Variant& order = c.Field("CustomOrderBy");
  const std::string orderBy = !Blank(order) && !order.ToDisplayString().empty() ? order.ToDisplayString()
                                                                                : std::string("donor_grants.Name");
  return sql + where + " ORDER BY " + orderBy;
}

Variant GrantsManage::GetGrantsBySearch(const Variant& SearchClass) {
  const Variant& arg = SearchClass.Deref();
  if (!arg.IsObject() || arg.IsNothing())
    com::Call(modkit::Shell(), "ErrorUnexpected", "The GetGrantsBySearch method requires a valid search class");
  try {
    // Without criteria the first read of a field fails, and the handler below reports that too.
    if (!arg.IsObject() || arg.IsNothing()) com::DispatchOf(arg);
    auto* criteria = dynamic_cast<cGrantsCriteria*>(arg.RawDispatch());
    if (!criteria) com::RaiseTypeMismatch("GrantsManage");
    // Only an unset state keeps every grant; any other value is compared as text.
    const Variant& state = criteria->Field("State");
    const bool byState = !state.IsEmpty() && !state.IsMissing();
    const std::string wanted = byState ? state.ToDisplayString() : std::string();
    auto grants = com::MakeObject<cGrants>();
    const auto rows = kit::LoadRecords(
        SearchSql(*criteria), kLoadedColumns, [] { return com::ComPtr<kit::FieldRecord>(com::MakeObject<cGrant>().get()); },
        [](kit::FieldRecord& r, const kit::RowValue& row) {
          auto& g = static_cast<cGrant&>(r);
          const Variant type = row("StatusType");
          // The joined type is the status's; a status without its row is looked up (and none
          // found). A grant without a status asks nothing: its type stays 0.
          if (!type.IsNull()) g.SetStatusType(type);
          else if (!row("FKGrantStatus").IsNull()) g.Put("FKGrantStatus", g.Field("FKGrantStatus"));
          g.SetStatusTypeLoaded(Variant(false));
        });
    for (const auto& r : rows) {
      auto* g = static_cast<cGrant*>(r.get());
      if (byState && std::to_string(g->State()) != wanted) continue;
      // Its fields were written as a caller writes them: a grant read here counts as changed, so
      // saving it writes its row (and its update stamp) even when nothing else was touched.
      g->SetIsDirty(Variant(true));
      Variant key(std::to_string(g->Int("Id")));
      grants->Add(Variant(r.get()), key);
    }
    return Variant(grants.get());
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "GetGrantsBySearch could not be executed err=" + e.description() + ")",
              std::int32_t{1717});
    return {};
  }
}

bool GrantsManage::GrantHasAlertNotes(const Variant& GrantId) {
  const Variant criteria = com::Call(Actions(), "NewActionCriteria");
  com::Put(criteria, "Group", "Note");
  bool alert = false;
  com::ForEach(com::Call(Actions(), "GetEntityAssignmentsByEntity", com::Missing(), criteria, GrantId.Deref()),
               [&](const Variant& a) {
                 if (alert) return;
                 const Variant v = com::Get(a, "IsAlert");
                 alert = !v.IsNull() && !v.IsEmpty() && v.ToBool();
               });
  return alert;
}

bool GrantsManage::GetNextTaskForGrant(const Variant& GrantId, Variant& NextTask) {
  const Variant criteria = com::Call(Actions(), "NewActionCriteria");
  com::Put(criteria, "Group", "Task");
  com::Put(criteria, "AssignmentState", std::int32_t{7});
  com::Put(criteria, "IsUser", false);
  com::Put(criteria, "GrantId", GrantId.Deref());
  Variant first;
  bool any = false;
  com::ForEach(com::Call(Actions(), "GetAssignments", criteria), [&](const Variant& a) {
    if (!any) first = a, any = true;
  });
  if (!any) return false;
  NextTask.Deref() = first;
  return true;
}

}  // namespace grants
