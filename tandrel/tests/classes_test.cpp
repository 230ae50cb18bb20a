// The class list over a canned processor: the bodies, the keys and children of `Add`, the
// commit's request ids and refusals, and what only the master may do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_processor.h"
#include "query_texts.h"
#include "com/late.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/VendorTypes.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::ClassRet;
using testing::FakeProcessor;
using testing::Reply;
constexpr auto ErrorOf = testing::RaisedNumber;

class ClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
    classes = dynamic_cast<Classes*>(company->Collection("Classes").get());
    ASSERT_TRUE(classes);
  }
  void TearDown() override { ResetLibraryState(); }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
  Classes* classes = nullptr;
};

// One simple list as the tests of each kind's own words name it.
struct ListKind {
  const char* collection;
  std::string kind;
  std::int32_t objectType, listType;
  std::function<com::ComPtr<qcList>()> make;
};
template <class L>
ListKind KindOf(const char* collection, const char* kind, std::int32_t objectType, std::int32_t listType) {
  return {collection, kind, objectType, listType, [] { return com::ComPtr<qcList>(com::MakeObject<L>()); }};
}

// The company's master of the kind, held under the kind's key in its lists.
qcList* MasterOf(Company& company, const ListKind& k) {
  auto* list = dynamic_cast<qcList*>(company.Collection(k.collection).get());
  EXPECT_TRUE(list);
  if (!list) return nullptr;
  EXPECT_EQ(list->ListType(), k.listType);
  EXPECT_EQ(company.GetLists()->Item(com::Variant(k.kind)).get(), list);
  return list;
}

// A list a caller made itself refuses `Add` and `Commit` in the kind's words and stays empty.
void ExpectOnlyTheMasterAddsAndCommits(const ListKind& k, const char* name) {
  auto own = k.make();
  const com::ComPtr<com::IDispatch> ownFace(own);
  const std::string notMaster = "800403FD " + k.kind + ": This operation is only permitted on the master collection";
  EXPECT_EQ(testing::RaisedText([&] { com::Call(ownFace, "Add", name); }), notMaster);
  EXPECT_EQ(testing::RaisedText([&] { own->Commit(); }), notMaster);
  EXPECT_EQ(own->Count(), 0);
}

TEST_F(ClassesTest, BodiesOfANewAndAReadClass) {
  auto admin = classes->Add("Admin");
  xmlBldr b;
  admin->XMLInsert(b);
  EXPECT_EQ(b.GetXML().ToString(), "<Name>Admin</Name><IsActive>1</IsActive>");
  b.Clear();
  admin->XMLQueryRs(b);
  EXPECT_EQ(b.GetXML().ToString(),
            "<ListID></ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><Name>Admin</Name><FullName></FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>");

  // UserData: an object is held as itself and never written; a text is; Empty is not.
  const com::ComPtr<com::IDispatch> face(admin);
  auto tag = com::MakeObject<Class>();
  com::Put(face, "UserData", com::Variant(com::ComPtr<com::IDispatch>(tag)));
  EXPECT_EQ(com::Get(face, "UserData").ToDispatch().get(), static_cast<com::IDispatch*>(tag.get()));
  struct Held {
    com::Variant value;
    bool written;
  };
  for (const Held& h : {Held{com::Variant(com::ComPtr<com::IDispatch>(tag)), false}, Held{com::Variant("7"), true},
                        Held{com::Variant(), false}}) {
    com::Put(face, "UserData", h.value);
    b.Clear();
    admin->XMLQueryRs(b);
    EXPECT_EQ(b.GetXML().ToString().find("<UserData>7</UserData>") != std::string::npos, h.written);
    EXPECT_EQ(b.GetXML().ToString().find("UserData") != std::string::npos, h.written);
  }

  // The answer's two-level full name without a parent: the public one is the name alone.
  auto read = com::MakeObject<Class>();
  xml::Document two;
  two.LoadXml("<ClassRet><ListID>80000002-1</ListID><Name>B</Name><FullName>A:B</FullName><Newer>x</Newer></ClassRet>");
  read->FromDom(*two.documentElement());
  EXPECT_EQ(read->FullName(), "B");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  b.Clear();
  read->XMLQueryRs(b);
  EXPECT_NE(b.GetXML().ToString().find("<FullName>A:B</FullName>"), std::string::npos);
  b.Clear();
  EXPECT_EQ(ErrorOf([&] { read->XMLModify(b); }), 0x800403EBu);
  EXPECT_EQ(b.GetXML().ToString(), "");
}

// Only a New or changed class is checked: the name's length, then its parent, looked up only
// when there is one.
TEST_F(ClassesTest, ValidateChecksTheNameAndAsksForAParentOnlyWhenThereIsOne) {
  struct Case {
    std::string name;
    std::string parent;
    std::vector<std::uint32_t> errors;
  };
  const std::vector<Case> cases = {
      {std::string(31, 'n'), "", {}},
      {std::string(32, 'n'), "", {0x800403F5u}},
      {"", "", {0x800403F4u}},
      {"Payroll", "Nowhere", {0x800403F2u}},
      {"", "Nowhere", {0x800403F4u, 0x800403F2u}},
  };
  for (const auto& c : cases) {
    auto element = classes->Add(c.name, true, c.parent);
    const auto before = processor->sent.size();
    if (!c.parent.empty())
      processor->replies.push_back(Reply("<ClassQueryRs requestID=\"1\" statusCode=\"1\"/>"));
    EXPECT_EQ(element->Validate(), c.errors.empty()) << c.name.size() << c.parent;
    EXPECT_EQ(processor->sent.size(), before + (c.parent.empty() ? 0 : 1)) << c.name.size() << c.parent;
    std::vector<std::uint32_t> numbers;
    for (int i = 1; i <= element->Errors()->Count(); ++i)
      numbers.push_back(static_cast<std::uint32_t>(element->Errors()->Item(com::Variant(i))->Number()));
    EXPECT_EQ(numbers, c.errors) << c.name.size() << c.parent;
    classes->Clear();
  }
  // A Clean class passes whatever it holds, and its old errors go.
  auto read = com::MakeObject<Class>();
  read->Errors()->Add(static_cast<std::int32_t>(0x800403F4u), "Name", "Name cannot be null");
  xml::Document doc;
  doc.LoadXml("<ClassRet><ListID>80000009-1</ListID></ClassRet>");
  read->FromDom(*doc.documentElement());
  EXPECT_TRUE(read->Validate());
  EXPECT_EQ(read->Errors()->Count(), 0);
}

// A later class's parent, looked up in this same list while the classes are checked, keeps the
// failure of an earlier class on record: the whole list's check fails, and a commit sends only
// the sound class and still reports the one it left out.
TEST_F(ClassesTest, AParentLookedUpDuringTheChecksKeepsTheEarlierFailures) {
  const std::string dept = "<ClassQueryRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000001-1", "Dept") +
                           "</ClassQueryRs>";
  struct Case {
    const char* road;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"Validate", [&] { EXPECT_FALSE(classes->Validate()); }},
      {"Commit, error mode on", [&] {
         processor->replies.push_back(Reply("<ClassAddRs requestID=\"2\" statusCode=\"0\">" +
                                            ClassRet("80000002-1", "Payroll") + "</ClassAddRs>"));
         EXPECT_EQ(ErrorOf([&] { classes->Commit(); }), 0x800403FFu);
         EXPECT_NE(processor->sent.back().find("<ClassAddRq requestID = \"2\"><ClassAdd><Name>Payroll</Name>"),
                   std::string::npos);
         EXPECT_EQ(processor->sent.back().find("requestID = \"1\""), std::string::npos);
       }},
  };
  for (const auto& c : cases) {
    classes->Clear();
    classes->Add("");
    classes->Add("Payroll", true, "Dept");
    processor->replies.push_back(Reply(dept));
    c.run();
    ASSERT_EQ(classes->Errors()->Count(), 1) << c.road;
    auto failure = classes->Errors()->Item(com::Variant(1));
    EXPECT_EQ(static_cast<std::uint32_t>(failure->Number()), 0x800403F3u) << c.road;
    EXPECT_EQ(failure->Field(), "") << c.road;
    EXPECT_TRUE(classes->ItemExists(com::Variant("Dept"))) << c.road;
  }
}

TEST_F(ClassesTest, AddKeysUnderTheParentAndRefusesOffTheMaster) {
  auto dept = classes->Add("Dept");
  auto payroll = classes->Add("Payroll", true, "Dept");
  EXPECT_EQ(payroll->CollectionKey(), "Dept:Payroll");
  ASSERT_EQ(dept->Children()->Count(), 1);
  EXPECT_EQ(dept->Children()->Item(com::Variant(1))->FullName(), "Dept:Payroll");
  EXPECT_EQ(ErrorOf([&] { classes->Add("payroll", true, "DEPT"); }), 457u);

  auto own = com::MakeObject<Classes>();
  EXPECT_EQ(ErrorOf([&] { own->Add("Admin"); }), 0x800403FDu);
  EXPECT_EQ(own->Count(), 0);
  // It still reads the package's classes.
  processor->replies.push_back(Reply("<ClassQueryRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000001-1", "Admin") +
                                     "</ClassQueryRs>"));
  EXPECT_EQ(own->GetAll(), 1);
}

TEST_F(ClassesTest, CommitSendsOnlyTheNewAndAppliesItsAnswer) {
  State().session.errorMode = false;
  for (const char* id : {"80000001-1", "80000002-1"}) {
    xml::Document doc;
    doc.LoadXml(ClassRet(id, std::string("Read") + id));
    auto element = com::MakeObject<Class>();
    element->FromDom(*doc.documentElement());
    classes->AddObject(element);
  }
  classes->Add("Events");
  classes->Add("Grants");
  processor->replies.push_back(
      Reply("<ClassAddRs requestID=\"4\" statusCode=\"3000\" statusSeverity=\"Error\" statusMessage=\"QuickBooks "
            "error message: The name is odd\"/><ClassAddRs requestID=\"3\" statusCode=\"0\">" +
            ClassRet("80000003-1", "Events") + "</ClassAddRs>"));
  EXPECT_EQ(classes->Commit(), 1);
  const std::string& sent = processor->sent.back();
  EXPECT_NE(sent.find("<ClassAddRq requestID = \"3\">"), std::string::npos);
  EXPECT_EQ(sent.find("requestID = \"1\""), std::string::npos);
  auto events = classes->Item(com::Variant("Events"));
  EXPECT_EQ(events->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(events->ListID(), "80000003-1");
  auto grants = classes->Item(com::Variant("Grants"));
  EXPECT_EQ(grants->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(grants->Errors()->Count(), 1);
  EXPECT_EQ(grants->Errors()->Item(com::Variant(1))->Description(), "The name is odd");

  // A message that cannot be sent raises the failure whatever the error mode; the class stays
  // New and nothing is recorded against it.
  grants->Errors()->Clear();
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { classes->Commit(); }), 0x80040401u);
  processor->fail = false;
  EXPECT_EQ(grants->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(grants->Errors()->Count(), 0);
  EXPECT_EQ(classes->Errors()->Count(), 0);

  // A class marked changed is refused before anything is sent.
  grants->SetObjectState(qoObjectStateDirty);
  const auto count = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { classes->Commit(); }), 0x800403EBu);
  EXPECT_EQ(processor->sent.size(), count);
}

// A class stays under the key it was added under, whatever name the package's answer gives
// it: the key is read once, when the class joins the list.
TEST_F(ClassesTest, ACommittedClassKeepsTheKeyItWasAddedUnder) {
  auto admin = classes->Add("Admin");
  processor->replies.push_back(Reply("<ClassAddRs requestID=\"1\" statusCode=\"0\">" +
                                     ClassRet("80000004-1", "Administration") + "</ClassAddRs>"));
  EXPECT_EQ(classes->Commit(), 0);
  EXPECT_EQ(admin->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(admin->CollectionKey(), "Administration");
  EXPECT_EQ(classes->Item(com::Variant("Admin")).get(), admin.get());
  EXPECT_FALSE(classes->ItemExists(com::Variant("Administration")));
}

// `Commit(Member)` asks any object to validate; one that is not a class is then refused as
// the wrong type, and one that fails is recorded and nothing is sent.
TEST_F(ClassesTest, CommitOfAMemberValidatesItBeforeLookingForIt) {
  State().session.errorMode = false;
  const com::ComPtr<com::IDispatch> list(classes);
  const auto sent = processor->sent.size();
  auto other = com::MakeObject<CustomerType>();
  other->SetAddedName("Walk-in");
  EXPECT_EQ(ErrorOf([&] { com::Call(list, "Commit", com::Variant(com::ComPtr<com::IDispatch>(other))); }), 13u);
  other->SetAddedName("");
  EXPECT_EQ(com::Call(list, "Commit", com::Variant(com::ComPtr<com::IDispatch>(other))).ToInt32(), 1);
  ASSERT_EQ(classes->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(classes->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  // A class of another list passes its check and is not found here.
  auto stray = com::MakeObject<Class>();
  stray->SetAddedName("Stray");
  EXPECT_EQ(com::Call(list, "Commit", com::Variant(com::ComPtr<com::IDispatch>(stray))).ToInt32(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(classes->Errors()->Item(com::Variant(1))->Number()), 0x800403FEu);
  EXPECT_EQ(processor->sent.size(), sent);
}

// A reply's responses read as classes to add: the list is emptied, each class stays New and
// is linked under its parent, and the next commit adds each one in its place.
TEST_F(ClassesTest, ResponsesLoadedAsNewAreAddedByTheNextCommit) {
  classes->Add("Old");
  xml::Document reply;
  reply.LoadXml("<QBXMLMsgsRs><ClassAddRs statusCode=\"0\">" + ClassRet("80000001-1", "Dept") +
                "</ClassAddRs><ClassAddRs statusCode=\"0\"><ClassRet><ListID>80000002-1</ListID><Name>Payroll</Name>"
                "<ParentRef><FullName>Dept</FullName></ParentRef></ClassRet></ClassAddRs></QBXMLMsgsRs>");
  classes->LoadAsNew(*reply.documentElement()->childNodes());
  ASSERT_EQ(classes->Count(), 2);
  auto dept = classes->Item(com::Variant("Dept"));
  EXPECT_EQ(dept->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(classes->Item(com::Variant("Dept:Payroll"))->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(dept->Children()->Count(), 1);
  EXPECT_EQ(dept->Children()->Item(com::Variant(1))->FullName(), "Dept:Payroll");

  processor->replies.push_back(Reply("<ClassAddRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000001-1", "Dept") +
                                     "</ClassAddRs><ClassAddRs requestID=\"2\" statusCode=\"0\">" +
                                     ClassRet("80000002-1", "Payroll") + "</ClassAddRs>"));
  EXPECT_EQ(classes->Commit(), 0);
  const std::string& sent = processor->sent.back();
  EXPECT_NE(sent.find("<ClassAddRq requestID = \"1\"><ClassAdd><Name>Dept</Name>"), std::string::npos);
  EXPECT_NE(sent.find("<ClassAddRq requestID = \"2\"><ClassAdd><Name>Payroll</Name><IsActive>1</IsActive>"
                      "<ParentRef><FullName>Dept</FullName></ParentRef>"),
            std::string::npos);
  EXPECT_EQ(sent.find("<ListID>"), std::string::npos);
  EXPECT_EQ(dept->ObjectState(), qoObjectStateClean);
}

// The ship methods read a reply's responses as methods to add too: the list is emptied, each
// method stays New under its name, and the next commit adds each one in its place.
TEST_F(ClassesTest, ShipMethodsLoadedAsNewAreAddedByTheNextCommit) {
  auto* ships = dynamic_cast<ShipMethods*>(company->Collection("ShipMethods").get());
  ASSERT_TRUE(ships);
  ships->Add("Old");
  xml::Document reply;
  reply.LoadXml("<QBXMLMsgsRs><ShipMethodAddRs statusCode=\"0\"><ShipMethodRet><ListID>80000001-1</ListID>"
                "<Name>UPS</Name><IsActive>false</IsActive></ShipMethodRet></ShipMethodAddRs><ShipMethodAddRs "
                "statusCode=\"0\"><ShipMethodRet><Name>FedEx</Name></ShipMethodRet></ShipMethodAddRs></QBXMLMsgsRs>");
  ships->LoadAsNew(*reply.documentElement()->childNodes());
  ASSERT_EQ(ships->Count(), 2);
  EXPECT_FALSE(ships->ItemExists(com::Variant("Old")));
  auto ups = ships->Item(com::Variant("UPS"));
  EXPECT_EQ(ups->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(ships->Item(com::Variant("FedEx"))->ObjectState(), qoObjectStateNew);

  processor->replies.push_back(Reply("<ShipMethodAddRs requestID=\"1\" statusCode=\"0\"><ShipMethodRet><ListID>"
                                     "80000001-1</ListID><Name>UPS</Name></ShipMethodRet></ShipMethodAddRs>"
                                     "<ShipMethodAddRs requestID=\"2\" statusCode=\"0\"><ShipMethodRet><ListID>"
                                     "80000002-1</ListID><Name>FedEx</Name></ShipMethodRet></ShipMethodAddRs>"));
  EXPECT_EQ(ships->Commit(), 0);
  const std::string& sent = processor->sent.back();
  EXPECT_NE(sent.find("<ShipMethodAddRq requestID = \"1\"><ShipMethodAdd><Name>UPS</Name><IsActive>0</IsActive>"
                      "</ShipMethodAdd></ShipMethodAddRq><ShipMethodAddRq requestID = \"2\"><ShipMethodAdd><Name>FedEx"
                      "</Name><IsActive>1</IsActive></ShipMethodAdd>"),
            std::string::npos)
      << sent;
  EXPECT_EQ(sent.find("<ListID>"), std::string::npos);
  EXPECT_EQ(ups->ObjectState(), qoObjectStateClean);
}

// Lookups and deletes by their edges: an empty name asks nothing and leaves the errors; a
// delete of a class not held looks it up first and, told not to remove, keeps what it found; a
// commit with nothing to add sends nothing and raises nothing, whatever the last commit left.
TEST_F(ClassesTest, EmptyLookupsDeletesAndCommitsWithNothingToSend) {
  classes->Errors()->Add(1, "", "kept");
  const auto sent = processor->sent.size();
  EXPECT_FALSE(classes->GetByFullName(""));
  EXPECT_FALSE(classes->GetByListID(""));
  EXPECT_EQ(classes->Errors()->Count(), 1);
  EXPECT_EQ(processor->sent.size(), sent);

  processor->replies.push_back(Reply("<ClassQueryRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000005-1", "Far") +
                                     "</ClassQueryRs>"));
  processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>"));
  EXPECT_EQ(classes->Delete("80000005-1", false), 0);
  ASSERT_EQ(processor->sent.size(), sent + 2);
  EXPECT_NE(processor->sent[sent].find("<ClassQueryRq requestID = \"1\"><ListID>80000005-1</ListID>"), std::string::npos);
  EXPECT_NE(processor->sent[sent + 1].find("<ListDelRq requestID = \"1\"><ListDelType>Class</ListDelType>"),
            std::string::npos);
  EXPECT_TRUE(classes->ItemExists(com::Variant("Far")));

  // The error mode on: a refused add raises; once the refused class is gone, a commit with
  // nothing New sends nothing and returns 0.
  classes->Add("Odd");
  processor->replies.push_back(Reply("<ClassAddRs requestID=\"2\" statusCode=\"3100\" statusSeverity=\"Error\" "
                                     "statusMessage=\"in use\"/>"));
  EXPECT_EQ(ErrorOf([&] { classes->Commit(); }), 0x800403FFu);
  // A refusal without the package's message marker keeps its text whole.
  processor->replies.push_back(Reply("<ClassAddRs requestID=\"2\" statusCode=\"3000\" statusSeverity=\"Error\" "
                                     "statusMessage=\"The name is odd\"/>"));
  EXPECT_EQ(ErrorOf([&] { classes->Commit(); }), 0x800403FFu);
  auto odd = classes->Item(com::Variant("Odd"));
  ASSERT_EQ(odd->Errors()->Count(), 1);
  EXPECT_EQ(odd->Errors()->Item(com::Variant(1))->Description(), "The name is odd");
  EXPECT_EQ(odd->ObjectState(), qoObjectStateNew);
  classes->Remove(com::Variant("Odd"));
  const auto before = processor->sent.size();
  EXPECT_EQ(classes->Commit(), 0);
  EXPECT_EQ(processor->sent.size(), before);
}

// The kinds that follow the class list differ in their answer form and their add-only setters.
// The queries' texts; a full query empties the list whatever the reply, a filter that is
// refused keeps what was loaded.
TEST_F(ClassesTest, QueryTextsAndWhatAQueryLeavesLoaded) {
  const std::vector<testing::QueryText> cases = {
      {"active, 50", [&] { classes->GetActive(50); },
       "<ClassQueryRq requestID = \"1\"><MaxReturned>50</MaxReturned><ActiveStatus>ActiveOnly</ActiveStatus>"
       "</ClassQueryRq>"},
      {"all", [&] { classes->GetAll(); }, "<ClassQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></ClassQueryRq>"},
      {"date span", [&] { classes->GetByDateSpan(com::Date{46023}, com::Date{46024}, 3); },
       "<ClassQueryRq><MaxReturned>3</MaxReturned><FromModifiedDate>2026-01-01T00:00:00</FromModifiedDate>"
       "<ToModifiedDate>2026-01-02T00:00:00</ToModifiedDate></ClassQueryRq>"},
      // The package's schema takes neither "None" for a date nor a count below 1: a zero date is
      // no bound and a count below 1 is no limit.
      {"date span from no date", [&] { classes->GetByDateSpan(com::Date{0}, com::Date{46024}); },
       "<ClassQueryRq><ToModifiedDate>2026-01-02T00:00:00</ToModifiedDate></ClassQueryRq>"},
      {"name range, 5", [&] { classes->GetByNameRange("A", "M", 5); },
       "<ClassQueryRq><MaxReturned>5</MaxReturned><NameRangeFilter><FromName>A</FromName><ToName>M</ToName>"
       "</NameRangeFilter></ClassQueryRq>"},
      {"name match, contains", [&] { classes->GetByNameMatch("Pay", 2); },
       "<ClassQueryRq><NameFilter><MatchCriterion>Contains</MatchCriterion><Name>Pay</Name></NameFilter></ClassQueryRq>"},
      {"all, -5", [&] { classes->GetAll(-5); },
       "<ClassQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></ClassQueryRq>"},
      {"by ListID, letter case differing from a held one", [&] {
         classes->Clear();
         classes->AddObject(testing::Loaded<Class>(ClassRet("80000001-AB", "Held")));
         classes->GetByListID("80000001-ab");
       },
       "<ClassQueryRq requestID = \"1\"><ListID>80000001-ab</ListID></ClassQueryRq>"},
  };
  testing::ExpectQueryTexts(*processor, "<ClassQueryRs requestID=\"1\" statusCode=\"1\"/>", cases);
  classes->Clear();
  const std::string refused = "<ClassQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>";
  classes->Add("Admin");
  processor->replies = {Reply(refused)};
  EXPECT_EQ(classes->GetByNameRange("A", "M"), 1);
  EXPECT_EQ(classes->Errors()->Count(), 1);
  // A held class answers a lookup from memory, with an export target too (letter case
  // ignored for the name, not for the ListID), and clears the errors.
  auto admin = classes->Item(com::Variant("Admin"));
  const auto before = processor->sent.size();
  auto byPath = com::Call(com::ComPtr<com::IDispatch>(classes), "GetByFullName", com::Variant("ADMIN"),
                          com::Variant("/tmp/none.mdb"));
  EXPECT_EQ(byPath.ToDispatch().get(), static_cast<com::IDispatch*>(admin.get()));
  EXPECT_EQ(classes->Errors()->Count(), 0);
  EXPECT_EQ(processor->sent.size(), before);
  processor->replies = {Reply(refused)};
  EXPECT_EQ(classes->GetAll(), 0);
  EXPECT_EQ(classes->Errors()->Count(), 1);
  // A match type outside the enumeration raises once the errors are emptied; nothing is sent.
  const auto unsent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { classes->GetByNameMatch("A", 4); }), 0x800403EFu);
  EXPECT_EQ(classes->Errors()->Count(), 0);
  EXPECT_EQ(processor->sent.size(), unsent);
}

TEST_F(ClassesTest, KindsOfTheSimpleListPattern) {
  struct Case {
    const char* collection;
    std::function<com::ComPtr<SimpleListElement>()> make;
    const char* activeText;
    bool settersRefuseWhenRead;
    std::int32_t parentList;
  };
  const std::vector<Case> cases = {
      {"Classes", [] { return com::ComPtr<SimpleListElement>(com::MakeObject<Class>()); }, "true", false, 10},
      {"CustomerTypes", [] { return com::ComPtr<SimpleListElement>(com::MakeObject<CustomerType>()); }, "1", false, 6},
      {"JobTypes", [] { return com::ComPtr<SimpleListElement>(com::MakeObject<JobType>()); }, "true", true, 7},
      {"VendorTypes", [] { return com::ComPtr<SimpleListElement>(com::MakeObject<VendorType>()); }, "true", true, 8},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(dynamic_cast<qcList*>(company->Collection(c.collection).get())) << c.collection;
    auto element = c.make();
    xml::Document doc;
    doc.LoadXml("<Ret><ListID>80000001-1</ListID><Name>Walk-in</Name><IsActive>true</IsActive></Ret>");
    element->FromDom(*doc.documentElement());
    xmlBldr b;
    element->XMLQueryRs(b);
    EXPECT_NE(b.GetXML().ToString().find(std::string("<IsActive>") + c.activeText + "</IsActive>"), std::string::npos)
        << c.collection;
    EXPECT_EQ(ErrorOf([&] { element->SetAddedName("Other"); }), c.settersRefuseWhenRead ? 0x800403EAu : 0u)
        << c.collection;
    EXPECT_EQ(element->Name(), c.settersRefuseWhenRead ? "Walk-in" : "Other");
    EXPECT_EQ(element->ObjectState(), qoObjectStateClean) << c.collection;  // a setter that takes it changes no state
    element->SetObjectState(qoObjectStateNew);
    element->SetAddedParent("Retail");
    EXPECT_EQ(element->ParentRef()->List(), c.parentList);
  }
  // A flat list reads past a parent, level and full name and writes none of them.
  for (const char* collection : {"ShipMethods", "PaymentMethods"}) {
    auto* list = dynamic_cast<qcList*>(company->Collection(collection).get());
    ASSERT_TRUE(list) << collection;
    EXPECT_FALSE(list->Traits().hierarchical);
  }
  auto ship = com::MakeObject<ShipMethod>();
  xml::Document doc;
  doc.LoadXml("<ShipMethodRet><ListID>80000002-1</ListID><Name>UPS</Name><FullName>X:UPS</FullName>"
              "<ParentRef><FullName>X</FullName></ParentRef><Sublevel>1</Sublevel><IsActive>false</IsActive></ShipMethodRet>");
  ship->FromDom(*doc.documentElement());
  EXPECT_EQ(ship->FullName(), "UPS");
  xmlBldr b;
  ship->XMLQueryRs(b);
  EXPECT_EQ(b.GetXML().ToString(),
            "<ListID>80000002-1</ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
            "<EditSequence></EditSequence><Name>UPS</Name><IsActive>0</IsActive>");
  // A method read from the package keeps its name and active flag: the setters `Add` uses
  // refuse in the kind's own words once the element is no longer New.
  auto payment = com::MakeObject<PaymentMethod>();
  payment->FromDom(*doc.documentElement());
  for (SimpleListElement* element :
       {static_cast<SimpleListElement*>(ship.get()), static_cast<SimpleListElement*>(payment.get())}) {
    const std::string source = element == ship.get() ? "ShipMethod" : "PaymentMethod";
    for (const auto& set : std::vector<std::function<void()>>{[&] { element->SetAddedName("FedEx"); },
                                                              [&] { element->SetIsActive(true); }}) {
      try {
        set();
        ADD_FAILURE() << source << " took a change after it was read";
      } catch (const com::ComError& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EAu) << source;
        EXPECT_EQ(e.source(), source);
        EXPECT_EQ(e.description(), "Field cannot be modified");
      }
    }
    EXPECT_EQ(element->Name(), "UPS") << source;
    EXPECT_FALSE(element->IsActive()) << source;
    EXPECT_EQ(element->ObjectState(), qoObjectStateClean) << source;
  }

  auto jobTypes = dynamic_cast<JobTypes*>(company->Collection("JobTypes").get());
  auto fresh = jobTypes->Add("Remodel", false, "Building");
  EXPECT_EQ(fresh->CollectionKey(), "Building:Remodel");
  EXPECT_FALSE(fresh->IsActive());
}

// The type lists in their own words: a type under a parent is keyed by its full name and adds
// with a reference to it; a parent the package does not know fails the check and the commit
// sends no add; a name in use, a delete, a refused delete and a list not the master name the kind.
TEST_F(ClassesTest, TheTypeListsInTheirOwnWords) {
  State().session.errorMode = false;
  const std::vector<ListKind> kinds = {KindOf<CustomerTypes>("CustomerTypes", "CustomerType", 16, 6),
                                       KindOf<JobTypes>("JobTypes", "JobType", 17, 7),
                                       KindOf<VendorTypes>("VendorTypes", "VendorType", 18, 8)};
  const auto entries = [](qcErrors& errors) {
    std::string all;
    for (std::int32_t i = 1; i <= errors.Count(); ++i) {
      auto e = errors.Item(com::Variant(i));
      all += std::to_string(static_cast<std::uint32_t>(e->Number())) + "|" + e->Field() + ";";
    }
    return all;
  };
  for (const ListKind& k : kinds) {
    SCOPED_TRACE(k.kind);
    auto* list = MasterOf(*company, k);
    ASSERT_TRUE(list);
    const com::ComPtr<com::IDispatch> face(list);
    const com::Variant sub = com::Call(face, "Add", "Sub", com::Missing(), "Top");
    EXPECT_EQ(com::Get(sub, "FullName").ToString(), "Top:Sub");
    EXPECT_EQ(com::Get(sub, "CollectionKey").ToString(), "Top:Sub");
    EXPECT_EQ(com::Get(sub, "Parent").ToString(), "Top");
    EXPECT_TRUE(com::Get(sub, "IsActive").ToBool());
    auto* element = dynamic_cast<SimpleListElement*>(sub.ToDispatch().get());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->ObjectType(), k.objectType);
    xmlBldr b;
    element->XMLInsert(b);
    EXPECT_EQ(b.GetXML().ToString(), "<Name>Sub</Name><IsActive>1</IsActive><ParentRef><FullName>Top</FullName></ParentRef>");

    // The parent is asked for by its full name; the package's refusal is the list's entry.
    const std::string refused = "statusSeverity=\"Error\" statusMessage=\"Not here\"/>";
    processor->replies.push_back(Reply("<" + k.kind + "QueryRs requestID=\"1\" statusCode=\"500\" " + refused));
    EXPECT_FALSE(element->Validate());
    EXPECT_EQ(entries(*element->Errors()), std::to_string(0x800403F2u) + "|Parent;");
    EXPECT_NE(processor->sent.back().find("<" + k.kind + "QueryRq requestID = \"1\"><FullName>Top</FullName>"),
              std::string::npos)
        << processor->sent.back();
    EXPECT_EQ(entries(*list->Errors()), "500|;");
    processor->replies.push_back(Reply("<" + k.kind + "QueryRs requestID=\"1\" statusCode=\"500\" " + refused));
    const auto sent = processor->sent.size();
    list->Commit();
    EXPECT_NE(entries(*list->Errors()).find(std::to_string(0x800403F3u) + "|Top:Sub;"), std::string::npos)
        << entries(*list->Errors());
    EXPECT_EQ(processor->sent.size(), sent + 1);  // the parent's query, no add
    EXPECT_EQ(processor->sent.back().find("AddRq"), std::string::npos);

    // A name the package already has.
    list->Clear();
    const com::Variant solo = com::Call(face, "Add", "Solo");
    processor->replies.push_back(Reply("<" + k.kind + "AddRs requestID=\"1\" statusCode=\"3100\" " + refused));
    EXPECT_EQ(list->Commit(), 1);
    EXPECT_EQ(entries(*list->Errors()), std::to_string(0x800403FAu) + "|Solo;");
    auto* added = dynamic_cast<SimpleListElement*>(solo.ToDispatch().get());
    EXPECT_EQ(entries(*added->Errors()), std::to_string(0x800403F9u) + "|Name;");
    EXPECT_EQ(added->Errors()->Item(com::Variant(1))->Description(), "Name specified already exists on file");

    // Deletes go out under the kind's name; a refused one raises from the kind.
    for (const char* status : {"0", "3140"}) {
      processor->replies.push_back(Reply("<" + k.kind + "QueryRs requestID=\"1\" statusCode=\"1\"/>"));
      processor->replies.push_back(Reply(std::string("<ListDelRs requestID=\"1\" statusCode=\"") + status + "\" " + refused));
      const std::string raised = testing::RaisedText([&] { com::Call(face, "Delete", "80000001-1"); });
      EXPECT_EQ(raised, std::string(status) == "0" ? "none" : "80040402 " + k.kind + ": Not here");
      EXPECT_NE(processor->sent.back().find("<ListDelType>" + k.kind + "</ListDelType><ListID>80000001-1</ListID>"),
                std::string::npos)
          << processor->sent.back();
    }

    ExpectOnlyTheMasterAddsAndCommits(k, "Solo");
  }

  // A parent is looked for in the type's own list only.
  auto* jobs = dynamic_cast<JobTypes*>(company->Collection("JobTypes").get());
  auto* customerTypes = dynamic_cast<CustomerTypes*>(company->Collection("CustomerTypes").get());
  jobs->Clear();
  customerTypes->Clear();
  jobs->AddObject(testing::Loaded<JobType>("<JobTypeRet><ListID>70000001-1</ListID><Name>Retail</Name></JobTypeRet>"));
  auto remodel = jobs->Add("Remodel", true, "Retail");
  const auto sent = processor->sent.size();
  EXPECT_TRUE(remodel->Validate());
  EXPECT_EQ(processor->sent.size(), sent);
  auto walkIn = customerTypes->Add("Walk-in", true, "Retail");
  processor->replies.push_back(Reply("<CustomerTypeQueryRs requestID=\"1\" statusCode=\"1\"/>"));
  EXPECT_FALSE(walkIn->Validate());
  EXPECT_EQ(entries(*walkIn->Errors()), std::to_string(0x800403F2u) + "|Parent;");
}

// The flat lists in their own words: a method is added under its name alone, with no parent, and
// checks only its name; a delete, a list not the master and a commit of read methods alone.
TEST_F(ClassesTest, TheFlatListsInTheirOwnWords) {
  const std::vector<ListKind> kinds = {KindOf<ShipMethods>("ShipMethods", "ShipMethod", 19, 9),
                                       KindOf<PaymentMethods>("PaymentMethods", "PaymentMethod", 15, 11)};
  for (const ListKind& k : kinds) {
    SCOPED_TRACE(k.kind);
    auto* list = MasterOf(*company, k);
    ASSERT_TRUE(list);
    const com::ComPtr<com::IDispatch> face(list);
    const com::Variant ups = com::Call(face, "Add", "UPS", false);
    auto* element = dynamic_cast<SimpleListElement*>(ups.ToDispatch().get());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->ObjectType(), k.objectType);
    EXPECT_EQ(element->ObjectState(), qoObjectStateNew);
    EXPECT_EQ(element->FullName(), "UPS");
    EXPECT_EQ(element->CollectionKey(), "UPS");
    EXPECT_EQ(element->Parent(), "");
    EXPECT_TRUE(list->ItemExists(com::Variant("ups")));
    xmlBldr b;
    element->XMLInsert(b);
    EXPECT_EQ(b.GetXML().ToString(), "<Name>UPS</Name><IsActive>0</IsActive>");
    // `Add` takes a name and an active flag, no parent.
    EXPECT_NE(ErrorOf([&] { com::Call(face, "Add", "FedEx", true, "Top"); }), 0u);

    struct Named {
      std::string name;
      std::vector<std::uint32_t> errors;
    };
    for (const Named& n : {Named{std::string(31, 'n'), {}}, Named{std::string(32, 'n'), {0x800403F5u}},
                           Named{"", {0x800403F4u}}}) {
      list->Clear();
      auto added = dynamic_cast<SimpleListElement*>(com::Call(face, "Add", n.name).ToDispatch().get());
      ASSERT_TRUE(added);
      EXPECT_EQ(added->Validate(), n.errors.empty()) << n.name.size();
      std::vector<std::uint32_t> numbers;
      for (int i = 1; i <= added->Errors()->Count(); ++i)
        numbers.push_back(static_cast<std::uint32_t>(added->Errors()->Item(com::Variant(i))->Number()));
      EXPECT_EQ(numbers, n.errors) << n.name.size();
    }

    // Methods read from the package pass their check whatever their name, and a commit of them
    // alone sends nothing.
    list->Clear();
    processor->replies.push_back(Reply("<" + k.kind + "QueryRs requestID=\"1\" statusCode=\"0\"><" + k.kind +
                                       "Ret><ListID>80000001-1</ListID><Name></Name></" + k.kind + "Ret></" + k.kind +
                                       "QueryRs>"));
    ASSERT_EQ(list->GetAll(), 1);
    EXPECT_TRUE(list->Validate());
    const auto sent = processor->sent.size();
    EXPECT_EQ(list->Commit(), 0);
    EXPECT_EQ(processor->sent.size(), sent);

    processor->replies.push_back(Reply("<" + k.kind + "QueryRs requestID=\"1\" statusCode=\"1\"/>"));
    processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>"));
    com::Call(face, "Delete", "80000009-1");
    EXPECT_NE(processor->sent.back().find("<ListDelType>" + k.kind + "</ListDelType><ListID>80000009-1</ListID>"),
              std::string::npos)
        << processor->sent.back();

    ExpectOnlyTheMasterAddsAndCommits(k, "UPS");
  }
}

// A Ret text that does not convert ends the read with the conversion's error (type mismatch,
// overflow): what came before it is kept and the element does not become Clean.
TEST_F(ClassesTest, ARetTextThatDoesNotConvertEndsTheRead) {
  struct Case {
    const char* field;
    std::uint32_t error;
  };
  const std::vector<Case> cases = {
      {"<IsActive>maybe</IsActive>", 13},
      {"<Sublevel>two</Sublevel>", 13},
      {"<Sublevel>40000</Sublevel>", 6},
  };
  for (const auto& c : cases) {
    auto element = com::MakeObject<Class>();
    xml::Document doc;
    doc.LoadXml(std::string("<ClassRet><ListID>80000001-1</ListID>") + c.field + "<Name>Late</Name></ClassRet>");
    EXPECT_EQ(ErrorOf([&] { element->FromDom(*doc.documentElement()); }), c.error) << c.field;
    EXPECT_EQ(element->ListID(), "80000001-1") << c.field;
    EXPECT_EQ(element->Name(), "") << c.field;
    EXPECT_EQ(element->ObjectState(), qoObjectStateNew) << c.field;
  }
  auto element = com::MakeObject<Class>();
  xml::Document doc;
  doc.LoadXml("<ClassRet><IsActive>0</IsActive><Sublevel>2</Sublevel></ClassRet>");
  element->FromDom(*doc.documentElement());
  EXPECT_FALSE(element->IsActive());
  EXPECT_EQ(element->Sublevel(), 2);
  EXPECT_EQ(element->ObjectState(), qoObjectStateClean);
}

}  // namespace
}  // namespace tandrel
