// The volunteers add-in's dialog controllers, each one table of the kit's AddinDialog
// (kit/Dialogs.h): its class, its key (the dialog id of the definition, which names the page),
// its size, the values handed to the page (Title, Heading and Description first, then its own),
// the values read back after a True return and what a child page's completion does. Two choose
// their page from their values: the state dialog shows the inline screening page for an
// unscreened volunteer, and the assignment's creation shows it when the volunteer has not been
// screened yet.
#pragma once

#include <span>
#include <string>

#include "com/variant.h"
#include "kit/Dialogs.h"

namespace volunteers::addin {

// Every controller, in the order of the factory's table ("progressbar" is the kit's).
std::span<const events::kit::DialogDefinition* const> VolunteerDialogDefinitions();

// A new controller for `key` (compared exactly: the caller lower-cases and trims); Nothing for a
// key outside the table.
com::Variant NewVolunteerDialog(const std::string& key);

}  // namespace volunteers::addin
