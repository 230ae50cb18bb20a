// The donor manager's lists and searches: the small donor, the deleted donors, all donors, the
// search by criteria through the host's item list, the duplicate search and the display names
// of an accounting id. Light records (every list but the full loads) are marked partial, so that
// no save can write their missing columns over the stored row. The small donor and the
// duplicates are handed out clean; the deleted donors and the light search keep the changed mark
// their setters left.
#include <unordered_set>

#include "Host.h"
#include "Writes.h"
#include "ado/row_reader.h"
#include "com/call_site.h"
#include "com/collection.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "donors/Donor.h"
#include "donors/DonorCriteria.h"
#include "donors/DonorFields.h"
#include "donors/DonorManage.h"
#include "procedures/donor_names.h"
#include "donors/Donors.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donors {

namespace {

using benivo::modCommon::VToSQL;

std::string Text(const com::Variant& v) {
  return v.IsMissing() || v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
}

// A column of the record set into a member of the record; a Null is skipped unless `keepNull`
// (a member every row has, whose Null fails the row rather than pass for a default).
struct Copy {
  const char* column;
  const char* member;
  bool keepNull = false;
};
// The copies of a record set's rows into light records: each column and member found once by
// name, then every row copied by position, in the order given.
class RowCopies {
 public:
  RowCopies(ado::RowReader& rows, std::initializer_list<Copy> copies) {
    slots_.reserve(copies.size());
    for (const auto& c : copies) slots_.push_back({rows.Column(c.column), *DonorFieldIndex(c.member), c.keepNull});
  }
  void Fill(ado::RowReader& rows, Donor& donor) const {
    for (const auto& slot : slots_)
      if (com::Variant value = rows.Value(slot.column); slot.keepNull || !value.IsNull()) donor.SetField(slot.member, std::move(value));
  }

 private:
  struct Slot {
    std::size_t column, member;
    bool keepNull;
  };
  std::vector<Slot> slots_;
};

com::Variant AsVariant(const com::ComPtr<Donor>& d) { return com::Variant(static_cast<com::IDispatch*>(d.get())); }
com::Variant AsVariant(const com::ComPtr<Donors>& d) { return com::Variant(static_cast<com::IDispatch*>(d.get())); }
// The record's own reference goes to the list: no AddRef here and Release when `d` goes.
com::Variant Handed(com::ComPtr<Donor>& d) { return com::Variant::Adopt(static_cast<com::IDispatch*>(d.detach())); }
// Each loaded record into `list` under its id, in order.
void AddLoaded(Donors& list, std::vector<com::ComPtr<Donor>>&& donors) {
  for (auto& donor : donors) {
    const std::int32_t id = donor->Id();
    list.AddRowUnderId(Handed(donor), id);
  }
}

void MakeLight(Donor& donor) {
  donor.SetIsNew(false);
  donor.SetPartial(true);
  donor.SetIsDirty(false);
}

// "%" + the criterion without outer blanks + "%", as a quoted text literal.
std::string Pattern(const std::string& criterion) {
  return VToSQL(com::Variant("%" + benivo::TrimBlanks(criterion) + "%"), benivo::icSTRING);
}

// `column` holds the criterion (like compares text without regard to letter case).
std::string Resembles(const std::string& column, const std::string& criterion) {
  return column + " like " + Pattern(criterion);
}

}  // namespace

com::Variant DonorManage::GetSmallDonor(std::int32_t id) {
  try {
    ado::RowReader rows(com::Call(host::Document(), "GetDataSet",
                             std::string("SELECT id, profile, entitytype, display, JobTitle, FKmailing, FKemail, FKphone, "
                                         "lname, fname FROM donor_donors ") +
                                 " WHERE id = " + VToSQL(com::Variant(id), benivo::icNUMBER)));
    if (rows.AtEnd()) return com::Variant::Nothing();
    auto donor = Donor::Create();
    // The profile is copied even when Null: a donor row always has one, and a row without it
    // fails here rather than pass for an individual.
    RowCopies(rows, {{"id", "id", true}, {"profile", "Profile", true}, {"entitytype", "EntityType"}, {"display", "Display"},
                     {"FKmailing", "FKmailing"}, {"FKphone", "FKphone"}, {"FKemail", "FKemail"}, {"JobTitle", "JobTitle"},
                     {"lname", "LName"}, {"fname", "FName"}})
        .Fill(rows, *donor);
    MakeLight(*donor);
    rows.Close();
    return AsVariant(donor);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetSmallDonor", e);
    return {};
  }
}

com::Variant DonorManage::GetSmallHouseholdMembers(std::int32_t donorId) {
  constexpr std::int32_t kFamilyRoleType = 3;
  auto members = com::MakeObject<com::Collection>();
  std::unordered_set<std::int32_t> seen{donorId};
  members->Add(com::Variant(donorId));
  const com::Variant relationships = com::Call(writes::DonorService("Relationship"), "GetRelationships", donorId);
  if (!relationships.IsObject() || relationships.IsNothing()) return com::Variant(com::ComPtr<com::IDispatch>(members));
  com::ForEach(relationships, [&](const com::Variant& r) {
    if (com::Get(r, "RelDonorRoleType").ToInt32() != kFamilyRoleType) return;
    const std::int32_t id = com::Get(r, "RelDonorId").ToInt32();
    if (seen.insert(id).second) members->Add(com::Variant(id));
  });
  return com::Variant(com::ComPtr<com::IDispatch>(members));
}

com::Variant DonorManage::GetDeletedDonors(const com::Variant& maximumRows) {
  try {
    const std::int32_t max = maximumRows.IsMissing() ? 0 : maximumRows.ToInt32();
    const std::string limit = max > 0 ? "TOP " + std::to_string(max) : "";
    const std::string sql =
        "SELECT " + limit +
        " donor_donors.Id, donor_donors.profile, donor_donors.display, donor_donors.address, donor_donors.citystate, "
        "donor_donors.emailserviceid, donor_donors.emailserviceemail, donor_donors.emailservicestatus, "
        "donor_donors.emailservicedatelastupdate, donor_donors.mailinglistdatelastupdate "
        "FROM donor_donors WHERE donor_donors.deleted = " +
        VToSQL(com::Variant(true), benivo::icBOOLEAN) + " " + "ORDER BY donor_donors.Display, donor_donors.Id ";
    ado::RowReader rows(com::Call(host::Document(), "GetDataSet", sql));
    if (rows.AtEnd()) return com::Variant::Nothing();
    auto list = com::MakeObject<Donors>();
    const Donor::Extensions extensions = Donor::RegisteredExtensions();
    const RowCopies copies(rows, {{"Id", "id"},
                                  {"profile", "Profile"},
                                  {"display", "Display"},
                                  {"address", "Address"},
                                  {"citystate", "CityState"},
                                  {"emailserviceid", "EmailServiceId"},
                                  {"emailserviceemail", "EmailServiceEmail"},
                                  {"emailservicestatus", "EmailServiceStatus"},
                                  {"emailservicedatelastupdate", "EmailServiceDateLastUpdate"},
                                  {"mailinglistdatelastupdate", "MailingListDateLastUpdate"}});
    for (; !rows.AtEnd(); rows.MoveNext()) {
      auto donor = Donor::Create(extensions);
      copies.Fill(rows, *donor);
      donor->SetPartial(true);
      const std::int32_t id = donor->Id();
      list->AddRowUnderId(Handed(donor), id);
    }
    rows.Close();
    return AsVariant(list);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDeletedDonors", e);
    return {};
  }
}

com::Variant DonorManage::GetDonors(com::Variant& includeDeleted) {
  try {
    auto list = com::MakeObject<Donors>();
    const bool all = !includeDeleted.IsMissing() && includeDeleted.ToBool();
    const std::string filter =
        all ? "" : " AND donor_donors.deleted = " + VToSQL(com::Variant(false), benivo::icBOOLEAN);
    ado::RowReader rows(com::Call(host::Document(), "GetDataSet", "SELECT donor_donors.Id FROM donor_donors WHERE 1=1 " + filter));
    std::vector<std::int32_t> ids;
    const std::size_t idColumn = rows.AtEnd() ? 0 : rows.Column("Id");
    for (; !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value(idColumn).ToInt32());
    rows.Close();
    // Whole donors, a few hundred to a statement rather than one statement each.
    AddLoaded(*list, LoadDonors(ids));
    return AsVariant(list);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonors", e);
    return {};
  }
}

com::Variant DonorManage::GetDonorsBySearch(const com::Variant& searchClass, const com::Variant& fillDonor) {
  try {
    const bool full = fillDonor.IsMissing() ? true : fillDonor.ToBool();
    const com::Variant& given = searchClass.Deref();
    if (!given.IsObject()) com::RaiseObjectRequired("DonorManage");
    if (given.IsNothing()) {
      host::ErrorUnexpected("The GetDonorsBySearch method requires a valid search class", com::Missing());
      return com::Variant::Nothing();
    }
    auto* criteria = dynamic_cast<DonorCriteria*>(given.RawDispatch());
    if (!criteria) com::RaiseTypeMismatch("DonorManage");

    // A search the user types into asks the same members of the same classes each time.
    static const com::CallSite utils("Utils"), newItemList("NewItemList"), appendFilter("appendfilter"),
        recordset("Recordset");
    com::Variant list = newItemList(utils(host::App()));
    com::Put(list, "BaseQuery", "SELECT id, display FROM donor_donors");
    const std::string search = Text(criteria->SearchString);
    if (!benivo::TrimBlanks(search).empty()) {
      std::string pattern = search;
      for (char& ch : pattern)
        if (ch == ' ') ch = '%';
      appendFilter(list, "display LIKE " + VToSQL(com::Variant("%" + pattern + "%"), benivo::icSTRING));
    }
    if (!benivo::TrimBlanks(criteria->CompanyName).empty())
      appendFilter(list, "companyname LIKE " + VToSQL(com::Variant(criteria->CompanyName), benivo::icSTRING));
    // A Null limit compares as no number above 0: no limit, as with Empty or 0.
    const com::Variant& limit = criteria->MaxResults;
    if (const std::int32_t max = limit.IsEmpty() || limit.IsNull() ? 0 : limit.ToInt32(); max > 0)
      com::Put(list, "RecordLimit", max);
    // The two fragments are the calling module's own SQL (see DonorCriteria.h), used as given.
    if (const std::string where = Text(criteria->CustomWhere); !benivo::TrimBlanks(where).empty()) com::Put(list, "baseFilter", where);
    if (const std::string order = Text(criteria->CustomOrderBy); !benivo::TrimBlanks(order).empty()) com::Put(list, "BaseSort", order);

    auto result = com::MakeObject<Donors>();
    ado::RowReader rows(recordset(list));
    std::vector<std::int32_t> ids;
    if (!rows.AtEnd()) {
      const std::size_t idColumn = rows.Column("Id"), displayColumn = rows.Column("display");
      const Donor::Extensions extensions = full ? Donor::Extensions() : Donor::RegisteredExtensions();
      const DonorFieldIds& members = Ids();
      for (; !rows.AtEnd(); rows.MoveNext()) {
        const std::int32_t id = rows.Value(idColumn).ToInt32();
        if (full) {
          ids.push_back(id);
        } else {
          auto donor = Donor::Create(extensions);
          donor->SetField(members.id, com::Variant(id));
          donor->SetField(members.Display, rows.Value(displayColumn));
          donor->SetPartial(true);
          result->AddRowUnderId(Handed(donor), id);
        }
      }
    }
    // Whole donors in the search's order, a few hundred to a statement.
    if (!ids.empty()) AddLoaded(*result, LoadDonors(ids));
    rows.Close();
    return AsVariant(result);
  } catch (const com::ComError& e) {
    host::ErrorUnexpected("GetDonorsBySearch could not be executed err=" + e.description() + ")");
    return {};
  }
}

com::Variant DonorManage::GetDonorNameForAccountingID(const com::Variant& accountingId, const com::Variant& pNameFormat,
                                                      com::Variant& donorDisplay, com::Variant& donorFriendlyDisplay) {
  bool found = false;
  try {
    ado::RowReader rows(com::Call(host::Document(), "GetDataSet",
                             "SELECT donor_donors.Display, donor_donors.CompanyName, donor_donors.fName, "
                             "donor_donors.lName, donor_donors.profile FROM donor_donors WHERE donor_donors.AccountingId = " +
                                 VToSQL(accountingId, benivo::icSTRING)));
    if (rows.AtEnd()) return com::Variant(false);
    found = true;
    const std::string first = benivo::TrimBlanks(Text(rows.Value("fName"))), last = benivo::TrimBlanks(Text(rows.Value("lName")));
    const std::string display = Text(rows.Value("Display")), company = Text(rows.Value("CompanyName"));
    const std::int32_t profile = rows.Value("profile").IsNull() ? -1 : rows.Value("profile").ToInt32();
    if (Text(pNameFormat) == "DisplayName") {
      donorFriendlyDisplay = com::Variant(display);
      donorDisplay = com::Variant(display);
    } else {
      donorFriendlyDisplay = com::Variant(names::JoinedName(profile, display, company, first, last, " "));
      donorDisplay = com::Variant(names::JoinedName(profile, display, company, last, first, ", "));
    }
    rows.Close();
    return com::Variant(true);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonorNameForAccountingID", e);
    return com::Variant(found);
  }
}

com::Variant DonorManage::GetDonorDupes(std::int16_t profileType, const std::string& criteria1,
                                        const com::Variant& criteria2, const com::Variant& criteria3,
                                        const com::Variant& criteria4) {
  try {
    if (profileType != 0 && profileType != 1) return {};
    auto list = com::MakeObject<Donors>();
    const std::string c1 = criteria1, c2 = Text(criteria2), c3 = Text(criteria3);
    // An empty criterion is the pattern "%%", which every donor with that name matches.
    std::string where;
    if (profileType == 0) {
      where = "((" + Resembles("fName", c1) + " OR " + Resembles("nickname", c1) + ") AND (" + Resembles("lName", c2) +
              ")) OR (" + Resembles("display", c3) + ")";
    } else {
      // The organisation's own name is its company name; an organisation record (profile 1)
      // also matches by the name it is displayed under.
      where = "(" + Resembles("dd.CompanyName", c1) + ") OR (" + Resembles("dd.display", c1) + " AND dd.profile = 1)";
    }

    const bool individual = profileType == 0;
    // The status list is joined LEFT: a donor whose status is none (0, what a new donor gets when
    // no status is offered) or an entry since removed is still a possible duplicate, and an inner
    // join would pass that name as new.
    const std::string sql =
        std::string(individual ? "SELECT DISTINCT dls.value AS status, dd.id, dd.profile, dd.entitytype, dd.display, "
                                 "dd.citystate, dd.fkstatus, dd.deleted, dd.fname, dd.lname, dd.gender, dd.maritalstatus "
                               : "SELECT DISTINCT dls.value AS status, dd.id, dd.profile, dd.display, dd.citystate, "
                                 "dd.fkstatus, dd.deleted, dd.state ") +
        "FROM (donor_donors dd LEFT JOIN donor_list_status AS dls ON dd.FKstatus=dls.id) WHERE (" + where + ")" +
        (individual ? " ORDER BY lname ASC" : " ORDER BY dd.state ASC");
    ado::RowReader rows(com::Call(host::Document(), "GetDataSet", sql, std::int32_t{3}));
    if (rows.AtEnd()) return AsVariant(list);
    const Donor::Extensions extensions = Donor::RegisteredExtensions();
    const RowCopies copies =
        individual ? RowCopies(rows, {{"id", "id", true}, {"profile", "Profile", true}, {"entitytype", "EntityType", true},
                                      {"display", "Display"}, {"citystate", "CityState"}, {"FKstatus", "FKstatus"},
                                      {"Deleted", "Deleted"}, {"fName", "FName"}, {"lName", "LName"}, {"gender", "Gender"},
                                      {"maritalstatus", "MaritalStatus"}})
                   : RowCopies(rows, {{"id", "id", true}, {"profile", "Profile", true}, {"display", "Display"},
                                      {"citystate", "CityState"}, {"FKstatus", "FKstatus"}, {"Deleted", "Deleted"}});
    for (; !rows.AtEnd(); rows.MoveNext()) {
      auto donor = Donor::Create(extensions);
      copies.Fill(rows, *donor);
      MakeLight(*donor);
      const std::int32_t id = donor->Id();
      list->AddUnderId(Handed(donor), id);
    }
    rows.Close();
    return AsVariant(list);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonorDupes", e);
    return {};
  }
}

std::int32_t DonorManage::GetDonorDupesCount(std::int16_t profileType, const std::string& criteria1,
                                             const com::Variant& criteria2, const com::Variant& criteria3,
                                             const com::Variant& criteria4) {
  std::int16_t kind;
  if (profileType == 0 || profileType == 3)
    kind = 0;
  else if (profileType == 1)
    kind = 1;
  else
    return 0;
  com::Variant list = GetDonorDupes(kind, criteria1, criteria2, criteria3, criteria4);
  return com::Get(list, "Count").ToInt32();  // no collection: the error goes to the caller
}

}  // namespace donors
