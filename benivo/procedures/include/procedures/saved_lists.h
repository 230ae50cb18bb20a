// The two procedures the user modules' standard module `modModule` shares for lists: the item
// list with a base filter and sort that the modules' managers build their lists on, and the
// row count and last use a saved smart list records when a module opens it. Both modules that
// keep a list cache (donors, donations) call these, so the rules stay one.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace benivo::modModule {

// A new host item list (App.Utils.NewItemList) with the filter, in parentheses, as its base
// filter when not empty, and the sort as its base sort (emptied first). The caller sets
// BaseQuery. Filter and sort are SQL of the calling module, never page input.
com::Variant NewItemList(const std::string& filter = {}, const std::string& sort = {});

// Writes `count` as lastCount and now as lastAccessed of the saved list's row of
// donor_saved_lists; does nothing for a negative id. Error 1000 (source
// "UpdateDonorListCount", "Failed with an invalid list id") when no row has that id.
void UpdateDonorListCount(std::int32_t listId, std::int32_t count);

}  // namespace benivo::modModule
