// Our own vCard reader (versions 2.1, 3.0 and 4.0): folded lines, parameters, escapes and
// quoted-printable values, each card's properties turned into the mail client's contact
// property names (N into the name parts, ADR by its type into the home, business or other
// address and the preferred one into the mailing address, TEL and EMAIL by type and order,
// CLASS into SENSITIVITY: PUBLIC 0, PRIVATE 2, CONFIDENTIAL 3).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/store.h"

namespace contacts {

std::vector<Contact> ReadVCards(std::string_view text);

// A store read from a folder tree of vCard files (see ContactsFolder). A missing folder gives
// an empty store.
std::shared_ptr<Store> LoadVCardTree(const std::string& folder);

}  // namespace contacts
