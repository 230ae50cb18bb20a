// Journal entries over a canned processor: line and entry checks, the add and answer forms as
// golden texts, the add-only guard, pending keys, a commit with a refused entry among accepted
// ones, the queries' texts, deletes and voids, and re-reading an entry's lines.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/late.h"
#include "fake_processor.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/names/Entities.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
// Gives the number of the error a callable raises, or 0 when it raises none, so one comparison
// covers both outcomes, as the delete and void table does with its raised column.
constexpr auto ErrorOf = testing::RaisedNumber;
// Currency is a 64-bit count of ten-thousandths. The half added away from zero makes the
// truncating cast round to nearest: 99.99 gives 999900 even if the product falls just under it,
// and -5 gives -50000.5, cut to -50000.
constexpr com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + (amount < 0 ? -0.5 : 0.5))}; }

// Name and FullName get the same text, so a record built here stands at the top level of its list
// and is found by its plain name. The extra text goes inside the element, after the common fields.
std::string Ret(const char* kind, const std::string& id, const std::string& name, const std::string& extra = {}) {
  return std::string("<") + kind + "><ListID>" + id + "</ListID><EditSequence>1</EditSequence><Name>" + name +
         "</Name><FullName>" + name + "</FullName><IsActive>true</IsActive>" + extra + "</" + kind + ">";
}
std::string AccountRet(const std::string& id, const std::string& name, const std::string& type) {
  return Ret("AccountRet", id, name, "<AccountType>" + type + "</AccountType>");
}
// The id is what pairs a response with its request, so it must match the position the code under
// test writes. A status other than 0 is marked as an error, including 1, which the query tests use
// for "no match". The message is inserted as it stands and must need no XML escaping.
std::string Response(const std::string& rs, const std::string& id, int status, const std::string& body,
                     const std::string& message = "Status OK") {
  return "<" + rs + " requestID=\"" + id + "\" statusCode=\"" + std::to_string(status) +
         "\" statusSeverity=\"" + (status ? "Error" : "Info") + "\" statusMessage=\"" + message + "\">" + body +
         "</" + rs + ">";
}
// Derives the other fields from the id: T9 gets edit sequence T9-1 and number RT9. There is no
// TimeModified unless the extra text brings one, and without line text the entry reads as having
// its lines still pending.
std::string EntryRet(const std::string& id, const std::string& lines = {}, const std::string& extra = {}) {
  return "<JournalEntryRet><TxnID>" + id + "</TxnID><TimeCreated>2026-03-01T10:00:00</TimeCreated><EditSequence>" +
         id + "-1</EditSequence><TxnNumber>12</TxnNumber><TxnDate>2026-03-01</TxnDate><RefNumber>R" + id +
         "</RefNumber>" + extra + lines + "</JournalEntryRet>";
}
// A balanced pair, 25.00 debit from Checking and 25.00 credit to Gifts, in that order. The credit
// carries a billable status and the debit does not, so both cases of that optional field are read
// and written.
const std::string kTwoLines =
    "<JournalDebitLine><TxnLineID>L1</TxnLineID><AccountRef><ListID>A1</ListID><FullName>Checking</FullName>"
    "</AccountRef><Amount>25.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L2</TxnLineID><AccountRef>"
    "<ListID>A2</ListID><FullName>Gifts</FullName></AccountRef><Amount>25.00</Amount><BillableStatus>NotBillable"
    "</BillableStatus></JournalCreditLine>";

// The fixture owns the processor and the company. The journal entry collection is a plain pointer
// obtained from the company, so it is valid for as long as the company is held.
class JournalEntriesTest : public ::testing::Test {
 protected:
  // The library state is shared by the whole process, so it is reset before a session is opened
  // and again in TearDown; otherwise an error mode or version number set by one test would carry
  // over into the next.
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
    entries = dynamic_cast<JournalEntries*>(company->Collection("JournalEntries").get());
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use the
    // pointer without checking it again.
    ASSERT_TRUE(entries);
    // Warm masters: the chart of accounts, one class and the names.
    processor->replies = {
        Reply(Response("AccountQueryRs", "1", 0,
                       AccountRet("A1", "Checking", "Bank") + AccountRet("A2", "Gifts", "Income") +
                           AccountRet("A3", "Payables", "AccountsPayable") +
                           AccountRet("A4", "Receivables", "AccountsReceivable") +
                           AccountRet("A5", "Pledges", "NonPosting"))),
        Reply(Response("ClassQueryRs", "1", 0, Ret("ClassRet", "K1", "Restricted"))),
        Reply(Response("EntityQueryRs", "1", 0,
                       Ret("CustomerRet", "C1", "Donor A") + Ret("VendorRet", "V1", "Printer") +
                           Ret("EmployeeRet", "E1", "Staff"))),
    };
    // These calls must follow the order of the canned replies above: accounts, classes, entities.
    // The expected counts also show that each record kind was understood, with customer, vendor
    // and employee records all landing in the one entity list.
    ASSERT_EQ(dynamic_cast<Accounts*>(company->Collection("Accounts").get())->GetAll(), 5);
    ASSERT_EQ(dynamic_cast<Classes*>(company->Collection("Classes").get())->GetAll(), 1);
    ASSERT_EQ(dynamic_cast<Entities*>(company->Collection("Entities").get())->GetAll(), 3);
    // Forgets the warm-up messages, so a test can expect an empty list or an exact count of its
    // own messages.
    processor->sent.clear();
  }
  void TearDown() override { ResetLibraryState(); }
  // The program's own text field "Fund" on journal entries, its definition the next reply, the
  // error mode off; answers the owner.
  std::string OwnFundField() {
    // The owner id must be the same in the session and in the definition's reply. The reply is
    // only queued here, so a test has to reach the fields before it assigns other replies, or the
    // definition is lost.
    const std::string owner = "{A1000000-0000-0000-0000-000000000001}";
    State().session.dataExtensionsGUID = owner;
    State().session.errorMode = false;
    processor->replies = {Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + owner +
                                "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                                "<AssignToObject>JournalEntry</AssignToObject></DataExtDefRet></DataExtDefQueryRs>")};
    return owner;
  }

  com::ComPtr<JournalEntry> NewEntry(const std::string& ref = "R1") {
    // A named variable is needed because Add can write to the date it is given: a zero date comes
    // back filled in.
    com::Date d{46082};  // 2026-03-01
    return entries->Add(d, ref);
  }
  // A line set the way the export sets it.
  static com::ComPtr<JournalEntryLine> Line(JournalEntry& e, const std::string& account, double amount, bool debit,
                                            const std::string& entity = {}, const std::string& klass = {}) {
    // The line joins the entry before its values are set, so a setter that raises leaves an empty
    // line behind. Adding with the values as arguments differs: a refused name then leaves no
    // line. The returned line lets a caller chain further setters, such as the memo.
    auto line = e.HeldLines().Add();
    line->SetAccount(account);
    line->SetAmount(Money(amount));
    line->SetEntity(entity);
    line->SetClass(klass);
    line->SetIsDebit(debit);
    return line;
  }
  // Builds an entry straight from a record, outside the company's collection and without a
  // message. Such an entry is clean rather than new, which is what the guard tests need.
  static com::ComPtr<JournalEntry> Read(const std::string& ret) {
    xml::Document doc;
    doc.LoadXml(ret);
    auto e = com::MakeObject<JournalEntry>();
    e->FromDom(*doc.documentElement());
    return e;
  }
  // Gives the numbers in recorded order, so comparing with a list checks count and order together.
  // The cast to unsigned lets them be compared with codes such as 0x8004070B, which are negative
  // as signed 32-bit numbers.
  static std::vector<std::uint32_t> Numbers(qcErrors& errors) {
    std::vector<std::uint32_t> out;
    // The error list counts from 1, like the other collections here.
    for (std::int32_t i = 1; i <= errors.Count(); ++i)
      out.push_back(static_cast<std::uint32_t>(errors.Item(com::Variant(i))->Number()));
    return out;
  }
  static std::string Field(qcErrors& errors, std::int32_t i) { return errors.Item(com::Variant(i))->Field(); }
  // Gives just the children of the add request, without the enclosing request or message. It does
  // not validate first, so it shows the lines exactly as the entry holds them.
  static std::string AddBody(JournalEntry& e) {
    xmlBldr b;
    e.XMLInsert(b);
    return b.GetXML().ToString();
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
  JournalEntries* entries = nullptr;
};

TEST_F(JournalEntriesTest, EachLineCheckRunsAndNamesItsField) {
  struct Case {
    const char* what;
    std::string account;
    double amount;
    std::string entity;
    std::vector<std::uint32_t> errors;
  };
  // The negative line without an account expects two errors, so the checks go on after the first
  // failure, amount before account. A receivables account takes a customer, and an employee gives
  // the same error as a missing name; a payables account with a customer has an error of its own.
  const std::vector<Case> cases = {
      {"a plain line", "Checking", 10, "", {}},
      {"a zero amount", "Gifts", 0, "Donor A", {}},
      {"negative, no account", "", -5, "", {0x8004070Bu, 0x8004070Cu}},
      {"payables with a vendor", "Payables", 10, "Printer", {}},
      {"payables with a customer", "Payables", 10, "Donor A", {0x8004070Eu}},
      {"receivables without a name", "Receivables", 10, "", {0x8004070Du}},
      {"receivables with an employee", "Receivables", 10, "Staff", {0x8004070Du}},
      {"a non-posting account", "Pledges", 10, "", {0x8004070Fu}},
  };
  for (const auto& c : cases) {
    auto e = NewEntry();
    auto line = Line(*e, c.account, c.amount, true, c.entity);
    EXPECT_EQ(line->ValidateLine(), c.errors.empty()) << c.what;
    EXPECT_EQ(Numbers(*line->Errors()), c.errors) << c.what;
  }
  EXPECT_TRUE(processor->sent.empty());  // every name was found in the warm masters
}

TEST_F(JournalEntriesTest, ANameThatDoesNotResolveIsRefusedWhenSet) {
  auto e = NewEntry();
  // The setters are run through functions because the refusal happens while the line is being
  // added, not in a later validation.
  struct Case {
    std::function<void()> set;
    std::uint32_t error;
    const char* description;
  };
  const std::vector<Case> cases = {
      {[&] { e->HeldLines().Add("No Such Account"); }, 0x800403F6u, "Invalid account specified"},
      {[&] { e->HeldLines().Add("Checking", {}, false, "No Such Class"); }, 0x800407DDu, "Class code does not exist"},
      {[&] { e->HeldLines().Add("Checking", {}, false, "", "Nobody"); }, 0x800407DAu, "Entity does not exist"},
  };
  // Each is the line's own error, its source the library's prefix and the class with no blank.
  for (const auto& c : cases) {
    try {
      c.set();
      // Reached only when nothing was raised. It records a failure without leaving the test, so
      // the remaining cases still run.
      ADD_FAILURE() << c.description;
    } catch (const com::ComError& error) {
      EXPECT_EQ(static_cast<std::uint32_t>(error.hr()), c.error);
      EXPECT_EQ(error.source(), "Tandrel:JournalEntryLine");
      EXPECT_EQ(error.description(), c.description);
    }
  }
  // The name is checked before the line is kept: three refused adds leave the entry without lines,
  // so a caller that catches the error has nothing to remove.
  EXPECT_EQ(e->HeldLines().Count(), 0);

  // The old reference stays; an empty class keeps the reference and empties its name.
  auto line = Line(*e, "Checking", 1, true, "Donor A", "Restricted");
  // Setting an unknown account on an existing line must fail without touching the old value, so
  // that the line stays usable after the error.
  EXPECT_EQ(ErrorOf([&] { line->SetAccount("Nowhere"); }), 0x800403F6u);
  EXPECT_EQ(line->Account(), "Checking");
  // The address is compared, not the content, because an empty reference put in place of the old
  // one would read the same. Emptying the account behaves the other way and does create a new
  // reference object.
  qcListObjectRef* before = &line->ClassRef();
  line->SetClass("");
  EXPECT_EQ(&line->ClassRef(), before);
  EXPECT_EQ(line->Class(), "");

  // Text that is not a number raises, while empty text is ignored rather than read as zero: after
  // "12.5" an empty string leaves 12.5 in place.
  EXPECT_EQ(ErrorOf([&] { line->SetAmountAsString("abc"); }), 0x80040404u);
  line->SetAmountAsString("12.5");
  EXPECT_EQ(line->Amount(), Money(12.5));
  line->SetAmountAsString("");
  EXPECT_EQ(line->Amount(), Money(12.5));
}

// Validate does two things these cases separate: it records the entry's errors, and it changes the
// entry by dropping trailing empty lines. Both are compared after the call.
TEST_F(JournalEntriesTest, EntryChecksRunTogetherAndTrailingEmptyLinesGo) {
  struct Case {
    const char* what;
    std::function<void(JournalEntry&)> fill;
    std::vector<std::uint32_t> errors;
    std::int32_t linesAfter;
  };
  // Shared by the cases that test something other than the balance, so that no balance error mixes
  // with the expected ones.
  const auto balanced = [](JournalEntry& e) {
    Line(e, "Checking", 100, true);
    Line(e, "Gifts", 100, false);
  };
  // Trimming stops at two lines. Two empty lines stay and fail as if there were none, two empty
  // ones after a balanced pair go, and an empty line between filled ones stays without failing: 5
  // debit against 3 and 2 credit leaves four lines.
  const std::vector<Case> cases = {
      {"balanced", balanced, {}, 2},
      {"no lines", [](JournalEntry&) {}, {0x800407E6u}, 0},
      {"only empty lines",
       [](JournalEntry& e) {
         e.HeldLines().Add();
         e.HeldLines().Add();
       },
       {0x800407E6u}, 2},
      {"unbalanced by a cent",
       [](JournalEntry& e) {
         // The difference of 0.01 is 100 ten-thousandths, and there is no tolerance in the balance
         // check, so one cent is enough to refuse the entry.
         Line(e, "Checking", 100, true);
         Line(e, "Gifts", 99.99, false);
       },
       {0x80040709u}, 2},
      {"cents add up exactly",
       [](JournalEntry& e) {
         // In ten-thousandths this is 1000 + 2000 = 3000 and balances exactly. Summed as floating
         // point, 0.1 + 0.2 is not equal to 0.3 and the entry would be refused.
         Line(e, "Checking", 0.10, true);
         Line(e, "Checking", 0.20, true);
         Line(e, "Gifts", 0.30, false);
       },
       {}, 3},
      {"third and fourth empty",
       [&](JournalEntry& e) {
         balanced(e);
         e.HeldLines().Add();
         e.HeldLines().Add();
       },
       {}, 2},
      {"an empty second line stays",
       [](JournalEntry& e) {
         Line(e, "Checking", 5, true);
         e.HeldLines().Add();
         Line(e, "Gifts", 3, false);
         Line(e, "Gifts", 2, false);
       },
       {}, 4},
      {"memo and number at their limits",
       [&](JournalEntry& e) {
         // Both limits are inclusive: 4095 characters of memo and 11 of number pass. The next case
         // adds one character to each and expects both errors, so the second check runs although
         // the first failed.
         e.SetMemo(std::string(4095, 'm'));
         e.SetRefNumber(std::string(11, 'r'));
         balanced(e);
       },
       {}, 2},
      {"memo and number past them",
       [&](JournalEntry& e) {
         e.SetMemo(std::string(4096, 'm'));
         e.SetRefNumber(std::string(12, 'r'));
         balanced(e);
       },
       {0x80040641u, 0x80040708u}, 2},
  };
  for (const auto& c : cases) {
    auto e = NewEntry("");
    c.fill(*e);
    EXPECT_EQ(e->Validate(), c.errors.empty()) << c.what;
    EXPECT_EQ(Numbers(*e->Errors()), c.errors) << c.what;
    EXPECT_EQ(e->HeldLines().Count(), c.linesAfter) << c.what;
  }

  // A failing line is named by its position, counting the empty one before it.
  auto e = NewEntry();
  // The two filled lines carry equal amounts, so the balance check adds nothing and the entry has
  // just one error. Its field is "2" because the empty first line keeps its place, and the reason
  // itself is found in that line's own errors.
  e->HeldLines().Add();
  Line(*e, "", 10, true);
  Line(*e, "Gifts", 10, false);
  EXPECT_FALSE(e->Validate());
  ASSERT_EQ(Numbers(*e->Errors()), std::vector<std::uint32_t>{0x800403F3u});
  EXPECT_EQ(Field(*e->Errors(), 1), "2");
  EXPECT_EQ(Numbers(*e->HeldLines().Item(com::Variant(2))->Errors()), std::vector<std::uint32_t>{0x8004070Cu});
}

// Lines are entered as D1, C1, D2, C2 and come out as D1, D2, C1, C2: the debits first, then the
// credits, with the entered order kept within each group. The expected text also fixes the order
// of the children within a line.
TEST_F(JournalEntriesTest, DebitsAreWrittenBeforeCreditsInBothForms) {
  auto e = NewEntry("");
  Line(*e, "Checking", 10, true, "Donor A")->SetMemo("D1");
  Line(*e, "Gifts", 10, false, "", "Restricted")->SetMemo("C1");
  Line(*e, "Checking", 5, true)->SetMemo("D2");
  Line(*e, "Gifts", 5, false)->SetMemo("C2");
  e->HeldLines().Add("", {}, true);  // an empty debit line is written as an empty aggregate
  EXPECT_EQ(AddBody(*e),
            "<TxnDate>2026-03-01</TxnDate><RefNumber></RefNumber>"
            "<JournalDebitLine><AccountRef><FullName>Checking</FullName></AccountRef><Amount>10.00</Amount>"
            "<Memo>D1</Memo><EntityRef><FullName>Donor A</FullName></EntityRef></JournalDebitLine>"
            "<JournalDebitLine><AccountRef><FullName>Checking</FullName></AccountRef><Amount>5.00</Amount>"
            "<Memo>D2</Memo></JournalDebitLine><JournalDebitLine></JournalDebitLine>"
            "<JournalCreditLine><AccountRef><FullName>Gifts</FullName></AccountRef><Amount>10.00</Amount>"
            "<Memo>C1</Memo><ClassRef><FullName>Restricted</FullName></ClassRef></JournalCreditLine>"
            "<JournalCreditLine><AccountRef><FullName>Gifts</FullName></AccountRef><Amount>5.00</Amount>"
            "<Memo>C2</Memo></JournalCreditLine>");
  // 10 - 10 + 5 - 5 is zero, and the empty fifth line adds nothing.
  EXPECT_EQ(e->RemainingAmount(), com::Currency{0});

  // An entry made without a date writes "None" for it.
  auto undated = com::MakeObject<JournalEntry>();
  Line(*undated, "Checking", 1, true);
  // A search from the end limited to position 0 can match only at the start, so this tests a
  // prefix; the remainder of the text does not matter here.
  EXPECT_EQ(AddBody(*undated).rfind("<TxnDate>None</TxnDate><RefNumber></RefNumber><JournalDebitLine>", 0), 0u)
      << AddBody(*undated);

  // The answer form: identity first, the memo, the same line order, the caller's value last
  // unless it is empty or an object.
  auto read = Read(EntryRet("T9", kTwoLines, "<Memo>Gift batch</Memo>"));
  // The answer form names accounts without their ids and leaves out the line ids that were read.
  // TimeCreated loses its time of day, and TimeModified, absent from the record, is written as
  // "None".
  struct Case {
    com::Variant user;
    std::string tail;
  };
  for (const Case& c : {Case{com::Variant(7), "<UserData>7</UserData>"}, Case{com::Variant(), ""},
                        Case{com::Variant(com::ComPtr<com::IDispatch>(entries)), ""}}) {
    // The entry was read and is otherwise locked, yet the caller's value can still be replaced.
    // One entry serves all three cases, with a new builder each time so that the texts do not run
    // together.
    read->SetUserData(c.user);
    xmlBldr b;
    read->XMLQueryRs(b);
    EXPECT_EQ(b.GetXML().ToString(),
              "<TxnID>T9</TxnID><TimeCreated>2026-03-01</TimeCreated><TimeModified>None</TimeModified>"
              "<EditSequence>T9-1</EditSequence><TxnNumber>12</TxnNumber><TxnDate>2026-03-01</TxnDate>"
              "<RefNumber>RT9</RefNumber><Memo>Gift batch</Memo><JournalDebitLine><AccountRef><FullName>Checking"
              "</FullName></AccountRef><Amount>25.00</Amount></JournalDebitLine>"
              "<JournalCreditLine><AccountRef><FullName>Gifts</FullName></AccountRef><Amount>25.00</Amount>"
              "<BillableStatus>NotBillable</BillableStatus></JournalCreditLine>" + c.tail);
  }
}

// What is left to balance: debits less credits over every line.
TEST_F(JournalEntriesTest, TheRemainingAmountIsDebitsLessCredits) {
  struct Case {
    double debit, credit, remaining;
  };
  // The sign tells which side is short: positive means credits are missing, so 150 against 100
  // leaves 50, and negative means debits are missing, so 100 against 150 leaves -50.
  for (const Case& c : {Case{150, 100, 50}, Case{100, 150, -50}, Case{0.10, 0.10, 0}}) {
    auto e = NewEntry();
    Line(*e, "Checking", c.debit, true);
    Line(*e, "Gifts", c.credit, false);
    EXPECT_EQ(e->RemainingAmount(), Money(c.remaining)) << c.debit << " " << c.credit;
  }
  EXPECT_EQ(NewEntry()->RemainingAmount(), com::Currency{0});
}

// The balance and the remaining amount add as currency does, line by line: a running sum past
// the currency range overflows (6) rather than wraps, while one that comes back inside it holds.
TEST_F(JournalEntriesTest, ExtremeAmountsOverflowTheBalanceAndTheRemainingAmount) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  struct Entry {
    std::int64_t amount;  // in ten-thousandths
    bool debit;
  };
  struct Case {
    const char* what;
    std::vector<Entry> lines;
    std::optional<std::int64_t> remaining;     // none: RemainingAmount overflows
    std::optional<std::uint32_t> checkError;  // none: Validate overflows; 0: it passes
  };
  // The second amount is 2 because the remaining amount sums debits less credits while the
  // expected check results fit the opposite sign. The most negative value is one further from zero
  // than the largest, so -max - 1 still fits and -max - 2 does not. With 2, both directions
  // overflow. The same asymmetry explains the last two cases: subtracting the least amount from
  // zero overflows, adding it does not.
  const std::vector<Case> cases = {
      {"the largest debit against the largest credit", {{kMost, true}, {kMost, false}}, 0, 0u},
      {"two debits past the range", {{kMost, true}, {2, true}}, std::nullopt, std::nullopt},
      {"two credits past the range", {{kMost, false}, {2, false}}, std::nullopt, std::nullopt},
      {"a credit between brings the sum back", {{kMost, true}, {1, false}, {1, true}}, kMost, 0x80040709u},
      {"one debit short of the range", {{kMost - 1, true}, {1, true}}, kMost, 0x80040709u},
      // The range holds one more below zero than above it.
      {"a debit of the least amount", {{kLeast, true}}, kLeast, std::nullopt},
      {"a credit of the least amount", {{kLeast, false}}, std::nullopt, 0x80040709u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = NewEntry();
    // The amounts go in as scaled integers. The Money helper works through a double, which cannot
    // hold the largest 64-bit value exactly.
    for (const auto& line : c.lines) e->HeldLines().Add("Checking", com::Currency{line.amount}, line.debit);
    // The order of lines matters for the expected value: max - 1 + 1 stays in range, while max + 1
    // - 1 would overflow at its second step although the total is the same.
    if (c.remaining) {
      EXPECT_EQ(e->RemainingAmount().scaled, *c.remaining);
    } else {
      EXPECT_EQ(ErrorOf([&] { e->RemainingAmount(); }), 6u);
    }
    if (!c.checkError) {
      // Overflow is raised out of Validate, not recorded as a failed check, so there is no error
      // list to compare and the case ends here.
      EXPECT_EQ(ErrorOf([&] { e->Validate(); }), 6u);
      continue;
    }
    const bool passes = e->Validate();
    // A negative amount fails its line's own check as well.
    std::vector<std::uint32_t> errors = Numbers(*e->Errors());
    // Removing the line failures cannot hide a wrong result: where no error is expected, the entry
    // must also pass as a whole, and a failed line would make that comparison fail.
    std::erase(errors, 0x800403F3u);
    EXPECT_EQ(errors, *c.checkError ? std::vector<std::uint32_t>{*c.checkError} : std::vector<std::uint32_t>{});
    EXPECT_EQ(passes, *c.checkError == 0);
  }
}

// Saving the application fields answers whether their commit recorded an error.
TEST_F(JournalEntriesTest, SavingTheApplicationFieldsAnswersWhetherAnyFailed) {
  const std::string owner = OwnFundField();
  auto e = NewEntry();
  // The field is reached before the loop assigns its replies, because each assignment discards
  // whatever is still queued, the field definition included.
  auto fund = e->ApplicationFields()->Item(com::Variant("Fund"));
  struct Case {
    int status;
    bool failed;
  };
  // The result is true for failure, the reverse of Validate. The refused save comes first, so the
  // second round also shows that an earlier error does not stick to the answer.
  for (const Case& c : {Case{3000, true}, Case{0, false}}) {
    // A different text each round gives the field a change to save, so that a message goes out
    // both times.
    fund->SetValue(com::Variant(std::string("General ") + std::to_string(c.status)));
    processor->replies = {Reply("<DataExtAddRs requestID=\"1\" statusCode=\"" + std::to_string(c.status) +
                                "\" statusMessage=\"m\"/>")};
    EXPECT_EQ(e->SaveDataExtensions("T1"), c.failed) << c.status;
    // The id sent is the one passed in, not the entry's own, which at this point is still a
    // pending one.
    EXPECT_NE(processor->sent.back().find("<TxnID>T1</TxnID>"), std::string::npos);
  }
}

TEST_F(JournalEntriesTest, LinesAreAddedAndFoundByPosition) {
  auto e = NewEntry();
  auto& lines = e->HeldLines();
  auto plain = lines.Add();
  // A line added without arguments is a credit of zero with empty references, so code reading it
  // needs no check for a missing account or entity.
  EXPECT_FALSE(plain->IsDebit());
  EXPECT_EQ(plain->Amount(), Money(0));
  EXPECT_EQ(plain->Account(), "");
  EXPECT_EQ(plain->AccountRef().ListID(), "");
  EXPECT_EQ(plain->EntityRef().ListID(), "");
  auto second = lines.Add("Checking", Money(3), true);
  // The last argument is a position counted from 1, and the lines from there on move down: plain
  // and second become first, plain, second.
  auto first = lines.Add("Gifts", Money(3), false, "", "", "", 1);
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Item(com::Variant(1)).get(), first.get());
  EXPECT_EQ(lines.Item(com::Variant(2)).get(), plain.get());
  EXPECT_EQ(lines.Item(com::Variant(3)).get(), second.get());
  // Valid positions here are 1 to 3. The text "1" is not converted to a position, so lines, unlike
  // entries, cannot be reached by a text key.
  for (const com::Variant& key : {com::Variant(0), com::Variant(4), com::Variant("1")}) {
    EXPECT_FALSE(lines.ItemExists(key));
    EXPECT_NE(ErrorOf([&] { lines.Item(key); }), 0u);
  }
  // An empty account is a new, empty reference.
  qcListObjectRef* before = &second->AccountRef();
  second->SetAccount("");
  EXPECT_NE(&second->AccountRef(), before);
  EXPECT_EQ(second->Account(), "");
  EXPECT_EQ(second->AccountRef().ListID(), "");
  // Below qbXML 3.0 the billable status is refused when set as well.
  State().session.versionNumber = 20000;
  EXPECT_EQ(ErrorOf([&] { second->SetBillableStatus(1); }), 0x800403EDu);
}

TEST_F(JournalEntriesTest, AnEntryReadFromThePackageCannotChange) {
  auto e = Read(EntryRet("T1", kTwoLines));
  EXPECT_EQ(e->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(e->CollectionKey(), "T1");
  EXPECT_FALSE(e->LinesPending());
  // The header setters share one guard number, which the line collection and the line itself also
  // raise, so a caller can test for a single code whichever object refused.
  for (const auto& set : std::vector<std::function<void()>>{[&] { e->SetMemo("x"); }, [&] { e->SetRefNumber("x"); },
                                                            [&] { e->SetTxnDate(com::Date{1}); }})
    EXPECT_EQ(ErrorOf(set), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { e->HeldLines().Add(); }), 0x800403EAu);
  auto line = e->HeldLines().Item(com::Variant(1));
  EXPECT_EQ(ErrorOf([&] { line->SetAccount("Gifts"); }), 0x800403EAu);
  // Each guard names its own object.
  const std::pair<std::function<void()>, const char*> sources[] = {
      {[&] { e->SetMemo("x"); }, "Journal Entry"},
      {[&] { e->HeldLines().Add(); }, "JournalEntryLines"},
      {[&] { line->SetAccount("Gifts"); }, "JournalEntryLine"},
      {[&] { line->SetEntity(""); }, "JournalEntryLine"},
  };
  // The guards' source texts are bare names, unlike the prefixed source of a refused name, and the
  // entry's one contains a blank. Callers may compare these texts, so they are checked exactly.
  for (const auto& [set, source] : sources) {
    try {
      set();
      ADD_FAILURE() << source;
    } catch (const com::ComError& error) {
      EXPECT_EQ(error.source(), source);
    }
  }
  EXPECT_EQ(line->ObjectState(), qoObjectStateClean);
  // The guard does not cover everything: a line's memo and debit flag and the entry's user value
  // raise nothing after reading.
  line->SetMemo("kept");
  line->SetIsDebit(false);
  e->SetUserData(com::Variant("mine"));
  // The debit line was just told to be a credit, which would leave two credits of 25.00 and no
  // debit. A new entry like that is refused as unbalanced, but the clean one still passes.
  EXPECT_TRUE(e->Validate());
  // A journal entry has no modify request: asking for one raises an error of its own instead of
  // writing an empty or partial text.
  EXPECT_EQ(ErrorOf([&] {
              xmlBldr b;
              e->XMLModify(b);
            }),
            0x800403EBu);
  // The billable status needs qbXML 3.0 to be read or set, not to be loaded.
  State().session.versionNumber = 20000;
  auto credit = e->HeldLines().Item(com::Variant(2));
  EXPECT_EQ(ErrorOf([&] { credit->BillableStatus(); }), 0x800403EDu);
  State().session.versionNumber = 60000;
  // NotBillable was stored as 2 when the record was read. The version check stands in front of the
  // property and does not alter the value, so it can be read once the session's version allows it.
  EXPECT_EQ(credit->BillableStatus(), 2);
}

// The entry's times answer as text in the user's form, the time of day left out at midnight.
TEST_F(JournalEntriesTest, TheTimesAnswerAsTextWithoutAMidnightTime) {
  // TimeModified comes after RefNumber in this record and is still found, so reading does not
  // depend on the order of the children. It has no time of day, which gives the midnight case.
  auto e = Read(EntryRet("T1", kTwoLines, "<TimeModified>2026-03-02</TimeModified>"));
  // The properties are read by name through the dispatch interface, because that is where the
  // times become text; the variant type is checked below to be a string and not a date.
  com::ComPtr<com::IDispatch> late(e.get());
  EXPECT_EQ(com::Get(late, "TimeCreated").ToString(), "3/1/2026 10:00:00 AM");
  EXPECT_EQ(com::Get(late, "TimeModified").ToString(), "3/2/2026");
  EXPECT_EQ(com::Get(late, "TimeCreated").vt(), com::VT_BSTR);
}

TEST_F(JournalEntriesTest, ABillableStatusOutsideItsEnumerationFailsWhenWrittenOrRead) {
  State().session.versionNumber = 60000;
  auto e = NewEntry();
  auto line = Line(*e, "Checking", 5, true);
  line->SetBillableStatus(7);  // any number is taken
  // The setter accepts 7, so a wrong number surfaces only when the value has to be turned into its
  // text. Code that sets the status must be ready for the error at commit time.
  EXPECT_EQ(ErrorOf([&] {
              xmlBldr b;
              e->XMLInsert(b);
            }),
            0x800403EFu);
  // In the other direction an unknown text already fails while the record is being read, with a
  // different number.
  EXPECT_EQ(ErrorOf([] { Read("<JournalEntryRet><TxnID>T1</TxnID><JournalDebitLine><BillableStatus>Maybe"
                              "</BillableStatus></JournalDebitLine></JournalEntryRet>"); }),
            0x800403F0u);
}

TEST_F(JournalEntriesTest, PendingKeysGrowAndOnlyTheMasterAdds) {
  com::Date none{};
  // A zero date stands for "not given". Add fills it in and hands the same value back through the
  // argument, so the caller's variable and the entry agree afterwards.
  auto first = entries->Add(none);
  EXPECT_NE(none.days, 0);  // the caller's date is now the entry's
  EXPECT_EQ(first->TxnDate(), none);
  EXPECT_EQ(first->CollectionKey(), "JournalEntry1");
  EXPECT_EQ(NewEntry()->CollectionKey(), "JournalEntry2");
  // Clearing the store does not restart the counter: the next key is JournalEntry3, not
  // JournalEntry1, so a key kept from before the clear cannot meet a different entry. The lookup
  // by key then ignores case.
  entries->Clear();
  EXPECT_EQ(NewEntry()->TxnId(), "JournalEntry3");
  EXPECT_TRUE(entries->ItemExists(com::Variant("journalentry3")));

  // A collection created on its own is not the company's master. Add refuses before it touches the
  // error list, so the old error remains, while Commit clears the list first and refuses after
  // that.
  auto own = com::MakeObject<JournalEntries>();
  own->Errors()->Add(1, "kept", "kept");
  EXPECT_EQ(ErrorOf([&] { own->Add(); }), 0x800403FDu);
  EXPECT_EQ(own->Errors()->Count(), 1);
  EXPECT_EQ(ErrorOf([&] { own->Commit(); }), 0x800403FDu);
  EXPECT_EQ(own->Errors()->Count(), 0);
  EXPECT_TRUE(processor->sent.empty());
}

// A post may hold more entries than a 16-bit position counts: past 32767 the commit numbers on
// (each entry here fails its check, so nothing is sent), a member past them is committed and a
// look-up by TxnID finds the last one, where 16-bit positions would stop the post with an overflow.
TEST_F(JournalEntriesTest, ACommitOfMoreEntriesThanASixteenBitPositionCountsGoesOn) {
  // With the error mode off, Commit returns the number of failures instead of raising, which is
  // what the expected count relies on.
  State().session.errorMode = false;
  // 32767 is the largest signed 16-bit value, so the entry added after the loop stands at 32768,
  // the first position that would not fit.
  for (int i = 0; i < 32767; ++i) NewEntry();
  auto last = NewEntry();
  const auto sent = processor->sent.size();
  EXPECT_EQ(entries->Commit(), 32768);
  EXPECT_NO_THROW(entries->Commit(last));
  EXPECT_EQ(entries->GetByTxnID(last->TxnId()).get(), last.get());
  EXPECT_EQ(processor->sent.size(), sent);
}

TEST_F(JournalEntriesTest, ARefusedEntryAmongAcceptedOnesKeepsItsErrorAndIsSentAgain) {
  for (const char* ref : {"A", "B", "C"}) {
    auto e = NewEntry(ref);
    Line(*e, "Checking", 10, true);
    Line(*e, "Gifts", 10, false);
  }
  // The caller's value is set before the commit to show that reading the reply back into the entry
  // does not erase it.
  entries->Item(com::Variant(1))->SetUserData(com::Variant("ledger-1"));
  // The responses come in another order than the requests; their ids pair them.
  processor->replies = {Reply(Response("JournalEntryAddRs", "3", 0, EntryRet("T3", kTwoLines)) +
                              Response("JournalEntryAddRs", "2", 3100, "", "The name is in use.") +
                              Response("JournalEntryAddRs", "1", 0, EntryRet("T1", kTwoLines)))};
  // The error mode is on, so one refusal makes Commit raise at the end. By then the accepted
  // entries have already taken over their ids and become clean, so the caller must not send them
  // again.
  EXPECT_EQ(ErrorOf([&] { entries->Commit(); }), 0x800403FFu);
  ASSERT_EQ(processor->sent.size(), 1u);
  ASSERT_EQ(Numbers(*entries->Errors()), std::vector<std::uint32_t>{0x800403FAu});
  EXPECT_EQ(Field(*entries->Errors(), 1), "JournalEntry2");
  auto second = entries->Item(com::Variant(2));
  EXPECT_EQ(second->ObjectState(), qoObjectStateNew);
  // The collection's error names the entry by its key and the entry's own list says why. Status
  // 3100 becomes a specific number with "Name" as its field, whereas status 3000 below gives a
  // general number and keeps the text.
  EXPECT_EQ(Numbers(*second->Errors()), std::vector<std::uint32_t>{0x800403F9u});
  EXPECT_EQ(Field(*second->Errors(), 1), "Name");
  // Key and id part ways here: the entry is still found under its pending key although its TxnID
  // is now T1. Looking up by id and looking up by key are therefore different questions after a
  // commit.
  auto first = entries->Item(com::Variant("JournalEntry1"));
  EXPECT_EQ(first->TxnId(), "T1");
  EXPECT_EQ(first->CollectionKey(), "JournalEntry1");  // the pending key outlives the package's id
  EXPECT_EQ(first->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(first->UserData().ToString(), "ledger-1");
  EXPECT_EQ(entries->Item(com::Variant(3))->TxnId(), "T3");

  // Only the refused one goes again, under its position; error mode off returns the count.
  State().session.errorMode = false;
  // The request keeps number 2, the entry's position in the store, although it is the sole one in
  // the message. Numbering the requests sent from 1 would pair the reply with the wrong entry.
  processor->replies = {Reply(Response("JournalEntryAddRs", "2", 3000,  "",
                                       "Invalid date. QuickBooks error message: The date is closed."))};
  EXPECT_EQ(entries->Commit(), 1);
  const std::string& sent = processor->sent.back();
  EXPECT_NE(sent.find("<JournalEntryAddRq requestID = \"2\">"), std::string::npos);
  EXPECT_EQ(sent.find("requestID = \"1\""), std::string::npos);
  // There is one number, not two, so the error of the first attempt was dropped before the second.
  // Of the message, the part after "QuickBooks error message:" is kept as the description.
  EXPECT_EQ(Numbers(*second->Errors()), std::vector<std::uint32_t>{0x800403E9u});
  EXPECT_EQ(second->Errors()->Item(com::Variant(1))->Description(), "The date is closed.");
  EXPECT_EQ(Field(*second->Errors(), 1), "QuickBooks: ");
}

// A message that cannot be sent is no refusal of its requests: the exchange's own error ends the
// commit in either error mode, and only what the validation found before is recorded.
TEST_F(JournalEntriesTest, AMessageThatCannotBeSentEndsTheCommitWithTheExchangesError) {
  for (bool errorMode : {true, false}) {
    // Empties the store between rounds; otherwise the entries left by the first round would be
    // checked and recorded again in the second.
    entries->Clear();
    State().session.errorMode = errorMode;
    auto sent = NewEntry("A");
    Line(*sent, "Checking", 10, true);
    Line(*sent, "Gifts", 10, false);
    NewEntry("B");  // no lines: fails its validation
    processor->fail = true;
    try {
      entries->Commit();
      ADD_FAILURE() << "no error, error mode " << errorMode;
    } catch (const com::ComError& error) {
      EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040401u);
      EXPECT_EQ(error.description(), processor->failureText);
    }
    processor->fail = false;
    // The one error belongs to the entry without lines. The entry that was to be sent stays new
    // and without errors, so a later commit can send it once messages get through.
    EXPECT_EQ(Numbers(*entries->Errors()), std::vector<std::uint32_t>{0x800403F3u}) << errorMode;
    EXPECT_EQ(sent->ObjectState(), qoObjectStateNew);
    EXPECT_EQ(sent->Errors()->Count(), 0);
  }
}

// After a commit every entry saves its application fields under its own id, the refused one
// (still under its pending key) as well as the accepted one.
TEST_F(JournalEntriesTest, ACommitSavesTheApplicationFieldsOfEveryEntry) {
  const std::string owner = OwnFundField();
  for (const char* ref : {"A", "B"}) {
    auto e = NewEntry(ref);
    Line(*e, "Checking", 10, true);
    Line(*e, "Gifts", 10, false);
    e->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant(std::string("General ") + ref));
  }
  // Counted after the fields were set, so a message that fetched the field definition falls before
  // the mark. From here on three are expected: the add requests together in one, then one field
  // save per entry.
  const auto before = processor->sent.size();
  const std::string added = "<DataExtAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>";
  processor->replies = {Reply(Response("JournalEntryAddRs", "1", 0, EntryRet("T1", kTwoLines)) +
                              Response("JournalEntryAddRs", "2", 3000, "", "The date is closed.")),
                        Reply(added), Reply(added)};
  EXPECT_EQ(entries->Commit(), 1);
  ASSERT_EQ(processor->sent.size(), before + 3);
  EXPECT_NE(processor->sent[before + 1].find("<TxnID>T1</TxnID>"), std::string::npos) << processor->sent[before + 1];
  // The refused entry has no id from the package, so its fields go out under the pending key.
  EXPECT_NE(processor->sent[before + 2].find("<TxnID>JournalEntry2</TxnID>"), std::string::npos)
      << processor->sent[before + 2];
}

// The list's check asks every entry, without stopping at the first that fails, and names each
// one that fails by its key; identity, not equality, finds an entry's position.
TEST_F(JournalEntriesTest, TheListsCheckAsksEveryEntryAndNamesEachThatFails) {
  auto first = NewEntry("A");  // no lines: fails
  auto good = NewEntry("B");
  Line(*good, "Checking", 10, true);
  Line(*good, "Gifts", 10, false);
  auto third = NewEntry("C");  // no lines: fails
  // A leftover error makes the check meaningful: had Validate not cleared the list, three numbers
  // would be found instead of two.
  entries->Errors()->Add(1, "stale", "from an earlier call");
  EXPECT_FALSE(entries->Validate());
  EXPECT_EQ(Numbers(*entries->Errors()), (std::vector<std::uint32_t>{0x800403F3u, 0x800403F3u}));
  EXPECT_EQ(Field(*entries->Errors(), 1), first->CollectionKey());
  EXPECT_EQ(Field(*entries->Errors(), 2), third->CollectionKey());
  EXPECT_EQ(entries->Errors()->Item(com::Variant(1))->Description(),
            "Indicated object failed validation.  Check object's errors for details.");
  EXPECT_GT(first->Errors()->Count(), 0);
  EXPECT_GT(third->Errors()->Count(), 0);  // asked after the first failure too
  EXPECT_EQ(good->Errors()->Count(), 0);
  EXPECT_TRUE(processor->sent.empty());

  // IndexOf counts from 1 and answers 0 for an object it does not hold. The lookup by TxnID
  // differs: it counts from 0 and has its own constant for "not held".
  EXPECT_EQ(entries->IndexOf(good.get()), 2);
  auto twin = Read(EntryRet("T9", kTwoLines));
  auto held = Read(EntryRet("T9", kTwoLines));
  entries->AddLoaded(held);
  EXPECT_EQ(entries->IndexOf(held.get()), 4);
  EXPECT_EQ(entries->IndexOf(twin.get()), 0);  // equal to a held entry, yet another object
}

TEST_F(JournalEntriesTest, CommittingOneMember) {
  auto good = NewEntry();
  Line(*good, "Checking", 1, true);
  Line(*good, "Gifts", 1, false);
  auto bad = NewEntry();
  State().session.errorMode = false;

  EXPECT_EQ(entries->Commit(bad), 1);
  // The field is the entry's position in the store, which is 2, even though it was committed
  // alone.
  EXPECT_EQ(Field(*entries->Errors(), 1), "2");
  // This entry is valid in itself, so the refusal can have no other reason than that the
  // collection does not hold it.
  auto stranger = com::MakeObject<JournalEntry>();
  Line(*stranger, "Checking", 1, true);
  Line(*stranger, "Gifts", 1, false);
  EXPECT_EQ(entries->Commit(stranger), 1);
  EXPECT_EQ(Numbers(*entries->Errors()), std::vector<std::uint32_t>{0x800403FEu});
  EXPECT_EQ(Field(*entries->Errors(), 1), "Object");
  EXPECT_TRUE(processor->sent.empty());

  // The reply's id is 1 because the entry stands at the first position.
  processor->replies = {Reply(Response("JournalEntryAddRs", "1", 0, EntryRet("T1", kTwoLines)))};
  EXPECT_EQ(entries->Commit(good), 0);
  EXPECT_EQ(good->TxnId(), "T1");
  EXPECT_EQ(entries->Commit(good), 0);  // Clean: nothing to send
  EXPECT_EQ(processor->sent.size(), 1u);

  // A member of another kind is refused where its position is taken: after the errors were
  // cleared and the master checked.
  com::ComPtr<com::IDispatch> late(entries);
  const com::Variant account(com::ComPtr<com::IDispatch>(dynamic_cast<Accounts*>(company->Collection("Accounts").get())
                                                             ->Item(com::Variant("Checking"))));
  entries->Errors()->Add(1, "left", "by the last commit");
  // The call is made by name, since the typed method would not compile with an account. Error 13
  // is a type mismatch, and the empty error list shows that clearing came before it. On a
  // collection that is not the master the same argument gives the master error, so that check
  // comes first.
  EXPECT_EQ(ErrorOf([&] { com::Call(late, "Commit", account); }), 13u);
  EXPECT_EQ(entries->Errors()->Count(), 0);
  auto own = com::MakeObject<JournalEntries>();
  EXPECT_EQ(ErrorOf([&] { com::Call(com::ComPtr<com::IDispatch>(own), "Commit", account); }), 0x800403FDu);
}

TEST_F(JournalEntriesTest, EachQueryWritesItsFilter) {
  struct Case {
    const char* what;
    std::function<void()> query;
    std::string children;
  };
  const std::string all = "<IncludeLineItems>true</IncludeLineItems>";
  // Leaving the lines out writes no element at all rather than a false one. A zero date is omitted
  // from its range, while empty reference numbers are written as empty elements. The half in
  // 46082.5 is half a day and appears as 12:00:00. With account and entity together, the entity
  // filter is written first whatever the argument order.
  const std::vector<Case> cases = {
      {"all", [&] { entries->GetAll(true, 5); }, "<MaxReturned>5</MaxReturned>" + all},
      {"all without lines", [&] { entries->GetAll(false); }, ""},
      {"date macro", [&] { entries->GetByDateMacro(6); }, "<TxnDateRangeFilter><DateMacro>LastMonth</DateMacro></TxnDateRangeFilter>" + all},
      {"no date macro", [&] { entries->GetByDateMacro(0, false); }, "<TxnDateRangeFilter></TxnDateRangeFilter>"},
      {"two zero dates", [&] { entries->GetByDateSpan({}, {}, false, false); }, "<TxnDateRangeFilter></TxnDateRangeFilter>"},
      {"modified dates", [&] { entries->GetByDateSpan(com::Date{46082.5}, {}, true, false); },
       "<ModifiedDateRangeFilter><FromModifiedDate>2026-03-01T12:00:00</FromModifiedDate></ModifiedDateRangeFilter>"},
      {"entities", [&] { entries->GetByEntity({"Donor A", "Printer"}, false, false); },
       "<EntityFilter><FullName>Donor A</FullName><FullName>Printer</FullName></EntityFilter>"},
      {"accounts with children", [&] { entries->GetByAccount({"Checking"}, true, false); },
       "<AccountFilter><FullNameWithChildren>Checking</FullNameWithChildren></AccountFilter>"},
      {"account and entity", [&] { entries->GetByAccountAndEntity("Gifts", false, "Donor A", true, false, 3); },
       "<MaxReturned>3</MaxReturned><EntityFilter><FullNameWithChildren>Donor A</FullNameWithChildren></EntityFilter>"
       "<AccountFilter><FullName>Gifts</FullName></AccountFilter>"},
      {"empty number range", [&] { entries->GetByRefNumber("", "", false); },
       "<RefNumberRangeFilter><FromRefNumber></FromRefNumber><ToRefNumber></ToRefNumber></RefNumberRangeFilter>"},
      {"number match", [&] { entries->GetByRefNumberMatch("G-", 1, false); },
       "<RefNumberFilter><MatchCriterion>StartsWith</MatchCriterion><RefNumber>G-</RefNumber></RefNumberFilter>"},
      {"one entity", [&] { entries->GetBySingleEntity("Donor A", false, false); },
       "<EntityFilter><FullName>Donor A</FullName></EntityFilter>"},
      {"one account", [&] { entries->GetBySingleAccount("Gifts", true, false); },
       "<AccountFilter><FullNameWithChildren>Gifts</FullNameWithChildren></AccountFilter>"},
  };
  for (const auto& c : cases) {
    processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 1, "", "No match"))};
    c.query();
    ASSERT_FALSE(processor->sent.empty()) << c.what;
    const std::string& sent = processor->sent.back();
    const auto open = sent.find("<JournalEntryQueryRq>"), close = sent.find("</JournalEntryQueryRq>");
    ASSERT_NE(close, std::string::npos) << c.what;
    // 21 is the length of the opening request tag, so the slice holds exactly the children between
    // the two tags. A filter written outside the request would not be seen as correct here.
    EXPECT_EQ(sent.substr(open + 21, close - open - 21), c.children) << c.what;
    EXPECT_EQ(entries->Errors()->Count(), 0) << c.what;  // nothing found is no failure
  }

  // The list checks come before anything is sent and are what the query returns.
  processor->sent.clear();
  // Puts an entry in the store, so that the count of 0 after the refused query shows it was
  // emptied.
  NewEntry();
  // The refusal comes back as the return value, where a successful query gives a count. Read as
  // signed it is negative, which is how a caller can tell the two apart.
  EXPECT_EQ(static_cast<std::uint32_t>(entries->GetByEntity({})), 0x800403FBu);
  EXPECT_EQ(entries->Count(), 0);
  EXPECT_EQ(Field(*entries->Errors(), 1), "GetByEntity");
  EXPECT_EQ(static_cast<std::uint32_t>(entries->GetByAccount({"Checking", "Gifts"}, true)), 0x80040640u);
  EXPECT_EQ(Field(*entries->Errors(), 1), "JournalEntry");
  // A match criterion outside its enumeration is different again: it raises instead of being
  // returned, because it is found only while the filter is being written.
  EXPECT_EQ(ErrorOf([&] { entries->GetByRefNumberMatch("x", 4); }), 0x800403EFu);
  EXPECT_TRUE(processor->sent.empty());
}

// A list the checks refuse still starts the query: the store is emptied and the builder holds a
// new message, not the request an earlier query left half-written when it stopped.
TEST_F(JournalEntriesTest, ARefusedListStartsANewMessageAndEmptiesTheStore) {
  struct Case {
    const char* what;
    std::function<std::int32_t()> query;
    std::uint32_t number;
    const char* field;
  };
  const std::vector<Case> cases = {
      {"no entities", [&] { return entries->GetByEntity({}); }, 0x800403FBu, "GetByEntity"},
      {"no accounts", [&] { return entries->GetByAccount({}); }, 0x800403FBu, "GetByAccount"},
      {"two accounts with children", [&] { return entries->GetByAccount({"Checking", "Gifts"}, true); }, 0x80040640u,
       "JournalEntry"},
  };
  // The text of a builder that was just cleared is the yardstick. After a refusal, the
  // collection's builder must hold exactly this and nothing of a request.
  xmlBldr fresh;
  fresh.NewClear();
  const std::string head = fresh.GetXML().ToString();
  for (const auto& c : cases) {
    processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T1") + EntryRet("T2")))};
    ASSERT_EQ(entries->GetAll(), 2) << c.what;
    EXPECT_EQ(ErrorOf([&] { entries->GetByRefNumberMatch("x", 4); }), 0x800403EFu) << c.what;  // stops mid-request
    // Drops the message of the successful query, so the last check in the loop concerns the
    // refused one alone.
    processor->sent.clear();
    EXPECT_EQ(static_cast<std::uint32_t>(c.query()), c.number) << c.what;
    EXPECT_EQ(entries->Count(), 0) << c.what;
    ASSERT_EQ(entries->Errors()->Count(), 1) << c.what;
    EXPECT_EQ(Field(*entries->Errors(), 1), c.field) << c.what;
    EXPECT_EQ(entries->Builder().GetXML().ToString(), head) << c.what;
    EXPECT_TRUE(processor->sent.empty()) << c.what;
  }
}

TEST_F(JournalEntriesTest, QueriesReplaceTheStoreAndARefusalIsRecorded) {
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T1", kTwoLines) + EntryRet("T2")))};
  EXPECT_EQ(entries->GetAll(), 2);
  EXPECT_EQ(entries->Item(com::Variant("T2"))->CollectionKey(), "T2");
  EXPECT_TRUE(entries->Item(com::Variant(2))->LinesPending());

  // A refused query reads no entries, and the refusal is recorded: not taken for "nothing found".
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 3000, "", "The filter is not valid."))};
  EXPECT_EQ(entries->GetByRefNumber("A", "B"), 0);
  ASSERT_EQ(entries->Errors()->Count(), 1);
  // The number recorded is the package's own status, 3000, not one of the library's codes as with
  // a refused commit.
  EXPECT_EQ(entries->Errors()->Item(com::Variant(1))->Number(), 3000);
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T1", kTwoLines) + EntryRet("T2")))};
  ASSERT_EQ(entries->GetAll(), 2);

  // By TxnID: a held entry costs nothing; another is appended once, then held.
  processor->sent.clear();
  // T1 is answered by the held object itself. Together with the two requests for T7 that makes
  // three lookups and one message, the count checked below.
  EXPECT_EQ(entries->GetByTxnID("T1").get(), entries->Item(com::Variant(1)).get());
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T7", kTwoLines)))};
  auto seventh = entries->GetByTxnID("T7");
  ASSERT_TRUE(seventh);
  EXPECT_EQ(entries->Count(), 3);
  EXPECT_EQ(entries->GetByTxnID("T7").get(), seventh.get());
  EXPECT_EQ(processor->sent.size(), 1u);
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 1, "", "No match"))};
  // No match gives an empty pointer without raising, and nothing is added to the store, so callers
  // must test the result before using it.
  EXPECT_FALSE(entries->GetByTxnID("T404"));
  EXPECT_EQ(entries->Count(), 3);
}

TEST_F(JournalEntriesTest, PendingLinesAreReadThroughTheMasterUntilALineArrives) {
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T1") + EntryRet("T2")))};
  ASSERT_EQ(entries->GetAll(false), 2);
  auto first = entries->Item(com::Variant(1));
  auto second = entries->Item(com::Variant(2));
  processor->sent.clear();

  // One reply is enough for two reads: the first fetches the lines and ends the pending state, the
  // second answers from the entry.
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T1", kTwoLines)))};
  EXPECT_EQ(first->Lines()->Count(), 2);
  EXPECT_EQ(first->Lines()->Count(), 2);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<TxnID>T1</TxnID><IncludeLineItems>true</IncludeLineItems>"), std::string::npos);

  // An entry the package answers without lines stays pending: every read asks again.
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T2"))),
                        Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T2")))};
  EXPECT_EQ(second->Lines()->Count(), 0);
  EXPECT_TRUE(second->LinesPending());
  EXPECT_EQ(second->Lines()->Count(), 0);
  ASSERT_EQ(processor->sent.size(), 3u);
  EXPECT_NE(processor->sent[2].find("<TxnID>T2</TxnID>"), std::string::npos);
  // Reading lines fills in the entry that is already held. It does not append the fetched record
  // as another one.
  EXPECT_EQ(entries->Count(), 2);

  // A read whose message cannot be sent raises the exchange's error; the entry stays pending.
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { second->Lines(); }), 0x80040401u);
  processor->fail = false;
  EXPECT_TRUE(second->LinesPending());
}

TEST_F(JournalEntriesTest, DeleteAndVoidSendAtOnce) {
  processor->replies = {Reply(Response("JournalEntryQueryRs", "1", 0, EntryRet("T1", kTwoLines) + EntryRet("T2", kTwoLines)))};
  ASSERT_EQ(entries->GetAll(), 2);
  struct Case {
    std::function<void()> call;
    int status;
    std::uint32_t raised;
    std::int32_t countAfter;
    const char* request;
  };
  // The cases share one store and must run in this order. Deleting T1 with false succeeds but
  // leaves the store at 2; the refused delete and void change nothing; the accepted void removes
  // T2, giving 1; the last delete removes T1, giving 0.
  const std::vector<Case> cases = {
      {[&] { entries->Delete("T1", false); }, 0, 0, 2, "<TxnDelRq requestID = \"1\"><TxnDelType>JournalEntry</TxnDelType><TxnID>T1</TxnID></TxnDelRq>"},
      {[&] { entries->Delete("T1"); }, 3120, 0x80040402u, 2, "<TxnDelType>JournalEntry</TxnDelType>"},
      {[&] { entries->Void("T2"); }, 3120, 0x80040403u, 2, "<TxnVoidRq requestID = \"1\"><TxnVoidType>JournalEntry</TxnVoidType><TxnID>T2</TxnID></TxnVoidRq>"},
      {[&] { entries->Void("T2"); }, 0, 0, 1, "<TxnVoidType>JournalEntry</TxnVoidType>"},
      {[&] { entries->Delete("T1"); }, 0, 0, 0, "<TxnID>T1</TxnID>"},
  };
  for (const auto& c : cases) {
    processor->replies = {Reply(Response("TxnDelRs", "1", c.status, "", "Object not found"))};
    EXPECT_EQ(ErrorOf(c.call), c.raised) << c.request;
    EXPECT_EQ(entries->Count(), c.countAfter) << c.request;
    EXPECT_NE(processor->sent.back().find(c.request), std::string::npos) << processor->sent.back();
    // A refused delete or void is raised to the caller and leaves nothing in the collection's
    // error list, unlike a refused query or commit.
    EXPECT_EQ(entries->Errors()->Count(), 0);
  }
}

// The collection's TxnID look-up follows every change of its store and of its elements' ids:
// ids replaced, read from a record or given by a commit's reply, an element another collection
// holds too, an id two elements hold, removals and a clear.
// The look-up by id against a walk of the store in position order, over a long run of adds,
// id changes (empty, in another case, held twice), removals and clears: the first member whose
// id is equal, case counted, or none.
TEST_F(JournalEntriesTest, TheTxnIdLookUpAnswersAsAWalkOfTheStoreDoes) {
  // Chosen to make collisions likely: an empty id, two that differ only in case and two that
  // differ only in their last character. With eight ids over thousands of steps, several members
  // often share one.
  const std::vector<std::string> ids = {"", "A", "a", "B", "C", "80000001-1", "80000001-2", "T"};
  std::vector<com::ComPtr<qcTxnObject>> pool;
  // A fixed seed makes the run repeatable, so a failing step number can be reproduced. The
  // unsigned multiplication wraps by definition, and the upper half of the seed is used because
  // the low bits of such a generator repeat after short periods.
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // The slow but obvious answer to compare with. Item counts from 1 and the lookup from 0, hence
  // the subtraction.
  const auto walk = [&](const std::string& id) {
    for (std::int32_t i = 1; i <= entries->Count(); ++i)
      if (entries->Item(com::Variant(i))->TxnIdText() == id) return static_cast<std::size_t>(i - 1);
    return qcTxnList::kNotHeld;
  };
  for (int step = 0; step < 3000; ++step) {
    // Of twenty values, seven add a new element, two add a known one again, eight change an id and
    // two remove. The last one clears one time in ten, about one step in two hundred, so the store
    // has time to grow between clears.
    const std::uint32_t op = next(20);
    if (op < 7 || pool.empty()) {
      auto element = entries->NewMember();
      element->SetTxnId(ids[next(static_cast<std::uint32_t>(ids.size()))]);
      pool.push_back(element);
      entries->AddHeld(element, "");  // without a key: ids may repeat
    } else if (op < 9) {
      entries->AddHeld(pool[next(static_cast<std::uint32_t>(pool.size()))], "");  // held a second time
    } else if (op < 17) {
      // The pool also keeps elements that were removed or cleared away, so ids change on members
      // held twice, once or not at all. A lookup that still followed a released element would show
      // up here.
      pool[next(static_cast<std::uint32_t>(pool.size()))]->SetTxnId(ids[next(static_cast<std::uint32_t>(ids.size()))]);
    } else if (op < 19 && entries->Count() > 0) {
      entries->Remove(com::Variant(static_cast<std::int32_t>(next(static_cast<std::uint32_t>(entries->Count())) + 1)));
    } else if (next(10) == 0) {
      entries->Clear();
    }
    // All ids are asked after every step, not just the one that changed, because a change to one
    // can alter which member answers for another.
    for (const auto& id : ids) ASSERT_EQ(entries->FindTxnId(id), walk(id)) << "step " << step << " id " << id;
  }
}

TEST_F(JournalEntriesTest, TheTxnIdLookUpFollowsTheStoreAndEachElementsId) {
  // Keeps the elements alive independently of the collections, so that ids can be changed after a
  // clear.
  std::vector<com::ComPtr<qcTxnObject>> made;
  const auto add = [&](const std::string& id) {
    made.push_back(entries->NewMember());
    made.back()->SetTxnId(id);
    entries->AddLoaded(made.back());
  };
  add("A");
  add("B");
  auto other = com::MakeObject<JournalEntries>();
  struct Expected {
    const qcTxnList* list;
    const char* id;
    std::size_t position;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<Expected> expected;
  };
  constexpr std::size_t none = qcTxnList::kNotHeld;
  const qcTxnList* list = entries;
  // The steps build on one another, so they cannot be reordered or run alone. After the commit the
  // store reads C, D, E, T9, and the expected positions further down follow from that.
  const Step steps[] = {
      {"loaded", [] {}, {{list, "A", 0}, {list, "B", 1}, {list, "C", none}}},
      {"an id replaced", [&] { made[0]->SetTxnId("C"); }, {{list, "A", none}, {list, "C", 0}, {list, "B", 1}}},
      {"an id read from a record",
       [&] {
         xml::Document doc;
         doc.LoadXml("<JournalEntryRet><TxnID>D</TxnID><EditSequence>1</EditSequence></JournalEntryRet>");
         made[1]->FromDom(*doc.documentElement());
       },
       {{list, "B", none}, {list, "D", 1}}},
      {"added after a look-up", [&] { add("E"); }, {{list, "E", 2}, {list, "C", 0}}},
      {"an id given by a commit's reply",
       [&] {
         // This entry becomes the fourth in the store, so its request id is 4. It is not added to
         // the list of made elements, whose fourth member is therefore the second holder of C in a
         // later step.
         auto entry = NewEntry();
         Line(*entry, "Checking", 10, true);
         Line(*entry, "Gifts", 10, false);
         processor->replies = {Reply(Response("JournalEntryAddRs", "4", 0, EntryRet("T9", kTwoLines)))};
         ASSERT_EQ(entries->Commit(entry), 0);
       },
       {{list, "JournalEntry1", none}, {list, "T9", 3}}},
      {"held by a second collection too",
       [&] {
         // One id change has to reach both collections: F is found at 2 in the first and at 0 in
         // the second, and E in neither.
         other->AddLoaded(made[2]);
         made[2]->SetTxnId("F");
       },
       {{list, "E", none}, {list, "F", 2}, {other.get(), "F", 0}, {other.get(), "E", none}}},
      {"let go by the second collection",
       [&] {
         other->Clear();
         made[2]->SetTxnId("G");
       },
       {{list, "G", 2}, {other.get(), "G", none}}},
      {"an id held twice: the first holder answers",
       [&] {
         made.push_back(entries->NewMember());
         made.back()->SetTxnId("C");
         entries->AddHeld(made.back(), "");
       },
       {{list, "C", 0}}},
      {"the first holder's id replaced", [&] { made[0]->SetTxnId("H"); }, {{list, "H", 0}, {list, "C", 4}}},
      {"the first removed", [&] { entries->Remove(com::Variant(1)); },
       {{list, "H", none}, {list, "D", 0}, {list, "G", 1}, {list, "T9", 2}, {list, "C", 3}}},
      {"cleared", [&] { entries->Clear(); }, {{list, "D", none}, {list, "T9", none}, {list, "C", none}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    for (const auto& [in, id, position] : step.expected) {
      EXPECT_EQ(in->FindTxnId(id), position) << id;
      EXPECT_EQ(in->HoldsTxnId(id), position != none) << id;
    }
  }
  // An element outlives the collections that held it; its id still changes.
  made[3]->SetTxnId("I");
  EXPECT_EQ(entries->Count(), 0);
}

// A store of many transactions, each given its id by one commit's reply, whether they wait
// under pending ids or under none yet (as the vendors' pending payments do): every look-up after
// it finds its own.
TEST_F(JournalEntriesTest, EveryIdACommitGivesIsFoundAfterIt) {
  constexpr int kEntries = 2000;
  // With pending ids, 2000 different ids are replaced during one commit. Without ids, all members
  // start under the same empty one and leave it one by one, the case in which many holders share a
  // single id.
  for (const bool withoutIds : {false, true}) {
    SCOPED_TRACE(withoutIds ? "held without ids" : "under pending ids");
    entries->Clear();
    std::string responses;
    for (int i = 1; i <= kEntries; ++i) {
      com::ComPtr<JournalEntry> entry;
      if (withoutIds) {
        // Made through the collection's factory and added without a key, which bypasses the
        // numbering that Add does. The date has to be set by hand, as Add would have supplied it.
        entry = com::ComPtr<JournalEntry>(static_cast<JournalEntry*>(entries->NewMember().get()));
        entry->SetTxnDate(com::Date{46082});
        entries->AddHeld(entry, "");
      } else {
        entry = NewEntry("R" + std::to_string(i));
      }
      Line(*entry, "Checking", 10, true);
      Line(*entry, "Gifts", 10, false);
      responses += Response("JournalEntryAddRs", std::to_string(i), 0, EntryRet("T" + std::to_string(i), kTwoLines));
    }
    // Before the commit the empty id is answered by the first of its 2000 holders, position 0. In
    // the other round the pending ids are real ids, so nobody holds the empty one.
    EXPECT_EQ(entries->FindTxnId(""), withoutIds ? 0u : qcTxnList::kNotHeld);
    processor->replies = {Reply(responses)};
    ASSERT_EQ(entries->Commit(), 0);
    for (int i = 1; i <= kEntries; ++i)
      EXPECT_EQ(entries->FindTxnId("T" + std::to_string(i)), static_cast<std::size_t>(i - 1)) << i;
    // The reverse check: the ids that were replaced must be gone. In the first round JournalEntry1
    // survives as a collection key, yet it must no longer be found as a TxnID.
    EXPECT_FALSE(entries->HoldsTxnId(""));
    EXPECT_FALSE(entries->HoldsTxnId("JournalEntry1"));
  }
}

}  // namespace
}  // namespace tandrel
