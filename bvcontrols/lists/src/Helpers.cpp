// Shared pieces of the list controls (Helpers.h).
#include "Helpers.h"

#include <algorithm>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "web/page_control.h"

namespace bvcontrols::detail {
namespace {

// Gives the list controls their sort text, arrow-key movement, text splitting, owned menu and
// export sequence. The functions keep no state of their own; grid, application and connection come
// from the caller. For a key press, ArrowTarget only works out a position, which the caller
// selects before ScrollIntoView moves the view. CreateFlatmenu wraps the caller's function in a
// ClickSink, whose Click passes the chosen id on.
class ClickSink final : public com::Object {
 public:
  explicit ClickSink(std::function<void(std::int32_t)> f) : f_(std::move(f)) {}
  void Click(std::int32_t id) { f_(id); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ClickSink>("ClickSink").Method("Click", &ClickSink::Click).Done();
    return table;
  }

 private:
  std::function<void(std::int32_t)> f_;
};

}  // namespace

// An object, or a value that has no text form, sorts as empty text instead of failing the sort.
std::string DisplaySortText(const com::Variant& value, const grid::ValueList& values) {
  auto text = [](const com::Variant& v) {
    if (v.IsNull()) return std::string(" ");
    try {
      return v.IsObject() ? std::string() : v.ToString();
    } catch (const com::ComError&) {
      return std::string();
    }
  };
  std::string shown = text(value.Deref());
  // The lookup goes by the text, not the raw value, so a numeric 3 is sought as "3".
  if (const grid::ValueItem* item = values.Find(com::Variant(shown))) shown = text(item->display);
  return shown;
}

std::optional<std::int64_t> ArrowTarget(const grid::Grid& grid, const com::Variant& keyCode) {
  constexpr std::int32_t kKeyUp = 38, kKeyDown = 40;  // the arrow keys' key codes
  const com::Variant& k = keyCode.Deref();
  const std::int32_t key = k.IsNumber() ? k.ToInt32() : 0;
  if (key != kKeyUp && key != kKeyDown) return std::nullopt;
  const std::int64_t step = key == kKeyUp ? -1 : 1, first = grid.HeadingRows(),
                     end = static_cast<std::int64_t>(grid.TotalRowCount());
  if (grid.CurrentRow() < first && step < 0) return std::nullopt;
  // Starting no lower than the row before the first data row lets the down arrow enter the list:
  // with one heading row and current row -1, max(-1, 0) + 1 gives row 1.
  std::int64_t p = std::max(grid.CurrentRow(), first - 1) + step;
  while (p >= first && p < end && !grid.RecordAt(p)) p += step;
  if (p < first || p >= end) return std::nullopt;
  return p;
}

void ScrollIntoView(grid::Grid& grid, std::int64_t p) {
  const std::int64_t top = grid.TopRow(), shown = grid.VisibleRows();
  // With top 10 and 5 rows shown, position 8 scrolls by -2 and position 16 by 16 - 14 = 2; with no
  // rows shown nothing scrolls.
  if (shown > 0 && p < top)
    grid.Scroll(p - top);
  else if (shown > 0 && p >= top + shown)
    grid.Scroll(p - (top + shown - 1));
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Empty parts are kept, so "a;;b;" gives "a", "", "b", "" and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

com::Variant CreateFlatmenu(const com::Variant& app, std::function<void(std::int32_t)> click, com::Connection& sink) {
  com::Variant menu;
  try {
    menu = com::Variant(com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1"));
  } catch (const com::ComError&) {
    menu = com::Call(app, "CreateObject", "QUORVANE.FlatMenu.1");
  }
  // For any other menu object the cast gives null and `sink` stays as it was.
  if (auto* control = dynamic_cast<web::PageControl*>(menu.RawDispatch()))
    sink = control->EventSinks().Connect(com::MakeObject<ClickSink>(std::move(click)).get());
  return menu;
}

void ExportThroughReports(const com::Variant& app, const char* detailsMember, const char* done,
                          const com::Variant& isProtected, const com::Variant& style,
                          const std::function<void(const com::Variant&, const com::Variant&)>& write) {
  com::Variant file, type;
  com::Variant engine = com::Call(com::Get(com::Get(app, "Modules"), "Reports"), "GetReport");
  const com::Variant ok = com::Call(engine, detailsMember, com::Ref(file), com::Ref(type),
                                    isProtected.IsMissing() ? com::Variant(false) : isProtected.Deref(), style.Deref());
  // Only True or -1 goes on; a returned 1 counts as cancelled.
  if (!EqualsTrue(ok)) return;
  // If this throws, the success message is not reached.
  write(file, type);
  com::Call(com::Get(app, "Shell"), "MsgBox", std::string(done) + "\r\n\r\n" + file.ToString());
}

}  // namespace bvcontrols::detail
