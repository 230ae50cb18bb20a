// Service items over a canned processor: the Add, Mod and answer forms by edition and
// version, the two blocks and the state a change inside them gives the item, the guards and
// the checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/late.h"
#include "fake_processor.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/items/ItemDiscount.h"
#include "tandrel/items/ItemInventory.h"
#include "tandrel/items/ItemNonInventory.h"
#include "tandrel/items/ItemOtherCharge.h"
#include "tandrel/items/ItemService.h"
#include "tandrel/items/Items.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
// Runs a callable and answers the number of the error it raised. The tables below use 0 for
// "nothing was raised", so one column can state both a refusal and a success.
constexpr auto ErrorOf = testing::RaisedNumber;

// The full name repeats the name, so each account built here is a top-level one and a test can
// refer to it by that single text.
std::string AccountRet(const std::string& id, const std::string& name, const std::string& type) {
  return "<AccountRet><ListID>" + id + "</ListID><Name>" + name + "</Name><FullName>" + name +
         "</FullName><IsActive>true</IsActive><AccountType>" + type + "</AccountType></AccountRet>";
}
// The tag ItemServiceRet stands in this text exactly twice, opening and closing, and the helpers
// that turn the record into another kind rely on that. Its account A3 is the expense account
// loaded in SetUp, its tax code has both a ListID and a name so the forms can show which one they
// write, and NewerElement is an element the reader has to pass over without failing.
const std::string kServiceRet =
    "<ItemServiceRet><ListID>I1</ListID><TimeCreated>2026-02-01T09:00:00</TimeCreated><EditSequence>9</EditSequence>"
    "<Name>Hourly</Name><FullName>Labor:Hourly</FullName><IsActive>true</IsActive><ParentRef><ListID>I0</ListID>"
    "<FullName>Labor</FullName></ParentRef><Sublevel>1</Sublevel><SalesTaxCodeRef><ListID>S1</ListID><FullName>Non"
    "</FullName></SalesTaxCodeRef><SalesOrPurchase><Desc>Consulting</Desc><PricePercent>10.0%</PricePercent>"
    "<AccountRef><ListID>A3</ListID><FullName>Program Expenses</FullName></AccountRef></SalesOrPurchase>"
    "<NewerElement>x</NewerElement></ItemServiceRet>";

// Gives each test a company on a canned session with three accounts already loaded. Tests put
// answers into processor->replies, act, and then look at processor->sent. The session settings
// reached through State() are shared by the whole program rather than held by the fixture, so
// SetUp and TearDown both reset them.
class ServiceItemTest : public ::testing::Test {
 protected:
  // The order matters: the library state is reset first, then the session is opened, and only then
  // can the account query be answered from the canned reply.
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
    // One account of each type the expense checks tell apart: Fees is income, Program Expenses an
    // expense, Bank Charges an other expense. Tests use these names when an account has to be
    // found, and "Nowhere" when it must not be.
    processor->replies = {Reply(
        "<AccountQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">" +
        AccountRet("A1", "Fees", "Income") + AccountRet("A3", "Program Expenses", "Expense") +
        AccountRet("A4", "Bank Charges", "OtherExpense") + "</AccountQueryRs>")};
    // Loading the accounts here uses up the canned reply. The count of 3 proves that the reply was
    // read whole before a test builds on it.
    ASSERT_EQ(dynamic_cast<Accounts*>(company->Collection("Accounts").get())->GetAll(), 3);
    // Forgets the account query, so that a test which counts messages or reads sent[0] sees only
    // what it caused itself.
    processor->sent.clear();
  }
  // Some tests end with a non-US edition, another version or error mode off still set. Without
  // this reset those settings would outlast the test.
  void TearDown() override { ResetLibraryState(); }

  // Reads a record into a new item the way a reply would. The document is local and is gone when
  // the item is returned, so an item may not depend on the document it was read from.
  static com::ComPtr<ItemService> Read(const std::string& ret) {
    xml::Document doc;
    doc.LoadXml(ret);
    auto item = com::MakeObject<ItemService>();
    item->FromDom(*doc.documentElement());
    return item;
  }
  // The service record of kServiceRet read into another block kind, as its own record.
  static void ReadAs(BlockItem& item, const char* kind) {
    // Works on a copy, because the constant is shared by the tests.
    std::string ret = kServiceRet;
    // 14 is the length of "ItemServiceRet", the text taken out; the new name may be longer. find
    // hits the opening tag, and once that is replaced rfind hits the closing one. Changing just
    // one of them would leave text that is not well-formed XML.
    ret.replace(ret.find("ItemServiceRet"), 14, kind);
    ret.replace(ret.rfind("ItemServiceRet"), 14, kind);
    xml::Document doc;
    doc.LoadXml(ret);
    item.FromDom(*doc.documentElement());
  }
  // Writes one of the item's three forms as text: 0 is the Add form, 1 the Mod form, and any other
  // value the answer form. The builder is new for each call, so the text holds that form alone. An
  // error raised by a writer passes through, which lets tests wrap a call to Form in ErrorOf.
  static std::string Form(BlockItem& item, int which) {
    xmlBldr b;
    which == 0 ? item.XMLInsert(b) : which == 1 ? item.XMLModify(b) : item.XMLQueryRs(b);
    return b.GetXML().ToString();
  }
  // Lists the error numbers in the order they were recorded, so comparing with a vector checks the
  // order as well as the content. An empty collection gives an empty vector.
  static std::vector<std::uint32_t> Numbers(qcErrors& errors) {
    std::vector<std::uint32_t> out;
    // The collection counts from 1, so the loop runs up to and including Count().
    for (std::int32_t i = 1; i <= errors.Count(); ++i)
      out.push_back(static_cast<std::uint32_t>(errors.Item(com::Variant(i))->Number()));
    // The cast above makes the numbers unsigned, so that they compare equal to literals such as
    // 0x800403F4u, which do not fit a signed 32-bit value.
    return out;
  }

  // The framework builds a new fixture object for each test, so processor and company are never
  // carried over. Members are destroyed in reverse order: company's pointer is released while this
  // one still holds the processor.
  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
};

// Compares the whole text of the Add form, so the order of the elements and the absence of others
// are checked too. At home the item carries SalesTaxCodeRef; abroad it carries the two TaxCodeFor
// references instead, even when a sales tax code was set.
TEST_F(ServiceItemTest, TheAddFormFollowsTheEdition) {
  auto item = com::MakeObject<ItemService>();
  item->SetName("Hourly");
  item->SetSalesTaxCode("Tax");
  item->SalesOrPurchase()->SetDescription("Consulting");
  // Prices are written with seven digits before the point and five after it: 12.5 becomes
  // 0000012.50000. As a plain amount it goes out as Price, not PricePercent.
  item->SalesOrPurchase()->SetAmount(12.5f);
  item->SalesOrPurchase()->SetAccount("Fees");
  // IsActive is written as true although nobody set it, so a new item starts active. The parent
  // was not set and has no element.
  EXPECT_EQ(Form(*item, 0),
            "<Name>Hourly</Name><IsActive>true</IsActive><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
            "<SalesOrPurchase><Desc>Consulting</Desc><Price>0000012.50000</Price><AccountRef><FullName>Fees</FullName>"
            "</AccountRef></SalesOrPurchase>");

  // A non-US edition writes its own tax codes and never the sales tax code.
  State().session.isUSProduct = false;
  auto abroad = com::MakeObject<ItemService>();
  abroad->SetName("Hourly");
  abroad->SetParent("Labor");
  abroad->SetSalesTaxCode("Tax");
  // The sale code is set before the purchase code, yet the form below writes the purchase code
  // first: the writer fixes the order of the elements, not the order of the calls.
  abroad->SetTaxCodeForSale("S");
  abroad->SetTaxCodeForPurchase("P");
  // The flag has to be set before the next lines, since it decides which of the two blocks the
  // item holds. A new item starts with the sales-or-purchase block.
  abroad->SetHasSalesAndPurchase(true);
  abroad->SalesAndPurchase()->SetIncomeAccount("Fees");
  abroad->SalesAndPurchase()->SetSalesPrice(80);
  // An amount nobody set is still written, as PurchaseCost 0000000.00000, while an expense account
  // or vendor nobody set has no element at all.
  EXPECT_EQ(Form(*abroad, 0),
            "<Name>Hourly</Name><IsActive>true</IsActive><ParentRef><FullName>Labor</FullName></ParentRef>"
            "<TaxCodeForPurchaseRef><FullName>P</FullName></TaxCodeForPurchaseRef><TaxCodeForSaleRef><FullName>S"
            "</FullName></TaxCodeForSaleRef><SalesAndPurchase><SalesPrice>0000080.00000</SalesPrice><IncomeAccountRef>"
            "<FullName>Fees</FullName></IncomeAccountRef><PurchaseCost>0000000.00000</PurchaseCost></SalesAndPurchase>");
  // Back to the US edition before the next check, because the refusal of the sale code is a rule
  // of that edition.
  State().session.isUSProduct = true;
  EXPECT_EQ(ErrorOf([&] { item->SetTaxCodeForSale("S"); }), 0x80040408u);
}

// Reads the shared record and checks the values, the state and the answer form, then three smaller
// records for the block switch, the missing block and the changed vendor.
TEST_F(ServiceItemTest, AReadItemKeepsWhatThePackageSaidAndAnswersInItsForm) {
  auto item = Read(kServiceRet);
  EXPECT_EQ(item->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(item->FullName(), "Labor:Hourly");
  // The key under which a collection holds the item is its full name with the parent in front, not
  // the bare name.
  EXPECT_EQ(item->CollectionKey(), "Labor:Hourly");
  EXPECT_FALSE(item->HasSalesAndPurchase());
  EXPECT_TRUE(item->SalesCostIsPercent());
  // The record says "10.0%"; the item keeps the number 10 and the percent flag apart, and the
  // answer form below writes 0000010.00000 inside PricePercent without the sign.
  EXPECT_FLOAT_EQ(item->SalesCost(), 10.0f);
  // True because the block's account is Program Expenses, which SetUp loaded with the type
  // Expense.
  EXPECT_TRUE(item->ContainsExpenseAccount());
  // The user value is not part of the record; it comes back as the last element of the answer
  // form. The record has no modification time, which the form shows as the word None.
  item->SetUserData(com::Variant(5));
  // The blocks' references go by ListID, the item's by full name; no times but the date.
  EXPECT_EQ(Form(*item, 2),
            "<ListID>I1</ListID><TimeCreated>2026-02-01</TimeCreated><TimeModified>None</TimeModified>"
            "<EditSequence>9</EditSequence><Name>Hourly</Name><FullName>Labor:Hourly</FullName><IsActive>true"
            "</IsActive><ParentRef><FullName>Labor</FullName></ParentRef><Sublevel>1</Sublevel><SalesTaxCodeRef>"
            "<ListID>S1</ListID></SalesTaxCodeRef><SalesOrPurchase><Desc>Consulting</Desc><PricePercent>0000010.00000"
            "</PricePercent><AccountRef><ListID>A3</ListID></AccountRef></SalesOrPurchase><UserData>5</UserData>");

  // A reply with the other block switches to it.
  auto both = Read("<ItemServiceRet><Name>Both</Name><SalesAndPurchase><SalesPrice>5</SalesPrice><PurchaseCost>3"
                   "</PurchaseCost><PrefVendorRef><FullName>Printer</FullName></PrefVendorRef></SalesAndPurchase>"
                   "</ItemServiceRet>");
  EXPECT_TRUE(both->HasSalesAndPurchase());
  // The block that was not chosen is a null pointer, not an empty block, so code that reaches into
  // a block must know first which one the item has.
  EXPECT_FALSE(both->SalesOrPurchase());
  EXPECT_FALSE(both->SalesCostIsPercent());
  EXPECT_FALSE(both->ContainsExpenseAccount());
  EXPECT_FLOAT_EQ(both->PurchaseCost(), 3.0f);

  // A record without a block (a query that names the elements it wants) reads Clean, block and
  // all: an item the package has must not go back to it as a new one.
  auto bare = Read("<ItemServiceRet><ListID>I3</ListID><EditSequence>1</EditSequence><Name>Bare</Name></ItemServiceRet>");
  EXPECT_EQ(bare->ObjectState(), qoObjectStateClean);
  // The block is checked apart from the item, because a block's own state can show through in the
  // state the item answers.
  EXPECT_EQ(bare->SalesOrPurchase()->ObjectState(), qoObjectStateClean);

  // A preferred vendor changed on a read item is sent by its new name, not the old ListID.
  auto vendored = Read("<ItemServiceRet><ListID>I2</ListID><EditSequence>3</EditSequence><Name>Print</Name>"
                       "<SalesAndPurchase><SalesPrice>5</SalesPrice><PrefVendorRef><ListID>V1</ListID><FullName>Printer"
                       "</FullName></PrefVendorRef></SalesAndPurchase></ItemServiceRet>");
  // Only the block is touched here, yet the item must turn Dirty, or a commit would have no reason
  // to send it.
  vendored->SalesAndPurchase()->SetVendor("Copy Shop");
  EXPECT_EQ(vendored->ObjectState(), qoObjectStateDirty);
  // A reference with a ListID is written by that ListID. The new name can therefore reach the
  // package only if setting it also drops the old V1, and the exact element searched for below
  // leaves no room for a ListID beside the name.
  const std::string mod = Form(*vendored, 1);
  EXPECT_NE(mod.find("<PrefVendorRef><FullName>Copy Shop</FullName></PrefVendorRef>"), std::string::npos) << mod;
}

// The sales-and-purchase block on its own: a read block refuses its accounts (source the
// block's class) and takes the rest as a change; its Add form leaves an empty purchase
// description out, its Mod form writes it empty; a reference goes by ListID alone.
TEST_F(ServiceItemTest, TheSalesAndPurchaseBlocksGuardAndForms) {
  // Made to serve both halves of the test: the income account has a ListID and a name, the expense
  // account only a name, the purchase description is missing, and Other is an element the reader
  // has to skip.
  const std::string block =
      "<SalesAndPurchase><SalesPrice>12.5</SalesPrice><IncomeAccountRef><ListID>A1</ListID><FullName>Fees</FullName>"
      "</IncomeAccountRef><PurchaseCost>3</PurchaseCost><ExpenseAccountRef><FullName>Program Expenses</FullName>"
      "</ExpenseAccountRef><Other>x</Other></SalesAndPurchase>";
  // Each call gives a new Clean block, so a change made by one case cannot show in the next.
  const auto read = [&] {
    xml::Document doc;
    doc.LoadXml(block);
    auto b = com::MakeObject<itemSalesAndPurchase>();
    b->FromDom(*doc.documentElement());
    return b;
  };
  // One setter on a read block and the error it should raise. A raised value of 0 means that the
  // change is accepted and has to leave the block Dirty.
  struct Case {
    const char* what;
    std::function<void(itemSalesAndPurchase&)> change;
    std::uint32_t raised;
  };
  const std::vector<Case> cases = {
      {"IncomeAccount", [](itemSalesAndPurchase& b) { b.SetIncomeAccount("Other"); }, 0x800403EAu},
      {"ExpenseAccount", [](itemSalesAndPurchase& b) { b.SetExpenseAccount("Other"); }, 0x800403EAu},
      {"SalesPrice", [](itemSalesAndPurchase& b) { b.SetSalesPrice(7); }, 0},
      {"Vendor", [](itemSalesAndPurchase& b) { b.SetVendor("Printer"); }, 0},
  };
  // The checks are split so that neither outcome can slip by. If an unexpected error is raised,
  // the number check in the handler fails. If an expected error is not raised, source stays empty
  // and the comparison after the handler fails.
  for (const Case& c : cases) {
    auto b = read();
    ASSERT_EQ(b->ObjectState(), qoObjectStateClean);
    std::string source;
    // Caught by hand instead of through ErrorOf, because the source and the description are
    // checked as well as the number.
    try {
      c.change(*b);
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), c.raised) << c.what;
      source = e.source();
      EXPECT_EQ(e.description(), "Field cannot be modified") << c.what;
    }
    EXPECT_EQ(source, c.raised ? "itemSalesAndPurchase" : "") << c.what;
    // A refused change must leave the block Clean: the guard has to act before anything is marked.
    EXPECT_EQ(b->ObjectState(), c.raised ? qoObjectStateClean : qoObjectStateDirty) << c.what;
  }
  auto b = read();
  EXPECT_EQ(b->IncomeAccount(), "Fees");
  // Two builders, because each form is compared as a whole text and one builder would run them
  // together.
  xmlBldr add, mod;
  b->WriteAdd(add);
  b->WriteMod(mod);
  // The income account is known by ListID and name and goes by ListID alone; the expense account
  // has only a name and goes by that. The missing purchase description has no element here.
  EXPECT_EQ(add.GetXML().ToString(),
            "<SalesAndPurchase><SalesPrice>0000012.50000</SalesPrice><IncomeAccountRef><ListID>A1</ListID>"
            "</IncomeAccountRef><PurchaseCost>0000003.00000</PurchaseCost><ExpenseAccountRef><FullName>Program Expenses"
            "</FullName></ExpenseAccountRef></SalesAndPurchase>");
  // The Mod form leaves both accounts out, which fits the guard that refuses to change them on a
  // read block. The purchase description is there with an empty text, unlike in the Add form.
  EXPECT_EQ(mod.GetXML().ToString(),
            "<SalesAndPurchaseMod><SalesPrice>0000012.50000</SalesPrice><PurchaseDesc></PurchaseDesc><PurchaseCost>"
            "0000003.00000</PurchaseCost></SalesAndPurchaseMod>");
  // A new block: its accounts must exist, an empty preferred vendor passes.
  auto fresh = com::MakeObject<itemSalesOrPurchase>();
  // Validate answers false and records one error in the block's own collection, with the field
  // named as the block names it. Items copy these findings into their own errors.
  EXPECT_FALSE(fresh->Validate());
  ASSERT_EQ(fresh->Errors()->Count(), 1);
  EXPECT_EQ(fresh->Errors()->Item(com::Variant(1))->Field(), "Account");
  fresh->SetAccount("Fees");
  // The same block passes once its account exists, so the entry left by the first call does not
  // count against the second.
  EXPECT_TRUE(fresh->Validate());
  auto both = com::MakeObject<itemSalesAndPurchase>();
  both->SetIncomeAccount("Fees");
  both->SetExpenseAccount("Program Expenses");
  EXPECT_TRUE(both->Validate());
}

// Runs a set of changes on a saved US item, then asks the item interface for the state, and ends
// with the version rules for the tax codes abroad.
TEST_F(ServiceItemTest, ChangesToASavedItemAreGuardedAndShowAsDirty) {
  // state is the state the item itself should answer after the change, whether the change was
  // accepted or refused.
  struct Case {
    const char* what;
    std::function<void(ItemService&)> change;
    std::uint32_t raised;
    std::int32_t state;
  };
  // Acceptance and the Dirty mark are separate matters: the last two changes are taken without an
  // error and still leave the item Clean, while the price, which belongs to the block, makes the
  // item Dirty.
  const std::vector<Case> cases = {
      {"the block's account", [](ItemService& i) { i.SalesOrPurchase()->SetAccount("Fees"); }, 0x800403EAu, qoObjectStateClean},
      {"the block's price", [](ItemService& i) { i.SalesOrPurchase()->SetAmount(20); }, 0, qoObjectStateDirty},
      {"the active flag", [](ItemService& i) { i.SetIsActive(false); }, 0, qoObjectStateDirty},
      {"the sales tax code alone", [](ItemService& i) { i.SetSalesTaxCode("Tax"); }, 0, qoObjectStateClean},
      {"a user value", [](ItemService& i) { i.SetUserData(com::Variant(1)); }, 0, qoObjectStateClean},
  };
  for (const auto& c : cases) {
    // Read anew for each case, since an item left Dirty by one change would hide what the next one
    // does.
    auto item = Read(kServiceRet);
    EXPECT_EQ(ErrorOf([&] { c.change(*item); }), c.raised) << c.what;
    EXPECT_EQ(item->ObjectState(), c.state) << c.what;
  }
  // The item interface answers the state the item keeps: a changed price block shows as Dirty
  // on the item itself only.
  {
    auto item = Read(kServiceRet);
    item->SalesOrPurchase()->SetAmount(20);
    // Late-bound callers reach the item through this table. The test goes the same way: it looks
    // up the id by name, finds the member and invokes it as a property get.
    const com::DispatchTable& face = qcItem::InterfaceMembers();
    com::DISPID id = 0;
    ASSERT_EQ(face.IdOfName("ObjectState", id), com::S_OK);
    com::Variant state;
    ASSERT_EQ(face.InvokeMember(item.get(), *face.Find(id), com::DISPATCH_PROPERTYGET, {}, &state, nullptr), com::S_OK);
    // The two answers differ on purpose. Through the interface comes the state stored on the item,
    // still Clean; the item's own method also takes its block into account and says Dirty. Code
    // that decides whether to send the item needs the second one.
    EXPECT_EQ(state.ToInt32(), qoObjectStateClean);
    EXPECT_EQ(item->ObjectState(), qoObjectStateDirty);
  }
  // Abroad, the tax codes change from qbXML 3.0; below it a saved item refuses.
  State().session.isUSProduct = false;
  // The session holds versions multiplied by 10000, so 20000 is qbXML 2.0 and 30000 is 3.0.
  State().session.versionNumber = 20000;
  auto item = Read(kServiceRet);
  // Below 3.0 the refusal carries the same number as a change to the account of a saved block, and
  // not the one a US edition gives for this setter.
  EXPECT_EQ(ErrorOf([&] { item->SetTaxCodeForSale("S"); }), 0x800403EAu);
  // The Mod form has its own limit, apart from the setter's: abroad a service is still written at
  // 20000 and refused at 10000.
  EXPECT_EQ(ErrorOf([&] { Form(*item, 1); }), 0u);
  State().session.versionNumber = 10000;
  EXPECT_EQ(ErrorOf([&] { Form(*item, 1); }), 0x800403EDu);
  State().session.versionNumber = 30000;
  item->SetTaxCodeForSale("S");
  EXPECT_EQ(item->ObjectState(), qoObjectStateDirty);
  // Neither the account nor the sublevel is in the Mod form, and abroad the sales tax code read
  // from the record is left out as well. Only the sale code that was set appears, since no
  // purchase code was given.
  EXPECT_EQ(Form(*item, 1),
            "<ListID>I1</ListID><EditSequence>9</EditSequence><Name>Hourly</Name><IsActive>true</IsActive><ParentRef>"
            "<FullName>Labor</FullName></ParentRef><TaxCodeForSaleRef><FullName>S</FullName></TaxCodeForSaleRef>"
            "<SalesOrPurchaseMod><Desc>Consulting</Desc><PricePercent>0000010.00000</PricePercent></SalesOrPurchaseMod>");

  State().session.isUSProduct = true;
  // The Mod writer does not ask for a saved item: a new one is written too, with a zero price and
  // an empty purchase description.
  auto both = com::MakeObject<ItemService>();
  both->SetName("Both");
  both->SetHasSalesAndPurchase(true);
  EXPECT_NE(Form(*both, 1).find("<SalesAndPurchaseMod><SalesPrice>0000000.00000</SalesPrice><PurchaseDesc></PurchaseDesc>"),
            std::string::npos);
}

// Saving an item's fields commits its application fields and, from qbXML 3.0, its custom
// fields; the answer is the last commit's.
TEST_F(ServiceItemTest, SavingTheFieldsCommitsTheCustomOnesFromQbXml3AndAnswersTheLast) {
  // The owner must be set in the session before the definitions are asked for, because application
  // fields belong to this owner, while custom fields go under owner 0.
  const std::string owner = "{A1000000-0000-0000-0000-000000000001}";
  State().session.dataExtensionsGUID = owner;
  State().session.errorMode = false;
  // Two definition replies in the order of the two calls below: the first defines Fund for items,
  // the second holds no custom field definitions.
  processor->replies = {
      Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + owner +
            "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
            "<AssignToObject>Item</AssignToObject></DataExtDefRet></DataExtDefQueryRs>"),
      Reply("<DataExtDefQueryRs statusCode=\"0\"></DataExtDefQueryRs>")};
  // Both definition queries are made here, while their replies are queued. The loop replaces the
  // replies in every case and expects to see only the saving messages.
  company->ApplicationFields();
  company->CustomFields();
  // Builds the answer to one save. Status 0 is a success and 3000 stands for a refused one.
  const auto answer = [](int status) {
    return Reply("<DataExtAddRs requestID=\"1\" statusCode=\"" + std::to_string(status) + "\" statusMessage=\"m\"/>");
  };
  // messages is the number of requests one save may send; failed is the value SaveDataExtensions
  // should return.
  struct Case {
    std::int64_t version;
    std::vector<std::string> replies;
    std::size_t messages;
    bool failed;
  };
  const std::vector<Case> cases = {
      {20000, {answer(3000)}, 1, true},               // the application fields alone
      {30000, {answer(3000), answer(0)}, 2, false},   // then the custom ones, whose answer counts
      {30000, {answer(0), answer(3000)}, 2, true},
  };
  for (const auto& c : cases) {
    State().session.versionNumber = c.version;
    // Both kinds of field get a value in each case, also at 20000, so the single message there is
    // due to the version and not to a missing value.
    auto item = com::MakeObject<ItemService>();
    item->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
    item->CustomFields()->Item(com::Variant("Colour"))->SetValue(com::Variant("Red"));
    processor->sent.clear();
    processor->replies = {c.replies.begin(), c.replies.end()};
    // The return value is true for failure. In the second case the application fields are refused
    // with 3000 and the custom ones succeed, so the answer is false; with the two replies swapped
    // it is true.
    EXPECT_EQ(item->SaveDataExtensions("I1"), c.failed) << c.version;
    ASSERT_EQ(processor->sent.size(), c.messages) << c.version;
    EXPECT_NE(processor->sent[0].find("<OwnerID>" + owner + "</OwnerID>"), std::string::npos);
    // The second message exists only when two were expected; without the condition the index would
    // run past the end at version 20000.
    if (c.messages == 2) EXPECT_NE(processor->sent[1].find("<OwnerID>0</OwnerID>"), std::string::npos);
  }
}

// Each case fills a new item and compares the complete list of errors. The order of the numbers is
// part of the expectation: name, parent and tax code findings come before those copied from the
// block.
TEST_F(ServiceItemTest, ChecksRunOnNewItemsAndCopyTheBlocksFindings) {
  // An empty errors list means that the item has to pass.
  struct Case {
    const char* what;
    std::function<void(ItemService&)> fill;
    std::vector<std::uint32_t> errors;
  };
  const std::vector<Case> cases = {
      {"a name and an account", [](ItemService& i) { i.SalesOrPurchase()->SetAccount("Fees"); }, {}},
      {"31 characters", [](ItemService& i) {
         // The longest name that passes is 31 characters. The next case has 32 and no account, so
         // it gets the name error first and the block's account error after it.
         i.SetName(std::string(31, 'n'));
         i.SalesOrPurchase()->SetAccount("Fees");
       }, {}},
      {"32 characters and no account", [](ItemService& i) { i.SetName(std::string(32, 'n')); }, {0x800403F5u, 0x800403F6u}},
      {"no name", [](ItemService& i) {
         // Takes away the name "Hourly", which the loop gives to each item before the case runs.
         // The account is set so that the missing name is the only finding.
         i.SetName("");
         i.SalesOrPurchase()->SetAccount("Fees");
       }, {0x800403F4u}},
      {"both accounts, no vendor", [](ItemService& i) {
         i.SetHasSalesAndPurchase(true);
         i.SalesAndPurchase()->SetIncomeAccount("Fees");
         i.SalesAndPurchase()->SetExpenseAccount("Program Expenses");
       }, {}},
      {"a parent and a tax code nobody has: the parent first", [](ItemService& i) {
         // No account is set here either, which is why a third number, the block's, follows those
         // for the parent and the tax code.
         i.SetParent("Nowhere");
         i.SetSalesTaxCode("Nope");
       }, {0x800403F2u, 0x800403F7u, 0x800403F6u}},
      {"an expense account nobody has", [](ItemService& i) {
         // The income account is valid, so the one error belongs to the expense account. Its
         // number is the same as for an account left out altogether.
         i.SetHasSalesAndPurchase(true);
         i.SalesAndPurchase()->SetIncomeAccount("Fees");
         i.SalesAndPurchase()->SetExpenseAccount("Nowhere");
       }, {0x800403F6u}},
      {"a preferred vendor nobody has", [](ItemService& i) {
         i.SetHasSalesAndPurchase(true);
         i.SalesAndPurchase()->SetIncomeAccount("Fees");
         i.SalesAndPurchase()->SetExpenseAccount("Program Expenses");
         // Both accounts exist, so the vendor is the only thing left to fail. The case above
         // without a vendor shows that an empty one is accepted.
         i.SalesAndPurchase()->SetVendor("Nowhere");
       }, {0x800403F8u}},
  };
  for (const auto& c : cases) {
    auto item = com::MakeObject<ItemService>();
    item->SetName("Hourly");
    c.fill(*item);
    // The answer of Validate and the error list must agree: true exactly when nothing was
    // recorded.
    EXPECT_EQ(item->Validate(), c.errors.empty()) << c.what;
    EXPECT_EQ(Numbers(*item->Errors()), c.errors) << c.what;
  }
  EXPECT_TRUE(Read(kServiceRet)->Validate());  // a Clean item is valid as read
}

// The two block kinds differ in how their flag and sales tax code are guarded and in how the
// answer form names the sales tax code.
TEST_F(ServiceItemTest, ServiceAndNonInventoryItemsGuardTheirFlagAndTaxCodeEachTheirWay) {
  // Reads the same record as a service or as a non-inventory item and returns it through the
  // common base, so one table of changes can run on both kinds.
  const auto read = [](bool service) -> com::ComPtr<BlockItem> {
    std::string ret = kServiceRet;
    if (!service) {
      ret.replace(ret.find("ItemServiceRet"), 14, "ItemNonInventoryRet");
      ret.replace(ret.rfind("ItemServiceRet"), 14, "ItemNonInventoryRet");
    }
    xml::Document doc;
    doc.LoadXml(ret);
    com::ComPtr<BlockItem> item;
    // The concrete class has to match the tag chosen above; from here on the test calls both kinds
    // through BlockItem.
    if (service) item = com::MakeObject<ItemService>();
    else item = com::MakeObject<ItemNonInventory>();
    item->FromDom(*doc.documentElement());
    return item;
  };
  // service picks the kind, version the session the change is made in, and raised and state tell
  // what the change should do.
  struct Case {
    bool service;
    std::int64_t version;
    std::function<void(BlockItem&)> change;
    std::uint32_t raised;
    std::int32_t state;
  };
  const auto flag = [](BlockItem& i) { i.SetIsActive(false); };
  const auto code = [](BlockItem& i) { i.SetSalesTaxCode("Tax"); };
  // The service takes the active flag at 10000, while the non-inventory item refuses both changes
  // there and accepts them at 20000. The sales tax code marks only the non-inventory item Dirty.
  const std::vector<Case> cases = {
      {true, 10000, flag, 0, qoObjectStateDirty},
      {false, 10000, flag, 0x800403EDu, qoObjectStateClean},
      {false, 20000, flag, 0, qoObjectStateDirty},
      {true, 20000, code, 0, qoObjectStateClean},
      {false, 10000, code, 0x800403EDu, qoObjectStateClean},
      {false, 20000, code, 0, qoObjectStateDirty},
  };
  for (const auto& c : cases) {
    // The record is read before the version of the case is set, so the version governs the change
    // alone.
    auto item = read(c.service);
    State().session.versionNumber = c.version;
    EXPECT_EQ(ErrorOf([&] { c.change(*item); }), c.raised) << c.service << c.version;
    EXPECT_EQ(item->ObjectState(), c.state) << c.service << c.version;
  }
  State().session.versionNumber = 60000;
  // One record, two answers: the non-inventory item names the tax code by its full name and the
  // service by its ListID.
  EXPECT_NE(Form(*read(false), 2).find("<SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef>"), std::string::npos);
  EXPECT_NE(Form(*read(true), 2).find("<SalesTaxCodeRef><ListID>S1</ListID></SalesTaxCodeRef>"), std::string::npos);
}

TEST_F(ServiceItemTest, OtherChargesChooseTheirBlockAndNameTheirTaxCodesTheirOwnWay) {
  std::string ret = kServiceRet;
  ret.replace(ret.find("ItemServiceRet"), 14, "ItemOtherChargeRet");
  ret.replace(ret.rfind("ItemServiceRet"), 14, "ItemOtherChargeRet");
  xml::Document doc;
  doc.LoadXml(ret);
  // The document is kept and read three times in this test; reading a record does not use it up.
  auto charge = com::MakeObject<ItemOtherCharge>();
  charge->FromDom(*doc.documentElement());

  // Abroad the answer form names the tax codes as the Add form does, the Mod form the sales
  // tax code by its ListID, and only from qbXML 3.0.
  State().session.isUSProduct = false;
  State().session.versionNumber = 30000;
  // Allowed on a saved item because the session is abroad and at 30000. The answer form then shows
  // this code right after the sublevel; no purchase code was set, so there is no element for one.
  charge->SetTaxCodeForSale("S");
  EXPECT_NE(Form(*charge, 2).find("<Sublevel>1</Sublevel><TaxCodeForSaleRef><FullName>S</FullName></TaxCodeForSaleRef>"
                                  "<SalesOrPurchase>"),
            std::string::npos);
  EXPECT_NE(Form(*charge, 1).find("<ParentRef><FullName>Labor</FullName></ParentRef><SalesTaxCodeRef><ListID>S1</ListID>"
                                  "</SalesTaxCodeRef><SalesOrPurchaseMod>"),
            std::string::npos);
  // Here an other charge differs from a service: abroad at 20000 its Mod form is refused, where
  // the service's is still written.
  State().session.versionNumber = 20000;
  EXPECT_EQ(ErrorOf([&] { Form(*charge, 1); }), 0x800403EDu);
  // The rest of the test is about the US edition, so the setting goes back first.
  State().session.isUSProduct = true;

  // The block is the caller's to choose; on a saved item the choice makes it Dirty.
  auto saved = com::MakeObject<ItemOtherCharge>();
  saved->FromDom(*doc.documentElement());
  // The choice drops the block that was read and gives the item the other one, so the old block's
  // values are gone.
  saved->SetHasSalesAndPurchaseGuarded(true);
  EXPECT_TRUE(saved->HasSalesAndPurchase());
  EXPECT_FALSE(saved->SalesOrPurchase());
  EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty);
  auto fresh = com::MakeObject<ItemOtherCharge>();
  fresh->FromDom(*doc.documentElement());
  fresh->SetSalesTaxCode("Tax");  // guarded, unlike a service's
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateDirty);
}

// Which tax codes each form carries: the two kinds and the two editions differ, and a sales
// tax code known by ListID and name goes by name except in the other charge's Mod form.
TEST_F(ServiceItemTest, EachFormCarriesTheTaxCodesOfItsKindAndEdition) {
  // The form must contain the text in carries and must not contain the text in lacks. Checking
  // both catches a form that writes the codes of the two editions side by side.
  struct Case {
    bool charge;
    bool us;
    int form;  // 0 Add, 1 Mod, 2 answer
    const char* carries;
    const char* lacks;
  };
  // The expected pieces are whole elements: a reference that wrote the ListID and the name
  // together would match neither of the first two.
  const char* byName = "<SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef>";
  const char* byId = "<SalesTaxCodeRef><ListID>S1</ListID></SalesTaxCodeRef>";
  const char* abroad =
      "<TaxCodeForPurchaseRef><FullName>P</FullName></TaxCodeForPurchaseRef><TaxCodeForSaleRef><FullName>S</FullName>"
      "</TaxCodeForSaleRef>";
  // The Mod form of an other charge abroad is not in this table; the test of its blocks above
  // covers it. "TaxCodeFor" is the common beginning of the sale and purchase elements, so one
  // search rules out both, and it does not occur in SalesTaxCodeRef.
  const std::vector<Case> cases = {
      {false, true, 0, byName, "TaxCodeFor"},  {false, true, 1, byName, "TaxCodeFor"},
      {false, true, 2, byName, "TaxCodeFor"},  {false, false, 0, abroad, "SalesTaxCodeRef"},
      {false, false, 1, abroad, "SalesTaxCodeRef"}, {false, false, 2, byName, "TaxCodeFor"},
      {true, true, 0, byName, "TaxCodeFor"},   {true, true, 1, byId, "TaxCodeFor"},
      {true, true, 2, byName, "TaxCodeFor"},   {true, false, 0, abroad, "SalesTaxCodeRef"},
      {true, false, 2, abroad, "SalesTaxCodeRef"},
  };
  // At this version a saved item abroad accepts its two tax codes; a lower one would make the
  // setters in the loop raise.
  State().session.versionNumber = 30000;
  for (const auto& c : cases) {
    State().session.isUSProduct = c.us;
    const char* kind = c.charge ? "ItemOtherChargeRet" : "ItemNonInventoryRet";
    com::ComPtr<BlockItem> item;
    if (c.charge) item = com::MakeObject<ItemOtherCharge>();
    else item = com::MakeObject<ItemNonInventory>();
    ReadAs(*item, kind);
    // Set only abroad, because in the US edition these setters raise.
    if (!c.us) {
      item->SetTaxCodeForSale("S");
      item->SetTaxCodeForPurchase("P");
    }
    const std::string form = Form(*item, c.form);
    // Carries the whole form into the failure message, so a failing row can be understood without
    // running it again.
    const std::string what = std::string(kind) + (c.us ? " US " : " abroad ") + std::to_string(c.form) + ": " + form;
    EXPECT_NE(form.find(c.carries), std::string::npos) << what;
    EXPECT_EQ(form.find(c.lacks), std::string::npos) << what;
  }
}

// Whether a non-inventory item books to an expense: only a sales-or-purchase block whose
// account is an expense or other-expense account does; an account the company lacks is none.
TEST_F(ServiceItemTest, ANonInventoryItemContainsAnExpenseAccountOnlyThroughItsOneBlock) {
  // Each block is put into a small record, and expense is what the item should answer for it. The
  // last row does have an expense account, but in the sales-and-purchase block, which does not
  // count.
  const struct {
    const char* block;
    bool expense;
  } cases[] = {
      {"<SalesOrPurchase><AccountRef><FullName>Program Expenses</FullName></AccountRef></SalesOrPurchase>", true},
      {"<SalesOrPurchase><AccountRef><FullName>Bank Charges</FullName></AccountRef></SalesOrPurchase>", true},
      {"<SalesOrPurchase><AccountRef><FullName>Fees</FullName></AccountRef></SalesOrPurchase>", false},
      {"<SalesOrPurchase><AccountRef><FullName>Nowhere</FullName></AccountRef></SalesOrPurchase>", false},
      {"<SalesAndPurchase><IncomeAccountRef><FullName>Fees</FullName></IncomeAccountRef><ExpenseAccountRef><FullName>"
       "Program Expenses</FullName></ExpenseAccountRef></SalesAndPurchase>", false},
  };
  for (const auto& c : cases) {
    // A "no match" answer to an account query, there for the account that is not among the three
    // loaded ones. The item then has to answer false rather than raise.
    processor->replies = {Reply("<AccountQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                                "statusMessage=\"A query request did not find a matching object\"/>")};
    xml::Document doc;
    doc.LoadXml(std::string("<ItemNonInventoryRet><Name>Paper</Name>") + c.block + "</ItemNonInventoryRet>");
    auto item = com::MakeObject<ItemNonInventory>();
    item->FromDom(*doc.documentElement());
    EXPECT_EQ(item->ContainsExpenseAccount(), c.expense) << c.block;
    // Asking about the account must not mark the item as changed.
    EXPECT_EQ(item->ObjectState(), qoObjectStateClean) << c.block;
    EXPECT_FALSE(item->SalesCostIsPercent()) << c.block;
  }

  // The tax codes abroad are refused at home even on a new item, which keeps none.
  auto fresh = com::MakeObject<ItemNonInventory>();
  // The refusal comes from the edition and not from the state of the item; the two checks after it
  // prove that nothing was stored and the item is still New.
  EXPECT_EQ(ErrorOf([&] { fresh->SetTaxCodeForSale("S"); }), 0x80040408u);
  EXPECT_EQ(ErrorOf([&] { fresh->SetTaxCodeForPurchase("P"); }), 0x80040408u);
  EXPECT_EQ(fresh->TaxCodeForSale(), "");
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
}

// An other charge's block switch always brings a fresh block; on a New item nothing but the
// value and the block changes.
TEST_F(ServiceItemTest, AnOtherChargesBlockSwitchAlwaysBringsAnEmptyBlock) {
  // The record's description "Consulting" marks the old block, so its absence after the switch
  // proves that the block was replaced.
  auto saved = com::MakeObject<ItemOtherCharge>();
  ReadAs(*saved, "ItemOtherChargeRet");
  ASSERT_EQ(saved->SalesOrPurchase()->Description(), "Consulting");
  // Even without a change of value the block is replaced and the item turns Dirty. Code that sets
  // this flag must do so before filling the block, or it loses what it wrote.
  saved->SetHasSalesAndPurchaseGuarded(false);  // the value it has
  EXPECT_EQ(saved->SalesOrPurchase()->Description(), "");
  EXPECT_FALSE(saved->SalesAndPurchase());
  EXPECT_EQ(saved->ObjectState(), qoObjectStateDirty);

  auto fresh = com::MakeObject<ItemOtherCharge>();
  // The lowest version used here. On a New item the next three setters still pass, although a
  // saved other kind of item can refuse such changes at this version.
  State().session.versionNumber = 10000;
  fresh->SetIsActive(false);
  fresh->SetSalesTaxCode("Tax");
  fresh->SetHasSalesAndPurchaseGuarded(true);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  EXPECT_TRUE(fresh->SalesAndPurchase());
  EXPECT_FALSE(fresh->SalesOrPurchase());
  // At the same version the Mod form is refused and the Add form is written: the limit lies on
  // modifying, not on the item.
  EXPECT_EQ(ErrorOf([&] { Form(*fresh, 1); }), 0x800403EDu);
  EXPECT_EQ(ErrorOf([&] { Form(*fresh, 0); }), 0u);
}

// A block in a reply makes the item New before the block is read: a reply that fails after
// the block leaves a saved item New, one that fails before it leaves it as it was.
TEST_F(ServiceItemTest, AnOtherChargeReplyIsNewFromItsBlockOn) {
  // The sublevel "x" is not a number and makes the read fail at that element. Placing it after or
  // before the block shows at which point the state changes.
  const struct { const char* ret; std::int32_t state; } cases[] = {
      {"<ItemOtherChargeRet><SalesOrPurchase><Desc>Fee</Desc></SalesOrPurchase><Sublevel>x</Sublevel>"
       "</ItemOtherChargeRet>", qoObjectStateNew},
      {"<ItemOtherChargeRet><SalesAndPurchase><SalesDesc>Fee</SalesDesc></SalesAndPurchase><Sublevel>x</Sublevel>"
       "</ItemOtherChargeRet>", qoObjectStateNew},
      {"<ItemOtherChargeRet><Sublevel>x</Sublevel><SalesOrPurchase><Desc>Fee</Desc></SalesOrPurchase>"
       "</ItemOtherChargeRet>", qoObjectStateClean},
  };
  for (const auto& c : cases) {
    auto charge = com::MakeObject<ItemOtherCharge>();
    // The item starts as a completely read, Clean one. The broken reply is then read into the same
    // object, so the state checked at the end is either the one it had or the one the block gave
    // it.
    ReadAs(*charge, "ItemOtherChargeRet");
    ASSERT_EQ(charge->ObjectState(), qoObjectStateClean);
    xml::Document doc;
    doc.LoadXml(c.ret);
    EXPECT_NE(ErrorOf([&] { charge->FromDom(*doc.documentElement()); }), 0u) << c.ret;
    EXPECT_EQ(charge->ObjectState(), c.state) << c.ret;
  }
}

// Wraps records in a successful answer. The records may be of different kinds, and an empty text
// makes an answer that found nothing.
std::string ItemsReply(const std::string& rs, const std::string& records) {
  return Reply("<" + rs + " requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">" +
               records + "</" + rs + ">");
}
// The smallest record the item tests need. With a parent the full name gets it as a prefix, so
// "Hourly" under "Labor" is "Labor:Hourly", and a ParentRef is added. The parent may itself
// contain colons. There is no sublevel and no block.
std::string Named(const char* ret, const std::string& id, const std::string& name, const std::string& parent = {}) {
  return std::string("<") + ret + "><ListID>" + id + "</ListID><EditSequence>1</EditSequence><Name>" + name +
         "</Name><FullName>" + (parent.empty() ? name : parent + ":" + name) + "</FullName>" +
         (parent.empty() ? "" : "<ParentRef><FullName>" + parent + "</FullName></ParentRef>") + "</" + ret + ">";
}

class ItemsTest : public ServiceItemTest {
 protected:
  // The base SetUp must come first, because the collection is taken from the company it opens.
  void SetUp() override {
    ServiceItemTest::SetUp();
    items = dynamic_cast<Items*>(company->Collection("Items").get());
    ASSERT_TRUE(items);
  }
  // The request inside the last message sent. There must have been one, since the list of messages
  // may not be empty here.
  std::string LastQuery() const { return testing::MessageBody(processor->sent.back()); }
  // A plain pointer that holds no reference of its own; it is good only as long as the company
  // keeps its collection.
  Items* items = nullptr;
};

// One reply with four kinds of records: each becomes an object of its class, and a record with a
// parent is also linked below that parent.
TEST_F(ItemsTest, RepliesBecomeItemsOfTheirKindWithSubItemsLinked) {
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Labor") +
                                                      Named("ItemServiceRet", "I2", "Hourly", "Labor") +
                                                      Named("ItemInventoryRet", "I3", "Widget") +
                                                      Named("ItemNonInventoryRet", "I4", "Paper") +
                                                      Named("ItemOtherChargeRet", "I5", "Freight"))};
  ASSERT_EQ(items->GetAll(), 5);
  EXPECT_TRUE(dynamic_cast<ItemOtherCharge*>(items->Item(com::Variant("Freight")).get()));
  EXPECT_TRUE(dynamic_cast<ItemNonInventory*>(items->Item(com::Variant("Paper")).get()));
  // Lookups by name ignore the case of the letters.
  auto hourly = items->Item(com::Variant("labor:HOURLY"));
  ASSERT_TRUE(dynamic_cast<ItemService*>(hourly.get()));
  // The sublevel is taken from the record and not worked out from the parent. The record has no
  // such element, so it stays 0 even for an item below Labor.
  EXPECT_EQ(hourly->Sublevel(), 0);
  EXPECT_EQ(items->Item(com::Variant("Labor"))->Children()->Count(), 1);
  EXPECT_EQ(items->Item(com::Variant("Widget"))->ObjectType(), 4);  // read by its identity for now

  processor->replies = {ItemsReply("ItemQueryRs", "<ItemMysteryRet><ListID>X</ListID></ItemMysteryRet>")};
  // A record of an unknown kind raises instead of being skipped, so a load cannot lose an item
  // without notice.
  EXPECT_EQ(ErrorOf([&] { items->GetAll(); }), 0x800403EBu);
}

// Compares the exact request text. The kind number picks the request: left out or 0 asks every
// kind, 1 services and 11 assemblies. Only the full queries carry a request id and an active
// status; the filtered ones and the lookups have neither.
TEST_F(ItemsTest, EachQueryNamesItsKindAndFilter) {
  struct Case {
    const char* what;
    std::function<void()> query;
    std::string sent;
  };
  // Order counts within a request as well: MaxReturned stands before ActiveStatus. The value 2 in
  // the name match is written as Contains.
  const std::vector<Case> cases = {
      {"all services", [&] { items->GetAll(1); },
       "<ItemServiceQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></ItemServiceQueryRq>"},
      {"active of every kind", [&] { items->GetActive(); },
       "<ItemQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus></ItemQueryRq>"},
      {"at most 25", [&] { items->GetAll(0, 25); },
       "<ItemQueryRq requestID = \"1\"><MaxReturned>25</MaxReturned><ActiveStatus>All</ActiveStatus></ItemQueryRq>"},
      {"a name range", [&] { items->GetByNameRange("A", "C"); },
       "<ItemQueryRq><NameRangeFilter><FromName>A</FromName><ToName>C</ToName></NameRangeFilter></ItemQueryRq>"},
      {"assemblies by name", [&] { items->GetByNameMatch("Kit", 2, 0, "", 11); },
       "<ItemInventoryAssemblyQueryRq><NameFilter><MatchCriterion>Contains</MatchCriterion><Name>Kit</Name>"
       "</NameFilter></ItemInventoryAssemblyQueryRq>"},
      {"two ids", [&] { items->GetByListIDs({"I2", "I1"}); },
       "<ItemQueryRq><ListID>I2</ListID><ListID>I1</ListID></ItemQueryRq>"},
      {"a name after a kind's query", [&] { items->GetByFullName("Design"); },
       "<ItemQueryRq><FullName>Design</FullName></ItemQueryRq>"},
      {"an id", [&] { items->GetByListID("I7"); }, "<ItemQueryRq><ListID>I7</ListID></ItemQueryRq>"},
  };
  for (const auto& c : cases) {
    // The same empty answer serves each request, also those for one kind only, since the test is
    // about what is sent.
    processor->replies = {ItemsReply("ItemQueryRs", "")};
    c.query();
    EXPECT_EQ(LastQuery(), c.sent) << c.what;
  }
  // No ids: the query has no filter, and the package's answer of every item is loaded.
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Design") + Named("ItemServiceRet", "I2", "Print"))};
  EXPECT_EQ(items->GetByListIDs({}), 2);
  EXPECT_EQ(LastQuery(), "<ItemQueryRq></ItemQueryRq>");
  // The count is remembered so that the check below can prove that kind 13 was refused before a
  // message went out.
  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { items->GetAll(13); }), 0x800403EBu);
  EXPECT_EQ(processor->sent.size(), sent);
}

// The single-item lookups: an empty text asks nothing and keeps the errors; a held member
// answers without a message; a name the package does not hold is no object and no error; a
// found item joins the collection, so the next lookup finds it there.
TEST_F(ItemsTest, SingleLookupsAnswerFromTheCollectionFirst) {
  processor->replies = {Reply("<ItemQueryRs requestID=\"1\" statusCode=\"3100\" statusSeverity=\"Error\" "
                              "statusMessage=\"Refused\"/>")};
  // The refusal leaves one error behind. It is the entry that the first two cases expect to find
  // still there.
  EXPECT_FALSE(items->GetByListID("I404"));
  ASSERT_EQ(items->Errors()->Count(), 1);
  const std::string notFound =
      Reply("<ItemQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"None\"/>");
  // An empty reply also states that the lookup must not send anything; the loop works out the
  // expected number of messages from it.
  struct Case {
    const char* what;
    std::function<com::ComPtr<qcListObject>()> lookup;
    std::string reply;  // empty: nothing may be sent
    const char* found;  // the full name answered, or null
    std::int32_t errors;
  };
  // The rows build on each other and must stay in this order. The two empty lookups keep the old
  // error, the first real one clears it, "a new name" brings I2 into the collection, and the last
  // two find it there by name and by id.
  const std::vector<Case> cases = {
      {"empty name", [&] { return items->GetByFullName(""); }, "", nullptr, 1},
      {"empty id", [&] { return items->GetByListID(""); }, "", nullptr, 1},
      {"a name the package lacks", [&] { return items->GetByFullName("Nothing"); }, notFound, nullptr, 0},
      {"an id the package lacks", [&] { return items->GetByListID("I0"); }, notFound, nullptr, 0},
      {"a new name", [&] { return items->GetByFullName("Labor:Hourly"); },
       ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I2", "Hourly", "Labor")), "Labor:Hourly", 0},
      {"the same name in other letters", [&] { return items->GetByFullName("labor:hourly"); }, "", "Labor:Hourly", 0},
      {"its id", [&] { return items->GetByListID("I2"); }, "", "Labor:Hourly", 0},
  };
  for (const auto& c : cases) {
    // With no replies waiting, a lookup that should answer from the collection cannot be served by
    // one left over from an earlier case.
    processor->replies.clear();
    if (!c.reply.empty()) processor->replies = {c.reply};
    const auto sent = processor->sent.size();
    const auto answer = c.lookup();
    EXPECT_EQ(processor->sent.size(), sent + (c.reply.empty() ? 0 : 1)) << c.what;
    // A lookup that finds nothing answers a null pointer, which is turned into "none" so that both
    // outcomes compare as text.
    EXPECT_EQ(answer ? answer->FullName() : std::string("none"), c.found ? c.found : "none") << c.what;
    EXPECT_EQ(items->Errors()->Count(), c.errors) << c.what;
  }
  // Only the found item joined, and only once, although three lookups answered it.
  EXPECT_EQ(items->Count(), 1);
}

// A load replaces every member, also an item the master made and has not committed.
TEST_F(ItemsTest, ALoadReplacesEveryMemberOnTheMasterToo) {
  auto design = items->AddServiceWithSalesOrPurchase("Design", "", "Layout", 40, "Fees");
  EXPECT_EQ(design->ObjectState(), qoObjectStateNew);
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Labor") +
                                                      Named("ItemServiceRet", "I9", "Design"))};
  ASSERT_EQ(items->GetAll(), 2);
  auto loaded = items->Item(com::Variant("Design"));
  // The test still holds the old item, so its address cannot have been reused: a different pointer
  // really means a different object. The old one is merely no longer in the collection.
  EXPECT_NE(loaded.get(), design.get());
  EXPECT_EQ(loaded->ListID(), "I9");
  EXPECT_EQ(loaded->ObjectState(), qoObjectStateClean);

  // The same rule for a filtered query: the range holds just Labor, and the uncommitted Print is
  // gone after it.
  items->AddServiceWithSalesOrPurchase("Print", "", "Copies", 5, "Fees");
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Labor"))};
  EXPECT_EQ(items->GetByNameRange("A", "Z"), 1);
  EXPECT_FALSE(items->ItemExists(com::Variant("Print")));
}

// The kind of a query stays after it; the lookups and the ListIDs query ask every kind. A bad
// kind is refused before anything is sent: after the members and errors are cleared for the
// full queries, after the errors for the date span, with both kept for the name range.
TEST_F(ItemsTest, TheQueryKindStaysAndABadKindIsRefusedInItsPlace) {
  processor->replies = {ItemsReply("ItemServiceQueryRs", "")};
  // The last argument selects services, and the collection remembers this as its query kind.
  items->GetByDateSpan(com::Date{46000}, com::Date{46001}, 0, "", 1);
  EXPECT_EQ(items->QueryKind(), "ItemService");
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  // This request names every kind, yet the remembered kind stays that of the services. The lookup
  // by full name further down does change it, to Item.
  items->GetByListIDs({"I1"});
  EXPECT_EQ(LastQuery(), "<ItemQueryRq><ListID>I1</ListID></ItemQueryRq>");
  EXPECT_EQ(items->QueryKind(), "ItemService");
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  items->GetByFullName("Design");
  EXPECT_EQ(items->QueryKind(), "Item");

  // The two flags tell what must survive a refused query: the loaded member and the one recorded
  // error.
  struct Case {
    const char* what;
    std::function<void()> query;
    bool membersKept, errorsKept;
  };
  const std::vector<Case> cases = {
      {"all", [&] { items->GetAll(13); }, false, false},
      {"active", [&] { items->GetActive(-1); }, false, false},
      {"date span", [&] { items->GetByDateSpan(com::Date{46000}, com::Date{46001}, 0, "", 13); }, true, false},
      {"name range", [&] { items->GetByNameRange("A", "C", 0, "", 13); }, true, true},
      {"name match", [&] { items->GetByNameMatch("Kit", 1, 0, "", 13); }, true, true},
  };
  for (const auto& c : cases) {
    // Two replies, used in order: the load gives the member, and the refused lookup gives the
    // error, so each case starts with one of each.
    processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Labor")),
                          Reply("<ItemQueryRs requestID=\"1\" statusCode=\"3100\" statusSeverity=\"Error\" "
                                "statusMessage=\"Refused\"/>")};
    ASSERT_EQ(items->GetAll(), 1);
    items->GetByListID("I404");  // refused: one entry in Errors
    ASSERT_EQ(items->Errors()->Count(), 1) << c.what;
    const auto sent = processor->sent.size();
    EXPECT_EQ(ErrorOf(c.query), 0x800403EBu) << c.what;
    EXPECT_EQ(processor->sent.size(), sent) << c.what;
    EXPECT_EQ(items->Count(), c.membersKept ? 1 : 0) << c.what;
    EXPECT_EQ(items->Errors()->Count(), c.errorsKept ? 1 : 0) << c.what;
    // The refused number does not replace the remembered kind.
    EXPECT_EQ(items->QueryKind(), "Item") << c.what;
  }
}

// Renaming no item still asks for the new name, then answers False.
TEST_F(ItemsTest, RenamingNoItemAsksForTheNameAndAnswersFalse) {
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  const auto sent = processor->sent.size();
  // Called late-bound because the C++ method takes a reference, which cannot stand for "no item";
  // through the dispatch interface a caller can pass Nothing.
  EXPECT_FALSE(com::Call(com::Variant(static_cast<com::IDispatch*>(items)), "Rename", com::Variant::Nothing(),
                         com::Variant("Design"))
                   .ToBool());
  ASSERT_EQ(processor->sent.size(), sent + 1);
  EXPECT_EQ(LastQuery(), "<ItemQueryRq><FullName>Design</FullName></ItemQueryRq>");
}

// Follows a rename through a tree three levels deep, then through two kinds that differ in whether
// they can be modified.
TEST_F(ItemsTest, RenamingReKeysTheItemItsSubItemsAndItsParentsList) {
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Labor") +
                                                      Named("ItemServiceRet", "I2", "Hourly", "Labor") +
                                                      Named("ItemServiceRet", "I3", "Night", "Labor:Hourly") +
                                                      Named("ItemSubtotalRet", "I4", "Subtotal") +
                                                      Named("ItemPaymentRet", "I5", "Cash"))};
  ASSERT_EQ(items->GetAll(), 5);
  auto hourly = items->Item(com::Variant("Labor:Hourly"));
  // The name belongs to an item the collection holds, in this case the item itself, so the answer
  // is false and nothing changes.
  EXPECT_FALSE(items->Rename(*hourly, "Hourly"));  // held already
  // A rename asks the package whether the new name is in use. This empty answer says it is free,
  // and each rename that should succeed needs one of its own.
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  ASSERT_TRUE(items->Rename(*hourly, "Daily"));
  EXPECT_EQ(hourly->ObjectState(), qoObjectStateDirty);
  // The object stays the same and only its key moves. The sub-item follows from Labor:Hourly:Night
  // to Labor:Daily:Night, although it was not renamed itself.
  EXPECT_EQ(items->Item(com::Variant("Labor:Daily")).get(), hourly.get());
  EXPECT_FALSE(items->ItemExists(com::Variant("Labor:Hourly")));
  EXPECT_TRUE(items->ItemExists(com::Variant("Labor:Daily:Night")));
  auto labor = items->Item(com::Variant("Labor"));
  EXPECT_TRUE(labor->Children()->ItemExists(com::Variant("Labor:Daily")));
  // One child, not two: the old key was removed from the parent's list when the new one was added.
  EXPECT_EQ(labor->Children()->Count(), 1);
  EXPECT_TRUE(hourly->Children()->ItemExists(com::Variant("Labor:Daily:Night")));
  // A subtotal goes back as a modify. A payment item, which the package does not let change, is
  // renamed too; the commit then stops at its modify, nothing sent.
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  EXPECT_TRUE(items->Rename(*items->Item(com::Variant("Subtotal")), "Total"));
  EXPECT_EQ(items->Item(com::Variant("Total"))->ObjectState(), qoObjectStateDirty);
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  ASSERT_TRUE(items->Rename(*items->Item(com::Variant("Cash")), "Check"));
  auto late = items->Item(com::Variant("Check"));
  EXPECT_EQ(late->ObjectState(), qoObjectStateDirty);
  const auto sent = processor->sent.size();
  // Caught by hand to check the description too. The failure inside the block reports a commit
  // that did not raise, which the handler alone would not notice.
  try {
    items->Commit();
    ADD_FAILURE() << "the commit went through";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EBu);
    EXPECT_EQ(e.description(), "XMLModify not supported");
  }
  // Other Dirty items stand in the collection as well, but nothing of them went out: writing is
  // finished for all members before the message is sent.
  EXPECT_EQ(processor->sent.size(), sent);
  EXPECT_EQ(late->ObjectState(), qoObjectStateDirty);
}

// A new item takes the new name and nothing else: no Dirty mark, and it stays under the key it
// was added by. Any other item has to be held under its full name.
TEST_F(ItemsTest, RenamingANewItemChangesOnlyItsName) {
  // The key "Fee" is given when the item is added. The rename changes the name alone, so the old
  // key still finds the item and the new name does not.
  auto fee = items->AddSubTotal("Fee");
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  ASSERT_TRUE(items->Rename(*fee, "Charge"));
  EXPECT_EQ(fee->Name(), "Charge");
  EXPECT_EQ(fee->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(items->Item(com::Variant("Fee")).get(), fee.get());
  EXPECT_FALSE(items->ItemExists(com::Variant("Charge")));
  // An item that no collection holds, set to Clean by hand so that the rule for New items does not
  // apply. The rename must fail without leaving the new name on it.
  auto loose = com::MakeObject<ItemSubtotal>();
  loose->SetName("Loose");
  loose->SetObjectState(qoObjectStateClean);
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  EXPECT_THROW(items->Rename(*loose, "Tight"), com::ComError);
  EXPECT_EQ(loose->Name(), "Loose");
  EXPECT_EQ(loose->ObjectState(), qoObjectStateClean);
}

// The package's refusals, each recorded on its item in the items' words: a name in use (3100),
// a name another list uses (3180), anything else with the package's message.
TEST_F(ItemsTest, ARefusedAddIsRecordedOnItsItemByThePackagesStatus) {
  // number, field and description are those of the entry on the item; the entry on the collection
  // is the same for each status.
  struct Case {
    const char* status;
    std::uint32_t number;
    const char* field;
    const char* description;
  };
  const std::vector<Case> cases = {
      {"3100", 0x800403F9u, "Name", "Name specified already exists on file"},
      {"3180", 0x80040400u, "QuickBooks",
       "There was an error when saving this Items list.  The name of this list element is already in use."},
      {"3000", 0x800403E9u, "QuickBooks response: ", "refused"},
  };
  // With error mode off a refused commit returns the number of failed members instead of raising,
  // which lets the test read the recorded errors.
  State().session.errorMode = false;
  for (const Case& c : cases) {
    // Empties the collection, so that the name Design is free again and the item is once more the
    // first request.
    items->Clear();
    auto design = items->AddServiceWithSalesOrPurchase("Design", "", "Layout", 40, "Fees");
    processor->replies = {Reply(std::string("<ItemServiceAddRs requestID=\"1\" statusCode=\"") + c.status +
                                "\" statusSeverity=\"Error\" statusMessage=\"refused\"/>")};
    EXPECT_EQ(items->Commit(), 1) << c.status;
    // The collection records that a member failed; the reason is found on the member itself.
    EXPECT_EQ(static_cast<std::uint32_t>(items->Errors()->Item(com::Variant(1))->Number()), 0x800403FAu) << c.status;
    ASSERT_EQ(design->Errors()->Count(), 1) << c.status;
    auto detail = design->Errors()->Item(com::Variant(1));
    EXPECT_EQ(static_cast<std::uint32_t>(detail->Number()), c.number) << c.status;
    EXPECT_EQ(detail->Field(), c.field) << c.status;
    EXPECT_EQ(detail->Description(), c.description) << c.status;
    // Still New, so a later commit adds it again.
    EXPECT_EQ(design->ObjectState(), qoObjectStateNew) << c.status;
  }
}

// First a commit that stops at a writer, then one that is answered in part, then a delete that
// fails and one that succeeds, all on the same four members.
TEST_F(ItemsTest, AWriterThatRaisesStopsTheCommitAndTheRestGoOnceItIsClean) {
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemGroupRet", "I3", "Gadget"))};
  ASSERT_EQ(items->GetAll(), 1);
  auto gadget = items->Item(com::Variant("Gadget"));
  // Set by hand: it puts a member that cannot be written at the front of the collection, before
  // the three new ones.
  gadget->SetObjectState(qoObjectStateDirty);  // a group has no modify to write
  auto design = items->AddServiceWithSalesOrPurchase("Design", "", "Layout", 40, "Fees");
  auto paper = items->AddNonInventoryWithSalesAndPurchase("Paper", "", "", "Program Expenses", "Fees", 2, "Reams");
  // The value true makes the 3 a percentage, which is why PricePercent is looked for in the
  // message below.
  auto fee = items->AddOtherChargeWithSalesOrPurchase("Fee", "", "Card fee", 3, true, "Fees");
  State().session.errorMode = false;
  // The group's writer raises: its error reaches the caller, nothing is sent, nothing changes.
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { items->Commit(); }), 0x800403EBu);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(gadget->ObjectState(), qoObjectStateDirty);
  // The three pointers have different types; the casts to their common base let one loop check
  // them all.
  for (const qcListObject* added : {static_cast<qcListObject*>(design.get()), static_cast<qcListObject*>(paper.get()), static_cast<qcListObject*>(fee.get())}) EXPECT_EQ(added->ObjectState(), qoObjectStateNew);
  // The writer's error reaches the caller only and is not recorded on the item as well.
  EXPECT_EQ(gadget->Errors()->Count(), 0);

  // A Clean member is passed over, so the commit can now get past the group.
  gadget->SetObjectState(qoObjectStateClean);
  // Requests are numbered by the member's place in the collection. The group takes place 1 without
  // being sent, so Design goes out as 2, Paper as 3 and Fee as 4, and this reply answers only the
  // first of them.
  processor->replies = {Reply("<ItemServiceAddRs requestID=\"2\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\">" + Named("ItemServiceRet", "I9", "Design") +
                              "</ItemServiceAddRs>")};
  processor->sent.clear();
  // The result is the number of members that failed. A request without an answer counts as a
  // failure, so Paper and Fee make 2.
  EXPECT_EQ(items->Commit(), 2);  // the package answered only the first
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<ItemServiceAddRq requestID = \"2\">"), std::string::npos);
  EXPECT_NE(processor->sent[0].find("<ItemNonInventoryAddRq requestID = \"3\"><ItemNonInventoryAdd><Name>Paper</Name>"),
            std::string::npos);
  EXPECT_NE(processor->sent[0].find("<ItemOtherChargeAddRq requestID = \"4\"><ItemOtherChargeAdd><Name>Fee</Name>"),
            std::string::npos);
  EXPECT_NE(processor->sent[0].find("<PricePercent>0000003.00000</PricePercent>"), std::string::npos);
  EXPECT_EQ(design->ObjectState(), qoObjectStateClean);
  // The ListID comes from the record in the reply, so the item can be referred to by it from now
  // on.
  EXPECT_EQ(design->ListID(), "I9");
  // Those it answered nothing for failed, and stay New for the next commit.
  EXPECT_EQ(paper->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(items->Errors()->Count(), 2);
  EXPECT_EQ(items->Errors()->Item(com::Variant(1))->Field(), "Paper");
  EXPECT_EQ(items->Errors()->Item(com::Variant(2))->Field(), "Fee");

  // A delete that cannot be sent raises the connection's own error and keeps the item.
  processor->fail = true;
  // The item may leave the collection only after the package has confirmed the delete; a failed
  // connection must not drop it.
  EXPECT_EQ(ErrorOf([&] { items->Delete("I9", 1); }), static_cast<std::uint32_t>(processor->failure));
  EXPECT_TRUE(items->ItemExists(com::Variant("Design")));
  processor->fail = false;
  processor->replies = {Reply("<ListDelRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\"></ListDelRs>")};
  EXPECT_EQ(items->Delete("I9", 1), 0);
  // The kind number 1 is turned into the type name in the request.
  EXPECT_NE(processor->sent.back().find("<ListDelType>ItemService</ListDelType>"), std::string::npos);
  EXPECT_FALSE(items->ItemExists(com::Variant("Design")));
  EXPECT_EQ(ErrorOf([&] { items->Delete("I3", 11); }), 0x8004044Du);
}


// A constructor's parent gives the sublevel, one more than the colons in its name; a name the
// list holds already is refused and the list keeps the first; a zero reorder point is left unset.
TEST_F(ItemsTest, ConstructorsTakeTheirSublevelFromTheParentAndRefuseANameInUse) {
  // The sublevel is counted from the text: "Labor" has no colon and gives 1, "Labor:Hourly" has
  // one and gives 2, and no parent gives 0. No items were loaded, so the parent need not be in the
  // collection.
  const std::pair<const char*, std::int16_t> parents[] = {{"", 0}, {"Labor", 1}, {"Labor:Hourly", 2}};
  for (const auto& [parent, sublevel] : parents) {
    SCOPED_TRACE(parent);
    // The same name three times is no conflict, because the collection holds items by full name
    // and the parents differ.
    auto night = items->AddServiceWithSalesOrPurchase("Night", parent, "Late", 60, "Fees");
    EXPECT_EQ(night->Sublevel(), sublevel);
    EXPECT_EQ(night->FullName(), *parent ? std::string(parent) + ":Night" : std::string("Night"));
    EXPECT_EQ(items->Item(com::Variant(night->FullName())).get(), night.get());
  }
  auto fee = items->AddSubTotal("Fee");
  const std::int32_t held = items->Count();
  // "FEE" counts as the same name as "Fee". The checks after it prove that the refused item did
  // not enter the list or push out the first one.
  EXPECT_THROW(items->AddSubTotal("FEE", "Again"), com::ComError);
  EXPECT_EQ(items->Count(), held);
  EXPECT_EQ(items->Item(com::Variant("Fee")).get(), fee.get());

  // Two names are used, so that the second item is not refused for its name.
  for (const float point : {0.0f, 5.0f}) {
    auto widget = items->AddInventory(point == 0 ? "Widget" : "Gadget", "Fees", "Program Expenses", "Fees", "", 1, "", 2,
                                      "", point);
    xmlBldr b;
    widget->XMLInsert(b);
    EXPECT_EQ(b.GetXML().ToString().find("<ReorderPoint>") != std::string::npos, point != 0) << point;
  }
}

// A commit that did not raise saves the members' application fields after the reply, every
// member's whatever its request did, each under its ListID; a commit that raised saves none, and
// the commit of one member saves that member's alone.
TEST_F(ItemsTest, ACommitSavesTheMembersApplicationFieldsAfterwards) {
  const std::string owner = "{A1000000-0000-0000-0000-000000000001}";
  State().session.dataExtensionsGUID = owner;
  // The definition of Fund has to be loaded before a value can be set on the items, and its reply
  // must be used up before the commits queue theirs.
  processor->replies = {Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + owner +
                              "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                              "<AssignToObject>Item</AssignToObject></DataExtDefRet></DataExtDefQueryRs>")};
  company->ApplicationFields();
  auto design = items->AddServiceWithSalesOrPurchase("Design", "", "Layout", 40, "Fees");
  auto print = items->AddServiceWithSalesOrPurchase("Print", "", "Copies", 2, "Fees");
  const auto fund = [](ItemService& item, const char* value) {
    item.ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant(value));
  };
  fund(*design, "General");
  fund(*print, "Building");
  // The answer to one save of fields; a commit needs one of these for each member that has fields
  // to save.
  const std::string added = Reply("<DataExtAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                                  "statusMessage=\"Status OK\"/>");

  // In error mode a refusal raises, and no field is saved.
  processor->sent.clear();
  // Error mode is still on here, as the reset left it. The refusal is raised, and the single
  // message proves that the saving of fields was never reached.
  processor->replies = {Reply("<ItemServiceAddRs requestID=\"1\" statusCode=\"3100\" statusSeverity=\"Error\" "
                              "statusMessage=\"in use\"/>")};
  EXPECT_EQ(ErrorOf([&] { items->Commit(); }), 0x800403FFu);
  EXPECT_EQ(processor->sent.size(), 1u);

  State().session.errorMode = false;
  // Removes the entry left by the refused attempt before the same item is committed again.
  design->Errors()->Clear();
  processor->sent.clear();
  // One message carries both adds, so this reply answers both: Design is accepted and gets I9,
  // Print is refused. The two replies after it are for the fields.
  processor->replies = {Reply("<ItemServiceAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\">" + Named("ItemServiceRet", "I9", "Design") +
                              "</ItemServiceAddRs><ItemServiceAddRs requestID=\"2\" statusCode=\"3100\" "
                              "statusSeverity=\"Error\" statusMessage=\"in use\"/>"),
                        added, added};
  EXPECT_EQ(items->Commit(), 1);
  ASSERT_EQ(processor->sent.size(), 3u);
  // The fields go out after the reply has been read, so they can name the ListID the package has
  // just given.
  EXPECT_NE(processor->sent[1].find("<ListID>I9</ListID>"), std::string::npos) << processor->sent[1];
  EXPECT_NE(processor->sent[1].find("<DataExtValue>General</DataExtValue>"), std::string::npos);
  // Print was refused and has its fields sent all the same, one message per member.
  EXPECT_NE(processor->sent[2].find("<DataExtValue>Building</DataExtValue>"), std::string::npos);

  // New values tell this save from the last one. Design's "Restricted" must stay unsent, because
  // only Print is committed.
  fund(*design, "Restricted");
  fund(*print, "Capital");
  processor->sent.clear();
  // The request keeps the number 2, Print's place in the collection, although it is the only one
  // in the message.
  processor->replies = {Reply("<ItemServiceAddRs requestID=\"2\" statusCode=\"0\" statusSeverity=\"Info\" "
                              "statusMessage=\"Status OK\">" + Named("ItemServiceRet", "I10", "Print") +
                              "</ItemServiceAddRs>"),
                        added};
  EXPECT_EQ(items->CommitMember(print), 0);
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_NE(processor->sent[1].find("<ListID>I10</ListID>"), std::string::npos) << processor->sent[1];
  EXPECT_NE(processor->sent[1].find("<DataExtValue>Capital</DataExtValue>"), std::string::npos);
}

// Once the option is set, each way of loading items must ask for the custom fields too; owner 0 is
// theirs.
TEST_F(ItemsTest, WithDataExtensionsEveryQueryEndsWithTheCustomFieldOwner) {
  items->SetIncludeDataExtensions(true);
  const std::vector<std::pair<const char*, std::function<void()>>> queries = {
      {"all", [&] { items->GetAll(); }},
      {"name range", [&] { items->GetByNameRange("A", "C"); }},
      {"name match", [&] { items->GetByNameMatch("Kit", 1); }},
      {"date span", [&] { items->GetByDateSpan(com::Date{46000}, com::Date{46001}); }},
      {"ids", [&] { items->GetByListIDs({"I1"}); }},
      {"full name", [&] { items->GetByFullName("Nowhere"); }},
      {"list id", [&] { items->GetByListID("I404"); }},
  };
  for (const auto& [what, query] : queries) {
    processor->replies = {ItemsReply("ItemQueryRs", "")};
    query();
    const std::string sent = LastQuery();
    // The closing tag is part of the text searched for, which proves that the owner is the last
    // element of the request. The tag is cut off after "Item", so the search would also match a
    // request for a single kind.
    EXPECT_NE(sent.find("<OwnerID>0</OwnerID></Item"), std::string::npos) << what << ": " << sent;
  }
}

// Each block kind takes a parent of its own kind only.
TEST_F(ItemsTest, ABlockItemsParentMustBeAnItemOfItsOwnKind) {
  // One possible parent of each block kind, and an inventory item that suits none of them.
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Labor") +
                                                      Named("ItemNonInventoryRet", "I2", "Paper") +
                                                      Named("ItemOtherChargeRet", "I3", "Freight") +
                                                      Named("ItemInventoryRet", "I4", "Widget"))};
  ASSERT_EQ(items->GetAll(), 4);
  enum Kind { kService, kNonInventory, kCharge };
  struct Case {
    Kind kind;
    const char* parent;
    std::vector<std::uint32_t> errors;
  };
  // The two refusals differ: 0x80040450 is for a parent that exists but is of another kind,
  // 0x800403F2 for a parent that nobody has.
  const std::vector<Case> cases = {
      {kService, "Widget", {0x80040450u}},       {kService, "Labor", {}},
      {kNonInventory, "Labor", {0x80040450u}},   {kNonInventory, "Freight", {0x80040450u}},
      {kNonInventory, "Nowhere", {0x800403F2u}}, {kNonInventory, "Paper", {}},
      {kCharge, "Paper", {0x80040450u}},         {kCharge, "Nowhere", {0x800403F2u}},
      {kCharge, "Freight", {}},
  };
  for (const auto& c : cases) {
    com::ComPtr<BlockItem> item;
    if (c.kind == kService) item = com::MakeObject<ItemService>();
    else if (c.kind == kCharge) item = com::MakeObject<ItemOtherCharge>();
    else item = com::MakeObject<ItemNonInventory>();
    item->SetName("Sub");
    item->SetParent(c.parent);
    // A valid account keeps the block quiet, so the errors compared below come from the parent
    // alone.
    item->SalesOrPurchase()->SetAccount("Fees");
    EXPECT_EQ(item->Validate(), c.errors.empty()) << c.kind << c.parent;
    EXPECT_EQ(Numbers(*item->Errors()), c.errors) << c.kind << c.parent;
  }
}

// A discount's parent is a discount; its tax code is looked up only when named, its account always.
TEST_F(ItemsTest, ADiscountChecksItsParentTaxCodeAndAccount) {
  processor->replies = {ItemsReply("ItemQueryRs", Named("ItemServiceRet", "I1", "Labor") +
                                                      Named("ItemDiscountRet", "D1", "Discounts"))};
  ASSERT_EQ(items->GetAll(), 2);
  struct Case {
    const char* parent;
    const char* account;
    const char* taxCode;
    std::vector<std::uint32_t> errors;
  };
  // An empty parent or tax code passes, an empty account does not. In each failing row just one
  // value is wrong, so just one number is expected.
  const std::vector<Case> cases = {
      {"Discounts", "Fees", "", {}},
      {"", "Fees", "", {}},
      {"Labor", "Fees", "", {0x80040450u}},
      {"Nowhere", "Fees", "", {0x800403F2u}},
      {"", "", "", {0x800403F6u}},
      {"", "Fees", "Nope", {0x800403F7u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + "/" + c.account + "/" + c.taxCode);
    auto item = com::MakeObject<ItemDiscount>();
    item->SetName("Bulk");
    item->SetParent(c.parent);
    item->SetAccount(c.account);
    item->SetSalesTaxCode(c.taxCode);
    // The full name is put together from the parent and the name as set, also when that parent
    // does not exist.
    EXPECT_EQ(item->FullName(), *c.parent ? std::string(c.parent) + ":Bulk" : "Bulk");
    EXPECT_EQ(item->CollectionKey(), item->FullName());
    EXPECT_EQ(item->Validate(), c.errors.empty());
    EXPECT_EQ(Numbers(*item->Errors()), c.errors);
    if (!c.errors.empty() && c.errors[0] == 0x800403F7u) {
      // The field names the class as well as the member, unlike the block errors, which give the
      // member alone.
      EXPECT_EQ(item->Errors()->Item(com::Variant(1))->Field(), "ItemDiscount.SalesTaxCode");
    }
  }

  // The rate element read sets the percent flag; without one the item keeps 0 and a percentage.
  struct ReadCase {
    const char* rate;
    // Amounts are whole numbers scaled by 10000: 10.0 is kept as 100000 and 2.5 as 25000.
    std::int64_t amount;
    bool percent;
  };
  for (const ReadCase& c : {ReadCase{"<DiscountRatePercent>10.0</DiscountRatePercent>", 100000, true},
                            ReadCase{"<DiscountRate>2.5</DiscountRate>", 25000, false}, ReadCase{"", 0, true}}) {
    SCOPED_TRACE(c.rate);
    xml::Document doc;
    doc.LoadXml(std::string("<ItemDiscountRet><ListID>D2</ListID><Name>Off</Name>") + c.rate + "</ItemDiscountRet>");
    auto read = com::MakeObject<ItemDiscount>();
    read->FromDom(*doc.documentElement());
    EXPECT_EQ(read->Amount().scaled, c.amount);
    EXPECT_EQ(read->AmountIsPercent(), c.percent);
    // The general question that callers ask of an item has to follow the discount's own flag.
    EXPECT_EQ(read->SalesCostIsPercent(), c.percent);
  }

  // On a non-US edition the add form still names the sales tax code and never a tax code.
  State().session.isUSProduct = false;
  auto abroad = com::MakeObject<ItemDiscount>();
  abroad->SetName("Abroad");
  abroad->SetSalesTaxCode("Tax");
  xmlBldr b;
  abroad->XMLInsert(b);
  const std::string form = b.GetXML().ToString();
  EXPECT_NE(form.find("<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"), std::string::npos) << form;
  // The opening bracket is part of the search text on purpose: without it the text would be found
  // inside SalesTaxCodeRef.
  EXPECT_EQ(form.find("<TaxCodeRef>"), std::string::npos) << form;
}

// A discount is only ever added: once renamed it is Dirty, and its commit stops at the modify
// writer's refusal before anything is sent.
TEST_F(ItemsTest, ARenamedDiscountStopsTheCommitAtItsModify) {
  processor->replies = {ItemsReply("ItemQueryRs", "<ItemDiscountRet><ListID>D1</ListID><EditSequence>1</EditSequence>"
                                                  "<Name>Bulk</Name><AccountRef><FullName>Fees</FullName></AccountRef>"
                                                  "</ItemDiscountRet>")};
  ASSERT_EQ(items->GetAll(), 1);
  auto bulk = items->Item(com::Variant("Bulk"));
  ASSERT_EQ(bulk->ObjectState(), qoObjectStateClean);
  // The answer that the name Volume is free. The rename itself is allowed; only the commit
  // refuses.
  processor->replies = {ItemsReply("ItemQueryRs", "")};
  ASSERT_TRUE(items->Rename(*bulk, "Volume"));
  EXPECT_EQ(bulk->ObjectState(), qoObjectStateDirty);
  const auto sent = processor->sent.size();
  // Number, source and description are compared in one text, so the message must also name
  // ItemDiscount as the item that cannot be modified.
  EXPECT_EQ(testing::RaisedText([&] { items->Commit(); }), "800403EB Tandrel: ItemDiscount: Modify not allowed");
  EXPECT_EQ(processor->sent.size(), sent);
  // The failed commit leaves the item Dirty, so the change is still marked as not sent.
  EXPECT_EQ(bulk->ObjectState(), qoObjectStateDirty);
}

}  // namespace
}  // namespace tandrel
