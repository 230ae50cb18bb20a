// The two letters the steps to 27 and 28 add and a new database starts with too: the
// "Canadian Gift Receipt" with its customized donation table (a mailing definition the receipt's
// merge field names by id) and the "Soft-Credit Thank You Letter". Their texts come from this
// folder's data files (data/canadian-gift-receipt.rtf, data/receipt-donation-table.xml,
// data/soft-credit-thank-you-letter.rtf), compiled in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

// Every occurrence of `from` in `text` replaced by `to`, exactly as written, from the start.
void ReplaceEvery(std::string& text, const std::string& from, const std::string& to);

// The customized donation table of the receipt letter, as the definition's XML.
std::string ReceiptDonationTable();
// The receipt letter's document with its donation table's merge field naming definition
// `definitionId`.
std::string CanadianGiftReceipt(std::int32_t definitionId);
// The receipt letter with its relative charities link made absolute (either quoting) and the
// agency's name set apart from the bold control word, as the step to 28 repairs it.
std::string RepairCanadianReceipt(std::string content);
std::string SoftCreditThankYouLetter();

// The statements of the steps, on a file: the donation table's definition; the receipt letter
// naming definition `definitionId` (the id that insert was given); the soft-credit letter.
std::string ReceiptDonationTableStatement();
std::string CanadianGiftReceiptStatement(std::int32_t definitionId);
std::string SoftCreditThankYouLetterStatement();

// A new database's: the definition under id 1 (its definitions table is empty), the repaired
// receipt letter and the soft-credit letter under the ids and orders after the letters it is
// seeded with, in the first letter category, visible; the soft-credit letter the default of
// soft-credit mailings (the setting `soft_credit_thankyou_letters_template`).
inline constexpr std::int32_t kReceiptDonationTableId = 1;
inline constexpr std::int32_t kCanadianGiftReceiptId = 18;
inline constexpr std::int32_t kSoftCreditThankYouLetterId = 19;
std::vector<std::string> StandardLetterStatements(const Target& target);
// Runs them; on a new database, after its own letters.
void InstallStandardLetters(const Target& target);

}  // namespace benivo::schema
