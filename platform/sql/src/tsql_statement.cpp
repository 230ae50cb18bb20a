// Statement shapes T-SQL has and PostgreSQL writes otherwise: TOP n and SELECT … INTO (through the
// shared query rewrite), INSERT without INTO, UPDATE t SET … FROM a join and DELETE t FROM a join.
// Updates and deletes over joins match the target's rows by ctid, so that any join (outer ones
// included) keeps SQL Server's meaning; and the pipeline that sends hook statements aside.
#include <optional>

#include "jet_rewriter.h"
#include "lexer.h"
#include "tsql_rewriter.h"

namespace sql::detail {

namespace {

[[noreturn]] void Unsupported(const Nodes& s, const std::string& why) {
  ThrowSyntax(why + " in '" + Render(s) + "'.");
}

// SELECT … INTO #t becomes a temporary table.
Nodes RewriteTsqlQuery(Nodes q) {
  Nodes out = RewriteQuery(std::move(q), Target::PostgreSQL);
  if (out.size() > 2 && out[0].IsWord("CREATE") && out[1].IsWord("TABLE") && out[2].Is(Kind::Name) &&
      out[2].text.starts_with("#") && !out[2].text.starts_with("##")) {
    out.insert(out.begin() + 1, MakeWord("TEMPORARY"));
  }
  return out;
}

// The target's name nodes between `from` and `to` (a table, owner.table or an alias).
std::string_view TargetHandle(const Nodes& s, std::size_t from, std::size_t to) {
  bool name = to > from && (to - from) % 2 == 1;
  for (std::size_t k = from; name && k < to; ++k) name = (k - from) % 2 == 0 ? IsNameNode(s[k]) : s[k].Is(Kind::Dot);
  if (!name) Unsupported(s, "Incorrect syntax near the target table");
  return s[to - 1].text;
}

// SET a = x, t.b = y: PostgreSQL names the assigned columns without their table.
Nodes Assignments(const Nodes& s, Nodes set) {
  std::vector<Nodes> parts = Split(std::move(set), Kind::Comma);
  for (Nodes& p : parts) {
    std::size_t eq = 0;
    while (eq < p.size() && !p[eq].IsOp("=")) ++eq;
    // The target is a column, qualified or not (t.c, dbo.t.c), and a value follows.
    bool target = eq % 2 == 1 && eq + 1 < p.size();
    for (std::size_t k = 0; target && k < eq; ++k) target = k % 2 == 0 ? IsNameNode(p[k]) : p[k].Is(Kind::Dot);
    if (!target) Unsupported(s, "Incorrect syntax in the SET clause");
    p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(eq - 1));
  }
  return Join(parts, Kind::Comma);
}

// The join's condition: the target's row is the one the join found, and the WHERE holds.
std::string RowMatch(const TableRef& target, const Nodes& where) {
  std::string out = " WHERE \"__t\".ctid = " + QuoteName(Lower(target.Handle())) + ".ctid";
  if (!where.empty()) out += " AND (" + Render(Slice(where, 1, where.size())) + ")";
  return out;
}

// The table of the FROM list that is the statement's target: by alias, else by name.
TableRef* TargetIn(std::vector<TableRef>& refs, std::string_view handle) {
  for (TableRef& r : refs) {
    if (!r.alias.empty() && SameName(r.alias, handle)) return &r;
  }
  for (TableRef& r : refs) {
    if (r.alias.empty() && SameName(r.name, handle)) return &r;
  }
  return nullptr;
}

// A FROM list that is one chain of inner joins, its target left out: the other tables, and the
// join conditions with the WHERE's. PostgreSQL then updates or deletes the target's own rows
// with the others in its FROM (or USING) list, so a column of the target named without its table
// stays the target's, as on SQL Server, where a second instance of the target would make it
// ambiguous. A derived table may stand among the others. Nothing for any other shape (outer or
// cross joins, parenthesised joins, a list).
struct InnerJoinRest {
  std::string tables, where;
};

std::optional<InnerJoinRest> WithoutTarget(const Nodes& from, const Nodes& where, std::string_view handle) {
  struct Item {
    Nodes table, on;
  };
  std::vector<Item> items(1);
  bool inOn = false;
  for (std::size_t k = 0; k < from.size(); ++k) {
    const Node& n = from[k];
    if (n.Is(Kind::Comma) || (n.Is(Kind::Group) && !n.IsSubquery())) return std::nullopt;
    if (n.IsWord("LEFT") || n.IsWord("RIGHT") || n.IsWord("FULL") || n.IsWord("CROSS") || n.IsWord("OUTER") ||
        n.IsWord("APPLY"))
      return std::nullopt;
    if (n.IsWord("INNER") && k + 1 < from.size() && from[k + 1].IsWord("JOIN")) continue;
    if (n.IsWord("JOIN")) {
      items.emplace_back();
      inOn = false;
      continue;
    }
    if (n.IsWord("ON") && items.size() > 1 && !inOn) {
      inOn = true;
      continue;
    }
    (inOn ? items.back().on : items.back().table).push_back(n);
  }
  std::size_t target = items.size();
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (items[k].table.empty() || (k > 0 && items[k].on.empty())) return std::nullopt;
    std::vector<TableRef> refs;
    CollectTables(items[k].table, refs);
    if (refs.size() != 1) return std::nullopt;
    if (TargetIn(refs, handle)) {
      if (target != items.size()) return std::nullopt;  // named twice: which one is meant is unclear
      target = k;
    }
  }
  if (target == items.size() || items.size() < 2) return std::nullopt;
  InnerJoinRest rest;
  std::vector<std::string> conds;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!items[k].on.empty()) conds.push_back("(" + Render(items[k].on) + ")");
    if (k == target) continue;
    rest.tables += (rest.tables.empty() ? "" : ", ") + Render(items[k].table);
  }
  if (!where.empty()) conds.push_back("(" + Render(Slice(where, 1, where.size())) + ")");
  for (const auto& c : conds) rest.where += (rest.where.empty() ? " WHERE " : " AND ") + c;
  return rest;
}

// The target under its own name, with its alias when it has one.
std::string TargetName(const TableRef& ref) {
  return QuoteName(Lower(ref.name)) + (ref.alias.empty() ? "" : " AS " + QuoteName(Lower(ref.alias)));
}

std::string RewriteUpdate(const Nodes& s) {
  std::size_t set = FindWord(s, "SET", 1);
  if (set == s.size()) Unsupported(s, "Incorrect syntax in the UPDATE statement");
  std::size_t from = FindWord(s, "FROM", set), where = FindWord(s, "WHERE", set);
  Nodes target = Slice(s, 1, set);
  std::string_view handle = TargetHandle(s, 1, set);
  Nodes sets = Assignments(s, Slice(s, set + 1, std::min(from, where)));
  Nodes cond = Slice(s, where, s.size());
  if (from == s.size()) return "UPDATE " + Render(target) + " SET " + Render(sets) + (cond.empty() ? "" : " " + Render(cond));
  Nodes tables = Slice(s, from + 1, where);
  std::vector<TableRef> refs;
  CollectTables(tables, refs);
  TableRef* ref = TargetIn(refs, handle);
  if (!ref) {  // UPDATE t SET … FROM others WHERE …: PostgreSQL's own form
    return "UPDATE " + Render(target) + " SET " + Render(sets) + " FROM " + Render(tables) + (cond.empty() ? "" : " " + Render(cond));
  }
  if (ref->derived) Unsupported(s, "The target of an UPDATE cannot be a derived table");
  if (!HasJoin(tables)) return "UPDATE " + TargetName(*ref) + " SET " + Render(sets) + (cond.empty() ? "" : " " + Render(cond));
  if (auto rest = WithoutTarget(tables, cond, handle))
    return "UPDATE " + TargetName(*ref) + " SET " + Render(sets) + " FROM " + rest->tables + rest->where;
  return "UPDATE " + QuoteName(Lower(ref->name)) + " AS \"__t\" SET " + Render(sets) + " FROM " + Render(tables) + RowMatch(*ref, cond);
}

// DELETE [FROM] t [FROM the join] [WHERE …]
std::string RewriteDelete(const Nodes& s) {
  std::size_t i = 1;
  if (i < s.size() && s[i].IsWord("FROM")) ++i;
  std::size_t from = FindWord(s, "FROM", i), where = FindWord(s, "WHERE", i);
  std::size_t targetEnd = std::min(from, where);
  Nodes target = Slice(s, i, targetEnd);
  std::string_view handle = TargetHandle(s, i, targetEnd);
  Nodes cond = Slice(s, where, s.size());
  std::string tail = cond.empty() ? "" : " " + Render(cond);
  if (from >= where) return "DELETE FROM " + Render(target) + tail;
  Nodes tables = Slice(s, from + 1, where);
  std::vector<TableRef> refs;
  CollectTables(tables, refs);
  TableRef* ref = TargetIn(refs, handle);
  if (!ref) return "DELETE FROM " + Render(target) + " USING " + Render(tables) + tail;
  if (ref->derived) Unsupported(s, "The target of a DELETE cannot be a derived table");
  if (!HasJoin(tables)) return "DELETE FROM " + TargetName(*ref) + tail;
  if (auto rest = WithoutTarget(tables, cond, handle)) return "DELETE FROM " + TargetName(*ref) + " USING " + rest->tables + rest->where;
  return "DELETE FROM " + QuoteName(Lower(ref->name)) + " AS \"__t\" USING " + Render(tables) + RowMatch(*ref, cond);
}

std::string RewriteTsqlStatement(Nodes s) {
  // DROP PROCEDURE drops a stored query's view or a function (tsql.drop_object), not a view only.
  if (!(s.size() > 1 && s[0].IsWord("DROP"))) ProcedureAsView(s);
  RewriteTsqlExpressions(s);
  // Words of the first node, read before anything is inserted into `s` (which may move it).
  const bool select = s.front().IsWord("SELECT") || s.front().IsSubquery();
  const bool insert = s.front().IsWord("INSERT"), create = s.front().IsWord("CREATE");
  if (select) return Render(RewriteTsqlQuery(std::move(s)));
  // UPDATE STATISTICS t: the table's statistics made now (a temporary table gets none by itself).
  if (s.front().IsWord("UPDATE") && s.size() == 3 && s[1].IsWord("STATISTICS") && s[2].Is(Kind::Name))
    return "ANALYZE " + Render(Slice(s, 2, 3));
  if (s.front().IsWord("UPDATE")) return RewriteUpdate(s);
  if (s.front().IsWord("DELETE")) return RewriteDelete(s);
  std::string out;
  if (RewriteExec(s, out)) return out;
  std::vector<std::string> ddl;
  if (RewriteTsqlDefinition(s, ddl)) return ddl.front();
  if (insert && s.size() > 1 && !s[1].IsWord("INTO")) s.insert(s.begin() + 1, MakeWord("INTO"));
  std::size_t selectAt = FindWord(s, "SELECT");
  if (selectAt < s.size() && (insert || create)) {
    Nodes head = Slice(s, 0, selectAt);
    Nodes query = RewriteTsqlQuery(Slice(s, selectAt, s.size()));
    head.insert(head.end(), query.begin(), query.end());
    return Render(head);
  }
  return Render(s);
}

// IF [NOT] EXISTS (query) statement: takes the test off `s` and answers it as a query that
// gives a row when the statement is to run. Blocks and ELSE are not taken.
std::string TakeCondition(Nodes& s) {
  std::size_t i = 1;
  const bool negated = i < s.size() && s[i].IsWord("NOT");
  if (negated) ++i;
  if (i + 2 >= s.size() || !s[i].IsWord("EXISTS") || !s[i + 1].IsSubquery())
    Unsupported(s, "Incorrect syntax near 'IF': only IF [NOT] EXISTS (query) statement is taken");
  if (s[i + 2].IsWord("BEGIN") || FindWord(s, "ELSE", i + 2) < s.size())
    Unsupported(s, "Incorrect syntax near 'IF': a block or ELSE is not taken");
  Step probe;
  if (TsqlHook(s[i + 1].kids, probe)) Unsupported(s, "The test of an IF reads what only the provider answers");
  std::string query = RewriteTsqlStatement(s[i + 1].kids);
  s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(i + 2));
  return "SELECT 1 WHERE " + std::string(negated ? "NOT " : "") + "EXISTS (" + query + ")";
}

}  // namespace

std::vector<Step> TsqlToPostgres(std::string_view text) {
  SetErrorSource(Dialect::TSql);
  TranslationScope scope;
  Nodes nodes = Lex(text, Dialect::TSql);
  std::vector<Step> out;
  for (Nodes& statement : Split(std::move(nodes), Kind::Semicolon)) {
    if (statement.empty()) continue;
    Step step;
    CurrentStatement() = {};
    if (statement.front().IsWord("IF")) step.condition = TakeCondition(statement);
    if (!TsqlHook(statement, step)) {
      if (statement.front().IsWord("SELECT")) step.columns = InferTsqlBitColumns(statement);
      step.sql = RewriteTsqlStatement(std::move(statement));
      step.into = std::move(CurrentStatement().into);
      step.query = std::move(CurrentStatement().query);
      step.plain = std::move(CurrentStatement().plain);
    }
    out.push_back(std::move(step));
  }
  return out;
}

}  // namespace sql::detail
