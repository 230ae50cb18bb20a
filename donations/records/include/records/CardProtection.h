// Card-number protection at rest, as the gift records use it: the payments layer installs the
// implementation (an authenticated cipher under a key kept outside the database's rows); the
// records layer only asks it to protect a number before it is written and to reveal a stored
// value after it is read. Without an installed protection a card number is never written.
#pragma once

#include <memory>
#include <string>

namespace donations {

class CardProtection {
 public:
  virtual ~CardProtection() = default;
  // The text to store for a clear number.
  virtual std::string Protect(const std::string& number) = 0;
  // The clear number of a stored value; a value older data holds in clear comes back unchanged.
  virtual std::string Reveal(const std::string& stored) = 0;
};

void SetCardProtection(std::shared_ptr<CardProtection> protection);
std::shared_ptr<CardProtection> GetCardProtection();

}  // namespace donations
