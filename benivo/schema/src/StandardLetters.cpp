// The receipt letter, its donation table and the soft-credit letter (see StandardLetters.h), read
// from the data files compiled into this library.
#include "schema/StandardLetters.h"

#include "schema/KeyedTable.h"
#include "schema/Literals.h"
#include "schema_data_text.h"

namespace benivo::schema {

namespace {

constexpr const char* kMergeField = "specialtable-donation-paymenttable-";

// A row given its key on either engine.
std::vector<std::string> WithKey(const Target& target, const std::string& table, const std::string& insert) {
  return KeyedInsertStatements(target, table, {insert});
}

std::string NewLetter(const Target& target, std::int32_t id, const std::string& name, const std::string& content,
                      std::int32_t type, std::int32_t listId) {
  return "INSERT INTO donor_mailing_templates (id, [name], [type], listid, content, [visible], FKCategory, [order]) "
         "VALUES (" + Number(id) + ", " + Text(name) + ", " + Number(type) + ", " + Number(listId) + ", " + Text(content) +
         ", " + Bool(target.server, true) + ", " + Number(1) + ", " + Number(id) + ")";
}

}  // namespace

void ReplaceEvery(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string ReceiptDonationTable() { return std::string(kReceiptDonationTableText); }

std::string CanadianGiftReceipt(std::int32_t definitionId) {
  std::string document(kCanadianGiftReceiptText);
  ReplaceEvery(document, std::string(kMergeField) + "1", kMergeField + std::to_string(definitionId));
  return document;
}

std::string RepairCanadianReceipt(std::string content) {
  const std::string absolute = "HYPERLINK \"http://www.cra-arc.gc.ca/charities/index.html\"";
  ReplaceEvery(content, "HYPERLINK \"/charities/index.html\"", absolute);
  ReplaceEvery(content, "HYPERLINK '/charities/index.html'", absolute);
  ReplaceEvery(content, "\\bCanada Revenue Agency", "\\b Canada Revenue Agency");
  return content;
}

std::string SoftCreditThankYouLetter() { return std::string(kSoftCreditThankYouLetterText); }

// A text in the file engine's double quotes, an inner double quote doubled.
static std::string DoubleQuoted(std::string text) {
  ReplaceEvery(text, "\"", "\"\"");
  return "\"" + text + "\"";
}

std::string ReceiptDonationTableStatement() {
  return "INSERT INTO donor_list_mailing_definitions ([value]) VALUES (" + DoubleQuoted(ReceiptDonationTable()) + ")";
}

// The letter's type and list are written as texts, as the step always wrote them.
std::string CanadianGiftReceiptStatement(std::int32_t definitionId) {
  return "INSERT INTO donor_mailing_templates ([name], [content], [type], [listid]) VALUES (" +
         DoubleQuoted("Canadian Gift Receipt") + ", " + DoubleQuoted(CanadianGiftReceipt(definitionId)) + ", " +
         DoubleQuoted("2") + ", " + DoubleQuoted("3") + ")";
}

std::string SoftCreditThankYouLetterStatement() {
  return "INSERT INTO donor_mailing_templates (name, content, type, listid, visible) VALUES (" +
         DoubleQuoted("Soft-Credit Thank You Letter") + ", " + DoubleQuoted(SoftCreditThankYouLetter()) + ", 2, 0, -1)";
}

std::vector<std::string> StandardLetterStatements(const Target& target) {
  std::vector<std::string> out = WithKey(
      target, "donor_list_mailing_definitions",
      "INSERT INTO donor_list_mailing_definitions (Id, [Value]) VALUES (" + Number(kReceiptDonationTableId) + ", " +
          Text(ReceiptDonationTable()) + ")");
  const auto letters = WithKey(
      target, "donor_mailing_templates",
      NewLetter(target, kCanadianGiftReceiptId, "Canadian Gift Receipt",
                RepairCanadianReceipt(CanadianGiftReceipt(kReceiptDonationTableId)), 2, 3));
  out.insert(out.end(), letters.begin(), letters.end());
  // One statement per row: a file takes one row an INSERT.
  const std::string soft = NewLetter(target, kSoftCreditThankYouLetterId, "Soft-Credit Thank You Letter",
                                     SoftCreditThankYouLetter(), 2, 0);
  out.insert(target.server ? out.end() - 1 : out.end(), soft);
  // The soft-credit mailings' default letter, as the step to 28 leaves it.
  out.push_back("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES (" +
                Text("soft_credit_thankyou_letters_template") + ", " +
                Text(std::to_string(kSoftCreditThankYouLetterId)) + ")");
  return out;
}

void InstallStandardLetters(const Target& target) { target.ExecuteAll(StandardLetterStatements(target)); }

}  // namespace benivo::schema
