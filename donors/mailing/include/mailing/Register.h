// The creatable classes of the donors module's mailing manager, registered by ProgID.
#pragma once

#include "com/registry.h"

namespace donors::mailing {

// "Donors.MailingManage", "Donors.MailingTemplate", "Donors.MailingTemplates",
// "Donors.MailingExcludeList", "Donors.MailingProcess", "Donors.MailingProcessTemplate", the
// presort trays' classes and the progress window's "Donors.MailingDialog" (each ".1" with its
// version-independent name).
void RegisterMailingClasses(com::ClassRegistry& registry);

}  // namespace donors::mailing
