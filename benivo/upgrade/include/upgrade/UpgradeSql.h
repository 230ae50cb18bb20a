// How the schema steps talk to the open database: one statement at a time through the core's
// document provider (fetched anew for every statement, as the provider may be replaced between
// sign-ins), the literal helper of this module, and the few read shapes the steps use.
//
// The literal helper differs from the core's in one way: its text kinds (5 and 6) keep leading
// and trailing blanks, so a built salutation that ends in a blank is stored with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "schema/Target.h"

namespace xml {
class Node;
}

namespace benivo::modUpgrade {

// The SQL literal of `value` of kind `type` (the core's codes): 5 and 6 quote the text exactly
// as given (6 gives NULL for the empty text); every other kind is the core's VToSQL.
std::string VToSQL(const com::Variant& value, std::int32_t type);

// The document provider, or error 91 when no document is open.
com::Variant Document();
// The open document as the shared installers' target: its dialect, an upgraded catalogue,
// Execute below, and any failure of a tolerated statement passed over.
schema::Target DocumentTarget();
// Runs one statement; a failure goes to the caller.
void Execute(const std::string& sql);
// Runs one statement through the same member and hands back what it gives (for a select, its
// record set).
com::Variant ExecuteRows(const std::string& sql);
// Runs one tolerated statement: its every failure is passed over (a drop of what may not be
// there, which the statement after it answers for: where the drop failed for another reason,
// the creation after it fails).
void ExecuteIgnoringErrors(const std::string& sql);
// Opens a query with the provider's default cursor and lock types.
com::Variant GetDataSet(const std::string& sql);
// Opens a query with the given cursor and lock types (1 and 3: a keyset the rows are updated
// through).
com::Variant GetDataSet(const std::string& sql, std::int32_t cursorType, std::int32_t lockType);
// The first column of the first row, Empty when the query gives no row.
com::Variant GetFirstValue(const std::string& sql);
// The key the last insert of this connection made (SELECT @@IDENTITY).
std::int32_t LastIdentity();

// Whether a guard setting is due: a missing key reads as Empty and is due like the empty text;
// a Null value, or any other, marks the work as done.
bool SettingIsDue(const com::Variant& value);
// Runs `work` when the setting `key` is due, then stores the date and time there.
void RunOnce(const std::string& key, const std::function<void()>& work);

// One of the donors module's managers (App.Modules.Donor.<manager>), reached by name.
com::Variant DonorModule(const char* manager);

// A table or column name built from a number read from the database (`donor_list_custom` + n):
// n must be a whole number from `low` to `high`, or error 1717 is raised before any SQL is built.
std::string NumberedName(const std::string& prefix, const com::Variant& number, std::int32_t low, std::int32_t high);

}  // namespace benivo::modUpgrade
