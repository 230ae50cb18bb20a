// The optional flags of the mailing collections, as the pages pass them by name: left out,
// CreateSortArray and AddToDeleted are True; an explicit Empty is False. The trays read them
// themselves; the mailing lists and the field items hand them on to the core's lists as given.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "com/late.h"
#include "com/safearray.h"
#include "mailinglists/FieldItems.h"
#include "mailinglists/MailingLists.h"
#include "mailinglists/Presort.h"
#include "procedures/ListItems.h"
#include "testing/fake.h"

namespace donors::mailinglists {
namespace {

using com::Variant;

// An item the collection can key and take out of its display order by id.
Variant NewItem(std::int32_t id) {
  auto item = com::MakeObject<testing_support::Fake>();
  item->Set("id", Variant(id));
  return Variant(item);
}

TEST(MailingCollectionFlagsTest, AnOmittedFlagIsTrueAndAnExplicitEmptyIsFalse) {
  const struct {
    const char* what;
    std::function<Variant()> make;
    std::function<Variant(std::int32_t)> key;
  } collections[] = {
      {"trays", [] { return Variant(com::MakeObject<MailingProcessTrays>()); },
       [](std::int32_t id) { return Variant("T" + std::to_string(id)); }},
      {"mailing lists", [] { return Variant(com::MakeObject<MailingLists>()); },
       [](std::int32_t id) { return Variant(id); }},
      {"field items", [] { return Variant(com::MakeObject<cFieldItems>()); },
       [](std::int32_t id) { return Variant(id); }},
  };
  const struct {
    const char* what;
    std::optional<Variant> flag;  // nullopt: left out of the call
    bool taken;
  } flags[] = {
      {"omitted", std::nullopt, true}, {"Empty", Variant(), false},
      {"True", Variant(true), true},   {"False", Variant(false), false},
  };
  for (const auto& c : collections) {
    for (const auto& f : flags) {
      SCOPED_TRACE(std::string(c.what) + ", " + f.what);
      const Variant list = c.make();
      for (std::int32_t id : {1, 2}) com::Call(list, "Add", NewItem(id), c.key(id));
      if (f.flag) com::Call(list, "RemoveByKey", c.key(1), *f.flag);
      else com::Call(list, "RemoveByKey", c.key(1));
      EXPECT_EQ(com::Get(list, "Count").ToInt32(), 1);
      EXPECT_EQ(com::Get(com::Get(list, "DeletedItems"), "Count").ToInt32(), f.taken ? 1 : 0);
    }
  }
  // The trays' sorted items take a tray unless CreateSortArray says False.
  for (const auto& f : flags) {
    SCOPED_TRACE(std::string("trays' sorted items, ") + f.what);
    auto trays = com::MakeObject<MailingProcessTrays>();
    if (f.flag) com::Call(trays, "Add", NewItem(1), "T1", *f.flag);
    else com::Call(trays, "Add", NewItem(1), "T1");
    const Variant sorted = trays->SortedItems();
    EXPECT_EQ(sorted.RawArray()->size() > 1 && sorted.RawArray()->Get({1}).IsObject(), f.taken);
  }
}

}  // namespace
}  // namespace donors::mailinglists
