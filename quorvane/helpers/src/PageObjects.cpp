// Control collection, page context and the pop-up stand-in.
#include "PageObjects.h"

#include <algorithm>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "win/ui.h"

namespace helpers {

// Implements three objects that callers reach by member name through dispatch tables, each built
// once on first use. The collection keeps controls in the order they were added until Sort
// rearranges that same list, and Item, Count and enumeration then follow the new order. The
// context object gathers application properties into one message box, while the pop-up passes its
// text to the desktop and returns the answer.
const com::DispatchTable& ControlCollection::Table() const {
  static const auto table = com::DispatchTable::Build<ControlCollection>("QuorvaneControlCollection")
      .Get("Item", &ControlCollection::Item, com::DISPID_VALUE)
      .Method("Init", &ControlCollection::Init)
      .Method("RemoveAll", &ControlCollection::RemoveAll)
      .Method("Add", &ControlCollection::Add)
      .Get("Count", &ControlCollection::Count)
      .Method("Sort", &ControlCollection::Sort)
      .NewEnum(&ControlCollection::NewEnum)
      .Done();
  return table;
}

// The panel or dialog is not kept: the collection lives inside it, and a reference back
// would keep both alive.
void ControlCollection::Init(const com::Variant&) { controls_.clear(); }

void ControlCollection::Add(com::IDispatch* element) {
  if (!element) com::RaiseObjectRequired(std::string(ErrorSource()));
  controls_.emplace_back(element);
}

com::ComPtr<com::IDispatch> ControlCollection::Item(std::int32_t index) const {
  // Positions are 1-based: with three controls, 1 to 3 are valid and map to slots 0 to 2, while 0
  // and 4 raise error 9. An empty collection refuses every index.
  if (index < 1 || index > Count()) com::Raise(9, std::string(ErrorSource()), "Subscript out of range");
  return controls_[static_cast<std::size_t>(index - 1)];
}

void ControlCollection::Sort() {
  std::vector<std::pair<std::int32_t, com::ComPtr<com::IDispatch>>> keyed;
  keyed.reserve(controls_.size());
  for (const auto& control : controls_) {
    std::int32_t tab = 0;
    try {
      tab = com::Get(control, "tabIndex").ToInt32();
    } catch (const com::ComError&) {
    }
    // Zero, negative and unreadable tab indexes share the largest key, so tabs 3, 0, 1, -1 come
    // out as 1, 3, 0, -1; the stable sort keeps the last two in their added order.
    keyed.emplace_back(tab > 0 ? tab : INT32_MAX, control);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) controls_[i] = keyed[i].second;
}

com::ComPtr<com::IEnumVARIANT> ControlCollection::NewEnum() const {
  // The enumerator gets its own list, so adding, removing or sorting during a loop doesn't disturb
  // it.
  std::vector<com::Variant> copy(controls_.begin(), controls_.end());
  return com::MakeSnapshotEnum(std::move(copy));
}

const com::DispatchTable& PageContext::Table() const {
  static const auto table = com::DispatchTable::Build<PageContext>("QuorvanePageContext")
      .Method("ShowContext", &PageContext::ShowContext)
      .Done();
  return table;
}

void PageContext::ShowContext(com::IDispatch* app) {
  if (!app) return;
  com::ComPtr<com::IDispatch> application(app);
  std::string text;
  // The whole line is built before it is appended, so a property that raises a ComError drops its
  // line, label included, and the remaining ones still appear.
  auto line = [&](const char* label, auto read) {
    try {
      text += std::string(label) + ": " + read().ToString() + "\r\n";
    } catch (const com::ComError&) {
    }
  };
  line("Application folder", [&] { return com::Get(application, "AppDir"); });
  line("Command line", [&] { return com::Get(application, "CommandLine"); });
  line("Caption", [&] { return com::Get(com::Get(application, "Shell"), "Caption"); });
  win::MessageBox(win::NullWindow, text, "Page Context", win::MB_OK | win::MB_ICONINFORMATION);
}

const com::DispatchTable& NotificationPopup::Table() const {
  static const auto table = com::DispatchTable::Build<NotificationPopup>("QuorvaneNotificationPopup")
      .Method("Show", &NotificationPopup::Show)
      .Done();
  return table;
}

bool NotificationPopup::Show(const std::string& message, const com::Variant&) {
  win::NotificationRequest request;
  request.message = message;
  return win::ShowNotification(request);
}

}  // namespace helpers
