// The XML HTTP request object and the class registry's names for the layer, against a
// loopback server the test starts.
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "loopback_server.h"
#include "xml/classes.h"
#include "xml/document.h"
#include "xml/xml_http.h"

namespace {

using com::ComPtr;
using com::Variant;
using testsupport::LoopbackServer;

// What a caller does while waiting: poll readyState with the loop running, up to a limit.
std::int32_t WaitForReadyState(const Variant& request, std::chrono::seconds limit) {
  // The steady clock keeps the limit right even when the system time changes. Running out of time
  // raises nothing: the last state read is returned, so a caller has to compare the result with 4.
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    std::int32_t state = com::Get(request, "readyState").ToInt32();
    if (state == 4 || std::chrono::steady_clock::now() - start > limit) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// gtest builds a fresh fixture for each test, so each has its own server. That is why a test can
// count the requests received without seeing another test's traffic.
class XmlHttpTest : public testing::Test {
 protected:
  void SetUp() override {
    // The attributes are in single quotes on purpose: a serialised tree might quote them
    // differently, so comparing responseText with this exact text shows that it comes from the
    // body as sent and not from the parsed document.
    server_.On("/defs.xml", {200, "OK", "<qvml id='k'><module id='m'/></qvml>",
                             {{"Content-Type", "text/xml"}, {"X-Extra", "yes"}}});
    server_.On("/latin", {200, "OK", "caf\xE9", {{"Content-Type", "text/plain; charset=ISO-8859-1"}}});
    // The 300 ms delay leaves the request unfinished while a test looks at the states before 4.
    // Without it those checks would race with the answer.
    server_.On("/slow", {200, "OK", "<late/>", {}, -1, std::chrono::milliseconds(300)});
    server_.On("/cut", {200, "OK", std::string(4000, 'x'), {}, 100});
    server_.On("/post", {200, "OK", "<ok/>", {}});
  }
  // The object is wrapped in a Variant so that the tests reach it by member name through com::Call
  // and com::Get. A member missing from its dispatch table therefore fails here too.
  Variant NewRequest() { return Variant(com::MakeObject<xml::XmlHttp>()); }

  LoopbackServer server_;
};

// With false as open's third argument, send returns only when the transfer is over, so state 4 and
// the status can be read at once without polling.
TEST_F(XmlHttpTest, SynchronousGetGivesTheAnswer) {
  Variant r = NewRequest();
  com::Call(r, "setTimeouts", 4000, 4000, 30000, 30000);
  com::Call(r, "open", "GET", server_.Url("/defs.xml"), false);
  com::Call(r, "send");
  EXPECT_EQ(com::Get(r, "readyState").ToInt32(), 4);
  EXPECT_EQ(com::Get(r, "status").ToInt32(), 200);
  EXPECT_EQ(com::Get(r, "statusText").ToString(), "OK");
  // The server sends the header as X-Extra and the test asks for x-extra, so the lookup has to
  // ignore case. The next line holds that asking for an absent header does not raise.
  EXPECT_EQ(com::Call(r, "getResponseHeader", "x-extra").ToString(), "yes");
  EXPECT_EQ(com::Call(r, "getResponseHeader", "missing").ToString(), "");
  Variant doc = com::Get(r, "responseXML");
  EXPECT_EQ(com::Get(com::Get(doc, "documentElement"), "nodeName").ToString(), "qvml");
  EXPECT_EQ(com::Get(r, "responseText").ToString(), "<qvml id='k'><module id='m'/></qvml>");
}

// The body is the four bytes c, a, f, E9. In ISO-8859-1 E9 is an e with an acute accent, which is
// C3 A9 in UTF-8, so the expected text is five bytes long. Passing the body through unconverted
// would fail.
TEST_F(XmlHttpTest, ResponseTextFollowsTheDeclaredCharset) {
  Variant r = NewRequest();
  com::Call(r, "open", "GET", server_.Url("/latin"), false);
  com::Call(r, "send");
  EXPECT_EQ(com::Get(r, "responseText").ToString(), "caf\xC3\xA9");
}

// An asynchronous send returns before the answer is there. Until state 4, reading status raises;
// afterwards the same read gives 200.
TEST_F(XmlHttpTest, AsynchronousGetReachesReadyStateFour) {
  Variant r = NewRequest();
  com::Call(r, "open", "GET", server_.Url("/slow"), true);
  com::Call(r, "send");
  EXPECT_LT(com::Get(r, "readyState").ToInt32(), 4);
  EXPECT_THROW(com::Get(r, "status"), com::ComError);  // not yet available
  EXPECT_EQ(WaitForReadyState(r, std::chrono::seconds(10)), 4);
  EXPECT_EQ(com::Get(r, "status").ToInt32(), 200);
  EXPECT_EQ(com::Get(r, "responseText").ToString(), "<late/>");
}

// An asynchronous failure is reported late: send succeeds, readyState still reaches 4, and the
// error is raised by reading status or responseText. State 4 thus means finished, not successful.
// A synchronous send has no later moment to report at, so it raises itself.
TEST_F(XmlHttpTest, FailedTransfersShowWhenTheAnswerIsRead) {
  // A refused connection and an answer that breaks off fail at different points of a transfer, and
  // the loop expects the same behaviour from both.
  const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/";
  for (const std::string& url : {refused, server_.Url("/cut")}) {
    Variant r = NewRequest();
    com::Call(r, "open", "GET", url);  // asynchronous by default
    com::Call(r, "send");
    EXPECT_EQ(WaitForReadyState(r, std::chrono::seconds(10)), 4) << url;
    EXPECT_THROW(com::Get(r, "status"), com::ComError) << url;
    EXPECT_THROW(com::Get(r, "responseText"), com::ComError) << url;
  }
  Variant sync = NewRequest();
  com::Call(sync, "open", "GET", refused, false);
  EXPECT_THROW(com::Call(sync, "send"), com::ComError);
}

// A document passed to send goes out as its serialised text. The double quotes around the
// attribute are kept because the value holds an apostrophe, and the serialiser ends the text with
// CR LF, which the expected body includes.
TEST_F(XmlHttpTest, PostSendsHeadersAndADocumentBody) {
  Variant body(com::MakeObject<xml::Document>());
  com::Call(body, "loadXML", "<req a=\"it's\"/>");
  Variant r = NewRequest();
  com::Call(r, "open", "POST", server_.Url("/post"), false);
  com::Call(r, "setRequestHeader", "Content-Type", "text/xml");
  com::Call(r, "send", body);
  EXPECT_EQ(com::Get(r, "status").ToInt32(), 200);
  auto requests = server_.Requests();
  // The size must be asserted before the elements are read: with an empty list requests[0] would
  // be out of bounds.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "<req a=\"it's\"/>\r\n");
  EXPECT_NE(requests[0].head.find("Content-Type: text/xml"), std::string::npos);
}

// The order is open, then setRequestHeader and send. Before open the state is 0 and these members
// raise; open moves it to 1, a second send raises, and abort brings it back to 0.
TEST_F(XmlHttpTest, MembersOutOfOrderAreRefused) {
  Variant r = NewRequest();
  EXPECT_THROW(com::Call(r, "send"), com::ComError);
  EXPECT_THROW(com::Call(r, "setRequestHeader", "A", "b"), com::ComError);
  EXPECT_THROW(com::Get(r, "responseText"), com::ComError);
  EXPECT_EQ(com::Get(r, "readyState").ToInt32(), 0);
  // The slow path matters here: the first request is still waiting for its answer when the second
  // send and the abort arrive.
  com::Call(r, "open", "GET", server_.Url("/slow"), true);
  EXPECT_EQ(com::Get(r, "readyState").ToInt32(), 1);
  com::Call(r, "send");
  EXPECT_THROW(com::Call(r, "send"), com::ComError);  // already sent
  com::Call(r, "abort");
  EXPECT_EQ(com::Get(r, "readyState").ToInt32(), 0);
}

TEST_F(XmlHttpTest, ReleasingARunningRequestCancelsIt) {
  server_.On("/stall", {200, "OK", "x", {}, -1, std::chrono::milliseconds(3000)});
  // The clock covers the inner block, where the last reference to the request goes away. The
  // server holds its answer for 3000 ms, so a release that waited for it could not stay below the
  // 2500 ms allowed.
  auto start = std::chrono::steady_clock::now();
  {
    Variant r = NewRequest();
    com::Call(r, "open", "GET", server_.Url("/stall"), true);
    com::Call(r, "send");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

// Stands in for the window layer: what is posted runs when the "loop" runs.
class QueuedCompletion : public xml::AsyncCompletion {
 public:
  // The lock allows posting from another thread than the one that runs the queue.
  void Post(std::function<void()> call) override {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Runs the oldest posted call and tells whether there was one. The call is moved out and run
  // after the lock is released, because the mutex is not recursive and a call that posts again
  // would otherwise deadlock.
  bool RunOne() {
    std::function<void()> call;
    {
      std::lock_guard lock(mutex_);
      if (calls_.empty()) return false;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
    return true;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

// Run is bound to DISPID_VALUE, the default member, so the handler can be invoked without knowing
// a member name.
class CountingHandler : public com::Object {
 public:
  int calls = 0;
  void Run() { ++calls; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<CountingHandler>("Handler")
        .Method("Run", &CountingHandler::Run, com::DISPID_VALUE)
        .Done();
    return table;
  }
};

// The test thread plays the owner: nothing posted runs until it calls RunOne. The loop ends after
// the first call that ran or after ten seconds, and the count then has to be exactly 1.
TEST_F(XmlHttpTest, CompletionPostedToTheOwnerCallsTheHandler) {
  auto queue = std::make_shared<QueuedCompletion>();
  xml::SetAsyncCompletion(queue);
  auto handler = com::MakeObject<CountingHandler>();
  Variant r = NewRequest();
  com::Call(r, "open", "GET", server_.Url("/defs.xml"), true);
  com::PutRef(r, "onreadystatechange", handler);
  com::Call(r, "send");
  auto start = std::chrono::steady_clock::now();
  while (!queue->RunOne() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The completion is set by a free function, not on the request, so it is taken back before the
  // expectations; otherwise later requests could go on posting to this queue.
  xml::SetAsyncCompletion(nullptr);
  EXPECT_EQ(handler->calls, 1);
  EXPECT_EQ(com::Get(r, "status").ToInt32(), 200);
}

// Names are found with or without a version, in lower case too, and by class id in braces. The
// version in the name also selects behaviour: 3.0 starts with XSLPattern, the name without a
// version with XPath.
TEST(XmlClasses, CreatedByTheirProgIds) {
  com::ClassRegistry registry;
  xml::RegisterXmlClasses(registry);
  for (const char* progId : {"MSXML2.DOMDocument.4.0", "MSXML2.DOMDocument.3.0", "msxml2.domdocument",
                             "MSXML2.XMLHTTP", "MSXML2.XMLHTTP.4.0", "MSXML2.ServerXMLHTTP",
                             "{88D969C0-F192-11D4-A65F-0040963251E5}"}) {
    EXPECT_TRUE(registry.CreateObject(progId)) << progId;
  }
  Variant v3(registry.CreateObject("MSXML2.DOMDocument.3.0"));
  Variant v4(registry.CreateObject("MSXML2.DOMDocument"));
  EXPECT_EQ(com::Call(v3, "getProperty", "SelectionLanguage").ToString(), "XSLPattern");
  EXPECT_EQ(com::Call(v4, "getProperty", "SelectionLanguage").ToString(), "XPath");
}

}  // namespace
