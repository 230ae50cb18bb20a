// The object base over a canned processor: framing an object's requests, the commit protocol
// (request ids by position, responses paired by id whatever their order or their attributes'
// order, a stray id, failures recorded on the element and the list, the error mode), the
// queries and the master rule.
#include <gtest/gtest.h>

#include "fake_processor.h"
#include "tandrel/Company.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/qcList.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::TestClass;
using testing::TestClasses;

using testing::ClassRet;
using testing::Reply;

constexpr auto ErrorOf = testing::RaisedNumber;

class ObjectBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor);
    list->SetIsMaster(true);
  }
  void TearDown() override { ResetLibraryState(); }

  // An element read from the package (Clean) and held by the list.
  com::ComPtr<TestClass> Loaded(const std::string& id, const std::string& name) {
    xml::Document doc;
    doc.LoadXml(ClassRet(id, name));
    auto element = com::MakeObject<TestClass>();
    element->FromDom(*doc.documentElement());
    list->AddObject(element);
    return element;
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<TestClasses> list = com::MakeObject<TestClasses>();
};

TEST_F(ObjectBase, FramingByTheObjectTypesStem) {
  auto element = com::MakeObject<TestClass>();
  element->SetName("Programs & Events");
  xmlBldr b;
  b.InsertAddRq(*element, 4);
  EXPECT_EQ(b.GetXML().ToString(),
            "<ClassAddRq requestID = \"4\"><ClassAdd><Name>Programs &amp; Events</Name><IsActive>1</IsActive>"
            "</ClassAdd></ClassAddRq>");
  b.Clear();
  State().session.versionNumber = 130000;  // a version whose schema has the class's modify
  b.InsertModRq(*Loaded("80000001-1", "Youth"), -2);
  EXPECT_EQ(b.GetXML().ToString(),
            "<ClassModRq requestID = \"-2\"><ClassMod><ListID>80000001-1</ListID><EditSequence>80000001-1-7"
            "</EditSequence><Name>Youth</Name><IsActive>1</IsActive></ClassMod></ClassModRq>");
  // A writer the class does not offer refuses with the library error and its name.
  b.Clear();
  try {
    b.InsertQueryRs(*element, 1);
    ADD_FAILURE() << "no query-reply writer, yet it wrote";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EBu);
    EXPECT_EQ(e.source(), "Tandrel: TestClass");
    EXPECT_EQ(e.description(), "XMLQueryRs not allowed");
  }
}

TEST_F(ObjectBase, ReadingAKnownRecordEndsCleanAndSkipsUnknownFields) {
  xml::Document doc;
  doc.LoadXml(ClassRet("80000009-1", "Youth", "<ParentRef><ListID>80000002-1</ListID><FullName>Programs</FullName>"
                                              "</ParentRef><Sublevel>1</Sublevel><NewField>x</NewField>"));
  auto element = com::MakeObject<TestClass>();
  element->FromDom(*doc.documentElement());
  EXPECT_EQ(element->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(element->ListID(), "80000009-1");
  EXPECT_EQ(element->EditSequence(), "80000009-1-7");
  EXPECT_EQ(element->Parent(), "Programs");
  EXPECT_EQ(element->FullName(), "Programs:Youth");
  EXPECT_EQ(element->Sublevel(), 1);
  EXPECT_EQ(element->ParentRef()->ListID(), "80000002-1");
  EXPECT_EQ(element->TimeCreated().days, 46024.0 + 10.0 / 24.0);
}

TEST_F(ObjectBase, StatesFollowTheSetters) {
  auto fresh = list->Add("New one");
  fresh->SetIsActive(false);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  // A field the connection's version cannot modify refuses on a stored element and leaves it
  // Clean; a New one takes it.
  auto stored = Loaded("80000002-1", "Seniors");
  EXPECT_EQ(ErrorOf([&] { stored->MarkModified(130000); }), 0x800403EDu);
  EXPECT_EQ(stored->ObjectState(), qoObjectStateClean);
  fresh->MarkModified(130000);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  auto loaded = Loaded("80000001-1", "Youth");
  loaded->SetIsActive(false);
  EXPECT_EQ(loaded->ObjectState(), qoObjectStateDirty);
  // A Clean element is valid without its checks.
  loaded->SetObjectState(qoObjectStateClean);
  loaded->SetLongName(std::string(40, 'x'));
  EXPECT_TRUE(loaded->Validate());
  EXPECT_EQ(loaded->Errors()->Count(), 0);
}

TEST_F(ObjectBase, CommitNumbersByPositionAndPairsResponsesById) {
  State().session.qbxmlVersion = "13.0";  // the class modify came after 6.0
  State().session.versionNumber = 130000;
  Loaded("80000001-1", "Clean one");
  auto added = list->Add("Added");
  auto changed = Loaded("80000003-1", "Changed");
  changed->SetIsActive(false);
  // The responses come out of order, with their attributes in another order, and one id
  // names no request of the message.
  processor->replies.push_back(Reply(
      "<ClassModRs statusMessage=\"Status OK\" statusCode=\"0\" requestID=\"3\">" + ClassRet("80000003-1", "Changed") +
      "</ClassModRs><ClassAddRs requestID=\"9\" statusCode=\"0\"/>"
      "<ClassAddRs statusSeverity=\"Info\" requestID=\"2\" statusCode=\"0\">" + ClassRet("80000007-1", "Added") +
      "</ClassAddRs>"));
  State().session.errorMode = false;
  EXPECT_EQ(list->Commit(), 1);
  ASSERT_EQ(list->Errors()->Count(), 1);
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Field(), "requestID 9");
  ASSERT_EQ(processor->sent.size(), 1u);
  const std::string& sent = processor->sent.front();
  EXPECT_NE(sent.find("<ClassAddRq requestID = \"2\"><ClassAdd><Name>Added</Name>"), std::string::npos);
  EXPECT_NE(sent.find("<ClassModRq requestID = \"3\"><ClassMod><ListID>80000003-1</ListID>"), std::string::npos);
  EXPECT_EQ(sent.find("Clean one"), std::string::npos);
  EXPECT_EQ(added->ListID(), "80000007-1");
  EXPECT_EQ(added->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(changed->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(list->GetByListID("80000007-1").get(), added.get());  // the ListID index follows the commit
  EXPECT_EQ(processor->sent.size(), 1u);
}

TEST_F(ObjectBase, FailedResponsesAreRecordedOnTheElementAndTheList) {
  State().session.errorMode = false;
  auto taken = list->Add("Taken");
  auto refused = list->Add("Refused");
  processor->replies.push_back(Reply(
      "<ClassAddRs requestID=\"1\" statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"The name &quot;Taken&quot; "
      "is in use.\"/><ClassAddRs requestID=\"2\" statusCode=\"3140\" statusSeverity=\"Error\" statusMessage=\"Bad ref\"/>"));
  EXPECT_EQ(list->Commit(), 2);
  EXPECT_EQ(taken->ObjectState(), qoObjectStateNew);
  const auto listErrors = list->Errors();
  EXPECT_EQ(static_cast<std::uint32_t>(listErrors->Item(com::Variant(1))->Number()), 0x800403FAu);
  EXPECT_EQ(listErrors->Item(com::Variant(1))->Field(), "Taken");
  EXPECT_EQ(listErrors->Item(com::Variant(1))->Description(),
            "Indicated object failed commit.  Check object's errors for details.");
  auto nameError = taken->Errors()->Item(com::Variant(1));
  EXPECT_EQ(static_cast<std::uint32_t>(nameError->Number()), 0x800403F9u);
  EXPECT_EQ(nameError->Field(), "Name");
  EXPECT_EQ(nameError->Description(), "Name specified already exists on file");
  auto otherError = refused->Errors()->Item(com::Variant(1));
  EXPECT_EQ(static_cast<std::uint32_t>(otherError->Number()), 0x800403E9u);
  EXPECT_EQ(otherError->Description(), "Bad ref");
}

// A request the reply leaves unanswered failed: recorded on the element and the list, the
// element New for the next commit, and never a commit that reports success.
TEST_F(ObjectBase, ARequestWithoutAResponseFails) {
  auto first = list->Add("First");
  auto second = list->Add("Second");
  auto third = list->Add("Third");
  const std::string withoutTheSecond = Reply(
      "<ClassAddRs requestID=\"3\" statusCode=\"0\">" + ClassRet("80000013-1", "Third") + "</ClassAddRs>"
      "<ClassAddRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000011-1", "First") + "</ClassAddRs>");
  processor->replies.push_back(withoutTheSecond);
  State().session.errorMode = false;
  EXPECT_EQ(list->Commit(), 1);
  EXPECT_EQ(first->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(third->ListID(), "80000013-1");
  EXPECT_EQ(second->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(list->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(list->Errors()->Item(com::Variant(1))->Number()), 0x800403FAu);
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Field(), "Second");
  ASSERT_EQ(second->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(second->Errors()->Item(com::Variant(1))->Number()), 0x800403E9u);
  EXPECT_EQ(second->Errors()->Item(com::Variant(1))->Description(),
            "The accounting package sent no response to this request.");

  // Sent again alone; a reply with no response at all fails it again, and the error mode raises.
  State().session.errorMode = true;
  processor->replies.push_back(Reply(""));
  EXPECT_EQ(ErrorOf([&] { list->Commit(); }), 0x800403FFu);
  EXPECT_NE(testing::MessageBody(processor->sent.back()).find("<ClassAddRq requestID = \"2\"><ClassAdd><Name>Second</Name>"),
            std::string::npos);
  EXPECT_EQ(testing::MessageBody(processor->sent.back()).find("First"), std::string::npos);
  EXPECT_EQ(second->ObjectState(), qoObjectStateNew);
}

// A statusCode that is no number says nothing of the request's fate: the commit raises the
// platform's type mismatch whatever the error mode, after every other response was applied (an
// accepted add after it keeps its ListID), and the element stays New with the reason.
TEST_F(ObjectBase, AStatusCodeThatIsNoNumberFailsTheCommit) {
  const struct {
    const char* attribute;
    const char* shown;
  } cases[] = {{" statusCode=\"abc\"", "abc"}, {"", ""}, {" statusCode=\"12abc\"", "12abc"}};
  for (const bool errorMode : {false, true}) {
    for (const auto& c : cases) {
      list->Clear();
      auto before = list->Add("Before");
      auto unreadable = list->Add("Unreadable");
      auto after = list->Add("After");
      processor->replies.push_back(Reply(
          "<ClassAddRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000021-1", "Before") + "</ClassAddRs>"
          "<ClassAddRs requestID=\"2\"" + c.attribute + " statusMessage=\"Status OK\">" +
          ClassRet("80000022-1", "Unreadable") + "</ClassAddRs>"
          "<ClassAddRs requestID=\"3\" statusCode=\"0\">" + ClassRet("80000023-1", "After") + "</ClassAddRs>"));
      State().session.errorMode = errorMode;
      try {
        list->Commit();
        ADD_FAILURE() << "a status code " << c.shown << " was taken as an answer";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 13) << c.shown;
        EXPECT_EQ(e.source(), "TestClass") << c.shown;
      }
      EXPECT_EQ(before->ListID(), "80000021-1") << c.shown;
      EXPECT_EQ(after->ListID(), "80000023-1") << c.shown;
      EXPECT_EQ(after->ObjectState(), qoObjectStateClean) << c.shown;
      EXPECT_EQ(unreadable->ObjectState(), qoObjectStateNew) << c.shown;
      EXPECT_TRUE(unreadable->ListID().empty()) << c.shown;
      ASSERT_EQ(list->Errors()->Count(), 1) << c.shown;
      EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Field(), "Unreadable") << c.shown;
      EXPECT_EQ(unreadable->Errors()->Item(com::Variant(1))->Description(),
                std::string("The accounting package answered with the status code \"") + c.shown +
                    "\", which is not a number.")
          << c.shown;
      EXPECT_EQ(list->GetByListID("80000023-1").get(), after.get()) << c.shown;  // held, not asked for
    }
  }
  EXPECT_EQ(processor->sent.size(), 6u);
}

TEST_F(ObjectBase, AnInvalidElementIsNotSentAndTheErrorModeRaises) {
  auto invalid = list->Add(std::string(40, 'n'));
  list->Add("Valid");
  processor->replies.push_back(
      Reply("<ClassAddRs requestID=\"2\" statusCode=\"0\">" + ClassRet("80000008-1", "Valid") + "</ClassAddRs>"));
  EXPECT_EQ(ErrorOf([&] { list->Commit(); }), 0x800403FFu);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_EQ(processor->sent.front().find("nnnn"), std::string::npos);
  EXPECT_NE(processor->sent.front().find("<ClassAddRq requestID = \"2\">"), std::string::npos);
  ASSERT_EQ(list->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(list->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Field(), std::string(40, 'n'));
  EXPECT_EQ(invalid->Errors()->Count(), 1);
}

TEST_F(ObjectBase, CommitsThatSendNothingOrMayNotSend) {
  Loaded("80000001-1", "Clean one");
  EXPECT_EQ(list->Commit(), 0);
  EXPECT_TRUE(processor->sent.empty());

  auto copy = com::MakeObject<TestClasses>();  // not the master
  EXPECT_EQ(ErrorOf([&] { copy->Add("Any"); }), 0x800403FDu);
  EXPECT_EQ(ErrorOf([&] { copy->Commit(); }), 0x800403FDu);
  EXPECT_TRUE(processor->sent.empty());

  // One element that the list does not hold.
  State().session.errorMode = false;
  EXPECT_EQ(list->CommitMember(com::MakeObject<TestClass>()), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(list->Errors()->Item(com::Variant(1))->Number()), 0x800403FEu);
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Field(), "TestClass");
  EXPECT_TRUE(processor->sent.empty());
}

TEST_F(ObjectBase, AFailedExchangeRaisesTheSendersError) {
  auto any = list->Add("Any");
  processor->fail = true;
  EXPECT_EQ(ErrorOf([&] { list->Commit(); }), 0x80040401u);
  // With the error mode off the failure is each request's: recorded, the element still New.
  State().session.errorMode = false;
  EXPECT_EQ(list->Commit(), 1);
  EXPECT_EQ(any->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(any->Errors()->Count(), 1);
  EXPECT_EQ(any->Errors()->Item(com::Variant(1))->Description(), "The connection to the accounting package was cut.");
}

TEST_F(ObjectBase, QueriesLoadCleanElementsAndLinkChildren) {
  processor->replies.push_back(
      Reply("<ClassQueryRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000001-1", "Programs") +
            ClassRet("80000002-1", "Youth", "<ParentRef><FullName>Programs</FullName></ParentRef>") +
            "</ClassQueryRs>"));
  EXPECT_EQ(list->GetAll(25), 2);
  EXPECT_NE(processor->sent.back().find("<ClassQueryRq requestID = \"1\"><MaxReturned>25</MaxReturned>"
                                        "<ActiveStatus>All</ActiveStatus></ClassQueryRq>"),
            std::string::npos);
  auto parent = list->Item(com::Variant("programs"));
  ASSERT_EQ(parent->Children()->Count(), 1);
  EXPECT_EQ(parent->Children()->Item(com::Variant(1))->FullName(), "Programs:Youth");
  EXPECT_EQ(list->Item(com::Variant(2))->ObjectState(), qoObjectStateClean);

  // Loaded elements answer without a query; an empty name asks nothing.
  EXPECT_EQ(list->GetByFullName("Programs:Youth").get(), list->Item(com::Variant(2)).get());
  EXPECT_EQ(list->GetByListID("80000001-1").get(), parent.get());
  EXPECT_FALSE(list->GetByFullName(""));
  EXPECT_EQ(processor->sent.size(), 1u);

  processor->replies.push_back(Reply("<ClassQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"none\"/>"));
  EXPECT_FALSE(list->GetByFullName("Nobody"));
  EXPECT_NE(processor->sent.back().find("<FullName>Nobody</FullName>"), std::string::npos);
  EXPECT_EQ(list->Errors()->Count(), 0);

  // A full query empties the list first. A cut connection is the builder's to raise: the
  // caller gets its error, the list stays empty and nothing goes to Errors.
  processor->fail = true;
  try {
    list->GetActive();
    ADD_FAILURE() << "a query over a cut connection ended as though answered";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "XMLBldr");
  }
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->Errors()->Count(), 0);
}

// A lookup of many keys in one message: a sub-element whose ParentRef carries the parent's
// ListID alone takes the parent's name from the answer, whichever of the two queries brought the
// parent; one whose parent the answer lacks keeps the name its ParentRef gave.
TEST_F(ObjectBase, ALookupOfManyKeysFindsParentsInItsAnswerByListID) {
  processor->replies.push_back(Reply(
      "<ClassQueryRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000002-1", "Programs") + "</ClassQueryRs>"
      "<ClassQueryRs requestID=\"2\" statusCode=\"500\" statusMessage=\"Not all found\">" +
      ClassRet("80000003-1", "Youth", "<ParentRef><ListID>80000002-1</ListID></ParentRef><Sublevel>1</Sublevel>") +
      ClassRet("80000004-1", "Seniors",
               "<ParentRef><ListID>80000009-1</ListID><FullName>Elsewhere</FullName></ParentRef><Sublevel>1</Sublevel>") +
      "</ClassQueryRs>"));
  EXPECT_EQ(list->GetByKeys({"80000002-1"}, {"Programs:Youth", "Elsewhere:Seniors", "Nobody"}), 3);
  EXPECT_NE(testing::MessageBody(processor->sent.back())
                .find("<ClassQueryRq requestID = \"1\"><ListID>80000002-1</ListID></ClassQueryRq><ClassQueryRq "
                      "requestID = \"2\"><FullName>Programs:Youth</FullName><FullName>Elsewhere:Seniors</FullName>"
                      "<FullName>Nobody</FullName></ClassQueryRq>"),
            std::string::npos);
  ASSERT_TRUE(list->ItemExists(com::Variant("Programs:Youth")));
  EXPECT_EQ(list->Item(com::Variant("Programs:Youth"))->Parent(), "Programs");
  EXPECT_EQ(list->Item(com::Variant("Programs:Youth"))->ListID(), "80000003-1");
  EXPECT_TRUE(list->ItemExists(com::Variant("Elsewhere:Seniors")));
  EXPECT_FALSE(list->ItemExists(com::Variant("Youth")));
  EXPECT_EQ(list->Errors()->Count(), 0);  // a name the package does not know is no error
  // Held now: asked again, nothing is sent.
  EXPECT_EQ(list->GetByKeys({"80000003-1"}, {"programs:youth"}), 0);
  EXPECT_EQ(processor->sent.size(), 1u);
}

// A response of a lookup of many keys whose statusCode is no number is refused: its records are
// not stored, the other response's are.
TEST_F(ObjectBase, ALookupOfManyKeysRefusesAResponseWhoseStatusIsNoNumber) {
  processor->replies.push_back(Reply(
      "<ClassQueryRs requestID=\"1\" statusCode=\"0\">" + ClassRet("80000002-1", "Programs") + "</ClassQueryRs>"
      "<ClassQueryRs requestID=\"2\" statusCode=\"OK\" statusMessage=\"Status OK\">" +
      ClassRet("80000005-1", "Adults") + "</ClassQueryRs>"));
  EXPECT_EQ(list->GetByKeys({"80000002-1"}, {"Adults"}), 1);
  EXPECT_TRUE(list->ItemExists(com::Variant("Programs")));
  EXPECT_FALSE(list->ItemExists(com::Variant("Adults")));
  ASSERT_EQ(list->Errors()->Count(), 1);
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Number(), kErrFromPackage);
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Description(),
            "The accounting package answered the lookup with the status code \"OK\", which is not a number.");
}

TEST_F(ObjectBase, ValidateNamesFailingElementsByKey) {
  list->Add("Fine");
  list->Add(std::string(32, 'k'));
  EXPECT_FALSE(list->Validate());
  ASSERT_EQ(list->Errors()->Count(), 1);
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Field(), std::string(32, 'k'));
  EXPECT_EQ(list->Errors()->Item(com::Variant(1))->Description(),
            "Indicated object failed validation.  Check object's errors for details.");
  EXPECT_TRUE(com::MakeObject<TestClasses>()->Validate());
}

TEST_F(ObjectBase, KeysAreUniqueWithoutCaseAndAnEmptyKeyHoldsByPositionOnly) {
  list->Add("Youth");
  EXPECT_EQ(ErrorOf([&] { list->Add("YOUTH"); }), 457u);
  EXPECT_EQ(list->Count(), 1);
  list->Add("");
  list->Add("");
  EXPECT_EQ(list->Count(), 3);
  EXPECT_FALSE(list->ItemExists(com::Variant("")));
  EXPECT_TRUE(list->ItemExists(com::Variant(3)));
  list->Remove(com::Variant(1));
  EXPECT_FALSE(list->ItemExists(com::Variant("Youth")));
  EXPECT_EQ(ErrorOf([&] { list->Item(com::Variant(3)); }), 9u);
}

}  // namespace
}  // namespace tandrel
