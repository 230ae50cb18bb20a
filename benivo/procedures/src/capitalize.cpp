/*
 * Raises the first letter of a word, or of each word in a text, and leaves the other letters as
 * they stand. The text form splits at single blanks and passes its pieces to the one-word form,
 * which treats the first letter as a whole UTF-8 sequence.
 */
#include "procedures/capitalize.h"

#include <cctype>
#include <vector>

#include "com/strings.h"
#include "procedures/text.h"

namespace benivo {

std::string CapitalizeFirstLetter(const com::Variant& word) {
  std::string w = ValueText(word);
  if (w.empty()) return w;
  const auto lead = static_cast<unsigned char>(w[0]);
  if (lead < 0x80) {
    w[0] = static_cast<char>(std::toupper(lead));
    return w;
  }
  // The first letter is a whole UTF-8 sequence ("élodie" becomes "Élodie").
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut short by the end of the text goes back unchanged; substr(length) past the end
  // would throw.
  if (length > w.size()) return w;
  return com::ToUpper(std::string_view(w).substr(0, length)) + w.substr(length);
}

std::string CapitalizeWords(const std::string& text) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return {};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = trimmed.find(' ', start)) != std::string::npos; start = at + 1)
    pieces.push_back(trimmed.substr(start, at - start));
  pieces.push_back(trimmed.substr(start));
  // A lone "and" becomes "And"; only among other words does it keep its case.
  if (pieces.size() == 1) return CapitalizeFirstLetter(com::Variant(trimmed));
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string lower = pieces[i];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (i) out += ' ';
    out += lower == "and" ? pieces[i] : CapitalizeFirstLetter(com::Variant(pieces[i]));
  }
  return out;
}

}  // namespace benivo
