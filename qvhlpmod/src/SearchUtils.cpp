// The stop words and the help's query texts.
#include "qvhlpmod/SearchUtils.h"

#include <set>
#include <sstream>

#include "com/strings.h"

namespace qvhlpmod {
namespace {

constexpr const char* kStopWords =
    "a|about|above|across|after|afterwards|again|against|all|almost|alone|along|already|also|although|always|am|"
    "among|amongst|amoungst|amount|an|and|another|any|anyhow|anyone|anything|anyway|anywhere|are|around|as|at|back|"
    "be|became|because|become|becomes|becoming|been|before|beforehand|behind|being|below|beside|besides|between|"
    "beyond|bill|both|bottom|but|by|call|can|cannot|cant|co|computer|con|could|couldnt|cry|de|describe|detail|do|"
    "done|down|due|during|each|eg|eight|either|eleven|else|elsewhere|empty|enough|etc|even|ever|every|everyone|"
    "everything|everywhere|except|few|fifteen|fify|fill|find|fire|First|five|for|former|formerly|forty|found|four|"
    "From|front|full|further|get|give|go|had|has|hasnt|have|he|hence|her|here|hereafter|hereby|herein|hereupon|hers|"
    "herself|him|himself|his|how|however|hundred|i|ie|if|in|inc|indeed|interest|into|is|it|its|itself|keep|Last|"
    "latter|latterly|least|less|ltd|made|many|may|me|meanwhile|might|mill|mine|more|moreover|most|mostly|Move|much|"
    "must|my|myself|name|namely|neither|never|nevertheless|Next|nine|no|nobody|none|noone|nor|not|nothing|Now|"
    "nowhere|of|off|often|on|once|one|only|onto|or|other|others|otherwise|our|ours|ourselves|out|over|own|part|per|"
    "perhaps|please|put|rather|re|same|see|seem|seemed|seeming|seems|serious|several|she|should|Show|side|since|"
    "sincere|six|sixty|so|Some|somehow|someone|something|sometime|sometimes|somewhere|still|such|System|take|ten|"
    "than|that|the|their|them|themselves|then|thence|there|thereafter|thereby|therefore|therein|thereupon|these|"
    "they|thick|thin|third|this|those|though|three|through|throughout|thru|thus|to|together|too|Top|toward|towards|"
    "twelve|twenty|two|un|under|until|up|upon|us|very|via|was|we|well|were|what|whatever|when|whence|whenever|Where|"
    "whereafter|whereas|whereby|wherein|whereupon|wherever|whether|which|while|whither|who|whoever|whole|whom|whose|"
    "why|will|with|within|without|would|yet|you|your|yours|yourself|yourselves";

std::set<std::string>& StopWords() {
  thread_local std::set<std::string> words;
  return words;
}

// Characters the search service reads as query notation: grouping, quotes, operators, field
// and weight separators, truncation.
bool IsQueryCharacter(char c) {
  switch (c) {
    case '(': case ')': case '!': case '"': case '{': case '}': case '&': case '|': case '/': case ':': case '*':
    case '\\':
      return true;
    default:
      return false;
  }
}

// Words the service takes for operators ("and", "or" and "not" are stop words as well).
bool IsOperatorWord(std::string_view word) {
  for (const char* op : {"and", "or", "not", "andnot", "near"})
    if (com::EqualsNoCase(word, op)) return true;
  return false;
}

}  // namespace

void LoadStopWords() {
  std::set<std::string>& words = StopWords();
  if (!words.empty()) return;
  std::istringstream list(kStopWords);
  for (std::string word; std::getline(list, word, '|');) words.insert(com::AsciiLower(word));
}

bool IsStopWord(std::string_view word) {
  // Counted in characters, not in the bytes of their UTF-8 form ("né" is a word of two).
  if (com::Utf16Length(word) <= 2) return true;
  LoadStopWords();
  return StopWords().count(com::AsciiLower(word)) > 0;
}

std::string StemWord(std::string_view word) {
  if (word.size() >= 3 && word.substr(word.size() - 3) == "ing") return std::string(word.substr(0, word.size() - 3));
  if (!word.empty() && word.back() == 's') return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

std::string NormalizeSearchText(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t space = text.find(' ', from);
    if (space == std::string_view::npos) space = text.size();
    std::string word;
    for (char c : text.substr(from, space - from))
      if (!IsQueryCharacter(c) && c != '\t' && c != '\r' && c != '\n') word += c;
    from = space + 1;
    if (IsStopWord(word) || IsOperatorWord(word)) continue;
    // Each word is searched as the start of a word, so a stem of one or two letters would find
    // nearly every page ("ring" would ask for every word beginning with "r"): it is searched whole.
    if (std::string stem = StemWord(word); com::Utf16Length(stem) >= 3) word = std::move(stem);
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string BuildSearchQuery(std::string_view normalized) {
  std::string query;
  std::size_t from = 0;
  for (std::size_t space; from <= normalized.size(); from = space + 1) {
    space = normalized.find(' ', from);
    if (space == std::string_view::npos) space = normalized.size();
    if (space == from) continue;
    const std::string word(normalized.substr(from, space - from));
    if (!query.empty()) query += " and ";
    query += "(keywords/" + word + "*:5 or title/" + word + "*:4 or content/" + word + "*:1)";
  }
  return query.empty() ? "keywords/*:5 or title/*:4 or content/*:1" : query;
}

namespace {

// A name as one term of a query: query characters dropped, blanks joined by "-" (the index
// blanks both alike, so the name still matches as a phrase).
std::string QueryName(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (IsQueryCharacter(c)) continue;
    out += (c == ' ' || c == '\t' || c == '\r' || c == '\n') ? '-' : c;
  }
  return out;
}

}  // namespace

std::string TaskQuery(std::string_view module, std::string_view task) {
  return "task/XXX" + QueryName(task) + "XXX:3 and module/" + QueryName(module);
}

std::string FileQuery(std::string_view module, std::string_view fileName) {
  return "filename/YYY" + QueryName(fileName) + "YYY:3 and module/" + QueryName(module);
}

}  // namespace qvhlpmod
