// Filter, Find and Sort criteria (see criteria.h).
#include "criteria.h"

#include <cctype>

#include "ado/constants.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/fold.h"
#include "com/strings.h"
#include "object_errors.h"

namespace ado::detail {

using com::Variant;

struct Criteria::Node {
  enum Kind { And, Or, Compare } kind = Compare;
  std::shared_ptr<const Node> left, right;
  std::size_t column = 0;
  std::string op;  // = <> < > <= >= LIKE
  Variant value;
};

namespace {

// Two values as the databases compare them: texts in the program's text order (what ORDER BY
// and a comparison of text columns give), anything else by the automation comparison, texts
// without regard to case.
com::VarCmp CompareValues(const Variant& a, const Variant& b) {
  const Variant &x = a.Deref(), &y = b.Deref();
  if (x.vt() == com::VT_BSTR && y.vt() == com::VT_BSTR) {
    const int c = com::CompareTextOrder(x.RawString(), y.RawString());
    return c < 0 ? com::VARCMP_LT : (c > 0 ? com::VARCMP_GT : com::VARCMP_EQ);
  }
  return com::VarCompare(a, b, true);
}

[[noreturn]] void Bad(std::string_view text) {
  RaiseObjectError(adErrInvalidArgument, "ADODB.Recordset", "(criteria: " + std::string(text) + ")");
}

class Parser {
 public:
  Parser(std::string_view t, const ColumnResolver& r) : t_(t), resolve_(r) {}

  std::shared_ptr<const Criteria::Node> Expr() {
    auto left = Term();
    while (Keyword("OR")) left = Join(Criteria::Node::Or, left, Term());
    return left;
  }
  bool AtEnd() { Skip(); return i_ >= t_.size(); }

 private:
  using NodePtr = std::shared_ptr<const Criteria::Node>;
  static NodePtr Join(Criteria::Node::Kind k, NodePtr a, NodePtr b) {
    auto n = std::make_shared<Criteria::Node>();
    n->kind = k;
    n->left = std::move(a);
    n->right = std::move(b);
    return n;
  }
  NodePtr Term() {
    auto left = Factor();
    while (Keyword("AND")) left = Join(Criteria::Node::And, left, Factor());
    return left;
  }
  NodePtr Factor() {
    Skip();
    if (i_ < t_.size() && t_[i_] == '(') {
      ++i_;
      auto inner = Expr();
      Skip();
      if (i_ >= t_.size() || t_[i_] != ')') Bad(t_);
      ++i_;
      return inner;
    }
    auto n = std::make_shared<Criteria::Node>();
    n->column = resolve_(Name());
    n->op = Operator();
    n->value = Value();
    return n;
  }
  void Skip() { while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_; }
  bool Keyword(std::string_view k) {
    Skip();
    if (i_ + k.size() <= t_.size() && com::EqualsNoCase(t_.substr(i_, k.size()), k) &&
        (i_ + k.size() == t_.size() || !std::isalnum(static_cast<unsigned char>(t_[i_ + k.size()])))) {
      i_ += k.size();
      return true;
    }
    return false;
  }
  std::string Name() {
    Skip();
    if (i_ < t_.size() && t_[i_] == '[') {
      auto end = t_.find(']', i_);
      if (end == std::string_view::npos) Bad(t_);
      std::string n(t_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
      return n;
    }
    std::size_t b = i_;
    while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '_' || t_[i_] == '.' ||
                              static_cast<unsigned char>(t_[i_]) >= 0x80)) ++i_;
    if (b == i_) Bad(t_);
    return std::string(t_.substr(b, i_ - b));
  }
  std::string Operator() {
    Skip();
    if (Keyword("LIKE")) return "LIKE";
    static const char* const kOps[] = {"<=", ">=", "<>", "=", "<", ">"};
    for (const char* op : kOps) {
      std::string_view o(op);
      if (t_.substr(i_, o.size()) == o) { i_ += o.size(); return std::string(o); }
    }
    Bad(t_);
  }
  Variant Value() {
    Skip();
    if (i_ >= t_.size()) Bad(t_);
    char c = t_[i_];
    if (c == '\'' || c == '"' || c == '#') {
      std::string s;
      ++i_;
      for (;;) {
        if (i_ >= t_.size()) Bad(t_);
        if (t_[i_] == c) {
          if (c != '#' && i_ + 1 < t_.size() && t_[i_ + 1] == c) { s += c; i_ += 2; continue; }
          ++i_;
          break;
        }
        s += t_[i_++];
      }
      if (c == '#') {
        double d;
        if (!com::ParseDate(s, d)) Bad(t_);
        return Variant::FromDate(d);
      }
      return Variant(std::move(s));
    }
    if (Keyword("NULL")) return Variant::Null();
    if (Keyword("TRUE")) return Variant(true);
    if (Keyword("FALSE")) return Variant(false);
    std::size_t b = i_;
    while (i_ < t_.size() && !std::isspace(static_cast<unsigned char>(t_[i_])) && t_[i_] != ')') ++i_;
    double d;
    if (!com::ParseNumber(t_.substr(b, i_ - b), d)) Bad(t_);
    return Variant(d);
  }

  std::string_view t_;
  const ColumnResolver& resolve_;
  std::size_t i_ = 0;
};

bool Evaluate(const Criteria::Node& n, const CellReader& cell) {
  switch (n.kind) {
    case Criteria::Node::And: return Evaluate(*n.left, cell) && Evaluate(*n.right, cell);
    case Criteria::Node::Or: return Evaluate(*n.left, cell) || Evaluate(*n.right, cell);
    default: break;
  }
  const Variant& v = cell(n.column);
  if (n.value.IsNull()) {
    if (n.op == "=") return v.IsNull();
    if (n.op == "<>") return !v.IsNull();
    return false;
  }
  if (v.IsNull()) return false;
  if (n.op == "LIKE") return LikeMatch(v.ToDisplayString(), n.value.ToDisplayString());
  com::VarCmp c;
  try {
    c = CompareValues(v, n.value);
  } catch (const com::ComError&) {
    return false;  // a text that is no number never equals one
  }
  if (n.op == "=") return c == com::VARCMP_EQ;
  if (n.op == "<>") return c != com::VARCMP_EQ;
  if (n.op == "<") return c == com::VARCMP_LT;
  if (n.op == ">") return c == com::VARCMP_GT;
  if (n.op == "<=") return c == com::VARCMP_LT || c == com::VARCMP_EQ;
  return c == com::VARCMP_GT || c == com::VARCMP_EQ;
}

}  // namespace

Criteria Criteria::Parse(std::string_view text, const ColumnResolver& resolve) {
  Parser p(text, resolve);
  Criteria c;
  c.root_ = p.Expr();
  if (!p.AtEnd()) Bad(text);
  return c;
}

bool Criteria::Matches(const CellReader& cell) const { return Evaluate(*root_, cell); }

std::vector<SortKey> ParseSort(std::string_view text, const ColumnResolver& resolve) {
  std::vector<SortKey> keys;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    start = comma == std::string_view::npos ? text.size() : comma + 1;
    std::size_t b = part.find_first_not_of(' '), e = part.find_last_not_of(' ');
    if (b == std::string_view::npos) continue;
    part = part.substr(b, e - b + 1);
    bool desc = false;
    auto space = part.find_last_of(' ');
    if (space != std::string_view::npos && part.back() != ']') {
      std::string_view dir = part.substr(space + 1);
      if (com::EqualsNoCase(dir, "DESC")) { desc = true; part = part.substr(0, space); }
      else if (com::EqualsNoCase(dir, "ASC")) part = part.substr(0, space);
    }
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (part.size() >= 2 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
    keys.push_back({resolve(part), desc});
  }
  return keys;
}

int CompareCells(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  try {
    switch (CompareValues(a, b)) {
      case com::VARCMP_LT: return -1;
      case com::VARCMP_GT: return 1;
      default: return 0;
    }
  } catch (const com::ComError&) {
    return com::CompareTextOrder(a.ToDisplayString(), b.ToDisplayString());
  }
}

bool LikeMatch(std::string_view text, std::string_view pattern) {
  std::u16string t = com::Utf8ToUtf16(com::FoldCase(text)), p = com::Utf8ToUtf16(com::FoldCase(pattern));
  // Iterative wildcard match with backtracking to the last star.
  std::size_t ti = 0, pi = 0, star = std::u16string::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == u'_' || p[pi] == t[ti])) { ++ti; ++pi; }
    else if (pi < p.size() && (p[pi] == u'*' || p[pi] == u'%')) { star = pi++; mark = ti; }
    else if (star != std::u16string::npos) { pi = star + 1; ti = ++mark; }
    else return false;
  }
  while (pi < p.size() && (p[pi] == u'*' || p[pi] == u'%')) ++pi;
  return pi == p.size();
}

}  // namespace ado::detail
