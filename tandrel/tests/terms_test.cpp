// Standard and date-driven terms over a canned processor: the due and discount dates, the
// bodies as golden texts, the add-only setters, and the terms list's requests by kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "com/convert.h"
#include "com/late.h"
#include "fake_processor.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/xmlBldr.h"
#include "xml/document.h"
#include "xml/node_list.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
// Runs a callable and gives the number of the error it raises. Where the message matters as well,
// the tests call RaisedText instead.
constexpr auto ErrorOf = testing::RaisedNumber;
using testing::Loaded;
using testing::Written;

// Builds a date from its parts; the whole days are the date and the hour becomes the fraction, so
// 10 o'clock adds 10/24. The hour lets a test show whether a calculation keeps or drops the time
// of day.
com::Date Day(int year, int month, int day, int hour = 0) {
  com::DateParts p;
  p.year = year;
  p.month = month;
  p.day = day;
  p.hour = hour;
  double days = 0;
  com::DateFromParts(p, days);
  return com::Date{days};
}

// Gives each test a company opened over a fake processor. `processor->replies` holds the answers
// to come and `processor->sent` the requests made. `terms` is a bare pointer into the company's
// collections and is good just while `company` holds the list. The members are made anew for each
// test, but the library state is shared, so it is reset on both sides.
class TermsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because the session opened next is part of the library state; the
    // other way round it would be lost.
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
    terms = dynamic_cast<Terms*>(company->Collection("Terms").get());
    ASSERT_TRUE(terms);
  }
  void TearDown() override { ResetLibraryState(); }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
  Terms* terms = nullptr;
};

TEST_F(TermsTest, DueAndDiscountDatesFollowTheirKindsRules) {
  // Thirty days from 31 January 2024 pass 29 February and end on 1 March; ten days end on 10
  // February. The time of 10 o'clock is kept in both.
  auto net30 = terms->AddStandard("Net 30", true, 30, 10);
  EXPECT_EQ(net30->CalculateDueDate(Day(2024, 1, 31, 10)), Day(2024, 3, 1, 10));
  EXPECT_EQ(net30->CalculateDiscountDate(Day(2024, 1, 31, 10)), Day(2024, 2, 10, 10));
  // Without discount days there is no discount, and the answer is the zero date, not the post
  // date.
  EXPECT_EQ(terms->AddStandard("Net 10", true, 10)->CalculateDiscountDate(Day(2024, 1, 31)), com::Date{});
  // A negative day count is due on the post date, not before it.
  EXPECT_EQ(terms->AddStandard("Early", true, -5)->CalculateDueDate(Day(2024, 1, 31, 10)), Day(2024, 1, 31, 10));

  // Worked with due day 10: a count of 5 puts the limit at the 15th. 16 January is past it, while
  // 14 January is not but has missed the 10th, so both fall due on 10 February. A count of -3 puts
  // the limit at the 7th, so 8 January moves on and 6 January does not. A due day the month lacks
  // rolls over: the 31st in February 2023 is 3 March.
  struct Case {
    std::int16_t dayDue, nextMonthDays;
    com::Date post, due;
  };
  // Next month once the post date is more than the count past this month's due day, and
  // never before the post date: a due day the post date has passed moves on a month too.
  const std::vector<Case> cases = {
      {10, 5, Day(2024, 1, 3), Day(2024, 1, 10)},   {10, 5, Day(2024, 1, 5), Day(2024, 1, 10)},
      {10, 5, Day(2024, 1, 10), Day(2024, 1, 10)},  {10, 5, Day(2024, 1, 14), Day(2024, 2, 10)},
      {10, 5, Day(2024, 1, 15), Day(2024, 2, 10)},  {10, 5, Day(2024, 1, 16), Day(2024, 2, 10)},
      {10, 0, Day(2024, 1, 9), Day(2024, 1, 10)},   {10, 0, Day(2024, 1, 10), Day(2024, 1, 10)},
      {10, -3, Day(2024, 1, 8), Day(2024, 2, 10)},  {10, -3, Day(2024, 1, 6), Day(2024, 1, 10)},
      {10, -3, Day(2024, 1, 12), Day(2024, 2, 10)}, {15, 0, Day(2024, 12, 20), Day(2025, 1, 15)},
      {31, 0, Day(2023, 2, 10), Day(2023, 3, 3)},   {31, 0, Day(2024, 4, 10), Day(2024, 5, 1)},
      {30, 0, Day(2024, 1, 31), Day(2024, 3, 1)},
  };
  for (const Case& c : cases) {
    auto term = com::MakeObject<DateDrivenTerm>();
    term->SetDayOfMonthDue(c.dayDue);
    term->SetDueNextMonthDays(c.nextMonthDays);
    EXPECT_EQ(term->CalculateDueDate(c.post), c.due) << c.dayDue << " " << c.post.days;
  }
  // Past this month's due day the discount is next month's; a discount day of 0 is the last
  // day of the month before.
  auto tenth = terms->AddDateDriven("10th", 25, true, 10);
  EXPECT_EQ(tenth->CalculateDiscountDate(Day(2024, 1, 5)), Day(2024, 1, 10));
  EXPECT_EQ(tenth->CalculateDiscountDate(Day(2024, 1, 26)), Day(2024, 2, 10));
  auto last = com::MakeObject<DateDrivenTerm>();
  last->SetDayOfMonthDue(25);
  EXPECT_EQ(last->CalculateDiscountDate(Day(2024, 3, 5)), Day(2024, 2, 29));
}

TEST_F(TermsTest, BodiesByKindAndTheAddOnlySetters) {
  // The functions answer the base type, so both kinds of term go through one table and one
  // comparison.
  struct Case {
    std::function<com::ComPtr<TermBase>()> make;
    std::string add;
  };
  // The cases fix what an add leaves out: day counts of 0, the standard term's -5 and a discount
  // of 0. They also fix that a standard term writes its active flag as true or false and a
  // date-driven one as 1 or 0. Currency counts ten-thousandths, so 15000 is 1.50.
  const std::vector<Case> cases = {
      {[&] { return com::ComPtr<TermBase>(terms->AddStandard("Due", true)); }, "<Name>Due</Name><IsActive>true</IsActive>"},
      {[&] { return com::ComPtr<TermBase>(terms->AddStandard("Neg", false, -5, 0, com::Currency{15000})); },
       "<Name>Neg</Name><IsActive>false</IsActive><DiscountPct>1.50</DiscountPct>"},
      {[&] { return com::ComPtr<TermBase>(terms->AddStandard("2% 10 Net 30", true, 30, 10, com::Currency{20000})); },
       "<Name>2% 10 Net 30</Name><IsActive>true</IsActive><StdDueDays>30</StdDueDays><StdDiscountDays>10</StdDiscountDays>"
       "<DiscountPct>2.00</DiscountPct>"},
      {[&] { return com::ComPtr<TermBase>(terms->AddDateDriven("15th", 15, false)); },
       "<Name>15th</Name><IsActive>0</IsActive><DayOfMonthDue>15</DayOfMonthDue>"},
      {[&] { return com::ComPtr<TermBase>(terms->AddDateDriven("1st", 1, true, 5, com::Currency{10000}, 3)); },
       "<Name>1st</Name><IsActive>1</IsActive><DayOfMonthDue>1</DayOfMonthDue><DueNextMonthDays>3</DueNextMonthDays>"
       "<DiscountDayOfMonth>5</DiscountDayOfMonth><DiscountPct>1.00</DiscountPct>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(*c.make()), c.add);

  auto read = com::MakeObject<StandardTerm>();
  xml::Document doc;
  doc.LoadXml("<StandardTermsRet><ListID>80000001-1</ListID><TimeCreated>2026-01-02T10:00:00</TimeCreated>"
              "<Name>Net 15</Name><IsActive>TRUE</IsActive><StdDueDays>15</StdDueDays><DiscountPct>2.0%</DiscountPct>"
              "<DayOfMonthDue>9</DayOfMonthDue></StandardTermsRet>");
  read->FromDom(*doc.documentElement());
  EXPECT_EQ(read->FromDomAnswer().vt(), com::VT_EMPTY);  // the object interface's reader answers Empty
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  // The percentage was read with its sign, and `DayOfMonthDue`, which belongs to the other kind,
  // does not show up. Unlike the add, this form writes a day count of 0, the active flag as 1, the
  // creation time as a bare date and None for the missing modification time.
  EXPECT_EQ(Written(*read, true),
            "<ListID>80000001-1</ListID><TimeCreated>2026-01-02</TimeCreated><TimeModified>None</TimeModified>"
            "<EditSequence></EditSequence><Name>Net 15</Name><IsActive>1</IsActive><StdDueDays>15</StdDueDays>"
            "<StdDiscountDays>0</StdDiscountDays><DiscountPct>2.00</DiscountPct>");
  // Once read, a term refuses new due days and keeps the 15 it had; a term not yet saved takes
  // them as text, as `fresh` shows.
  EXPECT_EQ(ErrorOf([&] { read->SetDueDays("20"); }), 0x800403EAu);
  EXPECT_EQ(read->DueDays(), "15");
  xmlBldr b;
  EXPECT_EQ(ErrorOf([&] { read->XMLModify(b); }), 0x800403EBu);
  // Through the list-element face the same term writes nothing and answers 0.
  xmlBldr listFace;
  EXPECT_EQ(static_cast<qcListObject&>(*read).ListObjectXMLModify(listFace), 0);
  EXPECT_EQ(listFace.GetXML().ToString(), "");

  auto fresh = com::MakeObject<StandardTerm>();
  fresh->SetDueDays("12");
  EXPECT_EQ(fresh->DueDays(), "12");
  // Both refusals, for a text that is no number and for a number too large, leave the 12 set
  // before in place.
  EXPECT_EQ(ErrorOf([&] { fresh->SetDueDays("soon"); }), 13u);
  EXPECT_EQ(ErrorOf([&] { fresh->SetDueDays("40000"); }), 6u);
  EXPECT_EQ(fresh->DueDays(), "12");
  for (auto [length, error] : std::vector<std::pair<std::size_t, std::uint32_t>>{{0, 0x800403F4u}, {31, 0}, {32, 0x800403F5u}}) {
    // One term goes through all three lengths. The third expects its own error in first place, so
    // Validate must drop what the empty name left on the first round.
    fresh->SetName(std::string(length, 't'));
    EXPECT_EQ(fresh->Validate(), error == 0) << length;
    if (error) {
      EXPECT_EQ(std::uint32_t(fresh->Errors()->Item(com::Variant(1))->Number()), error);
    }
  }
}

// A term's answer form read back: the times lose their time of day, the percentage keeps two
// decimals and a number in `UserData` comes back as its text; every other field is kept.
TEST_F(TermsTest, TheAnswerFormReadsBackAsTheTermItWrote) {
  const std::string head =
      "<ListID>8-1</ListID><TimeCreated>2024-02-29T13:45:10</TimeCreated><TimeModified>2024-03-01T08:00:00"
      "</TimeModified><EditSequence>17</EditSequence><Name>Né 29</Name><IsActive>false</IsActive>";
  auto standard = Loaded<StandardTerm>("<StandardTermsRet>" + head + "<StdDueDays>-4</StdDueDays><StdDiscountDays>366"
                                       "</StdDiscountDays><DiscountPct>1.2351</DiscountPct></StandardTermsRet>");
  auto dated = Loaded<DateDrivenTerm>("<DateDrivenTermsRet>" + head + "<DayOfMonthDue>31</DayOfMonthDue><DueNextMonthDays>"
                                      "-2</DueNextMonthDays><DiscountDayOfMonth>0</DiscountDayOfMonth><DiscountPct>0.005"
                                      "</DiscountPct></DateDrivenTermsRet>");
  ASSERT_NE(standard->TimeCreated().days, std::floor(standard->TimeCreated().days));  // the read kept the time
  standard->SetUserData(com::Variant(42));
  dated->SetUserData(com::Variant(com::MakeObject<qcErrors>()));  // an object is not written

  // Written gives the fields without an outer element, so the lambda wraps them in the one Loaded
  // expects. The reference is stripped from the deduced type because Loaded has to be given the
  // plain class.
  auto roundTrip = [](auto& term, const char* ret) {
    using Term = std::remove_reference_t<decltype(term)>;
    return Loaded<Term>(std::string("<") + ret + ">" + Written(term, true) + "</" + ret + ">");
  };
  auto standardBack = roundTrip(*standard, "StandardTermsRet");
  auto datedBack = roundTrip(*dated, "DateDrivenTermsRet");
  for (qcListObject* back : {static_cast<qcListObject*>(standardBack.get()), static_cast<qcListObject*>(datedBack.get())}) {
    EXPECT_EQ(back->ListID(), "8-1");
    EXPECT_EQ(back->EditSequence(), "17");
    EXPECT_EQ(back->Name(), "Né 29");
    EXPECT_EQ(back->TimeCreated(), Day(2024, 2, 29));
    EXPECT_EQ(back->TimeModified(), Day(2024, 3, 1));
    EXPECT_EQ(back->ObjectState(), qoObjectStateClean);
  }
  EXPECT_FALSE(standardBack->IsActive());
  EXPECT_FALSE(datedBack->IsActive());
  EXPECT_EQ(standardBack->DueDays(), "-4");
  EXPECT_EQ(standardBack->DiscountDays(), "366");
  EXPECT_EQ(standardBack->DiscountPercent().scaled, 12400);  // 1.2351 written as 1.24
  EXPECT_EQ(standardBack->UserData().vt(), com::VT_BSTR);
  EXPECT_EQ(standardBack->UserData().ToString(), "42");
  EXPECT_EQ(datedBack->DayOfMonthDue(), 31);
  EXPECT_EQ(datedBack->DueNextMonthDays(), -2);
  EXPECT_EQ(datedBack->DiscountDayOfMonth(), 0);
  EXPECT_EQ(datedBack->DiscountPercent().scaled, 100);  // 0.005 written as 0.01
  EXPECT_TRUE(datedBack->UserData().IsEmpty());
}

TEST_F(TermsTest, TheListAsksByKindAndCommitsBothKindsInOneMessage) {
  // One answer with a term of each kind. The class of each loaded term comes from its record
  // element, which makes the second a DateDrivenTerm.
  const std::string both =
      Reply("<TermsQueryRs requestID=\"1\" statusCode=\"0\"><StandardTermsRet><ListID>1-1</ListID><Name>Net 30</Name>"
            "</StandardTermsRet><DateDrivenTermsRet><ListID>2-1</ListID><Name>15th</Name></DateDrivenTermsRet></TermsQueryRs>");
  processor->replies.push_back(both);
  EXPECT_EQ(terms->GetAllOf(qbTerms), 2);
  EXPECT_NE(processor->sent.back().find("<TermsQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus>"), std::string::npos);
  EXPECT_EQ(terms->Item(1)->ObjectState(), qoObjectStateClean);
  EXPECT_TRUE(dynamic_cast<DateDrivenTerm*>(terms->Item(2).get()));
  // CastObject hands back the same object, not a copy, and refuses an empty variant.
  EXPECT_EQ(terms->CastObject(com::Variant(terms->Item(2))).get(), terms->Item(2).get());
  EXPECT_EQ(ErrorOf([&] { terms->CastObject(com::Variant()); }), 0x80042710u);

  // `sent` is the piece of the request that names the kind and the filter. The queries by status
  // and the look-up by name carry a request number; those by name range and date span do not.
  struct Case {
    std::function<void()> query;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {[&] { terms->GetAllOf(qbStandardTerms); }, "<StandardTermsQueryRq requestID = \"1\"><ActiveStatus>All<"},
      {[&] { terms->GetActiveOf(qbDateDrivenTerms, 50); }, "<DateDrivenTermsQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly<"},
      {[&] { terms->GetByNameRangeOf("A", "M", qbStandardTerms, 25); },
       "<StandardTermsQueryRq><MaxReturned>25</MaxReturned><NameRangeFilter>"},
      {[&] { terms->GetByDateSpanOf(Day(2024, 1, 1), Day(2024, 2, 1)); }, "<TermsQueryRq><FromModifiedDate>"},
      {[&] { terms->GetByFullName("Net 60"); }, "<TermsQueryRq requestID = \"1\"><FullName>Net 60</FullName>"},
  };
  for (const Case& c : cases) {
    // The look-up by full name gets an answer with a single term, the others the one with both
    // kinds. The choice goes by the expected request text, so a new case that contains FullName
    // gets the single answer too.
    processor->replies.push_back(c.sent.find("FullName") == std::string::npos
                                     ? both
                                     : Reply("<TermsQueryRs requestID=\"1\" statusCode=\"0\"><StandardTermsRet>"
                                             "<ListID>4-1</ListID><Name>Net 60</Name></StandardTermsRet></TermsQueryRs>"));
    c.query();
    EXPECT_NE(processor->sent.back().find(c.sent), std::string::npos) << processor->sent.back();
  }
  // A look-up leaves the kind the last list query chose.
  EXPECT_EQ(terms->CurrentKind(), qbStandardTerms);
  const auto sent = processor->sent.size();
  ASSERT_GT(terms->Count(), 0);
  EXPECT_EQ(ErrorOf([&] { terms->GetAllOf(5); }), 0x800403EBu);
  EXPECT_EQ(terms->Count(), 0);  // emptied before the kind was checked
  // A delete has to name one kind, as its request carries a type; the kind that covers both is
  // refused.
  EXPECT_EQ(ErrorOf([&] { terms->Delete("1-1", qbTerms); }), 0x8004076Cu);
  EXPECT_EQ(processor->sent.size(), sent);
  EXPECT_EQ(terms->CurrentKind(), qbStandardTerms);
  // A filtered query clears the errors of the last one before it checks the kind.
  processor->replies.push_back(Reply("<StandardTermsQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>"));
  terms->GetByNameRangeOf("A", "M", qbStandardTerms);
  ASSERT_EQ(terms->Errors()->Count(), 1);
  EXPECT_EQ(ErrorOf([&] { terms->GetByNameMatchOf("N", 1, 3); }), 0x800403EBu);
  EXPECT_EQ(terms->Errors()->Count(), 0);

  // One key space for both kinds; the commit numbers each request by position.
  terms->Clear();
  terms->AddStandard("Net 45", true, 45);
  // The refused add compares names without regard to case and leaves nothing behind: the next term
  // is numbered 2 in the commit.
  EXPECT_EQ(ErrorOf([&] { terms->AddDateDriven("NET 45", 1); }), 457u);
  terms->AddDateDriven("20th", 20);
  // With the error mode off, Commit returns the number of terms that failed, 1 here, and does not
  // raise. Where the mode is left as it is, a failed term makes Commit raise, as in the next test.
  State().session.errorMode = false;
  processor->replies.push_back(Reply(
      "<StandardTermsAddRs requestID=\"1\" statusCode=\"0\"><StandardTermsRet><ListID>3-1</ListID><Name>Net 45</Name>"
      "</StandardTermsRet></StandardTermsAddRs><DateDrivenTermsAddRs requestID=\"2\" statusCode=\"3100\" "
      "statusSeverity=\"Error\" statusMessage=\"The name is in use.\"/>"));
  EXPECT_EQ(terms->Commit(), 1);
  const std::string& message = processor->sent.back();
  EXPECT_NE(message.find("<StandardTermsAddRq requestID = \"1\"><StandardTermsAdd>"), std::string::npos);
  EXPECT_NE(message.find("<DateDrivenTermsAddRq requestID = \"2\"><DateDrivenTermsAdd>"), std::string::npos);
  // The answers are matched to the terms by request: the first takes its new ListID, while the
  // second stays New, holds its own error and remains one to add.
  EXPECT_EQ(terms->Item(1)->ListID(), "3-1");
  auto failed = terms->Item(com::Variant("20th"));
  EXPECT_EQ(failed->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(std::uint32_t(failed->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);

  processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>"));
  // The term 3-1 was added as a standard one, yet the request names date-driven terms: the kind
  // handed in decides the type. Once the delete is answered without an error, the term leaves the
  // list.
  terms->Delete("3-1", qbDateDrivenTerms);
  EXPECT_NE(processor->sent.back().find("<ListDelType>DateDrivenTerms</ListDelType>"), std::string::npos);
  EXPECT_FALSE(terms->ItemExists(com::Variant("Net 45")));

  auto own = com::MakeObject<Terms>();
  EXPECT_EQ(ErrorOf([&] { own->AddStandard("Net 5"); }), 0x800403FDu);
  EXPECT_EQ(own->Count(), 0);
}

// A commit of terms that are all as read sends nothing and raises nothing, even after a query
// that failed; a term that fails its check stays back while the next goes out, and a Dirty term
// stops the commit before anything is sent.
TEST_F(TermsTest, ACommitSendsOnlyNewTermsThatPassTheirCheck) {
  processor->replies.push_back(Reply("<TermsQueryRs requestID=\"1\" statusCode=\"0\"><StandardTermsRet><ListID>1-1"
                                     "</ListID><Name>Net 30</Name></StandardTermsRet></TermsQueryRs>"));
  ASSERT_EQ(terms->GetAllOf(qbTerms), 1);
  processor->replies.push_back(Reply("<StandardTermsQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>"));
  terms->GetByNameRangeOf("A", "M", qbStandardTerms);
  ASSERT_EQ(terms->Errors()->Count(), 1);
  auto sent = processor->sent.size();
  EXPECT_EQ(terms->Commit(), 0);
  EXPECT_EQ(processor->sent.size(), sent);

  // The name has one character more than the 31 allowed, so this term fails its check. It keeps
  // its place as the second of the list, which is why the next term goes out with request number
  // 3.
  terms->AddStandard(std::string(32, 'n'));
  terms->AddDateDriven("20th", 20);
  processor->replies.push_back(Reply("<DateDrivenTermsAddRs requestID=\"3\" statusCode=\"0\"><DateDrivenTermsRet>"
                                     "<ListID>2-1</ListID><Name>20th</Name></DateDrivenTermsRet></DateDrivenTermsAddRs>"));
  // Commit raises after the sending is done, not before: the term "20th" has been added and is
  // Clean although the call failed. A caller must not take the error to mean that nothing was
  // saved.
  EXPECT_EQ(ErrorOf([&] { terms->Commit(); }), 0x800403FFu);
  EXPECT_NE(processor->sent.back().find("<DateDrivenTermsAddRq requestID = \"3\">"), std::string::npos);
  EXPECT_EQ(processor->sent.back().find("StandardTermsAddRq"), std::string::npos);
  ASSERT_EQ(terms->Errors()->Count(), 1);
  EXPECT_EQ(std::uint32_t(terms->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(terms->Item(com::Variant("20th"))->ObjectState(), qoObjectStateClean);

  // The term that fails its check is removed, so the Dirty one is the sole reason for the stop.
  // Its state is set by hand, since a term that was read refuses a change such as new due days.
  terms->Remove(com::Variant(2));
  terms->Item(com::Variant(1))->SetObjectState(qoObjectStateDirty);
  sent = processor->sent.size();
  EXPECT_EQ(testing::RaisedText([&] { terms->Commit(); }), "800403EB Tandrel: Terms: Modify not allowed");
  EXPECT_EQ(processor->sent.size(), sent);
}

// A delete the package refuses raises its message and removes nothing; the ListDelRq goes out
// even for a ListID the look-up did not find. A bad kind is the library's error.
TEST_F(TermsTest, ARefusedDeleteRaisesThePackagesMessage) {
  processor->replies.push_back(Reply("<TermsQueryRs requestID=\"1\" statusCode=\"0\"><StandardTermsRet><ListID>1-1"
                                     "</ListID><Name>Net 30</Name></StandardTermsRet></TermsQueryRs>"));
  ASSERT_EQ(terms->GetAllOf(qbTerms), 1);
  // The delete uses two answers in this order: the first for the look-up of a ListID the list does
  // not hold, the second for the delete itself.
  processor->replies.push_back(Reply("<TermsQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
  processor->replies.push_back(
      Reply("<ListDelRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" statusMessage=\"No such ListID\"/>"));
  EXPECT_EQ(testing::RaisedText([&] { terms->Delete("9-9", qbStandardTerms); }), "80040402 Terms: No such ListID");
  EXPECT_NE(processor->sent.back().find("<ListDelType>StandardTerms</ListDelType><ListID>9-9</ListID>"),
            std::string::npos);
  EXPECT_EQ(terms->Count(), 1);
  EXPECT_EQ(testing::RaisedText([&] { terms->GetAllOf(5); }), "800403EB Tandrel: Terms: Bad type in GetByType");
}

// Unlike the other lists, every add into the terms empties their errors: an element handed in
// after a refused query leaves none standing.
TEST_F(TermsTest, AnAddEmptiesTheErrorsOfTheLastQuery) {
  processor->replies.push_back(Reply("<TermsQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>"));
  terms->GetByDateSpanOf(Day(2024, 1, 1), Day(2024, 2, 1));
  ASSERT_EQ(terms->Errors()->Count(), 1);
  // The term is loaded on its own, outside the list, and then handed in, so the emptied errors are
  // the work of AddObject and not of a query.
  auto held = Loaded<DateDrivenTerm>("<DateDrivenTermsRet><ListID>2-1</ListID><Name>15th</Name></DateDrivenTermsRet>");
  terms->AddObject(held);
  EXPECT_EQ(terms->Errors()->Count(), 0);
  EXPECT_EQ(terms->Count(), 1);
}

// A look-up given a database path hands the answer to the export under the current kind's
// table ("Terms" until a typed call chose one) and loads nothing; the date span's answer goes
// to "Terms" whatever the kind. The missing database names the table in its error.
TEST_F(TermsTest, AnAnswerForADatabaseGoesToTheTableOfTheKind) {
  const std::string answer = Reply("<TermsQueryRs requestID=\"1\" statusCode=\"0\"><StandardTermsRet><ListID>4-1"
                                   "</ListID><Name>Net 60</Name></StandardTermsRet></TermsQueryRs>");
  // The folder does not exist, so the export fails. Its error text ends with the table name, and
  // that is how each case learns which table was chosen.
  const com::Variant path("/tmp/no-such-dir/terms.mdb");
  // `before` runs ahead of the query in each case. The cases share one list and build on each
  // other: the first two need a list where no typed call was made, the third makes the standard
  // kind current, and the fourth meets it still current and yet goes to Terms.
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> query;
    const char* sent;
    const char* table;
  };
  com::ComPtr<com::IDispatch> late(terms);
  const std::vector<Case> cases = {
      {"by name", [] {}, [&] { com::Call(late, "GetByFullName", com::Variant("Net 60"), path); },
       "<TermsQueryRq requestID = \"1\"><FullName>", "in table Terms"},
      {"by ListID", [] {}, [&] { com::Call(late, "GetByListID", com::Variant("4-1"), path); },
       "<TermsQueryRq requestID = \"1\"><ListID>", "in table Terms"},
      {"by name after a standard term was added", [&] { terms->AddStandard("Net 5"); },
       [&] { com::Call(late, "GetByFullName", com::Variant("Net 60"), path); },
       "<TermsQueryRq requestID = \"1\"><FullName>", "in table StandardTerms"},
      {"date span of a typed kind", [] {},
       [&] {
         com::Call(late, "GetByDateSpan", com::Variant(Day(2024, 1, 1)), com::Variant(Day(2024, 2, 1)), com::Variant(0),
                   path, com::Variant(qbDateDrivenTerms));
       },
       "<TermsQueryRq><FromModifiedDate>", "in table Terms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    // The count is taken after `before`, which may add a term, so that it measures the query
    // alone.
    const auto count = terms->Count();
    processor->replies.push_back(answer);
    std::string raised;
    try {
      c.query();
    } catch (const com::ComError& e) {
      raised = e.description();
    }
    EXPECT_NE(processor->sent.back().find(c.sent), std::string::npos) << processor->sent.back();
    // If no error came, `raised` is empty and the subtraction below would wrap round to a huge
    // position; this check ends the test before that.
    ASSERT_GE(raised.size(), std::strlen(c.table));
    EXPECT_EQ(raised.substr(raised.size() - std::strlen(c.table)), c.table) << raised;
    EXPECT_EQ(terms->Count(), count);
  }
}

// Saved answers load as New terms of their own kinds in place of what the list held, with the
// errors of the last query emptied, and the next commit adds them in their order. A record of
// no term kind, or of a name loaded already, stops the load and keeps the terms before it.
TEST_F(TermsTest, SavedRecordsLoadAsNewTermsThatTheNextCommitAdds) {
  const std::string net30 =
      "<StandardTermsQueryRs requestID=\"1\"><StandardTermsRet><ListID>1-1</ListID><EditSequence>7</EditSequence>"
      "<Name>Net 30</Name><StdDueDays>30</StdDueDays></StandardTermsRet></StandardTermsQueryRs>";
  const std::string fifteenth =
      "<DateDrivenTermsQueryRs requestID=\"2\"><DateDrivenTermsRet><ListID>2-1</ListID><Name>15th</Name>"
      "<DayOfMonthDue>15</DayOfMonthDue></DateDrivenTermsRet></DateDrivenTermsQueryRs>";
  // The answers are wrapped as a full reply, and the load gets the elements inside the message
  // set, one for each query answered.
  auto load = [&](const std::string& answers) {
    xml::Document saved;
    EXPECT_TRUE(saved.LoadXml(Reply(answers)));
    terms->LoadFromRetList(*saved.documentElement()->SelectNodes("QBXMLMsgsRs/*"));
  };
  terms->AddStandard("Held");
  processor->replies.push_back(Reply("<TermsQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>"));
  terms->GetByDateSpanOf(Day(2024, 1, 1), Day(2024, 2, 1));
  ASSERT_EQ(terms->Errors()->Count(), 1);

  load(net30 + fifteenth);
  ASSERT_EQ(terms->Count(), 2);
  EXPECT_FALSE(terms->ItemExists(com::Variant("Held")));
  EXPECT_EQ(terms->Errors()->Count(), 0);
  auto* standard = dynamic_cast<StandardTerm*>(terms->Item(1).get());
  auto* dated = dynamic_cast<DateDrivenTerm*>(terms->Item(2).get());
  ASSERT_TRUE(standard && dated);
  EXPECT_EQ(standard->DueDays(), "30");
  EXPECT_EQ(dated->DayOfMonthDue(), 15);
  for (std::size_t i = 1; i <= 2; ++i) EXPECT_EQ(terms->Item(i)->ObjectState(), qoObjectStateNew) << i;

  processor->replies.push_back(Reply(
      "<StandardTermsAddRs requestID=\"1\" statusCode=\"0\"><StandardTermsRet><ListID>3-1</ListID><Name>Net 30</Name>"
      "</StandardTermsRet></StandardTermsAddRs><DateDrivenTermsAddRs requestID=\"2\" statusCode=\"0\"><DateDrivenTermsRet>"
      "<ListID>4-1</ListID><Name>15th</Name></DateDrivenTermsRet></DateDrivenTermsAddRs>"));
  EXPECT_EQ(terms->Commit(), 0);
  const std::string& message = processor->sent.back();
  // The position of the first request is the start of the search for the second, so the two are
  // also checked to stand in the order of the saved answers.
  const auto first = message.find("<StandardTermsAddRq requestID = \"1\"><StandardTermsAdd><Name>Net 30</Name>");
  ASSERT_NE(first, std::string::npos) << message;
  EXPECT_NE(message.find("<DateDrivenTermsAddRq requestID = \"2\"><DateDrivenTermsAdd><Name>15th</Name>", first),
            std::string::npos);
  EXPECT_EQ(terms->Item(2)->ObjectState(), qoObjectStateClean);

  // Each list of answers puts a good date-driven term after the bad record. A count of 1
  // afterwards shows that the load stopped there; had it skipped the bad record, "15th" would be
  // in the list too.
  struct Case {
    const char* what;
    std::string answers;
    std::uint32_t raised;
  };
  const std::vector<Case> cases = {
      {"a record of no term kind",
       net30 + "<ItemQueryRs requestID=\"2\"><ItemServiceRet><Name>Hours</Name></ItemServiceRet></ItemQueryRs>" + fifteenth,
       0x800403EBu},
      {"a name loaded already", net30 + net30 + fifteenth, 457u},
      {"an answer without its record", net30 + "<StandardTermsQueryRs requestID=\"2\"/>" + fifteenth, 91u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round loads Net 30 again over the list of the round before without a clash of names,
    // since the load empties the list first.
    EXPECT_EQ(ErrorOf([&] { load(c.answers); }), c.raised);
    ASSERT_EQ(terms->Count(), 1);
    EXPECT_EQ(terms->Item(1)->Name(), "Net 30");
  }
}

}  // namespace
}  // namespace tandrel
