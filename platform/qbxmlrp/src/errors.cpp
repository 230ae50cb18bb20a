// The texts of the request processor's error numbers.
#include "qbxmlrp/errors.h"

namespace qbxmlrp {

std::string_view ErrorText(std::uint32_t hr) {
  switch (hr) {
    case kErrParse: return "QuickBooks found an error when parsing the provided XML text stream.";
    case kErrNoAccess: return "Could not access QuickBooks.";
    case kErrUnexpected: return "Unexpected error.";
    case kErrCannotOpenFile: return "Could not open the specified QuickBooks company data file.";
    case kErrCouldNotStart: return "Could not start QuickBooks.";
    case kErrModeConflict:
      return "The QuickBooks company data file is currently open in a mode other than the one specified by your application.";
    case kErrOtherFileOpen:
      return "The application is trying to open a company file that differs from the one open in QuickBooks.";
    case kErrNoConnection: return "OpenConnection has not been called.";
    case kErrBadTicket: return "The ticket parameter is invalid.";
    case kErrNotRunningNoPath: return "If QuickBooks is not running, a company file must be specified.";
    case kErrNoCompanyOpen: return "A QuickBooks company data file is not open.";
    case kErrFirstAccessNeedsAdmin:
      return "This application has not accessed this QuickBooks company data file before. Use the QuickBooks administrator to grant an initial permission.";
    case kErrAccessNotAllowed:
      return "This application does not have permission to access this QuickBooks company data file.";
    case kErrNoUnattendedLogin:
      return "This application is not allowed to log into this QuickBooks company data file automatically.";
    case kErrUserDenied: return "The QuickBooks user has denied access.";
    case kErrSessionOpen: return "A session is open on the company file.";
    case kErrNobodyToOpen:
      return "No QuickBooks company data file is open, and no user is logged in to open one.";
    default: return "Unexpected error.";
  }
}

}  // namespace qbxmlrp
