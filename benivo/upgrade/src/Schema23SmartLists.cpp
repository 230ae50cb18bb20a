// Steps 17 and 18 of the schema-23 step: the saved smart lists at schema 23. The built-in lists'
// names, the criteria's keys and date ranges, list 2's criteria, the lists left without
// criteria, the organization lists as donor lists with a profile criterion, the new columns and
// the text list type, and the smart-list categories.
//
// A list left without criteria is deleted, a built-in one too. An organization list gets the
// profile criterion in each of its include sets; one with only exclude sets gets nothing.
#include <map>
#include <vector>

#include "ado/row_reader.h"
#include "procedures/common.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema23.h"
#include "upgrade/SmartListRepairs.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

// The expressions are stored as text and not evaluated here. The range starts 30 years before the
// current day. Its end is worked out from the inside: today plus 30 years, plus one day, minus one
// second, which is 23:59:59 on that last day, so the whole day is included.
constexpr const char* kAllDates =
    R"(date-entered:5:DateAdd("yyyy",-30,Date()):DateAdd("s",-1,DateAdd("d",1,DateAdd("yyyy",30,Date()))))";
// The outer join gives a Null parent only for a list that no criterion points to. The report and
// the deletion share this text, so the number reported is the number deleted.
constexpr const char* kListsWithoutCriteria =
    "SELECT donor_saved_lists.id FROM donor_saved_lists LEFT JOIN donor_saved_lists_filters ON donor_saved_lists.id = "
    "donor_saved_lists_filters.parent WHERE donor_saved_lists_filters.parent Is Null";

std::string Text(const char* text) { return VToSQL(com::Variant(std::string(text)), icSTRING); }
std::string Text(const std::string& text) { return VToSQL(com::Variant(text), icSTRING); }
std::int32_t Whole(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToInt32(); }

// The criterion is written as an including one, and nothing checks whether the set already has it;
// callers make sure they add it once.
void AddCriterion(std::int32_t list, std::int32_t set, const char* description, const char* filter,
                  const std::string& context) {
  Execute("INSERT INTO donor_saved_lists_filters (parent, setid, includes, [description], [filter], [context]) VALUES (" +
          std::to_string(list) + ", " + std::to_string(set) + ", " + VToSQL(com::Variant(true), icBOOLEAN) + ", " +
          Text(description) + ", " + Text(filter) + ", " + Text(context) + ")");
}

}  // namespace

void Schema23Run::RepairSmartLists() {
  Progress("fix Sievra");
  // 1. The built-in lists' names.
  static const std::map<std::int32_t, std::pair<const char*, const char*>> names = {
      {1, {"All Donors", "All donors in the database."}},
      {2, {"All Donors and Affiliate Donors", "All donors and affiliate donors in Benivo."}},
      {4, {"Donor Assigned To Me", "All donors who have been assigned to me."}},
      {5, {"New Donors", "All donors who have been entered in the last 30 days."}},
      {1911, {"Donors Who Gave Last Year", "Donors who gave last year."}},
      {1912, {"Donors Who Gave This Year", "Donors who have given in the current year."}},
      {1914, {"Donors With Open Tasks", "Donors with open tasks (tasks that have not been marked as \"completed\")."}},
      {1916, {"Donors That Match Donations", "Donors marked as matching donors."}},
  };
  std::int32_t count = 0;
  {
    // Ids below 1919 are the built-in lists; the organization lists handled further down start at
    // 1919.
    ado::RowReader rows(GetDataSet("SELECT * FROM donor_saved_lists WHERE id < 1919"));
    // Column positions are looked up only when there is a row; with an empty result the 0 is never
    // used, because the loop does not run.
    const std::size_t id = rows.AtEnd() ? 0 : rows.Column("id");
    for (; !rows.AtEnd(); rows.MoveNext()) {
      auto it = names.find(Whole(rows.Value(id)));
      // A built-in list that is not in the table above keeps its name and description and is not
      // counted.
      if (it == names.end()) continue;
      ++count;
      Execute(std::string("UPDATE donor_saved_lists SET name = ") + Text(it->second.first) +
              ", description = " + Text(it->second.second) + " WHERE id = " + std::to_string(it->first));
    }
  }
  Report("Sievra", std::to_string(count) + " built in Sievra were updated.");

  // 2. The criteria's keys and date ranges.
  const bool relationshipCustom = Option("relationship") == "custom";
  std::int32_t examined = 0, deleted = 0, updated = 0;
  {
    // The join brings in the list's type, which ChangeOfKey needs. It is still a number at this
    // point; the column turns into text only in part 6.
    ado::RowReader rows(GetDataSet("SELECT dslf.*, dsl.type FROM donor_saved_lists_filters dslf INNER JOIN "
                                   "donor_saved_lists dsl ON dslf.parent = dsl.Id"));
    std::size_t id = 0, filterColumn = 0, contextColumn = 0, type = 0;
    if (!rows.AtEnd()) {
      id = rows.Column("id");
      filterColumn = rows.Column("filter");
      contextColumn = rows.Column("context");
      type = rows.Column("type");
    }
    for (; !rows.AtEnd(); rows.MoveNext()) {
      ++examined;
      const com::Variant filterValue = rows.Value(filterColumn);
      // A criterion without a key counts as examined but is otherwise left as it is, its date
      // range included.
      if (filterValue.IsNull()) continue;
      const std::string criterion = std::to_string(Whole(rows.Value(id)));
      const std::string filter = filterValue.ToString();
      const std::string context = rows.Value(contextColumn).ToString();
      const KeyChange change = ChangeOfKey(filter, Whole(rows.Value(type)), relationshipCustom, relationshipField_);
      // A list that loses its last criterion here is removed in part 4, so that part has to come
      // later.
      if (change.kind == KeyChange::Delete) {
        Execute("DELETE FROM donor_saved_lists_filters WHERE id=" + criterion);
        ++deleted;
        continue;
      }
      // The context repeats the key, as in filter "details-profile" with context
      // "details-profile:1", so a rename has to change both or they would no longer agree.
      std::string newContext =
          change.kind == KeyChange::Rename ? RenameContextKey(context, filter, change.newKey) : context;
      // Works on newContext in place, and for criteria that keep their key too, since an old date
      // range can stand under an unchanged key.
      FixDateRangeCriteria(newContext);
      if (change.kind == KeyChange::Rename) {
        ++updated;
        Execute("UPDATE donor_saved_lists_filters SET filter=" + Text(change.newKey) + ", context=" + Text(newContext) +
                " WHERE id=" + criterion);
      } else {
        // The context is written back even when nothing in it changed. These rows are not counted,
        // so the "updated" figure is the number of renamed keys.
        Execute("UPDATE donor_saved_lists_filters SET context=" + Text(newContext) + " WHERE id=" + criterion);
      }
    }
  }
  Report("Sievra", std::to_string(examined) + " SmartList criteria were examined.");
  Report("Sievra", std::to_string(deleted) + " SmartList criteria were deleted.");
  Report("Sievra", std::to_string(updated) + " SmartList criteria were updated.");

  // 3. List 2.
  Execute("UPDATE donor_saved_lists SET name = 'All Donors and Affililate Donors', description = 'All donors and "
          "affililate donors in Benivo.', lastcount = 0, [type] = 0 WHERE id = 2");
  // Clearing first leaves the list with exactly the two criteria below, both in set 10000. Doing
  // this before part 4 also keeps list 2 from being deleted as a list without criteria.
  Execute("DELETE FROM donor_saved_lists_filters WHERE parent=2");
  AddCriterion(2, 10000, "creation date is 'All Dates'", "date-entered", kAllDates);
  AddCriterion(2, 10000, "Donors/Affiliate Donors designation is *ALL*", "details-entitytype", "details-entitytype:all");

  // 4. Lists left without criteria go, the built-in ones among them.
  {
    // Counted before the deletion, because afterwards the same query would find nothing.
    ado::RowReader rows(GetDataSet(std::string("SELECT COUNT(*) FROM donor_saved_lists WHERE donor_saved_lists.id IN (") +
                                   kListsWithoutCriteria + ")"));
    if (!rows.AtEnd())
      Report("Sievra", std::to_string(Whole(rows.Value(std::size_t{0}))) +
                           " Sievra were deleted because they had no remaining criteria.");
  }
  Execute(std::string("DELETE FROM donor_saved_lists WHERE donor_saved_lists.id IN (") + kListsWithoutCriteria + ")");

  // 5. Organization lists become donor lists that select organizations.
  count = 0;
  {
    // The ids are collected first, so the criteria are inserted only once the loop over the lists
    // has ended.
    std::vector<std::int32_t> organizationLists;
    {
      ado::RowReader rows(GetDataSet("SELECT * FROM donor_saved_lists WHERE id >= 1919"));
      const std::size_t id = rows.AtEnd() ? 0 : rows.Column("id"), type = rows.AtEnd() ? 0 : rows.Column("type");
      // Type 1 marks an organization list. Null is tested first, so only a real value is converted
      // to a number.
      for (; !rows.AtEnd(); rows.MoveNext())
        if (!rows.Value(type).IsNull() && rows.Value(type).ToDouble() == 1) organizationLists.push_back(Whole(rows.Value(id)));
    }
    for (std::int32_t list : organizationLists) {
      // Raised once per list, however many sets it has, so the report gives lists and not added
      // criteria.
      ++count;
      std::vector<std::int32_t> sets;
      {
        // Grouping returns each set once however many criteria it holds. A list with including
        // criteria in sets 10000, 10000 and 10001 therefore gets two new criteria, one per set.
        ado::RowReader rows(GetDataSet("SELECT setid FROM donor_saved_lists_filters WHERE parent=" + std::to_string(list) +
                                       " AND includes=" + VToSQL(com::Variant(true), icBOOLEAN) + " GROUP BY setid"));
        for (; !rows.AtEnd(); rows.MoveNext()) sets.push_back(Whole(rows.Value(std::size_t{0})));
      }
      for (std::int32_t set : sets)
        AddCriterion(list, set, "profile is 'Donor - Organization'", "details-profile", "details-profile:1");
    }
  }
  Report("Sievra", std::to_string(count) + " Organization Sievra were modified to include profile criteria.");

  // 6. The new column, the index, the list type as text.
  Execute("ALTER TABLE donor_saved_lists ADD settingsXML MEMO WITH COMPRESSION NOT NULL DEFAULT ''");
  RecreateIndex("moduleId", "donor_saved_lists_filters", "moduleId", false);
  // This must follow part 5, which finds the organization lists by type 1. Such a list goes from 1
  // to 0 here, to '0' when the column becomes text, and then to 'donors'.
  Execute("UPDATE donor_saved_lists SET [type]=0 WHERE [type]=1");
  Execute("ALTER TABLE donor_saved_lists ALTER COLUMN [type] nvarchar(50) WITH COMPRESSION NOT NULL DEFAULT ''");
  // The column now holds text, so the old numbers are compared as quoted strings. A number other
  // than -1, 0, 2 or 4 stays as its digits.
  Execute("UPDATE donor_saved_lists SET [type]='donors' WHERE [type]='-1'");
  Execute("UPDATE donor_saved_lists SET [type]='donors' WHERE [type]='0'");
  Execute("UPDATE donor_saved_lists SET [type]='donations' WHERE [type]='2'");
  Execute("UPDATE donor_saved_lists SET [type]='pledges' WHERE [type]='4'");

  // 7. The categories.
  Execute("CREATE TABLE donor_saved_lists_categories (Id IDENTITY(1,1), [Value] TEXT(50) WITH COMPRESSION NOT NULL "
          "DEFAULT '', [Description] MEMO WITH COMPRESSION NOT NULL DEFAULT '', [Order] INT DEFAULT 0, [Default] YESNO, "
          "[Visible] YESNO, reserved YESNO, CONSTRAINT MultiConstraint PRIMARY KEY (Id))");
  // The order of these two inserts matters: in the new table the identity starts at 1, so
  // 'Uncategorized' gets Id 1 and 'Standard' Id 2, the numbers CategorizeSmartLists assigns.
  Execute("INSERT INTO donor_saved_lists_categories ([Value], [Default], [Order], [Visible]) VALUES "
          "('Uncategorized', -1, 1, -1)");
  Execute("INSERT INTO donor_saved_lists_categories ([Value], [Default], [Order], [Visible], reserved) VALUES "
          "('Standard', 0, 2, -1, -1)");
  // No two categories may share a name.
  Execute("CREATE UNIQUE INDEX [Value] ON donor_saved_lists_categories ([value])");
}

// Runs after RepairSmartLists, which creates the category table that this list entry names and the
// two rows whose ids are used below.
void Schema23Run::CategorizeSmartLists() {
  // The UPDATE inside the values is only stored as text here, so it may name FKcategory before the
  // column is added.
  Execute("INSERT INTO donor_lists (LockField, DisplayName, [Key], Description, TableName, [System], [ReadOnly], Special, "
          "DefaultValue, EmptyValue, UpdateQuery1) VALUES (NULL, 'SmartList Categories', 'smartlistcategories', "
          "'Allows you to organize Sievra', 'donor_saved_lists_categories', -1, -1, -1, NULL, 1, "
          "'UPDATE donor_saved_lists SET FKcategory = ## WHERE FKcategory=%%')");
  Execute("ALTER TABLE donor_saved_lists ADD FKcategory INT NULL DEFAULT 0");
  // Every list is set to 1 first and the built-in ones are then changed to 2; in the other order
  // this statement would overwrite them. List 5 ends at 2, list 1919 at 1.
  Execute("UPDATE donor_saved_lists SET FKcategory = 1");
  Execute("UPDATE donor_saved_lists SET FKcategory = 2 WHERE id < 1919");
}

}  // namespace benivo::modUpgrade
