// The donor services object: the managers by class name, the item lists and editable record
// sets, and the post-import refresh.
#include "donorsmodule/DonorServices.h"

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "donorsmodule/DonorLists.h"
#include "donorsmodule/modCommon.h"
#include "host.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/document_transaction.h"
#include "procedures/common.h"

namespace donors::module {

namespace {

thread_local int g_trusted = 0;

struct ManagerName {
  const char* member;
  const char* progId;
};
constexpr ManagerName kManagerNames[DonorServices::kManagers] = {
    {"Relationship", "Donors.RelationshipManage"},
    {"ViravOdirerEziviz", "Donors.VaredIdadidEventManage"},
    {"VaredIdadidTeams", "Donors.VaredIdadidTeamManage"},
    {"SmartEntrySaveManage", "Donors.SmartEntrySaveManage"},
    {"GroupManage", "Donors.GroupManage"},
    {"DonorManage", "Donors.DonorManage"},
    {"AttributeManage", "Donors.AttributeManage"},
    {"ContactManage", "Donors.ContactManage"},
    {"ListManage", "Donors.ListManage"},
    {"MailingManage", "Donors.MailingManage"},
    {"EmailService", "Donors.EmailServiceManage"},
    {"Dialogs", "DonorsModule.Dialogs"},
    {"MailingExcludeList", "Donors.MailingExcludeList"},
};

using benivo::modCommon::VToSQL;

std::string DateLiteral(double day) { return VToSQL(com::Variant(com::Date{day}), benivo::icDATE); }
std::string Bool(bool v) { return VToSQL(com::Variant(v), benivo::icBOOLEAN); }

void Execute(const std::string& sql) { com::Call(com::Get(host::App(), "Document"), "Execute", sql); }

std::optional<double> DateArg(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return std::nullopt;
  return d.ToDate().days;
}

}  // namespace

TrustedSqlScope::TrustedSqlScope() { ++g_trusted; }
TrustedSqlScope::~TrustedSqlScope() { --g_trusted; }
bool TrustedSqlScope::Active() { return g_trusted > 0; }

void DonorServices::OnInitialize(const com::Variant& app) {
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.RawDispatch()));
}

void DonorServices::SetModuleContext(const com::Variant& context) {
  benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.RawDispatch()));
}

com::Variant DonorServices::GetManager(Manager which) {
  auto& held = managers_[which];
  // The creation's own error reaches the caller: a manager that is not installed is 429.
  if (!held) held = com::CreateObject(kManagerNames[which].progId);
  return com::Variant(held.get());
}

com::Variant DonorServices::GetDonor(std::int32_t donorId) {
  com::Variant list = modModule::NewItemList();
  com::Put(list, "BaseQuery", std::string("SELECT id as donorId, donor_donors.* FROM donor_donors"));
  com::Put(list, "baseFilter", "(Id = " + std::to_string(donorId) + ")");
  return list;
}

com::Variant DonorServices::GetDonors(const std::string& filter, const com::Variant& includeDeleted) {
  // The filter is SQL: only the module's own code and other in-process modules may give one.
  if (!filter.empty() && !TrustedSqlScope::Active())
    com::Raise(70, "DonorServices", "GetDonors takes an SQL filter only from the program's own modules.");
  com::Variant list = modModule::NewItemList();
  com::Put(list, "BaseQuery", std::string("SELECT id as donorId, display FROM donor_donors"));
  com::Put(list, "baseFilter", "(" + filter + ")");
  const bool withDeleted = !includeDeleted.IsMissing() && includeDeleted.ToBool();
  // SQL Server has no true literal: there the test compares with the bit's 1.
  if (!withDeleted) com::Call(list, "appendfilter", std::string(host::IsSqlServer() ? "deleted <> 1" : "deleted <> true"));
  return list;
}

com::Variant DonorServices::GetEditableRecordset(const std::string& key, com::Variant& recordset, const com::Variant& id) {
  try {
    recordset = com::Variant(com::CreateObject("ADODB.Recordset"));
    const std::string lower = com::ToLower(key);
    std::string query, keyColumn, right;
    if (lower == "donors") {
      query = "SELECT * FROM donor_donors", keyColumn = "Id", right = "donors/edit";
    } else if (lower == "gifts") {
      query = "SELECT donor_gifts.*, donor_donors.profile, Created As CreateDate FROM donor_gifts INNER JOIN donor_donors "
              "ON donor_gifts.donorId=donor_donors.Id";
      keyColumn = "donor_gifts.Id", right = "donations/edit";
    } else if (lower == "lists") {
      query = "SELECT * FROM donor_lists", keyColumn = "Id", right = "settings/customize";
    } else {
      com::Raise(1000, "DonorServices", "A valid key was not provided");
    }
    // An editable record set bypasses the managers' checks: it needs the right to edit its table.
    if (!host::IsAllowed(right)) com::Raise(70, "DonorServices", "Permission denied: " + right);
    const std::int32_t rowId = id.IsMissing() ? 0 : id.ToInt32();
    com::Variant list = modModule::NewItemList();
    com::Put(list, "BaseQuery", query);
    com::Call(list, "appendfilter", keyColumn + " = " + std::to_string(rowId));
    com::Put(list, "CursorType", std::int32_t{1});
    com::Put(list, "LockType", std::int32_t{3});
    // The list's filter already holds the row: its record set, opened keyset and optimistic, is
    // the editable one (the list's EditRecordset takes a column name, not this table key).
    recordset = com::Get(list, "Recordset");
    return com::Variant(true);
  } catch (const com::ComError& e) {
    host::ErrorUnexpected(e.description());
    return com::Variant(false);
  }
}

void DonorServices::PostImportRefresh(const com::Variant& start, const com::Variant& end,
                                      const com::Variant& updateAggregates) {
  RunPostImportRefresh(DateArg(start), DateArg(end), updateAggregates.IsMissing() ? true : updateAggregates.ToBool());
}

ImportRefreshReport DonorServices::RunPostImportRefresh(std::optional<double> startArg, std::optional<double> endArg,
                                                        bool updateAggregates) {
  ImportRefreshReport report;
  // It deletes gifts and rewrites donors: the data management right.
  if (!host::IsAllowed("settings/database")) {
    host::NotAuthorized("refresh imported data");
    return report;
  }
  const double today = benivo::clock::Today();
  const double start = startArg.value_or(today - 1);
  const double end = endArg.value_or(today + 1 - 1.0 / 86400.0);
  const bool sqlServer = host::IsSqlServer();
  const com::Variant document = com::Get(host::App(), "Document");
  com::Call(document, "Reload");

  const std::string donorsOfGifts =
      " INNER JOIN (SELECT donor_gifts.donorId FROM donor_gifts WHERE donor_gifts.deleted=0 GROUP BY donor_gifts.donorId "
      " UNION SELECT donor_gifts_payments_credits.CreditDonorId As donorId FROM donor_gifts_payments_credits GROUP BY "
      "donor_gifts_payments_credits.CreditDonorId "
      " UNION SELECT donor_recurring_donation_profiles.FKDonorId As donorId FROM donor_recurring_donation_profiles GROUP "
      "BY donor_recurring_donation_profiles.FKDonorId) F1 ON donor_donors.id = F1.donorId ";
  if (sqlServer)
    Execute("UPDATE donor_donors SET donor_donors.entitytype = 0 FROM donor_donors " + donorsOfGifts +
            " WHERE (donor_donors.entitytype)=1");
  else
    Execute("UPDATE DISTINCTROW donor_donors " + donorsOfGifts + " SET donor_donors.entitytype = 0 " +
            " WHERE (donor_donors.entitytype)=1");

  const com::Variant services = host::Services();
  {
    com::Variant postImport(true), mailing(true), secondary(true), tertiary(true);
    com::Variant from(com::Date{start}), to(com::Date{end});
    com::Call(com::Get(services, "ContactManage"), "UpdateDonorsContactInformation", com::Ref(postImport),
              com::Ref(mailing), com::Ref(secondary), com::Ref(tertiary), com::Ref(from), com::Ref(to));
  }
  com::Call(document, "Reload");

  // Every gift without a payment row goes, whatever its entry date.
  Execute("DELETE FROM donor_gifts WHERE donor_gifts.Id IN  (SELECT donor_gifts.Id FROM donor_gifts LEFT JOIN "
          "donor_gifts_payments ON donor_gifts.id = donor_gifts_payments.giftId WHERE (((donor_gifts_payments.id) Is Null)))");

  std::string directed = sqlServer ? "CASE WHEN CONVERT(Nvarchar(Max),DirectedPurpose) <> '' THEN " + Bool(true) +
                                         " ELSE " + Bool(false) + " END"
                                   : "IIf(DirectedPurpose <> '', " + Bool(true) + ", " + Bool(false) + ")";
  Execute("UPDATE donor_gifts SET directed = " + directed + " WHERE dateEntered >= " + DateLiteral(start) +
          " AND dateEntered <= " + DateLiteral(end));

  const com::Variant manage = com::Get(services, "DonorManage");
  const com::Variant criteria = com::Call(manage, "GetNewDonorCriteria");
  const std::string first = VToSQL(com::Variant("IMPORTED"), benivo::icSTRING);
  const std::string second = VToSQL(com::Variant("IMPORTED - UPDATED"), benivo::icSTRING);
  const std::string dates = "(dateLastAction >= " + DateLiteral(start) + ") AND (dateLastAction <= " + DateLiteral(end) + ") AND ";
  com::Put(criteria, "CustomWhere",
           sqlServer ? dates + "((rtrim(lTrim(upper(LastAction))) = " + first + ") Or (rtrim(ltrim(upper(LastAction))) = " +
                           second + "))"
                     : dates + "((Trim(UCase(LastAction)) = " + first + ") Or (Trim(UCase(LastAction)) = " + second + "))");
  const com::Variant found = com::Call(manage, "GetDonorsBySearch", criteria);

  const bool batch = sqlServer && updateAggregates;
  std::string table;
  bool created = false;
  if (batch) {
    const std::string userId = host::Text(com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id"));
    const std::string guid = host::Text(com::Call(com::Get(com::Get(host::App(), "Provider"), "Utils"), "GetGUID"));
    table = "[tempimportRefresh" + userId + guid + "]";
    try {
      Execute("DROP table " + table);
    } catch (const com::ComError&) {
      // The work table is normally not there.
    }
  }
  try {
    if (batch) {
      Execute("CREATE TABLE " + table + " ([id] [int] NOT NULL, CONSTRAINT tempimportRefresh" +
              host::Text(com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id")) +
              "_primarykey PRIMARY KEY(Id))");
      created = true;
      com::Call(host::Shell(), "DoEvents");
    }
    const std::int32_t count = found.IsObject() && !found.IsNothing() ? com::Get(found, "Count").ToInt32() : 0;
    // The refreshed donors are written as one piece of work: each donor's save would otherwise
    // commit (and sync the file) on its own, and a failure part-way would leave half of them done.
    benivo::DocumentTransaction refreshed(document);
    for (std::int32_t i = 1; i <= count; ++i) {
      const com::Variant donor = com::Get(found, "Item", i);
      const std::int32_t id = com::Get(donor, "id").ToInt32();
      if (batch) {
        Execute("INSERT INTO " + table + " VALUES(" + std::to_string(id) + ")");
        com::Call(host::Shell(), "DoEvents");
      } else {
        com::Call(com::Get(services, "GroupManage"), "UpdateDonorGroupsAggregates", id, com::Get(donor, "Groups"));
        com::Call(com::Get(services, "ListManage"), "UpdateDonorMailingListsAggregates", id);
      }
      for (const char* name : {"FName", "LName", "CompanyName"}) com::Put(donor, name, com::Get(donor, name));
      com::Put(donor, "HistoryRecord", false);
      // Grant-funder values the donor already has stay; only unset ones take the default.
      for (const char* name : {"FKGrantFunderType", "FKGrantRating"}) {
        const com::Variant value = com::Get(donor, name);
        if (value.IsEmpty() || value.IsNull() || value.ToInt32() == 0) com::Put(donor, name, std::int32_t{1});
      }
      com::Call(manage, "UpdateDonor", donor, false, false, true);
      ++report.donorsRefreshed;
    }
    if (batch) {
      com::Call(host::Shell(), "DoEvents");
      // The giving figures followed the imported gifts' own statements (the server's triggers):
      // the donors' group and mailing-list texts are what is left to write.
      Execute("exec sp_refresh_batch_commit '" + table + "','Y','N','Y'");
      com::Call(host::Shell(), "DoEvents");
      Execute("DROP table " + table);
    }
    refreshed.Commit();
    // The file database keeps the giving figures in the same table as the group and list
    // texts, and the steps above bring only those texts up to date: without this refresh the
    // imported gifts are missing from every donor's total, count and last gift, and from the
    // lists that select on them. The refresh writes only the rows that differ.
    if (!sqlServer && updateAggregates && report.donorsRefreshed > 0)
      com::Call(manage, "RefreshDonorAggregates", false, false);
  } catch (const com::ComError& e) {
    if (!batch) throw;
    if (created) {
      try {
        Execute("DROP table " + table);
      } catch (const com::ComError&) {
        // The report below says what failed; the work table is dropped where it can be.
      }
    }
    host::ErrorUnexpected(e.description());
    return report;
  }
  try {
    com::Call(document, "Compact", false, true);
  } catch (const com::ComError&) {
    // Compaction is an optimisation: the refreshed data is already stored.
  }
  return report;
}

com::Variant DonorServices::GetDonorLists() {
  if (!donorLists_) donorLists_ = com::ComPtr<com::IDispatch>(com::MakeObject<DonorLists>().get());
  return com::Variant(donorLists_);
}

const com::DispatchTable& DonorServices::Table() const {
  static const auto table = [] {
    auto b = com::DispatchTable::Build<DonorServices>("_DonorServices");
    b.Method("OnInitialize", &DonorServices::OnInitialize).Method("SetModuleContext", &DonorServices::SetModuleContext);
    b.Get("Relationship", &DonorServices::Mgr<Relationship>)
        .Get("ViravOdirerEziviz", &DonorServices::Mgr<ViravOdirerEziviz>)
        .Get("VaredIdadidTeams", &DonorServices::Mgr<VaredIdadidTeams>)
        .Get("SmartEntrySaveManage", &DonorServices::Mgr<SmartEntrySaveManage>)
        .Get("GroupManage", &DonorServices::Mgr<GroupManage>)
        .Get("DonorManage", &DonorServices::Mgr<DonorManage>)
        .Get("AttributeManage", &DonorServices::Mgr<AttributeManage>)
        .Get("ContactManage", &DonorServices::Mgr<ContactManage>)
        .Get("ListManage", &DonorServices::Mgr<ListManage>)
        .Get("MailingManage", &DonorServices::Mgr<MailingManage>)
        .Get("EmailService", &DonorServices::Mgr<EmailService>)
        .Get("Dialogs", &DonorServices::Mgr<Dialogs>)
        .Get("MailingExcludeList", &DonorServices::Mgr<MailingExcludeList>);
    b.Method("PurgeCachedInfo", &DonorServices::PurgeCachedInfo)
        .Method("PostImportRefresh", &DonorServices::PostImportRefresh)
        .Method("GetEditableRecordset", &DonorServices::GetEditableRecordset)
        .Method("GetDonor", &DonorServices::GetDonor)
        .Method("GetDonors", &DonorServices::GetDonors);
    // After the interface's own members, so that theirs keep their numbers.
    b.Get("DonorLists", &DonorServices::GetDonorLists);
    return b.Done();
  }();
  return table;
}

}  // namespace donors::module
