// Items against the private responder: services, a non-inventory part and an other charge
// added through the master in one message, read back by kind, renamed (sent as a modify, the
// sub-item moving with it) and deleted; subtotal, discount, payment, sales-tax, tax group and
// group items added, read back with their members, a subtotal changed and a discount deleted;
// inventory parts, assemblies and fixed assets added, read back, changed and deleted.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/items/Items.h"
#include "testing/accounting_peer.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;

class ItemsAgainstThePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
    items = dynamic_cast<Items*>(company->Collection("Items").get());
    ASSERT_TRUE(items);
    peer->Control({"forget"});
  }
  void TearDown() override {
    items = nullptr;
    company = nullptr;
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }
  std::size_t Messages() {
    const std::size_t n = peer->Control({"recorded"}).size();
    peer->Control({"forget"});
    return n;
  }

  template <class F>
  static std::uint32_t ErrorOf(F f) {
    try {
      f();
    } catch (const com::ComError& e) {
      return static_cast<std::uint32_t>(e.number());
    }
    return 0;
  }
  std::uint32_t ErrorOfDelete(const std::string& id) {
    try {
      items->Delete(id, 1);
    } catch (const com::ComError& e) {
      return static_cast<std::uint32_t>(e.number());
    }
    return 0;
  }

  std::unique_ptr<AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
  Items* items = nullptr;
};

TEST_F(ItemsAgainstThePackage, ServicesGoInComeBackByKindAndChangeAsModifies) {
  auto labor = items->AddServiceWithSalesOrPurchase("Labor", "", "Staff time", 45, "Program Expenses");
  auto hourly = items->AddServiceWithSalesOrPurchase("Hourly", "Labor", "By the hour", 30, "Program Expenses");
  auto design = items->AddServiceWithSalesAndPurchase("Design", "", "", "Program Expenses", "Special Events", 20,
                                                      "Printer's cost", 80, "Layout");
  auto paper = items->AddNonInventoryWithSalesOrPurchase("Paper", "", "Reams", 5, "Program Expenses");
  auto fee = items->AddOtherChargeWithSalesOrPurchase("Fee", "", "Card fee", 3, true, "Special Events");
  auto broken = items->AddServiceWithSalesOrPurchase("Broken", "", "", 1, "No Such Account");
  State().session.errorMode = false;
  ASSERT_GT(dynamic_cast<qcList*>(company->Collection("Accounts").get())->GetAll(), 0);  // a warm chart
  Messages();
  EXPECT_EQ(items->Commit(), 1);  // the unknown account fails its check; the rest go in one message
  EXPECT_EQ(Messages(), 2u);      // the unknown account asked for once, then the commit
  EXPECT_EQ(broken->ObjectState(), qoObjectStateNew);
  for (const com::ComPtr<BlockItem>& item : std::vector<com::ComPtr<BlockItem>>{labor, hourly, design, paper, fee}) {
    EXPECT_EQ(item->ObjectState(), qoObjectStateClean) << item->Name();
    EXPECT_FALSE(item->ListID().empty());
  }
  items->Remove(com::Variant("Broken"));

  auto own = com::MakeObject<Items>();
  ASSERT_EQ(own->GetAll(1), 3);
  auto read = dynamic_cast<ItemService*>(own->Item(com::Variant("Labor:Hourly")).get());
  ASSERT_TRUE(read);
  EXPECT_FLOAT_EQ(read->SalesCost(), 30.0f);
  EXPECT_EQ(read->SalesOrPurchase()->Account(), "Program Expenses");
  EXPECT_TRUE(read->ContainsExpenseAccount());
  auto both = dynamic_cast<ItemService*>(own->Item(com::Variant("Design")).get());
  ASSERT_TRUE(both && both->HasSalesAndPurchase());
  EXPECT_EQ(both->PurchaseDescription(), "Printer's cost");
  EXPECT_EQ(own->Item(com::Variant("Labor"))->Children()->Count(), 1);
  ASSERT_EQ(own->GetAll(), 5);
  EXPECT_TRUE(dynamic_cast<ItemNonInventory*>(own->Item(com::Variant("Paper")).get()));
  auto readFee = dynamic_cast<ItemOtherCharge*>(own->Item(com::Variant("Fee")).get());
  ASSERT_TRUE(readFee);
  EXPECT_TRUE(readFee->SalesCostIsPercent());

  // Renamed on the master, the parent goes back as a modify and its sub-item moves with it.
  ASSERT_TRUE(items->Rename(*labor, "Staff Time"));
  labor->SalesOrPurchase()->SetAmount(50);
  Messages();
  EXPECT_EQ(items->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_TRUE(items->ItemExists(com::Variant("Staff Time:Hourly")));
  EXPECT_EQ(own->GetByNameMatch("Staff", 1), 2);
  EXPECT_FLOAT_EQ(static_cast<ItemService*>(own->Item(com::Variant("Staff Time")).get())->SalesCost(), 50.0f);

  // Deleted: the parent in use first refuses, then goes after its sub-item.
  EXPECT_EQ(ErrorOfDelete(labor->ListID()), 0x80040402u);
  EXPECT_EQ(items->Delete(hourly->ListID(), 1), 0);
  EXPECT_EQ(items->Delete(labor->ListID(), 1), 0);
  EXPECT_FALSE(items->ItemExists(com::Variant("Staff Time")));
  EXPECT_EQ(own->GetAll(), 3);
}

TEST_F(ItemsAgainstThePackage, TheKindsWithoutBlocksGoInAndComeBackAsTheyWent) {
  dynamic_cast<Accounts*>(company->Collection("Accounts").get())->GetAll();  // warm: the checks ask nothing
  peer->Control({"forget"});
  items->AddSubTotal("Sub", "Before tax");
  items->AddDiscount("Member", "", "Special Events", "Members save", com::Currency{100000}, true);
  items->AddPayment("Cash", "Paid in cash", "", "Checking");
  items->AddSalesTax("State", "State tax", com::Currency{83750});
  items->AddSalesTax("County", "County tax", com::Currency{20000});
  items->AddSalesTaxGroup("Both", "State and county")->GroupLines()->Add(1, "State");
  dynamic_cast<ItemSalesTaxGroup*>(items->Item(com::Variant("Both")).get())->GroupLines()->Add(1, "County");
  auto pack = items->AddGroup("Pack", "Sub and cash", true);
  pack->GroupLines()->Add(2, "Sub");
  EXPECT_EQ(items->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);

  Items reader;
  struct Case {
    std::int32_t type;
    const char* name;
  };
  for (const Case& c : {Case{5, "Sub"}, Case{7, "Member"}, Case{8, "Cash"}, Case{6, "Pack"}, Case{10, "Both"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(reader.GetAll(c.type), 1);
    auto item = com::ComPtr<qcItem>(dynamic_cast<qcItem*>(reader.Item(com::Variant(1)).get()));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ItemType(), c.type);
    EXPECT_EQ(item->Name(), c.name);
  }
  ASSERT_EQ(reader.GetAll(9), 2);
  auto* tax = dynamic_cast<ItemSalesTax*>(reader.Item(com::Variant("State")).get());
  ASSERT_TRUE(tax);
  EXPECT_EQ(tax->TaxRate().scaled, 83750);  // four decimals kept
  ASSERT_EQ(reader.GetAll(0), 7);
  auto* both = dynamic_cast<ItemSalesTaxGroup*>(reader.Item(com::Variant("Both")).get());
  ASSERT_TRUE(both);
  EXPECT_EQ(both->TaxRate().scaled, 103750);  // the members' rates, read back with them
  auto* group = dynamic_cast<ItemGroup*>(reader.Item(com::Variant("Pack")).get());
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->PrintItemsInGroup());
  ASSERT_EQ(group->GroupLines()->Count(), 1);
  EXPECT_FLOAT_EQ(group->GroupLines()->Item(com::Variant(1))->Quantity(), 2);
  ASSERT_EQ(reader.GetAll(7), 1);
  auto* discount = dynamic_cast<ItemDiscount*>(reader.Item(com::Variant(1)).get());
  EXPECT_TRUE(discount->AmountIsPercent());
  EXPECT_EQ(discount->Account(), "Special Events");
  ASSERT_EQ(reader.GetAll(8), 1);
  EXPECT_EQ(dynamic_cast<ItemPayment*>(reader.Item(com::Variant(1)).get())->DepositToAccount(), "Checking");

  // A subtotal's description goes back as a modify; a discount is deleted by its kind.
  auto* sub = dynamic_cast<ItemSubtotal*>(items->Item(com::Variant("Sub")).get());
  ASSERT_TRUE(sub);
  sub->SetDescription("After discounts");
  peer->Control({"forget"});
  EXPECT_EQ(items->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);
  ASSERT_EQ(reader.GetAll(5), 1);
  EXPECT_EQ(dynamic_cast<ItemSubtotal*>(reader.Item(com::Variant(1)).get())->Description(), "After discounts");
  const std::string discountId = items->Item(com::Variant("Member"))->ListID();
  EXPECT_EQ(items->Delete(discountId, 7), 0);
  EXPECT_EQ(reader.GetAll(7), 0);
  // A member of a group is in use.
  EXPECT_NE(ErrorOf([&] { items->Delete(items->Item(com::Variant("Sub"))->ListID(), 5); }), 0u);
}

TEST_F(ItemsAgainstThePackage, StockItemsAndFixedAssetsGoInChangeAndComeBack) {
  dynamic_cast<Accounts*>(company->Collection("Accounts").get())->GetAll();  // warm: the checks ask nothing
  auto books = items->AddInventory("Books", "Special Events", "Program Expenses", "Pledges Receivable", "", 12.5f,
                                   "Bought", 20, "Sold", 4);
  auto kit = items->AddAssembly("Kit", "Special Events", "Program Expenses", "Pledges Receivable", "", 0, "", 45, "",
                                2.5f);
  kit->Components()->Add(2, "Books");
  Items::FixedAssetFields f;
  f.AcquiredAsNew = true;
  f.AssetAccount = "Pledges Receivable";
  f.PurchaseDesc = "Delivery van";
  f.PurchaseDate = com::Date{46027};
  f.PurchaseCost = 18000;
  f.Location = "Yard";
  auto van = items->AddFixedAsset("Van", f);
  peer->Control({"forget"});
  EXPECT_EQ(items->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);
  for (const com::ComPtr<qcItem>& item : std::vector<com::ComPtr<qcItem>>{books, kit, van}) {
    EXPECT_EQ(item->ObjectState(), qoObjectStateClean) << item->Name();
    EXPECT_FALSE(item->ListID().empty()) << item->Name();
  }
  EXPECT_EQ(kit->Components()->Count(), 1);  // the answer's components replace the ones sent

  Items reader;
  ASSERT_EQ(reader.GetAll(2), 1);
  auto* part = dynamic_cast<ItemInventory*>(reader.Item(com::Variant("Books")).get());
  ASSERT_TRUE(part);
  EXPECT_FLOAT_EQ(part->SalesPrice(), 20);
  EXPECT_FLOAT_EQ(part->ReOrderPoint(), 4);
  EXPECT_EQ(part->AssetAccount(), "Pledges Receivable");
  ASSERT_EQ(reader.GetAll(11), 1);
  auto* assembly = dynamic_cast<ItemAssembly*>(reader.Item(com::Variant("Kit")).get());
  ASSERT_TRUE(assembly);
  EXPECT_EQ(assembly->BuildPoint().scaled, 25000);
  ASSERT_EQ(assembly->Components()->Count(), 1);
  EXPECT_EQ(assembly->Components()->Item(com::Variant(1))->Item(), "Books");
  ASSERT_EQ(reader.GetAll(12), 1);
  auto* asset = dynamic_cast<ItemFixedAsset*>(reader.Item(com::Variant("Van")).get());
  ASSERT_TRUE(asset);
  EXPECT_TRUE(asset->AcquiredAsNew());
  EXPECT_EQ(asset->Location(), "Yard");
  EXPECT_EQ(asset->PurchaseDate().days, 46027);

  // Changes go back as modifies in one message: a new build point, an emptied location.
  kit->SetBuildPoint(com::Currency{50000});
  van->SetLocation("");
  books->SetSalesPrice(22);
  peer->Control({"forget"});
  EXPECT_EQ(items->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);
  ASSERT_EQ(reader.GetAll(0), 3);
  EXPECT_EQ(dynamic_cast<ItemAssembly*>(reader.Item(com::Variant("Kit")).get())->BuildPoint().scaled, 50000);
  EXPECT_EQ(dynamic_cast<ItemFixedAsset*>(reader.Item(com::Variant("Van")).get())->Location(), "");
  EXPECT_FLOAT_EQ(dynamic_cast<ItemInventory*>(reader.Item(com::Variant("Books")).get())->SalesPrice(), 22);

  // A part in an assembly is in use; assemblies and fixed assets are not deleted this way.
  EXPECT_NE(ErrorOf([&] { items->Delete(books->ListID(), 2); }), 0u);
  EXPECT_EQ(ErrorOf([&] { items->Delete(kit->ListID(), 11); }), 0x8004044Du);
}

// A sold asset with accented texts and a leap-day sale goes in and comes back as sent: the sale
// that has a date but no description, the price forms and the year-end amounts.
TEST_F(ItemsAgainstThePackage, ASoldFixedAssetComesBackAsSent) {
  dynamic_cast<Accounts*>(company->Collection("Accounts").get())->GetAll();
  Items::FixedAssetFields f;
  f.AssetAccount = "Pledges Receivable";
  f.PurchaseDesc = "Fourgon acheté à Zürich";
  f.PurchaseDate = com::Date{43890};  // 2020-02-29
  f.PurchaseCost = 12.5f;
  f.SalesDate = com::Date{45351};     // 2024-02-29
  f.SalesPrice = 1250.5f;
  f.SalesExpense = com::Currency{752500};
  f.CostBasis = 9999.99f;
  f.YearEndAccumulatedDepreciation = com::Currency{12345678};
  f.YearEndBookValue = com::Currency{125000};
  f.Notes = "Vendu à l'école — reçu nº 7";
  auto added = items->AddFixedAsset("Fourgon Élan", f);
  EXPECT_EQ(items->Commit(), 0);

  Items reader;
  ASSERT_EQ(reader.GetAll(12), 1);
  auto* asset = dynamic_cast<ItemFixedAsset*>(reader.Item(com::Variant("Fourgon Élan")).get());
  ASSERT_TRUE(asset);
  EXPECT_FALSE(asset->AcquiredAsNew());
  EXPECT_EQ(asset->PurchaseDesc(), f.PurchaseDesc);
  EXPECT_EQ(asset->PurchaseDate().days, 43890);
  EXPECT_FLOAT_EQ(asset->PurchaseCostValue(), 12.5f);
  EXPECT_EQ(asset->SalesDesc(), "");
  EXPECT_EQ(asset->SalesDate().days, 45351);
  EXPECT_FLOAT_EQ(asset->SalesPrice(), 1250.5f);
  EXPECT_FLOAT_EQ(asset->SalesExpense(), 75.25f);
  EXPECT_FLOAT_EQ(asset->CostBasis(), 9999.99f);
  EXPECT_EQ(asset->YearEndAccumulatedDepreciation().scaled, 12345700);  // two decimals on the wire
  EXPECT_EQ(asset->YearEndBookValue().scaled, 125000);
  EXPECT_EQ(asset->Notes(), f.Notes);
  EXPECT_EQ(asset->AssetAccount(), "Pledges Receivable");

  // The sale changes through a modify: a description and a new price.
  added->SetSalesDesc("Cédé à la paroisse");
  added->SetSalesPrice(990.25f);
  EXPECT_EQ(added->ObjectState(), qoObjectStateDirty);
  EXPECT_EQ(items->Commit(), 0);
  Items again;
  ASSERT_EQ(again.GetAll(12), 1);
  auto* changed = dynamic_cast<ItemFixedAsset*>(again.Item(com::Variant("Fourgon Élan")).get());
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->SalesDesc(), "Cédé à la paroisse");
  EXPECT_EQ(changed->SalesDate().days, 45351);
  EXPECT_FLOAT_EQ(changed->SalesPrice(), 990.25f);
}

}  // namespace
}  // namespace tandrel
