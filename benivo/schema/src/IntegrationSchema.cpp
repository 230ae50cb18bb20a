// The online fundraising service's tables, made anew in either dialect. The code lists open
// with the standard value columns; the participants, members and contacts are keyed by what
// makes a row unique, their `id` a plain counter.
#include "schema/IntegrationSchema.h"

#include <utility>

#include "schema/KeyedTable.h"
#include "schema/Literals.h"
#include "schema/LookupLists.h"

namespace benivo::schema {

namespace {

// Describes five tables as data and turns the descriptions into SQL for the server or the file
// engine. Shapes holds the columns, keys, defaults and indexes; TableStatements writes one table's
// statements from them. IntegrationTables pairs each table with its statements and appends the
// catalogue registration for the events and the teams. IntegrationSchemaStatements puts a DROP
// before each table, and InstallIntegrationSchema runs the result, so an install discards the rows
// these tables held.
const char* const kJetText50 = "TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\"";

// One column in both dialects: the server's name and declaration, the file's name and its
// declaration with the inline default.
struct Column {
  const char* server;
  const char* serverType;
  const char* jet;
  const char* jetType;
};

// Carries both dialects side by side. Server defaults stand apart from the columns because they
// become ALTER TABLE statements of their own, while the file's defaults are part of jetType. Names
// in the keys, defaults and indexes must repeat a column name of the same dialect.
struct TableShape {
  const char* table;
  std::vector<Column> columns;
  std::vector<const char*> key;                              // server names, in key order
  std::vector<const char*> jetKey;                           // the file's names
  std::vector<std::pair<const char*, const char*>> defaults;  // server: column, default
  std::vector<std::pair<const char*, const char*>> indexes;   // server: name, column
  // Separate from the server's indexes because the names can differ: the events' index on
  // eventSource is idx_source on the server and idx_eventsource in a file.
  std::vector<std::pair<const char*, const char*>> jetIndexes;
};

// The value columns every code list opens with.
std::vector<Column> CodeListColumns() {
  // "order" and "default" are reserved words in SQL, so these names work only because
  // TableStatements passes each one through Bracket.
  return {{"id", "[int] IDENTITY(1,1) NOT NULL", "Id", "IDENTITY(1,1)"},
          {"value", "[nvarchar](50) NOT NULL", "Value", kJetText50},
          {"description", "[ntext] NULL", "Description", "MEMO WITH COMPRESSION NOT NULL DEFAULT \"\""},
          {"order", "[int] NULL", "Order", "INT DEFAULT 0"},
          {"default", "[bit] NOT NULL", "Default", "YESNO"},
          {"visible", "[bit] NOT NULL", "Visible", "YESNO"}};
}

// The order is relied on: IntegrationTables attaches the registrations to positions 0 and 2, the
// events and the teams.
std::vector<TableShape> Shapes() {
  // Events and teams each start from their own copy of the common columns, so what is appended to
  // one does not reach the other.
  auto events = CodeListColumns();
  events.push_back({"eventSource", "[nvarchar](50) NULL", "eventSource", kJetText50});
  events.push_back({"eventId", "[nvarchar](50) NULL", "eventId", kJetText50});
  events.push_back({"linkedEventId", "[int] NULL", "linkedEventId", "INT DEFAULT 0"});
  auto teams = CodeListColumns();
  teams.push_back({"teamSource", "[nvarchar](50) NULL", "teamSource", kJetText50});
  teams.push_back({"teamId", "[nvarchar](50) NULL", "teamId", kJetText50});
  teams.push_back({"sourceEventId", "[int] NULL", "sourceEventId", "INT DEFAULT 0"});
  // The server defaults that go with CodeListColumns. The id has none, being an identity column.
  const std::vector<std::pair<const char*, const char*>> listDefaults = {
      {"value", "('')"}, {"description", "('')"}, {"order", "((0))"}, {"default", "((0))"}, {"visible", "((0))"}};
  // Takes the first list by value and extends that copy, which leaves listDefaults unchanged for
  // its second use with the teams.
  auto with = [](std::vector<std::pair<const char*, const char*>> d, std::vector<std::pair<const char*, const char*>> more) {
    d.insert(d.end(), more.begin(), more.end());
    return d;
  };
  // The composite keys set what may repeat. A donor can be registered once per event and belong
  // once to a team, while a contact of one source may be linked to several donors, though not
  // twice to the same one. The identity column in those tables is not part of the key, so it does
  // not prevent such duplicates by itself.
  return {
      {"varedidadid_events",
       events,
       {"id"},
       {"Id"},
       with(listDefaults, {{"eventSource", "('')"}, {"eventId", "('')"}, {"linkedEventId", "((0))"}}),
       {{"idx_value", "value"}, {"idx_source", "eventSource"}, {"idx_eventid", "eventId"}},
       {{"idx_value", "value"}, {"idx_eventsource", "eventSource"}, {"idx_eventid", "eventId"}}},
      {"varedidadid_events_participants",
       {{"id", "[int] IDENTITY(1,1) NOT NULL", "Id", "IDENTITY(1,1)"},
        {"FKEventId", "[int] NOT NULL", "FKEventId", "INT NOT NULL DEFAULT 0"},
        {"FKDonorId", "[int] NOT NULL", "FKDonorId", "INT NOT NULL DEFAULT 0"},
        {"RegistrationId", "[nvarchar](50) NOT NULL", "RegistrationId", kJetText50},
        {"RegistrationDate", "[datetime] NULL", "RegistrationDate", "DATETIME NULL"},
        {"RegistrationAmount", "[money] NOT NULL", "RegistrationAmount", "CURRENCY NOT NULL DEFAULT 0"},
        {"RegistrationPaidFor", "[nvarchar](50) NOT NULL", "RegistrationPaidFor", kJetText50},
        {"RegistrationPaidForDonorId", "[int] NOT NULL", "RegistrationPaidForDonorId", "INT NOT NULL DEFAULT 0"},
        {"RegistrationPaidBy", "[nvarchar](50) NOT NULL", "RegistrationPaidBy", kJetText50},
        {"RegistrationPaidByDonorId", "[int] NOT NULL", "RegistrationPaidByDonorId", "INT NOT NULL DEFAULT 0"},
        {"eventSource", "[nvarchar](50) NULL", "eventSource", kJetText50},
        {"IsFundraiser", "[bit] NOT NULL", "IsFundraiser", "YESNO"}},
       {"FKEventId", "FKDonorId"},
       {"FKEventId", "FKDonorId"},
       {{"RegistrationId", "('')"},
        {"RegistrationPaidFor", "('')"},
        {"RegistrationPaidBy", "('')"},
        {"RegistrationAmount", "((0))"},
        {"RegistrationPaidForDonorId", "((0))"},
        {"RegistrationPaidByDonorId", "((0))"},
        {"eventSource", "('')"},
        {"IsFundraiser", "((0))"}},
       {{"idx_eventid", "FKEventId"}, {"idx_donorid", "FKDonorId"}, {"idx_eventsource", "eventSource"},
        {"idx_isfundraiser", "IsFundraiser"}},
       {{"idx_eventid", "FKEventId"}, {"idx_donorid", "FKDonorId"}, {"idx_eventsource", "eventSource"},
        {"idx_isfundraiser", "IsFundraiser"}}},
      {"varedidadid_teams",
       teams,
       {"id"},
       {"Id"},
       with(listDefaults, {{"teamSource", "('')"}, {"teamId", "('')"}, {"sourceEventId", "((0))"}}),
       {{"idx_value", "value"}, {"idx_source", "teamSource"}, {"idx_teamid", "teamId"}, {"idx_sourceeventid", "sourceEventId"}},
       {{"idx_value", "value"}, {"idx_source", "teamSource"}, {"idx_teamid", "teamId"}, {"idx_sourceeventid", "sourceEventId"}}},
      {"varedidadid_teams_members",
       {{"id", "[int] IDENTITY(1,1) NOT NULL", "Id", "IDENTITY(1,1)"},
        {"FKTeamId", "[int] NOT NULL", "FKTeamId", "INT DEFAULT 0"},
        {"FKDonorId", "[int] NOT NULL", "FKDonorId", "INT DEFAULT 0"},
        {"IsCaptain", "[bit] NOT NULL", "IsCaptain", "YESNO"},
        {"RegistrationId", "[nvarchar](50) NOT NULL", "RegistrationId", kJetText50},
        {"teamSource", "[nvarchar](50) NULL", "teamSource", kJetText50}},
       {"FKTeamId", "FKDonorId"},
       {"FKTeamId", "FKDonorId"},
       {{"RegistrationId", "('')"}, {"IsCaptain", "((0))"}, {"teamSource", "('')"}},
       {{"idx_teamid", "FKTeamId"}, {"idx_donorid", "FKDonorId"}, {"idx_teamsource", "teamSource"}},
       {{"idx_teamid", "FKTeamId"}, {"idx_donorid", "FKDonorId"}, {"idx_teamsource", "teamSource"}}},
      {"varedidadid_contacts",
       {{"id", "[int] IDENTITY(1,1) NOT NULL", "Id", "IDENTITY(1,1)"},
        {"VaredIdadidContactId", "[nvarchar](50) NOT NULL", "VaredIdadidContactId", "TEXT(50) WITH COMPRESSION NOT NULL"},
        {"FKDonorId", "[int] NOT NULL", "FKDonorId", "INT"},
        {"ContactSource", "[nvarchar](50) NOT NULL", "ContactSource", "TEXT(50) WITH COMPRESSION NOT NULL"}},
       {"ContactSource", "VaredIdadidContactId", "FKDonorId"},
       {"ContactSource", "VaredIdadidContactId", "FKDonorId"},
       {},
       {{"idx_fkdonorid", "FKDonorId"}, {"idx_contactsource", "ContactSource"},
        {"idx_frontstreamcontactid", "VaredIdadidContactId"}},
       {{"idx_fkdonorid", "FKDonorId"}, {"idx_contactsource", "ContactSource"},
        {"idx_frontstreamcontactid", "VaredIdadidContactId"}}},
  };
}

// Quotes a name for SQL. A closing bracket inside it is doubled so that it does not end the name
// early: a]b becomes [a]]b].
std::string Bracket(const std::string& name) {
  std::string out = "[";
  for (char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
  return out + "]";
}

// Returns the CREATE TABLE first, since the default and index statements after it alter a table
// that has to exist. The DROP is not included; IntegrationSchemaStatements adds it.
std::vector<std::string> TableStatements(const TableShape& t, bool server) {
  std::vector<std::string> out;
  std::string create, key;
  for (const auto& c : t.columns)
    create += (create.empty() ? "" : ", ") + (server ? Bracket(c.server) + " " + c.serverType : Bracket(c.jet) + " " + c.jetType);
  // The order of the key names is the order of the key's columns, so a lookup by event or by team
  // can use the leading part of the index. The server's form also states the direction.
  for (const char* k : server ? t.key : t.jetKey) key += (key.empty() ? "" : ", ") + Bracket(k) + (server ? " ASC" : "");
  if (server) {
    // The constraint name contains the table name, as in [aaaaavaredidadid_teams_PK], because SQL
    // Server wants constraint names unique within a schema.
    out.push_back("CREATE TABLE [dbo]." + Bracket(t.table) + "(" + create + ", CONSTRAINT " +
                  Bracket(std::string("aaaaa") + t.table + "_PK") + " PRIMARY KEY CLUSTERED (" + key + "))");
    // No constraint name is given, so the server generates one for each default. A table with an
    // empty list, such as the contacts, gets no such statements.
    for (const auto& [column, value] : t.defaults)
      out.push_back("ALTER TABLE [dbo]." + Bracket(t.table) + " ADD DEFAULT " + value + " FOR " + Bracket(column));
    for (const auto& [name, column] : t.indexes)
      out.push_back("CREATE NONCLUSTERED INDEX " + Bracket(name) + " ON [dbo]." + Bracket(t.table) + " (" + Bracket(column) +
                    " ASC)");
  } else {
    // The file's defaults are already inside the column declarations, so only the indexes follow
    // the table.
    out.push_back("CREATE TABLE " + std::string(t.table) + " (" + create + ", CONSTRAINT MultiConstraint PRIMARY KEY (" + key +
                  "))");
    for (const auto& [name, column] : t.jetIndexes)
      out.push_back("CREATE INDEX " + Bracket(name) + " ON " + t.table + " (" + Bracket(column) + ")");
  }
  return out;
}

// The list registration of the events and the teams. An upgraded catalogue: the old rows by
// table or key deleted, then the thirteen columns of the new one (special, not read-only); a new
// catalogue, through the lookup-list installer in its five columns, read-only: it has no
// "special" flag, and the lists are filled from the service, not edited as code lists.
std::vector<std::string> Registration(const Target& target, const std::string& table, const std::string& key,
                                      const std::string& display, const std::string& description) {
  if (target.catalogue == Catalogue::New) {
    // Fields not set here keep the initial values of ListRegistration.
    ListRegistration r;
    r.displayName = display;
    r.key = key;
    r.description = description;
    r.table = table;
    r.readOnly = true;
    return RegisterLookupListStatements(r, target);
  }
  const bool server = target.server;
  // Deleting by table or by key before the insert means a repeated install leaves one row for the
  // list, even if an older row shares just one of the two. Access uses the DELETE * form. The
  // values match the column list by position: after the table name come System true, ReadOnly
  // false, Special true, a null default, 1 as the empty value, and empty strings for both queries
  // and the module.
  return {std::string(server ? "DELETE FROM" : "DELETE * FROM") + " donor_lists WHERE [TableName] = " + Text(table) +
              " OR [Key] = " + Text(key),
          "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], [ReadOnly], "
          "[Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES (Null, " +
              Text(display) + ", " + Text(key) + ", " + Text(description) + ", " + Text(table) + ", " + Bool(server, true) +
              ", " + Bool(server, false) + ", " + Bool(server, true) + ", Null, " + Number(1) + ", " + Text("") + ", " +
              Text("") + ", " + Text("") + ")"};
}

}  // namespace

// Gives each table's name with the statements that create it and, for two of them, register it.
// The names are kept separately so that the caller can write the DROP.
std::vector<IntegrationTable> IntegrationTables(const Target& target) {
  std::vector<IntegrationTable> out;
  for (const auto& shape : Shapes()) out.push_back({shape.table, TableStatements(shape, target.server)});
  auto add = [](std::vector<std::string>& to, std::vector<std::string> more) { to.insert(to.end(), more.begin(), more.end()); };
  // Indexes 0 and 2 refer to the order in Shapes; moving a table there without changing these
  // would attach a registration to the wrong table. Participants, members and contacts are not
  // code lists and get none.
  add(out[0].statements, Registration(target, "varedidadid_events", "frontstreamevent", "Fundraising Events",
                                      "Events from VaredIdadid products"));
  add(out[2].statements, Registration(target, "varedidadid_teams", "frontstreamteam", "Fundraising Teams",
                                      "Teams from VaredIdadid products"));
  return out;
}

std::vector<std::string> IntegrationSchemaStatements(const Target& target) {
  std::vector<std::string> out;
  for (auto& table : IntegrationTables(target)) {
    // Drop, create and register one table before going on to the next. No foreign keys are
    // declared among the five, so none of the drops is held up by another of these tables.
    out.push_back("DROP TABLE " + table.table);
    for (auto& statement : table.statements) out.push_back(std::move(statement));
  }
  return out;
}

// RunStatements lets the drops go through TryExecute and sends everything else through Execute.
void InstallIntegrationSchema(const Target& target) { RunStatements(target, IntegrationSchemaStatements(target)); }

}  // namespace benivo::schema
