// Steps 11 and 15 of the schema-23 step. Step 11: from schema 23 on the value of every code-list
// item is unique within its list. Of each value held more than once the first item (visible ones
// first, then the lowest key) is kept; references to the others are pointed at it, mailing-list
// and group members move to it through the donors module, the others get new values
// ("<first 25 characters> DELETED-<n>"), and the list gets its unique index. Every donor's copied
// contact information is refreshed at the end, as states and countries may have moved. Step 15:
// every donor's group aggregates, as the donors module writes them, for all donors at once.
#include <vector>

#include "ado/row_reader.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

struct CodeList {
  std::string table, refTable, refColumn;
};

// The lists in the order they are made unique, with the column that refers to their items.
std::vector<CodeList> CodeLists() {
  std::vector<CodeList> lists = {
      {"donor_list_contacttypes", "donor_donors", "FKcontactType"},
      {"donor_list_gifts_solicitors", "", ""},
      {"donor_list_gifts_sources", "donor_gifts", "FKSource"},
      {"donor_list_source", "donor_donors", "FKsource"},
      {"donor_list_status", "donor_donors", "FKstatus"},
      {"donor_campaigns", "donor_gifts", "FKCampaign"},
      {"donor_list_titles", "", ""},
      {"donor_list_followups", "", ""},
  };
  for (int n = 1; n <= 6; ++n) lists.push_back({"donor_list_custom" + std::to_string(n), "", ""});
  for (int n = 7; n <= 12; ++n)
    lists.push_back({"donor_list_custom" + std::to_string(n), "donor_donors", "FKCustom" + std::to_string(n)});
  lists.push_back({"donor_list_roles", "donor_donor_relationships", "DonorRoleId"});
  lists.push_back({"donor_list_states", "donor_ContactInfo_addresses", "FKstate"});
  lists.push_back({"donor_list_countries", "donor_ContactInfo_addresses", "FKcountry"});
  lists.push_back({"donor_list_assignedto", "donor_donors", "assignedTo"});
  for (int n = 1; n <= 6; ++n) lists.push_back({"donor_list_gifts_custom" + std::to_string(n), "", ""});
  for (int n = 7; n <= 12; ++n)
    lists.push_back({"donor_list_gifts_custom" + std::to_string(n), "donor_gifts", "FKCustom" + std::to_string(n)});
  lists.push_back({"donor_list_prefixes", "", ""});
  lists.push_back({"donor_list_donortypes", "donor_donors", "FKdonorType"});
  lists.push_back({"donor_list_mailinglists", "donor_mailing_templates", "listid"});
  lists.push_back({"donor_list_group", "", ""});
  return lists;
}

std::string Key(std::int32_t key) { return VToSQL(com::Variant(key), icNUMBER); }
std::int32_t Whole(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToInt32(); }

void RepointReferences(const std::string& table, const std::string& column, std::int32_t old, std::int32_t kept) {
  Execute("UPDATE " + table + " SET " + column + " = " + Key(kept) + " WHERE " + column + " = " + Key(old));
}

void RetireDuplicateItem(const std::string& list, std::int32_t id, const std::string& value, std::int32_t& counter) {
  // The first 25 characters as the language counts them (UTF-16 units, never half a pair).
  const std::string retired = com::Utf16Left(value, 25) + " DELETED-" + std::to_string(counter);
  Execute("UPDATE " + list + " SET [value] = " + VToSQL(com::Variant(retired), icSTRING) + " WHERE id = " + Key(id));
}

void MoveMailingListMembers(std::int32_t old, std::int32_t kept) {
  std::vector<std::int32_t> members;
  {
    ado::RowReader rows(ExecuteRows("SELECT FKContentId FROM donor_mailing_lists WHERE FKListId = " + Key(old)));
    for (; !rows.AtEnd(); rows.MoveNext()) members.push_back(Whole(rows.Value(std::size_t{0})));
  }
  if (members.empty()) return;
  com::Variant mailing = DonorModule("MailingManage");
  for (std::int32_t m : members) {
    com::Call(mailing, "RemoveFromMailingList", m, old);
    com::Call(mailing, "AddToMailingList", m, kept, false);
  }
}

void MoveGroupMembers(std::int32_t old, std::int32_t kept) {
  std::vector<std::int32_t> donors;
  {
    ado::RowReader rows(ExecuteRows("SELECT FKDonorId FROM donor_donorgroups WHERE FKGroupId = " + Key(old)));
    for (; !rows.AtEnd(); rows.MoveNext()) donors.push_back(Whole(rows.Value(std::size_t{0})));
  }
  if (donors.empty()) return;
  com::Variant groups = DonorModule("GroupManage");
  com::Variant oldGroup = com::Call(groups, "GetGroup", old), newGroup = com::Call(groups, "GetGroup", kept);
  for (std::int32_t d : donors) {
    com::Call(groups, "DeleteDonorGroup", oldGroup, d, false);
    com::Call(groups, "InsertDonorGroup", newGroup, d, false, false);
  }
}

void MergeDuplicateValue(const CodeList& list, const std::string& value) {
  struct Item {
    std::int32_t id;
    std::string value;
  };
  std::vector<Item> items;
  {
    ado::RowReader rows(ExecuteRows("SELECT value, id, visible FROM " + list.table + " AS F1 WHERE F1.value = " +
                                    VToSQL(com::Variant(value), icSTRING) + " ORDER BY F1.visible, F1.id "));
    for (; !rows.AtEnd(); rows.MoveNext())
      items.push_back({Whole(rows.Value(std::size_t{1})), rows.Value(std::size_t{0}).ToDisplayString()});
  }
  if (items.empty()) return;
  const std::int32_t kept = items.front().id;
  std::int32_t counter = 0;
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::int32_t dup = items[i].id;
    if (!list.refTable.empty()) RepointReferences(list.refTable, list.refColumn, dup, kept);
    if (list.table == "donor_list_roles") RepointReferences("donor_donor_relationships", "DonorRelatedToRoleId", dup, kept);
    if (list.table == "donor_list_mailinglists") MoveMailingListMembers(dup, kept);
    if (list.table == "donor_list_group") MoveGroupMembers(dup, kept);
    ++counter;
    RetireDuplicateItem(list.table, dup, items[i].value, counter);
  }
}

// True with the values the list holds more than once, in the order the database gives them; the
// database's own comparison decides what is the same value (on Jet letter case does not count).
bool FindDuplicateValues(const std::string& list, std::vector<std::string>& values) {
  values.clear();
  ado::RowReader rows(ExecuteRows("SELECT value FROM " + list + " AS F1 GROUP BY F1.value HAVING COUNT(F1.Value) > 1 "));
  for (; !rows.AtEnd(); rows.MoveNext()) values.push_back(rows.Value(std::size_t{0}).ToDisplayString());
  return !values.empty();
}

void MakeListValuesUnique(const CodeList& list) {
  std::vector<std::string> values;
  if (FindDuplicateValues(list.table, values))
    for (const std::string& value : values) MergeDuplicateValue(list, value);
  Execute("CREATE UNIQUE INDEX idx_value ON " + list.table + " ([value])");
}

}  // namespace

void Schema23Run::FixListDuplicates() {
  for (const CodeList& list : CodeLists()) MakeListValuesUnique(list);
  com::Call(DonorModule("ContactManage"), "UpdateDonorsContactInformation", false, false, false, false);
}

void Schema23Run::CreateAggregates() {
  Progress("create aggregates");
  // The donors module's own writers do this one donor at a time: with a donor to write, the step
  // needs the module and its two managers there, and ends with their error when they are not.
  const com::Variant donors = GetFirstValue("SELECT COUNT(*) FROM donor_donors");
  if (!donors.IsEmpty() && !donors.IsNull() && donors.ToInt32() > 0) {
    DonorModule("DonorManage");
    DonorModule("GroupManage");
  }
  // Every donor's row of group aggregates as the donors module writes it one donor at a time (the
  // group keys as "~id~" each and the names joined by ", ", both in the groups' list order, ""
  // without groups; deleted donors too), here in five statements for all donors at once.
  const std::string work = "temp.upgrade_group_aggregates";
  Execute("INSERT INTO donor_ext_aggregates (FKDonorId, FKGroupIdString, GroupNameString) SELECT d.id, '', '' FROM "
          "donor_donors AS d WHERE NOT EXISTS (SELECT x.FKDonorId FROM donor_ext_aggregates AS x WHERE x.FKDonorId = d.id)");
  Execute("SELECT g.FKDonorId, group_concat('~' & g.FKGroupId & '~', '') AS Ids, group_concat(g.[value], ', ') AS Names "
          "INTO " + work + " FROM (SELECT m.FKDonorId, m.FKGroupId, l.[value] FROM donor_donorgroups AS m INNER JOIN "
          "donor_list_group AS l ON l.id = m.FKGroupId ORDER BY m.FKDonorId, l.[order], l.id) AS g GROUP BY g.FKDonorId");
  Execute("UPDATE donor_ext_aggregates SET FKGroupIdString = '', GroupNameString = '' WHERE (FKGroupIdString <> '' OR "
          "GroupNameString <> '') AND FKDonorId NOT IN (SELECT n.FKDonorId FROM " + work + " AS n)");
  Execute("UPDATE donor_ext_aggregates AS a INNER JOIN " + work + " AS n ON n.FKDonorId = a.FKDonorId SET "
          "a.FKGroupIdString = n.Ids, a.GroupNameString = n.Names");
  Execute("DROP TABLE " + work);
}

}  // namespace benivo::modUpgrade
