// The event-data records and the numbered adds of the donor deletion's data.
#include "bvsdk/EventData.h"

#include "com/collection.h"
#include "host.h"

namespace bvsdk {

namespace {
constexpr Field kColumns[] = {ReadOnly(Text("ListType")), Lazy("Columns", MakePlainCollection)};
constexpr Field kView[] = {Long("ListId"),   Text("ListContentType"), Value("ActionMenu"), Long("ActionId"),
                           Long("EntityId"), Value("EntityData"),     Long("Position"),    Value("BrowseList")};
constexpr Field kTab[] = {Long("ListId"), Text("ListContentType"), Long("EntityId"), Value("PreviewTab")};
constexpr Field kChooser[] = {Bool("IsEntitySmartList"), Text("EntityType"), Long("EntityId"),
                              Lazy("Reports", MakeSecureCollection)};
constexpr Field kDelete[] = {Long("EntityId"),
                             Text("EntityType"),
                             Integer("DeleteType"),
                             Text("UserData"),
                             Lazy("ValidationErrors", MakePlainCollection, false),
                             Lazy("ConfirmationMessages", MakePlainCollection, false)};
constexpr Field kOptions[] = {Value("Widget"), Value("OptionsMenu"), Value("LocationKey")};
constexpr Field kOptionsAction[] = {Value("Widget"), Value("OptionsMenu"), Value("ActionId"), Value("LocationKey")};
constexpr Field kDeferred[] = {Value("Widget"), Value("ContentElement"), Value("LocationKey")};
constexpr Field kSchema[] = {Member("Init"), Lazy("Doms", MakePlainCollection), Text("ModuleId"), Text("ModuleDisplay")};
}  // namespace

SmartListColumnsEventdata::SmartListColumnsEventdata() : Record(kColumns) {}
const com::DispatchTable& SmartListColumnsEventdata::Table() const {
  return PlainSlots<SmartListColumnsEventdata>("SmartListColumnsEventdata", kColumns);
}

SmartListViewEventData::SmartListViewEventData() : Record(kView) {}
const com::DispatchTable& SmartListViewEventData::Table() const {
  return PlainSlots<SmartListViewEventData>("SmartListViewEventData", kView);
}

SmartListTabEventData::SmartListTabEventData() : Record(kTab) {}
const com::DispatchTable& SmartListTabEventData::Table() const {
  return PlainSlots<SmartListTabEventData>("SmartListTabEventData", kTab);
}

ReportsChooserDialogEventData::ReportsChooserDialogEventData() : Record(kChooser) {}
const com::DispatchTable& ReportsChooserDialogEventData::Table() const {
  return PlainSlots<ReportsChooserDialogEventData>("ReportsChooserDialogEventData", kChooser);
}

DonorDeleteEventData::DonorDeleteEventData() : Record(kDelete) {}

void DonorDeleteEventData::AddNumbered(std::string_view collection, const com::Variant& message) {
  // The collection may have been replaced by reference: reach it by name.
  const com::Variant items(Object(collection));
  const std::int32_t count = com::Get(items, "Count").ToInt32();
  com::Call(items, "Add", message.Deref(), std::to_string(count + 1));
}
void DonorDeleteEventData::AddValidationError(const com::Variant& message) { AddNumbered("ValidationErrors", message); }
void DonorDeleteEventData::AddConfirmationMessage(const com::Variant& message) {
  AddNumbered("ConfirmationMessages", message);
}
const com::DispatchTable& DonorDeleteEventData::Table() const {
  static const auto table = Slots(kDelete, com::DispatchTable::Build<DonorDeleteEventData>("DonorDeleteEventData")
                                .Method("AddValidationError", &DonorDeleteEventData::AddValidationError)
                                .Method("AddConfirmationMessage", &DonorDeleteEventData::AddConfirmationMessage)
                                .Done());
  return table;
}

WidgetOptionsEventData::WidgetOptionsEventData() : Record(kOptions) {}
const com::DispatchTable& WidgetOptionsEventData::Table() const {
  return PlainSlots<WidgetOptionsEventData>("WidgetOptionsEventData", kOptions);
}
WidgetOptionsActionEventData::WidgetOptionsActionEventData() : Record(kOptionsAction) {}
const com::DispatchTable& WidgetOptionsActionEventData::Table() const {
  return PlainSlots<WidgetOptionsActionEventData>("WidgetOptionsActionEventData", kOptionsAction);
}
WidgetDeferredEventData::WidgetDeferredEventData() : Record(kDeferred) {}
const com::DispatchTable& WidgetDeferredEventData::Table() const {
  return PlainSlots<WidgetDeferredEventData>("WidgetDeferredEventData", kDeferred);
}

SmartListSchema::SmartListSchema() : Record(kSchema) {}
void SmartListSchema::Init() { host::RemoveEach(com::Variant(Object("Doms"))); }
const com::DispatchTable& SmartListSchema::Table() const {
  static const auto table =
      Slots(kSchema, com::DispatchTable::Build<SmartListSchema>("SmartListSchema").Method("Init", &SmartListSchema::Init).Done());
  return table;
}

}  // namespace bvsdk
