// The link record that several registries hand out.
#include "bvsdk/ApplicationLink.h"

#include "host.h"

namespace bvsdk {

namespace {
constexpr Field kFields[] = {Text("Key"),    Text("Title"),  Text("Description"),
                             Text("Language", "vbscript"), Text("Script"), Text("Operation")};
}  // namespace

ApplicationLink::ApplicationLink() : Record(kFields) {}
const com::DispatchTable& ApplicationLink::Table() const { return PlainSlots<ApplicationLink>("ApplicationLink", kFields); }

}  // namespace bvsdk
