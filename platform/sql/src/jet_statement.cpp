// Statement shapes Jet has and SQLite writes otherwise: TOP n [PERCENT], SELECT … INTO,
// DISTINCTROW, TRANSFORM … PIVOT, UPDATE over a join, DELETE t.* FROM a join. Updates and
// deletes over joins are turned into statements on the one target table, matched by rowid.
#include "jet_rewriter.h"
#include "lexer.h"

namespace sql::detail {

namespace {

[[noreturn]] void Unsupported(const Nodes& statement, const std::string& why) {
  ThrowSyntax(why + " in query expression '" + Render(statement) + "'.");
}

bool JoinWord(const Node& n) { return n.IsWord("JOIN"); }

}  // namespace

// The tables of `nodes` (a FROM list or a join, parentheses included), in order.
void CollectTables(std::span<Node> nodes, std::vector<TableRef>& out) {
  bool expect = true;  // at a place where a table may stand
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Node& n = nodes[i];
    if (JoinWord(n) || n.Is(Kind::Comma)) {
      expect = true;
      continue;
    }
    if (!expect) continue;
    if (n.Is(Kind::Group) && !n.IsSubquery()) {
      CollectTables(n.kids, out);
      expect = false;
      continue;
    }
    TableRef ref;
    if (n.Is(Kind::Group)) {
      ref.derived = &n;
    } else if (IsNameNode(n)) {
      ref.name = n.text;
      while (i + 2 < nodes.size() && nodes[i + 1].Is(Kind::Dot) && IsNameNode(nodes[i + 2])) {
        i += 2;  // owner.table
        ref.name = nodes[i].text;
      }
    } else {
      continue;
    }
    std::size_t a = i + 1;
    if (a < nodes.size() && nodes[a].IsWord("AS")) ++a;
    if (a < nodes.size() && IsNameNode(nodes[a])) {
      ref.alias = nodes[a].text;
      i = a;
    }
    out.push_back(std::move(ref));
    expect = false;
  }
}

bool HasJoin(const Nodes& nodes) {
  for (const Node& n : nodes) {
    if (JoinWord(n) || n.Is(Kind::Comma)) return true;
    if (n.Is(Kind::Group) && !n.IsSubquery() && HasJoin(n.kids)) return true;
  }
  return false;
}

TableRef* FindTable(std::vector<TableRef>& refs, std::string_view handle) {
  for (TableRef& r : refs) {
    if (SameName(r.Handle(), handle) || (!r.name.empty() && SameName(r.name, handle))) return &r;
  }
  return nullptr;
}

namespace {

// SELECT [ALL|DISTINCT|DISTINCTROW] [TOP n [PERCENT]] list [INTO t] FROM … of one union arm.
struct Arm {
  Nodes head;        // SELECT and its quantifier
  Nodes list;        // the select list
  Nodes into;        // the INTO target, or empty
  Nodes rest;        // FROM … to the end
  std::string top;   // the row count, or empty
  bool percent = false;
};

// Moves nodes [from, to) out of `v` (which keeps its size).
Nodes Take(Nodes& v, std::size_t from, std::size_t to) {
  to = std::min(to, v.size());
  from = std::min(from, to);
  return Nodes(std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(from)),
               std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(to)));
}

Arm ParseArm(Nodes q) {
  Arm arm;
  std::size_t i = 1;
  arm.head.push_back(q[0]);
  if (i < q.size() && (q[i].IsWord("DISTINCT") || q[i].IsWord("DISTINCTROW"))) {
    arm.head.push_back(q[i].IsWord("DISTINCT") ? q[i] : MakeWord("DISTINCT"));
    ++i;
  } else if (i < q.size() && q[i].IsWord("ALL")) {
    ++i;
  }
  if (i < q.size() && q[i].IsWord("TOP")) {
    ++i;
    const Node* count = i < q.size() ? &q[i] : nullptr;
    if (count && count->Is(Kind::Group) && count->kids.size() == 1) count = &count->kids.front();
    if (!count || !count->Is(Kind::Number)) Unsupported(q, "Syntax error in TOP clause");
    arm.top = count->text;
    ++i;
    if (i < q.size() && q[i].IsWord("PERCENT")) {
      arm.percent = true;
      ++i;
    }
  }
  std::size_t into = FindWord(q, "INTO", i), from = FindWord(q, "FROM", i);
  if (into + 1 == from) Unsupported(q, "Syntax error in INTO clause");
  std::size_t listEnd = std::min(into, from);
  arm.list = Take(q, i, listEnd);
  if (into < from) {
    arm.into = Take(q, into + 1, from);
  }
  arm.rest = Take(q, from, q.size());
  return arm;
}

Nodes Concat(std::initializer_list<const Nodes*> parts) {
  Nodes out;
  for (const Nodes* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

void Append(Nodes& to, Nodes&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// The arm in SQLite's form; `wrapped` asks for a self-contained query (a union member with a limit).
Nodes RenderArm(Arm&& arm, bool wrapped, Target target) {
  const char* name = target == Target::PostgreSQL ? " AS \"__top\"" : "";
  std::string limit;
  if (arm.percent) MarkLiteralRead();
  if (arm.percent && std::stod(arm.top) < 100) {
    // Jet rounds a percentage of rows up.
    Nodes counted = Concat({&arm.head, &arm.list});
    Nodes rest = Slice(arm.rest, 0, FindWord(arm.rest, "ORDER"));
    counted.insert(counted.end(), rest.begin(), rest.end());
    limit = "LIMIT (SELECT CAST((COUNT(*) * " + arm.top + " + 99) / 100 AS INTEGER) FROM (" +
                           Render(counted) + ")" + name + ")";
  } else if (!arm.percent && !arm.top.empty()) {
    limit = "LIMIT " + arm.top;
  }
  Nodes body = std::move(arm.head);
  Append(body, std::move(arm.list));
  Append(body, std::move(arm.rest));
  if (limit.empty()) return body;
  body.push_back(MakeRaw(std::move(limit)));
  if (!wrapped) return body;
  Nodes wrapper{MakeWord("SELECT"), MakeRaw("*"), MakeWord("FROM")};
  wrapper.push_back(MakeGroup(std::move(body)));
  if (*name) wrapper.push_back(MakeRaw(name + 1));
  return wrapper;
}

// Assignments of SET, with targets stripped of their table (SQLite names the column alone).
struct Assignment {
  std::string qualifier;
  Node column;
  Nodes value;
};

std::vector<Assignment> ParseAssignments(const Nodes& statement, const Nodes& set) {
  std::vector<Assignment> out;
  for (Nodes& part : Split(set, Kind::Comma)) {
    std::size_t eq = 0;
    while (eq < part.size() && !part[eq].IsOp("=")) ++eq;
    // The target is a column or table.column, and a value follows.
    bool target = eq == 1 ? IsNameNode(part[0])
                          : eq == 3 && IsNameNode(part[0]) && part[1].Is(Kind::Dot) && IsNameNode(part[2]);
    if (!target || eq + 1 >= part.size()) Unsupported(statement, "Syntax error in UPDATE statement");
    Assignment a;
    a.column = part[eq - 1];
    if (eq >= 3 && part[eq - 2].Is(Kind::Dot)) a.qualifier = part[eq - 3].text;
    a.value = Slice(part, eq + 1, part.size());
    out.push_back(std::move(a));
  }
  return out;
}

Nodes AssignmentList(const std::vector<Assignment>& sets, bool fromJoin) {
  std::vector<Nodes> parts;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    Nodes p{sets[k].column, Node{Kind::Op, "=", {}, 0}};
    if (fromJoin) {
      p.push_back(MakeRaw("\"__u\".\"__v" + std::to_string(k + 1) + "\""));
    } else {
      p.insert(p.end(), sets[k].value.begin(), sets[k].value.end());
    }
    parts.push_back(std::move(p));
  }
  return Join(parts, Kind::Comma);
}

// The rowid expression of `ref` inside the join; a derived table over one table is given one.
std::string RowidOf(TableRef& ref, std::string& base, const Nodes& statement) {
  if (!ref.derived) {
    base = ref.name;
    return QuoteName(ref.Handle()) + ".rowid";
  }
  Nodes& q = ref.derived->kids;
  std::vector<TableRef> inner;
  std::size_t from = FindWord(q, "FROM");
  Nodes fromList = Slice(q, from + 1, std::min(FindWord(q, "WHERE", from), FindWord(q, "GROUP", from)));
  CollectTables(fromList, inner);
  if (inner.size() != 1 || inner[0].derived || HasJoin(fromList) || FindWord(q, "GROUP") < q.size()) {
    Unsupported(statement, "Cannot update this query: its table is not a query over one table");
  }
  base = inner[0].name;
  std::size_t at = 1;
  if (at < q.size() && (q[at].IsWord("DISTINCT") || q[at].IsWord("DISTINCTROW"))) ++at;
  q.insert(q.begin() + static_cast<std::ptrdiff_t>(at),
           {MakeRaw(QuoteName(inner[0].Handle()) + ".rowid AS \"__rid\""), Node{Kind::Comma, ",", {}, 0}});
  if (ref.alias.empty()) Unsupported(statement, "Cannot update this query: the derived table has no name");
  return QuoteName(ref.alias) + ".\"__rid\"";
}

// Whether `value` reads the column `column` of the table known as `handle` (qualified, or bare).
bool ReadsColumn(const Nodes& value, const std::string& handle, const Node& column) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Node& n = value[i];
    if (n.Is(Kind::Group) && ReadsColumn(n.kids, handle, column)) return true;
    if (!IsNameNode(n) || !SameName(n.text, column.text)) continue;
    const bool qualified = i >= 2 && value[i - 1].Is(Kind::Dot);
    if (!qualified || SameName(value[i - 2].text, handle)) return true;
  }
  return false;
}

std::vector<std::string> RewriteUpdate(Nodes s) {
  std::size_t i = 1;
  if (i < s.size() && s[i].IsWord("DISTINCTROW")) s.erase(s.begin() + 1);
  std::size_t set = FindWord(s, "SET", i);
  if (set == s.size()) Unsupported(s, "Syntax error in UPDATE statement");
  std::size_t where = FindWord(s, "WHERE", set);
  Nodes tables = Slice(s, i, set);
  std::vector<Assignment> sets = ParseAssignments(s, Slice(s, set + 1, where));
  Nodes cond = Slice(s, where, s.size());
  std::vector<TableRef> refs;
  CollectTables(tables, refs);
  if (refs.empty()) Unsupported(s, "Syntax error in UPDATE statement");

  if (!HasJoin(tables) && !refs[0].derived) {
    // One table, its owner and an alias at most: anything else in the target is an error, not
    // something to drop.
    std::size_t k = 1;
    while (k + 1 < tables.size() && tables[k].Is(Kind::Dot) && IsNameNode(tables[k + 1])) k += 2;
    if (k < tables.size() && tables[k].IsWord("AS")) ++k;
    if (k < tables.size() && IsNameNode(tables[k])) ++k;
    if (!IsNameNode(tables[0]) || k != tables.size()) Unsupported(s, "Syntax error in UPDATE statement");
    Nodes out{MakeWord("UPDATE"), Node{Kind::Name, refs[0].name, {}, 0}};
    if (!refs[0].alias.empty()) {
      out.push_back(MakeWord("AS"));
      out.push_back(Node{Kind::Name, refs[0].alias, {}, 0});
    }
    out.push_back(MakeWord("SET"));
    Nodes list = AssignmentList(sets, false);
    out.insert(out.end(), list.begin(), list.end());
    out.insert(out.end(), cond.begin(), cond.end());
    return {Render(out)};
  }

  TableRef* target = sets[0].qualifier.empty() ? &refs[0] : FindTable(refs, sets[0].qualifier);
  if (!target) Unsupported(s, "Cannot update this query: unknown table '" + sets[0].qualifier + "'");
  std::string base;
  std::string rowid = RowidOf(*target, base, s);
  std::string inner = "SELECT " + rowid + " AS \"__rid\"";
  for (std::size_t k = 0; k < sets.size(); ++k) {
    inner += ", " + Render(sets[k].value) + " AS \"__v" + std::to_string(k + 1) + "\"";
  }
  inner += " FROM " + Render(tables);
  if (!cond.empty()) inner += " " + Render(cond);
  // Jet applies such an assignment once per joined row (x = x + p.y adds every p.y); SQLite takes
  // one joined row per target row. A target row the join gives more than once is refused by the
  // engine function bv_single_row rather than summed wrongly.
  bool accumulates = false;
  for (const Assignment& a : sets) accumulates = accumulates || ReadsColumn(a.value, target->Handle(), a.column);
  if (accumulates)
    inner += " GROUP BY \"__rid\" HAVING bv_single_row(count(*), " +
             TextLiteral("An UPDATE over a join that reads the column it sets met several joined rows for one row "
                           "of '" + base + "': write the new value as a sum over the joined rows.") + ")";
  return {"UPDATE " + QuoteName(base) + " SET " + Render(AssignmentList(sets, true)) + " FROM (" + inner +
          ") AS \"__u\" WHERE " + QuoteName(base) + ".rowid = \"__u\".\"__rid\""};
}

std::vector<std::string> RewriteDelete(Nodes s) {
  std::size_t i = 1;
  if (i < s.size() && s[i].IsWord("DISTINCTROW")) s.erase(s.begin() + 1);
  std::size_t from = FindWord(s, "FROM", i);
  if (from == s.size()) Unsupported(s, "Syntax error in DELETE statement");
  std::string qualifier;
  if (from - i >= 3 && s[i + 1].Is(Kind::Dot)) qualifier = s[i].text;  // t.*
  std::size_t where = FindWord(s, "WHERE", from);
  Nodes tables = Slice(s, from + 1, where);
  Nodes cond = Slice(s, where, s.size());
  std::vector<TableRef> refs;
  CollectTables(tables, refs);
  if (refs.empty()) Unsupported(s, "Syntax error in DELETE statement");
  if (!HasJoin(tables) && !refs[0].derived) {
    Nodes out{MakeWord("DELETE"), MakeWord("FROM")};
    out.insert(out.end(), tables.begin(), tables.end());
    out.insert(out.end(), cond.begin(), cond.end());
    return {Render(out)};
  }
  TableRef* target = qualifier.empty() ? &refs[0] : FindTable(refs, qualifier);
  if (!target || target->derived) Unsupported(s, "Could not delete from specified tables");
  std::string inner = "SELECT " + QuoteName(target->Handle()) + ".rowid FROM " + Render(tables);
  if (!cond.empty()) inner += " " + Render(cond);
  return {"DELETE FROM " + QuoteName(target->name) + " WHERE rowid IN (" + inner + ")"};
}

// TRANSFORM agg(x) SELECT … PIVOT p IN (v1, …) → one agg(CASE WHEN p = v THEN x END) per value.
std::vector<std::string> RewriteTransform(const Nodes& s) {
  std::size_t select = FindWord(s, "SELECT"), pivot = FindWord(s, "PIVOT");
  if (select == s.size() || pivot == s.size() || select != 3 || !s[1].Is(Kind::Word) || !s[2].Is(Kind::Group)) {
    Unsupported(s, "Syntax error in TRANSFORM statement");
  }
  std::size_t in = FindWord(s, "IN", pivot);
  if (in + 1 >= s.size() || !s[in + 1].Is(Kind::Group)) {
    Unsupported(s, "A crosstab query needs its column values listed with PIVOT … IN (…)");
  }
  if (in + 2 != s.size()) Unsupported(s, "Syntax error in TRANSFORM statement");
  std::string pivotExpr = Render(Slice(s, pivot + 1, in));
  Nodes value = s[2].kids;
  if (value.size() == 1 && value[0].IsOp("*")) value = {MakeRaw("1")};
  Nodes query = Slice(s, select, pivot);
  std::size_t from = FindWord(query, "FROM");
  std::string columns;
  for (const Nodes& v : Split(s[in + 1].kids, Kind::Comma)) {
    const bool literal = v.size() == 1 && (v[0].Is(Kind::String) || v[0].Is(Kind::Number));
    if (literal) MarkLiteralRead();  // the value names its column
    std::string header = literal ? std::string(v[0].text) : Render(v);
    columns += ", " + std::string(s[1].text) + "(CASE WHEN " + pivotExpr + " = " + Render(v) + " THEN " + Render(value) +
               " END) AS " + QuoteName(header);
  }
  Nodes rebuilt = Slice(query, 0, from);
  rebuilt.push_back(Node{Kind::Comma, ",", {}, 0});
  rebuilt.push_back(MakeRaw(columns.substr(2)));
  Nodes tail = Slice(query, from, query.size());
  rebuilt.insert(rebuilt.end(), tail.begin(), tail.end());
  return {Render(RewriteQuery(std::move(rebuilt)))};
}

}  // namespace

Nodes RewriteQuery(Nodes q, Target target) {
  // Split the union into arms.
  std::vector<Nodes> arms(1);
  std::vector<Nodes> joins;
  for (std::size_t i = 0; i < q.size(); ++i) {
    if (q[i].IsWord("UNION")) {
      Nodes j{q[i]};
      if (i + 1 < q.size() && q[i + 1].IsWord("ALL")) j.push_back(q[++i]);
      joins.push_back(std::move(j));
      arms.emplace_back();
    } else {
      arms.back().push_back(std::move(q[i]));
    }
  }
  Nodes out, into;
  for (std::size_t k = 0; k < arms.size(); ++k) {
    if (arms[k].empty() || !arms[k].front().IsWord("SELECT")) {
      if (!arms[k].empty() && arms[k][0].IsSubquery() && target == Target::SQLite) {
        // (SELECT …) UNION (SELECT …): SQLite takes no parentheses around an arm. One that
        // orders or limits its rows keeps them as a derived table.
        Node arm = std::move(arms[k][0]);
        bool own = FindWord(arm.kids, "ORDER") < arm.kids.size();
        for (const Node& n : arm.kids) own = own || (n.Is(Kind::Raw) && n.text.starts_with("LIMIT"));
        if (own && (arms.size() > 1 || arms[k].size() > 1)) {
          Append(out, Nodes{MakeWord("SELECT"), MakeRaw("*"), MakeWord("FROM")});
          out.push_back(std::move(arm));
        } else if (arm.kids.size() == 1 && arm.kids[0].IsSubquery()) {
          out.push_back(std::move(arm.kids[0]));
        } else {
          Append(out, std::move(arm.kids));
        }
        Append(out, Slice(arms[k], 1, arms[k].size()));
      } else if (arms[k].size() == 1 && arms[k][0].IsSubquery()) {
        out.push_back(std::move(arms[k][0]));  // (SELECT …) UNION (SELECT …)
      } else {
        Append(out, std::move(arms[k]));
      }
    } else {
      Arm arm = ParseArm(std::move(arms[k]));
      if (k == 0) into = std::move(arm.into);
      Append(out, RenderArm(std::move(arm), arms.size() > 1, target));
    }
    if (k < joins.size()) Append(out, std::move(joins[k]));
  }
  if (into.empty()) return out;
  CurrentStatement().into = Render(into);
  CurrentStatement().query = Render(out);
  Nodes create{MakeWord("CREATE"), MakeWord("TABLE")};
  Append(create, std::move(into));
  create.push_back(MakeWord("AS"));
  Append(create, std::move(out));
  return create;
}

StatementInfo& CurrentStatement() {
  thread_local StatementInfo info;
  return info;
}

// CREATE PROCEDURE name AS SELECT … (a Jet stored query) is a view; DROP PROCEDURE drops it.
// Both source dialects use it so, for a query without parameters.
void ProcedureAsView(Nodes& s) {
  if (s.size() < 2 || !(s[1].IsWord("PROCEDURE") || s[1].IsWord("PROC"))) return;
  if (s[0].IsWord("DROP")) {
    s[1] = MakeWord("VIEW");
    return;
  }
  if (!s[0].IsWord("CREATE")) return;
  // Only the stored-query shape: a name, AS and a query. Anything else (parameters, a body of
  // statements) is left as written, for the engine to refuse or take.
  std::size_t as = FindWord(s, "AS", 2);
  bool named = as == 3 || (as == 5 && s[3].Is(Kind::Dot));
  if (named && as + 1 < s.size() && (s[as + 1].IsWord("SELECT") || s[as + 1].IsSubquery())) s[1] = MakeWord("VIEW");
}

std::vector<std::string> RewriteStatement(Nodes s) {
  if (s.empty()) return {};
  ProcedureAsView(s);
  SubstituteSelectAliases(s);
  if (s.front().IsWord("SELECT")) CurrentStatement().columns = InferColumns(s);
  if (s.size() > 1 && (s[0].IsWord("CREATE") || s[0].IsWord("ALTER")) && !s[1].IsWord("VIEW"))
    CurrentStatement().exactArithmetic = false;
  MarkDateTests(s);
  RewriteExpressions(s);
  std::vector<std::string> out;
  const Node& first = s.front();
  if (first.IsWord("SELECT") || first.IsSubquery()) return {Render(RewriteQuery(std::move(s)))};
  if (first.IsWord("TRANSFORM")) return RewriteTransform(s);
  if (first.IsWord("UPDATE")) return RewriteUpdate(std::move(s));
  if (first.IsWord("DELETE")) return RewriteDelete(std::move(s));
  if (RewriteDefinition(s, out)) return out;
  // INSERT INTO … SELECT, CREATE VIEW … AS SELECT: the query part.
  std::size_t select = FindWord(s, "SELECT");
  if (select < s.size() && (first.IsWord("INSERT") || first.IsWord("CREATE"))) {
    Nodes head = Slice(s, 0, select);
    Append(head, RewriteQuery(Take(s, select, s.size())));
    return {Render(head)};
  }
  return {Render(s)};
}

}  // namespace sql::detail
