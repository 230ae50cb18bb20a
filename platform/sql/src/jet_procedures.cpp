// Jet's stored queries with parameters, which SQLite has no form for: a PARAMETERS declaration
// binds the names it declares to numbered placeholders (with the declared types for the
// provider to convert the values to); CREATE PROCEDURE with a parameter list, or with an action
// query, is given to the provider to keep (as PARAMETERS text); DROP PROCEDURE and DROP VIEW
// to the provider to drop whichever kind of query has the name; EXECUTE to the provider to run
// the kept query with the argument values, which the step's text selects.
#include <string>
#include <string_view>
#include <vector>

#include "jet_rewriter.h"
#include "lexer.h"

namespace sql::detail {

namespace {

struct TypeName {
  std::string_view name;
  ValueType type;
};

// Jet's type names and their synonyms, as a parameter declaration may write them.
constexpr TypeName kTypeNames[] = {
    {"LONG", ValueType::Long},         {"INT", ValueType::Long},          {"INTEGER", ValueType::Long},
    {"INTEGER4", ValueType::Long},     {"COUNTER", ValueType::Long},      {"AUTOINCREMENT", ValueType::Long},
    {"SHORT", ValueType::Integer},     {"SMALLINT", ValueType::Integer},  {"INTEGER2", ValueType::Integer},
    {"BYTE", ValueType::Byte},         {"TINYINT", ValueType::Byte},      {"INTEGER1", ValueType::Byte},
    {"CURRENCY", ValueType::Currency}, {"MONEY", ValueType::Currency},    {"SINGLE", ValueType::Single},
    {"REAL", ValueType::Single},       {"FLOAT4", ValueType::Single},     {"IEEESINGLE", ValueType::Single},
    {"DOUBLE", ValueType::Double},     {"FLOAT", ValueType::Double},      {"FLOAT8", ValueType::Double},
    {"NUMBER", ValueType::Double},     {"NUMERIC", ValueType::Double},    {"DECIMAL", ValueType::Double},
    {"IEEEDOUBLE", ValueType::Double}, {"DATETIME", ValueType::Date},     {"DATE", ValueType::Date},
    {"TIME", ValueType::Date},         {"TIMESTAMP", ValueType::Date},    {"TEXT", ValueType::Text},
    {"VARCHAR", ValueType::Text},      {"CHAR", ValueType::Text},         {"NVARCHAR", ValueType::Text},
    {"NCHAR", ValueType::Text},        {"STRING", ValueType::Text},       {"MEMO", ValueType::Text},
    {"LONGTEXT", ValueType::Text},     {"NTEXT", ValueType::Text},        {"YESNO", ValueType::Boolean},
    {"BIT", ValueType::Boolean},       {"BOOLEAN", ValueType::Boolean},   {"LOGICAL", ValueType::Boolean},
    {"LOGICAL1", ValueType::Boolean},  {"BINARY", ValueType::Binary},     {"VARBINARY", ValueType::Binary},
    {"LONGBINARY", ValueType::Binary}, {"OLEOBJECT", ValueType::Binary},  {"IMAGE", ValueType::Binary},
    {"VALUE", ValueType::Unknown},     {"VARIANT", ValueType::Unknown},
};

bool IsParameterName(const Node& n) { return n.Is(Kind::Name) || (n.Is(Kind::Word) && !IsKeyword(n)); }

[[noreturn]] void BadDeclaration(std::string_view text) {
  ThrowSyntax("Syntax error in PARAMETER clause '" + Excerpt(text, 0) + "'.");
}

// "name type[(n)]" declarations separated by commas.
std::vector<DeclaredParameter> ReadDeclarations(const Nodes& list, std::string_view text) {
  std::vector<DeclaredParameter> out;
  if (list.empty()) return out;
  for (const Nodes& d : Split(list, Kind::Comma)) {
    if (d.size() < 2 || !IsParameterName(d[0]) || !d[1].Is(Kind::Word) || d.size() > 3 ||
        (d.size() == 3 && !d[2].Is(Kind::Group)))
      BadDeclaration(text);
    const TypeName* found = nullptr;
    for (const TypeName& t : kTypeNames)
      if (TextIs(d[1], t.name)) found = &t;
    if (!found) BadDeclaration(text);
    for (const DeclaredParameter& p : out)
      if (SameName(p.name, d[0].text))
        ThrowSyntax("Duplicate output alias '" + std::string(d[0].text) + "' in the PARAMETERS declaration.");
    out.push_back(DeclaredParameter{std::string(d[0].text), found->type});
  }
  return out;
}

// Each use of a declared name becomes ?k (k its place in the declaration); `?` marks written
// in the text take the places after them.
void BindNames(Nodes& nodes, const std::vector<DeclaredParameter>& declared, int& next) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Node& n = nodes[i];
    if (n.Is(Kind::Group)) {
      BindNames(n.kids, declared, next);
      continue;
    }
    if (n.Is(Kind::Param)) {
      n.text = Keep("?" + std::to_string(++next));
      continue;
    }
    if (!IsParameterName(n)) continue;
    // A qualified name (t.x, t!x) is a column, whatever the declaration holds.
    const bool qualified = (i > 0 && (nodes[i - 1].Is(Kind::Dot) || nodes[i - 1].Is(Kind::Bang))) ||
                           (i + 1 < nodes.size() && (nodes[i + 1].Is(Kind::Dot) || nodes[i + 1].Is(Kind::Bang)));
    if (qualified) continue;
    for (std::size_t k = 0; k < declared.size(); ++k) {
      if (SameName(declared[k].name, n.text)) {
        n = Node{Kind::Param, Keep("?" + std::to_string(k + 1)), {}, n.pos};
        break;
      }
    }
  }
}

std::string Trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

bool IsQueryStart(const Node& n) { return n.IsWord("SELECT") || n.IsSubquery(); }

}  // namespace

std::vector<DeclaredParameter> ReadParametersClause(const Nodes& s, std::string_view text) {
  return ReadDeclarations(Slice(s, 1, s.size()), text);
}

bool BindParameters(Nodes& s, const std::vector<DeclaredParameter>& declared) {
  int next = static_cast<int>(declared.size());
  BindNames(s, declared, next);
  return next > 0;
}

bool JetProcedureStep(const Nodes& s, std::string_view text, Step& out) {
  if (s.size() == 1 && (s[0].IsWord("EXEC") || s[0].IsWord("EXECUTE")))
    ThrowSyntax("Syntax error in EXECUTE statement '" + Excerpt(text, 0) + "': a query name must follow.");
  if (s.size() < 2) return false;
  // DROP PROCEDURE / DROP VIEW: a kept query of the name, else the view.
  if (s[0].IsWord("DROP") && (s[1].IsWord("PROCEDURE") || s[1].IsWord("PROC") || s[1].IsWord("VIEW"))) {
    if (s.size() != 3 || !IsNameNode(s[2])) ThrowSyntax("Syntax error in DROP statement '" + Excerpt(text, 0) + "'.");
    out.hook = "drop_procedure";
    out.arguments = {std::string(s[2].text)};
    out.sql = "DROP VIEW " + Render(s[2]);
    return true;
  }
  if (s[0].IsWord("CREATE") && (s[1].IsWord("PROCEDURE") || s[1].IsWord("PROC"))) {
    if (s.size() < 5 || !IsNameNode(s[2])) ThrowSyntax("Syntax error in CREATE PROCEDURE statement '" + Excerpt(text, 0) + "'.");
    const bool listed = s[3].Is(Kind::Group);
    const std::size_t as = listed ? 4 : 3;
    if (as + 1 >= s.size() || !s[as].IsWord("AS"))
      ThrowSyntax("Syntax error in CREATE PROCEDURE statement '" + Excerpt(text, 0) + "'.");
    if (!listed && IsQueryStart(s[as + 1])) return false;  // a stored select query: a view
    const std::string body = Trimmed(text.substr(s[as + 1].pos));
    std::string definition = body;
    if (listed) {
      // The declarations as written, between the list's parentheses.
      std::string_view inner = text.substr(s[3].pos + 1, s[as].pos - s[3].pos - 1);
      std::string list = Trimmed(inner);
      if (list.empty() || list.back() != ')') ThrowSyntax("Syntax error in CREATE PROCEDURE statement '" + Excerpt(text, 0) + "'.");
      list.pop_back();
      ReadDeclarations(s[3].kids, list);  // refused now, not when the query first runs
      list = Trimmed(list);
      if (!list.empty()) definition = "PARAMETERS " + list + ";\r\n" + body;
    }
    out.hook = "create_procedure";
    out.arguments = {std::string(s[2].text), std::move(definition)};
    return true;
  }
  if (s[0].IsWord("EXEC") || s[0].IsWord("EXECUTE")) {
    if (!IsNameNode(s[1])) ThrowSyntax("Syntax error in EXECUTE statement '" + Excerpt(text, 0) + "': a query name must follow.");
    out.hook = "execute_procedure";
    out.arguments = {std::string(s[1].text)};
    Nodes values = Slice(s, 2, s.size());
    if (values.empty()) return true;
    for (const Nodes& v : Split(values, Kind::Comma))
      if (v.empty()) ThrowSyntax("Syntax error in EXECUTE statement '" + Excerpt(text, 0) + "': a value is missing.");
    // The values as one row of a query, so that every Jet literal and expression reads as a
    // query's would and `?` marks bind as in any statement.
    Nodes select{MakeWord("SELECT")};
    select.insert(select.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    std::vector<std::string> rendered = RewriteStatement(std::move(select));
    out.sql = rendered.empty() ? std::string() : rendered.front();
    return true;
  }
  return false;
}

}  // namespace sql::detail
