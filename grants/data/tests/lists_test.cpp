// The grant lists (statuses, plain lists, the donor-valued managers and writers) and the donor's
// grant figures, on this build's back end.
#include <gtest/gtest.h>

#include <functional>

#include "com/enum.h"
#include "grantsdata/DonorGrantStats.h"
#include "grants_fixture.h"
#include "mailinglists/FieldItems.h"

namespace grants::testing {
namespace {

using com::Variant;
using donors::mailinglists::cFieldItem;

class ListsTest : public GrantsDb {};

cFieldItem& Item(const Variant& v) { return *dynamic_cast<cFieldItem*>(v.Deref().RawDispatch()); }

TEST_F(ListsTest, StatusesCarryTheirTypeAndATypeChangeIsSaved) {
  const Variant statuses = lists->GetGrantStatuses("grantstatus", Variant(""), Variant(false));
  ASSERT_EQ(com::Get(statuses, "Count").ToInt32(), 7);
  Variant approved = com::Call(statuses, "Item", std::int32_t{4});
  EXPECT_EQ(Item(approved).value, "Approved");
  EXPECT_EQ(Item(approved).itemType, 3);
  EXPECT_FALSE(Item(approved).isDirty);
  // The type alone does not mark the status changed; the edit page writes its name with it.
  com::Put(approved, "ItemType", std::int16_t{5});
  EXPECT_FALSE(Item(approved).isDirty);
  lists->UpdateFieldItems(statuses);
  EXPECT_EQ(Text("SELECT StatusType FROM donor_list_grant_statuses WHERE [Value] = 'Approved'"), "3");
  com::Put(approved, "Value", "Approved");
  lists->UpdateFieldItems(statuses);
  EXPECT_EQ(Text("SELECT StatusType FROM donor_list_grant_statuses WHERE [Value] = 'Approved'"), "5");
  // A new status that repeats a name is told as a duplicate; the others are still saved.
  Variant dup = lists->GetNewFieldItem("grantstatus", Variant(""));
  com::Put(dup, "Value", "Submitted ");
  EXPECT_FALSE(lists->UpdateGrantStatus(dup));
  EXPECT_EQ(boxes.at(0), "Item 'Submitted' - There was an error saving this item because a duplicate name was found.");
  // A table other than the list's own is refused before any statement.
  Variant wrong = lists->GetNewFieldItem("grantstatus", Variant(""));
  com::Put(wrong, "ObjectTable", "INTERNAL_users");
  com::Put(wrong, "Value", "x");
  EXPECT_FALSE(lists->UpdateGrantStatus(wrong));
  EXPECT_EQ(Count("donor_list_grant_statuses"), "7");
}

// An entry's order and a status's type are 16-bit: a stored value outside 16 bits (a database
// edited by hand, an import) fails the read with error 6 naming the entry, rather than wrap;
// the edges read as themselves.
TEST_F(ListsTest, AStoredOrderOrTypeOutside16BitsFailsTheReadWithOverflow) {
  const std::int32_t writer = InsertDonor("Wide Writer");
  Sql("INSERT INTO donor_list_grant_writers (FKDonorId, [Order], [Visible]) VALUES (" + std::to_string(writer) + ", 0, " +
      True() + ")");
  const std::string approved = Text("SELECT Id FROM donor_list_grant_statuses WHERE [Value] = 'Approved'");
  struct Case {
    const char* what;
    std::string update;
    std::function<Variant()> read;
    const char* failure;  // "" when the read succeeds
  };
  const auto statuses = [&] { return lists->GetGrantStatuses("grantstatus", Variant(""), Variant(false)); };
  const auto writers = [&] { return lists->GetFieldDonors("grantwriter", Variant(""), Variant(false)); };
  const std::string status = "UPDATE donor_list_grant_statuses SET ", mine = " WHERE Id = " + approved;
  const std::string donor = "UPDATE donor_list_grant_writers SET [Order] = ";
  const Case cases[] = {
      {"a status order of 32,767", status + "[Order] = 32767" + mine, statuses, ""},
      {"a status order of -32,768", status + "[Order] = -32768" + mine, statuses, ""},
      {"a status order of 70,000", status + "[Order] = 70000" + mine, statuses, "The order 70000 of the list entry "},
      {"a status type of -40,000", status + "[Order] = 4, StatusType = -40000" + mine, statuses,
       "The status type -40000 of the list entry "},
      {"a writer's order of 32,768", donor + "32768", writers, "The order 32768 of the list entry "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sql(c.update);
    try {
      const Variant list = c.read();
      EXPECT_STREQ(c.failure, "");
      bool edge = false;  // the stored edge read as itself
      com::ForEach(list, [&](const Variant& item) { edge |= Item(item).order == 32767 || Item(item).order == -32768; });
      EXPECT_TRUE(edge);
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6);
      EXPECT_EQ(e.description().rfind(c.failure, 0), 0u) << e.description();
      EXPECT_NE(std::string(c.failure), "");
    }
  }
}

TEST_F(ListsTest, PlainListsStartWithTheirPlaceholderAndHiddenItemsOnlyWhenAsked) {
  const Variant types = lists->GetFieldItems("granttype", Variant(""), Variant(false));
  // The empty item first, then the 33 standard types.
  ASSERT_EQ(com::Get(types, "Count").ToInt32(), 34);
  EXPECT_EQ(com::Get(com::Call(types, "Item", std::int32_t{1}), "Value").ToString(), "");
  EXPECT_EQ(com::Get(com::Call(types, "Item", std::int32_t{2}), "Value").ToString(), "Advocacy");
  Variant item = lists->GetNewFieldItem("granttype", Variant(""));
  com::Put(item, "Value", "Capital");
  com::Put(item, "Visible", false);
  EXPECT_TRUE(lists->UpdateFieldItem(item));
  EXPECT_EQ(com::Get(lists->GetFieldItems("granttype", Variant(""), Variant(false)), "Count").ToInt32(), 34);
  EXPECT_EQ(com::Get(lists->GetFieldItems("granttype", Variant(""), Variant(true)), "Count").ToInt32(), 35);
}

// One save of a plain list as its page leaves it: a stored entry renamed (its default flag stays),
// a new entry with accents, quotes and blanks, a new one that repeats a name, and one added and
// taken out again before the save. The table is read back with a query of its own.
TEST_F(ListsTest, APlainListsSaveWritesWhatThePageLeftAndKeepsTheDefaultFlag) {
  Sql("DELETE FROM donor_list_grant_ratings");
  Sql("INSERT INTO donor_list_grant_ratings ([Value], [Description], [Order], [Default], [Visible]) VALUES "
      "('Good', '', 1, " + True() + ", " + True() + ")");
  Sql("INSERT INTO donor_list_grant_ratings ([Value], [Description], [Order], [Default], [Visible]) VALUES "
      "('Fair', '', 2, 0, " + True() + ")");
  const Variant ratings = lists->GetFieldItems("grantrating", Variant(""), Variant(false));
  ASSERT_EQ(com::Get(ratings, "Count").ToInt32(), 2);
  com::ForEach(ratings, [](const Variant& item) { EXPECT_FALSE(Item(item).isNew || Item(item).isDirty); });
  Variant good = com::Call(ratings, "Item", std::int32_t{1});
  com::Put(good, "Value", "Très bon");
  com::Put(good, "Order", std::int16_t{3});
  const auto added = [&](const char* value, const char* description) {
    Variant item = lists->GetNewFieldItem("grantrating", Variant(""));
    com::Put(item, "Value", value);
    com::Put(item, "Description", description);
    com::Put(item, "Visible", true);
    Variant key(0);
    dynamic_cast<donors::mailinglists::cFieldItems&>(*ratings.RawDispatch()).Add(item, key);
    return key;
  };
  added("  L'été ", "Rated \"by hand\"");
  added("Fair", "");
  const Variant gone = added("Gone", "");
  com::Call(ratings, "RemoveByKey", gone);
  ASSERT_EQ(com::Get(com::Get(ratings, "DeletedItems"), "Count").ToInt32(), 1);
  lists->UpdateFieldItems(ratings);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Item 'Fair' - There was an error saving this item because a duplicate name was found."}));
  EXPECT_TRUE(unexpected.empty());
  EXPECT_EQ(Rows("SELECT [Value], [Description], [Order], [Default], [Visible] FROM donor_list_grant_ratings "
                 "ORDER BY [Value]"),
            (std::vector<std::vector<std::string>>{{"Fair", "", "2", "0", "1"},
                                                   {"L'été", "Rated \"by hand\"", "0", "0", "1"},
                                                   {"Très bon", "", "3", "1", "1"}}));
  // The saved items stay as they were: callers read the list again.
  EXPECT_TRUE(Item(good).isDirty);
}

TEST_F(ListsTest, FieldDonorsAreDonorsOfTheList) {
  const std::int32_t ann = InsertDonor("Ann Writer"), gone = InsertDonor("Gone");
  Variant entry = lists->GetNewFieldItem("grantwriter", Variant(""));
  com::Put(entry, "id", ann);
  com::Put(entry, "Visible", true);
  EXPECT_TRUE(lists->UpdateFieldDonor(entry));
  Sql("INSERT INTO donor_list_grant_writers (FKDonorId, [Visible]) VALUES (" + std::to_string(gone) + ", " + True() + ")");
  Sql("DELETE FROM donor_donors WHERE id = " + std::to_string(gone));
  const Variant writers = lists->GetFieldDonors("grantwriter", Variant(""), Variant(false));
  ASSERT_EQ(com::Get(writers, "Count").ToInt32(), 1);  // the donor whose row is gone is left out
  EXPECT_EQ(com::Get(com::Call(writers, "Item", std::int32_t{1}), "Value").ToString(), "Ann Writer");
  EXPECT_TRUE(lists->GetFieldDonor(Variant(std::int32_t{0}), "grantwriter", Variant("")).IsNothing());
  EXPECT_FALSE(lists->GetFieldDonor(Variant(ann), "grantwriter", Variant("")).IsNothing());
  // A donor that is gone is not added.
  Variant late = lists->GetNewFieldItem("grantmanager", Variant(""));
  com::Put(late, "id", gone);
  EXPECT_FALSE(lists->UpdateFieldDonor(late));
  EXPECT_EQ(Count("donor_list_grant_managers"), "0");
  // A donor another user holds is still added: the document tells of the lock.
  const std::int32_t held = InsertDonor("Held Manager");
  const auto other = HeldElsewhere("donor", held);
  ASSERT_TRUE(other->Holding());
  Variant busy = lists->GetNewFieldItem("grantmanager", Variant(""));
  com::Put(busy, "id", held);
  EXPECT_TRUE(lists->UpdateFieldDonor(busy));
  EXPECT_EQ(Count("donor_list_grant_managers", "FKDonorId = " + std::to_string(held)), "1");
  other->Kill();
  Variant first = com::Call(writers, "Item", std::int32_t{1});
  EXPECT_TRUE(lists->DeleteFieldDonor(first));
  EXPECT_EQ(Count("donor_list_grant_writers", "FKDonorId = " + std::to_string(ann)), "0");
}

// A donor of the figures' tests: its Grants are the grants given.
struct Funded {
  std::int32_t id;
  double requested, awarded, response;
  std::int32_t type;
  double submitted;
};

TEST_F(ListsTest, DonorGrantFiguresWithTiesAndUndatedAwards) {
  const auto stats = [this](const std::vector<Funded>& rows) {
    auto donor = com::MakeObject<Fake>("Donor");
    auto grants = com::MakeObject<com::Collection>();
    for (const Funded& f : rows) {
      auto g = com::MakeObject<Fake>("Grant");
      g->Set("Id", Variant(f.id));
      g->Set("requestedAmount", Variant(com::Currency{static_cast<std::int64_t>(f.requested * 10000)}));
      g->Set("awardedAmount", Variant(com::Currency{static_cast<std::int64_t>(f.awarded * 10000)}));
      g->Set("receivedAmount", Variant(com::Currency{0}));
      g->Set("responseDate", f.response > 0 ? Variant(com::Date{f.response}) : Variant());
      g->Set("submittedDate", Variant(com::Date{f.submitted}));
      g->Set("StatusType", Variant(f.type));
      grants->Add(Variant(g.get()));
    }
    donor->Set("Grants", Variant(grants.get()));
    auto s = com::MakeObject<DonorGrantStats>();
    Variant parent(donor.get());
    s->OnNew(parent);
    s->OnChange();  // not loaded yet: nothing
    EXPECT_EQ(s->Get<DonorGrantStats::kNumberGrants>().ToInt32(), 0);
    s->OnInvoke();
    return s;
  };
  auto s = stats({{8, 500, 100, kMarch5, 3, kMarch5 - 9}, {5, 200, 0, 0, 4, 0}, {6, 100, 50, kMarch5, 5, kMarch5 - 9}});
  EXPECT_EQ(s->Get<DonorGrantStats::kNumberGrants>().ToInt32(), 3);
  EXPECT_EQ(s->Get<DonorGrantStats::kNumberAwarded>().ToInt32(), 2);
  EXPECT_EQ(s->Get<DonorGrantStats::kNumberSubmitted>().ToInt32(), 2);
  EXPECT_EQ(s->Get<DonorGrantStats::kNumberApproved>().ToInt32(), 2);
  EXPECT_EQ(s->Get<DonorGrantStats::kNumberDeclined>().ToInt32(), 1);
  EXPECT_EQ(s->Get<DonorGrantStats::kTotalRequested>().ToDouble(), 800);
  EXPECT_EQ(s->Get<DonorGrantStats::kAverageAward>().ToDouble(), 75);
  // Same response date: the smaller id is the first award, the larger the last.
  EXPECT_EQ(s->Get<DonorGrantStats::kFirstAwardAmount>().ToDouble(), 50);
  EXPECT_EQ(s->Get<DonorGrantStats::kLastAwardAmount>().ToDouble(), 100);
  auto thirds = stats({{1, 0, 40, kMarch5, 3, 0}, {2, 0, 30, kMarch5 + 1, 3, 0}, {3, 0, 30, kMarch5 + 2, 3, 0}});
  EXPECT_EQ(thirds->Get<DonorGrantStats::kAverageAward>().ToCurrency().scaled, 333333);
  // An undated award is first while met, and the next award replaces it (the rows' order decides).
  auto undated = stats({{1, 0, 10, 0, 3, 0}, {2, 0, 20, kMarch5, 3, 0}});
  EXPECT_EQ(undated->Get<DonorGrantStats::kFirstAwardAmount>().ToDouble(), 20);
  EXPECT_EQ(undated->Get<DonorGrantStats::kLastAwardAmount>().ToDouble(), 20);
  auto none = stats({});
  EXPECT_EQ(none->Get<DonorGrantStats::kFirstAwardDate>().ToDate().days, 0);
  EXPECT_EQ(none->Get<DonorGrantStats::kAverageAward>().ToDouble(), 0);
}

}  // namespace
}  // namespace grants::testing
