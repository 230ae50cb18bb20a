// Checks and credit-card charges and credits over a canned company: the amount in words, the
// account rules, the line rules of the check, the bodies by kind, edition and version, the
// amount that follows the lines, the paid-status queries and the commit of changed lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "canned_company.h"
#include "com/convert.h"
#include "com/late.h"
#include "member_names.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/BankingTxns.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/items/Items.h"
#include "tandrel/qcErrors.h"
#include "tandrel/xmlBldr.h"
#include "testing/fake.h"
#include "xml/document.h"

namespace tandrel {
namespace {

using testing::Reply;
// Takes a callable and gives the number it raised. The tests compare that with a library code such
// as 0x800407E3 or with a plain automation number such as 13 or 438.
constexpr auto ErrorOf = testing::RaisedNumber;

// Builds one response element. The severity follows the status: 0 gives Info, anything else Error.
// `body` and `message` go in unescaped, so callers have to pass text that is already valid XML.
// `id` matters where several answers come in one reply: a commit matches them to its members by
// requestID.
std::string Rs(const std::string& rs, const std::string& id, int status, const std::string& body,
               const std::string& message = "Status OK") {
  return "<" + rs + " requestID=\"" + id + "\" statusCode=\"" + std::to_string(status) + "\" statusSeverity=\"" +
         (status ? "Error" : "Info") + "\" statusMessage=\"" + message + "\">" + body + "</" + rs + ">";
}
// One name serves as both Name and FullName, so these are top-level accounts. `type` is the part
// the account rules look at: "Bank" suits a check, "CreditCard" a card.
std::string AccountRet(const std::string& id, const std::string& name, const std::string& type) {
  return "<AccountRet><ListID>" + id + "</ListID><Name>" + name + "</Name><FullName>" + name +
         "</FullName><AccountType>" + type + "</AccountType></AccountRet>";
}
// An expense line on the Postage account that SetUp loads, worth 10.00 (100000 scaled). The modify
// tests look for its line id E1.
const std::string kExpenseLine =
    "<ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><FullName>Postage</FullName></AccountRef><Amount>10.00"
    "</Amount></ExpenseLineRet>";
// Builds a saved check on the Checking account that SetUp loads. `id` also gives the edit
// sequence, so "T1" yields "T1-1". `lines` goes in last, just before the closing tag, and can
// carry other elements besides lines, as the tax-inclusive case does with IsTaxIncluded.
std::string CheckRet(const std::string& id, const std::string& lines = {}) {
  return "<CheckRet><TxnID>" + id + "</TxnID><TimeCreated>2007-05-01T10:20:30</TimeCreated><EditSequence>" + id +
         "-1</EditSequence><TxnNumber>4</TxnNumber><AccountRef><ListID>A1</ListID><FullName>Checking</FullName>"
         "</AccountRef><RefNumber>101</RefNumber><TxnDate>2007-05-01</TxnDate><Amount>10.00</Amount>"
         "<IsToBePrinted>false</IsToBePrinted>" + lines + "</CheckRet>";
}

// Each string has one character per class: x where the class has the member, - where it does not.
// "-x---" for IsToBePrinted therefore means Check alone. The names are compared for equality, so a
// member added to or taken from a class needs its row changed here as well.
TEST(BankingMembers, EachClassAnswersExactlyItsOwnMembers) {
  using testing::Column;
  using testing::NamesOf;
  // JournalEntry, Check, CreditCardCharge, CreditCardCredit, TimeTracking: none answers TxnNumber.
  const std::vector<std::pair<const char*, const char*>> txns = {
      {"AmountIncludesVAT", "-xxx-"}, {"ExchangeRate", "-xxx-"}, {"Tax1TotalTotal", "-xxx-"},
      {"Tax2TotalTotal", "-xxx-"}, {"ApplicationFields", "xxxx-"}, {"SaveDataExtensions", "xxxx-"},
      {"CollectionKey", "xxxxx"}, {"ObjectState", "xxxxx"}, {"ObjectType", "xxxxx"}, {"Errors", "xxxxx"},
      {"UserData", "xxxxx"}, {"TxnId", "xxxxx"}, {"TimeCreated", "xxxxx"}, {"TimeModified", "xxxxx"},
      {"EditSequence", "xxxxx"}, {"TxnDate", "xxxxx"}, {"Lines", "x----"}, {"ItemLines", "-xxx-"},
      {"ExpenseLines", "-xxx-"}, {"IsToBePrinted", "-x---"}, {"Account", "-xxx-"}, {"PayeeEntity", "-xxx-"},
      {"Address", "-xxx-"}, {"RefNumber", "xxxx-"}, {"Amount", "-xxx-"}, {"AmountAsString", "-x---"},
      {"Memo", "xxxx-"}, {"RemainingAmount", "x----"}, {"Entity", "----x"}, {"Customer", "----x"},
      {"Class", "----x"}, {"ItemService", "----x"}, {"PayrollItemWage", "----x"}, {"Hours", "----x"},
      {"Minutes", "----x"}, {"Rate", "----x"}, {"Notes", "----x"}, {"IsBillable", "----x"},
      {"IsBilled", "----x"}, {"Duration", "----x"}, {"Validate", "xxxxx"}};
  // A class's position here is the column read from `txns`, since the loop uses one index for
  // both. Moving an entry without moving its character in every row would compare a class with
  // another's members.
  const std::vector<std::pair<const char*, com::ComPtr<com::Object>>> kinds = {
      {"JournalEntry", com::MakeObject<JournalEntry>()}, {"Check", com::MakeObject<Check>()},
      {"CreditCardCharge", com::MakeObject<CreditCardCharge>()},
      {"CreditCardCredit", com::MakeObject<CreditCardCredit>()}, {"TimeTracking", com::MakeObject<TimeTracking>()}};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(NamesOf(kinds[i].second->Table()), Column(txns, i)) << kinds[i].first;

  // Checks, CreditCardCharges, CreditCardCredits, TimeTrackings.
  const std::vector<std::pair<const char*, const char*>> lists = {
      {"IncludeDataExtensions", "xxx-"}, {"Errors", "xxxx"}, {"ItemExists", "xxxx"}, {"Item", "xxxx"},
      {"Count", "xxxx"}, {"NewEnum", "xxxx"}, {"Remove", "xxxx"}, {"Clear", "xxxx"}, {"Add", "xxxx"},
      {"Delete", "xxxx"}, {"Void", "xxx-"}, {"GetByDateMacro", "xxxx"}, {"GetByDateSpan", "xxxx"},
      {"GetByEntity", "xxxx"}, {"GetByAccount", "xxx-"}, {"GetByRefNumber", "xxx-"},
      {"GetByRefNumberMatch", "xxx-"}, {"GetAll", "xxxx"}, {"GetByTxnID", "xxxx"}, {"GetBySingleEntity", "xxxx"},
      {"GetBySingleAccount", "xxx-"}, {"Commit2", "xxxx"}, {"Commit", "xxxx"}, {"Validate", "xxxx"}};
  // Same order as the characters in `lists`. TimeTrackings, the fourth, goes without
  // IncludeDataExtensions, Void and the account and reference-number queries. JournalEntries is
  // not in this table; its members are covered by the slot-order test.
  const std::vector<std::pair<const char*, com::ComPtr<com::Object>>> collections = {
      {"Checks", com::MakeObject<Checks>()}, {"CreditCardCharges", com::MakeObject<CreditCardCharges>()},
      {"CreditCardCredits", com::MakeObject<CreditCardCredits>()}, {"TimeTrackings", com::MakeObject<TimeTrackings>()}};
  for (std::size_t i = 0; i < collections.size(); ++i)
    EXPECT_EQ(NamesOf(collections[i].second->Table()), Column(lists, i)) << collections[i].first;

  // JournalEntryLine, JournalEntryLines.
  const std::vector<std::pair<const char*, const char*>> lines = {
      {"BillableStatus", "x-"}, {"TxnLineId", "x-"}, {"IsDebit", "x-"}, {"Amount", "x-"},
      {"AmountAsString", "x-"}, {"Errors", "xx"}, {"UserData", "x-"}, {"Account", "x-"}, {"Class", "x-"},
      {"Entity", "x-"}, {"Memo", "x-"}, {"ObjectState", "-x"}, {"Clear", "-x"}, {"Add", "-x"},
      {"ItemExists", "-x"}, {"Item", "-x"}, {"Count", "-x"}, {"NewEnum", "-x"}, {"Remove", "-x"}};
  // Column 0 is the line, column 1 its collection. Errors is the one name the two share.
  EXPECT_EQ(NamesOf(com::MakeObject<JournalEntryLine>()->Table()), Column(lines, 0));
  EXPECT_EQ(NamesOf(com::MakeObject<JournalEntryLines>()->Table()), Column(lines, 1));
}

// Late binders that cache member numbers rely on each interface's order.
TEST(BankingMembers, EachInterfaceListsItsMembersInSlotOrder) {
  // Serves both card kinds. It is Check's list without IsToBePrinted and AmountAsString, so the
  // members after Account sit in lower slots on a card than on a check.
  const std::string card =
      "AmountIncludesVAT ExchangeRate Tax1TotalTotal Tax2TotalTotal ApplicationFields SaveDataExtensions "
      "CollectionKey ObjectState ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate "
      "ItemLines ExpenseLines Account PayeeEntity Address RefNumber Amount Memo Validate";
  // Shared by checks, charges and credits. JournalEntries needs its own list, because
  // GetByAccountAndEntity and CommitAll stand in the middle of it and push the later members down.
  const std::string bankingList =
      "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void GetByDateMacro "
      "GetByDateSpan GetByEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll GetByTxnID "
      "GetBySingleEntity GetBySingleAccount Commit2 Commit Validate";
  // The order cannot be carried over from one class to another: CollectionKey leads in
  // TimeTracking, is seventh in Check and comes after Memo in JournalEntry. A member put in
  // anywhere but at the end shifts every slot behind it.
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<JournalEntry>(),
       "ApplicationFields SaveDataExtensions ObjectState ObjectType Errors UserData TxnId TimeCreated TimeModified "
       "EditSequence Lines RefNumber TxnDate Memo CollectionKey Validate RemainingAmount"},
      {com::MakeObject<JournalEntryLine>(),
       "BillableStatus TxnLineId IsDebit Amount AmountAsString Errors UserData Account Class Entity Memo"},
      {com::MakeObject<JournalEntryLines>(), "ObjectState Errors Clear Add ItemExists Item Count NewEnum Remove"},
      {com::MakeObject<JournalEntries>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete Void GetByDateMacro "
       "GetByDateSpan GetByEntity GetByAccountAndEntity GetByAccount GetByRefNumber GetByRefNumberMatch GetAll "
       "GetByTxnID GetBySingleEntity GetBySingleAccount CommitAll Commit2 Commit Validate"},
      {com::MakeObject<Check>(),
       "AmountIncludesVAT ExchangeRate Tax1TotalTotal Tax2TotalTotal ApplicationFields SaveDataExtensions "
       "CollectionKey ObjectState ObjectType Errors UserData TxnId TimeCreated TimeModified EditSequence TxnDate "
       "ItemLines ExpenseLines IsToBePrinted Account PayeeEntity Address RefNumber Amount AmountAsString Memo "
       "Validate"},
      {com::MakeObject<CreditCardCharge>(), card},
      {com::MakeObject<CreditCardCredit>(), card},
      {com::MakeObject<TimeTracking>(),
       "CollectionKey ObjectState ObjectType Errors UserData TxnId EditSequence TimeCreated TimeModified TxnDate "
       "Entity Customer Class ItemService PayrollItemWage Hours Minutes Rate Notes IsBillable IsBilled Duration "
       "Validate"},
      {com::MakeObject<Checks>(), bankingList},
      {com::MakeObject<CreditCardCharges>(), bankingList},
      {com::MakeObject<CreditCardCredits>(), bankingList},
      {com::MakeObject<TimeTrackings>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetByDateMacro GetByDateSpan GetByEntity "
       "GetAll GetByTxnID GetBySingleEntity Commit2 Commit Validate"},
  };
  for (const auto& [object, order] : cases) testing::ExpectOnlySlotOrder(object->Table(), order);
}

// The number is read as decimal with its leading zeros dropped: "0042" gives 42, where an octal
// reading would give 34. Text that is only partly a number, such as "4x", raises 13, the
// type-mismatch number, rather than giving 4.
TEST(TxnNumbers, AreReadAsWholeNumbersAndRefuseOtherText) {
  // Fills the element straight from a document whose root is the kind plus "Ret" and which holds
  // nothing but the number. FromDom must therefore cope with the other fields being absent, and no
  // session is needed.
  const auto read = [](qcTxnObject& txn, const std::string& kind, const std::string& number) {
    xml::Document doc;
    doc.LoadXml("<" + kind + "Ret><TxnNumber>" + number + "</TxnNumber></" + kind + "Ret>");
    txn.FromDom(*doc.documentElement());
  };
  const std::vector<std::pair<std::string, com::ComPtr<qcTxnObject>>> kinds = {
      {"JournalEntry", com::MakeObject<JournalEntry>()}, {"Check", com::MakeObject<Check>()},
      {"TimeTracking", com::MakeObject<TimeTracking>()}};
  for (const auto& [kind, txn] : kinds) {
    read(*txn, kind, "0042");
    EXPECT_EQ(txn->TxnNumber(), 42) << kind;
    // The same object is read a second time, so the refusal comes from an element that already
    // holds 42.
    EXPECT_EQ(ErrorOf([&] { read(*txn, kind, "4x"); }), 13u) << kind;
  }
}

class ChecksTest : public testing::CannedCompanyTest {
 protected:
  // Runs the base SetUp first, as overriding it would otherwise leave no session open and no
  // company connected. It then loads the accounts and items that the tests name, so the account
  // rules and line prices have something to work with.
  void SetUp() override {
    CannedCompanyTest::SetUp();
    // Two replies, taken in the order the requests go out, so the accounts have to be asked for
    // before the items below. The accounts are one of each kind the rules tell apart. The Hours
    // item costs 25, from which later tests work out their totals: 4 hours give 100.
    processor->replies = {
        Reply(Rs("AccountQueryRs", "1", 0,
                 AccountRet("A1", "Checking", "Bank") + AccountRet("A2", "Visa", "CreditCard") +
                     AccountRet("A3", "Postage", "Expense"))),
        Reply(Rs("ItemQueryRs", "1", 0,
                 "<ItemServiceRet><ListID>I1</ListID><Name>Hours</Name><FullName>Hours</FullName><SalesOrPurchase>"
                 "<Desc>Time</Desc><Price>25</Price><AccountRef><FullName>Postage</FullName></AccountRef>"
                 "</SalesOrPurchase></ItemServiceRet>"))};
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 3);
    ASSERT_EQ(Master<Items>("Items")->GetAll(), 1);
    checks = Master<Checks>("Checks");
    charges = Master<CreditCardCharges>("CreditCardCharges");
    credits = Master<CreditCardCredits>("CreditCardCredits");
    ASSERT_TRUE(checks && charges && credits);
    // Drops the two loading requests, so that a test which counts or searches `sent` sees only its
    // own.
    processor->sent.clear();
  }
  // Gives the text of one body: 0 is the add, 1 the modify, any other value the form of a reply.
  // The enclosing element is not part of it, which is why the expected texts begin with AccountRef
  // or TxnID.
  template <class T>
  static std::string Body(T& element, int which) {
    xmlBldr b;
    which == 0 ? element.XMLInsert(b) : which == 1 ? element.XMLModify(b) : element.XMLQueryRs(b);
    return b.GetXML().ToString();
  }
  // Loads one check through the master collection and returns it from position 1, even where the
  // master held an added check before. It replaces whatever replies were queued, so a test sets
  // its own replies afterwards. The count is tested with EXPECT because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  com::ComPtr<Check> ReadCheck(const std::string& text) {
    processor->replies = {Reply(Rs("CheckQueryRs", "1", 0, text))};
    EXPECT_EQ(checks->GetAll(), 1);
    return checks->Item(com::Variant(1));
  }
  // Lists the error numbers in the order they were recorded, so comparing vectors also checks
  // order and count. Items count from 1. The cast to unsigned is needed because codes such as
  // 0x800407DB have the top bit set and would be negative in 32 signed bits.
  static std::vector<std::uint32_t> Numbers(qcErrors& errors) {
    std::vector<std::uint32_t> out;
    for (std::int32_t i = 1; i <= errors.Count(); ++i)
      out.push_back(static_cast<std::uint32_t>(errors.Item(com::Variant(i))->Number()));
    return out;
  }

  // Borrowed pointers into the collections that `company` holds. They are null until SetUp has run
  // and are good only while the company lives.
  Checks* checks = nullptr;
  CreditCardCharges* charges = nullptr;
  CreditCardCredits* credits = nullptr;
};

// The amount is first rounded to cents, then split into whole units in words and cents over 100
// without a leading zero. 50700 is 5.07 and gives "Five and 7/100". 9950 is 0.995 and becomes a
// full unit, while 9949 stays at 99 cents. -49 rounds to zero and so loses its "Minus".
TEST(AmountInWords, SpellsWholeUnitsAndGivesCentsAsAFraction) {
  struct Case {
    // In ten-thousandths of a unit, the scale of com::Currency: 502500 is 50.25.
    std::int64_t scaled;
    const char* words;
  };
  // A group of three digits that is all zeros is left out, so 1000001.99 goes from "million"
  // straight to "One". The double blanks are part of the expected text: a tens or hundreds word
  // with nothing after it in its group keeps its own blank before the next separator.
  const Case cases[] = {
      {0, "Zero and 0/100"},
      {50700, "Five and 7/100"},
      {400000, "Forty  and 0/100"},  // the tens word keeps its blank
      {502500, "Fifty  and 25/100"},
      {1155000, "One Hundred Fifteen and 50/100"},
      {12345600, "One thousand Two Hundred Thirty Four and 56/100"},
      {20000000000, "Two million and 0/100"},
      {10000019900, "One million One and 99/100"},
      {9999999999900, "Nine Hundred Ninety Nine million Nine Hundred Ninety Nine thousand Nine Hundred Ninety Nine "
                      "and 99/100"},
      {9950, "One and 0/100"},  // rounded to cents first
      {9949, "Zero and 99/100"},
      {30000000000000, "Three billion and 0/100"},
      {12000000000000000, "One trillion Two Hundred  billion and 0/100"},
      {-50700, "Minus Five and 7/100"},
      {-49, "Zero and 0/100"},
  };
  for (const auto& c : cases) EXPECT_EQ(AmountInWords(com::Currency{c.scaled}), c.words) << c.scaled;
}

// The two kinds check at different moments. A check refuses a wrong account when it is set, so it
// cannot hold one. A card stores the text as given and reports it when validated.
TEST_F(ChecksTest, ACheckTakesOnlyABankAccount) {
  auto check = checks->Add("Checking");
  EXPECT_EQ(check->Account(), "Checking");
  // One reply for two names: Visa is among the accounts loaded in SetUp, Nowhere is not.
  processor->replies = {Reply(Rs("AccountQueryRs", "1", 1, "", "No match"))};
  for (const char* name : {"Visa", "Nowhere"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] { check->SetAccount(name); }), 0x800407E3u);
    // A refused name leaves the earlier account in place instead of clearing it.
    EXPECT_EQ(check->Account(), "Checking");
  }
  EXPECT_EQ(ErrorOf([&] { checks->Add("Visa"); }), 0x800407E3u);
  // The Add that raised left no half-made member behind: the count is still that of the first
  // check.
  EXPECT_EQ(checks->Count(), 1);
  // A card takes any name and finds a wrong one when it is validated, once however often: a
  // bank account, or a name that is no account at all.
  const struct {
    // A plain pointer taken from a temporary smart pointer. It stays valid because the collection
    // keeps the added card.
    BankingTxn* card;
    const char* account;
    const char* field;
  } cases[] = {
      {charges->Add("Checking").get(), "Checking", "CreditCardCharge"},
      {credits->Add("Checking").get(), "Checking", "CreditCardCredit"},
      {charges->Add("Nowhere").get(), "Nowhere", "CreditCardCharge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " on " + c.account);
    EXPECT_EQ(c.card->Account(), c.account);
    c.card->ExpenseLines()->Add("Postage", com::Currency{10000});
    // Two replies, one for each round of Validate, in case the unknown name is asked for again.
    // The queue is set anew for each card, so nothing left by the last one is carried over.
    processor->replies = {Reply(Rs("AccountQueryRs", "1", 1, "", "No match")),
                          Reply(Rs("AccountQueryRs", "1", 1, "", "No match"))};
    for (int round = 0; round < 2; ++round) {
      EXPECT_FALSE(c.card->Validate());
      EXPECT_EQ(Numbers(*c.card->Errors()), std::vector<std::uint32_t>{0x800407DBu});
      EXPECT_EQ(c.card->Errors()->Item(com::Variant(1))->Field(), c.field);
      EXPECT_EQ(c.card->Errors()->Item(com::Variant(1))->Description(), "Account type must be Credit Card");
    }
  }
  // A card element never filled from a reply has no exchange rate.
  EXPECT_EQ(cases[0].card->ExchangeRate(), 0.0f);
}

// Blank lines are dropped from the end up to the first filled one. Hours followed by two blanks
// keeps 1 line; two blanks followed by Hours keeps all 3, and the blanks in front are no error. A
// check left without lines fails with 0x800407E6. An item line with an amount but no item counts
// as filled, so it stays and fails with 0x800403F3.
TEST_F(ChecksTest, ValidationKeepsFilledLinesAndWantsOne) {
  struct Case {
    const char* what;
    std::function<void(Check&)> fill;
    std::vector<std::uint32_t> errors;
    std::int32_t itemLines;
  };
  const Case cases[] = {
      {"no lines", [](Check&) {}, {0x800407E6u}, 0},
      {"an item first, two blanks after",
       [](Check& c) {
         c.ItemLines()->Add("Hours");
         c.ItemLines()->Add();
         c.ItemLines()->Add();
       },
       {}, 1},
      {"two blanks, an item last",
       [](Check& c) {
         c.ItemLines()->Add();
         c.ItemLines()->Add();
         c.ItemLines()->Add("Hours");
       },
       {}, 3},
      {"a number on a check to print",
       [](Check& c) {
         c.SetRefNumber("1001");
         c.SetIsToBePrinted(true);
         c.ExpenseLines()->Add("Postage", com::Currency{10000});
       },
       {0x800408FCu}, 0},
      {"no number on a check to print",
       [](Check& c) {
         // A number set to empty text counts as no number, so it may stand beside the print flag.
         // Compare the case above, where "1001" may not.
         c.SetRefNumber("");
         c.SetIsToBePrinted(true);
         c.ExpenseLines()->Add("Postage", com::Currency{10000});
       },
       {}, 0},
      {"a line with an amount and no item",
       [](Check& c) { c.ItemLines()->Add()->SetAmount(com::Currency{10000}); }, {0x800403F3u}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The last argument turns printing off, since a check is otherwise added as one to be printed.
    // The cases about the number then switch it on themselves.
    auto check = checks->Add("Checking", {}, {}, {}, false);
    c.fill(*check);
    EXPECT_EQ(check->Validate(), c.errors.empty());
    EXPECT_EQ(Numbers(*check->Errors()), c.errors);
    EXPECT_EQ(check->HeldItemLines().Count(), c.itemLines);
  }
  // This check is in the collection, but no commit has given it a position yet. Its missing-lines
  // error carries the field "0".
  auto empty = checks->Add("Checking");
  empty->Validate();
  EXPECT_EQ(empty->Errors()->Item(com::Variant(1))->Field(), "0");
}

// A check read back is validated for its account and its number only: its lines, even none at
// all or a blank one at the end, are neither read again, checked nor dropped.
TEST_F(ChecksTest, AReadCheckIsValidatedForItsAccountAndNumberOnly) {
  const std::string checking = "<ListID>A1</ListID><FullName>Checking</FullName>";
  // It has a line id but neither account nor amount: a line that validation would drop from the
  // end of a new or changed check, but has to keep here.
  const std::string blankLine = "<ExpenseLineRet><TxnLineID>E2</TxnLineID></ExpenseLineRet>";
  struct Case {
    const char* what;
    std::string account;  // the AccountRef's children
    const char* printed;
    std::string lines;
    std::uint32_t error;  // 0: none
    const char* description;
  };
  const Case cases[] = {
      {"a bank account, no lines", checking, "false", "", 0, ""},
      {"a card account", "<ListID>A2</ListID><FullName>Visa</FullName>", "false", blankLine, 0x800408FDu,
       "Checks can only be written against bank accounts"},
      {"no such account", "<FullName>Nowhere</FullName>", "false", blankLine, 0x800403F6u,
       "Invalid account specified"},
      {"a number on a check to print", checking, "true", blankLine, 0x800408FCu,
       "You cannot specify a check number for a check to be printed"},
  };
  // The searched text must occur in CheckRet's output letter for letter. If CheckRet is reworded
  // and the text is not found, std::string::replace throws std::out_of_range and the test stops
  // there.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string ret = replaced(CheckRet("T1", c.lines), checking, c.account);
    ret = replaced(ret, "<IsToBePrinted>false", std::string("<IsToBePrinted>") + c.printed);
    auto read = ReadCheck(ret);
    processor->sent.clear();
    processor->replies = {Reply(Rs("AccountQueryRs", "1", 1, "", "No match"))};
    EXPECT_EQ(read->Validate(), c.error == 0);
    ASSERT_EQ(Numbers(*read->Errors()), c.error ? std::vector<std::uint32_t>{c.error} : std::vector<std::uint32_t>{});
    if (c.error) {
      EXPECT_EQ(read->Errors()->Item(com::Variant(1))->Field(), "Check");
      EXPECT_EQ(read->Errors()->Item(com::Variant(1))->Description(), c.description);
    }
    // A request for an unknown account is allowed, one for the check itself is not. That is why
    // the requests are searched and not just counted.
    for (const auto& request : processor->sent) EXPECT_EQ(request.find("CheckQueryRq"), std::string::npos);
    // Counts the lines already in memory. ExpenseLines() would not do, as on a check read without
    // lines it sends a query itself and would hide whether Validate had sent one.
    EXPECT_EQ(read->HeldExpenseLines().Count(), c.lines.empty() ? 0 : 1);
    EXPECT_EQ(read->LinesPending(), c.lines.empty());
    EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  }
}

// A check read without lines asks for them again at every look until a reply brings a line of
// either kind; one whose reply held a line never asks. The times keep their time of day.
TEST_F(ChecksTest, ACheckReadWithoutLinesAsksForThemUntilAReplyBringsOne) {
  const std::string itemLine =
      "<ItemLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef></ItemLineRet>";
  struct Case {
    const char* what;
    std::string lines, reread;
    // How many requests the two looks below send together. If the first look's reply brings no
    // line, the second asks again, which makes 2. If it brings a line of either kind, the second
    // look is already served, which makes 1.
    std::size_t queries;
    std::int32_t items, expenses;
  };
  const Case cases[] = {
      {"none read, none brought again", "", "", 2, 0, 0},
      {"none read, an expense line brought", "", kExpenseLine, 1, 0, 1},
      {"none read, an item line brought", "", itemLine, 1, 1, 0},
      {"an expense line read", kExpenseLine, "", 0, 0, 1},
      {"an item line read", itemLine, "", 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadCheck(CheckRet("T1", c.lines));
    processor->sent.clear();
    processor->replies = {Reply(Rs("CheckQueryRs", "1", 0, CheckRet("T1", c.reread))),
                          Reply(Rs("CheckQueryRs", "1", 0, CheckRet("T1", c.reread)))};
    // This look comes first and does any asking. An expense line can therefore arrive while the
    // item lines are looked at, as in the second case.
    EXPECT_EQ(read->ItemLines()->Count(), c.items);
    EXPECT_EQ(read->ExpenseLines()->Count(), c.expenses);
    EXPECT_EQ(processor->sent.size(), c.queries);
    for (const auto& request : processor->sent)
      EXPECT_NE(request.find("<CheckQueryRq><TxnID>T1</TxnID>"), std::string::npos) << request;
    // Lines filled in from a reply are not a change: the check stays Clean and would not be sent
    // back.
    EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  }

  // 2007-05-01 is day 39203.
  auto read = ReadCheck(CheckRet("T1", kExpenseLine));
  // Read through automation, as a script would, so that the variant's type is checked too: a date,
  // not a bare number.
  const com::Variant created = com::Get(com::Variant(com::ComPtr<com::IDispatch>(read)), "TimeCreated");
  EXPECT_EQ(created.vt(), com::VT_DATE);
  // 10:20:30 is 37230 seconds, about 0.4309 of a day, added to the day number. The tolerance of
  // 1e-9 days is under a tenth of a millisecond.
  EXPECT_NEAR(created.ToDate().days, 39203 + (10 * 3600 + 20 * 60 + 30) / 86400.0, 1e-9);
  // The element keeps the time of day, but the reply form writes the date alone.
  EXPECT_NE(Body(*read, 2).find("<TimeCreated>2007-05-01</TimeCreated>"), std::string::npos);
}

// 4 hours at 25 are 100, and the expense of 10 makes 110. Raising the expense to 25 makes 125. The
// line that Add returns is the one the check holds, so setting its amount afterwards still reaches
// the total. Through all this a new check stays New and does not turn Dirty.
TEST_F(ChecksTest, TheAmountFollowsTheLines) {
  auto check = checks->Add("Checking");
  check->ItemLines()->Add("Hours", 4);  // 100
  auto expense = check->ExpenseLines()->Add("Postage", com::Currency{100000});
  EXPECT_EQ(check->Amount().scaled, 1100000);
  expense->SetAmount(com::Currency{250000});
  EXPECT_EQ(check->Amount().scaled, 1250000);
  EXPECT_EQ(check->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(check->AmountAsString(), "One Hundred Twenty Five and 0/100");
}

// Validation sets the amount to the lines' total only when it drops trailing blank lines, as
// removing them would; an amount the caller set over lines that all stay is kept.
TEST_F(ChecksTest, ValidationTotalsTheLinesOnlyWhenItDropsSome) {
  struct Case {
    const char* what;
    bool trailingBlank;
    std::int64_t amount;
  };
  // The lines and the amount set by the caller disagree on purpose: 100 against 50. Where no line
  // goes, 50 stays. The second case adds an expense line of 2 without an account. Unlike an item
  // line with only an amount, it counts as blank, so it is dropped and the amount becomes the
  // remaining 100.
  for (const Case c : {Case{"every line stays", false, 500000}, Case{"a blank expense line goes", true, 1000000}}) {
    SCOPED_TRACE(c.what);
    auto check = checks->Add("Checking");
    check->ItemLines()->Add("Hours", 4);  // 100
    if (c.trailingBlank) check->ExpenseLines()->Add("", com::Currency{20000});
    // Set after the lines, because adding a line recomputes the amount and would overwrite it.
    check->SetAmount(com::Currency{500000});
    EXPECT_TRUE(check->Validate());
    EXPECT_EQ(check->Amount().scaled, c.amount);
    EXPECT_EQ(check->HeldExpenseLines().Count(), 0);
  }
}

// A changed check read back drops its blank end lines as removing them would: where lines can
// be modified both collections turn Dirty and the modify carries the lines kept, without the
// dropped ones; at qbXML 2.0 the check still passes and its lines stay Clean.
TEST_F(ChecksTest, ASavedChangedCheckDropsItsBlankEndLinesAsRemovingThemWould) {
  // Both kinds have a filled line followed by a blank one, so that each collection has exactly one
  // line to drop.
  const std::string lines =
      kExpenseLine + "<ExpenseLineRet><TxnLineID>E2</TxnLineID></ExpenseLineRet><ItemLineRet><TxnLineID>L1"
                     "</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef></ItemLineRet><ItemLineRet>"
                     "<TxnLineID>L2</TxnLineID></ItemLineRet>";
  struct Case {
    std::int64_t version;
    std::int32_t linesState;
  };
  for (const Case c : {Case{130000, qoObjectStateDirty}, Case{20000, qoObjectStateClean}}) {
    SCOPED_TRACE(c.version);
    // Put back before every read, as the session outlives the loop's rounds. Only what follows the
    // read then runs at the version under test.
    State().session.versionNumber = 130000;
    auto read = ReadCheck(CheckRet("T1", lines));
    State().session.versionNumber = c.version;
    // Without a change the check would be validated for its account and number only, and its blank
    // lines would stay.
    read->SetAmountIncludesVAT(true);  // a change a saved check takes
    ASSERT_EQ(read->ObjectState(), qoObjectStateDirty);
    // Shows that the flag alone leaves the lines' collections Clean, so a Dirty state further down
    // can only come from Validate.
    ASSERT_EQ(read->HeldItemLines().ObjectState(), qoObjectStateClean);
    EXPECT_TRUE(read->Validate());
    EXPECT_EQ(read->HeldItemLines().Count(), 1);
    EXPECT_EQ(read->HeldExpenseLines().Count(), 1);
    EXPECT_EQ(read->HeldItemLines().ObjectState(), c.linesState);
    EXPECT_EQ(read->HeldExpenseLines().ObjectState(), c.linesState);
    if (c.version < 60000) continue;  // no check goes as a modify before 6.0

    processor->sent.clear();
    processor->replies = {Reply(Rs("CheckModRs", "1", 0, CheckRet("T1", kExpenseLine)))};
    EXPECT_EQ(checks->Commit(), 0);
    ASSERT_EQ(processor->sent.size(), 1u);
    const std::string& sent = processor->sent[0];
    EXPECT_NE(sent.find("<CheckMod><TxnID>T1</TxnID>"), std::string::npos) << sent;
    EXPECT_NE(sent.find("<ExpenseLineMod><TxnLineID>E1</TxnLineID>"), std::string::npos) << sent;
    EXPECT_NE(sent.find("<ItemLineMod><TxnLineID>L1</TxnLineID>"), std::string::npos) << sent;
    // A dropped line is simply left out of the message. Nothing marks it as removed, so its id
    // must not turn up anywhere.
    EXPECT_EQ(sent.find("E2"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("L2"), std::string::npos) << sent;
  }
}

// An address with only a city still writes its other elements, empty. The order of the elements is
// part of the expected text, so the add body is compared whole.
TEST_F(ChecksTest, TheBodiesFollowTheKindTheEditionAndTheVersion) {
  auto check = checks->Add("Checking", {}, com::Date{39203}, {}, false, "Rent");
  check->Address()->SetCity("Springfield");
  check->ExpenseLines()->Add("Postage", com::Currency{100000});
  EXPECT_EQ(Body(*check, 0),
            "<AccountRef><FullName>Checking</FullName></AccountRef><TxnDate>2007-05-01</TxnDate><Memo>Rent</Memo>"
            "<Address><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5><City>Springfield"
            "</City><State></State><PostalCode></PostalCode><Country></Country></Address><IsToBePrinted>0"
            "</IsToBePrinted><ExpenseLineAdd><AccountRef><FullName>Postage</FullName></AccountRef><Amount>10.00"
            "</Amount><Memo></Memo></ExpenseLineAdd>");
  // A number that was not set is left out of the body, as above. One set to empty text is written
  // as an empty element between the account and the date.
  check->SetRefNumber("");
  EXPECT_NE(Body(*check, 0).find("</AccountRef><RefNumber></RefNumber><TxnDate>"), std::string::npos);

  // A check read back goes as a modify from 6.0, its new line as "-1".
  auto read = ReadCheck(CheckRet("T1", kExpenseLine));
  read->ExpenseLines()->Add("Postage", com::Currency{50000});
  State().session.versionNumber = 50000;
  EXPECT_EQ(ErrorOf([&] { Body(*read, 1); }), 0x800403EBu);
  State().session.versionNumber = 60000;
  const std::string mod = Body(*read, 1);
  // rfind with position 0 tests the beginning of the text: the transaction's id and its edit
  // sequence have to come before everything else.
  EXPECT_EQ(mod.rfind("<TxnID>T1</TxnID><EditSequence>T1-1</EditSequence><AccountRef>", 0), 0u) << mod;
  EXPECT_NE(mod.find("<ExpenseLineMod><TxnLineID>E1</TxnLineID>"), std::string::npos);
  EXPECT_NE(mod.find("<ExpenseLineMod><TxnLineID>-1</TxnLineID>"), std::string::npos);
  EXPECT_EQ(mod.find("Addr5"), std::string::npos);
  EXPECT_NE(Body(*read, 2).find("<TimeCreated>2007-05-01</TimeCreated>"), std::string::npos);

  // Cards: the date before the number, no address, and the tax-included flag by kind.
  State().session.isUSProduct = false;
  // The edition flags belong to the session, not to an element, so the bodies built from here to
  // the end of the test follow them.
  State().session.isUK = true;
  auto charge = charges->Add("Visa", {}, com::Date{39203}, "7", "Fuel");
  auto credit = credits->Add("Visa", {}, com::Date{39203});
  charge->SetAmountIncludesVAT(true);
  EXPECT_EQ(Body(*charge, 0),
            "<AccountRef><FullName>Visa</FullName></AccountRef><TxnDate>2007-05-01</TxnDate><RefNumber>7</RefNumber>"
            "<Memo>Fuel</Memo><IsTaxIncluded>1</IsTaxIncluded>");
  EXPECT_EQ(Body(*credit, 0).find("IsTaxIncluded"), std::string::npos);
  const std::string creditRet = Body(*credit, 2);
  EXPECT_TRUE(creditRet.ends_with("</Memo><IsTaxIncluded>0</IsTaxIncluded>")) << creditRet;
  // No card goes as a modify, at any version.
  for (const std::int32_t version : {50000, 60000}) {
    // The two versions lie on either side of the point from which a check may be modified, so a
    // card's refusal is shown not to depend on it. The loop leaves the session at 6.0, and the
    // modify of the tax-inclusive check below needs that: at 5.0 it would raise.
    State().session.versionNumber = version;
    EXPECT_EQ(testing::RaisedText([&] { Body(*charge, 1); }), "800403EB Tandrel: CreditCardCharge: ModRq not supported");
    EXPECT_EQ(testing::RaisedText([&] { Body(*credit, 1); }), "800403EB Tandrel: CreditCardCredit: ModRq not supported");
  }

  // A tax-inclusive check read back keeps its flag in the modify; the read leaves it Clean.
  auto inclusive = ReadCheck(CheckRet("T2", kExpenseLine + "<IsTaxIncluded>true</IsTaxIncluded>"));
  EXPECT_TRUE(inclusive->AmountIncludesVAT());
  EXPECT_EQ(inclusive->ObjectState(), qoObjectStateClean);
  EXPECT_TRUE(Body(*inclusive, 1).ends_with("<IsTaxIncluded>1</IsTaxIncluded>")) << Body(*inclusive, 1);
}

TEST_F(ChecksTest, ASavedElementTakesOnlyItsFlagsAndTaxTotals) {
  State().session.isUSProduct = false;
  auto read = ReadCheck(CheckRet("T1", kExpenseLine));
  struct Case {
    const char* what;
    std::function<void()> change;
    std::uint32_t error;
  };
  // A saved check refuses even a value it already has: Checking is its own account. The account's
  // kind is tested before the saved state, so Visa raises 0x800407E3 and not 0x800403EA. After
  // every refusal the check must still be Clean.
  const Case cases[] = {
      {"to be printed", [&] { read->SetIsToBePrinted(true); }, 0x800403EAu},
      {"the memo", [&] { read->SetMemo("x"); }, 0x800403EAu},
      {"the amount", [&] { read->SetAmount(com::Currency{1}); }, 0x800403EAu},
      {"another bank account", [&] { read->SetAccount("Checking"); }, 0x800403EAu},
      {"no bank account", [&] { read->SetAccount("Visa"); }, 0x800407E3u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.change), c.error);
    EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  }
  // The tax total is one of the values a saved check still takes, and taking it turns the check
  // Dirty.
  read->SetTax1TotalTotal(com::Currency{125000});
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);

  processor->replies = {Reply(Rs("CreditCardChargeQueryRs", "1", 0,
                                 "<CreditCardChargeRet><TxnID>C1</TxnID><Tax1Total>12.50</Tax1Total><ExchangeRate>1.25"
                                 "</ExchangeRate><ExpenseLineRet><Amount>3</Amount></ExpenseLineRet>"
                                 "</CreditCardChargeRet>"))};
  ASSERT_EQ(charges->GetAll(), 1);
  auto charge = charges->Item(com::Variant(1));
  EXPECT_EQ(charge->Tax1TotalTotal().scaled, 125000);
  EXPECT_FLOAT_EQ(charge->ExchangeRate(), 1.25f);
  EXPECT_EQ(Body(*charge, 0).find("Tax1Total"), std::string::npos);  // read, not set
  State().session.isUSProduct = true;
  // The same charge gave this total a moment ago. The getter goes by the session's edition at the
  // time of the call, not by the edition in which the element was read.
  EXPECT_EQ(ErrorOf([&] { charge->Tax1TotalTotal(); }), 0x80040408u);
}

// A check and both card kinds declare `Warning`, but their lines' changes and warnings never
// reach a sink of it.
TEST_F(ChecksTest, TheWarningIsDeclaredAndNeverRaised) {
  const std::vector<com::ComPtr<BankingTxn>> elements = {checks->Add("Checking"), charges->Add("Visa"),
                                                         credits->Add("Visa")};
  for (const auto& element : elements) {
    SCOPED_TRACE(element->Traits().kind);
    auto sink = com::MakeObject<testing_support::Fake>("sink");
    std::uint32_t cookie = 0;
    ASSERT_EQ(element->Events().Advise(sink.get(), cookie), com::S_OK);
    element->ItemLines()->Add("Hours", 2);
    element->ExpenseLines()->Add("Postage", com::Currency{10000})->SetAmount(com::Currency{20000});
    element->Validate();
    EXPECT_EQ(element->Amount().scaled, 520000);  // 2 hours at 25, and 2
    // The total just above has moved with the lines, so an empty call list means that nothing was
    // raised, not that nothing happened.
    EXPECT_TRUE(sink->calls.empty());
    element->Events().Unadvise(cookie);
  }
}

// A paid status is checked, but the package's check and card queries have no such element.
TEST_F(ChecksTest, QueriesCheckThePaidStatusAndLeaveItOut) {
  struct Case {
    const char* what;
    std::function<void()> query;
    std::string expected;  // the request's children
  };
  // A maximum is written only when it is at least 1: 5 appears, while 0 and -1 leave the element
  // out. The by-entity call, whose flags are both false, has no IncludeLineItems at all rather
  // than one saying false.
  const Case cases[] = {
      {"a date macro, all", [&] { checks->GetByDateMacro(6); }, "<TxnDateRangeFilter><DateMacro>LastMonth</DateMacro>"
                                                                "</TxnDateRangeFilter><IncludeLineItems>true"
                                                                "</IncludeLineItems>"},
      {"a date macro, not paid", [&] { checks->GetByDateMacro(6, true, 0, 3); },
       "<TxnDateRangeFilter><DateMacro>LastMonth</DateMacro></TxnDateRangeFilter>"
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"all charges, paid", [&] { charges->GetAll(true, 5, 2); },
       "<MaxReturned>5</MaxReturned><IncludeLineItems>true</IncludeLineItems>"},
      {"all charges, a maximum below 1 sends none", [&] { charges->GetAll(true, -1, 2); },
       "<IncludeLineItems>true</IncludeLineItems>"},
      {"by entity, no maximum sent", [&] { credits->GetByEntity({"Printer"}, false, false, 10); },
       "<EntityFilter><FullName>Printer</FullName></EntityFilter>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    processor->sent.clear();
    // The same empty answer does for charges and credits too, because only the request is looked
    // at.
    processor->replies = {Reply(Rs("CheckQueryRs", "1", 0, ""))};
    c.query();
    ASSERT_EQ(processor->sent.size(), 1u);
    // Searching from the opening tag's end to the next closing tag pins down all the children, so
    // an extra element for the paid status, before or after the expected ones, would make the
    // search fail.
    EXPECT_NE(processor->sent[0].find("QueryRq>" + c.expected + "</"), std::string::npos)
        << processor->sent[0];
  }
  processor->sent.clear();
  // A status out of range is refused before a request is built, so nothing is sent.
  EXPECT_EQ(ErrorOf([&] { checks->GetAll(true, 0, 7); }), 0x800403EFu);
  EXPECT_TRUE(processor->sent.empty());
}

// A whole commit numbers every check by its position, also one that fails validation; a refusal
// other than a name in use reaches the check with the package's message whole. A single member
// that fails validation is recorded under its position (0 when not held), one not held under
// "Check"; a commit off the master raises and leaves its errors alone.
TEST_F(ChecksTest, ACommitNumbersEveryCheckAndRecordsWhatItRefuses) {
  auto first = checks->Add("Checking", {}, {}, {}, false);
  first->ExpenseLines()->Add("Postage", com::Currency{10000});
  auto bare = checks->Add("Checking", {}, {}, {}, false);  // no lines: fails its validation
  auto third = checks->Add("Checking", {}, {}, {}, false);
  third->ExpenseLines()->Add("Postage", com::Currency{10000});
  const std::string message = "Invalid account. QuickBooks error message: The account is inactive.";
  // With this mode off, Commit returns the number of members refused, here 2: one by the reply and
  // one by its own validation.
  State().session.errorMode = false;
  // The request ids are the positions. There is no answer for 2, since the check without lines is
  // not sent, and its gap is not closed: the third check still goes as 3 and takes T3 from the
  // answer with that id.
  processor->replies = {Reply(Rs("CheckAddRs", "1", 3140, "", message) + Rs("CheckAddRs", "3", 0, CheckRet("T3")))};
  EXPECT_EQ(checks->Commit(), 2);
  // The second check's error comes first, because validation runs before the message is sent and
  // the first check's refusal is known only from the reply.
  EXPECT_EQ(Numbers(*checks->Errors()), (std::vector<std::uint32_t>{0x800403F3u, 0x800403FAu}));
  EXPECT_EQ(checks->Errors()->Item(com::Variant(1))->Field(), "2");
  EXPECT_EQ((std::vector<std::string>{first->CollectionKey(), bare->CollectionKey(), third->CollectionKey()}),
            (std::vector<std::string>{"1", "2", "3"}));
  // The refused check records its own number, 0x800403E9, with the package's text, while the
  // collection's entry for the same refusal is 0x800403FA.
  ASSERT_EQ(Numbers(*first->Errors()), std::vector<std::uint32_t>{0x800403E9u});
  EXPECT_EQ(first->Errors()->Item(com::Variant(1))->Description(), message);
  EXPECT_EQ(third->TxnId(), "T3");

  struct Case {
    const char* what;
    com::ComPtr<Check> member;
    std::uint32_t number;
    std::string field;
  };
  // Made outside the collection but complete, with a bank account, no printing and a line, so that
  // not being held is the one thing left to refuse.
  auto stranger = com::MakeObject<Check>();
  stranger->SetAccount("Checking");
  stranger->SetIsToBePrinted(false);
  stranger->ExpenseLines()->Add("Postage", com::Currency{10000});
  // Validation comes before the question whether the member is held. An empty check that is not
  // held therefore gets the validation error 0x800403F3, and only a valid one gets as far as
  // 0x800403FE.
  const Case cases[] = {
      {"the second, failing", bare, 0x800403F3u, "2"},
      {"one not held, failing", com::MakeObject<Check>(), 0x800403F3u, "0"},
      {"one not held, valid", stranger, 0x800403FEu, "Check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    processor->sent.clear();
    EXPECT_EQ(checks->Commit(c.member), 1);
    // One entry after every call: the commit clears the errors of the call before it.
    ASSERT_EQ(Numbers(*checks->Errors()), std::vector<std::uint32_t>{c.number});
    EXPECT_EQ(checks->Errors()->Item(com::Variant(1))->Field(), c.field);
    EXPECT_TRUE(processor->sent.empty());
  }

  // The entry put in by hand is a marker. It would be gone if the commit cleared the errors before
  // finding out that this collection is not the master.
  Checks own;
  own.Errors()->Add(1, "left", "by the last call");
  EXPECT_EQ(ErrorOf([&] { own.Commit(); }), 0x800403FDu);
  EXPECT_EQ(Numbers(*own.Errors()), std::vector<std::uint32_t>{1u});
}

// A member of another class is refused by type where its position is taken, once the commit has
// started as any other: off the master it is the master's error; on it the errors are cleared
// first and the member's own check has been asked by name, so an object without one fails there.
TEST_F(ChecksTest, AMemberOfAnotherClassIsRefusedOnceTheCommitHasStarted) {
  // A journal entry has a `Validate`, so it gets as far as the type test and raises 13. The error
  // list has none and already fails at the call by name with 438, automation's number for a member
  // an object does not support.
  const com::Variant entry(com::ComPtr<com::IDispatch>(com::MakeObject<JournalEntry>()));
  const com::Variant errorsOnly(com::ComPtr<com::IDispatch>(com::MakeObject<qcErrors>()));
  // The collections are held as IDispatch because the typed Commit takes only its own element
  // class. A member of another class can be handed over only through a late-bound call.
  struct Case {
    const char* collection;
    com::ComPtr<com::IDispatch> master, own;
  };
  const Case cases[] = {
      {"Checks", com::ComPtr<com::IDispatch>(checks), com::MakeObject<Checks>()},
      {"CreditCardCharges", com::ComPtr<com::IDispatch>(charges), com::MakeObject<CreditCardCharges>()},
      {"TimeTrackings", com::ComPtr<com::IDispatch>(Master<TimeTrackings>("TimeTrackings")),
       com::MakeObject<TimeTrackings>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection);
    const auto errors = com::Get(c.master, "Errors").ToDispatch();
    com::Call(errors, "Add", 1, "left", "by the last call");
    // The order of the steps shows in what is left behind: the master test, the clearing of the
    // errors, the member's `Validate` by name, then the type. The marker is therefore gone
    // although the commit itself raised.
    EXPECT_EQ(ErrorOf([&] { com::Call(c.master, "Commit", entry); }), 13u);
    EXPECT_EQ(com::Get(errors, "Count").ToInt32(), 0);
    EXPECT_EQ(ErrorOf([&] { com::Call(c.master, "Commit", errorsOnly); }), 438u);  // it has no `Validate`
    EXPECT_EQ(ErrorOf([&] { com::Call(c.own, "Commit", entry); }), 0x800403FDu);
  }
  EXPECT_TRUE(processor->sent.empty());
}

// Add without arguments: a check dated now, with no account or number, to be printed, and an
// empty address; a card takes any account text.
TEST_F(ChecksTest, AddWithoutArgumentsGivesACheckToPrintDatedNow) {
  const double before = com::Now();
  auto check = checks->Add();
  // Held between two clock readings, since time passes while Add runs.
  EXPECT_GE(check->TxnDate().days, before);
  EXPECT_LE(check->TxnDate().days, com::Now());
  EXPECT_EQ(check->Account(), "");
  EXPECT_EQ(check->RefNumber(), "");
  EXPECT_TRUE(check->IsToBePrinted());
  EXPECT_EQ(check->Address()->City(), "");
  EXPECT_EQ(checks->Count(), 1);
  charges->Add("Nowhere");
  EXPECT_EQ(charges->Count(), 1);
}

TEST_F(ChecksTest, AReadCheckWithChangedLinesGoesBackAsAModifyAndACardDoesNot) {
  auto read = ReadCheck(CheckRet("T1"));
  // Read without lines: the first look at them asks once, with the lines.
  processor->sent.clear();
  processor->replies = {Reply(Rs("CheckQueryRs", "1", 0, CheckRet("T1", kExpenseLine)))};
  EXPECT_EQ(read->ItemLines()->Count(), 0);
  EXPECT_EQ(read->ExpenseLines()->Count(), 1);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<TxnID>T1</TxnID><IncludeLineItems>true</IncludeLineItems>"), std::string::npos);

  read->ExpenseLines()->Add("Postage", com::Currency{50000});
  // The added line does not turn the check itself Dirty. The change is kept in the lines'
  // collection, so a commit that looked at the check's own state alone would skip it.
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  processor->sent.clear();
  processor->replies = {Reply(Rs("CheckModRs", "1", 0, CheckRet("T1", kExpenseLine + kExpenseLine)))};
  EXPECT_EQ(checks->Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  // The request is written with blanks around the equals sign after requestID, and the search text
  // has to match that.
  EXPECT_NE(processor->sent[0].find("<CheckModRq requestID = \"1\"><CheckMod><TxnID>T1</TxnID>"), std::string::npos)
      << processor->sent[0];
  EXPECT_EQ(read->CollectionKey(), "1");
  EXPECT_EQ(read->HeldExpenseLines().Count(), 2);

  processor->replies = {Reply(Rs("CreditCardChargeQueryRs", "1", 0,
                                 "<CreditCardChargeRet><TxnID>C1</TxnID><AccountRef><FullName>Visa</FullName>"
                                 "</AccountRef>" + kExpenseLine + "</CreditCardChargeRet>"))};
  ASSERT_EQ(charges->GetAll(), 1);
  charges->Item(com::Variant(1))->ExpenseLines()->Add("Postage", com::Currency{50000});
  processor->sent.clear();
  // A changed line on a saved charge is passed over without an error: the commit reports no
  // failures and sends nothing, because there is no modify for cards.
  EXPECT_EQ(charges->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());

  // A check that has no lines at all takes a first one as a change to send too.
  auto bare = ReadCheck(CheckRet("T5"));
  processor->replies = {Reply(Rs("CheckQueryRs", "1", 0, CheckRet("T5")))};
  EXPECT_EQ(bare->ExpenseLines()->Count(), 0);
  bare->ExpenseLines()->Add("Postage", com::Currency{10000});
  EXPECT_TRUE(bare->LinesChanged());

  // Only the master adds; loaded elements are held by position only.
  Checks own;
  // A collection made on its own is not the company's master, so Add raises and leaves it empty.
  EXPECT_EQ(ErrorOf([&] { own.Add(); }), 0x800403FDu);
  EXPECT_EQ(own.Count(), 0);
  // The text "1" is looked up as a key, while ReadCheck passes the number 1, which is a position.
  // The check just read is found by the second but not by the first.
  EXPECT_FALSE(checks->ItemExists(com::Variant("1")));
}

}  // namespace
}  // namespace tandrel
