// Handler texts: where a field's value comes from and how it is then transformed. A text is a
// handler part, a handler kind and its parameters separated by "::" (field::donors::Zip), and
// optionally an inline function in braces ({=Y:N?Yes:No}).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

enum HandlerType : std::int16_t {
  handlerNone = 0,
  handlerCommand = 1,
  handlerField = 2,
  handlerParse = 3,
  handlerRelate = 4,
  handlerQuery = 5,
  handlerCustom = 6,
  handlerOutlook = 7,
  handlerLookup = 8,
};

enum HandlerSubType : std::int16_t {
  commandAuto = 1,
  commandNow = 2,
  commandJoin = 3,
  commandStatic = 4,
  commandIsEmpty = 5,
  outlookContacts = 10,
};

// The parse of one handler part. A parse changes only what its kind sets; the rest keeps its
// earlier value.
struct HandlerParse {
  std::int16_t type = handlerNone;
  std::int16_t subType = 0;
  std::string param1, param2, param3;
  std::int16_t numParam = 0;
};

// The pieces of `text` between the "::" separators, in order (one piece when there is none).
std::vector<std::string> SplitHandlerText(std::string_view text);

// Cuts a handler text at its first "{": answers the handler part and sets `handlerFunc` to the
// text up to the first "}" (or the end); without "{" it answers the whole text and leaves
// `handlerFunc` as it was.
std::string ParseInLineFunc(std::string_view text, std::string& handlerFunc);

// Parses a handler part into `out`. `fieldName` names the field in messages; a JOIN or ISEMPTY
// command sets `handler` to `fieldHandler` (the command reads its text when it runs). Errors
// carry the context line "Parsing handler: value='…'".
void ParseHandler(std::string& handler, HandlerParse& out, std::string_view fieldName, std::string_view fieldHandler);

// Parses a named parser's handler text (already upper-cased) into `out`: the field grammar
// narrowed to what a parser uses (STATIC and LOOKUP refused, PARSE only of an address, QUERY and
// CUSTOM without parameters). `parserName` names the parser in messages; errors carry the
// context line "ParseHandler".
void ParseParserHandler(const std::string& handler, HandlerParse& out, std::string_view parserName);

}  // namespace tarvex
