// The host's error report: every start-up and release step appends its failure, and the
// configuration error box shows the whole chain once and empties it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/hresult.h"

namespace quorvane {

// Appends "<message>[ [<text of code>]][ [<last error>]][ [Fatal]]. \r\n"; answers `code`
// when it is a failure, else E_UNEXPECTED.
com::HRESULT ReportError(std::string_view message, com::HRESULT code, bool addLastError = false);
// Shows "<AppClass> Error" with the report (and `message`, when given) and empties it.
void ShowConfigurationError(std::optional<std::string_view> message = std::nullopt);

const std::string& ErrorReportText();
void ClearErrorReport();

// The system's text for an HRESULT, or "" when it has none.
std::string SystemMessageText(com::HRESULT code);

}  // namespace quorvane
