// Customer messages, sales reps, to-do notes and form templates over a canned processor: their
// bodies as golden texts, their add-only guards, keys, limits and the requests their queries
// and deletes send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canned_company.h"
#include "member_names.h"
#include "com/late.h"
#include "query_texts.h"
#include "schema_check.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/simplelists/Class.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/simplelists/CustomerMessages.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/VendorTypes.h"
#include "tandrel/simplelists/SalesReps.h"
#include "tandrel/simplelists/Templates.h"
#include "tandrel/simplelists/ToDoList.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"
#include "xml/document.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;
// The expected numbers are written unsigned, since codes such as 0x800403EA have the top bit set
// and would be negative as signed 32-bit values. Plain run-time numbers such as 13, a type
// mismatch, are compared through the same helper.
constexpr auto ErrorOf = testing::RaisedNumber;
using testing::Loaded;
using testing::Written;

using SimpleListsTest = testing::CannedCompanyTest;

// The steps share one master list and one canned processor, so their order matters: the limit
// cases empty the list after themselves, the later adds then start from nothing, and the delete at
// the end finds its reply as the one queued just before it.
TEST_F(SimpleListsTest, CustomerMessagesTakeOneHundredAndOneCharactersAndKeepASavedText) {
  auto* messages = Master<CustomerMessages>("CustomerMessages");
  ASSERT_TRUE(messages);
  // One text to try: `letter` repeated `length` times, with the error numbers its validation must
  // leave. An empty `errors` means the text is valid.
  struct Case {
    std::size_t length;
    std::string letter;  // the limit counts characters, not the bytes of an accented one
    std::vector<std::uint32_t> errors;
  };
  // The limit is tried from both sides. 101 letters pass and 102 give 0x80040960, while an empty
  // text has an error of its own, 0x800403F4. The accented letter takes two bytes in UTF-8, so 101
  // of them are 202 bytes and must still pass; a check on the byte length would refuse them.
  const std::vector<Case> cases{{0, "m", {0x800403F4u}},  {101, "m", {}},  {102, "m", {0x80040960u}},
                                {101, "\u00e9", {}},        {102, "\u00e9", {0x80040960u}}};
  for (const Case& c : cases) {
    std::string text;
    // Whole strings are appended because the accented letter is more than one char, which the fill
    // constructor of std::string could not repeat.
    for (std::size_t i = 0; i < c.length; ++i) text += c.letter;
    auto message = messages->Add(text);
    EXPECT_EQ(message->Validate(), c.errors.empty()) << c.length << c.letter;
    // The count is asserted before the first error is read, so a case that leaves no error stops
    // here and not in `Item(1)`. It also shows that one fault gives one error, not several.
    ASSERT_EQ(message->Errors()->Count(), std::int32_t(c.errors.size())) << c.length << c.letter;
    if (!c.errors.empty()) {
      EXPECT_EQ(std::uint32_t(message->Errors()->Item(com::Variant(1))->Number()), c.errors[0]);
    }
    // Without this the refused texts would stay in the shared list and be carried into the
    // following cases and steps.
    messages->Clear();
  }
  // The body writes the flag as a digit, 0 for inactive. The next expectation shows that an empty
  // text leaves its `Name` element out altogether, while the flag is still written.
  auto thanks = messages->Add("Thank you", false);
  EXPECT_EQ(Written(*thanks), "<Name>Thank you</Name><IsActive>0</IsActive>");
  EXPECT_EQ(Written(*messages->Add("", true)), "<IsActive>1</IsActive>");

  // The record carries a built full name, "X:Thanks", and a level. Neither is taken over: a
  // message has no parents, so its full name answers with the plain text "Thanks".
  auto saved = Loaded<CustomerMessage>(
      "<CustomerMsgRet><ListID>80000001-1</ListID><Name>Thanks</Name><FullName>X:Thanks</FullName>"
      "<Sublevel>1</Sublevel><IsActive>true</IsActive></CustomerMsgRet>");
  EXPECT_EQ(saved->FullName(), "Thanks");
  // With the second argument true the identity fields come before the body. Fields the record did
  // not give are still written there, the times as "None" and the edit sequence as an empty
  // element.
  EXPECT_EQ(Written(*saved, true),
            "<ListID>80000001-1</ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
            "<EditSequence></EditSequence><Name>Thanks</Name><IsActive>1</IsActive>");
  // A saved message's new text would never be sent: the setter refuses it.
  EXPECT_EQ(ErrorOf([&] { saved->SetMessageName("Thanks again"); }), 0x800403EAu);
  // The refusal comes before the assignment, so the object still agrees with the record it was
  // read from.
  EXPECT_EQ(saved->Name(), "Thanks");
  xmlBldr b;
  EXPECT_EQ(ErrorOf([&] { saved->XMLModify(b); }), 0x800403EBu);

  // A list created directly is not the company's master list and may not add. The planted error
  // shows the order inside `Add`: old errors are cleared first, then the call is refused, and
  // nothing is put into the list.
  auto own = com::MakeObject<CustomerMessages>();
  own->Errors()->Add(1, "", "stale");
  EXPECT_EQ(ErrorOf([&] { own->Add("Hello"); }), 0x800403FDu);
  EXPECT_EQ(own->Errors()->Count(), 0);
  EXPECT_EQ(own->Count(), 0);

  // The reply must be queued before the call that uses it up. The ListID belongs to no message in
  // the list, and the delete request is sent all the same, with the kind written as "CustomerMsg"
  // and not as the class name.
  processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>"));
  messages->Delete("80000009-1", false);
  EXPECT_NE(processor->sent.back().find("<ListDelType>CustomerMsg</ListDelType>"), std::string::npos);
}

// A message's commit is framed, sent and read on the list's own builder, the one its queries
// use: an added message goes as its text and then its active flag as a digit.
TEST_F(SimpleListsTest, CustomerMessagesCommitOnTheListsOwnBuilder) {
  auto* messages = Master<CustomerMessages>("CustomerMessages");
  ASSERT_TRUE(messages);
  auto thanks = messages->Add("Thank you", false);
  // A message is keyed by its own text, so it can be found before any commit. Both sides of the
  // comparison are brought to `qcListObject`, which makes it a test of identity: the list holds
  // the very object that `Add` returned.
  EXPECT_EQ(messages->Item(com::Variant("Thank you")).get(), static_cast<qcListObject*>(thanks.get()));
  EXPECT_EQ(thanks->ObjectState(), qoObjectStateNew);
  // The request number ties the answer to its message: it is the first in the list, so both the
  // request and this reply carry 1.
  processor->replies.push_back(
      Reply("<CustomerMsgAddRs requestID=\"1\" statusCode=\"0\"><CustomerMsgRet><ListID>80000010-1</ListID>"
            "<EditSequence>1</EditSequence><Name>Thank you</Name><IsActive>false</IsActive></CustomerMsgRet>"
            "</CustomerMsgAddRs>"));
  EXPECT_EQ(messages->Commit(), 0);
  const std::string& sent = processor->sent.back();
  EXPECT_NE(sent.find("<CustomerMsgAdd><Name>Thank you</Name><IsActive>0</IsActive></CustomerMsgAdd>"), std::string::npos)
      << sent;
  // Equality with the text just sent shows which builder framed the message. A commit that used a
  // temporary builder would leave this one with other text, and callers who inspect the list's
  // builder would see something stale.
  EXPECT_EQ(messages->Builder().MessageText(), sent);
  EXPECT_EQ(thanks->ObjectState(), qoObjectStateClean);
  // The ListID from the reply is written back into the object the caller already holds, so
  // `thanks` can be used further without reading the list again.
  EXPECT_EQ(thanks->ListID(), "80000010-1");
}

// No simple list has a modify request: each element's writer refuses, writes nothing, and
// says so in its kind's words, through the object face and through the list-element face
// (the ship and payment methods and the templates in other words there).
TEST_F(SimpleListsTest, TheModifyWriterRefusesInEachKindsWords) {
  // `source` is the name without its prefix; the expectation puts "Tandrel: " before it. The two
  // descriptions belong to the two ways in, `description` to the object face and `listDescription`
  // to the list-element face.
  struct Case {
    com::ComPtr<qcListObject> element;
    const char* source;
    const char* description;
    const char* listDescription;
  };
  const std::vector<Case> cases = {
      {com::MakeObject<Class>(), "Class", "XMLModify not allowed", "XMLModify not allowed"},
      {com::MakeObject<CustomerType>(), "CustomerType", "XMLModify not allowed", "XMLModify not allowed"},
      {com::MakeObject<JobType>(), "JobType", "XMLModify not allowed", "XMLModify not allowed"},
      {com::MakeObject<VendorType>(), "VendorType", "XMLModify not allowed", "XMLModify not allowed"},
      {com::MakeObject<ShipMethod>(), "ShipMethod", "Modify not allowed", "Modify not supported"},
      {com::MakeObject<PaymentMethod>(), "PaymentMethod", "Modify not allowed", "Modify not supported"},
      {com::MakeObject<CustomerMessage>(), "CustomerMessage", "Modify not allowed", "Modify not allowed"},
      {com::MakeObject<SalesRep>(), "SalesRep", "XMLModify not supported", "XMLModify not supported"},
      {com::MakeObject<Template>(), "Template", "XMLModify not supported", "Modify not supported"},
  };
  // Each kind goes through both faces. The state changes along with the face, so the object face
  // is tried on a New element and the list face on a Clean one.
  for (const Case& c : cases) {
    for (const bool listFace : {false, true}) {
      SCOPED_TRACE(std::string(c.source) + (listFace ? " as a list element" : " as an object"));
      // A read element refuses as a new one does.
      c.element->SetObjectState(listFace ? qoObjectStateClean : qoObjectStateNew);
      // A fresh builder is cleared and its text kept, so that the comparison after the refusal
      // shows a writer that opened an aggregate before raising.
      xmlBldr b;
      b.NewClear();
      const std::string before = b.GetXML().ToString();
      try {
        // These are separate methods with wording of their own. The cast to `qcBase` picks the
        // object face of an element that is held here as a list object.
        if (listFace) c.element->ListObjectXMLModify(b);
        else static_cast<qcBase&>(*c.element).XMLModify(b);
        // `ADD_FAILURE` records the failure and does not leave the test, so a kind that fails to
        // raise does not hide the results of the kinds after it.
        ADD_FAILURE() << "nothing raised";
      } catch (const com::ComError& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403EBu);
        EXPECT_EQ(e.source(), std::string("Tandrel: ") + c.source);
        EXPECT_EQ(e.description(), listFace ? c.listDescription : c.description);
      }
      EXPECT_EQ(b.GetXML().ToString(), before);
    }
  }
}

// A rep is checked in two places: its own limits locally, and its entity by a question to the
// package. The test therefore counts messages as well as errors, and keeps apart new reps, which
// ask, and read ones, which do not.
TEST_F(SimpleListsTest, SalesRepsAreKeyedByInitialsAndCheckTheirEntityWithThePackage) {
  auto* reps = Master<SalesReps>("SalesReps");
  ASSERT_TRUE(reps);
  auto ab = reps->Add("AB", true, "North Office");
  EXPECT_EQ(ab->CollectionKey(), "AB");
  EXPECT_EQ(ab->Name(), "");
  // The flag is written as "true" here, where customer messages write a digit. The entity goes as
  // a reference by full name alone, since a new rep knows no ListID for it yet.
  EXPECT_EQ(Written(*ab),
            "<Initial>AB</Initial><IsActive>true</IsActive><SalesRepEntityRef><FullName>North Office</FullName>"
            "</SalesRepEntityRef>");
  // Empty initials and an empty entity leave their elements out; the flag remains.
  EXPECT_EQ(Written(*reps->Add("", false)), "<IsActive>false</IsActive>");

  // Each check runs; the entity is asked of the package once per validation.
  const auto entity = [](const char* list, const char* name) {
    // The kind of an entity is told by the element name alone: "Vendor" gives a `VendorRet` and
    // "Customer" a `CustomerRet`, with the same fields inside. That difference decides whether the
    // rep is accepted.
    return Reply(std::string("<EntityQueryRs requestID=\"1\" statusCode=\"0\"><") + list + "Ret><ListID>8-1</ListID><Name>" +
                 name + "</Name></" + list + "Ret></EntityQueryRs>");
  };
  // Status 1 means that nothing matched. Validation reports it as an unknown entity, 0x8004089C,
  // and adds no further error for the query itself.
  const std::string none = Reply("<EntityQueryRs requestID=\"1\" statusCode=\"1\" statusMessage=\"nothing\"/>");
  // One rep to validate, with the package's canned answer and the errors expected in the order
  // they are reported.
  struct Case {
    const char* initial;
    std::string entity;
    std::string reply;  // "" when nothing is to be asked
    std::vector<std::uint32_t> errors;
  };
  // Initials may have five characters: "ABCDE" passes and "ABCDEF" gives 0x80040898. An entity
  // name may have 31: one of 32 gives 0x80040899, and the question is still asked, so its empty
  // answer adds 0x8004089C as a second error. A customer is found but is of the wrong kind,
  // 0x8004089B. An empty entity counts as unknown without a question.
  const std::vector<Case> cases = {
      {"ABCDE", "North Office", entity("Vendor", "North Office"), {}},
      {"AB", "Pat Lee", entity("Employee", "Pat Lee"), {}},
      {"AB", "Walk-in", entity("OtherName", "Walk-in"), {}},
      {"ABCDEF", "North Office", entity("Vendor", "North Office"), {0x80040898u}},
      {"AB", std::string(31, 'n'), entity("Vendor", std::string(31, 'n').c_str()), {}},
      {"AB", std::string(32, 'n'), none, {0x80040899u, 0x8004089Cu}},
      {"AB", "Acme", entity("Customer", "Acme"), {0x8004089Bu}},
      {"AB", "", "", {0x8004089Cu}},
  };
  for (const Case& c : cases) {
    // Initials are the key and several cases use "AB", so the list is emptied to keep a case from
    // meeting the rep of the one before.
    reps->Clear();
    auto rep = reps->Add(c.initial, true, c.entity);
    const auto before = processor->sent.size();
    // A reply is queued just for the cases that ask. One left over would be taken by the next case
    // as the answer to its own question.
    if (!c.reply.empty()) processor->replies.push_back(c.reply);
    EXPECT_EQ(rep->Validate(), c.errors.empty()) << c.initial << " " << c.entity;
    // Exactly one message more, or none. This catches a validation that asks twice as well as one
    // that asks about an empty name.
    EXPECT_EQ(processor->sent.size(), before + (c.reply.empty() ? 0 : 1)) << c.entity;
    std::vector<std::uint32_t> got;
    for (std::int32_t i = 1; i <= rep->Errors()->Count(); ++i)
      got.push_back(std::uint32_t(rep->Errors()->Item(com::Variant(i))->Number()));
    EXPECT_EQ(got, c.errors) << c.initial << " " << c.entity;
  }

  // The keys of a read rep are its initials, and its full name answers with them too. The person
  // or firm behind it is reached through `Entity`, taken from the full name in the reference.
  auto read = Loaded<SalesRep>(
      "<SalesRepRet><ListID>80000001-1</ListID><Initial>JD</Initial><IsActive>false</IsActive>"
      "<SalesRepEntityRef><ListID>8-9</ListID><FullName>Jo Doe</FullName></SalesRepEntityRef></SalesRepRet>");
  EXPECT_EQ(read->CollectionKey(), "JD");
  EXPECT_EQ(read->FullName(), "JD");
  EXPECT_EQ(read->Entity(), "Jo Doe");
  EXPECT_FALSE(read->IsActive());
  const auto sent = processor->sent.size();
  EXPECT_TRUE(read->Validate());
  // A rep read from the package is not asked about again: its validation passes with the count of
  // messages unchanged.
  EXPECT_EQ(processor->sent.size(), sent);
  EXPECT_EQ(read->Errors()->Count(), 0);
  EXPECT_EQ(ErrorOf([&] { read->SetEntity("Other"); }), 0x800403EAu);
  EXPECT_EQ(read->Entity(), "Jo Doe");
  xmlBldr b;
  // The source and description are checked along with the number, so the error is caught here by
  // hand; `ErrorOf` gives the number alone.
  try {
    read->XMLModify(b);
    ADD_FAILURE() << "XMLModify raised nothing";
  } catch (const com::ComError& e) {
    EXPECT_EQ(std::uint32_t(e.number()), 0x800403EBu);
    EXPECT_EQ(e.source(), "Tandrel: SalesRep");
    EXPECT_EQ(e.description(), "XMLModify not supported");
  }
  // A rep has no name, parent, children or level of its own.
  EXPECT_EQ(read->Name(), "");
  EXPECT_EQ(read->Parent(), "");
  EXPECT_FALSE(read->SupportsChildren());
  EXPECT_FALSE(read->Children());
  EXPECT_EQ(read->Sublevel(), 0);
  // Its active flag is read as any boolean text is, in any letter case.
  EXPECT_TRUE(Loaded<SalesRep>("<SalesRepRet><Initial>UP</Initial><IsActive>TRUE</IsActive></SalesRepRet>")->IsActive());
  // A text that is no boolean ends the reading with a type mismatch, 13, and is not quietly taken
  // as false.
  EXPECT_EQ(ErrorOf([] { Loaded<SalesRep>("<SalesRepRet><IsActive>yes</IsActive></SalesRepRet>"); }), 13u);

  // Only the master adds; the list's errors are cleared before the refusal.
  auto own = com::MakeObject<SalesReps>();
  own->Errors()->Add(1, "earlier", "gone");
  try {
    own->Add("EF");
    ADD_FAILURE() << "a list of its own added";
  } catch (const com::ComError& e) {
    EXPECT_EQ(std::uint32_t(e.number()), 0x800403FDu);
    // This refusal gives its source as the bare "SalesRep", whereas the modify refusal above has
    // "Tandrel: " before the name. Callers who match on the source see both forms.
    EXPECT_EQ(e.source(), "SalesRep");
  }
  EXPECT_EQ(own->Errors()->Count(), 0);
  EXPECT_EQ(own->Count(), 0);

  // A rep the list holds is found under its initials without asking the package.
  reps->Clear();
  auto held = reps->Add("CD", true, "North Office");
  EXPECT_EQ(reps->GetByFullName("CD").get(), held.get());
  // `sent` was taken before the read rep was validated, so this one comparison covers everything
  // since then: the refused setter and modify, the refused add and the look-up by initials sent
  // nothing.
  EXPECT_EQ(processor->sent.size(), sent);
}

// The steps build on one another. The notes loaded by the first status query stay in the list
// through the failed query and the two single look-ups, and the counts that follow depend on that.
TEST_F(SimpleListsTest, ToDoNotesAreSetOnlyWhileNewAndKeyedByTheirPlaceInAReply) {
  auto* todos = Master<ToDoList>("ToDoList");
  ASSERT_TRUE(todos);
  auto call = todos->Add("Call the board");
  // A note just added has an empty key, because keys come from the place in a reply. Its name is
  // its text, and its full name is empty.
  EXPECT_EQ(call->CollectionKey(), "");
  EXPECT_EQ(call->Name(), "Call the board");
  EXPECT_EQ(call->FullName(), "");
  EXPECT_TRUE(call->IsActive());
  EXPECT_FALSE(call->IsDone());
  // Zero days stands for no reminder. The body then leaves the `ReminderDate` element out.
  EXPECT_EQ(call->ReminderDate().days, 0);
  EXPECT_EQ(Written(*call), "<Notes>Call the board</Notes><IsActive>1</IsActive><IsDone>0</IsDone>");
  call->SetReminderDate(com::Date{38412});  // 1 March 2005
  call->SetIsDone(true);
  EXPECT_EQ(Written(*call),
            "<Notes>Call the board</Notes><IsActive>1</IsActive><IsDone>1</IsDone><ReminderDate>2005-03-01</ReminderDate>");
  // In the form with the identity fields an unset reminder is written as "None", and an empty text
  // as an empty element, so the fields stay the same whether they are set or not.
  EXPECT_EQ(Written(*todos->Add(), true),
            "<ListID></ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified><EditSequence>"
            "</EditSequence><Notes></Notes><IsActive>1</IsActive><IsDone>0</IsDone><ReminderDate>None</ReminderDate>");
  // A length of text and the error it must give; 0 means the note is valid.
  struct Case {
    std::size_t length;
    std::uint32_t error;
  };
  // The longest valid text has 4095 characters. An empty one gives 0x800409C4 and one of 4096
  // gives 0x800409C5. The notes are created outside any list, which shows that validation needs
  // none.
  for (const Case& c : std::vector<Case>{{0, 0x800409C4u}, {4095, 0}, {4096, 0x800409C5u}}) {
    auto note = com::MakeObject<ToDo>();
    note->SetNotes(std::string(c.length, 'n'));
    EXPECT_EQ(note->Validate(), c.error == 0) << c.length;
    if (c.error) {
      EXPECT_EQ(std::uint32_t(note->Errors()->Item(com::Variant(1))->Number()), c.error);
    }
  }

  // Builds a record that is done and says nothing of its active flag.
  auto done = [](const char* id, const char* notes) {
    return std::string("<ToDoRet><ListID>") + id + "</ListID><Notes>" + notes + "</Notes><IsDone>true</IsDone></ToDoRet>";
  };
  processor->replies.push_back(Reply("<ToDoQueryRs requestID=\"1\" statusCode=\"0\">" + done("1-1", "a") + done("2-1", "b") +
                                     done("3-1", "c") + "</ToDoQueryRs>"));
  // Status 2 asks for the done notes. The list held two new notes before this call and holds three
  // after it, so the query replaces the contents, unsaved notes included.
  EXPECT_EQ(todos->GetByDoneStatus(2), 3);
  EXPECT_NE(processor->sent.back().find("<ToDoQueryRq><DoneStatus>DoneOnly</DoneStatus></ToDoQueryRq>"), std::string::npos);
  // A status outside 1 to 3: "Unknown Code" once the list's errors were cleared; nothing sent.
  const auto sentBefore = processor->sent.size();
  todos->Errors()->Add(1, "", "left over");
  EXPECT_EQ(ErrorOf([&] { todos->GetByDoneStatus(4); }), 0x800403EBu);
  EXPECT_EQ(todos->Errors()->Count(), 0);
  EXPECT_EQ(processor->sent.size(), sentBefore);
  // The bad status is refused before the list is emptied, so the three notes read earlier are
  // still there.
  EXPECT_EQ(todos->Count(), 3);
  // A key is the one-based place followed by a tilde, so the second record is "2~". The tilde
  // keeps the key apart from the text "2", which finds nothing.
  EXPECT_TRUE(todos->ItemExists(com::Variant("2~")));
  EXPECT_FALSE(todos->ItemExists(com::Variant("2")));
  // The counted pointer keeps the note alive by itself. The status query further down empties the
  // list, and `second` is used again after that.
  com::ComPtr<ToDo> second(dynamic_cast<ToDo*>(todos->Item(com::Variant("2~")).get()));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Notes(), "b");
  EXPECT_EQ(ErrorOf([&] { second->SetIsDone(false); }), 0x800403EAu);
  EXPECT_TRUE(second->IsDone());
  EXPECT_EQ(second->ObjectState(), qoObjectStateClean);
  // Read as a list element, a note's full name is the name its reply gave, not a built one.
  auto named = Loaded<ToDo>("<ToDoRet><ListID>6-1</ListID><Name>Board</Name><Notes>Call</Notes></ToDoRet>");
  // Called through the base type, `FullName` gives the name from the reply and `Name` gives the
  // note's text. The late-bound calls that follow must answer with the same pair.
  const qcListObject& asElement = *named;
  EXPECT_EQ(asElement.FullName(), "Board");
  EXPECT_EQ(asElement.Name(), "Call");
  EXPECT_EQ(com::Call(com::ComPtr<com::IDispatch>(named), "FullName").ToString(), "Board");
  EXPECT_EQ(com::Call(com::ComPtr<com::IDispatch>(named), "Name").ToString(), "Call");

  // Two notes fetched one at a time are both held, unkeyed.
  for (const char* id : {"4-1", "5-1"}) {
    processor->replies.push_back(Reply("<ToDoQueryRs requestID=\"1\" statusCode=\"0\">" + done(id, "d") + "</ToDoQueryRs>"));
    ASSERT_TRUE(todos->GetByListID(id));
  }
  // Three notes from the status query and two fetched by ListID: a single look-up adds to what is
  // held and does not replace it. Had the two been given equal keys, the second could not have
  // been kept beside the first.
  EXPECT_EQ(todos->Count(), 5);

  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { todos->GetByDoneStatus(4); }), 0x800403EBu);
  EXPECT_EQ(processor->sent.size(), sent);
  processor->replies.push_back(Reply("<ToDoQueryRs requestID=\"1\" statusCode=\"1\"/>"));
  // Status 3 asks for the notes not done, and the second argument becomes the limit. The limit is
  // written before the status; qbXML expects its elements in a fixed order.
  todos->GetByDoneStatus(3, 10);
  EXPECT_NE(processor->sent.back().find("<MaxReturned>10</MaxReturned><DoneStatus>NotDoneOnly</DoneStatus>"), std::string::npos);
  xmlBldr b;
  EXPECT_EQ(ErrorOf([&] { second->XMLModify(b); }), 0x800403EBu);

  // The flags read as any Boolean text; one that is none ends the reading with a type
  // mismatch and the note is not made Clean.
  struct Flags {
    const char* isActive;
    const char* isDone;
    bool active, isDoneRead;
  };
  for (const Flags& f : std::vector<Flags>{{"True", "FALSE", true, false}, {"0", "1", false, true}, {"false", "TRUE", false, true}}) {
    auto note = com::MakeObject<ToDo>();
    xml::Document ret;
    ret.LoadXml(std::string("<ToDoRet><IsActive>") + f.isActive + "</IsActive><IsDone>" + f.isDone + "</IsDone></ToDoRet>");
    note->FromDom(*ret.documentElement());
    EXPECT_EQ(note->IsActive(), f.active) << f.isActive;
    EXPECT_EQ(note->IsDone(), f.isDoneRead) << f.isDone;
  }
  auto odd = com::MakeObject<ToDo>();
  xml::Document ret;
  ret.LoadXml("<ToDoRet><Notes>n</Notes><IsDone>maybe</IsDone></ToDoRet>");
  // The fields are read in turn, so the text before the bad flag has been taken over when the
  // error is raised. The state is set at the end, which is why the half-read note is still New.
  EXPECT_EQ(ErrorOf([&] { odd->FromDom(*ret.documentElement()); }), 13u);
  EXPECT_EQ(odd->Notes(), "n");
  EXPECT_EQ(odd->ObjectState(), qoObjectStateNew);
}

// A note's commit goes on the list's own builder; a note without text is named by its empty
// key, a refused note by its empty key too, and the list's errors raise in error mode. Deleting
// names the kind "ToDo" and takes the deleted note out; a refusal raises under the kind's name.
TEST_F(SimpleListsTest, ToDoNotesCommitAndDeleteInTheirOwnWords) {
  auto* todos = Master<ToDoList>("ToDoList");
  ASSERT_TRUE(todos);
  // The note without text comes first on purpose. A request number is the note's place in the
  // list, so this note stands for 1 and the valid one is sent as 2, although it is the only one to
  // go out.
  auto blank = todos->Add();
  auto call = todos->Add("Call the board");
  processor->replies.push_back(Reply("<ToDoAddRs requestID=\"2\" statusCode=\"0\"><ToDoRet><ListID>9-1</ListID>"
                                     "<Notes>Call the board</Notes><IsDone>false</IsDone></ToDoRet></ToDoAddRs>"));
  // In error mode the commit raises once it has finished. The valid note has been sent and its
  // reply read by then, as the checks of `call` below show, so a raised commit does not mean that
  // nothing was saved.
  EXPECT_EQ(ErrorOf([&] { todos->Commit(); }), 0x800403FFu);
  const std::string sent = processor->sent.back();
  EXPECT_EQ(sent.find("requestID = \"1\""), std::string::npos);
  EXPECT_NE(sent.find("<ToDoAddRq requestID = \"2\"><ToDoAdd><Notes>Call the board</Notes><IsActive>1</IsActive>"
                      "<IsDone>0</IsDone></ToDoAdd></ToDoAddRq>"),
            std::string::npos)
      << sent;
  EXPECT_EQ(todos->Builder().MessageText(), sent);
  // The list gets one error for the note that failed validation, 0x800403F3, and the reason,
  // 0x800409C4, is on the note itself.
  ASSERT_EQ(todos->Errors()->Count(), 1);
  EXPECT_EQ(std::uint32_t(todos->Errors()->Item(com::Variant(1))->Number()), 0x800403F3u);
  EXPECT_EQ(todos->Errors()->Item(com::Variant(1))->Field(), "");
  EXPECT_EQ(std::uint32_t(blank->Errors()->Item(com::Variant(1))->Number()), 0x800409C4u);
  EXPECT_EQ(call->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(call->ListID(), "9-1");

  // The invalid note is taken out so that the next commit counts just the refused one. `call`
  // moves to place 1 and, being Clean, is not sent again; the new note stands at place 2 and so is
  // request 2.
  todos->Remove(com::Variant(1));
  auto again = todos->Add("Call the board");
  // With error mode off the commit returns the number of errors on the list and does not raise.
  State().session.errorMode = false;
  processor->replies.push_back(Reply("<ToDoAddRs requestID=\"2\" statusCode=\"3100\" statusSeverity=\"Error\" "
                                     "statusMessage=\"in use\"/>"));
  EXPECT_EQ(todos->Commit(), 1);
  // A refusal by the package is 0x800403FA on the list, unlike the 0x800403F3 of a failed
  // validation. On the note, status 3100 becomes 0x800403F9 against the field "Name", the same
  // number a name clash gives elsewhere.
  EXPECT_EQ(std::uint32_t(todos->Errors()->Item(com::Variant(1))->Number()), 0x800403FAu);
  EXPECT_EQ(todos->Errors()->Item(com::Variant(1))->Field(), "");
  ASSERT_EQ(again->Errors()->Count(), 1);
  EXPECT_EQ(std::uint32_t(again->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);
  EXPECT_EQ(again->Errors()->Item(com::Variant(1))->Field(), "Name");
  // The refused note stays New, so a later commit would send it again.
  EXPECT_EQ(again->ObjectState(), qoObjectStateNew);

  State().session.errorMode = true;
  // The order of the two passes matters: the first deletes in the package and keeps the note in
  // the list, which leaves it there for the second to take out. `IndexOf` answers 0 for an object
  // the list does not hold.
  for (const bool remove : {false, true}) {
    processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"0\"/>"));
    EXPECT_EQ(todos->Delete("9-1", remove), 0);
    EXPECT_NE(processor->sent.back().find("<ListDelType>ToDo</ListDelType><ListID>9-1</ListID>"), std::string::npos);
    EXPECT_EQ(todos->IndexOf(call.get()) != 0, !remove);
  }
  // The list does not hold "8-1", so two replies are needed, in this order: the look-up of the
  // note, then the refused delete.
  processor->replies.push_back(Reply("<ToDoQueryRs requestID=\"1\" statusCode=\"0\"><ToDoRet><ListID>8-1</ListID>"
                                     "<Notes>n</Notes></ToDoRet></ToDoQueryRs>"));
  processor->replies.push_back(Reply("<ListDelRs requestID=\"1\" statusCode=\"3170\" statusSeverity=\"Error\" "
                                     "statusMessage=\"in use\"/>"));
  EXPECT_EQ(testing::RaisedText([&] { todos->Delete("8-1"); }), "80040402 ToDo: in use");

  auto own = com::MakeObject<ToDoList>();
  own->Errors()->Add(1, "", "stale");
  EXPECT_EQ(testing::RaisedText([&] { own->Add("Hello"); }),
            "800403FD ToDo: This operation is only permitted on the master collection");
  EXPECT_EQ(own->Errors()->Count(), 0);
  EXPECT_EQ(own->Count(), 0);
}

// Saved answers read back as notes to add: each record is a New note keyed by its place, the
// list's errors are cleared as the notes go in, and the next commit adds every one.
TEST_F(SimpleListsTest, ToDoNotesLoadedAsNewAreKeyedByPlaceAndAddedByTheNextCommit) {
  auto* todos = Master<ToDoList>("ToDoList");
  ASSERT_TRUE(todos);
  // This note and the planted error are there to be swept away: afterwards the list holds the two
  // loaded notes alone.
  todos->Add("Held before");
  todos->Errors()->Add(1, "", "left over");
  xml::Document saved;
  saved.LoadXml("<QBXMLMsgsRs><ToDoAddRs statusCode=\"0\"><ToDoRet><ListID>1-1</ListID><Notes>Call the board</Notes>"
                "<IsDone>false</IsDone></ToDoRet></ToDoAddRs><ToDoAddRs statusCode=\"0\"><ToDoRet><ListID>2-1</ListID>"
                "<Notes>Send the receipts</Notes><IsDone>true</IsDone></ToDoRet></ToDoAddRs></QBXMLMsgsRs>");
  // The argument is the root's child nodes, one response for each note, and the records inside
  // them become the notes. The ListIDs in the saved text are those of the earlier answers.
  todos->LoadAsNew(*saved.documentElement()->childNodes());
  EXPECT_EQ(todos->Errors()->Count(), 0);
  ASSERT_EQ(todos->Count(), 2);
  for (const auto& [key, notes] : {std::pair{"1~", "Call the board"}, std::pair{"2~", "Send the receipts"}}) {
    com::ComPtr<ToDo> note(dynamic_cast<ToDo*>(todos->Item(com::Variant(key)).get()));
    ASSERT_TRUE(note) << key;
    EXPECT_EQ(note->Notes(), notes);
    EXPECT_EQ(note->CollectionKey(), key);
    EXPECT_EQ(note->ObjectState(), qoObjectStateNew);
  }

  // The reply gives new ListIDs, "1-2" and "2-2", in place of the saved "1-1" and "2-1", so the
  // test can tell whether the answer of the commit was read.
  processor->replies.push_back(Reply("<ToDoAddRs requestID=\"1\" statusCode=\"0\"><ToDoRet><ListID>1-2</ListID>"
                                     "<Notes>Call the board</Notes></ToDoRet></ToDoAddRs><ToDoAddRs requestID=\"2\" "
                                     "statusCode=\"0\"><ToDoRet><ListID>2-2</ListID><Notes>Send the receipts</Notes>"
                                     "</ToDoRet></ToDoAddRs>"));
  EXPECT_EQ(todos->Commit(), 0);
  const std::string& sent = processor->sent.back();
  EXPECT_NE(sent.find("<ToDoAddRq requestID = \"1\"><ToDoAdd><Notes>Call the board</Notes>"), std::string::npos) << sent;
  // The done flag of the saved record goes out as 1. The record has no active flag, and the note
  // is sent as active.
  EXPECT_NE(sent.find("<ToDoAddRq requestID = \"2\"><ToDoAdd><Notes>Send the receipts</Notes><IsActive>1</IsActive>"
                      "<IsDone>1</IsDone></ToDoAdd></ToDoAddRq>"),
            std::string::npos)
      << sent;
  // The key "2~" still finds the note after the commit, and the note now has the ListID the
  // package gave it.
  EXPECT_EQ(todos->Item(com::Variant("2~"))->ListID(), "2-2");
}

// Sales reps, customer messages and to-do notes query as the simple lists do: a full query
// empties the list whatever the reply, and the date span sends its dates alone.
TEST_F(SimpleListsTest, SalesRepsMessagesAndNotesQueryAsTheSimpleLists) {
  auto* reps = Master<SalesReps>("SalesReps");
  auto* messages = Master<CustomerMessages>("CustomerMessages");
  auto* todos = Master<ToDoList>("ToDoList");
  ASSERT_TRUE(reps && messages && todos);
  // Day 46023 is 1 January 2026. An empty date leaves its element out, so a span can be open at
  // either end, and a call without a limit writes no `MaxReturned`.
  testing::ExpectQueryTexts(*processor, "<SalesRepQueryRs requestID=\"1\" statusCode=\"1\"/>",
                            {{"reps by date", [&] { reps->GetByDateSpan(com::Date{46023}, {}, 2); },
                              "<SalesRepQueryRq><MaxReturned>2</MaxReturned><FromModifiedDate>2026-01-01T00:00:00"
                              "</FromModifiedDate></SalesRepQueryRq>"},
                             {"messages by date", [&] { messages->GetByDateSpan({}, com::Date{46023}); },
                              "<CustomerMsgQueryRq><ToModifiedDate>2026-01-01T00:00:00</ToModifiedDate>"
                              "</CustomerMsgQueryRq>"},
                             {"notes by date", [&] { todos->GetByDateSpan(com::Date{46023}, com::Date{46024}, 5); },
                              "<ToDoQueryRq><MaxReturned>5</MaxReturned><FromModifiedDate>2026-01-01T00:00:00"
                              "</FromModifiedDate><ToModifiedDate>2026-01-02T00:00:00</ToModifiedDate></ToDoQueryRq>"}});
  // These two are there to be lost: the failed queries below answer 0 although each list held an
  // element before.
  reps->Add("AB");
  messages->Add("Thank you");
  processor->replies = {Reply("<SalesRepQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>"),
                        Reply("<CustomerMsgQueryRs requestID=\"1\" statusCode=\"3000\" statusMessage=\"busy\"/>")};
  EXPECT_EQ(reps->GetActive(), 0);
  EXPECT_EQ(messages->GetAll(), 0);
  // The failure is kept as one error on the list, and the query returns normally.
  EXPECT_EQ(reps->Errors()->Count(), 1);
}

// This list fills itself when it is empty and answers from what it holds after that. The number of
// messages is therefore part of what is tested, and each step that reloads queues a full reply
// first.
TEST_F(SimpleListsTest, TemplatesLoadWholeOnceAndAreSearchedWhereTheyAre) {
  auto* templates = Master<Templates>("Templates");
  ASSERT_TRUE(templates);
  EXPECT_FALSE(templates->IsMaster());
  EXPECT_EQ(templates->ListType(), 23);
  // Each record is marked inactive, so a query or a load that filtered on the flag would show up
  // as a wrong count.
  const auto ret = [](const char* id, const char* name, const char* type) {
    return std::string("<TemplateRet><ListID>") + id + "</ListID><Name>" + name + "</Name><IsActive>false</IsActive>"
           "<TemplateType>" + type + "</TemplateType></TemplateRet>";
  };
  // The third name differs from the first in case alone and so repeats its key. Three records come
  // in and two are held.
  processor->replies.push_back(Reply("<TemplateQueryRs requestID=\"1\" statusCode=\"0\">" + ret("1-1", "Receipt", "SalesReceipt") +
                                     ret("2-1", "Memo", "Credit Memo") + ret("3-1", "receipt", "Invoice") +
                                     "</TemplateQueryRs>"));
  // An empty list loads itself first: one unfiltered query, a repeated name dropped.
  auto memo = templates->GetByListID("2-1");
  ASSERT_TRUE(memo);
  // `AppliesTo` is a number derived from the type text, here 9 for "Credit Memo".
  EXPECT_EQ(dynamic_cast<Template*>(memo.get())->AppliesTo(), 9);
  EXPECT_EQ(templates->Count(), 2);
  EXPECT_NE(processor->sent.back().find("<TemplateQueryRq requestID = \"1\"></TemplateQueryRq>"), std::string::npos);
  const auto sent = processor->sent.size();
  // The list is no longer empty, so a miss is final: an unknown ListID and an empty name find
  // nothing and send nothing, and a name is found in any letter case.
  EXPECT_FALSE(templates->GetByListID("9-9"));
  EXPECT_FALSE(templates->GetByFullName(""));
  EXPECT_TRUE(templates->GetByFullName("RECEIPT"));
  EXPECT_EQ(processor->sent.size(), sent);
  EXPECT_TRUE(templates->Validate());
  EXPECT_EQ(templates->Errors()->Count(), 0);

  // Late bound, `GetAll` takes the export target alone; `GetActive` a limit it ignores first.
  const com::ComPtr<com::IDispatch> bound(templates);
  processor->replies.push_back(Reply("<TemplateQueryRs requestID=\"1\" statusCode=\"0\">" + ret("1-1", "Receipt", "Invoice") +
                                     "</TemplateQueryRs>"));
  // The reply has one template, and one is what the list then holds. A full query replaces the
  // earlier contents.
  EXPECT_EQ(com::Call(bound, "GetAll", com::Variant(std::string())).ToInt32(), 1);
  processor->replies.push_back(Reply("<TemplateQueryRs requestID=\"1\" statusCode=\"0\">" + ret("1-1", "Receipt", "Invoice") +
                                     ret("2-1", "Memo", "Credit Memo") + "</TemplateQueryRs>"));
  // The limit is 1 and two templates come back, because the limit is not passed on to the request.
  EXPECT_EQ(com::Call(bound, "GetActive", com::Variant(std::int32_t{1}), com::Variant(std::string())).ToInt32(), 2);
  EXPECT_NE(processor->sent.back().find("<TemplateQueryRq requestID = \"1\"></TemplateQueryRq>"), std::string::npos);

  // Through the list interface both full queries are the list's own one query: its limit is
  // ignored and the inactive templates come too.
  qcList& list = *templates;
  // A reply is queued inside the loop because each of the two calls asks the package afresh, even
  // though the list is already filled.
  for (const bool active : {true, false}) {
    processor->replies.push_back(Reply("<TemplateQueryRs requestID=\"1\" statusCode=\"0\">" + ret("1-1", "Receipt", "Invoice") +
                                       ret("2-1", "Memo", "Credit Memo") + "</TemplateQueryRs>"));
    EXPECT_EQ(active ? list.GetActive(1) : list.GetAll(1), 2) << active;
    EXPECT_NE(processor->sent.back().find("<TemplateQueryRq requestID = \"1\"></TemplateQueryRq>"), std::string::npos)
        << active;
  }

  processor->replies.push_back(Reply("<TemplateQueryRs requestID=\"1\" statusCode=\"0\">" + ret("1-1", "Odd", "Payroll") +
                                     "</TemplateQueryRs>"));
  // "Payroll" is a type text that has no number here, and loading it raises an error instead of
  // keeping a template with an unknown type.
  EXPECT_EQ(ErrorOf([&] { templates->LoadAll(); }), 0x800403F0u);
  xmlBldr b;
  EXPECT_EQ(ErrorOf([&] { memo->XMLModify(b); }), 0x800403EBu);
}

TEST_F(SimpleListsTest, TemplatesDeleteAfterLoadingAndValidateWithoutLookingAtTheTemplates) {
  auto* templates = Master<Templates>("Templates");
  ASSERT_TRUE(templates);
  const std::string loaded = "<TemplateQueryRs requestID=\"1\" statusCode=\"0\"><TemplateRet><ListID>1-1</ListID>"
                             "<Name>Receipt</Name><TemplateType>SalesReceipt</TemplateType></TemplateRet>"
                             "</TemplateQueryRs>";
  // The package's schemas name no template among the kinds a delete takes: the delete is refused
  // before anything goes, after an empty list has loaded itself, and the template is kept.
  for (const char* listID : {"1-1", "7-7"}) {
    // Both the list and the record of sent messages are emptied in each pass, so the count of one
    // below can be nothing but the load that the delete started. "7-7" is in no reply and is
    // refused in the same way as the held "1-1".
    templates->Clear();
    processor->sent.clear();
    processor->replies = {Reply(loaded)};
    EXPECT_EQ(ErrorOf([&] { com::Call(com::ComPtr<com::IDispatch>(templates), "Delete", com::Variant(listID)); }),
              0x80040402u) << listID;
    ASSERT_EQ(processor->sent.size(), 1u) << listID;
    EXPECT_NE(processor->sent[0].find("<TemplateQueryRq requestID = \"1\"></TemplateQueryRq>"), std::string::npos);
    EXPECT_EQ(templates->Count(), 1) << listID;
  }

  // The list is never sent, so its check looks at no template and keeps what it holds.
  auto receipt = templates->Item(com::Variant("Receipt"));
  // Errors are planted on the template and on the list. A validation that went through its
  // elements or cleared the list first would remove one of them.
  receipt->Errors()->Add(1, "Name", "kept");
  templates->Errors()->Add(2, "", "kept too");
  EXPECT_TRUE(templates->Validate());
  EXPECT_EQ(receipt->Errors()->Count(), 1);
  EXPECT_EQ(templates->Errors()->Count(), 1);

  // Late bound, a look-up by name with an export target answers from what is held, as without one.
  const auto sentBefore = processor->sent.size();
  const com::Variant byPath = com::Call(com::ComPtr<com::IDispatch>(templates), "GetByFullName",
                                        com::Variant("receipt"), com::Variant("/tmp/none.mdb"));
  // The dispatch pointers are compared, so the look-up must give back the held object itself and
  // not a copy of it.
  EXPECT_EQ(byPath.ToDispatch().get(), static_cast<com::IDispatch*>(receipt.get()));
  EXPECT_EQ(processor->sent.size(), sentBefore);

  // No request of a template is written, in either form; none is sent.
  for (bool asQueryRs : {true, false}) {
    // Both forms get a fresh builder whose text is compared at the end, so a call that answered
    // false but had already written something would be caught.
    xmlBldr b;
    b.NewClear();
    const std::string before = b.GetXML().ToString();
    EXPECT_FALSE(templates->AddRequests(b, asQueryRs));
    EXPECT_FALSE(templates->AddRequest(receipt, b, asQueryRs, 1));
    // New is the state in which other elements are sent as adds, so this is the case most likely
    // to write a request. The state is set back to Clean for the next pass.
    receipt->SetObjectState(qoObjectStateNew);
    EXPECT_FALSE(templates->AddRequest(receipt, b, asQueryRs, 1));
    receipt->SetObjectState(qoObjectStateClean);
    EXPECT_EQ(b.GetXML().ToString(), before);
  }

  // The active flag reads as every reply's flags do, in any letter case or as a number.
  for (const auto& [text, active] : {std::pair{"TRUE", true}, std::pair{"False", false}, std::pair{"1", true},
                                     std::pair{"0", false}}) {
    processor->replies = {Reply(std::string("<TemplateQueryRs requestID=\"1\" statusCode=\"0\"><TemplateRet><Name>R"
                                            "</Name><IsActive>") + text + "</IsActive><TemplateType>Invoice</TemplateType>"
                                "</TemplateRet></TemplateQueryRs>")};
    // `LoadAll` asks again even when the list holds something; otherwise the second text would
    // still be answered with the template of the first.
    ASSERT_EQ(templates->LoadAll(), 1) << text;
    EXPECT_EQ(dynamic_cast<Template*>(templates->Item(com::Variant(1)).get())->IsActive(), active) << text;
  }

  // A template added under a name held already is dropped without an error.
  {
    // The list now holds the last template from the loop above, named "R" and without a ListID.
    // The twin is named "r" with ListID "9-9", so the empty ListID found under "R" afterwards
    // shows that the earlier one was kept.
    const auto held = templates->Count();
    auto twin = com::MakeObject<Template>();
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXml("<TemplateRet><ListID>9-9</ListID><Name>r</Name></TemplateRet>"));
    twin->FromDom(*doc.documentElement());
    templates->AddObject(twin);
    EXPECT_EQ(templates->Count(), held);
    EXPECT_EQ(templates->Item(com::Variant("R"))->ListID(), "");
    // Another kind of element is no template.
    auto stranger = com::MakeObject<Class>();
    // The wrong kind is refused with an error, unlike the repeated name, which is dropped without
    // a word. In both cases the count stays the same.
    EXPECT_EQ(ErrorOf([&] { templates->AddObject(stranger); }), 13u);  // type mismatch
    EXPECT_EQ(templates->Count(), held);
  }

  // A reply without templates empties the list and is no error.
  processor->replies = {Reply("<TemplateQueryRs requestID=\"1\" statusCode=\"0\"/>")};
  EXPECT_EQ(templates->LoadAll(), 0);
  EXPECT_EQ(templates->Count(), 0);
  EXPECT_EQ(templates->Errors()->Count(), 0);
}

// Late binders that cache member numbers rely on each interface's order; the kinds differ.
TEST(SimpleListInterfaces, ListTheirMembersInSlotOrderNumberedByPlace) {
  // In the class interface `UserData` stands second. The other tree kinds have it after `Errors`,
  // which moves the members between them by one place, so the two orders cannot be merged.
  const std::string classElement =
      "ObjectState UserData ListID Name CollectionKey Errors IsActive TimeCreated TimeModified EditSequence "
      "Parent Children FullName Sublevel Validate";
  const std::string treeElement =
      "ObjectState ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified EditSequence "
      "Parent Children FullName Sublevel Validate";
  // The flat kinds have no `Parent`, `Children` or `Sublevel`, so `FullName` and `Validate` come
  // earlier than in a tree kind.
  const std::string flatElement =
      "ObjectState ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified EditSequence "
      "FullName Validate";
  const std::string classesList =
      "Item Add Delete Errors ItemExists Count NewEnum Remove Clear GetAll GetActive GetByFullName GetByListID "
      "GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate";
  // The same members as in the class list in another order: `Errors` comes first, and `Add` and
  // `Delete` follow `Clear`.
  const std::string messagesList =
      "Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetAll GetActive GetByFullName GetByListID "
      "GetByNameRange GetByNameMatch GetByDateSpan Commit2 Commit Validate";
  // An object and the names of its members in order, separated by spaces.
  struct Case {
    com::ComPtr<com::Object> object;
    std::string order;
  };
  // The shared orders serve the kinds that agree. The others are written out in place: a rep has
  // `Initial` and `Entity` but no `Name`, and the to-do list has `GetByDoneStatus` between the
  // name and date queries.
  const std::vector<Case> cases = {
      {com::MakeObject<Class>(), classElement},
      {com::MakeObject<CustomerType>(), treeElement},
      {com::MakeObject<JobType>(), treeElement},
      {com::MakeObject<VendorType>(), treeElement},
      {com::MakeObject<ShipMethod>(), flatElement},
      {com::MakeObject<PaymentMethod>(), flatElement},
      {com::MakeObject<CustomerMessage>(), flatElement},
      {com::MakeObject<SalesRep>(),
       "ObjectState ListID CollectionKey Errors UserData IsActive TimeCreated TimeModified EditSequence FullName "
       "Initial Entity Validate"},
      {com::MakeObject<ToDo>(),
       "ObjectState ListID Name CollectionKey Errors UserData IsActive TimeCreated TimeModified EditSequence "
       "FullName Notes IsDone ReminderDate Validate"},
      {com::MakeObject<Template>(),
       "ObjectState IsActive Errors UserData ListID TimeCreated TimeModified EditSequence Name AppliesTo "
       "CollectionKey FullName Validate"},
      {com::MakeObject<Classes>(), classesList},
      {com::MakeObject<CustomerTypes>(), classesList},
      {com::MakeObject<JobTypes>(), classesList},
      {com::MakeObject<VendorTypes>(), classesList},
      {com::MakeObject<ShipMethods>(), classesList},
      {com::MakeObject<PaymentMethods>(), classesList},
      {com::MakeObject<CustomerMessages>(), messagesList},
      {com::MakeObject<SalesReps>(), messagesList},
      {com::MakeObject<ToDoList>(),
       "Errors ItemExists Item Clear Count NewEnum Remove Add Delete GetAll GetActive GetByFullName GetByListID "
       "GetByNameRange GetByNameMatch GetByDoneStatus GetByDateSpan Commit2 Commit Validate"},
      {com::MakeObject<Templates>(),
       "Item Delete Errors ItemExists Count NewEnum Remove Clear GetAll GetByFullName GetByListID"},
  };
  for (const auto& c : cases) testing::ExpectSlotOrder(c.object->Table(), c.order);
  // A ship method reads its key as a method, a payment method as a property.
  auto keyOf = [](const com::Object& o) { return o.Table().members()[3]; };
  // Index 3 counts from 0 and is `CollectionKey` in the flat order. Which thunk is set tells how
  // the member is called, so the ship method must have the method and lack the property getter.
  EXPECT_TRUE(keyOf(*com::MakeObject<ShipMethod>()).method.thunk);
  EXPECT_FALSE(keyOf(*com::MakeObject<ShipMethod>()).get.thunk);
  EXPECT_TRUE(keyOf(*com::MakeObject<PaymentMethod>()).get.thunk);
  // The flat lists' Add takes a name and the active flag, no parent; the class list's takes three.
  auto addArity = [](const com::Object& o) { return o.Table().members()[1].method.arity; };
  // Index 1 is `Add` in the class list's order, which these three lists share. It would be
  // `ItemExists` in the order of the messages, so this helper does not fit those lists.
  EXPECT_EQ(addArity(*com::MakeObject<ShipMethods>()), 2);
  EXPECT_EQ(addArity(*com::MakeObject<PaymentMethods>()), 2);
  EXPECT_EQ(addArity(*com::MakeObject<Classes>()), 3);
}

// Held as list elements, the kinds read a record late-bound through `FromDom`: it answers 0 and
// leaves the element Clean with the record's fields.
TEST(SimpleListInterfaces, ReadARecordLateBoundAsListElements) {
  struct Case {
    com::ComPtr<qcListObject> element;
    const char* ret;
  };
  // The class record holds an element the class does not know, `Zap`; it is passed over and the
  // known fields are read.
  const std::vector<Case> cases = {
      {com::MakeObject<Class>(), "<ClassRet><ListID>1-1</ListID><Name>Admin</Name><Zap/></ClassRet>"},
      {com::MakeObject<JobType>(), "<JobTypeRet><ListID>1-1</ListID><Name>Admin</Name></JobTypeRet>"},
      {com::MakeObject<ShipMethod>(), "<ShipMethodRet><ListID>1-1</ListID><Name>Admin</Name></ShipMethodRet>"},
  };
  for (const Case& c : cases) {
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXml(c.ret));
    // The node sits in a named variant because it is passed by reference, and the reference must
    // stay valid during the call.
    com::Variant node(com::ComPtr<com::IDispatch>(doc.documentElement().get()));
    const com::Variant answer = com::Call(com::ComPtr<com::IDispatch>(c.element.get()), "FromDom", com::Ref(node));
    // The type is checked apart from the value, so an answer of another type that merely converts
    // to 0 does not pass.
    EXPECT_EQ(answer.vt(), com::VT_I4) << c.ret;
    EXPECT_EQ(answer.ToInt32(), 0) << c.ret;
    EXPECT_EQ(c.element->ObjectState(), qoObjectStateClean) << c.ret;
    EXPECT_EQ(c.element->ListID(), "1-1") << c.ret;
    EXPECT_EQ(c.element->Name(), "Admin") << c.ret;
  }
}

}  // namespace
}  // namespace tandrel
