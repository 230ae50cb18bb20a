// The provider hooks of the T-SQL translator answered from PostgreSQL's catalogs: the server's
// databases, the sessions connected (program and host travel in application_name),
// CREATE/DROP DATABASE, USE, and the system procedures the modules call. Sessions are counted
// per connection (pid), so the reader can leave out only itself. Values from the
// statement reach the server only as parameters; names in DDL only as quoted identifiers.
#include <libpq-fe.h>

#include <algorithm>
#include <filesystem>

#include "com/strings.h"
#include "pg_engine.h"

namespace ado::detail {

using com::Variant;

namespace {

constexpr const char* kSource = "Microsoft OLE DB Provider for SQL Server";

[[noreturn]] void Unsupported(const std::string& what) {
  throw com::ComError(DB_E_ERRORSINCOMMAND, kSource,
                      "The statement is not supported by this provider: " + what);
}

// A parameter list "$1, $2, …" of `n` values starting at `first`.
std::string Marks(std::size_t first, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? ", $" : "$") + std::to_string(first + i);
  return out;
}

// Program and host of a session, split from application_name ("benivo@OFFICE-PC").
constexpr const char* kProgram = "lower(btrim(substring(application_name from '^(.*)@[^@]*$')))";
constexpr const char* kHost = "substring(application_name from '@([^@]*)$')";

// One row of one column: the answer of a hook that SQL Server gives as a single value.
void OneValue(const char* name, Variant value, ResultSet* rows) {
  if (!rows) return;
  *rows = ResultSet{};
  ColumnInfo c;
  c.name = name;
  c.type = value.IsBool() ? adBoolean : adInteger;
  c.typed = true;
  rows->columns.push_back(c);
  rows->cells.push_back(std::move(value));
  rows->rows = 1;
}

// The text literals of a statement, in order ('…' with doubled quotes; N'…' too).
std::vector<std::string> Literals(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\'') continue;
    std::string v;
    for (++i; i < s.size(); ++i) {
      if (s[i] == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') { v += '\''; ++i; continue; }
        break;
      }
      v += s[i];
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace

void PgEngine::RunHook(const std::string& hook, const std::vector<std::string>& args, ResultSet* rows) {
  auto query = [&](const std::string& sql, const std::vector<Variant>& params) {
    ResultSet out;
    Run(sql, params, &out);
    if (rows) *rows = std::move(out);
  };
  std::vector<Variant> params;
  for (const auto& a : args) params.emplace_back(a);
  auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };

  if (hook == "databases") {
    std::string sql = "SELECT datname::text AS name FROM pg_database WHERE NOT datistemplate AND datname <> 'postgres'";
    if (!args.empty()) sql += " AND lower(datname) NOT IN (SELECT lower(x) FROM unnest(ARRAY[" + Marks(1, args.size()) + "]::text[]) AS x)";
    query(sql + " ORDER BY datname", params);
  } else if (hook == "database_exists") {
    query("SELECT count(*)::integer FROM pg_database WHERE datname = lower($1)", {Variant(arg(0))});
  } else if (hook == "tables_without_primary_key") {
    // That read names no table; one that does asks something else of the indexes.
    if (!args.empty()) Unsupported("a read of the indexes of '" + arg(0) + "'");
    query("SELECT c.relname::text AS name FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE c.relkind = 'r' AND n.nspname IN ('dbo', 'public') AND NOT EXISTS (SELECT 1 FROM pg_constraint k "
          "WHERE k.conrelid = c.oid AND k.contype = 'p') ORDER BY c.relname",
          {});
  } else if (hook == "connected_sessions") {
    query(std::string("SELECT count(*)::integer FROM pg_stat_activity WHERE datname = lower($1) AND lower(") + kHost +
              ") = lower($2) AND " + kProgram + " = lower(btrim($3))",
          {Variant(arg(0)), Variant(arg(1)), Variant(arg(2))});
  } else if (hook == "connected_host_count") {
    query(std::string("SELECT count(DISTINCT lower(") + kHost + "))::integer FROM pg_stat_activity WHERE datname = "
              "lower($1) AND " + kHost + " <> '' AND " + kProgram + " = lower(btrim($2))",
          {Variant(arg(0)), Variant(arg(1))});
  } else if (hook == "connected_hosts") {
    query(std::string("SELECT DISTINCT ") + kHost + " AS hostname FROM pg_stat_activity WHERE datname = lower($1) "
              "AND " + kHost + " <> '' AND lower(" + kHost + ") <> lower($2) AND " + kProgram + " = lower(btrim($3))",
          {Variant(arg(0)), Variant(arg(1)), Variant(arg(2))});
  } else if (hook == "other_sessions") {
    query(std::string("SELECT count(*)::integer FROM pg_stat_activity WHERE datname = lower($1) AND pid <> "
                      "pg_backend_pid() AND ") + kProgram + " = lower(btrim($2))",
          {Variant(arg(0)), Variant(arg(1))});
  } else if (hook == "other_session_hosts") {
    query(std::string("SELECT DISTINCT ") + kHost + " AS hostname FROM pg_stat_activity WHERE datname = lower($1) "
              "AND pid <> pg_backend_pid() AND " + kHost + " <> '' AND " + kProgram + " = lower(btrim($2))",
          {Variant(arg(0)), Variant(arg(1))});
  } else if (hook == "create_database" || hook == "drop_database") {
    if (level_ > 0) Unsupported(hook + " inside a transaction");
    if (hook == "drop_database") {
      Run("DROP DATABASE " + PgQuoteName(arg(0)), {}, nullptr);
    } else {
      // A new database compares and sorts its texts under the ICU root collation where the
      // server has ICU (15 and later): lower() folds every letter and a marked letter sorts with
      // its bare one, whatever locale the cluster was made with (the C locale folds ASCII alone
      // and sorts by byte). Elsewhere it takes the cluster's.
      ResultSet icu;
      Run("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu' AND current_setting('server_version_num')::integer >= "
          "150000",
          {}, &icu);
      Run("CREATE DATABASE " + PgQuoteName(arg(0)) +
              (icu.rows > 0 ? " TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'und'" : ""),
          {}, nullptr);
    }
  } else if (hook == "use_database") {
    PgConnectOptions o = options_;
    std::string database = ServerDatabaseName(arg(0));
    for (auto& [k, v] : o.keywords)
      if (k == "dbname") v = database;
    if (std::none_of(o.keywords.begin(), o.keywords.end(), [](const auto& kv) { return kv.first == "dbname"; }))
      o.keywords.emplace_back("dbname", database);
    o.database = database;
    PgEngine next(std::move(o));
    std::swap(conn_, next.conn_);
    std::swap(options_, next.options_);
    std::swap(prepared_, next.prepared_);
    std::swap(guardPrepared_, next.guardPrepared_);  // the new session holds no guard statements yet
    ForgetDeclarations();
    level_ = 0;
    guardDepth_ = 0;
    doomed_.reset();
    timeoutMs_ = -1;
  } else if (hook == "sp_file_exists" || hook == "sp_folder_exists") {
    std::error_code ec;
    std::filesystem::path p = NormalisePath(arg(0));
    bool yes = hook == "sp_file_exists" ? std::filesystem::is_regular_file(p, ec) : std::filesystem::is_directory(p, ec);
    OneValue(hook == "sp_file_exists" ? "file_exists" : "folder_exists", Variant(yes), rows);
  } else if (hook == "sp_bv_backup") {
    PgBackup(options_, arg(1).empty() ? options_.database : ServerDatabaseName(arg(1)), NormalisePath(arg(0)));
  } else if (hook == "sp_rename") {
    std::string object = arg(0), name = arg(1);
    auto dot = object.rfind('.');
    if (com::EqualsNoCase(arg(2), "COLUMN") && dot != std::string::npos)
      Run("ALTER TABLE " + PgQuoteName(object.substr(0, dot)) + " RENAME COLUMN " + PgQuoteName(object.substr(dot + 1)) +
              " TO " + PgQuoteName(name), {}, nullptr);
    else
      Run("ALTER TABLE " + PgQuoteName(dot == std::string::npos ? object : object.substr(dot + 1)) + " RENAME TO " +
              PgQuoteName(name), {}, nullptr);
    // The recorded declarations follow the new names.
    if (com::EqualsNoCase(arg(2), "COLUMN") && dot != std::string::npos) {
      Run("UPDATE tsql.declared_columns SET column_name = lower(?) WHERE table_name = lower(?) AND column_name = lower(?)",
          std::vector<Variant>{Variant(name), Variant(object.substr(0, dot)), Variant(object.substr(dot + 1))}, nullptr);
      SyncBitValues(com::AsciiLower(object.substr(0, dot)), FailContext::Statement);
    } else
      Run("UPDATE tsql.declared_columns SET table_name = lower(?) WHERE table_name = lower(?)",
          std::vector<Variant>{Variant(name), Variant(dot == std::string::npos ? object : object.substr(dot + 1))}, nullptr);
    ForgetDeclarations();
  } else if (hook == "catalog") {
    Catalog(arg(0), rows);
  } else {
    Unsupported(hook);
  }
}

}  // namespace ado::detail

namespace ado::detail {

// Reads of SQL Server's catalog that the modules make, answered by shape from PostgreSQL's.
void PgEngine::Catalog(const std::string& statement, ResultSet* rows) {
  auto literals = Literals(statement);
  auto query = [&](const std::string& sql, std::vector<Variant> params) {
    ResultSet out;
    Run(sql, params, &out);
    if (rows) *rows = std::move(out);
  };
  // A table's primary key columns, in key order.
  if (MentionsNoCase(statement, "KEY_COLUMN_USAGE") && MentionsNoCase(statement, "IsPrimaryKey") && literals.size() >= 2) {
    query("SELECT k.conname::text AS constraint_name, a.attname::text AS column_name FROM pg_constraint k "
          "CROSS JOIN LATERAL unnest(k.conkey) WITH ORDINALITY AS u(attnum, position) "
          "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.attnum "
          "WHERE k.contype = 'p' AND k.conrelid = to_regclass(quote_ident(lower($1))) ORDER BY u.position",
          {Variant(literals.back())});
    return;
  }
  // A table's identity column (sys.identity_columns of OBJECT_ID('table')): its name, or no row.
  if (MentionsNoCase(statement, "identity_columns") && !literals.empty()) {
    query("SELECT a.attname::text AS name FROM pg_attribute a WHERE a.attrelid = to_regclass(quote_ident(lower($1))) "
          "AND a.attidentity <> '' AND NOT a.attisdropped ORDER BY a.attnum",
          {Variant(literals.back())});
    return;
  }
  // The indexes of a table by sys.indexes: its primary key's name (DropPrimaryKey), or the other
  // indexes, those holding a column when one is named (DropTableIndexes); names as the statement
  // gave them (without the table the storage name adds), so that DROP INDEX [name] ON [table]
  // and DROP CONSTRAINT [name] find them. The prefix indexes the provider keeps beside text
  // indexes, and the indexes of unique constraints, are none of the schema's.
  if (MentionsNoCase(statement, "sys.indexes") && MentionsNoCase(statement, "is_primary_key") && !literals.empty()) {
    if (!MentionsNoCase(statement, "index_columns")) {
      query("SELECT k.conname::text AS name FROM pg_constraint k WHERE k.contype = 'p' "
            "AND k.conrelid = to_regclass(quote_ident(lower($1))) ORDER BY 1",
            {Variant(literals[0])});
      return;
    }
    query("SELECT CASE WHEN i.relname LIKE t.relname || '.%' THEN substr(i.relname, length(t.relname) + 2) "
          "ELSE i.relname END::text AS name FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
          "JOIN pg_class t ON t.oid = x.indrelid "
          "WHERE x.indrelid = to_regclass(quote_ident(lower($1))) AND NOT x.indisprimary "
          "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = x.indexrelid) "
          "AND x.indexprs IS NULL "
          "AND ($2 = '' OR EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = x.indrelid "
          "AND a.attnum = ANY (x.indkey) AND a.attname = lower($2))) ORDER BY 1",
          {Variant(literals[0]), Variant(literals.size() > 1 ? literals[1] : std::string())});
    return;
  }
  // PostgreSQL's defaults are no named constraints: there is nothing to drop before a column.
  if (MentionsNoCase(statement, "default_constraints")) {
    if (rows) {
      *rows = ResultSet{};
      ColumnInfo c;
      c.name = MentionsNoCase(statement, "as ColumnName") ? "columnname" : "name";
      c.type = adVarWChar;
      c.typed = true;
      rows->columns.push_back(c);
    }
    return;
  }
  Unsupported("a read of the system catalog this provider does not know");
}

}  // namespace ado::detail
