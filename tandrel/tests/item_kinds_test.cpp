// The subtotal, discount, payment and sales-tax items: their forms, guards and checks, the
// tax arithmetic, and the totals of transaction lines that carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "canned_company.h"
#include "item_forms.h"
#include "member_names.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/base/txnItemLine.h"
#include "com/late.h"
#include "tandrel/items/ItemAssembly.h"
#include "tandrel/items/ItemBlocks.h"
#include "tandrel/items/ItemDiscount.h"
#include "tandrel/items/ItemFixedAsset.h"
#include "tandrel/items/ItemInventory.h"
#include "tandrel/items/ItemNonInventory.h"
#include "tandrel/items/ItemOtherCharge.h"
#include "tandrel/items/ItemService.h"
#include "tandrel/items/ItemGroup.h"
#include "tandrel/items/ItemPayment.h"
#include "tandrel/items/ItemSalesTax.h"
#include "tandrel/items/ItemSalesTaxGroup.h"
#include "tandrel/items/ItemSubtotal.h"
#include "tandrel/items/Items.h"
#include "tandrel/items/itemGroupLine.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

using testing::Reply;
// Answers the number a call raised, unsigned, so that it compares directly with codes such as
// 0x800403EA; the tables below use 0 for a call that raises nothing.
constexpr auto ErrorOf = testing::RaisedNumber;

using testing::Form;
using testing::Read;
using testing::Rs;

// The base supplies a company whose processor answers from the queue `replies` and records what it
// was sent in `sent`. A test that makes the library look something up must queue the replies in
// the order the lookups are made.
class ItemKindsTest : public testing::CannedCompanyTest {};

// Late binders that cache member numbers rely on each interface's order.
TEST(ItemInterfaces, ListTheirMembersInSlotOrder) {
  // The service, non-inventory and other-charge items share this one list. The names stand in slot
  // order, so putting a new member in the middle would shift the number of each one after it.
  const std::string blockKind =
      "TaxCodeForSale TaxCodeForPurchase CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType "
      "ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified EditSequence SalesTaxCode "
      "Parent Children FullName Sublevel HasSalesAndPurchase SalesOrPurchase SalesAndPurchase Validate";
  // The part that inventory and assembly items have in common. They part after PurchaseCost:
  // inventory puts ReOrderPoint before the quantities, while an assembly puts BuildPoint and
  // Components after them. The closing space keeps the joined names apart.
  const std::string stock =
      "TaxCodeForSale TaxCodeForPurchase CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType "
      "ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified EditSequence Parent Children "
      "FullName Sublevel SalesTaxCode IncomeAccount COGSAccount AssetAccount Vendor SalesDescription SalesPrice "
      "PurchaseDescription PurchaseCost ";
  // Held as plain objects, since the order is read from the dispatch table and needs nothing of
  // the item classes. The sales blocks, group lines and collections are listed beside the items
  // for the same check.
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<ItemService>(), blockKind},
      {com::MakeObject<ItemNonInventory>(), blockKind},
      {com::MakeObject<ItemOtherCharge>(), blockKind},
      {com::MakeObject<ItemInventory>(),
       stock + "ReOrderPoint QuantityOnHand QuantityOnSalesOrder AverageCost QuantityOnOrder Validate"},
      {com::MakeObject<ItemAssembly>(),
       stock + "QuantityOnHand QuantityOnSalesOrder AverageCost QuantityOnOrder BuildPoint Components Validate"},
      {com::MakeObject<ItemFixedAsset>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey Errors "
       "UserData IsActive TimeCreated TimeModified EditSequence Parent Children FullName Sublevel AssetAccount "
       "AcquiredAsNew PurchaseDesc PurchaseDate PurchaseCost VendorOrPayeeName SalesDesc SalesDate SalesPrice "
       "SalesExpense AssetDesc Location PONumber SerialNumber WarrantyExpDate Notes AssetNumber CostBasis "
       "YearEndAccumulatedDepreciation YearEndBookValue Validate"},
      {com::MakeObject<ItemGroup>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey Errors "
       "UserData FullName IsActive TimeCreated TimeModified EditSequence PrintItemsInGroup GroupLines "
       "Description Validate"},
      {com::MakeObject<ItemSubtotal>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey Errors "
       "UserData FullName IsActive TimeCreated TimeModified EditSequence Description Validate"},
      {com::MakeObject<ItemSalesTax>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey Errors "
       "UserData IsActive TimeCreated TimeModified EditSequence FullName Description TaxRate Vendor Validate"},
      {com::MakeObject<ItemSalesTaxGroup>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey Errors "
       "UserData FullName IsActive TimeCreated TimeModified EditSequence TaxRate GroupLines Description "
       "CalculateTax Validate"},
      {com::MakeObject<ItemDiscount>(),
       "TaxCode CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey "
       "Errors UserData IsActive TimeCreated TimeModified EditSequence Account SalesTaxCode Parent Children "
       "FullName Sublevel Description Amount AmountIsPercent Validate"},
      {com::MakeObject<ItemPayment>(),
       "CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey Errors "
       "UserData FullName IsActive TimeCreated TimeModified EditSequence DepositToAccount PaymentMethod "
       "Description Validate"},
      {com::MakeObject<itemSalesOrPurchase>(), "ObjectState Errors UserData Account Description Amount AmountIsPercent"},
      {com::MakeObject<itemSalesAndPurchase>(),
       "ObjectState Errors UserData IncomeAccount ExpenseAccount Vendor SalesDescription SalesPrice "
       "PurchaseDescription PurchaseCost Validate"},
      {com::MakeObject<itemGroupLine>(), "ObjectState Errors UserData Quantity ItemRef Item"},
      {com::MakeObject<itemGroupLines>(), "Add ItemExists Item Count NewEnum Validate Remove"},
      {com::MakeObject<Items>(),
       "CustomFieldNames IncludeDataExtensions ScriptCastObject CastObject Errors ItemExists Item Clear Count "
       "NewEnum Rename Remove AddExisting AddDiscount AddGroup AddInventory AddAssembly "
       "AddNonInventoryWithSalesOrPurchase AddNonInventoryWithSalesAndPurchase AddOtherChargeWithSalesOrPurchase "
       "AddOtherChargeWithSalesAndPurchase AddServiceWithSalesOrPurchase AddServiceWithSalesAndPurchase "
       "AddPayment AddSalesTax AddSalesTaxGroup AddSubTotal AddFixedAsset Delete GetAll GetActive GetByFullName "
       "GetByListID GetByListIDs GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
  };
  for (const auto& [object, order] : cases) testing::ExpectSlotOrder(object->Table(), order);
}

// Every kind answers the item interface by name, the tax kinds the tax interface too, each in
// the interface's own order.
TEST(ItemInterfaces, AnswerTheirMembersLateBound) {
  // These two lists are apart from a class's own table and keep another order: here
  // SalesDescription follows Errors directly, where the sales tax item's own list goes on with
  // UserData.
  testing::ExpectSlotOrder(qcItem::InterfaceMembers(),
                           "ListID Name ItemType CollectionKey Errors SalesDescription PurchaseDescription "
                           "SalesCostIsPercent PurchaseCostIsPercent SalesCost PurchaseCost SalesTaxCode "
                           "HasSalesAndPurchase ContainsExpenseAccount ObjectState Parent Children FullName "
                           "Sublevel SupportsChildren FromDom Validate");
  testing::ExpectSlotOrder(qcItem::TaxMembers<ItemSalesTax>(), "IsGroup CalculateTax ContainsTax TaxRate");

  auto tax = com::MakeObject<ItemSalesTax>();
  tax->SetName("State");
  tax->SetDescription("State tax");
  tax->SetTaxRate(com::Currency{72500});
  // From here the item is used through IDispatch by member name, as a script would use it, so the
  // names, argument conversion and result types are checked along with the values.
  com::ComPtr<com::IDispatch> late(tax.get());
  // 72500 is a rate of 7.25 and 1000000 an amount of 100.00, both in ten-thousandths, so the tax
  // is 7.25, or 72500 again.
  EXPECT_EQ(com::Call(late, "CalculateTax", com::Currency{1000000}).ToCurrency().scaled, 72500);
  // The name is matched with its case: "state" is not the item "State".
  EXPECT_FALSE(com::Call(late, "ContainsTax", std::string("state")).ToBool());
  EXPECT_TRUE(com::Call(late, "ContainsTax", std::string("State")).ToBool());
  EXPECT_FALSE(com::Get(late, "IsGroup").ToBool());
  // The item interface asks for sales values that a tax item has under other names: its
  // description answers as SalesDescription, and its rate as a SalesCost that is a percentage.
  EXPECT_EQ(com::Get(late, "SalesDescription").ToString(), "State tax");
  EXPECT_FLOAT_EQ(static_cast<float>(com::Get(late, "SalesCost").ToDouble()), 7.25f);
  EXPECT_TRUE(com::Get(late, "SalesCostIsPercent").ToBool());
  EXPECT_FALSE(com::Get(late, "SupportsChildren").ToBool());

  auto group = com::MakeObject<ItemSalesTaxGroup>();
  EXPECT_TRUE(com::Get(com::ComPtr<com::IDispatch>(group.get()), "IsGroup").ToBool());

  // The state is set as given, without the guards of a change.
  com::Put(late, "ObjectState", std::int32_t{qoObjectStateDirty});
  EXPECT_EQ(tax->ObjectState(), qoObjectStateDirty);

  // Reading a record answers the number 0 and leaves the item Clean.
  xml::Document doc;
  doc.LoadXml("<ItemSalesTaxRet><ListID>80-1</ListID><Name>County</Name></ItemSalesTaxRet>");
  com::Variant node(com::ComPtr<com::IDispatch>(doc.documentElement().get()));
  // The node goes in by reference, as a late-bound caller passes a variable. The item was renamed
  // and made Dirty above, so the checks below show the record replacing both the name and the
  // state.
  const com::Variant answer = com::Call(late, "FromDom", com::Ref(node));
  EXPECT_EQ(answer.vt(), com::VT_I4);
  EXPECT_EQ(answer.ToInt32(), 0);
  EXPECT_EQ(tax->Name(), "County");
  EXPECT_EQ(tax->ObjectState(), qoObjectStateClean);
}

// Reading a record late bound answers Empty for the inventory, assembly, fixed-asset and group
// kinds and the number 0 for every other kind; either way the item is Clean afterwards.
TEST_F(ItemKindsTest, ReadingARecordAnswersEmptyForTheStockKindsAndAGroup) {
  struct Case {
    const char* ret;
    com::ComPtr<qcListObject> item;
    // The type of the answer alone is compared: Empty where the member gives no value, a 32-bit
    // integer where it gives a number.
    com::VARTYPE answer;
  };
  const std::vector<Case> cases = {
      {"<ItemInventoryRet><ListID>I1</ListID><Name>Widget</Name></ItemInventoryRet>", com::MakeObject<ItemInventory>(),
       com::VT_EMPTY},
      {"<ItemInventoryAssemblyRet><ListID>K2</ListID><Name>Kit</Name></ItemInventoryAssemblyRet>",
       com::MakeObject<ItemAssembly>(), com::VT_EMPTY},
      {"<ItemFixedAssetRet><ListID>F1</ListID><Name>Van</Name></ItemFixedAssetRet>", com::MakeObject<ItemFixedAsset>(),
       com::VT_EMPTY},
      {"<ItemGroupRet><ListID>K1</ListID><Name>Pack</Name></ItemGroupRet>", com::MakeObject<ItemGroup>(), com::VT_EMPTY},
      {"<ItemServiceRet><ListID>V1</ListID><Name>Hours</Name></ItemServiceRet>", com::MakeObject<ItemService>(),
       com::VT_I4},
      {"<ItemNonInventoryRet><ListID>N1</ListID><Name>Paper</Name></ItemNonInventoryRet>",
       com::MakeObject<ItemNonInventory>(), com::VT_I4},
      {"<ItemOtherChargeRet><ListID>O1</ListID><Name>Fee</Name></ItemOtherChargeRet>", com::MakeObject<ItemOtherCharge>(),
       com::VT_I4},
      {"<ItemSubtotalRet><ListID>S1</ListID><Name>Sum</Name></ItemSubtotalRet>", com::MakeObject<ItemSubtotal>(),
       com::VT_I4},
      {"<ItemDiscountRet><ListID>D1</ListID><Name>Off</Name></ItemDiscountRet>", com::MakeObject<ItemDiscount>(),
       com::VT_I4},
      {"<ItemPaymentRet><ListID>P1</ListID><Name>Paid</Name></ItemPaymentRet>", com::MakeObject<ItemPayment>(),
       com::VT_I4},
      {"<ItemSalesTaxGroupRet><ListID>G1</ListID><Name>Both</Name></ItemSalesTaxGroupRet>",
       com::MakeObject<ItemSalesTaxGroup>(), com::VT_I4},
  };
  for (const Case& c : cases) {
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXml(c.ret));
    com::Variant node(com::ComPtr<com::IDispatch>(doc.documentElement().get()));
    // The call goes by name through IDispatch because what is under test, the type of the returned
    // variant, is seen by a late-bound caller.
    const com::Variant answer = com::Call(com::ComPtr<com::IDispatch>(c.item.get()), "FromDom", com::Ref(node));
    EXPECT_EQ(answer.vt(), c.answer) << c.ret;
    EXPECT_EQ(c.item->ObjectState(), qoObjectStateClean) << c.ret;
  }
}

// The name is the default member of the inventory, group, subtotal, sales-tax, discount and
// payment kinds; an assembly's is an ordinary member.
TEST_F(ItemKindsTest, TheNameIsTheDefaultMemberOfTheKindsThatMakeItOne) {
  struct Case {
    const char* kind;
    com::ComPtr<qcListObject> item;
    bool nameIsDefault;
  };
  const std::vector<Case> cases = {
      {"inventory", com::MakeObject<ItemInventory>(), true},   {"group", com::MakeObject<ItemGroup>(), true},
      {"subtotal", com::MakeObject<ItemSubtotal>(), true},     {"sales tax", com::MakeObject<ItemSalesTax>(), true},
      {"tax group", com::MakeObject<ItemSalesTaxGroup>(), true}, {"discount", com::MakeObject<ItemDiscount>(), true},
      {"payment", com::MakeObject<ItemPayment>(), true},       {"assembly", com::MakeObject<ItemAssembly>(), false},
  };
  for (const Case& c : cases) {
    com::IDispatch* late = c.item.get();
    // DISPID_VALUE is the number automation uses when a caller names no member. Comparing the two
    // truths also checks the assembly, whose Name must have some other number.
    EXPECT_EQ(com::DispIdOf(late, "Name") == com::DISPID_VALUE, c.nameIsDefault) << c.kind;
  }
}

TEST_F(ItemKindsTest, ASalesTaxItemComputesItsTaxAndWritesItsRateInFull) {
  // All three are in ten-thousandths. In the first row 19.99 times 8.25 is 164.9175, whose
  // hundredth, 1.649175, is kept as 1.6492, or 16492.
  struct TaxCase {
    std::int64_t amount, rate, tax;
  };
  // The product is currency first: 0.2003 at 0.025 % is 0.0050075, kept as 0.0050, whose
  // hundredth 0.00005 goes to the even 0.0000.
  for (const TaxCase& c : {TaxCase{199900, 82500, 16492}, TaxCase{1000000, 82500, 82500}, TaxCase{555500, 0, 0},
                           TaxCase{1000000, 72500, 72500}, TaxCase{2003, 250, 0}}) {
    auto item = com::MakeObject<ItemSalesTax>();
    item->SetTaxRate(com::Currency{c.rate});
    EXPECT_EQ(item->CalculateTax(com::Currency{c.amount}).scaled, c.tax) << c.amount << " at " << c.rate;
  }
  // A product beyond the currency range overflows, though its hundredth would fit.
  {
    auto item = com::MakeObject<ItemSalesTax>();
    item->SetTaxRate(com::Currency{100000});
    // The amount is 10^14 and the rate 10, so the product is 10^15, or 10^19 ten-thousandths,
    // beyond the 9.2 × 10^18 that 64 signed bits hold. The order of the steps matters: dividing by
    // a hundred first would fit and hide the overflow.
    EXPECT_EQ(ErrorOf([&] { item->CalculateTax(com::Currency{1000000000000000000}); }), 6u);
  }
  struct RateCase {
    std::int64_t rate;
    const char* text;
  };
  // A rate is written with at least two decimals and as many more, up to four, as it needs: 70000
  // gives "7.00", 83750 gives "8.375" and 10001 gives "1.0001". Rounding to two would change the
  // rate sent.
  for (const RateCase& c : {RateCase{82500, "8.25"}, RateCase{83750, "8.375"}, RateCase{0, "0.00"},
                            RateCase{70000, "7.00"}, RateCase{10001, "1.0001"}})
    EXPECT_EQ(TaxRateToXml(com::Currency{c.rate}), c.text);

  auto item = com::MakeObject<ItemSalesTax>();
  item->SetName("State");
  item->SetDescription("State tax");
  item->SetTaxRate(com::Currency{83750});
  item->SetVendor("Revenue Office");
  // The order of the elements is part of what is compared. A vendor set by name has no ListID, so
  // the reference carries the full name.
  EXPECT_EQ(Form(*item, 0),
            "<Name>State</Name><IsActive>1</IsActive><ItemDesc>State tax</ItemDesc><TaxRate>8.375</TaxRate>"
            "<TaxVendorRef><FullName>Revenue Office</FullName></TaxVendorRef>");
  EXPECT_TRUE(item->ContainsTax("State"));
  EXPECT_FALSE(item->ContainsTax("state"));
  EXPECT_FLOAT_EQ(item->SalesCost(), 8.375f);
  EXPECT_TRUE(item->SalesCostIsPercent());

  // Changes to a read item need qbXML 3.0, and so does its modify.
  auto read = Read<ItemSalesTax>("<ItemSalesTaxRet><ListID>T1</ListID><EditSequence>4</EditSequence><Name>County"
                                 "</Name><FullName>Ignored:County</FullName><TaxRate>1.5</TaxRate></ItemSalesTaxRet>");
  // The record's FullName is passed over: the item answers its own name, without the "Ignored:"
  // path.
  EXPECT_EQ(read->FullName(), "County");
  // At 2.0 the setter and the modify writer refuse with different numbers, and the refused change
  // leaves the item Clean. If it went Dirty, a later commit would take it for a change to send.
  State().session.versionNumber = 20000;
  EXPECT_EQ(ErrorOf([&] { read->SetDescription("x"); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { Form(*read, 1); }), 0x800403EDu);
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  State().session.versionNumber = 30000;
  // At 3.0 the same kind of change goes through and marks the item. The modify then writes the new
  // rate as 2.00, together with an empty description and an active flag that the record did not
  // give.
  read->SetTaxRate(com::Currency{20000});
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(Form(*read, 1),
            "<ListID>T1</ListID><EditSequence>4</EditSequence><Name>County</Name><IsActive>true</IsActive><ItemDesc>"
            "</ItemDesc><TaxRate>2.00</TaxRate>");

  // Clearing the vendor's name leaves the vendor a reply named by its ListID.
  auto named = Read<ItemSalesTax>("<ItemSalesTaxRet><ListID>T2</ListID><Name>City</Name><TaxVendorRef><ListID>V1"
                                  "</ListID><FullName>Revenue Office</FullName></TaxVendorRef></ItemSalesTaxRet>");
  // Only the full name is cleared; the ListID from the record stays in the reference. The modify
  // therefore still names the vendor, by V1, although Vendor() answers nothing.
  named->SetVendor("");
  EXPECT_EQ(named->Vendor(), "");
  EXPECT_NE(Form(*named, 1).find("<TaxVendorRef><ListID>V1</ListID></TaxVendorRef>"), std::string::npos);
}

TEST_F(ItemKindsTest, AddOnlyKindsRefuseChangesOnceSaved) {
  auto discount = Read<ItemDiscount>("<ItemDiscountRet><ListID>D1</ListID><Name>Early</Name><DiscountRate>5"
                                     "</DiscountRate></ItemDiscountRet>");
  auto payment = Read<ItemPayment>("<ItemPaymentRet><ListID>P1</ListID><Name>Cash</Name></ItemPaymentRet>");
  // The references refuse; the description, amount and flag change here and leave it Clean.
  struct Case {
    const char* what;
    std::function<void()> change;
    // Zero stands for a change that is taken. The rows run in order on the same two objects, and
    // the checks after the loop read what they left behind.
    std::uint32_t raised;
  };
  const Case cases[] = {
      {"a discount's description", [&] { discount->SetDescription("x"); }, 0},
      {"a discount's amount", [&] { discount->SetAmount(com::Currency{100000}); }, 0},
      {"a discount's percent flag", [&] { discount->SetAmountIsPercent(true); }, 0},
      {"a discount's account", [&] { discount->SetAccount("Fees"); }, 0x800403EAu},
      {"a discount's sales tax code", [&] { discount->SetSalesTaxCode("Tax"); }, 0x800403EAu},
      {"a payment's description", [&] { payment->SetDescription("x"); }, 0},
      {"a payment's deposit account", [&] { payment->SetDepositToAccount("Checking"); }, 0x800403EAu},
      {"a payment's method", [&] { payment->SetPaymentMethod("Cash"); }, 0x800403EAu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.change), c.raised);
  }
  // Changes that were taken must not show in the state, since these kinds have no modify to send
  // them with. The values are there all the same: an amount of 10.00, the percent flag and the
  // description "x", while the refused account is still empty.
  EXPECT_EQ(discount->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(payment->ObjectState(), qoObjectStateClean);
  EXPECT_TRUE(discount->AmountIsPercent());
  EXPECT_EQ(discount->Amount().scaled, 100000);
  EXPECT_EQ(discount->Description(), "x");
  EXPECT_EQ(discount->Account(), "");
  EXPECT_EQ(payment->Description(), "x");
  // The modify writers refuse outright, with another number than the setters, even though values
  // on both items have changed.
  EXPECT_EQ(ErrorOf([&] { Form(*discount, 1); }), 0x800403EBu);
  EXPECT_EQ(ErrorOf([&] { Form(*payment, 1); }), 0x800403EBu);

  // A rate is read as currency, to four decimals, before it is kept in single precision.
  auto fine = Read<ItemDiscount>("<ItemDiscountRet><Name>Fine</Name><DiscountRate>1.23456</DiscountRate>"
                                 "</ItemDiscountRet>");
  // 1.23456 becomes 1.2346 as currency first. Reading it straight into single precision would keep
  // the fifth decimal and give another cost.
  EXPECT_FLOAT_EQ(fine->SalesCost(), 1.2346f);

  // The rate element a reply carries sets the percent flag; a reply with neither leaves it set.
  const struct {
    const char* rate;
    std::int64_t scaled;
    // The expected flag. The first row has no rate element, so its true is the value a new item
    // starts with, and the last row shows DiscountRate turning it off.
    bool percent;
  } rates[] = {{"", 0, true}, {"<DiscountRatePercent>10.0</DiscountRatePercent>", 100000, true},
               {"<DiscountRate>2.5</DiscountRate>", 25000, false}};
  for (const auto& r : rates) {
    // Read makes a new item for each row, so a flag set by one rate element cannot carry over to
    // the row that has none.
    auto read = Read<ItemDiscount>(std::string("<ItemDiscountRet><Name>Rate</Name>") + r.rate + "</ItemDiscountRet>");
    EXPECT_EQ(read->Amount().scaled, r.scaled) << r.rate;
    EXPECT_EQ(read->AmountIsPercent(), r.percent) << r.rate;
    EXPECT_EQ(read->SalesCostIsPercent(), r.percent) << r.rate;
  }

  // A rate that does not convert fails the read after its element set the flag: the name read
  // before it stays, the amount stays and the item is not Clean.
  xml::Document bad;
  bad.LoadXml("<ItemDiscountRet><Name>Bad</Name><DiscountRate>ten</DiscountRate><ItemDesc>d</ItemDesc>"
              "</ItemDiscountRet>");
  auto broken = com::MakeObject<ItemDiscount>();
  // The reader takes the elements in the record's order: Name is stored, DiscountRate clears the
  // flag and then fails on "ten", and ItemDesc is not reached. The checks below pin this half-read
  // item down; the state is still New because the read marks the item Clean only when it
  // completes. The number raised is left open.
  EXPECT_NE(ErrorOf([&] { broken->FromDom(*bad.documentElement()); }), 0u);
  EXPECT_EQ(broken->Name(), "Bad");
  EXPECT_FALSE(broken->AmountIsPercent());
  EXPECT_EQ(broken->Amount().scaled, 0);
  EXPECT_EQ(broken->Description(), "");
  EXPECT_EQ(broken->ObjectState(), qoObjectStateNew);
}

TEST_F(ItemKindsTest, TheFormsOfDiscountsSubtotalsAndPayments) {
  auto discount = com::MakeObject<ItemDiscount>();
  discount->SetName("Member");
  discount->SetAmount(com::Currency{123456700});
  // Single precision near 12345 has steps of about 0.001. The nearest value to 12345.67 is
  // 12345.669921875, which comes back as 12345.6699, or 123456699.
  EXPECT_EQ(discount->Amount().scaled, 123456699);  // kept in single precision
  discount->SetAmount(com::Currency{100000});
  discount->SetAmountIsPercent(false);
  discount->SetAccount("Discounts");
  discount->SetSalesTaxCode("Tax");
  // With the percent flag off the rate goes out as DiscountRate, in a fixed layout of seven digits
  // and five decimals. An empty description is still written in an add.
  EXPECT_EQ(Form(*discount, 0),
            "<Name>Member</Name><IsActive>1</IsActive><ItemDesc></ItemDesc><SalesTaxCodeRef><FullName>Tax</FullName>"
            "</SalesTaxCodeRef><DiscountRate>0000010.00000</DiscountRate><AccountRef><FullName>Discounts</FullName>"
            "</AccountRef>");
  // A zero amount is treated as not given and left out of the add, while the answer form writes it
  // as 0000000.00000.
  discount->SetAmount({});
  EXPECT_EQ(Form(*discount, 0).find("DiscountRate"), std::string::npos);
  EXPECT_NE(Form(*discount, 2).find("<DiscountRate>0000000.00000</DiscountRate>"), std::string::npos);

  auto subtotal = com::MakeObject<ItemSubtotal>();
  subtotal->SetName("Sub");
  EXPECT_EQ(Form(*subtotal, 0), "<Name>Sub</Name><IsActive>1</IsActive><ItemDesc></ItemDesc>");
  // A saved subtotal's new description leaves it Clean, yet makes it one to send.
  auto read = Read<ItemSubtotal>("<ItemSubtotalRet><ListID>S1</ListID><EditSequence>2</EditSequence><Name>Sub</Name>"
                                 "<ItemDesc>Old</ItemDesc></ItemSubtotalRet>");
  read->SetDescription("New");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  // CommitState is what tells a changed subtotal from an untouched one; going by ObjectState alone
  // would skip the new description. The modify below carries the identity and the description,
  // with no name, as the name has not changed.
  EXPECT_EQ(read->CommitState(), qoObjectStateDirty);
  EXPECT_EQ(Form(*read, 1), "<ListID>S1</ListID><EditSequence>2</EditSequence><ItemDesc>New</ItemDesc>");
  // An empty description is left out of a modify; a new name goes, between the identity and it.
  read->SetDescription("");
  // Setting the state directly to Dirty does not add content: with an empty description and an
  // unchanged name, the modify is the identity alone.
  read->SetObjectState(qoObjectStateDirty);
  EXPECT_EQ(Form(*read, 1), "<ListID>S1</ListID><EditSequence>2</EditSequence>");
  read->SetName("Total");
  read->SetDescription("New");
  EXPECT_EQ(Form(*read, 1), "<ListID>S1</ListID><EditSequence>2</EditSequence><Name>Total</Name><ItemDesc>New</ItemDesc>");
  // The answer belongs to the kind, not to what the object holds: a subtotal says yes and a group
  // no.
  EXPECT_TRUE(read->SupportsChildren());
  EXPECT_FALSE(com::MakeObject<ItemGroup>()->SupportsChildren());

  struct NameCase {
    std::string name;
    const char* text;  // null: valid
  };
  // The limit is inclusive: 31 characters pass and 32 fail. The empty name is the other way to
  // fail.
  for (const NameCase& c : {NameCase{"", "Name must be entered"}, NameCase{std::string(32, 'x'), "Name length cannot exceed 31"},
                            NameCase{std::string(31, 'x'), nullptr}}) {
    auto item = com::MakeObject<ItemSubtotal>();
    item->SetName(c.name);
    EXPECT_EQ(item->Validate(), c.text == nullptr);
    if (!c.text) continue;
    // Errors are numbered from 1. A subtotal's name errors carry the number 0 and the key "0", so
    // the text is what tells them apart.
    auto error = item->Errors()->Item(com::Variant(1));
    EXPECT_EQ(error->Number(), 0);
    EXPECT_EQ(error->Key(), "0");
    EXPECT_EQ(error->Description(), c.text);
  }

  auto payment = Read<ItemPayment>("<ItemPaymentRet><ListID>P1</ListID><Name>Cash</Name><DepositToAccountRef><ListID>A1"
                                   "</ListID><FullName>Checking</FullName></DepositToAccountRef><PaymentMethodRef>"
                                   "<ListID>M1</ListID><FullName>Cash</FullName></PaymentMethodRef><ParentRef><FullName>"
                                   "X</FullName></ParentRef></ItemPaymentRet>");
  // The record's ParentRef has no effect: the full name is the plain name, not "X:Cash".
  EXPECT_EQ(payment->FullName(), "Cash");
  // The add names the account by the ListID it was read with but the method by full name, though
  // the record gave a ListID for both. The active flag is a word here, where a new subtotal's add
  // writes a digit.
  EXPECT_EQ(Form(*payment, 0),
            "<Name>Cash</Name><IsActive>true</IsActive><ItemDesc></ItemDesc><DepositToAccountRef><ListID>A1</ListID>"
            "</DepositToAccountRef><PaymentMethodRef><FullName>Cash</FullName></PaymentMethodRef>");
  // The answer form names both by full name.
  EXPECT_EQ(Form(*payment, 2),
            "<ListID>P1</ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><Name>Cash</Name><IsActive>true</IsActive><ItemDesc></ItemDesc><DepositToAccountRef>"
            "<FullName>Checking</FullName></DepositToAccountRef><PaymentMethodRef><FullName>Cash</FullName>"
            "</PaymentMethodRef>");
}

// A group's answer form writes its flags as words where its add writes digits, a time never
// read as "None", and the caller's plain value; its modify is refused. Its name is checked
// alone, and once read it is taken as it is.
TEST_F(ItemKindsTest, TheFormsAndChecksOfAGroup) {
  auto pack = com::MakeObject<ItemGroup>();
  pack->SetName("Pack");
  pack->SetPrintItemsInGroup(true);
  EXPECT_EQ(Form(*pack, 0), "<Name>Pack</Name><IsActive>1</IsActive><ItemDesc></ItemDesc><IsPrintItemsInGroup>1"
                            "</IsPrintItemsInGroup>");
  // A number can be written as text, so it appears at the end of the answer form.
  pack->SetUserData(com::Variant(5));
  EXPECT_EQ(Form(*pack, 2),
            "<ListID></ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><Name>Pack</Name><IsActive>true</IsActive><ItemDesc></ItemDesc><IsPrintItemsInGroup>"
            "true</IsPrintItemsInGroup><UserData>5</UserData>");
  // The user data is now an object, the group itself, which has no text form. The element is left
  // out altogether rather than written empty or raised as an error.
  pack->SetUserData(com::Variant(static_cast<com::IDispatch*>(pack.get())));
  EXPECT_EQ(Form(*pack, 2).find("UserData"), std::string::npos);
  EXPECT_EQ(testing::RaisedText([&] { Form(*pack, 1); }), "800403EB Tandrel: ItemGroup: modify not supported");
  // Puts back an empty value, so that the group no longer refers to itself.
  pack->SetUserData(com::Variant());

  struct NameCase {
    std::string name;
    // The numbers expected in the error list, in order; an empty list means that the name is
    // valid. Unlike a subtotal's, a group's name errors have numbers of their own.
    std::vector<std::uint32_t> errors;
  };
  for (const NameCase& c : {NameCase{"", {0x800403F4u}}, NameCase{std::string(32, 'x'), {0x800403F5u}},
                            NameCase{std::string(31, 'x'), {}}}) {
    auto group = com::MakeObject<ItemGroup>();
    group->SetName(c.name);
    EXPECT_EQ(group->Validate(), c.errors.empty()) << c.name.size();
    std::vector<std::uint32_t> found;
    // Collects the entire list, from 1 up to the count, so an additional error fails the
    // comparison as surely as a missing one.
    for (std::int32_t i = 1; i <= group->Errors()->Count(); ++i)
      found.push_back(static_cast<std::uint32_t>(group->Errors()->Item(com::Variant(i))->Number()));
    EXPECT_EQ(found, c.errors) << c.name.size();
  }
  // The record has no Name at all, which would fail the check on a new group. It also has a parent
  // and a level, which a group does not take over: Parent stays empty and Sublevel 0.
  auto read = Read<ItemGroup>("<ItemGroupRet><ListID>K9</ListID><TimeCreated>2026-03-01T10:00:00</TimeCreated>"
                              "<IsActive>false</IsActive><ParentRef><FullName>Top</FullName></ParentRef><Sublevel>2"
                              "</Sublevel></ItemGroupRet>");
  EXPECT_TRUE(read->Validate());
  EXPECT_EQ(read->Errors()->Count(), 0);
  EXPECT_EQ(read->Parent(), "");
  EXPECT_EQ(read->Sublevel(), 0);
  // The answer form keeps the date of a time and drops the hours.
  EXPECT_NE(Form(*read, 2).find("<TimeCreated>2026-03-01</TimeCreated>"), std::string::npos);
  EXPECT_NE(Form(*read, 2).find("<IsActive>false</IsActive>"), std::string::npos);
  // A group once read refuses a new description with a raise, whereas a saved subtotal takes one.
  // The refused text must leave neither a value nor a Dirty state.
  EXPECT_EQ(ErrorOf([&] { read->SetDescription("A pack"); }), 0x800403EAu);
  EXPECT_EQ(read->Description(), "");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
}

// Through the list-element face every kind refuses a modify in the same words, the subtotal
// too, whose commit writes its modify through its own writer.
TEST_F(ItemKindsTest, TheListElementFaceRefusesAModifyInEveryKind) {
  // Held through the item interface, so one loop can reach the face that the kinds share. A kind's
  // own modify writer may word its refusal differently: ItemGroup's says "modify", with a small m.
  const std::vector<com::ComPtr<qcItem>> kinds = {com::MakeObject<ItemGroup>(), com::MakeObject<ItemSubtotal>(),
                                                  com::MakeObject<ItemDiscount>(), com::MakeObject<ItemSalesTax>(),
                                                  com::MakeObject<ItemSalesTaxGroup>()};
  for (const auto& item : kinds) {
    xmlBldr b;
    // The kind's name comes from its traits and the rest of the text is fixed, so a kind with its
    // own wording on this face fails here.
    EXPECT_EQ(testing::RaisedText([&] { item->ListObjectXMLModify(b); }),
              std::string("800403EB Tandrel: ") + item->Traits().kind + ": Modify not supported");
  }
}

// A payment item's account and method are looked up (an empty method is not), yet what the
// package lacks makes no error: the name alone decides.
TEST_F(ItemKindsTest, APaymentItemValidatesOnItsNameWhateverItsReferencesFind) {
  struct Case {
    const char* what;
    const char* name;
    const char* account;
    const char* method;
    bool valid;
    // Whether a payment method request is expected. In these rows it follows from the method being
    // non-empty, and does not depend on whether the item is valid.
    bool methodAsked;
  };
  // The last row has no name but still names an account, and its request is expected too: a failed
  // name check does not cut the lookup short.
  const Case cases[] = {
      {"an account the package lacks", "Cash", "Nowhere", "", true, false},
      {"no account and no method", "Cash", "", "", true, false},
      {"a method the package lacks", "Card", "Nowhere", "Visa", true, true},
      {"no name", "", "Nowhere", "", false, false},
  };
  // Searches the requests sent for one by its element name, so the test need not fix their count
  // or their other content.
  const auto asked = [&](const char* request) {
    return std::any_of(processor->sent.begin(), processor->sent.end(),
                       [&](const std::string& sent) { return sent.find(request) != std::string::npos; });
  };
  for (const auto& c : cases) {
    auto payment = com::MakeObject<ItemPayment>();
    payment->SetName(c.name);
    payment->SetDepositToAccount(c.account);
    payment->SetPaymentMethod(c.method);
    // The queue and the record are both renewed for each row. A reply left unused would answer the
    // wrong question in the next row, and an old request would make asked() answer true for a
    // lookup that was not made.
    processor->replies = {Rs("AccountQueryRs", ""), Rs("PaymentMethodQueryRs", "")};
    processor->sent.clear();
    EXPECT_EQ(payment->Validate(), c.valid) << c.what;
    EXPECT_EQ(payment->Errors()->Count(), c.valid ? 0 : 1) << c.what;
    if (*c.account) EXPECT_TRUE(asked("AccountQueryRq")) << c.what;
    EXPECT_EQ(asked("PaymentMethodQueryRq"), c.methodAsked) << c.what;
  }
}

// Prepares a company with one sales tax code and nine items, and an event sink with a handler that
// a test can tell to refuse. The lines a test makes get their items from that company and raise
// their events at that sink.
class LinesWithKindsTest : public testing::CannedCompanyTest {
 protected:
  // The base is set up first, because the processor, the master collections and the company come
  // from it.
  void SetUp() override {
    CannedCompanyTest::SetUp();
    // The replies are used in the order queued, which must match the two loads below. The values
    // serve the sums: Hours costs 100 and is taxable, Fee is 10 percent without a tax code, Ten
    // off takes 10 percent, and State at 8 with County at 2 makes Combined 10.
    processor->replies = {
        Rs("SalesTaxCodeQueryRs",
           "<SalesTaxCodeRet><ListID>S1</ListID><Name>Tax</Name><IsTaxable>true</IsTaxable></SalesTaxCodeRet>"),
        Rs("ItemQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><Name>Hours</Name><FullName>Hours</FullName><SalesTaxCodeRef><FullName>"
           "Tax</FullName></SalesTaxCodeRef><SalesOrPurchase><Price>100</Price></SalesOrPurchase></ItemServiceRet>"
           "<ItemServiceRet><ListID>I2</ListID><Name>Fee</Name><FullName>Fee</FullName><SalesOrPurchase><PricePercent>10"
           "</PricePercent></SalesOrPurchase></ItemServiceRet>"
           "<ItemDiscountRet><ListID>D1</ListID><Name>Ten off</Name><FullName>Ten off</FullName><ItemDesc>Ten percent"
           "</ItemDesc><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef><DiscountRatePercent>10"
           "</DiscountRatePercent></ItemDiscountRet>"
           "<ItemSalesTaxRet><ListID>T1</ListID><Name>State</Name><ItemDesc>State tax</ItemDesc><TaxRate>8</TaxRate>"
           "</ItemSalesTaxRet>"
           "<ItemSubtotalRet><ListID>U1</ListID><Name>Sub</Name><ItemDesc>Subtotal</ItemDesc></ItemSubtotalRet>"
           "<ItemPaymentRet><ListID>P1</ListID><Name>Paid</Name></ItemPaymentRet>"
           "<ItemSalesTaxRet><ListID>T2</ListID><Name>County</Name><TaxRate>2</TaxRate></ItemSalesTaxRet>"
           "<ItemSalesTaxGroupRet><ListID>G1</ListID><Name>Combined</Name><ItemDesc>Both</ItemDesc><ItemSalesTaxRef>"
           "<FullName>State</FullName></ItemSalesTaxRef><ItemSalesTaxRef><FullName>County</FullName></ItemSalesTaxRef>"
           "</ItemSalesTaxGroupRet>"
           "<ItemGroupRet><ListID>K1</ListID><Name>Pack</Name><ItemDesc>A pack</ItemDesc><ItemGroupLine><ItemRef>"
           "<FullName>Hours</FullName></ItemRef><Quantity>2</Quantity></ItemGroupLine><ItemGroupLine><ItemRef><FullName>"
           "Fee</FullName></ItemRef><Quantity>1</Quantity></ItemGroupLine></ItemGroupRet>")};
    // The counts are asserted so that a record the reader turned away stops the test here, and not
    // later as a wrong total.
    ASSERT_EQ(Master<SalesTaxCodes>("SalesTaxCodes")->GetAll(), 1);
    ASSERT_EQ(Master<Items>("Items")->GetAll(), 9);
    sink->Events().Advise(handler.get(), cookie);
  }
  // The owner type decides which kinds of items the lines accept and how their elements are named,
  // so it is set before a line is added. The sink is shared, so the fixture's handler hears the
  // events of all collections made here.
  com::ComPtr<txnItemLines> Lines(std::int32_t owner) {
    auto lines = com::MakeObject<txnItemLines>();
    lines->SetOwnerType(owner);
    lines->SetEventSink(sink);
    return lines;
  }

  // Stands in for a client's event handler. It leaves the parameters alone unless refuseTax is
  // set; then it answers the tax code query with an empty value, which makes adding a tax item
  // fail.
  class Handler : public com::Object {
   public:
    bool refuseTax = false;
    // Both arguments come by reference, and what the handler leaves in `param` is its reply to the
    // sink. A parameter taken by value would lose the refusal.
    void qoEvent(com::Variant& id, com::Variant& param) {
      if (refuseTax && id.ToInt32() == qoEventItemTaxCodeQuery) param = com::Variant("");
    }
    // The sink knows the handler as an object to call by name, so the method must be in its table
    // under exactly "qoEvent".
    const com::DispatchTable& Table() const override {
      static const auto table = com::DispatchTable::Build<Handler>("Handler").Method("qoEvent", &Handler::qoEvent).Done();
      return table;
    }
  };
  com::ComPtr<qcEventSink> sink = com::MakeObject<qcEventSink>();
  com::ComPtr<Handler> handler = com::MakeObject<Handler>();
  // Filled in by Advise when the handler is connected.
  std::uint32_t cookie = 0;
};

TEST_F(LinesWithKindsTest, TotalsApplyPercentagesToTheAmountAbove) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
    // Both in ten-thousandths, like `amounts`, which holds the amount of each line in order.
    std::int64_t total, taxable;
    std::vector<std::int64_t> amounts;
  };
  // First row: 100 less 10 percent is 90, all taxable; 8 percent of 90 is 7.20, giving 97.20.
  // Second: the subtotal shows 200 without adding it again, and the fee takes 10 percent of it, so
  // the total is 220 with 200 taxable. Third: a payment of 25 is held as a positive amount but
  // lowers the total to 75, and leaves the taxable 100 alone.
  const Case cases[] = {
      {"a discount and a tax", {"Hours", "Ten off", "State"}, 972000, 900000, {1000000, -100000, 72000}},
      {"a subtotal and a percentage", {"Hours", "Hours", "Sub", "Fee"}, 2200000, 2000000,
       {1000000, 1000000, 2000000, 200000}},
      {"a payment", {"Hours", "Paid"}, 750000, 1000000, {1000000, 250000}},
      // 10 % of 100 in one step (the summed rate), after the taxable line.
      {"a tax group", {"Hours", "Combined"}, 1100000, 1000000, {1000000, 100000}},
      // Members at cost times quantity: 2 × 100 and 1 × 10.
      {"a group", {"Pack"}, 2100000, 2000000, {2100000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto lines = Lines(qoOwnerInvoice);
    for (const auto& item : c.items) lines->Add(item);
    // A payment item brings no price, so the amount is set on its line, the second, before the
    // totals are asked for.
    if (c.items.back() == "Paid") lines->Item(com::Variant(2))->SetAmount(com::Currency{250000});
    EXPECT_EQ(lines->Total().scaled, c.total);
    EXPECT_EQ(lines->TaxableTotal().scaled, c.taxable);
    // Lines are numbered from 1, the expected amounts from 0.
    for (std::size_t i = 0; i < c.amounts.size(); ++i)
      EXPECT_EQ(lines->Item(com::Variant(static_cast<std::int32_t>(i + 1)))->Amount().scaled, c.amounts[i]) << i;
  }
}

TEST_F(LinesWithKindsTest, AGroupLineHoldsItsMembersScaledByItsQuantity) {
  auto lines = Lines(qoOwnerInvoice);
  auto group = lines->Add("Pack", 0, {}, {}, {}, {}, 0);
  EXPECT_TRUE(group->IsGroup());
  EXPECT_FALSE(group->IsGroupMemberLine());
  EXPECT_EQ(group->Description(), "A pack");
  auto members = group->GroupLines();
  ASSERT_EQ(members->Count(), 2);
  EXPECT_TRUE(members->Item(com::Variant(1))->IsGroupMemberLine());
  // The group line starts at a quantity of one, so its members first show the quantities that the
  // item itself lists, 2 and 1.
  EXPECT_DOUBLE_EQ(group->Quantity(), 1);
  for (const auto& [at, quantity] : {std::pair{1, 2.0}, std::pair{2, 1.0}}) {
    EXPECT_DOUBLE_EQ(members->Item(com::Variant(at))->Quantity(), quantity) << at;
    // The base quantity is the member's share in one group. Scaling needs it apart from the
    // current quantity; otherwise a second change would multiply a figure already multiplied.
    EXPECT_DOUBLE_EQ(members->Item(com::Variant(at))->BaseQuantity(), quantity) << at;
  }
  group->SetQuantity(3);
  EXPECT_DOUBLE_EQ(members->Item(com::Variant(1))->Quantity(), 6);
  EXPECT_DOUBLE_EQ(members->Item(com::Variant(2))->Quantity(), 3);
  EXPECT_EQ(group->Amount().scaled, 6300000);  // 6 × 100 + 3 × 10
  // The members come from the group item, so a line cannot be added to them by hand.
  EXPECT_EQ(ErrorOf([&] { members->Add("Hours"); }), 0x800407D0u);
  xmlBldr b;
  // The first flag chooses between the add form (false) and the answer form (true). The add does
  // not list the members, only the group and a quantity other than one.
  group->XMLInsert(b, false, false);
  EXPECT_EQ(b.GetXML().ToString(),
            "<InvoiceLineGroupAdd><ItemGroupRef><FullName>Pack</FullName></ItemGroupRef><Quantity>0000003.00000"
            "</Quantity></InvoiceLineGroupAdd>");
  // At a quantity of one the add names the group alone; the answer form carries its members.
  group->SetQuantity(1);
  xmlBldr one;
  group->XMLInsert(one, false, false);
  EXPECT_EQ(one.GetXML().ToString(),
            "<InvoiceLineGroupAdd><ItemGroupRef><FullName>Pack</FullName></ItemGroupRef></InvoiceLineGroupAdd>");
  xmlBldr ret;
  group->XMLInsert(ret, true, false);
  // The two members differ in form: Hours has a plain Rate and an Amount of 200.00, while the fee
  // writes RatePercent and no amount. The group's own quantity is left out here too, being one.
  EXPECT_EQ(ret.GetXML().ToString(),
            "<InvoiceLineGroupRet><ItemGroupRef><FullName>Pack</FullName></ItemGroupRef><InvoiceLineRet><ItemRef>"
            "<FullName>Hours</FullName></ItemRef><Desc></Desc><Quantity>0000002.00000</Quantity><Rate>0000100.00000"
            "</Rate><Amount>200.00</Amount><Other1></Other1><Other2></Other2></InvoiceLineRet><InvoiceLineRet><ItemRef>"
            "<FullName>Fee</FullName></ItemRef><Desc></Desc><Quantity>0000001.00000</Quantity><RatePercent>"
            "0000010.00000</RatePercent><Other1></Other1><Other2></Other2></InvoiceLineRet></InvoiceLineGroupRet>");
  // Another item on the same line drops the members.
  group->SetItem("Hours");
  EXPECT_FALSE(group->IsGroup());
  // Members left over from Pack would otherwise go on being counted under an item that is not a
  // group.
  EXPECT_EQ(group->GroupLines()->Count(), 0);
}

TEST_F(LinesWithKindsTest, ATaxGroupSumsItsMembersAndNamesAMissingOne) {
  auto* items = Master<Items>("Items");
  // The collection answers the shared item type, and the tax members are on the concrete class.
  // The assertion after the cast stops the test if the name led to another kind.
  auto* combined = dynamic_cast<ItemSalesTaxGroup*>(items->Item(com::Variant("Combined")).get());
  ASSERT_TRUE(combined);
  EXPECT_EQ(combined->TaxRate().scaled, 100000);
  // The summed rate once, or each member's tax rounded on its own: 0.00106 or 0.0008 + 0.0002.
  EXPECT_EQ(combined->CalculateTax(com::Currency{106}).scaled, 11);
  EXPECT_EQ(combined->CalculateMemberTaxes(com::Currency{106}).scaled, 10);
  EXPECT_TRUE(combined->ContainsTax("County"));
  EXPECT_FALSE(combined->ContainsTax("city"));
  // Rates that sum beyond the currency range, and a tax beyond it, overflow (6) and give no result.
  {
    auto* state = dynamic_cast<ItemSalesTax*>(items->Item(com::Variant("State")).get());
    auto* county = dynamic_cast<ItemSalesTax*>(items->Item(com::Variant("County")).get());
    ASSERT_TRUE(state && county);
    // These two items belong to the company and other items refer to them by name, so their rates
    // are kept here and put back at the end of the block.
    const com::Currency stateRate = state->TaxRate(), countyRate = county->TaxRate();
    // Ten below the highest value: adding the county's 20000 passes the range, so the sum itself
    // fails, before an amount comes into it.
    state->SetTaxRate(com::Currency{INT64_MAX - 10});
    EXPECT_EQ(ErrorOf([&] { combined->TaxRate(); }), 6u);
    EXPECT_EQ(ErrorOf([&] { combined->CalculateTax(com::Currency{10000}); }), 6u);
    // With the county at zero the sum fits again and TaxRate answers. The overflow two lines on is
    // therefore that of the product, 200 times the huge rate.
    county->SetTaxRate(com::Currency{0});
    EXPECT_EQ(ErrorOf([&] { combined->TaxRate(); }), 0u);
    EXPECT_EQ(ErrorOf([&] { combined->CalculateTax(com::Currency{2000000}); }), 6u);
    state->SetTaxRate(com::Currency{50000});
    county->SetTaxRate(com::Currency{25000});
    EXPECT_EQ(combined->CalculateTax(com::Currency{1000000}).scaled, 75000);  // 100 at 5 % and 2.5 %
    // The two ways agree for 19.99 at 6.25 % and 2.15 %, and part in the fourth decimal for
    // 0.01 at 0.3 % and 0.3 %.
    struct Case {
      std::int64_t state, county, amount, rate, summed, byMember;
    };
    // First row: 8.4 percent of 19.99 is 1.67916, kept as 1.6792, and the members give 1.2494 and
    // 0.4298, the same sum. Second: 0.6 percent of 0.01 is 0.00006, kept as 0.0001, while each
    // member's 0.00003 is kept as zero.
    for (const Case& c : {Case{62500, 21500, 199900, 84000, 16792, 16792}, Case{3000, 3000, 100, 6000, 1, 0}}) {
      SCOPED_TRACE(c.amount);
      state->SetTaxRate(com::Currency{c.state});
      county->SetTaxRate(com::Currency{c.county});
      EXPECT_EQ(combined->TaxRate().scaled, c.rate);
      EXPECT_EQ(combined->CalculateTax(com::Currency{c.amount}).scaled, c.summed);
      EXPECT_EQ(combined->CalculateMemberTaxes(com::Currency{c.amount}).scaled, c.byMember);
    }
    state->SetTaxRate(stateRate);
    county->SetTaxRate(countyRate);
  }
  // A saved group takes a new description without a guard and stays Clean.
  combined->SetDescription("Both taxes");
  EXPECT_EQ(combined->Description(), "Both taxes");
  EXPECT_EQ(combined->ObjectState(), qoObjectStateClean);
  // A group without members has no rate and no tax, and contains only its own name.
  auto bare = com::MakeObject<ItemSalesTaxGroup>();
  // Even without members ContainsTax compares the group's own name, so the name has to be set for
  // the first of the two checks below.
  bare->SetName("Bare");
  EXPECT_EQ(bare->TaxRate().scaled, 0);
  EXPECT_EQ(bare->CalculateTax(com::Currency{199900}).scaled, 0);
  EXPECT_EQ(bare->CalculateMemberTaxes(com::Currency{199900}).scaled, 0);
  EXPECT_TRUE(bare->ContainsTax("Bare"));
  EXPECT_FALSE(bare->ContainsTax("State"));
  auto loose = com::MakeObject<ItemSalesTaxGroup>();
  loose->SetName("Loose");
  loose->GroupLines()->Add(1, "State");
  loose->GroupLines()->Add(2, "Nowhere");
  EXPECT_FALSE(loose->Validate());
  // The error's field holds the name of the missing member, so a caller can tell which line to
  // correct. State, which the company has, is not the one named first.
  EXPECT_EQ(loose->Errors()->Item(com::Variant(1))->Field(), "Nowhere");
  // A member nothing answers to is an unset object; one of another kind has no rate.
  processor->replies = {Rs("ItemQueryRs", "")};
  EXPECT_EQ(ErrorOf([&] { loose->TaxRate(); }), 91u);
  auto mixed = com::MakeObject<ItemSalesTaxGroup>();
  // State comes first and does have a rate, so the raise below comes from Hours, a service item.
  mixed->GroupLines()->Add(1, "State");
  mixed->GroupLines()->Add(2, "Hours");
  EXPECT_EQ(ErrorOf([&] { mixed->TaxRate(); }), 0x800403EBu);
  // The form writes the member names as they were entered. It does not look them up, so a missing
  // one does not stop it.
  EXPECT_EQ(Form(*loose, 0),
            "<Name>Loose</Name><IsActive>1</IsActive><ItemDesc></ItemDesc><ItemSalesTaxRef><FullName>State</FullName>"
            "</ItemSalesTaxRef><ItemSalesTaxRef><FullName>Nowhere</FullName></ItemSalesTaxRef>");

  // A group's summary fails on a member nothing answers to; one without members answers True
  // and False. A discount may not take a quantity.
  auto* pack = dynamic_cast<ItemGroup*>(items->Item(com::Variant("Pack")).get());
  ASSERT_TRUE(pack);
  // Both members of Pack have the single sales-or-purchase block, so the group cannot answer that
  // it has both sides.
  EXPECT_FALSE(pack->HasSalesAndPurchase());
  auto empty = com::MakeObject<ItemGroup>();
  // With no members there is none to say otherwise, so the first summary is true; the second looks
  // for a member with an expense account and finds none.
  EXPECT_TRUE(empty->HasSalesAndPurchase());
  EXPECT_FALSE(empty->ContainsExpenseAccount());
  auto missing = com::MakeObject<ItemGroup>();
  missing->GroupLines()->Add(1, "Gone");
  // One empty answer for each of the two calls below, since each looks the missing member up.
  processor->replies = {Rs("ItemQueryRs", ""), Rs("ItemQueryRs", "")};
  EXPECT_EQ(ErrorOf([&] { missing->HasSalesAndPurchase(); }), 91u);
  EXPECT_EQ(ErrorOf([&] { missing->ContainsExpenseAccount(); }), 91u);
  auto fresh = com::MakeObject<ItemGroup>();
  fresh->SetName("Bundle");
  // The discount goes in twice, with quantity 1 and with quantity 0, to set a line that breaks the
  // rule beside one that keeps it. The missing member stands last, so that the order in which the
  // summary goes through the lines shows.
  fresh->GroupLines()->Add(1, "Ten off");
  fresh->GroupLines()->Add(0, "Ten off");
  fresh->GroupLines()->Add(4, "Gone");
  processor->replies = {Rs("ItemQueryRs", ""), Rs("ItemQueryRs", "")};
  EXPECT_FALSE(fresh->HasSalesAndPurchase());  // the discount says so before the missing member is reached
  EXPECT_FALSE(fresh->Validate());
  // Three members make a single error, so the second discount line, with its quantity of zero,
  // adds none.
  EXPECT_EQ(fresh->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(fresh->Errors()->Item(com::Variant(1))->Number()), 0x80040451u);
  // A quantity of zero is left out of its line, as the second discount shows, while the invalid
  // group is still written in full: the writer does not validate.
  EXPECT_EQ(Form(*fresh, 0),
            "<Name>Bundle</Name><IsActive>1</IsActive><ItemDesc></ItemDesc><IsPrintItemsInGroup>0"
            "</IsPrintItemsInGroup><ItemGroupLine><ItemRef><FullName>Ten off</FullName></ItemRef><Quantity>"
            "0000001.00000</Quantity></ItemGroupLine><ItemGroupLine><ItemRef><FullName>Ten off</FullName></ItemRef>"
            "</ItemGroupLine><ItemGroupLine><ItemRef><FullName>Gone</FullName></ItemRef><Quantity>0000004.00000"
            "</Quantity></ItemGroupLine>");
  // A reply replaces the members held; they are fixed once read.
  pack->FromDom(*[] {
    // Static, so that the document outlives the lambda that fills it and its root node can still
    // be read by FromDom.
    static xml::Document doc;
    doc.LoadXml("<ItemGroupRet><Name>Pack</Name><ItemGroupLine><ItemRef><FullName>Hours</FullName></ItemRef>"
                "</ItemGroupLine></ItemGroupRet>");
    return doc.documentElement();
  }());
  // Pack held two members before; one now means that the reader emptied the collection instead of
  // adding to it.
  EXPECT_EQ(pack->GroupLines()->Count(), 1);
  EXPECT_EQ(ErrorOf([&] { pack->SetDescription("x"); }), 0x800403EAu);
}

// A sales tax group read from a reply names its members by full name alone (the ListIDs the
// reply gave stay behind), in both of its forms; it has no place in the item tree, is never
// modified, and may be left without a collection of lines.
TEST_F(ItemKindsTest, ASalesTaxGroupNamesItsMembersByFullNameAndIsOnlyAdded) {
  // The two member references stand apart, with other elements between them, so the reader must
  // collect them wherever they occur. FullName, the tax code, the level and Other are there to be
  // passed over.
  const std::string ret =
      "<ItemSalesTaxGroupRet><ListID>G1</ListID><TimeCreated>2026-03-01T10:00:00</TimeCreated><EditSequence>7"
      "</EditSequence><Name>Both</Name><FullName>Tax:Both</FullName><IsActive>false</IsActive><ItemDesc>State and"
      " county</ItemDesc><ItemSalesTaxRef><ListID>T1</ListID><FullName>State</FullName></ItemSalesTaxRef>"
      "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef><Sublevel>2</Sublevel><ItemSalesTaxRef><ListID>T2"
      "</ListID><FullName>County</FullName></ItemSalesTaxRef><Other>x</Other></ItemSalesTaxGroupRet>";
  auto group = Read<ItemSalesTaxGroup>(ret);
  EXPECT_EQ(group->ObjectState(), qoObjectStateClean);
  // Both the full name and the key under which a collection finds the group come from Name, not
  // from "Tax:Both".
  EXPECT_EQ(group->FullName(), "Both");
  EXPECT_EQ(group->CollectionKey(), "Both");
  EXPECT_EQ(group->Parent(), "");
  EXPECT_EQ(group->Sublevel(), 0);
  EXPECT_EQ(group->SalesTaxCode(), "");
  auto members = group->GroupLines();
  ASSERT_EQ(members->Count(), 2);
  for (std::int32_t at : {1, 2}) {
    auto line = members->Item(com::Variant(at));
    EXPECT_EQ(line->Item(), at == 1 ? "State" : "County");
    // The record gives no quantity for a tax member; the reader makes each line with 1.
    EXPECT_FLOAT_EQ(line->Quantity(), 1);
    EXPECT_EQ(line->ItemRef()->ListID(), "") << at;
  }
  // Shared by both expected forms, since the references read the same in each: full names, no
  // ListID.
  const std::string refs =
      "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef><ItemSalesTaxRef><FullName>County</FullName>"
      "</ItemSalesTaxRef>";
  // The inactive flag is the digit 0 in the add and the word false in the answer form below.
  EXPECT_EQ(Form(*group, 0), "<Name>Both</Name><IsActive>0</IsActive><ItemDesc>State and county</ItemDesc>" + refs);
  group->SetUserData(com::Variant("mine"));
  EXPECT_EQ(Form(*group, 2),
            "<ListID>G1</ListID><TimeCreated>2026-03-01</TimeCreated><TimeModified>None</TimeModified><EditSequence>7"
            "</EditSequence><Name>Both</Name><IsActive>false</IsActive><ItemDesc>State and county</ItemDesc>" +
                refs + "<UserData>mine</UserData>");

  // Only a New group is checked: a saved one passes with a member line of quantity 2.
  members->Item(com::Variant(2))->SetQuantity(2);
  EXPECT_TRUE(group->Validate());
  // Its modify writer refuses and writes nothing.
  xmlBldr b;
  EXPECT_EQ(testing::RaisedText([&] { group->XMLModify(b); }),
            "800403EB Tandrel: ItemSalesTaxGroup: XMLModify not supported");
  EXPECT_EQ(b.GetXML().ToString(), "");

  // Set to Nothing, the group has no members until its getter makes a new, empty collection.
  com::ComPtr<com::IDispatch> late(group.get());
  // The variant holds an object reference that is null, which is how Nothing arrives through
  // automation; an Empty variant would be a different value.
  com::Put(late, "GroupLines", com::Variant(static_cast<com::IDispatch*>(nullptr)));
  EXPECT_EQ(group->TaxRate().scaled, 0);
  EXPECT_TRUE(group->ContainsTax("Both"));
  EXPECT_FALSE(group->ContainsTax("State"));
  EXPECT_EQ(Form(*group, 0), "<Name>Both</Name><IsActive>0</IsActive><ItemDesc>State and county</ItemDesc>");
  // This check has to come after the others, because asking for the lines creates the collection
  // and so ends the state they look at.
  EXPECT_EQ(group->GroupLines()->Count(), 0);
  com::Put(late, "GroupLines", com::Variant(members));
  // The very collection put in comes back, not a copy, so a caller's later changes to it reach the
  // group.
  EXPECT_EQ(group->GroupLines().get(), members.get());
}

TEST_F(LinesWithKindsTest, TheGridTreatsDiscountsAndGroupsByTheirKind) {
  auto discount = Lines(qoOwnerInvoice)->Add("Ten off");
  // An entry as a user types it. It is a variable because the update takes the text by reference.
  std::string text = "-15";
  // An amount typed over a percentage discount becomes its cost: the line goes from 10 percent to
  // a plain -15, and the percent flag goes off. If the flag stayed on, the next total would read
  // -15 as a rate.
  EXPECT_TRUE(discount->FieldUpdate(qoFldTxnAmount, text));
  EXPECT_FALSE(discount->CostIsPercent());
  EXPECT_EQ(discount->Amount().scaled, -150000);
  EXPECT_DOUBLE_EQ(discount->Cost(), -15);

  auto group = Lines(qoOwnerInvoice)->Add("Pack");
  auto member = group->GroupLines()->Item(com::Variant(1));
  // Neither amount can be typed, as the group's comes from its members and theirs from the item.
  // The item itself can be changed on the group line but not on a member, which belongs to the
  // group.
  EXPECT_FALSE(group->FieldCanBeUpdated(qoFldTxnAmount));
  EXPECT_FALSE(member->FieldCanBeUpdated(qoFldTxnAmount));
  EXPECT_TRUE(group->FieldCanBeUpdated(qoFldTxnItem));
  EXPECT_FALSE(member->FieldCanBeUpdated(qoFldTxnItem));
  EXPECT_EQ(group->FieldDisplayString(qoFldTxnClass), "");
}

TEST_F(LinesWithKindsTest, DiscountsAndTaxesGoOnlyOnSalesLines) {
  auto discount = Lines(qoOwnerInvoice)->Add("Ten off");
  EXPECT_DOUBLE_EQ(discount->Cost(), 10);
  EXPECT_TRUE(discount->CostIsPercent());
  EXPECT_DOUBLE_EQ(discount->Quantity(), 1);
  // The line takes a quantity of one without being given it, and counts it as set.
  EXPECT_TRUE(discount->QuantityIsSet());
  EXPECT_EQ(discount->Description(), "Ten percent");

  auto tax = Lines(qoOwnerSalesReceipt)->Add("State");
  // A tax line carries the rate as its cost, marked as a percentage: 8, not an amount of money.
  EXPECT_DOUBLE_EQ(tax->Cost(), 8);
  EXPECT_TRUE(tax->CostIsPercent());

  // A discount on a bill and a payment on an estimate are refused with the same number, so that
  // code means the item's kind does not suit the owner.
  EXPECT_EQ(ErrorOf([&] { Lines(qoOwnerBill)->Add("Ten off"); }), 0x800407D2u);
  EXPECT_EQ(ErrorOf([&] { Lines(qoOwnerEstimate)->Add("Paid"); }), 0x800407D2u);
  // The handler now empties the tax code it is asked about. Adding the tax then fails with a
  // number of its own, apart from the one for an unsuitable owner.
  handler->refuseTax = true;
  EXPECT_EQ(ErrorOf([&] { Lines(qoOwnerInvoice)->Add("State"); }), 0x800407E0u);
  // The refusal leaves by a raise out of the middle of an event, and the sink must still be
  // enabled afterwards, or later lines would raise no events.
  EXPECT_FALSE(sink->Disabled());
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// A fixture of its own without the nine loaded items, so the names used below are free in the
// master collection.
class ItemsOfEveryKindTest : public testing::CannedCompanyTest {};

TEST_F(ItemsOfEveryKindTest, TheMasterMakesEachKindAndHandsItBackThroughItsClass) {
  auto* items = Master<Items>("Items");
  struct Case {
    // Deferred in a function, so each item is made inside the loop, under its own trace, and not
    // while the table is being built.
    std::function<com::ComPtr<qcItem>()> make;
    std::int32_t type;
    const char* key;
  };
  // The middle column is the number ItemType answers for the kind: 5 for a subtotal, 6 for a
  // group, up to 10 for a sales tax group.
  const Case cases[] = {
      {[&] { return com::ComPtr<qcItem>(items->AddSubTotal("Sub", "Sum")); }, 5, "Sub"},
      {[&] { return com::ComPtr<qcItem>(items->AddDiscount("Off", "", "Fees", "Ten", com::Currency{100000}, true)); }, 7,
       "Off"},
      {[&] { return com::ComPtr<qcItem>(items->AddPayment("Cash", "Paid in cash")); }, 8, "Cash"},
      {[&] { return com::ComPtr<qcItem>(items->AddSalesTax("State", "", com::Currency{82500})); }, 9, "State"},
      {[&] { return com::ComPtr<qcItem>(items->AddSalesTaxGroup("Both")); }, 10, "Both"},
      {[&] { return com::ComPtr<qcItem>(items->AddGroup("Pack", "A pack", true)); }, 6, "Pack"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto item = c.make();
    EXPECT_EQ(item->ItemType(), c.type);
    EXPECT_EQ(item->ObjectState(), qoObjectStateNew);
    // The same object must come back, since a change made through the item returned by the
    // constructor has to be the one that the collection commits.
    EXPECT_EQ(items->Item(com::Variant(c.key)).get(), item.get());
    EXPECT_EQ(Items::CastObject(item).get(), static_cast<com::IDispatch*>(item.get()));
  }
  // AddSubTotal has already put "Again" into the master, and handing the same item to AddExisting
  // is refused.
  EXPECT_EQ(ErrorOf([&] { items->AddExisting(com::ComPtr<qcItem>(items->AddSubTotal("Again").get())); }), 0x80040401u);
  // By automation every argument but the name may be left out.
  const com::Variant late(static_cast<com::IDispatch*>(items));
  for (const char* member : {"AddSubTotal", "AddDiscount", "AddPayment", "AddSalesTax", "AddSalesTaxGroup", "AddGroup",
                             "AddInventory", "AddAssembly", "AddFixedAsset", "AddNonInventoryWithSalesOrPurchase",
                             "AddNonInventoryWithSalesAndPurchase", "AddOtherChargeWithSalesOrPurchase",
                             "AddOtherChargeWithSalesAndPurchase", "AddServiceWithSalesAndPurchase"}) {
    // One argument is passed, so the others take their defaults. The member's name is made part of
    // the item's name to keep the fourteen names different within one collection.
    const com::Variant made = com::Call(late, member, com::Variant(std::string("By ") + member));
    EXPECT_EQ(com::Get(made, "Name").ToString(), std::string("By ") + member);
    // An active item is what the omitted arguments must give; a missing flag read as false would
    // create inactive items.
    EXPECT_TRUE(com::Get(made, "IsActive").ToBool()) << member;
    EXPECT_EQ(com::Get(made, "ObjectState").ToInt32(), qoObjectStateNew) << member;
  }
  // A collection made directly, not the company's master. The constructors belong to the master,
  // but an existing item can still be put in here, as the end of the test shows.
  Items own;
  // Another collection refuses every constructor and holds nothing; each clears the errors
  // first, but the discount, which checks first.
  const std::vector<std::pair<std::function<void()>, bool>> refused = {
      {[&] { own.AddSubTotal("Sub"); }, false},          {[&] { own.AddGroup("Pack"); }, false},
      {[&] { own.AddPayment("Cash"); }, false},          {[&] { own.AddSalesTax("State"); }, false},
      {[&] { own.AddSalesTaxGroup("Both"); }, false},    {[&] { own.AddInventory("Widget"); }, false},
      {[&] { own.AddAssembly("Kit"); }, false},          {[&] { own.AddFixedAsset("Van", {}); }, false},
      {[&] { own.AddServiceWithSalesOrPurchase("Labor"); }, false}, {[&] { own.AddDiscount("Off"); }, true},
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    // An entry is planted first because the count afterwards tells the order of the steps: 0 means
    // that the list was cleared before the refusal, 1 that the refusal came first.
    own.Errors()->Add(1, "Earlier", "An earlier entry");
    EXPECT_EQ(ErrorOf(refused[i].first), 0x800403FDu) << i;
    EXPECT_EQ(own.Errors()->Count(), refused[i].second ? 1 : 0) << i;
    EXPECT_EQ(own.Count(), 0) << i;
    // The discount leaves its entry in place, so the list is emptied by hand to start each row
    // alike.
    own.Errors()->Clear();
  }
  // The item from the master goes in under its own name, and the call answers 1.
  EXPECT_EQ(own.AddExisting(com::ComPtr<qcItem>(dynamic_cast<qcItem*>(items->Item(com::Variant("Pack")).get()))), 1);
  EXPECT_TRUE(own.ItemExists(com::Variant("Pack")));
}

TEST_F(ItemsOfEveryKindTest, CustomFieldNamesHoldTenPlacesForItems) {
  std::string definitions;
  // Twelve definitions, the second of them for customers, leave eleven for items: one more than
  // there are places.
  for (int i = 1; i <= 12; ++i)
    definitions += "<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>F" + std::to_string(i) +
                   "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>" +
                   (i == 2 ? "Customer" : "Item") + "</AssignToObject></DataExtDefRet>";
  processor->replies = {Rs("DataExtDefQueryRs", definitions)};
  ASSERT_EQ(company->CustomFields()->Count(), 12);  // the first read loads them
  // The eleventh item field has no place: the first read fails, later reads answer the ten.
  auto* items = Master<Items>("Items");
  // The names are stored as they are met, so the ten that fit are already kept when the next one
  // runs past the end with error 9. That is why the second call succeeds.
  EXPECT_EQ(ErrorOf([&] { items->CustomFieldNames(); }), 9u);
  const std::vector<std::string> expected{"F1", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11"};
  // The customer field F2 takes up no place, so F11 is the tenth name and F12 is the one dropped.
  EXPECT_EQ(items->CustomFieldNames(), expected);
}

}  // namespace
}  // namespace tandrel


namespace tandrel {
namespace {

// The names a table answers beyond `members`, and those of `members` it lacks.
void ExpectOnly(const com::DispatchTable& table, const std::string& members, const char* what) {
  // Both sides are sets, so neither order nor repetition counts. The lists below can be joined
  // from overlapping parts, such as `common` and `tree`, which both have Parent.
  const auto want = testing::NameSet(members);
  const auto have = testing::NamesOf(table);
  // The differences are gathered as text and compared with nothing, so a failure prints the names
  // concerned and not merely a count.
  std::string extra, missing;
  for (const auto& n : have)
    if (!want.count(n)) extra += n + " ";
  for (const auto& n : want)
    if (!have.count(n)) missing += n + " ";
  EXPECT_EQ(extra, "") << what;
  EXPECT_EQ(missing, "") << what;
}

// Each kind answers its own members by name, and no others.
TEST(ItemMembers, EachKindAnswersItsOwnMembers) {
  // Every kind answers these by name, including ones its own slot order does not list: a subtotal
  // still answers Parent and SalesCost, through the item interface. The closing space is needed
  // because other names are appended directly.
  const std::string common =
      "CustomFields ApplicationFields SaveDataExtensions ObjectState ItemType ListID Name CollectionKey Errors "
      "UserData IsActive TimeCreated TimeModified EditSequence FullName Validate SalesDescription "
      "PurchaseDescription SalesCostIsPercent PurchaseCostIsPercent SalesCost PurchaseCost SalesTaxCode "
      "HasSalesAndPurchase ContainsExpenseAccount Parent Children Sublevel SupportsChildren FromDom ";
  const std::string tree = "Parent Children Sublevel ";
  const std::string tax = "IsGroup CalculateTax ContainsTax TaxRate ";
  const std::string blocks = common + tree +
                             "TaxCodeForSale TaxCodeForPurchase SalesTaxCode HasSalesAndPurchase SalesOrPurchase "
                             "SalesAndPurchase";
  // The stock kinds' shared part. The inventory item adds its reorder point to it, the assembly
  // its build point and components.
  const std::string stock = common + tree +
                            "TaxCodeForSale TaxCodeForPurchase SalesTaxCode IncomeAccount COGSAccount AssetAccount "
                            "Vendor SalesDescription SalesPrice PurchaseDescription PurchaseCost QuantityOnHand "
                            "QuantityOnSalesOrder AverageCost QuantityOnOrder ";
  struct Case {
    const char* kind;
    com::ComPtr<qcListObject> item;
    std::string members;
  };
  const std::vector<Case> cases = {
      {"service", com::MakeObject<ItemService>(), blocks},
      {"non-inventory", com::MakeObject<ItemNonInventory>(), blocks},
      {"other charge", com::MakeObject<ItemOtherCharge>(), blocks},
      {"inventory", com::MakeObject<ItemInventory>(), stock + "ReOrderPoint"},
      {"assembly", com::MakeObject<ItemAssembly>(), stock + "BuildPoint Components"},
      {"fixed asset", com::MakeObject<ItemFixedAsset>(),
       common + tree +
           "AssetAccount AcquiredAsNew PurchaseDesc PurchaseDate PurchaseCost VendorOrPayeeName SalesDesc SalesDate "
           "SalesPrice SalesExpense AssetDesc Location PONumber SerialNumber WarrantyExpDate Notes AssetNumber "
           "CostBasis YearEndAccumulatedDepreciation YearEndBookValue"},
      {"group", com::MakeObject<ItemGroup>(), common + "PrintItemsInGroup GroupLines Description"},
      {"subtotal", com::MakeObject<ItemSubtotal>(), common + "Description"},
      {"sales tax", com::MakeObject<ItemSalesTax>(), common + tax + "Description Vendor"},
      {"tax group", com::MakeObject<ItemSalesTaxGroup>(), common + tax + "GroupLines Description"},
      {"discount", com::MakeObject<ItemDiscount>(),
       common + tree + "TaxCode Account SalesTaxCode Description Amount AmountIsPercent"},
      {"payment", com::MakeObject<ItemPayment>(), common + "DepositToAccount PaymentMethod Description"},
  };
  for (const Case& c : cases) {
    // A member added to a class must be entered here too, or it is reported as extra.
    ExpectOnly(c.item->Table(), c.members, c.kind);
  }
}

// The items collection and the group lines answer their members by name, and no others.
TEST(ItemMembers, TheCollectionsAnswerTheirOwnMembers) {
  struct Case {
    const char* what;
    com::ComPtr<com::Object> object;
    std::string members;
  };
  // These have the same names as the slot order lists, but here a failure says which name is extra
  // or missing, whatever its place.
  const std::vector<Case> cases = {
      {"items", com::MakeObject<Items>(),
       "CustomFieldNames IncludeDataExtensions ScriptCastObject CastObject Errors ItemExists Item Clear Count NewEnum "
       "Rename Remove AddExisting AddDiscount AddGroup AddInventory AddAssembly AddNonInventoryWithSalesOrPurchase "
       "AddNonInventoryWithSalesAndPurchase AddOtherChargeWithSalesOrPurchase AddOtherChargeWithSalesAndPurchase "
       "AddServiceWithSalesOrPurchase AddServiceWithSalesAndPurchase AddPayment AddSalesTax AddSalesTaxGroup "
       "AddSubTotal AddFixedAsset Delete GetAll GetActive GetByFullName GetByListID GetByListIDs GetByNameRange "
       "GetByNameMatch GetByDateSpan Commit2 Commit Validate"},
      {"group lines", com::MakeObject<itemGroupLines>(), "Add ItemExists Item Count NewEnum Validate Remove"},
      {"group line", com::MakeObject<itemGroupLine>(), "ObjectState Errors UserData Quantity ItemRef Item"},
  };
  for (const Case& c : cases) {
    ExpectOnly(c.object->Table(), c.members, c.what);
  }
}

// A group's members: made New by Add and by the reader, fixed once saved, written in the
// group's or the assembly's form with only what they hold.
TEST(ItemGroupMembers, AreMadeWrittenReadAndGuardedAsMembers) {
  // Used directly, without a group item around it: the collection makes, finds and checks its
  // lines without an owner.
  itemGroupLines lines;
  auto widget = lines.Add(2, "Widget");
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_FLOAT_EQ(widget->Quantity(), 2);
  EXPECT_EQ(widget->Item(), "Widget");
  EXPECT_EQ(widget->ObjectState(), qoObjectStateNew);
  EXPECT_TRUE(lines.ItemExists(com::Variant(1)));
  EXPECT_FALSE(lines.ItemExists(com::Variant(2)));
  // The collection has one line, so ItemExists answers false for 2 while Item raises. The number
  // is left open.
  EXPECT_NE(ErrorOf([&] { lines.Item(com::Variant(2)); }), 0u);

  struct Case {
    float quantity;
    const char* item;
    // The item type chooses the element names: 6 gives the group's, 11 the assembly's. The content
    // is the same in both.
    std::int32_t type;
    const char* written;
  };
  // The last two rows show that a zero quantity and an empty item each leave their element out,
  // without affecting the other.
  const std::vector<Case> cases = {
      {2, "Widget", 6,
       "<ItemGroupLine><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>0000002.00000</Quantity></ItemGroupLine>"},
      {2, "Widget", 11,
       "<ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Widget</FullName></ItemInventoryRef><Quantity>"
       "0000002.00000</Quantity></ItemInventoryAssemblyLine>"},
      {0, "Widget", 6, "<ItemGroupLine><ItemRef><FullName>Widget</FullName></ItemRef></ItemGroupLine>"},
      {2, "", 6, "<ItemGroupLine><Quantity>0000002.00000</Quantity></ItemGroupLine>"},
  };
  for (const auto& c : cases) {
    auto line = com::MakeObject<itemGroupLine>();
    line->SetQuantity(c.quantity);
    line->SetItem(c.item);
    xmlBldr b;
    itemGroupLines::WriteLine(*line, b, c.type);
    EXPECT_EQ(b.GetXML().ToString(), c.written) << c.item << c.quantity << c.type;
  }

  xml::Document doc;
  doc.LoadXml("<ItemGroupLine><ItemRef><ListID>L1</ListID><FullName>Widget</FullName></ItemRef><Other>9</Other>"
              "<Quantity>3</Quantity></ItemGroupLine>");
  // The reader passes over the element it does not know and goes on to the quantity after it.
  // Unlike the reader of an item, it leaves the line New, so the line can still be changed.
  auto read = itemGroupLines::ReadLine(*doc.documentElement());
  EXPECT_EQ(read->ItemRef()->ListID(), "L1");
  EXPECT_EQ(read->Item(), "Widget");
  EXPECT_FLOAT_EQ(read->Quantity(), 3);
  EXPECT_EQ(read->ObjectState(), qoObjectStateNew);
  // Append answers 2, the place of the line after the widget added at the start.
  EXPECT_EQ(lines.Append(read), 2);

  // A saved member keeps its item and quantity; setting the item keeps its ListID.
  read->SetItem("Gadget");
  // The reference now has the ListID of one item and the name of another; setting the name alone
  // does not clear the identifier.
  EXPECT_EQ(read->ItemRef()->ListID(), "L1");
  // The state is what closes the line: both setters worked while it was New and refuse as soon as
  // it is Clean, leaving the quantity 3 and the name "Gadget".
  read->SetObjectState(qoObjectStateClean);
  EXPECT_EQ(ErrorOf([&] { read->SetQuantity(5); }), 0x800403EAu);
  EXPECT_EQ(ErrorOf([&] { read->SetItem("Other"); }), 0x800403EAu);
  EXPECT_FLOAT_EQ(read->Quantity(), 3);
  EXPECT_EQ(read->Item(), "Gadget");

  read->Errors()->Add(1, "Item", "x");
  // The earlier entry does not make the line invalid: validating starts by clearing the line's
  // errors, so the answer rests on what this check finds.
  EXPECT_TRUE(lines.Validate(*read));
  EXPECT_EQ(read->Errors()->Count(), 0);
}

}  // namespace
}  // namespace tandrel
