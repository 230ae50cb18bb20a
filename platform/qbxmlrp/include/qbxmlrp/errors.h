// The request processor's error numbers, the ones the accounting package's SDK raises, and
// their texts. The responder answers a refused call with one of these and the processor
// raises it as a ComError, so callers map them exactly as they would the package's own.
#pragma once

#include <cstdint>
#include <string_view>

namespace qbxmlrp {

enum : std::uint32_t {
  kErrParse = 0x80040400,            // the message does not fit the request descriptions
  kErrNoAccess = 0x80040401,         // the package cannot be reached (cut, time-out)
  kErrUnexpected = 0x80040402,
  kErrCannotOpenFile = 0x80040403,   // missing, unreadable or not a company file
  kErrCouldNotStart = 0x80040408,    // not running and not allowed to start
  kErrModeConflict = 0x80040409,     // the file is open in the other user mode
  kErrOtherFileOpen = 0x8004040A,    // another company file is open
  kErrNoConnection = 0x8004040D,     // BeginSession before OpenConnection
  kErrBadTicket = 0x80040411,
  kErrNotRunningNoPath = 0x80040416, // started just now, and no file was named
  kErrNoCompanyOpen = 0x80040417,
  kErrFirstAccessNeedsAdmin = 0x80040418,
  kErrAccessNotAllowed = 0x8004041A,
  kErrNoUnattendedLogin = 0x8004041D,
  kErrUserDenied = 0x80040420,
  kErrSessionOpen = 0x80040424,      // a company opened or closed while sessions are on it
  kErrNobodyToOpen = 0x80040430,     // no company open and nobody logged in to open one
};

std::string_view ErrorText(std::uint32_t hr);

// The processor's own errors, not the package's.
constexpr std::string_view kTimedOutText = "The accounting package did not answer in time.";
constexpr std::string_view kCutText = "The connection to the accounting package was cut.";

}  // namespace qbxmlrp
