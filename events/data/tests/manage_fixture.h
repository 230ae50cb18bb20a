// The event manager's tests' host: the records' test host (fixture.h) with the add-in's services
// object answering this test's EventsManage and ListManage, the core's code lists, the donations
// module's gift delete, and the actions module's assignments and notes. A saved note is a row of
// test_notes and an assignment one of test_assignments, written through App.Document, so a change
// that rolls back takes its note with it and keeps its assignments.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "fixture.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "records/ListManage.h"

namespace events::testing {

// 5 March 2008 as an OLE day number.
constexpr double kMarch5 = 39512;

// A line of a stored reservation: its activity and quantity.
struct Booking {
  std::int32_t activity, quantity;
};

class ManageTest : public EventsDb {
 protected:
  using Variant = com::Variant;

  void SetUp() override {
    EventsDb::SetUp();
    app->Child("Modules")->Child("Events")->On("Objects",
                                               [this](std::span<Variant>) { return Variant(services.get()); });
    services->Set("EventsManage", Variant(manage.get()));
    services->Set("ListManage", Variant(lists.get()));
    app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [this](std::span<Variant> a) {
      auto list = com::MakeObject<com::Collection>();
      for (std::int32_t id : codes[a[0].Deref().ToString()]) {
        auto item = com::MakeObject<Fake>("Code");
        item->Set("Id", Variant(id));
        list->Add(Variant(item.get()));
      }
      return Variant(list.get());
    });
    app->Child("Modules")->Child("Donation")->Child("Donations")->On("Delete", [this](std::span<Variant> a) {
      deletedGifts.push_back(a[0].Deref().ToInt32());
      com::Call(com::Get(Variant(app.get()), "Document"), "Execute",
                "DELETE FROM donor_gifts WHERE Id = " + std::to_string(a[0].Deref().ToInt32()));
      return Variant(true);
    });
    auto actions = app->Child("Modules")->Child("Actions");
    actions->On("NewActionCriteria",
                [](std::span<Variant>) { return Variant(com::MakeObject<Fake>("Criteria").get()); });
    actions->On("GetAssignments", [this](std::span<Variant>) {
      auto list = com::MakeObject<com::Collection>();
      for (const auto& [id, reference] : Assignments()) {
        auto a = com::MakeObject<Fake>("Assignment");
        a->Set("AssignmentId", Variant(id));
        a->Set("Reference", Variant(reference));
        list->Add(Variant(a.get()));
      }
      return Variant(list.get());
    });
    actions->On("DeleteAssignment", [this](std::span<Variant> a) {
      com::Call(com::Get(Variant(app.get()), "Document"), "Execute",
                "DELETE FROM test_assignments WHERE Id = " + std::to_string(a[0].Deref().ToInt32()));
      return Variant();
    });
    actions->On("NewAssignee", [](std::span<Variant> a) {
      auto assignee = com::MakeObject<Fake>("Assignee");
      assignee->Set("EntityId", a[0].Deref());
      return Variant(assignee.get());
    });
    actions->On("NewNote", [this](std::span<Variant>) {
      auto note = com::MakeObject<Fake>("Note");
      auto assignees = note->Child("Assignees");
      assignees->On("Add", [assignees](std::span<Variant> a) {
        assignees->Set("First", a[0].Deref());
        return Variant();
      });
      Fake* n = note.get();
      note->On("Save", [this, n, assignees](std::span<Variant>) {
        const auto text = [n](const char* name) {
          return benivo::modCommon::ExactTextLiteral(n->Stored(name).ToDisplayString());
        };
        com::Call(com::Get(Variant(app.get()), "Document"), "Execute",
                  "INSERT INTO test_notes (Title, Body, Reference, Entity) VALUES (" + text("Title") + ", " +
                      text("Body") + ", " + text("Reference") + ", " +
                      std::to_string(com::Get(assignees->Stored("First"), "EntityId").ToInt32()) + ")");
        return Variant();
      });
      return Variant(note.get());
    });
    Sql(SqlServer()
            ? "CREATE TABLE test_notes (Title nvarchar(255), Body nvarchar(max), Reference nvarchar(50), Entity int)"
            : "CREATE TABLE test_notes (Title TEXT(255), Body MEMO, Reference TEXT(50), Entity LONG)");
    Sql(SqlServer() ? "CREATE TABLE test_assignments (Id int, Reference nvarchar(50))"
                    : "CREATE TABLE test_assignments (Id LONG, Reference TEXT(50))");
    benivo::clock::SetNowForTesting(kMarch5 + 0.5);
  }
  void TearDown() override {
    benivo::clock::SetNowForTesting(std::nullopt);
    EventsDb::TearDown();
  }

  std::string Count(const std::string& table) { return Text("SELECT COUNT(*) FROM " + table); }
  // The notes saved: title, body, reference and the donor they are assigned to.
  std::vector<std::vector<std::string>> Notes() {
    return Rows("SELECT Title, Body, Reference, Entity FROM test_notes");
  }
  std::int32_t InsertEvent(const std::string& name) {
    Sql("INSERT INTO events_event_info (Name) VALUES (" + benivo::modCommon::ExactTextLiteral(name) + ")");
    return std::stoi(Text("SELECT MAX(Id) FROM events_event_info"));
  }

  std::int32_t InsertActivity(std::int32_t eventId, const std::string& name, std::int32_t available, bool sponsorship) {
    Sql("INSERT INTO events_event_activities (FKEventId, Name, QuantityAvailable, Sponsorship, ListPrice) VALUES (" +
        std::to_string(eventId) + ", " + benivo::modCommon::ExactTextLiteral(name) + ", " + std::to_string(available) +
        ", " + (sponsorship ? True() : "0") + ", 100)");
    return std::stoi(Text("SELECT MAX(Id) FROM events_event_activities"));
  }
  // A reservation of 1 March 2008 with its lines (at 100 each), as another user's save left it.
  std::int32_t StoreReservation(std::int32_t eventId, std::int32_t donor, const std::vector<Booking>& lines) {
    Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate) VALUES (" + std::to_string(eventId) +
        ", " + std::to_string(donor) + ", " + (SqlServer() ? "'3/1/2008'" : "#3/1/2008#") + ")");
    const std::string r = Text("SELECT MAX(Id) FROM events_event_reservations");
    for (const Booking& b : lines)
      Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES (" + r +
          ", " + std::to_string(b.activity) + ", " + std::to_string(b.quantity) + ", 100)");
    return std::stoi(r);
  }

  com::ComPtr<Fake> services = com::MakeObject<Fake>("Events");
  com::ComPtr<EventsManage> manage = com::MakeObject<EventsManage>();
  com::ComPtr<ListManage> lists = com::MakeObject<ListManage>();
  std::map<std::string, std::vector<std::int32_t>> codes{{"fund", {3}}, {"campaign", {1}}, {"giftsource", {1}}};
  std::vector<std::int32_t> deletedGifts;
  // The actions module's assignments of the group "Event" (id to reference): rows of
  // test_assignments written through App.Document, so a change that rolls back keeps them.
  void SetAssignments(const std::map<std::int32_t, std::string>& all) {
    for (const auto& [id, reference] : all)
      Sql("INSERT INTO test_assignments (Id, Reference) VALUES (" + std::to_string(id) + ", " +
          benivo::modCommon::ExactTextLiteral(reference) + ")");
  }
  std::map<std::int32_t, std::string> Assignments() {
    std::map<std::int32_t, std::string> all;
    for (const auto& row : Rows("SELECT Id, Reference FROM test_assignments")) all[std::stoi(row[0])] = row[1];
    return all;
  }
};

}  // namespace events::testing
