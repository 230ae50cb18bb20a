// An engine entry that parses nothing: the benchmark's baseline of the front end's own work.
#include "nomivex/ParseRecord.h"

extern "C" __attribute__((visibility("default"))) void NOMIVEXCORE(nomivex::ParseRecord*) {}
