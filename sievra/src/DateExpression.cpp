// Small readers of the date expressions stored lists hold (see DateExpression.h): one
// tokenizer, the units DateAdd takes, and two recursive-descent parsers that write back only
// what they read, in the chosen dialect.
#include "sievra/DateExpression.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

#include "com/strings.h"

namespace sievra {

namespace {

struct Token {
  enum Kind { Name, Number, Text, Symbol } kind;
  std::string text;
};

// The tokens of a text; nullopt for a character no expression holds, or for more tokens than
// any bound needs (the readers recurse once a parenthesis, so this bounds their depth too).
std::optional<std::vector<Token>> Tokens(const std::string& s) {
  constexpr std::size_t kMostTokens = 256;
  std::vector<Token> out;
  for (std::size_t i = 0; i < s.size();) {
    if (out.size() > kMostTokens) return std::nullopt;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (std::isalpha(c)) {
      std::size_t j = i;
      while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      out.push_back({Token::Name, com::ToLower(s.substr(i, j - i))});
      i = j;
    } else if (std::isdigit(c)) {
      std::size_t j = i;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      if (j - i > 6) return std::nullopt;  // no count of days or years runs that long
      out.push_back({Token::Number, s.substr(i, j - i)});
      i = j;
    } else if (c == '"' || c == '\'') {
      const std::size_t end = s.find(static_cast<char>(c), i + 1);
      if (end == std::string::npos) return std::nullopt;
      out.push_back({Token::Text, com::ToLower(s.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if (std::string("(),+-*").find(static_cast<char>(c)) != std::string::npos) {
      out.push_back({Token::Symbol, std::string(1, static_cast<char>(c))});
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A unit DateAdd takes, by each spelling either dialect knows, with the one each dialect is
// given: Jet's own letters, SQL Server's abbreviations and names (Jet's "h" is SQL Server's "hh").
struct Unit {
  const char* spelling;
  const char* jet;
  const char* server;
  bool serverSpelling;  // SQL Server takes it as written
};
constexpr Unit kUnits[] = {
    {"yyyy", "yyyy", "yyyy", true}, {"yy", "yyyy", "yyyy", true}, {"year", "yyyy", "yyyy", true},
    {"q", "q", "q", true},          {"qq", "q", "q", true},       {"quarter", "q", "q", true},
    {"m", "m", "m", true},          {"mm", "m", "m", true},       {"month", "m", "m", true},
    {"y", "y", "y", true},          {"dy", "y", "y", true},       {"dayofyear", "y", "y", true},
    {"d", "d", "d", true},          {"dd", "d", "d", true},       {"day", "d", "d", true},
    {"w", "w", "w", true},          {"dw", "w", "w", true},       {"weekday", "w", "w", true},
    {"ww", "ww", "ww", true},       {"wk", "ww", "ww", true},     {"week", "ww", "ww", true},
    {"h", "h", "hh", false},        {"hh", "h", "hh", true},      {"hour", "h", "hh", true},
    {"n", "n", "n", true},          {"mi", "n", "n", true},       {"minute", "n", "n", true},
    {"s", "s", "s", true},          {"ss", "s", "s", true},       {"second", "s", "s", true},
};

const Unit* FindUnit(const std::string& spelling) {
  for (const Unit& u : kUnits)
    if (spelling == u.spelling) return &u;
  return nullptr;
}

// A unit as DateAdd is given it in the dialect: quoted on Jet, bare on SQL Server.
std::string UnitText(const Unit& u, bool sqlServer) { return sqlServer ? u.server : "\"" + std::string(u.jet) + "\""; }

// The day of a date (its time of day cut off) as SQL Server writes it.
std::string ServerDayOf(const std::string& date) { return "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT," + date + ")))"; }

// A reader's place in a text's tokens.
class Cursor {
 protected:
  explicit Cursor(std::vector<Token> tokens) : t_(std::move(tokens)) {}
  bool Is(Token::Kind k, const std::string& text = {}) const {
    return at_ < t_.size() && t_[at_].kind == k && (text.empty() || t_[at_].text == text);
  }
  bool Take(const std::string& symbol) {
    if (!Is(Token::Symbol, symbol)) return false;
    ++at_;
    return true;
  }
  bool AtEnd() const { return at_ == t_.size(); }

  std::vector<Token> t_;
  std::size_t at_ = 0;
};

// A range bound as the schema upgrade writes one (see JetDateExpression).
class RangeBoundReader : Cursor {
 public:
  RangeBoundReader(std::vector<Token> tokens, bool sqlServer) : Cursor(std::move(tokens)), sql_(sqlServer) {}

  std::optional<std::string> Whole() {
    auto e = Sum();
    if (!e || !AtEnd() || !today_) return std::nullopt;
    return e;
  }

 private:

  std::optional<std::string> Sum() {
    auto left = Product();
    while (left && (Is(Token::Symbol, "+") || Is(Token::Symbol, "-"))) {
      const std::string op = t_[at_++].text;
      auto right = Product();
      if (!right) return std::nullopt;
      *left += op + *right;
    }
    return left;
  }
  std::optional<std::string> Product() {
    auto left = Factor();
    while (left && Take("*")) {
      auto right = Factor();
      if (!right) return std::nullopt;
      *left += "*" + *right;
    }
    return left;
  }
  std::optional<std::string> Factor() {
    if (Take("-")) {
      auto f = Factor();
      return f ? std::optional<std::string>("-" + *f) : std::nullopt;
    }
    if (Is(Token::Number)) return t_[at_++].text;
    if (Take("(")) {
      auto e = Sum();
      if (!e || !Take(")")) return std::nullopt;
      return "(" + *e + ")";
    }
    if (Is(Token::Name)) return Call();
    return std::nullopt;
  }
  std::optional<std::string> Call() {
    const std::string name = t_[at_++].text;
    if (!Take("(")) return std::nullopt;
    if (name == "date") {
      if (!Take(")")) return std::nullopt;
      today_ = true;
      return sql_ ? ServerDayOf("GetDate()") : "Date()";
    }
    if (name == "dateadd") {
      const Unit* unit = Is(Token::Text) ? FindUnit(t_[at_].text) : nullptr;
      if (!unit) return std::nullopt;
      ++at_;
      if (!Take(",")) return std::nullopt;
      auto count = Sum();
      if (!count || !Take(",")) return std::nullopt;
      auto date = Sum();
      if (!date || !Take(")")) return std::nullopt;
      return "DateAdd(" + UnitText(*unit, sql_) + "," + *count + "," + *date + ")";
    }
    if (name == "day" || name == "month" || name == "weekday") {
      auto date = Sum();
      if (!date) return std::nullopt;
      std::string firstDay;
      if (name == "weekday" && Take(",")) {
        if (!Is(Token::Number)) return std::nullopt;
        firstDay = t_[at_++].text;
      }
      if (!Take(")")) return std::nullopt;
      // The server's day of the week counts from its own first day, as the editor's presets
      // of that dialect write it.
      if (name == "weekday" && sql_) return "DatePart(dw," + *date + ")";
      if (name == "weekday") return "weekday(" + *date + (firstDay.empty() ? "" : "," + firstDay) + ")";
      return (name == "day" ? "Day(" : "Month(") + *date + ")";
    }
    return std::nullopt;
  }

  bool sql_;
  bool today_ = false;  // a bound is a day counted from today; a bare number is no date
};

// A custom period's bound (see PeriodBoundExpression). Each part is read with its kind, a date
// or a number (a day number, in the dialect's own count), since a conversion is written in the
// other dialect by what it converts.
class PeriodBoundReader : Cursor {
 public:
  PeriodBoundReader(std::vector<Token> tokens, bool sqlServer) : Cursor(std::move(tokens)), sql_(sqlServer) {}

  // The bound in the dialect; `native` tells whether the text was written in it already.
  std::optional<std::string> Whole(bool& native) {
    auto v = Part();
    if (!v || !AtEnd() || !v->date) return std::nullopt;
    native = native_;
    return v->text;
  }

 private:
  struct Typed {
    std::string text;
    bool date;
  };

  // Records that the text used a form of the other dialect.
  void Foreign(bool jetForm) {
    if (jetForm == sql_) native_ = false;
  }

  std::optional<Typed> Part() {
    if (!Is(Token::Name)) return std::nullopt;
    const std::string name = t_[at_++].text;
    if (!Take("(")) return std::nullopt;
    if (name == "now" || name == "getdate" || name == "date") {
      if (!Take(")")) return std::nullopt;
      Foreign(name != "getdate");
      if (name == "date") return Typed{sql_ ? ServerDayOf("GetDate()") : "Date()", true};
      return Typed{sql_ ? "GetDate()" : "Now()", true};
    }
    if (name == "datevalue") {
      auto d = Part();
      if (!d || !d->date || !Take(")")) return std::nullopt;
      Foreign(true);
      return Typed{sql_ ? ServerDayOf(d->text) : "DateValue(" + d->text + ")", true};
    }
    if (name == "dateadd") return DateAdd();
    if (name == "convert") return Convert();
    return std::nullopt;
  }

  // DateAdd(unit, whole number, date): the unit quoted as Jet writes it or bare as SQL Server does.
  std::optional<Typed> DateAdd() {
    const bool quoted = Is(Token::Text);
    const Unit* unit = quoted || Is(Token::Name) ? FindUnit(t_[at_].text) : nullptr;
    if (!unit) return std::nullopt;
    ++at_;
    Foreign(quoted);
    if (quoted && std::string(unit->spelling) != unit->jet) native_ = false;
    if (!quoted && !unit->serverSpelling) native_ = false;
    if (!Take(",")) return std::nullopt;
    std::string count = Take("-") ? "-" : "";
    if (!Is(Token::Number)) return std::nullopt;
    count += t_[at_++].text;
    if (!Take(",")) return std::nullopt;
    auto d = Part();
    if (!d || !d->date || !Take(")")) return std::nullopt;
    return Typed{"DateAdd(" + UnitText(*unit, sql_) + "," + count + "," + d->text + ")", true};
  }

  // CONVERT(DATETIME | INT | FLOAT, part), SQL Server's. On Jet a date stays a date and a day
  // number a number; a day number becomes a date by CDate, a date a number by CDbl, and a number
  // a whole one as SQL Server cuts it (a date, whose time of day it rounds, to the nearer day).
  std::optional<Typed> Convert() {
    const std::string type = Is(Token::Name) ? t_[at_].text : std::string();
    if (type != "datetime" && type != "int" && type != "float") return std::nullopt;
    ++at_;
    if (!Take(",")) return std::nullopt;
    auto v = Part();
    if (!v || !Take(")")) return std::nullopt;
    Foreign(false);
    const bool date = type == "datetime";
    if (sql_) return Typed{"CONVERT(" + com::ToUpper(type) + "," + v->text + ")", date};
    if (type == "datetime") return Typed{v->date ? v->text : "CDate(" + v->text + ")", true};
    if (type == "float") return Typed{v->date ? "CDbl(" + v->text + ")" : v->text, false};
    return Typed{v->date ? "Int(CDbl(" + v->text + ")+0.5)" : "Fix(" + v->text + ")", false};
  }

  bool sql_;
  bool native_ = true;
};

}  // namespace

std::optional<std::string> JetDateExpression(const std::string& text, bool sqlServer) {
  auto tokens = Tokens(text);
  if (!tokens || tokens->empty()) return std::nullopt;
  return RangeBoundReader(std::move(*tokens), sqlServer).Whole();
}

bool ReadsOnlyTheDay(const std::string& text) {
  static const char* const kDayFunctions[] = {"DateAdd", "Date",  "DateSerial", "Weekday", "Day",  "Month", "Year",
                                              "Int",     "Fix",   "CDate",      "CDbl",    "CInt", "CLng",  "IIf"};
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\'' || c == '#') {
      const std::size_t end = text.find(static_cast<char>(c), i + 1);
      if (end == std::string::npos) return false;
      i = end + 1;
    } else if (std::isalpha(c) || c == '_') {
      const std::size_t start = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      const std::string word = text.substr(start, i - start);
      if (std::none_of(std::begin(kDayFunctions), std::end(kDayFunctions),
                       [&](const char* f) { return com::EqualsNoCase(word, f); }))
        return false;
    } else if (std::isdigit(c) || (c && std::strchr(" ()+-*/,.", c))) {
      ++i;
    } else {
      return false;  // anything else ({a macro}, [a column]) is not known to be of the day
    }
  }
  return true;
}

std::optional<std::string> PeriodBoundExpression(const std::string& text, bool sqlServer) {
  auto tokens = Tokens(text);
  if (!tokens || tokens->empty()) return std::nullopt;
  bool native = false;
  auto bound = PeriodBoundReader(std::move(*tokens), sqlServer).Whole(native);
  if (bound && native) return text;
  return bound;
}

}  // namespace sievra
