// Every controller of the factory, and the state dialog, from one table of what it hands the
// page (names in order, by reference or not), the window it asks for and what it reads back on
// a True answer, against the host double's dialog; then the factory's keys and the two
// child-page policies (find then go on, the state dialog's next page).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/late.h"
#include "com/strings.h"
#include "data/Event.h"
#include "records/Lookups.h"
#include "records/SubRecords.h"
#include "host/Application.h"
#include "host/FakeDialog.h"
#include "kit/Common.h"
#include "procedures/accessors.h"
#include "testing/fake.h"
#include "testing/slot_order.h"
#include "workflow/EventsDialogs.h"

namespace events::workflow {
namespace {

using com::Variant;
using hostdouble::FakeDialog;

// An output: the page leaves `stored` under `name`; the property then reads `expected`.
struct Out {
  const char* name;
  Variant stored;
  const char* property;
  const char* expected;
};

struct Row {
  const char* key;
  const char* window;  // "height x width" Create asks for
  // The names the page receives, in order; "&" before one that goes by reference.
  std::vector<std::string> inputs;
  std::vector<Out> outputs;
};

const std::vector<std::string> kTHD = {"title", "heading", "description"};
std::vector<std::string> With(std::vector<std::string> head, std::initializer_list<const char*> rest) {
  head.insert(head.end(), rest.begin(), rest.end());
  return head;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"addevent", "468x550", With(kTHD, {"&EventInfo"}), {}},
      {"deleteevent", "468x550", With(kTHD, {"eventid"}), {}},
      {"copyevent", "468x550", With(kTHD, {"&EventInfo"}), {{"event-copy-newid", Variant("12"), "NewEventId", "12"}}},
      {"findevent", "468x550", With(kTHD, {"navigateurl", "nextpage"}), {{"eventid", Variant("7"), "EventId", "7"}}},
      {"editeventcategory", "225x550",
       {"title", "heading", "name", "description", "visible", "action", "&eventcategories", "editid"},
       {{"name", Variant("Gala"), "Name", "Gala"}, {"description", Variant(3), "Description", "3"},
        {"visible", Variant("True"), "Visible", "True"}}},
      {"editeventstatus", "225x550",
       {"title", "heading", "name", "description", "visible", "action", "&eventstatuses", "editid"},
       {{"visible", Variant(false), "Visible", "False"}}},
      {"editeventlocation", "460x550",
       {"title", "heading", "name", "description", "contactname", "address", "phone", "fax", "email", "notes", "visible",
        "action", "&eventlocations", "editid"},
       {{"fax", Variant("555"), "Fax", "555"}, {"notes", Variant("n"), "Notes", "n"}}},
      {"editeventinvitationgroup", "225x550",
       {"title", "heading", "name", "description", "visible", "action", "&eventinvitationgroups", "editid"},
       {{"name", Variant("VIP"), "Name", "VIP"}}},
      {"editeventexpense", "468x550", {"title", "heading", "action", "&eventexpense"}, {}},
      {"editeventparticipant", "468x550", With(kTHD, {"action", "&eventparticipant"}), {}},
      {"editeventparticipants", "468x550", With(kTHD, {"eventid", "&eventparticipants"}), {}},
      {"deleteeventparticipants", "225x550", With(kTHD, {"eventid", "&eventparticipants"}), {}},
      {"editeventactivity", "468x550", {"title", "heading", "action", "&eventactivity"}, {}},
      {"editeventtask", "468x550", {"title", "heading", "action", "&eventtask"}, {}},
      {"deleteeventreservation", "468x550", With(kTHD, {"eventid", "reservationid", "donorid"}), {}},
      {"editreservationfielditems", "468x550", {"title", "heading", "action", "&reservationfield"}, {}},
      {"customizeeventdetails", "375x440", {"title", "heading", "&settings"}, {}},
      {"addeventparticipants", "468x550", With(kTHD, {"EventId"}),
       {{"SourceType", Variant("2"), "SourceType", "2"}, {"SourceId", Variant("15"), "SourceId", "15"}}},
      {"addeventparticipant", "468x550", With(kTHD, {"EventId", "&EventParticipants"}), {}},
      {"addeventactivityfield", "468x550", With(kTHD, {"&eventactivity"}),
       {{"type", Variant("2"), "FieldType", "2"}, {"name", Variant("Meal"), "Name", "Meal"},
        {"description", Variant("Choice"), "FieldDescription", "Choice"}}},
      {"editeventactivityfield", "468x550", With(kTHD, {"&reservationfield"}), {}},
      {"editeventreservationactivity", "468x550",
       {"title", "heading", "action", "eventid", "reservationid", "&eventreservationactivity", "&eventreservationactivities"},
       {}},
      {"sendeventmailing", "550x500", {"title", "heading", "action", "eventid", "&invitationgroups"},
       {{"choice", Variant("3"), "Choice", "3"}, {"participantstatuses", Variant("1,2"), "ParticipantStatuses", "1,2"},
        {"reservationsponsorship", Variant("True"), "ReservationSponsorship", "True"},
        {"activityids", Variant("~4~"), "ActivityIds", "~4~"}}},
      {"progressbar", "200x435", kTHD, {}},
      {"protectedpassword", "200x400", {"title"}, {}},
      {"participantmessage", "200x500", {"title", "heading", "eventid", "message"}, {}},
      {"choosedonationtype", "468x550", With(kTHD, {"defaultchoice", "donorid"}),
       {{"event-donation-type", Variant("eventreservation"), "DonationType", "eventreservation"},
        {"eventreservationid", Variant("9"), "EventReservationId", "9"},
        {"eventid", Variant("4"), "EventId", "0"}}},
      {"selecteventreservation", "468x550", With(kTHD, {"donorid"}),
       {{"eventreservationid", Variant("21"), "EventReservationId", "21"}}},
      {"editeventreservationpayments", "468x550", {"title", "heading", "action", "eventid", "&eventreservation"},
       {{"returnaction", Variant("addpayment"), "ReturnAction", "addpayment"}}},
  };
  return rows;
}

class Controllers : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetForTesting();
    app->shell->dialog = dialog;
    app->shell->pageHandlesStop = true;
    dialog->clipboard->logStores = true;
    addin->On("ShowDialog", [this](std::span<Variant> a) {
      shown.push_back(a[0].Deref().ToString() + " " + a[3].Deref().ToString() + "x" + a[4].Deref().ToString());
      dialog->Show(a[0].Deref().ToString());
      if (page) page();
      dialog->CloseByUser();
      return Variant(std::int32_t{0});
    });
    addin->On("LoadDialog", [this](std::span<Variant> a) {
      dialog->GoNext(a[0].Deref());
      return Variant(std::int32_t{0});
    });
    addin->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
    services->Child("ListManage")->On("GetEventInvitationGroups", [this](std::span<Variant>) { return Variant(groups.get()); });
    app->modules->Register("Events", com::ComPtr<com::IDispatch>(addin.get()));
    kit::OnInitialize(Variant(static_cast<com::IDispatch*>(app.get())), false);
  }
  void TearDown() override {
    dialog->handler.reset();
    kit::ResetForTesting();
    benivo::modQuorvane::SetApplication(nullptr);
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& e : app->shell->errors) out.push_back(e.message);
    return out;
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<testing_support::Fake> addin = com::MakeObject<testing_support::Fake>("Events");
  com::ComPtr<testing_support::Fake> services = com::MakeObject<testing_support::Fake>("Services");
  com::ComPtr<testing_support::Fake> groups = com::MakeObject<testing_support::Fake>("Groups");
  std::vector<std::string> shown;
  std::function<void()> page;
};

TEST_F(Controllers, EachHandsItsInputsAsksItsWindowAndReadsItsOutputsOnTrue) {
  ASSERT_EQ(EventsDialogDefinitions().size(), Rows().size()) << "one row per key of the factory";
  for (std::size_t i = 0; i < Rows().size(); ++i) {
    const Row& row = Rows()[i];
    SCOPED_TRACE(row.key);
    EXPECT_EQ(std::string(EventsDialogDefinitions()[i]->key), row.key) << "the factory's order";
    Variant controller = NewEventsDialog(row.key);
    ASSERT_TRUE(controller.IsObject());
    auto info = com::MakeObject<cEvent>();
    for (const std::string& in : row.inputs)
      if (in == "&EventInfo") com::PutRef(controller, "EventInfo", Variant(info.get()));
    dialog->clipboard->log.clear();
    shown.clear();
    page = [&] {
      std::vector<std::string> got;
      for (const auto& store : dialog->clipboard->log) got.push_back((store.byRef ? "&" : "") + store.name);
      EXPECT_EQ(got, row.inputs);
      for (const Out& out : row.outputs) dialog->clipboard->values[out.name] = out.stored;
      dialog->SetReturnValue(Variant(true));
    };
    EXPECT_TRUE(com::Call(controller, "Create").ToBool());
    EXPECT_EQ(shown, (std::vector<std::string>{std::string(row.key) + " " + row.window}));
    for (const Out& out : row.outputs) EXPECT_EQ(com::Get(controller, out.property).ToDisplayString(), out.expected) << out.property;
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(Controllers, AnAnswerOtherThanTrueLeavesTheOutputsAtTheirStart) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.key);
    Variant controller = NewEventsDialog(row.key);
    for (const std::string& in : row.inputs)
      if (in == "&EventInfo") com::PutRef(controller, "EventInfo", Variant(com::MakeObject<cEvent>().get()));
    std::vector<std::string> before;
    for (const Out& out : row.outputs) before.push_back(com::Get(controller, out.property).ToDisplayString());
    page = [&] {
      for (const Out& out : row.outputs) dialog->clipboard->values[out.name] = out.stored;
      dialog->SetReturnValue(Variant(false));
    };
    com::Call(controller, "Create");
    std::vector<std::string> after;
    for (const Out& out : row.outputs) after.push_back(com::Get(controller, out.property).ToDisplayString());
    EXPECT_EQ(after, before);
  }
}

// A lookup dialog reads its answers straight from the dialog's values. Confirmed by a page that
// left no value (its inputs taken away) it reads empty texts and False; a "visible" that is no
// Boolean (an empty text too) fails the caller's Create with the conversion error. Cancelled, it
// keeps every text and the flag as the caller set them, whatever the page wrote. The id and the
// list the caller set are never read back: the same list object comes out, as the page left it.
TEST_F(Controllers, ALookupDialogReadsWhatThePageLeftAndFailsOnAVisibleThatIsNoBoolean) {
  const struct {
    const char* key;
    const char* list;
    LookupKind kind;
    std::vector<const char*> texts;
  } cases[] = {{"editeventcategory", "EventCategories", LookupKind::Category, {"Name", "Description"}},
               {"editeventlocation", "EventLocations", LookupKind::Location,
                {"Name", "Description", "ContactName", "Address", "Phone", "Fax", "Email", "Notes"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto list = com::MakeObject<LookupList>(c.kind);
    Variant controller = NewEventsDialog(c.key);
    const auto setByCaller = [&] {
      for (const char* text : c.texts) com::Put(controller, text, std::string("set ") + text);
      com::Put(controller, "Visible", true);
    };
    setByCaller();
    com::PutRef(controller, c.list, Variant(list.get()));
    com::Put(controller, "EditId", 8);
    const auto sameIdAndList = [&] {
      EXPECT_EQ(com::Get(controller, "EditId").ToInt32(), 8);
      EXPECT_EQ(com::Get(controller, c.list).RawDispatch(), static_cast<com::IDispatch*>(list.get()));
    };
    // Cancelled after the page wrote other answers: nothing is read.
    page = [&] {
      for (const char* text : c.texts) dialog->clipboard->values[com::ToLower(text)] = Variant("typed");
      dialog->clipboard->values["visible"] = Variant(false);
      dialog->SetReturnValue(Variant(false));
    };
    EXPECT_FALSE(com::Call(controller, "Create").ToBool());
    for (const char* text : c.texts) EXPECT_EQ(com::Get(controller, text).ToString(), std::string("set ") + text) << text;
    EXPECT_TRUE(com::Get(controller, "Visible").ToBool());
    sameIdAndList();
    // Confirmed by a page that left nothing at all.
    page = [&] {
      dialog->clipboard->values.clear();
      dialog->SetReturnValue(Variant(true));
    };
    EXPECT_TRUE(com::Call(controller, "Create").ToBool());
    for (const char* text : c.texts) EXPECT_EQ(com::Get(controller, text).ToString(), "") << text;
    EXPECT_FALSE(com::Get(controller, "Visible").ToBool());
    sameIdAndList();
    for (const Variant& notABoolean : {Variant("sometimes"), Variant("")}) {
      SCOPED_TRACE(notABoolean.ToDisplayString());
      page = [&] {
        dialog->clipboard->values["visible"] = notABoolean;
        dialog->SetReturnValue(Variant(true));
      };
      EXPECT_THROW(com::Call(controller, "Create"), com::ComError);
    }
  }
}

TEST_F(Controllers, TheFactoryTakesAnyCaseAndBlanksAroundAndRefusesAnythingElse) {
  const Variant a = NewEventsDialog("  ADDEVENT "), b = NewEventsDialog("addevent");
  ASSERT_TRUE(a.IsObject());
  EXPECT_NE(a.RawDispatch(), b.RawDispatch()) << "a new controller every time";
  EXPECT_TRUE(NewEventsDialog("add event").IsEmpty());
  EXPECT_EQ(Errors(), (std::vector<std::string>{"A valid dialog key must be provided."}));
  // The find dialog's constant, the mailing's groups loaded at creation, typed inputs converted.
  const Variant find = NewEventsDialog("findevent");
  EXPECT_EQ(com::Get(find, "DonationType").ToString(), "event");
  EXPECT_EQ(com::Get(NewEventsDialog("sendeventmailing"), "InvitationGroups").RawDispatch(), groups.get());
  const Variant del = NewEventsDialog("deleteevent");
  com::Put(del, "EventId", "42");
  EXPECT_EQ(com::Get(del, "EventId").vt(), com::VT_I4);
  EXPECT_THROW(com::Put(del, "EventId", "forty"), com::ComError);
  // The donation-type dialog's default choice is a text from the start and takes a number as text.
  const Variant choose = NewEventsDialog("choosedonationtype");
  EXPECT_EQ(com::Get(choose, "DefaultChoice").vt(), com::VT_BSTR);
  EXPECT_EQ(com::Get(choose, "DefaultChoice").ToString(), "");
  com::Put(choose, "DefaultChoice", 2);
  EXPECT_EQ(com::Get(choose, "DefaultChoice").vt(), com::VT_BSTR);
  EXPECT_EQ(com::Get(choose, "DefaultChoice").ToString(), "2");
}

// A lookup dialog takes the list of its own kind and refuses any other (another kind's list, or
// another object) with a type error, keeping the one it had.
TEST_F(Controllers, TheExpenseTaskAndActivityDialogsPlaceCreateAndLoadBeforeTheirRecord) {
  const struct {
    const char* key;
    const char* record;
  } cases[] = {{"editeventexpense", "EventExpense"}, {"editeventtask", "EventTask"}, {"editeventactivity", "EventActivity"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Variant controller = NewEventsDialog(c.key);
    testing_support::ExpectNumberedInOrder(controller.RawDispatch(), {"Title", "Heading", "Action", "Create", "Load", c.record});
  }
}

TEST_F(Controllers, TheReservationDialogsNumberCreateAndLoadAfterTheTextsButTheDeleteLast) {
  const struct {
    const char* key;
    std::vector<const char*> order;
  } cases[] = {
      {"editeventreservationactivity",
       {"Title", "Heading", "Action", "Create", "Load", "EventId", "ReservationId", "EventReservationActivities",
        "EventReservationActivity"}},
      {"choosedonationtype",
       {"Title", "Heading", "Description", "Create", "Load", "DefaultChoice", "DonorId", "DonationType", "EventId",
        "EventReservationId"}},
      {"selecteventreservation", {"Title", "Heading", "Description", "Create", "Load", "DonorId", "EventReservationId"}},
      {"editeventreservationpayments",
       {"Title", "Heading", "Action", "Create", "Load", "EventId", "EventReservation", "ReturnAction"}},
      {"deleteeventreservation",
       {"Title", "Heading", "Description", "EventId", "ReservationId", "DonorId", "Create", "Load"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    testing_support::ExpectNumberedInOrder(NewEventsDialog(c.key).RawDispatch(), c.order);
  }
}

// The participant dialogs answer their texts, then Create and Load, then their own members.
TEST_F(Controllers, TheParticipantDialogsNumberCreateAndLoadAfterTheTexts) {
  const std::vector<const char*> list = {"Title", "Heading", "Description", "Create", "Load", "EventId", "EventParticipants"};
  const struct {
    const char* key;
    std::vector<const char*> order;
  } cases[] = {
      {"addeventparticipants",
       {"Title", "Heading", "Description", "Create", "Load", "EventId", "SourceType", "SourceId", "EventParticipants"}},
      {"addeventparticipant", list},
      {"editeventparticipant", {"Title", "Heading", "Description", "Action", "Create", "Load", "EventParticipant"}},
      {"editeventparticipants", list},
      {"deleteeventparticipants", list},
      {"participantmessage", {"Title", "Heading", "Create", "Load", "EventId", "Message"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    testing_support::ExpectNumberedInOrder(NewEventsDialog(c.key).RawDispatch(), c.order);
  }
}

TEST_F(Controllers, ALookupDialogTakesOnlyItsOwnKindOfList) {
  struct Case {
    const char* key;
    const char* property;
    LookupKind kind, other;
  };
  const Case cases[] = {{"editeventcategory", "EventCategories", LookupKind::Category, LookupKind::Status},
                        {"editeventstatus", "EventStatuses", LookupKind::Status, LookupKind::Category},
                        {"editeventinvitationgroup", "EventInvitationGroups", LookupKind::InvitationGroup, LookupKind::Location},
                        {"editeventlocation", "EventLocations", LookupKind::Location, LookupKind::InvitationGroup}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Variant controller = NewEventsDialog(c.key);
    auto own = com::MakeObject<LookupList>(c.kind);
    com::PutRef(controller, c.property, Variant(own.get()));
    for (const Variant& wrong : {Variant(com::MakeObject<LookupList>(c.other).get()),
                                 Variant(com::MakeObject<testing_support::Fake>("List").get())}) {
      try {
        com::PutRef(controller, c.property, wrong);
        ADD_FAILURE() << "another object was taken";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 13);
      }
    }
    EXPECT_EQ(com::Get(controller, c.property).RawDispatch(), own.get());
  }
}

// What a dialog hands back is the caller's to read only: writing it fails as a member the object
// does not have (438) and leaves it as it was, while the inputs beside it take a write.
TEST_F(Controllers, TheAnswersOfADialogCannotBeWritten) {
  struct Case {
    const char* key;
    std::vector<const char*> fixed;
    const char* writable;
  };
  const Case cases[] = {
      {"copyevent", {"NewEventId"}, "Title"},
      {"findevent", {"EventId", "DonationType"}, "NextPage"},
      {"addeventparticipants", {"SourceType", "SourceId", "EventParticipants"}, "EventId"},
      {"sendeventmailing",
       {"InvitationGroups", "Choice", "ParticipantStatuses", "ReservationSponsorship", "ReservationNonSponsorship",
        "ActivityIds"},
       "EventId"},
      {"choosedonationtype", {"DonationType", "EventId", "EventReservationId"}, "DonorId"},
      {"selecteventreservation", {"EventReservationId"}, "DonorId"},
      {"editeventreservationpayments", {"ReturnAction"}, "EventId"},
      {"addeventactivityfield", {"FieldType", "Name", "FieldDescription", "DefaultValue"}, "Heading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Variant controller = NewEventsDialog(c.key);
    for (const char* name : c.fixed) {
      SCOPED_TRACE(name);
      const std::string before = com::Get(controller, name).ToDisplayString();
      try {
        com::Put(controller, name, 3);
        ADD_FAILURE() << "written";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 438);
      }
      EXPECT_EQ(com::Get(controller, name).ToDisplayString(), before);
    }
    com::Put(controller, c.writable, 3);
    EXPECT_EQ(com::Get(controller, c.writable).ToInt32(), 3);
  }
}

// The add and copy dialogs take an event record as their event and refuse any other object with
// a type error, keeping what they had.
// The add-field dialog takes the activity only to hand it to its page: reading it back fails as
// a member the object does not have (438), and the page still receives the activity itself.
TEST_F(Controllers, TheAddFieldDialogTakesTheActivityButGivesItBackToNoOne) {
  const Variant controller = NewEventsDialog("addeventactivityfield");
  auto activity = com::MakeObject<cEventActivity>();
  com::PutRef(controller, "EventActivity", Variant(activity.get()));
  try {
    com::Get(controller, "EventActivity");
    ADD_FAILURE() << "read back";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 438);
  }
  com::IDispatch* handed = nullptr;
  page = [&] {
    handed = dialog->clipboard->values["eventactivity"].RawDispatch();
    dialog->SetReturnValue(Variant(false));
  };
  com::Call(controller, "Create");
  EXPECT_EQ(handed, activity.get());
}

// The add and copy dialogs take an event record only, the booked-activity dialog the
// reservation's activity and list of activities only, the payments dialog a reservation only:
// another object (another record among them) is a type error and the one held stays.
TEST_F(Controllers, TheRecordDialogsTakeOnlyTheirOwnKindOfRecord) {
  const Variant event(com::MakeObject<cEvent>().get()), reservation(com::MakeObject<cEventReservation>().get()),
      booked(com::MakeObject<cEventReservationActivity>().get()),
      bookings(com::MakeObject<cEventReservationActivities>().get());
  const struct {
    const char* key;
    const char* property;
    Variant own, other;
  } cases[] = {{"addevent", "EventInfo", event, reservation},
               {"copyevent", "EventInfo", event, booked},
               {"editeventreservationactivity", "EventReservationActivity", booked, reservation},
               {"editeventreservationactivity", "EventReservationActivities", bookings, booked},
               {"editeventreservationpayments", "EventReservation", reservation, event}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.property);
    const Variant controller = NewEventsDialog(c.key);
    com::PutRef(controller, c.property, c.own);
    for (const Variant& wrong : {c.other, Variant(com::MakeObject<testing_support::Fake>("Record").get())}) {
      try {
        com::PutRef(controller, c.property, wrong);
        ADD_FAILURE() << "another object was taken";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 13);
      }
    }
    EXPECT_EQ(com::Get(controller, c.property).RawDispatch(), c.own.RawDispatch());
  }
  // The booked activity the page leaves is taken back only as such a record.
  const Variant edit = NewEventsDialog("editeventreservationactivity");
  page = [&] {
    dialog->clipboard->SetValueRef("eventreservationactivity", Variant(com::MakeObject<testing_support::Fake>("Other").get()));
    dialog->SetReturnValue(Variant(true));
  };
  EXPECT_THROW(com::Call(edit, "Create"), com::ComError);
}

TEST_F(Controllers, AMissingRequiredObjectIsReportedAndThePageOpensAllTheSame) {
  const Variant add = NewEventsDialog("addevent");
  com::Call(add, "Create");
  EXPECT_EQ(shown, (std::vector<std::string>{"addevent 468x550"}));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"The EventInfo parameter must be specified before creating the dialog"}));
  // A whole number is never missing: 0 goes to the page, and nothing is reported.
  page = [&] { EXPECT_EQ(dialog->Clip("eventid").ToInt32(), 0); };
  com::Call(NewEventsDialog("deleteevent"), "Create");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(Errors().size(), 1u);
}

// The copy's id is read as a whole number: a confirmed page that left none gives 0, not Empty.
TEST_F(Controllers, TheCopyDialogReadsTheNewIdAsAWholeNumber) {
  for (const auto& [left, expected] : {std::pair{Variant("12"), "12"}, {Variant(), "0"}}) {
    SCOPED_TRACE(expected);
    const Variant copy = NewEventsDialog("copyevent");
    com::PutRef(copy, "EventInfo", Variant(com::MakeObject<cEvent>().get()));
    page = [&] {
      if (!left.IsEmpty()) dialog->clipboard->values["event-copy-newid"] = left;
      dialog->SetReturnValue(Variant(true));
    };
    EXPECT_TRUE(com::Call(copy, "Create").ToBool());
    EXPECT_EQ(com::Get(copy, "NewEventId").ToDisplayString(), expected);
  }
}

TEST_F(Controllers, ChoosingAnEventRatherThanAReservationReadsTheEvent) {
  // Only "eventreservation" as written reads the reservation; any other text, the same word in
  // other letters among them, reads the event.
  const struct {
    const char* type;
    std::int32_t eventId, reservationId;
  } cases[] = {{"event", 4, 0}, {"EventReservation", 4, 0}, {"eventreservation", 0, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const Variant choose = NewEventsDialog("choosedonationtype");
    page = [&] {
      dialog->clipboard->values["event-donation-type"] = Variant(c.type);
      dialog->clipboard->values["eventid"] = Variant("4");
      dialog->clipboard->values["eventreservationid"] = Variant("9");
      dialog->SetReturnValue(Variant(true));
    };
    com::Call(choose, "Create");
    EXPECT_EQ(com::Get(choose, "DonationType").ToString(), c.type);
    EXPECT_EQ(com::Get(choose, "EventId").ToInt32(), c.eventId);
    EXPECT_EQ(com::Get(choose, "EventReservationId").ToInt32(), c.reservationId);
  }
}

// The find dialog as the first step of a wizard: a child page under a cookie completes; the find
// dialog reads the event whatever the answer and, with a next page and a True answer, moves the
// window on instead of closing it.
TEST_F(Controllers, TheFindDialogReadsTheChildsEventAndGoesOnToItsNextPage) {
  struct Case {
    const char* nextPage;
    bool answer;
    bool movesOn;
  };
  for (const Case c : {Case{"dialog-add-gift1.htm", true, true}, Case{"dialog-add-gift1.htm", false, false},
                       Case{"", true, false}}) {
    SCOPED_TRACE(std::string(c.nextPage) + (c.answer ? " True" : " False"));
    const Variant find = NewEventsDialog("findevent");
    com::Put(find, "NextPage", std::string(c.nextPage));
    dialog->wentTo.clear();
    bool kept = false;
    page = [&] {
      const Variant child = NewEventsDialog("choosedonationtype");
      com::Call(child, "Load", std::string("donationevent"));
      dialog->clipboard->values["eventid"] = Variant("5");
      dialog->SetReturnValue(Variant(c.answer));
      kept = !dialog->Close(Variant::Missing());
    };
    com::Call(find, "Create");
    EXPECT_EQ(com::Get(find, "EventId").ToDisplayString(), "5");
    EXPECT_EQ(kept, c.movesOn);
    if (c.movesOn) EXPECT_EQ(dialog->wentTo.back(), c.nextPage);
  }
}

TEST_F(Controllers, TheStateDialogChoosesItsPageAndGoesOnAfterATrueChild) {
  for (const auto& [unscreened, page_] : {std::pair{Variant(true), "screenprofileinline"}, {Variant(), "handleeventstate"},
                                          {Variant(false), "handleeventstate"}}) {
    auto state = com::MakeObject<HandleEventsStateDialog>();
    com::Put(Variant(state.get()), "Unscreened", unscreened);
    shown.clear();
    page = nullptr;
    com::Call(Variant(state.get()), "Create");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(page_) + " 468x550");
  }
  auto state = com::MakeObject<HandleEventsStateDialog>();
  dialog->nextPage = "after.htm";
  bool kept = false;
  page = [&] {
    const Variant child = NewEventsDialog("selecteventreservation");
    com::Call(child, "Load", std::string("state"));
    dialog->clipboard->values["preassignment"] = Variant("x");
    dialog->SetReturnValue(Variant(true));
    kept = !dialog->Close(Variant::Missing());
  };
  com::Call(Variant(state.get()), "Create");
  EXPECT_TRUE(kept) << "a True child moves the window on";
  EXPECT_EQ(dialog->wentTo.back(), "after.htm");
}

}  // namespace
}  // namespace events::workflow
