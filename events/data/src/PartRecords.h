// The data access that an event's simple parts (expenses, tasks, activities) share: one
// description per kind (its table, columns, order, messages and rules) and the list, single
// read, save and delete over it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "kit/FieldRecord.h"
#include "kit/KeyedCollection.h"

namespace events::data {

struct WrittenColumn {
  const char* name;
  std::int32_t kind;                 // the literal kind of VToSQL
  const char* updated = nullptr;     // the column as the update names it ("[Name]"), when not as the member
};

struct PartKind {
  const char* table;                           // "events_event_expenses"
  const char* member;                          // "EventExpense": UpdateEventExpense, ...
  const char* className;                       // "event expense class"
  const char* deleteCaption;                   // "Expense could not be deleted (expense="
  const char* idWord;                          // "expense": "... id is not valid (expenseid="
  std::span<const char* const> listColumns;    // what a list item carries
  std::span<const char* const> allColumns;     // what a single read carries
  const char* listOrder;                       // "ExpenseDate DESC"
  std::span<const WrittenColumn> written;      // the columns a save writes, after FKEventId
  std::function<com::ComPtr<kit::FieldRecord>()> make;
  std::function<com::ComPtr<kit::KeyedCollection>()> makeList;
  bool (*validate)(kit::FieldRecord&);
  bool (*isKind)(const com::Variant&);
  // A kind that keeps a document in a column (an activity's reservation fields): the column,
  // the record's document as text, and the text read back into the record.
  const char* documentColumn = nullptr;
  std::string (*writeDocument)(kit::FieldRecord&) = nullptr;
  void (*readDocument)(kit::FieldRecord&, const com::Variant&) = nullptr;
  void (*defaults)(kit::FieldRecord&) = nullptr;  // a new record's values
  // Rows of another table that go with a deleted part, in its transaction (an activity's
  // booked lines): the table and its column holding the part's id.
  const char* dependentTable = nullptr;
  const char* dependentColumn = nullptr;
  const char* idKey = nullptr;  // "Activityid" of the invalid-id message; idWord + "id" when none
  const char* documentInsertedBefore = nullptr;  // the written column the insert puts the document before (else last)
  // A listed record keeps the changed mark that filling its members gave it: changed when one of
  // its listed values (besides Id) came from a column that held one. The single read clears it
  // either way.
  bool listedChanged = false;
};

com::Variant GetParts(const PartKind& k, const com::Variant& eventId);
com::Variant NewPart(const PartKind& k, const com::Variant& eventId);
com::Variant GetPart(const PartKind& k, const com::Variant& id);
bool UpdatePart(const PartKind& k, const com::Variant& record, const com::Variant& validate);
bool DeletePart(const PartKind& k, const com::Variant& eventId, const com::Variant& id);

}  // namespace events::data
