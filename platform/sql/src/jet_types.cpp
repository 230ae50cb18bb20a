// The Jet dialect's typing of a query's result columns, read from the source statement: literal
// types, the Jet functions' result types and the operators' rules, with column references left
// for the provider to answer from the declared columns. SQLite's storage classes cannot tell a
// date or money from a number, nor a Boolean from an integer, so the provider types the
// expression columns of a result from this. Also the select-list alias references Jet resolves
// (`[a] - [b] AS c` where a and b are aliases of the same list), substituted before anything else.
// And what IsDate's argument is, added to each call for the provider.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "jet_rewriter.h"
#include "lexer.h"

namespace sql {

namespace {

bool Numeric(ValueType t) {
  return t == ValueType::Boolean || t == ValueType::Byte || t == ValueType::Integer || t == ValueType::Long ||
         t == ValueType::Currency || t == ValueType::Single || t == ValueType::Double;
}

// The wider of two numeric types, as Jet's arithmetic widens (Booleans count as integers).
ValueType Wider(ValueType a, ValueType b) {
  auto rank = [](ValueType t) {
    switch (t) {
      case ValueType::Boolean: case ValueType::Byte: case ValueType::Integer: return 1;
      case ValueType::Long: return 2;
      case ValueType::Single: return 3;
      case ValueType::Currency: return 4;
      case ValueType::Double: return 5;
      default: return 0;
    }
  };
  ValueType w = rank(a) >= rank(b) ? a : b;
  if (w == ValueType::Boolean || w == ValueType::Byte || w == ValueType::Integer) return ValueType::Long;
  if (w == ValueType::Single && (a == ValueType::Currency || b == ValueType::Currency)) return ValueType::Double;
  return w;
}

}  // namespace

ValueType ResolveType(const ColumnType& rule, DeclaredTypeLookup declared, void* context) {
  using Rule = ColumnType::Rule;
  auto at = [&](std::size_t i) {
    return i < rule.operands.size() ? ResolveType(rule.operands[i], declared, context) : ValueType::Unknown;
  };
  switch (rule.rule) {
    case Rule::Fixed: return rule.type;
    case Rule::Star: return ValueType::Unknown;
    case Rule::Column:
      for (const std::string& table : rule.tables) {
        ValueType t = declared ? declared(context, table, rule.column) : ValueType::Unknown;
        if (t != ValueType::Unknown) return t;
      }
      return ValueType::Unknown;
    case Rule::Add:
    case Rule::Subtract: {
      ValueType a = at(0), b = at(1);
      if (a == ValueType::Null || b == ValueType::Null) return ValueType::Null;
      if (a == ValueType::Date && b == ValueType::Date) return rule.rule == Rule::Subtract ? ValueType::Double : ValueType::Date;
      if (a == ValueType::Date && Numeric(b)) return ValueType::Date;
      if (b == ValueType::Date && Numeric(a) && rule.rule == Rule::Add) return ValueType::Date;
      if (Numeric(a) && Numeric(b)) return Wider(a, b);
      return ValueType::Unknown;
    }
    case Rule::Multiply: {
      ValueType a = at(0), b = at(1);
      if (a == ValueType::Null || b == ValueType::Null) return ValueType::Null;
      return Numeric(a) && Numeric(b) ? Wider(a, b) : ValueType::Unknown;
    }
    case Rule::Same: {
      ValueType out = ValueType::Null;
      for (std::size_t i = 0; i < rule.operands.size(); ++i) {
        ValueType t = at(i);
        if (t == ValueType::Null) continue;
        if (t == ValueType::Unknown) return t;
        if (out == ValueType::Null) out = t;
        else if (out != t) return Numeric(out) && Numeric(t) ? Wider(out, t) : ValueType::Unknown;
      }
      return out;
    }
    case Rule::Average: {
      ValueType a = at(0);
      if (a == ValueType::Currency || a == ValueType::Null) return a;
      return Numeric(a) ? ValueType::Double : ValueType::Unknown;
    }
  }
  return ValueType::Unknown;
}

namespace {

void PutText(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// Reads what PutText wrote; false at the end of `in` or on anything else.
bool TakeText(std::string_view& in, std::string& out) {
  std::size_t colon = in.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 9) return false;
  std::size_t n = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    if (in[i] < '0' || in[i] > '9') return false;
    n = n * 10 + static_cast<std::size_t>(in[i] - '0');
  }
  if (in.size() - colon - 1 < n) return false;
  out = std::string(in.substr(colon + 1, n));
  in.remove_prefix(colon + 1 + n);
  return true;
}

bool Decode(std::string_view& in, ColumnType& out, int depth) {
  if (in.empty() || depth > 64) return false;
  char tag = in[0];
  in.remove_prefix(1);
  std::string text;
  switch (tag) {
    case 'F': {
      if (!TakeText(in, text) || text.size() != 1) return false;
      int t = text[0] - 'a';
      if (t < 0 || t > static_cast<int>(ValueType::Binary)) return false;
      out.rule = ColumnType::Rule::Fixed;
      out.type = static_cast<ValueType>(t);
      return true;
    }
    case 'C': {
      out.rule = ColumnType::Rule::Column;
      if (!TakeText(in, out.column) || !TakeText(in, text)) return false;
      std::size_t tables = static_cast<std::size_t>(std::atoi(text.c_str()));
      if (tables > 256) return false;
      for (std::size_t i = 0; i < tables; ++i) {
        if (!TakeText(in, text)) return false;
        out.tables.push_back(std::move(text));
      }
      return true;
    }
    case 'X': out.rule = ColumnType::Rule::Star; return true;
    case '+': out.rule = ColumnType::Rule::Add; break;
    case '-': out.rule = ColumnType::Rule::Subtract; break;
    case '*': out.rule = ColumnType::Rule::Multiply; break;
    case 'S': out.rule = ColumnType::Rule::Same; break;
    case 'A': out.rule = ColumnType::Rule::Average; break;
    default: return false;
  }
  if (!TakeText(in, text)) return false;
  std::size_t n = static_cast<std::size_t>(std::atoi(text.c_str()));
  if (n > 256) return false;
  for (std::size_t i = 0; i < n; ++i) {
    ColumnType operand;
    if (!Decode(in, operand, depth + 1)) return false;
    out.operands.push_back(std::move(operand));
  }
  return true;
}

}  // namespace

std::string EncodeColumnType(const ColumnType& rule) {
  using Rule = ColumnType::Rule;
  std::string out;
  switch (rule.rule) {
    case Rule::Fixed:
      out += 'F';
      PutText(out, std::string(1, static_cast<char>('a' + static_cast<int>(rule.type))));
      return out;
    case Rule::Column:
      out += 'C';
      PutText(out, rule.column);
      PutText(out, std::to_string(rule.tables.size()));
      for (const std::string& t : rule.tables) PutText(out, t);
      return out;
    case Rule::Star: return "X";
    case Rule::Add: out += '+'; break;
    case Rule::Subtract: out += '-'; break;
    case Rule::Multiply: out += '*'; break;
    case Rule::Same: out += 'S'; break;
    case Rule::Average: out += 'A'; break;
  }
  PutText(out, std::to_string(rule.operands.size()));
  for (const ColumnType& o : rule.operands) out += EncodeColumnType(o);
  return out;
}

ColumnType DecodeColumnType(std::string_view text) {
  ColumnType out;
  if (!Decode(text, out, 0) || !text.empty()) return ColumnType{};
  return out;
}

namespace detail {

namespace {

using Rule = ColumnType::Rule;

ColumnType Fixed(ValueType t) {
  ColumnType c;
  c.type = t;
  return c;
}

// The operands are moved in, never copied: a nested expression's typing is built once, so its
// cost stays linear in the expression's length.
template <class... Operands>
ColumnType Of(Rule rule, Operands&&... operands) {
  ColumnType c;
  c.rule = rule;
  c.operands.reserve(sizeof...(operands));
  (c.operands.push_back(std::forward<Operands>(operands)), ...);
  return c;
}

bool IsComparisonOp(const Node& n) {
  return n.IsOp("=") || n.IsOp("<>") || n.IsOp("<") || n.IsOp(">") || n.IsOp("<=") || n.IsOp(">=");
}

// The result type of the Jet functions (upper case), where it does not depend on the arguments.
struct FunctionType {
  std::string_view name;
  ValueType type;
};
constexpr std::array<FunctionType, 58> kFunctions = {{
    {"ABS", ValueType::Unknown}, {"ASC", ValueType::Long}, {"ATN", ValueType::Double}, {"AVG", ValueType::Unknown},
    {"CBOOL", ValueType::Boolean}, {"CBYTE", ValueType::Byte}, {"CCUR", ValueType::Currency},
    {"CDATE", ValueType::Date}, {"CDBL", ValueType::Double}, {"CHR", ValueType::Text}, {"CINT", ValueType::Integer},
    {"CLNG", ValueType::Long}, {"COS", ValueType::Double}, {"COUNT", ValueType::Long}, {"CSNG", ValueType::Single},
    {"CSTR", ValueType::Text}, {"CVDATE", ValueType::Date}, {"DATE", ValueType::Date},
    {"DATEADD", ValueType::Date}, {"DATEDIFF", ValueType::Long}, {"DATEPART", ValueType::Long},
    {"DATESERIAL", ValueType::Date}, {"DATEVALUE", ValueType::Date}, {"DAY", ValueType::Long},
    {"EXP", ValueType::Double}, {"FORMAT", ValueType::Text}, {"HOUR", ValueType::Long},
    {"INSTR", ValueType::Long}, {"ISDATE", ValueType::Boolean}, {"ISEMPTY", ValueType::Boolean},
    {"ISNUMERIC", ValueType::Boolean}, {"LCASE", ValueType::Text}, {"LEFT", ValueType::Text},
    {"LEN", ValueType::Long}, {"LOG", ValueType::Double}, {"LTRIM", ValueType::Text}, {"MID", ValueType::Text},
    {"MINUTE", ValueType::Long}, {"MONTH", ValueType::Long}, {"NOW", ValueType::Date},
    {"REPLACE", ValueType::Text}, {"RIGHT", ValueType::Text}, {"RTRIM", ValueType::Text},
    {"SECOND", ValueType::Long}, {"SGN", ValueType::Integer}, {"SIN", ValueType::Double},
    {"SPACE", ValueType::Text}, {"SQR", ValueType::Double}, {"STR", ValueType::Text},
    {"TAN", ValueType::Double}, {"TIME", ValueType::Date}, {"TIMESERIAL", ValueType::Date},
    {"TIMEVALUE", ValueType::Date}, {"TRIM", ValueType::Text}, {"UCASE", ValueType::Text},
    {"VAL", ValueType::Double}, {"WEEKDAY", ValueType::Long}, {"YEAR", ValueType::Long},
}};

const FunctionType* FindFunction(const Node& n) {
  for (const FunctionType& f : kFunctions)
    if (TextIs(n, f.name)) return &f;
  return nullptr;
}

// The runs of `v` between its depth-0 commas, as views.
std::vector<std::span<const Node>> SplitAtCommas(std::span<const Node> v) {
  std::vector<std::span<const Node>> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= v.size(); ++i) {
    if (i < v.size() && !v[i].Is(Kind::Comma)) continue;
    out.push_back(v.subspan(start, i - start));
    start = i + 1;
  }
  return out;
}

std::size_t FindAnyWord(const Nodes& v, std::initializer_list<std::string_view> words, std::size_t from);
bool SelectList(const Nodes& q, std::size_t& from, std::size_t& to);

// Reads the type of one expression of the source statement.
class Typer {
 public:
  explicit Typer(std::vector<TableRef>& tables) : tables_(tables) {}

  ColumnType Expression(std::span<const Node> v) {
    if (v.empty()) return Fixed(ValueType::Unknown);
    if (v.size() == 1 && v[0].Is(Kind::Group) && !v[0].IsSubquery()) return Expression(v[0].kids);
    // Loosest first: logical and comparison operators give Booleans, & gives text.
    for (const Node& n : v) {
      if (n.IsWord("OR") || n.IsWord("AND") || n.IsWord("XOR") || n.IsWord("EQV") || n.IsWord("IMP") ||
          n.IsWord("LIKE") || n.IsWord("IS") || n.IsWord("BETWEEN") || n.IsWord("IN") || IsComparisonOp(n)) {
        return Fixed(ValueType::Boolean);
      }
    }
    if (v[0].IsWord("NOT")) return Fixed(ValueType::Boolean);
    for (const Node& n : v)
      if (n.IsOp("&")) return Fixed(ValueType::Text);
    if (std::size_t i = LastBinary(v, {"+", "-"}); i < v.size()) {
      return Of(v[i].IsOp("+") ? Rule::Add : Rule::Subtract, Expression(v.first(i)), Expression(v.subspan(i + 1)));
    }
    for (const Node& n : v)
      if (n.IsWord("MOD") || n.IsOp("\\")) return Fixed(ValueType::Long);
    if (std::size_t i = LastBinary(v, {"*", "/"}); i < v.size()) {
      if (v[i].IsOp("/")) return Fixed(ValueType::Double);
      return Of(Rule::Multiply, Expression(v.first(i)), Expression(v.subspan(i + 1)));
    }
    if (v[0].IsOp("-") || v[0].IsOp("+")) return Of(Rule::Same, Expression(v.subspan(1)));
    for (const Node& n : v)
      if (n.IsOp("^")) return Fixed(ValueType::Double);
    return Primary(v);
  }

 private:
  // The last depth-0 binary operator among `ops` (not a sign), or v.size().
  static std::size_t LastBinary(std::span<const Node> v, std::initializer_list<std::string_view> ops) {
    for (std::size_t i = v.size(); i-- > 1;) {
      bool hit = false;
      for (std::string_view op : ops) hit = hit || v[i].IsOp(op);
      if (!hit) continue;
      const Node& prev = v[i - 1];
      if (prev.Is(Kind::Op) || prev.Is(Kind::Comma) || IsKeyword(prev)) continue;  // a sign
      return i;
    }
    return v.size();
  }

  ColumnType Primary(std::span<const Node> v) {
    const Node& n = v[0];
    if (v.size() == 1) {
      switch (n.kind) {
        case Kind::Number:
          return Fixed(n.text.find_first_of(".eE") == std::string_view::npos ? ValueType::Long : ValueType::Double);
        case Kind::String: return Fixed(ValueType::Text);
        case Kind::Date: return Fixed(ValueType::Date);
        case Kind::Word:
          if (n.IsWord("TRUE") || n.IsWord("FALSE")) return Fixed(ValueType::Boolean);
          if (n.IsWord("NULL")) return Fixed(ValueType::Null);
          if (n.IsWord("NOW")) return Fixed(ValueType::Date);
          return Column({}, n.text);
        case Kind::Name: return Column({}, n.text);
        default: return Fixed(ValueType::Unknown);
      }
    }
    if (v.size() == 2 && IsNameNode(n) && v[1].Is(Kind::Group)) return Call(n, v[1].kids);
    // table.column (or owner.table.column)
    if (v.size() >= 3 && v.size() % 2 == 1) {
      for (std::size_t k = 0; k < v.size(); ++k) {
        bool nameAt = k % 2 == 0;
        if (nameAt ? !IsNameNode(v[k]) : !(v[k].Is(Kind::Dot) || v[k].Is(Kind::Bang))) return Fixed(ValueType::Unknown);
      }
      return Column(v[v.size() - 3].text, v.back().text);
    }
    return Fixed(ValueType::Unknown);
  }

  ColumnType Column(std::string_view qualifier, std::string_view name) {
    ColumnType c;
    c.rule = Rule::Column;
    c.column = name;
    if (!qualifier.empty()) {
      TableRef* ref = FindTable(tables_, qualifier);
      if (!ref) return Fixed(ValueType::Unknown);
      if (ref->derived) return DerivedColumn(*ref, name).value_or(Fixed(ValueType::Unknown));
      c.tables.push_back(ref->name);
    } else {
      for (TableRef& r : tables_)
        if (r.derived) {
          if (auto d = DerivedColumn(r, name)) return *d;
        } else {
          c.tables.push_back(r.name);
        }
    }
    return c;
  }

  // The type of column `name` of a derived table: its select-list item of that name (an alias,
  // or a bare column), typed with the subquery's own tables; nullopt when it has none.
  std::optional<ColumnType> DerivedColumn(TableRef& ref, std::string_view name) {
    if (depth_ > 16 || !ref.derived) return std::nullopt;
    Nodes& q = ref.derived->kids;
    std::size_t from = 0, to = 0;
    if (!SelectList(q, from, to) || to == from) return std::nullopt;
    std::vector<TableRef> inner;
    if (std::size_t f = FindAnyWord(q, {"FROM"}, to); f < q.size()) {
      std::size_t end = FindAnyWord(q, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION"}, f + 1);
      CollectTables(std::span<Node>(q).subspan(f + 1, end - f - 1), inner);
    }
    for (std::span<const Node> item : SplitAtCommas(std::span<const Node>(q).subspan(from, to - from))) {
      bool aliased = item.size() >= 3 && item[item.size() - 2].IsWord("AS") && IsNameNode(item.back());
      std::span<const Node> expr = aliased ? item.first(item.size() - 2) : item;
      bool named = aliased ? SameName(item.back().text, name) : (!expr.empty() && IsNameNode(expr.back()) && SameName(expr.back().text, name));
      if (!named || expr.empty()) continue;
      Typer typer(inner);
      typer.depth_ = depth_ + 1;
      return typer.Expression(expr);
    }
    return std::nullopt;
  }

  ColumnType Call(const Node& fn, const Nodes& argNodes) {
    std::vector<std::span<const Node>> args =
        argNodes.empty() ? std::vector<std::span<const Node>>{} : SplitAtCommas(argNodes);
    auto arg = [&](std::size_t i) { return i < args.size() ? Expression(args[i]) : Fixed(ValueType::Unknown); };
    if (TextIs(fn, "IIF")) return Of(Rule::Same, arg(1), arg(2));
    if (TextIs(fn, "NZ")) return args.size() == 2 ? Of(Rule::Same, arg(0)) : Fixed(ValueType::Unknown);
    if (TextIs(fn, "ISNULL")) return args.size() == 1 ? Fixed(ValueType::Boolean) : Of(Rule::Same, arg(0), arg(1));
    for (std::string_view same : {"SUM", "MIN", "MAX", "FIRST", "LAST", "ABS", "INT", "FIX", "ROUND"})
      if (TextIs(fn, same)) return Of(Rule::Same, arg(0));
    if (TextIs(fn, "AVG")) return Of(Rule::Average, arg(0));
    if (const FunctionType* f = FindFunction(fn)) return Fixed(f->type);
    return Fixed(ValueType::Unknown);
  }

  std::vector<TableRef>& tables_;
  int depth_ = 0;  // derived tables inside derived tables
};

// Index of the first depth-0 word among `words` at or after `from`, or v.size().
std::size_t FindAnyWord(const Nodes& v, std::initializer_list<std::string_view> words, std::size_t from) {
  for (std::size_t i = from; i < v.size(); ++i)
    for (std::string_view w : words)
      if (v[i].IsWord(w)) return i;
  return v.size();
}

// Where the select list of the query `q` (SELECT …) starts and ends.
bool SelectList(const Nodes& q, std::size_t& from, std::size_t& to) {
  if (q.empty() || !q[0].IsWord("SELECT")) return false;
  from = 1;
  if (from < q.size() && (q[from].IsWord("DISTINCT") || q[from].IsWord("DISTINCTROW") || q[from].IsWord("ALL"))) ++from;
  if (from < q.size() && q[from].IsWord("TOP")) {
    from += 2;
    if (from < q.size() && q[from].IsWord("PERCENT")) ++from;
  }
  to = FindAnyWord(q, {"INTO", "FROM", "UNION"}, from);
  return from <= to;
}

// An item's alias: the name after a final AS.
bool ItemAlias(const Nodes& item, std::string_view& alias) {
  if (item.size() < 3 || !item[item.size() - 2].IsWord("AS") || !IsNameNode(item.back())) return false;
  alias = item.back().text;
  return true;
}

// Replaces references to `aliases` (not the item's own) in `v` and the groups below it that are
// no subqueries; answers whether one was replaced.
bool Substitute(Nodes& v, const std::vector<std::pair<std::string_view, Nodes>>& aliases, std::string_view own,
                const std::vector<std::string_view>& columns) {
  bool changed = false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    Node& n = v[i];
    if (n.Is(Kind::Group)) {
      if (!n.IsSubquery()) changed = Substitute(n.kids, aliases, own, columns) || changed;
      continue;
    }
    if (!IsNameNode(n) || n.IsWord("NULL") || n.IsWord("TRUE") || n.IsWord("FALSE") || n.IsWord("NOW")) continue;
    bool qualified = i > 0 && (v[i - 1].Is(Kind::Dot) || v[i - 1].Is(Kind::Bang));
    bool qualifies = i + 1 < v.size() && (v[i + 1].Is(Kind::Dot) || v[i + 1].Is(Kind::Bang) || v[i + 1].Is(Kind::Group));
    if (qualified || qualifies || SameName(n.text, own)) continue;
    // A name that is also a column the list shows bare is that column (`SELECT a AS b, b AS a`).
    bool column = false;
    for (std::string_view c : columns) column = column || SameName(c, n.text);
    if (column) continue;
    for (const auto& [alias, expr] : aliases) {
      if (!SameName(alias, n.text)) continue;
      // Only an expression that is no bare name of the same spelling (`t.a AS a`) is worth it.
      bool sameColumn = !expr.empty() && IsNameNode(expr.back()) && SameName(expr.back().text, alias);
      for (std::size_t k = 0; sameColumn && k + 1 < expr.size(); ++k)
        sameColumn = k % 2 == expr.size() % 2 ? (expr[k].Is(Kind::Dot) || expr[k].Is(Kind::Bang)) : IsNameNode(expr[k]);
      if (sameColumn) break;
      Node g = MakeGroup(expr);
      g.pos = n.pos;
      n = std::move(g);
      changed = true;
      break;
    }
  }
  return changed;
}

// Whether a name of the list [from, to) of `q` (outside subqueries) spells one of the list's aliases
// anywhere but after its AS: the cheap test before the list is taken apart.
bool ReferencesAlias(const Nodes& q, std::size_t from, std::size_t to) {
  std::vector<std::string_view> aliases;
  for (std::size_t i = from; i + 1 < to; ++i)
    if (q[i].IsWord("AS") && IsNameNode(q[i + 1])) aliases.push_back(q[i + 1].text);
  if (aliases.empty()) return false;
  auto scan = [&](auto& self, std::span<const Node> v, bool top) -> bool {
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Node& n = v[i];
      if (n.Is(Kind::Group)) {
        if (!n.IsSubquery() && self(self, n.kids, false)) return true;
        continue;
      }
      if (!IsNameNode(n) || (top && i > 0 && v[i - 1].IsWord("AS"))) continue;
      bool qualified = i > 0 && (v[i - 1].Is(Kind::Dot) || v[i - 1].Is(Kind::Bang));
      bool qualifies = i + 1 < v.size() && (v[i + 1].Is(Kind::Dot) || v[i + 1].Is(Kind::Bang) || v[i + 1].Is(Kind::Group));
      if (qualified || qualifies) continue;
      for (std::string_view a : aliases)
        if (SameName(a, n.text)) return true;
    }
    return false;
  };
  return scan(scan, std::span<const Node>(q).subspan(from, to - from), true);
}

std::size_t CountNodes(const Nodes& v) {
  std::size_t n = v.size();
  for (const Node& k : v) n += k.Is(Kind::Group) ? CountNodes(k.kids) : 0;
  return n;
}

// Select-list alias references in the query `q` (not in its subqueries, which are done on their own).
void SubstituteInQuery(Nodes& q) {
  std::size_t from = 0, to = 0;
  if (!SelectList(q, from, to) || to == from || !ReferencesAlias(q, from, to)) return;
  Nodes listNodes(q.begin() + static_cast<std::ptrdiff_t>(from), q.begin() + static_cast<std::ptrdiff_t>(to));
  std::vector<Nodes> items = Split(std::move(listNodes), Kind::Comma);
  std::vector<std::pair<std::string_view, Nodes>> aliases;
  std::vector<std::string_view> own(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::string_view alias;
    if (ItemAlias(items[k], alias)) {
      own[k] = alias;
      aliases.emplace_back(alias, Nodes(items[k].begin(), items[k].end() - 2));
    }
  }
  if (aliases.empty()) return;
  std::vector<std::string_view> columns;  // the list's bare columns (t.a, [b]) by their names
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::size_t end = own[k].empty() ? items[k].size() : items[k].size() - 2;
    bool chain = end % 2 == 1;
    for (std::size_t j = 0; chain && j < end; ++j)
      chain = j % 2 == 0 ? IsNameNode(items[k][j]) : (items[k][j].Is(Kind::Dot) || items[k][j].Is(Kind::Bang));
    if (chain) columns.push_back(items[k][end - 1].text);
  }
  bool any = false;
  // Aliases that refer to each other in a circle, or each to the one before twice over, would
  // grow the list without end or by powers: beyond this the list is refused.
  std::size_t total = 0;
  for (const Nodes& item : items) total += CountNodes(item);
  const std::size_t limit = 16 * total + 4096;
  // Aliases may refer to aliases: a few rounds settle every chain a list can hold.
  for (std::size_t round = 0; round <= aliases.size(); ++round) {
    bool changed = false;
    for (std::size_t k = 0; k < items.size(); ++k) {
      // The item's own alias after AS is skipped by Substitute (it is the item's own name).
      if (!Substitute(items[k], aliases, own[k], columns)) continue;
      if (CountNodes(items[k]) > limit)
        ThrowSyntax("Circular reference caused by alias '" + std::string(own[k].empty() ? "?" : own[k]) +
                    "' in query definition's SELECT list.");
      changed = true;
      for (auto& [alias, aliased] : aliases)
        if (!own[k].empty() && SameName(alias, own[k])) aliased = Nodes(items[k].begin(), items[k].end() - 2);
    }
    any = any || changed;
    if (!changed) break;
  }
  if (!any) return;
  Nodes list = Join(items, Kind::Comma);
  Nodes out(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(from));
  out.insert(out.end(), list.begin(), list.end());
  out.insert(out.end(), q.begin() + static_cast<std::ptrdiff_t>(to), q.end());
  q = std::move(out);
}

}  // namespace

void SubstituteSelectAliases(Nodes& v) {
  for (Node& n : v)
    if (n.Is(Kind::Group)) SubstituteSelectAliases(n.kids);
  if (v.empty()) return;
  if (FindWord(v, "UNION") == v.size()) {
    if (v[0].IsWord("SELECT")) SubstituteInQuery(v);
    return;
  }
  // Every arm of a union is a query of its own.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= v.size(); ++i) {
    if (i < v.size() && !v[i].IsWord("UNION")) continue;
    if (start < v.size() && v[start].IsWord("SELECT")) {
      Nodes arm(v.begin() + static_cast<std::ptrdiff_t>(start), v.begin() + static_cast<std::ptrdiff_t>(i));
      SubstituteInQuery(arm);
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(start), v.begin() + static_cast<std::ptrdiff_t>(i));
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(start), arm.begin(), arm.end());
      i = start + arm.size();
    }
    start = i + 1;
    if (start < v.size() && v[start].IsWord("ALL")) ++start;
  }
}

namespace {

// The tables the query v[begin, end) reads (one arm of a union): its FROM list, or the target of
// an UPDATE.
std::vector<TableRef> LevelTables(Nodes& v, std::size_t begin, std::size_t end) {
  std::vector<TableRef> tables;
  std::size_t from = end, to = end;
  if (begin < end && v[begin].IsWord("UPDATE")) {
    from = begin + 1;
    to = std::min(FindWord(v, "SET", from), end);
  } else if (std::size_t f = FindWord(v, "FROM", begin); f < end) {
    from = f + 1;
    to = std::min(FindAnyWord(v, {"WHERE", "GROUP", "HAVING", "ORDER"}, from), end);
  }
  if (from < to) CollectTables(std::span<Node>(v).subspan(from, to - from), tables);
  return tables;
}

// Whether `t` may turn out a date once its columns' declarations are known: products and
// averages of anything never are.
bool CanBeDate(const ColumnType& t) {
  switch (t.rule) {
    case ColumnType::Rule::Fixed: return t.type == ValueType::Date || t.type == ValueType::Unknown;
    case ColumnType::Rule::Multiply:
    case ColumnType::Rule::Average: return false;
    default: return true;
  }
}

bool MentionsColumn(const ColumnType& t) {
  if (t.rule == ColumnType::Rule::Column) return !t.tables.empty();
  for (const ColumnType& o : t.operands)
    if (MentionsColumn(o)) return true;
  return false;
}

// What IsDate needs to know of its argument, appended as further arguments: 1 or 0 when the
// statement alone shows whether it is a date, the column and the tables that may hold it when
// its declaration decides; nothing when neither (the provider then takes any number as a date).
void MarkDateTest(Typer& typer, Node& args) {
  std::vector<std::span<const Node>> parts = SplitAtCommas(args.kids);
  if (parts.size() != 1 || parts[0].empty()) return;
  ColumnType t = typer.Expression(parts[0]);
  // Min(x), Max(x), -x, Nz(x, …) and the like have the type of x itself.
  while (t.rule == ColumnType::Rule::Same && t.operands.size() == 1) {
    ColumnType inner = std::move(t.operands[0]);
    t = std::move(inner);
  }
  Nodes extra;
  if (t.rule == ColumnType::Rule::Column) {
    if (t.tables.empty()) return;
    extra.push_back(MakeRaw(QuoteString(t.column)));
    for (const std::string& name : t.tables) {
      extra.push_back(Node{Kind::Comma, ",", {}, 0});
      extra.push_back(MakeRaw(QuoteString(name)));
    }
  } else {
    ValueType v = ResolveType(t, nullptr, nullptr);
    if (v == ValueType::Unknown && CanBeDate(t)) {
      // An expression over columns (a sum, IIf's branches): the provider resolves the typing
      // with their declarations when the statement runs.
      if (!MentionsColumn(t)) return;
      extra.push_back(MakeRaw(QuoteString(kEncodedTypeMarker)));
      extra.push_back(Node{Kind::Comma, ",", {}, 0});
      extra.push_back(MakeRaw(QuoteString(EncodeColumnType(t))));
    } else {
      extra.push_back(MakeRaw(v == ValueType::Date ? "1" : "0"));
    }
  }
  args.kids.push_back(Node{Kind::Comma, ",", {}, 0});
  for (Node& n : extra) args.kids.push_back(std::move(n));
}

void MarkDateTestsAt(Nodes& v, std::size_t begin, std::size_t end, Typer& typer) {
  for (std::size_t i = begin; i < end; ++i) {
    Node& n = v[i];
    if (n.Is(Kind::Group)) {
      if (n.IsSubquery()) {
        MarkDateTests(n.kids);
        continue;
      }
      MarkDateTestsAt(n.kids, 0, n.kids.size(), typer);
      bool call = i > begin && IsNameNode(v[i - 1]) && TextIs(v[i - 1], "ISDATE");
      if (call) MarkDateTest(typer, n);
    }
  }
}

}  // namespace

void MarkDateTests(Nodes& q) {
  // Each arm of a union with its own tables.
  for (std::size_t begin = 0; begin < q.size();) {
    std::size_t end = FindWord(q, "UNION", begin);
    std::vector<TableRef> tables = LevelTables(q, begin, end);
    Typer typer(tables);
    MarkDateTestsAt(q, begin, end, typer);
    begin = end + 1;
  }
}

std::vector<ColumnType> InferColumns(Nodes& q) {
  std::size_t from = 0, to = 0;
  if (!SelectList(q, from, to) || to == from) return {};
  std::size_t fromWord = FindWord(q, "FROM", to);
  std::vector<TableRef> tables;
  if (fromWord < q.size()) {
    std::size_t end = FindAnyWord(q, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION"}, fromWord + 1);
    CollectTables(std::span<Node>(q).subspan(fromWord + 1, end - fromWord - 1), tables);
  }
  Typer typer(tables);
  std::vector<ColumnType> out;
  for (std::span<const Node> item : SplitAtCommas(std::span<const Node>(q).subspan(from, to - from))) {
    bool aliased = item.size() >= 3 && item[item.size() - 2].IsWord("AS") && IsNameNode(item.back());
    std::size_t end = aliased ? item.size() - 2 : item.size();
    std::span<const Node> expr = item.first(end);
    bool star = (end == 1 && expr[0].IsOp("*")) || (end >= 3 && expr[end - 1].IsOp("*"));
    if (star) {
      ColumnType c;
      c.rule = Rule::Star;
      out.push_back(std::move(c));
      continue;
    }
    ColumnType c = typer.Expression(expr);
    // A bare column is typed by the engine from its declaration.
    if (c.rule == Rule::Column) c = Fixed(ValueType::Unknown);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<ColumnType> InferTsqlBitColumns(const Nodes& q) {
  std::size_t from = 0, to = 0;
  if (!SelectList(q, from, to) || to == from) return {};
  std::vector<ColumnType> out;
  bool any = false;
  for (std::span<const Node> item : SplitAtCommas(std::span<const Node>(q).subspan(from, to - from))) {
    // CAST(x AS bit) or CONVERT(bit, x), with an alias or none.
    ValueType t = ValueType::Unknown;
    std::size_t at = item.size() >= 3 && item[1].IsOp("=") ? 2 : 0;  // name = expression
    if (item.size() >= at + 2 && item[at + 1].Is(Kind::Group) && !item[at + 1].kids.empty()) {
      const Nodes& k = item[at + 1].kids;
      const Node* type = nullptr;
      if (TextIs(item[at], "CAST") && k.size() >= 3 && k[k.size() - 2].IsWord("AS")) type = &k.back();
      if (TextIs(item[at], "CONVERT") && k.size() >= 3 && k[1].Is(Kind::Comma)) type = &k[0];
      if (type && TextIs(*type, "BIT")) t = ValueType::Boolean;
      if (type && TextIs(*type, "TINYINT")) t = ValueType::Byte;
    }
    any = any || t != ValueType::Unknown;
    out.push_back(Fixed(t));
  }
  if (!any) return {};
  return out;
}

}  // namespace detail
}  // namespace sql
