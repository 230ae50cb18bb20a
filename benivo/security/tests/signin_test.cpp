// Sign-in and sign-out on a Jet file.
#include "datastore/RecordLock.h"
#include "security/modSecurityHelper.h"
#include "signin_cases.h"

namespace benivo::sectest {
namespace {

class JetSignin : public SecurityTest {};
BV_SIGNIN_TESTS(JetSignin)

}  // namespace
}  // namespace benivo::sectest

namespace benivo::sectest {
namespace {

TEST_F(JetSignin, TheFirstUserOfANewDatabase) {
  security->SigninToNewDatabase(path);
  ASSERT_TRUE(security->GetSignedIn());
  EXPECT_EQ(security->GetCurrentUser()->id(), 1);
  EXPECT_EQ(security->GetCurrentUser()->Name(), "Ada");
  EXPECT_TRUE(document->IsOpenedAsNew());
  EXPECT_EQ(security->GetSecurityModel(), 1);  // a new file starts under protection
  EXPECT_TRUE(security->GetIsAllowed("settings/security"));
  EXPECT_THROW(security->SigninToNewDatabase(path), com::ComError);
  EXPECT_EQ(app->shell->reports.back().message, "You are already signed in.");
  // no announcement either way for a database being created
  security->SignOut();
  EXPECT_TRUE(loader->fired.empty());
  EXPECT_FALSE(security->GetSignedIn());
}

TEST_F(JetSignin, SignOutWaitsForThePageToBeReady) {
  ASSERT_TRUE(SignInAs("Ada"));
  app->shell->page->initialized = false;
  security->SignOut();
  EXPECT_EQ(app->shell->beeps, 1);
  EXPECT_TRUE(security->GetSignedIn());
  EXPECT_EQ(loader->fired.back(), "application-signout");
  app->shell->page->initialized = true;
  security->SignOut();
  EXPECT_FALSE(security->GetSignedIn());
}

TEST_F(JetSignin, SigningInTwiceIsMisuse) {
  ASSERT_TRUE(SignInAs("Ada"));
  EXPECT_THROW(security->SignIn(com::Missing()), com::ComError);
  EXPECT_EQ(app->shell->reports.back().message, "You are already signed in.");
  EXPECT_EQ(app->shell->reports.back().code, 1717);
  EXPECT_TRUE(security->GetSignedIn());  // the session stays
  EXPECT_TRUE(security->GetIsAllowed("donors/edit"));
}

}  // namespace
}  // namespace benivo::sectest
