// The recipients' merge data: the statement that reads every recipient of a mailing at once
// (RecipientStatements.cpp) and the copy of its rows into the merge items (PopulateMailingInfo
// in Recipients.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace donors::mailing {

struct RecipientContext {
  bool sqlServer = false;
  // Whether a module of that name ("grants", "memberships", "events") is loaded.
  std::function<bool(const std::string&)> loaded = [](const std::string&) { return false; };
};

// The SELECT of content type -1 (donors), 2 (payments), 4 (pledges) or 5 (soft credits) over the
// key table `keyTable` (its name with its brackets); the empty text for any other type.
std::string RecipientStatement(std::int32_t contentType, const std::string& keyTable, const RecipientContext& context);

}  // namespace donors::mailing
