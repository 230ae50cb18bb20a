// Where a mailing's recipients come from: the builders by source type (RecipientSources.cpp),
// the smart-list conversions of a start (Conversions.cpp), the saved list's members under a
// run's list GUID (MailingManage.cpp), and what a long start shares: the guard that keeps a
// second start out while one runs, and the window's breathing at most every 50 ms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"

namespace donors::mailing {

class MailingProcess;

// Lets the host process window messages, at most once every 50 ms however often it is called.
void Breathe();

// Held while a start runs: a second start (a page script run by the window's messages in the
// middle of the first) is refused.
class StartGuard {
 public:
  StartGuard();
  ~StartGuard();
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool entered_ = false;
};

// The members of a saved list under `ListGuid` ("" the list's own) as merge items; on a server
// database with a page number, one page by display name and the list's row count.
com::Variant GetMailingListContents(const com::Variant& ListContentType, const com::Variant& ListId,
                                    const com::Variant& PopulateMailingInfo, const com::Variant& PopulateEmail,
                                    const com::Variant& PageNumber, com::Variant& PagingTotalCount,
                                    const com::Variant& ShowMailingProgressDialog, const std::string& ListGuid);

// The merge data of the items in `collection` (MailingManage.PopulateMailingInfo, late-bound),
// whose hand-back replaces it; false when they could not be loaded (reported there). Raises when
// it hands back no collection of merge items.
bool Populate(std::int32_t contentType, com::Variant& collection, const com::Variant& email, bool show);

// Fills the job's Items by its source type; false when a builder failed (it said why).
bool GetMailingInfo(MailingProcess& job);
// The builders: a collection of merge items, or Empty after a failure they reported.
com::Variant GetListContents(MailingProcess& job, bool populateMailingInfo, const com::Variant& populateEmail);
com::Variant GetHonorariumNotifyListContent(std::int32_t listId, bool populateMailingInfo,
                                            const com::Variant& populateEmail);
com::Variant GetSoftCreditListContents(bool populateMailingInfo, const com::Variant& populateEmail);

// -1 donors, 2 donations, 4 pledges, 0 any other smart-list type (letter case ignored).
std::int32_t GetMailingContentType(const std::string& listType);
// Writes the distinct donors of the job's smart list into a table of the job's own
// (job.customTable); true when it ran or was not needed, false after a reported failure.
bool ConvertList(MailingProcess& job);

// A receipt mailing: of the receipts list (3) or of one receipt number.
bool IsReceiptMailing(const MailingProcess& job);

}  // namespace donors::mailing
