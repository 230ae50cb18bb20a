// Reading and writing single values of OLE DB connection strings, for code that builds or
// reads a connection string without opening it (the import sources). The rules are those
// Connection.Open reads by: pairs separated by ";", keys without regard to case, values
// quoted with " or ' (a doubled quote inside stands for one).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ado {

// The value of `key`, or nullopt. Raises adErrInvalidArgument for an unclosed quote.
std::optional<std::string> ConnectionStringValue(std::string_view connectionString, std::string_view key);

// `connectionString` with the Jet provider's page cache bounded to `kilobytes` ("Jet OLEDB:Max
// Buffer Size"; without it a connection takes up to 64 MB as it reads); unchanged when it names
// another provider or a size of its own. Raises adErrInvalidArgument for an unclosed quote.
std::string WithMaxBufferSize(std::string_view connectionString, int kilobytes);

// `connectionString` with `key` set to `value` (quoted as it needs): in the place of the first
// pair of that key, the others of it taken out; added at the end when it has none. Raises
// adErrInvalidArgument for an unclosed quote.
std::string WithConnectionValue(std::string_view connectionString, std::string_view key, std::string_view value);

// `connectionString` with its "Password" protected for this user, as a file the program writes
// keeps it (unchanged without one, or when it is protected already); and the other way, with a
// protected "Password" read back in the clear, to open the connection with (unchanged when it
// is none, or does not unprotect).
std::string WithProtectedPassword(std::string_view connectionString);
std::string WithOpenablePassword(std::string_view connectionString);

// `value` written so that it reads back as itself: as it stands when it holds nothing that
// a connection string reads specially, else in double quotes with inner ones doubled.
std::string QuoteConnectionValue(std::string_view value);

}  // namespace ado
