// The module-wide procedures of an add-in (the events add-in first; volunteers, memberships and
// grants link the same kit): the application reference and the add-in's services object, both
// set once and never replaced, the SQL literal and duplicate-key forwards to the core's
// procedures, the loader of the add-in's XML files, and the fiscal-year macros of its SQL texts.
// Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace events::kit {

// The add-in's name in App.Modules and the id of its services object in its definition
// ("Events" for both in the events add-in).
void SetAddinNames(std::string moduleName, std::string servicesId);

// An add-in object's OnInitialize(app): stores `app` as the application reference when none is
// stored yet (and hands it to the core's procedures the kit stands on); with `fillServices`
// (the handler and workflow objects) then fills the services cache when it is still empty.
void OnInitialize(const com::Variant& app, bool fillServices);
// The application reference; Empty before the first OnInitialize.
com::Variant GetApplication();
// The application reference, or error 91 before the first OnInitialize.
com::Variant RequireApplication();
// The cached services object, or App.Modules.<name>.Objects(<id>) (not stored) while the cache
// is empty.
com::Variant GetEventsServices();
// Stores `services` as the services object unless one is stored already (an add-in whose
// services object keeps itself from its own OnInitialize).
void SetServices(const com::Variant& services);
// The add-in's object, App.Modules.<name> (the name SetAddinNames gave).
com::Variant AddinModule();
// Forgets both references (tests start each case from a clean add-in).
void ResetForTesting();

// The SQL literal of `value` of kind `type` for the open document's dialect.
std::string VToSQL(const com::Variant& value, std::int32_t type);
// Whether a failed insert's error number means a duplicate key.
bool DuplicateErrorOnInsert(const com::Variant& errorNumber, const com::Variant& fromRecordSetUpdate);
// An XML document (XPath selection, loaded synchronously) from `path`; a file that does not
// load is reported to the user ("The template field file was unable to be loaded (…") and the
// document is returned all the same.
com::Variant LoadTemplateFieldFile(const std::string& path);
// The start of the fiscal year that holds today; trims the caller's month and day in place and
// sets both to 1 when they do not name a day of this year (29 February only in a leap year).
com::Date GetFiscalYearStart(com::Variant& month, com::Variant& day);
// The four fiscal-year macros, in any letter case, replaced by date literals of the current and
// previous fiscal years; the text comes back wholly in lower case, string literals included.
std::string ReplaceFiscalYearMacros(std::string_view text, com::Variant month, com::Variant day);

}  // namespace events::kit
