// The lists and rows every database starts with, installed alike by the schema steps and by a
// new database: the three standard SmartEntry page designs, the five field lists and the
// recurring donation profile titles list. The designs and field lists come from this folder's
// data files (data/smartentry-designs.xml, data/field-lists.xml), compiled in.
#pragma once

#include <string>
#include <vector>

#include "schema/LookupLists.h"
#include "schema/Target.h"

namespace benivo::schema {

struct SmartEntryDesign {
  std::string name, description;
  std::string definitionXml;  // its fields in order, each visible with its width and default
};
std::vector<SmartEntryDesign> SmartEntryDesigns();

// The designs' table made anew, then each design, created by user 1 at `now` (a day number).
std::vector<std::string> SmartEntryDesignStatements(const Target& target, double now);
void InstallSmartEntryDesigns(const Target& target, double now);

// The five field lists in order: value lists opening with the empty default item, then the
// file's values, each with its registration (a system list, empty value 1).
std::vector<LookupList> FieldLists();

// The recurring donation profile titles list (the empty default item), registered.
LookupList RecurringTitlesList();

// What a new database takes from these installers, in order: the designs, the field lists and
// the titles list. Used where a database is made, on a target of a new database's catalogue.
void InstallStandardData(const Target& target, double now);
// The statements InstallStandardData runs, for a fingerprint of what a new database holds.
std::vector<std::string> StandardDataStatements(const Target& target, double now);

}  // namespace benivo::schema
