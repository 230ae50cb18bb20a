// The lookup list manager on the back end of the build: a first save inserts and reads the key
// back, a second save updates the same row, the description survives, lists filter and order,
// deletes clear the events' references, whole-list saves are all or nothing, and the manager
// saves for any caller (the rights are the settings pages').
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "fixture.h"
#include "records/ListManage.h"
#include "records/Lookups.h"
#include "testing/lock_holder_process.h"

namespace events::testing {
namespace {

using com::Variant;

// The members from getOne to updateList are method names called late-bound, so one loop can run
// the same steps against four lists. A null eventColumn selects the membership branch in the
// delete test.
struct ListCase {
  const char* key;
  const char* table;
  const char* getOne;
  const char* getList;
  const char* update;
  const char* remove;
  const char* updateList;
  const char* eventColumn;  // nullptr: invitation groups (memberships are deleted)
};

// Coordinators are left out because they do not fit these steps: they carry a donor and a Display
// instead of a Name, and their Id is the donor's id, not one handed out by the insert.
const ListCase kLists[] = {
    {"eventcategory", "events_list_eventcategories", "GetEventCategory", "GetEventCategories", "UpdateEventCategory",
     "DeleteEventCategory", "UpdateEventCategories", "FKCategoryId"},
    {"eventstatus", "events_list_eventstatuses", "GetEventStatus", "GetEventStatuses", "UpdateEventStatus",
     "DeleteEventStatus", "UpdateEventStatuses", "FKStatusId"},
    {"eventlocation", "events_list_eventlocations", "GetEventLocation", "GetEventLocations", "UpdateEventLocation",
     "DeleteEventLocation", "UpdateEventLocations", "FKLocationId"},
    {"eventinvitationgroup", "events_list_eventinvitationgroups", "GetEventInvitationGroup", "GetEventInvitationGroups",
     "UpdateEventInvitationGroup", "DeleteEventInvitationGroup", "UpdateEventInvitationGroups", nullptr},
};

class Lists : public EventsDb {
 protected:
  Variant Manager() { return Variant(manager.get()); }
  // Builds an entry without saving it. The description is derived from the name, "Gala" giving
  // "About Gala", so a test can tell whether a later save kept it. Visible defaults to true
  // because the list getters leave hidden entries out unless asked for them.
  Variant NewItem(const char* key, const char* name, std::int16_t order = 0, bool visible = true) {
    Variant item = com::Call(Manager(), "GetNewItem", key);
    com::Put(item, "Name", name);
    com::Put(item, "Description", std::string("About ") + name);
    com::Put(item, "Order", order);
    com::Put(item, "Visible", visible);
    return item;
  }
  // ToString takes its separator by reference, so the comma has to sit in a variable. No blank
  // follows it, which gives results such as "Nine,Ten,Hundred".
  std::string Names(const Variant& list) {
    Variant sep(",");
    return com::Call(list, "ToString", com::Variant::ByRef(sep)).ToString();
  }
  // Googletest builds the fixture anew for each test, so no manager is shared between tests.
  com::ComPtr<ListManage> manager = com::MakeObject<ListManage>();
};

TEST_F(Lists, SecondSaveUpdatesTheRowTheFirstInserted) {
  for (const ListCase& c : kLists) {
    Variant item = NewItem(c.key, "Gala");
    EXPECT_TRUE(com::Call(Manager(), c.update, item).ToBool()) << c.key;
    // Kept from the first save: the getter further down must find the renamed entry under this
    // same id.
    const std::int32_t id = com::Get(item, "Id").ToInt32();
    EXPECT_GT(id, 0) << c.key << ": the key is read back";
    com::Put(item, "Name", "Gala dinner");
    EXPECT_TRUE(com::Call(Manager(), c.update, item).ToBool());
    // The flag is read from the C++ object behind the variant. Since a save does not clear it, the
    // next update of the same item returns true again.
    EXPECT_TRUE(dynamic_cast<LookupRecord*>(item.RawDispatch())->IsDirty()) << c.key << ": a save leaves the dirty flag";
    EXPECT_TRUE(com::Call(Manager(), c.update, item).ToBool()) << "still dirty, it is written again, to the same row";
    // Exactly one row is expected after three saves, which fails if a repeat inserted instead of
    // updating. The description is still the one derived from the first name.
    EXPECT_EQ(Rows(std::string("SELECT Name, Description FROM ") + c.table),
              (std::vector<std::vector<std::string>>{{"Gala dinner", "About Gala"}}))
        << c.key;
    Variant again = com::Call(Manager(), c.getOne, id);
    EXPECT_EQ(com::Get(again, "Name").ToString(), "Gala dinner");
    EXPECT_EQ(com::Get(again, "ObjectType").ToString(), c.key);
    // The result of an update tells whether something was written. An entry read from the database
    // starts unchanged, so saving it straight back returns false.
    EXPECT_FALSE(com::Call(Manager(), c.update, again).ToBool()) << c.key << ": a loaded, unchanged entry writes nothing";
    // The table holds a single row at this point, so id + 100 matches nothing. The getter answers
    // Nothing instead of raising an error.
    EXPECT_TRUE(com::Call(Manager(), c.getOne, id + 100).IsNothing());
  }
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
}

TEST_F(Lists, ListsFilterHiddenOrderByOrderAndKeyById) {
  // The orders are chosen to expose a comparison as text, which would give 10, 100, 9. As numbers
  // they give 9, 10, 100, which also differs from the order of insertion.
  const std::pair<const char*, std::int16_t> rows[] = {{"Ten", 10}, {"Nine", 9}, {"Hundred", 100}};
  for (auto [name, order] : rows) com::Call(Manager(), "UpdateEventCategory", NewItem("eventcategory", name, order));
  // Order 1 would put this entry first in the default list if the filter failed. It stays in a
  // variable because the save fills in the Id used below.
  Variant hidden = NewItem("eventcategory", "Hidden", 1, false);
  com::Call(Manager(), "UpdateEventCategory", hidden);
  EXPECT_EQ(Names(com::Call(Manager(), "GetEventCategories")), "Nine,Ten,Hundred");
  // The argument true asks for hidden entries as well.
  Variant all = com::Call(Manager(), "GetEventCategories", true);
  EXPECT_EQ(Names(all), "Hidden,Nine,Ten,Hundred");
  // The entry was inserted last but stands first in the list, so finding it by its Id shows that
  // the key is the Id and not the position.
  EXPECT_EQ(com::Get(com::Call(all, "ItemByKey", com::Get(hidden, "Id")), "Name").ToString(), "Hidden");
  EXPECT_EQ(com::Get(com::Call(Manager(), "GetEventCategory", com::Get(hidden, "Id")), "Name").ToString(), "Hidden")
      << "the single getter finds a hidden entry";
  // A list without rows comes back as an object with a Count of 0, not as Nothing.
  Variant empty = com::Call(Manager(), "GetEventStatuses");
  EXPECT_EQ(com::Get(empty, "Count").ToInt32(), 0);
}

TEST_F(Lists, AnEmptyNameIsStoredAsNullAndDescriptionAsText) {
  // The key is matched without regard to case, and ObjectType gives it back in lower case.
  Variant item = com::Call(Manager(), "GetNewItem", "EventStatus");
  EXPECT_EQ(com::Get(item, "ObjectType").ToString(), "eventstatus");
  com::Put(item, "Visible", true);
  com::Call(Manager(), "UpdateEventStatus", item);
  // Neither text was put. The two columns differ on purpose in the result: a null for the name, an
  // empty text for the description.
  EXPECT_EQ(Rows("SELECT Name, Description FROM events_list_eventstatuses"), (std::vector<std::vector<std::string>>{{"NULL", ""}}));
}

TEST_F(Lists, DeletesClearTheReferencesToTheEntry) {
  for (const ListCase& c : kLists) {
    Variant item = NewItem(c.key, "Old");
    com::Call(Manager(), c.update, item);
    const std::string id = std::to_string(com::Get(item, "Id").ToInt32());
    // Events point at an entry through a column of their own row, while an invitation group is
    // referenced by a membership row. The first kind is reset to 0 and the second is deleted.
    if (c.eventColumn)
      Sql(std::string("INSERT INTO events_event_info (Name, ") + c.eventColumn + ") VALUES ('Fair', " + id + ")");
    else
      Sql("INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) VALUES (1, 2, " + id + ")");
    EXPECT_TRUE(com::Call(Manager(), c.remove, item).ToBool());
    EXPECT_EQ(Text(std::string("SELECT COUNT(*) FROM ") + c.table), "0") << c.key;
    // Stored ids are above 0, so MAX would show the old id if an event still held it.
    if (c.eventColumn)
      EXPECT_EQ(Text(std::string("SELECT MAX(") + c.eventColumn + ") FROM events_event_info"), "0") << c.key;
    else
      EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_participants_groups"), "0");
  }
  Variant fresh = NewItem("eventcategory", "Never stored");
  EXPECT_FALSE(com::Call(Manager(), "DeleteEventCategory", fresh).ToBool()) << "a new entry has no row";
}

// The rights are the settings pages' business: the manager saves for any caller.
TEST_F(Lists, TheManagerAsksForNoRight) {
  // Put among the refused rights before the first save, so that a manager asking for it would be
  // turned down here.
  refused.insert("settings/events");
  Variant item = NewItem("eventlocation", "Hall");
  EXPECT_TRUE(com::Call(Manager(), "UpdateEventLocation", item).ToBool());
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_list_eventlocations"), "1");
  Variant list = com::Call(Manager(), "GetEventLocations", true);
  // Item counts from 1 and returns the list's own entry, so this edit is part of what the
  // whole-list save writes.
  com::Put(com::Call(list, "Item", 1), "Name", "Great hall");
  EXPECT_TRUE(com::Call(Manager(), "UpdateEventLocations", list).IsEmpty()) << "a whole-list save answers nothing";
  EXPECT_EQ(Text("SELECT Name FROM events_list_eventlocations"), "Great hall");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Lists, CoordinatorsNameStoredDonorsAndKeepTheirDescription) {
  const std::int32_t donor = InsertDonor("Ada Lovelace");
  Variant item = com::Call(Manager(), "GetNewItem", "eventcoordinator");
  com::Put(item, "FKdonorId", donor);
  com::Put(item, "Description", "Chair");
  // The plain GetEventCoordinators call further down lists visible entries only.
  com::Put(item, "Visible", true);
  EXPECT_TRUE(com::Call(Manager(), "UpdateEventCoordinator", item).ToBool());
  // A coordinator gets no key of its own: its Id is the donor it names.
  EXPECT_EQ(com::Get(item, "Id").ToInt32(), donor);
  Variant loaded = com::Call(Manager(), "GetEventCoordinator", donor);
  // Display was not put by the test; it comes from the stored donor.
  EXPECT_EQ(com::Get(loaded, "Display").ToString(), "Ada Lovelace");
  EXPECT_EQ(com::Get(loaded, "Description").ToString(), "Chair");
  com::Put(loaded, "Order", 3);
  com::Call(Manager(), "UpdateEventCoordinator", loaded);
  EXPECT_EQ(Text("SELECT Description FROM events_list_eventcoordinators"), "Chair") << "an order change keeps it";
  Variant list = com::Call(Manager(), "GetEventCoordinators");
  EXPECT_EQ(Names(list), "Ada Lovelace");

  // A second new entry for the same donor: the insert's failure goes to the caller untold.
  Variant twice = com::Call(Manager(), "GetNewItem", "eventcoordinator");
  // This entry is new like the first one, so its save inserts again for a donor who already has a
  // row. The duplicate raises an error instead of turning into an update.
  com::Put(twice, "FKdonorId", donor);
  EXPECT_THROW(com::Call(Manager(), "UpdateEventCoordinator", twice), com::ComError);
  Variant withTwice = com::Call(Manager(), "GetEventCoordinators", true);
  Variant key(0);
  com::Call(withTwice, "Add", twice, com::Variant::ByRef(key));
  EXPECT_THROW(com::Call(Manager(), "UpdateEventCoordinators", withTwice), com::ComError) << "in a whole list too";
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);

  Variant missing = com::Call(Manager(), "GetNewItem", "eventcoordinator");
  // No donor has this id. Unlike the duplicate above, this save returns false without raising, and
  // the row count stays at 1.
  com::Put(missing, "FKdonorId", donor + 50);
  EXPECT_FALSE(com::Call(Manager(), "UpdateEventCoordinator", missing).ToBool());
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_list_eventcoordinators"), "1");
  // Removes the donor behind the manager's back. The coordinator must then vanish from the single
  // getter and from the list, even with hidden entries asked for.
  Sql("DELETE FROM donor_donors WHERE id = " + std::to_string(donor));
  EXPECT_TRUE(com::Call(Manager(), "GetEventCoordinator", donor).IsNothing());
  EXPECT_EQ(com::Get(com::Call(Manager(), "GetEventCoordinators", true), "Count").ToInt32(), 0)
      << "nor is it listed without its donor";
}

TEST_F(Lists, ACoordinatorWhoseDonorIsHeldElsewhereIsNotSaved) {
  const std::int32_t donor = InsertDonor("Ada Lovelace");
  // The lock has to belong to another process with its own connection, because the save is
  // expected to succeed for a lock holder of its own.
  testing_support::LockHolderProcess other([&](const std::function<void(bool)>& hold) {
    auto mine = Connect();  // the parent's document stays untouched (its connection is shared)
    com::Variant message;
    com::Variant lock = com::Call(com::Variant(mine.get()), "GetLock", std::string("donor"), donor, com::Variant::ByRef(message), false);
    hold(com::Get(lock, "Locked").ToBool());
  });
  // An assertion, not an expectation: without the foreign lock the save below would go through and
  // the remaining checks would mean nothing.
  ASSERT_TRUE(other.Holding());
  Variant item = com::Call(Manager(), "GetNewItem", "eventcoordinator");
  com::Put(item, "FKdonorId", donor);
  EXPECT_FALSE(com::Call(Manager(), "UpdateEventCoordinator", item).ToBool());
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_list_eventcoordinators"), "0");
  // The document's own lock message, and no report of the manager's.
  ASSERT_EQ(userErrors.size(), 1u);
  // Searching from position 0 for a match at 0 is a prefix test. The user's name that follows the
  // quote is left open.
  EXPECT_EQ(userErrors[0].rfind("This record is currently locked by user '", 0), 0u) << userErrors[0];
  EXPECT_TRUE(unexpected.empty());
  // The other process is ended after the checks, so the lock stands during the save.
  other.Kill();
}

TEST_F(Lists, AnEntryOfAnotherListIsRefused) {
  Variant status = NewItem("eventstatus", "Open");
  EXPECT_THROW(com::Call(Manager(), "UpdateEventCategory", status), com::ComError);
  // The category list is empty here, so the refusal rests on the kind of the list and not on an
  // entry found inside it.
  EXPECT_THROW(com::Call(Manager(), "UpdateEventStatuses", com::Call(Manager(), "GetEventCategories")), com::ComError);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_list_eventcategories"), "0");
}

TEST_F(Lists, AWholeListSaveDeletesFirstAndPassesOverARefusedCoordinator) {
  Variant list = com::Call(Manager(), "GetEventInvitationGroups", true);
  Variant key(0);
  Variant keep = NewItem("eventinvitationgroup", "Keep");
  Variant drop = NewItem("eventinvitationgroup", "Drop");
  // Drop is saved before the list is read again, so the list holds it as a stored entry with a
  // real Id.
  com::Call(Manager(), "UpdateEventInvitationGroup", drop);
  list = com::Call(Manager(), "GetEventInvitationGroups", true);
  com::Call(list, "Add", keep, com::Variant::ByRef(key));
  Variant never = NewItem("eventinvitationgroup", "Never");
  // A key of 0 lets Add choose one and write it back through the reference. The removal below
  // relies on the value returned here.
  Variant neverKey(0);
  com::Call(list, "Add", never, com::Variant::ByRef(neverKey));
  com::Call(list, "RemoveByKey", neverKey);  // added and taken out again before the save
  // Takes the entry out of the list in memory; its row goes when the list is saved.
  com::Call(list, "RemoveByKey", com::Get(drop, "Id"));
  com::Call(Manager(), "UpdateEventInvitationGroups", list);
  EXPECT_EQ(Rows("SELECT Name FROM events_list_eventinvitationgroups"), (std::vector<std::vector<std::string>>{{"Keep"}}));

  // A coordinator list with an entry whose donor is gone: that entry is passed over, untold,
  // and the entries around it are written.
  const std::int32_t donor = InsertDonor("Grace Hopper"), other = InsertDonor("Alan Turing");
  Variant coordinators = com::Call(Manager(), "GetEventCoordinators", true);
  // The id without a donor stands in the middle, so a save that stopped there would lose the last
  // coordinator.
  for (std::int32_t id : {donor, donor + 77, other}) {
    Variant c = com::Call(Manager(), "GetNewItem", "eventcoordinator");
    com::Put(c, "FKdonorId", id);
    Variant k(id);
    com::Call(coordinators, "Add", c, com::Variant::ByRef(k));
  }
  com::Call(Manager(), "UpdateEventCoordinators", coordinators);
  EXPECT_EQ(Rows("SELECT FKDonorId FROM events_list_eventcoordinators ORDER BY FKDonorId"),
            (std::vector<std::vector<std::string>>{{std::to_string(donor)}, {std::to_string(other)}}));
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);

}

// A whole list undone by a failing entry leaves its new entries new: saved again, an entry is
// inserted, rather than updating the row the undone save had given it (which holds nothing now,
// or another entry inserted since).
TEST_F(Lists, AWholeListUndoneLeavesItsNewEntriesNew) {
  Variant list = com::Call(Manager(), "GetEventCategories", true);
  Variant gala = NewItem("eventcategory", "Gala");
  Variant key(0);
  com::Call(list, "Add", gala, com::Variant::ByRef(key));
  // Added after Gala, so Gala has already been handled when the save fails.
  Variant stranger = NewItem("eventstatus", "Open");  // an entry of another list fails the save
  Variant strangerKey(0);
  com::Call(list, "Add", stranger, com::Variant::ByRef(strangerKey));
  // The failure does not reach the caller as an error here: it is reported once through the
  // unexpected messages, and the whole save is undone.
  com::Call(Manager(), "UpdateEventCategories", list);
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0].rfind("Event category could not be added/updated (Event category=, err=", 0), 0u) << unexpected[0];
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_list_eventcategories"), "0");
  // If the flag had stayed cleared, the next save would try to update a row that the undo removed.
  EXPECT_TRUE(dynamic_cast<LookupRecord*>(gala.RawDispatch())->IsNew());
  EXPECT_TRUE(com::Call(Manager(), "UpdateEventCategory", gala).ToBool());
  EXPECT_EQ(Rows("SELECT Name FROM events_list_eventcategories"), (std::vector<std::vector<std::string>>{{"Gala"}}));
  EXPECT_EQ(Text("SELECT Id FROM events_list_eventcategories"), com::Get(gala, "Id").ToDisplayString());
}

TEST_F(Lists, KeysAndTablesThatAreNotTheListsAreRefused) {
  // The blank makes this an unknown key, although "eventstatus" is one. The caller gets Nothing,
  // and a single report lists the valid keys.
  EXPECT_TRUE(com::Call(Manager(), "GetNewItem", "event status").IsNothing());
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0],
            "A valid item key must be provided.  Valid keys are: eventcategory, eventstatus, eventlocation, "
            "eventcoordinator, eventinvitationgroup");
  // None of these is a plain table name: they contain a semicolon, a blank or a quote, or are
  // empty. The answer is an empty list in each case, not an error.
  for (const char* table : {"donor_list_status; DROP TABLE x", "a b", "o'hara", ""})
    EXPECT_EQ(com::Get(com::Call(Manager(), "GetAttributeValues", table, "Status"), "Count").ToInt32(), 0) << table;
  com::Call(Manager(), "UpdateEventCategory", NewItem("eventcategory", "Shown"));
  // The last argument is not looked up in the table: it becomes the ObjectType of the values
  // returned.
  Variant values = com::Call(Manager(), "GetAttributeValues", "events_list_eventcategories", "Category");
  ASSERT_EQ(com::Get(values, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Call(values, "Item", 1), "ObjectType").ToString(), "Category");
}

}  // namespace
}  // namespace events::testing
