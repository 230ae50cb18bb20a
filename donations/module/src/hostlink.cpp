// The module entry's host access, over the module-wide references of the shared procedures.
#include "hostlink.h"

namespace donations::module::hostlink {

com::Variant Context() { return modkit::Context("DonationsModule", "donations module"); }

}  // namespace donations::module::hostlink
