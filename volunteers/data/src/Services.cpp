// The volunteers add-in's services object (see volunteers/Services.h).
#include "volunteers/Services.h"

#include "com/late.h"
#include "kit/Common.h"

namespace volunteers {

void UseVolunteersAddin() { events::kit::SetAddinNames("volunteer", "Volunteers"); }

com::Variant GetVolunteersServices() { return events::kit::GetEventsServices(); }

com::Variant Service(const char* member) { return com::Get(GetVolunteersServices(), member); }

}  // namespace volunteers
