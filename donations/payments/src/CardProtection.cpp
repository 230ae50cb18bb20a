// Card numbers at rest and on pages (see CardProtection.h).
#include "payments/CardProtection.h"

#include "procedures/card_numbers.h"

namespace donations::cards {

// The key file, protection and reading are the procedures every module shares: the merge data of
// a mailing reads the same numbers.
std::filesystem::path KeyFile() { return benivo::cards::KeyFile("Donations"); }

std::string Protect(std::string_view number) { return benivo::cards::Protect(number, "Donations"); }

std::string Reveal(std::string_view stored) { return benivo::cards::Reveal(stored, "Donations"); }

std::string Mask(std::string_view number) {
  if (number.size() <= 4) return std::string(number.size(), '*');
  return std::string(number.size() - 4, '*') + std::string(number.substr(number.size() - 4));
}

bool IsMasked(std::string_view text) { return text.find('*') != std::string_view::npos; }

}  // namespace donations::cards
