// The smaller lists: terms of both kinds in one name space and the mixed terms query, sales
// reps whose entity must be a name but not a customer, to-do notes by done status, the
// templates and codes a new company starts with, and wage items naming an account.
#include "peer_fixture.h"
#include "qbxmlrp/errors.h"
#include "testing/sqlite_query.h"

namespace qbxmlrp_test {
namespace {

using ResponderSmallLists = PeerTest;

std::string Status(const std::string& reply) { return At(reply, "/QBXML/QBXMLMsgsRs/*/@statusCode"); }

TEST_F(ResponderSmallLists, EachListTakesItsOwnAddsAndRefusesWhatItMust) {
  Send(CustomerAdd("Ada") + "<VendorAddRq><VendorAdd><Name>Print Co</Name></VendorAdd></VendorAddRq>");
  struct Case {
    std::string request;
    const char* code;
  } cases[] = {
      {"<StandardTermsAddRq><StandardTermsAdd><Name>Net 60</Name><StdDueDays>60</StdDueDays></StandardTermsAdd></StandardTermsAddRq>", "0"},
      {"<DateDrivenTermsAddRq><DateDrivenTermsAdd><Name>net 60</Name><DayOfMonthDue>1</DayOfMonthDue></DateDrivenTermsAdd></DateDrivenTermsAddRq>", "3100"},
      {"<DateDrivenTermsAddRq><DateDrivenTermsAdd><Name>15th</Name><IsActive>0</IsActive><DayOfMonthDue>15</DayOfMonthDue></DateDrivenTermsAdd></DateDrivenTermsAddRq>", "0"},
      {"<SalesRepAddRq><SalesRepAdd><Initial>PC</Initial><IsActive>true</IsActive><SalesRepEntityRef><FullName>Print Co</FullName></SalesRepEntityRef></SalesRepAdd></SalesRepAddRq>", "0"},
      {"<SalesRepAddRq><SalesRepAdd><Initial>AD</Initial><SalesRepEntityRef><FullName>Ada</FullName></SalesRepEntityRef></SalesRepAdd></SalesRepAddRq>", "3140"},
      {"<SalesRepAddRq><SalesRepAdd><Initial>pc</Initial><SalesRepEntityRef><FullName>Print Co</FullName></SalesRepEntityRef></SalesRepAdd></SalesRepAddRq>", "3100"},
      {"<PayrollItemWageAddRq><PayrollItemWageAdd><Name>Salary</Name><WageType>SalaryRegular</WageType><ExpenseAccountRef><FullName>Program Expenses</FullName></ExpenseAccountRef></PayrollItemWageAdd></PayrollItemWageAddRq>", "0"},
      {"<PayrollItemWageAddRq><PayrollItemWageAdd><Name>Bonus</Name><WageType>Bonus</WageType><ExpenseAccountRef><FullName>No Such</FullName></ExpenseAccountRef></PayrollItemWageAdd></PayrollItemWageAddRq>", "3140"},
      {"<ToDoAddRq><ToDoAdd><Notes>Call</Notes><IsActive>1</IsActive><IsDone>0</IsDone></ToDoAdd></ToDoAddRq>", "0"},
      {"<ToDoAddRq><ToDoAdd><Notes>Call</Notes><IsDone>1</IsDone><ReminderDate>2027-01-05</ReminderDate></ToDoAdd></ToDoAddRq>", "0"},
      {"<CustomerMsgAddRq><CustomerMsgAdd><Name>Thank you.</Name><IsActive>1</IsActive></CustomerMsgAdd></CustomerMsgAddRq>", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Status(Send(c.request)), c.code) << c.request;

  // Both kinds of terms in one answer, in name order; the seed's two among them.
  std::string terms = Send("<TermsQueryRq><ActiveStatus>All</ActiveStatus></TermsQueryRq>");
  EXPECT_EQ(At(terms, "count(//StandardTermsRet)"), "3");
  EXPECT_EQ(At(terms, "count(//DateDrivenTermsRet)"), "1");
  EXPECT_EQ(At(terms, "//DateDrivenTermsRet/IsActive"), "false");
  EXPECT_EQ(At(Send("<TermsQueryRq/>"), "count(//DateDrivenTermsRet)"), "0");  // active only
  EXPECT_EQ(At(Send("<StandardTermsQueryRq><FullName>Net 60</FullName></StandardTermsQueryRq>"), "//StdDueDays"), "60");

  // The rep's entity comes back with its ListID; the wage item's account too.
  EXPECT_NE(At(Send("<SalesRepQueryRq/>"), "//SalesRepRet[Initial='PC']/SalesRepEntityRef/ListID"), "");
  EXPECT_EQ(At(Send("<PayrollItemWageQueryRq/>"), "//ExpenseAccountRef/FullName"), "Program Expenses");

  struct Done {
    const char* status;
    const char* count;
  } done[] = {{"All", "2"}, {"DoneOnly", "1"}, {"NotDoneOnly", "1"}};
  for (const Done& d : done)
    EXPECT_EQ(At(Send(std::string("<ToDoQueryRq><DoneStatus>") + d.status + "</DoneStatus></ToDoQueryRq>"), "count(//ToDoRet)"),
              d.count)
        << d.status;
  EXPECT_EQ(At(Send("<ToDoQueryRq><DoneStatus>DoneOnly</DoneStatus></ToDoQueryRq>"), "//ToDoRet/IsDone"), "true");
}

// An add names no price level's type: it is the kind of what the add holds.
TEST_F(ResponderSmallLists, APriceLevelIsOfTheKindItsAddHolds) {
  Send("<PriceLevelAddRq><PriceLevelAdd><Name>Members</Name><PriceLevelFixedPercentage>-10</PriceLevelFixedPercentage>"
       "</PriceLevelAdd></PriceLevelAddRq><PriceLevelAddRq><PriceLevelAdd><Name>Schools</Name><PriceLevelPerItem><ItemRef>"
       "<FullName>Tuition</FullName></ItemRef><CustomPrice>9.00</CustomPrice></PriceLevelPerItem></PriceLevelAdd>"
       "</PriceLevelAddRq>");
  const std::string levels = Send("<PriceLevelQueryRq/>");
  EXPECT_EQ(At(levels, "//PriceLevelRet[Name='Members']/PriceLevelType"), "FixedPercentage");
  EXPECT_EQ(At(levels, "//PriceLevelRet[Name='Schools']/PriceLevelType"), "PerItem");
}

TEST_F(ResponderSmallLists, ANewCompanyHasItsTemplatesCodesAndTerms) {
  std::string reply = Send("<TemplateQueryRq requestID=\"1\"/><SalesTaxCodeQueryRq/>");
  EXPECT_EQ(At(reply, "//TemplateRet[Name='Donation Receipt']/TemplateType"), "SalesReceipt");
  EXPECT_EQ(At(reply, "count(//TemplateRet)"), "5");
  EXPECT_EQ(At(reply, "//SalesTaxCodeRet[Name='Tax']/IsTaxable"), "true");
  EXPECT_EQ(At(reply, "//SalesTaxCodeRet[Name='Non']/IsTaxable"), "false");
  // Templates come with the package: a message asking to add one does not parse.
  EXPECT_ANY_THROW(Send("<TemplateAddRq><TemplateAdd><Name>Mine</Name></TemplateAdd></TemplateAddRq>"));
  const std::string id = At(reply, "//TemplateRet[Name='Pledge Invoice']/ListID");
  // Nor is one deleted: the list delete has no template type.
  EXPECT_EQ(ErrorOf([&] { Send("<ListDelRq><ListDelType>Template</ListDelType><ListID>" + id + "</ListID></ListDelRq>"); }),
            std::uint32_t(qbxmlrp::kErrParse));
  EXPECT_EQ(At(Send("<TemplateQueryRq/>"), "count(//TemplateRet)"), "5");
}

// A company file made before these lists and fields existed opens with them added.
TEST_F(ResponderSmallLists, AnOlderCompanyFileGainsTheTablesAndColumnsItLacks) {
  const auto old = peer->MakeCompany("Old.sqlite");
  testing_support::SqliteQuery(old, "DROP TABLE sales_reps; DROP TABLE templates; ALTER TABLE other_names DROP COLUMN salutation;");
  ASSERT_EQ(testing_support::SqliteQuery(old, "SELECT count(*) FROM sqlite_master WHERE name = 'sales_reps'"), "0");
  rp->EndSession(ticket);
  peer->Control({"open", old.string()});
  ticket = rp->BeginSession("", 2);
  std::string reply = Send(
      "<OtherNameAddRq><OtherNameAdd><Name>Office</Name><Salutation>Dr</Salutation></OtherNameAdd></OtherNameAddRq>"
      "<SalesRepAddRq><SalesRepAdd><Initial>OF</Initial><SalesRepEntityRef><FullName>Office</FullName></SalesRepEntityRef>"
      "</SalesRepAdd></SalesRepAddRq><TemplateQueryRq/>");
  EXPECT_EQ(At(reply, "//OtherNameRet/Salutation"), "Dr");
  EXPECT_EQ(At(reply, "//SalesRepAddRs/@statusCode"), "0");
  EXPECT_EQ(At(reply, "count(//TemplateRet)"), "5");
}

}  // namespace
}  // namespace qbxmlrp_test
