// The translator's light syntax tree: tokens of one statement, with every parenthesised run
// folded into a group node. The lexer builds it, the rewriters reshape it level by level, and
// Render turns it back into text for the target engine.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sql::detail {

enum class Kind {
  Word,       // identifier or keyword, as written
  Name,       // [bracketed] or `quoted` identifier; text is the bare name
  String,     // 'text' or "text"; text is the value
  Number,
  Date,       // #…#; text is what stands between the marks
  Op,         // = <> < > <= >= + - * / \ & ^ %
  Comma,
  Semicolon,
  Dot,
  Bang,       // ! between a table and its column
  Param,      // ?
  Group,      // ( kids )
  Raw,        // text already in the target's form
};

// Node texts are views: into the statement being translated, into string literals, or into
// the translation's string store (Keep). They live as long as the translation does.
struct Node {
  Kind kind = Kind::Word;
  std::string_view text;
  std::vector<Node> kids;  // Group only
  std::size_t pos = 0;     // offset in the statement, for messages

  bool Is(Kind k) const { return kind == k; }
  // A word equal to `word` without regard to case (word given in upper case).
  bool IsWord(std::string_view word) const;
  bool IsOp(std::string_view op) const { return kind == Kind::Op && text == op; }
  // A group whose first node is the word SELECT.
  bool IsSubquery() const;
};

using Nodes = std::vector<Node>;

// Stores `text` for the rest of the current translation and gives its view.
std::string_view Keep(std::string text);

// Opens the string store for one translation on this thread and empties it at the end.
class TranslationScope {
 public:
  TranslationScope();
  ~TranslationScope();
  TranslationScope(const TranslationScope&) = delete;
  TranslationScope& operator=(const TranslationScope&) = delete;
};

// A rewrite that reads a literal's value (not only its kind) says so: the translation is then
// that statement's alone and serves no other of its shape (literal_mask.h). Per thread, set
// back by ClearLiteralRead.
void MarkLiteralRead();
bool LiteralWasRead();
void ClearLiteralRead();

Node MakeRaw(std::string text);
Node MakeWord(std::string_view literal);  // `literal` has static storage
Node MakeGroup(Nodes kids);

// Names compared as SQLite and Jet compare them: ASCII letters without regard to case.
bool SameName(std::string_view a, std::string_view b);
// The node's text equals `upper` without regard to case, whatever its kind.
bool TextIs(const Node& n, std::string_view upper);

// Reserved words of the Jet dialect that end an operand or start a clause.
bool IsKeyword(const Node& n);

// The text of `nodes` for the target, with single blanks between tokens.
std::string Render(std::span<const Node> nodes);
void RenderTo(std::span<const Node> nodes, std::string& out);
inline std::string Render(const Node& n) { return Render(std::span<const Node>(&n, 1)); }
std::string QuoteName(std::string_view name);    // "name"
std::string QuoteString(std::string_view text);  // 'text'

// Splits at depth-0 nodes of kind `sep` (commas, semicolons); empty runs are kept.
std::vector<Nodes> Split(Nodes nodes, Kind sep);
Nodes Join(const std::vector<Nodes>& parts, Kind sep);

// An SQL text literal of `text` (standard strings, both engines: only quotes are doubled).
std::string TextLiteral(std::string_view text);

// The literal a LIKE at `like` matches with: the text right after it, or the one text of a
// call right after it (`LIKE bv_lower('o''b%')`); `end` is one past the pattern. Null for any
// other pattern (a column, a parameter, an expression).
struct LikeLiteral {
  Node* literal = nullptr;
  std::size_t end = 0;
};
LikeLiteral FindLikeLiteral(Nodes& v, std::size_t like);

}  // namespace sql::detail
