// The gates property setters and request writers ask before they touch a feature: the
// session's qbXML version, the edition's country and the right to read personal data.
// Versions are ten-thousandths of a version number (2.0 is 20000).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tandrel {

class xmlBldr;

inline constexpr std::int32_t kErrAccessDenied = static_cast<std::int32_t>(0x800403EEu);
inline constexpr std::int32_t kErrNonUSOnly = static_cast<std::int32_t>(0x80040408u);

// Raises 0x800403ED when the session's version is below `minimum` (at it the feature is allowed).
void RequireVersion(std::int64_t minimum);
// Raises 0x800403ED for a request ("BillModRq") or message set the session's version lacks: the
// published schema of the newest version at or below it has no such request. A request of no
// published schema (the other editions') and a session with no version pass.
void RequireRequestVersion(std::string_view request);
// The first version whose `TxnDelType` has the transaction type ("SalesOrder": 2.1).
std::int64_t TxnDelTypeVersion(std::string_view type);
// A setter's guard: a Clean object becomes Dirty when the version allows it; a New one passes
// without a check. A refusal raises 0x800403ED and leaves the state as it was.
void MarkModified(std::int64_t minimum, std::int32_t& state);
// The state guard of a setter: a New object passes; otherwise, with `newOnly`, 0x800403EA
// "Field cannot be modified" under `source` and nothing changes, else the object becomes Dirty.
void GuardFieldChange(std::int32_t& state, bool newOnly, const std::string& source);
// From qbXML 2.0 on, raises 0x800403EE unless the preferences allowed personal data.
void CheckPersonalDataAccess();
// Raises 0x80040408 for a property of non-US editions on the US edition.
void CheckNonUSProperty(bool flag);
// "AmountIncludesVAT" below 6.0, "IsTaxIncluded" from it, with "1" or "0".
void AddTaxIncludedElement(xmlBldr& builder, bool flag);
// The readers' hook for a child element they do not know: it is skipped.
inline void TraceUnknownField(const std::string& /*source*/, const std::string& /*message*/) {}

}  // namespace tandrel
