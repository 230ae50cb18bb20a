// The shared schema changes of the later steps, in both dialects. On a file database the
// indexes are read from the ADOX catalogue of the document's connection; on a server from its
// sys.indexes and key-column views. Every catalogue answer is read to its end and closed before
// the first statement it leads to runs.
#include "upgrade/SchemaChanges.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <set>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/UpgradeSql.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

// Turns a name or value into an SQL text literal through VToSQL, for places where it is compared
// or stored as data. A name that stands as an identifier goes through Bracket instead; the two are
// not interchangeable.
std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

Variant Shell() { return com::Get(modQuorvane::GetApplication(), "Shell"); }
void Trace(const std::string& text) { com::Call(Shell(), "Trace", std::string("UPGRADER"), text); }
void DoEvents() { com::Call(Shell(), "DoEvents"); }

// The values of one column of a query's rows, the record set closed after; a query that gives
// no record set gives no rows.
std::vector<std::string> ColumnTexts(const Variant& rs, const char* column) {
  std::vector<std::string> values;
  if (!rs.IsObject() || rs.IsNothing()) return values;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
    values.push_back(ValueText(com::Get(com::Call(rs, "Fields", std::string(column)), "Value")));
  com::Call(rs, "Close");
  return values;
}

// A plain copy of what the catalogue says about one index. Callers decide from these copies which
// indexes to drop, so no live catalogue collection is being walked while its table changes.
struct IndexShape {
  std::string name;
  bool primaryKey = false, unique = false;
  std::vector<std::string> columns;
};

// The indexes of a file database's table as its catalogue shows them; a missing table fails.
std::vector<IndexShape> CatalogIndexes(const std::string& table) {
  auto catalog = com::MakeObject<ado::Catalog>();
  // The catalogue works on the connection the document already has open rather than on a second
  // one to the same file.
  catalog->SetActiveConnection(com::Call(modDocHelper::GetConnectionManager(), "GetConnection"));
  Variant indexes = com::Get(catalog->Tables()->Item(Variant(table)), "Indexes");
  std::vector<IndexShape> shapes;
  const std::int32_t count = com::Get(indexes, "Count").ToInt32();
  // The catalogue's collections count from 0, so the last position is count - 1, for the indexes
  // here and for the columns of each below.
  for (std::int32_t i = 0; i < count; ++i) {
    Variant index = com::Call(indexes, "Item", i);
    IndexShape shape{com::Get(index, "Name").ToDisplayString(), com::Get(index, "PrimaryKey").ToBool(),
                     com::Get(index, "Unique").ToBool(), {}};
    Variant columns = com::Get(index, "Columns");
    const std::int32_t n = com::Get(columns, "Count").ToInt32();
    for (std::int32_t c = 0; c < n; ++c)
      shape.columns.push_back(com::Get(com::Call(columns, "Item", c), "Name").ToDisplayString());
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// True when the column stands anywhere in the index, not just first, and whatever its case: an
// index on (giftId, paymentType) holds "PAYMENTTYPE". An index over several columns therefore goes
// as soon as one of them is dropped.
bool Holds(const IndexShape& index, const std::string& column) {
  return std::any_of(index.columns.begin(), index.columns.end(),
                     [&](const std::string& c) { return com::ToUpper(c) == com::ToUpper(column); });
}

void DropIndexOn(const std::string& index, const std::string& table) {
  Execute("DROP INDEX " + Bracket(index) + " ON " + Bracket(table));
}

// The names of the server's indexes of `table` other than its key (holding `column` when given).
std::vector<std::string> ServerIndexes(const std::string& table, const std::string& column) {
  // The join to sys.index_columns gives a row for each column of an index, and the GROUP BY at the
  // end folds these to one row per index; without it an index on three columns would be named
  // three times and its second drop would fail. Included columns are listed in that view too, so
  // an index that merely includes the column is found as well.
  std::string sql =
      "SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = tbl.object_id "
      "INNER JOIN sys.index_columns ic ON ic.object_id = idx.object_id AND ic.index_id = idx.index_id "
      "INNER JOIN sys.columns col ON col.object_id = ic.object_id AND col.column_id = ic.column_id "
      "WHERE idx.is_primary_key = 0 AND tbl.name = " + Text(table);
  if (!column.empty()) sql += " AND col.name = " + Text(column);
  return ColumnTexts(GetDataSet(sql + " GROUP BY idx.name"), "name");
}

// An XPath literal of any text: a text holding both kinds of quote becomes a concat() of parts.
std::string XPathLiteral(const std::string& s) {
  // XPath 1.0 has no escape for a quote inside a literal, so the text is put between whichever
  // kind of quote it does not hold.
  if (s.find('\'') == std::string::npos) return "'" + s + "'";
  if (s.find('"') == std::string::npos) return "\"" + s + "\"";
  // Cuts the text at each single quote and puts that quote back as a part of its own in double
  // quotes. For a'b"c the result is concat('a', "'", 'b"c'). At least one single quote is present
  // here, so concat() gets the two or more arguments it requires.
  std::string out = "concat(";
  std::size_t start = 0;
  for (std::size_t q; (q = s.find('\'', start)) != std::string::npos; start = q + 1)
    out += "'" + s.substr(start, q - start) + "', \"'\", ";
  return out + "'" + s.substr(start) + "')";
}

// The first `count` characters (code points) of a UTF-8 text.
std::string LeftCharacters(const std::string& s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < s.size() && seen < count; ++seen) {
    // Steps over the lead byte, then over the continuation bytes (those of the form 10xxxxxx), so
    // a character is never cut in half. The first 2 characters of "né" are 3 bytes. A text shorter
    // than the count comes back whole.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

// The value is cut before the ending is added, so the ending always survives: "In memory" with
// counter 2 gives "In memory DUPLICATE-2". With a keep of 75 and a counter of one digit the
// longest name is 75 + 11 + 1 = 87 characters. Two long values that differ only after the cut give
// the same name, which FixDuplicates settles through the set of taken values.
std::string DuplicateName(const DuplicateNames& names, const Variant& value, std::int32_t counter) {
  return LeftCharacters(ValueText(value), names.keep) + " DUPLICATE-" + std::to_string(counter);
}

// Writes the new name to renamedColumn when one is set, otherwise to the compared column itself.
// The table and the key column go into the statement without brackets, so they must be names that
// need none.
void MarkDuplicate(const DuplicateNames& names, std::int32_t id, const Variant& value, std::int32_t counter) {
  Execute("UPDATE " + std::string(names.table) + " SET " +
          Bracket(names.renamedColumn ? names.renamedColumn : names.column) + " = " +
          Text(DuplicateName(names, value, counter)) + " WHERE " + names.key + " = " +
          VToSQL(Variant(id), icNUMBER));
}

// The values of the column taken, compared as the databases compare them (without regard to case).
std::set<std::string> TakenValues(const DuplicateNames& names) {
  std::set<std::string> taken;
  for (const auto& v : ColumnTexts(GetDataSet("SELECT " + Bracket(names.column) + " FROM " + names.table), names.column))
    taken.insert(com::ToLower(v));
  return taken;
}

// Lets one row keep the value and renames the others. The set `taken` is read and added to, so a
// caller with several values must pass the same set for each of them, or load it again in between.
void FixDuplicates(const DuplicateNames& names, const Variant& value, std::set<std::string>& taken) {
  // The first row by the stored flag, then the key, keeps the value: a file database stores True
  // as -1, a server as 1, so a row whose flag is set comes first on a file and last on a server.
  Variant rs = com::Call(Document(), "Execute",
                         std::string("SELECT ") + names.column + ", " + names.key + ", " + names.flag + " FROM " +
                             names.table + " AS F1 WHERE F1." + names.column + " = " + VToSQL(value, icSTRING) +
                             " ORDER BY F1." + names.flag + ", F1." + names.key + " ");
  // The keys are gathered first and the updates run after the record set is closed, so no row is
  // changed while the ordered query over the same table is still being read.
  std::vector<std::int32_t> later;
  bool first = true;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    if (!first) later.push_back(com::Get(com::Call(rs, "Fields", std::string(names.key)), "Value").ToInt32());
    first = false;
  }
  com::Call(rs, "Close");
  // The counter moves past every name another row already holds, so the unique index that
  // follows cannot fail on a name made here.
  std::int32_t counter = 0;
  for (std::int32_t id : later) {
    // The counter runs on from row to row and is not set back. With three rows "Smith" and another
    // row already named "Smith DUPLICATE-1", the second row tries 1, finds it taken and gets 2,
    // and the third gets 3.
    do ++counter;
    while (taken.count(com::ToLower(DuplicateName(names, value, counter))));
    // The new name is recorded at once in lower case, the form the set is searched in, because a
    // later value with the same leading characters could otherwise arrive at the same name.
    taken.insert(com::ToLower(DuplicateName(names, value, counter)));
    MarkDuplicate(names, id, value, counter);
  }
}

// The honorarium list's rule: among rows with the same `value`, `visible` and then `id` decide
// which row keeps it, and the others keep their first 75 characters before the ending.
const DuplicateNames kHonorariums{"donor_list_honorariums", "value", "id", "visible", 75};

struct ForeignKeyIndex {
  const char* name;
  const char* column;
};
struct ForeignKeyTable {
  const char* table;
  std::vector<ForeignKeyIndex> indexes;
};

// For these four tables this is the whole set of indexes beside the primary key that
// RebuildForeignKeyIndexes leaves behind, since it drops the rest first. An index added to one of
// them elsewhere must be listed here or made again after that call. Names such as idx_FKfund recur
// because an index name has to be unique within its table only.
const std::vector<ForeignKeyTable>& ForeignKeyTables() {
  static const std::vector<ForeignKeyTable> tables = {
      {"donor_donors",
       {{"idx_display", "display"},           {"idx_FKmailing", "FKMailing"},
        {"idx_FKprimary", "FKPrimary"},       {"idx_FKaddress2", "FKAddress2"},
        {"idx_FKaddress3", "FKAddress3"},     {"idx_FKphone", "FKPhone"},
        {"idx_FKphone2", "FKPhone2"},         {"idx_FKphone3", "FKPhone3"},
        {"idx_FKemail", "FKEmail"},           {"idx_FKemail2", "FKEmail2"},
        {"idx_FKemail3", "FKEmail3"},         {"idx_FKsource", "FKSource"},
        {"idx_FKstatus", "FKstatus"},         {"idx_assignedTo", "assignedTo"},
        {"idx_dateentered", "dateEntered"},   {"idx_datelastaction", "dateLastAction"},
        {"idx_lastactionby", "lastActionBy"}, {"idx_deleted", "deleted"},
        {"idx_accountingId", "accountingId"}, {"idx_FKcontacttype", "FKcontactType"},
        {"idx_FKdonortype", "FKdonortype"},   {"idx_profile", "profile"},
        {"idx_entitytype", "entitytype"},     {"idx_soundex_companyname", "soundex_companyname"},
        {"idx_soundex_fname", "soundex_fname"}, {"idx_soundex_lname", "soundex_lname"},
        {"idx_receiptgifts", "receiptGifts"}, {"idx_FKdefaultreceiptgroup", "FKdefaultReceiptGroup"}}},
      {"donor_gifts",
       {{"idx_pledge", "pledge"},           {"idx_created", "created"},
        {"idx_userId", "userId"},           {"idx_donorId", "donorId"},
        {"idx_closed", "closed"},           {"idx_FKsource", "FKsource"},
        {"idx_FKfund", "FKfund"},           {"idx_FKcampaign", "FKcampaign"},
        {"idx_FKhonorarium", "FKhonorarium"}, {"idx_acknowledged", "acknowledged"},
        {"idx_deleted", "deleted"},         {"idx_FKmatch", "FKMatch"},
        {"idx_receiptpayments", "receiptPayments"}, {"idx_FKdefaultreceiptgroup", "FKdefaultReceiptGroup"}}},
      {"donor_gifts_payments",
       {{"idx_giftId", "giftId"},               {"idx_paymenttype", "paymentType"},
        {"idx_expecteddate", "expectedDate"},   {"idx_actualdate", "actualDate"},
        {"idx_expectedamount", "expectedAmount"}, {"idx_actualamount", "actualAmount"},
        {"idx_creditcardtype", "creditCardType"}, {"idx_acknowledged", "acknowledged"},
        {"idx_FKmatch", "FKMatch"},             {"idx_FKfund", "FKFund"},
        {"idx_FKreceiptaction", "FKReceiptAction"}, {"idx_receiptdate", "receiptDate"},
        {"idx_receiptnumber", "receiptNumber"}, {"idx_receipt", "receipt"},
        {"idx_FKreceiptgroup", "FKreceiptGroup"}}},
      {"donor_gifts_payments_transactions",
       {{"idx_FKpayment", "FKPayment"},           {"idx_FKfund", "FKFund"},
        {"idx_FKdebitaccount", "FKDebitAccount"}, {"idx_FKcreditaccount", "FKCreditAccount"},
        {"idx_posted", "Posted"},                 {"idx_posteddate", "PostedDate"},
        {"idx_transactiondate", "TransactionDate"}, {"idx_active", "active"},
        {"idx_lastactionby", "lastActionBy"},     {"idx_postbatchId", "postBatchId"},
        {"idx_accountingId", "accountingId"},     {"idx_FKclass", "FKClass"}}},
  };
  return tables;
}

std::string SchemaFilePath() {
  return ValueText(com::Get(modQuorvane::GetApplication(), "AppDir")) + "/Data/data-schema-sql.xml";
}

// The `install` element of the schema file below the program folder (`schema` holds the file
// loaded); null when the file cannot be read or holds none.
com::ComPtr<xml::Node> FindSchemaFileInstall(xml::Document& schema) {
  schema.SetProperty("SelectionLanguage", Variant("XPath"));
  // With async off, Load returns once the file has been read, so its result and the root element
  // can be relied on in the next lines.
  schema.put_async(false);
  if (!schema.Load(SchemaFilePath())) return nullptr;
  auto root = schema.documentElement();
  // The path is relative to the root element, so `schema` is looked for as a child of the root and
  // is not the root itself.
  return root ? root->SelectSingleNode("schema/install") : nullptr;
}

// As above; a file without one fails with what it was to give (`what`).
com::ComPtr<xml::Node> SchemaFileInstall(xml::Document& schema, const std::string& what) {
  // The same error answers for a file that cannot be read, one without a root and one without the
  // `install` element; `what` serves the message alone.
  auto install = FindSchemaFileInstall(schema);
  if (!install) com::Raise(1717, "Upgrade", "The schema file " + SchemaFilePath() + " holds no " + what + " to install.");
  return install;
}

// A node the schema file does not hold, used as if it were there.
[[noreturn]] void RaiseMissingNode() { com::Raise(91, "Upgrade", "Object variable or With block variable not set"); }

}  // namespace

// A closing bracket inside the name is doubled, so it cannot end the identifier early: a]b becomes
// [a]]b]. Pass the bare name, since one already in brackets would get a second pair that counts as
// part of the name.
std::string Bracket(const std::string& name) {
  std::string out = "[";
  for (char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
  return out + "]";
}

// Clears away what holds on to the column before dropping it: on a server its default constraint,
// on both engines the indexes that contain it. SQL Server refuses to drop a column while either is
// there.
void DropColumn(const std::string& table, const std::string& column) {
  if (modCommon::IsSqlServerDocument()) {
    // The constraint is looked up by table and column because its name may have been generated by
    // the server and so differ from one database to the next.
    const auto constraints = ColumnTexts(
        GetDataSet("SELECT name FROM sys.default_constraints WHERE parent_object_id = object_id(" + Text(table) +
                   ") AND type = 'D' AND parent_column_id = (SELECT column_id FROM sys.Columns WHERE object_id = "
                   "object_id(" + Text(table) + ") AND name = " + Text(column) + ")"),
        "name");
    for (const auto& name : constraints) Execute("ALTER TABLE " + Bracket(table) + " DROP CONSTRAINT " + Bracket(name));
  }
  DropTableIndexes(table, column);
  // A failure is passed over here, so a column that does not exist yet is no obstacle;
  // AddColumnAfresh depends on this when it adds a column for the first time.
  ExecuteIgnoringErrors("ALTER TABLE " + Bracket(table) + " DROP COLUMN " + Bracket(column));
}

// Whatever the column held is lost, as it is dropped and made anew. `definition` and `value` go
// into the statements as SQL, so a text value must arrive already quoted. An empty `value` means
// no update at all; to fill the rows with empty text, pass the two quotes ''.
void AddColumnAfresh(const std::string& table, const std::string& column, const std::string& definition,
                     const std::string& value) {
  DropColumn(table, column);
  Execute("ALTER TABLE " + Bracket(table) + " ADD " + Bracket(column) + " " + definition);
  if (!value.empty()) Execute("UPDATE " + Bracket(table) + " SET " + Bracket(column) + " = " + value);
}

// For server databases only, as it reads the sys views. A column without a default leads to no
// statement.
void DropDefaultConstraint(const std::string& table, const std::string& column) {
  const auto names = ColumnTexts(
      GetDataSet("SELECT sys.default_constraints.name as ColumnName FROM sys.columns INNER JOIN "
                 "sys.default_constraints ON sys.default_constraints.object_id = sys.columns.default_object_id "
                 "WHERE OBJECT_NAME(parent_object_id) = " + Text(table) + " AND sys.columns.name = " + Text(column)),
      "ColumnName");
  // Taking the first name is enough, since a column of SQL Server can have one default constraint
  // at most.
  if (!names.empty() && !names.front().empty())
    Execute("ALTER TABLE " + Bracket(table) + " DROP CONSTRAINT " + Bracket(names.front()));
}

// An empty `column` stands for every index of the table but its primary key. All names are
// collected before the first drop. A table that does not exist gives no names on a server, whereas
// on a file the catalogue lookup fails.
void DropTableIndexes(const std::string& table, const std::string& column) {
  std::vector<std::string> names;
  if (modCommon::IsSqlServerDocument()) {
    names = ServerIndexes(table, column);
  } else {
    for (const auto& index : CatalogIndexes(table))
      if (!index.primaryKey && (column.empty() || Holds(index, column))) names.push_back(index.name);
  }
  for (const auto& name : names) DropIndexOn(name, table);
}

// A server holds the key as a constraint whose index has the same name, so the name found in
// sys.indexes serves for DROP CONSTRAINT. On a file the key is dropped as an index. A table
// without a key is left as it is on either engine.
void DropPrimaryKey(const std::string& table) {
  if (modCommon::IsSqlServerDocument()) {
    const auto keys = ColumnTexts(GetDataSet("SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON "
                                             "idx.object_id = tbl.object_id WHERE idx.is_primary_key = 1 AND tbl.name = " +
                                             Text(table)),
                                  "name");
    for (const auto& key : keys) Execute("ALTER TABLE " + Bracket(table) + " DROP CONSTRAINT " + Bracket(key));
    return;
  }
  for (const auto& index : CatalogIndexes(table))
    if (index.primaryKey) DropIndexOn(index.name, table);
}

// Runs on server databases only, since sysobjects is a server table. User tables whose names begin
// with "temp" are passed over. The list of names is complete before the first key is dropped.
void RebuildAllPrimaryKeys() {
  const auto tables =
      ColumnTexts(GetDataSet("SELECT name FROM sysobjects WHERE type = 'U' AND Left(name,4) <> 'temp' ORDER BY name"),
                  "name");
  for (const auto& table : tables) {
    Trace("Updating Keys for " + table);
    RebuildPrimaryKey(table);
  }
  Trace("Done");
}

// Reads the primary key's name and columns, drops it and adds it again under the same name. Both
// must be read beforehand, because the drop removes them from the view.
void RebuildPrimaryKey(const std::string& table) {
  Variant rs = GetDataSet(
      "SELECT CONSTRAINT_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE WHERE "
      "OBJECTPROPERTY(OBJECT_ID(constraint_name), 'IsPrimaryKey') = 1 AND table_name = " + Text(table) +
      " ORDER BY ORDINAL_POSITION ASC");
  if (!rs.IsObject() || rs.IsNothing()) return;
  // Each row repeats the constraint's name and brings one more column in key order, so a key on
  // giftId and fundId builds up to "[giftId],[fundId]". The order matters, as it is the order of
  // the new clustered index.
  std::string constraint, columns;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    constraint = ValueText(com::Get(com::Call(rs, "Fields", std::string("CONSTRAINT_NAME")), "Value"));
    columns += (columns.empty() ? "" : ",") + Bracket(ValueText(com::Get(com::Call(rs, "Fields", std::string("COLUMN_NAME")), "Value")));
  }
  com::Call(rs, "Close");
  // A table without a primary key gives no rows; it is left alone, with no constraint name to
  // drop.
  if (columns.empty()) return;
  Trace("Processing Keys for " + table);
  DropConstraint(table, constraint);
  // The key comes back clustered whether or not it was so before. That fails on a table that has
  // another clustered index, as SQL Server allows one per table.
  const std::string add = "ALTER TABLE " + Bracket(table) + " ADD CONSTRAINT " + Bracket(constraint) +
                          " PRIMARY KEY CLUSTERED(" + columns + ")";
  Trace("Adding Key: " + add);
  Execute(add);
}

void DropConstraint(const std::string& table, const std::string& constraint) {
  Trace("Dropping Key [" + constraint + "] for [" + table + "]");
  Execute("ALTER TABLE " + Bracket(table) + " DROP CONSTRAINT " + Bracket(constraint));
}

// Replaces a stored procedure by the text the schema file holds for it. With a marker the work is
// tied to the document setting "procedureId-marker" and is skipped when SettingIsDue says no; with
// an empty marker it is done at every call.
void InstallSqlProcedure(const std::string& procedureId, const std::string& marker) {
  Variant document = Document();
  const std::string key = procedureId + "-" + marker;
  if (!marker.empty() && !SettingIsDue(com::Get(document, "Setting", key))) return;

  // A file without the install node fails before anything is dropped; one without the
  // procedure's node after the procedure of that name was dropped.
  auto schema = com::MakeObject<xml::Document>();
  const auto install = FindSchemaFileInstall(*schema);
  if (!install) RaiseMissingNode();
  auto node = install->SelectSingleNode("procedures/procedure[@id=" + XPathLiteral(procedureId) + "]");
  DoEvents();
  // The drop may fail simply because the procedure was never installed, so its failure is passed
  // over; the creation below is run without that leniency.
  ExecuteIgnoringErrors("DROP PROCEDURE [dbo]." + Bracket(procedureId));
  if (!node) RaiseMissingNode();
  Execute(node->text());
  DoEvents();
  // The time is written last, so a failure further up leaves the setting unchanged and a later run
  // does not take the procedure for installed.
  if (!marker.empty()) com::Put(document, "Setting", key, Variant::FromDate(com::Now()));
}

// Takes a CREATE INDEX statement apart, in any case and with or without brackets around the names.
// A statement of another shape gives no value rather than an error, and so does one whose column
// list contains parentheses.
std::optional<SchemaFileIndex> ParseSchemaFileIndex(const std::string& statement) {
  static const std::regex shape(
      R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+\[?([^\]\s]+)\]?\s+ON\s+\[?([^\]\s(]+)\]?\s*\(([^()]*)\)\s*(WHERE\s+(.*\S))?\s*$)",
      std::regex::icase);
  std::smatch m;
  if (!std::regex_match(statement, m, shape)) return std::nullopt;
  // The groups are 1 for UNIQUE, 2 the index, 3 the table, 4 the column list and 6 the condition
  // without its WHERE. For CREATE UNIQUE INDEX idx_a ON t (x) WHERE x > 0 the table is t, the name
  // idx_a, unique is true and the condition is "x > 0". The condition is empty when there is none.
  SchemaFileIndex index{m[3].str(), m[2].str(), statement, {}, m[1].matched, m[6].str()};
  std::string columns = m[4].str();
  // The last column has no comma after it, so the end of the text stands in for one. In "[giftId],
  // paymentType" (21 characters) the first comma is at 8 and gives giftId; the second pass finds
  // none, takes 21 as the end, gives paymentType and moves on to 22, which ends the loop.
  for (std::size_t from = 0; from <= columns.size();) {
    const std::size_t comma = std::min(columns.find(',', from), columns.size());
    std::string column = TrimBlanks(columns.substr(from, comma - from));
    if (column.size() > 1 && column.front() == '[' && column.back() == ']') column = column.substr(1, column.size() - 2);
    index.columns.push_back(column);
    from = comma + 1;
  }
  return index;
}

// Statements that ParseSchemaFileIndex does not recognise are left out without a message, so the
// result can be shorter than the file's list. A file without an `install` element fails, while one
// whose `install` has no index entries gives an empty list.
std::vector<SchemaFileIndex> SchemaFileIndexes() {
  auto schema = com::MakeObject<xml::Document>();
  const auto install = SchemaFileInstall(*schema, "indexes");
  std::vector<SchemaFileIndex> out;
  auto nodes = install->SelectNodes("indexes/index");
  for (std::int32_t i = 0; nodes && i < nodes->length(); ++i)
    if (auto index = ParseSchemaFileIndex(nodes->item(i)->text())) out.push_back(std::move(*index));
  return out;
}

// `prefix` must be given in lower case, as only the text is lowered for the comparison. With
// "where" and "  WHERE a = 1" the result is "a = 1", in the text's own case. An empty result means
// either that the prefix is not there or that nothing follows it.
std::string GetTextAfterPrefix(const std::string& prefix, const std::string& text) {
  const std::string lower = com::AsciiLower(text);  // the same length as the text, so positions carry over
  if (TrimBlanks(lower).compare(0, prefix.size(), prefix) != 0) return {};
  return TrimBlanks(text.substr(lower.find(prefix) + prefix.size()));
}

namespace {
// The rows of the values held more than once, as the document's Execute answers them.
Variant DuplicateValueRows(const DuplicateNames& names) {
  // COUNT over the column leaves out nulls, so rows without a value never count as duplicates of
  // one another, however many there are. The record set is handed back open, and the caller has to
  // close it.
  const std::string column = std::string("F1.") + names.column;
  return com::Call(Document(), "Execute",
                   std::string("SELECT ") + names.column + " FROM " + names.table + " AS F1 GROUP BY " + column +
                       " HAVING COUNT(" + column + ") > 1 ");
}
}  // namespace

// Copies the values out and closes the record set, so that the caller is free to update the same
// table while going through them.
std::vector<Variant> GetDuplicateValues(const DuplicateNames& names) {
  Variant rs = DuplicateValueRows(names);
  std::vector<Variant> values;
  if (!rs.IsObject() || rs.IsNothing()) return values;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
    values.push_back(com::Get(com::Call(rs, "Fields", std::string(names.column)), "Value"));
  com::Call(rs, "Close");
  return values;
}

// The taken values are loaded once, and only when there is something to rename. The one set then
// serves all the values, so a name made for the first is known to be in use when the next is
// handled.
void RenameDuplicates(const DuplicateNames& names) {
  const auto values = GetDuplicateValues(names);
  if (values.empty()) return;
  auto taken = TakenValues(names);
  for (const auto& value : values) FixDuplicates(names, value, taken);
}

// On true, `records` stands open on the first duplicate value, for the caller to read on and
// close. On false there is no row to read, or no record set at all.
bool GetDuplicateHonorariumValues(Variant& records) {
  records = DuplicateValueRows(kHonorariums);
  return records.IsObject() && !records.IsNothing() && !com::Get(records, "EOF").ToBool();
}

// Loads the taken values afresh at each call, since separate calls share no set; names written by
// an earlier call are seen because they are in the table by then.
void FixDuplicateHonorariums(const Variant& value) {
  auto taken = TakenValues(kHonorariums);
  FixDuplicates(kHonorariums, value, taken);
}

// Uses the counter just as given, without looking whether the resulting name is in use; picking
// the number is left to the caller.
void MarkHonorariumDuplicate(std::int32_t id, const Variant& value, std::int32_t& counter) {
  MarkDuplicate(kHonorariums, id, value, counter);
}

// The renaming has to come first, because a unique index cannot be created while two rows hold the
// same value.
void AddHonorariumValueIndex() {
  RenameDuplicates(kHonorariums);
  Execute("CREATE UNIQUE INDEX idx_value ON donor_list_honorariums ([value])");
}

// Brings the stored date of the last backup to a whole day number, once per document: the setting
// "last-backup-fixed" keeps later calls from doing it again.
void FixLastBackupSetting() {
  Variant document = Document();
  if (!SettingIsDue(com::Get(document, "Setting", std::string("last-backup-fixed")))) return;
  const std::string text = TrimBlanks(ValueText(com::Get(document, "Setting", std::string("last-backup"))));
  // The conversion cuts off the fraction, which is the time of day: 45000.75 is stored as 45000. A
  // text that is empty or cannot be read as a date becomes an empty setting.
  double days = 0;
  if (!text.empty() && com::ParseDate(text, days))
    com::Put(document, "Setting", std::string("last-backup"), Variant(static_cast<double>(static_cast<std::int64_t>(days))));
  else
    com::Put(document, "Setting", std::string("last-backup"), Variant(std::string()));
  // Written after the value itself, so a failure in between leaves the correction to be made on
  // the next call.
  com::Put(document, "Setting", std::string("last-backup-fixed"), Variant::FromDate(com::Now()));
}

void RebuildForeignKeyIndexes() {
  for (const auto& table : ForeignKeyTables()) {
    // The empty column name asks for all indexes beside the key, so an index on the same column
    // under another name goes too and does not remain next to the one made below.
    DropTableIndexes(table.table, "");
    for (const auto& index : table.indexes) RecreateIndex(index.name, table.table, index.column, false);
  }
}

// Only builds the statement; running it is up to the caller, as InstallCodeList does with its
// `registration`. Columns and values match by position, ten of each, so an addition must be made
// at the same place in both lists.
std::string ListRegistrationInsert(const char* display, const char* key, const char* description, const char* table,
                         const char* updateQuery) {
  std::string columns = "[LockField], [DisplayName], [Key], [Description], [TableName], [System], [ReadOnly], "
                        "[Special], [DefaultValue], [EmptyValue]";
  std::string values = std::string("Null, ") + Text(display) + ", " + Text(key) + ", " + Text(description) + ", " +
                       Text(table) + ", " + VToSQL(Variant(true), icBOOLEAN) + ", " + VToSQL(Variant(false), icBOOLEAN) +
                       ", " + VToSQL(Variant(false), icBOOLEAN) + ", Null, 1";
  // Without an update query the column is not named at all and takes the table's own default.
  if (updateQuery) {
    columns += ", [UpdateQuery1]";
    values += ", " + Text(updateQuery);
  }
  return "INSERT INTO donor_lists (" + columns + ") VALUES (" + values + ")";
}

void InstallCodeList(const std::string& table, const std::vector<ListItem>& items, const std::string& oldKey,
                     const std::string& registration) {
  LookupList list;
  list.table = table;
  list.seedRows = items;
  // The old table's drop passes over any failure; the creation after it answers for a table
  // still in the way.
  const auto statements = InstallLookupListStatements(list);
  ExecuteIgnoringErrors(statements.front());
  for (std::size_t i = 1; i < statements.size(); ++i) Execute(statements[i]);
  // Clears the list's earlier registration, whether it is found by the table or by the key it used
  // to have. Without this a repeated run, or a changed key, would leave the list registered twice.
  Execute("DELETE FROM donor_lists WHERE [TableName] = " + Text(table) + " OR [Key] = " + Text(oldKey));
  Execute(registration);
}

}  // namespace benivo::modUpgrade
