// The donors module's shared procedures: the item-list factory, the code-list lookup, the count
// a saved list records when it is loaded, and the text helpers other parts of the module rely on
// for their exact output (word capitalisation for display names, the e-mail address check, the
// one-line address). None keeps state or shows a message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"
#include "procedures/capitalize.h"
#include "procedures/code_lists.h"
#include "procedures/saved_lists.h"

namespace donors::module {

namespace modModule {
// The item-list factory, the saved list's count and the code-list lookup are the shared
// procedures (procedures/saved_lists.h, procedures/code_lists.h), which the other modules call too.
using benivo::modModule::GetCodeValue;
using benivo::modModule::NewItemList;
using benivo::modModule::UpdateDonorListCount;
}  // namespace modModule

namespace modCommon {
// Capitalisation is the shared procedure (procedures/capitalize.h).
using benivo::CapitalizeFirstLetter;
using benivo::CapitalizeWords;
bool IsValidEmailAddress(const com::Variant& address, const com::Variant& separator);
com::Variant FormatAddressLine(const com::Variant& line1, const com::Variant& line2, const com::Variant& city,
                               const com::Variant& state, const com::Variant& zip, const com::Variant& country);
// The same line from texts (a Null field is the empty text), for code that holds them as texts.
std::string FormatAddressText(std::string_view line1, std::string_view line2, std::string_view city,
                              std::string_view state, std::string_view zip, std::string_view country);
com::Variant AppendAddressSeparator(const std::string& text);
com::Variant TrimAddressSeparators(const std::string& text);
}  // namespace modCommon

}  // namespace donors::module
