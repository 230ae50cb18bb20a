// Session store, the default security provider, and the document and security objects'
// pass-through to their providers.
#include "model/DefaultSecurityProvider.h"
#include "model/Document.h"
#include "startup/GlobalObjects.h"
#include "HostTestSupport.h"
#include "model/Security.h"
#include "model/Session.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"

namespace quorvane::testing {
namespace {

// An object whose default property is a text.
class Labelled : public com::Object {
 public:
  // The table is a function-local static, built on the first call and shared by all Labelled
  // objects. DISPID_VALUE marks Text as the default property, the one COM reads when an object
  // stands where a plain value is wanted.
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Labelled>("Labelled").Get("Text", &Labelled::Text, com::DISPID_VALUE).Done();
    return t;
  }
  std::string Text() const { return "label"; }
};

// Collects the session's names through com::ForEach in the order the enumerator gives them, so
// comparing the result with a list checks spelling, order and number at once.
std::vector<std::string> Names(const com::Variant& session) {
  std::vector<std::string> out;
  com::ForEach(session, [&](const com::Variant& v) { out.push_back(v.ToString()); });
  return out;
}

TEST(SessionStore, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  com::Variant s(com::MakeObject<Session>());
  com::Put(s, "Value", "a", 1);
  EXPECT_EQ(com::Get(s, "Value", "A").ToInt32(), 1);
  EXPECT_EQ(com::Get(s, "Count").ToInt32(), 1);
  com::Put(s, "Value", "b", 2);
  // "A" finds the entry made as "a": the value goes from 1 to 3, the spelling stays "a", and no
  // second entry appears.
  com::Put(s, "Value", "A", 3);
  // The late-bound call answers 0 even when there is nothing to remove, as a later test shows, so
  // this line alone does not prove the removal. The list of names on the next line does.
  EXPECT_EQ(com::Call(s, "Remove", "B").ToInt32(), 0);
  EXPECT_EQ(Names(s), std::vector<std::string>{"a"});
  EXPECT_EQ(com::Get(s, "Value", "a").ToInt32(), 3);
}

TEST(SessionStore, DefaultsApplyWhenNothingUsableIsStored) {
  auto session = com::MakeObject<Session>();
  com::Variant s(session);
  com::Variant object(com::MakeObject<Labelled>());
  // A stored Empty counts as nothing stored, so the "empty" case below gets its default "d".
  com::Put(s, "Value", "empty", com::Variant());
  // Zero is a real value and must not be mistaken for Empty: the "zero" case gets 0 back although
  // it passes "d" as the default.
  com::Put(s, "Value", "zero", 0);
  com::Put(s, "Value", "text", "t");
  struct Case {
    const char* name;
    com::Variant def;
    com::Variant expected;
  } cases[] = {
      {"missing", com::Variant("x"), com::Variant("x")},
      {"missing", com::Variant::Missing(), com::Variant()},
      {"empty", com::Variant("d"), com::Variant("d")},
      {"zero", com::Variant("d"), com::Variant(std::int32_t{0})},
      {"text", com::Variant::Missing(), com::Variant("t")},
  };
  // Value is called on the object itself, not by name, because only the direct call shows the
  // HRESULT beside the value. A missing name with a missing default is still S_OK, with an Empty
  // value.
  for (const auto& c : cases) {
    auto got = session->Value(c.name, c.def);
    EXPECT_EQ(got.hr, com::S_OK);
    // The type is compared as well as the text, because the number 0 and the text "0" would read
    // the same through ToString.
    EXPECT_EQ(got.value.vt(), c.expected.vt()) << c.name;
    EXPECT_EQ(got.value.ToString(), c.expected.ToString()) << c.name;
  }
  EXPECT_TRUE(session->Value("text", object).value.IsObject()) << "an object default replaces a stored string";
}

TEST(SessionStore, LetStoresTheDefaultPropertySetKeepsTheObject) {
  com::Variant s(com::MakeObject<Session>());
  com::Variant object(com::MakeObject<Labelled>());
  // Put is the plain assignment: the object's default property is read and its text "label" is
  // stored. PutRef on the next line stores the reference to the object itself.
  com::Put(s, "Value", "let", object);
  com::PutRef(s, "Value", "set", object);
  EXPECT_EQ(com::Get(s, "Value", "let").vt(), com::VT_BSTR);
  EXPECT_EQ(com::Get(s, "Value", "let").ToString(), "label");
  EXPECT_TRUE(com::Get(s, "Value", "set").IsObject());
  EXPECT_EQ(com::Call(s, "Remove", "nothing-here").ToInt32(), 0);
  // The pointer is borrowed. The variant s holds the session until the test ends, and the cast
  // fits because s was made from a Session above.
  auto* session = static_cast<Session*>(s.RawDispatch());
  // S_FALSE is a success code, so the late-bound call above raised nothing and its answer read as
  // 0. Only the direct call tells "nothing removed" from "removed".
  EXPECT_EQ(session->Remove("nothing-here").hr, com::S_FALSE);
  session->RemoveAll();
  EXPECT_EQ(session->Count(), 0);
}

TEST(DefaultSecurity, OneAnonymousUserAndAnUncheckedRight) {
  auto provider = com::MakeObject<DefaultSecurityProvider>();
  com::ComPtr<com::IDispatch> users;
  ASSERT_EQ(provider->Users(users), com::S_OK);
  auto* list = static_cast<Users*>(users.get());
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(com::Get(com::Variant(list->Item(1).value), "Id").ToInt32(), 1);
  // Positions count from 1. With one user in the list, 0 and 2 are the nearest positions outside
  // it, and both are refused.
  EXPECT_EQ(list->Item(0).hr, com::E_INVALIDARG);
  EXPECT_EQ(list->Item(2).hr, com::E_INVALIDARG);
  // FromId searches by the user's Id, not by position. The two agree here only because the single
  // user has Id 1.
  EXPECT_EQ(list->FromId(1).hr, com::S_OK);
  EXPECT_EQ(list->FromId(2).hr, com::E_INVALIDARG);
  // Both start as false, so a true seen afterwards must have been written by the provider's calls.
  bool signedIn = false, allowed = false;
  provider->SignedIn(signedIn);
  EXPECT_TRUE(signedIn);
  EXPECT_EQ(provider->IsAllowed("donors/edit", allowed), com::E_NOTIMPL);
  EXPECT_TRUE(allowed) << "the out value is set even though no check stands behind it";
}

// The users collection enumerates through its member NewEnum, and FromId stops at an item that
// is no user.
TEST(DefaultSecurity, TheUsersCollectionEnumeratesAndFindsOnlyUsers) {
  auto list = com::MakeObject<Users>();
  list->Add(com::Variant(com::MakeObject<User>()));
  // Enumeration in COM goes by the id DISPID_NEWENUM, so the member may be called "NewEnum" here
  // and still serve com::ForEach below.
  EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM);
  int seen = 0;
  com::ForEach(com::Variant(static_cast<com::IDispatch*>(list.get())), [&](const com::Variant&) { ++seen; });
  EXPECT_EQ(seen, 1);
  auto other = com::MakeObject<Users>();
  // The session goes in before the user, so a search from the front meets the item that is no user
  // first. The ComPtr takes its own reference before the temporary session object is released at
  // the end of the statement.
  other->Add(com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<Session>().get())));
  other->Add(com::Variant(com::MakeObject<User>()));
  // The search ends at the session and never reaches the user behind it. The code is E_UNEXPECTED,
  // which keeps a wrong item apart from an id that is not found, E_INVALIDARG.
  EXPECT_EQ(other->FromId(1).hr, com::E_UNEXPECTED);
}

class PassThroughTest : public HostFixture {
 protected:
  // The order matters: the base fixture comes first, then the provider id that LoadProvider goes
  // by, then the identities, the provider and finally the global objects. A failed ASSERT here
  // keeps googletest from running the test body, so the tests can count on both objects being
  // there.
  void SetUp() override {
    HostFixture::SetUp();
    Host().config.providerId = hostdoubles::kProviderProgId;
    ASSERT_EQ(LoadIdentities(), com::S_OK);  // the setting provider follows the current identity
    ASSERT_EQ(LoadProvider(), com::S_OK);
    ASSERT_EQ(CreateGlobalObjects(), com::S_OK);
    // The variants hold the same objects as Host(). Tests use them for calls by name, as a page
    // would make them, and go through Host() when they need ids and result codes.
    document = com::Variant(Host().document);
    security = com::Variant(Host().security);
  }
  com::Variant document, security;
};

TEST_F(PassThroughTest, ProviderMembersAreReachedWithIdsRaisedBy1000) {
  EXPECT_EQ(com::Call(document, "GetDataSet", "SELECT 1").ToString(), "dataset:SELECT 1");
  com::DISPID id = 0;
  ASSERT_EQ(Host().document->GetIDsOfNames("getdataset", id), com::S_OK);
  // The provider's own id for this member is 12, and the document adds 1000 to it: 12 + 1000 =
  // 1012. The raised range keeps provider members apart from the document's own low ids. The
  // lookup was also made in lower case, so case does not matter.
  EXPECT_EQ(id, 1012);
  EXPECT_EQ(com::Get(document, "Name").ToString(), "Test Database") << "the host's own Name wins";
  EXPECT_EQ(com::Get(document, "Path").ToString(), "/tmp/test.qvdb");
  // The name is unknown to the document and to the provider, and only then does the lookup fail.
  EXPECT_EQ(Host().document->GetIDsOfNames("NoSuchMember", id), com::DISP_E_UNKNOWNNAME);

  EXPECT_EQ(com::Call(security, "AddUser", "ann").ToString(), "added ann");
  // The scripted list decides what the provider double answers: "donors/edit" is in it and
  // "donors/delete" is not.
  hostdoubles::CurrentScript().allowed = {"donors/edit"};
  EXPECT_TRUE(com::Call(security, "IsAllowed", "donors/edit").ToBool());
  EXPECT_FALSE(com::Call(security, "IsAllowed", "donors/delete").ToBool());
  com::Call(security, "Signin");
  // LogIndex gives -1 when the line is not in the log. The logged text shows that leaving out the
  // password reaches the provider as an absent argument.
  EXPECT_NE(LogIndex("security: Signin (no password)"), -1);
  com::Call(security, "Signout");
  // The first Signout above succeeded, so this one finds nobody signed in. The provider's text
  // must arrive unchanged in the exception; without ADD_FAILURE a call that raised nothing would
  // pass unnoticed.
  try {
    com::Call(security, "Signout");
    ADD_FAILURE() << "a second sign-out went through";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "You are not signed in.");
  }
}

// A provider whose one member has a negative id, as an enumerator has.
class EnumeratingProvider : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<EnumeratingProvider>("EnumeratingProvider")
                              .NewEnum(&EnumeratingProvider::NewEnum)
                              .Done();
    return t;
  }
  // The enumerator is empty because it is never walked: the test below expects the call to fail
  // before it gets here.
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return com::MakeSnapshotEnum(std::vector<com::Variant>{}); }
};

TEST_F(PassThroughTest, AProviderIdBelowZeroIsFoundButItsCallFindsNoMember) {
  // The document object already exists from SetUp, so this works only because it looks the
  // provider up in Host() when asked and keeps no pointer of its own.
  Host().documentDispatch = com::MakeObject<EnumeratingProvider>();
  com::DISPID id = 0;
  ASSERT_EQ(Host().document->GetIDsOfNames("_NewEnum", id), com::S_OK);
  // DISPID_NEWENUM is -4, so the raised id is -4 + 1000 = 996. That is below 1000, where the
  // provider's ids begin, so Invoke takes it for one of the document's own members and finds none
  // with that id.
  EXPECT_EQ(id, com::DISPID_NEWENUM + 1000);
  com::Variant result;
  EXPECT_EQ(Host().document->Invoke(id, com::DISPATCH_PROPERTYGET, {}, &result, nullptr), com::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Host().document->GetIDsOfNames("Count", id), com::DISP_E_UNKNOWNNAME) << "the provider's own failure";
}

// A provider's failure and its error information reach the caller as the provider left them.
TEST(ProviderFailure, KeepsTheProvidersErrorInformation) {
  // The text is empty, so Pass has nothing to raise: it returns the code and leaves the
  // information on the thread for the caller to take.
  com::SetErrorInfo({com::E_FAIL, "Benivo.DocumentProvider", ""});
  EXPECT_EQ(ProviderPassThrough::Pass(com::E_FAIL), com::E_FAIL);
  auto kept = com::TakeErrorInfo();
  ASSERT_TRUE(kept.has_value()) << "information without a text stays on the thread";
  EXPECT_EQ(kept->source, "Benivo.DocumentProvider");

  // With a text present the same call raises a ComError instead of returning, and code, source and
  // text must all come from this information.
  com::SetErrorInfo({com::E_FAIL, "Benivo.DocumentProvider", "The database is locked."});
  try {
    ProviderPassThrough::Pass(com::E_FAIL);
    ADD_FAILURE() << "a failure with a text was not raised";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), com::E_FAIL);
    EXPECT_EQ(e.source(), "Benivo.DocumentProvider");
    EXPECT_EQ(e.description(), "The database is locked.");
  }
  // A success code comes back as it is; S_FALSE is not folded into S_OK.
  EXPECT_EQ(ProviderPassThrough::Pass(com::S_FALSE), com::S_FALSE);
}

// A document provider whose name cannot be read: it leaves a text but no source.
class NamelessProvider : public com::Object, public IQuorvaneDocumentProvider {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override {
    // The table has no members. The document reads the name through the IQuorvaneDocumentProvider
    // interface, so nothing has to be reachable by name here.
    static const auto t = com::DispatchTable::Build<NamelessProvider>("NamelessProvider").Done();
    return t;
  }
  com::HRESULT Update() override { return com::S_OK; }
  com::HRESULT GetName(std::string&) override {
    // The source is left empty on purpose of the test below: if the document put in a source of
    // its own, it would show.
    com::SetErrorInfo({com::E_FAIL, "", "The database is not open."});
    return com::E_FAIL;
  }
  com::HRESULT GetPath(std::string& path) override { path = "/tmp/x.qvdb"; return com::S_OK; }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override {
    // The macro returns when iid is the provider interface; any other interface falls through to
    // E_NOINTERFACE.
    QUORVANE_ANSWER_INTERFACE(IQuorvaneDocumentProvider, iid, out)
    return com::E_NOINTERFACE;
  }
};

// The document object hands the provider's error on as it is: no source of its own fills it.
TEST_F(PassThroughTest, AProviderErrorWithoutASourceReachesTheCallerWithout) {
  Host().documentProvider = com::MakeObject<NamelessProvider>();
  com::DISPID id = 0;
  // Name belongs to the document itself, so finding its id succeeds. The provider fails only when
  // the value is read.
  ASSERT_EQ(Host().document->GetIDsOfNames("Name", id), com::S_OK);
  com::ExcepInfo info;
  com::Variant result;
  // Invoke answers DISP_E_EXCEPTION for a raised error, and the provider's own code E_FAIL moves
  // into the scode field of the ExcepInfo.
  ASSERT_EQ(Host().document->Invoke(id, com::DISPATCH_PROPERTYGET, {}, &result, &info), com::DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, com::E_FAIL);
  EXPECT_EQ(info.source, "");
  EXPECT_EQ(info.description, "The database is not open.");
  // The same failure is read again by name, because com::Get turns the ExcepInfo back into an
  // exception and could lose or fill the empty source on the way.
  try {
    com::Get(document, "Name");
    ADD_FAILURE() << "the failure was not raised";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "");
    EXPECT_EQ(e.description(), "The database is not open.");
  }
}

// A page's `App.Security.AddUser("ann")` reads the member first unless it is known to be a
// method; read, it would run without its argument ("Argument not optional").
TEST_F(PassThroughTest, ProviderMethodsAreCalledMembersForPages) {
  struct Case {
    com::IDispatch* object;
    const char* name;
    bool called;
  } cases[] = {{Host().security.get(), "AddUser", true},
               {Host().security.get(), "SignedIn", false},
               {Host().document.get(), "GetDataSet", true},
               {Host().document.get(), "Name", false}};
  for (const auto& c : cases)
    EXPECT_EQ(com::IsCalledMember(c.object, com::DispIdOf(c.object, c.name)), c.called) << c.name;
}

TEST_F(PassThroughTest, ForceUpdateAsksForOnePageUpdateOnlyOnSOk) {
  auto* doc = static_cast<Document*>(Host().document.get());
  hostdoubles::CurrentScript().documentUpdate = com::S_FALSE;
  // The provider's S_FALSE is turned into S_OK for the caller; the difference shows only in the
  // flag checked next.
  EXPECT_EQ(doc->ForceUpdate().hr, com::S_OK);
  EXPECT_FALSE(Host().documentUpdated);
  hostdoubles::CurrentScript().documentUpdate = com::S_OK;
  // Two updates in a row both reach the provider, but the request for a page update is a single
  // flag and stays set. With the S_FALSE call above that makes three Update lines in the log.
  doc->ForceUpdate();
  doc->ForceUpdate();
  EXPECT_TRUE(Host().documentUpdated);
  EXPECT_EQ(hostdoubles::LogLines("document provider: Update").size(), 3u);
}

// What the provider's Update answers decides ForceUpdate's answer and whether a page update is
// asked for: a failure comes back as it is, any success but exactly S_OK asks for nothing.
TEST_F(PassThroughTest, ForceUpdateAnswersAndFlagsFollowTheProvidersUpdate) {
  struct Case {
    com::HRESULT update;
    com::HRESULT answer;
    bool flagged;
  } cases[] = {{com::S_OK, com::S_OK, true},
               {com::S_FALSE, com::S_OK, false},
               {com::E_FAIL, com::E_FAIL, false},
               {com::E_ACCESSDENIED, com::E_ACCESSDENIED, false}};
  for (const auto& c : cases) {
    // The flag stays set once a case has set it, so without this reset the S_FALSE case would see
    // the true left by the S_OK case.
    Host().documentUpdated = false;
    com::TakeErrorInfo();  // the double's Update leaves no error information of its own
    hostdoubles::CurrentScript().documentUpdate = c.update;
    com::Variant result;
    // Id 1 is ForceUpdate among the document's own members. Calling through Invoke checks that
    // failure codes come back directly and not as DISP_E_EXCEPTION.
    EXPECT_EQ(Host().document->Invoke(1, com::DISPATCH_METHOD, {}, &result, nullptr), c.answer) << c.update;
    EXPECT_EQ(Host().documentUpdated, c.flagged) << c.update;
  }
}

}  // namespace
}  // namespace quorvane::testing
