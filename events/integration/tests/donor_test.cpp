// The donor handler on a real database of this build's back end: the events section of a
// donor's page with hostile event and activity names (escaped in text and attributes), the
// invitation counts by status, a donor without events data; and the deletions: the warning only
// with events data and only for a soft delete, the list delete refusing a table name that is no
// plain identifier.
#include <gtest/gtest.h>

#include <map>

#include "com/convert.h"
#include "dated_events.h"
#include "integration/DonorHandler.h"
#include "procedures/common.h"
#include "procedures/money_text.h"

namespace events::testing {
namespace {

using com::Variant;
using namespace events::integration;

// The name holds all five characters that matter in HTML text and attributes: both angle brackets,
// the ampersand, the double and the single quote. The single quote also has to survive the SQL
// literal on its way into the table.
constexpr const char* kHostile = "<b>Gala & \"Ball\"</b>'";
constexpr const char* kHostileEscaped = "&lt;b&gt;Gala &amp; &quot;Ball&quot;&lt;/b&gt;&#39;";

// Joins the database of the base fixture to a faked Events services object. Reads go to real
// tables, while a donor's removal is only recorded, so a test can tell which donors a handler
// meant to remove without the rows changing.
class DonorSection : public DatedEvents {
 protected:
  void SetUp() override {
    DatedEvents::SetUp();
    auto manage = services->Child("EventsManage");
    manage->On("DeleteDonorFromEvents", [this](std::span<Variant> a) {
      removed.push_back(a[0].Deref().ToInt32());
      return Variant();
    });
    // Code that asks the host for the Events module's objects gets the fake services, and with
    // them the recording EventsManage.
    app->Child("Modules")->Child("Events")->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
  }
  // Turns a text into an SQL literal, so names with quotes are stored exactly as given.
  std::string Lit(const std::string& text) { return benivo::modCommon::ExactTextLiteral(text); }
  // Adds an event and returns its id as text, ready to be joined into later statements and
  // expected HTML. Reading MAX(Id) gives the new row because ids rise and nothing else inserts
  // events in between.
  std::string Event(const std::string& name) {
    Sql("INSERT INTO events_event_info (Name) VALUES (" + Lit(name) + ")");
    return Text("SELECT MAX(Id) FROM events_event_info");
  }
  // True() supplies the SQL text for a true value, while false is written as a plain 0.
  void Participate(const std::string& event, std::int32_t donor, int status, bool attended = false) {
    Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) VALUES (" + event + ", " +
        std::to_string(donor) + ", " + std::to_string(status) + ", " + (attended ? True() : "0") + ")");
  }
  // Calls the row builder directly, without the handler or a page. Both rights are granted by
  // default, so a test withdraws just the one it is about.
  EventsInfoRows Section(std::int32_t donor, bool canEdit = true, bool mayViewMoney = true) {
    return BuildEventsInfoRows(Variant(doc.get()), donor, SqlServer(), canEdit, mayViewMoney);
  }
  // Builds the event that the delete methods take. One shape serves both kinds: a single delete
  // uses the donor's id, a list delete uses the entity type and, in the user data, the name of the
  // table holding the ids. Confirmation messages are collected and not shown.
  Variant DeleteData(std::int32_t donor, int deleteType, const std::string& type = "", const std::string& user = "") {
    auto data = com::MakeObject<Fake>("DonorDeleteEventData");
    data->Set("EntityId", Variant(donor));
    data->Set("DeleteType", Variant(std::int32_t{deleteType}));
    data->Set("EntityType", Variant(type));
    data->Set("UserData", Variant(user));
    data->On("AddConfirmationMessage", [this](std::span<Variant> a) {
      messages.push_back(a[0].Deref().ToString());
      return Variant();
    });
    auto ev = com::MakeObject<Fake>("Event");
    ev->Set("Data", Variant(data.get()));
    return Variant(ev.get());
  }

  com::ComPtr<Fake> services = com::MakeObject<Fake>("Events");
  // Ids and messages pile up in the order of the calls, so a test with several cases has to clear
  // them between cases.
  std::vector<std::int32_t> removed;
  std::vector<std::string> messages;
};

TEST_F(DonorSection, HostileNamesAreEscapedInTextAndAttributes) {
  const std::int32_t donor = InsertDonor("Ann");
  const std::string gala = Event(kHostile);
  // The donor is marked as attended so that the event's name also reaches the attended row, not
  // just the reservations.
  Participate(gala, donor, 2, true);
  // The activity gets the same hostile name as the event, so one search covers both wherever they
  // are printed.
  Sql("INSERT INTO events_event_activities (FKEventId, Name) VALUES (" + gala + ", " + Lit(kHostile) + ")");
  const std::string activity = Text("SELECT MAX(Id) FROM events_event_activities");
  Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId) VALUES (" + gala + ", " + std::to_string(donor) + ")");
  const std::string reservation = Text("SELECT MAX(Id) FROM events_event_reservations");
  Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES (" +
      reservation + ", " + activity + ", 2, 12.5)");

  const EventsInfoRows rows = Section(donor);
  for (const std::string* html : {&rows.attended, &rows.reservations}) {
    EXPECT_EQ(html->find("<b>"), std::string::npos) << *html;
    // A raw double quote before Ball would end a title attribute early, so it is looked for
    // separately from the tag.
    EXPECT_EQ(html->find("\"Ball"), std::string::npos) << *html;
    EXPECT_NE(html->find(kHostileEscaped), std::string::npos) << *html;
  }
  EXPECT_NE(rows.attended.find("ViewEvent(" + gala + ",'events_participants');\">" + kHostileEscaped + "</a>"),
            std::string::npos);
  // The name is expected twice in a row: inside the title attribute and as visible text after the
  // quantity 2.
  EXPECT_NE(rows.reservations.find(std::string("title=\"") + kHostileEscaped + "\"><nobr>2 - " + kHostileEscaped),
            std::string::npos);
  // Currency counts in ten-thousandths: 2 seats at 12.5 make 25, which is 250000.
  EXPECT_NE(rows.reservations.find("<td>" + benivo::MoneyText(com::Currency{250000})), std::string::npos);
  EXPECT_NE(rows.reservations.find("EditEventReservation(" + gala + "," + reservation + ");"), std::string::npos);
  // The same data is built again without the right to edit, and the edit link must be gone.
  EXPECT_EQ(Section(donor, false).reservations.find("EditEventReservation"), std::string::npos);
}

// A user without the right to view donations gets no money figure of the donor's events: no
// total spent and no reservation's amount; the counts, names and edit links stay.
TEST_F(DonorSection, AUserWhoMayNotViewDonationsGetsNoMoneyFigure) {
  const std::int32_t donor = InsertDonor("Ann");
  const std::string gala = Event("Harbour Gala");
  Participate(gala, donor, 2, true);
  Sql("INSERT INTO events_event_activities (FKEventId, Name) VALUES (" + gala + ", 'Dinner')");
  Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId) VALUES (" + gala + ", " + std::to_string(donor) + ")");
  const std::string reservation = Text("SELECT MAX(Id) FROM events_event_reservations");
  Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES (" +
      reservation + ", " + Text("SELECT MAX(Id) FROM events_event_activities") + ", 3, 41.25)");
  // 3 at 41.25 make 123.75, which is 1237500 in ten-thousandths.
  const std::string amount = benivo::MoneyText(com::Currency{1237500});
  // Both rounds read the same rows and differ only in the right. The money checks are compared
  // with mayView and so flip between the rounds, while the last four must hold in both.
  for (const bool mayView : {true, false}) {
    SCOPED_TRACE(mayView ? "with the right" : "without it");
    const EventsInfoRows rows = Section(donor, true, mayView);
    // Without the right the total is an empty string, not a formatted zero, so it cannot be
    // mistaken for a donor who spent nothing.
    EXPECT_EQ(rows.totalSpent.empty(), !mayView) << rows.totalSpent;
    EXPECT_EQ(rows.reservations.find(amount) != std::string::npos, mayView) << rows.reservations;
    // This is wider than the exact amount above: without the right no dollar sign may be left
    // anywhere in the row.
    EXPECT_EQ(rows.reservations.find('$') != std::string::npos, mayView) << rows.reservations;
    EXPECT_NE(rows.reservations.find("3 - Dinner"), std::string::npos);
    EXPECT_NE(rows.reservations.find("EditEventReservation(" + gala + "," + reservation + ");"), std::string::npos);
    EXPECT_NE(rows.attended.find("Harbour Gala"), std::string::npos);
    EXPECT_NE(rows.invitations.find("<td width=100px>1</td>"), std::string::npos);
  }
}

// Every reserved activity is a row of its own, the newest reservation's first: a reservation of
// two activities gives two rows of the same event.
TEST_F(DonorSection, EachReservedActivityIsARowNewestReservationFirst) {
  const std::int32_t donor = InsertDonor("Ann");
  const std::string gala = Event("Gala");
  std::map<std::string, std::string> activity;
  for (const char* name : {"Seat", "Dinner", "Wine"}) {
    Sql("INSERT INTO events_event_activities (FKEventId, Name) VALUES (" + gala + ", " + Lit(name) + ")");
    activity[name] = Text("SELECT MAX(Id) FROM events_event_activities");
  }
  // Makes one reservation on the given date, which is passed as SQL text, and books one of each
  // named activity at 10. The reservation's id is read back before its activities are added,
  // because they refer to it.
  const auto reserve = [&](const std::string& date, std::initializer_list<const char*> names) {
    Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate) VALUES (" + gala + ", " +
        std::to_string(donor) + ", " + date + ")");
    const std::string reservation = Text("SELECT MAX(Id) FROM events_event_reservations");
    for (const char* name : names)
      Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES (" +
          reservation + ", " + activity[name] + ", 1, 10)");
  };
  // The older reservation is inserted first, so a section that simply kept the order of insertion
  // would show Seat on top and fail.
  reserve(Date(2008, 1, 1), {"Seat"});
  reserve(Date(2009, 3, 5), {"Dinner", "Wine"});
  const std::string html = Section(donor).reservations;
  // Counts the places where the text occurs. The search goes on one character after each hit, so
  // it ends when find reports npos.
  const auto count = [&](const std::string& text) {
    int n = 0;
    for (std::size_t at = html.find(text); at != std::string::npos; at = html.find(text, at + 1)) ++n;
    return n;
  };
  // One activity in the first reservation and two in the second give 1 + 2 = 3 rows, each linking
  // to the same event.
  EXPECT_EQ(count("ViewEvent(" + gala + ",'events_reservations', " + std::to_string(donor) + ");"), 3) << html;
  // With position 0, rfind can match only at the very start, so this checks what the text begins
  // with.
  EXPECT_EQ(html.rfind("<table cellpadding=0 cellspacing=0 width=100% style='color:#777'><tr><td", 0), 0u) << html;
  // Three rows have two joins between them: the first row has no padding, the later ones do.
  EXPECT_EQ(count("</tr><tr style='padding-top:3px'><td"), 2) << html;
  EXPECT_TRUE(html.ends_with("</td></tr></table>")) << html;
  // Both activities of the newer reservation must come before Seat. Their order among themselves
  // is left open, as they share one date.
  EXPECT_LT(html.find("1 - Dinner"), html.find("1 - Seat"));
  EXPECT_LT(html.find("1 - Wine"), html.find("1 - Seat"));
}

TEST_F(DonorSection, InvitationsCountStatusesOneToThreeOnly) {
  const std::int32_t donor = InsertDonor("Ann"), other = InsertDonor("Bob");
  // Each status gets an event of its own. Only 1, 2 and 3 are counted, so five participations give
  // a total of 3, and the rows with 4 and 0 leave no trace.
  for (int status : {1, 2, 3, 4, 0}) Participate(Event("E" + std::to_string(status)), donor, status);
  // Another donor's participation checks the filter by donor: if it were counted too, the total
  // would be 4.
  Participate(Event("Other"), other, 2);
  const std::string html = Section(donor).invitations;
  EXPECT_NE(html.find("<tr><td width=100px>3</td><td width=100px style='color:#999999'>Accepted:</td>"
                      "<td width=100px>1</td><td width=100px style='color:#999999'>Declined:</td><td width=100px>1</td>"),
            std::string::npos)
      << html;
}

TEST_F(DonorSection, ADonorWithoutEventsDataGetsZerosAndTheEmptyTexts) {
  const EventsInfoRows rows = Section(InsertDonor("Ann"));
  // The zero goes through the same MoneyText as the section's own figures, so the expected text
  // follows that format.
  const std::string zero = "<td width=100px>" + benivo::MoneyText(com::Currency{}) + "</td>";
  EXPECT_NE(rows.totalSpent.find(zero + "<td width=100px style='color:#999999'>Reservations Paid:</td>" + zero),
            std::string::npos)
      << rows.totalSpent;
  EXPECT_NE(rows.invitations.find("<td width=100px>0</td>"), std::string::npos);
  // The whole string is compared: the table stays and holds a single row with the empty text, so
  // the page never gets a bare table.
  EXPECT_EQ(rows.attended,
            "<table cellpadding=0 cellspacing=0 width=100% style='color:#777'><tr><td>No events attended</td></tr></table>");
  EXPECT_EQ(rows.reservations,
            "<table cellpadding=0 cellspacing=0 width=100% style='color:#777'><tr><td>No reservations</td></tr></table>");
}

TEST_F(DonorSection, ASoftDeleteWarnsOnlyWithEventsDataAndRemovesTheDonor) {
  // The second argument is the donor's id. Donor 7 has one participation and every other donor
  // none, while the reservations below are zero for all, so the participations alone decide about
  // the warning.
  services->Child("EventsManage")->On("GetEventParticipants", [](std::span<Variant> a) {
    auto list = com::MakeObject<Fake>("List");
    list->Set("Count", Variant(std::int32_t{a[1].Deref().ToInt32() == 7 ? 1 : 0}));
    return Variant(list.get());
  });
  services->Child("EventsManage")->On("GetEventReservations", [](std::span<Variant>) {
    auto list = com::MakeObject<Fake>("List");
    list->Set("Count", Variant(std::int32_t{0}));
    return Variant(list.get());
  });
  DonorHandler h;
  struct Case {
    std::int32_t donor;
    int deleteType;
    bool warned, removedHere;
  } cases[] = {{7, 0, true, true}, {8, 0, false, true}, {7, 1, false, false}, {7, 2, false, false}};
  for (const Case& c : cases) {
    messages.clear();
    removed.clear();
    // The confirmation and the deletion are separate calls, as the host makes them, and each gets
    // an event of its own.
    h.DeleteDonorValidationConfirmation(DeleteData(c.donor, c.deleteType));
    h.DeleteDonor(DeleteData(c.donor, c.deleteType));
    EXPECT_EQ(messages.size(), c.warned ? 1u : 0u) << c.donor << "/" << c.deleteType;
    EXPECT_EQ(removed.size(), c.removedHere ? 1u : 0u) << c.donor << "/" << c.deleteType;
  }
}

TEST_F(DonorSection, AListDeleteTakesOnlyAPlainTableName) {
  Sql("CREATE TABLE tmp_list_ids (Id INTEGER)");
  Sql("INSERT INTO tmp_list_ids (Id) VALUES (5)");
  Sql("INSERT INTO tmp_list_ids (Id) VALUES (6)");
  DonorHandler h;
  // The name becomes part of a statement, where an identifier cannot be passed as a parameter. The
  // texts try a second statement, a UNION that would bring in donor 9, brackets, a leading digit
  // and no name at all.
  for (const char* hostile : {"tmp_list_ids; DELETE FROM donor_donors", "tmp_list_ids WHERE 1=0 UNION SELECT 9",
                              "[tmp_list_ids]", "1tmp", ""}) {
    h.DeleteDonorList(DeleteData(0, 0, "donors", hostile));
    EXPECT_TRUE(removed.empty()) << hostile;
    // Asking the check itself shows that the name is what was turned down, and not something else
    // in the event.
    EXPECT_FALSE(IsPlainIdentifier(hostile)) << hostile;
  }
  // The entity type is matched without regard to case, and a list delete of type 1 does remove the
  // donors, unlike the single delete with that type.
  h.DeleteDonorList(DeleteData(0, 1, "Donors", "tmp_list_ids"));
  EXPECT_EQ(removed, (std::vector<std::int32_t>{5, 6}));
  removed.clear();
  // The table and the delete type would be acceptable here, so only the entity type "gifts" keeps
  // both calls from acting.
  h.DeleteDonorList(DeleteData(0, 0, "gifts", "tmp_list_ids"));
  h.DeleteDonorListConfirmation(DeleteData(0, 0, "gifts"));
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(messages.empty());
  // No table name is given, yet the message comes: the list's confirmation depends on the entity
  // type and does not look up the donors' events.
  h.DeleteDonorListConfirmation(DeleteData(0, 2, "DONORS"));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "All events participation and reservation information for these donors will no longer be available."}));
}

TEST_F(DonorSection, TheDetailTabGetsTheSectionAndOtherTabsNothing) {
  const std::int32_t donor = InsertDonor("Ann");
  auto page = app->Child("Modules")->Child("Benivo")->Child("Donors")->Child("DetailsPage");
  // The tab's event carries only the key of the tab, so the handler takes the donor's id from the
  // page.
  page->Child("Donor")->Set("Id", Variant(donor));
  auto section = com::MakeObject<Fake>("Section");
  // The tab lookups and the added sections go into one list, so their order is checked as well.
  std::vector<std::string> rowNames, added;
  section->Child("Rows")->On("Add", [&](std::span<Variant> a) {
    rowNames.push_back(com::Get(a[0].Deref(), "Name").ToString());
    return Variant();
  });
  // The same section is handed out at each call, which lets the test inspect it afterwards; each
  // row is a new object.
  page->On("GetNewSection", [&](std::span<Variant>) { return Variant(section.get()); });
  page->On("GetNewSectionRow", [](std::span<Variant>) { return Variant(com::MakeObject<Fake>("Row").get()); });
  auto tab = com::MakeObject<Fake>("Tab");
  tab->Child("Sections")->On("Add", [&](std::span<Variant> a) {
    added.push_back(com::Get(a[0].Deref(), "Title").ToString() + "/" + a[1].Deref().ToString());
    return Variant();
  });
  page->Child("Tabs")->On("Item", [&](std::span<Variant> a) {
    added.push_back("tab " + a[0].Deref().ToString());
    return Variant(tab.get());
  });
  DonorHandler h;
  // "Detail" differs from the real tab key in case only, so the tab is matched exactly, unlike the
  // entity type of a list delete.
  for (const char* other : {"relationship", "summary", "Detail"}) {
    auto ev = com::MakeObject<Fake>("Event");
    ev->Set("Key", Variant("donor-detailspage-tabinit"));
    ev->Set("Data", Variant(other));
    Variant ref(ev.get());
    h.EventHandler(ref);
  }
  EXPECT_TRUE(added.empty());
  auto ev = com::MakeObject<Fake>("Event");
  ev->Set("Key", Variant("donor-detailspage-tabinit"));
  ev->Set("Data", Variant("detail"));
  Variant ref(ev.get());
  h.EventHandler(ref);
  EXPECT_EQ(added, (std::vector<std::string>{"tab detail", "Events Info/EventsInfo"}));
  EXPECT_EQ(section->Stored("Key").ToString(), "EventsInfo");
  EXPECT_EQ(rowNames, (std::vector<std::string>{"Total Spent", "Invitations", "Attended", "Reservations"}));
  // Without the right to view donations the section has no row of what the donor spent.
  refused.insert("donations/view");
  rowNames.clear();
  h.EventHandler(ref);
  EXPECT_EQ(rowNames, (std::vector<std::string>{"Invitations", "Attended", "Reservations"}));
  // A query that fails ends the section, and the rows made before it stay on the page.
  refused.clear();
  rowNames.clear();
  // The reservations row is the last to be built and needs the activities' names, so dropping the
  // column makes just that query fail after three rows are on the page.
  Sql("ALTER TABLE events_event_activities DROP COLUMN Name");
  EXPECT_THROW(h.EventHandler(ref), com::ComError);
  EXPECT_EQ(rowNames, (std::vector<std::string>{"Total Spent", "Invitations", "Attended"}));
}

}  // namespace
}  // namespace events::testing
