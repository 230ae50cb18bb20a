// Registration of the smart entry control: its class, its page element and the script and
// style sheet that draw it (res://bvcontrols.dll/smartentry.js, smartentry.css).
#include "bvcontrols/SmartEntryControls.h"

#include "bvcontrols/SmartEntry.h"
#include "com/guid.h"
#include "web/resources.h"

namespace bvcontrols {
namespace {

constexpr const char* kSmartEntryJs =
#include "smartentry.js.inc"
    ;
constexpr const char* kSmartEntryCss =
#include "smartentry.css.inc"
    ;

}  // namespace

void RegisterSmartEntryControls(com::ClassRegistry& registry) {
  registry.RegisterClass<SmartEntry>(SmartEntry::kProgId, com::MakeGuid("6A1F3C2E-8B4D-4F7A-9E25-C0D81B7A4E93"));
  web::RegisterPageElement(SmartEntry::kProgId, {"bv-smartentry", std::string("res://") + kLibrary + "/smartentry.js"});
  web::ResourceRegistry& res = web::ResourceRegistry::Global();
  res.Register(kLibrary, "smartentry.js", kSmartEntryJs, "js");
  res.Register(kLibrary, "smartentry.css", kSmartEntryCss, "css");
}

}  // namespace bvcontrols
