// Expression-level rewrites from T-SQL to PostgreSQL: names lower-cased as PostgreSQL folds them,
// #temp names, @@IDENTITY, table hints dropped, + between texts as ||, Nulls placed in ORDER BY
// as SQL Server sorts them, and the T-SQL function family called in the support schema. The type
// of a + operand is decided from what the text shows: literals, text functions, CONVERT and CAST
// to text types; a + between operands of unknown type stays for the schema's text operator.
#include <array>

#include "jet_rewriter.h"
#include "lexer.h"
#include "literal_mask.h"
#include "tsql_rewriter.h"

namespace sql::detail {

std::string_view Lower(std::string_view text) {
  bool upper = false;
  for (char c : text) upper = upper || (c >= 'A' && c <= 'Z');
  if (!upper) return text;
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Keep(std::move(out));
}

namespace {

Node Op(std::string_view text) { return Node{Kind::Op, text, {}, 0}; }

bool IsComparison(const Node& n) {
  return n.IsOp("=") || n.IsOp("<>") || n.IsOp("<") || n.IsOp(">") || n.IsOp("<=") || n.IsOp(">=");
}

bool AnyWord(const Node& n, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (n.IsWord(w)) return true;
  }
  return false;
}

bool IsHint(const Node& n) {
  return AnyWord(n, {"NOLOCK", "READUNCOMMITTED", "READCOMMITTED", "REPEATABLEREAD", "SERIALIZABLE", "ROWLOCK",
                     "PAGLOCK", "TABLOCK", "TABLOCKX", "UPDLOCK", "XLOCK", "HOLDLOCK", "READPAST", "NOWAIT"});
}

// (NOLOCK), (UPDLOCK, ROWLOCK): PostgreSQL readers never block, so the hints go.
bool IsHintGroup(const Node& g) {
  if (!g.Is(Kind::Group) || g.kids.empty()) return false;
  for (const Node& k : g.kids) {
    if (!IsHint(k) && !k.Is(Kind::Comma)) return false;
  }
  return true;
}

// ---- + between texts --------------------------------------------------------------------

enum class Type { Unknown, Number, Text };

bool TextFunction(const Node& n) {
  return AnyWord(n, {"LEFT", "RIGHT", "SUBSTRING", "LTRIM", "RTRIM", "UPPER", "LOWER", "REPLACE", "STR", "CHAR",
                     "NCHAR", "SPACE", "REPLICATE", "REVERSE", "STUFF", "QUOTENAME", "DB_NAME", "HOST_NAME",
                     "APP_NAME", "SUSER_SNAME", "CONCAT", "FORMAT", "DATENAME"});
}

bool NumberFunction(const Node& n) {
  return AnyWord(n, {"LEN", "CHARINDEX", "DATEPART", "DATEDIFF", "YEAR", "MONTH", "DAY", "COUNT", "ABS", "ROUND",
                     "FLOOR", "CEILING", "ISNUMERIC", "ISDATE", "DATALENGTH"});
}

struct Folder {
  Nodes& v;
  bool rewrite;

  // Chains ([+-] operand …) end at these.
  bool Breaks(std::size_t i) const {
    const Node& n = v[i];
    if (n.Is(Kind::Comma) || n.Is(Kind::Semicolon) || IsComparison(n)) return true;
    return IsKeyword(n) && !n.IsWord("CASE") && !n.IsWord("NULL");
  }

  bool Sign(std::size_t i) const { return v[i].IsOp("+") || v[i].IsOp("-"); }

  // Every chain in [from, to); the type of the last one.
  Type Range(std::size_t from, std::size_t to) {
    Type last = Type::Unknown;
    std::size_t i = from;
    while (i < to) {
      if (Breaks(i)) {
        ++i;
        continue;
      }
      last = Chain(i, to);
    }
    return last;
  }

  // operand (+|- operand)*, left to right: once the running value is text, + joins.
  Type Chain(std::size_t& i, std::size_t to) {
    Type running = Operand(i, to);
    while (i < to && Sign(i)) {
      std::size_t op = i++;
      Type t = Operand(i, to);
      if (v[op].IsOp("+") && (running == Type::Text || t == Type::Text)) {
        if (rewrite) v[op] = Op("||");
        running = Type::Text;
      } else {
        running = running == Type::Number && t == Type::Number ? Type::Number : Type::Unknown;
      }
    }
    return running;
  }

  Type Operand(std::size_t& i, std::size_t to) {
    std::size_t from = i;
    bool signed_ = false;
    while (i < to && Sign(i)) {
      signed_ = true;
      ++i;
    }
    if (i < to && v[i].IsWord("CASE")) return Case(i, to);
    std::size_t start = i;
    bool arithmetic = false, joined = false;
    while (i < to && !Breaks(i)) {
      if (Sign(i) && i > start && !v[i - 1].Is(Kind::Op)) break;
      if (v[i].IsOp("*") || v[i].IsOp("/") || v[i].IsOp("%")) arithmetic = true;
      if (v[i].IsOp("||")) joined = true;
      ++i;
    }
    if (joined) return Type::Text;
    if (signed_ || arithmetic) return Type::Number;
    return Primary(start, i, from);
  }

  Type Primary(std::size_t a, std::size_t b, std::size_t) {
    if (b - a == 1) {
      const Node& n = v[a];
      if (n.Is(Kind::String)) return Type::Text;
      if (n.Is(Kind::Number)) return Type::Number;
      if (n.Is(Kind::Group) && !n.IsSubquery()) return Folder{const_cast<Nodes&>(n.kids), false}.Range(0, n.kids.size());
      return Type::Unknown;
    }
    if (b - a == 2 && v[a].Is(Kind::Word) && v[a + 1].Is(Kind::Group)) return Call(v[a], v[a + 1].kids);
    return Type::Unknown;
  }

  static Type Call(const Node& name, const Nodes& args) {
    if (TextFunction(name)) return Type::Text;
    if (NumberFunction(name)) return Type::Number;
    if (name.IsWord("CONVERT") || name.IsWord("CAST")) {
      Nodes type;
      if (name.IsWord("CONVERT")) {
        std::size_t comma = 0;
        while (comma < args.size() && !args[comma].Is(Kind::Comma)) ++comma;
        type = Slice(args, 0, comma);
      } else {
        std::size_t as = args.size();
        for (std::size_t k = 0; k < args.size(); ++k) {
          if (args[k].IsWord("AS")) as = k;
        }
        type = Slice(args, as + 1, args.size());
      }
      MappedType m;
      if (!MapTsqlType(type, m)) return Type::Unknown;
      if (m.family == TypeFamily::Text) return Type::Text;
      return m.family == TypeFamily::Integer || m.family == TypeFamily::Float ? Type::Number : Type::Unknown;
    }
    if (name.IsWord("ISNULL") || name.IsWord("COALESCE") || name.IsWord("NULLIF")) {
      Folder inner{const_cast<Nodes&>(args), false};  // reads only
      for (std::size_t from = 0, k = 0; k <= args.size(); ++k) {
        if (k < args.size() && !args[k].Is(Kind::Comma)) continue;
        if (inner.Range(from, k) == Type::Text) return Type::Text;
        from = k + 1;
      }
    }
    return Type::Unknown;
  }

  // CASE … END: its inner expressions are chains of their own; text when a result is.
  Type Case(std::size_t& i, std::size_t to) {
    std::size_t depth = 0, part = i + 1;
    bool value = false;
    Type result = Type::Unknown;
    auto close = [&](std::size_t end) {
      Type t = Range(part, end);
      if (value && t == Type::Text) result = Type::Text;
    };
    for (++i; i < to; ++i) {
      if (v[i].IsWord("CASE")) ++depth;
      if (depth > 0) {
        if (v[i].IsWord("END")) --depth;
        continue;
      }
      if (AnyWord(v[i], {"WHEN", "THEN", "ELSE", "END"})) {
        close(i);
        value = v[i].IsWord("THEN") || v[i].IsWord("ELSE");
        part = i + 1;
        if (v[i].IsWord("END")) {
          ++i;
          return result;
        }
      }
    }
    ThrowSyntax("Incorrect syntax near the keyword 'CASE': it has no END in '" + Render(v) + "'.");
  }
};

// ---- ORDER BY ---------------------------------------------------------------------------

// SQL Server sorts Nulls as the lowest values; PostgreSQL as the highest.
void PlaceNulls(Nodes& v) {
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (!v[i].IsWord("ORDER") || !v[i + 1].IsWord("BY")) continue;
    std::size_t end = i + 2;
    while (end < v.size() && !AnyWord(v[end], {"OFFSET", "FOR", "OPTION", "UNION"}) && !v[end].Is(Kind::Semicolon)) ++end;
    Nodes items = Slice(v, i + 2, end);
    std::vector<Nodes> parts = Split(std::move(items), Kind::Comma);
    for (Nodes& p : parts) {
      if (p.empty() || FindWord(p, "NULLS") < p.size()) continue;
      p.push_back(MakeRaw(p.back().IsWord("DESC") ? "NULLS LAST" : "NULLS FIRST"));
    }
    Nodes joined = Join(parts, Kind::Comma);
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 2), v.begin() + static_cast<std::ptrdiff_t>(end));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i + 2), joined.begin(), joined.end());
    i += 1 + joined.size();
  }
}

// ---- functions --------------------------------------------------------------------------

// Dateparts and their abbreviations → the support functions' names.
std::string_view DatePart(const Nodes& arg) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kParts = {{
      {"YEAR", "year"}, {"YY", "year"}, {"YYYY", "year"}, {"QUARTER", "quarter"}, {"QQ", "quarter"},
      {"Q", "quarter"}, {"MONTH", "month"}, {"MM", "month"}, {"M", "month"}, {"DAYOFYEAR", "dayofyear"},
      {"DY", "dayofyear"}, {"Y", "dayofyear"}, {"DAY", "day"}, {"DD", "day"}, {"D", "day"},
      {"WEEK", "week"}, {"WK", "week"}, {"WW", "week"}, {"WEEKDAY", "weekday"}, {"DW", "weekday"},
      {"W", "weekday"}, {"HOUR", "hour"}, {"HH", "hour"}, {"MINUTE", "minute"}, {"MI", "minute"},
      {"N", "minute"}, {"SECOND", "second"}, {"SS", "second"}, {"S", "second"}, {"MILLISECOND", "millisecond"},
  }};
  if (arg.size() == 1 && (arg[0].Is(Kind::Word) || arg[0].Is(Kind::Name) || arg[0].Is(Kind::String))) {
    if (arg[0].Is(Kind::String)) MarkLiteralRead();
    for (const auto& [name, canonical] : kParts) {
      if (TextIs(arg[0], name)) return canonical;
    }
    if (TextIs(arg[0], "MS")) return "millisecond";
  }
  ThrowSyntax("'" + Render(arg) + "' is not a recognized datepart option.");
}

// A function name as the target spells it (a word, so that its arguments follow unspaced).
Node FunctionName(std::string_view name) { return Node{Kind::Word, Keep(std::string(name)), {}, 0}; }

// CAST(call AS type).
Nodes CastOf(Nodes value, std::string_view type) {
  value.push_back(MakeWord("AS"));
  value.push_back(MakeRaw(std::string(type)));
  return Nodes{MakeWord("CAST"), MakeGroup(std::move(value))};
}

Nodes Args(std::vector<Nodes> parts) { return Join(parts, Kind::Comma); }

// CONVERT(type, x[, style]) and CAST(x AS type): the support function for the type's family.
Nodes Conversion(const Nodes& type, Nodes value, Nodes style, const Nodes& whole) {
  MappedType m;
  if (!MapTsqlType(type, m)) ThrowSyntax("Type " + Render(type) + " is not a defined system type in '" + Render(whole) + "'.");
  std::vector<Nodes> args{std::move(value)};
  auto fn = [&](std::string_view name) {
    return Nodes{FunctionName(name), MakeGroup(Args(std::move(args)))};
  };
  switch (m.family) {
    case TypeFamily::Text:
      if (!style.empty() || !m.length.empty()) args.push_back(style.empty() ? Nodes{MakeRaw("0")} : std::move(style));
      if (!m.length.empty()) args.push_back(Nodes{MakeRaw(m.length)});
      return fn("tsql.to_text");
    case TypeFamily::DateTime:
    case TypeFamily::Date: {
      if (!style.empty()) args.push_back(std::move(style));
      Nodes call = fn("tsql.to_datetime");
      return m.family == TypeFamily::DateTime ? call : CastOf(std::move(call), "date");
    }
    case TypeFamily::Integer: {
      Nodes call = fn("tsql.to_int");
      return m.postgres == "integer" ? call : CastOf(std::move(call), m.postgres);
    }
    case TypeFamily::Float: return fn("tsql.to_float");
    case TypeFamily::Other: break;
  }
  return CastOf(std::move(args[0]), m.postgres);
}

// Function names passed on to the support schema unchanged but for the schema.
bool SupportFunction(const Node& n) {
  return AnyWord(n, {"LEN", "CHARINDEX", "ISNUMERIC", "ISDATE", "YEAR", "MONTH", "DAY", "DATALENGTH"});
}

// The call of `name` with `args` (a group's kids) in PostgreSQL's form; empty to keep it.
Nodes RewriteCall(const Node& name, Nodes& args, const Nodes& whole) {
  auto wrap = [](std::string_view text, Nodes a) { return Nodes{FunctionName(text), MakeGroup(std::move(a))}; };
  if (name.IsWord("ISNULL")) return wrap("COALESCE", std::move(args));
  if (name.IsWord("GETDATE") || name.IsWord("GETUTCDATE") || name.IsWord("SYSDATETIME")) {
    return wrap(name.IsWord("GETUTCDATE") ? "tsql.getutcdate" : "tsql.getdate", {});
  }
  if (name.IsWord("SCOPE_IDENTITY") || name.IsWord("IDENT_CURRENT")) return wrap("tsql.identity", {});
  if (name.IsWord("NEWID")) return wrap("gen_random_uuid", {});
  if (name.IsWord("DB_NAME") && args.empty()) return wrap("current_database", {});
  if (name.IsWord("LEFT") || name.IsWord("RIGHT")) return wrap(name.IsWord("LEFT") ? "tsql.\"left\"" : "tsql.\"right\"", std::move(args));
  if (name.IsWord("CHAR") || name.IsWord("NCHAR")) return wrap("chr", std::move(args));
  if (name.IsWord("SPACE")) return wrap("repeat", Args({Nodes{MakeRaw("' '")}, std::move(args)}));
  if (name.IsWord("REPLICATE")) return wrap("repeat", std::move(args));
  if (SupportFunction(name)) return wrap("tsql." + std::string(Lower(name.text)), std::move(args));
  if (name.IsWord("DATEADD") || name.IsWord("DATEDIFF") || name.IsWord("DATEPART") || name.IsWord("DATENAME")) {
    std::vector<Nodes> parts = Split(args, Kind::Comma);  // a copy: messages show the call whole
    std::size_t want = name.IsWord("DATEPART") || name.IsWord("DATENAME") ? 2 : 3;
    if (parts.size() != want) ThrowSyntax("The " + std::string(name.text) + " function requires " + std::to_string(want) + " arguments in '" + Render(whole) + "'.");
    parts[0] = Nodes{MakeRaw(QuoteString(DatePart(parts[0])))};
    return wrap("tsql." + std::string(Lower(name.text)), Args(std::move(parts)));
  }
  if (name.IsWord("CONVERT")) {
    std::vector<Nodes> parts = Split(args, Kind::Comma);  // a copy: messages show the call whole
    if (parts.size() < 2 || parts.size() > 3) ThrowSyntax("The CONVERT function requires 2 or 3 arguments in '" + Render(whole) + "'.");
    return Conversion(parts[0], std::move(parts[1]), parts.size() == 3 ? std::move(parts[2]) : Nodes{}, whole);
  }
  if (name.IsWord("CAST")) {
    std::size_t as = args.size();
    for (std::size_t k = 0; k < args.size(); ++k) {
      if (args[k].IsWord("AS")) as = k;
    }
    if (as == args.size()) ThrowSyntax("Incorrect syntax near 'CAST': it has no AS in '" + Render(whole) + "'.");
    return Conversion(Slice(args, as + 1, args.size()), Slice(args, 0, as), {}, whole);
  }
  return {};
}

void RewriteCalls(Nodes& v) {
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (!v[i].Is(Kind::Word) || !v[i + 1].Is(Kind::Group)) continue;
    if (i > 0 && v[i - 1].Is(Kind::Dot)) continue;  // a function of the database's own
    if (IsKeyword(v[i]) && !v[i].IsWord("LEFT") && !v[i].IsWord("RIGHT")) continue;
    Nodes call = RewriteCall(v[i], v[i + 1].kids, v);
    if (call.empty()) continue;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(i + 2));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), call.begin(), call.end());
    i += call.size() - 1;
  }
}

}  // namespace

// SQL Server's LIKE reads "[x]" as the character x and a backslash as itself; PostgreSQL's
// LIKE escapes with a backslash. A pattern written for SQL Server keeps its meaning: "[x]"
// becomes x (escaped when it is %, _ or a backslash) and every other backslash is doubled.
// Character ranges ("[a-z]") have no PostgreSQL form and stay as written. The pattern is a
// literal, or the literal a call folds (`LIKE bv_lower('[[]a%')`).
void RewriteTsqlLikePattern(Nodes& v, std::size_t i) {
  const LikeLiteral pattern = FindLikeLiteral(v, i);
  if (!pattern.literal) return;
  std::string_view p = pattern.literal->text;
  if (p.find('[') == std::string::npos && p.find('\\') == std::string::npos) return;
  std::string out;
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] == '[' && k + 2 < p.size() && p[k + 2] == ']') {
      const char c = p[k + 1];
      if (c == '%' || c == '_' || c == '\\') out += '\\';
      out += c;
      k += 2;
    } else {
      if (p[k] == '\\') out += '\\';
      out += p[k];
    }
  }
  if (out != p) pattern.literal->text = Keep(std::move(out));
}

// SQL Server compares texts without regard to case, and so does citext's LIKE, but PostgreSQL
// can use no index for it: a prefix search walks the whole table; and citext lowers as the
// database's locale does, which under the C locale folds ASCII alone. A column matched against one
// pattern, `col [NOT] LIKE p`, becomes `bv_casefold(col::text) [NOT] LIKE bv_casefold(p)`, both
// sides with every letter folded whatever the locale (tsql.sql), which the prefix index each text
// index has beside it (tsql.add_prefix_indexes) serves; `bv_casefold_ascii` for a literal that
// IsUnanchoredAsciiPattern. Other shapes (an expression on either
// side) stay as written. `i` is the LIKE's place and moves with it.
void RewriteTsqlLikeColumn(Nodes& v, std::size_t& i) {
  const std::size_t pattern = i + 1;
  if (pattern >= v.size() || !(v[pattern].Is(Kind::String) || v[pattern].Is(Kind::Param))) return;
  if (pattern + 1 < v.size() && (v[pattern + 1].Is(Kind::Op) || v[pattern + 1].Is(Kind::Dot))) return;
  const bool negated = i > 0 && v[i - 1].IsWord("NOT");
  const std::size_t end = negated ? i - 1 : i;  // one past the column
  auto isName = [&](std::size_t k) {
    const Node& n = v[k];
    if (n.Is(Kind::Name)) return true;
    return n.Is(Kind::Word) && !IsKeyword(n) && n.text.front() != '@' && n.text.front() != '#';
  };
  if (end == 0 || !isName(end - 1)) return;
  std::size_t start = end - 1;
  while (start >= 2 && v[start - 1].Is(Kind::Dot) && isName(start - 2)) start -= 2;
  if (start > 0) {
    const Node& before = v[start - 1];
    const bool opens = before.Is(Kind::Comma) || (before.Is(Kind::Word) && IsKeyword(before));
    if (!opens) return;
  }
  const std::span<const Node> column(v.data() + start, end - start);
  // A pattern of ASCII alone that no index can serve (it starts with a wildcard) matches the
  // same rows with ASCII folded alone: no other letter of the value can meet one of the pattern.
  const char* fold =
      v[pattern].Is(Kind::String) && IsUnanchoredAsciiPattern(v[pattern].text) ? "bv_casefold_ascii" : "bv_casefold";
  Nodes out{MakeWord(fold), MakeGroup(Nodes{MakeRaw(Render(column) + "::text")})};
  if (negated) out.push_back(v[i - 1]);
  out.push_back(v[i]);
  out.push_back(MakeWord(fold));
  out.push_back(MakeGroup(Nodes{v[pattern]}));
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(start), v.begin() + static_cast<std::ptrdiff_t>(pattern + 1));
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(start), out.begin(), out.end());
  i = start + out.size() - 1;  // the pattern's group, already in its final form
}

void RewriteTsqlExpressions(Nodes& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    Node& n = v[i];
    switch (n.kind) {
      case Kind::Word:
        if (n.IsWord("LIKE")) {
          RewriteTsqlLikePattern(v, i);
          RewriteTsqlLikeColumn(v, i);
          break;
        }
        if (n.text.front() == '#') {
          n = Node{Kind::Name, Lower(n.text), {}, n.pos};
        } else if (n.IsWord("@@IDENTITY")) {
          n = MakeRaw("tsql.identity()");
        } else if (n.IsWord("@@SPID")) {
          n = MakeRaw("pg_backend_pid()");
        } else if (n.IsWord("WITH") && i + 1 < v.size() && IsHintGroup(v[i + 1])) {
          if (i == 0) ThrowSyntax("Incorrect syntax near 'WITH': a table hint must follow a table in '" + Render(v) + "'.");
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(i + 2));
          --i;
        }
        break;
      case Kind::Name: n.text = Lower(n.text); break;
      case Kind::Group:
        if (IsHintGroup(n)) {
          // A hint belongs to the table before it; a hint with no table is no statement.
          if (i == 0) ThrowSyntax("Incorrect syntax near '" + Render(n.kids) + "': a table hint must follow a table in '" + Render(v) + "'.");
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
          --i;
        } else if (n.IsSubquery()) {
          RewriteTsqlExpressions(n.kids);
          n.kids = RewriteQuery(std::move(n.kids), Target::PostgreSQL);
        } else if (i > 0 && v[i - 1].IsWord("CONVERT")) {
          // The type stays as written (char(8) is no call of CHAR); the rest is an expression.
          std::size_t comma = 0;
          while (comma < n.kids.size() && !n.kids[comma].Is(Kind::Comma)) ++comma;
          Nodes rest = Slice(n.kids, comma, n.kids.size());
          RewriteTsqlExpressions(rest);
          n.kids.resize(comma);
          n.kids.insert(n.kids.end(), rest.begin(), rest.end());
        } else {
          RewriteTsqlExpressions(n.kids);
        }
        break;
      default: break;
    }
  }
  Folder{v, true}.Range(0, v.size());
  PlaceNulls(v);
  RewriteCalls(v);
}

}  // namespace sql::detail
