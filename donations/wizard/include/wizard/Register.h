// The gift wizard's creatable class by ProgID, registered by the donations module library.
#pragma once

namespace com {
class ClassRegistry;
}

namespace donations {
// "Donations.DonationWizard", the object DonationManage.Wizards hands out.
void RegisterWizardClasses(com::ClassRegistry& registry);
}
