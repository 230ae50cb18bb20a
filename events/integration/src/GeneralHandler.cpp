// Sign-in, interactions and the start page's widgets (see integration/GeneralHandler.h).
#include "integration/GeneralHandler.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "integration/CodeReferences.h"
#include "integration/DeletedDonors.h"
#include "kit/AddinAnswers.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "net/url.h"

namespace events::integration {

namespace {

// This table drives the widgets end to end: LoadWidgets registers one widget per row, FindWidget
// matches a host event to a row by key, WidgetPage looks up the element id and WidgetContent
// builds the address from the page name. A row added here needs no other change in this file.
constexpr EventsWidget kWidgets[] = {
    {"events-list", "EventsList", "Events", "widget-events.htm"},
    {"events-dollars", "EventsDollars", "Event Finances", "widget-events-dollars.htm"},
    {"events-history", "EventsHistory", "Event History", "widget-events-history.htm"},
    {"events-tasks", "EventsTasks", "Event Tasks", "widget-events-tasks.htm"},
};

// kViewEvent is both the id given to the menu item and the id matched when a command comes back,
// so the two uses must stay the same constant.
constexpr std::int32_t kEmphasised = 8192, kViewEvent = 10001, kDefaultAction = -1;

// The match is exact, case included. The pointer refers to the static table, so it stays valid and
// must not be freed; null means the key belongs to no row.
const EventsWidget* FindWidget(const std::string& key) {
  for (const EventsWidget& w : kWidgets)
    if (w.key == key) return &w;
  return nullptr;
}

com::Variant Addin() { return kit::AddinModule(); }

// The page of the widget's element in the start page, or Empty when the page has no such element.
com::Variant WidgetPage(const EventsWidget& w) {
  // The element is looked up afresh for each event, so no reference to the start page's document
  // is kept between events.
  const com::Variant element =
      com::Call(com::Get(com::Get(modkit::Shell(), "Page"), "Document"), "getElementById", std::string(w.element));
  // A lookup by id can give a null object as well as a non-object value, so both are turned into
  // Empty before HostedPage is asked for a page.
  if (!element.IsObject() || element.IsNothing()) return {};
  return modkit::HostedPage(element);
}

// The group is upper-cased before comparing, so "Event" and "event" both pass.
bool IsEventInteraction(const com::Variant& data) {
  return com::ToUpper(modkit::Text(com::Get(com::Get(data, "Interaction"), "group"))) == "EVENT";
}

}  // namespace

std::span<const EventsWidget> EventsWidgets() { return kWidgets; }

std::string FileAddress(std::string_view path) {
  std::string address = "file://";
  std::size_t from = 0;
  while (from <= path.size()) {
    // With no further slash, find returns npos, which min cuts to the path's length. The rest is
    // then the last segment, no slash is added, and from becomes size + 1, which ends the loop.
    const std::size_t slash = std::min(path.find('/', from), path.size());
    address += net::PercentEncode(path.substr(from, slash - from));
    if (slash < path.size()) address += '/';
    from = slash + 1;
  }
  return address;
}

// The folder is appended directly, so addinPath must already end with a separator.
std::string WidgetContent(const EventsWidget& widget, const std::string& addinPath) {
  return modkit::WidgetObject(std::string(widget.element),
                                 FileAddress(addinPath + "Cache/1033/Events/" + std::string(widget.page)));
}

// The argument may be a by-reference variant, so it is dereferenced once here and the helpers get
// the inner value. A key that matches no branch is ignored.
void GeneralHandler::EventHandler(com::Variant& Ev) {
  const com::Variant& ev = Ev.Deref();
  const std::string key = com::Get(ev, "Key").ToString();
  if (key == "application-signin") {
    UpdateToolbarButton();
    InitializeAddin();
  } else if (key == "interaction-menu") {
    AddInteractionMenuItems(ev);
  } else if (key == "interaction-command") {
    HandleInteractionCommand(ev);
  } else if (key == "widgets-load") {
    LoadWidgets(false);
  } else if (key == "widgets-content") {
    LoadWidgets(true);
  } else if (key == "widgets-options") {
    HandleWidgetOptions(false);
  } else if (key == "widgets-options-action") {
    HandleWidgetOptions(true);
  }
  // application-signout, homepage-content, homepage-init and application-modules-initialized
  // ask nothing of the add-in.
}

void GeneralHandler::UpdateToolbarButton() {
  // A true preference sends the toolbar buttons straight to events-view; otherwise they open
  // events-overview.
  const bool skip = modkit::IsTrue(
      com::Get(com::Get(modkit::App(), "Document"), "Preferences", "events", "skip-events-overview-page"));
  kit::PointToolbarButtons("events", std::string("quorvane://events/") + (skip ? "events-view" : "events-overview"));
}

void GeneralHandler::InitializeAddin() {
  const kit::SchemaPolicy policy{.settingKey = "events-addin-init", .newerMessage = kNewerSchemaMessage};
  // The clean-ups wait for a sign-in with the schema in place.
  kit::InitializeAddin(policy, [] {
    RemoveDeletedDonors(false);
    ClearOrphanedReferences();
  });
}

void GeneralHandler::AddInteractionMenuItems(const com::Variant& Ev) {
  const com::Variant data = com::Get(Ev, "Data");
  // Interactions of other groups leave the menu untouched; HandleInteractionCommand repeats the
  // same test, so an equal command id on another group's interaction is not acted on here.
  if (!IsEventInteraction(data)) return;
  com::Call(com::Get(data, "ContextMenu"), "AppendItem", kEmphasised, "View Event", kViewEvent);
}

void GeneralHandler::HandleInteractionCommand(const com::Variant& Ev) {
  const com::Variant data = com::Get(Ev, "Data");
  if (!IsEventInteraction(data)) return;
  const std::int32_t command = com::Get(data, "Command").ToInt32();
  // Both the default action and the explicit menu item open the event; other commands are left
  // alone.
  if (command != kDefaultAction && command != kViewEvent) return;
  const com::Variant workflow = com::Call(Addin(), "Objects", "Workflow");
  // For an event interaction, Reference is what identifies the event to ViewEvent.
  com::Call(com::Get(workflow, "Events"), "ViewEvent", com::Get(com::Get(data, "Interaction"), "Reference"));
}

// The work has two phases. With content false, every row of the table is registered; with content
// true, only the widget named in the event data is initialised, through the page already hosted in
// its element.
void GeneralHandler::LoadWidgets(bool content) {
  if (!content) {
    const com::Variant widgets = com::Get(modkit::Sdk(), "Widgets");
    const std::string path = com::Get(Addin(), "Path").ToString();
    for (const EventsWidget& w : kWidgets) {
      const com::Variant widget = com::Call(widgets, "GetNewWidget", std::string(w.key));
      com::Put(widget, "ColumnSpan", std::int32_t{2});
      com::Put(widget, "Content", WidgetContent(w, path));
      com::Put(widget, "Title", std::string(w.title));
      com::Put(widget, "DeferredContent", true);
      // The collection key is read back from the widget instead of taken from the table, so the
      // entry is filed under the key the widget itself reports.
      com::Call(com::Get(widgets, "Widgets"), "Add", widget, com::Get(widget, "Key"));
    }
    return;
  }
  const com::Variant data = modkit::EventData();
  const std::string location = modkit::Text(com::Get(data, "LocationKey"));
  const std::string key = modkit::Text(com::Get(com::Get(data, "Widget"), "Key"));
  const EventsWidget* widget = FindWidget(key);
  if (!widget) return;  // another module's widget
  const com::Variant page = WidgetPage(*widget);
  // An Empty page means the start page has no element for this widget, so there is nothing to
  // initialise and the event is dropped.
  if (!page.IsEmpty()) com::Call(page, "Init", key, location);
}

// The page does the actual work: isAction and the event data are handed on unchanged, so one page
// method serves both the options event and its action event.
void GeneralHandler::HandleWidgetOptions(bool isAction) {
  const com::Variant data = modkit::EventData();
  const EventsWidget* widget = FindWidget(modkit::Text(com::Get(com::Get(data, "Widget"), "Key")));
  if (!widget) return;
  const com::Variant page = WidgetPage(*widget);
  if (!page.IsEmpty()) com::Call(page, "HandleOptions", isAction, data);
}

}  // namespace events::integration
