// The request object against a local responder: the call's encoding, answers of each shape,
// faults, answers that are no XML-RPC and calls that cannot be delivered.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "responder.h"
#include "xmlrpc/request.h"

namespace xmlrpc::testing {
namespace {

// Runs the request object against a responder process on the loopback address, with a new
// responder and a new request for every test of the fixture, so parameters and scenarios don't
// carry over. SetUp points the request at the responder, and a test then adds parameters, sends a
// method name through Call and reads the answer by late-bound names, as a script would. Members
// are destroyed in reverse order, so the request is released before the responder stops. The
// encoding and decoding tests need no responder.
class RequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip also returns from SetUp, so neither the rest of it nor the test body runs without a
    // port.
    if (!responder_.Running()) GTEST_SKIP() << "python3 could not start the responder";
    request_ = com::MakeObject<Request>();
    request_->SetEndPoint(responder_.Url());
  }
  com::ComPtr<Response> Call(const std::string& method) { return request_->CallMethod(method); }

  Responder responder_;
  com::ComPtr<Request> request_;
};

// Builds the XML without sending it, so the exact text can be compared.
TEST(RequestEncoding, EscapesTextAndNestsStructsAndArrays) {
  auto request = com::MakeObject<Request>();
  auto params = request->Params();
  com::Call(params, "AddString", "a<b & c>");
  com::Call(params, "AddInteger", 42);
  com::Call(params, "AddBoolean", true);
  auto s = request->CreateStruct();
  com::Call(s, "AddString", "Name", "Ada");
  auto list = request->CreateArray();
  com::Call(list, "AddDouble", 1.5);
  com::Call(s, "AddArray", "List", list);
  com::Call(params, "AddStruct", s);
  // Parameters appear in the order they were added. Values within the array stand directly in its
  // data element, without the param wrapper that top-level values get.
  EXPECT_EQ(request->RequestXml("Do.It"),
            "<?xml version=\"1.0\"?>\n<methodCall><methodName>Do.It</methodName><params>"
            "<param><value><string>a&lt;b &amp; c&gt;</string></value></param>"
            "<param><value><int>42</int></value></param>"
            "<param><value><boolean>1</boolean></value></param>"
            "<param><value><struct><member><name>Name</name><value><string>Ada</string></value></member>"
            "<member><name>List</name><value><array><data><value><double>1.5</double></value></data></array>"
            "</value></member></struct></value></param></params></methodCall>\n");
}

// Decode is expected to record a bad body in the response instead of raising.
TEST(ResponseDecoding, ShapesThatAreNoMethodResponse) {
  const struct {
    const char* body;
    bool parseError;  // false: well-formed XML of the wrong shape
  } cases[] = {
      {"<html><body>oops", true},
      {"", true},
      {"<methodCall/>", false},
      {"<methodResponse><params><param><value><int>x</int></value></param></params></methodResponse>", false},
      {"<methodResponse><params><param><value><bogus/></value></param></params></methodResponse>", false},
  };
  for (const auto& c : cases) {
    auto response = com::MakeObject<Response>();
    response->Decode(c.body);
    EXPECT_EQ(response->Status(), rsNotXmlRpc) << c.body;
    const auto code = com::Get(response->ParseError(), "ErrorCode").ToInt32();
    EXPECT_NE(code, 0) << c.body;
    // Code -1 is kept for XML that parses but has the wrong shape: "<methodCall/>" must give -1,
    // while the empty body must give some other nonzero code.
    EXPECT_EQ(code == -1, !c.parseError) << c.body;
    EXPECT_FALSE(com::Get(response->ParseError(), "reason").ToString().empty()) << c.body;
  }
}

TEST_F(RequestTest, StructAnswerReadsByName) {
  com::Call(request_->Params(), "AddString", "ada");
  com::Call(request_->Params(), "AddString", "right");
  auto response = Call("Authenticate");
  ASSERT_EQ(response->Status(), rsResponse);
  auto params = response->Params();
  ASSERT_EQ(com::Get(params, "Count").ToInt32(), 1);
  // Item counts from 1, so this is the only parameter of the answer.
  auto first = com::Get(params, "Item", 1);
  EXPECT_EQ(com::Get(first, "ValueType").ToInt32(), xrStruct);
  auto s = com::Get(first, "StructValue");
  EXPECT_EQ(com::Get(s, "Count").ToInt32(), 5);
  EXPECT_EQ(com::Get(com::Call(s, "GetValueByName", "Value"), "StringValue").ToString(), "TOKEN-ada");
  try {
    com::Call(s, "GetValueByName", "Missing");
    // Reached only when the lookup raised nothing, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
}

// Covers one member of each kind, and checks the type tag of "ok" too, since an integer 1 would
// also read as true.
TEST_F(RequestTest, TypedValuesRoundTrip) {
  auto s = com::Get(com::Get(Call("Types")->Params(), "Item", 1), "StructValue");
  EXPECT_EQ(com::Get(com::Call(s, "GetValueByName", "n"), "IntegerValue").ToInt32(), 7);
  EXPECT_EQ(com::Get(com::Call(s, "GetValueByName", "ok"), "ValueType").ToInt32(), xrBoolean);
  EXPECT_TRUE(com::Get(com::Call(s, "GetValueByName", "ok"), "BooleanValue").ToBool());
  EXPECT_DOUBLE_EQ(com::Get(com::Call(s, "GetValueByName", "pi"), "DoubleValue").ToDouble(), 2.5);
  auto list = com::Get(com::Call(s, "GetValueByName", "list"), "ArrayValue");
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Get(list, "Item", 2), "StringValue").ToString(), "two");
}

TEST_F(RequestTest, FaultsAndBrokenAnswers) {
  auto fault = Call("Fault");
  EXPECT_EQ(fault->Status(), rsFault);
  EXPECT_EQ(com::Get(fault->GetFault(), "faultCode").ToInt32(), 4);
  EXPECT_EQ(com::Get(fault->GetFault(), "faultString").ToString(), "Too many parameters");

  // Rewrites the scenario file while the responder runs; the later "cut" scenario replaces this
  // one.
  responder_.SetScenario(R"({"mode": "invalid"})");
  auto invalid = Call("Authenticate");
  EXPECT_EQ(invalid->Status(), rsNotXmlRpc);
  EXPECT_NE(com::Get(invalid->ParseError(), "ErrorCode").ToInt32(), 0);

  responder_.SetScenario(R"({"mode": "cut"})");
  // An unreadable answer still yields a response with a status, but a connection that breaks off
  // has to raise.
  try {
    Call("Authenticate");
    ADD_FAILURE() << "a cut connection raised nothing";
  } catch (const com::ComError& e) {
    // The sum is 0x80072EFE, too large for a signed 32-bit number, hence the cast to unsigned
    // before comparing.
    EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x80070000u + 12030u);
    EXPECT_EQ(e.source(), "XMLRPCRequest");
  }
}

}  // namespace
}  // namespace xmlrpc::testing
