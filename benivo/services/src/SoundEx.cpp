// The sound-alike key (see SoundEx.h). Every step works on the upper-cased word with letters
// A to Z only (anything else becomes a space), in the order of the rules.
#include "services/SoundEx.h"

#include <algorithm>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "store.h"

namespace benivo {

namespace {

void ReplaceFirst(std::string& s, const std::string& from, const std::string& to) {
  if (auto pos = s.find(from); pos != std::string::npos) s.replace(pos, from.size(), to);
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
    s.replace(pos, from.size(), to);
}

void RemoveAll(std::string& s, char c) { s.erase(std::remove(s.begin(), s.end(), c), s.end()); }

char ClassOf(char c) {
  switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y': case 'H': case 'W': return ';';
    case 'B': case 'P': case 'F': case 'V': return '1';
    case 'C': case 'S': case 'G': case 'J': case 'K': case 'Q': case 'X': case 'Z': return '2';
    case 'D': case 'T': return '3';
    case 'L': return '4';
    case 'M': case 'N': return '5';
    case 'R': return '6';
    default: return c;
  }
}

}  // namespace

std::string SoundEx::Key(const std::string& wordIn, std::int32_t length, std::int32_t census) {
  if (census > 0) length = 4;
  if (length <= 0) length = 4;
  length = std::clamp(length, 4, 10);
  if (wordIn.empty()) return {};

  // Upper case; every character that is not A-Z becomes a space (one byte per character, so a
  // multi-byte letter becomes as many spaces, which the steps below treat alike).
  std::string word = com::ToUpper(wordIn);
  for (char& c : word)
    if (c < 'A' || c > 'Z') c = ' ';
  const auto first = word.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  word = word.substr(first, word.find_last_not_of(' ') - first + 1);

  if (census <= 0) {
    const std::string lead = word.substr(0, 2);
    if (lead == "PS") word.replace(0, 2, "S");
    else if (lead == "PF") word.replace(0, 2, "F");
    for (const auto& [from, to] : {std::pair{"K", "C"}, {"S", "C"}, {"J", "G"}, {"X", "Z"},
                                   {"E", "A"}, {"I", "A"}, {"O", "A"}, {"U", "A"}})
      ReplaceFirst(word, from, to);
    for (const auto& [from, to] : {std::pair{"DG", "_G"}, {"GH", "_H"}, {"KN", "_N"}, {"GN", "_N"},
                                   {"MB", "M_"}, {"PH", "F_"}, {"TCH", "_CH"}, {"MPS", "M_S"},
                                   {"MPT", "M_T"}, {"MPZ", "M_Z"}})
      ReplaceAll(word, from, to);
  }
  RemoveAll(word, '_');
  if (word.empty()) return {};
  const char firstLetter = word[0];
  if (firstLetter == 'W' || firstLetter == 'H' || firstLetter == 'Y') word[0] = '-';
  if (census == 1)
    for (char& c : word)
      if (c == 'H' || c == 'W') c = '.';
  for (char& c : word) c = ClassOf(c);
  if (census == 1) RemoveAll(word, '.');

  // Of each run of equal characters the last stays.
  std::string collapsed;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (i + 1 == word.size() || word[i + 1] != word[i]) collapsed += word[i];
  RemoveAll(collapsed, ' ');
  const bool vowelFirst = !collapsed.empty() && collapsed[0] == ';';
  RemoveAll(collapsed, ';');
  if (vowelFirst) collapsed.insert(collapsed.begin(), ';');

  collapsed.append(static_cast<std::size_t>(length), '0');
  std::string key = std::string(1, firstLetter) + collapsed.substr(1);
  return key.substr(0, static_cast<std::size_t>(length));
}

com::Variant SoundEx::Soundex(const com::Variant&) {
  com::Call(com::Get(services::App(), "Shell"), "MsgBox", "NOT IMPLEMENTED - Use Soundex2", com::Missing());
  return {};
}

std::string SoundEx::SoundEx2(const std::string& WordString, const com::Variant& LengthOption,
                              const com::Variant& CensusOption) {
  // The mode is read first: outside the extended mode the length is 4 whatever was passed, so
  // a length that is no number only fails where it counts.
  // The mode compares the value itself: above 0 and not 1 (0.5 too) is the simple mode.
  const double option = CensusOption.IsMissing() ? 0 : CensusOption.ToDouble();
  const std::int32_t census = option <= 0 ? 0 : option == 1 ? 1 : 2;
  const std::int32_t length = census > 0 || LengthOption.IsMissing() ? 4 : LengthOption.ToInt32();
  return Key(WordString, length, census);
}

const com::DispatchTable& SoundEx::Table() const {
  static const auto table = com::DispatchTable::Build<SoundEx>("Soundex")
                                .Method("SoundEx", &SoundEx::Soundex)
                                .Method("SoundEx2", &SoundEx::SoundEx2)
                                .Done();
  return table;
}

}  // namespace benivo
