// The widget, home-page and settings registries.
#include "bvsdk/Widgets.h"

#include "bvsdk/EventData.h"
#include "bvsdk/SecureCollection.h"
#include "host.h"

namespace bvsdk {

namespace {
constexpr Field kWidgetFields[] = {Text("Key"),
                                   Text("Title"),
                                   Text("Content"),
                                   Integer("ColumnSpan"),
                                   Bool("DeferredContent"),
                                   Long("Height"),
                                   Long("Style", styleTitle + styleAutoHeight + styleBorder),
                                   Text("Operation")};
constexpr Field kWidgetsFields[] = {Member("GetNewWidget"), Lazy("Widgets", MakeSecureCollection),
                                    Member("GetNewWidgetOptionsActionEventData"), Member("GetNewWidgetOptionsEventData"),
                                    Member("GetNewWidgetDeferredEventData")};
constexpr Field kReminderFields[] = {Bool("Important"), Text("Html"), Text("Link"), Text("Script"),
                                     Text("Language", "vbscript")};
constexpr Field kHomePageFields[] = {Member("GetNewReminder"), Lazy("Reminders", MakePlainCollection)};
constexpr Field kCategoryFields[] = {Text("Key"),    Text("Title"),  Text("Description"),
                                     Text("Language", "vbscript"), Text("Script"), Text("Operation")};
constexpr Field kSettingsFields[] = {Member("GetNewCategory"), Lazy("Categories", MakeSecureCollection)};
}  // namespace

Widget::Widget() : Record(kWidgetFields) {}
const com::DispatchTable& Widget::Table() const { return PlainSlots<Widget>("Widget", kWidgetFields); }

Widgets::Widgets() : Record(kWidgetsFields) {}

com::Variant Widgets::GetNewWidget(const std::string& key) {
  auto widget = com::MakeObject<Widget>();
  widget->Set("Key", com::Variant(key));
  return com::Variant(widget);
}
com::ComPtr<com::IDispatch> Widgets::GetNewWidgetOptionsActionEventData() {
  return com::MakeObject<WidgetOptionsActionEventData>();
}
com::ComPtr<com::IDispatch> Widgets::GetNewWidgetOptionsEventData() { return com::MakeObject<WidgetOptionsEventData>(); }
com::ComPtr<com::IDispatch> Widgets::GetNewWidgetDeferredEventData() {
  return com::MakeObject<WidgetDeferredEventData>();
}

void Widgets::LoadDefaultWidgets() {
  auto reminders = com::MakeObject<Widget>();
  reminders->Set("Key", com::Variant(kRemindersWidgetKey));
  reminders->Set("ColumnSpan", com::Variant(std::int16_t{1}));
  reminders->Set("Content", com::Variant(""));
  reminders->Set("Title", com::Variant("Reminders"));
  // A failure here (its key already present) ends the sign-in step before the event.
  static_cast<SecureCollection*>(Object("Widgets").get())->Add(com::Variant(reminders), com::Variant(kRemindersWidgetKey));
  host::FireEvent("widgets-load");
}

void Widgets::ClearWidgets() { host::RemoveEach(com::Variant(Object("Widgets"))); }

const com::DispatchTable& Widgets::Table() const {
  static const auto table = Slots(kWidgetsFields, com::DispatchTable::Build<Widgets>("Widgets")
          .Method("GetNewWidget", &Widgets::GetNewWidget)
          .Method("GetNewWidgetOptionsActionEventData", &Widgets::GetNewWidgetOptionsActionEventData)
          .Method("GetNewWidgetOptionsEventData", &Widgets::GetNewWidgetOptionsEventData)
          .Method("GetNewWidgetDeferredEventData", &Widgets::GetNewWidgetDeferredEventData)
          .Done());
  return table;
}

HomePageReminder::HomePageReminder() : Record(kReminderFields) {}
const com::DispatchTable& HomePageReminder::Table() const { return PlainSlots<HomePageReminder>("HomePageReminder", kReminderFields); }

HomePage::HomePage() : Record(kHomePageFields) {}
com::ComPtr<HomePageReminder> HomePage::GetNewReminder() { return com::MakeObject<HomePageReminder>(); }
const com::DispatchTable& HomePage::Table() const {
  static const auto table =
      Slots(kHomePageFields, com::DispatchTable::Build<HomePage>("HomePage").Method("GetNewReminder", &HomePage::GetNewReminder).Done());
  return table;
}

SettingsCategory::SettingsCategory() : Record(kCategoryFields) {}
const com::DispatchTable& SettingsCategory::Table() const { return PlainSlots<SettingsCategory>("SettingsCategory", kCategoryFields); }

Settings::Settings() : Record(kSettingsFields) {}
com::ComPtr<SettingsCategory> Settings::GetNewCategory() { return com::MakeObject<SettingsCategory>(); }
const com::DispatchTable& Settings::Table() const {
  static const auto table = Slots(kSettingsFields, com::DispatchTable::Build<Settings>("Settings")
                                .Method("Categories", &Record::Made<"Categories">)
                                .Method("GetNewCategory", &Settings::GetNewCategory)
                                .Done());
  return table;
}

}  // namespace bvsdk
