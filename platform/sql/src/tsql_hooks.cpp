// The T-SQL statements that are not text for PostgreSQL: reads of SQL Server's system catalog
// (sysdatabases, sysprocesses, syscolumns, sysindexes, sys.*, INFORMATION_SCHEMA), administrative statements
// (CREATE/DROP DATABASE, USE) and system procedures become named provider hooks; exec of the
// database's own procedures becomes a call of its function.
#include <algorithm>
#include <array>

#include "jet_rewriter.h"
#include "lexer.h"
#include "tsql_rewriter.h"

namespace sql::detail {

namespace {

constexpr std::array<std::string_view, 12> kHooks = {
    "databases", "database_exists", "tables_without_primary_key", "connected_sessions",
    "connected_host_count", "connected_hosts", "other_sessions", "other_session_hosts", "catalog",
    "create_database", "drop_database", "use_database",
};

// Procedures the server itself provides, and the backup trio, which on PostgreSQL runs client-side.
constexpr std::array<std::string_view, 28> kSystemProcedures = {
    "sp_addlogin", "sp_addrolemember", "sp_adduser", "sp_attach_db", "sp_bv_backup", "sp_columns",
    "sp_configure", "sp_databases", "sp_detach_db", "sp_dboption", "sp_droplogin", "sp_dropuser",
    "sp_executesql", "sp_file_exists", "sp_folder_exists", "sp_grantdbaccess", "sp_help", "sp_helpdb",
    "sp_helpindex", "sp_helptext", "sp_lock", "sp_password", "sp_rename", "sp_spaceused", "sp_tables",
    "sp_who", "sp_who2", "xp_cmdshell",
};

struct Found {
  bool sysdatabases = false, sysprocesses = false, sysCatalog = false, primaryKey = false;
  bool ownSession = false;  // @@SPID: the reading session itself
};

// Which catalog names the statement reads, at any depth.
void Scan(const Nodes& v, Found& f) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Node& n = v[i];
    if (n.Is(Kind::Group)) {
      Scan(n.kids, f);
      continue;
    }
    if (!n.Is(Kind::Word) && !n.Is(Kind::Name)) continue;
    bool dotted = i + 1 < v.size() && v[i + 1].Is(Kind::Dot);
    if (TextIs(n, "SYSDATABASES")) f.sysdatabases = true;
    if (TextIs(n, "SYSPROCESSES")) f.sysprocesses = true;
    // sysobjects is a view of the support schema, read as any query; the other compatibility
    // views are catalog reads.
    if (TextIs(n, "SYSCOLUMNS") || TextIs(n, "SYSINDEXES")) f.sysCatalog = true;
    if (dotted && (TextIs(n, "SYS") || TextIs(n, "INFORMATION_SCHEMA"))) f.sysCatalog = true;
    if (TextIs(n, "IS_PRIMARY_KEY")) f.primaryKey = true;
    if (TextIs(n, "@@SPID")) f.ownSession = true;
  }
}

void Literals(const Nodes& v, std::vector<std::string>& out) {
  for (const Node& n : v) {
    if (n.Is(Kind::Group)) Literals(n.kids, out);
    if (n.Is(Kind::String) && !n.text.empty()) out.emplace_back(n.text);
  }
}

// count(…) among the select list, and whether it counts DISTINCT values.
bool Counts(const Nodes& s, bool& distinct) {
  for (std::size_t i = 0; i + 1 < s.size() && !s[i].IsWord("FROM"); ++i) {
    if (s[i].IsWord("COUNT") && s[i + 1].Is(Kind::Group)) {
      distinct = !s[i + 1].kids.empty() && s[i + 1].kids[0].IsWord("DISTINCT");
      return true;
    }
  }
  return false;
}

std::string ArgumentValue(const Nodes& arg) {
  if (arg.size() == 1 && (arg[0].Is(Kind::String) || arg[0].Is(Kind::Word) || arg[0].Is(Kind::Name) || arg[0].Is(Kind::Number))) {
    return arg[0].IsWord("NULL") ? std::string() : std::string(arg[0].text);
  }
  if (arg.size() == 2 && arg[0].IsOp("-") && arg[1].Is(Kind::Number)) return "-" + std::string(arg[1].text);
  return Render(arg);
}

struct Exec {
  Nodes name;                 // the procedure, possibly qualified
  std::vector<Nodes> values;  // each argument's value
  std::vector<std::string> names;  // @name of a named argument, or empty
};

bool ParseExec(const Nodes& s, Exec& out) {
  if (s.empty() || !(s[0].IsWord("EXEC") || s[0].IsWord("EXECUTE"))) return false;
  std::size_t i = 1;
  auto namePart = [&](std::size_t k) { return k < s.size() && IsNameNode(s[k]) && !s[k].text.starts_with("@"); };
  while (namePart(i)) {
    out.name.push_back(s[i++]);
    if (i < s.size() && s[i].Is(Kind::Dot) && namePart(i + 1)) {
      out.name.push_back(s[i++]);
    } else {
      break;
    }
  }
  if (out.name.empty()) {
    ThrowSyntax("Incorrect syntax near 'exec': a procedure name must follow in '" + Render(s) + "'.");
  }
  Nodes rest = Slice(s, i, s.size());
  if (rest.empty()) return true;
  for (Nodes& arg : Split(std::move(rest), Kind::Comma)) {
    std::string name;
    if (arg.size() >= 3 && arg[0].Is(Kind::Word) && arg[0].text.starts_with("@") && arg[1].IsOp("=")) {
      name = arg[0].text.substr(1);
      arg.erase(arg.begin(), arg.begin() + 2);
    }
    if (arg.empty()) ThrowSyntax("Incorrect syntax near ',' in '" + Render(s) + "'.");
    out.names.push_back(std::move(name));
    out.values.push_back(std::move(arg));
  }
  return true;
}

bool IsSystemProcedure(std::string_view name) {
  return std::binary_search(kSystemProcedures.begin(), kSystemProcedures.end(), Lower(name));
}

}  // namespace

bool TsqlHook(const Nodes& s, Step& out) {
  if (s.empty()) return false;
  Exec exec;
  if (ParseExec(s, exec)) {
    if (!IsSystemProcedure(exec.name.back().text)) return false;
    out.hook = Lower(exec.name.back().text);
    for (const Nodes& v : exec.values) out.arguments.push_back(ArgumentValue(v));
    return true;
  }
  if (s.size() >= 3 && (s[0].IsWord("CREATE") || s[0].IsWord("DROP")) && s[1].IsWord("DATABASE")) {
    if (s.size() != 3 || !IsNameNode(s[2])) ThrowSyntax("Incorrect syntax in '" + Render(s) + "': one database name must follow.");
    out.hook = s[0].IsWord("CREATE") ? "create_database" : "drop_database";
    out.arguments = {std::string(s[2].text)};
    return true;
  }
  if (s.size() == 2 && s[0].IsWord("USE") && IsNameNode(s[1])) {
    out.hook = "use_database";
    out.arguments = {std::string(s[1].text)};
    return true;
  }
  Found f;
  Scan(s, f);
  if (!(f.sysdatabases || f.sysprocesses || f.sysCatalog)) return false;
  bool distinct = false, counted = Counts(s, distinct);
  if (f.sysdatabases) {
    out.hook = counted ? "database_exists" : "databases";
  } else if (f.sysprocesses && f.ownSession) {
    // Sessions other than the reader's own (spid <> @@SPID): a second program of this computer
    // counts. Counting their distinct hosts is no shape the modules use.
    if (counted && distinct) {
      out.hook = "catalog";
      out.arguments = {Render(s)};
      return true;
    }
    out.hook = counted ? "other_sessions" : "other_session_hosts";
  } else if (f.sysprocesses) {
    out.hook = !counted ? "connected_hosts" : distinct ? "connected_host_count" : "connected_sessions";
  } else if (f.sysCatalog && f.primaryKey &&
             std::any_of(s.begin(), s.end(), [](const Node& n) { return n.IsWord("HAVING"); })) {
    // Only the grouped "tables having no primary key" question; other primary-key reads of
    // the catalog (one table's key indexes, say) are catalog reads of their own.
    out.hook = "tables_without_primary_key";
  } else {
    out.hook = "catalog";
    out.arguments = {Render(s)};
    return true;
  }
  Literals(s, out.arguments);
  return true;
}

bool RewriteExec(const Nodes& s, std::string& out) {
  Exec exec;
  if (!ParseExec(s, exec)) return false;
  std::vector<Nodes> args;
  for (std::size_t k = 0; k < exec.values.size(); ++k) {
    Nodes v = exec.values[k];
    // T-SQL takes a bare word as a text argument: exec p 5,Y,N.
    if (v.size() == 1 && v[0].Is(Kind::Word) && !v[0].IsWord("NULL") && !v[0].IsWord("DEFAULT") && !v[0].text.starts_with("@")) {
      v[0] = Node{Kind::String, v[0].text, {}, v[0].pos};
    }
    if (!exec.names[k].empty()) v.insert(v.begin(), MakeRaw(QuoteName(Lower(exec.names[k])) + " =>"));
    args.push_back(std::move(v));
  }
  out = "SELECT * FROM " + Render(exec.name) + "(" + Render(Join(args, Kind::Comma)) + ")";
  return true;
}

}  // namespace sql::detail

namespace sql {

std::span<const std::string_view> HookNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all(detail::kHooks.begin(), detail::kHooks.end());
    all.insert(all.end(), detail::kSystemProcedures.begin(), detail::kSystemProcedures.end());
    return all;
  }();
  return names;
}

}  // namespace sql
