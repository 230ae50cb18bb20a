// The letter categories list, installed alike by the step to schema 30 and by a new database:
// five categories with "Uncategorized" first (item 1, the default and the list's empty value)
// and its catalogue registration.
#pragma once

#include "schema/LookupLists.h"

namespace benivo::schema {

ListRegistration LetterCategoriesRegistration();
// Registered apart (the step registers it with the rest of the catalogue).
LookupList LetterCategoriesList();

}  // namespace benivo::schema
