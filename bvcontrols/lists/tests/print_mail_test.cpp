// The print-and-mail upload dialog: with nothing checked, or lists without donors, it says there
// are no donors; without a configured address it says so and sends nothing; the checked lists'
// donors go once each, values with markup kept intact, and a value holding "]]>" stops the
// upload before anything is sent; the service's refusals, network failures, invalid answers and
// answers without their result are reported; the selection and state are kept in the session
// and a reset makes the list usable again; signed out, an upload goes no further.
#include <gtest/gtest.h>

#include "bvcontrols/SmartListLoader.h"
#include "com/late.h"
#include "com/safearray.h"
#include "fakes.h"
#include "web/fake_control_site.h"
#include "xml/document.h"

namespace bvcontrols::test {
namespace {

// Each test runs a real SmartListLoader against scripted host objects. The handlers capture this
// and read address, company, answer and httpStatus when they are called, so a test can change
// those members after construction and still affect the next upload.
class PrintMailTest : public ::testing::Test {
 protected:
  PrintMailTest() {
    host.security->Set("SignedIn", Variant(true));
    auto user = MakeFake();
    user->Set("Id", Variant(std::int32_t{3}));
    host.security->Set("CurrentUser", Variant(user));
    host.app->Set("Session", Variant(session));
    // The lookup uses find(), not operator[], so reading a key that was not stored gives an empty
    // Variant without adding the key. SignedOutTheStateIsNotStored counts keys and would be misled
    // otherwise.
    session->On("Value", [this](std::span<Variant> a) {
      auto it = sessionValues.find(a[0].ToString());
      return it == sessionValues.end() ? Variant() : it->second;
    });
    // A property put arrives with its index first and the new value last: a[0] is the key, a[1]
    // what to keep.
    auto setValue = [this](std::span<Variant> a) { sessionValues[a[0].ToString()] = a[1]; return Variant(); };
    session->On("put:Value", setValue);
    // The key is the second argument. Every key but "printmailaddress" answers "1234", which the
    // upload test expects back as PARTNERID.
    host.defaults->On("GetDefaultValueByKey", [this](std::span<Variant> a) {
      auto v = MakeFake();
      v->Set("defaultvalue", Variant(a[1].ToString() == "printmailaddress" ? address : std::string("1234")));
      return Variant(v);
    });
    // Tests address lists by row: row 0 is list 5 and row 1 is list 6. List 7 has another content
    // type and is there to be filtered out.
    host.listManager->On("GetLists", [this](std::span<Variant>) {
      std::vector<Variant> lists;
      for (auto [id, name, type] : std::vector<std::tuple<int, const char*, const char*>>{
               {5, "Major Donors", "donors"}, {6, "Volunteers", "donors"}, {7, "Gifts", "donations"}}) {
        auto l = MakeFake();
        l->Set("Id", Variant(std::int32_t{id})).Set("Name", Variant(name)).Set("ContentType", Variant(type));
        lists.push_back(Variant(l));
      }
      return Variant(com::SafeArray::FromVector(std::move(lists)));
    });
    // Load() puts the rows on the same items object that was handed out as ItemList, so the caller
    // finds them there afterwards. Lists 5 and 6 share donor 2, giving four rows but three
    // distinct donors; another id gives a recordset without rows.
    host.listManager->On("CreateList", [this](std::span<Variant>) {
      auto list = MakeFake();
      auto items = MakeFake();
      list->Set("ItemList", Variant(items));
      list->On("Load", [this, items](std::span<Variant> a) {
        const std::int32_t id = a[0].ToInt32();
        std::vector<std::vector<Variant>> rows;
        if (id == 5) rows = {{Variant("1"), Variant("Ada"), Variant(company)}, {Variant("2"), Variant("Ben"), Variant("")}};
        if (id == 6) rows = {{Variant("2"), Variant("Ben"), Variant("")}, {Variant("3"), Variant("Cy"), Variant("")}};
        items->Set("Recordset", Rows({"id", "fName", "orgname"}, rows));
        return Variant();
      });
      return Variant(list);
    });
    host.utils->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>()); });
    // The body is recorded before any answer is read, so sent shows what went out even when the
    // answer is a failure.
    http->On("send", [this](std::span<Variant> a) {
      sent.push_back(a[0].ToString());
      return Variant();
    });
    http->On("Status", [this](std::span<Variant>) { return Variant(httpStatus); });
    // LoadXml()'s result is dropped on purpose of the double: an answer that does not parse still
    // yields a document, and the loader has to notice the parse error itself.
    http->On("responseXML", [this](std::span<Variant>) {
      auto doc = com::MakeObject<xml::Document>();
      doc->LoadXml(answer);
      return Variant(doc);
    });
    // Whatever object the loader asks the application for, it gets the one http fake, so all
    // requests end up in sent.
    host.app->On("CreateObject", [this](std::span<Variant>) { return Variant(http); });
    upload = com::MakeObject<SmartListLoader>();
    site = std::make_shared<web::FakeControlSite>();
    site->Load(*upload, "Upload1", {{"session", "S-9"}});
    // Initialize() comes last because it already reads the lists and the session through the
    // handlers above. The "session" parameter given to the page just before is what the upload
    // sends as SESSIONID.
    upload->Initialize(host.App());
  }

  // Members are destroyed in reverse order, so site and upload go before the fakes and values that
  // the handlers refer to. Keep host and the values above them.
  Host host;
  com::ComPtr<Fake> session = MakeFake(), http = MakeFake();
  std::map<std::string, Variant> sessionValues;
  std::string address = "https://print.example/upload";
  // The characters <, & and > would break the upload if they were written as bare markup, so this
  // value shows whether donor texts survive the trip.
  std::string company = "Acme <&> Co";
  // A RETVAL of 1 is the accepted upload; the failure cases below replace this text.
  std::string answer = "<POSTMAILINGLIST><RETVAL>1</RETVAL></POSTMAILINGLIST>";
  std::int32_t httpStatus = 200;
  std::vector<std::string> sent;
  com::ComPtr<SmartListLoader> upload;
  std::shared_ptr<web::FakeControlSite> site;
};

TEST_F(PrintMailTest, OnlyTheUsersDonorListsAreOffered) {
  ASSERT_EQ(upload->Rows().size(), 2u);
  EXPECT_EQ(upload->Rows()[1].name, "Volunteers");
  EXPECT_EQ(upload->SelectedCount(), 0);
}

TEST_F(PrintMailTest, WithoutAConfiguredAddressItSaysSoAndSendsNothing) {
  // The loader was initialized while the address was still set, so the message below also shows
  // that the address is looked up again at upload time.
  address.clear();
  upload->ToggleRow(0);
  upload->UploadData();
  EXPECT_NE(host.messages["MsgBox"].find("No print-and-mail service address is configured"), std::string::npos);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(upload->GetState(), 0);
  EXPECT_TRUE(upload->ListEnabled());
  // The lists are read first: with nothing checked the answer is that there are no donors.
  upload->ToggleRow(0);
  // The second toggle unchecked row 0 again. The address is still empty, yet the message about
  // donors wins.
  upload->UploadData();
  EXPECT_EQ(host.messages["MsgBox"], "The list(s) you are uploading do not contain donors");
}

// A page that names the service's address must name the approved one; without a name the
// dialog sends to the approved address.
TEST_F(PrintMailTest, OnlyTheApprovedAddressIsSentTo) {
  const std::pair<std::string, bool> cases[] = {
      {"", true}, {"https://print.example/upload", true}, {"https://elsewhere.example/upload", false}};
  for (const auto& [service, sends] : cases) {
    // The cases share one fixture, so what the previous one sent and showed is cleared first.
    // sessionValues is not cleared: whatever an earlier loader stored there is still present for
    // the next.
    sent.clear();
    host.messages.clear();
    // The service address is a page parameter handed over in Load(), so each case needs its own
    // loader and site.
    auto named = com::MakeObject<SmartListLoader>();
    auto namedSite = std::make_shared<web::FakeControlSite>();
    namedSite->Load(*named, "Upload2", {{"session", "S-9"}, {"service", service}});
    named->Initialize(host.App());
    named->ToggleRow(0);
    named->UploadData();
    EXPECT_EQ(sent.size(), sends ? 1u : 0u) << service;
    EXPECT_EQ(named->GetState(), sends ? 1 : 0) << service;
    if (!sends) {
      EXPECT_EQ(host.messages["MsgBox"], "The print-and-mail service address " + service +
                                             " is not the address approved for this installation, so nothing was uploaded.");
      EXPECT_TRUE(named->ListEnabled());
    }
  }
}

// Signed out, a click keeps no state in the session.
TEST_F(PrintMailTest, SignedOutTheStateIsNotStored) {
  // Any value stored during setup is removed first, so a count of 0 afterwards can be put down to
  // the click alone.
  sessionValues.erase("pmc-list-status");
  host.security->Set("SignedIn", Variant(false));
  upload->ToggleRow(0);
  EXPECT_EQ(sessionValues.count("pmc-list-status"), 0u);
}

// Signed out, the list is hidden and the page shows the sign-in notice in its place; signed in
// again, a reset lists the lists and the list shows.
TEST_F(PrintMailTest, SignedOutTheNoticeStandsInPlaceOfTheList) {
  // The sign-in state changes before the new loader is initialized; the fixture's own loader was
  // set up signed in and would already hold its rows.
  host.security->Set("SignedIn", Variant(false));
  auto loader = com::MakeObject<SmartListLoader>();
  auto loaderSite = std::make_shared<web::FakeControlSite>();
  loaderSite->Load(*loader, "Upload3", {});
  loader->Initialize(host.App());
  EXPECT_TRUE(loader->Rows().empty());
  ASSERT_FALSE(loaderSite->patches.empty());
  EXPECT_NE(loaderSite->patches.back().find("\"signedIn\":false"), std::string::npos) << loaderSite->patches.back();
  host.security->Set("SignedIn", Variant(true));
  // ResetData() reads the lists anew, so the same loader recovers after sign-in without a second
  // Initialize().
  loader->ResetData();
  EXPECT_EQ(loader->Rows().size(), 2u);
  EXPECT_NE(loaderSite->patches.back().find("\"signedIn\":true"), std::string::npos) << loaderSite->patches.back();
}

TEST_F(PrintMailTest, WithNothingCheckedThereAreNoDonorsToUpload) {
  upload->UploadData();
  EXPECT_EQ(host.messages["MsgBox"], "The list(s) you are uploading do not contain donors");
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(upload->GetState(), 0);
  upload->ToggleRow(0);
  EXPECT_EQ(upload->SelectedCount(), 1);  // the list takes clicks again
}

// The list is already disabled and the status text set when the upload stops, and no message is
// shown, so both stay as they were at that point.
TEST_F(PrintMailTest, SignedOutAnUploadOnlyDisablesTheList) {
  upload->ToggleRow(0);
  host.security->Set("SignedIn", Variant(false));
  upload->UploadData();
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(host.shown.empty());
  EXPECT_FALSE(upload->ListEnabled());
  EXPECT_EQ(upload->StatusText(), "Uploading selections...");
}

TEST_F(PrintMailTest, AValueThatEndsItsSectionStopsTheUploadBeforeAnythingIsSent) {
  // The value is wrapped in a CDATA section, which ends at its first "]]>". After "Acme " the
  // rest, " Co]]>", is plain character data, where XML forbids "]]>", so the combined text does
  // not parse.
  company = "Acme ]]> Co";
  upload->ToggleRow(0);
  upload->UploadData();
  EXPECT_TRUE(sent.empty());
  const auto& shown = host.shown;
  // Two entries are needed before indexing from the end; with fewer, size() - 2 would wrap round.
  // shown keeps the order of the messages, which the check relies on.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].rfind("MsgBox: There was a problem. The lists could not be combined correctly (XML parse error '", 0), 0u)
      << shown[shown.size() - 2];
  // The upload text itself follows, as it was built.
  EXPECT_NE(shown.back().find("<COMPANY><![CDATA[Acme ]]> Co]]></COMPANY>"), std::string::npos) << shown.back();
  EXPECT_EQ(upload->GetState(), 0);
}

TEST_F(PrintMailTest, AnInvalidAnswerIsReportedWithTheParseErrorAndWhatTheServiceSent) {
  upload->ToggleRow(0);
  // The text contains RETVAL 1, but since it does not parse it must not count as success: the
  // state stays 0.
  answer = "<POSTMAILINGLIST><RETVAL>1";  // does not parse
  upload->UploadData();
  const std::string said = host.messages["MsgBox"];
  const std::string start = "There was a problem. The lists were uploaded but the returned results were invalid (XML parse error '";
  ASSERT_EQ(said.rfind(start, 0), 0u) << said;
  // The prefix ends with the opening quote, so a closing quote right after it would mean an empty
  // reason.
  EXPECT_NE(said.substr(start.size(), 1), "'") << "the parse error's reason is left out: " << said;
  EXPECT_NE(said.find("' value "), std::string::npos) << said;
  EXPECT_TRUE(upload->ListEnabled());
  EXPECT_EQ(upload->GetState(), 0);
}

// Lists 5 and 6 hold donors 1, 2 and 2, 3. Donor 2 is sent once, so LISTCOUNT is 3: it counts
// donors, neither the two lists nor the four rows.
TEST_F(PrintMailTest, EachDonorOfTheCheckedListsIsSentOnceWithItsValuesIntact) {
  upload->ToggleRow(0);
  upload->ToggleRow(1);
  upload->UploadData();
  ASSERT_EQ(sent.size(), 1u);
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml(sent[0]));
  EXPECT_EQ(com::Get(com::Call(doc, "selectSingleNode", "/POSTMAILINGLIST/LISTCOUNT"), "text").ToString(), "3");
  EXPECT_EQ(com::Get(com::Call(doc, "selectSingleNode", "/POSTMAILINGLIST/SESSIONID"), "text").ToString(), "S-9");
  EXPECT_EQ(com::Get(com::Call(doc, "selectSingleNode", "/POSTMAILINGLIST/PARTNERID"), "text").ToString(), "1234");
  EXPECT_EQ(com::Get(com::Call(doc, "selectSingleNode", "//CONTACT[1]/COMPANY"), "text").ToString(), "Acme <&> Co");
  EXPECT_EQ(com::Get(com::Call(doc, "selectNodes", "//CONTACT"), "length").ToInt32(), 3);
  EXPECT_EQ(upload->GetState(), 1);
  EXPECT_EQ(upload->StatusText(), "Done, press Continue");
  // Each id is followed by its own ";", the last one too; the restore test below depends on that
  // form.
  EXPECT_EQ(sessionValues["pmc-list-state"].ToString(), "5;6;");
  // Reopened, the dialog shows the same lists checked and the finished state.
  auto again = com::MakeObject<SmartListLoader>();
  // This loader has no page site, so its selection and state can come from the session values
  // alone.
  again->Initialize(host.App());
  EXPECT_EQ(again->SelectedCount(), 2);
  EXPECT_EQ(again->GetState(), 1);
  EXPECT_FALSE(again->ListEnabled());
  EXPECT_EQ(again->StatusText(), "Done, press Continue");
  again->ResetData();
  EXPECT_EQ(again->SelectedCount(), 0);
  EXPECT_EQ(again->GetState(), 0);
  EXPECT_TRUE(again->ListEnabled());
  EXPECT_EQ(again->StatusText(), "");
  again->ToggleRow(1);
  EXPECT_EQ(again->SelectedCount(), 1);
}

TEST_F(PrintMailTest, TheRememberedSelectionIsReadAsWholeNumbers) {
  // An id counts when a ";" ends it: "05;6;" gives 5 and 6, while "5" gives nothing. Blanks and
  // leading zeros are accepted, and "x" is passed over without losing the 6 after it.
  const std::pair<const char*, std::int32_t> cases[] = {{"05;6;", 2}, {" 6; ", 1}, {"5", 0}, {"x;6;", 1}, {"", 0}};
  for (const auto& [kept, checked] : cases) {
    sessionValues["pmc-list-state"] = Variant(kept);
    auto reopened = com::MakeObject<SmartListLoader>();
    reopened->Initialize(host.App());
    EXPECT_EQ(reopened->SelectedCount(), checked) << kept;
  }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The message is the middle sentence only; the test adds the common start and end.
struct FailureCase {
  const char* name;
  std::int32_t status;
  std::string answer, message;
};

// PrintMailTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PrintMailFailure : public PrintMailTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrintMailFailure, IsReportedAndTheListBecomesUsableAgain) {
  httpStatus = GetParam().status;
  answer = GetParam().answer;
  upload->ToggleRow(0);
  upload->UploadData();
  // The request goes out in every case; what fails is the reply.
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(host.messages["MsgBox"], "There was a problem. " + GetParam().message +
                                         " Please try again. If you still receive errors contact Tessaly Customer Service.");
  EXPECT_EQ(upload->GetState(), 0);
  upload->ToggleRow(1);
  // Row 0 is still checked after the failure, so checking row 1 makes two. A lost selection would
  // give 1, and so would a list still refusing clicks.
  EXPECT_EQ(upload->SelectedCount(), 2);  // the list takes clicks again
}

// The network case also has an empty answer, which would not parse either; its expected message
// shows that the HTTP status is judged before the answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintMailFailure,
    ::testing::Values(FailureCase{"Network", 503, "", "The lists could not be uploaded because of a network error (HTTP STATUS 503)."},
                      FailureCase{"ServerRefused", 200, "<POSTMAILINGLIST><RETVAL>0</RETVAL><ERROR>bad session</ERROR></POSTMAILINGLIST>",
                                  "The lists could not be uploaded because of a server error (Server returned 'bad session')."},
                      // An answer that parses but lacks the element read ends as an unexpected error.
                      FailureCase{"NoResult", 200, "<RESULT>busy</RESULT>",
                                  "The lists could not be uploaded because of an unexpected error (error 'Object variable or "
                                  "With block variable not set', line 11)."},
                      FailureCase{"RefusedWithoutReason", 200, "<POSTMAILINGLIST><RETVAL>0</RETVAL></POSTMAILINGLIST>",
                                  "The lists could not be uploaded because of an unexpected error (error 'Object variable or "
                                  "With block variable not set', line 11)."}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bvcontrols::test
