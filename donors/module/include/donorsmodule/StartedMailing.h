// The mailing a start left in the session values ("mailing-process-list") lives while the
// mailing's pages are shown: the donors routes whose page name begins with "mailing-". Going
// to any other page, of this module, another module or the web, lets it go, and with it a
// receipts lock it holds and the rows its run wrote.
#pragma once

#include <string_view>

namespace donors::module {

// Whether `url` opens one of the mailing's pages: a route of this module ("/mailing-preview")
// or a whole address ("quorvane://donor/mailing-preview?step=2"); anything else (another
// module's page, a web page, "close", the empty text of a return to an earlier task) is not.
bool IsMailingPage(std::string_view url);

// The shell is on its way to `url`: unless that is one of the mailing's pages, the started
// mailing leaves the session values. A host without session values holds no mailing.
void LeaveMailingPagesFor(std::string_view url);

}  // namespace donors::module
