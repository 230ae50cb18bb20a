// The step to schema 24: the per-user rights map and the built-in roles, the custom field
// layout of 25 texts, 10 dates and 20 lists with their definitions and list tables moved to the
// new numbers, the delivery-point, primary-address and seasonal address columns, the wider
// city/state, the gift queries over the new columns, and Null texts made empty.
#include <algorithm>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

const std::string kText255 = " nvarchar(255) WITH COMPRESSION NOT NULL DEFAULT \"\"";

std::string Number(std::int32_t n) { return std::to_string(n); }
std::string Literal(const Variant& v, std::int32_t kind) { return VToSQL(v, kind); }
std::string Flag(bool b) { return VToSQL(Variant(b), icBOOLEAN); }

// The ids a query gives, the record set closed before any of them is used.
std::vector<Variant> Ids(const std::string& sql) {
  std::vector<Variant> ids;
  Variant rs = GetDataSet(sql);
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
    ids.push_back(com::Get(com::Call(rs, "Fields", std::string("id")), "Value"));
  com::Call(rs, "Close");
  return ids;
}

bool HasRow(const std::string& sql) { return !Ids(sql).empty(); }

void AddSecurityTables() {
  Execute("CREATE TABLE INTERNAL_usermap (mapId IDENTITY(1,1), mapUserId INT DEFAULT 0, mapOperationKey TEXT(255) "
          "WITH COMPRESSION NOT NULL DEFAULT \"\", mapZoneKey TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\", "
          "CONSTRAINT MultiConstraint PRIMARY KEY(mapUserId, mapOperationKey, mapZoneKey))");
  RecreateIndex("mapId", "INTERNAL_usermap", "mapId", true);
  for (const char* column : {"mapOperationKey", "mapUserId", "mapZoneKey"})
    RecreateIndex(column, "INTERNAL_usermap", column, false);
  for (const char* column : {"mapOperationKey", "mapZoneKey"})
    Execute(std::string("ALTER TABLE INTERNAL_rolemap ADD COLUMN ") + column +
            " varchar(255) WITH COMPRESSION NOT NULL DEFAULT \"\"");
  Execute("DELETE FROM INTERNAL_rolemap");
  for (const char* column : {"mapOperationKey", "mapZoneKey"}) RecreateIndex(column, "INTERNAL_rolemap", column, false);
  Execute("DELETE FROM INTERNAL_roles");
  const char* roles[] = {"Guest", "User", "Manager", "Administrator"};
  for (std::int32_t id = 1; id <= 4; ++id) {
    const std::string name = roles[id - 1];
    Execute("INSERT INTO INTERNAL_roles (roleId, roleName, roleDescription) VALUES (" + Number(id) + ", " +
            Literal(Variant(name), icSTRING) + ", " +
            Literal(Variant("Built-in account for " + com::AsciiLower(name) + " access to Benivo"), icSTRING) + ")");
  }
  Execute("ALTER TABLE INTERNAL_users ADD COLUMN [password] varchar(255) WITH COMPRESSION NOT NULL DEFAULT \"\"");
  Execute("ALTER TABLE INTERNAL_users ADD COLUMN active yesno");
  Execute("ALTER TABLE INTERNAL_users ADD COLUMN hint varchar(255) WITH COMPRESSION NOT NULL DEFAULT \"\"");
  // The accounts that were there stay usable: a new column reads False on every row, and under user
  // accounts the sign-in refuses an account that is not active. The time of the last sign-in is the
  // one the sign-in writes (a new database's column).
  Execute("UPDATE INTERNAL_users SET active = True");
  Execute("ALTER TABLE INTERNAL_users ADD COLUMN lastSignin DATETIME");
}

// The old custom columns whose values move, and where to.
const std::pair<const char*, const char*> kMoves[] = {
    {"custom5", "custom50"},     {"custom6", "custom51"},     {"FKcustom7", "FKcustom100"},
    {"FKcustom8", "FKcustom101"}, {"FKcustom9", "FKcustom102"}, {"FKcustom10", "FKcustom103"},
    {"FKcustom11", "FKcustom104"}, {"FKcustom12", "FKcustom105"}};

// Every row's text column custom<n> set to the empty text, one statement per column.
void EmptyTextColumns(const std::string& table, std::int32_t from, std::int32_t to) {
  for (std::int32_t n = from; n <= to; ++n) Execute("UPDATE " + table + " SET custom" + Number(n) + " = \"\"");
}

void AddCustomColumns(const std::string& table) {
  for (std::int32_t n = 13; n <= 25; ++n) Execute("ALTER TABLE " + table + " ADD COLUMN custom" + Number(n) + kText255);
  EmptyTextColumns(table, 13, 25);
  for (std::int32_t n = 50; n <= 59; ++n) Execute("ALTER TABLE " + table + " ADD COLUMN custom" + Number(n) + " DATETIME");
  for (std::int32_t n = 100; n <= 119; ++n)
    Execute("ALTER TABLE " + table + " ADD COLUMN FKcustom" + Number(n) + " INT DEFAULT 0");
}

void MoveCustomValues(const std::string& table) {
  // One statement per column. The two text columns move into date columns: a text that reads as
  // a date becomes that date, any other (the empty text the old columns default to) none, so that
  // every value the date columns hold reads as a date.
  for (const auto& [from, to] : kMoves) {
    const std::string f(from), value = f.rfind("FK", 0) == 0 ? f : "IIf(IsDate(" + f + "), CDate(" + f + "), Null)";
    Execute("UPDATE " + table + " SET " + to + " = " + value);
  }
}

void DropOldCustomColumns(const std::string& table) {
  for (const auto& move : kMoves) Execute("ALTER TABLE " + table + " DROP COLUMN [" + move.first + "]");
}

void ReaddOldCustomColumns(const std::string& table) {
  for (std::int32_t n = 1; n <= 4; ++n) Execute("ALTER TABLE " + table + " ALTER COLUMN custom" + Number(n) + kText255);
  for (std::int32_t n = 5; n <= 12; ++n) Execute("ALTER TABLE " + table + " ADD COLUMN custom" + Number(n) + kText255);
  EmptyTextColumns(table, 5, 12);
}

void ChangeCustomColumns() {
  Execute("ALTER TABLE INTERNAL_users_data ALTER COLUMN [key]" + kText255);
  for (const char* table : {"donor_donors", "donor_gifts"}) AddCustomColumns(table);
  for (const char* table : {"donor_donors", "donor_gifts"}) MoveCustomValues(table);
  for (const char* table : {"donor_donors", "donor_gifts"}) DropOldCustomColumns(table);
  for (const char* table : {"donor_donors", "donor_gifts"}) ReaddOldCustomColumns(table);
}

// Donors' and gifts' custom fields: their definition table, list keys and list tables.
struct FieldKind {
  const char* definitions;
  const char* keyPrefix;
  const char* listPrefix;
  const char* records;
};
const FieldKind kKinds[] = {{"donor_field_metadata", "custom", "donor_list_custom", "donor_donors"},
                            {"donor_field_gifts_metadata", "gifts_custom", "donor_list_gifts_custom", "donor_gifts"}};

// The new number of a visible old definition, 0 for one that does not move.
std::int32_t NewFieldNumber(std::int32_t id) {
  if (id == 5 || id == 6) return id + 45;
  if (id >= 7 && id <= 12) return id + 93;
  return 0;
}

void MoveFieldDefinitions(const FieldKind& kind) {
  const std::string d = kind.definitions;
  for (const Variant& id : Ids("SELECT id FROM " + d + " WHERE ([visible] = 0) OR ([type] <> 2 AND [type] <> 3)")) {
    Execute("DELETE FROM donor_lists WHERE [key] = " +
            Literal(Variant(NumberedName(kind.keyPrefix, id, 0, 1000000)), icSTRING));
    ExecuteIgnoringErrors("DROP TABLE " + NumberedName(kind.listPrefix, id, 0, 1000000));
  }
  auto addDefinitions = [&](std::int32_t from, std::int32_t to, std::int32_t type) {
    for (std::int32_t id = from; id <= to; ++id)
      Execute("INSERT INTO " + d + " ([id], [order], [type], [caption], [description], [required], [visible], "
              "[columnspan]) VALUES (" + Number(id) + ", 0, " + Number(type) + ", 'Untitled Field', '', 0, 0, 0)");
  };
  addDefinitions(13, 25, 1);
  addDefinitions(50, 59, 4);
  addDefinitions(100, 119, 2);

  struct Definition {
    std::int32_t to;
    Variant type, order, caption, description, required, visible, fieldDefault, columnspan;
  };
  std::vector<Definition> moves;
  Variant rs = GetDataSet("SELECT * FROM " + d + " WHERE [visible] <> 0");
  auto field = [&](const char* name) { return com::Get(com::Call(rs, "Fields", std::string(name)), "Value"); };
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    const std::int32_t to = NewFieldNumber(field("id").ToInt32());
    if (to)
      moves.push_back({to, field("type"), field("order"), field("caption"), field("description"), field("required"),
                       field("visible"), field("default"), field("columnspan")});
  }
  com::Call(rs, "Close");
  // A Null read from a definition counts as 0, the empty text or False.
  auto number = [](const Variant& v) { return v.IsNull() || v.IsEmpty() ? Variant(std::int32_t{0}) : v; };
  auto text = [](const Variant& v) { return Variant(ValueText(v)); };
  auto flag = [](const Variant& v) { return !v.IsNull() && !v.IsEmpty() && v.ToBool(); };
  for (const auto& m : moves)
    Execute("UPDATE " + d + " SET [type] = " + Number(number(m.type).ToInt32()) +
            ", [order] = " + Literal(number(m.order), icNUMBER) + ", [caption] = " + Literal(text(m.caption), icSTRING) +
            ", [description] = " + Literal(text(m.description), icSTRING) + ", [required] = " + Flag(flag(m.required)) +
            ", [default] = " + Literal(text(m.fieldDefault), icSTRING) + ", [columnspan] = " + Flag(flag(m.columnspan)) +
            ", [visible] = " + Flag(flag(m.visible)) + " WHERE id = " + Number(m.to));
  Execute("UPDATE " + d + " SET [type] = 1, [order] = 0, [caption] = 'Untitled Field', [description] = '', "
          "[required] = " + Flag(false) + ", [default] = '', [columnspan] = " + Flag(false) +
          ", [visible] = " + Flag(false) + " WHERE id >= 5 AND id <= 12");

  // Visible fields first in their old order, numbered from 1, then the hidden ones by id.
  std::vector<Variant> order = Ids("SELECT id FROM " + d + " WHERE [visible] <> 0 ORDER BY [order], id");
  for (const Variant& id : Ids("SELECT id FROM " + d + " WHERE [visible] = 0 ORDER BY id")) order.push_back(id);
  for (std::size_t i = 0; i < order.size(); ++i)
    Execute("UPDATE " + d + " SET [order] = " + Number(static_cast<std::int32_t>(i + 1)) +
            " WHERE id = " + Number(order[i].ToInt32()));
}

// The columns of a list table of the new shape that the old table has too, in the new order,
// as the insert names them and as its select reads them. The copy names them: the old tables'
// columns stand in other orders, and some lack the description or order, which the new table
// then fills with its defaults. The new value and description are required: a Null there is
// copied as the empty text.
struct ListColumns {
  std::string insert, select;
};
ListColumns SharedListColumns(const std::string& old) {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(com::Call(modDocHelper::GetConnectionManager(), "GetConnection"));
  Variant have = com::Get(catalog->Tables()->Item(Variant(old)), "Columns");
  std::vector<std::string> names;
  const std::int32_t count = com::Get(have, "Count").ToInt32();
  for (std::int32_t i = 0; i < count; ++i) names.push_back(com::Get(com::Call(have, "Item", i), "Name").ToDisplayString());
  ListColumns columns;
  for (const std::string column : {"id", "value", "description", "order", "default", "visible"}) {
    if (!std::any_of(names.begin(), names.end(), [&](const std::string& n) { return com::EqualsNoCase(n, column); }))
      continue;
    const std::string name = "[" + column + "]";
    const bool required = column == "value" || column == "description";
    columns.insert += (columns.insert.empty() ? "" : ", ") + name;
    columns.select += (columns.select.empty() ? "" : ", ") + (required ? "IIf(" + name + " Is Null, ''," + name + ")" : name);
  }
  return columns;
}

void MoveListTables(const FieldKind& kind) {
  for (std::int32_t i = 7; i <= 12; ++i) {
    const std::int32_t n = i + 93;
    const std::string table = kind.listPrefix + Number(n), old = kind.listPrefix + Number(i);
    if (HasRow("SELECT id FROM " + std::string(kind.definitions) + " WHERE ([visible] <> 0) AND ([id] = " + Number(n) +
               ")")) {
      Execute("CREATE TABLE " + table + " (id IDENTITY(1,1), [value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\", "
              "[description] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [order] INT DEFAULT 0, [default] YESNO, "
              "[visible] YESNO, CONSTRAINT MultiConstraint PRIMARY KEY(Id))");
      Execute("CREATE UNIQUE INDEX [idx_value] ON " + table + " ([value])");
      const auto columns = SharedListColumns(old);
      Execute("INSERT INTO " + table + " (" + columns.insert + ") SELECT " + columns.select + " FROM " + old);
      Execute("DROP TABLE " + old);
    }
    Execute("UPDATE donor_lists SET [displayName] = " + Literal(Variant("Custom" + Number(n)), icSTRING) +
            ", [key] = " + Literal(Variant(kind.keyPrefix + Number(n)), icSTRING) +
            ", [tableName] = " + Literal(Variant(table), icSTRING) + ", [updateQuery1] = " +
            Literal(Variant("UPDATE " + std::string(kind.records) + " SET FKCustom" + Number(n) +
                            " = ## WHERE FKCustom" + Number(n) + "=%%;"),
                    icSTRING) +
            " WHERE [key] = " + Literal(Variant(kind.keyPrefix + Number(i)), icSTRING));
  }
}

void AddDeliveryPoints() {
  Execute("ALTER TABLE donor_donors ADD COLUMN dpbc varchar(12) WITH COMPRESSION NOT NULL DEFAULT \"\"");
  Execute("ALTER TABLE donor_contactinfo_addresses ADD COLUMN deliverypoint varchar(5) WITH COMPRESSION NOT NULL "
          "DEFAULT \"\"");
  Execute("UPDATE donor_donors SET dpbc = \"\"");
  Execute("UPDATE donor_contactinfo_addresses SET deliverypoint = \"\"");
}

void AddPrimaryAndSeasonalAddresses() {
  ExecuteIgnoringErrors("DROP INDEX FKPrimary ON donor_donors");
  ExecuteIgnoringErrors("ALTER TABLE donor_donors DROP FKPrimary");
  Execute("ALTER TABLE donor_donors ADD FKPrimary INT DEFAULT 0");
  Execute("UPDATE donor_donors SET FKPrimary=FKMailing");
  Execute("CREATE INDEX FKPrimary ON donor_donors (FKPrimary)");
  for (const char* column : {"seasonal", "begmonth", "begday", "endmonth", "endday"}) {
    ExecuteIgnoringErrors(std::string("ALTER TABLE donor_contactInfo_addresses DROP ") + column);
    Execute(std::string("ALTER TABLE donor_contactInfo_addresses ADD ") + column +
            (std::string(column) == "seasonal" ? " YESNO DEFAULT 0" : " SMALLINT DEFAULT 0"));
  }
  Execute("UPDATE donor_contactInfo_addresses SET seasonal=0, begmonth=0, begday=0, endmonth=0, endday=0");
}

}  // namespace

void ReplaceNullTextValues(const std::string& table) {
  // One statement over the table's text and memo columns as the catalogue lists them; only rows
  // holding a Null in one of them are written.
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(com::Call(modDocHelper::GetConnectionManager(), "GetConnection"));
  Variant columns = com::Get(catalog->Tables()->Item(Variant(table)), "Columns");
  std::string set, where;
  const std::int32_t count = com::Get(columns, "Count").ToInt32();
  for (std::int32_t i = 0; i < count; ++i) {
    Variant column = com::Call(columns, "Item", i);
    const std::int32_t type = com::Get(column, "Type").ToInt32();
    if (type != 202 && type != 203) continue;
    const std::string name = Bracket(com::Get(column, "Name").ToDisplayString());
    set += std::string(set.empty() ? "" : ", ") + name + " = IIf(" + name + " Is Null, '', " + name + ")";
    where += std::string(where.empty() ? "" : " OR ") + name + " Is Null";
  }
  if (!set.empty()) Execute("UPDATE " + Bracket(table) + " SET " + set + " WHERE " + where);
}

bool UpgradeToSchema24(const std::string& startSchema) {
  SchemaStep step(24, startSchema, "Upgrading the database - ostrel", 100);
  return step.Run([](SchemaStep& s) {
    s.Progress("security database changes");
    if (s.Gate(1)) AddSecurityTables();
    s.Progress("custom field database changes");
    if (s.Gate(2)) ChangeCustomColumns();
    if (s.Gate(3))
      for (const auto& kind : kKinds) MoveFieldDefinitions(kind);
    if (s.Gate(4))
      for (const auto& kind : kKinds) MoveListTables(kind);
    s.Progress("mailing/seasonal address database changes");
    if (s.Gate(5)) AddDeliveryPoints();
    if (s.Gate(6)) AddPrimaryAndSeasonalAddresses();
    s.Progress("miscellaneous database changes");
    if (s.Gate(7)) {
      Execute("ALTER TABLE donor_donors ALTER COLUMN citystate nvarchar(105) WITH COMPRESSION NOT NULL DEFAULT \"\"");
      Execute("UPDATE donor_lists SET updateQuery3='UpdateDonorsContactInformation' WHERE key=" +
              Literal(Variant("state"), icSTRING));
    }
    if (s.Gate(8)) Execute("DROP PROCEDURE sp_donor_contactInfo_update_all");
    if (s.Gate(9))
      for (const char* query : {"vw_donor_donation_history", "vw_donor_donation_transaction_history",
                                "vw_donor_gift_list_query", "vw_donor_gift_payments_query"})
        ReplaceStoredQuery(query, kSchema24);
    s.Progress("fixing null values");
    if (s.Gate(10))
      for (const char* table : {"donor_donors", "donor_gifts", "donor_contactInfo_addresses", "donor_saved_lists",
                                "donor_saved_lists_filters"})
        ReplaceNullTextValues(table);
  });
}

}  // namespace benivo::modUpgrade
