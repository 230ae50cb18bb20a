// Items in the responder (services, non-inventory parts, other charges; inventory parts,
// assemblies with their components and fixed assets): accounts and parents checked, names unique among items,
// queries by kind and across kinds with the list filters, modifies with their edit sequence
// (a renamed parent moves its sub-items), and deletes that refuse an item with sub-items.
#include "peer_fixture.h"

namespace qbxmlrp_test {
namespace {

// Sends item requests to the responder as XML text and compares single values picked out of the
// replies by path. The helpers build the parts that service requests share, and each test then
// runs a fixed sequence in which later steps use records, ids and edit sequences left by earlier
// ones, so requests cannot be reordered freely. The exact totals and name lists expected here hold
// only when the company starts without items. Refused requests are mixed in with accepted ones,
// and the later counts show that they left no record behind.
class ResponderItems : public PeerTest {
 protected:
  // The texts are spliced in as they are, so a name holding an ampersand or angle bracket must
  // arrive already escaped. Whatever follows the name goes in more, a parent reference before the
  // price block. The whole reply comes back, which lets a caller read the status, the id or the
  // edit sequence.
  std::string Add(const std::string& name, const std::string& more) {
    return Send("<ItemServiceAddRq><ItemServiceAdd><Name>" + name + "</Name>" + more +
                "</ItemServiceAdd></ItemServiceAddRq>");
  }
  static std::string Block(const std::string& account, const char* price = "45.00") {
    return "<SalesOrPurchase><Desc>Work</Desc><Price>" + std::string(price) + "</Price><AccountRef><FullName>" +
           account + "</FullName></AccountRef></SalesOrPurchase>";
  }
  // Joins the full names of the services in reply order and passes over items of other kinds; no
  // services gives an empty text. The separator is one space, so a name that itself holds a space
  // looks like two in the result.
  static std::string Names(const std::string& reply) {
    std::string out;
    auto nodes = Parse(reply)->SelectNodes("//ItemServiceRet/FullName");
    for (long i = 0; i < nodes->length(); ++i) out += (out.empty() ? "" : " ") + nodes->item(i)->text();
    return out;
  }
};

TEST_F(ResponderItems, ServicesAreCheckedAddedAndQueried) {
  struct Case {
    std::string name, more;
    const char* status;
  };
  // Order matters. Hourly needs Labor to exist, and labor is refused with 3100 because names are
  // compared without regard to case. Night can appear twice because both adds fail with 3140, the
  // first on its parent and the second on its account, so the name is never taken.
  const Case cases[] = {
      {"Labor", Block("Program Expenses"), "0"},
      {"Hourly", "<ParentRef><FullName>Labor</FullName></ParentRef>" + Block("Program Expenses", "30.00"), "0"},
      {"Design", "<SalesAndPurchase><SalesDesc>Layout</SalesDesc><SalesPrice>80.00</SalesPrice><IncomeAccountRef>"
                 "<FullName>Special Events</FullName></IncomeAccountRef><PurchaseCost>20.00</PurchaseCost>"
                 "<ExpenseAccountRef><FullName>Program Expenses</FullName></ExpenseAccountRef></SalesAndPurchase>", "0"},
      {"labor", Block("Program Expenses"), "3100"},
      {"Night", "<ParentRef><FullName>Nowhere</FullName></ParentRef>" + Block("Program Expenses"), "3140"},
      {"Night", Block("No Such Account"), "3140"},
  };
  for (const Case& c : cases) EXPECT_EQ(At(Add(c.name, c.more), "//ItemServiceAddRs/@statusCode"), c.status) << c.name;

  // A sub-item is found by its parent's name and its own joined with a colon, and one parent above
  // it makes Sublevel 1. Its price is the 30.00 it was added with, not the parent's 45.00.
  const std::string hourly = Send("<ItemServiceQueryRq><FullName>Labor:Hourly</FullName></ItemServiceQueryRq>");
  EXPECT_EQ(At(hourly, "//Sublevel"), "1");
  EXPECT_EQ(At(hourly, "//SalesOrPurchase/Price"), "30.00");
  EXPECT_EQ(At(hourly, "//SalesOrPurchase/AccountRef/FullName"), "Program Expenses");
  EXPECT_EQ(At(Send("<ItemQueryRq><FullName>Design</FullName></ItemQueryRq>"), "//SalesAndPurchase/ExpenseAccountRef/FullName"),
            "Program Expenses");

  struct Query {
    std::string filter, names;
  };
  // Answers come sorted by name, not in the order of adding: Design was added last but stands
  // first, so a limit of 1 returns it. Labor:Hourly passes the Lab filter although its own name is
  // Hourly, so the match is on the full name. The range from E leaves out Design.
  const Query queries[] = {
      {"", "Design Labor Labor:Hourly"},
      {"<MaxReturned>1</MaxReturned>", "Design"},
      {"<NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Lab</Name></NameFilter>", "Labor Labor:Hourly"},
      {"<NameRangeFilter><FromName>E</FromName><ToName>Z</ToName></NameRangeFilter>", "Labor Labor:Hourly"},
  };
  for (const Query& q : queries) EXPECT_EQ(Names(Send("<ItemQueryRq>" + q.filter + "</ItemQueryRq>")), q.names) << q.filter;

  // The other block kinds: their own records, their own queries, parents of their own kind.
  const auto add = [&](const std::string& kind, const std::string& name, const std::string& more) {
    // Takes the kind as a parameter because the request, its aggregate and the answer all carry it
    // in their element names. The status is therefore looked up by attribute alone, which is clear
    // only while the message holds one request.
    return At(Send("<" + kind + "AddRq><" + kind + "Add><Name>" + name + "</Name>" + more + "</" + kind + "Add></" + kind +
                   "AddRq>"),
              "//@statusCode");
  };
  EXPECT_EQ(add("ItemNonInventory", "Paper", Block("Program Expenses")), "0");
  EXPECT_EQ(add("ItemOtherCharge", "Fee", "<SalesOrPurchase><PricePercent>3.00</PricePercent><AccountRef><FullName>"
                                          "Special Events</FullName></AccountRef></SalesOrPurchase>"), "0");
  // Labor exists, but as a service. A parent of another kind is answered like a missing one, with
  // 3140.
  EXPECT_EQ(add("ItemNonInventory", "Sheets", "<ParentRef><FullName>Labor</FullName></ParentRef>" + Block("Program Expenses")),
            "3140");
  const std::string all = Send("<ItemQueryRq/>");
  // Labor, Labor:Hourly and Design; the three refused adds above left nothing.
  EXPECT_EQ(At(all, "count(//ItemServiceRet)"), "3");
  EXPECT_EQ(At(all, "//ItemNonInventoryRet/Name"), "Paper");
  EXPECT_EQ(At(all, "//ItemOtherChargeRet/SalesOrPurchase/PricePercent"), "3.00");
  // Counts every child of the answer rather than one element name, so an item of another kind
  // slipping into this query would be noticed.
  EXPECT_EQ(At(Send("<ItemOtherChargeQueryRq/>"), "count(//ItemOtherChargeQueryRs/*)"), "1");
}

TEST_F(ResponderItems, ModifiesMoveSubItemsAndDeletesKeepParentsInUse) {
  const std::string labor = Add("Labor", Block("Program Expenses"));
  // The sequence is kept as a constant on purpose: it is current for the first rename and out of
  // date for the second.
  const std::string id = At(labor, "//ListID"), sequence = At(labor, "//EditSequence");
  const std::string hourly = At(Add("Hourly", "<ParentRef><FullName>Labor</FullName></ParentRef>" + Block("Program Expenses")), "//ListID");
  const auto rename = [&](const std::string& seq) {
    return Send("<ItemServiceModRq><ItemServiceMod><ListID>" + id + "</ListID><EditSequence>" + seq +
                "</EditSequence><Name>Staff Time</Name><SalesOrPurchaseMod><Price>50.00</Price></SalesOrPurchaseMod>"
                "</ItemServiceMod></ItemServiceModRq>");
  };
  const std::string changed = rename(sequence);
  EXPECT_EQ(At(changed, "//@statusCode"), "0");
  EXPECT_EQ(At(changed, "//SalesOrPurchase/Price"), "50.00");
  EXPECT_EQ(At(changed, "//SalesOrPurchase/Desc"), "Work");  // what the modify left out stays
  // The accepted rename gave the record a new edit sequence, so sending the old one again is
  // refused with 3200 although the content is the same.
  EXPECT_EQ(At(rename(sequence), "//@statusCode"), "3200");
  // Reads as two names, Staff Time and Staff Time:Hourly. The sub-item was not modified itself;
  // its full name follows the parent's.
  EXPECT_EQ(Names(Send("<ItemQueryRq/>")), "Staff Time Staff Time:Hourly");

  const auto del = [&](const std::string& listId) {
    return At(Send("<ListDelRq><ListDelType>ItemService</ListDelType><ListID>" + listId + "</ListID></ListDelRq>"),
              "//@statusCode");
  };
  // The parent is refused with 3170 while Hourly is under it, goes once Hourly is gone, and is
  // unknown (3120) the second time. With the last item deleted, the query answers status 1 for
  // nothing found instead of 0.
  EXPECT_EQ(del(id), "3170");
  EXPECT_EQ(del(hourly), "0");
  EXPECT_EQ(del(id), "0");
  EXPECT_EQ(del(id), "3120");
  EXPECT_EQ(At(Send("<ItemQueryRq/>"), "//@statusCode"), "1");
}

// A quantity adjustment names the difference or the new quantity; the value moves at the
// average cost either way.
TEST_F(ResponderItems, AQuantityAdjustmentTakesTheDifferenceOrTheNewQuantity) {
  // Ten books worth 125.00 give the average cost of 12.5 checked below. This reply is not
  // examined; a failed add would show up as failures in the loop.
  Send("<ItemInventoryAddRq><ItemInventoryAdd><Name>Books</Name><IncomeAccountRef><FullName>Special Events</FullName>"
       "</IncomeAccountRef><COGSAccountRef><FullName>Program Expenses</FullName></COGSAccountRef><AssetAccountRef>"
       "<FullName>Pledges Receivable</FullName></AssetAccountRef><QuantityOnHand>10</QuantityOnHand><TotalValue>125.00"
       "</TotalValue></ItemInventoryAdd></ItemInventoryAddRq>");
  // The cases build on each other: 10 less 2 leaves 8, then the new quantity sets 5 whatever was
  // there before, a difference of 3. In the other order the results would be 5 and 3.
  struct Case {
    const char* adjustment;
    const char* onHand;
  } cases[] = {{"<QuantityDifference>-2</QuantityDifference>", "8"}, {"<NewQuantity>5</NewQuantity>", "5"}};
  for (const Case& c : cases) {
    const std::string reply =
        Send("<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Program Expenses</FullName>"
             "</AccountRef><InventoryAdjustmentLineAdd><ItemRef><FullName>Books</FullName></ItemRef><QuantityAdjustment>" +
             std::string(c.adjustment) +
             "</QuantityAdjustment></InventoryAdjustmentLineAdd></InventoryAdjustmentAdd></InventoryAdjustmentAddRq>");
    EXPECT_EQ(At(reply, "//@statusCode"), "0") << c.adjustment;
    const std::string books = Send("<ItemInventoryQueryRq><FullName>Books</FullName></ItemInventoryQueryRq>");
    EXPECT_EQ(At(books, "//QuantityOnHand"), c.onHand) << c.adjustment;
    // Taking 2 books out at 12.5 leaves 100.00 over 8, still 12.5. Had the quantity moved without
    // the value, 125.00 over 8 would give 15.625.
    EXPECT_EQ(At(books, "//AverageCost"), "12.5") << c.adjustment;
  }
}

TEST_F(ResponderItems, StockKindsAndFixedAssetsAreAddedQueriedModifiedAndDeleted) {
  // Shared by the stock parts and assemblies, and written with leading zeros and five decimals so
  // that the queries below can show how the numbers are normalised.
  const std::string accounts =
      "<SalesPrice>0000020.00000</SalesPrice><IncomeAccountRef><FullName>Special Events</FullName></IncomeAccountRef>"
      "<PurchaseCost>0000012.50000</PurchaseCost><COGSAccountRef><FullName>Program Expenses</FullName>"
      "</COGSAccountRef><AssetAccountRef><FullName>Pledges Receivable</FullName></AssetAccountRef>";
  const auto add = [&](const std::string& kind, const std::string& body) {
    return Send("<" + kind + "AddRq><" + kind + "Add>" + body + "</" + kind + "Add></" + kind + "AddRq>");
  };
  struct Case {
    const char* kind;
    std::string body;
    const char* status;
  };
  // Books must come before Kit, which uses it as a component. Loose names a component that does
  // not exist, and Sub names a parent that is a part and not an assembly; both get 3140. Four adds
  // succeed: Books, Globes, Kit and Van.
  const Case cases[] = {
      {"ItemInventory", "<Name>Books</Name>" + accounts + "<ReorderPoint>0000004.00000</ReorderPoint><QuantityOnHand>"
                        "0000010.00000</QuantityOnHand><TotalValue>125.00</TotalValue>", "0"},
      {"ItemInventory", "<Name>Maps</Name><SalesPrice>1.00</SalesPrice><IncomeAccountRef><FullName>Special Events"
                        "</FullName></IncomeAccountRef>", "3130"},  // no asset account
      {"ItemInventory", "<Name>Globes</Name>" + accounts, "0"},
      {"ItemInventoryAssembly", "<Name>Kit</Name>" + accounts + "<BuildPoint>0000002.50000</BuildPoint>"
                                "<ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Books</FullName></ItemInventoryRef>"
                                "<Quantity>0000002.00000</Quantity></ItemInventoryAssemblyLine>", "0"},
      {"ItemInventoryAssembly", "<Name>Loose</Name>" + accounts + "<ItemInventoryAssemblyLine><ItemInventoryRef>"
                                "<FullName>Nothing</FullName></ItemInventoryRef></ItemInventoryAssemblyLine>", "3140"},
      {"ItemInventoryAssembly", "<Name>Sub</Name><ParentRef><FullName>Books</FullName></ParentRef>" + accounts, "3140"},
      {"ItemFixedAsset", "<Name>Van</Name><AcquiredAs>New</AcquiredAs><PurchaseDesc>Delivery van</PurchaseDesc>"
                         "<PurchaseDate>2026-01-05</PurchaseDate><PurchaseCost>0018000.00000</PurchaseCost><AssetAccountRef>"
                         "<FullName>Pledges Receivable</FullName></AssetAccountRef><Location>Yard</Location>"
                         "<YearEndBookValue>15000.00</YearEndBookValue>", "0"},
      {"ItemFixedAsset", "<Name>Desk</Name><AcquiredAs>Old</AcquiredAs><PurchaseDesc>Desk</PurchaseDesc><PurchaseDate>"
                         "2026-01-05</PurchaseDate><PurchaseCost>1.00</PurchaseCost>", "3130"},
  };
  for (const Case& c : cases) EXPECT_EQ(At(add(c.kind, c.body), "//@statusCode"), c.status) << c.kind << c.body;

  const std::string books = Send("<ItemInventoryQueryRq><FullName>Books</FullName></ItemInventoryQueryRq>");
  struct Field {
    const char* path;
    const char* value;
  };
  // Prices are answered with two decimals and quantities without padding: 0000020.00000 becomes
  // 20.00 and 0000004.00000 becomes 4. The average cost was never sent; it is 125.00 over 10.
  for (const Field& f : {Field{"//SalesPrice", "20.00"}, Field{"//PurchaseCost", "12.50"},
                         Field{"//COGSAccountRef/FullName", "Program Expenses"},
                         Field{"//AssetAccountRef/FullName", "Pledges Receivable"}, Field{"//ReorderPoint", "4"},
                         Field{"//QuantityOnHand", "10"}, Field{"//AverageCost", "12.5"}})
    EXPECT_EQ(At(books, f.path), f.value) << f.path;
  // The replies for the assembly and the asset are kept, since the modifies and deletes below take
  // their ids from them.
  const std::string kit = Send("<ItemInventoryAssemblyQueryRq/>");
  EXPECT_EQ(At(kit, "//BuildPoint"), "2.5");
  EXPECT_EQ(At(kit, "//ItemInventoryAssemblyLine/ItemInventoryRef/FullName"), "Books");
  EXPECT_EQ(At(kit, "//ItemInventoryAssemblyLine/Quantity"), "2");
  const std::string van = Send("<ItemQueryRq><FullName>Van</FullName></ItemQueryRq>");
  EXPECT_EQ(At(van, "//ItemFixedAssetRet/AcquiredAs"), "New");
  EXPECT_EQ(At(van, "//ItemFixedAssetRet/Location"), "Yard");
  // A fixed asset is answered without a FullName element, although the query finds it by that
  // name.
  EXPECT_EQ(At(van, "count(//ItemFixedAssetRet/FullName)"), "0");
  EXPECT_EQ(At(Send("<ItemQueryRq/>"), "count(//ItemQueryRs/*)"), "4");

  // Modifies: an assembly's components replaced, a fixed asset's emptied text cleared.
  const auto mod = [&](const std::string& kind, const std::string& reply, const std::string& body) {
    return Send("<" + kind + "ModRq><" + kind + "Mod><ListID>" + At(reply, "//ListID") + "</ListID><EditSequence>" +
                At(reply, "//EditSequence") + "</EditSequence>" + body + "</" + kind + "Mod></" + kind + "ModRq>");
  };
  // The component list sent replaces the old one whole: the count of 1 shows that Globes took the
  // place of Books instead of joining it. The delete checks at the end depend on this, as Globes
  // is now the part in use.
  const std::string rebuilt = mod("ItemInventoryAssembly", kit,
                                  "<BuildPoint>3</BuildPoint><ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Globes"
                                  "</FullName></ItemInventoryRef><Quantity>1</Quantity></ItemInventoryAssemblyLine>");
  EXPECT_EQ(At(rebuilt, "//@statusCode"), "0");
  EXPECT_EQ(At(rebuilt, "count(//ItemInventoryAssemblyLine)"), "1");
  EXPECT_EQ(At(rebuilt, "//ItemInventoryAssemblyLine/ItemInventoryRef/FullName"), "Globes");
  EXPECT_EQ(At(rebuilt, "//BuildPoint"), "3");
  // An element sent empty clears the field, while one left out keeps its value, as the year-end
  // book value shows.
  const std::string moved = mod("ItemFixedAsset", van, "<Location></Location><Notes>Dented</Notes>");
  EXPECT_EQ(At(moved, "//@statusCode"), "0");
  EXPECT_EQ(At(moved, "//Location"), "");
  EXPECT_EQ(At(moved, "//Notes"), "Dented");
  EXPECT_EQ(At(moved, "//YearEndBookValue"), "15000.00");

  // A part in an assembly is in use; the assembly and the asset go by their kinds.
  const auto del = [&](const std::string& kind, const std::string& reply) {
    return At(Send("<ListDelRq><ListDelType>" + kind + "</ListDelType><ListID>" + At(reply, "//ListID") +
                   "</ListID></ListDelRq>"),
              "//@statusCode");
  };
  const std::string globes = Send("<ItemInventoryQueryRq><FullName>Globes</FullName></ItemInventoryQueryRq>");
  // Globes is refused while Kit holds it and can be deleted once Kit is gone, so the assembly has
  // to go first.
  EXPECT_EQ(del("ItemInventory", globes), "3170");
  EXPECT_EQ(del("ItemInventoryAssembly", kit), "0");
  EXPECT_EQ(del("ItemInventory", globes), "0");
  EXPECT_EQ(del("ItemFixedAsset", van), "0");
  // Books is the one item left of the four.
  EXPECT_EQ(At(Send("<ItemQueryRq/>"), "count(//ItemQueryRs/*)"), "1");
}

}  // namespace
}  // namespace qbxmlrp_test
