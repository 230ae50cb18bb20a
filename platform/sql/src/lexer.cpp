// Tokenizer for Jet SQL and T-SQL: words, [names], 'strings' and "strings" (names in T-SQL) with
// doubled-quote escapes, #dates# (Jet) or #temp names (T-SQL), numbers, operators and comments,
// folded into groups at parentheses.
#include "lexer.h"

#include "com/strings.h"

#include <cctype>

#include "com/error.h"
#include "sql/translator.h"

namespace sql::detail {

namespace {
// Turns statement text into a tree of nodes, most of which view the statement's own bytes. Lex
// first checks the text as a whole, then one Lexer moves a single cursor over it: Level skips
// blanks, takes a token and calls itself at each opening parenthesis, so groups nest as the text
// does. Text that cannot be read ends in ThrowSyntax, which names the provider chosen by this
// per-thread value. The dialect passed to Lex does not change it, so SetErrorSource must run
// beforehand on the same thread for T-SQL errors to name SQL Server.
thread_local Dialect t_errorSource = Dialect::Jet;
}  // namespace

void SetErrorSource(Dialect dialect) { t_errorSource = dialect; }

void ThrowSyntax(std::string description) {
  throw com::ComError(DB_E_ERRORSINCOMMAND,
                      t_errorSource == Dialect::Jet ? "Microsoft JET Database Engine" : "Microsoft OLE DB Provider for SQL Server",
                      std::move(description));
}

std::string Excerpt(std::string_view text, std::size_t pos) {
  constexpr std::size_t kMax = 60;
  // A position at or past the end gives an empty excerpt, because substr would throw
  // std::out_of_range for one beyond the size.
  std::string_view rest = text.substr(pos < text.size() ? pos : text.size());
  if (rest.size() <= kMax) return std::string(rest);
  return std::string(rest.substr(0, kMax)) + "…";
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Each byte of a multi-byte UTF-8 character is 0x80 or above, so non-ASCII letters join a word
// without being decoded.
bool IsWordStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@' || c >= 0x80;
}
bool IsWordChar(unsigned char c) { return IsWordStart(c) || IsDigit(c) || c == '$'; }

namespace {

class Lexer {
 public:
  Lexer(std::string_view text, Dialect dialect) : text_(text), tsql_(dialect == Dialect::TSql) {}

  Nodes Run() {
    // Level(0) stops at the end of the text or on a ")" it leaves unread, so a cursor still short
    // of the end means an unmatched parenthesis.
    Nodes top = Level(0);
    if (i_ < text_.size()) {  // a stray ")"
      ThrowSyntax("Syntax error (missing operator) in query expression '" + Excerpt(text_, i_) + "'.");
    }
    return top;
  }

 private:
  static constexpr int kMostDepth = 200;
  // Tokens up to the matching ")" (depth > 0) or the end (depth 0).
  Nodes Level(int depth) {
    Nodes out;
    // Only a guess at the token count, about one per six bytes; a wrong guess costs a reallocation
    // or some spare room.
    out.reserve(depth == 0 ? text_.size() / 6 + 4 : 8);
    for (;;) {
      SkipBlanks();
      if (i_ >= text_.size()) {
        if (depth > 0) {
          // The back of open_ is the innermost unclosed "(", so for "(a (b" the excerpt starts at
          // "(b".
          ThrowSyntax("Syntax error in query expression '" + Excerpt(text_, open_.back()) +
                      "': a parenthesis is not closed.");
        }
        return out;
      }
      char c = text_[i_];
      if (c == ')') {
        if (depth == 0) return out;
        ++i_;
        return out;
      }
      if (c == '(') {
        // Every pass walks groups by recursion: a depth no statement needs is refused here,
        // before it can exhaust the stack.
        if (depth >= kMostDepth)
          ThrowSyntax("Syntax error in query expression '" + Excerpt(text_, i_) + "': parentheses nest more than " +
                      std::to_string(kMostDepth) + " deep.");
        std::size_t at = i_++;
        open_.push_back(at);
        // The recursive call consumes the matching ")" itself, so the loop resumes just after the
        // group. The offset stays on open_ for the length of the call, for the error about an
        // unclosed parenthesis.
        Node g = MakeGroup(Level(depth + 1));
        g.pos = at;
        open_.pop_back();
        out.push_back(std::move(g));
        continue;
      }
      // Has to be read before Token() moves the cursor. It limits the splitting of dotted names to
      // the bracketed form: a backquoted `a.b` stays one name.
      bool bracket = text_[i_] == '[';
      out.push_back(Token());  // a view-only node moves cheaply
      if (!tsql_ && out.back().Is(Kind::Dot) && out.size() >= 2 && out[out.size() - 2].Is(Kind::Name)) {
        FoldSavedQuery(out);
      } else if (!tsql_ && bracket) {
        SplitQualifiedName(out);
      }
    }
  }

  // Jet reads "[table.column]" as the table and its column: no Jet name holds a dot. A saved
  // query's text ("[SELECT t.a FROM t]. AS q") is no such name and stays whole.
  void SplitQualifiedName(Nodes& out) {
    Node& name = out.back();
    std::string_view t = name.text;
    std::size_t dot = t.find('.');
    // Splits only on a single dot with text on both sides: "[t.c]" becomes t, dot, c, while
    // "[.c]", "[t.]" and "[a.b.c]" stay whole. Blanks also prevent it, which keeps a saved query
    // in one piece until its trailing dot is read and FoldSavedQuery can see it.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == t.size() || t.find('.', dot + 1) != std::string_view::npos ||
        t.find_first_of(" \t\r\n") != std::string_view::npos) {
      return;
    }
    std::size_t pos = name.pos;
    Node table{Kind::Name, t.substr(0, dot), {}, pos};
    Node column{Kind::Name, t.substr(dot + 1), {}, pos + dot + 1};
    out.back() = table;
    out.push_back(Node{Kind::Dot, ".", {}, pos + dot});
    out.push_back(column);
  }

  // "[SELECT …]." is a derived table; its text is lexed as a group of its own.
  void FoldSavedQuery(Nodes& out) {
    Node& name = out[out.size() - 2];
    std::string_view body = name.text;
    std::size_t k = 0;
    while (k < body.size() && std::isspace(static_cast<unsigned char>(body[k]))) ++k;
    // Seven characters are needed so that body[k + 6], the one after SELECT, exists. That
    // character must not continue the word, so a name such as "[Selected]" stays a name.
    if (body.size() - k < 7 || !TextIs(Node{Kind::Word, body.substr(k, 6), {}, 0}, "SELECT") ||
        IsWordChar(static_cast<unsigned char>(body[k + 6]))) {
      return;
    }
    // A fresh Lexer starts at offset 0 and depth 0, so positions inside this group count from the
    // start of the bracketed body, not of the statement. The group itself takes the name's
    // position.
    Node g = MakeGroup(Lexer(body, Dialect::Jet).Run());
    g.pos = name.pos;
    // Drops the dot, then overwrites the name: two tokens become one group.
    out.pop_back();
    out.back() = std::move(g);
  }

  void SkipBlanks() {
    while (i_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[i_]);
      if (c == ' ' || (c >= '\t' && c <= '\r')) {
        ++i_;
      } else if (c == '-' && i_ + 1 < text_.size() && text_[i_ + 1] == '-') {
        while (i_ < text_.size() && text_[i_] != '\n') ++i_;
      } else if (c == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '*') {
        std::size_t end = text_.find("*/", i_ + 2);
        if (end == std::string_view::npos) {
          ThrowSyntax("Syntax error in query expression '" + Excerpt(text_, i_) + "': a comment is not closed.");
        }
        i_ = end + 2;
      } else {
        return;
      }
    }
  }

  Node Make(Kind kind, std::size_t from, std::string_view text) { return Node{kind, text, {}, from}; }

  // Needs a cursor on a character that is neither blank nor a parenthesis, which Level ensures.
  // The Masker in literal_mask.cpp walks text by the same token boundaries, so a change to how
  // literals, names or words end here has to be made there too.
  Node Token() {
    std::size_t from = i_;
    unsigned char c = static_cast<unsigned char>(text_[i_]);
    // Tested before words, since N is itself a word start and would otherwise be split from its
    // string.
    if (tsql_ && (c == 'N' || c == 'n') && i_ + 1 < text_.size() && text_[i_ + 1] == '\'') {
      ++i_;  // N'…': PostgreSQL's text is Unicode already
      Node s = Quoted('\'');
      s.pos = from;
      return s;
    }
    if (IsWordStart(c) || (tsql_ && c == '#')) {
      while (tsql_ && i_ < text_.size() && text_[i_] == '#') ++i_;  // #local, ##global
      while (i_ < text_.size() && IsWordChar(static_cast<unsigned char>(text_[i_]))) ++i_;
      return Make(Kind::Word, from, text_.substr(from, i_ - from));
    }
    // A dot begins a number only when a digit follows: ".5" is a number, while the dot in "t.a" is
    // a Dot token.
    if (IsDigit(c) || (c == '.' && i_ + 1 < text_.size() && IsDigit(static_cast<unsigned char>(text_[i_ + 1])))) {
      return NumberToken();
    }
    switch (c) {
      case '\'': return Quoted('\'');
      case '"': {
        if (!tsql_) return Quoted('"');
        Node n = Quoted('"');  // a quoted identifier
        n.kind = Kind::Name;
        return n;
      }
      case '[': return tsql_ ? TsqlBracketed() : Delimited('[', ']', Kind::Name, "Invalid bracketing of name '");
      case '`': return Delimited('`', '`', Kind::Name, "Invalid bracketing of name '");
      case '#': return Delimited('#', '#', Kind::Date, "Syntax error in date in query expression '");
      case ',': ++i_; return Make(Kind::Comma, from, ",");
      case ';': ++i_; return Make(Kind::Semicolon, from, ";");
      case '.': ++i_; return Make(Kind::Dot, from, ".");
      case '!':
        ++i_;
        if (!tsql_) return Make(Kind::Bang, from, "!");
        if (i_ < text_.size() && text_[i_] == '=') {
          ++i_;
          // Views a string constant instead of the statement, so later passes meet one spelling of
          // "not equal".
          return Make(Kind::Op, from, "<>");
        }
        // ThrowSyntax does not return, so control cannot run on into the Param case.
        ThrowSyntax("Incorrect syntax near '" + Excerpt(text_, from) + "'.");
      case '?': ++i_; return Make(Kind::Param, from, "?");
      case '<':
      case '>': {
        ++i_;
        if (i_ < text_.size() && (text_[i_] == '=' || (c == '<' && text_[i_] == '>'))) ++i_;
        return Make(Kind::Op, from, text_.substr(from, i_ - from));
      }
      case '=': case '+': case '-': case '*': case '/': case '\\': case '&': case '^': case '%':
        ++i_;
        return Make(Kind::Op, from, text_.substr(from, 1));
      default:
        ThrowSyntax("Invalid character in query expression '" + Excerpt(text_, from) + "'.");
    }
  }

  Node NumberToken() {
    std::size_t from = i_;
    auto digits = [&] {
      while (i_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[i_]))) ++i_;
    };
    digits();
    if (i_ < text_.size() && text_[i_] == '.') {
      ++i_;
      digits();
    }
    if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
      std::size_t mark = i_++;
      if (i_ < text_.size() && (text_[i_] == '+' || text_[i_] == '-')) ++i_;
      if (i_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[i_]))) {
        digits();
      } else {
        // Without a digit the "e" is no exponent, so the cursor goes back to it and the letter
        // starts the next word: "5ELSE" is read as 5 and then ELSE.
        i_ = mark;
      }
    }
    if (i_ < text_.size() && IsWordStart(static_cast<unsigned char>(text_[i_]))) {
      // "…= 5ORDER BY": both engines of the source dialects end the number at a keyword.
      std::size_t end = i_;
      while (end < text_.size() && IsWordChar(static_cast<unsigned char>(text_[end]))) ++end;
      // The word is only looked at, not consumed; when IsKeyword accepts it, the next Token() call
      // reads it again as a token of its own.
      if (!IsKeyword(Node{Kind::Word, text_.substr(i_, end - i_), {}, i_})) {
        ThrowSyntax("Syntax error (missing operator) in query expression '" + Excerpt(text_, from) + "'.");
      }
    }
    return Make(Kind::Number, from, text_.substr(from, i_ - from));
  }

  // 'text' or "text"; the quote doubled stands for itself. The value is a view of the
  // statement unless it held a doubled quote.
  Node Quoted(char q) {
    // For 'it''s' the first pass appends "it'" with one of the two quotes and steps over both; the
    // second finds the closing quote and appends "s", giving it's. A separate flag records the
    // doubling, and an empty '' yields an empty view.
    std::size_t from = i_++;
    std::string value;
    bool escaped = false;
    for (;;) {
      std::size_t end = text_.find(q, i_);
      if (end == std::string_view::npos) {
        ThrowSyntax("Syntax error in string in query expression '" + Excerpt(text_, from) + "'.");
      }
      if (end + 1 < text_.size() && text_[end + 1] == q) {
        value.append(text_.substr(i_, end + 1 - i_));
        escaped = true;
        i_ = end + 2;
        continue;
      }
      std::string_view last = text_.substr(i_, end - i_);
      i_ = end + 1;
      if (!escaped) return Make(Kind::String, from, last);
      value.append(last);
      return Make(Kind::String, from, Keep(std::move(value)));
    }
  }

  // T-SQL writes a "]" inside a bracketed name doubled ("[a]]b]" is a]b).
  Node TsqlBracketed() {
    std::size_t from = i_++;
    std::string value;
    for (;;) {
      std::size_t end = text_.find(']', i_);
      if (end == std::string_view::npos) ThrowSyntax("Invalid bracketing of name '" + Excerpt(text_, from) + "'.");
      bool doubled = end + 1 < text_.size() && text_[end + 1] == ']';
      // An empty value means no doubled bracket has been met, since each one appends at least a
      // "]". The name can then be a plain view of the statement.
      if (!doubled && value.empty()) {
        std::string_view name = text_.substr(i_, end - i_);
        i_ = end + 1;
        return Make(Kind::Name, from, name);
      }
      value.append(text_.substr(i_, end - i_ + (doubled ? 1 : 0)));
      i_ = end + (doubled ? 2 : 1);
      if (!doubled) return Make(Kind::Name, from, Keep(std::move(value)));
    }
  }

  // The first closing mark ends the token; doubling has no meaning here. The text between # marks
  // is passed on unchecked as a Date.
  Node Delimited(char open, char close, Kind kind, const char* message) {
    std::size_t from = i_++;
    std::size_t end = text_.find(close, i_);
    if (end == std::string_view::npos) {
      ThrowSyntax(message + Excerpt(text_, from) + "'.");
    }
    std::string_view value = text_.substr(i_, end - i_);
    // A second "[" inside a Jet name is refused, so a forgotten "]" as in "[a, [b]" is reported
    // instead of yielding the name "a, [b".
    if (kind == Kind::Name && open == '[' && value.find('[') != std::string::npos) {
      ThrowSyntax(message + Excerpt(text_, from) + "'.");
    }
    i_ = end + 1;
    return Make(kind, from, value);
  }

  // Not owned: the nodes returned hold views into this text, so it must outlive them.
  std::string_view text_;
  bool tsql_ = false;
  std::size_t i_ = 0;
  std::vector<std::size_t> open_;
};

}  // namespace

void RequireWholeText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    ThrowSyntax("Invalid character in query expression '" + Excerpt(text, 0) + "': a text holds a NUL character.");
  if (!com::IsValidUtf8(text))
    ThrowSyntax("Invalid character in query expression '" + Excerpt(text, 0) + "': the text is not valid UTF-8.");
}

// The caller must keep the text alive and unchanged for as long as it uses the nodes. Empty text
// yields an empty list, not an error.
Nodes Lex(std::string_view text, Dialect dialect) {
  // Refused whole, on both engines alike.
  RequireWholeText(text);
  return Lexer(text, dialect).Run();
}

}  // namespace sql::detail
