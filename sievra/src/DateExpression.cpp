// A small reader of Jet date expressions (see DateExpression.h): a tokenizer and a
// recursive-descent parser that writes back only what it read, in the chosen dialect.
#include "sievra/DateExpression.h"

#include <cctype>
#include <set>
#include <vector>

#include "com/strings.h"

namespace sievra {

namespace {

struct Token {
  enum Kind { Name, Number, Text, Symbol } kind;
  std::string text;
};

std::optional<std::vector<Token>> Tokens(const std::string& s) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < s.size();) {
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
    } else if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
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

class Reader {
 public:
  Reader(std::vector<Token> tokens, bool sqlServer) : t_(std::move(tokens)), sql_(sqlServer) {}

  std::optional<std::string> Whole() {
    auto e = Sum();
    if (!e || at_ != t_.size() || !today_) return std::nullopt;
    return e;
  }

 private:
  bool Is(Token::Kind k, const std::string& text = {}) const {
    return at_ < t_.size() && t_[at_].kind == k && (text.empty() || t_[at_].text == text);
  }
  bool Take(const std::string& symbol) {
    if (!Is(Token::Symbol, symbol)) return false;
    ++at_;
    return true;
  }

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
      return sql_ ? "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))" : "Date()";
    }
    if (name == "dateadd") {
      static const std::set<std::string> units = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"};
      if (!Is(Token::Text) || !units.count(t_[at_].text)) return std::nullopt;
      const std::string unit = t_[at_++].text;
      if (!Take(",")) return std::nullopt;
      auto count = Sum();
      if (!count || !Take(",")) return std::nullopt;
      auto date = Sum();
      if (!date || !Take(")")) return std::nullopt;
      return "DateAdd(" + (sql_ ? unit : "\"" + unit + "\"") + "," + *count + "," + *date + ")";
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

  std::vector<Token> t_;
  bool sql_;
  std::size_t at_ = 0;
  bool today_ = false;  // a bound is a day counted from today; a bare number is no date
};

}  // namespace

std::optional<std::string> JetDateExpression(const std::string& text, bool sqlServer) {
  auto tokens = Tokens(text);
  if (!tokens || tokens->empty()) return std::nullopt;
  return Reader(std::move(*tokens), sqlServer).Whole();
}

}  // namespace sievra
