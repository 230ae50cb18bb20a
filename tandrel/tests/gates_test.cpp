// The version, edition and access gates as tables over the session's values.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "com/error.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {
namespace {

// Runs the gates against the one session that State() holds, so a value a test sets is what the
// next gate call reads. The session is reset both before and after a test, because a version,
// edition or permission left behind would decide the next test's refusals. A test sets the session
// first, calls a gate through ErrorOf and compares the number raised, with 0 standing for a call
// that went through.
class Gates : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryState(); }
  void TearDown() override { ResetLibraryState(); }
  // The number is the version in ten-thousandths: 2.1 is 21000, and 20999 lies just below it.
  static void AtVersion(std::int64_t number) { State().session.versionNumber = number; }
  // Turns a raise into a value a table can hold. Another type of exception is not caught here and
  // fails the test.
  static std::int32_t ErrorOf(const std::function<void()>& f) {
    try {
      f();
      return 0;
    } catch (const com::ComError& e) {
      return e.number();
    }
  }
};

TEST_F(Gates, VersionsAndStates) {
  struct Case {
    std::int64_t session, minimum;
    std::int32_t before, after, error;
  };
  // A refusal must leave the state as it was, so the refused rows repeat it in `after`. A New
  // object passes even at 11000 against a minimum of 20000, and stays New; the last row shows that
  // an object already Dirty stays Dirty.
  const Case cases[] = {
      {20000, 20000, qoObjectStateClean, qoObjectStateDirty, 0},
      {11000, 20000, qoObjectStateClean, qoObjectStateClean, kErrVersion},
      {11000, 20000, qoObjectStateDirty, qoObjectStateDirty, kErrVersion},
      {11000, 20000, qoObjectStateNew, qoObjectStateNew, 0},
      {60000, 20000, qoObjectStateDirty, qoObjectStateDirty, 0},
  };
  for (const auto& c : cases) {
    AtVersion(c.session);
    std::int32_t state = c.before;
    EXPECT_EQ(ErrorOf([&] { MarkModified(c.minimum, state); }), c.error) << c.session;
    EXPECT_EQ(state, c.after) << c.session;
  }
  AtVersion(50000);
  EXPECT_EQ(ErrorOf([] { RequireVersion(60000); }), kErrVersion);
  EXPECT_EQ(ErrorOf([] { RequireVersion(50000); }), 0);
}

TEST_F(Gates, PersonalDataAndEditions) {
  // Below 2.0 the check passes though the permission flag is still unset; from 20000 on the flag
  // decides, so the same call is refused and then passes once the flag is set.
  AtVersion(11000);
  EXPECT_EQ(ErrorOf(CheckPersonalDataAccess), 0);
  AtVersion(20000);
  EXPECT_EQ(ErrorOf(CheckPersonalDataAccess), kErrAccessDenied);
  State().session.personalDataAllowed = true;
  EXPECT_EQ(ErrorOf(CheckPersonalDataAccess), 0);

  // The argument says whether the property is one for the other editions. With false the gate asks
  // nothing of the session, which is still a US one here.
  EXPECT_EQ(ErrorOf([] { CheckNonUSProperty(false); }), 0);
  EXPECT_EQ(ErrorOf([] { CheckNonUSProperty(true); }), kErrNonUSOnly);
  State().session.isUSProduct = false;
  EXPECT_EQ(ErrorOf([] { CheckNonUSProperty(true); }), 0);
}

TEST_F(Gates, TaxIncludedElementFollowsTheVersion) {
  const std::tuple<std::int64_t, bool, const char*> cases[] = {
      {50000, true, "<AmountIncludesVAT>1</AmountIncludesVAT>"},
      {60000, true, "<IsTaxIncluded>1</IsTaxIncluded>"},
      {60000, false, "<IsTaxIncluded>0</IsTaxIncluded>"},
  };
  for (const auto& [version, flag, text] : cases) {
    AtVersion(version);
    // A builder for each row, since text from the row before would otherwise stand in front of the
    // element compared.
    auto b = com::MakeObject<xmlBldr>();
    AddTaxIncludedElement(*b, flag);
    EXPECT_EQ(b->GetXML().ToString(), text);
  }
}

// Each refusal carries its own number, source and text; a minimum is met at exactly its version.
TEST_F(Gates, RefusalsNameTheirGate) {
  struct Case {
    const char* gate;
    std::int64_t session;
    bool us;
    std::function<void()> call;
    // Zero marks a row whose call must return; its source and text are then not looked at.
    std::int32_t number;
    const char* source;
    const char* description;
  };
  const char* kVersionText = "The version of QuickBooks you are running does not support this feature.";
  // The sources are compared as spelled, and they differ: the version gates say "Tandrel", the
  // edition gate "tandrel". A null description leaves the text of that refusal unchecked.
  const Case cases[] = {
      {"RequireVersion 2 at 1.1", 11000, true, [] { RequireVersion(20000); }, kErrVersion, "Tandrel", kVersionText},
      {"RequireVersion 2 at 2.0", 20000, true, [] { RequireVersion(20000); }, 0, "", ""},
      {"MarkModified", 11000, true, [] { std::int32_t s = qoObjectStateClean; MarkModified(20000, s); }, kErrVersion,
       "Tandrel", kVersionText},
      {"CheckPersonalDataAccess", 20000, true, CheckPersonalDataAccess, kErrAccessDenied, "Tandrel, S_MSG_ACCESS_DENIED",
       nullptr},
      {"CheckNonUSProperty on the US edition", 60000, true, [] { CheckNonUSProperty(true); }, kErrNonUSOnly, "tandrel",
       "This property is only supported for non-US versions of QuickBooks."},
      {"CheckNonUSProperty elsewhere", 60000, false, [] { CheckNonUSProperty(true); }, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gate);
    AtVersion(c.session);
    State().session.isUSProduct = c.us;
    try {
      c.call();
      // Reached when the gate let the call through, so a row that expects a refusal fails here
      // instead of passing unnoticed.
      EXPECT_EQ(c.number, 0);
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.source(), c.source);
      if (c.description) EXPECT_EQ(e.description(), c.description);
    }
  }
}

TEST_F(Gates, TheLibraryErrorNamesItsPlace) {
  try {
    RaiseLibraryError("Customer", "Modify not supported");
    // Reached only if the call returns, which would otherwise leave the three checks below unrun
    // and the test green.
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), kErrLibrary);
    EXPECT_EQ(e.source(), "Tandrel: Customer");
    EXPECT_EQ(e.description(), "Modify not supported");
  }
}

// A request goes at a version when the newest published schema at or below it has the request;
// the builder refuses it as its aggregate opens, before anything is written.
TEST_F(Gates, RequestsGoOnlyAtAVersionWhoseSchemaHasThem) {
  struct Case {
    const char* request;
    std::int64_t session;
    bool allowed;
  };
  // One minimum per request would not do: ClassModRq goes at 10000, is refused at 60000 and 80000,
  // and goes again at 130000.
  const Case cases[] = {
      {"ClassModRq", 10000, true},   // 1.0 had it, 2.0 to 6.0 did not
      {"ClassModRq", 60000, false},
      {"ClassModRq", 80000, false},  // read as 6.0, the newest published below it
      {"ClassModRq", 130000, true},
      {"TxnDelRq", 10000, false},
      {"TxnDelRq", 20000, true},
      {"PriceLevelAddRq", 30000, false},
      {"PriceLevelAddRq", 40000, true},
      {"SalesOrderAddRq", 20000, false},
      {"SalesOrderAddRq", 20999, false},  // just below 2.1, which first has it
      {"SalesOrderAddRq", 21000, true},
      {"QBXMLSubscriptionMsgsRq", 21000, false},
      {"QBXMLSubscriptionMsgsRq", 30000, true},
      {"TaxCodeQueryRq", 60000, true},  // the other editions' request: not in the published schemas
      {"BillModRq", 0, true},           // no session version: nothing to judge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " at " + std::to_string(c.session));
    AtVersion(c.session);
    EXPECT_EQ(ErrorOf([&] { RequireRequestVersion(c.request); }), c.allowed ? 0 : kErrVersion);
    xmlBldr b;
    // The same verdict is asked of the builder, so a request written without calling
    // RequireRequestVersion first is still held back.
    EXPECT_EQ(ErrorOf([&] { b.OpenAggregate(c.request, "requestID", "1"); }), c.allowed ? 0 : kErrVersion);
  }
}

// Each type's first version is the one whose schema first lists it, in the session's own scale:
// a session at that version deletes it, one ten-thousandth below is refused.
TEST_F(Gates, DeletedTransactionTypesFollowTheVersion) {
  struct Case {
    const char* type;
    const char* first;
  };
  const Case cases[] = {{"Invoice", "2.0"},       {"SalesOrder", "2.1"},         {"ItemReceipt", "3.0"},
                        {"SalesTaxPaymentCheck", "3.0"}, {"BuildAssembly", "5.0"}, {"ARRefundCreditCard", "5.0"},
                        {"VehicleMileage", "6.0"}, {"TransferInventory", "13.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The expected version goes through VersionValue, so the table can give it as a schema names
    // it: "2.1" becomes 21000, accepted at 21000 and refused at 20999.
    const std::int64_t first = VersionValue(c.first);
    EXPECT_EQ(TxnDelTypeVersion(c.type), first);
    AtVersion(first);
    EXPECT_EQ(ErrorOf([&] { RequireVersion(TxnDelTypeVersion(c.type)); }), 0);
    AtVersion(first - 1);
    EXPECT_EQ(ErrorOf([&] { RequireVersion(TxnDelTypeVersion(c.type)); }), kErrVersion);
  }
}

}  // namespace
}  // namespace tandrel
