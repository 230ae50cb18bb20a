// The kit's managers' procedures (kit/ManagerAccess.h) under the memberships module's name: its
// raised errors come from "Memberships".
#pragma once

#include <span>

#include "com/collection.h"
#include "kit/ManagerAccess.h"

namespace memberships::detail {

using namespace events::kit::access;

[[noreturn]] inline void StopReported(std::int32_t number, const std::string& description) {
  events::kit::access::StopReported("Memberships", number, description);
}

// The history manager of the core's services (App.Modules.Provider.History).
com::Variant History();
// A donor's display name through the donors module's short record; empty for none.
std::string DonorDisplay(std::int32_t donorId);
// Whether the donors module answers a record for the donor.
bool DonorExists(std::int32_t donorId);

// The data layer's error for a row read that finds none (3021, no current record).
[[noreturn]] void RaiseNoCurrentRecord();

// The one record of the row `sql` reads, made by `load` (a manager's collection of a record
// set's rows): Nothing when the document answers no record set; a record set without a row
// fails as a read past the end of the data.
template <class LoadFn>
com::Variant ReadOne(const std::string& sql, LoadFn load) {
  com::Variant recordset = DataSet(sql);
  if (!recordset.IsObject() || recordset.IsNothing()) return com::Variant::Nothing();
  auto list = load(std::move(recordset));
  if (list->Count() == 0) RaiseNoCurrentRecord();
  return list->View().front();
}

// A list item (a program, a level, an entry of a list) that could not be saved: a name another
// item has is told in a box ("Duplicate Name"), any other failure reported as unexpected.
void ReportItemSaveFailure(const com::ComError& error, const std::string& name);
// A list item that could not be deleted, reported as unexpected.
void ReportItemDeleteFailure(const com::ComError& error, const std::string& name);

// A collection of programs or levels saved in one unit: its deleted stored items removed, then
// each item saved. The first failure is told as that item's own save or deletion tells it, under
// its name, and nothing of the collection is kept.
template <class Item, class RemoveFn, class SaveFn>
void SaveCollection(const com::Collection& deleted, std::span<const com::Variant> items, const char* source,
                    RemoveFn remove, SaveFn save) {
  const Item* current = nullptr;
  bool deleting = true;
  try {
    Unit unit;
    for (const com::Variant& v : deleted.Items())
      if (auto& item = As<Item>(v, source); !item.IsNew()) {
        current = &item;
        remove(item);
      }
    deleting = false;
    for (const com::Variant& v : items) {
      auto& item = As<Item>(v, source);
      current = &item;
      save(item, unit);
    }
    unit.Commit();
  } catch (const com::ComError& e) {
    const std::string name = current ? current->Text("Name") : std::string();
    if (deleting)
      ReportItemDeleteFailure(e, name);
    else
      ReportItemSaveFailure(e, name);
  }
}

}  // namespace memberships::detail
