// Inventory parts, assemblies and fixed assets: their forms by version and edition, guards,
// checks, reading replies and the constructors on `Items`.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canned_company.h"
#include "com/late.h"
#include "item_forms.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/items/Items.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

using testing::Reply;
// Runs a callable and gives the number of the error it raises, or 0 when it raises none. A call
// that must succeed can so be checked in the same way as one that must be refused.
constexpr auto ErrorOf = testing::RaisedNumber;

using testing::Form;
using testing::Read;
using testing::Rs;
// Appends the whole text each round, so a character of several bytes stays intact; `std::string(n,
// c)` repeats just a single byte. Thirty-one rounds of the two-byte accented letter give 62 bytes
// but 31 characters, which the name limit must accept. A count of 0 or less gives an empty text.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
// Joins an item's errors in their list order as "Field: Description" with "; " between them. An
// item without errors gives an empty text, so one comparison covers which errors stand, their
// order and that no others came along.
std::string ErrorTexts(qcListObject& item) {
  std::string out;
  for (std::int32_t i = 1; i <= item.Errors()->Count(); ++i) {
    auto e = item.Errors()->Item(com::Variant(i));
    out += (out.empty() ? "" : "; ") + e->Field() + ": " + e->Description();
  }
  return out;
}

// Gives each test an item list whose accounts and possible parents are already loaded. SetUp reads
// the accounts and then the items from canned replies, and the tests name them in plain text:
// "Sales", "Costs" and "Stock" as income, cost and asset account, "Books", "Paper" and "Kits" as
// parents or components. Changing one of these names or its kind changes what the checks on
// parents and accounts find.
class StockItemsTest : public testing::CannedCompanyTest {
 protected:
  void SetUp() override {
    CannedCompanyTest::SetUp();
    processor->replies = {Rs("AccountQueryRs",
                             "<AccountRet><ListID>A1</ListID><Name>Sales</Name><FullName>Sales</FullName><AccountType>"
                             "Income</AccountType></AccountRet><AccountRet><ListID>A2</ListID><Name>Costs</Name>"
                             "<FullName>Costs</FullName><AccountType>CostOfGoodsSold</AccountType></AccountRet>"
                             "<AccountRet><ListID>A3</ListID><Name>Stock</Name><FullName>Stock</FullName><AccountType>"
                             "OtherCurrentAsset</AccountType></AccountRet>")};
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 3);
    // Three items of three kinds, so that a child can be tried under a parent of its own kind and
    // under one of another: a part under Books fits, the same part under Paper does not.
    processor->replies = {Rs("ItemQueryRs",
                             "<ItemInventoryRet><ListID>I1</ListID><Name>Books</Name><FullName>Books</FullName>"
                             "</ItemInventoryRet><ItemNonInventoryRet><ListID>I2</ListID><Name>Paper</Name><FullName>"
                             "Paper</FullName></ItemNonInventoryRet><ItemInventoryAssemblyRet><ListID>I3</ListID><Name>"
                             "Kits</Name><FullName>Kits</FullName></ItemInventoryAssemblyRet>")};
    ASSERT_EQ(items()->GetAll(), 3);
    processor->replies.clear();
  }
  Items* items() { return Master<Items>("Items"); }
};

TEST_F(StockItemsTest, AnInventoryPartsFormsCarryTheReorderPointOnlyOnceSet) {
  auto part = items()->AddInventory("Atlas", "Sales", "Costs", "Stock", "Books", 12.5f, "Bought", 20, "Sold", 0, "Tax",
                                    "Printer");
  EXPECT_EQ(part->FullName(), "Books:Atlas");
  EXPECT_EQ(part->Sublevel(), 1);
  // The second argument of Form picks the body: 0 the add, 1 the modify and 2 the answer form.
  // Prices and quantities are written with seven whole digits and five decimals, so 20 becomes
  // 0000020.00000, while the total value has two decimals. The whole text is compared, so an extra
  // element or a changed order fails.
  EXPECT_EQ(Form(*part, 0),
            "<Name>Atlas</Name><IsActive>1</IsActive><ParentRef><FullName>Books</FullName></ParentRef><SalesTaxCodeRef>"
            "<FullName>Tax</FullName></SalesTaxCodeRef><SalesDesc>Sold</SalesDesc><SalesPrice>0000020.00000</SalesPrice>"
            "<IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef><PurchaseDesc>Bought</PurchaseDesc>"
            "<PurchaseCost>0000012.50000</PurchaseCost><COGSAccountRef><FullName>Costs</FullName></COGSAccountRef>"
            "<PrefVendorRef><FullName>Printer</FullName></PrefVendorRef><AssetAccountRef><FullName>Stock</FullName>"
            "</AssetAccountRef><QuantityOnHand>0000000.00000</QuantityOnHand><TotalValue>0.00</TotalValue>");
  // Setting the reorder point to 0 counts as setting it: the element now appears, with a zero
  // figure, right before the quantity on hand. Whether it is written hangs on the call and not on
  // the value.
  part->SetReOrderPoint(0);
  EXPECT_NE(Form(*part, 0).find("<ReorderPoint>0000000.00000</ReorderPoint><QuantityOnHand>"), std::string::npos);

  // Read back: the figures invariantly, the reorder point not sent
  // again until it is set, the stock figures never in a modify.
  auto read = Read<ItemInventory>(
      "<ItemInventoryRet><ListID>I9</ListID><EditSequence>7</EditSequence><Name>Atlas</Name><FullName>Books:Atlas"
      "</FullName><ReorderPoint>4</ReorderPoint><QuantityOnHand>12.5</QuantityOnHand><AverageCost>2.5</AverageCost>"
      "<TotalValue>150.25</TotalValue><InventoryDate>2026-03-01</InventoryDate><QuantityOnSalesOrder>3"
      "</QuantityOnSalesOrder><IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef></ItemInventoryRet>");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_FLOAT_EQ(read->ReOrderPoint(), 4);
  EXPECT_DOUBLE_EQ(read->QuantityOnHand(), 12.5);
  EXPECT_FLOAT_EQ(read->AverageCost(), 2.5);
  // Currency holds ten-thousandths in `scaled`, so 150.25 is 1502500.
  EXPECT_EQ(read->TotalValue().scaled, 1502500);
  EXPECT_DOUBLE_EQ(read->QuantityOnSalesOrder(), 3);
  // The setter turns the Clean part Dirty. The modify then carries the new price of 21 along with
  // empty descriptions and a zero cost, as the reply gave none; the reorder point of 4 stays out,
  // as it was read and not set.
  read->SetSalesPrice(21);
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);
  // The modify takes the income account from 13.0 only.
  EXPECT_EQ(Form(*read, 1),
            "<ListID>I9</ListID><EditSequence>7</EditSequence><Name>Atlas</Name><IsActive>true</IsActive>"
            "<SalesDesc></SalesDesc><SalesPrice>0000021.00000</SalesPrice><PurchaseDesc></PurchaseDesc>"
            "<PurchaseCost>0000000.00000</PurchaseCost>");
  // The session's version is held as the version times 10000, so 130000 stands for 13.0 and 11000
  // for 1.1.
  State().session.versionNumber = 130000;
  // The same part, unchanged since the last form, now gains its income account. The version is
  // looked at when the form is built, not when the part is read.
  EXPECT_NE(Form(*read, 1).find("<SalesPrice>0000021.00000</SalesPrice><IncomeAccountRef><FullName>Sales</FullName>"
                                "</IncomeAccountRef><PurchaseDesc>"),
            std::string::npos);
  State().session.versionNumber = 60000;
  read->SetReOrderPoint(6);
  EXPECT_NE(Form(*read, 1).find("<ReorderPoint>0000006.00000</ReorderPoint>"), std::string::npos);
  // The add form of a read part carries its date; the answer form its reorder point always.
  EXPECT_NE(Form(*read, 0).find("<TotalValue>150.25</TotalValue><InventoryDate>2026-03-01</InventoryDate>"),
            std::string::npos);
  EXPECT_NE(Form(*read, 2).find("<FullName>Books:Atlas</FullName>"), std::string::npos);
  EXPECT_NE(Form(*read, 2).find("<ReorderPoint>0000006.00000</ReorderPoint><QuantityOnHand>0000012.50000"),
            std::string::npos);

  // At 1.0 both the modify and the sales order quantity are refused with the same number. The
  // quantity was answered without trouble earlier, so the getter looks at the session's version at
  // the moment of the call.
  State().session.versionNumber = 10000;
  EXPECT_EQ(ErrorOf([&] { Form(*read, 1); }), 0x800403EDu);
  EXPECT_EQ(ErrorOf([&] { read->QuantityOnSalesOrder(); }), 0x800403EDu);
}

// A reply child whose text its conversion refuses raises to the reader, the fields before it
// kept; an empty figure reads as 0, but the average cost and the inventory date take a plain
// conversion, which refuses an empty text and a percentage.
TEST_F(StockItemsTest, AnInventoryPartsReplyRaisesOnATextItsConversionRefuses) {
  const struct {
    const char* child;
    bool raises;
  } cases[] = {
      {"<AverageCost>many</AverageCost>", true},
      {"<InventoryDate>soon</InventoryDate>", true},
      {"<AverageCost></AverageCost>", true},
      {"<AverageCost>10%</AverageCost>", true},
      {"<InventoryDate></InventoryDate>", true},
      {"<Sublevel>deep</Sublevel>", true},
      {"<IsActive>maybe</IsActive>", true},
      {"<QuantityOnHand></QuantityOnHand>", false},
      {"<TotalValue></TotalValue>", false},
  };
  for (const auto& c : cases) {
    // A new part for each row, because a failed read keeps the fields set before it and these
    // would carry over into the next row.
    auto part = com::MakeObject<ItemInventory>();
    // The child under test sits between the name and the sales description. The name shows that
    // what came before is kept; the description shows whether the read went on, so it is empty
    // after a refusal and "Sold" after an accepted text.
    const std::string reply = std::string("<ItemInventoryRet><ListID>I9</ListID><Name>Atlas</Name>") + c.child +
                              "<SalesDesc>Sold</SalesDesc></ItemInventoryRet>";
    xml::Document doc;
    doc.LoadXml(reply);
    EXPECT_EQ(ErrorOf([&] { part->FromDom(*doc.documentElement()); }) != 0, c.raises) << c.child;
    EXPECT_EQ(part->Name(), "Atlas") << c.child;
    EXPECT_EQ(part->SalesDescription(), c.raises ? "" : "Sold") << c.child;
  }
}

TEST_F(StockItemsTest, NonUSEditionsWriteTheirTaxCodesAndUSOnesRefuseThem) {
  auto part = items()->AddInventory("Globe", "Sales", "Costs", "Stock");
  EXPECT_EQ(ErrorOf([&] { part->SetTaxCodeForSale("G"); }), 0x80040408u);
  State().session.isUSProduct = false;
  auto abroad = com::MakeObject<ItemInventory>();
  abroad->SetName("Globe");
  abroad->SetSalesTaxCode("Tax");
  abroad->SetTaxCodeForSale("G");
  abroad->SetTaxCodeForPurchase("E");
  const std::string add = Form(*abroad, 0);
  // The setters ran with the sale's code first, yet the purchase's code is written first: the form
  // has its own fixed order, with both codes before the sales description.
  EXPECT_NE(add.find("<TaxCodeForPurchaseRef><FullName>E</FullName></TaxCodeForPurchaseRef><TaxCodeForSaleRef>"
                     "<FullName>G</FullName></TaxCodeForSaleRef><SalesDesc>"),
            std::string::npos);
  // The sales tax code is held but left out of the add for this edition; the answer form still
  // writes it.
  EXPECT_EQ(add.find("SalesTaxCodeRef"), std::string::npos);
  EXPECT_NE(Form(*abroad, 2).find("<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"), std::string::npos);
}

TEST_F(StockItemsTest, TheStockKindsCheckTheirAccountsParentAndName) {
  // `make` is a function and not a ready item, so each item is built inside the loop, after its
  // replies are in place. `errors` is the full joined text of ErrorTexts, and an empty one means
  // that the item must pass.
  struct Case {
    const char* what;
    std::function<com::ComPtr<InventoryItem>()> make;
    const char* errors;
  };
  const Case cases[] = {
      {"a part with its accounts", [&] { return items()->AddInventory("A", "Sales", "Costs", "Stock"); }, ""},
      {"a part without accounts", [&] { return items()->AddInventory("B"); },
       "COGSAccount: Invalid account specified; Income: Invalid account specified; AssetAccount: Invalid account "
       "specified"},
      {"a 32-character name", [&] { return items()->AddInventory(std::string(32, 'n'), "Sales", "Costs", "Stock"); },
       "Name: Name cannot exceed 31 characters"},
      // The limit counts characters, not the bytes an accented one takes.
      {"a 31-character accented name",
       [&] { return items()->AddInventory(Repeated("\xC3\xA9", 31), "Sales", "Costs", "Stock"); },
       ""},
      {"a 32-character accented name",
       [&] { return items()->AddInventory(Repeated("\xC3\xA9", 32), "Sales", "Costs", "Stock"); },
       "Name: Name cannot exceed 31 characters"},
      {"an empty name", [&] { return items()->AddInventory("", "Sales", "Costs", "Stock"); }, "Name: Name cannot be null"},
      {"a part under a non-inventory item", [&] { return items()->AddInventory("C", "Sales", "Costs", "Stock", "Paper"); },
       "Parent: Parent item type must be the same as the child's"},
      {"a part under an unknown item", [&] { return items()->AddInventory("D", "Sales", "Costs", "Stock", "Nowhere"); },
       "Parent: Invalid parent specified"},
      {"an assembly under an inventory part", [&] { return items()->AddAssembly("E", "Sales", "Costs", "Stock", "Books"); },
       "Parent: Parent item type must be the same as the child's"},
      {"an assembly under an assembly", [&] { return items()->AddAssembly("F", "Sales", "Costs", "Stock", "Kits"); }, ""},
      {"an unknown parent and vendor: the parent before the vendor",
       [&] { return items()->AddInventory("G", "Sales", "Costs", "Stock", "Nowhere", 0, "", 0, "", 0, "", "Nobody"); },
       "Parent: Invalid parent specified; Vendor: Invalid vendor specified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Two empty answers stand ready for names that the loaded items do not include, such as
    // Nowhere. Assigning the list afresh also drops any answer the last case left unused.
    processor->replies = {Rs("ItemQueryRs", ""), Rs("ItemQueryRs", "")};
    auto item = c.make();
    EXPECT_EQ(item->Validate(), std::string(c.errors).empty());
    EXPECT_EQ(ErrorTexts(*item), c.errors);
  }
}

TEST_F(StockItemsTest, AnAssemblysGuardsAndComponents) {
  auto kit = items()->AddAssembly("Starter", "Sales", "Costs", "Stock", "", 0, "", 0, "", 2.5f);
  EXPECT_EQ(kit->BuildPoint().scaled, 25000);
  EXPECT_EQ(Form(*kit, 0).find("ItemInventoryAssemblyLine"), std::string::npos);
  // The form had no line element while the list of components was empty. Each of the three added
  // now gives one, even where incomplete: a quantity of 0 leaves out `Quantity` and an empty name
  // leaves out the item reference. The lines follow the order of adding.
  kit->Components()->Add(2, "Books");
  kit->Components()->Add(0, "Books");
  kit->Components()->Add(3, "");
  EXPECT_NE(Form(*kit, 0).find("<BuildPoint>0000002.50000</BuildPoint><QuantityOnHand>0000000.00000</QuantityOnHand>"
                               "<TotalValue>0.00</TotalValue><ItemInventoryAssemblyLine><ItemInventoryRef><FullName>"
                               "Books</FullName></ItemInventoryRef><Quantity>0000002.00000</Quantity>"
                               "</ItemInventoryAssemblyLine><ItemInventoryAssemblyLine><ItemInventoryRef><FullName>"
                               "Books</FullName></ItemInventoryRef></ItemInventoryAssemblyLine>"
                               "<ItemInventoryAssemblyLine><Quantity>0000003.00000</Quantity>"
                               "</ItemInventoryAssemblyLine>"),
            std::string::npos);

  // A reply replaces the components held (a committed assembly does not hold them twice).
  const std::string reply =
      "<ItemInventoryAssemblyRet><ListID>K2</ListID><EditSequence>3</EditSequence><Name>Starter</Name><BuildPoint>2.5"
      "</BuildPoint><ReorderPoint>9</ReorderPoint><ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Books"
      "</FullName></ItemInventoryRef><Quantity>2</Quantity></ItemInventoryAssemblyLine><ItemInventoryAssemblyLine>"
      "<ItemInventoryRef><FullName>Globes</FullName></ItemInventoryRef><Quantity>1</Quantity>"
      "</ItemInventoryAssemblyLine></ItemInventoryAssemblyRet>";
  xml::Document doc;
  doc.LoadXml(reply);
  kit->FromDom(*doc.documentElement());
  EXPECT_EQ(kit->Components()->Count(), 2);
  EXPECT_EQ(kit->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(kit->CommitState(), qoObjectStateClean);
  // Lines read from the reply are New, as every member line is, and take a new quantity;
  // a changed or dropped component leaves the assembly Clean, yet one to send.
  auto books = kit->Components()->Item(com::Variant(1));
  EXPECT_EQ(books->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(ErrorOf([&] { books->SetQuantity(4); }), 0u);
  EXPECT_FLOAT_EQ(books->Quantity(), 4);
  EXPECT_EQ(kit->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(kit->CommitState(), qoObjectStateDirty);
  // Setting the quantity back to the 2 that was read makes the assembly Clean to the commit again.
  // CommitState therefore compares the components with those from the reply and does not just
  // remember that something was touched.
  books->SetQuantity(2);
  EXPECT_EQ(kit->CommitState(), qoObjectStateClean);
  kit->Components()->Remove(com::Variant(2));
  EXPECT_EQ(kit->CommitState(), qoObjectStateDirty);
  kit->FromDom(*doc.documentElement());
  // The kit was just read again, with a build point and two components, so their absence from the
  // answer form comes from the form itself and not from empty fields.
  const std::string ret = Form(*kit, 2);
  EXPECT_EQ(ret.find("BuildPoint"), std::string::npos);
  EXPECT_EQ(ret.find("AssemblyLine"), std::string::npos);

  // The guards by version: common setters from 2.0, the income account from 4.0. A new
  // component or build point leaves a saved assembly Clean, yet makes it one to send.
  struct Case {
    // `raised` is the number the change must raise, 0 for none. The two states are checked apart
    // since a new build point or component shows in the second alone.
    const char* what;
    std::int64_t version;
    std::function<void(ItemAssembly&)> change;
    std::uint32_t raised;
    std::int32_t shown, sent;  // ObjectState and CommitState afterwards
  };
  constexpr auto kClean = qoObjectStateClean, kDirty = qoObjectStateDirty;
  // The account rows come in pairs, below and above the version that admits the setter; a refused
  // one leaves both states as they were. The build point raises nothing at 1.1 either, but there
  // the assembly is also not one to send. The value 40000 is 4.0, unlike the 2.5 read, so that
  // Clean answer does not come from an unchanged figure.
  const Case cases[] = {
      {"the COGS account at 1.1", 11000, [](ItemAssembly& a) { a.SetCOGSAccount("Costs"); }, 0x800403EDu, kClean, kClean},
      {"the COGS account at 3.0", 30000, [](ItemAssembly& a) { a.SetCOGSAccount("Costs"); }, 0, kDirty, kDirty},
      {"the income account at 3.0", 30000, [](ItemAssembly& a) { a.SetIncomeAccount("Sales"); }, 0x800403EAu, kClean, kClean},
      {"the income account at 4.0", 40000, [](ItemAssembly& a) { a.SetIncomeAccount("Sales"); }, 0, kDirty, kDirty},
      {"the build point at 3.0", 30000, [](ItemAssembly& a) { a.SetBuildPoint(com::Currency{40000}); }, 0, kClean, kDirty},
      {"the build point at 1.1", 11000, [](ItemAssembly& a) { a.SetBuildPoint(com::Currency{40000}); }, 0, kClean, kClean},
      {"a component at 3.0", 30000, [](ItemAssembly& a) { a.Components()->Add(1, "Books"); }, 0, kClean, kDirty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    State().session.versionNumber = c.version;
    auto read = Read<ItemAssembly>(reply);
    const std::uint32_t raised = ErrorOf([&] { c.change(*read); });
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(read->ObjectState(), c.shown);
    EXPECT_EQ(read->CommitState(), c.sent);
  }
  // The modify carries the build point and the components, and the income account from 13.0.
  State().session.versionNumber = 30000;
  auto read = Read<ItemAssembly>(reply);
  read->SetBuildPoint(com::Currency{40000});
  const std::string mod = Form(*read, 1);
  EXPECT_EQ(mod.find("IncomeAccountRef"), std::string::npos);
  EXPECT_EQ(mod.find("QuantityOnHand"), std::string::npos);
  EXPECT_NE(mod.find("<BuildPoint>0000004.00000</BuildPoint><ItemInventoryAssemblyLine>"), std::string::npos);
  // At 6.0 the setter takes the income account, as it does from 4.0, but the modify still leaves
  // it out. The value is held, and the same object writes it once the session is at 13.0.
  State().session.versionNumber = 60000;
  read->SetIncomeAccount("Sales");
  EXPECT_EQ(Form(*read, 1).find("IncomeAccountRef"), std::string::npos);
  State().session.versionNumber = 130000;
  EXPECT_NE(Form(*read, 1).find("</SalesPrice><IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef>"
                                "<PurchaseDesc>"),
            std::string::npos);
}

TEST_F(StockItemsTest, AFixedAssetsFormsByVersion) {
  // Fields not set in the struct keep their defaults, and the form shows them: the asset is
  // acquired as old, the sales expense is 0 and the sales description is written empty.
  Items::FixedAssetFields f;
  f.AssetAccount = "Stock";
  f.PurchaseDesc = "Van";
  f.PurchaseDate = com::Date{46000};  // 2025-12-09
  f.PurchaseCost = 12.5f;
  f.YearEndBookValue = com::Currency{125000};
  f.SalesDate = com::Date{46010};
  f.SalesPrice = 3;
  auto van = items()->AddFixedAsset("Van", f);
  EXPECT_EQ(van->ObjectState(), qoObjectStateNew);
  EXPECT_TRUE(van->Validate());
  EXPECT_EQ(Form(*van, 0),
            "<Name>Van</Name><IsActive>1</IsActive><AcquiredAs>Old</AcquiredAs><PurchaseDesc>Van</PurchaseDesc>"
            "<PurchaseDate>2025-12-09</PurchaseDate><PurchaseCost>0000012.50000</PurchaseCost><AssetAccountRef>"
            "<FullName>Stock</FullName></AssetAccountRef><FixedAssetSalesInfo><SalesDesc></SalesDesc>"
            "<SalesDate>2025-12-19</SalesDate>"
            "<SalesPrice>0000003.00000</SalesPrice><SalesExpense>0000000.00000</SalesExpense></FixedAssetSalesInfo>"
            "<CostBasis>0.00</CostBasis><YearEndAccumulatedDepreciation>0.00</YearEndAccumulatedDepreciation>"
            "<YearEndBookValue>12.50</YearEndBookValue>");
  // At 2.0 the add of the same asset ends with the asset account. The purchase date, the sale and
  // the three book figures are held but not written.
  State().session.versionNumber = 20000;
  EXPECT_EQ(Form(*van, 0),
            "<Name>Van</Name><IsActive>1</IsActive><AcquiredAs>Old</AcquiredAs><PurchaseDesc>Van</PurchaseDesc>"
            "<PurchaseCost>0000012.50000</PurchaseCost><AssetAccountRef><FullName>Stock</FullName></AssetAccountRef>");
  EXPECT_EQ(Form(*van, 2), "");

  // A modify clears emptied texts but never the sale.
  State().session.versionNumber = 30000;
  // The reply's `FullName` is passed over: the asset answers its own name, Van. The lower-case
  // "new" does not count as acquired new, so the modify below writes Old. An empty accumulated
  // depreciation reads as 0.
  auto read = Read<ItemFixedAsset>(
      "<ItemFixedAssetRet><ListID>F1</ListID><EditSequence>2</EditSequence><Name>Van</Name><FullName>Other</FullName>"
      "<AcquiredAs>new</AcquiredAs><PurchaseDesc>Van</PurchaseDesc><PurchaseDate>2025-12-09</PurchaseDate>"
      "<Location>Yard</Location><YearEndAccumulatedDepreciation></YearEndAccumulatedDepreciation><FixedAssetSalesInfo><SalesPrice>3"
      "</SalesPrice></FixedAssetSalesInfo></ItemFixedAssetRet>");
  EXPECT_EQ(read->FullName(), "Van");
  EXPECT_FALSE(read->AcquiredAsNew());
  EXPECT_EQ(read->YearEndAccumulatedDepreciation().scaled, 0);
  EXPECT_FLOAT_EQ(read->SalesPrice(), 3);
  // The book value alone takes the plain conversion: an empty text or a percentage ends the
  // read there, keeping what came before, and the asset stays New.
  for (const char* book : {"", "12%"}) {
    auto asset = com::MakeObject<ItemFixedAsset>();
    xml::Document doc;
    doc.LoadXml(std::string("<ItemFixedAssetRet><Name>Van</Name><YearEndBookValue>") + book +
                "</YearEndBookValue><Location>Yard</Location></ItemFixedAssetRet>");
    EXPECT_EQ(ErrorOf([&] { asset->FromDom(*doc.documentElement()); }), 13u) << book;
    EXPECT_EQ(asset->Name(), "Van") << book;
    EXPECT_EQ(asset->Location(), "") << book;
    EXPECT_EQ(asset->ObjectState(), qoObjectStateNew) << book;
  }
  // The location read as Yard is emptied, and the modify sends an empty `Location` to clear it.
  // The sale price of 3 came with the reply but without a date, and no sale is written until
  // SetSalesDate further down.
  read->SetLocation("");
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(Form(*read, 1),
            "<ListID>F1</ListID><EditSequence>2</EditSequence><Name>Van</Name><IsActive>1</IsActive><AcquiredAs>Old"
            "</AcquiredAs><PurchaseDesc>Van</PurchaseDesc><PurchaseDate>2025-12-09</PurchaseDate><PurchaseCost>"
            "0000000.00000</PurchaseCost><VendorOrPayeeName></VendorOrPayeeName><AssetDesc></AssetDesc><Location>"
            "</Location><PONumber></PONumber><SerialNumber></SerialNumber><Notes></Notes><AssetNumber></AssetNumber>"
            "<CostBasis>0.00</CostBasis><YearEndAccumulatedDepreciation>0.00"
            "</YearEndAccumulatedDepreciation><YearEndBookValue>0.00</YearEndBookValue>");
  // A sale with a date and no description: the modify's own aggregate, the empty description left out.
  read->SetSalesDate(com::Date{46010});
  const std::string modified = Form(*read, 1);
  EXPECT_NE(modified.find("<FixedAssetSalesInfoMod><SalesDate>2025-12-19</SalesDate><SalesPrice>0000003.00000"
                          "</SalesPrice><SalesExpense>0000000.00000</SalesExpense></FixedAssetSalesInfoMod>"),
            std::string::npos)
      << modified;
}

TEST_F(StockItemsTest, AFixedAssetsChecksAndGuards) {
  // A `date` of 0 stands for no purchase date, which the "nothing" row counts on for its error.
  struct Case {
    const char* what;
    std::string name, account, desc;
    double date;
    const char* errors;
  };
  const Case cases[] = {
      {"complete", std::string(31, 'v'), "Stock", "Van", 46000, ""},
      {"nothing", "", "", "", 0,
       "Name: Name cannot be null; AssetAccount: Invalid account specified; PurchaseDate: Fixed Assets require a "
       "purchase date; PurchaseDesc: Fixed Assets require a purchase description"},
      {"an unknown account", "Van", "Nowhere", "Van", 46000, "AssetAccount: Invalid account specified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    processor->replies = {Rs("AccountQueryRs", "")};
    auto asset = com::MakeObject<ItemFixedAsset>();
    asset->SetName(c.name);
    asset->SetAssetAccount(c.account);
    asset->SetPurchaseDesc(c.desc);
    asset->SetPurchaseDate(com::Date{c.date});
    EXPECT_EQ(asset->Validate(), std::string(c.errors).empty());
    EXPECT_EQ(ErrorTexts(*asset), c.errors);
  }
  // Below qbXML 2.0 the flag and the account refuse on a saved asset; the other fields change it.
  State().session.versionNumber = 11000;
  auto read = Read<ItemFixedAsset>("<ItemFixedAssetRet><ListID>F1</ListID><Name>Van</Name></ItemFixedAssetRet>");
  EXPECT_TRUE(read->Validate());  // as read, whatever it lacks
  EXPECT_EQ(ErrorOf([&] { read->SetIsActive(false); }), 0x800403EDu);
  EXPECT_EQ(ErrorOf([&] { read->SetAssetAccount("Stock"); }), 0x800403EDu);
  // A refused setter must not mark the asset as changed, since a Dirty asset is checked in full
  // and this one would then fail.
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  read->SetNotes("Dented");
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);
  EXPECT_FALSE(read->Validate());  // a changed asset is checked again: it has no purchase date
}

// By automation the stock figures answer in single precision; a fixed asset answers that it
// supports children yet stands in no tree.
TEST_F(StockItemsTest, TheStockFiguresAnswerAsSinglesAndAFixedAssetStandsAlone) {
  auto read = Read<ItemInventory>(
      "<ItemInventoryRet><ListID>I9</ListID><Name>Atlas</Name><QuantityOnHand>12.5</QuantityOnHand>"
      "<QuantityOnSalesOrder>3</QuantityOnSalesOrder><AverageCost>1.25</AverageCost></ItemInventoryRet>");
  const com::Variant late(static_cast<com::IDispatch*>(read.get()));
  // These three figures can be held exactly in single precision, so the comparison as doubles
  // below does not fail on rounding; a figure such as 0.1 would.
  const std::pair<const char*, double> figures[] = {
      {"QuantityOnHand", 12.5}, {"QuantityOnSalesOrder", 3}, {"AverageCost", 1.25}};
  for (const auto& [member, value] : figures) {
    const com::Variant answer = com::Get(late, member);
    EXPECT_EQ(answer.vt(), com::VT_R4) << member;
    EXPECT_DOUBLE_EQ(answer.ToDouble(), value) << member;
  }

  // The reply names a parent, a sublevel of 1 and the full name Fleet:Van. None of them is taken
  // over, as the checks below show.
  auto asset = Read<ItemFixedAsset>(
      "<ItemFixedAssetRet><ListID>F1</ListID><Name>Van</Name><FullName>Fleet:Van</FullName><Sublevel>1</Sublevel>"
      "<ParentRef><FullName>Fleet</FullName></ParentRef></ItemFixedAssetRet>");
  EXPECT_TRUE(asset->SupportsChildren());
  EXPECT_EQ(asset->Parent(), "");
  EXPECT_EQ(asset->Sublevel(), 0);
  EXPECT_EQ(asset->FullName(), "Van");
  EXPECT_FALSE(asset->Children());
  EXPECT_TRUE(com::Get(com::Variant(static_cast<com::IDispatch*>(asset.get())), "Children").IsNothing());

  // Nothing to list under: a sub-item naming the asset as its parent, and renaming the asset,
  // leave it without children.
  Items::FixedAssetFields f;
  f.AssetAccount = "Stock";
  auto van = items()->AddFixedAsset("Van", f);
  // The service does take the asset's name into its own key, so the parent link is kept on the
  // child's side while the asset lists nothing.
  auto fitting = items()->AddServiceWithSalesOrPurchase("Fitting", "Van");
  EXPECT_EQ(fitting->CollectionKey(), "Van:Fitting");
  EXPECT_TRUE(items()->Rename(*van, "Truck"));
  EXPECT_EQ(van->FullName(), "Truck");
  EXPECT_FALSE(van->Children());
}

}  // namespace
}  // namespace tandrel
