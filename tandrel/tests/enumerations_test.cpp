// The enumeration set against one table of the 56 enumerations (key, count, first and last
// value), the key rules, look-ups by position and code, and the report descriptors.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "member_names.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationConstants.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Enumerations.h"
#include "tandrel/LibraryState.h"
#include "tandrel/PublicConstants.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/base/txnItemLine.h"
#include "tandrel/export/modAccess.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/reports/ReportResults.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/rptDescriptor.h"
#include "testing/temp_dir.h"
#include "win/system.h"

namespace tandrel {
namespace {

// Compares the enumeration set held by the library state with tables of expected values. The
// fixture rebuilds that state around a test, so a test may add to the shared set or change session
// settings. Look-ups go through the set itself, through Enum, or late-bound through IDispatch as a
// client would make them. Numbers given as an index are positions from 1, texts are keys, and
// codes have their own look-ups, so the tables choose values where these three differ. The last
// tests cover start-up and the report descriptors, which are enumeration values with extra
// properties.
struct EnumCase {
  int type;
  const char* key;  // its key in the set
  int count;
  const char* first;  // description of position 1 ("" when empty or no values)
  const char* last;   // description of the last position
};

// The whole set: every enumeration's count and its first and last value.
constexpr EnumCase kSet[] = {
    {1, "ObjectState", 3, "New", "Dirty"},
    {2, "ObjectType", 69, "Account", "BuildAssembly"},
    {3, "ListType", 25, "Account", "Currencies"},
    {4, "JobStatus", 6, "None", "Not Awarded"},
    {5, "DeliveryMethod", 4, "", "Email"},
    {6, "ItemType", 12, "Service", "Fixed Asset"},
    {7, "AccountType", 16, "Accounts Payable", "Non Posting"},
    {8, "ActiveStatus", 3, "ActiveOnly", "All"},
    {9, "TaxForm", 0, "", ""},
    {10, "Month", 12, "January", "December"},
    {11, "Operator", 5, "LessThan", "GreaterThanEqual"},
    {12, "Field", 0, "", ""},
    {13, "FileOpenMode", 0, "", ""},
    {14, "DateMacro", 8, "This Week To Date", "Last Fiscal Year"},
    {15, "TxnPaymentType", 3, "Invoice", "JournalEntry"},
    {16, "TxnLineType", 4, "Expense", "Payment"},
    {17, "GenderType", 2, "Male", "Female"},
    {18, "EmployeeType", 4, "Regular", "Owner"},
    {19, "WageType", 9, "Hourly Regular", "Hourly Overtime"},
    {20, "MatchType", 3, "Starts With", "Ends With"},
    {21, "PaidStatus", 3, "All", "Not Paid Only"},
    {22, "Warnings", 2, "This item is associated with an expense account",
     "This JournalEntryLine is out of order. All DebitLines must come first, followed by all CreditLines."},
    {23, "TxnState", 3, "Active", "Deleted"},
    {24, "CalculateChargesFrom", 2, "DueDate", "InvoiceOrBilledDate"},
    {25, "AgingReportBasis", 2, "AgeFromDueDate", "AgeFromTransactionDate"},
    {26, "SummaryReportBasis", 2, "Accrual", "Cash"},
    {27, "PaySalesTax", 3, "Monthly", "Annually"},
    {28, "FirstDayOfWeek", 7, "Monday", "Sunday"},
    {29, "TxnType", 23, "Invoice", "SalesOrder"},
    {30, "ReportTypes", 89, "1099 Detail", "Transaction Summary"},
    {31, "ReportFields", 93, "Account", "Invoiced"},
    {32, "Report Date Macros", 25, "All", "Custom"},
    {33, "Txn Types", 23, "All", "Vendor Credit"},
    {34, "Entity Types", 4, "Customer", "Vendor"},
    {35, "Billable Status", 3, "Billable", "HasBeenBilled"},
    {36, "Report Groups", 13, "Company & Financial", "Custom"},
    {37, "Report Calendar", 3, "Fiscal Year", "Tax Year"},
    {38, "Report Row/Col Returns", 3, "Active Only", "All"},
    {39, "Report Column Sort Fields", 28, "Account", "Year"},
    {40, "Data Extensions Data Types", 8, "INTTYPE", "STR1024TYPE"},
    {41, "Cleared Status", 3, "Cleared", "Pending"},
    {42, "Payroll Accrual Period", 3, "Beginning Of Year", "Every Hour On Paycheck"},
    {43, "Pay Periods", 7, "Daily", "Yearly"},
    {44, "Report Account Filters", 36, "Accounts Payable", "Other Income Or Expense"},
    {45, "Budget Criterion", 3, "Accounts", "AccountsAndCustomers"},
    {46, "Budget Summarize Cols By", 3, "Date", "Customer"},
    {47, "Budget Summarize Rows By", 3, "Account", "Customer"},
    {48, "Report Detail Level Filter", 3, "All", "AllExceptSummary"},
    {49, "Report Posting Status Filter", 3, "Either", "Posting"},
    {50, "Cash Flow Classification", 5, "None", "Not Applicable"},
    {51, "Special Account Type", 17, "AccountsPayable", "UndepositedFunds"},
    {52, "Payroll Items Non-Wage", 5, "Addition", "Direct Deposit"},
    {53, "Database Table Name", 65, "Account", "Currency"},
    {54, "Menu Conditions", 14, "MultiUserMode", "AccountantCopyExists"},
    {55, "Menu Names", 6, "File", "Banking"},
    {56, "Field Names", 35, "Full Name", "Price"},
};

// The set is shared state that outlives a test body. Resetting beforehand gives known counts such
// as 56, and resetting afterwards drops entries like "Mine" or "Stray" before another test in the
// same process reads the set.
class Enumerations : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryState(); }
  void TearDown() override { ResetLibraryState(); }
};

// The type column of kSet doubles as the position in the set, so inserting an enumeration in the
// middle would shift the later ones and fail on their keys. Clients pass these numbers, which
// makes the order part of the contract.
TEST_F(Enumerations, TheSetHoldsEveryEnumerationAtItsPosition) {
  auto& set = *State().enumerations;
  ASSERT_EQ(set.Count(), 56);
  for (const auto& c : kSet) {
    SCOPED_TRACE(c.key);
    auto& e = *set.Item(c.type);
    ASSERT_EQ(e.Count(), c.count);
    EXPECT_EQ(set.Key(c.type), c.key);
    // TaxForm, Field and FileOpenMode hold no values. They have no position 1 to read, so their
    // check ends with the count and the key.
    if (c.count == 0) continue;
    // The std::size_t type matters: it selects the overload that takes a plain position, while a
    // com::Variant index is first examined for being a text or a number.
    EXPECT_EQ(e.Item(std::size_t{1})->Description(), c.first);
    EXPECT_EQ(e.Item(static_cast<std::size_t>(c.count))->Description(), c.last);
  }
  // 57 and 0 lie just outside the valid positions 1 to 56 on either side; both raise instead of
  // returning a null pointer.
  EXPECT_THROW(set.Item(57), com::ComError);
  EXPECT_THROW(set.Item(0), com::ComError);
}

// Compares object identity, not just equal contents. If two values of one enumeration shared a
// code, FindByCode could return one object for both, and the other would fail the pointer
// comparison.
TEST_F(Enumerations, CodesAreUniqueAndKeysFindTheirValues) {
  for (const auto& c : kSet) {
    SCOPED_TRACE(c.key);
    auto& e = Enum(c.type);
    for (std::int32_t i = 1; i <= e.Count(); ++i) {
      auto v = e.Item(static_cast<std::size_t>(i));
      EXPECT_EQ(e.FindByCode(v->Code()), v.get()) << v->Description();
      // The description works as a key because a text index loses its blanks before the
      // comparison. For example, "Not Awarded" has to lead back to the very value it was read
      // from.
      EXPECT_EQ(e.Item(com::Variant(v->Description())).get(), v.get());
    }
  }
}

// One index for Item, with the code of the value it should reach. The -1 marker works because no
// expected code in the table is negative; 0 could not serve, being a real code of DeliveryMethod
// and JobStatus.
struct KeyCase {
  int type;
  com::Variant index;
  int code;  // -1: the look-up fails
};

// A text index is a key and a numeric one a position. "Tax Codes" reaches code 54 in a list of 25
// values, so codes may lie far above the count, while the number 26 fails because it is one
// position too far.
TEST_F(Enumerations, ItemTakesKeysWithoutBlanksOrCaseAndPositions) {
  const KeyCase cases[] = {
      {qoeReportGroup, com::Variant("Customers & Recievables"), 2},
      {qoeReportGroup, com::Variant("Customers&Recievables"), 2},
      {qoeReportGroup, com::Variant("CUSTOMERS & RECIEVABLES"), 2},
      {qoeDateMacro, com::Variant("thisweektodate"), 1},
      {qoeReportDateMacro, com::Variant("This Week To Date"), 4},  // its own codes, not the general ones
      {qoeDateMacro, com::Variant("This\tWeek To Date"), -1},  // only blanks are removed
      {qoeDeliveryMethod, com::Variant(""), 0},
      {qoeDeliveryMethod, com::Variant(1), 0},  // a position, not a code
      {qoeJobStatus, com::Variant(1), 0},
      {qoeListType, com::Variant("Tax Codes"), 54},
      {qoeListType, com::Variant(26), -1},
      {qoeObjectType, com::Variant("ItemService"), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index.ToString());
    auto& e = Enum(c.type);
    // Item and ItemExists have to agree on the same index: where one raises, the other answers
    // false, so a caller can ask first and then fetch without handling an error.
    if (c.code < 0) {
      EXPECT_THROW(e.Item(c.index), com::ComError);
      EXPECT_FALSE(e.ItemExists(c.index));
    } else {
      EXPECT_EQ(e.Item(c.index)->Code(), c.code);
      EXPECT_TRUE(e.ItemExists(c.index));
    }
  }
  // Tests both ends of the position range. 0 is outside it, and the count itself is still inside
  // because positions start at 1.
  auto& items = Enum(qoeItemType);
  EXPECT_FALSE(items.ItemExists(com::Variant(0)));
  EXPECT_TRUE(items.ItemExists(com::Variant(items.Count())));
}

// The key is the description with its blanks removed and its letter case kept, although look-ups
// ignore case. Punctuation stays too, as the warning text shows with its periods and comma. The
// tag is stored separately and stays empty unless one was given explicitly.
TEST_F(Enumerations, ExplicitTagsAndKeysKeepTheirLetters) {
  struct TagCase {
    int type, code;
    const char* key;
    const char* tag;
  };
  const TagCase cases[] = {
      {qoeObjectType, 42, "BillPayment", "BillPaymentCheck"},
      {qoeObjectType, 3, "ItemService", ""},
      {qoeDataBaseTableName, 64, "CustomFieldDefinitions", "DataExtDef"},
      {qoeFieldNames, 3, "SalesDescription", "SalesDesc"},
      {qoeWarnings, 2, "ThisJournalEntryLineisoutoforder.AllDebitLinesmustcomefirst,followedbyallCreditLines.", ""},
      {qoeReportGroup, 2, "Customers&Recievables", ""},
      {qoeReportAccountFilters, 29, "OrdinaryIncomeAndCOGS", ""},
      {qoeReport, 17, "OpenPurchaseOrders", "OpenPOs"},
      {qoeReport, 2, "AuditTrail", ""},
  };
  for (const auto& c : cases) {
    // Codes are 16 bits wide in this interface, so the int from the table is narrowed explicitly.
    // Object type 42 shows why key and tag are compared apart: its key is "BillPayment" but its
    // tag is "BillPaymentCheck".
    auto v = Enum(c.type).ItemByCode(static_cast<std::int16_t>(c.code));
    EXPECT_EQ(v->CollectionKey(), c.key);
    EXPECT_EQ(v->XMLTag(), c.tag);
  }
}

// Uses the IDispatch interface for the set, so member names, argument conversion and return values
// are tested along with the insertion itself.
TEST_F(Enumerations, ACallerAddsAnEnumerationToTheSetByName) {
  com::ComPtr<com::IDispatch> set(State().enumerations.get());
  auto own = com::MakeObject<QCEnum>();
  own->Add(7, "Seven");
  // AddObject gives back an empty Variant, not the new position. A caller learns the position from
  // Count, which goes from 56 to 57 here because new entries go to the end.
  EXPECT_TRUE(com::Call(set, "AddObject", com::Variant(own), com::Variant("Mine")).IsEmpty());
  EXPECT_EQ(com::Get(set, "Count").ToInt32(), 57);
  auto back = com::Call(set, "Item", com::Variant(57));
  EXPECT_EQ(com::Get(com::Call(back, "ItemByCode", com::Variant(7)), "Description").ToString(), "Seven");
  // "mine" clashes with "Mine" because keys ignore case. The refusal has to leave the set
  // unchanged, so the count is still 57 and the next object added gets position 58.
  EXPECT_THROW(com::Call(set, "AddObject", com::Variant(own), com::Variant("mine")), com::ComError);
  EXPECT_EQ(com::Get(set, "Count").ToInt32(), 57);

  // Any object may be added, but only an enumeration comes back out: a conversion through the
  // other raises instead of reaching into it.
  com::Call(set, "AddObject", com::Variant(com::MakeObject<qcEnumValue>()), com::Variant("NotAnEnumeration"));
  // Position 58 exists but holds a single value object, not an enumeration. Item therefore has to
  // check the type of what it finds as well as the range of the position.
  EXPECT_THROW(State().enumerations->Item(58), com::ComError);
  try {
    // Code 1 in enumeration 58. The conversion fails on the enumeration before the code can
    // matter, and the error reaches the caller instead of turning into an empty text.
    EnumToXml(1, 58);
    FAIL();
  } catch (const com::ComError& e) {
    // The literal is above the largest std::int32_t and so has an unsigned type. The cast turns it
    // into the negative number that the error carries.
    EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x800403EF));
  }
}

// A walk with For Each reaches the values, and the enumerations of the set, in insertion order
// through the hidden NewEnum member.
TEST_F(Enumerations, ForEachWalksInInsertionOrderThroughNewEnum) {
  com::ComPtr<com::IDispatch> set(State().enumerations.get());
  com::ComPtr<com::IDispatch> objectTypes(&Enum(qoeObjectType));
  // The reserved dispatch id, not the name, is what a For Each client asks for, so both kinds of
  // collection have to map NewEnum to it.
  for (const auto& object : {set, objectTypes}) EXPECT_EQ(com::DispIdOf(object.get(), "NewEnum"), com::DISPID_NEWENUM);
  std::vector<std::int32_t> codes;
  com::ForEach(com::Variant(objectTypes), [&](const com::Variant& v) { codes.push_back(com::Get(v, "Code").ToInt32()); });
  // An assertion rather than an expectation, because the next lines index the vector directly and
  // would read past its end if the walk had stopped early.
  ASSERT_EQ(codes.size(), 69u);
  EXPECT_EQ(codes[12], 14);  // code 14 was inserted before code 13
  EXPECT_EQ(codes[13], 13);
  std::int32_t enumerations = 0;
  com::ForEach(com::Variant(set), [&](const com::Variant&) { ++enumerations; });
  EXPECT_EQ(enumerations, 56);
}

// Number, source and description are all compared since a client can see each of them. FAIL ends
// the test if no error is raised; it does not throw, so the catch block cannot mistake it for the
// expected error.
TEST_F(Enumerations, ItemByCodeRaisesUnknownCode) {
  try {
    Enum(qoeItemType).ItemByCode(99);  // a public constant without a value
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x800403EB));
    EXPECT_EQ(e.source(), "Tandrel: TypeCodes");
    EXPECT_EQ(e.description(), "Unknown Code");
  }
  // An enumeration that was never filled has to answer in the same way: a count of 0, no key
  // found, and an error even for code 0, which must not pass as a default value.
  auto fresh = com::MakeObject<QCEnum>();
  EXPECT_EQ(fresh->Count(), 0);
  EXPECT_FALSE(fresh->ItemExists(com::Variant("x")));
  EXPECT_THROW(fresh->ItemByCode(0), com::ComError);
}

// The key decides, not the code. "Last Week" and "LASTWEEK" are the same key once blanks and case
// are ignored, so the second attempt fails although it brings a different code. The unchanged
// count shows that a refused Add leaves nothing half inserted.
TEST_F(Enumerations, ADuplicateKeyAddsNothing) {
  auto& e = Enum(qoeDateMacro);
  const auto before = e.Count();
  EXPECT_THROW(e.Add(1, "Last Week"), com::ComError);
  EXPECT_THROW(e.Add(9, "LASTWEEK"), com::ComError);
  EXPECT_EQ(e.Count(), before);
}

// These look-ups answer a failure with an empty text or 0 where the set's own members raise. The
// table covers an unknown code, 70000, which does not fit in 16 bits, and enumeration 57, which
// lies past the end of the set.
TEST_F(Enumerations, TheGlobalLookUpsNeverRaise) {
  auto g = com::MakeObject<TandrelGlobals>();
  struct Case {
    std::int32_t code, type;
    const char* description;
    const char* tag;
  };
  const Case cases[] = {
      {42, qoeObjectType, "BillPayment", "BillPaymentCheck"},
      {3, qoeAccountType, "Bank", ""},
      {99, qoeItemType, "", ""},
      {70000, qoeItemType, "", ""},
      {1, 57, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g->EStr(c.code, c.type), c.description);
    EXPECT_EQ(g->EXMLStr(c.code, c.type), c.tag);
  }
  EXPECT_EQ(g->eVal("Accounts Payable", qoeAccountType), 1);
  EXPECT_EQ(g->eVal("AccountsPayable", qoeAccountType), 1);
  // 0 stands for a miss, whether the text or the enumeration is unknown. It does not prove one,
  // because JobStatus has a value whose code is 0.
  EXPECT_EQ(g->eVal("Nothing", qoeAccountType), 0);
  EXPECT_EQ(g->eVal("Bank", 0), 0);
  EXPECT_EQ(g->QBEnumerations()->Count(), 56);
  // An object a caller added to the set that is no enumeration is trapped like any failure.
  com::Call(com::ComPtr<com::IDispatch>(g->QBEnumerations().get()), "AddObject",
            com::Variant(com::MakeObject<qcEnumValue>(std::int16_t{1}, "One", "")), "Stray");
  // Position 57 is now occupied, so unlike the earlier case with type 57 the failure comes from
  // the object's type. Code 1 and the text "One" do belong to that object, yet must not be read
  // from it.
  EXPECT_EQ(g->EStr(1, 57), "");
  EXPECT_EQ(g->EXMLStr(1, 57), "");
  EXPECT_EQ(g->eVal("One", 57), 0);
}

// Clients pass the public constants as codes: each finds its value, and a constant the
// enumeration has no value for fails to convert.
TEST_F(Enumerations, PublicConstantsAreTheCodesOfTheirValues) {
  // Key is a pointer so that a missing value can be told apart from a value whose key is an empty
  // text; DeliveryMethod has one of the latter.
  struct Case {
    int type;
    std::int32_t constant;
    const char* key;  // null: the enumeration has no value for it
  };
  // The list type is spelled out because nested braces alone give the loop nothing to deduce Case
  // from. The temporary array lives until the loop ends.
  for (const Case& c : std::initializer_list<Case>{
           {qoeObjectType, qoObjectTypeItemFixedAssset, "ItemFixedAsset"},
           {qoeObjectType, qoObjectTypeCustomerMessage, "CustomerMsg"},
           {qoeListType, qoListTaxCodes, "TaxCodes"},
           {qoeListType, qoListPriceLevels, nullptr},
           {qoeJobStatus, qbJobStatusInProgress, "InProgress"},
           {qoeDeliveryMethod, qbDeliveryMethodNone, ""},
           {qoeItemType, qbItemEmpty, nullptr},
           {qoeAccountType, qbAccountsReceivable, "AccountsReceivable"},
           {qoeMonth, October, "October"},
           {qoeWageType, qbWageTypeHourlyOverTime, "HourlyOvertime"},
           {qoeReport, qbRptCustomSummary, "TransactionSummary"},
           {qoeReportField, qbFldShipDate, "DeliveryDate"},
           {qoeReportField, qbFldItemCode, "Item"},
           {qoeReportField, qbFldModByUser, "LastModifiedBy"},
           {qoeReportField, qbFldPayItem, "PayrollItem"},
           {qoeReportField, qbFldtxnLine, "FldTxnLine"},
           {qoeReportDateMacro, DateMacroThisWeekToDate, "ThisWeekToDate"},
           {qoeReportAccountFilters, qbRptOrdinaryIncomeAndCOGS, "OrdinaryIncomeAndCOGS"},
           {qoeReportField, qpFldPhysicalCount, "PhysicalCount"},
           {qoeReportGroup, qbRptGrpCustomersAndReceivables, "Customers&Recievables"},
           {qoeReportColSortFields, qbRptColSortday, "Day"},
           {qoeFieldNames, qoFldItemSalesDesc, "SalesDescription"},
           {qoeFieldNames, qoFldEntityType, nullptr},
       }) {
    SCOPED_TRACE(c.constant);
    auto& e = Enum(c.type);
    // Tests the pointer, not the text, so qbDeliveryMethodNone with its empty key takes the first
    // branch and is looked up like the others.
    if (c.key) {
      EXPECT_EQ(e.ItemByCode(static_cast<std::int16_t>(c.constant))->CollectionKey(), c.key);
    } else {
      EXPECT_THROW(e.ItemByCode(static_cast<std::int16_t>(c.constant)), com::ComError);
    }
  }
  // The set holds no values for TaxForm, so this constant has no look-up to go through and is
  // compared with its number directly.
  EXPECT_EQ(qbTaxForm_1120S, 2);
  EXPECT_EQ(qbOther_None, 8);
}

// The sets without an enumeration object are declared once: this file includes them together
// with the class headers that take them, and the classes see the published values.
TEST_F(Enumerations, SetsWithoutAnEnumerationKeepTheirPublishedValues) {
  // With no enumeration object behind these constants, nothing at run time would notice a changed
  // number. The table pins the values, and the name identifies the failing row in the trace.
  struct Case {
    const char* name;
    std::int32_t constant;
    std::int32_t value;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"qbBillPaymentMethodCheck", qbBillPaymentMethodCheck, 1},
           {"qbBillPaymentMethodCreditCard", qbBillPaymentMethodCreditCard, 2},
           {"qoFldTxnItem", qoFldTxnItem, 1},
           {"qoFldTxnServiceDate", qoFldTxnServiceDate, 5},
           {"qoFldTxnCustomer", qoFldTxnCustomer, 10},
           {"qbTerms", qbTerms, 0},
           {"qbStandardTerms", qbStandardTerms, 1},
           {"qbDateDrivenTerms", qbDateDrivenTerms, 2},
           {"qbrptRowTypeData", qbrptRowTypeData, 2},
           {"qbRptRowTypeSubTotal", qbRptRowTypeSubTotal, 4},
           {"qoDBappend", exportdb::qoDBappend, 2},
           {"qoDBReSynch", exportdb::qoDBReSynch, 4},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.constant, c.value);
  }
  // Passes the constant through a class that takes it, which shows that the header shared with the
  // class and the one with the constants agree on the same declaration.
  BillPayment payment;
  payment.SetPaymentMethod(qbBillPaymentMethodCreditCard);
  EXPECT_EQ(payment.PaymentMethod(), qbBillPaymentMethodCreditCard);
}

// The three settings are first moved away from their start-up values, otherwise the reset could
// not be seen. Adding the contents twice would show as a count other than 56 or 89, or as an error
// from a duplicate key.
TEST_F(Enumerations, ASecondStartUpChangesNothingButResetsTheSettings) {
  auto& session = State().session;
  session.errorMode = false;
  session.dbUseTxns = false;
  session.databaseRecursiveUpdates = true;
  BuildEnumerations();
  EXPECT_EQ(State().enumerations->Count(), 56);
  EXPECT_EQ(Enum(qoeReport).Count(), 89);
  EXPECT_TRUE(session.errorMode);
  EXPECT_TRUE(session.dbUseTxns);
  EXPECT_FALSE(session.databaseRecursiveUpdates);
}

// The log is opened during ResetLibraryState, so the folder override has to be in place before
// that call. The fixture's own reset has already opened a log under the previous folder setting,
// hence the second reset here.
TEST_F(Enumerations, StartUpOpensTheExportLogUnderTheCommonDataFolder) {
  testing_support::TempDir dir;
  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, dir.path().string());
  ResetLibraryState();
  auto log = State().dbLog;
  ASSERT_TRUE(log);
  EXPECT_EQ(log->MaxKB, 100);
  EXPECT_EQ(log->Source, "ModAccess");
  EXPECT_EQ(log->LogPath(), (dir.path() / "Veradyne" / "TandrelDB.Log").string());
  EXPECT_TRUE(std::filesystem::exists(log->LogPath()));

  // Without the folder the log is still there, only without a file (none at the file system's root).
  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, (dir.path() / "missing").string());
  ResetLibraryState();
  // The pointer has to be fetched again after the reset; the local copy would otherwise still
  // refer to the log from the first half of the test.
  log = State().dbLog;
  // Replaced before the assertions because a failing ASSERT_TRUE leaves the test at once, and the
  // "missing" folder would then still apply when TearDown resets the state.
  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, "");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->Source, "ModAccess");
  EXPECT_EQ(log->LogPath(), "");
  EXPECT_EQ(State().enumerations->Count(), 56);
}

TEST_F(Enumerations, ReportDescriptorsStandAtTheirCodes) {
  auto& reports = Enum(qoeReport);
  ASSERT_EQ(reports.Count(), 89);
  // For reports, position and code coincide from 1 to 89, which other enumerations do not promise:
  // the first JobStatus value has code 0.
  for (std::int32_t i = 1; i <= reports.Count(); ++i)
    EXPECT_EQ(reports.Item(static_cast<std::size_t>(i))->Code(), i);
  EXPECT_EQ(reports.Item(std::size_t{1})->Description(), "1099 Detail");
  EXPECT_EQ(reports.Item(std::size_t{89})->Description(), "Transaction Summary");
  // The stored tag stays empty where the wire text is the description without blanks; the key
  // is always the description's.
  EXPECT_EQ(reports.Item(std::size_t{2})->XMLTag(), "");
  EXPECT_EQ(reports.Item(std::size_t{17})->XMLTag(), "OpenPOs");
  EXPECT_EQ(reports.Item(std::size_t{17})->CollectionKey(), "OpenPurchaseOrders");
  // The expected properties of one report. The wire text is what GetXMLTag returns, which differs
  // from the stored XMLTag whenever that is empty.
  struct ReportCase {
    int code;
    const char* wire;
    int type, group;
    bool account, entity, noCalendar, noDate, txns;
  };
  const ReportCase cases[] = {
      {2, "AuditTrail", 6, 10, false, false, false, false, true},
      {15, "MissingChecks", 6, 9, true, false, false, false, true},
      {17, "OpenPOs", 6, 6, false, false, false, false, true},
      {34, "APAgingSummary", 1, 5, false, false, false, false, false},
      {48, "PhysicalInventoryWorksheet", 5, 7, false, false, true, true, false},
      {63, "JobEstimatesVsActualsDetail", 7, 4, false, true, false, false, true},
      {88, "CustomTxnDetail", 4, 13, false, false, false, false, true},
      {89, "CustomSummary", 3, 13, false, false, false, false, false},
  };
  // Counts the descriptors that report transactions by adding their flags as 0 or 1. The cast is
  // to a reference, so a value that is no rptDescriptor throws instead of being skipped.
  int withTxns = 0;
  for (std::int32_t i = 1; i <= 89; ++i)
    withTxns += dynamic_cast<rptDescriptor&>(*reports.Item(static_cast<std::size_t>(i))).HasTxns();
  EXPECT_EQ(withTxns, 40);
  // A descriptor answers its own interface first, in its order, then the enumeration value's.
  testing::ExpectSlotOrder(reports.Item(std::size_t{1})->Table(),
                           "HasTxns NeedEntity NeedAccount NoDateAllowed NoCalendarAllowed ReportType Code "
                           "ReportGroup Description XMLTag CollectionKey");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto& d = dynamic_cast<rptDescriptor&>(*reports.ItemByCode(static_cast<std::int16_t>(c.code)));
    // GetXMLTag prefers the stored tag and falls back to the description without blanks. Report 17
    // returns its stored "OpenPOs", while report 2 has none stored and gives "AuditTrail".
    EXPECT_EQ(d.GetXMLTag(), c.wire);
    EXPECT_EQ(d.ReportType(), c.type);
    EXPECT_EQ(d.ReportGroup(), c.group);
    EXPECT_EQ(d.NeedAccount(), c.account);
    EXPECT_EQ(d.NeedEntity(), c.entity);
    EXPECT_EQ(d.NoCalendarAllowed(), c.noCalendar);
    EXPECT_EQ(d.NoDateAllowed(), c.noDate);
    EXPECT_EQ(d.HasTxns(), c.txns);
    EXPECT_EQ(d.CodeLong(), d.Code());
  }
}

// The flags alternate between true and false so that swapping two neighbouring arguments would
// show. The code -32768 is the lowest one 16 bits can hold and has to be accepted unchanged.
TEST_F(Enumerations, NewReportDescriptorTakesItsFieldsInOrderAndRefusesAWideCode) {
  auto v = NewReportDescriptor(-32768, "My Own Report", 6, 9, true, false, true, false, true, "");
  auto& d = dynamic_cast<rptDescriptor&>(*v);
  EXPECT_EQ(v->Code(), -32768);
  EXPECT_EQ(d.CodeLong(), -32768);
  EXPECT_EQ(v->Description(), "My Own Report");
  EXPECT_EQ(v->XMLTag(), "");
  EXPECT_EQ(v->CollectionKey(), "MyOwnReport");
  // The empty tag passed in stays empty in XMLTag, and the wire text is derived from the
  // description, here giving the same text as the key.
  EXPECT_EQ(d.GetXMLTag(), "MyOwnReport");
  EXPECT_EQ(d.ReportType(), 6);
  EXPECT_EQ(d.ReportGroup(), 9);
  EXPECT_TRUE(d.NeedAccount());
  EXPECT_FALSE(d.NeedEntity());
  EXPECT_TRUE(d.NoCalendarAllowed());
  EXPECT_FALSE(d.NoDateAllowed());
  EXPECT_TRUE(d.HasTxns());
  // 32768 and -32769 are one step past either end of the 16-bit range. Plain narrowing would turn
  // 32768 into -32768 and 100000 into -31072, codes that might belong to another report, so the
  // constructor function has to raise.
  for (std::int32_t code : {32768, -32769, 100000}) {
    SCOPED_TRACE(code);
    try {
      NewReportDescriptor(code, "Wide", 6, 1, false, false, false, false, false, "");
      FAIL();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6);
    }
  }
}

}  // namespace
}  // namespace tandrel
