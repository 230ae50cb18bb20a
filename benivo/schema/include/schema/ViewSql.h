// The idioms of a reporting view in each dialect: on the server a view of dbo whose tables are
// named with the owner, on a file database a stored query ending in a semicolon; a Null taken as
// 0 or the empty text (ISNULL there, IIf over IsNull here); joins written left to right, each
// one on a file database wrapped in parentheses with the joins before it.
#pragma once

#include <string>
#include <vector>

namespace benivo::schema {

struct ViewSql {
  bool server;

  // The statement's head, "CREATE VIEW dbo.<name> AS " or "CREATE PROCEDURE <name> AS ".
  std::string Create(const std::string& name) const {
    return server ? "CREATE VIEW dbo." + name + " AS " : "CREATE PROCEDURE " + name + " AS ";
  }
  std::string End() const { return server ? "" : ";"; }
  std::string T(const std::string& table) const { return server ? "dbo." + table : table; }
  std::string Zero(const std::string& e) const { return Or(e, "0"); }
  std::string Empty(const std::string& e) const { return Or(e, "''"); }
  std::string Or(const std::string& e, const std::string& none) const {
    return server ? "ISNULL(" + e + "," + none + ")" : "IIf(IsNull(" + e + ")," + none + "," + e + ")";
  }
  std::string Join() const { return server ? " + " : " & "; }
  std::string Yes() const { return server ? "1" : "True"; }
  std::string No() const { return server ? "0" : "False"; }
  std::string Left() const { return server ? " LEFT OUTER JOIN " : " LEFT JOIN "; }
  // A payment's date: its expected date until it has an actual one.
  std::string PaymentDate(const std::string& p) const {
    return server ? "CASE WHEN IsDate(" + p + ".actualDate) = 0 THEN " + p + ".expectedDate ELSE " + p + ".actualDate END"
                  : "IIf(IsDate(" + p + ".actualDate)=0," + p + ".expectedDate," + p + ".actualDate)";
  }
};

// On a file, a sub-select that several columns (or the WHERE) of one row read, computed once
// per `key`: the file engine evaluates each column's sub-select on its own, so the first use
// holds the result under `name` and the others take it (the file provider keeps it for the
// running statement only). A Null result is not held: it is read again.
inline std::string HeldForRow(const std::string& name, const std::string& key, const std::string& subselect) {
  return "Coalesce(bv_held('" + name + "', " + key + "), bv_hold('" + name + "', " + key + ", " + subselect + "))";
}

// A FROM clause: the first source, then each join in the order given.
class FromClause {
 public:
  FromClause(const ViewSql& sql, std::string first) : sql_(sql), text_(std::move(first)) {}
  FromClause& Inner(const std::string& source, const std::string& on) { return Add(" INNER JOIN ", source, on); }
  FromClause& Left(const std::string& source, const std::string& on) { return Add(sql_.Left(), source, on); }
  // "LEFT OUTER JOIN" in both dialects (the file's joins still wrapped left to right).
  FromClause& LeftOuter(const std::string& source, const std::string& on) { return Add(" LEFT OUTER JOIN ", source, on); }
  std::string Text() const { return sql_.server ? text_ : std::string(joins_ > 1 ? joins_ - 1 : 0, '(') + text_; }

 private:
  FromClause& Add(const std::string& kind, const std::string& source, const std::string& on) {
    if (!sql_.server && joins_ > 0) text_ += ")";
    text_ += kind + source + " ON " + on;
    ++joins_;
    return *this;
  }
  ViewSql sql_;
  std::string text_;
  int joins_ = 0;
};

// A select list built column by column; `Of` adds columns of one table or alias by name.
class SelectList {
 public:
  SelectList& Add(const std::string& expression) {
    items_.push_back(expression);
    return *this;
  }
  SelectList& As(const std::string& expression, const std::string& alias) { return Add(expression + " AS " + alias); }
  SelectList& Of(const std::string& source, const std::vector<std::string>& columns) {
    for (const auto& c : columns) Add(source + "." + c);
    return *this;
  }
  std::size_t Size() const { return items_.size(); }
  std::string Text() const {
    std::string text;
    for (const auto& item : items_) text += (text.empty() ? "" : ", ") + item;
    return text;
  }

 private:
  std::vector<std::string> items_;
};

// The names `prefix` + n for n from `first` to `last`.
inline std::vector<std::string> Numbered(const std::string& prefix, int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back(prefix + std::to_string(n));
  return names;
}

// Two column lists, one after the other.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace benivo::schema
