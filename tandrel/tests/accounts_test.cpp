// The chart of accounts over a canned processor: checks, the add and answer-form bodies, the
// add-only guard, reading an answer, the keys an account is found by, and the queries' texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/late.h"
#include "fake_processor.h"
#include "member_names.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/payroll/PayrollItemNonWages.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/pricing/CurrencyTypes.h"
#include "tandrel/pricing/PriceLevels.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/taxes/TaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
constexpr auto ErrorOf = testing::RaisedNumber;

std::string AccountRet(const std::string& id, const std::string& name, const std::string& extra = {}) {
  return "<AccountRet><ListID>" + id + "</ListID><EditSequence>7</EditSequence><Name>" + name +
         "</Name><FullName>" + name + "</FullName><IsActive>true</IsActive>" + extra + "</AccountRet>";
}

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
    accounts = dynamic_cast<Accounts*>(company->Collection("Accounts").get());
    ASSERT_TRUE(accounts);
  }
  void TearDown() override { ResetLibraryState(); }

  com::ComPtr<Account> Read(const std::string& ret) {
    xml::Document doc;
    doc.LoadXml(ret);
    auto account = com::MakeObject<Account>();
    account->FromDom(*doc.documentElement());
    return account;
  }
  std::vector<std::uint32_t> ErrorNumbers(Account& a) {
    std::vector<std::uint32_t> out;
    for (std::int32_t i = 1; i <= a.Errors()->Count(); ++i)
      out.push_back(static_cast<std::uint32_t>(a.Errors()->Item(com::Variant(i))->Number()));
    return out;
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
  Accounts* accounts = nullptr;
};


// Late binders that cache member numbers rely on each interface's order.
TEST(ListInterfaces, ListTheirMembersInSlotOrder) {
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<Account>(),
       "CurrencyType CDNTaxCode ApplicationFields SaveDataExtensions ObjectState UserData ListID Name "
       "NameWithNumber CollectionKey Errors IsActive TimeCreated TimeModified EditSequence Parent Children "
       "FullName FullNameWithNumber Sublevel AccountType Number LastCheckNumber BankNumber Description "
       "Balance TotalBalance OpeningBalance OpeningBalanceDate CashFlowClassification SpecialAccountType "
       "TaxLineId TaxLineName RollUpBalances Validate"},
      {com::MakeObject<Accounts>(),
       "IncludeDataExtensions Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetAll GetActive "
       "GetByFullName GetByListID GetByNameRange GetByNameMatch GetByAccountType GetByDateSpan Commit2 "
       "Commit Validate"},
      {com::MakeObject<StandardTerm>(),
       "ObjectState ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified "
       "EditSequence FullName DueDays DiscountDays DiscountPercent CalculateDueDate Validate"},
      {com::MakeObject<DateDrivenTerm>(),
       "ObjectState CalculateDueDate Name CollectionKey Errors UserData IsActive TimeCreated TimeModified "
       "EditSequence FullName DayOfMonthDue DueNextMonthDays DiscountDayOfMonth DiscountPercent Validate"},
      {com::MakeObject<Terms>(),
       "Errors ItemExists Item Clear Count NewEnum Remove CastObject AddStandard AddDateDriven Delete "
       "GetByFullName GetByListID GetAll GetActive GetByNameRange GetByNameMatch GetByDateSpan Commit2 "
       "Commit Validate"},
      {com::MakeObject<SalesTaxCode>(),
       "ObjectState IsTaxable IsActive Errors UserData ListID TimeCreated TimeModified EditSequence Name "
       "Description CollectionKey FullName Validate"},
      {com::MakeObject<SalesTaxCodes>(),
       "Item Add Delete Errors ItemExists Count NewEnum Remove Clear GetAll GetActive GetByFullName "
       "GetByListID GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<TaxCode>(),
       "ObjectState IsActive Errors UserData ListID TimeCreated TimeModified EditSequence Name "
       "CollectionKey FullName Description Tax1Rate Tax2Rate Tax1Exempt Tax2Exempt IsPiggybackRate "
       "IsECVatCode Validate"},
      {com::MakeObject<TaxCodes>(),
       "Item Delete Errors ItemExists Count NewEnum Remove Clear GetAll GetByFullName"},
      {com::MakeObject<CurrencyType>(),
       "ObjectState IsActive Errors UserData ListID TimeCreated TimeModified Name CollectionKey FullName "
       "ExchangeRate Symbol Code IsEmu Country EMURate CurrencyHotKey SymbolPos DecimalSep DecimalPlaces "
       "ThousandSep Validate"},
      {com::MakeObject<CurrencyTypes>(),
       "Item Add Delete Errors ItemExists Count NewEnum Remove Clear GetAll GetActive GetByFullName "
       "GetByListID GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<PriceLevel>(),
       "ObjectState UserData ListID Name CollectionKey Errors IsActive TimeCreated TimeModified "
       "EditSequence FullName Sublevel PriceLevelType PriceLevelFixedPercentage PriceLevelsPerItem Validate"},
      {com::MakeObject<PriceLevels>(),
       "Item Errors ItemExists Count NewEnum Remove Clear GetAll GetActive GetByFullName GetByListID "
       "GetByNameRange GetByNameMatch GetByDateSpan"},
      {com::MakeObject<levelPerItem>(),
       "ObjectState UserData ItemRef Item CustomPrice CustomPriceIsPercent"},
      {com::MakeObject<levelsPerItem>(),
       "ItemExists Item Count NewEnum Remove"},
      {com::MakeObject<PayrollItemWage>(),
       "ObjectState ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified FullName "
       "WageType ExpenseAccount Validate"},
      {com::MakeObject<PayrollItemWages>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Add GetAll GetActive GetByFullName GetByListID "
       "GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<PayrollItemNonWage>(),
       "ObjectState ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified "
       "EditSequence FullName NonWageType ExpenseAccount LiabilityAccount Validate"},
      {com::MakeObject<PayrollItemNonWages>(),
       "Errors ItemExists Item Count NewEnum Remove Clear GetAll GetActive GetByFullName GetByListID "
       "GetByNameRange GetByNameMatch GetByDateSpan"},
  };
  for (const auto& [object, order] : cases) testing::ExpectSlotOrder(object->Table(), order);
  // The tax codes' and the non-wage items' interfaces answer their own members and no other (the list interface's
  // GetActive, Commit and ListType are the library's, and so are the list element's ObjectType,
  // SupportsChildren, Parent, Children and Sublevel).
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> only = {
      {com::MakeObject<SalesTaxCode>(), cases[5].second}, {com::MakeObject<SalesTaxCodes>(), cases[6].second},
      {com::MakeObject<TaxCode>(), cases[7].second}, {com::MakeObject<TaxCodes>(), cases[8].second},
      {com::MakeObject<PayrollItemNonWage>(), cases[cases.size() - 2].second},
      {com::MakeObject<PayrollItemNonWages>(), cases[cases.size() - 1].second}};
  for (const auto& [object, order] : only) testing::ExpectOnlySlotOrder(object->Table(), order);
  // What only the library reads is no member, nor is an enumerator where the interface has none.
  const std::vector<std::pair<com::ComPtr<com::Object>, const char*>> absent = {
      {com::MakeObject<CurrencyType>(), "EditSequence"},
      {com::MakeObject<PayrollItemWage>(), "EditSequence"},
      {com::MakeObject<CurrencyTypes>(), "_NewEnum"},
      {com::MakeObject<PayrollItemNonWages>(), "_NewEnum"},
  };
  for (const auto& [object, member] : absent) {
    com::DISPID id = 0;
    EXPECT_EQ(object->Table().IdOfName(member, id), com::DISP_E_UNKNOWNNAME) << object->Table().ClassName();
  }
  // The accounts', the tax codes' and the sales tax codes' enumerator is named NewEnum and still
  // serves for-each.
  const std::vector<com::ComPtr<com::Object>> named = {com::MakeObject<Accounts>(), com::MakeObject<TaxCodes>(),
                                                       com::MakeObject<SalesTaxCodes>()};
  for (const auto& codes : named) {
    com::DISPID each = 0;
    ASSERT_EQ(codes->Table().IdOfName("NewEnum", each), com::S_OK) << codes->Table().ClassName();
    EXPECT_EQ(each, com::DISPID_NEWENUM);
    EXPECT_EQ(codes->Table().IdOfName("_NewEnum", each), com::DISP_E_UNKNOWNNAME);
  }
}

TEST_F(AccountsTest, ValidateChecksEveryLimitAtItsEdge) {
  struct Case {
    std::string name, number, bank, description;
    std::vector<std::uint32_t> errors;
  };
  const std::vector<Case> cases = {
      {std::string(31, 'n'), std::string(7, '1'), std::string(25, 'b'), std::string(29, 'd'), {}},
      {std::string(32, 'n'), "", "", "", {0x800403F5u}},
      {"", std::string(40, 'n'), "", "", {0x800403F4u, 0x80040514u}},
      {"Cash", std::string(8, '1'), std::string(26, 'b'), std::string(30, 'd'), {0x80040514u, 0x80040515u, 0x80040516u}},
      // Characters are counted, not bytes.
      {std::string(15, 'n') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                              "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "", "", "", {}},
  };
  for (const auto& c : cases) {
    auto account = com::MakeObject<Account>();
    account->SetName(c.name);
    account->SetNumber(c.number);
    account->SetBankNumber(c.bank);
    account->SetDescription(c.description);
    EXPECT_EQ(account->Validate(), c.errors.empty()) << c.name;
    EXPECT_EQ(ErrorNumbers(*account), c.errors) << c.name;
  }
  // A Clean account is valid without a check, whatever it holds.
  auto clean = Read(AccountRet("80000001-1", std::string(40, 'x'), "<AccountNumber>123456789</AccountNumber>"));
  EXPECT_TRUE(clean->Validate());
  EXPECT_EQ(clean->Errors()->Count(), 0);
}

TEST_F(AccountsTest, AddBodyAndAnswerFormBody) {
  auto checking = accounts->Add(3, "Checking", "", "", "", true, "1010");
  xmlBldr b;
  b.InsertAddRq(*checking, 2);
  EXPECT_EQ(b.GetXML().ToString(),
            "<AccountAddRq requestID = \"2\"><AccountAdd><Name>Checking</Name><IsActive>1</IsActive>"
            "<AccountType>Bank</AccountType><AccountNumber>1010</AccountNumber><BankNumber></BankNumber>"
            "<Desc></Desc></AccountAdd></AccountAddRq>");

  // Any opening balance but none is written, a negative one too; a missing date becomes
  // today's and is kept.
  struct Case {
    std::int64_t scaled;
    bool written;
  };
  for (const Case c : {Case{0, false}, Case{1'000'000, true}, Case{-250'000, true}}) {
    auto a = accounts->Add(9, "Loan" + std::to_string(c.scaled), "", "", "", true, "", com::Currency{c.scaled});
    b.Clear();
    a->XMLInsert(b);
    const std::string body = b.GetXML().ToString();
    EXPECT_EQ(body.find("<OpenBalance>") != std::string::npos, c.written) << body;
    EXPECT_EQ(a->OpeningBalanceDateValue().days != 0, c.written);
  }

  auto savings = accounts->Add(3, "Savings", "Checking");
  savings->SetUserData(com::Variant("mine"));
  savings->SetOpeningBalanceDateValue(com::Date{46000});
  b.Clear();
  savings->XMLQueryRs(b);
  EXPECT_EQ(b.GetXML().ToString(),
            "<Name>Savings</Name><IsActive>1</IsActive><ParentRef><FullName>Checking</FullName></ParentRef>"
            "<AccountType>Bank</AccountType><AccountNumber></AccountNumber><BankNumber></BankNumber><Desc></Desc>"
            "<OpenBalance>0.00</OpenBalance><OpenBalanceDate>2025-12-09</OpenBalanceDate><Sublevel>1</Sublevel>"
            "<LastCheckNumber></LastCheckNumber><Balance>0.00</Balance><TotalBalance>0.00</TotalBalance>"
            "<UserData>mine</UserData>");
  EXPECT_EQ(ErrorOf([&] { savings->XMLModify(b); }), 0x800403EBu);
}

// An account type outside the enumeration, also one whose low 16 bits alone name a type (65539
// would be a bank), stops the commit at the add body: nothing is sent and the account stays New
// with its type; its answer form is refused the same way. A type inside it is sent by its key.
TEST_F(AccountsTest, AnAccountTypeOutsideTheEnumerationIsAnUnknownCode) {
  struct Case {
    std::int32_t type;
    const char* written;  // nullptr: refused
  };
  const Case cases[] = {
      {65536, nullptr}, {65539, nullptr}, {-1, nullptr}, {3, "<AccountType>Bank</AccountType>"},
  };
  const std::string unknown = "800403EB Tandrel: TypeCodes: Unknown Code";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    accounts->Clear();
    processor->sent.clear();
    auto account = accounts->Add(c.type, "Checking");
    if (!c.written) {
      EXPECT_EQ(testing::RaisedText([&] { accounts->Commit(); }), unknown);
      EXPECT_TRUE(processor->sent.empty());
      EXPECT_EQ(account->ObjectState(), qoObjectStateNew);
      EXPECT_EQ(account->AccountType(), c.type);
      xmlBldr b;
      EXPECT_EQ(testing::RaisedText([&] { account->XMLQueryRs(b); }), unknown);
      continue;
    }
    processor->replies.push_back(Reply("<AccountAddRs requestID=\"1\" statusCode=\"0\">" +
                                       AccountRet("80000001-1", "Checking", "<AccountType>Bank</AccountType>") +
                                       "</AccountAddRs>"));
    EXPECT_EQ(accounts->Commit(), 0);
    ASSERT_EQ(processor->sent.size(), 1u);
    EXPECT_NE(processor->sent[0].find(c.written), std::string::npos) << processor->sent[0];
    EXPECT_EQ(account->ObjectState(), qoObjectStateClean);
  }
}

// A type that is none of the sixteen stops the add body with the enumeration's error; a code
// held in the type's 32 bits is never read by its low 16 (65539 is no Bank).
TEST_F(AccountsTest, AnAddBodyRefusesATypeOutsideTheSixteen) {
  for (const std::int32_t type : {0, 17, 65539, -65533}) {
    auto account = com::MakeObject<Account>();
    account->SetName("Odd");
    account->SetAccountType(type);
    xmlBldr b;
    EXPECT_EQ(testing::RaisedText([&] { account->XMLInsert(b); }), "800403EB Tandrel: TypeCodes: Unknown Code")
        << type;
    EXPECT_EQ(b.GetXML().ToString().find("<AccountType>"), std::string::npos) << type;
  }
}

TEST_F(AccountsTest, AddLinksUnderTheParentAndOnlyTheMasterAdds) {
  auto checking = accounts->Add(3, "Checking");
  auto savings = accounts->Add(3, "Savings", "Checking");
  EXPECT_EQ(savings->Sublevel(), 1);
  EXPECT_EQ(savings->CollectionKey(), "Checking:Savings");
  ASSERT_EQ(checking->Children()->Count(), 1);
  EXPECT_EQ(checking->Children()->Item(com::Variant(1))->FullName(), "Checking:Savings");
  EXPECT_EQ(ErrorOf([&] { accounts->Add(3, "checking"); }), 457u);

  auto other = com::MakeObject<Accounts>();
  EXPECT_EQ(ErrorOf([&] { other->Add(3, "Cash"); }), 0x800403FDu);
  EXPECT_EQ(other->Count(), 0);
}

TEST_F(AccountsTest, ReadingAnAnswerAndTheAddOnlyGuard) {
  auto account = Read(AccountRet("80000001-1", "Checking",
                                 "<AccountType>?\?\?</AccountType><AccountNumber>1010</AccountNumber>"
                                 "<Balance>12.5</Balance><TaxLineInfoRet><TaxLineID>7</TaxLineID>"
                                 "<TaxLineName>Cash</TaxLineName></TaxLineInfoRet><DetailAccountType>x</DetailAccountType>"));
  EXPECT_EQ(account->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(account->AccountType(), 3);
  EXPECT_EQ(account->Balance().scaled, 125'000);
  EXPECT_EQ(account->TaxLineId(), 7);
  EXPECT_EQ(account->TaxLineName(), "Cash");
  EXPECT_EQ(account->NameWithNumber(), "1010 \xC2\xB7 Checking");

  // A second answer overwrites what it carries and keeps the rest.
  xml::Document doc;
  account->SetIsActive(false);
  doc.LoadXml("<AccountRet><AccountType>NonPosting</AccountType><Desc>Main</Desc><IsActive>True</IsActive></AccountRet>");
  account->FromDom(*doc.documentElement());
  EXPECT_TRUE(account->IsActive());  // letter case aside
  EXPECT_EQ(account->AccountType(), 16);
  doc.LoadXml("<AccountRet><AccountType>other current Asset</AccountType></AccountRet>");
  account->FromDom(*doc.documentElement());
  EXPECT_EQ(account->AccountType(), 12);  // blanks and letter case aside
  EXPECT_EQ(account->Number(), "1010");
  EXPECT_EQ(account->Description(), "Main");

  EXPECT_EQ(ErrorOf([&] { account->SetNumber("2020"); }), 0x800403EAu);
  EXPECT_EQ(account->Number(), "1010");
  account->SetIsActive(false);
  EXPECT_FALSE(account->IsActive());
  EXPECT_EQ(account->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(account->RollUpBalances().scaled, 125'000);
}

TEST_F(AccountsTest, AFieldThatDoesNotConvertEndsTheReadAndKeepsTheAccountNew) {
  // The balance takes the plain text-to-amount conversion, which refuses an empty text; an
  // account type the enumeration lacks fails with the enumeration's not-found error.
  struct Case {
    const char* bad;
    std::uint32_t error;
  };
  for (const Case& c : {Case{"<TaxLineInfoRet><TaxLineID>seven</TaxLineID><TaxLineName>Cash</TaxLineName></TaxLineInfoRet>", 13},
                        Case{"<Balance></Balance>", 13}, Case{"<Balance>ten</Balance>", 13},
                        Case{"<AccountType>Savings</AccountType>", 5}}) {
    const char* bad = c.bad;
    auto account = com::MakeObject<Account>();
    xml::Document doc;
    doc.LoadXml(std::string("<AccountRet><Name>Checking</Name>") + bad +
                "<AccountNumber>1010</AccountNumber></AccountRet>");
    EXPECT_EQ(ErrorOf([&] { account->FromDom(*doc.documentElement()); }), c.error) << bad;
    EXPECT_EQ(account->Name(), "Checking");
    EXPECT_EQ(account->Number(), "");
    EXPECT_EQ(account->ObjectState(), qoObjectStateNew);
  }
}

// Numbers join the full name only when the company numbers its accounts; each ancestor's
// number comes from the master list.
TEST_F(AccountsTest, FullNamesWithNumbersFollowTheCompanysPreference) {
  auto assets = accounts->Add(3, "Assets", "", "", "", true, "1000");
  auto checking = accounts->Add(3, "Checking", "Assets", "", "", true, "1010");
  auto cash = accounts->Add(3, "Cash", "Assets:Checking");
  auto plain = accounts->Add(3, "Petty");
  EXPECT_EQ(checking->FullName(), "Assets:Checking");
  EXPECT_EQ(checking->CollectionKey(), "Assets:Checking");
  EXPECT_EQ(plain->NameWithNumber(), "Petty");
  EXPECT_EQ(checking->FullNameWithNumber(), "Assets:Checking");  // the preference is off

  xml::Document doc;
  doc.LoadXml("<PreferencesRet><AccountingPreferences><IsUsingAccountNumbers>true</IsUsingAccountNumbers>"
              "</AccountingPreferences></PreferencesRet>");
  company->GetPreferences()->LoadFromDom(*doc.documentElement());
  EXPECT_EQ(assets->FullNameWithNumber(), "1000 \xC2\xB7 Assets");
  EXPECT_EQ(checking->FullNameWithNumber(), "1000 \xC2\xB7 Assets:1010 \xC2\xB7 Checking");
  EXPECT_EQ(cash->FullNameWithNumber(), "1000 \xC2\xB7 Assets:1010 \xC2\xB7 Checking:Cash");

  // Nothing to save is no error.
  EXPECT_FALSE(plain->SaveDataExtensions("80000001-1"));
  EXPECT_TRUE(processor->sent.empty());
}

// The roll-up adds every balance of the subtree, each sub-account reached through the master
// list; one the package no longer knows ends it with an error rather than a short total.
TEST_F(AccountsTest, RollUpBalancesAddsTheWholeSubtree) {
  const auto sub = [](const std::string& id, const std::string& name, const std::string& parentId,
                      const std::string& parent, int level, const std::string& balance) {
    return "<AccountRet><ListID>" + id + "</ListID><Name>" + name + "</Name><ParentRef><ListID>" + parentId +
           "</ListID><FullName>" + parent + "</FullName></ParentRef><Sublevel>" + std::to_string(level) +
           "</Sublevel><AccountType>Bank</AccountType><Balance>" + balance + "</Balance></AccountRet>";
  };
  processor->replies.push_back(Reply(
      "<AccountQueryRs requestID=\"1\" statusCode=\"0\">" +
      AccountRet("80000001-1", "Assets", "<AccountType>Bank</AccountType><Balance>10.00</Balance>") +
      sub("80000002-1", "Checking", "80000001-1", "Assets", 1, "5.00") +
      sub("80000003-1", "Cash", "80000002-1", "Assets:Checking", 2, "2.50") +
      sub("80000004-1", "Savings", "80000001-1", "Assets", 1, "100.25") + "</AccountQueryRs>"));
  ASSERT_EQ(accounts->GetAll(), 4);
  const auto balance = [&](const char* key) { return accounts->Item(com::Variant(key))->RollUpBalances().scaled; };
  EXPECT_EQ(balance("Assets"), 1'177'500);
  EXPECT_EQ(balance("Assets:Checking"), 75'000);
  EXPECT_EQ(balance("Assets:Savings"), 1'002'500);
  EXPECT_EQ(processor->sent.size(), 1u);  // every sub-account was held

  auto assets = accounts->Item(com::Variant("Assets"));
  assets->Children()->Add("Assets:Closed", 1);
  processor->replies.push_back(Reply("<AccountQueryRs statusCode=\"1\" statusMessage=\"none\"/>"));
  EXPECT_EQ(ErrorOf([&] { assets->RollUpBalances(); }), 91u);
}

// A sub-account's parent comes by ListID, which a ParentRef may carry alone: its parent name
// is built from its ancestors' names in the answer (sub-account before parent too), and only a
// parent the answer lacks leaves the name the ParentRef gave.
TEST_F(AccountsTest, SubAccountsFindTheirParentsByListID) {
  const auto sub = [](const std::string& id, const std::string& name, const std::string& parentRef, int level) {
    return "<AccountRet><ListID>" + id + "</ListID><Name>" + name + "</Name><ParentRef>" + parentRef +
           "</ParentRef><Sublevel>" + std::to_string(level) + "</Sublevel><AccountType>Bank</AccountType></AccountRet>";
  };
  processor->replies.push_back(Reply(
      "<AccountQueryRs requestID=\"1\" statusCode=\"0\">" +
      sub("80000003-1", "Cash", "<ListID>80000002-1</ListID>", 2) +
      AccountRet("80000001-1", "Assets", "<AccountType>Bank</AccountType>") +
      sub("80000002-1", "Checking", "<ListID>80000001-1</ListID>", 1) +
      sub("80000004-1", "Savings", "<ListID>80000001-1</ListID><FullName>Old Assets</FullName>", 1) +
      sub("80000005-1", "Petty", "<ListID>80000009-1</ListID><FullName>Elsewhere</FullName>", 1) +
      "</AccountQueryRs>"));
  ASSERT_EQ(accounts->GetAll(), 5);
  struct Case {
    const char* key;
    const char* parent;
  };
  for (const Case& c : {Case{"Assets:Checking:Cash", "Assets:Checking"}, Case{"Assets:Checking", "Assets"},
                        Case{"Assets:Savings", "Assets"}, Case{"Elsewhere:Petty", "Elsewhere"}}) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(accounts->ItemExists(com::Variant(c.key)));
    EXPECT_EQ(accounts->Item(com::Variant(c.key))->Parent(), c.parent);
  }
  auto assets = accounts->Item(com::Variant("Assets"));
  ASSERT_EQ(assets->Children()->Count(), 2);
  EXPECT_EQ(assets->Children()->Item(com::Variant(1))->FullName(), "Assets:Checking");
  EXPECT_EQ(accounts->Item(com::Variant("Assets:Checking"))->Children()->Count(), 1);
}

TEST_F(AccountsTest, ValidateComparesTheParentsType) {
  accounts->Add(3, "Checking");
  auto child = accounts->Add(7, "Fees", "Checking");
  EXPECT_FALSE(child->Validate());
  EXPECT_EQ(ErrorNumbers(*child), std::vector<std::uint32_t>{0x80040517u});
  // The parent's check stands between the name's and the number's.
  auto wide = accounts->Add(7, std::string(32, 'w'), "Checking", "", "", true, "12345678");
  EXPECT_FALSE(wide->Validate());
  EXPECT_EQ(ErrorNumbers(*wide), (std::vector<std::uint32_t>{0x800403F5u, 0x80040517u, 0x80040514u}));
}

TEST_F(AccountsTest, KeysByNameByNumberAndByBoth) {
  processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     AccountRet("80000001-1", "Checking", "<AccountNumber>1010</AccountNumber>") +
                                     AccountRet("80000002-1", "Savings", "<AccountNumber>1020</AccountNumber>") +
                                     "</AccountQueryRs>"));
  ASSERT_EQ(accounts->GetAll(), 2);
  struct Case {
    com::Variant key;
    const char* found;  // null: nothing
  };
  const std::vector<Case> cases = {
      {com::Variant("checking"), "Checking"},
      {com::Variant("1010 \xC2\xB7 Checking"), "Checking"},
      {com::Variant("1020 \xC2\xB7 Gone"), "Savings"},
      {com::Variant("1020"), "Savings"},
      {com::Variant("3030 \xC2\xB7 Gone"), nullptr},
      {com::Variant("Nothing"), nullptr},
      {com::Variant(2), "Savings"},
  };
  for (const auto& c : cases) {
    auto found = accounts->Item(c.key);
    EXPECT_EQ(found ? found->Name() : std::string("(none)"), c.found ? c.found : "(none)") << c.key.ToString();
    EXPECT_EQ(accounts->ItemExists(c.key), c.found != nullptr) << c.key.ToString();
  }
  EXPECT_EQ(ErrorOf([&] { accounts->Item(com::Variant(3)); }), 9u);
  EXPECT_FALSE(accounts->ItemExists(com::Variant(3)));

  // A lookup by full name answers from the list for a held key, also in the numbered form; a
  // number alone is no full name, so it is asked, as is a numbered form whose name is not held.
  struct Lookup {
    const char* text;
    const char* found;  // null: nothing, after asking for the text as given
  };
  const std::vector<Lookup> lookups = {
      {"checking", "Checking"},
      {"1010 \xC2\xB7 Checking", "Checking"},
      {"9999 \xC2\xB7 Savings", "Savings"},
      {"1020", nullptr},
      {"1020 \xC2\xB7 Gone", nullptr},
  };
  for (const auto& l : lookups) {
    const std::size_t sent = processor->sent.size();
    if (!l.found)
      processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
    auto found = accounts->GetByFullName(l.text);
    EXPECT_EQ(found ? found->Name() : std::string("(none)"), l.found ? l.found : "(none)") << l.text;
    ASSERT_EQ(processor->sent.size(), sent + (l.found ? 0 : 1)) << l.text;
    if (!l.found)
      EXPECT_NE(processor->sent.back().find("<FullName>" + EscapeXml(l.text) + "</FullName>"), std::string::npos)
          << l.text << "\n" << processor->sent.back();
  }
}

// A lookup whose answer bears a full name held under another ListID returns the package's
// account and leaves the one held in place.
TEST_F(AccountsTest, ALookupAnsweredWithAHeldNameReturnsItWithoutAddingIt) {
  processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     AccountRet("80000001-1", "Checking") + "</AccountQueryRs>"));
  ASSERT_EQ(accounts->GetAll(), 1);
  processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     AccountRet("80000005-1", "Checking") + "</AccountQueryRs>"));
  auto found = accounts->GetByListID("80000005-1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->ListID(), "80000005-1");
  EXPECT_EQ(accounts->Count(), 1);
  EXPECT_EQ(accounts->Item(com::Variant("Checking"))->ListID(), "80000001-1");
  EXPECT_EQ(accounts->Errors()->Count(), 0);
}

// A query the package refuses records its status once and keeps the accounts held; one that
// finds nothing empties the list.
TEST_F(AccountsTest, ARefusedQueryKeepsTheAccountsHeld) {
  struct Case {
    const char* name;
    std::function<std::int32_t()> query;
  };
  const std::vector<Case> cases = {
      {"GetAll", [&] { return accounts->GetAll(); }},
      {"GetActive", [&] { return accounts->GetActive(); }},
      {"GetByNameRange", [&] { return accounts->GetByNameRange("A", "Z"); }},
      {"GetByAccountType", [&] { return accounts->GetByAccountType(1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"0\">" +
                                       AccountRet("80000001-1", "Checking") + AccountRet("80000002-1", "Savings") +
                                       "</AccountQueryRs>"));
    ASSERT_EQ(accounts->GetAll(), 2);
    processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"3250\" "
                                       "statusSeverity=\"Error\" statusMessage=\"not enabled\"/>"));
    EXPECT_EQ(c.query(), 2);
    ASSERT_EQ(accounts->Errors()->Count(), 1);
    EXPECT_EQ(accounts->Errors()->Item(com::Variant(1))->Number(), 3250);
    EXPECT_TRUE(accounts->ItemExists(com::Variant("Savings")));

    processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
    EXPECT_EQ(c.query(), 0);
    EXPECT_EQ(accounts->Errors()->Count(), 0);
  }
}

// An answer that names one account twice loads the first of that name and no error.
TEST_F(AccountsTest, AnAnswerRepeatingAFullNameKeepsTheFirst) {
  processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"0\">" +
                                     AccountRet("80000001-1", "Checking") + AccountRet("80000003-1", "checking") +
                                     AccountRet("80000002-1", "Savings") + "</AccountQueryRs>"));
  ASSERT_EQ(accounts->GetAll(), 2);
  EXPECT_EQ(accounts->Item(com::Variant("Checking"))->ListID(), "80000001-1");
  EXPECT_EQ(accounts->Item(com::Variant(2))->Name(), "Savings");
  EXPECT_EQ(accounts->Errors()->Count(), 0);
}

TEST_F(AccountsTest, QueryTexts) {
  struct Case {
    std::function<void()> query;
    std::string request;
  };
  const std::vector<Case> cases = {
      {[&] { accounts->GetByNameMatch("Bank", 1, 10); },
       "<AccountQueryRq><MaxReturned>10</MaxReturned><NameFilter><MatchCriterion>StartsWith</MatchCriterion>"
       "<Name>Bank</Name></NameFilter></AccountQueryRq>"},
      {[&] { accounts->GetByNameRange("A", "M"); },
       "<AccountQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName></NameRangeFilter></AccountQueryRq>"},
      {[&] { accounts->GetByAccountType(9, 5); },
       "<AccountQueryRq><MaxReturned>5</MaxReturned><AccountType>Income</AccountType></AccountQueryRq>"},
      {[&] { accounts->GetByDateSpan(com::Date{46000}, com::Date{46001.5}); },
       "<AccountQueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>2025-12-09T00:00:00</FromModifiedDate>"
       "<ToModifiedDate>2025-12-10T12:00:00</ToModifiedDate></AccountQueryRq>"},
      {[&] {
         accounts->SetIncludeDataExtensions(true);
         accounts->GetAll();
       },
       "<AccountQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus><OwnerID>0</OwnerID></AccountQueryRq>"},
      // By ListID the custom fields are never asked for; by full name they are, with no requestID.
      {[&] { accounts->GetByListID("80000009-1"); },
       "<AccountQueryRq requestID = \"1\"><ListID>80000009-1</ListID></AccountQueryRq>"},
      {[&] { accounts->GetByFullName("Bank:Savings"); },
       "<AccountQueryRq><FullName>Bank:Savings</FullName><OwnerID>0</OwnerID></AccountQueryRq>"},
  };
  for (const auto& c : cases) {
    processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
    c.query();
    EXPECT_NE(processor->sent.back().find(c.request), std::string::npos) << processor->sent.back();
  }
  EXPECT_EQ(ErrorOf([&] { accounts->GetByNameMatch("x", 4); }), 0x800403EFu);
  EXPECT_EQ(ErrorOf([&] { accounts->GetByAccountType(17); }), 0x800403EFu);
}

// Deleting finds the account first (in the list, else by asking the package); the removal
// follows only a delete the package accepted, and takes out that account itself, never another
// one held under the same full name.
TEST_F(AccountsTest, DeleteRemovesTheAccountItFoundOnlyWhenAsked) {
  const std::string held = "<AccountQueryRs requestID=\"1\" statusCode=\"0\">" + AccountRet("80000001-1", "Checking") +
                           "</AccountQueryRs>";
  const std::string savings = "<AccountQueryRs requestID=\"1\" statusCode=\"0\">" + AccountRet("80000002-1", "Savings") +
                              "</AccountQueryRs>";
  const std::string renamed = "<AccountQueryRs requestID=\"1\" statusCode=\"0\">" + AccountRet("80000005-1", "Checking") +
                              "</AccountQueryRs>";
  const std::string deleted = "<ListDelRs requestID=\"1\" statusCode=\"0\"><ListDelType>Account</ListDelType>"
                              "<ListID>x</ListID></ListDelRs>";
  struct Case {
    const char* name;
    std::string listID;
    bool remove;
    std::vector<std::string> replies;  // the lookup's answer (when not held), then the delete's
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"held, removed", "80000001-1", true, {deleted}, {}},
      {"held, kept", "80000001-1", false, {deleted}, {"Checking"}},
      {"looked up, removed", "80000002-1", true, {savings, deleted}, {"Checking"}},
      {"looked up, kept", "80000002-1", false, {savings, deleted}, {"Checking", "Savings"}},
      // The package's account of that ListID bears the name of another one held: the held one is
      // not the deleted one, so it stays.
      {"same name, another ListID", "80000005-1", true, {renamed, deleted}, {"Checking"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    accounts->Clear();
    processor->replies.push_back(Reply(held));
    ASSERT_EQ(accounts->GetAll(), 1);
    const auto before = processor->sent.size();
    for (const auto& r : c.replies) processor->replies.push_back(Reply(r));
    EXPECT_EQ(accounts->Delete(c.listID, c.remove), 0);
    EXPECT_EQ(processor->sent.size(), before + c.replies.size());
    EXPECT_NE(processor->sent.back().find("<ListDelRq requestID = \"1\"><ListDelType>Account</ListDelType><ListID>" +
                                          c.listID + "</ListID></ListDelRq>"),
              std::string::npos)
        << processor->sent.back();
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= accounts->Count(); ++i) names.push_back(accounts->Item(com::Variant(i))->Name());
    EXPECT_EQ(names, c.kept);
  }

  // A ListID the package does not know is still sent, and its refusal raised with the package's text.
  processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
  processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                                     "statusMessage=\"Object not found\"/>"));
  try {
    accounts->Delete("80000099-1");
    ADD_FAILURE() << "no error raised";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040402u);
    EXPECT_EQ(e.source(), "Account");
    EXPECT_EQ(e.description(), "Object not found");
  }
  EXPECT_NE(processor->sent.back().find("<ListID>80000099-1</ListID></ListDelRq>"), std::string::npos);
}

TEST_F(AccountsTest, CommitAppliesEachAnswerAndRecordsANameInUse) {
  State().session.errorMode = false;
  accounts->Add(3, "Checking");
  accounts->Add(3, "Savings");
  auto petty = accounts->Add(3, "Petty Cash");
  processor->replies.push_back(
      Reply("<AccountAddRs requestID=\"2\" statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"/>"
            "<AccountAddRs requestID=\"1\" statusCode=\"0\">" + AccountRet("80000001-1", "Checking") + "</AccountAddRs>"
            "<AccountAddRs requestID=\"3\" statusCode=\"3170\" statusSeverity=\"Error\" statusMessage=\"locked\"/>"));
  com::IDispatch* late = accounts;
  EXPECT_EQ(com::Call(late, "Commit").ToInt32(), 2);
  // Any other refusal names the package's answer in the account's errors.
  ASSERT_EQ(ErrorNumbers(*petty), std::vector<std::uint32_t>{0x800403E9u});
  EXPECT_EQ(petty->Errors()->Item(com::Variant(1))->Field(), "QuickBooks response: ");
  EXPECT_EQ(petty->Errors()->Item(com::Variant(1))->Description(), "locked");
  accounts->Remove(com::Variant("Petty Cash"));
  EXPECT_NE(processor->sent.back().find("<AccountAddRq requestID = \"2\">"), std::string::npos);
  auto checking = accounts->Item(com::Variant("Checking"));
  // `Item` is the default member of the list, `Name` of the account.
  auto byDefault = com::CallId(late, com::DISPID_VALUE, com::Variant("Checking"));
  EXPECT_EQ(com::CallId(byDefault, com::DISPID_VALUE).ToString(), "Checking");
  auto savings = accounts->Item(com::Variant("Savings"));
  EXPECT_EQ(checking->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(checking->ListID(), "80000001-1");
  EXPECT_EQ(savings->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(ErrorNumbers(*savings), std::vector<std::uint32_t>{0x800403F9u});
  EXPECT_EQ(static_cast<std::uint32_t>(accounts->Errors()->Item(com::Variant(1))->Number()), 0x800403FAu);

  // Only Clean accounts left after a second commit of nothing: nothing is sent.
  accounts->Remove(com::Variant("Savings"));
  const auto sent = processor->sent.size();
  EXPECT_EQ(accounts->Commit(), 0);
  EXPECT_EQ(processor->sent.size(), sent);
}

// A commit sends only what passes its check: a failing account is recorded and, in the error
// mode, raised; a member the list does not hold is recorded; a list not the master refuses.
TEST_F(AccountsTest, ACommitRecordsWhatItCannotSend) {
  accounts->Add(3, std::string(32, 'n'));
  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { accounts->Commit(); }), 0x800403FFu);
  EXPECT_EQ(processor->sent.size(), sent);
  ASSERT_EQ(accounts->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(accounts->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(accounts->Errors()->Item(com::Variant(1))->Field(), std::string(32, 'n'));

  State().session.errorMode = false;
  com::IDispatch* late = accounts;
  auto stranger = com::MakeObject<Account>();
  stranger->SetName("Stranger");
  EXPECT_EQ(com::Call(late, "Commit", com::Variant(com::ComPtr<com::IDispatch>(stranger.get()))).ToInt32(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(accounts->Errors()->Item(com::Variant(1))->Number()), 0x800403FEu);
  EXPECT_EQ(accounts->Errors()->Item(com::Variant(1))->Field(), "Account");
  EXPECT_EQ(processor->sent.size(), sent);

  auto own = com::MakeObject<Accounts>();
  EXPECT_EQ(ErrorOf([&] { own->Commit(); }), 0x800403FDu);
}

// A parent looked up in the package while the commit writes its message leaves that message
// whole: the valid member is added and the orphan, refused by its check, fails alone, whichever
// comes first.
TEST_F(AccountsTest, ALookupDuringACommitLeavesItsMessageWhole) {
  State().session.errorMode = false;
  for (const bool orphanFirst : {false, true}) {
    SCOPED_TRACE(orphanFirst ? "the orphan first" : "the orphan last");
    accounts->Clear();
    processor->sent.clear();
    com::ComPtr<Account> orphan, valid;
    if (orphanFirst) orphan = accounts->Add(9, "Orphan Expense", "No Such Parent");
    valid = accounts->Add(9, "Valid Expense");
    if (!orphanFirst) orphan = accounts->Add(9, "Orphan Expense", "No Such Parent");
    const std::string validID = orphanFirst ? "2" : "1";
    processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\"/>"));
    processor->replies.push_back(Reply("<AccountAddRs requestID=\"" + validID + "\" statusCode=\"0\">" +
                                       AccountRet("80000005-1", "Valid Expense") + "</AccountAddRs>"));
    accounts->Commit();
    ASSERT_EQ(processor->sent.size(), 2u);
    EXPECT_NE(processor->sent[0].find("<AccountQueryRq"), std::string::npos);
    EXPECT_EQ(testing::MessageBody(processor->sent[1]),
              "<AccountAddRq requestID = \"" + validID + "\"><AccountAdd><Name>Valid Expense</Name><IsActive>1</IsActive>"
              "<AccountType>Income</AccountType><AccountNumber></AccountNumber><BankNumber></BankNumber><Desc></Desc>"
              "</AccountAdd></AccountAddRq>");
    EXPECT_EQ(valid->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(valid->ListID(), "80000005-1");
    EXPECT_EQ(orphan->ObjectState(), qoObjectStateNew);
    EXPECT_EQ(ErrorNumbers(*orphan), std::vector<std::uint32_t>{0x800403F2u});
    ASSERT_EQ(accounts->Errors()->Count(), 1);
    EXPECT_EQ(accounts->Errors()->Item(com::Variant(1))->Field(), "No Such Parent:Orphan Expense");
  }
}

// A message the processor refuses whole (it does not parse) fails every request in it; with
// the error mode on, the processor's error is raised.
TEST_F(AccountsTest, AMessageRefusedWholeFailsEachRequestInIt) {
  processor->fail = true;
  processor->failure = static_cast<std::int32_t>(0x80040400u);
  processor->failureText = "QuickBooks found an error when parsing the provided XML text stream.";
  State().session.errorMode = false;
  auto fees = accounts->Add(9, "Program Fees");
  auto rent = accounts->Add(9, "Rent");
  EXPECT_EQ(accounts->Commit(), 2);
  for (Account* a : {fees.get(), rent.get()}) {
    SCOPED_TRACE(a->Name());
    EXPECT_EQ(a->ObjectState(), qoObjectStateNew);
    ASSERT_EQ(ErrorNumbers(*a), std::vector<std::uint32_t>{0x800403E9u});
    EXPECT_EQ(a->Errors()->Item(com::Variant(1))->Description(), processor->failureText);
  }
  ASSERT_EQ(accounts->Errors()->Count(), 2);
  EXPECT_EQ(static_cast<std::uint32_t>(accounts->Errors()->Item(com::Variant(2))->Number()), 0x800403FAu);

  State().session.errorMode = true;
  EXPECT_EQ(ErrorOf([&] { accounts->Commit(); }), 0x80040400u);
  EXPECT_EQ(fees->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(ErrorNumbers(*fees), std::vector<std::uint32_t>{0x800403E9u});
}

}  // namespace
}  // namespace tandrel
