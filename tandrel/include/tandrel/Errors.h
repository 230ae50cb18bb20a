// The library's error numbers (offsets from the object-error base 0x80040000) and the generic
// raiser.
#pragma once

#include <cstdint>
#include <string>

namespace tandrel {

inline constexpr std::int32_t kErrBase = static_cast<std::int32_t>(0x80040000u);
inline constexpr std::int32_t kErrLibrary = static_cast<std::int32_t>(0x800403EBu);
inline constexpr std::int32_t kErrSessionRequired = static_cast<std::int32_t>(0x800403E8u);
inline constexpr std::int32_t kErrVersion = static_cast<std::int32_t>(0x800403EDu);
inline constexpr std::int32_t kErrInvalidEnumValue = static_cast<std::int32_t>(0x800403EFu);
inline constexpr std::int32_t kErrInvalidEnumString = static_cast<std::int32_t>(0x800403F0u);
// Recorded or raised by the object base's validation and commit.
inline constexpr std::int32_t kErrFromPackage = static_cast<std::int32_t>(0x800403E9u);
inline constexpr std::int32_t kErrInvalidParent = static_cast<std::int32_t>(0x800403F2u);
inline constexpr std::int32_t kErrNameNull = static_cast<std::int32_t>(0x800403F4u);
inline constexpr std::int32_t kErrNameTooLong = static_cast<std::int32_t>(0x800403F5u);
inline constexpr std::int32_t kErrFieldNotModifiable = static_cast<std::int32_t>(0x800403EAu);
inline constexpr std::int32_t kErrDeleteFailed = static_cast<std::int32_t>(0x80040402u);
inline constexpr std::int32_t kErrVoidFailed = static_cast<std::int32_t>(0x80040403u);
inline constexpr std::int32_t kErrNameExists = static_cast<std::int32_t>(0x800403F9u);
inline constexpr std::int32_t kErrCommitFailed = static_cast<std::int32_t>(0x800403FAu);
inline constexpr std::int32_t kErrMasterOnly = static_cast<std::int32_t>(0x800403FDu);
inline constexpr std::int32_t kErrOnMaster = static_cast<std::int32_t>(0x80040401u);
inline constexpr const char* kOnMasterText = "This operation is not permitted on the master collection";
inline constexpr std::int32_t kErrNotMember = static_cast<std::int32_t>(0x800403FEu);
inline constexpr std::int32_t kErrCommitErrors = static_cast<std::int32_t>(0x800403FFu);
// The transport's object could not be created (429): reported after the parser dialog.
inline constexpr std::int32_t kErrParserMissing = static_cast<std::int32_t>(0x800407CFu);
inline constexpr const char* kValidateFailedText =
    "Indicated object failed validation.  Check object's errors for details.";

// Raises 0x800403EB with the source "Tandrel: " + source.
[[noreturn]] void RaiseLibraryError(const std::string& source, const std::string& description);

}  // namespace tandrel
