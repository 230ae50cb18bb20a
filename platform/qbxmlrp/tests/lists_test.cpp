// The lists: names unique across the name lists, edit sequences, references, hierarchy,
// queries with their filters and iterators, secret fields, data extensions and deletion.
#include "peer_fixture.h"
#include "qbxmlrp/errors.h"
#include "testing/sqlite_query.h"

namespace qbxmlrp_test {
namespace {

using ResponderLists = PeerTest;

// Customers, vendors, other names and employees share one set of names, compared without regard to
// case, while classes and accounts each stand apart. The employee request carries no Name element:
// the clash comes from the name put together out of Harbor and Trust. The last vendor, with a free
// name, shows that the refusals are about the name and not about vendor adds as such.
TEST_F(ResponderLists, ANameIsUniqueAcrossTheNameListsButNotAcrossOtherLists) {
  Send(CustomerAdd("Harbor Trust"));
  struct Case {
    std::string request;
    const char* code;
  } cases[] = {
      {"<VendorAddRq><VendorAdd><Name>harbor trust</Name></VendorAdd></VendorAddRq>", "3100"},
      {"<OtherNameAddRq><OtherNameAdd><Name>Harbor Trust</Name></OtherNameAdd></OtherNameAddRq>", "3100"},
      {"<EmployeeAddRq><EmployeeAdd><FirstName>Harbor</FirstName><LastName>Trust</LastName></EmployeeAdd></EmployeeAddRq>", "3100"},
      {"<ClassAddRq><ClassAdd><Name>Harbor Trust</Name></ClassAdd></ClassAddRq>", "0"},
      {"<AccountAddRq><AccountAdd><Name>Harbor Trust</Name><AccountType>Bank</AccountType></AccountAdd></AccountAddRq>", "0"},
      {"<VendorAddRq><VendorAdd><Name>Harbor Supplies</Name></VendorAdd></VendorAddRq>", "0"},
  };
  // The path takes the status from whichever response element is there, because its name differs
  // with each kind of request.
  for (const Case& c : cases) EXPECT_EQ(At(Send(c.request), "/QBXML/QBXMLMsgsRs/*/@statusCode"), c.code) << c.request;
}

// Within one message too, a name in use is refused before anything is written, and the refused
// add takes no id: the next record gets the one after the first's.
TEST_F(ResponderLists, ANameTakenEarlierInTheSameMessageIsRefusedAndTakesNoId) {
  // The four requests travel in one message, so the second and third can only be refused if the
  // check sees a name added moments earlier in the same message. The requestID on each ties an
  // answer to its request.
  const std::string reply =
      Send(CustomerAdd("Ada Brandt", "1") + CustomerAdd("ADA BRANDT", "2") +
           "<VendorAddRq requestID=\"3\"><VendorAdd><Name>ada brandt</Name></VendorAdd></VendorAddRq>" +
           CustomerAdd("Cy Okafor", "4"));
  EXPECT_EQ(At(reply, "//*[@requestID='1']/@statusCode"), "0");
  EXPECT_EQ(At(reply, "//*[@requestID='2']/@statusCode"), "3100");
  // A refused add answers with its status alone and no record inside.
  EXPECT_EQ(At(reply, "count(//*[@requestID='2']/*)"), "0");
  EXPECT_EQ(At(reply, "//*[@requestID='3']/@statusCode"), "3100");
  EXPECT_EQ(At(reply, "//*[@requestID='4']/@statusCode"), "0");
  // A ListID starts with a hexadecimal counter, ends it with a dash and goes on with a second
  // part. Only the text before the dash is converted: 80FFFFFF-1 would give 2164260863.
  auto counter = [&](const char* rq) {
    const std::string id = At(reply, std::string("//*[@requestID='") + rq + "']//ListID");
    return std::stoull(id.substr(0, id.find('-')), nullptr, 16);
  };
  // Two requests were refused between these two adds. Had either used up a number, the gap would
  // be more than 1.
  EXPECT_EQ(counter("4"), counter("1") + 1);
  // A separate message reads the lists back, so this checks what was stored and not just what the
  // adds answered.
  const std::string all = Send("<CustomerQueryRq requestID=\"5\"/><VendorQueryRq requestID=\"6\"/>");
  EXPECT_EQ(At(all, "count(//CustomerRet[FullName='Ada Brandt'])"), "1");
  EXPECT_EQ(At(all, "count(//VendorRet)"), "0");
}

// An add read flat (the plain form) and one read as a document (a comment sends it there)
// keep and answer the same values: empty elements as empty texts, entities decoded, booleans.
TEST_F(ResponderLists, AnAddReadFlatKeepsWhatTheDocumentsAddKeeps) {
  // Covers the forms in which the two readers could differ: a named and a numeric entity, an
  // element nested in an address, and empty elements written both as a pair of tags and as a
  // single closed one.
  const std::string fields =
      "<CompanyName>A &amp; B</CompanyName><BillAddress><Addr1></Addr1><City>Portland</City></BillAddress>"
      "<Phone/><Fax></Fax><Email>a&#64;b.org</Email>";
  const std::string flat = Send(CustomerAdd("Flat", "1", fields));
  const std::string doc = Send("<!-- by the document -->" + CustomerAdd("Document", "2", fields));
  const std::string query = Send("<CustomerQueryRq requestID=\"3\"><FullName>Flat</FullName><FullName>Document</FullName>"
                                 "</CustomerQueryRq>");
  // A missing element and an empty one can both read as empty text, so the count entries are there
  // to tell them apart. ShipAddress was not sent and stands for the missing case.
  for (const char* path : {"CompanyName", "BillAddress/Addr1", "count(BillAddress/Addr1)", "BillAddress/City", "Phone",
                           "count(Phone)", "count(Fax)", "Email", "count(ShipAddress)"}) {
    const std::string p = path;
    auto at = [&](const std::string& reply, const std::string& ret, const std::string& name) {
      // For a count entry the wrapper is taken off, the path is set under the customer's record,
      // and the count is put back around the whole. The text count(Phone) has 12 characters:
      // skipping 6 and taking 12 less 7, that is 5, leaves Phone. Other entries are used as they
      // are.
      const std::string inner = "//" + ret + "[Name='" + name + "']/" + (p.rfind("count(", 0) == 0 ? p.substr(6, p.size() - 7) : p);
      return At(reply, p.rfind("count(", 0) == 0 ? "count(" + inner + ")" : inner);
    };
    // The first comparison sets the two add answers side by side, the second the two stored
    // records, so a difference in either the answering or the storing shows up.
    EXPECT_EQ(at(flat, "CustomerRet", "Flat"), at(doc, "CustomerRet", "Document")) << path;
    EXPECT_EQ(at(query, "CustomerRet", "Flat"), at(query, "CustomerRet", "Document")) << path;
  }
  // Fixes one result outright. The comparisons above only ask for equality and would still hold if
  // both readers dropped the element.
  EXPECT_EQ(At(query, "count(//CustomerRet[Name='Flat']/Phone)"), "1");  // kept as an empty text
}

// The library sends the characters of Windows-1252's upper half as the numbers of their bytes
// ("&#146;"), as the package reads them: a customer and an account so named, read flat or as a
// document, keep their names and answer them with those characters.
TEST_F(ResponderLists, NamesSentWithTheCodePagesNumbersComeBackAsTheirCharacters) {
  // The literals are broken before cole and before the A because a hexadecimal escape in C++ takes
  // in every hex digit that follows; unbroken, the c of cole would become part of the escape. The
  // accented letters go as plain UTF-8, the others as numbers: 146 must come back as the right
  // single quote, U+2019, and 128 as the euro sign, U+20AC.
  const std::string sent = "Dons \xC3\xA0 l&#146;\xC3\xA9" "cole &#147;A&#148; &#150; &#128;";
  const std::string kept = "Dons \xC3\xA0 l\xE2\x80\x99\xC3\xA9" "cole \xE2\x80\x9C" "A\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC";
  const struct {
    const char* read;
    const char* before;  // a comment sends the message to the document's reader
    // Keeps the names of the two passes apart; without it the second pass would add a customer and
    // an account whose names are already in use.
    const char* suffix;
  } cases[] = {{"flat", "", " 1"}, {"document", "<!-- by the document -->", " 2"}};
  for (const auto& c : cases) {
    const std::string added =
        Send(std::string(c.before) + CustomerAdd(sent + c.suffix, "1") +
             "<AccountAddRq requestID=\"2\"><AccountAdd><Name>" + sent + c.suffix +
             "</Name><AccountType>Income</AccountType></AccountAdd></AccountAddRq>");
    EXPECT_EQ(At(added, "//CustomerRet/Name"), kept + c.suffix) << c.read;
    EXPECT_EQ(At(added, "//AccountRet/FullName"), kept + c.suffix) << c.read;
    // The customer is looked up with the numeric references and the account below with the
    // characters themselves, so both spellings in a query have to reach the stored name.
    const std::string customers = Send("<CustomerQueryRq><FullName>" + sent + c.suffix + "</FullName></CustomerQueryRq>");
    EXPECT_EQ(At(customers, "//CustomerRet/FullName"), kept + c.suffix) << c.read;
    const std::string accounts = Send("<AccountQueryRq><FullName>" + kept + c.suffix + "</FullName></AccountQueryRq>");
    EXPECT_EQ(At(accounts, "//AccountRet/Name"), kept + c.suffix) << c.read;
  }
}

TEST_F(ResponderLists, AModificationNeedsTheCurrentEditSequence) {
  // Sets the peer's clock before the add, so that the new edit sequence checked below does not
  // depend on real time passing between the two requests.
  peer->Control({"clock", "1767000000"});
  std::string added = Send(CustomerAdd("Ada"));
  const std::string id = At(added, "//ListID"), sequence = At(added, "//EditSequence");
  auto mod = [&](const std::string& seq, const std::string& name) {
    return Send("<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>" + seq + "</EditSequence><Name>" + name +
                "</Name></CustomerMod></CustomerModRq>");
  };
  std::string first = mod(sequence, "Ada Brandt");
  EXPECT_EQ(At(first, "//CustomerModRs/@statusCode"), "0");
  EXPECT_NE(At(first, "//EditSequence"), sequence);  // newer even within the same second
  // Ada Brandt was accepted, so the sequence from the add is out of date and this gets 3200. The
  // next request repeats the same rename with the sequence from the accepted answer and goes
  // through.
  EXPECT_EQ(At(mod(sequence, "Ada B."), "//CustomerModRs/@statusCode"), "3200");
  EXPECT_EQ(At(mod(At(first, "//EditSequence"), "Ada B."), "//CustomerRet/Name"), "Ada B.");
  // An employee's name follows the part of it a modification changes.
  std::string eve = Send("<EmployeeAddRq><EmployeeAdd><FirstName>Eve</FirstName><LastName>Lund</LastName></EmployeeAdd></EmployeeAddRq>");
  // Only the last name is sent. The first name stays Eve, and the record's name is put together
  // again from both parts.
  std::string renamed = Send("<EmployeeModRq><EmployeeMod><ListID>" + At(eve, "//ListID") + "</ListID><EditSequence>" +
                             At(eve, "//EditSequence") + "</EditSequence><LastName>Berg</LastName></EmployeeMod></EmployeeModRq>");
  EXPECT_EQ(At(renamed, "//EmployeeRet/Name"), "Eve Berg");
  // No record has this id. The answer is 3120 and not 3200, so an unknown id is reported ahead of
  // the edit sequence.
  EXPECT_EQ(At(Send("<CustomerModRq><CustomerMod><ListID>80FFFFFF-1</ListID><EditSequence>1</EditSequence></CustomerMod></CustomerModRq>"),
               "//CustomerModRs/@statusCode"),
            "3120");
}

TEST_F(ResponderLists, ChildrenTakeTheirParentsFullNameAndMoveWithIt) {
  std::string parent = Send(CustomerAdd("Harbor"));
  Send("<CustomerAddRq><CustomerAdd><Name>Gala</Name><ParentRef><FullName>Harbor</FullName></ParentRef></CustomerAdd></CustomerAddRq>");
  EXPECT_EQ(At(Send("<CustomerQueryRq><FullName>Harbor:Gala</FullName></CustomerQueryRq>"), "//Sublevel"), "1");
  // Uses the edit sequence from the parent's own add, although a child was added since. The rename
  // takes effect only if adding the child left that sequence current.
  Send("<CustomerModRq><CustomerMod><ListID>" + At(parent, "//ListID") + "</ListID><EditSequence>" +
       At(parent, "//EditSequence") + "</EditSequence><Name>Harbour</Name></CustomerMod></CustomerModRq>");
  // Searches by the end of the full name, which the parent's rename does not touch, so the child
  // is found whether or not it moved and the checks below can tell which.
  std::string child = Send("<CustomerQueryRq><NameFilter><MatchCriterion>EndsWith</MatchCriterion><Name>Gala</Name></NameFilter></CustomerQueryRq>");
  EXPECT_EQ(At(child, "//CustomerRet/FullName"), "Harbour:Gala");
  EXPECT_EQ(At(child, "//CustomerRet/ParentRef/FullName"), "Harbour");
}

TEST_F(ResponderLists, AnIteratorPagesThroughEveryCustomerOnce) {
  std::string adds;
  char name[32];
  // The numbers are padded to five digits so that the order of the names as text is also their
  // numeric order. The page comparison and the final Donor 02499 both depend on that. All 2500
  // adds go in one message.
  for (int i = 0; i < 2500; ++i) {
    std::snprintf(name, sizeof name, "Donor %05d", i);
    adds += CustomerAdd(name, std::to_string(i));
  }
  Send(adds);
  std::string reply = Send("<CustomerQueryRq requestID=\"1\" iterator=\"Start\"><MaxReturned>1000</MaxReturned></CustomerQueryRq>");
  const std::string iteratorId = At(reply, "//CustomerQueryRs/@iteratorID");
  // Starts with the first page's figures; the loop adds those of each later page. With 2500
  // customers and pages of 1000, the remaining counts run 1500, 500, 0 and the page sizes 1000,
  // 1000, 500.
  std::vector<std::string> remaining{At(reply, "//CustomerQueryRs/@iteratorRemainingCount")};
  std::vector<std::string> counts{At(reply, "count(//CustomerRet)")};
  std::string last = At(reply, "//CustomerRet[last()]/Name");
  while (remaining.back() != "0") {
    reply = Send("<CustomerQueryRq iterator=\"Continue\" iteratorID=\"" + iteratorId + "\"><MaxReturned>1000</MaxReturned></CustomerQueryRq>");
    // Each page must begin strictly after the end of the one before, so no customer is repeated at
    // a page boundary. Together with the page sizes adding up to 2500, this shows that none was
    // skipped.
    EXPECT_LT(last, At(reply, "//CustomerRet[1]/Name"));
    last = At(reply, "//CustomerRet[last()]/Name");
    remaining.push_back(At(reply, "//CustomerQueryRs/@iteratorRemainingCount"));
    counts.push_back(At(reply, "count(//CustomerRet)"));
  }
  EXPECT_EQ(remaining, (std::vector<std::string>{"1500", "500", "0"}));
  EXPECT_EQ(counts, (std::vector<std::string>{"1000", "1000", "500"}));
  EXPECT_EQ(last, "Donor 02499");
  // A finished iterator is gone.
  EXPECT_EQ(At(Send("<CustomerQueryRq iterator=\"Continue\" iteratorID=\"" + iteratorId + "\"/>"), "//@statusCode"), "3120");
}

TEST_F(ResponderLists, QueriesFilterAndReturnOnlyTheElementsAsked) {
  Send(CustomerAdd("Ada", "1") + CustomerAdd("Bo", "2", "<IsActive>false</IsActive>") + CustomerAdd("Cy", "3"));
  // Without a status filter only active customers are answered, so Bo is absent from the first
  // case. The range from B to Cz would take in Bo as well, but he is left out as inactive. Asking
  // by full name is different: it returns Bo in spite of his status.
  struct Case {
    std::string filter;
    const char* names;
  } cases[] = {
      {"", "AdaCy"},
      {"<ActiveStatus>All</ActiveStatus>", "AdaBoCy"},
      {"<ActiveStatus>InactiveOnly</ActiveStatus>", "Bo"},
      {"<MaxReturned>1</MaxReturned>", "Ada"},
      {"<NameRangeFilter><FromName>B</FromName><ToName>Cz</ToName></NameRangeFilter>", "Cy"},
      {"<NameFilter><MatchCriterion>Contains</MatchCriterion><Name>y</Name></NameFilter>", "Cy"},
      {"<FullName>Bo</FullName><FullName>Cy</FullName>", "BoCy"},
  };
  for (const Case& c : cases) {
    std::string reply = Send("<CustomerQueryRq>" + c.filter + "</CustomerQueryRq>");
    std::string names;
    auto list = Parse(reply)->SelectNodes("//CustomerRet/Name");
    for (int i = 0; i < list->length(); ++i) names += list->item(i)->text();
    EXPECT_EQ(names, c.names) << c.filter;
  }
  std::string partial = Send("<CustomerQueryRq><FullName>Ada</FullName><FullName>Nobody</FullName></CustomerQueryRq>");
  // Some names found and some not gives 500; none found gives 1, as with any query that comes up
  // empty.
  EXPECT_EQ(At(partial, "//CustomerQueryRs/@statusCode"), "500");
  EXPECT_EQ(At(Send("<CustomerQueryRq><FullName>Nobody</FullName></CustomerQueryRq>"), "//CustomerQueryRs/@statusCode"), "1");
  std::string only = Send("<CustomerQueryRq><FullName>Ada</FullName><IncludeRetElement>Name</IncludeRetElement></CustomerQueryRq>");
  // The one child is the Name that was asked for; not even the ListID comes along uninvited.
  EXPECT_EQ(At(only, "count(//CustomerRet/*)"), "1");
}

// The same secrets are looked at from two sides, first in the answers and then in the company's
// database.
TEST_F(ResponderLists, SecretFieldsAreStoredProtectedAndAnsweredMasked) {
  std::string reply = Send(CustomerAdd("Ada", "1",
                                       "<CreditCardInfo><CreditCardNumber>4111111111111111</CreditCardNumber>"
                                       "<ExpirationMonth>12</ExpirationMonth></CreditCardInfo>") +
                           "<EmployeeAddRq><EmployeeAdd><FirstName>Eve</FirstName><LastName>Lund</LastName><SSN>123-45-6789</SSN>"
                           "</EmployeeAdd></EmployeeAddRq>");
  // All but the last four characters become x: 16 digits give twelve x and 1111. The 11 characters
  // of the SSN give seven x and 6789, so its dashes are covered too.
  EXPECT_EQ(At(reply, "//CustomerRet/CreditCardInfo/CreditCardNumber"), "xxxxxxxxxxxx1111");
  EXPECT_EQ(At(reply, "//EmployeeRet/SSN"), "xxxxxxx6789");
  EXPECT_EQ(At(reply, "//EmployeeRet/Name"), "Eve Lund");
  const auto company = peer->DefaultCompany();
  // Reads the table directly, past the responder and its masking, to see what was really written.
  // The check that follows is a starts-with test: rfind from position 0 gives 0 only if the text
  // begins with the prefix.
  const std::string stored = testing_support::SqliteQuery(company, "SELECT card_number FROM customers");
  EXPECT_EQ(stored.rfind("bvsec1:", 0), 0u) << stored;
  // Searches for the four digits that the masked answer does show. Finding none means the column
  // holds neither the number nor its masked form.
  EXPECT_EQ(testing_support::SqliteQuery(company, "SELECT count(*) FROM employees WHERE ssn LIKE '%6789%'"), "0");
}

TEST_F(ResponderLists, EachEditionTakesItsOwnNationalId) {
  // Switches the peer to the CA edition, which must happen before the first request as both checks
  // depend on it.
  peer->Control({"host", "CA", "13", "0", "1.0,2.0,CA3.0,13.0"});
  auto employee = [](const std::string& id) {
    return "<EmployeeAddRq><EmployeeAdd><FirstName>Eve</FirstName><LastName>Lund</LastName>" + id + "</EmployeeAdd></EmployeeAddRq>";
  };
  // A field foreign to the edition fails the whole message with a parse error, so there is no
  // reply with a status to read, and the error has to be caught instead.
  EXPECT_EQ(ErrorOf([&] { Send(employee("<SSN>123-45-6789</SSN>")); }), qbxmlrp::kErrParse);
  // The mask counts characters, not digits. This number has 11 with its spaces, so seven are
  // covered and the last four are a space and 286.
  EXPECT_EQ(At(Send(employee("<SIN>046 454 286</SIN>")), "//EmployeeRet/SIN"), "xxxxxxx 286");
}

TEST_F(ResponderLists, ADataExtensionIsDefinedSetAndReturnedForItsOwner) {
  const std::string owner = "{6B063959-81B0-4B9C-B2A7-8B4E6E2E0D6A}";
  Send(CustomerAdd("Ada"));
  // Four requests in an order that matters: the definition, a second one whose name differs only
  // in case, a value for Ada, and a value for a customer who does not exist. The second is refused
  // as a duplicate with 3100, the last for its reference with 3140.
  std::string reply = Send(
      "<DataExtDefAddRq><DataExtDefAdd><OwnerID>" + owner + "</OwnerID><DataExtName>DonorID</DataExtName><DataExtType>STR255TYPE"
      "</DataExtType><AssignToObject>Customer</AssignToObject></DataExtDefAdd></DataExtDefAddRq>"
      "<DataExtDefAddRq><DataExtDefAdd><OwnerID>" + owner + "</OwnerID><DataExtName>donorid</DataExtName><DataExtType>STR255TYPE"
      "</DataExtType></DataExtDefAdd></DataExtDefAddRq>"
      "<DataExtAddRq><DataExtAdd><OwnerID>" + owner + "</OwnerID><DataExtName>DonorID</DataExtName><ListDataExtType>Customer"
      "</ListDataExtType><ListObjRef><FullName>Ada</FullName></ListObjRef><DataExtValue>D-17</DataExtValue></DataExtAdd></DataExtAddRq>"
      "<DataExtAddRq><DataExtAdd><OwnerID>" + owner + "</OwnerID><DataExtName>DonorID</DataExtName><ListDataExtType>Customer"
      "</ListDataExtType><ListObjRef><FullName>Nobody</FullName></ListObjRef><DataExtValue>D-18</DataExtValue></DataExtAdd></DataExtAddRq>");
  EXPECT_EQ(At(reply, "count(//DataExtDefAddRs[@statusCode='0'])"), "1");
  EXPECT_EQ(At(reply, "count(//DataExtDefAddRs[@statusCode='3100'])"), "1");
  EXPECT_EQ(At(reply, "//DataExtAddRs[2]/@statusCode"), "3140");
  // Values come back only to a query that names their owner. The same query without the OwnerID
  // returns none, and the company's own record has none because the value was set on Ada.
  std::string query = Send("<CustomerQueryRq><FullName>Ada</FullName><OwnerID>" + owner + "</OwnerID></CustomerQueryRq>");
  EXPECT_EQ(At(query, "//CustomerRet/DataExtRet/DataExtValue"), "D-17");
  EXPECT_EQ(At(Send("<CustomerQueryRq><FullName>Ada</FullName></CustomerQueryRq>"), "count(//DataExtRet)"), "0");
  EXPECT_EQ(At(Send("<CompanyQueryRq><OwnerID>" + owner + "</OwnerID></CompanyQueryRq>"), "count(//DataExtRet)"), "0");
}

// A definition renamed carries its values to the new name; assigned to one more object and
// taken off another; deleted by its owner and name.
TEST_F(ResponderLists, ADataExtensionDefinitionIsRenamedReassignedAndDeleted) {
  // Unlike in the test above, the tags are part of the text here, as it goes unchanged into
  // definitions, values, modifies, deletes and queries.
  const std::string owner = "<OwnerID>{6B063959-81B0-4B9C-B2A7-8B4E6E2E0D6A}</OwnerID>";
  // Region is the definition under test, assigned to customers and vendors, with the value North
  // on Ada. Area exists only so that a rename can run into a name already taken.
  Send(CustomerAdd("Ada") + "<DataExtDefAddRq><DataExtDefAdd>" + owner +
       "<DataExtName>Region</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject>"
       "<AssignToObject>Vendor</AssignToObject></DataExtDefAdd></DataExtDefAddRq><DataExtDefAddRq><DataExtDefAdd>" +
       owner + "<DataExtName>Area</DataExtName><DataExtType>STR255TYPE</DataExtType></DataExtDefAdd></DataExtDefAddRq>"
       "<DataExtAddRq><DataExtAdd>" + owner + "<DataExtName>Region</DataExtName><ListDataExtType>Customer</ListDataExtType>"
       "<ListObjRef><FullName>Ada</FullName></ListObjRef><DataExtValue>North</DataExtValue></DataExtAdd></DataExtAddRq>");
  const auto mod = [&](const std::string& name, const std::string& rest) {
    return Send("<DataExtDefModRq><DataExtDefMod>" + owner + "<DataExtName>" + name + "</DataExtName>" + rest +
                "</DataExtDefMod></DataExtDefModRq>");
  };
  // Both refusals leave Region as it was, and the accepted modify after them relies on finding it
  // under that name. A taken new name gives 3100, an unknown definition 3120.
  EXPECT_EQ(At(mod("Region", "<DataExtNewName>Area</DataExtNewName>"), "//DataExtDefModRs/@statusCode"), "3100");
  EXPECT_EQ(At(mod("Nothing", "<DataExtNewName>Zone</DataExtNewName>"), "//DataExtDefModRs/@statusCode"), "3120");
  std::string reply = mod("Region", "<DataExtNewName>Zone</DataExtNewName><AssignToObject>Employee</AssignToObject>"
                                    "<RemoveFromObject>Vendor</RemoveFromObject>");
  EXPECT_EQ(At(reply, "//DataExtDefRet/DataExtName"), "Zone");
  // Customer and Vendor, plus Employee, less Vendor: two remain, with the newly assigned one
  // second.
  EXPECT_EQ(At(reply, "count(//DataExtDefRet/AssignToObject)"), "2");
  EXPECT_EQ(At(reply, "//DataExtDefRet/AssignToObject[2]"), "Employee");
  const std::string customer = "<CustomerQueryRq><FullName>Ada</FullName>" + owner + "</CustomerQueryRq>";
  EXPECT_EQ(At(Send(customer), "//DataExtRet[DataExtName='Zone']/DataExtValue"), "North");

  // Sent twice: the first removes the definition, and the second no longer finds it. Ada's value
  // goes with the definition, so the customer query that answered North now returns no extension
  // at all.
  const std::string del = "<DataExtDefDelRq>" + owner + "<DataExtName>Zone</DataExtName></DataExtDefDelRq>";
  EXPECT_EQ(At(Send(del), "//DataExtDefDelRs/@statusCode"), "0");
  EXPECT_EQ(At(Send(del), "//DataExtDefDelRs/@statusCode"), "3120");
  EXPECT_EQ(At(Send(customer), "count(//DataExtRet)"), "0");
}

// An opening balance is taken with the add and is no field of the answer; a job's status and
// dates are kept and answered.
TEST_F(ResponderLists, ACustomerIsAddedWithAnOpeningBalanceAndAJobsDates) {
  std::string reply = Send(CustomerAdd("Hall Roof", "1",
                                       "<OpenBalance>120.00</OpenBalance><OpenBalanceDate>2026-01-31</OpenBalanceDate>"
                                       "<JobStatus>InProgress</JobStatus><JobStartDate>2026-02-01</JobStartDate>"
                                       "<JobProjectedEndDate>2026-05-01</JobProjectedEndDate><JobEndDate>2026-06-01</JobEndDate>"));
  EXPECT_EQ(At(reply, "//CustomerAddRs/@statusCode"), "0");
  // The add is accepted with the balance, yet the record in the answer has no such element. What
  // becomes of the amount is not checked here.
  EXPECT_EQ(At(reply, "count(//CustomerRet/OpenBalance)"), "0");
  std::string query = Send("<CustomerQueryRq><FullName>Hall Roof</FullName></CustomerQueryRq>");
  EXPECT_EQ(At(query, "//CustomerRet/JobStatus"), "InProgress");
  EXPECT_EQ(At(query, "//CustomerRet/JobStartDate"), "2026-02-01");
  EXPECT_EQ(At(query, "//CustomerRet/JobProjectedEndDate"), "2026-05-01");
  EXPECT_EQ(At(query, "//CustomerRet/JobEndDate"), "2026-06-01");
  // The same for a vendor's opening balance.
  reply = Send("<VendorAddRq><VendorAdd><Name>Print Co</Name><OpenBalance>40.00</OpenBalance></VendorAdd></VendorAddRq>");
  EXPECT_EQ(At(reply, "//VendorAddRs/@statusCode"), "0");
  EXPECT_EQ(At(reply, "count(//VendorRet/OpenBalance)"), "0");
  // And for an account's, at every version.
  for (const char* version : {"13.0", "1.0"}) {
    // The version is part of the account's name because both rounds add to the same list, where a
    // repeated name would be refused.
    reply = Send(std::string("<AccountAddRq><AccountAdd><Name>Savings ") + version + "</Name><AccountType>Bank</AccountType>"
                 "<OpenBalance>500.00</OpenBalance><OpenBalanceDate>2026-01-31</OpenBalanceDate></AccountAdd></AccountAddRq>",
                 "continueOnError", version);
    EXPECT_EQ(At(reply, "//AccountAddRs/@statusCode"), "0") << version << reply;
    EXPECT_EQ(At(reply, "count(//AccountRet/OpenBalance)"), "0") << version;
  }
}

// A customer's mobile and pager numbers, its statement with the parent's and how its forms go
// out are kept, answered in their places and changed by a modify; at 1.0 as at 13.0.
TEST_F(ResponderLists, ACustomersMobilePagerAndDeliveryAreKeptAndAnswered) {
  for (const char* version : {"13.0", "1.0"}) {
    // One name for each version, since the second round adds to the list that already holds the
    // first customer.
    const std::string name = std::string("Gala ") + version;
    const std::string added = Send(CustomerAdd(name, "1",
                                               "<Phone>555-0100</Phone><Mobile>555-0101</Mobile><Pager>555-0102</Pager>"
                                               "<AltPhone>555-0103</AltPhone><Notes>Board</Notes>"
                                               "<IsStatementWithParent>1</IsStatementWithParent><DeliveryMethod>Email"
                                               "</DeliveryMethod>"),
                                   "continueOnError", version);
    // Stops the test here on failure, because the modify below takes its id and edit sequence from
    // this customer's record.
    ASSERT_EQ(At(added, "//CustomerAddRs/@statusCode"), "0") << version << added;
    const std::string query = Send("<CustomerQueryRq><FullName>" + name + "</FullName></CustomerQueryRq>");
    EXPECT_EQ(At(query, "//CustomerRet/Mobile"), "555-0101") << version;
    EXPECT_EQ(At(query, "//CustomerRet/Pager"), "555-0102") << version;
    // Checks order as well as content. Each step takes the very next sibling and requires its
    // name, so AltPhone is reached only if Phone, Mobile, Pager and AltPhone stand directly one
    // after another. An element in between or a swapped pair leaves the path without a match.
    EXPECT_EQ(At(query, "//CustomerRet/Phone/following-sibling::*[1][self::Mobile]/following-sibling::*[1][self::Pager]"
                        "/following-sibling::*[1][self::AltPhone]"),
              "555-0103")
        << version << " " << query;
    // Sent as 1 and answered as true: the value is read as a boolean and written back in one form.
    EXPECT_EQ(At(query, "//CustomerRet/IsStatementWithParent"), "true") << version;
    EXPECT_EQ(At(query, "//CustomerRet/DeliveryMethod"), "Email") << version;
    const std::string modified = Send("<CustomerModRq><CustomerMod><ListID>" + At(query, "//CustomerRet/ListID") +
                                      "</ListID><EditSequence>" + At(query, "//CustomerRet/EditSequence") +
                                      "</EditSequence><Mobile>555-0199</Mobile><DeliveryMethod>Print</DeliveryMethod>"
                                      "</CustomerMod></CustomerModRq>");
    EXPECT_EQ(At(modified, "//CustomerRet/Mobile"), "555-0199") << version << modified;
    EXPECT_EQ(At(modified, "//CustomerRet/DeliveryMethod"), "Print") << version;
  }
  // A delivery the package does not know is refused with its message.
  EXPECT_EQ(ErrorOf([&] { Send(CustomerAdd("Posted", "1", "<DeliveryMethod>Post</DeliveryMethod>")); }),
            std::uint32_t(qbxmlrp::kErrParse));
}

// An employee named in the add keeps that name; one named by its person names only takes them.
TEST_F(ResponderLists, AnEmployeesNameIsTheOneGivenOrItsPersonNames) {
  // Both employees have a first and a last name, and only the first also has a Name. That one
  // keeps Eve L. where the parts would have given Eve Lund; the second becomes Bo Berg.
  std::string reply = Send("<EmployeeAddRq><EmployeeAdd><Name>Eve L.</Name><FirstName>Eve</FirstName><LastName>Lund</LastName>"
                           "</EmployeeAdd></EmployeeAddRq><EmployeeAddRq><EmployeeAdd><FirstName>Bo</FirstName>"
                           "<LastName>Berg</LastName></EmployeeAdd></EmployeeAddRq>",
                           "continueOnError", "2.0");
  EXPECT_EQ(At(reply, "//EmployeeAddRs[1]/EmployeeRet/Name"), "Eve L.");
  EXPECT_EQ(At(reply, "//EmployeeAddRs[2]/EmployeeRet/Name"), "Bo Berg");
}

TEST_F(ResponderLists, TheSeedCompanyHoldsTheChartOfAccountsAndClasses) {
  // Nothing is added first, so these values describe the company as each test finds it. Changing
  // the seeded accounts or classes means changing the checks here.
  std::string reply = Send("<AccountQueryRq><AccountType>Income</AccountType></AccountQueryRq><ClassQueryRq/>");
  EXPECT_EQ(At(reply, "//AccountRet[FullName='Contributions:Grants']/Sublevel"), "1");
  EXPECT_EQ(At(reply, "count(//ClassRet)"), "3");
  EXPECT_EQ(At(reply, "count(//AccountRet[AccountType!='Income'])"), "0");
}

TEST_F(ResponderLists, AnEntityQueryAnswersEveryNameListAndOnlyPartlyWithoutRights) {
  Send(CustomerAdd("Ada") + "<VendorAddRq><VendorAdd><Name>Print Co</Name></VendorAdd></VendorAddRq>" +
       "<OtherNameAddRq><OtherNameAdd><Name>Trustee</Name></OtherNameAdd></OtherNameAddRq>");
  // One customer, one vendor and one other name. The total of 3 holds only while the company
  // starts without names of its own in these lists.
  EXPECT_EQ(At(Send("<EntityQueryRq/>"), "count(//EntityQueryRs/*)"), "3");
  peer->Control({"rights", "none"});
  std::string partial = Send("<EntityQueryRq/>");
  // Losing the rights does not empty the answer. The status becomes 3260 and the vendor is left
  // out, while the customer and the other name are still answered, which makes 2.
  EXPECT_EQ(At(partial, "//EntityQueryRs/@statusCode"), "3260");
  EXPECT_EQ(At(partial, "count(//VendorRet)"), "0");
  EXPECT_EQ(At(partial, "count(//CustomerRet|//OtherNameRet)"), "2");
}

}  // namespace
}  // namespace qbxmlrp_test
