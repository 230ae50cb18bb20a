// A schema-29 server database made from the file chain: the schema-22 fixture with a few
// records is taken through every step to 29 on a Jet file, then each of its tables (but the
// core's INTERNAL_ ones) is made again on the server from the file's catalogue, column by column,
// and filled with the file's rows.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ado/catalog.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"
#include "upgrade/modUpgrade.h"

namespace benivo::testupgrade {

struct CopiedTable {
  std::string name;
  std::vector<std::pair<std::string, std::int32_t>> columns;  // name, ADO type
  std::vector<std::int32_t> sizes;
  std::vector<std::vector<com::Variant>> rows;
};

// The donor aggregates' giving figures by kind (donations, soft credits, overall) and period,
// then the first, last, pledge and overdue figures, with their types.
inline std::vector<std::pair<std::string, std::string>> AggregateColumns() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string kind : {"Donations", "SoftCredits", "OverallDonations"}) {
    const std::string one = kind.substr(0, kind.size() - 1);
    for (const std::string period : {"", "CYear", "CFYear", "PYear", "PFYear"})
      for (const auto& [name, type] : {std::pair<std::string, const char*>{"Total" + kind, "CURRENCY"},
                                       {"Average" + one, "CURRENCY"}, {"Largest" + one, "CURRENCY"},
                                       {"Number" + kind, "LONG"}})
        out.emplace_back(period + name, type);
  }
  for (const char* name : {"FirstDonationDate", "LastDonationDate", "FirstSoftCreditDate", "LastSoftCreditDate",
                           "FirstOverallDate", "LastOverallDate"})
    out.emplace_back(name, "DATETIME");
  for (const char* name : {"FirstDonationAmount", "LastDonationAmount", "LargestPledge", "OverdueAmount",
                           "FirstSoftCreditAmount", "LastSoftCreditAmount", "FirstOverallAmount", "LastOverallAmount"})
    out.emplace_back(name, "CURRENCY");
  for (const char* name : {"HasUnacknowledgedDonations", "HasUnreceiptedDonations", "HasGivenMatchedDonations",
                           "HasMatchedOtherDonations", "HasOutstandingPayments", "HasOverduePayments",
                           "HasUnacknowledgedPledges"})
    out.emplace_back(name, "YESNO");
  for (const char* name : {"OverdueNumberPayments", "FirstPaymentId", "FirstSoftCreditPaymentId", "LastSoftCreditPaymentId",
                           "FirstOverallPaymentId", "LastOverallPaymentId", "LastPaymentId"})
    out.emplace_back(name, "LONG");
  return out;
}

// What a real schema-29 file has beyond the fixture's tables: the renewal date and the giving
// figures the donors module keeps (`sql` executes on the file).
inline void CompleteSchema29File(const std::function<void(const std::string&)>& sql) {
  sql("ALTER TABLE donor_donors ADD renewalDate DATETIME");
  for (const auto& [column, type] : AggregateColumns()) sql("ALTER TABLE donor_ext_aggregates ADD [" + column + "] " + type);
}

// The server type of a file column by its ADO type and size.
inline std::string ServerType(std::int32_t type, std::int32_t size) {
  switch (type) {
    case 2: case 17: return "smallint";
    case 3: return "int";
    case 4: case 5: return "float";
    case 6: return "money";
    case 7: case 135: return "datetime";
    case 11: return "bit";
    case 202: return "nvarchar(" + std::to_string(size > 0 && size <= 4000 ? size : 255) + ")";
    case 205: return "varbinary(max)";
    default: return "ntext";
  }
}

// The literal of a file value for the server's statements (the server document open).
inline std::string ServerLiteral(const com::Variant& v, std::int32_t type) {
  if (v.IsNull() || v.IsEmpty()) return "NULL";
  switch (type) {
    case 7: case 135: return modCommon::VToSQL(v, icDATE);
    case 11: return modCommon::VToSQL(v, icBOOLEAN);
    case 2: case 3: case 4: case 5: case 6: case 17: return modCommon::VToSQL(v, icNUMBER);
    default: return modCommon::ExactTextLiteral(v.ToString());  // blanks kept, as the file holds them
  }
}

// Every table of the open file's catalogue but the INTERNAL_ ones, with its rows.
inline std::vector<CopiedTable> ReadFileTables() {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(com::Call(modDocHelper::GetConnectionManager(), "GetConnection"));
  auto tables = catalog->Tables();
  std::vector<CopiedTable> out;
  for (std::int32_t i = 0; i < tables->Count(); ++i) {
    com::Variant table = tables->Item(com::Variant(i));
    const std::string name = com::Get(table, "Name").ToDisplayString();
    if (com::Get(table, "Type").ToDisplayString() != "TABLE" || name.rfind("INTERNAL_", 0) == 0 || name.rfind("MSys", 0) == 0)
      continue;
    CopiedTable copy{name, {}, {}, {}};
    com::Variant columns = com::Get(table, "Columns");
    const std::int32_t n = com::Get(columns, "Count").ToInt32();
    for (std::int32_t c = 0; c < n; ++c) {
      com::Variant column = com::Call(columns, "Item", c);
      copy.columns.emplace_back(com::Get(column, "Name").ToDisplayString(), com::Get(column, "Type").ToInt32());
      copy.sizes.push_back(com::Get(column, "DefinedSize").ToInt32());
    }
    com::Variant rs = com::Call(modProvider::GetDocumentProvider(), "Execute", "SELECT * FROM [" + name + "]");
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      std::vector<com::Variant> row;
      for (const auto& [column, type] : copy.columns)
        row.push_back(com::Get(com::Call(rs, "Fields", column), "Value"));
      copy.rows.push_back(std::move(row));
    }
    out.push_back(std::move(copy));
  }
  return out;
}

// The table made anew on the open server document (an `id` column of whole numbers first is its
// identity key) and filled with the file's rows.
inline void WriteServerTable(const CopiedTable& t) {
  auto exec = [](const std::string& sql) { return com::Call(modProvider::GetDocumentProvider(), "Execute", sql); };
  try {
    exec("DROP TABLE [" + t.name + "]");
  } catch (const com::ComError&) {
    // not there on the new database
  }
  std::string columns;
  bool identity = false;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const auto& [name, type] = t.columns[i];
    const bool key = i == 0 && type == 3 && com::ToLower(name) == "id";
    identity = identity || key;
    columns += (i ? ", [" : "[") + name + "] " +
               (key ? std::string("[int] IDENTITY(1,1) NOT NULL PRIMARY KEY") : ServerType(type, t.sizes[i]) + " NULL");
  }
  exec("CREATE TABLE [dbo].[" + t.name + "](" + columns + ")");
  if (identity && !t.rows.empty()) exec("SET IDENTITY_INSERT [" + t.name + "] ON");
  for (const auto& row : t.rows) {
    std::string names, values;
    for (std::size_t i = 0; i < row.size(); ++i) {
      names += (i ? ", [" : "[") + t.columns[i].first + "]";
      values += (i ? ", " : "") + ServerLiteral(row[i], t.columns[i].second);
    }
    exec("INSERT INTO [" + t.name + "] (" + names + ") VALUES (" + values + ")");
  }
  if (identity && !t.rows.empty()) exec("SET IDENTITY_INSERT [" + t.name + "] OFF");
}

}  // namespace benivo::testupgrade
