// The donor lists' first entries (see DonorLists.h).
#include "schema/DonorLists.h"

#include "schema/KeyedTable.h"
#include "schema/Literals.h"

namespace benivo::schema {

namespace {

constexpr const char* kDonorTypes = "donor_list_donortypes";

// The id is written out rather than left to the database, so other rows can refer to it by a known
// number.
std::string KeyedRow(const Target& target, const std::string& table, const KeyedEntry& e) {
  return "INSERT INTO " + table + " (id, [value], [description], [order], [default], [visible]) VALUES (" +
         Number(e.id) + ", " + Text(e.value) + ", " + Text("") + ", " + Number(e.order) + ", " +
         Bool(target.server, e.isDefault) + ", " + Bool(target.server, true) + ")";
}

std::vector<std::string> KeyedRows(const Target& target, const std::string& table, const std::vector<KeyedEntry>& rows) {
  std::vector<std::string> inserts;
  for (const auto& row : rows) inserts.push_back(KeyedRow(target, table, row));
  return KeyedInsertStatements(target, table, std::move(inserts));
}

// Takes `more` by value so that its strings can be moved out; their order is kept.
void Append(std::vector<std::string>& out, std::vector<std::string> more) {
  for (auto& s : more) out.push_back(std::move(s));
}

}  // namespace

// Display order comes from the number, not the place in this list: Individual/Household stands
// fifth here but has order 2, right after the blank default.
std::vector<LookupItem> DonorTypes() {
  const auto type = [](const char* value, bool isDefault, std::int32_t order) {
    return LookupItem{value, isDefault, order, true, {}};
  };
  return {type("", true, 1),
          type("Corporation", false, 3),
          type("Foundation", false, 4),
          type("Government Agency", false, 5),
          type("Individual/Household", false, 2),
          type("Religious Institution", false, 6),
          type("Community Groups", false, 7),
          type("Educational Institutions", false, 8)};
}

// These rows carry no id of their own, so they go through SeedStatements and not KeyedRows.
std::vector<std::string> DonorTypeStatements(const Target& target) {
  LookupList list;
  list.table = kDonorTypes;
  list.seedRows = DonorTypes();
  return SeedStatements(list, target);
}

void InstallDonorTypes(const Target& target) { target.ExecuteAll(DonorTypeStatements(target)); }

// Id and order are independent: Deceased has id 10 but order 3, so neither can be worked out from
// the other.
std::vector<KeyedEntry> NewDatabaseStatuses() {
  return {{1, "Active", true, 1}, {2, "Inactive", false, 2}, {10, "Deceased", false, 3}};
}

// Position matters: NewDatabaseDonorListStatements numbers these from 1 as they stand, so a new
// entry belongs at the end.
std::vector<LookupItem> ReceiptGroups() {
  return {LookupItem{"Receipts", true, 1, true, {}}, LookupItem{"Year-End Receipts", false, 2, true, {}}};
}

std::vector<std::string> NewDatabaseDonorListStatements(const Target& target) {
  std::vector<std::string> out = DonorTypeStatements(target);
  Append(out, KeyedRows(target, "donor_list_status", NewDatabaseStatuses()));
  Append(out, KeyedRows(target, "donor_list_source", {{1, "", true, 1}}));
  // Keyed as the step's new table keys them: gifts and payments name group 1 from the start.
  std::vector<KeyedEntry> groups;
  // The size is read before the push, so Receipts gets 0 + 1 = 1 and Year-End Receipts 1 + 1 = 2.
  // ReceiptDefaults() stores "1" for receiptgroup, so the two must stay in step.
  for (const auto& item : ReceiptGroups())
    groups.push_back({static_cast<std::int32_t>(groups.size()) + 1, item.value, item.isDefault, item.order});
  Append(out, KeyedRows(target, "donor_list_receiptgroups", groups));
  return out;
}

// Includes the donor types, so calling InstallDonorTypes as well would run their statements twice.
void InstallNewDatabaseDonorLists(const Target& target) { target.ExecuteAll(NewDatabaseDonorListStatements(target)); }

}  // namespace benivo::schema
