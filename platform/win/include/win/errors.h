// System error codes from the C library's errno, and the system's English texts of the codes
// (what FormatMessage gives from the system message table).
#pragma once

#include <optional>
#include <string>

#include "win/types.h"

namespace win {

// What an operation was doing when errno came back: the same errno names different system
// errors (ENOENT of the item itself is 2, of a folder above it 3; EEXIST is 80 for a new file
// and 183 for a new folder or a rename target).
enum class ErrnoContext { File, Parent, CreateFile, CreateFolder, Rename, Listing };

// The system error code for an errno value (0 gives 0).
DWORD ErrorFromErrno(int errnoValue, ErrnoContext context = ErrnoContext::File) noexcept;
// Sets the thread's last error from errno and answers it.
DWORD SetLastErrorFromErrno(ErrnoContext context = ErrnoContext::File) noexcept;

// The system's text of a code, with its final period ("Access is denied."); a code the table
// does not hold gives "Unknown error (0x<code>)."
std::string SystemErrorText(DWORD code);
// The table's text of a code, or nothing for a code the table does not hold.
std::optional<std::string> KnownSystemErrorText(DWORD code);

}  // namespace win
