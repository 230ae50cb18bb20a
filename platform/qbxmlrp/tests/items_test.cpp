// Items in the responder (services, non-inventory parts, other charges): accounts and parents checked, names unique among items,
// queries by kind and across kinds with the list filters, modifies with their edit sequence
// (a renamed parent moves its sub-items), and deletes that refuse an item with sub-items.
#include "peer_fixture.h"

namespace qbxmlrp_test {
namespace {

class ResponderItems : public PeerTest {
 protected:
  std::string Add(const std::string& name, const std::string& more) {
    return Send("<ItemServiceAddRq><ItemServiceAdd><Name>" + name + "</Name>" + more +
                "</ItemServiceAdd></ItemServiceAddRq>");
  }
  static std::string Block(const std::string& account, const char* price = "45.00") {
    return "<SalesOrPurchase><Desc>Work</Desc><Price>" + std::string(price) + "</Price><AccountRef><FullName>" +
           account + "</FullName></AccountRef></SalesOrPurchase>";
  }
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

  const std::string hourly = Send("<ItemServiceQueryRq><FullName>Labor:Hourly</FullName></ItemServiceQueryRq>");
  EXPECT_EQ(At(hourly, "//Sublevel"), "1");
  EXPECT_EQ(At(hourly, "//SalesOrPurchase/Price"), "30.00");
  EXPECT_EQ(At(hourly, "//SalesOrPurchase/AccountRef/FullName"), "Program Expenses");
  EXPECT_EQ(At(Send("<ItemQueryRq><FullName>Design</FullName></ItemQueryRq>"), "//SalesAndPurchase/ExpenseAccountRef/FullName"),
            "Program Expenses");

  struct Query {
    std::string filter, names;
  };
  const Query queries[] = {
      {"", "Design Labor Labor:Hourly"},
      {"<MaxReturned>1</MaxReturned>", "Design"},
      {"<NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Lab</Name></NameFilter>", "Labor Labor:Hourly"},
      {"<NameRangeFilter><FromName>E</FromName><ToName>Z</ToName></NameRangeFilter>", "Labor Labor:Hourly"},
  };
  for (const Query& q : queries) EXPECT_EQ(Names(Send("<ItemQueryRq>" + q.filter + "</ItemQueryRq>")), q.names) << q.filter;

  // The other block kinds: their own records, their own queries, parents of their own kind.
  const auto add = [&](const std::string& kind, const std::string& name, const std::string& more) {
    return At(Send("<" + kind + "AddRq><" + kind + "Add><Name>" + name + "</Name>" + more + "</" + kind + "Add></" + kind +
                   "AddRq>"),
              "//@statusCode");
  };
  EXPECT_EQ(add("ItemNonInventory", "Paper", Block("Program Expenses")), "0");
  EXPECT_EQ(add("ItemOtherCharge", "Fee", "<SalesOrPurchase><PricePercent>3.00</PricePercent><AccountRef><FullName>"
                                          "Special Events</FullName></AccountRef></SalesOrPurchase>"), "0");
  EXPECT_EQ(add("ItemNonInventory", "Sheets", "<ParentRef><FullName>Labor</FullName></ParentRef>" + Block("Program Expenses")),
            "3140");
  const std::string all = Send("<ItemQueryRq/>");
  EXPECT_EQ(At(all, "count(//ItemServiceRet)"), "3");
  EXPECT_EQ(At(all, "//ItemNonInventoryRet/Name"), "Paper");
  EXPECT_EQ(At(all, "//ItemOtherChargeRet/SalesOrPurchase/PricePercent"), "3.00");
  EXPECT_EQ(At(Send("<ItemOtherChargeQueryRq/>"), "count(//ItemOtherChargeQueryRs/*)"), "1");
}

TEST_F(ResponderItems, ModifiesMoveSubItemsAndDeletesKeepParentsInUse) {
  const std::string labor = Add("Labor", Block("Program Expenses"));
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
  EXPECT_EQ(At(rename(sequence), "//@statusCode"), "3200");
  EXPECT_EQ(Names(Send("<ItemQueryRq/>")), "Staff Time Staff Time:Hourly");

  const auto del = [&](const std::string& listId) {
    return At(Send("<ListDelRq><ListDelType>ItemService</ListDelType><ListID>" + listId + "</ListID></ListDelRq>"),
              "//@statusCode");
  };
  EXPECT_EQ(del(id), "3170");
  EXPECT_EQ(del(hourly), "0");
  EXPECT_EQ(del(id), "0");
  EXPECT_EQ(del(id), "3120");
  EXPECT_EQ(At(Send("<ItemQueryRq/>"), "//@statusCode"), "1");
}

}  // namespace
}  // namespace qbxmlrp_test
