// Between programs: data events reaching a subscriber's callback in its program, the user
// modes two programs share a company in, and the company kept across a restart.
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "peer_fixture.h"
#include "com/marshal.h"
#include "com/registry.h"
#include "qbxmlrp/EventReceiver.h"
#include "qbxmlrp/channel.h"
#include "qbxmlrp/errors.h"

namespace qbxmlrp_test {
namespace {

// One id serves all the subscriptions here, and the query, the deletion and the menu pick refer
// back to it.
constexpr const char* kSubscriber = "{0C3A2B1D-5E6F-4A7B-8C9D-0E1F2A3B4C5D}";

// What a callback object receives, for the test to wait on.
struct Inbox {
  // Guards messages, since the receiver may call Put while the test's own thread is waiting.
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> messages;
  void Put(const std::string& text) {
    std::lock_guard lock(m);
    messages.push_back(text);
    cv.notify_all();
  }
  // Waits for at least n messages in total, counting those that came before the call. False means
  // the time ran out, which tests also use as evidence that nothing more arrived: with one message
  // in, WaitFor(2, 300) has to fail.
  bool WaitFor(std::size_t n, int ms = 5000) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return messages.size() >= n; });
  }
};

// The subscription covers customers being added or deleted and no other list, so adding a vendor
// must raise nothing. The policy is the one part that varies.
std::string SubscribeToCustomers(const std::string& policy) {
  return "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLSubscriptionMsgsRq><DataEventSubscriptionAddRq requestID=\"1\">"
         "<DataEventSubscriptionAdd><SubscriberID>" + std::string(kSubscriber) + "</SubscriberID><COMCallbackInfo><AppName>Benivo"
         "</AppName><ProgID>Benivo.AccountingEvents</ProgID></COMCallbackInfo><DeliveryPolicy>" + policy + "</DeliveryPolicy>"
         "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Add</ListEventOperation>"
         "<ListEventOperation>Delete</ListEventOperation></ListEventSubscription></DataEventSubscriptionAdd>"
         "</DataEventSubscriptionAddRq></QBXMLSubscriptionMsgsRq></QBXML>";
}

using ResponderEvents = PeerTest;

TEST_F(ResponderEvents, ADataEventReachesTheSubscribersCallbackInItsProgram) {
  Inbox inbox;
  // With DeliverOnlyIfRunning the receiver has to be listening before the first add, or the event
  // would have nobody to go to.
  qbxmlrp::EventReceiver receiver("Benivo.AccountingEvents", [&](const std::string& t) { inbox.Put(t); });
  ASSERT_TRUE(receiver.Listening());
  std::string reply = rp->ProcessSubscription(SubscribeToCustomers("DeliverOnlyIfRunning"));
  EXPECT_EQ(At(reply, "//DataEventSubscriptionAddRs/@statusCode"), "0");
  EXPECT_EQ(At(reply, "//DataEventSubscriptionRet/SubscriberID"), kSubscriber);
  // A second subscription under the same id is refused with 3100 even though its policy differs,
  // and the query further down still counts one.
  EXPECT_EQ(At(rp->ProcessSubscription(SubscribeToCustomers("DeliverAlways")), "//@statusCode"), "3100");

  // Both adds travel in one message, but just the customer matches the subscription. An event for
  // the vendor would show up as a second message in the later wait.
  Send(CustomerAdd("Ada") + "<VendorAddRq><VendorAdd><Name>Print Co</Name></VendorAdd></VendorAddRq>");
  ASSERT_TRUE(inbox.WaitFor(1));
  const std::string& message = inbox.messages[0];
  EXPECT_EQ(At(message, "/QBXML/QBXMLEvents/DataEvent/ListEvent/ListEventType"), "Customer");
  EXPECT_EQ(At(message, "/QBXML/QBXMLEvents/DataEvent/ListEvent/FullName"), "Ada");
  EXPECT_EQ(At(message, "/QBXML/QBXMLEvents/DataEvent/CompanyFilePath"), peer->DefaultCompany().string());
  EXPECT_EQ(At(message, "/QBXML/QBXMLEvents/DataEvent/HostInfo/MajorVersion"), "13");
  // A refused add raises nothing.
  Send(CustomerAdd("Ada"));
  // Nothing can signal that an event did not come, so a short wait has to run out. It covers the
  // refused add and the vendor alike.
  EXPECT_FALSE(inbox.WaitFor(2, 300));
  // A subscription is asked for in the subscription message set, as the package's schema has it.
  EXPECT_EQ(At(rp->ProcessSubscription("<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLSubscriptionMsgsRq>"
                                       "<DataEventSubscriptionQueryRq><SubscriberID>" + std::string(kSubscriber) +
                                       "</SubscriberID></DataEventSubscriptionQueryRq></QBXMLSubscriptionMsgsRq></QBXML>"),
               "count(//DataEventSubscriptionRet)"),
            "1");
  // In an ordinary message set the query is refused as a parse error, which is raised to the
  // caller and not returned as a status in a reply.
  EXPECT_EQ(ErrorOf([&] { Send("<DataEventSubscriptionQueryRq/>"); }), qbxmlrp::kErrParse);
}

TEST_F(ResponderEvents, ADeliverAlwaysEventWaitsForItsSubscriberToListen) {
  // Nobody is listening yet when Ada is added below, so her event has to be held for the receiver
  // made afterwards.
  rp->ProcessSubscription(SubscribeToCustomers("DeliverAlways"));
  Send(CustomerAdd("Ada"));
  Inbox inbox;
  qbxmlrp::EventReceiver receiver("Benivo.AccountingEvents", [&](const std::string& t) { inbox.Put(t); });
  Send(CustomerAdd("Bo"));
  ASSERT_TRUE(inbox.WaitFor(2));
  // The held event comes first: a late subscriber gets events in the order of the changes.
  EXPECT_EQ(At(inbox.messages[0], "//FullName"), "Ada");
  EXPECT_EQ(At(inbox.messages[1], "//FullName"), "Bo");
}

// Another program (a child process) beginning a session on the open company in `mode`:
// 0 when it got in, else the low byte of its refusal.
int OtherProgramBegins(int mode, const std::string& customer = "") {
  pid_t pid = ::fork();
  // The child leaves through _exit whatever happens, so it neither goes on with the remaining
  // tests nor runs the parent's exit handlers and destructors.
  if (pid == 0) {
    int code = 0;
    try {
      auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
      rp->OpenConnection("Benivo", "Benivo");
      std::string t = rp->BeginSession("", mode);
      if (!customer.empty()) rp->ProcessRequest(t, Message(CustomerAdd(customer)));
      rp->EndSession(t);
      rp->CloseConnection();
    } catch (const com::ComError& e) {
      // An exit status carries eight bits, so only the low byte of the error survives, and the
      // caller has to reduce its expected code the same way.
      code = int(std::uint32_t(e.hr()) & 0xFF);
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which no low byte can equal, so a crash is never taken for
  // a refusal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResponderTwoPrograms, ShareOneCompanyInTheModeTheFirstChose) {
  testing_support::AccountingPeer peer(BV_APP_DIR);
  const int conflict = int(qbxmlrp::kErrModeConflict & 0xFF);
  // Mode 0 is single user and 1 is multi user, as the QBFileMode check below shows. Mode 2 accepts
  // whichever the first program chose, so {0, 2} and {1, 2} both get in, while {0, 1} and {1, 0}
  // conflict.
  struct Case {
    int firstMode;
    int secondMode;
    int expected;
  } cases[] = {{0, 1, conflict}, {0, 0, 0}, {0, 2, 0}, {1, 0, conflict}, {1, 1, 0}, {1, 2, 0}};
  for (const Case& c : cases) {
    auto first = com::MakeObject<qbxmlrp::RequestProcessor>();
    first->OpenConnection("Benivo", "Benivo");
    std::string t = first->BeginSession("", c.firstMode);
    // The first session is still open while the child tries, as that is what fixes the company's
    // mode.
    EXPECT_EQ(OtherProgramBegins(c.secondMode), c.expected) << c.firstMode << " then " << c.secondMode;
    EXPECT_EQ(At(first->ProcessRequest(t, Message("<HostQueryRq/>")), "//QBFileMode"),
              c.firstMode == 0 ? "SingleUser" : "MultiUser");
    // Ending the session frees the mode, so the next row's first program can choose its own.
    first->EndSession(t);
    first->CloseConnection();
  }
  // With no session left, the mode is free again; what the other program adds, this one sees.
  EXPECT_EQ(OtherProgramBegins(1, "Added elsewhere"), 0);
  // The child has exited by now, so the customer can only be found through the company the two
  // programs share.
  auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
  rp->OpenConnection("Benivo", "Benivo");
  std::string t = rp->BeginSession("", 0);
  EXPECT_EQ(At(rp->ProcessRequest(t, Message("<CustomerQueryRq/>")), "//CustomerRet/Name"), "Added elsewhere");
}

TEST_F(ResponderEvents, TheCompanyIsKeptAcrossARestart) {
  // 1767225600 is midnight UTC on 1 January 2026, the creation time expected after the restart.
  // Fixing the clock makes that time known in advance.
  peer->Control({"clock", "1767225600"});
  // This reply's ListID is used twice: in full against the reloaded customer, then by its first
  // eight characters against Bo's. Those characters are the counter, so a different clock second
  // alone would not pass for a new id.
  std::string added = Send(CustomerAdd("Ada"));
  // The processor is dropped before the restart, so it does not hold a connection to the responder
  // that is ending.
  rp.reset();
  peer->Restart();
  rp = Connect();
  // The ticket came from the session before the restart, so it is replaced together with the
  // processor before anything more is sent.
  ticket = rp->BeginSession(peer->DefaultCompany().string(), 0);
  std::string reply = Send("<CustomerQueryRq/>");
  EXPECT_EQ(At(reply, "//CustomerRet/ListID"), At(added, "//ListID"));
  EXPECT_EQ(At(reply, "//CustomerRet/TimeCreated"), "2026-01-01T00:00:00+00:00");
  // Ids go on from where they were.
  EXPECT_NE(At(Send(CustomerAdd("Bo")), "//ListID").substr(0, 8), At(added, "//ListID").substr(0, 8));
}

TEST_F(ResponderEvents, DisplayRequestsAreRecorded) {
  EXPECT_EQ(At(Send("<TxnDisplayAddRq><TxnDisplayAddType>JournalEntry</TxnDisplayAddType></TxnDisplayAddRq>"), "//@statusCode"), "0");
  auto shown = peer->Control({"displays"});
  // An assertion that stops the test, as the next line reads the first entry.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("<TxnDisplayAddType>JournalEntry</TxnDisplayAddType>"), std::string::npos);
}

}  // namespace
}  // namespace qbxmlrp_test

namespace qbxmlrp_test {
namespace {

TEST_F(ResponderEvents, ACompanyFileOpenedAndAMenuPickReachTheirSubscribers) {
  Inbox inbox;
  qbxmlrp::EventReceiver receiver("Benivo.UiEvents", [&](const std::string& t) { inbox.Put(t); });
  const std::string head = "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLSubscriptionMsgsRq>";
  // The same subscriber and callback go into both requests below. They are of different kinds, so
  // the shared id is accepted, unlike a second data subscription.
  const std::string callback = "<SubscriberID>" + std::string(kSubscriber) +
                               "</SubscriberID><COMCallbackInfo><AppName>Benivo</AppName><ProgID>Benivo.UiEvents</ProgID></COMCallbackInfo>";
  std::string reply = rp->ProcessSubscription(
      head + "<UIEventSubscriptionAddRq><UIEventSubscriptionAdd>" + callback +
      "<DeliveryPolicy>DeliverOnlyIfRunning</DeliveryPolicy><CompanyFileEventSubscription><CompanyFileEventOperation>Open"
      "</CompanyFileEventOperation></CompanyFileEventSubscription></UIEventSubscriptionAdd></UIEventSubscriptionAddRq>"
      "<UIExtensionSubscriptionAddRq><UIExtensionSubscriptionAdd>" + callback +
      "<MenuExtensionSubscription><AddToMenu>File</AddToMenu><MenuItem><MenuText>Post gifts</MenuText><EventTag>post</EventTag>"
      "</MenuItem></MenuExtensionSubscription></UIExtensionSubscriptionAdd></UIExtensionSubscriptionAddRq>"
      "</QBXMLSubscriptionMsgsRq></QBXML>");
  // Counts the elements reporting status 0, so both subscriptions have to be accepted in the
  // single reply.
  EXPECT_EQ(At(reply, "count(//*[@statusCode='0'])"), "2") << reply;
  // The session is ended first, so that it does not hold the default company when the other one is
  // opened.
  rp->EndSession(ticket);
  const std::string other = peer->MakeCompany("Other.sqlite").string();
  peer->Control({"open", other});
  // The last word is the EventTag given in the subscription, and it comes back in the event to
  // tell which item was picked.
  peer->Control({"menu", kSubscriber, "post"});
  ASSERT_TRUE(inbox.WaitFor(2));
  EXPECT_EQ(At(inbox.messages[0], "/QBXML/QBXMLEvents/UIEvent/CompanyFileEvent/CompanyFileEventOperation"), "Open");
  EXPECT_EQ(At(inbox.messages[0], "/QBXML/QBXMLEvents/UIEvent/CompanyFilePath"), other);
  EXPECT_EQ(At(inbox.messages[1], "/QBXML/QBXMLEvents/UIExtensionEvent/EventTag"), "post");
  // Gone, the subscription delivers nothing more.
  reply = rp->ProcessSubscription(head + "<SubscriptionDelRq><SubscriberID>" + kSubscriber +
                                  "</SubscriberID><SubscriptionType>UIExtension</SubscriptionType></SubscriptionDelRq>"
                                  "</QBXMLSubscriptionMsgsRq></QBXML>");
  EXPECT_EQ(At(reply, "//SubscriptionDelRs/@statusCode"), "0");
  peer->Control({"menu", kSubscriber, "post"});
  // Two messages are already in the inbox, so a third would have to come from the deleted menu
  // subscription.
  EXPECT_FALSE(inbox.WaitFor(3, 300));
}

}  // namespace
}  // namespace qbxmlrp_test

namespace qbxmlrp_test {
namespace {

// The subscriber program's callback object: what `inform` was handed, on which thread.
Inbox* informed = nullptr;
// Set by inform and compared with the dispatcher's thread once the message has arrived.
std::thread::id informedOn;

// The object is created from its registered ProgID and is given nothing by the test, so it reports
// through the two variables above.
class Callback : public com::Object {
 public:
  void inform(const std::string& eventXml) {
    // The thread is recorded before Put. Put's lock then makes it visible to the test, which reads
    // it after WaitFor has seen the message.
    informedOn = std::this_thread::get_id();
    informed->Put(eventXml);
  }
  const com::DispatchTable& Table() const override {
    // The table is built once, on first use, and binds the name "inform" by which the object is
    // called to the member.
    static const auto table = com::DispatchTable::Build<Callback>("Callback").Method("inform", &Callback::inform).Done();
    return table;
  }
};

TEST_F(ResponderEvents, TheCallbackObjectIsCreatedByItsProgIdAndInformedOnTheUiThread) {
  Inbox inbox;
  // Has to be set before any event can arrive, because inform uses the pointer without checking
  // it.
  informed = &inbox;
  com::ClassRegistry::Instance().RegisterClass<Callback>("Benivo.AccountingEvents",
                                                         com::MakeGuid("5D0C4E8A-9B21-4C3F-8E6D-7A1B2C3D4E5F"));
  // Declared before the receiver and so destroyed after it, since the receiver's callback is tied
  // to this dispatcher.
  com::ThreadQueueDispatcher ui;
  qbxmlrp::EventReceiver receiver("Benivo.AccountingEvents", qbxmlrp::InformCallback("Benivo.AccountingEvents", ui));
  rp->ProcessSubscription(SubscribeToCustomers("DeliverOnlyIfRunning"));
  Send(CustomerAdd("Ada"));
  ASSERT_TRUE(inbox.WaitFor(1));
  EXPECT_EQ(informedOn, ui.ThreadId());
  EXPECT_EQ(At(inbox.messages[0], "//ListEvent/ListEventOperation"), "Add");
  informed = nullptr;
}

}  // namespace
}  // namespace qbxmlrp_test

namespace qbxmlrp_test {
namespace {

TEST_F(ResponderEvents, AHungSubscriberCostsOneTimeOutAndKeepsItsEventsForLater) {
  rp->ProcessSubscription(SubscribeToCustomers("DeliverAlways"));
  // A program that listens on the callback's socket and never answers.
  const std::string socket = qbxmlrp::CallbackSocketPath(qbxmlrp::FolderOf(peer->socket()), "Benivo.AccountingEvents");
  // The descriptor listens but nothing ever accepts or replies. A sender can connect and then
  // waits until its time runs out. Removing the socket file afterwards leaves the path for the
  // real receiver.
  int hung = qbxmlrp::ListenAt(socket);
  ASSERT_GE(hung, 0);
  auto start = std::chrono::steady_clock::now();
  Send(CustomerAdd("A", "1") + CustomerAdd("B", "2") + CustomerAdd("C", "3") + CustomerAdd("D", "4"));
  // Four events are raised in this one message. The limit leaves room for one time out but not for
  // one after another on each event.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ::close(hung);
  ::unlink(socket.c_str());
  Inbox inbox;
  qbxmlrp::EventReceiver receiver("Benivo.AccountingEvents", [&](const std::string& t) { inbox.Put(t); });
  Send(CustomerAdd("E"));
  // Four held events and the new one make five.
  ASSERT_TRUE(inbox.WaitFor(5));
  std::string names;
  for (auto& m : inbox.messages) names += At(m, "//FullName");
  // Joining the names checks several things at once: a lost, repeated or reordered event would
  // change the string.
  EXPECT_EQ(names, "ABCDE");
}

}  // namespace
}  // namespace qbxmlrp_test
