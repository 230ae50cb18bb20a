// Recognising VBScript. Stored definitions name VBScript as their language, and older ones
// may still hold VBScript text; such text fails to parse as JavaScript, and the control then
// says that it is VBScript instead of giving a bare syntax error. Only asked after the text
// failed to parse, so a JavaScript line that happens to look alike never changes anything.
#include <cctype>
#include <string>

#include "engine.h"

namespace script::detail {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// `line` begins with the keyword `word` used as a statement: alone, or followed by a blank
// and something other than an operator (so a JavaScript variable named like it does not count).
bool StartsWord(std::string_view line, std::string_view word) {
  if (!line.starts_with(word)) return false;
  if (line.size() == word.size()) return true;
  if (line[word.size()] != ' ' && line[word.size()] != '\t') return false;
  std::size_t next = line.find_first_not_of(" \t", word.size());
  return next == std::string_view::npos || std::string_view("=.[(+-*/,;:?)").find(line[next]) == std::string_view::npos;
}

bool IsVBScript(std::string_view raw) {
  std::string line = Lower(raw);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  std::string_view l = std::string_view(line).substr(start);
  // A comment: one quote that opens no string ('use strict'; has two).
  if (l.front() == '\'' && l.find('\'', 1) == std::string_view::npos) return true;
  static constexpr std::string_view kStatements[] = {
      "dim", "redim", "sub", "end sub", "end function", "end if", "end select", "end with", "wend",
      "next", "loop", "on error", "option explicit", "rem", "call", "exit sub", "exit function",
      "exit for", "exit do", "elseif", "select case", "for each", "do while", "do until",
      "private sub", "public sub", "private function", "public function"};
  for (std::string_view w : kStatements)
    if (StartsWord(l, w)) return true;
  // set x = …   if … then   for i = 1 to n
  if (StartsWord(l, "set") && l.find('=') != std::string_view::npos) return true;
  if (l.starts_with("if") && l.size() > 2 && (l[2] == ' ' || l[2] == '(') &&
      (l.ends_with(" then") || l.ends_with(")then") || l.find(" then ") != std::string_view::npos))
    return true;
  if (StartsWord(l, "for") && l.find(" to ") != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::int32_t VBScriptLine(std::string_view text) {
  std::int32_t n = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (IsVBScript(line)) return n;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
    ++n;
  }
  return 0;
}

}  // namespace script::detail
