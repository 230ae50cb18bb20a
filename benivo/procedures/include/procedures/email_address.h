// The program's one rule for an e-mail address, the one its e-mail dialogs and the mailing
// process check: a local part (dotted words, or anything but a line feed in double quotes),
// "@", and a domain of dotted names ending in a name of two letters or more, or an address in
// brackets. Letter case is ignored.
#pragma once

#include <string>

namespace benivo {

bool IsEmailAddress(const std::string& address);

}  // namespace benivo
