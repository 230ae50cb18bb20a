// The services object and the host-event dispatch: the lazy members, the links, the first
// application kept, the 31 keys routed to their handler objects as the add-in's definition
// routes them to the handler, and keys outside the table ignored.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "bvsdk/ApplicationLink.h"
#include "com/enum.h"
#include "com/error.h"
#include "host_fixture.h"
#include "testing/slot_order.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace events::integration::testing {
namespace {

using Dispatch = AddinHost;

// The ids are gathered in document order and compared as vectors, so a key that is missing, extra,
// doubled or merely moved in either list fails the test.
TEST_F(Dispatch, TheDefinitionRoutesExactlyTheTablesKeysToTheHandler) {
  auto doc = com::MakeObject<xml::Document>();
  // Loading is made synchronous because the queries below run right after Load and need the whole
  // tree.
  doc->put_async(false);
  ASSERT_TRUE(doc->Load(BV_EVENTS_DEFINITION));
  std::vector<std::string> routed;
  for (const auto& h : doc->SelectNodes("/qvml/module/handlers/handler")->Nodes()) {
    EXPECT_EQ(h->Attribute("object").value_or(""), "Handler") << *h->Attribute("id");
    routed.push_back(h->Attribute("id").value_or(""));
  }
  std::vector<std::string> table;
  for (const HostEventRoute& r : HostEventRoutes()) table.emplace_back(r.key);
  EXPECT_EQ(routed, table);
  EXPECT_EQ(table.size(), 31u);
  // The objects the handler and the pages name.
  std::map<std::string, std::string> objects;
  for (const auto& o : doc->SelectNodes("/qvml/module/objects/object")->Nodes())
    objects[o->Attribute("id").value_or("")] = o->Attribute("type").value_or("") + " " + o->text();
  // A map compares by id, so the order of the objects in the definition does not matter here,
  // unlike that of the handlers. Type and text are joined by a blank, as in "COM" and
  // "BVEvents.Events".
  EXPECT_EQ(objects, (std::map<std::string, std::string>{{"Events", "COM BVEvents.Events"},
                                                         {"Handler", "COM BVEvents.Handler"},
                                                         {"Workflow", "COM BVEvents.Workflow"}}));
  EXPECT_EQ(doc->SelectSingleNode("/qvml/module/configuration/schema")->text(), "5");
}

TEST_F(Dispatch, EachKeyMakesItsHandlerObjectOnce) {
  std::map<HandlerKind, int> keys;
  for (const HostEventRoute& r : HostEventRoutes()) ++keys[r.handler];
  // The counts add up to the table's 31 keys: 8 + 3 + 4 + 2 + 2 + 11 + 1. Routing a key to a
  // different kind changes two of them, even though the total stays right.
  EXPECT_EQ(keys, (std::map<HandlerKind, int>{{HandlerKind::Donor, 8}, {HandlerKind::Report, 3},
                                              {HandlerKind::SmartList, 4}, {HandlerKind::Mailing, 2},
                                              {HandlerKind::Setting, 2}, {HandlerKind::General, 11},
                                              {HandlerKind::Security, 1}}));
  // Keys whose handlers do nothing here without a host behind them.
  for (const char* key : {"application-signout", "homepage-content", "homepage-init", "application-modules-initialized"})
    Fire(key);
  const auto general = handler->Made(HandlerKind::General);
  ASSERT_TRUE(general);
  Fire("application-signout");
  EXPECT_EQ(handler->Made(HandlerKind::General), general) << "a second event makes no second object";
  Fire("donor-detailspage-summarysections");
  const auto donor = handler->Made(HandlerKind::Donor);
  ASSERT_TRUE(donor);
  Fire("donor-detailspage-relationshipsections");
  EXPECT_EQ(handler->Made(HandlerKind::Donor), donor);
  // Nothing fired so far routes to these two kinds, so a handler object is made when its first
  // event comes and not together with the handler.
  EXPECT_FALSE(handler->Made(HandlerKind::Security));
  EXPECT_FALSE(handler->Made(HandlerKind::Setting));
}

TEST_F(Dispatch, AKeyOutsideTheTableOrInAnotherCaseMakesAndCallsNothing) {
  // Each text is close to a key or plainly none: two differ from a key in case only and one by a
  // trailing blank, so a lookup that folded case or trimmed would fail here.
  for (const char* key : {"DONOR-DELETE", "Application-Signin", "widgets-load ", "", "qvml-event"}) Fire(key);
  // The cast relies on the kinds being numbered from 0 up to kHandlerKinds - 1 without gaps.
  for (std::size_t k = 0; k < kHandlerKinds; ++k) EXPECT_FALSE(handler->Made(static_cast<HandlerKind>(k))) << k;
  EXPECT_TRUE(app->Calls("App.shell").empty());
}

TEST_F(Dispatch, TheServicesHandOutOneManagerEachAndANewLinkEachTime) {
  const Variant s(services.get());
  // Each member is read twice and the raw pointers are compared, so a member that built a fresh
  // object at each read would fail.
  for (const char* member : {"EventsManage", "ListManage", "Dialogs", "Utils", "DetailsPage", "Links"})
    EXPECT_EQ(com::Get(s, member).RawDispatch(), com::Get(s, member).RawDispatch()) << member;
  EXPECT_EQ(com::Get(com::Get(s, "Utils"), "DateTimeUtil").RawDispatch(),
            com::Get(com::Get(s, "Utils"), "DateTimeUtil").RawDispatch());
  EXPECT_EQ(com::Get(com::Get(s, "Links"), "Count").ToInt32(), 0);
  // Both links are held while they are compared. Had the first been released before the second was
  // made, the second could have got the same address, and comparing pointers would prove nothing.
  const Variant a = com::Call(s, "GetNewLink"), b = com::Call(s, "GetNewLink");
  EXPECT_NE(a.RawDispatch(), b.RawDispatch());
  EXPECT_EQ(com::Get(a, "Language").ToString(), "vbscript");
  for (const char* text : {"Key", "Title", "Description", "Script", "Operation"}) EXPECT_EQ(com::Get(a, text).ToString(), "");
  // The dialog factory gives the workflow's dialogs, the kit's among them, and nothing for another key.
  const Variant dialogs = com::Get(s, "Dialogs");
  // Blanks around a key are ignored, as " FindEvent " shows, but the blank inside "find event"
  // below makes it a different key.
  for (const char* key : {"progressbar", "protectedpassword", " FindEvent "})
    EXPECT_TRUE(com::Call(dialogs, "NewDialog", key).IsObject()) << key;
  // An unknown key yields an Empty variant and raises no error, so a caller has to test the result
  // before using it as an object.
  EXPECT_TRUE(com::Call(dialogs, "NewDialog", "find event").IsEmpty());
}

TEST_F(Dispatch, TheFirstApplicationStaysAndTheHandlerAsksForTheServicesOnce) {
  // The kit keeps the application and the services for the whole process. Without this reset,
  // values set earlier could already be in place, and the first call below would not be the first.
  kit::ResetForTesting();
  auto other = com::MakeObject<Fake>("Other");
  Variant first(app.get()), second(other.get());
  com::Call(Variant(services.get()), "OnInitialize", com::Ref(first));
  com::Call(Variant(services.get()), "OnInitialize", com::Ref(second));
  EXPECT_EQ(kit::GetApplication().RawDispatch(), app.get());
  EXPECT_EQ(objectsAsked, 0) << "the services object's own initialisation leaves the services alone";
  com::Call(Variant(handler.get()), "OnInitialize", com::Ref(first));
  // This is a second handler object, yet the count below stays at 1: the services are fetched once
  // for the process and not once per handler.
  com::Call(Variant(com::MakeObject<Handler>().get()), "OnInitialize", com::Ref(second));
  EXPECT_EQ(objectsAsked, 1);
  EXPECT_EQ(kit::GetEventsServices().RawDispatch(), services.get());
}

TEST_F(Dispatch, AnEntityKeyLocksInitLeavesItsTexts) {
  auto lock = com::MakeObject<EntityKeyLock>();
  const Variant l(lock.get());
  com::Put(l, "table", "t");
  com::Put(l, "Keyfield", "k");
  com::Put(l, "keyvalue", "5");
  // Init gets a table and a field that differ from the stored ones, so if it wrote them the joined
  // text would contain "events_event_info" and "id" in place of "t" and "k".
  com::Call(l, "Init", "events_event_info", "id");
  EXPECT_EQ(com::Get(l, "table").ToString() + com::Get(l, "Keyfield").ToString() + com::Get(l, "keyvalue").ToString(),
            "tk5");
}

// The links keep only what the user may use, in the order of adding: a refused link's key stays
// free, and a walk visits the kept ones.
TEST_F(Dispatch, TheLinksKeepOnlyWhatTheUserMayUse) {
  // The refusal is set before any link is offered, since the right is judged on the way into the
  // collection.
  refused = {"events/delete"};
  const Variant s(services.get());
  const Variant links = com::Get(s, "Links");
  const std::pair<const char*, const char*> offered[] = {
      {"view", "events/view"}, {"delete", "events/delete"}, {"edit", "events/edit"}};
  for (const auto& [key, operation] : offered) {
    const Variant link = com::Call(s, "GetNewLink");
    com::Put(link, "Key", key);
    // The operation is put on the link before Add, so it is there when the collection decides
    // whether to keep the link.
    com::Put(link, "Operation", operation);
    com::Call(links, "Add", link, key);
  }
  EXPECT_EQ(com::Get(links, "Count").ToInt32(), 2);
  std::string walked;
  com::ForEach(links, [&](const Variant& link) { walked += com::Get(link, "Key").ToString() + " "; });
  // Each visited key is followed by a blank, hence the one at the end.
  EXPECT_EQ(walked, "view edit ");
  // Catching by hand allows the error number to be checked. ADD_FAILURE covers the case in which
  // Item returns normally.
  try {
    com::Call(links, "Item", "delete");
    ADD_FAILURE() << "a refused link was kept under its key";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

// The members of the services object, the entry, the link and the lock, each in its slot order.
TEST_F(Dispatch, TheClassesListTheirMembersInSlotOrder) {
  testing_support::ExpectSlotOrder(services->Table(),
                                   "OnInitialize EventsManage ListManage Dialogs Utils DetailsPage GetNewLink Links");
  // The order check names eight members; the count makes sure that there is no ninth.
  EXPECT_EQ(services->Table().members().size(), 8u);
  testing_support::ExpectSlotOrder(handler->Table(), "OnInitialize EventHandler");
  EXPECT_EQ(handler->Table().members().size(), 2u);
  // The settings handler answers its two steps by name as well, after EventHandler.
  const auto settings = MakeHandlerObject(HandlerKind::Setting);
  testing_support::ExpectOnlyMembers(settings->Table(), "EventHandler AddSettings DeleteAttribute");
  const std::pair<com::ComPtr<com::Object>, const char*> records[] = {
      {com::ComPtr<com::Object>(com::MakeObject<bvsdk::ApplicationLink>().get()),
       "Key Title Description Language Script Operation"},
      {com::ComPtr<com::Object>(com::MakeObject<EntityKeyLock>().get()), "table Keyfield keyvalue Init"}};
  for (const auto& [object, order] : records) {
    std::istringstream names(order);
    // Counting starts at 0 and each id must exceed the one before it, so the first must be
    // positive. Gaps between ids are allowed, but equal ids are not.
    com::DISPID last = 0;
    for (std::string name; names >> name;) {
      const com::DISPID id = com::DispIdOf(object.get(), name);
      EXPECT_GT(id, last) << name;
      last = id;
    }
  }
}

}  // namespace
}  // namespace events::integration::testing
