/*
 * Implements a journal entry, whose debit and credit lines must cancel out before it validates.
 * Reading a record empties the lines and marks them pending; the first call to Lines asks the
 * master collection to load them. Validate checks text lengths, balance and each filled line, then
 * trims trailing empty lines. The writers put debits ahead of credits, and a modify is refused.
 */
#include "tandrel/banking/JournalEntry.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "MemberSubset.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kErrMemoTooLong = static_cast<std::int32_t>(0x80040641u);
constexpr std::int32_t kErrRefNumberTooLong = static_cast<std::int32_t>(0x80040708u);
constexpr std::int32_t kErrUnbalanced = static_cast<std::int32_t>(0x80040709u);
constexpr std::int32_t kErrNoLines = static_cast<std::int32_t>(0x800407E6u);

std::string DateText(com::Date d) { return com::Variant(d).ToDisplayString(); }
}  // namespace

JournalEntry::JournalEntry() : lines_(com::MakeObject<JournalEntryLines>()) {}
JournalEntry::~JournalEntry() = default;

void JournalEntry::SetRefNumber(const std::string& value) {
  CheckFieldChange(true);
  refNumber_ = value;
}

void JournalEntry::SetMemo(const std::string& value) {
  CheckFieldChange(true);
  memo_ = value;
}

std::string JournalEntry::TimeCreated() const { return DateText(TimeCreatedValue()); }
std::string JournalEntry::TimeModified() const { return DateText(TimeModifiedValue()); }

// Only this accessor triggers the load. The other methods use lines_ directly and see just the
// lines already held.
com::ComPtr<JournalEntryLines> JournalEntry::Lines() {
  if (linesPending_) {
    // The reload reads the reply into this entry, which clears the flag once a line arrives;
    // a reply without lines leaves it set, so the next read asks again.
    auto* company = dynamic_cast<Company*>(State().session.company.get());
    if (!company) RequireSession();  // raises: no session, or one without a company
    if (auto* master = company ? dynamic_cast<JournalEntries*>(company->Collection("JournalEntries").get()) : nullptr;
        master)
      master->LoadLines(*this);
  }
  return lines_;
}

// Debits add and credits take away, in the lines' order, as currency adds (an overflow, not a
// wrapped number, beyond its range).
com::Currency JournalEntry::RemainingAmount() const {
  return SumOfLines(
      lines_->Lines(), [](const JournalEntryLine& line) { return line.Amount(); },
      [](const JournalEntryLine& line) { return !line.IsDebit(); }, "JournalEntry");
}

bool JournalEntry::Validate() {
  qcErrors& errors = *Errors();
  errors.Clear();
  // Returns after the clear, so a Clean entry passes with no errors left over from an earlier
  // call.
  if (state_ == qoObjectStateClean) return true;
  // Lengths are counted in UTF-16 units, so a character outside the basic plane counts as two
  // towards both limits.
  if (com::Utf16Length(memo_) > 4095) errors.Add(kErrMemoTooLong, "Memo", "Memo length cannot exceed 4095 characters");
  if (com::Utf16Length(refNumber_) > 11)
    errors.Add(kErrRefNumberTooLong, "RefNumber", "EntryNumber cannot exceed 11 characters");
  // Credits add and debits take away; amounts beyond the currency range overflow (6) here,
  // before any line is checked.
  const auto& lines = lines_->Lines();
  // The sign is the opposite of RemainingAmount's: the same debit of 100 and credit of 60 give
  // -40. Only whether it is zero matters below.
  const com::Currency balance = SumOfLines(
      lines, [](const JournalEntryLine& line) { return line.Amount(); },
      [](const JournalEntryLine& line) { return line.IsDebit(); }, "JournalEntry");
  std::size_t lastFilled = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    JournalEntryLine& line = *lines[i];
    // Empty lines are skipped unchecked but still hold their place in the numbering, so an error
    // key is the line's position counted from 1.
    if (line.IsEmpty()) continue;
    if (!line.ValidateLine()) errors.Add(qErrorValidateFailed, std::to_string(i + 1), kValidateFailedText);
    lastFilled = i + 1;
  }
  if (balance.scaled != 0) errors.Add(kErrUnbalanced, "TotalBalance", "Journal lines do not balance");
  // With filled, empty, filled, empty the last filled line is 3 and one line is cut. If every line
  // is empty, the error is added and the collection keeps them.
  if (lastFilled == 0) errors.Add(kErrNoLines, "JournalEntryLines", "Transactions must have at least one line item");
  else lines_->TruncateTo(lastFilled);  // trailing empty lines go; empty ones before the last stay
  return errors.Count() == 0;
}

// ---- writers ----

void JournalEntry::WriteLines(xmlBldr& b) const {
  // Debits first, then credits, each in the lines' order.
  for (const bool debit : {true, false})
    for (const auto& line : lines_->Lines())
      if (line->IsDebit() == debit) line->WriteLineXml(b);
}

// The number is written even when empty, unlike a check's, which depends on having been set.
std::int32_t JournalEntry::XMLInsert(xmlBldr& b) {
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  b.CreateElement("RefNumber", refNumber_);
  WriteLines(b);
  return 0;
}

std::int32_t JournalEntry::XMLQueryRs(xmlBldr& b) {
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("TimeCreated", DateToXml(TimeCreatedValue()));
  b.CreateElement("TimeModified", DateToXml(TimeModifiedValue()));
  b.CreateElement("EditSequence", EditSequence());
  b.CreateElement("TxnNumber", std::to_string(TxnNumber()));
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  b.CreateElement("RefNumber", refNumber_);
  b.CreateElement("Memo", memo_);
  WriteLines(b);
  const com::Variant user = UserData();
  // Objects have no text to write, so they are left out together with empty values.
  if (!user.IsEmpty() && !user.IsObject()) b.CreateElement("UserData", user.ToDisplayString());
  return 0;
}

std::int32_t JournalEntry::XMLModify(xmlBldr&) { RaiseLibraryError("Journal Entry", "ModRq not supported"); }

// ---- reading ----

void JournalEntry::BeginRead() {
  lines_->Clear();
  linesPending_ = true;
}

bool JournalEntry::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "RefNumber") {
    refNumber_ = field.text();
  } else if (name == "Memo") {
    memo_ = field.text();
  } else if (name == "JournalDebitLine" || name == "JournalCreditLine") {
    // The element's name alone decides the side; the first argument is true for a debit.
    lines_->AddFromDom(name == "JournalDebitLine", field);
    linesPending_ = false;
  } else {
    return false;
  }
  return true;
}

// The line collection is marked Clean last, after the base class has read the record, so adding
// lines during the read does not leave it looking changed.
void JournalEntry::FromDom(const xml::Node& obj) {
  qcTxnObject::FromDom(obj);
  lines_->SetObjectState(qoObjectStateClean);
}

namespace {
constexpr std::string_view kJournalEntryOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId",
    "TimeCreated", "TimeModified", "EditSequence", "Lines", "RefNumber", "TxnDate", "Memo", "CollectionKey",
    "Validate", "RemainingAmount"};
}  // namespace

const com::DispatchTable& JournalEntry::Table() const {
  using J = JournalEntry;
  static const auto table = MembersInOrder(
      "JournalEntry",
      com::DispatchTable::Build<J>("JournalEntry")
          .Get("TimeCreated", &J::TimeCreated)
          .Get("TimeModified", &J::TimeModified)
          .Get("Lines", &J::Lines)
          .Property("RefNumber", &J::RefNumber, &J::SetRefNumber, com::DISPID_VALUE)
          .Property("Memo", &J::Memo, &J::SetMemo)
          .Method("Validate", &J::Validate)
          .Method("RemainingAmount", &J::RemainingAmount)
          .Inherit(MembersLess("qcTxnObject", Members(), {"TxnNumber"}))
          .Done(),
      kJournalEntryOrder);
  return table;
}

}  // namespace tandrel
