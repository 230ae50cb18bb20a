// Sales-tax and tax codes, payroll items, price levels and currencies over a canned processor:
// their checks, bodies as golden texts, add-only setters and what each list sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canned_company.h"
#include "query_texts.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/late.h"
#include "schema_check.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/simplelists/CustomerMessages.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/Templates.h"
#include "tandrel/simplelists/ToDoList.h"
#include "tandrel/payroll/PayrollItemNonWages.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/pricing/CurrencyTypes.h"
#include "tandrel/pricing/PriceLevels.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/taxes/TaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
constexpr auto ErrorOf = testing::RaisedNumber;
using testing::Loaded;
using testing::Written;

std::vector<std::uint32_t> Numbers(qcErrors& errors) {
  std::vector<std::uint32_t> n;
  for (std::int32_t i = 1; i <= errors.Count(); ++i) n.push_back(std::uint32_t(errors.Item(com::Variant(i))->Number()));
  return n;
}

using FlatListsTest = testing::CannedCompanyTest;

// The expense account the wage items post to, held by the chart as the package gave it.
void HoldPayrollExpenses(Accounts& accounts) {
  xml::Document doc;
  doc.LoadXml("<AccountRet><ListID>80000009-1</ListID><Name>Payroll Expenses</Name><AccountType>Expense</AccountType></AccountRet>");
  auto payroll = com::MakeObject<Account>();
  payroll->FromDom(*doc.documentElement());
  accounts.AddObject(payroll);
}

TEST_F(FlatListsTest, SalesTaxCodesCheckTheirNameAndDescription) {
  auto* codes = Master<SalesTaxCodes>("SalesTaxCodes");
  ASSERT_TRUE(codes);
  struct Case {
    std::string name, description;
    std::vector<std::uint32_t> errors;
  };
  const std::vector<Case> cases = {
      {"Tax", std::string(31, 'd'), {}},
      {"", "", {0x800403F4u}},
      {"Taxx", "", {0x80040578u}},
      {"Tax", std::string(32, 'd'), {0x80040579u}},
      {"Taxx", std::string(32, 'd'), {0x80040578u, 0x80040579u}},
  };
  for (const Case& c : cases) {
    auto code = com::MakeObject<SalesTaxCode>();
    code->SetName(c.name);
    code->SetDescription(c.description);
    EXPECT_EQ(code->Validate(), c.errors.empty()) << c.name;
    EXPECT_EQ(Numbers(*code->Errors()), c.errors) << c.name;
    // A tax code has no setters: one read and made New again is checked by the same rules.
    auto tax = Loaded<TaxCode>("<TaxCodeRet><Name>" + c.name + "</Name><Desc>" + c.description + "</Desc></TaxCodeRet>");
    tax->SetObjectState(qoObjectStateNew);
    EXPECT_EQ(tax->Validate(), c.errors.empty()) << "tax code " << c.name;
    EXPECT_EQ(Numbers(*tax->Errors()), c.errors) << "tax code " << c.name;
  }
  EXPECT_EQ(Written(*codes->Add("Non", "", false, true)), "<Name>Non</Name><IsActive>1</IsActive><IsTaxable>0</IsTaxable><Desc></Desc>");
  auto read = Loaded<SalesTaxCode>(
      "<SalesTaxCodeRet><ListID>8-1</ListID><Name>Taxable</Name><IsActive>true</IsActive><IsTaxable>TRUE</IsTaxable>"
      "<Desc>Sales</Desc><Extra>x</Extra></SalesTaxCodeRet>");
  EXPECT_TRUE(read->Validate());  // read from the package: not examined
  read->SetUserData(com::Variant(7));
  EXPECT_EQ(Written(*read, true),
            "<ListID>8-1</ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence></EditSequence>"
            "<Name>Taxable</Name><IsActive>1</IsActive><IsTaxable>1</IsTaxable><Desc>Sales</Desc><UserData>7</UserData>");
  xmlBldr b;
  EXPECT_EQ(ErrorOf([&] { read->XMLModify(b); }), 0x800403EBu);
  // Through the list-element face the modify writer writes nothing and raises nothing.
  EXPECT_EQ(read->ListObjectXMLModify(b), 0);
  EXPECT_EQ(b.GetXML().ToString(), "");
  auto own = com::MakeObject<SalesTaxCodes>();
  EXPECT_EQ(testing::RaisedText([&] { own->Add("Tax"); }),
            "800403FD SalesTaxCode: This operation is only permitted on the master collection");
  EXPECT_EQ(own->Count(), 0);
}

// The answer form read back: a number given as the caller's data returns as text, an object is
// not written; a Boolean that is none ends the read with the error, keeping what came before it.
TEST_F(FlatListsTest, SalesTaxCodesReadTheirAnswerFormBack) {
  auto code = com::MakeObject<SalesTaxCode>();
  code->SetName("Tax");
  code->SetUserData(com::Variant(7));
  auto back = Loaded<SalesTaxCode>("<SalesTaxCodeRet>" + Written(*code, true) + "</SalesTaxCodeRet>");
  EXPECT_EQ(back->UserData().vt(), com::VT_BSTR);
  EXPECT_EQ(back->UserData().ToString(), "7");
  back->SetUserData(com::Variant(static_cast<com::IDispatch*>(code.get())));
  EXPECT_EQ(Written(*back, true).find("<UserData>"), std::string::npos);

  code->SetName("Taxx");
  EXPECT_FALSE(code->Validate());
  code->SetName("Tax");
  EXPECT_TRUE(code->Validate());  // each check starts from an empty collection
  EXPECT_EQ(code->Errors()->Count(), 0);

  auto bad = com::MakeObject<SalesTaxCode>();
  xml::Document doc;
  doc.LoadXml("<SalesTaxCodeRet><Name>N</Name><IsTaxable>maybe</IsTaxable><Desc>D</Desc></SalesTaxCodeRet>");
  EXPECT_NE(ErrorOf([&] { bad->FromDom(*doc.documentElement()); }), 0u);
  EXPECT_EQ(bad->Name(), "N");
  EXPECT_EQ(bad->Description(), "");
  EXPECT_EQ(bad->ObjectState(), qoObjectStateNew);
}

// A code's time stamps: by name they are texts in the general date form; its answer form keeps
// the dates alone (a leap day among them), and the reader answers 0. Its own modify writer
// refuses in its class's name.
TEST_F(FlatListsTest, SalesTaxCodesAnswerTheirTimesAsTextAndWriteTheDatesAlone) {
  auto code = Loaded<SalesTaxCode>(
      "<SalesTaxCodeRet><ListID>8-2</ListID><TimeCreated>2024-02-29T23:59:58</TimeCreated>"
      "<TimeModified>2026-03-01T00:00:01-08:00</TimeModified><EditSequence>17</EditSequence><Name>Non</Name>"
      "<IsActive>0</IsActive><IsTaxable>2</IsTaxable><Desc>Non-taxable</Desc></SalesTaxCodeRet>");
  EXPECT_EQ(code->FromDomAnswer().ToInt32(), 0);
  EXPECT_FALSE(code->IsActive());
  EXPECT_TRUE(code->IsTaxable());  // a non-zero number is true
  const com::ComPtr<com::IDispatch> late(code);
  struct Stamp {
    const char* member;
    com::Date held;
  };
  for (const Stamp& s : {Stamp{"TimeCreated", code->TimeCreated()}, Stamp{"TimeModified", code->TimeModified()}}) {
    const com::Variant text = com::Get(late, s.member);
    EXPECT_TRUE(text.IsString()) << s.member;
    EXPECT_EQ(text.ToDisplayString(), com::FormatDate(s.held)) << s.member;
  }
  EXPECT_EQ(Written(*code, true),
            "<ListID>8-2</ListID><TimeCreated>2024-02-29</TimeCreated><TimeModified>2026-03-01</TimeModified>"
            "<EditSequence>17</EditSequence><Name>Non</Name><IsActive>0</IsActive><IsTaxable>1</IsTaxable>"
            "<Desc>Non-taxable</Desc>");
  xmlBldr b;
  EXPECT_EQ(testing::RaisedText([&] { code->XMLModify(b); }),
            "800403EB Tandrel: SalesTaxCode: XMLModify not supported");
  EXPECT_EQ(b.GetXML().ToString(), "");
}

// A flat list has no levels: the hierarchy's elements in its record are foreign there, passed
// over without a conversion, and what a code read so is answers like a code without them.
TEST_F(FlatListsTest, FlatRecordsPassOverTheHierarchysElements) {
  const std::string foreign =
      "<ParentRef><ListID>9-1</ListID><FullName>Top</FullName></ParentRef><Sublevel>x</Sublevel>"
      "<FullName>Top:Inner</FullName>";
  auto code = Loaded<SalesTaxCode>("<SalesTaxCodeRet><ListID>8-1</ListID><Name>Taxxx</Name>" + foreign +
                                   "<IsTaxable>1</IsTaxable></SalesTaxCodeRet>");
  auto tax = Loaded<TaxCode>("<TaxCodeRet><ListID>5-1</ListID><Name>G</Name>" + foreign + "</TaxCodeRet>");
  struct Case {
    qcListObject* element;
    std::string name;
  };
  for (const Case& c : {Case{code.get(), "Taxxx"}, Case{tax.get(), "G"}}) {
    EXPECT_EQ(c.element->ObjectState(), qoObjectStateClean) << c.name;
    EXPECT_EQ(c.element->Parent(), "") << c.name;
    EXPECT_EQ(c.element->Sublevel(), 0) << c.name;
    EXPECT_EQ(c.element->FullName(), c.name) << c.name;
    EXPECT_EQ(c.element->CollectionKey(), c.name) << c.name;
  }
  EXPECT_TRUE(code->IsTaxable());
  // Clean: the over-long name is not examined, and no error is left behind.
  EXPECT_TRUE(code->Validate());
  EXPECT_EQ(code->Errors()->Count(), 0);
}

// The master sales tax code list: a commit adds each New code in one message, holds back one
// that fails its checks, and sends nothing when every code is as read; queries and the delete.
TEST_F(FlatListsTest, SalesTaxCodesCommitTheirNewCodesAndQueryByStatus) {
  auto* codes = Master<SalesTaxCodes>("SalesTaxCodes");
  ASSERT_TRUE(codes);
  EXPECT_EQ(codes->ListType(), 2);
  auto tax = codes->Add("Tax", "Sales tax", true);
  processor->replies = {Reply(testing::AcceptedName("SalesTaxCodeAddRs", 1, "SalesTaxCode", "8-1", "Tax"))};
  EXPECT_EQ(codes->Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(testing::MessageBody(processor->sent.back()),
            "<SalesTaxCodeAddRq requestID = \"1\"><SalesTaxCodeAdd><Name>Tax</Name><IsActive>1</IsActive>"
            "<IsTaxable>1</IsTaxable><Desc>Sales tax</Desc></SalesTaxCodeAdd></SalesTaxCodeAddRq>");
  EXPECT_EQ(tax->ObjectState(), qoObjectStateClean);

  // Every code as read: nothing sent, nothing raised.
  EXPECT_EQ(codes->Commit(), 0);
  EXPECT_EQ(processor->sent.size(), 1u);

  // A name of four characters is taken, but its commit sends nothing and fails.
  auto wide = codes->Add("Taxx");
  EXPECT_EQ(ErrorOf([&] { codes->Commit(); }), 0x800403FFu);
  EXPECT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(Numbers(*codes->Errors()), std::vector<std::uint32_t>{0x800403F3u});
  EXPECT_EQ(Numbers(*wide->Errors()), std::vector<std::uint32_t>{0x80040578u});
  codes->Remove(com::Variant("Taxx"));

  const std::vector<testing::QueryText> cases = {
      {"all", [&] { codes->GetAll(9); },
       "<SalesTaxCodeQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></SalesTaxCodeQueryRq>"},
      {"active", [&] { codes->GetActive(9); },
       "<SalesTaxCodeQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus></SalesTaxCodeQueryRq>"},
  };
  testing::ExpectQueryTexts(*processor, "<SalesTaxCodeQueryRs requestID=\"1\" statusCode=\"1\"/>", cases);

  processor->replies = {Reply("<SalesTaxCodeQueryRs requestID=\"1\" statusCode=\"1\"/>"),
                        Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>")};
  EXPECT_EQ(codes->Delete("8-7"), 0);
  EXPECT_NE(processor->sent.back().find("<ListDelType>SalesTaxCode</ListDelType><ListID>8-7</ListID>"),
            std::string::npos)
      << processor->sent.back();
}

TEST_F(FlatListsTest, WageItemsTakeAnExistingAccountAndReadTheirWageTypeByVersion) {
  auto* accounts = Master<Accounts>("Accounts");
  auto* wages = Master<PayrollItemWages>("PayrollItemWages");
  ASSERT_TRUE(accounts && wages);
  HoldPayrollExpenses(*accounts);

  auto item = wages->Add("Regular Pay", "Payroll Expenses", 4);
  EXPECT_EQ(Written(*item),
            "<Name>Regular Pay</Name><IsActive>true</IsActive><WageType>SalaryRegular</WageType>"
            "<ExpenseAccountRef><FullName>Payroll Expenses</FullName></ExpenseAccountRef>");
  // A name no account bears is refused, the account kept; the package is asked once.
  processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
  for (const char* name : {"No Such Account", ""})
    EXPECT_EQ(ErrorOf([&] { item->SetExpenseAccount(name); }), 0x800407E3u) << name;
  EXPECT_EQ(item->ExpenseAccount(), "Payroll Expenses");
  EXPECT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(ErrorOf([] { Written(*com::MakeObject<PayrollItemWage>()); }), 0x800403EFu);

  // Read back, the item goes by the account's ListID and refuses changes.
  auto read = Loaded<PayrollItemWage>(
      "<PayrollItemWageRet><ListID>8-2</ListID><Name>Bonus</Name><WageType>Bonus</WageType><ExpenseAccountRef>"
      "<ListID>80000009-1</ListID><FullName>Payroll Expenses</FullName></ExpenseAccountRef></PayrollItemWageRet>");
  EXPECT_EQ(read->FromDomAnswer().vt(), com::VT_EMPTY);  // the object interface's reader answers Empty
  read->SetObjectState(qoObjectStateNew);
  EXPECT_NE(Written(*read).find("<ExpenseAccountRef><ListID>80000009-1</ListID></ExpenseAccountRef>"), std::string::npos);
  read->SetObjectState(qoObjectStateClean);
  EXPECT_EQ(ErrorOf([&] { read->SetWageType(1); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { read->SetExpenseAccount("Payroll Expenses"); }), 0x800403EAu);
  EXPECT_EQ(read->WageType(), 7);
  // A refusal kept from an earlier commit fails the item from then on; nothing clears it.
  read->SetObjectState(qoObjectStateNew);
  EXPECT_TRUE(read->Validate());
  read->Errors()->Add(1, "", "refused before");
  EXPECT_FALSE(read->Validate());
  EXPECT_EQ(read->Errors()->Count(), 1);
  read->SetObjectState(qoObjectStateClean);
  EXPECT_FALSE(read->Validate());  // Clean too: the kept refusal is what fails it
  // A wage item heads nothing: no children collection at all, and no parent.
  EXPECT_EQ(read->Children(), nullptr);
  EXPECT_EQ(read->Parent(), "");
  read->SetObjectState(qoObjectStateNew);

  // The answer form is written but counts as no request; a Dirty item is refused by name.
  {
    xmlBldr b;
    b.NewClear();
    EXPECT_FALSE(wages->AddRequest(item, b, true, 1));
    const std::string text = b.GetXML().ToString();
    EXPECT_NE(text.find("<PayrollItemWageQueryRs requestID = \"1\"><PayrollItemWageRet><ListID>"), std::string::npos)
        << text;
    item->SetObjectState(qoObjectStateDirty);
    try {
      wages->AddRequest(item, b, false, 2);
      ADD_FAILURE() << "a Dirty item was written";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EBu);
      EXPECT_EQ(e.description(), "InsertModRq not allowed");
    }
    item->SetObjectState(qoObjectStateNew);
  }

  struct Case {
    std::int64_t version;
    const char* text;
    std::int32_t code;  // 0: the text is no wage type
  };
  const std::vector<Case> cases = {
      {10000, "Salary", 4}, {10000, "Hourly", 1},         {60000, "Salary", 0},
      {60000, "HourlyOvertime", 9}, {60000, "Hourly Overtime", 9}, {60000, "salaryregular", 4},
  };
  for (const Case& c : cases) {
    State().session.versionNumber = c.version;
    const std::string ret = std::string("<PayrollItemWageRet><WageType>") + c.text + "</WageType></PayrollItemWageRet>";
    if (c.code == 0) {
      EXPECT_EQ(ErrorOf([&] { Loaded<PayrollItemWage>(ret); }), 5u) << c.text;  // the look-up's own error
    } else {
      EXPECT_EQ(Loaded<PayrollItemWage>(ret)->WageType(), c.code) << c.text << " at " << c.version;
    }
  }
}

// Kinds that head nothing answer `Children` with no collection at all, also after a reading;
// a sales-tax code and a type in a hierarchy answer an empty one.
TEST(FlatElements, ChildrenIsNoCollectionWhereTheKindHasNone) {
  struct Kind {
    const char* name;
    com::ComPtr<qcListObject> element;
    const char* ret;
    bool collection;
  };
  const std::vector<Kind> kinds = {
      {"PriceLevel", com::MakeObject<PriceLevel>(), "<PriceLevelRet><Name>P</Name></PriceLevelRet>", false},
      {"StandardTerm", com::MakeObject<StandardTerm>(), "<StandardTermsRet><Name>N</Name></StandardTermsRet>", false},
      {"DateDrivenTerm", com::MakeObject<DateDrivenTerm>(), "<DateDrivenTermsRet><Name>D</Name></DateDrivenTermsRet>",
       false},
      {"ToDo", com::MakeObject<ToDo>(), "<ToDoRet><Notes>n</Notes></ToDoRet>", false},
      {"PayrollItemNonWage", com::MakeObject<PayrollItemNonWage>(),
       "<PayrollItemNonWageRet><Name>N</Name></PayrollItemNonWageRet>", false},
      {"Template", com::MakeObject<Template>(), "<TemplateRet><Name>T</Name></TemplateRet>", false},
      {"SalesTaxCode", com::MakeObject<SalesTaxCode>(), "<SalesTaxCodeRet><Name>T</Name></SalesTaxCodeRet>", true},
      {"TaxCode", com::MakeObject<TaxCode>(), "<TaxCodeRet><Name>T</Name></TaxCodeRet>", false},
      {"ShipMethod", com::MakeObject<ShipMethod>(), "<ShipMethodRet><Name>UPS</Name></ShipMethodRet>", false},
      {"PaymentMethod", com::MakeObject<PaymentMethod>(), "<PaymentMethodRet><Name>Cash</Name></PaymentMethodRet>",
       false},
      {"CustomerMessage", com::MakeObject<CustomerMessage>(),
       "<CustomerMsgRet><Name>Thanks</Name></CustomerMsgRet>", false},
      {"CustomerType", com::MakeObject<CustomerType>(), "<CustomerTypeRet><Name>Retail</Name></CustomerTypeRet>", true},
  };
  for (const Kind& k : kinds) {
    xml::Document ret;
    ASSERT_TRUE(ret.LoadXml(k.ret)) << k.name;
    k.element->FromDom(*ret.documentElement());
    EXPECT_EQ(k.element->Children() != nullptr, k.collection) << k.name;
  }
}

TEST_F(FlatListsTest, PriceLevelsKeepTheCustomPricesOfTheirLastReading) {
  auto* levels = Master<PriceLevels>("PriceLevels");
  ASSERT_TRUE(levels);
  EXPECT_FALSE(levels->IsMaster());
  EXPECT_EQ(com::MakeObject<PriceLevel>()->ObjectState(), 0);
  const auto perItem = [](const char* item, const char* price) {
    return std::string("<PriceLevelPerItemRet><ItemRef><FullName>") + item + "</FullName></ItemRef>" + price +
           "</PriceLevelPerItemRet>";
  };
  auto level = Loaded<PriceLevel>("<PriceLevelRet><ListID>8-1</ListID><Name>Members</Name><PriceLevelType>PerItem"
                                  "</PriceLevelType>" + perItem("Gala Ticket", "<CustomPrice>40.00</CustomPrice>") +
                                  perItem("Mug", "<CustomPricePercent>-10.0%</CustomPricePercent>") + "</PriceLevelRet>");
  ASSERT_TRUE(level->PriceLevelsPerItem());
  EXPECT_EQ(level->PriceLevelsPerItem()->Count(), 2u);
  auto mug = level->PriceLevelsPerItem()->ItemAt(com::Variant("MUG"));
  EXPECT_FLOAT_EQ(mug->CustomPrice(), -10.0f);
  EXPECT_TRUE(mug->CustomPriceIsPercent());
  com::DISPID each = 0;  // the prices are enumerated through NewEnum
  ASSERT_EQ(level->PriceLevelsPerItem()->Table().IdOfName("NewEnum", each), com::S_OK);
  EXPECT_EQ(each, com::DISPID_NEWENUM);

  xml::Document again;
  again.LoadXml("<PriceLevelRet><Name>Members</Name>" + perItem("Mug", "<CustomPrice>5</CustomPrice>") + "</PriceLevelRet>");
  level->FromDom(*again.documentElement());
  EXPECT_EQ(level->PriceLevelsPerItem()->Count(), 1u);
  EXPECT_FALSE(level->PriceLevelsPerItem()->ItemExists(com::Variant("Gala Ticket")));
  EXPECT_EQ(ErrorOf([&] {
              Loaded<PriceLevel>("<PriceLevelRet>" + perItem("Mug", "") + perItem("mug", "") + "</PriceLevelRet>");
            }),
            457u);
  EXPECT_EQ(Written(*level, true),
            "<ListID>8-1</ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><Name>Members</Name><FullName>Members</FullName><IsActive>true</IsActive>");
  EXPECT_EQ(ErrorOf([&] { levels->Commit(); }), 0x800403FDu);
}

// A level's own values: the per-item prices only once one is read, a price or a percentage,
// the fixed percentage as a single, names up to 31 characters, the active flag as a digit in
// the add body and as a word in the reply form.
TEST_F(FlatListsTest, PriceLevelsReadTheirPricesAndCheckTheirName) {
  EXPECT_FALSE(Loaded<PriceLevel>("<PriceLevelRet><Name>Staff</Name></PriceLevelRet>")->PriceLevelsPerItem());
  struct Price {
    const char* element;
    float price;
    bool isPercent;
  };
  for (const Price& c : {Price{"<CustomPricePercent>12.5</CustomPricePercent>", 12.5f, true},
                         Price{"<CustomPrice>9.99</CustomPrice>", 9.99f, false}}) {
    auto level = Loaded<PriceLevel>(std::string("<PriceLevelRet><Name>Members</Name><PriceLevelPerItemRet><ItemRef>"
                                                 "<FullName>Mug</FullName></ItemRef>") +
                                    c.element + "</PriceLevelPerItemRet></PriceLevelRet>");
    ASSERT_TRUE(level->PriceLevelsPerItem()) << c.element;
    auto mug = level->PriceLevelsPerItem()->ItemAt(com::Variant("Mug"));
    EXPECT_FLOAT_EQ(mug->CustomPrice(), c.price) << c.element;
    EXPECT_EQ(mug->CustomPriceIsPercent(), c.isPercent) << c.element;
  }
  const com::Variant fixed =
      Loaded<PriceLevel>("<PriceLevelRet><Name>Sale</Name><PriceLevelFixedPercentage>-10</PriceLevelFixedPercentage>"
                         "</PriceLevelRet>")
          ->PriceLevelFixedPercentage();
  EXPECT_EQ(fixed.vt(), com::VT_R4);
  EXPECT_FLOAT_EQ(static_cast<float>(fixed.ToDouble()), -10.0f);

  const auto empty = com::MakeObject<levelsPerItem>();
  EXPECT_EQ(empty->Count(), 0u);
  EXPECT_NE(ErrorOf([&] { empty->ItemAt(com::Variant("Mug")); }), 0u);

  struct Named {
    std::size_t length;
    std::vector<std::uint32_t> errors;
  };
  for (const Named& c : {Named{31, {}}, Named{32, {0x800403F5u}}, Named{0, {0x800403F4u}}}) {
    auto level = com::MakeObject<PriceLevel>();
    level->SetName(std::string(c.length, 'p'));
    level->SetObjectState(qoObjectStateNew);
    EXPECT_EQ(level->Validate(), c.errors.empty()) << c.length;
    EXPECT_EQ(Numbers(*level->Errors()), c.errors) << c.length;
  }
  auto level = com::MakeObject<PriceLevel>();
  level->SetName("Members");
  level->SetObjectState(qoObjectStateNew);
  EXPECT_EQ(Written(*level), "<Name>Members</Name><IsActive>1</IsActive>");
  EXPECT_NE(Written(*level, true).find("<IsActive>true</IsActive>"), std::string::npos);
  EXPECT_EQ(com::Get(com::ComPtr<com::IDispatch>(com::MakeObject<PriceLevels>()), "ListType").ToInt32(), 55);
}

// The date span of these lists names the dates alone: no status, no owner IDs.
// A refused add leaves the item New with the package's refusal, and that refusal fails it in
// every later commit; any instance adds items, only the company's commits them.
TEST_F(FlatListsTest, WageItemsCommitAndKeepARefusal) {
  auto* accounts = Master<Accounts>("Accounts");
  auto* wages = Master<PayrollItemWages>("PayrollItemWages");
  ASSERT_TRUE(accounts && wages);
  HoldPayrollExpenses(*accounts);
  auto raised = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const com::ComError& e) {
      return std::pair(static_cast<std::uint32_t>(e.number()), e.source());
    }
    return std::pair(0u, std::string());
  };

  auto own = com::MakeObject<PayrollItemWages>();
  EXPECT_EQ(own->Add("Tips", "Payroll Expenses", 1)->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(raised([&] { own->Commit(); }), std::pair(0x800403FDu, std::string("PayrollItemWage")));

  // Nothing New: nothing is sent, whatever the last query's answer said.
  processor->replies.push_back(Reply("<PayrollItemWageQueryRs requestID=\"1\" statusCode=\"3250\" "
                                     "statusSeverity=\"Error\" statusMessage=\"not enabled\"/>"));
  wages->GetAll();
  const auto queried = processor->sent.size();
  EXPECT_EQ(wages->Commit(), 0);
  EXPECT_EQ(processor->sent.size(), queried);

  auto regular = wages->Add("Regular Pay", "Payroll Expenses", 4);
  auto bonus = wages->Add("Bonus", "Payroll Expenses", 7);
  EXPECT_EQ(ErrorOf([&] { wages->Add("bonus", "Payroll Expenses", 7); }), 457u);
  EXPECT_EQ(ErrorOf([&] { wages->Add("Overtime", "", 9); }), 0x800407E3u);
  // Late bound the account may be left out: it is refused the same way.
  EXPECT_EQ(ErrorOf([&] { com::Call(com::ComPtr<com::IDispatch>(wages), "Add", com::Variant("Overtime")); }),
            0x800407E3u);
  EXPECT_EQ(wages->Count(), 2);
  // Late bound, for-each walks the items in the order they were added; the list type is 22.
  std::vector<std::string> walked;
  com::ForEach(com::Variant(com::ComPtr<com::IDispatch>(wages)),
               [&](const com::Variant& v) { walked.push_back(com::Get(v, "Name").ToString()); });
  EXPECT_EQ(walked, (std::vector<std::string>{"Regular Pay", "Bonus"}));
  EXPECT_EQ(com::Get(com::ComPtr<com::IDispatch>(wages), "ListType").ToInt32(), 22);

  processor->replies.push_back(Reply(
      "<PayrollItemWageAddRs requestID=\"1\" statusCode=\"0\"><PayrollItemWageRet><ListID>8-7</ListID>"
      "<EditSequence>1</EditSequence><Name>Regular Pay</Name></PayrollItemWageRet></PayrollItemWageAddRs>"
      "<PayrollItemWageAddRs requestID=\"2\" statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"/>"));
  EXPECT_EQ(raised([&] { wages->Commit(); }), std::pair(0x800403FFu, std::string("PayrollItemWage")));
  EXPECT_EQ(regular->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(regular->ListID(), "8-7");
  EXPECT_EQ(bonus->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(Numbers(*bonus->Errors()), std::vector<std::uint32_t>{0x800403F9u});
  EXPECT_EQ(bonus->Errors()->Item(com::Variant(1))->Field(), "Name");
  EXPECT_EQ(bonus->Errors()->Item(com::Variant(1))->Description(), "Name specified already exists on file");
  ASSERT_EQ(Numbers(*wages->Errors()), std::vector<std::uint32_t>{0x800403FAu});
  EXPECT_EQ(wages->Errors()->Item(com::Variant(1))->Field(), "Bonus");

  const auto committed = processor->sent.size();
  EXPECT_EQ(raised([&] { wages->Commit(); }), std::pair(0x800403FFu, std::string("PayrollItemWage")));
  EXPECT_EQ(processor->sent.size(), committed);
  ASSERT_EQ(Numbers(*wages->Errors()), std::vector<std::uint32_t>{0x800403F3u});
  EXPECT_EQ(wages->Errors()->Item(com::Variant(1))->Field(), "Bonus");
}

// What the wage items and the price levels raise, to the letter: number, source, description.
// A wage item's own check looks at no field, so a fresh one passes whatever its name holds.
TEST_F(FlatListsTest, WageItemsAndPriceLevelsRaiseInTheirOwnWords) {
  auto* accounts = Master<Accounts>("Accounts");
  auto* levels = Master<PriceLevels>("PriceLevels");
  ASSERT_TRUE(accounts && levels);
  HoldPayrollExpenses(*accounts);
  processor->replies.push_back(Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));

  for (const std::string& name : {std::string(), std::string(40, 'w')}) {
    auto fresh = com::MakeObject<PayrollItemWage>();
    fresh->SetName(name);
    EXPECT_TRUE(fresh->Validate()) << name.size();
  }
  auto wage = com::MakeObject<PayrollItemWage>();
  auto read = Loaded<PayrollItemWage>("<PayrollItemWageRet><ListID>8-2</ListID><Name>Bonus</Name></PayrollItemWageRet>");
  // Wage types the enumeration lacks: 10 past its end, and 65540, whose low 16 bits are 4.
  auto past = com::MakeObject<PayrollItemWage>(), wide = com::MakeObject<PayrollItemWage>();
  past->SetWageType(10);
  wide->SetWageType(65540);
  auto level = Loaded<PriceLevel>("<PriceLevelRet><ListID>8-1</ListID><Name>Members</Name></PriceLevelRet>");
  xmlBldr b;
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* raised;
  };
  const std::vector<Case> cases = {
      {"unknown account", [&] { wage->SetExpenseAccount("No Such Account"); },
       "800407E3 Tandrel:PayrollItemWage: Invalid account specified"},
      {"wage type once read", [&] { read->SetWageType(1); }, "800403EA PayrollItemWage: Field cannot be modified"},
      {"account once read", [&] { read->SetExpenseAccount("Payroll Expenses"); },
       "800403EA PayrollItemWage: Field cannot be modified"},
      {"wage modify", [&] { read->XMLModify(b); }, "800403EB Tandrel: PayrollItemWage: XMLModify not allowed"},
      {"answer form past the wage types", [&] { past->XMLQueryRs(b); }, "800403EB Tandrel: TypeCodes: Unknown Code"},
      {"answer form of a wide wage type", [&] { wide->XMLQueryRs(b); }, "800403EB Tandrel: TypeCodes: Unknown Code"},
      {"add body of a wide wage type", [&] { wide->XMLInsert(b); },
       "800403EF Tandrel: An invalid enumeration value was supplied."},
      {"level modify", [&] { level->XMLModify(b); }, "800403EB Tandrel: PriceLevel: XMLModify not allowed"},
      {"level commit", [&] { static_cast<qcList*>(levels)->Commit(); },
       "800403FD PriceLevel: This operation is only permitted on the master collection"},
      {"level add", [&] { levels->Add("Staff"); },
       "800403FD PriceLevel: This operation is only permitted on the master collection"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::RaisedText(c.call), c.raised) << c.what;
  // Through the list-element face a wage item's modify writer writes nothing and raises nothing.
  xmlBldr listFace;
  EXPECT_EQ(read->ListObjectXMLModify(listFace), 0);
  EXPECT_EQ(listFace.GetXML().ToString(), "");
  EXPECT_EQ(wage->ExpenseAccount(), "");
  EXPECT_EQ(read->WageType(), 0);
  EXPECT_EQ(levels->Count(), 0);
}

// A master list's add holds the level under its name, New, with the flag given.
TEST_F(FlatListsTest, AMasterPriceLevelListAddsANewLevel) {
  auto levels = com::MakeObject<PriceLevels>();
  levels->SetIsMaster(true);
  auto level = levels->Add("Members", false);
  EXPECT_EQ(level->ObjectState(), qoObjectStateNew);
  EXPECT_FALSE(level->IsActive());
  EXPECT_EQ(levels->Item(com::Variant("MEMBERS")).get(), static_cast<qcListObject*>(level.get()));
  EXPECT_EQ(ErrorOf([&] { levels->Add("members"); }), 457u);
  EXPECT_EQ(levels->Count(), 1);
}

TEST_F(FlatListsTest, DateSpansCarryTheDatesAlone) {
  State().session.qbxmlVersion = "13.0";  // a version whose schema holds every one of these lists
  State().session.versionNumber = 130000;
  struct Case {
    com::ComPtr<qcList> list;
    const char* request;
  };
  const std::vector<Case> cases = {
      {com::MakeObject<CurrencyTypes>(), "Currency"},
      {com::MakeObject<SalesTaxCodes>(), "SalesTaxCode"},
      {com::MakeObject<PriceLevels>(), "PriceLevel"},
      {com::MakeObject<PayrollItemWages>(), "PayrollItemWage"},
      {com::MakeObject<PayrollItemNonWages>(), "PayrollItemNonWage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    qcList* list = c.list.get();
    processor->replies.push_back(Reply(std::string("<") + c.request + "QueryRs requestID=\"1\" statusCode=\"1\"/>"));
    EXPECT_EQ(list->GetByDateSpan(com::Date{46000}, com::Date{46001.5}, 7), 0);
    EXPECT_NE(processor->sent.back().find(std::string("<") + c.request + "QueryRq><MaxReturned>7</MaxReturned>"
                                          "<FromModifiedDate>2025-12-09T00:00:00</FromModifiedDate><ToModifiedDate>"
                                          "2025-12-10T12:00:00</ToModifiedDate></" + c.request + "QueryRq>"),
              std::string::npos)
        << processor->sent.back();
  }
}

// The currency list on a client's own instance (none is master): what each query sends, the
// lookups that send nothing, what a refused or doubled answer leaves, and the delete.
TEST_F(FlatListsTest, CurrencyQueriesAndWhatTheirRepliesLeave) {
  State().session.qbxmlVersion = "13.0";  // currencies came with a later version
  State().session.versionNumber = 130000;
  auto currencies = com::MakeObject<CurrencyTypes>();
  const std::vector<testing::QueryText> cases = {
      {"all", [&] { currencies->GetAll(50); },
       "<CurrencyQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></CurrencyQueryRq>"},
      {"active", [&] { currencies->GetActive(50); },
       "<CurrencyQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus></CurrencyQueryRq>"},
      {"range", [&] { currencies->GetByNameRange("A", "M", 0); },
       "<CurrencyQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName></NameRangeFilter></CurrencyQueryRq>"},
      {"range of 25", [&] { currencies->GetByNameRange("A", "M", 25); },
       "<CurrencyQueryRq><MaxReturned>25</MaxReturned><NameRangeFilter><FromName>A</FromName><ToName>M</ToName>"
       "</NameRangeFilter></CurrencyQueryRq>"},
      {"match", [&] { currencies->GetByNameMatch("Dol", 2); },
       "<CurrencyQueryRq><NameFilter><MatchCriterion>Contains</MatchCriterion><Name>Dol</Name></NameFilter>"
       "</CurrencyQueryRq>"},
      {"by name", [&] { currencies->GetByFullName("Euro"); },
       "<CurrencyQueryRq requestID = \"1\"><FullName>Euro</FullName></CurrencyQueryRq>"},
      {"by id", [&] { currencies->GetByListID("8-1"); },
       "<CurrencyQueryRq requestID = \"1\"><ListID>8-1</ListID></CurrencyQueryRq>"},
      // A date not given is no bound: the schema's date-time takes no "None".
      {"up to a time", [&] { currencies->GetByDateSpan({}, com::Date{46001.5}, 0); },
       "<CurrencyQueryRq><ToModifiedDate>2025-12-10T12:00:00</ToModifiedDate></CurrencyQueryRq>"},
  };
  testing::ExpectQueryTexts(*processor, "<CurrencyQueryRs requestID=\"1\" statusCode=\"1\"/>", cases);
  EXPECT_EQ(currencies->Count(), 0);
  EXPECT_EQ(currencies->Errors()->Count(), 0);

  // A refusal leaves one error with the package's number and message, and no currency.
  processor->replies = {Reply("<CurrencyQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Error\" "
                              "statusMessage=\"Not here\"/>")};
  EXPECT_FALSE(currencies->GetByFullName("Yen"));
  ASSERT_EQ(currencies->Errors()->Count(), 1);
  EXPECT_EQ(currencies->Errors()->Item(com::Variant(1))->Number(), 500);
  EXPECT_EQ(currencies->Errors()->Item(com::Variant(1))->Description(), "Not here");
  // Empty keys return nothing, send nothing and keep the errors.
  const auto sent = processor->sent.size();
  EXPECT_FALSE(currencies->GetByFullName(""));
  EXPECT_FALSE(currencies->GetByListID(""));
  EXPECT_EQ(processor->sent.size(), sent);
  EXPECT_EQ(currencies->Errors()->Count(), 1);

  // Two currencies of one name in an answer: the duplicate-key error.
  processor->replies = {Reply("<CurrencyQueryRs requestID=\"1\" statusCode=\"0\"><CurrencyRet><ListID>8-1</ListID>"
                              "<Name>Euro</Name></CurrencyRet><CurrencyRet><ListID>8-2</ListID><Name>Euro</Name>"
                              "</CurrencyRet></CurrencyQueryRs>")};
  EXPECT_EQ(testing::RaisedNumber([&] { currencies->GetAll(); }), 457u);

  // Held currencies are found without a request; an unknown child is passed over.
  processor->replies = {Reply("<CurrencyQueryRs requestID=\"1\" statusCode=\"0\"><CurrencyRet><ListID>8-1</ListID>"
                              "<Name>Euro</Name><Rate>2</Rate><Symbol>E</Symbol></CurrencyRet><CurrencyRet><ListID>8-2"
                              "</ListID><Name>Pound</Name></CurrencyRet></CurrencyQueryRs>")};
  ASSERT_EQ(currencies->GetAll(), 2);
  auto euro = dynamic_cast<CurrencyType*>(currencies->Item(com::Variant("Euro")).get());
  EXPECT_EQ(euro->Symbol(), "E");
  // As read, a currency is not examined: even one without a name passes, a new one does not.
  EXPECT_TRUE(Loaded<CurrencyType>("<CurrencyRet><ListID>8-9</ListID></CurrencyRet>")->Validate());
  EXPECT_FALSE(com::MakeObject<CurrencyType>()->Validate());
  const auto held = processor->sent.size();
  EXPECT_EQ(currencies->GetByFullName("Euro").get(), euro);
  EXPECT_EQ(currencies->GetByListID("8-1").get(), euro);
  EXPECT_EQ(processor->sent.size(), held);
  EXPECT_EQ(currencies->Errors()->Count(), 0);

  // A reply for the database leaves the list as it was.
  processor->replies = {Reply("<CurrencyQueryRs requestID=\"1\" statusCode=\"0\"><CurrencyRet><ListID>8-3</ListID>"
                              "<Name>Yen</Name></CurrencyRet></CurrencyQueryRs>")};
  // (The database cannot be opened here, so the export raises; the list is what counts.)
  EXPECT_NE(testing::RaisedNumber([&] { currencies->GetByNameRange("A", "Z", 0, "/tmp/no-such-dir/currencies.mdb"); }), 0u);
  EXPECT_NE(processor->sent.back().find("<ToName>Z</ToName>"), std::string::npos);
  EXPECT_EQ(currencies->Count(), 2);
  EXPECT_TRUE(currencies->ItemExists(com::Variant("Euro")));

  // Add and Commit belong to the master list, and no currency list is one.
  EXPECT_EQ(testing::RaisedNumber([&] { currencies->Add("Franc"); }), 0x800403FDu);
  EXPECT_EQ(testing::RaisedNumber([&] { currencies->Commit(); }), 0x800403FDu);
  EXPECT_EQ(currencies->Count(), 2);

  // A delete keeps the currency when told to, and takes it out otherwise.
  processor->replies = {Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>")};
  EXPECT_EQ(currencies->Delete("8-1", false), 0);
  EXPECT_NE(processor->sent.back().find("<ListDelType>Currency</ListDelType><ListID>8-1</ListID>"), std::string::npos);
  EXPECT_TRUE(currencies->ItemExists(com::Variant("Euro")));
  processor->replies = {Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>")};
  EXPECT_EQ(currencies->Delete("8-1"), 0);
  EXPECT_FALSE(currencies->ItemExists(com::Variant("Euro")));
  EXPECT_EQ(currencies->Count(), 1);
}

// Tax codes: what a reply gives, the add body of a code, and the lookups by name that are
// answered from the list, refused without a request, or asked of the package; references
// resolve through the same list.
TEST_F(FlatListsTest, TaxCodesAreReadAndFoundByName) {
  State().session.isUSProduct = false;  // tax codes belong to the other editions
  const schema_check::Paused otherEditions;
  auto read = Loaded<TaxCode>("<TaxCodeRet><ListID>8-1</ListID><Name>S</Name><IsTax1Exempt>true</IsTax1Exempt>"
                              "<Tax1Rate>7.5</Tax1Rate><Rate>9</Rate></TaxCodeRet>");
  EXPECT_TRUE(read->Tax1Exempt());
  EXPECT_FLOAT_EQ(read->Tax1Rate(), 7.5f);
  EXPECT_FALSE(read->IsECVatCode());
  // By name the time stamps are texts in the general date form.
  auto stamped = Loaded<TaxCode>("<TaxCodeRet><ListID>8-4</ListID><TimeCreated>2026-02-03T10:20:30</TimeCreated>"
                                 "<TimeModified>2026-02-04</TimeModified><Name>T</Name></TaxCodeRet>");
  const com::ComPtr<com::IDispatch> late(stamped);
  for (const char* member : {"TimeCreated", "TimeModified"}) {
    const com::Variant stamp = com::Get(late, member);
    EXPECT_TRUE(stamp.IsString()) << member;
    EXPECT_EQ(stamp.ToDisplayString(),
              com::FormatDate(member == std::string("TimeCreated") ? stamped->TimeCreated() : stamped->TimeModified()))
        << member;
  }
  EXPECT_EQ(Written(*com::MakeObject<TaxCode>()), "<Name></Name><IsActive>true</IsActive><Desc></Desc>");
  // The object's modify writer and the list-element face refuse in words of their own.
  xmlBldr b;
  EXPECT_EQ(testing::RaisedText([&] { read->XMLModify(b); }), "800403EB Tandrel: TaxCode: XMLModify not supported");
  EXPECT_EQ(testing::RaisedText([&] { read->ListObjectXMLModify(b); }), "800403EB Tandrel: TaxCode: Modify not supported");

  auto* taxCodes = Master<TaxCodes>("TaxCodes");
  ASSERT_TRUE(taxCodes);
  const std::string two = "<TaxCodeQueryRs requestID=\"1\" statusCode=\"0\"><TaxCodeRet><ListID>8-1</ListID><Name>G</Name>"
                          "<IsActive>false</IsActive></TaxCodeRet><TaxCodeRet><ListID>8-2</ListID><Name>H</Name>"
                          "</TaxCodeRet></TaxCodeQueryRs>";
  // Through the list interface, the active ones are all of them, inactive included, by the same
  // request as every one; the limit is not sent. The tax codes' own interface has no GetActive
  // and sends nothing for it.
  for (const auto& query : std::vector<std::function<std::int32_t(qcList&)>>{
           [](qcList& l) { return l.GetActive(5); }, [](qcList& l) { return l.GetAll(5); }}) {
    processor->replies = {Reply(two)};
    EXPECT_EQ(query(*taxCodes), 2);
    EXPECT_NE(processor->sent.back().find("<TaxCodeQueryRq requestID = \"1\"></TaxCodeQueryRq>"), std::string::npos)
        << processor->sent.back();
  }
  const auto asked = processor->sent.size();
  for (const char* member : {"GetActive", "Commit"})
    EXPECT_EQ(ErrorOf([&] { com::Call(com::ComPtr<com::IDispatch>(taxCodes), member); }), 438u) << member;
  EXPECT_EQ(processor->sent.size(), asked);

  const auto sent = processor->sent.size();
  EXPECT_FALSE(taxCodes->GetByFullName(""));
  taxCodes->Errors()->Add(1, "", "stale");
  EXPECT_EQ(taxCodes->GetByFullName("G").get(), taxCodes->Item(com::Variant("G")).get());
  EXPECT_EQ(taxCodes->Errors()->Count(), 0);
  EXPECT_EQ(processor->sent.size(), sent);

  const auto ref = [](const std::string& fullName, const std::string& listID) {
    auto r = com::MakeObject<qcListObjectRef>();
    r->SetList(54);
    r->SetFullName(fullName);
    r->SetListID(listID);
    return r;
  };
  EXPECT_EQ(ResolveRef(*ref("H", "8-2")).get(), taxCodes->Item(com::Variant("H")).get());
  EXPECT_FALSE(ResolveRef(*ref("Q", "8-9")));
  EXPECT_EQ(processor->sent.size(), sent);
  processor->replies = {Reply("<TaxCodeQueryRs requestID=\"1\" statusCode=\"0\"><TaxCodeRet><ListID>8-3</ListID>"
                              "<Name>Z</Name></TaxCodeRet></TaxCodeQueryRs>")};
  auto z = ResolveRef(*ref("Z", ""));
  ASSERT_TRUE(z);
  EXPECT_EQ(z->ListID(), "8-3");
  EXPECT_NE(processor->sent.back().find("<FullName>Z</FullName>"), std::string::npos);
  EXPECT_EQ(taxCodes->Count(), 3);
}

TEST_F(FlatListsTest, CurrenciesTaxCodesAndNonWageItemsAreRead) {
  auto currency = Loaded<CurrencyType>(
      "<CurrencyRet><ListID>8-1</ListID><Name>Euro</Name><IsActive>1</IsActive><ExchangeRate>1.25</ExchangeRate>"
      "<EMURate>1.9558</EMURate><Symbol>E</Symbol><DecimalPlaces>2.5</DecimalPlaces><SymbolPos>3.5x</SymbolPos><IsEmu>true</IsEmu>"
      "</CurrencyRet>");
  EXPECT_FLOAT_EQ(currency->ExchangeRate(), 1.25f);
  EXPECT_FLOAT_EQ(currency->EMURate(), 1.9558f);
  EXPECT_EQ(currency->DecimalPlaces(), 2);  // the leading number, halves to the even
  EXPECT_EQ(currency->SymbolPos(), 4);
  EXPECT_TRUE(currency->IsEmu());
  EXPECT_EQ(Written(*currency, true),
            "<ListID>8-1</ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><Name>Euro</Name><IsActive>true</IsActive>");
  // A currency's name is an ordinary member; the other flat elements answer their name by default.
  struct Element {
    const char* kind;
    com::ComPtr<com::Object> object;
    bool defaultName;
  };
  for (const Element& e : {Element{"CurrencyType", currency, false},
                           Element{"SalesTaxCode", com::MakeObject<SalesTaxCode>(), true},
                           Element{"TaxCode", com::MakeObject<TaxCode>(), true},
                           Element{"PriceLevel", com::MakeObject<PriceLevel>(), true}}) {
    const com::Member* byDefault = e.object->Table().Find(com::DISPID_VALUE);
    EXPECT_EQ(byDefault != nullptr, e.defaultName) << e.kind;
    if (byDefault) {
      EXPECT_EQ(byDefault->name, "Name") << e.kind;
    }
  }
  EXPECT_EQ(com::Get(currency, "Name").ToString(), "Euro");  // still reached by its name
  // Which lists have `Item` as their default member and a for-each enumerator.
  struct Dispatch {
    const char* list;
    com::ComPtr<com::Object> object;
    bool defaultItem;
    const char* enumerator = "_NewEnum";  // the for-each member's name where there is one
  };
  const std::vector<Dispatch> lists = {
      {"CurrencyTypes", com::MakeObject<CurrencyTypes>(), false},
      {"PayrollItemNonWages", com::MakeObject<PayrollItemNonWages>(), false},
      {"PayrollItemWages", com::MakeObject<PayrollItemWages>(), true, "NewEnum"},
      {"PriceLevels", com::MakeObject<PriceLevels>(), true, "NewEnum"},
      {"SalesTaxCodes", com::MakeObject<SalesTaxCodes>(), true, "NewEnum"},
      {"TaxCodes", com::MakeObject<TaxCodes>(), true, "NewEnum"},
  };
  // Where `Item` is no default member, `NewEnum` is an ordinary member and there is no enumerator.
  for (const Dispatch& d : lists) {
    com::DISPID item = -1, each = 0;
    ASSERT_EQ(d.object->Table().IdOfName("Item", item), com::S_OK) << d.list;
    EXPECT_EQ(item == com::DISPID_VALUE, d.defaultItem) << d.list;
    EXPECT_EQ(d.object->Table().IdOfName(d.enumerator, each) == com::S_OK, d.defaultItem) << d.list;
    if (d.defaultItem) EXPECT_EQ(each, com::DISPID_NEWENUM) << d.list;
    else ASSERT_EQ(d.object->Table().IdOfName("NewEnum", each), com::S_OK) << d.list;
    EXPECT_EQ(d.object->Table().Find(com::DISPID_NEWENUM) != nullptr, d.defaultItem) << d.list;
  }

  State().session.isUSProduct = false;  // tax codes belong to the other editions
  // whose schemas are not among the published ones the check reads.
  const schema_check::Paused otherEditions;
  auto* taxCodes = Master<TaxCodes>("TaxCodes");
  ASSERT_TRUE(taxCodes);
  processor->replies.push_back(Reply("<TaxCodeQueryRs requestID=\"1\" statusCode=\"0\"><TaxCodeRet><ListID>8-5</ListID>"
                                     "<Name>G</Name><Tax1Rate>5.0%</Tax1Rate><IsTax2Exempt>true</IsTax2Exempt>"
                                     "</TaxCodeRet></TaxCodeQueryRs>"));
  EXPECT_EQ(taxCodes->GetAll(""), 1);
  EXPECT_NE(processor->sent.back().find("<TaxCodeQueryRq requestID = \"1\"></TaxCodeQueryRq>"), std::string::npos);
  auto g = dynamic_cast<TaxCode*>(taxCodes->Item(com::Variant("G")).get());
  EXPECT_FLOAT_EQ(g->Tax1Rate(), 5.0f);
  EXPECT_TRUE(g->Tax2Exempt());
  EXPECT_EQ(taxCodes->ListType(), 54);
  // No code is found by ListID, not even one the list holds, and nothing is asked.
  const auto sent = processor->sent.size();
  for (const char* id : {"8-9", "8-5"}) EXPECT_FALSE(taxCodes->GetByListID(id)) << id;
  EXPECT_EQ(processor->sent.size(), sent);
  EXPECT_TRUE(taxCodes->Validate());
  // Nor does it write any request of a code, not even the answer form.
  for (bool asQueryRs : {true, false}) {
    xmlBldr b;
    b.NewClear();
    const std::string before = b.GetXML().ToString();
    EXPECT_FALSE(taxCodes->AddRequests(b, asQueryRs));
    EXPECT_FALSE(taxCodes->AddRequest(taxCodes->Item(com::Variant("G")), b, asQueryRs, 1));
    EXPECT_EQ(b.GetXML().ToString(), before);
  }
  // A code asked for with a database path goes to the database, not the list.
  processor->replies.push_back(Reply("<TaxCodeQueryRs requestID=\"1\" statusCode=\"0\"><TaxCodeRet><ListID>8-6"
                                     "</ListID><Name>H</Name></TaxCodeRet></TaxCodeQueryRs>"));
  std::string raised;
  try {
    EXPECT_TRUE(com::Call(com::ComPtr<com::IDispatch>(taxCodes), "GetByFullName", com::Variant("H"),
                          com::Variant("/tmp/no-such-dir/codes.mdb"))
                    .IsNothing());
  } catch (const com::ComError& e) {
    raised = e.description();
  }
  EXPECT_NE(processor->sent.back().find("<FullName>H</FullName>"), std::string::npos) << processor->sent.back();
  EXPECT_TRUE(raised.ends_with("in table TaxCode")) << raised;
  EXPECT_FALSE(taxCodes->ItemExists(com::Variant("H")));
  // The delete of a held code, asked to remove it too, leaves it held.
  processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>"));
  EXPECT_EQ(taxCodes->Delete("8-5", true), 0);
  EXPECT_NE(processor->sent.back().find("<ListDelType>TaxCodes</ListDelType><ListID>8-5</ListID>"), std::string::npos);
  EXPECT_EQ(taxCodes->Count(), 1);
  EXPECT_TRUE(taxCodes->ItemExists(com::Variant("G")));
  // The list takes tax codes only.
  EXPECT_EQ(ErrorOf([&] { taxCodes->AddObject(com::MakeObject<SalesTaxCode>()); }), 13u);
  EXPECT_EQ(taxCodes->Count(), 1);

  for (const char* text : {"DirectDeposit", "Direct Deposit"}) {
    auto deposit = Loaded<PayrollItemNonWage>(std::string("<PayrollItemNonWageRet><Name>DD</Name><NonWageType>") + text +
                                              "</NonWageType><ExpenseAccountRef><ListID>1</ListID><FullName>Bank"
                                              "</FullName></ExpenseAccountRef></PayrollItemNonWageRet>");
    EXPECT_EQ(deposit->NonWageType(), 5) << text;
    EXPECT_EQ(deposit->ExpenseAccount(), "Bank");
    EXPECT_NE(Written(*deposit, true).find("<NonWageType>DirectDeposit</NonWageType>"), std::string::npos);
    EXPECT_EQ(Written(*deposit), "");
  }
  // A kind the enumeration lacks fails its key look-up.
  EXPECT_EQ(ErrorOf([] { Loaded<PayrollItemNonWage>("<PayrollItemNonWageRet><NonWageType>Loan</NonWageType></PayrollItemNonWageRet>"); }),
            5u);
  EXPECT_EQ(Master<PayrollItemNonWages>("PayrollItemNonWages")->Commit(), 0);
}

// Non-wage items are only read: the list writes no request of an item, its check answers False
// without looking, and an item's own check fails only on errors it was given.
TEST_F(FlatListsTest, NonWageItemsAreReadAndNeverWritten) {
  auto* items = Master<PayrollItemNonWages>("PayrollItemNonWages");
  ASSERT_TRUE(items);
  EXPECT_EQ(items->ListType(), 24);
  processor->replies.push_back(Reply(
      "<PayrollItemNonWageQueryRs requestID=\"1\" statusCode=\"0\"><PayrollItemNonWageRet><ListID>8-1</ListID>"
      "<Name>Pension</Name><IsActive>TRUE</IsActive><NonWageType>contribution</NonWageType><ExpenseAccountRef><ListID>1</ListID>"
      "<FullName>Pension Expense</FullName></ExpenseAccountRef><LiabilityAccountRef><ListID>2</ListID><FullName>"
      "Payroll Liabilities:Pension</FullName></LiabilityAccountRef><Rate>4</Rate></PayrollItemNonWageRet>"
      "<PayrollItemNonWageRet><Name>Loan</Name><NonWageType>Loan</NonWageType></PayrollItemNonWageRet>"
      "</PayrollItemNonWageQueryRs>"));
  EXPECT_EQ(ErrorOf([&] { items->GetAll(5); }), 5u);  // the second item's kind is unknown
  EXPECT_NE(processor->sent.back().find("<PayrollItemNonWageQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus>"
                                        "</PayrollItemNonWageQueryRq>"),
            std::string::npos)
      << processor->sent.back();
  ASSERT_EQ(items->Count(), 1);
  auto* pension = dynamic_cast<PayrollItemNonWage*>(items->Item(com::Variant("Pension")).get());
  ASSERT_TRUE(pension);
  EXPECT_EQ(pension->NonWageType(), 3);
  EXPECT_TRUE(pension->IsActive());
  EXPECT_EQ(pension->ExpenseAccount(), "Pension Expense");
  EXPECT_EQ(pension->LiabilityAccount(), "Payroll Liabilities:Pension");
  EXPECT_EQ(Written(*pension, true),
            "<ListID>8-1</ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><Name>Pension</Name><IsActive>true</IsActive><NonWageType>Contribution</NonWageType>");
  xmlBldr modify;
  EXPECT_EQ(ErrorOf([&] { pension->XMLModify(modify); }), 0x800403EBu);

  // The item's check keeps what it was given: true while empty, false with an error.
  EXPECT_TRUE(pension->Validate());
  pension->Errors()->Add(1, "", "given");
  EXPECT_FALSE(pension->Validate());
  EXPECT_EQ(pension->Errors()->Count(), 1);

  // Nothing is written for an item in either form, whatever its state; nothing is sent.
  for (std::int32_t state : {qoObjectStateNew, qoObjectStateClean, qoObjectStateDirty}) {
    pension->SetObjectState(state);
    for (bool asQueryRs : {true, false}) {
      xmlBldr b;
      b.NewClear();
      const std::string before = b.GetXML().ToString();
      EXPECT_FALSE(items->AddRequests(b, asQueryRs)) << state;
      EXPECT_FALSE(items->AddRequest(items->Item(com::Variant(1)), b, asQueryRs, 1)) << state;
      EXPECT_EQ(b.GetXML().ToString(), before) << state;
    }
  }
  const auto sent = processor->sent.size();
  // The list interface's commit and check are the library's: a client finds neither by name.
  EXPECT_EQ(items->Commit(), 0);
  EXPECT_FALSE(items->ValidateList());
  EXPECT_EQ(processor->sent.size(), sent);
  for (const char* member : {"Commit", "Validate", "ListType"})
    EXPECT_EQ(ErrorOf([&] { com::Call(com::ComPtr<com::IDispatch>(items), member); }), 438u) << member;
  EXPECT_EQ(processor->sent.size(), sent);
}

// The other lists that take saved answers: each answer's record replaces what the list held and
// is New, for the next commit to add.
TEST_F(FlatListsTest, SavedRecordsLoadAsNewElementsInPlaceOfTheHeldOnes) {
  auto currencies = com::MakeObject<CurrencyTypes>();
  auto levels = com::MakeObject<PriceLevels>();
  auto wages = com::MakeObject<PayrollItemWages>();
  auto nonWages = com::MakeObject<PayrollItemNonWages>();
  struct Case {
    const char* kind;
    qcList* list;
    std::function<void(const xml::NodeList&)> load;
  };
  const std::vector<Case> cases = {
      {"Currency", currencies.get(), [&](const xml::NodeList& n) { currencies->LoadFromRetList(n); }},
      {"PriceLevel", levels.get(), [&](const xml::NodeList& n) { levels->LoadFromRetList(n); }},
      {"PayrollItemWage", wages.get(), [&](const xml::NodeList& n) { wages->LoadFromRetList(n); }},
      {"PayrollItemNonWage", nonWages.get(), [&](const xml::NodeList& n) { nonWages->LoadFromRetList(n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string kind = c.kind;
    auto answer = [&](const std::string& name, const std::string& id) {
      return "<" + kind + "QueryRs requestID=\"1\"><" + kind + "Ret><ListID>" + id + "</ListID><EditSequence>4"
             "</EditSequence><Name>" + name + "</Name></" + kind + "Ret></" + kind + "QueryRs>";
    };
    for (const std::string& answers : {answer("Held", "1-1") + answer("Also held", "1-2"), answer("Saved", "2-1")}) {
      xml::Document saved;
      ASSERT_TRUE(saved.LoadXml(Reply(answers)));
      c.load(*saved.documentElement()->SelectNodes("QBXMLMsgsRs/*"));
    }
    ASSERT_EQ(c.list->Count(), 1);
    EXPECT_EQ(c.list->Item(1)->Name(), "Saved");
    EXPECT_EQ(c.list->Item(1)->ListID(), "2-1");
    EXPECT_EQ(c.list->Item(1)->ObjectState(), qoObjectStateNew);
  }
}

}  // namespace
}  // namespace tandrel
