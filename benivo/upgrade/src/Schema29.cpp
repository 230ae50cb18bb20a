// The step to schema 29: one progress line and ten blocks, every one behind the same gate id —
// saved ranges reaching 250 years back, the contact procedures for one donor or all, shared
// reports, soft credits kept out of overall giving, e-mail service and social network columns,
// campaign budgets, the sample database's marker, two number-of-donations filters, and empty
// texts in place of Nulls in saved lists and users.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "com/late.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "upgrade/ContactProcedures.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/SmartListRepairs.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

// Each non-Null text of the column rewritten and written back, changed or not; a Null is passed
// by. The rows are read first and written after the record set is done with.
void RewriteTexts(const std::string& table, const std::string& alias, const std::string& columns,
                  const std::string& column, const std::function<void(std::string&)>& rewrite) {
  std::vector<std::pair<std::int32_t, std::string>> rows;
  Variant rs = GetDataSet("SELECT " + columns + " FROM " + table + " " + alias);
  if (rs.IsObject() && !rs.IsNothing()) {
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      const Variant value = com::Get(com::Call(rs, "Fields", column), "Value");
      if (value.IsNull()) continue;
      std::string text = ValueText(value);
      rewrite(text);
      rows.emplace_back(com::Get(com::Call(rs, "Fields", std::string("id")), "Value").ToInt32(), std::move(text));
    }
    com::Call(rs, "Close");
  }
  for (const auto& [id, text] : rows)
    Execute("UPDATE " + table + " SET " + column + "=" + Text(text) + " WHERE id=" + std::to_string(id));
}

void ContactProcedures() {
  for (const char* n : {"", "2", "3"}) {
    ExecuteIgnoringErrors(std::string("DROP VIEW sp_donor_contactInfo_update") + n);
    Execute(ContactProcedure(n, true));
  }
}

const char* const kNotNullText = " WITH COMPRESSION NOT NULL DEFAULT \"\"";

void EmailServiceColumns() {
  AddColumnAfresh("donor_list_mailinglists", "emailservicelistid", std::string("nvarchar(100)") + kNotNullText, "\"\"");
  Execute("CREATE INDEX idx_emailservicelistid ON donor_list_mailinglists ([emailservicelistid])");
  AddColumnAfresh("donor_list_mailinglists", "emailservicemode", "smallint DEFAULT 0", "0");
  for (const auto& [column, size] : {std::pair<const char*, int>{"emailserviceid", 100}, {"emailserviceemail", 255},
                                     {"emailservicestatus", 100}})
    AddColumnAfresh("donor_donors", column, "nvarchar(" + std::to_string(size) + ")" + kNotNullText, "\"\"");
  for (const char* column : {"emailservicedatelastupdate", "mailinglistdatelastupdate"}) {
    AddColumnAfresh("donor_donors", column, "DATETIME", "dateLastAction");
    Execute(std::string("CREATE INDEX idx_") + column + " ON donor_donors ([" + column + "])");
  }
}

// Goals and completion entered before this schema are kept: only a Null becomes 0.
void CampaignBudgets() {
  for (const char* column : {"budgetedexpenses", "actualexpenses"})
    AddColumnAfresh("donor_campaigns", column, "currency NULL DEFAULT 0", "0");
  Execute("UPDATE donor_campaigns SET [goal] = 0 WHERE [goal] IS NULL");
  Execute("UPDATE donor_campaigns SET [completed] = 0 WHERE [completed] IS NULL");
  Execute("UPDATE donor_lists SET [special] = -1 WHERE key = 'campaign'");
}

void MarkSampleDatabase() {
  const std::string path = ValueText(com::Call(Document(), "GetPath"));
  const std::string marker = "bv-tr.bds";
  if (path.size() >= marker.size() && path.compare(path.size() - marker.size(), marker.size(), marker) == 0)
    Execute("INSERT INTO [INTERNAL_settings] ([settingName], [settingValue]) VALUES ('sample_database', '1')");
}

void NumberOfDonationsFilters() {
  for (const auto& [parent, year] : {std::pair<const char*, const char*>{"1911", "previous"}, {"1912", "current"}}) {
    const std::string filter = std::string("giving-number-gifts-") + year + "-year";
    Execute("UPDATE donor_saved_lists_filters SET description = " +
            Text(std::string(year) + " year number of donations is greater than #DOUBLE#0#/DOUBLE#") +
            ", filter=" + Text(filter) + ", context=" + Text(filter + ":1:0:") + " WHERE parent=" + parent +
            " AND filter='giving-any-payment-date'");
  }
}

void EmptyTexts() {
  for (const auto& [table, columns] :
       {std::pair<const char*, std::vector<const char*>>{"donor_saved_lists", {"query", "paramsXML", "settingsXML"}},
        {"INTERNAL_users", {"password", "hint", "fullName", "signin"}}})
    for (const char* column : columns)
      Execute(std::string("UPDATE ") + table + " SET [" + column + "]='' WHERE [" + column + "] IS NULL");
}

}  // namespace

bool UpgradeToSchema29(const std::string& startSchema) {
  SchemaStep step(29, startSchema, "Upgrading the database", 600);
  return step.Run([](SchemaStep& s) {
    s.Progress("preparing schema 29");
    if (s.Gate(1)) {
      RewriteTexts("donor_saved_lists_filters", "dslf", "dslf.id, dslf.filter, dslf.context", "context",
                   RangesReachBack250);
      RewriteTexts("donor_saved_lists", "dsl", "dsl.id, dsl.paramsXML", "paramsXML", ParamsReachBack250);
    }
    if (s.Gate(1)) ContactProcedures();
    if (s.Gate(1)) AddColumnAfresh("donor_saved_reports", "Shared", "YESNO", "0");
    if (s.Gate(1))
      AddColumnAfresh("donor_gifts_payments_credits", "ExcludeFromDonationDonorOverallGiving", "YESNO", "0");
    if (s.Gate(1)) EmailServiceColumns();
    if (s.Gate(1))
      for (const char* column : {"facebook", "twitter", "linkedin"})
        AddColumnAfresh("donor_donors", column, std::string("nvarchar(255)") + kNotNullText, "\"\"");
    if (s.Gate(1)) CampaignBudgets();
    if (s.Gate(1)) MarkSampleDatabase();
    if (s.Gate(1)) NumberOfDonationsFilters();
    if (s.Gate(1)) EmptyTexts();
  });
}

}  // namespace benivo::modUpgrade
