// Time tracking over a canned processor: durations read and written, the billable status by
// version, the guard that makes a saved record Dirty, the reference setters, the add and
// modify bodies, and the collection's keys, commit and query texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_processor.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Entities.h"
#include "tandrel/qcList.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
// Yields 0 when the call raises nothing and otherwise the error number as unsigned, so an
// expectation can be a plain literal such as 13u or 0x800407DEu. It catches com::ComError alone;
// an exception of another type passes through to the test.
constexpr auto ErrorOf = testing::RaisedNumber;

// The kind is the whole element name, "CustomerRet" for instance, unlike the kind AcceptedName
// takes, which gets its Ret appended there. The name fills both Name and FullName, and none of the
// text is escaped, so it must already be valid XML.
std::string Ret(const char* kind, const std::string& id, const std::string& name) {
  return std::string("<") + kind + "><ListID>" + id + "</ListID><EditSequence>1</EditSequence><Name>" + name +
         "</Name><FullName>" + name + "</FullName><IsActive>true</IsActive></" + kind + ">";
}
// A status other than 0 gets severity "Error", and that includes the 1 that the query tests send
// with "No match". The id has to be the number of the request being answered, and the message goes
// into the attribute unescaped.
std::string Response(const std::string& rs, const std::string& id, int status, const std::string& body,
                     const std::string& message = "Status OK") {
  return "<" + rs + " requestID=\"" + id + "\" statusCode=\"" + std::to_string(status) + "\" statusSeverity=\"" +
         (status ? "Error" : "Info") + "\" statusMessage=\"" + message + "\">" + body + "</" + rs + ">";
}
// The EditSequence is derived from the id, so T1 carries T1-1 and a modify body can be checked for
// both. Extra elements land after Rate, at the end of the record. The leading zeros of 0042 and
// the seconds in the duration are there for tests that check how both are written back.
std::string TimeRet(const std::string& id, const std::string& extra = {}) {
  return "<TimeTrackingRet><TxnID>" + id + "</TxnID><EditSequence>" + id +
         "-1</EditSequence><TxnNumber>0042</TxnNumber><TxnDate>2026-03-01</TxnDate><EntityRef><ListID>E1</ListID>"
         "<FullName>Staff</FullName></EntityRef><Duration>PT1H30M0S</Duration><Rate>25.50</Rate>" +
         extra + "</TimeTrackingRet>";
}

// Gives each test a session whose requests go to a canned processor, plus a company whose entity,
// wage item, item and customer lists are already loaded. The reference setters look names up in
// those lists, so the names a test can resolve are the ones SetUp loads: Staff, Donor A, Hourly,
// Care and Paper. The session lives in shared library state, which is reset on both sides of a
// test.
class TimeTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset must come before the session is opened, since it would otherwise wipe the
    // processor and company just installed.
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
    records = dynamic_cast<TimeTrackings*>(company->Collection("TimeTrackings").get());
    ASSERT_TRUE(records);
    // The two replies stand in the order of the two GetAll calls that follow; swapping either pair
    // would hand a list the other's records.
    processor->replies = {
        Reply(Response("EntityQueryRs", "1", 0, Ret("CustomerRet", "C1", "Donor A") + Ret("EmployeeRet", "E1", "Staff"))),
        Reply(Response("PayrollItemWageQueryRs", "1", 0, Ret("PayrollItemWageRet", "W1", "Hourly"))),
    };
    ASSERT_EQ(dynamic_cast<qcList*>(company->Collection("Entities").get())->GetAll(), 2);
    ASSERT_EQ(dynamic_cast<qcList*>(company->Collection("PayrollItemWages").get())->GetAll(), 1);
    // The item list answers for the service item, the customer list for the customer.
    processor->replies = {Reply(Response("ItemQueryRs", "1", 0,
                                         "<ItemServiceRet><ListID>S1</ListID><Name>Care</Name><FullName>Care</FullName>"
                                         "</ItemServiceRet><ItemNonInventoryRet><ListID>N1</ListID><Name>Paper</Name>"
                                         "<FullName>Paper</FullName></ItemNonInventoryRet>"))};
    // Both records count as items here, though only Care is a service item. Paper is loaded so
    // that a test can name an item that exists but has the wrong type.
    ASSERT_EQ(dynamic_cast<qcList*>(company->Collection("Items").get())->GetAll(), 2);
    auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    processor->replies = {Reply(Response("CustomerQueryRs", "1", 0, Ret("CustomerRet", "C1", "Donor A")))};
    ASSERT_EQ(customers->GetAll(), 1);
    // Forgets the loading requests, so what a test finds in the sent list comes from its own
    // calls.
    processor->sent.clear();
  }
  void TearDown() override { ResetLibraryState(); }

  // Builds a record as a reply would, outside the company's list. Such a record starts out Clean,
  // which is what lets the tests watch a setter turn it Dirty.
  static com::ComPtr<TimeTracking> Read(const std::string& ret) {
    xml::Document doc;
    doc.LoadXml(ret);
    auto t = com::MakeObject<TimeTracking>();
    t->FromDom(*doc.documentElement());
    return t;
  }
  static std::string Body(TimeTracking& t, bool modify) {
    xmlBldr b;
    modify ? t.XMLModify(b) : t.XMLInsert(b);
    return b.GetXML().ToString();
  }
  // Adds to the company's list, so each call also takes the next position there. The date is a
  // named local because Add takes it by reference and can write to it; day 46082 is 2026-03-01.
  com::ComPtr<TimeTracking> NewRecord(std::int16_t hours = 1, std::int16_t minutes = 0) {
    com::Date d{46082};
    return records->Add(hours, minutes, "Staff", d);
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
  TimeTrackings* records = nullptr;
};

// Checks how a duration text is split into hours and minutes, what a refused text leaves behind,
// and how the pair is written back. Hours and minutes are kept as given: 75 minutes stay PT0H75M
// instead of becoming 1 hour 15, and PT1.5H rounds to 2 whole hours with no minutes carried over.
TEST_F(TimeTrackingTest, DurationsAreReadWithOrWithoutSecondsAndWrittenWithout) {
  struct Case {
    std::string text;
    std::int16_t hours, minutes;
    std::string written;
  };
  // A refused text leaves what it had not reached: the record read holds 1 hour 30 minutes.
  const std::vector<Case> cases = {
      {"PT3H15M", 3, 15, "PT3H15M"}, {"PT1H30M0S", 1, 30, "PT1H30M"}, {"PT45M", 0, 45, "PT0H45M"},
      {"PT2H", 2, 0, "PT2H0M"},      {"PT0H75M", 0, 75, "PT0H75M"},   {"PT1.5H", 2, 0, "PT2H0M"},
      {"PT8H0M0S", 8, 0, "PT8H0M"},
  };
  for (const auto& c : cases) {
    // Starting from 1 hour 30 minutes shows that a part missing from the text is set to 0 and not
    // kept: PT45M must clear the 1 hour, and PT2H the 30 minutes.
    auto t = Read(TimeRet("T1"));
    t->SetDuration(c.text);
    EXPECT_EQ(t->Hours(), c.hours) << c.text;
    EXPECT_EQ(t->Minutes(), c.minutes) << c.text;
    EXPECT_EQ(t->Duration(), c.written) << c.text;
    EXPECT_EQ(t->ObjectState(), qoObjectStateClean) << c.text;  // the duration text is not guarded
  }
  struct Refused {
    std::string text;
    std::uint32_t error;
    std::string kept;
  };
  // Hours are stored before the minutes are converted, so PT2HxM fails with 13 yet leaves 2 hours
  // beside the old 30 minutes, while PTxH changes nothing. 40000 raises 6 because it exceeds
  // 32767, the largest 16-bit value. The markers are case-sensitive: pt2h is refused just like 90,
  // which has none.
  const std::vector<Refused> refused = {
      {"pt2h", 9u, "PT1H30M"},   {"90", 9u, "PT1H30M"},      {"PTxH", 13u, "PT1H30M"},
      {"PT2HxM", 13u, "PT2H30M"}, {"PT40000H", 6u, "PT1H30M"}, {"PT2H40000M", 6u, "PT2H30M"},
  };
  for (const auto& c : refused) {
    auto t = Read(TimeRet("T1"));
    EXPECT_EQ(ErrorOf([&] { t->SetDuration(c.text); }), c.error) << c.text;
    EXPECT_EQ(t->Duration(), c.kept) << c.text;
  }
  auto read = Read(TimeRet("T1"));
  EXPECT_EQ(read->Duration(), "PT1H30M");
  // Currency counts ten-thousandths, so 25.50 is held as 255000.
  EXPECT_EQ(read->Rate(), com::Currency{255000});
}

// From version 6.0 on, one BillableStatus element carries both flags; in the 5.0 session an
// IsBillable element is written instead. The billed flag counts only on a billable record, so
// billed without billable still gives NotBillable.
TEST_F(TimeTrackingTest, TheBillableStatusIsWrittenByVersion) {
  struct Case {
    std::int64_t version;
    bool billable, billed;
    std::string element;
  };
  const std::vector<Case> cases = {
      {60000, true, false, "<BillableStatus>Billable</BillableStatus>"},
      {60000, true, true, "<BillableStatus>HasBeenBilled</BillableStatus>"},
      {60000, false, true, "<BillableStatus>NotBillable</BillableStatus>"},
      {60000, false, false, "<BillableStatus>NotBillable</BillableStatus>"},
      {50000, true, false, "<IsBillable>true</IsBillable>"},
      {50000, false, false, "<IsBillable>false</IsBillable>"},
  };
  for (const auto& c : cases) {
    auto t = NewRecord();
    t->SetIsBillable(c.billable);
    t->SetIsBilled(c.billed);
    // The version drops only after both flags are set, because SetIsBilled raises an error in a
    // session below 6.0.
    State().session.versionNumber = c.version;
    const std::string body = Body(*t, false);
    // Searching for the empty Notes together with the status also pins the order: the status must
    // follow Notes directly.
    EXPECT_NE(body.find("<Notes></Notes>" + c.element), std::string::npos) << body;
    // Without this the next round's SetIsBilled would run at 5.0 and raise.
    State().session.versionNumber = 60000;
  }
  // Read back: the three texts set both flags, another text leaves them.
  auto t = Read(TimeRet("T1", "<BillableStatus>HasBeenBilled</BillableStatus>"));
  EXPECT_TRUE(t->IsBillable() && t->IsBilled());
  // Both status elements sit in one record and are read in turn, so an unknown second text that
  // reset the flags would show here.
  t = Read(TimeRet("T1", "<BillableStatus>HasBeenBilled</BillableStatus><BillableStatus>Later</BillableStatus>"));
  EXPECT_TRUE(t->IsBillable() && t->IsBilled());
}

// Follows a saved record from Clean to Dirty and then compares its whole modify body. The failed
// setters come first, while the record is still Clean, because once Dirty it could no longer show
// that they left the state alone.
TEST_F(TimeTrackingTest, AChangeToASavedRecordMakesItDirtyAndItGoesBackWhole) {
  auto t = Read(TimeRet("T1"));
  // Below 6.0 the billed flag is refused after the guard: the record turns Dirty, the flag stays.
  State().session.versionNumber = 50000;
  auto refused = Read(TimeRet("T1"));
  EXPECT_EQ(ErrorOf([&] { refused->SetIsBilled(true); }), 0x800403EDu);
  EXPECT_FALSE(refused->IsBilled());
  EXPECT_EQ(refused->ObjectState(), qoObjectStateDirty);
  State().session.versionNumber = 60000;
  // A name nothing answers to changes nothing, a payroll wage item's raises; neither dirties.
  t->SetCustomer("Nobody");
  EXPECT_EQ(t->Customer(), "");
  EXPECT_EQ(ErrorOf([&] { t->SetPayrollItemWage("Salaried"); }), 0x800407DEu);
  EXPECT_EQ(ErrorOf([&] { t->SetCustomer("Staff"); }), 0u);  // Staff is no customer: not found there
  // Paper is found in the item list but is a non-inventory item, so the setter raises 13 instead
  // of quietly leaving the reference empty as an unknown customer does.
  EXPECT_EQ(ErrorOf([&] { t->SetItemService("Paper"); }), 13u);  // an item, but no service
  EXPECT_EQ(t->ItemService(), "");
  EXPECT_EQ(t->ObjectState(), qoObjectStateClean);

  t->SetNotes("Front desk");
  EXPECT_EQ(t->ObjectState(), qoObjectStateDirty);
  t->SetCustomer("Donor A");
  t->SetItemService("Care");
  t->SetPayrollItemWage("Hourly");
  t->SetEntity("Staff");  // the reply's ListID goes with the old name
  // Comparing the complete text fixes the order of the elements and shows what is left out: the
  // class was never set and gets no element, and the rate read from the reply does not go back.
  EXPECT_EQ(Body(*t, true),
            "<TxnID>T1</TxnID><EditSequence>T1-1</EditSequence><TxnDate>2026-03-01</TxnDate>"
            "<EntityRef><FullName>Staff</FullName></EntityRef><CustomerRef><FullName>Donor A</FullName></CustomerRef>"
            "<ItemServiceRef><FullName>Care</FullName></ItemServiceRef><Duration>PT1H30M</Duration><PayrollItemWageRef><FullName>Hourly</FullName></PayrollItemWageRef>"
            "<Notes>Front desk</Notes><BillableStatus>NotBillable</BillableStatus>");
  // An empty name clears the reference. It is not looked up, or it would raise as Salaried did.
  t->SetPayrollItemWage("");
  EXPECT_EQ(t->PayrollItemWage(), "");

  // The answer form writes both flags and the number as a number, never the rate.
  t->SetUserData(com::Variant(7));
  xmlBldr b;
  t->XMLQueryRs(b);
  const std::string ret = b.GetXML().ToString();
  EXPECT_NE(ret.find("<TxnNumber>42</TxnNumber>"), std::string::npos) << ret;
  EXPECT_NE(ret.find("<IsBillable>false</IsBillable><IsBilled>false</IsBilled><UserData>7</UserData>"), std::string::npos);
  EXPECT_EQ(ret.find("Rate"), std::string::npos);
  EXPECT_EQ(Body(*t, false).find("Rate"), std::string::npos);

  // A record no reply filled has no number to write.
  xmlBldr fresh;
  com::MakeObject<TimeTracking>()->XMLQueryRs(fresh);
  EXPECT_NE(fresh.GetXML().ToString().find("<TxnNumber></TxnNumber>"), std::string::npos) << fresh.GetXML().ToString();
}

// A record made without a date is dated the moment it was made; its forms write that day.
TEST_F(TimeTrackingTest, ANewRecordIsDatedTheMomentItIsMade) {
  const double before = com::Now();
  auto t = com::MakeObject<TimeTracking>();
  const double after = com::Now();
  EXPECT_GE(t->TxnDate().days, before);
  EXPECT_LE(t->TxnDate().days, after);
  // Finding the text at position 0 means the add body opens with the date, with no TxnID or
  // EditSequence before it.
  EXPECT_EQ(Body(*t, false).rfind("<TxnDate>" + DateToXml(com::Date{after}) + "</TxnDate>", 0), 0u);
}

// A record without an entity fails its check with one known number. Setting a name from the loaded
// entity list makes the next check pass, and that check also drops the earlier error, so the count
// returns to 0.
TEST_F(TimeTrackingTest, ARecordNeedsAnEntityThePackageKnows) {
  auto t = com::MakeObject<TimeTracking>();
  EXPECT_FALSE(t->Validate());
  EXPECT_EQ(static_cast<std::uint32_t>(t->Errors()->Item(com::Variant(1))->Number()), 0x800407DAu);
  t->SetEntity("Staff");
  EXPECT_TRUE(t->Validate());
  EXPECT_EQ(t->Errors()->Count(), 0);
}

// An add with nothing given is dated now and hands that date back; a payroll wage item the
// package does not know stops the add, a customer it does not know is left out.
TEST_F(TimeTrackingTest, AnAddFillsTheRecordThroughItsSettersOrAddsNothing) {
  // A zero date counts as not given. Add replaces it through the reference, which is why the
  // caller's variable is compared afterwards.
  com::Date none{};
  const double before = com::Now();
  auto blank = records->Add(0, 0, "", none);
  EXPECT_GE(none.days, before);
  EXPECT_EQ(blank->TxnDate().days, none.days);
  EXPECT_EQ(blank->Duration(), "PT0H0M");
  // Joining the five names lets a single comparison prove that all are empty. Add accepts such a
  // record even though Validate would refuse it for its missing entity.
  EXPECT_EQ(blank->Entity() + blank->Customer() + blank->ItemService() + blank->Class() + blank->PayrollItemWage(), "");
  EXPECT_EQ(blank->Notes(), "");
  EXPECT_FALSE(blank->IsBillable());
  EXPECT_EQ(blank->ObjectState(), qoObjectStateNew);

  com::Date day{46082};
  EXPECT_EQ(ErrorOf([&] { records->Add(1, 0, "Staff", day, "", "", {}, "", "Salaried"); }), 0x800407DEu);
  // Only the blank record is there: the unknown wage item raised before the new record joined the
  // list.
  EXPECT_EQ(records->Count(), 1);
  auto unknown = records->Add(1, 0, "Staff", day, "Nobody");
  EXPECT_EQ(unknown->Customer(), "");
  EXPECT_EQ(unknown->Entity(), "Staff");
  EXPECT_EQ(records->Count(), 2);
}

// One record that fails its check is named by its position ("0" when the list does not hold
// it); nothing is sent.
TEST_F(TimeTrackingTest, AMemberThatFailsItsCheckIsNamedByItsPosition) {
  NewRecord();
  auto second = NewRecord();
  // Clears the name on the reference itself, without going through SetEntity, to get a list member
  // that fails its check.
  second->EntityRef().SetFullName("");
  auto stranger = com::MakeObject<TimeTracking>();
  State().session.errorMode = false;
  const auto sent = processor->sent.size();
  for (const auto& [member, field] : {std::pair{second, "2"}, std::pair{stranger, "0"}}) {
    EXPECT_EQ(records->Commit(member), 1) << field;
    EXPECT_EQ(static_cast<std::uint32_t>(records->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u) << field;
    // Reading error 1 on both rounds also shows that each Commit starts with an empty error list;
    // a leftover "2" would fail the second round.
    EXPECT_EQ(records->Errors()->Item(com::Variant(1))->Field(), field);
  }
  EXPECT_EQ(processor->sent.size(), sent);
}

// Takes a list of four through one commit: a loaded record left alone, a loaded one changed, a new
// one, and a new one without an entity name. Request ids are list positions, so the changed record
// goes out as 2 and the new one as 3, while 1 has nothing to send and 4 fails its check.
TEST_F(TimeTrackingTest, CommitsNumberRecordsByPositionAndSendsChangedOnesAsModifies) {
  processor->replies = {Reply(Response("TimeTrackingQueryRs", "1", 0, TimeRet("T1") + TimeRet("T2")))};
  ASSERT_EQ(records->GetAll(10), 2);
  EXPECT_TRUE(records->Item(com::Variant(1)));
  EXPECT_FALSE(records->ItemExists(com::Variant("1")));  // loaded records have no key
  records->Item(com::Variant(2))->SetNotes("changed");
  auto added = NewRecord(2, 5);
  EXPECT_EQ(added->Duration(), "PT2H5M");
  auto nameless = NewRecord();
  nameless->EntityRef().SetFullName("");

  State().session.errorMode = false;
  // One message answers both requests, matched by id: the modify is accepted and the add refused
  // with status 3000.
  processor->replies = {Reply(Response("TimeTrackingModRs", "2", 0, TimeRet("T2")) +
                              Response("TimeTrackingAddRs", "3", 3000, "", "Invalid date. QuickBooks error message: closed"))};
  // The two failures are the refused add at position 3 and the record at position 4 that failed
  // its check.
  EXPECT_EQ(records->Commit(), 2);
  const std::string& sent = processor->sent.back();
  EXPECT_NE(sent.find("<TimeTrackingModRq requestID = \"2\"><TimeTrackingMod><TxnID>T2</TxnID>"), std::string::npos);
  EXPECT_NE(sent.find("<TimeTrackingAddRq requestID = \"3\">"), std::string::npos);
  EXPECT_EQ(sent.find("requestID = \"1\""), std::string::npos);
  // Commit gives every record its position as key, including the two that were not sent. Before
  // it, the loaded records could not be found by key.
  for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(records->Item(com::Variant(i))->CollectionKey(), std::to_string(i));
  // The check's error is listed first although its record comes last, so it is recorded ahead of
  // the refusal in the reply.
  EXPECT_EQ(records->Errors()->Item(com::Variant(1))->Field(), "4");  // the record without a name
  EXPECT_EQ(records->Item(com::Variant(2))->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(added->Errors()->Item(com::Variant(1))->Description(), "Invalid date. QuickBooks error message: closed");
  // The next check judges the record afresh: its entity resolves, so it passes.
  EXPECT_TRUE(added->Validate());
  EXPECT_EQ(added->Errors()->Count(), 0);

  auto stranger = com::MakeObject<TimeTracking>();
  stranger->SetEntity("Staff");
  // This record would pass its check but is not in the list, so the error names the record type in
  // place of a position.
  EXPECT_EQ(records->Commit(stranger), 1);
  EXPECT_EQ(records->Errors()->Item(com::Variant(1))->Field(), "TimeTracking");

  // A list made on its own, not obtained from the company, refuses both Commit and Add. The error
  // already in it survives, so Commit must raise before it clears the list's errors.
  auto own = com::MakeObject<TimeTrackings>();
  own->Errors()->Add(1, "kept", "kept");
  EXPECT_EQ(ErrorOf([&] { own->Commit(); }), 0x800403FDu);
  EXPECT_EQ(own->Errors()->Count(), 1);
  com::Date none{};
  EXPECT_EQ(ErrorOf([&] { own->Add(0, 0, "Staff", none); }), 0x800403FDu);
  EXPECT_EQ(own->Count(), 0);
}

// Compares the exact children each query writes, then covers the full-table request, the refused
// arguments, the array bounds and the delete. Each refusal is checked against the count of sent
// messages, so a request that slipped out would be noticed.
TEST_F(TimeTrackingTest, QueriesWriteTheirFiltersWithoutLineItems) {
  struct Case {
    const char* what;
    std::function<void()> query;
    std::string children;
  };
  // MaxReturned comes first when given, and a maximum of -3 is left out. The date part of a span
  // keeps its time only for the modified filter: 46082.75 becomes 18:00, three quarters through
  // the day. A zero end date drops the To element. The span queries go through com::Call, which
  // finds the method by its name.
  const std::vector<Case> cases = {
      {"date macro", [&] { records->GetByDateMacro(2); }, "<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"},
      {"date macro, at most 5", [&] { records->GetByDateMacro(2, false, 5); },
       "<MaxReturned>5</MaxReturned><TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"},
      {"date macro, no maximum below 1", [&] { records->GetByDateMacro(2, false, -3); },
       "<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>"},
      {"date span", [&] { com::Call(com::Variant(records), "GetByDateSpan", com::Date{46082}, com::Date{46090}); },
       "<TxnDateRangeFilter><FromTxnDate>2026-03-01</FromTxnDate><ToTxnDate>2026-03-09</ToTxnDate></TxnDateRangeFilter>"},
      {"modified span, at most 7, from a day only",
       [&] { com::Call(com::Variant(records), "GetByDateSpan", com::Date{46082.75}, com::Date{}, true, 7); },
       "<MaxReturned>7</MaxReturned><ModifiedDateRangeFilter><FromModifiedDate>2026-03-01T18:00:00"
       "</FromModifiedDate></ModifiedDateRangeFilter>"},
      {"names", [&] { records->GetByEntity({"A", "B"}); },
       "<TimeTrackingEntityFilter><FullName>A</FullName><FullName>B</FullName></TimeTrackingEntityFilter>"},
      {"one name", [&] { records->GetBySingleEntity("Staff", false, true); },
       "<TimeTrackingEntityFilter><FullName>Staff</FullName></TimeTrackingEntityFilter>"},
      {"by id", [&] { records->GetByTxnID("T9"); }, "<TxnID>T9</TxnID>"},
  };
  for (const auto& c : cases) {
    processor->replies = {Reply(Response("TimeTrackingQueryRs", "1", 1, "", "No match"))};
    c.query();
    const std::string& sent = processor->sent.back();
    const auto open = sent.find("<TimeTrackingQueryRq>"), close = sent.find("</TimeTrackingQueryRq>");
    ASSERT_NE(close, std::string::npos) << c.what;
    // 21 is the length of the opening tag, so it is skipped at the start and taken off the length
    // as well, leaving just the children.
    EXPECT_EQ(sent.substr(open + 21, close - open - 21), c.children) << c.what;
  }
  // The whole table is a request of its own, numbered 1, that leaves the maximum out; the
  // reply is read as any query's.
  processor->replies = {Reply(Response("TimeTrackingQueryRs", "1", 0, "<TimeTrackingRet><TxnID>T1</TxnID>"
                                                                      "</TimeTrackingRet>"))};
  EXPECT_EQ(records->GetAll(10), 1);
  EXPECT_NE(processor->sent.back().find("<TimeTrackingQueryRq requestID = \"1\"></TimeTrackingQueryRq>"),
            std::string::npos)
      << processor->sent.back();
  EXPECT_EQ(records->Item(com::Variant(1))->TxnId(), "T1");
  EXPECT_FALSE(records->ItemExists(com::Variant("1")));

  // What the package's time query cannot ask is refused before anything is sent.
  const auto sent = processor->sent.size();
  EXPECT_THROW(records->GetByDateMacro(2, true), com::ComError);
  EXPECT_THROW(records->GetBySingleEntity("Staff", true, true), com::ComError);
  EXPECT_EQ(processor->sent.size(), sent);
  // Unlike the two calls above, this refusal comes back as the return value and is recorded in the
  // list's errors instead of being thrown.
  EXPECT_EQ(static_cast<std::uint32_t>(records->GetByEntity({"A", "B"}, true)), 0x80040640u);
  EXPECT_EQ(records->Errors()->Item(com::Variant(1))->Field(), "TimeTracking");
  // A list that was never dimensioned is recorded; bounds past the 16-bit index overflow.
  const com::Variant collection(records);
  EXPECT_EQ(static_cast<std::uint32_t>(com::Call(collection, "GetByEntity", com::Variant()).ToInt32()),
            0x800403FBu);
  EXPECT_EQ(records->Errors()->Item(com::Variant(1))->Field(), "GetByEntity");
  EXPECT_EQ(records->Count(), 0);
  // Builds a two-name array whose first index is the given lower bound, so its last index is one
  // higher.
  const auto names = [](std::int32_t lower) {
    return com::Variant(com::SafeArray::FromVector({com::Variant("A"), com::Variant("B")}, lower));
  };
  // Starting at 32767 puts the second name at 32768, past the 16-bit maximum, and nothing is sent.
  // Starting at 32766 ends exactly on 32767, so that call goes through.
  EXPECT_EQ(ErrorOf([&] { com::Call(collection, "GetByEntity", names(32767)); }), 6u);
  EXPECT_EQ(processor->sent.size(), sent);
  processor->replies = {Reply(Response("TimeTrackingQueryRs", "1", 1, "", "No match"))};
  EXPECT_EQ(com::Call(collection, "GetByEntity", names(32766)).ToInt32(), 0);
  EXPECT_EQ(processor->sent.size(), sent + 1);

  processor->replies = {Reply(Response("TxnDelRs", "1", 0, ""))};
  // Delete works from the id alone: the queries before it found no match, so the list need not
  // hold T1. The request names the transaction type so that the id can be resolved.
  records->Delete("T1");
  EXPECT_NE(processor->sent.back().find("<TxnDelType>TimeTracking</TxnDelType>"), std::string::npos);
}

}  // namespace
}  // namespace tandrel
