// The SDK's classes that other components create by ProgID ("bvsdk." and the class name),
// registered when the host loads the library from its program folder.
#include "bvsdk/ApplicationLink.h"
#include "bvsdk/DetailsPages.h"
#include "bvsdk/EventData.h"
#include "bvsdk/Mailings.h"
#include "bvsdk/Module.h"
#include "bvsdk/Sievra.h"
#include "bvsdk/Widgets.h"
#include "com/registry.h"

namespace bvsdk {

namespace {
// The class identities: one family, numbered by the last two digits.
constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("6D3A1F20-8B4C-4E7A-9C15-2B7E0A4D5F00");
  id.data4[7] = n;
  return id;
}

template <class T>
void Add(com::ClassRegistry& registry, std::string_view progId, std::uint8_t n) {
  registry.RegisterClass<T>(progId, Clsid(n));
}
}  // namespace

void RegisterSdkClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Module>(registry, "bvsdk.Module", Clsid(1));
  Add<Benivo>(registry, "bvsdk.Benivo", 2);
  Add<Donors>(registry, "bvsdk.Donors", 3);
  Add<Donations>(registry, "bvsdk.Donations", 4);
  Add<RecurringProfiles>(registry, "bvsdk.RecurringProfiles", 5);
  Add<Sievra>(registry, "bvsdk.Sievra", 6);
  Add<SmartListType>(registry, "bvsdk.SmartListType", 7);
  Add<SmartListTypeTab>(registry, "bvsdk.SmartListTypeTab", 8);
  Add<SmartListUpdate>(registry, "bvsdk.SmartListUpdate", 9);
  Add<SmartListUpdateOption>(registry, "bvsdk.SmartListUpdateOption", 10);
  Add<SmartListSchema>(registry, "bvsdk.SmartListSchema", 11);
  Add<SmartListViewEventData>(registry, "bvsdk.SmartListViewEventData", 12);
  Add<SmartListTabEventData>(registry, "bvsdk.SmartListTabEventData", 13);
  Add<ApplicationLink>(registry, "bvsdk.ApplicationLink", 14);
  Add<ClassExtension>(registry, "bvsdk.ClassExtension", 15);
  Add<Mailings>(registry, "bvsdk.Mailings", 16);
  Add<MailingInfo>(registry, "bvsdk.MailingInfo", 17);
  Add<MailingFields>(registry, "bvsdk.MailingFields", 18);
  Add<MailingFieldRecord>(registry, "bvsdk.MailingField", 19);
  Add<MailingQuery>(registry, "bvsdk.MailingQuery", 20);
  Add<HomePage>(registry, "bvsdk.HomePage", 21);
  Add<Widgets>(registry, "bvsdk.Widgets", 22);
  Add<Widget>(registry, "bvsdk.Widget", 23);
  Add<WidgetOptionsEventData>(registry, "bvsdk.WidgetOptionsEventData", 24);
  Add<WidgetOptionsActionEventData>(registry, "bvsdk.WidgetOptionsActionEventData", 25);
  Add<WidgetDeferredEventData>(registry, "bvsdk.WidgetDeferredEventData", 26);
  Add<DetailsPageTab>(registry, "bvsdk.DetailsPageTab", 27);
}

}  // namespace bvsdk
