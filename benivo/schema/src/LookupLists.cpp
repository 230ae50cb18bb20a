// The lookup-list installer. On the server a list table is created in the dbo schema with its key
// clustered, its defaults as separate unnamed constraints and its value index nonclustered; on
// a file database one CREATE TABLE carries every default, then the value index.
#include "schema/LookupLists.h"

#include "schema/Literals.h"

namespace benivo::schema {

namespace {

// Turns a LookupList description into SQL text and, through the two void functions at the end,
// runs it. InstallLookupListStatements puts the table's drop first, then the dialect's create
// statements, then the seed rows and the donor_lists registration. InstallLookupList relies on
// that position: it sends the first statement through TryExecute and the rest through Execute. The
// builders share no state and only return strings, so callers can also gather the statements into
// longer scripts.
std::vector<std::string> ServerCreate(const LookupList& list) {
  const std::string t = "[dbo].[" + list.table + "]";
  std::vector<std::string> out;
  // A donors table takes its key from FKDonorId, so there is no identity column. This branch
  // returns early: extraColumns, uniqueValue and furtherIndexes have no effect on this shape.
  if (list.shape == ListShape::Donors) {
    out.push_back("CREATE TABLE " + t + "([FKDonorId] [int] NOT NULL, [description] [ntext] NULL, [order] [int] NULL, "
                  "[visible] [bit] NOT NULL, CONSTRAINT [aaaaa" + list.table + "_PK] PRIMARY KEY CLUSTERED ([FKDonorId] Asc))");
    for (const auto& [column, value] : {std::pair<const char*, const char*>{"description", "('')"}, {"order", "((0))"},
                                        {"visible", "((0))"}})
      out.push_back("ALTER TABLE " + t + " ADD  DEFAULT " + value + " FOR [" + column + "]");
    return out;
  }
  // Gathers the extra columns of one place in list order. Each carries its own leading comma, so a
  // place without columns adds nothing and the statement stays valid.
  auto columns = [&](ColumnPlace place) {
    std::string text;
    for (const auto& c : list.extraColumns)
      if (c.place == place) text += ", [" + c.serverName + "] " + c.serverDefinition;
    return text;
  };
  out.push_back("CREATE TABLE " + t + "([id] [int] IDENTITY(1,1) NOT NULL, [value] [nvarchar](50) NOT NULL" +
                columns(ColumnPlace::AfterValue) + ", [description] [ntext] NULL" + columns(ColumnPlace::AfterDescription) +
                ", [order] [int] NULL, [default] [bit] NOT NULL, [visible] [bit] NOT NULL" +
                columns(ColumnPlace::AfterVisible) + ", CONSTRAINT [aaaaa" + list.table + "_PK] PRIMARY KEY CLUSTERED ([id] Asc))");
  // With false this covers the columns after value and after description, with true those after
  // visible. A column with an empty serverDefault gets no constraint.
  auto defaults = [&](bool behindVisible) {
    for (const auto& c : list.extraColumns)
      if ((c.place == ColumnPlace::AfterVisible) == behindVisible && !c.serverDefault.empty())
        out.push_back("ALTER TABLE " + t + " ADD  DEFAULT " + c.serverDefault + " FOR [" + c.serverName + "]");
  };
  for (const auto& [column, value] : {std::pair<const char*, const char*>{"value", "('')"}, {"description", "('')"},
                                      {"order", "((0))"}, {"default", "((0))"}, {"visible", "((0))"}}) {
    // The extra columns' defaults go in just before order's, even for columns that stand before
    // description in the table. For the membership levels the sequence is value, description,
    // FKProgram, Dues, Units, Duration, Start, order, default, visible. The std::string makes this
    // a comparison of text rather than of pointers.
    if (std::string(column) == "order") defaults(false);
    out.push_back("ALTER TABLE " + t + " ADD  DEFAULT " + value + " FOR [" + column + "]");
  }
  defaults(true);
  // With uniqueValue set, a second row with the same value is refused. The index name can repeat
  // from list to list because index names belong to their table.
  out.push_back(std::string("CREATE ") + (list.uniqueValue ? "UNIQUE " : "") + "NONCLUSTERED INDEX [idx_value] ON " + t +
                " ([value] ASC)");
  for (const auto& column : list.furtherIndexes)
    out.push_back("CREATE NONCLUSTERED INDEX [idx_" + column + "] ON " + t + " ([" + column + "] ASC)");
  return out;
}

std::vector<std::string> JetCreate(const LookupList& list) {
  // Both shapes use this text. The file's description refuses Null and falls back to empty text,
  // while the server's column allows Null.
  const std::string memo = "Description MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"";
  if (list.shape == ListShape::Donors)
    return {"CREATE TABLE " + list.table + " ([FKDonorId] INT NOT NULL, " + memo +
            ", [Order] INT DEFAULT 0, [Visible] YESNO, CONSTRAINT MultiConstraint PRIMARY KEY(FKDonorId) )"};
  auto columns = [&](ColumnPlace place) {
    std::string text;
    for (const auto& c : list.extraColumns)
      if (c.place == place) text += ", [" + c.jetName + "] " + c.jetDefinition;
    return text;
  };
  std::vector<std::string> out = {
      "CREATE TABLE " + list.table + " (Id IDENTITY(1,1), [Value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\"" +
          columns(ColumnPlace::AfterValue) + ", " + memo + columns(ColumnPlace::AfterDescription) +
          ", [Order] INT DEFAULT 0, [Default] YESNO, [Visible] YESNO" + columns(ColumnPlace::AfterVisible) +
          ", CONSTRAINT MultiConstraint PRIMARY KEY(Id) )",
      std::string("CREATE ") + (list.uniqueValue ? "UNIQUE " : "") + "INDEX idx_value ON " + list.table + " ([value])"};
  for (const auto& column : list.furtherIndexes)
    out.push_back("CREATE INDEX idx_" + column + " ON " + list.table + " ([" + column + "])");
  return out;
}

// Writes the INSERT for one row. The id is not named, so the table's identity numbers the rows in
// the order they are inserted.
std::string Seed(const LookupList& list, const LookupItem& item, bool server) {
  // This choice and the one in the values below must change together, or the order number would
  // land in the default flag.
  std::string columns = list.seedOrderFirst ? "[Value], [Order], [Default], [Visible]" : "[Value], [Default], [Order], [Visible]";
  // Extras pair with extraColumns by position, and a row with fewer extras leaves the remaining
  // columns to their defaults. As jetName is used on the server too, it has to name the server's
  // column as well; in the membership statuses the two spellings differ only in case.
  for (std::size_t i = 0; i < item.extras.size() && i < list.extraColumns.size(); ++i)
    columns += ", [" + list.extraColumns[i].jetName + "]";  // one seed form for both dialects
  std::string values = Text(item.value) + "," +
                       (list.seedOrderFirst ? Number(item.order) + "," + Bool(server, item.isDefault)
                                            : Bool(server, item.isDefault) + "," + Number(item.order)) +
                       "," + Bool(server, item.visible);
  for (const auto& extra : item.extras) values += "," + Number(extra);
  return "INSERT INTO " + list.table + " (" + columns + ") VALUES (" + values + ")";
}

}  // namespace

// The delete comes first and matches on table or key, so registering again replaces the earlier
// row, even if only one of the two still agrees.
std::vector<std::string> RegisterLookupListStatements(const ListRegistration& r, const Target& target) {
  const bool server = target.server;
  std::vector<std::string> out;
  // The new catalogue's row has five columns. The system and special flags, the default and empty
  // values, the update queries and the module id are not written here.
  if (target.catalogue == Catalogue::New) {
    out.push_back(std::string("DELETE ") + (server ? "" : "*") + " FROM donor_lists WHERE [tableName] = " + Text(r.table) +
                  " OR [key] = " + Text(r.key));
    out.push_back("INSERT INTO donor_lists ([key], [tableName], [display], [description], [readonly]) VALUES (" +
                  Text(r.key) + ", " + Text(r.table) + ", " + Text(r.displayName) + ", " + Text(r.description) + ", " +
                  Bool(server, r.readOnly) + ")");
    return out;
  }
  out.push_back(std::string("DELETE ") + (server ? "" : "*") + " FROM donor_lists WHERE [TableName] = " + Text(r.table) +
                " OR [Key]= " + Text(r.key));
  std::string insert = "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], "
                       "[ReadOnly], [Special], [DefaultValue], [EmptyValue]";
  // These values must keep the order of the column names above, from DisplayName to Special.
  // LockField comes before them and is written as Null.
  const std::string head = Text(r.displayName) + "," + Text(r.key) + "," + Text(r.description) + "," + Text(r.table) + "," +
                           Bool(server, r.system) + "," + Bool(server, r.readOnly) + "," + Bool(server, r.special);
  // The short form writes Null for both DefaultValue and EmptyValue, whatever the registration
  // holds, and names neither the update queries nor the module id.
  if (r.shortForm) {
    out.push_back(insert + ") VALUES (Null," + head + ", Null, Null)");
    return out;
  }
  // A missing default value becomes Null, while the empty value is written as a number in every
  // case.
  insert += ", [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES (Null," + head +
            (r.defaultValue ? "," + Number(*r.defaultValue) + "," : std::string(",Null,")) + Number(r.emptyValue) + "," +
            Text(r.updateQuery1) + "," + Text(r.updateQuery2) + "," + Text(r.moduleId) + ")";
  out.push_back(insert);
  return out;
}

std::vector<std::string> SeedStatements(const LookupList& list, const Target& target) {
  std::vector<std::string> out;
  for (const auto& item : list.seedRows) out.push_back(Seed(list, item, target.server));
  return out;
}

std::vector<std::string> InstallLookupListStatements(const LookupList& list, const Target& target) {
  std::vector<std::string> out = {"DROP TABLE " + list.table};
  for (auto& s : target.server ? ServerCreate(list) : JetCreate(list)) out.push_back(std::move(s));
  // A donors table gets no seed rows, even if the list carries some.
  if (list.shape == ListShape::Values)
    for (auto& s : SeedStatements(list, target)) out.push_back(std::move(s));
  if (list.registration)
    for (auto& s : RegisterLookupListStatements(*list.registration, target)) out.push_back(std::move(s));
  return out;
}

void InstallLookupList(const LookupList& list, const Target& target) {
  const auto statements = InstallLookupListStatements(list, target);
  // A new database has no such table to drop, so this statement alone goes through TryExecute.
  // There is always a first statement, because the drop is added unconditionally.
  target.TryExecute(statements.front());
  for (std::size_t i = 1; i < statements.size(); ++i) target.Execute(statements[i]);
}

// No separate handling of the first statement is needed here: a DELETE that matches no row is not
// an error.
void RegisterLookupList(const ListRegistration& registration, const Target& target) {
  target.ExecuteAll(RegisterLookupListStatements(registration, target));
}

}  // namespace benivo::schema
