// The contact property table: the 144 numbered contact properties handler texts name
// (outlook::contacts::<NAME>), read from the contact the source is on, and the test whether a
// contact's home, business or other address is its mailing address.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace tarvex {

class xSource;

// The number of `name` in the table (exact, upper case), 0 when it is not there.
std::int16_t GetContactPropertyIndex(const std::string& name);

// Property `n` of `item` as text: "" outside 1 to 144 and for the entries that read nothing;
// 26 is the item's Class; FILEAS has each CR LF as one blank, the four streets each line
// break character as a blank. The handler library asks for FILEAS as the item holds it
// (`fileAsAsHeld`), line breaks included.
std::string GetContactProperty(const com::Variant& item, std::int16_t n, bool fileAsAsHeld = false);

// Whether the address `text` names ("[Outlook].[Home Address]", "[Outlook].[Business
// Address]", else the other address) equals the mailing address of the source's contact in
// its street, city, state and postal code, compared exactly.
bool IsMailingAddress(xSource& source, const std::string& text);

}  // namespace tarvex
