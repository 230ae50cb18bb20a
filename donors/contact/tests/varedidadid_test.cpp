// The VaredIdadid events and teams on a Jet file: lists with their filters, a donor's
// participations and teams, saves that store a row once, deletes that take the members too,
// the sort keys, and the carry-over of an event's link to its gifts.
#include "com/enum.h"
#include "com/error.h"
#include "contact/VaredIdadid.h"
#include "fixture.h"
#include "testing/member_names.h"

namespace donors::contact::testing {
namespace {

class VaredIdadidTest : public ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    ann = InsertDonor();
  }
  std::vector<std::string> Names(const Variant& list) {
    std::vector<std::string> out;
    com::ForEach(list, [&](const Variant& i) { out.push_back(com::Get(i, "Name").ToString()); });
    return out;
  }
  com::ComPtr<VaredIdadidManage> events = NewVaredIdadidEventManage(), teams = NewVaredIdadidTeamManage();
  std::int32_t ann = 0;
};

TEST_F(VaredIdadidTest, ListsSavesAndDeletes) {
  Variant list = events->GetList(com::Missing(), com::Missing());
  std::vector<Variant> keys;
  for (auto [name, visible, source] : {std::tuple{"Walk", true, "ta"}, std::tuple{"Run", false, "ta"},
                                       std::tuple{"Ride", true, "p2p"}}) {
    Variant e = events->GetNew();
    com::Put(e, "Name", name);
    com::Put(e, "Visible", visible);
    com::Put(e, "Source", source);
    Variant key(0);
    com::Call(list, "Add", e, com::Ref(key));
    keys.push_back(key);
  }
  events->UpdateList(list);
  events->UpdateList(list);  // a stored record is no longer new: nothing is inserted twice
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM varedidadid_events").ToInt32(), 3);
  // Saving leaves the records dirty, and the list's deleted items stay listed.
  EXPECT_TRUE(com::Get(com::Call(list, "Item", 1), "IsDirty").ToBool());
  EXPECT_FALSE(com::Get(com::Call(list, "Item", 1), "IsNew").ToBool());
  com::Call(list, "RemoveByKey", keys[2], true);
  events->UpdateList(list);
  events->UpdateList(list);
  EXPECT_EQ(com::Get(com::Get(list, "DeletedItems"), "Count").ToInt32(), 1);
  EXPECT_EQ(Column("SELECT [value] FROM varedidadid_events ORDER BY id"), (std::vector<std::string>{"Walk", "Run"}));
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(Names(events->GetList(com::Missing(), com::Missing())), (std::vector<std::string>{"Walk"}));
  EXPECT_EQ(Names(events->GetList(Variant("ta"), Variant(true))), (std::vector<std::string>{"Walk", "Run"}));
  const std::int32_t walk = Scalar("SELECT id FROM varedidadid_events WHERE [value] = 'Walk'").ToInt32();
  Sql("INSERT INTO varedidadid_events_participants (FKEventId, FKDonorId, IsFundraiser) VALUES (" +
      std::to_string(walk) + ", " + std::to_string(ann) + ", -1)");
  Variant mine = events->GetDonorList(Variant(ann), com::Missing(), com::Missing(), com::Missing());
  ASSERT_EQ(com::Get(mine, "Count").ToInt32(), 1);
  Variant item = com::Call(mine, "Item", 1);
  EXPECT_TRUE(com::Get(item, "IsFundraiser").ToBool());
  EXPECT_FALSE(com::Get(item, "IsDirty").ToBool());
  EXPECT_EQ(Names(events->GetDonorList(Variant(ann), Variant("ta"), Variant(true), com::Missing())).size(), 1u);
  EXPECT_EQ(Names(events->GetDonorList(Variant(ann), Variant("p2p"), com::Missing(), com::Missing())).size(), 0u);
  // A blank name is stored empty, never NULL; a new record stores no default flag.
  Variant blank = events->GetNew();
  com::Put(blank, "Name", "  ");
  com::Put(blank, "Default", true);
  EXPECT_TRUE(events->Update(blank));
  EXPECT_EQ(Column("SELECT IIf([value] Is Null, 'null', '[' & [value] & ']') & [default] FROM varedidadid_events "
                   "WHERE id = " + com::Get(blank, "id").ToDisplayString()),
            std::vector<std::string>{"[]0"});
  EXPECT_FALSE(events->Update(events->Get(com::Get(blank, "id"))));  // loaded and clean: nothing to run
  // Deleting an event takes its participants.
  EXPECT_TRUE(events->Delete(events->Get(Variant(walk))));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM varedidadid_events_participants").ToInt32(), 0);
  EXPECT_FALSE(events->Delete(events->GetNew()));
  EXPECT_TRUE(events->Get(Variant(walk)).IsNothing());
}

TEST_F(VaredIdadidTest, ADonorsTeamsByEventAndTheSortKeys) {
  Sql("INSERT INTO varedidadid_teams ([value], [visible], teamSource, sourceEventId, [order], [default]) VALUES "
      "('Blue', -1, 'ta', 5, 42, -1)");
  Sql("INSERT INTO varedidadid_teams ([value], [visible], teamSource, sourceEventId, [order], [default]) VALUES "
      "('Red', -1, 'ta', 6, 1, 0)");
  for (const char* team : {"Blue", "Red"})
    Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId, IsCaptain) SELECT id, " + std::to_string(ann) +
        ", -1 FROM varedidadid_teams WHERE [value] = '" + team + "'");
  struct Case {
    Variant event;
    std::vector<std::string> want;
  } cases[] = {{com::Missing(), {"Red", "Blue"}}, {Variant("x"), {"Red", "Blue"}}, {Variant(0), {"Red", "Blue"}},
               {Variant(-5), {"Red", "Blue"}}, {Variant(5), {"Blue"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event.IsMissing() ? "omitted" : c.event.ToDisplayString());
    EXPECT_EQ(Names(teams->GetDonorList(Variant(ann), c.event, com::Missing(), com::Missing())), c.want);
  }
  Variant list = teams->GetList(com::Missing(), com::Missing());
  Variant blue = com::Call(list, "Item", 2), red = com::Call(list, "Item", 1);
  EXPECT_EQ(com::Get(blue, "SortOrder").ToString(), "000000000000042");
  com::Put(list, "Direction", 0);
  EXPECT_EQ(com::Get(blue, "SortValue").ToString(), "0Blue");
  EXPECT_EQ(com::Get(red, "SortValue").ToString(), "1Red");
  com::Put(list, "Direction", 1);
  EXPECT_EQ(com::Get(blue, "SortValue").ToString(), "1Blue");
  EXPECT_EQ(com::Get(red, "SortValue").ToString(), "0Red");
  // The member row's captain flag makes no team dirty; deleting a team takes its members and
  // leaves the payments that name it.
  Variant mine = teams->GetDonorList(Variant(ann), Variant(5), com::Missing(), com::Missing());
  Variant captain = com::Call(mine, "Item", 1);
  EXPECT_TRUE(com::Get(captain, "IsCaptain").ToBool());
  EXPECT_FALSE(com::Get(captain, "IsDirty").ToBool());
  com::Put(captain, "IsCaptain", false);
  EXPECT_FALSE(com::Get(captain, "IsDirty").ToBool());
  Sql("INSERT INTO donor_gifts_payments (giftid, VaredIdadidTeamId) VALUES (1, " + com::Get(captain, "id").ToDisplayString() + ")");
  EXPECT_TRUE(teams->Delete(captain));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM varedidadid_teams_members WHERE FKTeamId = " + com::Get(captain, "id").ToDisplayString())
                .ToInt32(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_gifts_payments WHERE VaredIdadidTeamId = " +
                   com::Get(captain, "id").ToDisplayString()).ToInt32(), 1);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_TRUE(teams->Get(com::Get(captain, "id")).IsNothing());  // its row is gone
  // The items hold their list weakly: the list goes when the caller lets it go.
  com::WeakRef<com::Object> weak(dynamic_cast<com::Object*>(list.RawDispatch()));
  list = Variant();
  EXPECT_TRUE(weak.Expired());
  EXPECT_TRUE(com::Get(blue, "Parent").IsNothing());
}

// A new event answers its members in the interface's order, starts with id 0, empty texts and
// every flag false, and turns dirty on every property set but the loaded fundraiser flag.
TEST_F(VaredIdadidTest, ANewEventsMembersDefaultsAndDirtyFlag) {
  Variant fresh = events->GetNew();
  EXPECT_EQ(testing_support::MemberNames(*dynamic_cast<com::Object*>(fresh.RawDispatch())),
            (std::vector<std::string>{"Parent", "ObjectType", "IsDirty", "IsNew", "id", "Name", "Description", "SortValue",
                                      "SortOrder", "Order", "Default", "Visible", "Source", "EventId", "LinkedEventId",
                                      "IsFundraiser"}));
  EXPECT_EQ(com::Get(fresh, "ObjectType").ToString(), "VaredIdadidEvent");
  EXPECT_TRUE(com::Get(fresh, "IsNew").ToBool());
  EXPECT_EQ(com::Get(fresh, "id").ToInt32(), 0);
  EXPECT_EQ(com::Get(fresh, "LinkedEventId").ToInt32(), 0);
  EXPECT_EQ(com::Get(fresh, "SortOrder").ToString(), "000000000000000");
  for (const char* flag : {"IsDirty", "Default", "Visible", "IsFundraiser"})
    EXPECT_FALSE(com::Get(fresh, flag).ToBool()) << flag;
  const std::pair<const char*, Variant> sets[] = {
      {"id", Variant(4)},         {"Name", Variant("Walk")}, {"Description", Variant("d")}, {"Order", Variant(2)},
      {"Default", Variant(true)}, {"Visible", Variant(true)}, {"Source", Variant("ta")},     {"EventId", Variant("E")},
      {"LinkedEventId", Variant(9)}};
  for (const auto& [property, value] : sets) {
    Variant e = events->GetNew();
    com::Put(e, property, value);
    EXPECT_TRUE(com::Get(e, "IsDirty").ToBool()) << property;
  }
  com::Put(fresh, "IsFundraiser", true);
  EXPECT_FALSE(com::Get(fresh, "IsDirty").ToBool());
}

// In a list whose direction is 0 the default event sorts first as 0<name>, the others as
// 1<name>; any other direction turns the digits round.
TEST_F(VaredIdadidTest, TheDefaultEventSortsFirstInEitherDirection) {
  Sql("INSERT INTO varedidadid_events ([value], [visible], [default], [order]) VALUES ('Walk', -1, -1, 1)");
  Sql("INSERT INTO varedidadid_events ([value], [visible], [default], [order]) VALUES ('Run', -1, 0, 2)");
  Variant list = events->GetList(com::Missing(), com::Missing());
  Variant walk = com::Call(list, "Item", 1), run = com::Call(list, "Item", 2);
  const struct {
    int direction;
    const char *walk, *run;
  } cases[] = {{0, "0Walk", "1Run"}, {1, "1Walk", "0Run"}};
  for (const auto& c : cases) {
    com::Put(list, "Direction", c.direction);
    EXPECT_EQ(com::Get(walk, "SortValue").ToString(), c.walk) << c.direction;
    EXPECT_EQ(com::Get(run, "SortValue").ToString(), c.run) << c.direction;
  }
}

// The events' and teams' collections answer the keyed collection's members in their order,
// the enumerator by the name NewEnum, with no second enumerator beside it.
TEST_F(VaredIdadidTest, TheCollectionsAnswerTheirMembersInOrder) {
  for (auto* manage : {events.get(), teams.get()}) {
    Variant list = manage->GetList(com::Missing(), com::Missing());
    EXPECT_EQ(testing_support::MemberNames(*dynamic_cast<com::Object*>(list.RawDispatch())), (std::vector<std::string>{"ObjectType", "Add", "Item", "ItemByKey", "SortedItems", "Count",
                                               "Remove", "RemoveByKey", "RemoveAll", "NewEnum", "DeletedItems",
                                               "Items", "Move", "MoveByKey", "Sort", "Direction"}));
    EXPECT_TRUE(com::Get(list, "NewEnum").IsObject());
  }
}

// Texts are stored without their surrounding blanks; an update rewrites every column but the
// default flag; the lookup by VaredIdadid's identifier needs the identifier and the source.
TEST_F(VaredIdadidTest, SavesTrimTheTextsAndKeepTheDefaultAndLookupsNeedIdAndSource) {
  Variant e = events->GetNew();
  for (auto [property, value] : {std::pair{"Name", " Walk "}, std::pair{"Description", " Spring "},
                                 std::pair{"Source", " ta "}, std::pair{"EventId", " E1 "}})
    com::Put(e, property, value);
  ASSERT_TRUE(events->Update(e));
  const std::string id = com::Get(e, "id").ToDisplayString();
  Sql("UPDATE varedidadid_events SET [default] = -1 WHERE id = " + id);
  Variant loaded = events->GetByVaredIdadidId(Variant("E1"), Variant("ta"));
  ASSERT_TRUE(loaded.IsObject() && !loaded.IsNothing());
  EXPECT_EQ(com::Get(loaded, "id").ToDisplayString(), id);
  com::Put(loaded, "Default", false);
  com::Put(loaded, "Order", 7);
  EXPECT_TRUE(events->Update(loaded));
  EXPECT_EQ(Column("SELECT [value] & '|' & description & '|' & eventSource & '|' & eventId & '|' & [order] & '|' & "
                   "[default] FROM varedidadid_events WHERE id = " + id),
            std::vector<std::string>{"Walk|Spring|ta|E1|7|-1"});
  for (auto [external, source] : {std::pair{"E1", "p2p"}, std::pair{"E2", "ta"}})
    EXPECT_TRUE(events->GetByVaredIdadidId(Variant(external), Variant(source)).IsNothing()) << external << source;
  EXPECT_TRUE(events->Get(Variant(9999)).IsNothing());
}

TEST_F(VaredIdadidTest, TheEventLinkReachesEveryGiftOfTheEvent) { ExpectTheEventLinkReachesOnlyTheEventsGifts(ann); }

// Without "settings/customize" saving or deleting an event or a team refuses with one box each
// and writes nothing.
TEST_F(VaredIdadidTest, SavesAndDeletesRefuseWithoutTheCustomizeRight) {
  const struct {
    const char* kind;
    com::ComPtr<VaredIdadidManage> manage;
    const char* table;
  } cases[] = {{"events", events, "varedidadid_events"}, {"teams", teams, "varedidadid_teams"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Variant stored = c.manage->GetNew();
    com::Put(stored, "Name", "Walk");
    ASSERT_TRUE(c.manage->Update(stored));
    com::Put(stored, "Name", "Run");
    Variant fresh = c.manage->GetNew();
    com::Put(fresh, "Name", "Ride");
    app->security->allowAll = false;
    const std::size_t ran = app->document->statements.size(), boxes = Boxes().size();
    EXPECT_FALSE(c.manage->Update(fresh));
    EXPECT_FALSE(c.manage->Update(stored));
    EXPECT_FALSE(c.manage->Delete(stored));
    EXPECT_EQ(app->document->statements.size(), ran);
    app->security->allowAll = true;
    ASSERT_EQ(Boxes().size(), boxes + 3);
    EXPECT_EQ(Boxes().back(),
              "Not Authorized To Change Fundraising Lists: Based on your current security settings, you are not "
              "authorized to change the fundraising lists.  Contact your database administrator");
    EXPECT_EQ(Column(std::string("SELECT [value] FROM ") + c.table), std::vector<std::string>{"Walk"});
  }
}

}  // namespace
}  // namespace donors::contact::testing
