// The donors module's shared procedures: the item-list factory, the code-list lookup, the count
// a saved list records when it is loaded, and the text helpers other parts of the module rely on
// for their exact output (word capitalisation for display names, the e-mail address check, the
// one-line address). None keeps state or shows a message.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace donors::module {

namespace modModule {
// A new host item list with the filter (in parentheses) and the sort set; not loaded. The filter
// and sort are SQL of the calling module, never page input.
com::Variant NewItemList(const std::string& filter = {}, const std::string& sort = {});
// The Value of the code list entry whose id reads exactly `codeId`, or Empty.
com::Variant GetCodeValue(const com::Variant& listKey, const com::Variant& codeId);
// Writes lastCount and lastAccessed of the saved list (nothing for a negative id); error 1000
// when the list does not exist.
void UpdateDonorListCount(std::int32_t listId, std::int32_t count);
}  // namespace modModule

namespace modCommon {
std::string CapitalizeWords(const std::string& text);
std::string CapitalizeFirstLetter(const com::Variant& word);
bool IsValidEmailAddress(const com::Variant& address, const com::Variant& separator);
com::Variant FormatAddressLine(const com::Variant& line1, const com::Variant& line2, const com::Variant& city,
                               const com::Variant& state, const com::Variant& zip, const com::Variant& country);
com::Variant AppendAddressSeparator(const std::string& text);
com::Variant TrimAddressSeparators(const std::string& text);
}  // namespace modCommon

}  // namespace donors::module
