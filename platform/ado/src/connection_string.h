// Connection strings as OLE DB reads them: "key=value" pairs separated by ";", keys without
// regard to case and trimmed, values trimmed unless quoted with " or ' (a doubled quote
// inside stands for one), "==" inside a key for a literal "=". A later key wins. A value that
// opens with "{" runs to its closing "}" as ODBC reads it (";" inside), braces kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "com/strings.h"

namespace ado::detail {

class ConnectionString {
 public:
  // Throws ComError (adErrInvalidArgument's text) for an unterminated quote.
  static ConnectionString Parse(std::string_view text);
  std::optional<std::string> Get(std::string_view key) const;
  std::string GetOr(std::string_view key, std::string fallback = {}) const;

 private:
  std::unordered_map<std::string, std::string, com::NoCaseHash, com::NoCaseEqual> values_;
};

// An ODBC value as the driver reads it: "{a;b}}c}" is "a;b}c"; other values stay as they are.
std::string UnbraceOdbcValue(std::string_view value);

// The value of "Mode": a number or the names of the connect-mode values ("Share Exclusive",
// "Read|Share Deny None"); 0 when absent.
int ParseMode(std::string_view text);

// Whether `provider` names the Jet provider (Jet 4.0 or ACE 12.0, with or without the version).
bool IsJetProvider(std::string_view provider);

// The Jet provider's page cache in kilobytes: "Jet OLEDB:Max Buffer Size" as a whole number
// above 0, else `fallback`.
inline constexpr std::string_view kMaxBufferSize = "Jet OLEDB:Max Buffer Size";
int ParseMaxBufferSize(std::string_view text, int fallback);

// `text` without the values a caller must not read back (passwords), as ADO shows an opened
// connection's string unless it says "Persist Security Info=True". Other pairs keep their form.
std::string WithoutSecrets(std::string_view text);

}  // namespace ado::detail
