// The online account client against a local XML-RPC responder: results and their path
// queries, sign-in with services and profile, faults and broken answers, method calls of the
// services, and the settings that guard plain HTTP and name the default host.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "Context.h"
#include "Library.h"
#include "Result.h"
#include "Service.h"
#include "com/enum.h"
#include "com/error.h"
#include "connect/connect.h"
#include "com/late.h"
#include "com/strings.h"
#include "responder.h"
#include "win/registry.h"
#include "xml/document.h"
#include "xmlrpc/request.h"

namespace connect {
namespace {

// The host's utilities as the client uses them: a new XML document, a new request object
// with its endpoint set.
class FakeUtils : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FakeUtils>("QuorvaneUtils")
        .Get("NewXmlDocument", &FakeUtils::NewXmlDocument)
        .Get("NewWebService", &FakeUtils::NewWebService)
        .Done();
    return table;
  }
  com::ComPtr<com::IDispatch> NewXmlDocument() const { return com::MakeObject<xml::Document>(); }
  com::ComPtr<com::IDispatch> NewWebService(const std::string& url) {
    // Noted before the request exists, so a test can check the address even when the call later
    // fails or is never sent.
    urls.push_back(url);
    auto request = com::MakeObject<xmlrpc::Request>();
    request->SetEndPoint(url);
    return request;
  }
  // Addresses in the order the requests were made, one for each request object.
  std::vector<std::string> urls;
};

// A host with the single member that NewXmlDocument and NewWebService look up on the stored
// application.
class FakeApplication : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<FakeApplication>("QuorvaneApplication").Get("Utils", &FakeApplication::Utils).Done();
    return table;
  }
  com::ComPtr<com::IDispatch> Utils() const { return utils; }
  // Kept under its concrete type so that tests can read urls; late-bound callers get the same
  // object through Utils().
  com::ComPtr<FakeUtils> utils = com::MakeObject<FakeUtils>();
};

// HOST is a placeholder that RequireResponder replaces with the responder's address. The two
// entries differ in scheme, and the version "2.1b" holds a letter, so lookups in another case have
// something to prove.
constexpr const char* kTwoServices =
    R"(<services><service version="1.0" secure="true" productionAddress="donations.example/rpc" testAddress="test.example/rpc">donations</service>)"
    R"(<service version="2.1b" secure="false" productionAddress="HOST/RPC2" testAddress="HOST/test">echo</service></services>)";

// Each test starts with an empty registry in a temporary folder, a fresh host application and a
// context that is not signed in. Tests that need the network call RequireResponder first; the
// others work on objects in memory or on a sign-in that reaches no host.
class ConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs this writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "connect-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // The locations are saved before they are redirected so that TearDown can restore them. From
    // here on both registry roots lie in the test's folder: settings of the real machine cannot
    // change a result, and SetSetting cannot touch them.
    saved_ = win::GetRegistryLocations();
    win::SetRegistryLocations({folder_ + "/user", folder_ + "/machine"});
    app_ = com::MakeObject<FakeApplication>();
    // OnInitialize takes its argument by non-const reference, so a named variable is needed.
    com::Variant application(app_);
    com::MakeObject<Server>()->OnInitialize(application);
    context_ = com::MakeObject<Context>();
  }
  void TearDown() override {
    // The application is stored for the whole process; without this it would outlive the test that
    // made it.
    SetApplication({});
    win::SetRegistryLocations(saved_);
    // With an error code, remove_all reports a failed cleanup there and does not throw from
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Writes to the user's root, the first one the library's settings are read from.
  void SetSetting(const char* name, const std::string& text) const {
    win::HKEY key{};
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, kSettingsKey, win::KEY_ALL_ACCESS, &key), 0);
    win::RegSetString(key, name, text);
    win::RegCloseKey(key);
  }
  void RequireResponder() {
    if (!responder_.Running()) GTEST_SKIP() << "python3 could not start the responder";
    // The tests reach the responder over plain HTTP, and a sign-in with secure false is refused
    // without this setting.
    SetSetting("AllowPlainHttp", "1");
    std::string services = kTwoServices;
    // The search starts again from the beginning after each replacement, so the loop ends only
    // because the responder's address does not contain "HOST" itself.
    for (auto at = services.find("HOST"); at != std::string::npos; at = services.find("HOST"))
      services.replace(at, 4, responder_.Host());
    SetScenario(services, "");
  }
  void SetScenario(const std::string& services, const std::string& mode) const {
    // Quotes are the only characters escaped here, so scenario texts must be free of backslashes
    // and line breaks to remain valid JSON.
    auto quoted = [](const std::string& s) {
      std::string out = "\"";
      for (char c : s) out += c == '"' ? std::string("\\\"") : std::string(1, c);
      return out + "\"";
    };
    // An empty mode gives normal answers; the tests use "invalid" for an answer that is no XML-RPC
    // and "cut" for a call that breaks off.
    responder_.SetScenario("{\"services\": " + quoted(services) + ", \"mode\": " + quoted(mode) + "}");
  }
  // "right" is the password the responder accepts. Secure is passed as false because a left-out
  // flag leads to https.
  void SignIn(const std::string& password = "right") {
    context_->Authenticate("ada", password, com::Variant(responder_.Host()), com::Variant(false));
  }
  // A result of one call of a method of the responder's own, without authentication.
  com::ComPtr<Result> CallOwn(const std::string& name) {
    auto service = com::MakeObject<Service>();
    // Has to be set before NewMethod, which builds the address at once. The service has no
    // context, so Invoke neither checks for a token nor stores a last result.
    service->productionAddress = responder_.Host() + "/RPC2";
    return service->NewMethod(name, com::Variant(false), com::Variant::Missing())->Invoke();
  }

  xmlrpc::testing::Responder responder_;
  std::string folder_;
  win::RegistryLocations saved_;
  com::ComPtr<FakeApplication> app_;
  com::ComPtr<Context> context_;
};

TEST(ConnectClasses, TheServerAndTheRequestObjectAreMadeByProgId) {
  com::ClassRegistry registry;
  RegisterConnectClasses(registry);
  xmlrpc::RegisterXmlRpcClasses(registry);
  // Each object must also answer to IDispatch, since script callers reach its members only through
  // that.
  for (const char* progId : {"Connect.Server", "QVXMLRPC_1_12.XMLRPCRequest"}) {
    com::ComPtr<com::IUnknown> object;
    EXPECT_TRUE(com::Succeeded(registry.CreateInstance(progId, object))) << progId;
    EXPECT_TRUE(object.As<com::IDispatch>()) << progId;
  }
  com::ComPtr<com::IUnknown> context;
  // A context is not creatable by name; callers get one from the server's NewContext.
  EXPECT_FALSE(com::Succeeded(registry.CreateInstance("Connect.Context", context)));
}

TEST_F(ConnectTest, OnInitializeTakesOnlyTheHostApplication) {
  auto server = com::MakeObject<Server>();
  // A result is an object too, but no application.
  for (com::Variant wrong : {com::Variant(), com::Variant("app"), com::Variant::Nothing(),
                             com::Variant(com::MakeObject<Result>())}) {
    try {
      server->OnInitialize(wrong);
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      // 13 is the number of a type mismatch.
      EXPECT_EQ(e.number(), 13);
    }
    // A refused call must leave the application stored by SetUp in place.
    EXPECT_EQ(GetApplication().get(), app_.get());
  }
}

TEST_F(ConnectTest, ANewResultAndContextAreEmpty) {
  auto result = com::MakeObject<Result>();
  EXPECT_FALSE(result->Failed());
  EXPECT_EQ(result->Value()->Raw(), "");
  // Clear makes a value that was never loaded, so there is no document at all, not an empty one.
  EXPECT_FALSE(result->Value()->XmlDocument());
  EXPECT_FALSE(context_->Authenticated());
  EXPECT_EQ(context_->Username(), "");
  EXPECT_EQ(context_->Endpoint(), "");
  // The context makes an empty result when first asked, so callers can read LastResult before any
  // call.
  EXPECT_FALSE(context_->LastResult()->Failed());
  EXPECT_EQ(context_->LastResult()->Value()->Raw(), "");
  try {
    // Services are refused with an error while signed out, not answered with an empty collection.
    context_->GetServices();
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.source(), "Connect.Context");
    EXPECT_EQ(e.description(), "Context is not authenticated");
  }
}

TEST_F(ConnectTest, FailedIsAnyErrorCodeThatIsNotBlank) {
  const struct {
    const char* code;
    bool failed;
  } cases[] = {{"", false}, {"   ", false}, {"0", true}, {"401", true}, {" x ", true}};
  // " x " shows that spaces around a code do not make it blank, and "0" that a code is not read as
  // a number.
  for (const auto& c : cases) {
    auto result = com::MakeObject<Result>();
    result->SetErrorCode(c.code);
    EXPECT_EQ(result->Failed(), c.failed) << "'" << c.code << "'";
  }
}

// Answers decoded by the request object's response: only one struct of exactly five members
// is an answer; a fault keeps its code and text and nothing else.
TEST_F(ConnectTest, ResponsesFollowTheAnswerConvention) {
  auto member = [](const char* name, const std::string& value) {
    return "<member><name>" + std::string(name) + "</name><value><string>" + value + "</string></value></member>";
  };
  auto param = [](const std::string& value) { return "<param><value>" + value + "</value></param>"; };
  auto answer = [](const std::string& params) {
    return "<?xml version=\"1.0\"?><methodResponse><params>" + params + "</params></methodResponse>";
  };
  // The payload is XML sent as a string inside XML, so it is escaped here. Once decoded it reads
  // <a n="1">7</a>, the raw text expected in the first case.
  const std::string payload = "&lt;a n=\"1\"&gt;7&lt;/a&gt;";
  // Four members lack ErrorMessage and six have one too many; only the five in between are an
  // answer.
  const std::string four = member("Value", payload) + member("Service", "svc") + member("ErrorSource", "") +
                           member("ErrorCode", "");
  const std::string five = four + member("ErrorMessage", "");
  const std::string six = five + member("Extra", "x");
  const struct {
    std::string body, code, message, service, raw;
  } cases[] = {
      {answer(param("<struct>" + five + "</struct>")), "", "", "svc", "<a n=\"1\">7</a>"},
      {answer(param("<struct>" + four + "</struct>")), "-1", "Unexpected type returned", "", ""},
      {answer(param("<struct>" + six + "</struct>")), "-1", "Unexpected type returned", "", ""},
      {answer(param("<string>just text</string>")), "-1", "Unexpected type returned", "", ""},
      {answer(param("<struct>" + five + "</struct>") + param("<struct>" + five + "</struct>")), "-1",
       "Unexpected type returned", "", ""},
      {"<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
       "<member><name>faultCode</name><value><int>4</int></value></member>"
       "<member><name>faultString</name><value><string>Too many parameters</string></value></member>"
       "</struct></value></fault></methodResponse>",
       "4", "Too many parameters", "", ""},
  };
  for (const auto& c : cases) {
    auto response = com::MakeObject<xmlrpc::Response>();
    // Decoding a text directly tests the convention without a network or the responder.
    response->Decode(c.body);
    auto result = com::MakeObject<Result>();
    // SetResponse reads its argument by member name, so the response is handed over as a dispatch
    // object, as a real call returns it.
    result->SetResponse(com::Variant(com::ComPtr<com::IDispatch>(response)));
    EXPECT_EQ(result->ErrorCode(), c.code) << c.body;
    // The expected code decides both checks: an empty one must mean success, and any other a
    // failure.
    EXPECT_EQ(result->Failed(), !c.code.empty()) << c.body;
    EXPECT_EQ(result->ErrorMessage(), c.message) << c.body;
    EXPECT_EQ(result->Service(), c.service) << c.body;
    EXPECT_EQ(result->GetErrorSource(), "") << c.body;
    // Refused answers and faults leave no payload, even where one of the structs sent had a valid
    // Value.
    EXPECT_EQ(result->Value()->Raw(), c.raw) << c.body;
  }

  // The answer's payload as a document: the root a with the attribute n = 1 and the text 7.
  auto response = com::MakeObject<xmlrpc::Response>();
  response->Decode(cases[0].body);
  auto result = com::MakeObject<Result>();
  result->SetResponse(com::Variant(com::ComPtr<com::IDispatch>(response)));
  auto value = result->Value();
  const com::Variant none = com::Variant::Missing();
  EXPECT_EQ(value->XPath(com::Variant("/a"), none, none, none).ToString(), "7");
  EXPECT_EQ(value->XPath(com::Variant("/a"), com::Variant("n"), none, none).ToString(), "1");
  // 3 is the code of VT_I4, so the text "7" has to come back as a number.
  const com::Variant typed = value->XPath(com::Variant("/a"), none, none, com::Variant(3));
  EXPECT_EQ(typed.vt(), com::VT_I4);
  EXPECT_EQ(typed.ToInt32(), 7);
  EXPECT_EQ(value->XPathCount(com::Variant("/a")), 1);
  // A path that finds nothing is no error; without a default the answer is an empty text.
  EXPECT_EQ(value->XPath(com::Variant("/b"), none, none, none).ToString(), "");
  EXPECT_EQ(value->XPath(com::Variant("/b"), none, com::Variant("dflt"), none).ToString(), "dflt");
}

// A run-time error and a parse error each fill a cleared result: the code names the kind and
// the number in signed decimal, the rest comes from the error and the caller's place.
TEST_F(ConnectTest, ErrorsFillAClearedResult) {
  // A real failed parse supplies the error object. The expected texts are read from that same
  // object further down, so the test does not depend on the parser's wording.
  auto broken = com::MakeObject<xml::Document>();
  com::Call(broken, "LoadXml", "<services><unclosed>");
  const com::Variant parseError = com::Get(broken, "parseError");
  const std::int32_t parseCode = com::Get(parseError, "ErrorCode").ToInt32();
  // Stops the test if the text parsed after all, since the cases below would then prove nothing.
  ASSERT_NE(parseCode, 0);

  auto result = com::MakeObject<Result>();
  const struct {
    std::function<void()> fill;
    std::string code, message, source, service;
  } cases[] = {
      {[&] { result->SetRuntimeError(429, "ActiveX component can't create object", "Connect.Method", "here"); },
       "RuntimeError.429", "ActiveX component can't create object", "Connect.Method", "here"},
      {[&] { result->SetRuntimeError(static_cast<std::int32_t>(0x80070057u), "The parameter is incorrect.", "X", "there"); },
       "RuntimeError.-2147024809", "The parameter is incorrect.", "X", "there"},
      {[&] { result->SetXmlParseError(parseError, "ConnectContext.UpdateServices"); },
       "XmlParseError." + std::to_string(parseCode), com::Get(parseError, "reason").ToDisplayString(),
       com::Get(parseError, "srcText").ToDisplayString(), "ConnectContext.UpdateServices"},
  };
  for (const auto& c : cases) {
    // The result is shared by the cases and gets a payload before each one. Anything a setter
    // failed to clear, from this line or from the previous case, would show in the checks below.
    result->SetValue("<a/>");
    c.fill();
    EXPECT_TRUE(result->Failed()) << c.code;
    EXPECT_EQ(result->ErrorCode(), c.code);
    EXPECT_EQ(result->ErrorMessage(), c.message) << c.code;
    EXPECT_EQ(result->GetErrorSource(), c.source) << c.code;
    EXPECT_EQ(result->Service(), c.service) << c.code;
    EXPECT_EQ(result->Value()->Raw(), "") << c.code;
    EXPECT_FALSE(result->Value()->XmlDocument()) << c.code;
  }
}

// An empty endpoint is kept as given: the sign-in goes to the scheme followed directly by the
// accounts path, which reaches no host and fails the sign-in.
TEST_F(ConnectTest, AnEmptyEndpointSignsInAtTheBarePath) {
  // The left-out secure flag means https, as the address below shows, so no plain-HTTP setting is
  // needed.
  context_->Authenticate("ada", "right", com::Variant(""), com::Variant::Missing());
  // Exactly one request was made: after the failed sign-in the services and the profile are not
  // asked for.
  ASSERT_EQ(app_->utils->urls.size(), 1u);
  // Scheme, empty host and path joined give three slashes in a row.
  EXPECT_EQ(app_->utils->urls[0], "https:///connect/accounts.rem");
  EXPECT_EQ(context_->Endpoint(), "");
  // The user name is kept although the sign-in failed.
  EXPECT_EQ(context_->Username(), "ada");
  EXPECT_FALSE(context_->Authenticated());
  // Only the prefix is compared, as the number behind it depends on how the connection fails.
  EXPECT_TRUE(context_->LastResult()->ErrorCode().starts_with("RuntimeError.")) << context_->LastResult()->ErrorCode();
}

TEST_F(ConnectTest, PathQueriesOverTheValue) {
  auto value = com::MakeObject<ResultValue>();
  // The root has an attribute, its own text and two child elements, so text, attribute and count
  // queries each have a distinct answer.
  value->Load(R"(<a n="1">7<b>x</b><c>seven</c></a>)");
  const com::Variant none = com::Variant::Missing();
  auto xpath = [&](const char* path, com::Variant name, com::Variant def, com::Variant type) {
    return value->XPath(com::Variant(path), name, def, type);
  };
  EXPECT_EQ(xpath("/a/c", none, none, none).ToString(), "seven");
  EXPECT_EQ(xpath("/a", com::Variant("n"), none, none).ToString(), "1");
  // The path can select the attribute itself; its text "1" is then converted like an element's.
  const com::Variant typed = xpath("/a/@n", none, none, com::Variant(3));
  EXPECT_EQ(typed.vt(), com::VT_I4);
  EXPECT_EQ(typed.ToInt32(), 1);
  const struct {
    const char* path;
    com::Variant name, type;
  } defaults[] = {
      {"/missing", none, none},                    // no node
      {"/a", com::Variant("absent"), none},        // no such attribute
      {"/a/c", none, com::Variant(9)},             // no code of the table
      {"/a/c", none, com::Variant(5)},             // text that is no number
      {"not a path[", none, none},                 // a bad expression
  };
  // All five rows have to give the default and raise nothing, whether the lookup, the expression
  // or the conversion fails.
  for (const auto& d : defaults) EXPECT_EQ(xpath(d.path, d.name, com::Variant("dflt"), d.type).ToString(), "dflt") << d.path;
  EXPECT_EQ(xpath("/missing", none, none, none).ToString(), "");
  // Only the elements b and c are counted, not the text 7 or the attribute n.
  EXPECT_EQ(value->XPathCount(com::Variant("/a/*")), 2);

  auto token = com::MakeObject<ResultValue>();
  // Loading a text that is no XML raises nothing, and the text stays readable; only the path
  // queries refuse it.
  token->Load("TOKEN-abc");
  EXPECT_EQ(token->Raw(), "TOKEN-abc");
  // A payload that did not parse, and a value that never held one (a cleared result's).
  auto empty = com::MakeObject<ResultValue>();
  // Plain pointers are enough here, because token and empty both outlive the loop.
  const struct {
    ResultValue* value;
    std::int32_t number;
    const char* source;
  } refusals[] = {{token.get(), 1001, "Connect.ResultValue.XPath"}, {empty.get(), 91, "Connect.ResultValue"}};
  for (const auto& r : refusals) {
    // The plus sign turns each lambda into a plain function pointer. Without it the two would have
    // different types and could not stand in one list.
    for (auto call : {+[](ResultValue& v) { v.XPathCount(com::Variant("/a")); },
                      +[](ResultValue& v) { v.XPath(com::Variant("/a"), {}, {}, {}); }}) {
      try {
        call(*r.value);
        ADD_FAILURE();
      } catch (const com::ComError& e) {
        // Both queries have to refuse with the same number and source, since they share one check.
        EXPECT_EQ(e.number(), r.number);
        EXPECT_EQ(e.source(), r.source);
      }
    }
  }
}

// The path is the one argument the path queries cannot do without: a call that leaves it out
// fails as a call without an argument the member needs; the others may all be left out.
TEST_F(ConnectTest, PathQueriesNeedTheirPath) {
  auto value = com::MakeObject<ResultValue>();
  value->Load(R"(<a n="1">7</a>)");
  // The calls go through late binding, the only way to leave an argument out: the C++ methods take
  // all of theirs.
  const com::Variant late{com::ComPtr<com::IDispatch>(value)};
  const struct {
    const char* member;
    std::function<com::Variant()> call;
    std::optional<std::string> answer;  // none: the call fails
  } cases[] = {
      {"XPath", [&] { return com::Call(late, "XPath"); }, std::nullopt},
      {"XPath", [&] { return com::Call(late, "XPath", "/a"); }, "7"},
      {"XPathCount", [&] { return com::Call(late, "XPathCount"); }, std::nullopt},
      {"XPathCount", [&] { return com::Call(late, "XPathCount", "/a"); }, "1"},
  };
  for (const auto& c : cases) {
    try {
      // Display text lets one table hold both kinds of answer; the count 1 compares as "1".
      const std::string answer = c.call().ToDisplayString();
      // A call that was meant to fail but returned is caught here too, since a text never equals
      // an empty optional.
      EXPECT_EQ(std::optional<std::string>(answer), c.answer) << c.member;
    } catch (const com::ComError& e) {
      EXPECT_FALSE(c.answer) << c.member << ": " << e.description();
      // 449 is the run-time number of an argument that is not optional, the error RequirePath
      // throws.
      EXPECT_EQ(e.number(), 449) << c.member << ": " << e.description();
    }
  }
}

TEST_F(ConnectTest, SignInReadsServicesAndProfile) {
  RequireResponder();
  SignIn();
  // The checks below read services and profile, which raise an error for a context that is not
  // signed in.
  ASSERT_TRUE(context_->Authenticated()) << context_->LastResult()->ErrorMessage();
  EXPECT_EQ(context_->Username(), "ada");
  EXPECT_FALSE(context_->LastResult()->Failed());
  // A successful sign-in leaves an empty last result, so neither the token nor the profile can be
  // read from it.
  EXPECT_EQ(context_->LastResult()->Value()->Raw(), "");
  auto services = context_->GetServices();
  EXPECT_EQ(services->Count(), 2);  // the first element is read too
  EXPECT_TRUE(services->Item("donations/1.0")->Secure());
  // Keys are asked for in another case on purpose; the responder's list says "donations" in lower
  // case.
  EXPECT_EQ(services->Item("DONATIONS/1.0")->ProductionAddress(), "donations.example/rpc");
  EXPECT_TRUE(services->Supported("Echo/2.1B"));
  auto profile = context_->GetUserProfile();
  EXPECT_EQ(profile->Item("firstname"), "Ada");
  EXPECT_EQ(profile->Item("address/city"), "Leeds");
  // A blank path and an element that is not there both give an empty text and no error.
  EXPECT_EQ(profile->Item("  "), "");
  EXPECT_EQ(profile->Item("nickname"), "");
  // Every request so far went to the accounts address, over http because SignIn passes secure as
  // false.
  for (const auto& url : app_->utils->urls) EXPECT_EQ(url, "http://" + responder_.Host() + "/connect/accounts.rem");
  // The password went in the sign-in call only; the later calls carry the token.
  const std::string calls = responder_.Calls();
  // Equal first and last positions mean that the password stands at most once in the whole log of
  // calls.
  EXPECT_EQ(calls.find("right"), calls.rfind("right"));
  // The later calls send name and password as empty texts, with the token as their only proof.
  EXPECT_NE(calls.find(R"({"UserName": "", "Password": "", "IdentityToken": "TOKEN-ada"})"), std::string::npos);

  try {
    services->Item("MAIL/2.0");
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 100);
    EXPECT_EQ(e.description(), "Service 'MAIL/2.0' is not supported for the current user");
    // The error carries no source of its own, so the empty one has to reach the caller unchanged.
    EXPECT_EQ(e.source(), "");
  }
}

TEST_F(ConnectTest, ServiceMethodsCarryTheTokenFirst) {
  RequireResponder();
  SignIn();
  auto echo = context_->GetServices()->Item("ECHO/2.1B");
  auto method = echo->NewMethod("Echo", com::Variant::Missing(), com::Variant::Missing());
  // The parameter is added after the method was made, so it has to arrive behind the
  // authentication struct.
  com::Call(method->Params(), "AddString", "one");
  auto result = method->Invoke();
  ASSERT_FALSE(result->Failed()) << result->ErrorMessage();
  // Echo answers with the parameters it received, written as JSON, so the raw text shows what was
  // sent and in which order. It is no XML, and the result still counts as a success.
  EXPECT_EQ(result->Value()->Raw(),
            R"([{"UserName": "", "Password": "", "IdentityToken": "TOKEN-ada"}, "one"])");
  // The context keeps the very object the caller got, not a copy.
  EXPECT_EQ(context_->LastResult().get(), result.get());
  EXPECT_EQ(method->Url(), "http://" + responder_.Host() + "/RPC2");
  // With the test flag true the address comes from testAddress; nothing is sent, as the method is
  // only made.
  EXPECT_EQ(echo->NewMethod("Echo", com::Variant(false), com::Variant(true))->Url(),
            "http://" + responder_.Host() + "/test");
}

TEST_F(ConnectTest, RefusedSignInsAndFailedSteps) {
  RequireResponder();
  // Any password but the accepted one is answered with an error code, not with a fault.
  SignIn("wrong");
  EXPECT_FALSE(context_->Authenticated());
  EXPECT_EQ(context_->Username(), "ada");
  // The code and text are those of the service's own answer, taken over unchanged.
  EXPECT_EQ(context_->LastResult()->ErrorCode(), "401");
  EXPECT_EQ(context_->LastResult()->ErrorMessage(), "The user name or password is wrong.");

  // The password is right in these cases. A sign-in whose list of services cannot be read must
  // still leave the context signed out.
  const struct {
    const char* services;
    const char* why;
  } broken[] = {
      {R"(<services><service version="1.0">nosecure</service></services>)", "a service without secure"},
      {"<services><unclosed>", "a services document that is no XML"},
  };
  for (const auto& b : broken) {
    SetScenario(b.services, "");
    // A new context for each case ensures that nothing of an earlier sign-in affects the check.
    context_ = com::MakeObject<Context>();
    SignIn();
    EXPECT_FALSE(context_->Authenticated()) << b.why;
  }
  // The responder still has the last scenario of the loop, the unclosed document, so this sign-in
  // shows how that failure is reported.
  context_ = com::MakeObject<Context>();
  SignIn();
  EXPECT_FALSE(context_->Authenticated());
  EXPECT_TRUE(context_->LastResult()->ErrorCode().starts_with("XmlParseError.")) << context_->LastResult()->ErrorCode();
  // For errors found by the client itself, the service field names the step that failed.
  EXPECT_EQ(context_->LastResult()->Service(), "ConnectContext.UpdateServices");

  // An empty list is valid: the user is signed in and has no services.
  SetScenario("<services/>", "");
  context_ = com::MakeObject<Context>();
  SignIn();
  EXPECT_TRUE(context_->Authenticated());
  EXPECT_EQ(context_->GetServices()->Count(), 0);
}

TEST_F(ConnectTest, AnswersThatFailTheConvention) {
  RequireResponder();
  const struct {
    const char* method;
    const char* code;
    const char* message;
  } cases[] = {
      {"Fault", "4", "Too many parameters"},
      {"WrongShape", "-1", "Unexpected type returned"},
      {"TwoParams", "-1", "Unexpected type returned"},
      {"Zero", "0", "Zero is a failure too"},
  };
  for (const auto& c : cases) {
    // The names are methods of the responder, each giving one kind of answer over a real
    // connection.
    auto result = CallOwn(c.method);
    EXPECT_TRUE(result->Failed()) << c.method;
    EXPECT_EQ(result->ErrorCode(), c.code) << c.method;
    EXPECT_EQ(result->ErrorMessage(), c.message) << c.method;
    // None of these answers may leave a payload behind.
    EXPECT_EQ(result->Value()->Raw(), "") << c.method;
  }
  // The mode applies to the calls that follow, so Echo, otherwise a working method, now gets a
  // broken answer.
  SetScenario("", "invalid");
  // An answer that is no XML-RPC is not the answer status: it reads as a fault, whose code
  // the request object leaves at 0 and whose text it leaves empty.
  auto invalid = CallOwn("Echo");
  EXPECT_TRUE(invalid->Failed());
  EXPECT_EQ(invalid->ErrorCode(), "0");
  EXPECT_EQ(invalid->ErrorMessage(), "");
  EXPECT_EQ(invalid->Service(), "");
  SetScenario("", "cut");
  auto cut = CallOwn("Echo");
  // The sum does not fit a signed 32-bit number and wraps to a negative one, so the expected code
  // is "RuntimeError.-2147012866".
  EXPECT_EQ(cut->ErrorCode(), "RuntimeError." + std::to_string(static_cast<std::int32_t>(0x80070000u + 12030u)));
  EXPECT_EQ(cut->Service(), "ConnectService.Invoke");
  // The source is the one the request object gave its error; the service field above comes from
  // Method::Execute.
  EXPECT_EQ(cut->GetErrorSource(), "XMLRPCRequest");
}

TEST_F(ConnectTest, AuthenticatedMethodOfASignedOutContextSendsNothing) {
  RequireResponder();
  SignIn();
  auto echo = context_->GetServices()->Item("ECHO/2.1B");
  // The same service for a context that holds no token.
  auto orphan = com::MakeObject<Service>();
  orphan->productionAddress = echo->productionAddress;
  orphan->context = std::make_shared<ContextState>();
  // Making an authenticated method without a token is allowed; the refusal comes only with Invoke.
  auto method = orphan->NewMethod("Echo", com::Variant::Missing(), com::Variant::Missing());
  // Asking once makes the context create and store an empty result, so the comparison after the
  // refusal is between real objects.
  const auto lastBefore = orphan->context->LastResult();
  const std::string before = responder_.Calls();
  try {
    method->Invoke();
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.description(), "Context is not authenticated");
    EXPECT_EQ(e.source(), "Connect.Context");
  }
  // The log is unchanged, so the refusal came before anything was sent.
  EXPECT_EQ(responder_.Calls(), before);
  // The field is read directly, because LastResult() would create a result if none were held.
  EXPECT_EQ(orphan->context->lastResult.get(), lastBefore.get());

  // Without authentication the call goes out all the same, the caller's parameter first.
  auto open = orphan->NewMethod("Echo", com::Variant(false), com::Variant::Missing());
  com::Call(open->Params(), "AddString", "one");
  auto sent = open->Invoke();
  ASSERT_FALSE(sent->Failed()) << sent->ErrorMessage();
  EXPECT_EQ(sent->Value()->Raw(), R"(["one"])");
  EXPECT_EQ(orphan->context->lastResult.get(), sent.get());

  // The token is the one the context held when the method was made.
  orphan->context->identityToken = "TOKEN-ada";
  auto early = method->Invoke();
  ASSERT_FALSE(early->Failed()) << early->ErrorMessage();
  EXPECT_EQ(early->Value()->Raw(), R"([{"UserName": "", "Password": "", "IdentityToken": ""}])");
}

// A call the request object cannot deliver is a failed result, and the context's last one.
TEST_F(ConnectTest, AnUndeliveredCallIsTheContextsLastResult) {
  RequireResponder();
  SignIn();
  auto echo = context_->GetServices()->Item("ECHO/2.1B");
  // Set only after the sign-in, which needs normal answers itself.
  SetScenario("", "cut");
  auto result = echo->NewMethod("Echo", com::Variant::Missing(), com::Variant::Missing())->Invoke();
  EXPECT_TRUE(result->Failed());
  EXPECT_TRUE(result->ErrorCode().starts_with("RuntimeError.")) << result->ErrorCode();
  EXPECT_EQ(result->Service(), "ConnectService.Invoke");
  // Callers who look only at the context must see the failure too, so the failed result is stored
  // like any other.
  EXPECT_EQ(context_->LastResult().get(), result.get());
}

// The first service of a key is kept, keys are matched in any case, and the services come in the
// order they were added.
// Late binders that cache member numbers see each interface's members in its own order; the
// services' enumerator is the member NewEnum under the enumerator's number.
TEST(ConnectInterfaces, MembersKeepTheirOrderAndTheEnumeratorItsNumber) {
  // The common base type lets one table hold objects of different classes and reach the Table of
  // each.
  struct Case {
    com::ComPtr<com::Object> object;
    std::vector<std::string> names;
  };
  // The names stand in the order of the Build chains in Result.cpp and Service.cpp. A member moved
  // or inserted there changes the positions after it and fails here.
  const std::vector<Case> cases = {
      {com::MakeObject<Service>(),
       {"NewMethod", "Name", "Version", "ProductionAddress", "TestAddress", "Secure", "ProductionAdmin", "TestAdmin"}},
      {com::MakeObject<Method>(), {"Params", "CreateStruct", "Invoke"}},
      {com::MakeObject<Services>(), {"Count", "Item", "Supported", "NewEnum"}},
      {com::MakeObject<Result>(), {"Clear", "Value", "Service", "ErrorSource", "ErrorCode", "ErrorMessage", "Failed"}},
      {com::MakeObject<ResultValue>(), {"Raw", "XmlDocument", "XPathCount", "XPath"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const auto& m : c.object->Table().members()) names.push_back(m.name);
    EXPECT_EQ(names, c.names) << c.object->Table().ClassName();
  }
  auto services = com::MakeObject<Services>();
  com::DISPID id = 0;
  ASSERT_EQ(services->Table().IdOfName("NewEnum", id), com::S_OK);
  EXPECT_EQ(id, com::DISPID_NEWENUM);
  // The name with an underscore is not known to the table; for-each works because it asks by
  // number.
  EXPECT_NE(services->Table().IdOfName("_NewEnum", id), com::S_OK);
}

TEST_F(ConnectTest, ServicesKeepTheFirstOfAKeyInTheOrderAdded) {
  auto services = com::MakeObject<Services>();
  // Clearing a collection that holds nothing is allowed.
  services->Clear();
  EXPECT_EQ(services->Count(), 0);
  auto make = [](const char* name, const char* version, const char* address) {
    auto service = com::MakeObject<Service>();
    service->name = name;
    service->version = version;
    service->productionAddress = address;
    return service;
  };
  auto mail = make("Mail", "2.1b", "first.example/rpc");
  // Add answers the object itself when its key is new.
  EXPECT_EQ(services->Add(mail).get(), mail.get());
  // "MAIL" 2.1B has the key of "Mail" 2.1b, so the first service comes back and the second address
  // is lost.
  EXPECT_EQ(services->Add(make("MAIL", "2.1B", "second.example/rpc")).get(), mail.get());
  services->Add(make("echo", "1.0", "echo.example/rpc"));
  EXPECT_EQ(services->Count(), 2);
  EXPECT_EQ(services->Item("mail/2.1b")->ProductionAddress(), "first.example/rpc");
  std::vector<std::string> names;
  // Goes through the enumerator as a script's for-each does. It gives the services with their
  // names as written, "Mail" and not "MAIL", in the order added.
  com::ForEach(com::Variant(com::ComPtr<com::IDispatch>(services)),
               [&](const com::Variant& s) { names.push_back(com::Get(s, "Name").ToString()); });
  EXPECT_EQ(names, (std::vector<std::string>{"Mail", "echo"}));
  services->Clear();
  EXPECT_EQ(services->Count(), 0);
  // Clear drops the keys with the services, so a key held before is no longer supported.
  EXPECT_FALSE(services->Supported("MAIL/2.1B"));
}

// A key is the name and version in upper case, letters beyond ASCII included, and is found
// whatever the case it is asked in.
TEST_F(ConnectTest, ServiceKeysRaiseAndCompareEveryLetter) {
  struct Case {
    const char* name;
    const char* version;
    const char* key;
    const char* asked;
  };
  // The rows mix cases in both name and version, and the accented letters would stay unmatched if
  // only ASCII were folded.
  for (const Case& c : {Case{"Mail", "2.1b", "MAIL/2.1B", "mail/2.1B"}, Case{"Café", "1.0é", "CAFÉ/1.0É", "café/1.0é"},
                        Case{"Ökonomie", "v2", "ÖKONOMIE/V2", "öKONOMIE/v2"}}) {
    EXPECT_EQ(ServiceKey(c.name, c.version), c.key) << c.name;
    auto services = com::MakeObject<Services>();
    auto service = com::MakeObject<Service>();
    service->name = c.name;
    service->version = c.version;
    services->Add(service);
    EXPECT_TRUE(services->Supported(c.asked)) << c.asked;
    EXPECT_EQ(services->Item(c.asked).get(), service.get()) << c.asked;
    // The twin differs from the first service only in the case of its name, so Add has to answer
    // the first one and the count stays at one.
    auto twin = com::MakeObject<Service>();
    twin->name = com::ToUpper(c.name);
    twin->version = c.version;
    EXPECT_EQ(services->Add(twin).get(), service.get()) << c.name;
    EXPECT_EQ(services->Count(), 1);
  }
}

TEST_F(ConnectTest, SettingsGuardPlainHttpAndNameTheDefaultHost) {
  // Checks for the responder directly and does not use RequireResponder, because that would allow
  // plain HTTP and the first half of the test needs it refused.
  if (!responder_.Running()) GTEST_SKIP() << "python3 could not start the responder";
  // Runs a sign-in that must raise error 5 and hands back its text, so the caller can check which
  // setting is named. A sign-in that is not refused fails the test.
  auto refused = [&](auto&& signIn) {
    try {
      signIn();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5);
      return e.description();
    }
    ADD_FAILURE() << "nothing was refused";
    return std::string();
  };
  EXPECT_NE(refused([&] { SignIn(); }).find("plain HTTP"), std::string::npos);
  EXPECT_EQ(responder_.Calls(), "");  // the password never left
  // No endpoint is given and no default host is set, so the refusal has to name the setting that
  // would supply one.
  EXPECT_NE(refused([&] { context_->Authenticate("ada", "right", com::Variant::Missing(), com::Variant(false)); })
                .find("DefaultHost"),
            std::string::npos);

  // Allows plain HTTP from here on and loads the normal scenario; the same context can then be
  // used, as the refused attempts did not sign it in.
  RequireResponder();
  SetSetting("DefaultHost", responder_.Host());
  // The endpoint is left out, not empty: only then does the default host take its place, while an
  // empty text is used as given.
  context_->Authenticate("ada", "right", com::Variant::Missing(), com::Variant(false));
  EXPECT_TRUE(context_->Authenticated());
  // The context reports the host it really used, not the missing argument.
  EXPECT_EQ(context_->Endpoint(), responder_.Host());
}

}  // namespace
}  // namespace connect
