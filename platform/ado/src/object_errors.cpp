// Standard texts of the object model's errors (see object_errors.h).
#include "object_errors.h"

#include "com/error.h"

namespace ado::detail {

// Picks the fixed description for an error code and throws it as a ComError under the caller's
// source name. Each path ends in the throw, so control does not come back to the caller.
void RaiseObjectError(com::HRESULT hr, const char* source, const std::string& detail) {
  // Starts as an empty string rather than null, because the throw builds a std::string from it
  // even for a code the switch does not list.
  const char* text = "";
  switch (hr) {
    case adErrObjectClosed: text = "Operation is not allowed when the object is closed."; break;
    case adErrObjectOpen: text = "Operation is not allowed when the object is open."; break;
    case adErrIllegalOperation: text = "Operation is not allowed in this context."; break;
    case adErrInvalidConnection:
      text = "The connection cannot be used to perform this operation. It is either closed or invalid in this context.";
      break;
    case adErrInvalidArgument:
      text = "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
      break;
    case adErrItemNotFound: text = "Item cannot be found in the collection corresponding to the requested name or ordinal."; break;
    case adErrNoCurrentRecord:
      text = "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.";
      break;
    case adErrFeatureNotAvailable:
      text = "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype.";
      break;
    default: break;
  }
  // The joining space is added only with a detail, so a bare text gets no trailing blank.
  throw com::ComError(hr, source, detail.empty() ? std::string(text) : std::string(text) + " " + detail);
}

}  // namespace ado::detail
