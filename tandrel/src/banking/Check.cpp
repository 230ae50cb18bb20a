/*
 * Implements the check: a banking transaction drawn on a bank account, with a printing flag and
 * its amount available in words. SetAccount refuses a bad account at once, while CheckAccount
 * reports the same kind of trouble as errors during Validate. Adds and modifies share WriteBody,
 * and query output has its own layout that also carries the amount and the user data. Fields the
 * check does not read itself pass on to BankingTxn.
 */
#include "tandrel/banking/Check.h"


#include "com/dispatch.h"
#include "MemberSubset.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kBank = 3;
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrNotBank = static_cast<std::int32_t>(0x800408FDu);
constexpr std::int32_t kErrNumberOnPrinted = static_cast<std::int32_t>(0x800408FCu);

// Indexes 0 to 19 are the numbers themselves and 20 to 27 are the tens from Twenty to Ninety,
// hence the 18 + tens below: tens of 4 gives index 22, "Forty".
constexpr const char* kNumberWords[] = {
    "Zero",    "One",     "Two",       "Three",    "Four",    "Five",    "Six",     "Seven",
    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen", "Fourteen", "Fifteen",
    "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty", "Thirty",  "Forty",   "Fifty",
    "Sixty",   "Seventy", "Eighty",    "Ninety"};

// The words of 0 to 999, without a separator after the last one.
std::string GroupWords(std::int64_t g) {
  std::string text;
  const std::int64_t hundreds = g / 100, tens = (g / 10) % 10, ones = g % 10;
  if (hundreds != 0) text += std::string(kNumberWords[hundreds]) + " Hundred ";
  if (tens >= 2) text += std::string(kNumberWords[18 + tens]) + " ";
  if (tens == 1) text += kNumberWords[10 + ones];
  else if (ones != 0) text += kNumberWords[ones];
  return text;
}

// An empty name is not looked up. The result is null when nothing is found or the object is no
// Account, but its account type is not tested; the callers do that.
com::ComPtr<Account> BankAccountNamed(qcListObjectRef& ref) {
  auto found = ref.FullName().empty() ? com::ComPtr<qcListObject>() : ref.Object();
  return com::ComPtr<Account>(dynamic_cast<Account*>(found.get()));
}

}  // namespace

// Splits the rounded amount into groups of three digits, largest first. 1234.565 is scaled
// 12345650, which is 123456 cents with a rest of 50; the cents are even, so they stay, giving "One
// thousand Two Hundred Thirty Four and 56/100".
std::string AmountInWords(com::Currency amount) {
  // Cents first (half to even), so that 0.995 is a whole unit.
  const bool negative = amount.scaled < 0;
  // Negated as unsigned, because the lowest 64-bit value has no positive signed counterpart.
  const std::uint64_t scaled = negative ? 0ULL - static_cast<std::uint64_t>(amount.scaled)
                                        : static_cast<std::uint64_t>(amount.scaled);
  std::uint64_t cents = scaled / 100;
  const std::uint64_t rest = scaled % 100;
  // 0.995 is 99 cents with a rest of 50; 99 is odd, so it becomes 100 cents and counts as one
  // whole unit.
  if (rest > 50 || (rest == 50 && cents % 2 == 1)) ++cents;
  const auto whole = static_cast<std::int64_t>(cents / 100);
  static constexpr struct {
    std::int64_t size;
    const char* name;
  } kScales[] = {{1000000000000, " trillion "}, {1000000000, " billion "}, {1000000, " million "}, {1000, " thousand "}};
  std::string text;
  for (const auto& scale : kScales) {
    // The modulo keeps each group within 0 to 999, the range GroupWords can index. The largest
    // currency value is about 922 trillion, so no scale above trillion is needed.
    const std::string words = GroupWords(whole / scale.size % 1000);
    if (!words.empty()) text += words + scale.name;
  }
  const std::string units = GroupWords(whole % 1000);
  if (!units.empty()) text += units + " ";
  if (text.empty()) text = "Zero ";
  // The sign depends on the rounded cents: -0.004 rounds to zero and is written without "Minus".
  return (negative && cents != 0 ? "Minus " : "") + text + "and " + std::to_string(cents % 100) + "/100";
}

Check::Check() {
  HeldItemLines().SetOwnerType(27);
  HeldExpenseLines().SetOwnerType(27);
}

void Check::SetIsToBePrinted(bool value) {
  CheckFieldChange(true);
  isToBePrinted_ = value;
}

// The name is resolved on a separate reference, and the held one is replaced only after the
// account is found, is of the bank type and the change check has passed. A failed call leaves the
// old account in place.
void Check::SetAccount(const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(kListAccounts);
  ref->SetFullName(name);
  auto account = BankAccountNamed(*ref);
  if (!account || account->AccountType() != kBank)
    com::Raise(kErrInvalidAccount, "Tandrel:Check", "Invalid account specified");
  CheckFieldChange(true);
  // The ID of the account found is stored beside the name that was given, so the reference carries
  // both.
  ref->SetListID(account->ListID());
  SetAccountRef(ref);
}

// A missing account and one of the wrong type give different errors. The clash between a number
// and the printing flag is tested here as well, because either may be set after the other.
void Check::CheckAccount(qcErrors& errors) {
  auto account = BankAccountNamed(AccountRef());
  if (!account) errors.Add(qErrorBadAccount, "Check", "Invalid account specified");
  else if (account->AccountType() != kBank)
    errors.Add(kErrNotBank, "Check", "Checks can only be written against bank accounts");
  if (!RefNumber().empty() && isToBePrinted_)
    errors.Add(kErrNumberOnPrinted, "Check", "You cannot specify a check number for a check to be printed");
}

bool Check::LinesChanged() const {
  // Lines added to a check that was read without any leave their collection New, not Dirty.
  const auto changed = [](std::int32_t state, std::int32_t count) {
    // A New collection with no lines counts as unchanged; with one line it counts as changed.
    return state == qoObjectStateDirty || (state == qoObjectStateNew && count > 0);
  };
  return changed(HeldItemLines().ObjectState(), HeldItemLines().Count()) ||
         changed(HeldExpenseLines().ObjectState(), HeldExpenseLines().Count());
}

bool Check::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "IsToBePrinted") {
    isToBePrinted_ = XmlToBool(field.text());
    return true;
  }
  // Kept, so that a modify on the editions that write the flag sends back what the package
  // holds rather than turning a tax-inclusive check exclusive.
  if (name == "IsTaxIncluded" || name == "AmountIncludesVAT") {
    KeepAmountIncludesVAT(XmlToBool(field.text()));
    return true;
  }
  return BankingTxn::ReadField(name, field);
}

// RefNumber goes out only if it was set through its setter. Amount is not written, so a value
// given to SetAmount does not travel with an add or a modify.
void Check::WriteBody(xmlBldr& b, bool isMod) const {
  WriteAccountAndPayee(b);
  if (RefNumberGiven()) b.CreateElement("RefNumber", RefNumber());
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  b.CreateElement("Memo", Memo());
  b.OpenAggregateOnly("Address");
  Address()->XMLInsert(b, !isMod);
  b.EndAggregate("Address");
  b.CreateElement("IsToBePrinted", BoolToXml(isToBePrinted_));
  WriteLines(b, false, isMod);
  WriteTaxTotals(b);
  const auto& session = State().session;
  // The flag is written for the UK and Australian editions alone, with the value last set or read.
  if (session.isUK || session.isAustralian) AddTaxIncludedElement(b, AmountIncludesVAT());
}

std::int32_t Check::XMLInsert(xmlBldr& b) {
  WriteBody(b, false);
  return 0;
}

std::int32_t Check::XMLModify(xmlBldr& b) {
  // Tested before anything is written, so a version below 60000 leaves the builder untouched.
  if (!VersionAtLeast(60000)) RaiseLibraryError("Check", "ModRq not supported");
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("EditSequence", EditSequence());
  WriteBody(b, true);
  return 0;
}

// Writes the number whether or not it was set by a caller, unlike WriteBody, since this shows what
// the check holds.
std::int32_t Check::XMLQueryRs(xmlBldr& b) {
  WriteRetHead(b);
  b.CreateElement("RefNumber", RefNumber());
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  b.CreateElement("Amount", AmountToXml(Amount()));
  b.CreateElement("Memo", Memo());
  b.OpenAggregateOnly("Address");
  Address()->XMLInsert(b, true);
  b.EndAggregate("Address");
  b.CreateElement("IsToBePrinted", BoolToXml(isToBePrinted_));
  WriteLines(b, true, false);
  WriteUserData(b);
  return 0;
}

namespace {
constexpr std::string_view kCheckOrder[] = {
    "AmountIncludesVAT", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal", "ApplicationFields",
    "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId",
    "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "ItemLines", "ExpenseLines", "IsToBePrinted",
    "Account", "PayeeEntity", "Address", "RefNumber", "Amount", "AmountAsString", "Memo", "Validate"};
}  // namespace

const com::DispatchTable& Check::Table() const {
  using T = Check;
  // The ordering comes after Inherit because kCheckOrder lists inherited members among the check's
  // own.
  static const auto table = MembersInOrder(
      "Check",
      com::DispatchTable::Build<T>("Check")
          .Property("IsToBePrinted", &T::IsToBePrinted, &T::SetIsToBePrinted)
          .Get("AmountAsString", &T::AmountAsString)
          .Inherit(Members())
          .Done(),
      kCheckOrder);
  return table;
}

}  // namespace tandrel
