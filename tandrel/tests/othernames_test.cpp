// Other names over a canned processor: the checks in their order, the add, modify and answer
// bodies as golden texts, a changed address alone making a modify, and custom-field values
// (which other names do not have) passed over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canned_company.h"
#include "com/late.h"
#include "query_texts.h"
#include "tandrel/LibraryState.h"
#include "tandrel/names/Entities.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/export/ExportSchema.h"
#include "tandrel/xmlBldr.h"
#include "testing/temp_dir.h"
#include "ado/catalog.h"
#include "ado/connection.h"

namespace tandrel {
namespace {

using OtherNamesTest = testing::CannedCompanyTest;
using testing::Loaded;
using testing::Reply;
using testing::Written;

std::vector<std::pair<std::uint32_t, std::string>> Found(qcErrors& errors) {
  std::vector<std::pair<std::uint32_t, std::string>> found;
  for (std::int32_t i = 1; i <= errors.Count(); ++i) {
    auto e = errors.Item(com::Variant(i));
    found.emplace_back(std::uint32_t(e->Number()), e->Field());
  }
  return found;
}

TEST_F(OtherNamesTest, ChecksRunInOrderAndNameTheirField) {
  struct Case {
    std::string name;
    std::vector<std::pair<OtherName::Text, std::string>> texts;
    std::vector<std::pair<std::uint32_t, std::string>> errors;
  };
  const std::string first26(26, 'f');
  const std::vector<Case> cases = {
      {std::string(41, 'n'), {}, {}},
      {std::string(42, 'n'), {}, {{0x800403F5u, "Name"}}},
      {"", {}, {{0x800403F4u, "Name"}}},
      {"Pat", {{OtherName::kFirstName, "Pat"}, {OtherName::kLastName, "Pat"}}, {{0x800405E5u, "Last Name"}}},
      {"Pat", {{OtherName::kFirstName, "Pat"}, {OtherName::kLastName, "PAT"}}, {}},
      {"Pat", {{OtherName::kFirstName, first26}, {OtherName::kLastName, first26}},
       {{0x800405DEu, "First Name"}, {0x800405DEu, "Last Name"}}},
      {"Pat", {{OtherName::kEmail, std::string(99, 'e')}, {OtherName::kAccountNumber, std::string(100, 'a')}},
       {{0x800405E3u, "Account Number"}}},
      {"Pat", {{OtherName::kAltContact, std::string(42, 'c')}, {OtherName::kCompanyName, std::string(42, 'c')}},
       {{0x800406A4u, "Company Name"}, {0x800406A5u, "Alt Contact"}}},
  };
  for (const Case& c : cases) {
    auto other = com::MakeObject<OtherName>();
    other->SetName(c.name);
    for (const auto& [field, text] : c.texts) other->SetText(field, text);
    EXPECT_EQ(other->Validate(), c.errors.empty()) << c.name;
    EXPECT_EQ(Found(*other->Errors()), c.errors) << c.name;
  }
  auto named = com::MakeObject<OtherName>();
  named->SetName("Pat");
  named->GetAddress()->SetLine1(std::string(500, 'l'));
  named->Validate();
  EXPECT_EQ(Found(*named->Errors()), (std::vector<std::pair<std::uint32_t, std::string>>{{0x800404B1u, "OtherName Address"}}));

  auto loud = Loaded<OtherName>("<OtherNameRet><ListID>8-1</ListID><Name>" + std::string(60, 'n') + "</Name></OtherNameRet>");
  EXPECT_TRUE(loud->Validate());  // read from the package: not examined
}

TEST_F(OtherNamesTest, BodiesAndWhatMakesAModify) {
  auto* others = Master<OtherNames>("OtherNames");
  ASSERT_TRUE(others);
  auto fresh = others->Add("Walk-in");
  EXPECT_EQ(fresh->CollectionKey(), "Walk-in");
  const std::string emptyAddress =
      "<OtherNameAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5><City></City>"
      "<State></State><PostalCode></PostalCode><Country></Country></OtherNameAddress>";
  EXPECT_EQ(Written(*fresh), "<Name>Walk-in</Name><IsActive>true</IsActive>" + emptyAddress);

  auto read = Loaded<OtherName>(
      "<OtherNameRet><ListID>8-1</ListID><EditSequence>77</EditSequence><Name>Lee</Name><FirstName>Jo</FirstName>"
      "<Suffix>Jr</Suffix><Mobile>555</Mobile><DataExtRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
      "<DataExtType>STR255TYPE</DataExtType><DataExtValue>North</DataExtValue></DataExtRet></OtherNameRet>");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  read->SetObjectState(qoObjectStateNew);
  EXPECT_EQ(Written(*read), "<Name>Lee</Name><IsActive>true</IsActive><FirstName>Jo</FirstName><Suffix>Jr</Suffix>" +
                                emptyAddress + "<Mobile>555</Mobile>");
  read->SetObjectState(qoObjectStateClean);

  // An address change alone leaves the other name Clean, yet makes it one to send.
  read->GetAddress()->SetCity("Springfield");
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(read->CommitState(), qoObjectStateDirty);
  xmlBldr b;
  read->XMLModify(b);
  EXPECT_EQ(b.GetXML().ToString(),
            "<ListID>8-1</ListID><EditSequence>77</EditSequence><Name>Lee</Name><CompanyName></CompanyName><Salutation>"
            "</Salutation><FirstName>Jo</FirstName><MiddleName></MiddleName><LastName></LastName><OtherNameAddress><Addr1>"
            "</Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5><City>Springfield</City><State></State>"
            "<PostalCode></PostalCode><Country></Country></OtherNameAddress><Phone></Phone><AltPhone></AltPhone><Fax>"
            "</Fax><Email></Email><Contact></Contact><AltContact></AltContact><AccountNumber></AccountNumber>");
  // With first and last name the same (here both empty), the last name is left out.
  read->SetText(OtherName::kFirstName, "");
  b.Clear();
  read->XMLModify(b);
  EXPECT_EQ(b.GetXML().ToString().find("<LastName>"), std::string::npos);

  read->SetUserData(com::Variant(5));
  const std::string answer = Written(*read, true);
  EXPECT_NE(answer.find("<Suffix>Jr</Suffix>"), std::string::npos);
  EXPECT_EQ(answer.substr(answer.size() - 22), "<UserData>5</UserData>");
  auto back = Loaded<OtherName>("<OtherNameRet>" + answer + "</OtherNameRet>");
  EXPECT_EQ(back->UserData().ToString(), "5");
  EXPECT_EQ(back->GetAddress()->City(), "Springfield");
}

// A late binder's reader answers Empty; an other name stands alone in the list (no parent, no
// children collection); from qbXML 3.0 saving answers the custom fields' commit, which has
// nothing to send, even when the application fields' was refused.
TEST_F(OtherNamesTest, AReadRecordAnswersEmptyStandsAloneAndSavesItsApplicationFields) {
  const std::string ret = "<OtherNameRet><ListID>8-1</ListID><Name>Lee</Name><IsActive>false</IsActive></OtherNameRet>";
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(ret));
  auto read = com::MakeObject<OtherName>();
  read->FromDom(*doc.documentElement());
  EXPECT_EQ(read->FromDomAnswer().vt(), com::VT_EMPTY);  // the object interface's reader answers Empty
  EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
  EXPECT_FALSE(read->IsActive());
  EXPECT_EQ(read->Parent(), "");
  EXPECT_EQ(read->Sublevel(), 0);
  EXPECT_FALSE(read->SupportsChildren());
  EXPECT_FALSE(read->Children());

  const std::string owner = "{A1000000-0000-0000-0000-000000000001}";
  State().session.dataExtensionsGUID = owner;
  State().session.errorMode = false;
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>" + owner +
                                     "</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                                     "<AssignToObject>OtherName</AssignToObject></DataExtDefRet></DataExtDefQueryRs>"));
  for (const auto& [version, failed] : std::vector<std::pair<std::int64_t, bool>>{{20000, true}, {30000, false}}) {
    SCOPED_TRACE(version);
    State().session.versionNumber = version;
    auto other = Loaded<OtherName>(ret);
    EXPECT_EQ(other->ApplicationFields()->OwnerType(), 21);
    other->ApplicationFields()->Item(com::Variant("Fund"))->SetValue(com::Variant("General"));
    processor->replies.push_back(Reply("<DataExtAddRs requestID=\"1\" statusCode=\"3140\" statusSeverity=\"Error\" "
                                       "statusMessage=\"There is no other name of that id.\"/>"));
    const auto sent = processor->sent.size();
    EXPECT_EQ(other->SaveDataExtensions("8-1"), failed);
    ASSERT_EQ(processor->sent.size(), sent + 1);
    EXPECT_NE(processor->sent.back().find("<OwnerID>" + owner + "</OwnerID>"), std::string::npos);
    EXPECT_EQ(other->ApplicationFields()->Errors()->Count(), 1);
  }
}

// Other names are held under their names from the start: a name held in other letter case is
// refused, a commit answers each name in place under its key, and a refused delete raises.
TEST_F(OtherNamesTest, NamesAreKeysFromTheStartAndStayWhereTheyAre) {
  auto* others = Master<OtherNames>("OtherNames");
  auto first = others->Add("Walk-in");
  EXPECT_THROW(others->Add("WALK-IN"), com::ComError);
  EXPECT_EQ(others->Count(), 1);
  others->AddObject(Loaded<OtherName>("<OtherNameRet><ListID>8-2</ListID><EditSequence>4</EditSequence>"
                                      "<Name>Lee</Name></OtherNameRet>"));
  auto lee = com::ComPtr<OtherName>(dynamic_cast<OtherName*>(others->Item(com::Variant("Lee")).get()));
  lee->SetText(OtherName::kPhone, "555");
  auto third = others->Add("Drop-off");
  const auto answer = [](const char* rs, int id, const char* listID, const char* name) {
    return testing::AcceptedName(rs, id, "OtherName", listID, name);
  };
  processor->replies = {Reply(answer("OtherNameAddRs", 1, "8-7", "Walk-in") +
                              answer("OtherNameModRs", 2, "8-2", "Lee") +
                              answer("OtherNameAddRs", 3, "8-8", "Drop-off"))};
  EXPECT_EQ(others->Commit(), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  const std::string body = testing::MessageBody(processor->sent.back());
  EXPECT_LT(body.find("<OtherNameAddRq requestID = \"1\">"), body.find("<OtherNameModRq requestID = \"2\">"));
  EXPECT_LT(body.find("<OtherNameModRq requestID = \"2\">"), body.find("<OtherNameAddRq requestID = \"3\">"));
  const std::vector<std::pair<OtherName*, std::string>> held = {
      {first.get(), "8-7"}, {lee.get(), "8-2"}, {third.get(), "8-8"}};
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(others->Item(com::Variant(static_cast<std::int32_t>(i + 1))).get(), held[i].first) << i;
    EXPECT_EQ(others->Item(com::Variant(held[i].first->CollectionKey())).get(), held[i].first) << i;
    EXPECT_EQ(held[i].first->ListID(), held[i].second) << i;
    EXPECT_EQ(held[i].first->ObjectState(), qoObjectStateClean) << i;
  }

  processor->replies = {Reply("<OtherNameQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"),
                        Reply("<ListDelRs requestID=\"1\" statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"in use\"/>")};
  try {
    others->Delete("8-9");
    ADD_FAILURE() << "a refused delete was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040402u);
    EXPECT_EQ(e.source(), "OtherName");
  }
  EXPECT_NE(processor->sent.back().find("<ListDelType>OtherName</ListDelType>"), std::string::npos);
  EXPECT_EQ(others->Count(), 3);
}

// The automation form of Add: a name alone is New under that name and active; an argument that
// fails to convert leaves no half-made record held. The list is enumerated through NewEnum.
TEST_F(OtherNamesTest, AddSetsEveryArgumentBeforeTheNameJoinsTheList) {
  auto* others = Master<OtherNames>("OtherNames");
  const com::ComPtr<com::IDispatch> list(others);
  const com::Variant m = com::Missing();
  const com::Variant office = com::Call(list, "Add", "Office");
  EXPECT_EQ(com::Get(office, "CollectionKey").ToString(), "Office");
  EXPECT_TRUE(com::Get(office, "IsActive").ToBool());
  const com::Variant closed = com::Call(list, "Add", "Closed", "Co", m, m, m, m, m, m, "Ann", m, "Lee", m, m,
                                        "1 Main St", m, m, "Leeds", m, m, m, false);
  EXPECT_FALSE(com::Get(closed, "IsActive").ToBool());
  EXPECT_EQ(com::Get(closed, "LastName").ToString(), "Lee");
  EXPECT_EQ(com::Get(com::Get(closed, "Address"), "City").ToString(), "Leeds");
  ASSERT_EQ(others->Count(), 2);

  EXPECT_NE(testing::RaisedNumber([&] {
              com::Call(list, "Add", "Depot", m, m, m, m, m, m, m, m, m, com::Variant::Null());
            }),
            0u);
  EXPECT_EQ(others->Count(), 2);
  EXPECT_FALSE(others->ItemExists(com::Variant("Depot")));

  com::DISPID each = 0;
  ASSERT_EQ(others->Table().IdOfName("NewEnum", each), com::S_OK);
  EXPECT_EQ(each, com::DISPID_NEWENUM);
}

// Every query's text with the custom fields asked for: the full queries with their requestID
// and status, the lookups and name filters with the owner IDs, the date span with neither
// status nor owner IDs (the package then answers with active names only).
TEST_F(OtherNamesTest, QueryTextsAndWhichAskForTheOwners) {
  State().session.versionNumber = 60000;
  auto* others = Master<OtherNames>("OtherNames");
  others->SetIncludeDataExtensions(true);
  const std::string owner = "<OwnerID>0</OwnerID>";
  const std::vector<testing::QueryText> cases = {
      {"all", [&] { others->GetAll(); },
       "<OtherNameQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus>" + owner + "</OtherNameQueryRq>"},
      {"active", [&] { others->GetActive(); },
       "<OtherNameQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus>" + owner + "</OtherNameQueryRq>"},
      {"by name", [&] { others->GetByFullName("Lee"); },
       "<OtherNameQueryRq><FullName>Lee</FullName>" + owner + "</OtherNameQueryRq>"},
      {"by id", [&] { others->GetByListID("8-1"); },
       "<OtherNameQueryRq><ListID>8-1</ListID>" + owner + "</OtherNameQueryRq>"},
      {"range", [&] { others->GetByNameRange("A", "M", 5); },
       "<OtherNameQueryRq><MaxReturned>5</MaxReturned><NameRangeFilter><FromName>A</FromName><ToName>M</ToName>"
       "</NameRangeFilter>" + owner + "</OtherNameQueryRq>"},
      {"match", [&] { others->GetByNameMatch("Le", 1); },
       "<OtherNameQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Le</Name></NameFilter>" + owner +
           "</OtherNameQueryRq>"},
      {"date span", [&] { others->GetByDateSpan(com::Date{46023}, {}); },
       "<OtherNameQueryRq><FromModifiedDate>2026-01-01T00:00:00</FromModifiedDate></OtherNameQueryRq>"},
  };
  testing::ExpectQueryTexts(*processor, "<OtherNameQueryRs requestID=\"1\" statusCode=\"1\"/>", cases);
  // A full query empties the list whatever the reply; a held New name is found without a request.
  others->Add("Walk-in");
  processor->replies = {Reply("<OtherNameQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>")};
  others->GetAll();
  EXPECT_EQ(others->Count(), 0);
  auto fresh = others->Add("Walk-in");
  const auto sent = processor->sent.size();
  EXPECT_EQ(others->GetByFullName("Walk-in").get(), fresh.get());
  EXPECT_EQ(processor->sent.size(), sent);
}

// The combined name list only reads: its commit sends nothing and refuses a New or Dirty
// element; a delete of an unknown entity type looks the record up and then refuses. A loaded
// element joins it with its errors cleared.
TEST_F(OtherNamesTest, TheCombinedNameListCommitsNothingAndRefusesChanges) {
  auto* entities = Master<Entities>("Entities");
  ASSERT_TRUE(entities);
  entities->Errors()->Add(3000, "", "busy");
  entities->AddObject(Loaded<OtherName>("<OtherNameRet><ListID>8-1</ListID><Name>Lee</Name></OtherNameRet>"));
  EXPECT_EQ(entities->Errors()->Count(), 0);
  EXPECT_EQ(entities->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());

  auto fresh = com::MakeObject<OtherName>();
  fresh->SetName("Walk-in");
  entities->AddObject(fresh);
  EXPECT_EQ(testing::RaisedText([&] { entities->Commit(); }), "800403EB Tandrel: Entity: Insert not allowed");
  fresh->SetObjectState(qoObjectStateDirty);
  EXPECT_EQ(testing::RaisedText([&] { entities->Commit(); }), "800403EB Tandrel: Entity: Modify not allowed");
  EXPECT_TRUE(processor->sent.empty());

  processor->replies = {Reply("<EntityQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                              "statusMessage=\"No match\"/>")};
  EXPECT_EQ(testing::RaisedNumber([&] { entities->Delete("9-9", 5); }), 0x800403EFu);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent.back().find("<ListID>9-9</ListID></EntityQueryRq>"), std::string::npos)
      << processor->sent.back();
  EXPECT_EQ(processor->sent.back().find("ListDelRq"), std::string::npos);

  // In the error mode a commit raises the status the last query left on the list's builder.
  entities->Clear();
  processor->replies = {Reply("<EntityQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>")};
  entities->GetByNameMatch("Le", 2);
  EXPECT_EQ(testing::RaisedNumber([&] { entities->Commit(); }), 3000u);
  EXPECT_EQ(processor->sent.size(), 2u);
}

// The combined name list's queries and lookups: each record its own class and entity type, a
// ListID held only in other letter case asked of the package, a reply handed back as text left
// unread, and a delete that removes the held record unless told to keep it.
TEST_F(OtherNamesTest, TheCombinedNameListLooksUpByKeyAndDeletes) {
  auto* entities = Master<Entities>("Entities");
  ASSERT_TRUE(entities);
  State().session.errorMode = false;
  // The package's entity query has no OwnerID: with data extensions asked for, no query names one.
  entities->SetIncludeDataExtensions(true);
  const std::vector<testing::QueryText> cases = {
      {"all", [&] { entities->GetAll(); }, "<EntityQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></EntityQueryRq>"},
      {"by name", [&] { entities->GetByFullName("Ann"); }, "<EntityQueryRq><FullName>Ann</FullName></EntityQueryRq>"},
      {"by id", [&] { entities->GetByListID("8-1"); }, "<EntityQueryRq><ListID>8-1</ListID></EntityQueryRq>"},
      {"match", [&] { entities->GetByNameMatch("Le", 2); },
       "<EntityQueryRq><NameFilter><MatchCriterion>Contains</MatchCriterion><Name>Le</Name></NameFilter></EntityQueryRq>"},
      {"date span", [&] { entities->GetByDateSpan(com::Date{46023}, com::Date{46024}, 0); },
       "<EntityQueryRq><FromModifiedDate>2026-01-01T00:00:00</FromModifiedDate><ToModifiedDate>2026-01-02T00:00:00"
       "</ToModifiedDate></EntityQueryRq>"},
  };
  testing::ExpectQueryTexts(*processor, "<EntityQueryRs requestID=\"1\" statusCode=\"1\"/>", cases);

  auto answer = [](const std::string& records) {
    return Reply("<EntityQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" +
                 records + "</EntityQueryRs>");
  };
  processor->replies = {answer("<CustomerRet><ListID>8-A</ListID><Name>Ann</Name><FullName>Ann</FullName></CustomerRet>"),
                        answer("<EmployeeRet><ListID>8-B</ListID><Name>Bo</Name></EmployeeRet>")};
  EXPECT_TRUE(entities->GetByFullName("Ann"));
  EXPECT_EQ(entities->LastEntityType(), 1);
  EXPECT_TRUE(entities->GetByFullName("Bo"));
  EXPECT_EQ(entities->LastEntityType(), 2);
  const std::size_t sent = processor->sent.size();
  EXPECT_FALSE(entities->GetByFullName(""));
  EXPECT_TRUE(entities->GetByListID("8-A"));
  EXPECT_EQ(processor->sent.size(), sent);  // empty or held: nothing asked
  processor->replies = {Reply("<EntityQueryRs requestID=\"1\" statusCode=\"1\"/>")};
  EXPECT_FALSE(entities->GetByListID("8-a"));
  EXPECT_EQ(processor->sent.size(), sent + 1);

  // The reply as text: the list and its errors stay as they were.
  std::string text;
  processor->replies = {Reply("<EntityQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>")};
  entities->GetByFullNames({"Zed"}, "", &text);
  EXPECT_NE(text.find("busy"), std::string::npos);
  EXPECT_EQ(entities->Count(), 2);
  EXPECT_EQ(entities->Errors()->Count(), 0);

  struct Case {
    bool remove;
    bool kept;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    processor->replies = {Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>")};
    EXPECT_EQ(entities->Delete("8-A", 1, c.remove), 0);
    EXPECT_NE(processor->sent.back().find("<ListDelType>Customer</ListDelType><ListID>8-A</ListID>"), std::string::npos);
    EXPECT_EQ(entities->ItemExists(com::Variant("Ann")), c.kept) << c.remove;
  }

  // A record of no name list raises; what came before it stays.
  processor->replies = {answer("<CustomerRet><Name>Cy</Name></CustomerRet><ItemRet><Name>Mug</Name></ItemRet>")};
  EXPECT_EQ(testing::RaisedNumber([&] { entities->GetByNameMatch("y", 2); }), 0x800403EBu);
  EXPECT_TRUE(entities->ItemExists(com::Variant("Cy")));

  // Only the company's instance commits.
  auto own = com::MakeObject<Entities>();
  EXPECT_EQ(testing::RaisedText([&] { own->Commit(); }),
            "800403FD Entity: This operation is only permitted on the master collection");
}

// A partial answer (a user who may not see every name list) is taken by the list queries only:
// loaded, or exported with a database path, and then said so. A lookup by keys records the
// package's status as any refusal and loads nothing, also the answer of one that some of its
// keys miss (500).
TEST_F(OtherNamesTest, APartialAnswerIsTakenByTheListQueriesAlone) {
  State().session.errorMode = false;
  auto* entities = Master<Entities>("Entities");
  ASSERT_TRUE(entities);
  const std::string partial = Reply("<EntityQueryRs requestID=\"1\" statusCode=\"3260\" statusSeverity=\"Warn\" "
                                 "statusMessage=\"Insufficient permission level\"><CustomerRet><ListID>8-A</ListID>"
                                 "<Name>Ann</Name><FullName>Ann</FullName></CustomerRet></EntityQueryRs>");
  const std::string partText =
      "Insufficient permissions to fully perform requested operation. Only Customer and OtherNames returned.";
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "names.mdb").string();
  auto database = com::MakeObject<ado::Catalog>()->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  exportdb::CreateExportSchema(*database, exportdb::ExportDialect{exportdb::Target::JetFile});
  const std::string notAll = Reply("<EntityQueryRs requestID=\"1\" statusCode=\"500\" statusSeverity=\"Warn\" "
                                "statusMessage=\"The query request has not been fully completed.\"><CustomerRet><ListID>"
                                "8-A</ListID><Name>Ann</Name><FullName>Ann</FullName></CustomerRet></EntityQueryRs>");
  struct Case {
    const char* what;
    std::function<void()> query;
    const std::string& reply;
    std::int32_t held;
    std::int32_t status;
    const std::string& description;
  };
  const std::string refused = "Insufficient permission level";
  const std::string incomplete = "The query request has not been fully completed.";
  const std::vector<Case> cases = {
      {"all", [&] { entities->GetAll(); }, partial, 1, 3260, partText},
      {"active", [&] { entities->GetActive(); }, partial, 1, 3260, partText},
      {"name range", [&] { entities->GetByNameRange("A", "B"); }, partial, 1, 3260, partText},
      {"all into a database", [&] { entities->GetAll(0, path); }, partial, 0, 3260, partText},
      {"by ListIDs", [&] { entities->GetByListIDs({"8-A"}); }, partial, 0, 3260, refused},
      {"by full names", [&] { entities->GetByFullNames({"Ann"}); }, partial, 0, 3260, refused},
      {"by ListIDs, one missing", [&] { entities->GetByListIDs({"8-A", "8-404"}); }, notAll, 0, 500, incomplete},
      {"by full names, one missing", [&] { entities->GetByFullNames({"Ann", "Nobody"}); }, notAll, 0, 500, incomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    entities->Clear();
    processor->replies = {c.reply};
    c.query();
    EXPECT_EQ(entities->Count(), c.held);
    ASSERT_EQ(entities->Errors()->Count(), 1);
    EXPECT_EQ(entities->Errors()->Item(com::Variant(1))->Number(), c.status);
    EXPECT_EQ(entities->Errors()->Item(com::Variant(1))->Description(), c.description);
  }
}

// The entity query takes no owner IDs: with the custom fields asked for or not, no query of
// the combined name list writes them.
TEST_F(OtherNamesTest, TheCombinedNameListKeepsItsCustomFieldsOptionButNeverSendsIt) {
  auto entities = com::MakeObject<Entities>();
  com::ComPtr<com::IDispatch> late(entities.get());
  EXPECT_FALSE(com::Get(late, "IncludeDataExtensions").ToBool());
  struct Case {
    const char* name;
    std::function<void()> query;
  };
  const std::vector<Case> cases = {
      {"by full name", [&] { com::Call(late, "GetByFullName", com::Variant("Lee")); }},
      {"by ListID", [&] { com::Call(late, "GetByListID", com::Variant("8-1")); }},
      {"by full names", [&] { entities->GetByFullNames({"Lee", "Kim"}); }},
      {"by ListIDs", [&] { entities->GetByListIDs({"8-1"}); }},
      {"all", [&] { com::Call(late, "GetAll"); }},
      {"active", [&] { com::Call(late, "GetActive"); }},
      {"name range", [&] { com::Call(late, "GetByNameRange", com::Variant("A"), com::Variant("M")); }},
      {"name match", [&] { com::Call(late, "GetByNameMatch", com::Variant("Le"), com::Variant(std::int32_t{2})); }},
  };
  for (bool include : {false, true}) {
    com::Put(late, "IncludeDataExtensions", com::Variant(include));
    EXPECT_EQ(entities->IncludeDataExtensions(), include);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (include ? " with" : " without"));
      processor->sent.clear();
      processor->replies = {Reply("<EntityQueryRs requestID=\"1\" statusCode=\"1\" statusSeverity=\"Info\" "
                                  "statusMessage=\"No match\"/>")};
      c.query();
      ASSERT_EQ(processor->sent.size(), 1u);
      EXPECT_EQ(processor->sent[0].find("OwnerID"), std::string::npos) << processor->sent[0];
    }
  }
}

}  // namespace
}  // namespace tandrel
