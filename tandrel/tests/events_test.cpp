// Data event subscriptions' requests over a canned processor, and incoming event messages.
#include <gtest/gtest.h>

#include <functional>

#include "com/late.h"
#include "fake_processor.h"
#include "schema_check.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/PublicConstants.h"
#include "tandrel/UIExtensionSubscriptions.h"
#include "tandrel/UISubscriptions.h"
#include "tandrel/qbEvent.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;

// These tests drive the data event, UI event and menu extension subscription collections through a
// fake processor, then feed event messages to qbEvent. A test queues a canned reply, commits, and
// compares the request text the processor kept with the expected XML before looking at object
// states and the collection's Errors. The session in State() is shared by the whole library: its
// eventGUID supplies the subscriber, and its errorMode decides whether a refusal raises or comes
// back as a count. The subscription tests therefore reset that state on both ends, and set the
// subscriber before adding whatever should carry it.
constexpr auto ErrorOf = testing::RaisedNumber;

TEST(DataEvents, TheAddRequestNamesEachTrackedOperation) {
  // The reset comes first as well as last because a failed ASSERT leaves a test at once and skips
  // its closing reset, which would hand a changed session to the next test.
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  auto subscriptions = com::MakeObject<DataEventSubcriptions>();
  // Add is refused until the collection is marked as master; the same call succeeds two lines on,
  // so the flag alone makes the difference.
  EXPECT_EQ(ErrorOf([&] { subscriptions->Add("Benivo"); }), 0x800403FDu);
  subscriptions->SetIsMaster(true);
  auto s = subscriptions->Add("Benivo");
  EXPECT_EQ(s->CollectionKey(), "1");
  s->SubscriberId = "{51000000-0000-0000-0000-000000000001}";
  s->CLSID = "{C1000000-0000-0000-0000-000000000001}";
  // The request shows what the flags become: 36 is written as Invoice with Add and Modify, its
  // fourth flag leaving no trace, and 14 as Customer with Add, Delete and Modify.
  s->EventDescriptors()->Add(36, true, true, false, true);  // merge is never sent
  s->EventDescriptors()->Add(14, true, true, true, false);
  // With no flag set a descriptor writes nothing: the expected text runs from the Invoice events
  // straight to the closing tag, with no place left for type 1.
  s->EventDescriptors()->Add(1, false, false, false, false);
  // The reply must be queued before the commit that consumes it, and its requestID matches the key
  // "1" the subscription was given by Add.
  processor->replies.push_back(
      "<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs><DataEventSubscriptionAddRs requestID=\"1\" "
      "statusCode=\"0\"><DataEventSubscriptionRet><SubscriberID>{51000000-0000-0000-0000-000000000001}</SubscriberID></DataEventSubscriptionRet>"
      "</DataEventSubscriptionAddRs></QBXMLSubscriptionMsgsRs></QBXML>");
  EXPECT_EQ(subscriptions->Commit(), 0);
  EXPECT_EQ(processor->calls.back(), "subscription");
  // The search is for one unbroken text, so it also pins order and spacing: list events stand
  // before transaction events although 36 was added before 14, Delete comes before Modify, and
  // requestID has spaces around its equals sign. ProgId was never set, so CLSID is the only class
  // reference in the callback.
  EXPECT_NE(processor->sent.back().find(
                "<QBXMLSubscriptionMsgsRq><DataEventSubscriptionAddRq requestID = \"1\"><DataEventSubscriptionAdd>"
                "<SubscriberID>{51000000-0000-0000-0000-000000000001}</SubscriberID><COMCallbackInfo><AppName>Benivo</AppName><CLSID>{C1000000-0000-0000-0000-000000000001}</CLSID>"
                "</COMCallbackInfo><DeliveryPolicy>DeliverAlways</DeliveryPolicy>"
                "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Add"
                "</ListEventOperation></ListEventSubscription><ListEventSubscription><ListEventType>Customer"
                "</ListEventType><ListEventOperation>Delete</ListEventOperation></ListEventSubscription>"
                "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Modify"
                "</ListEventOperation></ListEventSubscription>"
                "<TxnEventSubscription><TxnEventType>Invoice</TxnEventType><TxnEventOperation>Add</TxnEventOperation>"
                "</TxnEventSubscription><TxnEventSubscription><TxnEventType>Invoice</TxnEventType><TxnEventOperation>"
                "Modify</TxnEventOperation></TxnEventSubscription></DataEventSubscriptionAdd></DataEventSubscriptionAddRq>"
                "</QBXMLSubscriptionMsgsRq>"),
            std::string::npos);
  EXPECT_EQ(s->ObjectState(), qoObjectStateClean);

  // A Clean one sends nothing; one of another collection is no member.
  const auto sent = processor->sent.size();
  EXPECT_EQ(subscriptions->Commit(s), 0);
  // With the error mode off the next commit reports through its return value, which lets the test
  // read the recorded error without catching anything.
  State().session.errorMode = false;
  // The object was made outside the collection, so the commit counts one failure and records
  // 0x800403FE without sending a request.
  EXPECT_EQ(subscriptions->Commit(com::MakeObject<DataEventSubcription>()), 1);
  // Number() is signed and codes from 0x80000000 up are negative in it, so the cast is needed to
  // compare with the hexadecimal form.
  EXPECT_EQ(static_cast<std::uint32_t>(subscriptions->Errors()->Item(com::Variant(1))->Number()), 0x800403FEu);
  EXPECT_EQ(processor->sent.size(), sent);
  // The refusal to write a modify request raises even though the error mode is off at this point;
  // the mode governs commits, not this call.
  EXPECT_EQ(ErrorOf([&] { xmlBldr b; s->XMLModify(b); }), 0x800403EBu);
  ResetLibraryState();
}

// What the package returns is read back with keys "1" to "n" and only its subscriber; a
// refusal is recorded on the collection with the package's reason, and the reason the builder
// last recorded still decides a later commit that has nothing to send.
TEST(DataEvents, ReadBackKeysRefusalsAndTheRecordedStatus) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  // The registered subscriber has to be in the session before GetAll, since the query names it as
  // its filter.
  State().session.eventGUID = "{E1000000-0000-0000-0000-000000000001}";
  auto subscriptions = com::MakeObject<DataEventSubcriptions>();  // not the master
  std::string returned;
  // All three returned subscriptions carry the same SubscriberID, so the keys "1" to "3" can only
  // come from counting them; a key taken from the id would collide.
  for (int i = 0; i < 3; ++i)
    returned += "<DataEventSubscriptionRet><SubscriberID>{E1000000-0000-0000-0000-000000000001}</SubscriberID>"
                "<COMCallbackInfo><AppName>Benivo</AppName><ProgID>Benivo.Events</ProgID></COMCallbackInfo>"
                "<DeliveryPolicy>DeliverAlways</DeliveryPolicy></DataEventSubscriptionRet>";
  processor->replies.push_back(
      "<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs><DataEventSubscriptionQueryRs requestID=\"1\" "
      "statusCode=\"0\">" + returned + "</DataEventSubscriptionQueryRs></QBXMLSubscriptionMsgsRs></QBXML>");
  // Reading back works on a collection that is not the master; that rule holds back Add alone in
  // this test.
  EXPECT_EQ(subscriptions->GetAll(), 3);
  // The query goes in the subscription message set with the registered subscriber, the only
  // place the package's schemas give it.
  EXPECT_EQ(processor->calls.back(), "subscription");
  EXPECT_NE(processor->sent.back().find("<QBXMLSubscriptionMsgsRq><DataEventSubscriptionQueryRq><SubscriberID>"
                                        "{E1000000-0000-0000-0000-000000000001}</SubscriberID>"
                                        "</DataEventSubscriptionQueryRq></QBXMLSubscriptionMsgsRq>"),
            std::string::npos)
      << processor->sent.back();
  // The text "1" is looked up as a key here. The UI event collection, tested further down, gives
  // its members no key on reading back.
  auto first = subscriptions->Item(com::Variant("1"));
  EXPECT_EQ(first->SubscriberId, "{E1000000-0000-0000-0000-000000000001}");
  // The reply did contain an application name, a ProgID and DeliverAlways, yet the fields keep
  // their defaults. A subscription read back is therefore not a full copy of what the package
  // holds.
  EXPECT_EQ(first->AppName, "");
  EXPECT_EQ(first->ProgId, "");
  EXPECT_FALSE(first->DeliveryAlways);
  EXPECT_EQ(first->ObjectState(), qoObjectStateClean);
  // Delete is addressed by subscriber and type, not by member, so one request covers all the data
  // subscriptions of that subscriber. The objects already held stay in the collection, as the
  // count of 3 below shows.
  EXPECT_EQ(subscriptions->Delete(), 0);
  EXPECT_NE(processor->sent.back().find("<SubscriptionDelRq><SubscriberID>{E1000000-0000-0000-0000-000000000001}"
                                        "</SubscriberID><SubscriptionType>Data</SubscriptionType></SubscriptionDelRq>"),
            std::string::npos);
  EXPECT_EQ(subscriptions->Count(), 3);
  EXPECT_EQ(ErrorOf([&] { subscriptions->Add("Benivo"); }), 0x800403FDu);

  subscriptions->SetIsMaster(true);
  auto added = subscriptions->Add("Benivo", "Benivo.Events");
  // Numbering goes on after the three members read back, so the new key is "4", and that key
  // becomes the requestID of its add request.
  EXPECT_EQ(added->CollectionKey(), "4");
  added->SubscriberId = "{E1000000-0000-0000-0000-000000000001}";
  added->EventDescriptors()->Add(14, true, false, false, false);
  struct Case {
    const char* status;
    std::uint32_t detail;
    // The field is "Name" for a name in use; for another status the prefix "QuickBooks: " takes
    // its place and the reply's own text becomes the description.
    const char* field;
    const char* message;
  };
  // The order of the rows matters beyond the loop: 3120 with "refused" is the last status
  // recorded, and the empty commit after the loop expects exactly that one.
  const Case cases[] = {
      {"statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"", 0x800403F9u, "Name",
       "Name specified already exists on file"},
      {"statusCode=\"3120\" statusSeverity=\"Error\" statusMessage=\"refused\"", 0x800403E9u, "QuickBooks: ",
       "refused"},
  };
  // Both passes commit the same subscription. That works because a refusal leaves it New, so the
  // second pass sends it again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const auto sent = processor->sent.size();
    processor->replies.push_back(
        std::string("<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs><DataEventSubscriptionAddRs "
                    "requestID=\"4\" ") +
        c.status + "/></QBXMLSubscriptionMsgsRs></QBXML>");
    // The raised number is the general commit failure, not the status in the reply; the reason has
    // to be read from the collection's Errors.
    EXPECT_EQ(ErrorOf([&] { subscriptions->Commit(); }), 0x800403FFu);
    ASSERT_EQ(processor->sent.size(), sent + 1);  // only the New one goes
    EXPECT_NE(processor->sent.back().find("<DataEventSubscriptionAddRq requestID = \"4\">"), std::string::npos);
    EXPECT_EQ(processor->sent.back().find("requestID = \"1\""), std::string::npos);
    auto errors = subscriptions->Errors();
    // Two entries per refusal: the failed commit with the member's key, then its cause. The count
    // is 2 in the second pass too, so a commit does not pile its errors on those of the one
    // before.
    ASSERT_EQ(errors->Count(), 2);
    EXPECT_EQ(static_cast<std::uint32_t>(errors->Item(com::Variant(1))->Number()), 0x800403FAu);
    EXPECT_EQ(errors->Item(com::Variant(1))->Field(), "4");
    EXPECT_EQ(static_cast<std::uint32_t>(errors->Item(com::Variant(2))->Number()), c.detail);
    EXPECT_EQ(errors->Item(com::Variant(2))->Field(), c.field);
    EXPECT_EQ(errors->Item(com::Variant(2))->Description(), c.message);
    EXPECT_EQ(added->ObjectState(), qoObjectStateNew);
  }

  // An empty list sends nothing; the error mode still raises the status of the last reply.
  subscriptions->Clear();
  const auto sent = processor->sent.size();
  // The exception is caught by hand because source and description are checked along with the
  // number.
  try {
    subscriptions->Commit();
    ADD_FAILURE() << "the recorded status was not raised";
  } catch (const com::ComError& e) {
    // Here the package's status comes through as it is, 3120, whereas the commit that was refused
    // raised 0x800403FF.
    EXPECT_EQ(e.number(), 3120);
    EXPECT_EQ(e.source(), "DataEventSubscription");
    EXPECT_EQ(e.description(), "refused");
  }
  // Only the mode changes between this commit and the one before: the recorded status is still
  // 3120, but it is no longer raised.
  State().session.errorMode = false;
  EXPECT_EQ(subscriptions->Commit(), 0);
  EXPECT_EQ(processor->sent.size(), sent);
  ResetLibraryState();
}

// The responses are handled in the reply's order: a name in use is recorded and the commit goes
// on; the first other failure is raised once every response was read, so a subscription the
// package took after it is Clean and not added again by the next commit.
TEST(UIEvents, AFailureOtherThanANameInUseRaisesAfterEveryResponse) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  State().session.eventGUID = "{E1000000-0000-0000-0000-000000000001}";
  UISubscriptions subscriptions;  // no master rule
  auto both = subscriptions.Add("Benivo", "Benivo.FileEvents");
  both->CompanyFileOpenEvent = both->CompanyFileCloseEvent = true;
  auto opening = subscriptions.Add("Benivo", "Benivo.OpenEvents");
  opening->CompanyFileOpenEvent = true;
  auto third = subscriptions.Add("Benivo", "Benivo.CloseEvents");
  third->CompanyFileCloseEvent = true;
  EXPECT_FALSE(subscriptions.ItemExists(com::Variant("1")));  // positions only
  // The answers come in the order 3, 2, 1. The 3100 for request 3 is recorded, the 3120 for
  // request 2 is kept to be raised, and the success for request 1 is still applied before the
  // raise happens.
  processor->replies.push_back(
      "<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs>"
      "<UIEventSubscriptionAddRs requestID=\"3\" statusCode=\"3100\" statusMessage=\"in use\"/>"
      "<UIEventSubscriptionAddRs requestID=\"2\" statusCode=\"3120\" statusMessage=\"refused\"/>"
      "<UIEventSubscriptionAddRs requestID=\"1\" statusCode=\"0\"><UIEventSubscriptionRet><SubscriberID>{E1000000-0000-0000-0000-000000000001}"
      "</SubscriberID></UIEventSubscriptionRet></UIEventSubscriptionAddRs></QBXMLSubscriptionMsgsRs></QBXML>");
  try {
    subscriptions.Commit();
    ADD_FAILURE() << "a refused subscription did not raise";
  } catch (const com::ComError& e) {
    // The raise carries the package's own number, with "QuickBooks: " put in front of its text.
    EXPECT_EQ(e.number(), 3120);
    EXPECT_EQ(e.description(), "QuickBooks: refused");
  }
  EXPECT_EQ(both->ObjectState(), qoObjectStateClean);  // its accepted response came after the refusal
  EXPECT_EQ(subscriptions.Errors()->Count(), 2);
  // The field is empty where a data event subscription would give its key, as these members have
  // none to name.
  EXPECT_EQ(subscriptions.Errors()->Item(com::Variant(1))->Field(), "");
  // The reference names this one message; after another commit sent.back() has to be taken again.
  const std::string& sent = processor->sent.back();
  // Request 1 is the first member by position. Close is written before Open whatever the order of
  // assignment, and DeliverOnlyIfRunning is what an untouched DeliveryAlways gives.
  EXPECT_NE(sent.find("<UIEventSubscriptionAddRq requestID = \"1\"><UIEventSubscriptionAdd><SubscriberID>{E1000000-0000-0000-0000-000000000001}"
                      "</SubscriberID><COMCallbackInfo><AppName>Benivo</AppName><ProgID>Benivo.FileEvents</ProgID>"
                      "</COMCallbackInfo><DeliveryPolicy>DeliverOnlyIfRunning</DeliveryPolicy>"
                      "<CompanyFileEventSubscription><CompanyFileEventOperation>Close</CompanyFileEventOperation>"
                      "<CompanyFileEventOperation>Open</CompanyFileEventOperation></CompanyFileEventSubscription>"),
            std::string::npos);
  // With one flag set the aggregate holds a single operation, so the flag left false writes no
  // element at all.
  EXPECT_NE(sent.find("<ProgID>Benivo.OpenEvents</ProgID></COMCallbackInfo><DeliveryPolicy>DeliverOnlyIfRunning"
                      "</DeliveryPolicy><CompanyFileEventSubscription><CompanyFileEventOperation>Open"
                      "</CompanyFileEventOperation></CompanyFileEventSubscription>"),
            std::string::npos);
  EXPECT_EQ(opening->ObjectState(), qoObjectStateNew);  // refused
  EXPECT_EQ(third->ObjectState(), qoObjectStateNew);    // a name in use
  ResetLibraryState();
}

// The add carries the subscriber registered when the subscription was added (none: empty) and
// the file operations asked for, "Close" before "Open", the aggregate written also when empty.
TEST(UIEvents, TheAddCarriesTheRegisteredSubscriberAndTheFileOperations) {
  struct Case {
    const char* what;
    // Used twice: it is registered in the session before Add, and it is the id the new
    // subscription must then hold.
    const char* guid;
    bool open, close;
    std::string body;
  };
  const std::string callback = "<COMCallbackInfo><AppName>Benivo</AppName><ProgID>Benivo.FileEvents</ProgID>"
                               "</COMCallbackInfo><DeliveryPolicy>DeliverOnlyIfRunning</DeliveryPolicy>";
  const Case cases[] = {
      {"no subscriber registered, no operation", "", false, false,
       "<SubscriberID></SubscriberID>" + callback + "<CompanyFileEventSubscription></CompanyFileEventSubscription>"},
      {"registered, both operations", "{E1000000-0000-0000-0000-000000000002}", true, true,
       "<SubscriberID>{E1000000-0000-0000-0000-000000000002}</SubscriberID>" + callback +
           "<CompanyFileEventSubscription><CompanyFileEventOperation>Close</CompanyFileEventOperation>"
           "<CompanyFileEventOperation>Open</CompanyFileEventOperation></CompanyFileEventSubscription>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLibraryState();
    // The subscriber has to be set between the reset, which would wipe it, and Add, which copies
    // it into the subscription.
    State().session.eventGUID = c.guid;
    UISubscriptions subscriptions;
    auto s = subscriptions.Add("Benivo", "Benivo.FileEvents");
    EXPECT_EQ(s->SubscriberId, c.guid);
    EXPECT_FALSE(s->DeliveryAlways);
    // The key stays empty after Add, unlike that of a data event subscription; it is filled in by
    // a commit of the whole collection.
    EXPECT_EQ(s->CollectionKey(), "");
    s->CompanyFileOpenEvent = c.open;
    s->CompanyFileCloseEvent = c.close;
    xmlBldr b;
    // XMLInsert writes just the body, from SubscriberID on. The request element and its requestID
    // are put around it by the commit.
    EXPECT_EQ(s->XMLInsert(b), 0);
    // The whole text is compared rather than searched, so any additional element would fail the
    // row.
    EXPECT_EQ(b.GetXML().ToString(), c.body);
    EXPECT_EQ(s->ObjectType(), 63);
    // RaisedText puts the error number, as eight hexadecimal digits, and its text into one string,
    // so a single comparison covers both.
    EXPECT_EQ(testing::RaisedText([&] { s->XMLModify(b); }), "800403EB Tandrel: UIEventSubscription: XMLModify not supported");
  }
  ResetLibraryState();
}

// A commit wraps each New subscription's add under its position and reads the returned
// subscription's id; the subscription is Clean afterwards and not sent again.
TEST(UIEvents, ACommittedSubscriptionReadsItsReplyAndIsNotSentAgain) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  State().session.eventGUID = "{E1000000-0000-0000-0000-000000000002}";
  UISubscriptions subscriptions;
  auto s = subscriptions.Add("Benivo", "Benivo.FileEvents");
  s->CompanyFileOpenEvent = true;
  // The id in the reply ends in 3 while the registered one ends in 2. Without that difference the
  // check on SubscriberId could not tell a value read from the reply from the one set by Add.
  processor->replies.push_back(
      "<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs><UIEventSubscriptionAddRs requestID=\"1\" "
      "statusCode=\"0\"><UIEventSubscriptionRet><SubscriberID>{E1000000-0000-0000-0000-000000000003}</SubscriberID>"
      "</UIEventSubscriptionRet></UIEventSubscriptionAddRs></QBXMLSubscriptionMsgsRs></QBXML>");
  EXPECT_EQ(subscriptions.Commit(), 0);
  EXPECT_NE(processor->sent.back().find("<QBXMLSubscriptionMsgsRq><UIEventSubscriptionAddRq requestID = \"1\">"
                                        "<UIEventSubscriptionAdd><SubscriberID>{E1000000-0000-0000-0000-000000000002}"),
            std::string::npos)
      << processor->sent.back();
  EXPECT_EQ(s->SubscriberId, "{E1000000-0000-0000-0000-000000000003}");
  EXPECT_EQ(s->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(s->CollectionKey(), "1");  // a commit of all numbers them
  const auto sent = processor->sent.size();
  // The only member is Clean by now, so there is nothing to send, and the last recorded status was
  // a success, so the active error mode has nothing to raise.
  EXPECT_EQ(subscriptions.Commit(), 0);
  EXPECT_EQ(processor->sent.size(), sent);
  ResetLibraryState();
}

// The package's subscriptions read back are held by position only: Item(1) is the first
// returned, a text key finds nothing, and none gets a key.
TEST(UIEvents, TheSubscriptionsReadBackAreHeldByPosition) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  State().session.eventGUID = "{E1000000-0000-0000-0000-000000000001}";
  UISubscriptions subscriptions;
  std::string returned;
  // The two ids differ so that Item(1) and Item(2) can be told apart and the order of the reply
  // can be checked.
  for (const char* id : {"{A0000000-0000-0000-0000-000000000001}", "{A0000000-0000-0000-0000-000000000002}"})
    returned += std::string("<UIEventSubscriptionRet><SubscriberID>") + id + "</SubscriberID></UIEventSubscriptionRet>";
  processor->replies.push_back(
      "<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs><UIEventSubscriptionQueryRs requestID=\"1\" "
      "statusCode=\"0\">" + returned + "</UIEventSubscriptionQueryRs></QBXMLSubscriptionMsgsRs></QBXML>");
  EXPECT_EQ(subscriptions.GetAll(), 2);
  EXPECT_EQ(subscriptions.Item(com::Variant(std::int32_t{1}))->SubscriberId, "{A0000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(subscriptions.Item(com::Variant(std::int32_t{1}))->CollectionKey(), "");
  EXPECT_EQ(subscriptions.Item(com::Variant(std::int32_t{2}))->ObjectState(), qoObjectStateClean);
  // The type of the argument decides the lookup: the number 1 is a position and finds the first
  // member, while the text "1" is a key and finds none.
  EXPECT_TRUE(subscriptions.ItemExists(com::Variant(std::int32_t{1})));
  EXPECT_FALSE(subscriptions.ItemExists(com::Variant("1")));
  ResetLibraryState();
}

// The error mode judges the status the builder last recorded also when a commit has nothing to
// send, as the data event subscriptions do; with the mode off the empty commit answers 0.
TEST(Subscriptions, AnEmptyCommitRaisesTheRecordedStatus) {
  struct Case {
    const char* name;
    // The functions let one loop drive two unrelated collection classes. They capture ui and menus
    // by reference, so both collections must be declared before the table and outlive it.
    std::function<void()> add;
    std::function<std::int32_t()> commit;
    std::function<void()> clear;
    std::function<std::int32_t()> errors;
    const char* response;
    // The number is the status in hexadecimal: 3100 is 12 * 256 + 28, written as 00000C1C.
    const char* raised;
  };
  UISubscriptions ui;
  UIExtensionSubscriptions menus;
  const Case cases[] = {
      {"UI events", [&] { ui.Add("Benivo", "Benivo.FileEvents")->CompanyFileOpenEvent = true; },
       [&] { return ui.Commit(); }, [&] { ui.Clear(); }, [&] { return ui.Errors()->Count(); },
       "UIEventSubscriptionAddRs", "00000C1C UISubscription: in use"},
      {"menu extensions", [&] { menus.Add("Benivo", 6, "Benivo.Menu")->MenuItems()->Add()->Text = "Post gifts"; },
       [&] { return menus.Commit(); }, [&] { menus.Clear(); }, [&] { return menus.Errors()->Count(); },
       "UIExtensionSubscriptionAddRs", "00000C1C UIExtensionSubscription: in use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLibraryState();
    auto processor = com::MakeObject<FakeProcessor>();
    testing::OpenCannedSession(processor);
    State().session.eventGUID = "{E1000000-0000-0000-0000-000000000001}";
    // The subscription is added inside the loop because it must follow the reset and the
    // registration of the subscriber made for its own row.
    c.add();
    processor->replies.push_back(std::string("<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs><") + c.response +
                                 " requestID=\"1\" statusCode=\"3100\" statusSeverity=\"Error\" statusMessage=\"in use\"/>"
                                 "</QBXMLSubscriptionMsgsRs></QBXML>");
    // A lone 3100 gives the general commit failure for both collections, also for UI events, where
    // a 3120 raises its own number instead.
    EXPECT_EQ(ErrorOf([&] { c.commit(); }), 0x800403FFu);
    c.clear();
    const auto sent = processor->sent.size();
    EXPECT_EQ(testing::RaisedText([&] { c.commit(); }), c.raised);
    // The raise comes from the remembered status alone; the empty commit leaves no entry in the
    // collection's Errors.
    EXPECT_EQ(c.errors(), 0);
    State().session.errorMode = false;
    EXPECT_EQ(c.commit(), 0);
    EXPECT_EQ(processor->sent.size(), sent);
  }
  ResetLibraryState();
}

// A subscription message that cannot be sent reaches the caller as the builder raised it, with
// the error mode off as well; the subscription stays New for the next commit.
TEST(Subscriptions, AMessageThatCannotBeSentRaisesTheBuildersError) {
  ResetLibraryState();  // no session: nothing to send through
  // Switched off to show that the mode has no say here: it covers what the package answers, not a
  // message that never left.
  State().session.errorMode = false;
  auto data = com::MakeObject<DataEventSubcriptions>();
  data->SetIsMaster(true);
  auto dataOne = data->Add("Benivo");
  dataOne->EventDescriptors()->Add(14, true, false, false, false);
  UISubscriptions ui;
  auto uiOne = ui.Add("Benivo", "Benivo.FileEvents");
  UIExtensionSubscriptions menus;
  auto menuOne = menus.Add("Benivo", 3, "Benivo.Menu");
  // The menu needs an item to get as far as sending. Without one the commit would stop with error
  // 9 while the request is being written, and the test would see the wrong failure.
  menuOne->MenuItems()->Add()->Text = "Donors";
  struct Case {
    const char* name;
    std::function<void()> commit;
    std::function<std::int32_t()> state;
  };
  const Case cases[] = {
      {"data events", [&] { data->Commit(); }, [&] { return dataOne->ObjectState(); }},
      {"UI events", [&] { ui.Commit(); }, [&] { return uiOne->ObjectState(); }},
      {"menu extensions", [&] { menus.Commit(); }, [&] { return menuOne->ObjectState(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.commit();
      ADD_FAILURE() << "a message that was not sent raised nothing";
    } catch (const com::ComError& e) {
      // The number and the source are those of the builder; no collection replaces them with its
      // own 0x800403FF.
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403E8u);
      EXPECT_EQ(e.source(), "XMLBldr");
    }
    EXPECT_EQ(c.state(), qoObjectStateNew);
  }
  ResetLibraryState();
}

// The shape of the menu follows the number of items. One item is written straight under AddToMenu;
// two are wrapped in a Submenu, and only then do the subscription's own display conditions appear.
TEST(MenuExtensions, OneItemDirectlyTwoInASubmenu) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  UIExtensionSubscriptions subscriptions;
  // No subscriber is registered yet, and GetAll raises without sending a query, which the next
  // line confirms.
  EXPECT_EQ(ErrorOf([&] { subscriptions.GetAll(); }), 0x80040B36u);
  EXPECT_TRUE(processor->sent.empty());
  State().session.eventGUID = "{B1000000-0000-0000-0000-000000000001}";
  // The menu is given by number and written by name: 6 becomes Banking here, and 2 becomes Company
  // for the second subscription.
  auto one = subscriptions.Add("Benivo", 6, "Benivo.Menu");
  auto item = one->MenuItems()->Add();
  item->Text = "Post gifts";
  item->EventTag = "post";
  one->DisplayConditions()->VisibleIfs()->Add(1);  // a single item: the subscription's own are not written
  auto two = subscriptions.Add("Benivo", 2, "Benivo.Reports");
  // The enabling condition is added before the visibility one, but the request has VisibleIfNot
  // ahead of EnabledIf: the writer's order counts, not the order of the calls.
  two->DisplayConditions()->EnabledIfs()->Add(4);
  two->DisplayConditions()->VisibleIfNots()->Add(1);
  two->MenuItems()->Add()->Text = "A";
  two->MenuItems()->Add()->Text = "B";
  processor->replies.push_back(
      "<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs>"
      "<UIExtensionSubscriptionAddRs requestID=\"1\" statusCode=\"3100\" statusMessage=\"in use\"/>"
      "<UIExtensionSubscriptionAddRs requestID=\"2\" statusCode=\"0\"><UIExtensionSubscriptionRet/>"
      "</UIExtensionSubscriptionAddRs></QBXMLSubscriptionMsgsRs></QBXML>");
  State().session.errorMode = false;
  // The result counts the failures: request 1 was refused and request 2 accepted, which gives 1.
  EXPECT_EQ(subscriptions.Commit(), 1);  // recorded, not raised
  // 3100 is a failure like any other: only the commit error, with no field.
  ASSERT_EQ(subscriptions.Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(subscriptions.Errors()->Item(com::Variant(1))->Number()), 0x800403FAu);
  EXPECT_EQ(subscriptions.Errors()->Item(com::Variant(1))->Field(), "");
  EXPECT_EQ(subscriptions.Errors()->Item(com::Variant(1))->Description(),
            "Indicated object failed commit.  Check object's errors for details.");
  EXPECT_EQ(two->ObjectState(), qoObjectStateClean);
  const std::string& sent = processor->sent.back();
  // The item's DisplayCondition is written although it is empty, and the condition set on the
  // subscription appears nowhere.
  EXPECT_NE(sent.find("<UIExtensionSubscriptionAdd><SubscriberID>{B1000000-0000-0000-0000-000000000001}</SubscriberID><COMCallbackInfo><AppName>Benivo"
                      "</AppName><ProgID>Benivo.Menu</ProgID></COMCallbackInfo><MenuExtensionSubscription><AddToMenu>"
                      "Banking</AddToMenu><MenuItem><MenuText>Post gifts</MenuText><EventTag>post</EventTag>"
                      "<DisplayCondition></DisplayCondition></MenuItem></MenuExtensionSubscription>"),
            std::string::npos);
  // The Submenu carries the subscription's conditions, 1 as MultiUserMode and 4 as
  // InventoryEnabled, and each item still has its own empty DisplayCondition. An EventTag that was
  // not set is written as an empty element.
  EXPECT_NE(sent.find("<AddToMenu>Company</AddToMenu><Submenu><DisplayCondition><VisibleIfNot>MultiUserMode"
                      "</VisibleIfNot><EnabledIf>InventoryEnabled</EnabledIf></DisplayCondition><MenuItem><MenuText>A"
                      "</MenuText><EventTag></EventTag><DisplayCondition></DisplayCondition></MenuItem><MenuItem>"
                      "<MenuText>B</MenuText>"),
            std::string::npos);
  auto wrong = subscriptions.Add("Benivo", 7);
  // The item is there so that the menu number 7 is the only thing wrong; an empty list of items
  // would stop the commit with a different error.
  wrong->MenuItems()->Add();
  EXPECT_EQ(ErrorOf([&] { subscriptions.Commit(wrong); }), 0x800403EFu);
  ResetLibraryState();
}

// Before a subscriber is registered the delete names an empty one, and the index names no
// subscription; a subscription without items cannot be written, so nothing is sent.
TEST(MenuExtensions, DeleteIgnoresItsIndexAndAMenuNeedsAnItem) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  UIExtensionSubscriptions subscriptions;
  const std::string reply = "<?xml version=\"1.0\" ?><QBXML><QBXMLSubscriptionMsgsRs><SubscriptionDelRs "
                            "statusCode=\"0\"/></QBXMLSubscriptionMsgsRs></QBXML>";
  // One reply for each of the two deletes that follow.
  processor->replies = {reply, reply};
  {
    // The pause lasts as long as this object, so the braces limit it to the two deletes and later
    // messages are checked again.
    const schema_check::Paused emptySubscriber;  // outside the schema: the package refuses it
    EXPECT_EQ(subscriptions.Delete(com::Variant(1)), 0);
    // The collection is empty and 7 is no member's position, yet the delete succeeds, and the two
    // requests are compared below as equal text.
    EXPECT_EQ(subscriptions.Delete(com::Variant(7)), 0);
  }
  ASSERT_EQ(processor->sent.size(), 2u);
  EXPECT_EQ(processor->sent[0], processor->sent[1]);
  EXPECT_NE(processor->sent[0].find("<SubscriptionDelRq><SubscriberID></SubscriberID><SubscriptionType>UIExtension"
                                    "</SubscriptionType></SubscriptionDelRq>"),
            std::string::npos);

  State().session.eventGUID = "{B1000000-0000-0000-0000-000000000001}";
  auto empty = subscriptions.Add("Benivo", 6, "Benivo.Menu");
  // The error comes up while the request is being written, so the processor never sees it and the
  // subscription stays New.
  EXPECT_EQ(ErrorOf([&] { subscriptions.Commit(); }), 9u);
  auto none = subscriptions.Add("Benivo", 0, "Benivo.Menu");
  none->MenuItems()->Add();
  // Committing one member leaves the others alone: the subscription without items is still in the
  // collection, but its error 9 does not get in the way of the one for menu number 0.
  EXPECT_EQ(ErrorOf([&] { subscriptions.Commit(none); }), 0x800403EFu);
  EXPECT_EQ(processor->sent.size(), 2u);
  EXPECT_EQ(empty->ObjectState(), qoObjectStateNew);
  ResetLibraryState();
}

// A caller may hand an item its conditions, and a condition its lists, built elsewhere; anything
// else is refused.
TEST(MenuExtensions, ConditionsAndTheirListsAreSetByReference) {
  ResetLibraryState();
  auto shared = com::MakeObject<mnuConditions>();
  shared->Add(5);
  auto conditions = com::MakeObject<mnuDisplayCondition>();
  // The rows stand in the order in which a display condition writes its lists. The expected XML is
  // built by walking this table, so reordering the rows would break the comparison.
  const struct {
    const char* list;
    const char* written;
  } lists[] = {{"VisibleIfs", "<VisibleIf>ClassesEnabled</VisibleIf>"},
               {"VisibleIfNots", "<VisibleIfNot>ClassesEnabled</VisibleIfNot>"},
               {"EnabledIfs", "<EnabledIf>ClassesEnabled</EnabledIf>"},
               {"EnabledIfNots", "<EnabledIfNot>ClassesEnabled</EnabledIfNot>"}};
  for (const auto& l : lists) {
    com::PutRef(conditions, l.list, com::Variant(shared));
    // Comparing pointers shows that the property holds the very object it was given, not a copy.
    // One list serves all four properties here, so a later change to it would show in each of
    // them.
    EXPECT_EQ(com::Get(conditions, l.list).ToDispatch().get(), shared.get()) << l.list;
  }
  auto item = com::MakeObject<mnuItem>();
  item->Text = "Post";
  com::PutRef(item, "DisplayConditions", com::Variant(conditions));
  EXPECT_EQ(item->DisplayConditions().get(), conditions.get());
  xmlBldr b;
  item->ToXML(b);
  std::string expected = "<MenuItem><MenuText>Post</MenuText><EventTag></EventTag><DisplayCondition>";
  for (const auto& l : lists) expected += l.written;
  EXPECT_EQ(b.GetXML().ToString(), expected + "</DisplayCondition></MenuItem>");
  // An object of the wrong class is refused with 13 before anything is replaced: the item still
  // holds its earlier conditions afterwards.
  EXPECT_EQ(ErrorOf([&] { com::PutRef(item, "DisplayConditions", com::Variant(shared)); }), 13u);
  EXPECT_EQ(ErrorOf([&] { com::PutRef(conditions, "VisibleIfs", com::Variant(item)); }), 13u);
  EXPECT_EQ(item->DisplayConditions().get(), conditions.get());
  ResetLibraryState();
}

// One qbEvent object is reused for message after message, which shows that ParseXML overwrites
// what a message holds and leaves every other field as it was.
TEST(EventMessages, KindHostAndDetailsByPlace) {
  // Places matter to the parser, so the message keeps a fixed layout: two leading instructions,
  // then in the event element the path first, the host second and the details third.
  const auto message = [](const std::string& event, const std::string& details) {
    return "<?xml version=\"1.0\" ?>\n<?qbxml version=\"13.0\"?>\n<QBXML><QBXMLEvents><" + event +
           "><CompanyFilePath>/data/Hope.sqlite</CompanyFilePath><HostInfo><ProductName>Responder</ProductName>"
           "<MajorVersion>13</MajorVersion><MinorVersion>0</MinorVersion></HostInfo>" + details + "</" + event +
           "></QBXMLEvents></QBXML>";
  };
  qbEvent e;
  // The flags start out true so that a menu event clearing them would show; the default false
  // would hide it.
  e.CompanyfileOpened = e.AutomaticLogin = e.NewCompany = true;
  e.ParseXML(message("UIExtensionEvent", "<EventTag>post-gifts</EventTag>"));
  EXPECT_EQ(e.EventType, qbEventUIExtension);
  EXPECT_EQ(e.EventTag, "post-gifts");
  EXPECT_EQ(e.CompanyPath, "/data/Hope.sqlite");
  // The separators keep the parts apart, so a digit that slipped from one version field into the
  // other would fail the comparison.
  EXPECT_EQ(e.ProductName + "|" + e.MajorVersion + "|" + e.MinorVersion, "Responder|13|0");
  EXPECT_TRUE(e.CompanyfileOpened && e.AutomaticLogin && e.NewCompany);  // a menu event sets none of them

  struct Case {
    const char* details;
    bool opened, newCompany, automatic;
  };
  // A child the message leaves out keeps the value the case before set.
  const Case cases[] = {
      {"<CompanyFileEvent><CompanyFileEventOperation>Open</CompanyFileEventOperation><IsNewCompany>1</IsNewCompany>"
       "<IsAutomaticLogin>TRUE</IsAutomaticLogin></CompanyFileEvent>", true, true, true},
      {"<COMPANYFILEEVENT><CompanyFileEventOperation>open</CompanyFileEventOperation><IsNewCompany>false</IsNewCompany>"
       "<IsAutomaticLogin>0</IsAutomaticLogin></COMPANYFILEEVENT>", true, false, false},
      {"<companyFileEvent><IsNewCompany>true</IsNewCompany><Other>x</Other></companyFileEvent>", true, true, false},
      {"<CompanyFileEvent><CompanyFileEventOperation>Close</CompanyFileEventOperation></CompanyFileEvent>", false, true,
       false},
  };
  for (const auto& c : cases) {
    // The object carries over from row to row. The third row has no operation, so
    // CompanyfileOpened stays true from the second; the fourth sets it to false with Close and
    // keeps NewCompany from the third. The rows cannot be reordered without new expectations.
    e.ParseXML(message("UIEvent", c.details));
    EXPECT_EQ(e.EventType, qbEventUI);
    EXPECT_EQ(e.CompanyfileOpened, c.opened) << c.details;
    EXPECT_EQ(e.NewCompany, c.newCompany) << c.details;
    EXPECT_EQ(e.AutomaticLogin, c.automatic) << c.details;
  }
  e.ParseXML(message("DataEvent", "<ListEvent><ListEventType>Customer</ListEventType></ListEvent>"));
  EXPECT_EQ(e.EventType, qbEventData);
  EXPECT_EQ(e.EventTag, "post-gifts");  // kept from before
  EXPECT_EQ(e.ListID, "");
  // The type and the path are given marker values first. The name "uievent" in lower case is not
  // recognised and leaves the type at 0, although the details element and its operation are
  // matched in any case.
  e.EventType = 0;
  e.CompanyPath = "before";
  e.ParseXML(message("uievent", ""));
  EXPECT_EQ(e.EventType, 0);
  EXPECT_EQ(e.CompanyPath, "/data/Hope.sqlite");  // the common fields are read all the same
  EXPECT_EQ(ErrorOf([&] { e.ParseXML(message("DataEvent", "")); }), 0u);  // two children are enough
  EXPECT_EQ(e.EventType, qbEventData);
  // A menu event needs its third child, where the tag is read; with path and host only it raises
  // 91, while the data event above is content with those two.
  EXPECT_EQ(ErrorOf([&] { e.ParseXML(message("UIExtensionEvent", "")); }), 91u);
  // The rows above show 1, 0, true and false accepted in either case; any other word such as
  // "maybe" is refused with 13 rather than taken as false.
  EXPECT_EQ(ErrorOf([&] { e.ParseXML(message("UIEvent", "<CompanyFileEvent><IsNewCompany>maybe</IsNewCompany>"
                                                          "</CompanyFileEvent>")); }),
            13u);
}

// Nodes are taken by their place, not their names; a message without its two leading nodes has no
// event element.
TEST(EventMessages, NodesReadByPlace) {
  struct Case {
    std::string xml;
    std::uint32_t error;
    // The expected type also applies to rows that fail: qbEventData there is the value set before
    // parsing, which means the type was not touched.
    qbEventTypes type;
    const char* path;
    const char* tag;
    bool opened;
  };
  // The element names are made up on purpose; product, major and minor version are taken as the
  // first, second and third child.
  const std::string host = "<Host><P>Responder</P><Ma>13</Ma><Mi>1</Mi></Host>";
  const std::string head = "<?xml version=\"1.0\" ?>\n<?qbxml version=\"13.0\"?>\n";
  const std::string ext = "<QBXML><QBXMLEvents><UIExtensionEvent><Path>/d/a</Path>" + host +
                          "<Tag>t1</Tag></UIExtensionEvent></QBXMLEvents></QBXML>";
  // The details stand fourth, behind Other, and are therefore not read: the row expects success
  // with the opened flag still false, although the operation says Open.
  const std::string late = "<QBXML><QBXMLEvents><UIEvent><Path>/d/b</Path>" + host +
                           "<Other/><CompanyFileEvent><CompanyFileEventOperation>Open</CompanyFileEventOperation>"
                           "</CompanyFileEvent></UIEvent></QBXMLEvents></QBXML>";
  // With only two children this event raises 91, but its row expects the type already set and the
  // path still empty, so the type is stored before the failure and the path is not.
  const std::string noTag = "<QBXML><QBXMLEvents><UIEvent><Path>/d/c</Path>" + host + "</UIEvent></QBXMLEvents></QBXML>";
  // Two nodes must come before QBXML. With the declaration and the qbxml instruction the event is
  // found; with the instruction alone, or neither, the place is wrong and 91 is raised. The row
  // with unclosed elements fails in the same way and changes nothing.
  const Case cases[] = {
      {head + ext, 0, qbEventUIExtension, "/d/a", "t1", false},
      {"<?qbxml version=\"13.0\"?>" + ext, 91, qbEventData, "", "", false},
      {ext, 91, qbEventData, "", "", false},
      {head + "<QBXML><QBXMLEvents><DataEvent>", 91, qbEventData, "", "", false},
      {head + late, 0, qbEventUI, "/d/b", "", false},
      {head + noTag, 91, qbEventUI, "", "", false},
      // Only a declaration is a node the parser drops: an instruction that merely starts like
      // one is a node of its own, and a byte-order mark before a declaration changes nothing.
      {"<?xml-stylesheet href=\"e.xsl\"?>\n<?qbxml version=\"13.0\"?>\n" + ext, 0, qbEventUIExtension, "/d/a", "t1",
       false},
      {"\xEF\xBB\xBF" + head + ext, 0, qbEventUIExtension, "/d/a", "t1", false},
  };
  for (const auto& c : cases) {
    // Each row gets a new object, since fields that a message does not set would otherwise keep
    // the values of the row before.
    qbEvent e;
    e.EventType = qbEventData;
    EXPECT_EQ(ErrorOf([&] { e.ParseXML(c.xml); }), c.error) << c.xml;
    EXPECT_EQ(e.EventType, c.type) << c.xml;
    EXPECT_EQ(e.CompanyPath, c.path) << c.xml;
    EXPECT_EQ(e.EventTag, c.tag) << c.xml;
    EXPECT_EQ(e.CompanyfileOpened, c.opened) << c.xml;
    // The host fields are checked only for rows that succeed; "Responder131" is the product
    // followed by 13 and 1.
    if (!c.error) {
      EXPECT_EQ(e.ProductName + e.MajorVersion + e.MinorVersion, "Responder131") << c.xml;
    }
  }
}

}  // namespace
}  // namespace tandrel
