// What the smart-list repairs of the schema-23 step rewrite in a criterion: the filter keys that
// changed, and the date ranges that ended at the first moment of their last day (or a minute
// before its end) and now end on its last second, the week starting on the system's first day;
// the schema-27 widening of the 30-year "all dates" ranges and the schema-29 250-year starts.
#pragma once

#include <string>
#include <vector>

#include "schema/StandardLetters.h"

namespace benivo::modUpgrade {

// The 18 date-range texts replaced, every occurrence, exactly as stored, in order.
void FixDateRangeCriteria(std::string& context);

// Every occurrence of `from` in `text` replaced by `to`, exactly as written, from the start.
using schema::ReplaceEvery;
// The stored "all dates" range of `years` years before today up to the last second of the day
// `years` years after today (`aroundToday`) or of today: "5:DateAdd(…):DateAdd(…)".
std::string YearsRange(int years, bool aroundToday);
// The two 30-year ranges widened to 999 years, every occurrence, exactly as stored.
void WidenAllDatesRanges(std::string& context);
// From schema 29 the open ranges reach 250 years back: a criterion's two 999-year ranges
// (`RangesReachBack250` on a filter's context) and a saved list's 30- and 999-year starts
// (`ParamsReachBack250` on its parameters' XML), every occurrence, exactly as stored.
void RangesReachBack250(std::string& context);
void ParamsReachBack250(std::string& paramsXml);

// A key the repairs rename, on every list (`kEveryList`) or only on the lists of one schema-22
// type; keys of neither kind are kept or deleted (`ChangeOfKey`).
inline constexpr int kEveryList = -99;
struct KeyRename {
  std::string oldKey;  // lower-case, as compared
  int listType;
  std::string newKey;
};
const std::vector<KeyRename>& KeyRenames();

// What becomes of a criterion's key: kept (no new key), renamed, or deleted.
struct KeyChange {
  enum Kind { Keep, Rename, Delete } kind = Keep;
  std::string newKey;
};
// `filter` is compared lower-cased; `listType` is the list's schema-22 type; `customField` the
// custom field the relationship field was copied to (0 for none), used when `relationshipCustom`.
KeyChange ChangeOfKey(const std::string& filter, int listType, bool relationshipCustom, int customField);

// `context` with the stored key replaced by `newKey` in its key part (before the first colon):
// the criterion's value is never touched.
std::string RenameContextKey(const std::string& context, const std::string& oldKey, const std::string& newKey);

}  // namespace benivo::modUpgrade
