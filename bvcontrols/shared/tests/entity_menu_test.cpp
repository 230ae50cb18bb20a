// The record context menu: which commands each entity type gets for which rights.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bvcontrols/EntityMenu.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace bvcontrols {
namespace {

using com::Variant;

// Runs BuildEntityMenu once per table row and compares the ordered menu it builds with the
// expected one. The rights of a row go into the object behind App's Security. Menu and app are
// then passed as IDispatch variants, so the builder reaches them by the names listed in their
// Table methods. RecordingMenu turns what it is sent into short strings, which makes order,
// separators and the default mark comparable in one check.
class RecordingMenu : public com::Object {
 public:
  std::vector<std::string> items;  // "caption/id", "-" for a separator, "*" marks the default
  void Reset() { items.clear(); }
  void AppendItem(std::int32_t flags, const std::string& text, std::int32_t id) {
    // Flags are compared whole, not bit by bit: a separator combined with another flag would be
    // recorded as an ordinary item. Flags 8192 with "Show details" and 10 give "*Show details/10".
    if (flags == 2048) {
      items.push_back("-");
      return;
    }
    items.push_back((flags == 8192 ? "*" : "") + text + "/" + std::to_string(id));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<RecordingMenu>("RecordingMenu")
        .Method("Reset", &RecordingMenu::Reset)
        .Method("AppendItem", &RecordingMenu::AppendItem)
        .Done();
    return t;
  }
};

class Rights : public com::Object {
 public:
  std::set<std::string> allowed;
  // A refusal answers Null, as an unset right does: it must count as refused.
  Variant IsAllowed(const std::string& key) const { return allowed.count(key) ? Variant(true) : Variant::Null(); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Rights>("Rights").Method("IsAllowed", &Rights::IsAllowed).Done();
    return t;
  }
};

class App : public com::Object {
 public:
  com::ComPtr<Rights> security = com::MakeObject<Rights>();
  // Hands out the same Rights object each time, so rights set on the member after creation are the
  // ones the builder sees.
  com::ComPtr<Rights> Security() const { return security; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<App>("App").Get("Security", &App::Security).Done();
    return t;
  }
};

TEST(EntityMenuTest, CommandsByEntityTypeAndRights) {
  using Items = std::vector<std::string>;
  // Items are matched in order, separators included. Type 2 without rights still starts with "-",
  // because the separator before "View donor" does not depend on an item above it.
  struct Case {
    std::int16_t type;
    std::set<std::string> rights;
    Items items;
  } cases[] = {
      {1, {}, {"*Show details/10", "-", "Add Note/24", "View Tasks/25"}},
      {1,
       {"donors/edit", "donors/delete", "mailings/managelists", "donations/edit"},
       {"*Show details/10", "Edit Donor/11", "Delete Donor/15", "-", "Add Note/24", "View Tasks/25",
        "Add to Mailing List/26", "-", "Add Donation/20", "Add Pledge/30"}},
      {1, {"donations/edit"}, {"*Show details/10", "-", "Add Note/24", "View Tasks/25", "-", "Add Donation/20", "Add Pledge/30"}},
      {2, {}, {"-", "View donor/213"}},
      {2,
       {"donations/view", "donations/edit", "donations/delete"},
       {"*Show details/210", "Edit Donation/211", "Delete Donation/215", "-", "View donor/213"}},
      {4, {"donations/view", "donations/delete"}, {"*Show details/410", "Delete Pledge/415", "-", "View donor/213"}},
      {3, {"donations/view"}, {}},
      {0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto menu = com::MakeObject<RecordingMenu>();
    // A stale entry has to be gone afterwards, even for types 3 and 0, which expect an empty menu:
    // the builder must clear before it decides whether there is anything to add.
    menu->items = {"left over"};
    auto app = com::MakeObject<App>();
    app->security->allowed = c.rights;
    Variant m{com::ComPtr<com::IDispatch>(menu)}, a{com::ComPtr<com::IDispatch>(app)};
    modDonorControl::BuildEntityMenu(m, c.type, a);
    EXPECT_EQ(menu->items, c.items);
  }
}

}  // namespace
}  // namespace bvcontrols
