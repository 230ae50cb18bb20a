// The donor manager's read side: a new donor with the organisation's defaults, loading one
// stored donor by the member table's load order, and the member table of _DonorManage. The
// lists and searches are in DonorLists.cpp, the aggregates in DonorAggregates.cpp.
#include "donors/DonorManage.h"

#include <algorithm>
#include <unordered_map>

#include "Host.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "donors/Donor.h"
#include "donors/DonorCriteria.h"
#include "donors/DonorFields.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors {

namespace {

constexpr std::int32_t kTypeDonors = 0;

void FireChange(Donor& donor) {
  com::Variant none = com::Missing();
  com::Call(donor.Extended(), "FireEvent", "Change", none);
}

// The default's text of `key` among the donor defaults.
std::string DefaultText(const com::Variant& defaults, const char* key) {
  com::Variant item = com::Call(defaults, "ItemByKey", std::to_string(kTypeDonors), key);
  return com::Get(item, "DefaultValue").ToDisplayString();
}

}  // namespace

com::Variant DonorManage::GetNewDonor() {
  // No trap of its own: a failing service reaches the caller and no donor is returned.
  auto app = host::App();
  com::Variant manager = com::Get(com::Get(com::Get(app, "Modules"), "Provider"), "DefaultValues");
  com::Variant defaults = com::Call(manager, "GetDefaultValues");
  com::ComPtr<Donor> donor = Donor::Create();
  const auto index = [](const char* name) { return *DonorFieldIndex(name); };

  // A coded field takes the default's code while its list still shows that code, the list's
  // first entry (id 1) otherwise. A list that shows no entry 1 (a new database's empty lists)
  // leaves the field at 0: an id 1 there would name no entry, and the first one added later would
  // become every such donor's value without anyone choosing it.
  auto shown = [&](const std::string& code, const char* table) {
    return com::Call(manager, "IsDefaultValueActive", code, table).ToBool();
  };
  auto first = [&](const char* table) { return shown("1", table) ? std::int32_t{1} : std::int32_t{0}; };
  auto coded = [&](const char* key, const char* table, const char* member) {
    std::string value = DefaultText(defaults, key);
    bool active = !value.empty() && shown(value, table);
    donor->SetField(index(member), com::Variant(active ? com::Variant(value).ToInt32() : first(table)));
  };
  coded("status", "donor_list_status", "FKstatus");
  coded("assigned-to", "donor_list_assignedto", "AssignedTo");

  std::string groups = DefaultText(defaults, "groups");
  if (!groups.empty()) {
    std::size_t start = 0;
    for (;;) {
      std::size_t bar = groups.find('|', start);
      std::string piece = groups.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (piece.find_first_not_of(' ') != std::string::npos) donor->AddToGroup(com::Variant(piece));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  std::string receipt = DefaultText(defaults, "receiptdonations");
  donor->SetField(index("ReceiptGifts"), receipt.empty() ? com::Variant(false) : com::Variant(com::Variant(receipt).ToBool()));
  coded("receiptgroup", "donor_list_receiptgroups", "FKdefaultReceiptGroup");

  const com::Variant userId = com::Get(com::Get(com::Get(app, "Security"), "CurrentUser"), "id");
  auto now = [] { return com::Variant(com::Date{benivo::clock::Now()}); };
  const std::int16_t zero = 0;
  donor->SetField(index("Profile"), com::Variant(zero));
  donor->SetField(index("FKsource"), com::Variant(first("donor_list_source")));
  donor->SetField(index("FKdonortype"), com::Variant(first("donor_list_donortypes")));
  donor->SetField(index("FKcontactType"), com::Variant(first("donor_list_contacttypes")));
  donor->SetField(index("EntityType"), com::Variant(zero));
  donor->SetField(index("BestTimeToContact"), com::Variant("No Preference"));
  donor->SetField(index("BestWayToContact"), com::Variant("No Preference"));
  donor->SetField(index("DateEntered"), now());
  donor->SetField(index("CreatedBy"), userId);
  donor->SetField(index("DateLastAction"), now());
  donor->SetField(index("LastActionBy"), userId);
  donor->SetField(index("LastAction"), com::Variant("Created"));
  donor->SetField(index("MaritalStatus"), com::Variant("Unknown"));
  donor->SetField(index("Gender"), com::Variant("Unknown"));
  donor->SetEmailServiceDateLastUpdate(now());
  donor->SetField(index("FKGrantFunderType"), com::Variant(std::int32_t{1}));
  donor->SetField(index("FKGrantManager"), com::Variant(std::int32_t{0}));
  donor->SetField(index("FKGrantWriter"), com::Variant(std::int32_t{0}));
  donor->SetField(index("FKGrantRating"), com::Variant(std::int32_t{1}));

  // The service writes the custom fields' defaults into the donor it is handed by reference
  // and may hand back another object: the one handed back is kept.
  com::Variant byRef(static_cast<com::IDispatch*>(donor.get()));
  com::Call(com::Get(com::Get(com::Get(app, "Modules"), "Provider"), "CustomFields"), "GetCustomFieldValues",
            std::int32_t{-1}, com::Ref(byRef));
  if (auto* kept = dynamic_cast<Donor*>(byRef.RawDispatch())) donor = com::ComPtr<Donor>(kept);
  donor->SetIsNew(true);
  donor->SetIsDirty(false);
  FireChange(*donor);
  return com::Variant(static_cast<com::IDispatch*>(donor.get()));
}

namespace {

// The positions of the load's columns in a record set of donor_donors.* rows.
std::vector<std::size_t> LoadColumns(ado::RowReader& rows) {
  const auto fields = DonorFields();
  std::vector<std::size_t> columns;
  for (std::uint16_t index : DonorLoadOrder()) columns.push_back(rows.Column(fields[index].column));
  return columns;
}

// A new donor filled from the current row by the member table's load order, Nulls skipped.
com::ComPtr<Donor> FillFromRow(ado::RowReader& rows, const std::vector<std::size_t>& columns,
                               const Donor::Extensions& extensions) {
  com::ComPtr<Donor> donor = Donor::Create(extensions);
  const auto order = DonorLoadOrder();
  const std::size_t idIndex = Ids().id, extIndex = Ids().PictureExtension;
  for (std::size_t i = 0; i < order.size(); ++i) {
    com::Variant value = rows.Value(columns[i]);
    const std::size_t index = order[i];
    if (index != idIndex && value.IsNull()) continue;
    if (index == extIndex)
      donor->SetPictureExtension(value);
    else
      donor->SetField(index, value);  // the two service dates have no public setter: same store
  }
  return donor;
}

void Settle(Donor& donor, bool withPicture) {
  donor.SetPictureLoaded(com::Variant(withPicture));
  static const std::size_t stamp = *DonorFieldIndex("DateLastAction");
  donor.SetRowStamp(donor.Field(stamp).RawDate().days);
}

constexpr const char* kLoadStatement = "SELECT donor_donors.* FROM donor_donors ";

}  // namespace

com::ComPtr<Donor> DonorManage::LoadDonor(std::int32_t id, bool withPicture) {
  const std::string sql = std::string(kLoadStatement) + " WHERE donor_donors.id = " +
                          benivo::modCommon::VToSQL(com::Variant(id), benivo::icNUMBER);
  ado::RowReader rows(com::Call(host::Document(), "GetDataSet", sql));
  if (rows.AtEnd()) return {};
  com::ComPtr<Donor> donor = FillFromRow(rows, LoadColumns(rows), Donor::RegisteredExtensions());
  Settle(*donor, withPicture);
  if (withPicture) donor->SetPictureFromField(rows.FieldObject("picture"));
  donor->SetIsNew(false);
  donor->SetIsDirty(false);
  rows.Close();
  FireChange(*donor);
  return donor;
}

std::vector<com::ComPtr<Donor>> DonorManage::LoadDonors(const std::vector<std::int32_t>& ids) {
  // Each donor fails on its own, as a load of that donor alone would: the failure is reported
  // under GetDonor and the donor is left out; the others are loaded.
  constexpr std::size_t kChunk = 500;
  std::unordered_map<std::int32_t, com::ComPtr<Donor>> byId;
  auto document = host::Document();
  const Donor::Extensions extensions = ids.empty() ? Donor::Extensions() : Donor::RegisteredExtensions();
  for (std::size_t start = 0; start < ids.size(); start += kChunk) {
    const std::size_t end = std::min(ids.size(), start + kChunk);
    std::string list;
    for (std::size_t i = start; i < end; ++i)
      list += (list.empty() ? "" : ", ") + benivo::modCommon::VToSQL(com::Variant(ids[i]), benivo::icNUMBER);
    std::vector<com::ComError> failures;  // reported after the chunk, so that a failing report ends the list
    try {
      ado::RowReader rows(com::Call(document, "GetDataSet", std::string(kLoadStatement) + " WHERE donor_donors.id IN (" + list + ")"));
      if (rows.AtEnd()) continue;
      const auto columns = LoadColumns(rows);
      for (; !rows.AtEnd(); rows.MoveNext()) {
        const std::int32_t id = rows.Value(columns[0]).ToInt32();
        try {
          com::ComPtr<Donor> donor = FillFromRow(rows, columns, extensions);
          Settle(*donor, false);
          donor->SetIsNew(false);
          donor->SetIsDirty(false);
          byId[id] = donor;
        } catch (const com::ComError& e) {
          failures.push_back(e);
          byId[id] = nullptr;
        }
      }
    } catch (const com::ComError& e) {
      // The chunk's statement or its columns failed: so would the load of each of its donors.
      for (std::size_t i = start; i < end; ++i)
        if (!byId.contains(ids[i])) failures.push_back(e);
    }
    for (const auto& e : failures) host::ReportManageError("GetDonor", e);
  }
  std::vector<com::ComPtr<Donor>> out;
  for (std::int32_t id : ids) {
    auto it = byId.find(id);
    if (it == byId.end() || !it->second) continue;
    try {
      FireChange(*it->second);
    } catch (const com::ComError& e) {
      host::ReportManageError("GetDonor", e);
      continue;
    }
    out.push_back(it->second);
  }
  return out;
}

com::Variant DonorManage::GetDonor(std::int32_t id, const com::Variant& getPicture) {
  // The flag is read before the trap: a value that is no Boolean fails the call unreported.
  const bool withPicture = getPicture.IsMissing() ? false : getPicture.ToBool();
  try {
    com::ComPtr<Donor> donor = LoadDonor(id, withPicture);
    if (!donor) return com::Variant::Nothing();
    return com::Variant(static_cast<com::IDispatch*>(donor.get()));
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonor", e);
    return {};
  }
}

com::Variant DonorManage::GetNewDonorCriteria() {
  return com::Variant(static_cast<com::IDispatch*>(com::MakeObject<DonorCriteria>().get()));
}

const com::DispatchTable& DonorManage::Table() const {
  static const auto table = com::DispatchTable::Build<DonorManage>("DonorManage")
                                .Method("GetNewDonor", &DonorManage::GetNewDonor)
                                .Method("RefreshDonorAggregates", &DonorManage::RefreshDonorAggregates)
                                .Method("UpdateDonorAggregates", &DonorManage::UpdateDonorAggregates)
                                .Method("GetNewDonorCriteria", &DonorManage::GetNewDonorCriteria)
                                .Method("GetDonorDupesCount", &DonorManage::GetDonorDupesCount)
                                .Method("GetDonorDupes", &DonorManage::GetDonorDupes)
                                .Method("GetDeletedDonors", &DonorManage::GetDeletedDonors)
                                .Method("GetDonors", &DonorManage::GetDonors)
                                .Method("GetDonorsBySearch", &DonorManage::GetDonorsBySearch)
                                .Method("GetSmallDonor", &DonorManage::GetSmallDonor)
                                .Method("GetDonor", &DonorManage::GetDonor)
                                .Method("GetDonorNameForAccountingID", &DonorManage::GetDonorNameForAccountingID)
                                .Method("ConvertContactToDonor", &DonorManage::ConvertContactToDonor)
                                .Method("AddGenericDonorHistoryEntry", &DonorManage::AddGenericDonorHistoryEntry)
                                .Method("ConvertDonorToContact", &DonorManage::ConvertDonorToContact)
                                .Method("ChangeDonorProfile", &DonorManage::ChangeDonorProfile)
                                .Method("UpdateDonor", &DonorManage::UpdateDonor)
                                .Method("DeleteDonor", &DonorManage::DeleteDonor)
                                .Method("UpdateDonorAccountingId", &DonorManage::UpdateDonorAccountingId)
                                .Method("GetDonorInfo", &DonorManage::GetDonorInfo)
                                .Method("CreateDonorSummarySections", &DonorManage::CreateDonorSummarySections)
                                .Method("CreateDonorSummary", &DonorManage::CreateDonorSummary)
                                .Method("ResetDonorSummary", &DonorManage::ResetDonorSummary)
                                .Method("ResetDonorsQBMapping", &DonorManage::ResetDonorsQBMapping)
                                .Method("MergeDonors", &DonorManage::MergeDonors)
                                .Method("DonorHasAlertNotes", &DonorManage::DonorHasAlertNotes)
                                .Method("GetSmartEntryDefinitions", &DonorManage::GetSmartEntryDefinitions)
                                .Method("GetSmartEntryDefinition", &DonorManage::GetSmartEntryDefinition)
                                .Method("InsertSmartEntryDefinition", &DonorManage::InsertSmartEntryDefinition)
                                .Method("UpdateSmartEntryDefinition", &DonorManage::UpdateSmartEntryDefinition)
                                .Method("DeleteSmartEntryDefinition", &DonorManage::DeleteSmartEntryDefinition)
                                .Method("GetDisplayName", &DonorManage::GetDisplayName)
                                .Method("GetFormalSalutation", &DonorManage::GetFormalSalutation)
                                .Method("GetInformalSalutation", &DonorManage::GetInformalSalutation)
                                .Method("GetFormalAddressee", &DonorManage::GetFormalAddressee)
                                .Method("GetInformalAddressee", &DonorManage::GetInformalAddressee)
                                // Added for the donations' household lists: after the interface's
                                // own members, so that theirs keep their numbers.
                                .Method("GetSmallHouseholdMembers", &DonorManage::GetSmallHouseholdMembers)
                                // For the donor list cache's delete, after them as well.
                                .Method("DeleteIndividual", &DonorManage::DeleteIndividual)
                                .Method("DeleteOrganization", &DonorManage::DeleteOrganization)
                                // For the import, which has the figures of the donors it added
                                // rewritten inside its own transaction.
                                .Method("UpdateAddedDonorsAggregates", &DonorManage::UpdateAddedDonorsAggregates)
                                .Done();
  return table;
}

}  // namespace donors
