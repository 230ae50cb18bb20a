// Which mailings are receipt mailings (see Sources.h).
#include <cstdint>

#include "mailing/MailingProcess.h"
#include "Sources.h"

namespace donors::mailing {

namespace {
constexpr std::int32_t kReceiptsList = 3;
}  // namespace

bool IsReceiptMailing(const MailingProcess& job) {
  return (job.sourceType == mailSourceMailingList && job.sourceId == kReceiptsList) ||
         job.sourceType == mailSourceReceipt;
}

}  // namespace donors::mailing
