// The lexer of both source dialects: statement text to the node tree of node.h, and the one way
// the translator reports text it cannot take (a provider syntax error).
#pragma once

#include <string>
#include <string_view>

#include "node.h"
#include "sql/translator.h"

namespace sql::detail {

// Tokens of `text` with parentheses folded into groups. Jet: "…" is a string, #…# a date, and a
// bracketed name that holds a query and is followed by a dot ("[SELECT …]. AS T1", the form Jet
// saves derived tables in) becomes a group of that query's tokens. T-SQL: "…" is a name, # starts
// a (temporary table) name, "]]" inside [brackets] is one "]", N'…' is a string and != is <>. Throws com::ComError on text that
// cannot be tokenized.
Nodes Lex(std::string_view text, Dialect dialect = Dialect::Jet);

// Throws the syntax error for a text holding a NUL (which would end the text at the engine and
// cut a value in it) or bytes that are no UTF-8 (which match nothing stored).
void RequireWholeText(std::string_view text);

// The lexer's character classes: digits, the first character of a word, any character of one.
bool IsDigit(unsigned char c);
bool IsWordStart(unsigned char c);
bool IsWordChar(unsigned char c);

// The engine named as the source of syntax errors on this thread, until the next call.
void SetErrorSource(Dialect dialect);

// Throws the provider's syntax error (DB_E_ERRORSINCOMMAND) with `description`.
[[noreturn]] void ThrowSyntax(std::string description);

// `text` from `pos`, cut to a length that reads well inside a message.
std::string Excerpt(std::string_view text, std::size_t pos);

}  // namespace sql::detail
