// The procedures an add-in's managers share when they read and write the open database: the
// document (App.Document), the host's page refresh, the audit values, rows read into records,
// the key of a new row, record locks, and the LIKE pattern of a user's search words.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "kit/FieldRecord.h"

namespace events::kit {

// The document of the open database (App.Document).
com::Variant Document();

// Tells the host the document changed (Document.ForceUpdate) so that it refreshes the pages
// that show it; a document without pages (the data store's own, in tools) has nothing to refresh.
void RefreshPages();

// The signed-in user's id and the current date and time, for the audit columns.
std::int32_t CurrentUserId();
com::Date Now();

// A column of a row and the record field it fills.
struct ColumnField {
  const char* column;
  const char* field;
};

// The row's value of a column by name, for what a record holds but is not one of its columns
// (a document, a joined name).
using RowValue = std::function<com::Variant(const char* column)>;
using MoreOfRow = std::function<void(FieldRecord&, const RowValue&)>;

// The rows of `sql` as records made by `make`, each column that is not Null stored into its
// field (untracked), then `more` given the record and the row, both flags cleared. The first
// form fills the field of the column's name.
std::vector<com::ComPtr<FieldRecord>> LoadRecords(const std::string& sql, std::span<const char* const> columns,
                                                  const std::function<com::ComPtr<FieldRecord>()>& make,
                                                  const MoreOfRow& more = {});
std::vector<com::ComPtr<FieldRecord>> LoadRecords(const std::string& sql, std::span<const ColumnField> columns,
                                                  const std::function<com::ComPtr<FieldRecord>()>& make,
                                                  const MoreOfRow& more = {});
// The same over a record set the caller asked for itself (none from a Nothing); it is closed.
std::vector<com::ComPtr<FieldRecord>> LoadRecordsOf(com::Variant recordset, std::span<const ColumnField> columns,
                                                    const std::function<com::ComPtr<FieldRecord>()>& make,
                                                    const MoreOfRow& more = {});

// The key the database gave the row just inserted on `document` ("SELECT @@IDENTITY" with a
// static cursor); Empty when it answers none.
com::Variant ReadIdentity(const com::Variant& document);

// The record lock (`entity`, `id`) for the signed-in user, asked of the document with its own
// message and display (`App.Document.GetLock(entity, id)`): always the lock object it answers,
// held while the result lives. When another user holds the record the document tells the user
// who with its stop flag, so the call fails with that report and the caller's operation ends
// there; when the report returns instead, the object answered holds nothing (`Locked` False)
// and the caller goes on as its own rules say (most never look).
com::Variant GetLock(const std::string& entity, std::int32_t id);
// Whether a lock object from GetLock holds its lock (False for Nothing or a non-object).
bool Locked(const com::Variant& lock);
// The record lock for work that writes or deletes under it: GetLock's answer when it holds the
// lock. When another user holds the record and the document's report of the holder returned
// rather than stopping, the work ends here all the same, with 1000 and `lockedText` raised from
// `source`: going on would write over the other user's work.
com::Variant HeldLock(const std::string& entity, std::int32_t id, const char* source, const std::string& lockedText);

// A workflow verb's check that its request still fits the stored data: `manage`'s `check`
// (IsValidGrantAction, IsValidMembershipAction, …) asked for `id` and `action`. When it answers
// False its reason is shown under "Request Is Not Valid" (each "</br>" a line break, then
// "Click OK to continue.") and the pages refreshed; a blank reason is not shown when
// `quietWhenBlank`.
bool RequestStillValid(const com::Variant& manage, const char* check, std::int32_t id, std::int32_t action,
                       bool quietWhenBlank);

// A user's search words as a LIKE pattern: their own `%`, `_` and `[` taken as characters, each
// blank a wildcard, the whole wrapped in wildcards ("spr gala" gives %spr%gala%).
std::string LikeWords(const std::string& words);

}  // namespace events::kit
